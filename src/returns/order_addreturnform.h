#pragma once
// "退货": a free return typed by hand (goods coming back without a stored
// order to return against). The rows are recorded in SalesReturn with the
// order number as typed; orders and stock are not changed. All rows are
// stored or none.
#include "ui/entrywindow.h"
#include "model/modelsellreturn.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TExcelGrid;

class TOrder_AddReturnForm : public TEntryWindow
{
    Q_OBJECT
public:
    explicit TOrder_AddReturnForm(QWidget *parent = nullptr);

    static constexpr int InitialRows = 3;

    QLineEdit *edtordernum;         // "销售单号："
    QLabel *lblOrderHint;           // shown when the number is a stored order
    QLineEdit *EdtCode;             // "客户编码：" *
    QToolButton *btnChoseCustomer;  // the customer chooser
    QLineEdit *edtName;             // "客户名称：" *
    QLineEdit *Remark;              // "备注："
    TExcelGrid *ExcelGrid1;         // "型号*" ... "金额"
    QPushButton *btnSubmit;         // "提交"
    QPushButton *btnCancel;         // "取消"

    // Empties every box and the grid (three blank rows).
    void ClearAll();
    // "提交"; true when the rows were stored (the window then closes).
    bool Submit();
    // The GUID of the stored order whose number is typed (blank: none).
    QString MatchingOrder() const;

    // Opens the return against a stored order (the order's GUID); true when
    // a return was stored. Set by the installation.
    using OrderReturnFn = std::function<bool(const QString &orderGuid)>;
    void SetOrderReturn(OrderReturnFn fn) { m_orderReturn = std::move(fn); }

signals:
    void ReturnSaved();

public slots:
    void btnSubmitClick();
    void btnChoseCustomerClick();

protected:
    bool HasUnsavedChanges() const override;
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    void EntrySaved() override { ClearAll(); }
    void CloseSaved() override;
    QString SavedMessage() const override { return QString(); }

private:
    void codeChanged();
    void orderNumberChanged();
    void cellChange(int col, int row, QString &text);
    QStringList rowCells(int row) const;

    OrderReturnFn m_orderReturn;
    // The rows being stored (between their checks and the store).
    TModelSellReturnList m_pending;
    QString m_matchedCode;
    QString m_matchedGuid;
};
