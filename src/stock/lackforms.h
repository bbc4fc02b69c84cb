#pragma once
// The shortage windows: "缺货记录查询管理" (TStock_lackForm, a tab of the
// main window: list, delete, restock) and "添加缺货记录" (TStock_LackAddForm:
// records entered by hand for a customer).
#include "ui/baseform.h"
#include "ui/listwindow.h"
#include "blllackqry.h"
#include "model/modelcustomer.h"
#include "model/modelinstockorder.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TExcelGrid;

// The purchase lines "补货入库" proposes for shortage records: the quantity
// without its sign, cost price only for holders of "1001", list price only
// for holders of "1002". supplierCode receives the supplier code of the last
// record opened by a sale (whose code is the stock item's supplier) that has
// one; a customer's code of a record entered by hand is never taken.
TModelInstockOrderDetailList LackRestockLines(const TModelICLackList &records, QString *supplierCode);

class TStock_lackForm : public TListWindow
{
    Q_OBJECT
public:
    explicit TStock_lackForm(QWidget *parent = nullptr);

    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QLineEdit *edtKey;          // "按产品："
    QComboBox *cbbField;        // "型号", "品牌", "封装", "年份"
    QComboBox *cbbUser;         // "全部" + user names
    QPushButton *btnQuery;      // "查询"
    QLabel *lblCaption;         // "  缺货记录列表"
    QTableView *DBGrid1;
    TListTableModel *model;
    QPushButton *btndelete;     // "删除"
    QPushButton *btnmodify;     // "补货入库" (its work comes from the purchase windows)
    QPushButton *btnadd;        // "新增缺货记录"

    TLackCriteria Criteria() const;
    // The selected rows as records (selection order).
    TModelICLackList SelectedRecords() const;
    // The lines of "补货入库" for the selection (logged); empty without a selection.
    TModelInstockOrderDetailList RestockLines(QString *supplierCode) const;

public slots:
    void btnQueryClick();
    void btndeleteClick();
    void btnaddClick();

protected:
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;
    void runQuery() override { btnQueryClick(); }
};

class TStock_LackAddForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStock_LackAddForm(QWidget *parent = nullptr);

    QLineEdit *edtcode;         // "客户编码："
    QToolButton *btnChoose;
    QLineEdit *edtName, *edtLinkman, *edtPhone, *edtFax, *edtAddress;
    TExcelGrid *ExcelGrid1;
    QComboBox *cbbLevel;        // "诚信", "高", "中", "低" over a "评级" cell
    QPushButton *btnsubmit;     // "保存"
    QPushButton *btnClose;      // "关闭"

    enum Column { ColModel, ColQuantity, ColProductor, ColPackage, ColDate, ColPacking, ColExpect, ColQuote, ColRemark,
                  ColLevel, ColumnCount };

    // The customer of type 1 with a code (blank CompanyCode when none), and
    // the customer chooser (the code taken, "" when cancelled): the customer
    // windows give them.
    using CustomerLookup = std::function<TModelcustomer(const QString &code)>;
    using CustomerChooser = std::function<QString(QWidget *parent)>;
    static void SetCustomerLookup(CustomerLookup fn);
    static void SetCustomerChooser(CustomerChooser fn);

    // Shows the level list over the cell.
    void ShowLevelList(int row);

public slots:
    void btnsubmitClick();
    void btnChooseClick();
    void edtcodeChange();

protected:
    void FormShow() override;
    bool HasUnsavedChanges() const override;
    bool SaveChanges() override;

private:
    bool save();
    int m_levelRow = -1;
};
