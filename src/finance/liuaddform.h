#pragma once
// "货物流动登记": goods taken out of their stock location and moved to
// another location or handed to a customer. The registration and its stock
// movements are one unit: all rows or nothing.
#include "finance/financeentry.h"
#include "model/modelsimpleic.h"
#include "finance/bllstockld.h"
#include "model/modelstockld.h"

#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TExcelGrid;

class TLiuaddform : public TFinanceEntryWindow
{
    Q_OBJECT
public:
    enum Col {
        ColModel, ColProductor, ColPackage, ColProductDate, ColCompanyCode, ColQuantity, ColPrice,
        ColLocation, ColTarget, ColRemark, ColCount
    };
    static constexpr int DefaultRows = 10;

    explicit TLiuaddform(QWidget *parent = nullptr);

    QLineEdit *EdtCode;         // "客户编码：" with the chooser button
    QToolButton *btnChoose;
    QLineEdit *edtName;         // "客户名称："
    QLineEdit *EdtMan;          // "联系人："
    QLineEdit *EdtTel;          // "联系电话："
    QLineEdit *EdtFax;          // "传真："
    QLineEdit *edtaddress;      // "地址："
    QDateEdit *dtpDelivery;     // "发货日期："
    TExcelGrid *ExcelGrid1;
    QPushButton *btnOK;         // "确定"
    QPushButton *btnClose;      // "关闭 &C"

    // For tests: asked before each row's work; true fails the registration there.
    std::function<bool(int row)> flowFault;

    // Empties the header and the grid (10 rows); the delivery date is today.
    void ClearAll();
    // ClearAll, then one row per stock item: part number, brand, package,
    // date code, supplier code, quantity, list price (only for holders of
    // "1002"), location.
    void SetStockRows(const TModelsimpleICList &items);
    // The rows to register: those with a part number and a quantity other
    // than 0. False with the fault in *error when a number does not read.
    bool GridFlows(TModelStockLDList *out, QString *error) const;
    // The stock items of the rows that still name the item they were filled
    // from (the flow is refused when one changed meanwhile).
    QList<TFlowSource> GridSources() const;

public slots:
    // Asks "确定要执行货物流动吗？" and registers the rows.
    void btnOKClick();
    // The customer chooser; the chosen code goes into EdtCode.
    void btnChooseClick();

protected:
    bool ValidateEntry(QString *question) override;
    bool StoreEntry() override;
    QString SavedMessage() const override { return QStringLiteral("保存成功"); }
    void FormShow() override;

private:
    void lookUpCustomer(const QString &code);
    // The rows being registered (between their checks and the store).
    TModelStockLDList m_pending;
    // The stock items SetStockRows filled the grid rows from (by row).
    TModelsimpleICList m_sourceItems;
    bool m_filling = false;
};
