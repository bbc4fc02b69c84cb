#pragma once
// "销售退货": a return against a stored sales order. The order's lines are
// listed read-only; the user enters the pieces coming back in "退货量" and a
// reason, and "提交退货" stores the return through the return store's unit of
// work (return rows, lowered lines and receivable, stock put back, log) in
// one transaction.
#include "ui/entrywindow.h"
#include "model/modelsellorder.h"
#include "returns/bllsalereturn.h"

#include <QList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TExcelGrid;

class TOrder_ReturnForm : public TEntryWindow
{
    Q_OBJECT
public:
    explicit TOrder_ReturnForm(QWidget *parent = nullptr);

    // Grid columns: the line as sold (read-only), the return quantity, and a
    // hidden column with the line's key.
    enum Column { ColModel, ColProductor, ColPackage, ColProductDate, ColCost, ColPrice, ColUnit, ColQuantity,
                  ColReturn, ColLineKey };

    // The order being returned against (set by DispData).
    TModelSellOrderEx sellmodel;

    TExcelGrid *ExcelGrid1;
    QLabel *lblOrder;           // order number, customer, receivable, received
    QPlainTextEdit *Resultmemo; // "退货原因："
    QPushButton *btnSubmit;     // "提交退货"
    QPushButton *btnClose;      // "关闭"

    static constexpr int ReasonLength = 500;

    // Shows the order: one grid row per line, the return column empty, the
    // reason emptied.
    void DispData(const TModelSellOrderEx &order);
    // "提交退货"; true when the return was stored (the window then closes).
    bool Submit();

signals:
    // A return was stored for the order with this number.
    void ReturnSaved(const QString &orderCode);

public slots:
    void btnSubmitClick();

protected:
    bool HasUnsavedChanges() const override;
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    void EntrySaved() override;
    void CloseSaved() override;
    QString SavedMessage() const override { return QStringLiteral("提交完成"); }

private:
    void cellChange(int col, int row, QString &text);
    void reportRefused();

    QList<int> m_refusedRows;
    QStringList m_refusedTexts;
    bool m_reportQueued = false;
    // The return being stored (between its checks and the store): its lines,
    // their grid rows, whether the user was told of money owed back, and
    // what the store answered.
    QList<TReturnLine> m_lines;
    QList<int> m_lineRows;
    bool m_told = false;
    TReturnResult m_result;
};
