#pragma once
// The batch paste windows: rows pasted from a spreadsheet become orders.
// Rows sharing an order number make one order with several lines; every
// order is saved through the order store with its own number, all of them in
// one transaction (all stored, or none, with a message naming the row or the
// number that stopped it). A price column the user may not use (purchase
// price without "1001"; list price without "1002"; sale price without "1005"
// and "1006") stays empty and read-only, so pasted columns keep their places.
#include "ui/baseform.h"
#include "purchase/purchasecalc.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class TExcelGrid;

class TOrderPasteBase : public Tbaseform
{
    Q_OBJECT
public:
    static constexpr int DefaultRows = 5;

    TExcelGrid *ExcelGrid1;
    QCheckBox *chkStock;        // "增加对应库存记录" / "减少对应库存的数量"
    QPushButton *btnSave;       // "保存"
    QPushButton *btnClose;      // "关闭"

    // The grid's rows as texts (every row, blank ones included).
    QList<QStringList> Rows() const;
    // Empties the grid to 5 rows.
    void ClearRows();
    // Puts tab-separated text (as a spreadsheet copies it) into the grid
    // from its first cell on, adding rows as needed.
    void PasteText(const QString &text);

public slots:
    // Asks "确定要保存吗？" and saves the orders.
    void btnSaveClick();

protected:
    TOrderPasteBase(const QString &name, const QString &caption, const QStringList &titles,
                    const QString &stockText, QWidget *parent);
    // Marks the price columns the user may not use (cleared, read-only).
    void setLockedColumns(const QList<int> &columns);
    // Groups and saves the rows; shows the outcome. True when stored.
    virtual bool saveRows(bool confirm) = 0;
    // The numbered columns that take only numbers while typing.
    QList<int> m_numberColumns;

    void FormShow() override;
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override;
    void done(int r) override;
    virtual QString enterLog() const = 0;
    virtual QString leaveLog() const = 0;
    // Shows the fault of a row and selects it.
    void showFault(const PurchaseCalc::Paste::Fault &fault);
};

class TOrderinstockpasteForm : public TOrderPasteBase
{
    Q_OBJECT
public:
    explicit TOrderinstockpasteForm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
    bool saveRows(bool confirm) override;
    QString enterLog() const override { return QStringLiteral("进入批量添加入库单"); }
    QString leaveLog() const override { return QStringLiteral("退出批量添加入库单"); }
};

class TOrderSellPasteForm : public TOrderPasteBase
{
    Q_OBJECT
public:
    explicit TOrderSellPasteForm(QWidget *parent = nullptr);

protected:
    void FormShow() override;
    bool saveRows(bool confirm) override;
    QString enterLog() const override { return QStringLiteral("进入批量添加销售单"); }
    QString leaveLog() const override { return QStringLiteral("退出批量添加销售单"); }
};
