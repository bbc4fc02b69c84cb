#pragma once
// "添加支付": payments typed row by row into the entry grid. The purchase
// windows fill rows (SetRows) before showing it for their orders.
#include "finance/financeentry.h"
#include "model/modelpaymm.h"

#include <QHash>

class QPushButton;
class TExcelGrid;

class TPaymmFrm : public TFinanceEntryWindow
{
    Q_OBJECT
public:
    enum Col { ColModel, ColQuantity, ColPrice, ColAmount, ColMethod, ColCurrency, ColProvider, ColRemark, ColCount };
    static constexpr int DefaultRows = 10;

    explicit TPaymmFrm(QWidget *parent = nullptr);

    TExcelGrid *ExcelGrid1;
    QPushButton *btnOK;         // "确定"
    QPushButton *btnClose;      // "关闭 &C"

    // Empties the grid (10 rows).
    void ClearRows();
    // Empties the grid and writes one row per record: Pmodel, Pquantity,
    // PPrice, TotalAmount, PayMethod, paycurrency, Provider, remark; the
    // record's OrderCode goes with its row into the stored payment. Other
    // subsystems' windows call it through the registry (by name).
    Q_INVOKABLE void SetRows(const TModelPaymmList &rows);
    // The payments the grid holds now: rows with a product and an amount
    // other than 0. False with the row's fault in *error when a number
    // does not read as one.
    bool GridPays(TModelPaymmList *out, QString *error) const;

public slots:
    // Asks "确定付款吗？" and stores the rows in one transaction.
    void btnOKClick();

protected:
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    QString SavedMessage() const override { return QString(); }

private:
    // The payments being stored (between their checks and the store).
    TModelPaymmList m_pending;
    QStringList m_orderCodes;   // per filled row (cell object of column 0 = index + 1)
    // The purchase orders the rows were filled from, as loaded (number -> fingerprint).
    QHash<QString, QString> m_loadedOrders;
    bool m_filling = false;
};
