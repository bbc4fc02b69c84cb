#pragma once
// "采购管理": the purchase order lines found by the filters, with sums, the
// detail of the current row's order, and the work on orders: new, change,
// delete (stock taken out again), batch paste, export (CSV of the visible
// columns) and payment of the selected lines. Prices are listed, detailed,
// exported and handed to the payment window only for those who may see them.
#include "ui/listwindow.h"
#include "purchase/bllinstockqry.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;
class TGridFooter;
class TOrder_addStockForm;
class TOrderinstockpasteForm;

class TOrder_QrystockForm : public TListWindow
{
    Q_OBJECT
public:
    explicit TOrder_QrystockForm(QWidget *parent = nullptr);

    static constexpr const char *LayoutSection = "OrderInstockqry";

    // ---- filters
    QLineEdit *edtordercode;    // "单据号："
    QLineEdit *edtProductor;    // "按产品："
    QComboBox *ProductType;     // "型号", "品牌", "封装", "年份"
    QLineEdit *edtProvider;     // "供应商："
    QComboBox *ProviderType;    // "供应商编码", "供应商名称", "地址", "联系人", "电话", "传真"
    QDateEdit *datetime1;       // "日期："
    QDateEdit *datetime2;       // "至"
    QComboBox *PayStatus;       // "付款状态：" "全部", "已付全", "未付", "未付全"
    QComboBox *EdtBuyer;        // "采购员：" "所有" and the user names
    QPushButton *BtnFind;       // "查询"

    // ---- list, footer, detail
    QTableView *DBGridEh1;
    TListTableModel *model;
    TGridFooter *footer;
    QLabel *lblCount;           // "共 n 条"
    QWidget *DetailPanel;       // the current row's order
    QLabel *lblDetail;
    QTableView *DetailGrid;
    QStandardItemModel *detailModel;

    // ---- buttons
    QPushButton *btndelete;     // "删除入库单"
    QPushButton *btnmodify;     // "修改"
    QPushButton *btnoutput;     // "导出"
    QPushButton *btnadd;        // "新增入库单"
    QPushButton *btnimport;     // "批量增入库单"
    QPushButton *btnPaymoney;   // "付款"

    // The windows it opens (found in the registry when not set).
    TOrder_addStockForm *EntryForm = nullptr;
    TOrderinstockpasteForm *PasteForm = nullptr;

    TInStockQryCriteria Criteria() const;
    // Runs the query of the filters and logs it.
    void Query();

    // The supplier window of the customer windows, for the "编码" column's
    // button (with "2002"); until one is set the button does nothing.
    using SupplierDetailsFn = std::function<void(const QString &companyCode)>;
    static void SetSupplierDetails(SupplierDetailsFn fn);
    void ShowSupplier(const QString &companyCode);

public slots:
    void BtnFindClick();
    void btnaddClick();
    void btnmodifyClick();
    void btndeleteClick();
    void btnoutputClick();
    void btnimportClick();
    void btnPaymoneyClick();

protected:
    void FormShow() override;
    void runQuery() override { Query(); }
    void currentRowChanged(int row) override;

private:
    TOrder_addStockForm *entry();
};
