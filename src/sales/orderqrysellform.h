#pragma once
// "销售单查询", the sales desk: the sales order lines found by the filters,
// with sums, and the work on them: new order, change and view, deletion
// (stock put back), batch paste, export, return, receipt and batch receipt,
// customer statement and profit statistics. A user who is not an
// administrator works on the orders he created only; prices are listed and
// exported only for those who may see them.
#include "ui/listwindow.h"
#include "model/modelrecvmm.h"
#include "model/modelsellstatement.h"
#include "sales/bllsellqry.h"

#include <QColor>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TGridFooter;
class TTee_SellMoneyForm;

// The rows of the list: status and method codes as texts, amounts with two
// decimals, prices with four, numbers right-aligned.
class TSellListModel : public TListTableModel
{
    Q_OBJECT
public:
    using TListTableModel::TListTableModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TOrder_QrySellForm : public TListWindow
{
    Q_OBJECT
public:
    explicit TOrder_QrySellForm(QWidget *parent = nullptr);

    static constexpr const char *LayoutSection = "OrderSellqry";
    // Rows of unpaid orders due within three days are painted this colour.
    static QColor DueColor() { return QColor(255, 151, 151); }

    // ---- filters
    QLineEdit *edtordercode;    // "单据号："
    QLineEdit *edtProductor;    // "按产品："
    QComboBox *ProductType;     // "型号", "品牌", "封装", "年份"
    QLineEdit *edtbuyer;        // "客户："
    QComboBox *BuyerType;       // "客户编码", "客户名称", "地址", "联系人", "电话", "传真"
    QDateEdit *datetime1;       // "日期："
    QDateEdit *datetime2;       // "至"
    QComboBox *PayStatus;       // "收款状态：" "全部", "已付全", "未付", "未付全"
    QComboBox *EdtSeller;       // "销售员：" "所有" and the user names
    QComboBox *Boxpaytype;      // "收款方式：" "所有", "现金", "银行转帐", "支票", "其他"
    QPushButton *BtnFind;       // "查询"
    QPushButton *BtnCount;      // "统计利润"

    // ---- list
    QTableView *DBGridEh1;
    TSellListModel *model;
    TGridFooter *footer;
    QLabel *lblCount;           // "共 n 条"

    // ---- buttons
    QPushButton *btndelete;     // "删除销售单"
    QPushButton *btnmodify;     // "修改"
    QPushButton *btnoutput;     // "导出"
    QPushButton *btnAdd;        // "新增销售单"
    QPushButton *btnimport;     // "批量增销售单" (the batch paste brings its work)
    QPushButton *btnReturn;     // "退货" (the returns bring their work)
    QPushButton *btnPairMoney;  // "对帐" (the statement print brings its work)
    QPushButton *btnrecvmoney;  // "收款" (needs the receipt window, SetReceiptAsker)
    QPushButton *Btnrecvbatch;  // "批量收款"

    TSellQryCriteria Criteria() const;
    // Runs the query of the filters and logs it.
    void Query();
    // Lists the lines of one order (the reminders' orders).
    void LoadOrder(const QString &orderguid);
    // Runs again what was listed last (a query or one order); nothing before
    // the first.
    void Requery();

    // (SelectedRows: the model rows of the selection, in the order they were selected.)
    QColor RowColor(int row) const;
    // A field of the current row ("" when there is none).
    QString CurrentValue(const QString &field) const;

    // "对帐": the statement of the customer in the customer box for the date
    // range and receipt status of the filters; false when there is none (the
    // user was told why).
    bool PrepareStatement(TSellStatement *out);

    // The receipt window: shows the order's receipt (customer, number,
    // receivable, received) and gives what the user confirmed. Setting it
    // releases "收款".
    using ReceiptAsker = std::function<std::optional<TModelRecvmm>(const TModelRecvmm &order)>;
    void SetReceiptAsker(ReceiptAsker asker);

    // The customer window, for the "客户编码" column's button (with "2001").
    using CustomerDetailsFn = std::function<void(const QString &companyCode)>;
    static void SetCustomerDetails(CustomerDetailsFn fn);
    void ShowCustomer(const QString &companyCode);

    // The chart window of the statistics (found in the registry when not set).
    TTee_SellMoneyForm *ChartForm = nullptr;

public slots:
    void BtnFindClick();
    void BtnCountClick();
    void btnAddClick();
    void btnmodifyClick();
    void btndeleteClick();
    void btnoutputClick();
    void btnrecvmoneyClick();
    void BtnrecvbatchClick();
    // The current row's order in view mode (double click).
    void ViewOrder();

protected:
    void FormShow() override;
    void runQuery() override { Query(); }
    void updateFooter() override;

private:
    // What Requery runs: 0 nothing yet, 1 the filters, 2 the order m_loaded.
    int m_listed = 0;
    QString m_loaded;
    ReceiptAsker m_receiptAsker;
};

// Makes the sales desk and its chart window (once), registers them and docks
// the desk from the shell's "销售管理" (btnsaleordermanage).
void InstallSalesQuery();
