#pragma once
// "退货记录查询管理": the return rows found by the filters, one list row per
// return row, with the sum of the amounts; new free returns, deletion of
// return rows (orders and stock stay as they are), export of the visible
// columns and the return history of the current row's order. The unit price
// is listed only for those who may see sale prices ("1005").
#include "ui/listwindow.h"
#include "returns/bllsalereturn.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TGridFooter;
class TOrder_AddReturnForm;
class TReturnDetailForm;

class TOrder_QryReturnForm : public TListWindow
{
    Q_OBJECT
public:
    explicit TOrder_QryReturnForm(QWidget *parent = nullptr);

    static constexpr const char *LayoutSection = "OrderReturnqry";

    // ---- filters
    QLineEdit *edtordercode;    // "销售单号："
    QLineEdit *edtProductor;    // "按产品："
    QComboBox *ProductType;     // "型号", "品牌", "封装", "年份"
    QLineEdit *edtCustomer;     // "客户："
    QComboBox *CustomerType;    // "客户编码", "客户名称"
    QComboBox *EdtSeller;       // "销售员：" "所有" and the user names
    QDateEdit *datetime1;       // "日期："
    QDateEdit *datetime2;       // "至"
    QPushButton *BtnFind;       // "查询"

    // ---- list
    QTableView *DBGridEh1;
    TListTableModel *model;
    TGridFooter *footer;
    QLabel *lblCount;           // "共 n 条"

    // ---- buttons
    QPushButton *btnadd;        // "新增退货"
    QPushButton *btndelete;     // "删除"
    QPushButton *btnoutput;     // "导出"
    QPushButton *btnimport;     // "历史退货详情"

    // The windows it opens (found in the registry when not set).
    TOrder_AddReturnForm *AddForm = nullptr;
    TReturnDetailForm *DetailForm = nullptr;

    TReturnQryCriteria Criteria() const;
    void Query();

public slots:
    void BtnFindClick();
    void btnaddClick();
    void btndeleteClick();
    void btnoutputClick();
    void btnimportClick();

protected:
    void FormShow() override;
    void runQuery() override { Query(); }
};
