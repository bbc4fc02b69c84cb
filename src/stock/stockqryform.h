#pragma once
// "库存查询": search stock by part numbers, narrow the result on the client,
// look at a part's sales lines and quotations, and act on the selected rows.
#include "ui/baseform.h"
#include "bllsimpleic.h"
#include "bllstockqry.h"

#include <QHash>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStandardItemModel;
class QTableView;
class TStockFilterProxy;
class TStockQryModel;
class TGridFooter;

class TStockQryForm : public Tbaseform
{
    Q_OBJECT
public:
    explicit TStockQryForm(QWidget *parent = nullptr);
    ~TStockQryForm() override;

    // At most this many lines in the part-number box.
    static constexpr int MaxKeyLines = 6;

    // ---- search panel
    QLabel *lblHint;
    QLabel *lblHistory;         // "查询历史"
    QPlainTextEdit *KeyMemo;
    QListWidget *lstHistory;    // lies over the key box while shown
    QLineEdit *edtFilter;
    QComboBox *cbbFilterField;  // "品牌" ... "操作员"
    QComboBox *cbbNumField;     // "进价", "定价", "数量"
    QComboBox *cbbCompare;      // ">=", "<="
    QLineEdit *edtNum;
    QRadioButton *rbKeyword;    // "关键字"
    QRadioButton *rbExact;      // "精确匹配"
    QRadioButton *rbContains;   // "任意匹配"
    QCheckBox *chkNoZero;       // "零库存不显示"
    QPushButton *QryBtn;        // "查询"
    QCheckBox *chkUpdateDate;   // "更新日期"
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;

    // ---- result
    QTableView *DBGrid1;
    TStockQryModel *model;
    TStockFilterProxy *proxy;
    TGridFooter *footer;

    // ---- detail panel of the focused row
    QFrame *detailPanel;
    QSplitter *detailSplitter;
    QTableView *saleGrid;
    QTableView *quoteGrid;
    QStandardItemModel *saleModel;
    QStandardItemModel *quoteModel;

    // ---- buttons
    QPushButton *btnShowWeb;    // "▲"
    QPushButton *btnAddQuote;   // "记录客户询价"
    QPushButton *btnSellOrder;  // "生成销售单"
    QPushButton *btnWarn;       // "设置库存预警"
    QPushButton *btnDelete;     // "删除"
    QPushButton *btnEdit;       // "修改"
    QPushButton *btnInStock;    // "补货入库"
    QPushButton *btnMerge;      // "合并"
    QPushButton *btnSplit;      // "拆分"
    QPushButton *btnCleanMerge; // "整理合并"
    QPushButton *btnUpload;     // "上传到网站"
    QPushButton *btnExport;     // "导出"
    QPushButton *btnUploadSet;  // "上传设置"
    QPushButton *btnStockFlow;  // "库存流动"

    // ---- web panel
    QFrame *webPanel;
    QCheckBox *chkHideWeb;      // "自动隐藏网页"
    QCheckBox *chkQryWeb;       // "不同步网页"
    QWidget *webView;

    // ---- search
    // Puts the key into the part-number box (the main window's part search).
    void SetKey(const QString &key);
    // The criteria the boxes give now (blank lines left out).
    TStockCriteria BuildCriteria() const;
    // The last search again (after an action changed stock).
    void Reopen();

    // ---- selection
    // Source rows of the selected grid rows, in selection order.
    QList<int> SelectedRows() const;

    // ---- detail panel
    // Opens the panel for the row of the model (false when it has nothing to show).
    bool ExpandRow(int sourceRow);
    void CollapseDetail();
    bool DetailExpanded() const;

    // ---- footer
    QString FooterText(int column) const;

    // ---- export layouts
    enum ExportLayout { LayoutZelko, LayoutICNet, LayoutShengMing, LayoutHqew };
    // Header and rows of the export, without the columns the user may not see.
    QList<QStringList> ExportLines(ExportLayout layout) const;

    // ---- hooks (tests answer instead of dialogs)
    std::function<int(QWidget *)> chooseExportLayout;          // -1: cancelled
    std::function<bool(QWidget *, TStockTidyOptions &)> chooseTidyOptions;
    std::function<bool(int)> tidyFault;                         // handed to BllStockQry::TidyUp

    // The supplier window of the customer windows, shown for the code in the
    // "编码" cell. Until one is set the cell's button does nothing.
    using SupplierDetailsFn = std::function<void(QWidget *parent, const QString &companyCode)>;
    static void SetSupplierDetails(SupplierDetailsFn fn);
    static bool HasSupplierDetails();
    // The supplier button of a row.
    void ShowSupplier(const QString &companyCode);

    // The browser of the web panel (a plain page until a browser is
    // installed); a window made before the factory was set gets it then.
    using WebViewFactory = std::function<QWidget *(QWidget *parent)>;
    static void SetWebViewFactory(WebViewFactory factory);
    // Height of the web panel.
    int WebPanelHeight() const;

public slots:
    void QryBtnClick();
    void lblHistoryClick();
    void lstHistoryDblClick();
    void edtFilterChange();
    void edtNumChange();
    void btnDeleteClick();
    void btnExportClick();
    void btnCleanMergeClick();
    void btnShowWebClick();
    void chkHideWebClick();
    void chkQryWebClick();
    // The page of the web panel finished loading; a page that could not be
    // loaded leaves the panel collapsed ("▲" still opens it).
    void WebLoadFinished(bool ok = true);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearchPanel(QWidget *host);
    void buildGrid(QWidget *host);
    void buildDetail();
    void buildButtons(QWidget *host);
    void buildWebPanel(QWidget *host);
    void installWebView();
    void runSearch(const TStockCriteria &criteria);
    void applyColumnRights();
    void limitKeyLines();
    void updateFooter();
    void setWebHeight(int h);

    TStockCriteria m_last;
    bool m_searched = false;
    int m_detailRow = -1;
    bool m_realWebView = false;     // webView came from the factory
    bool m_limiting = false;
};

// Makes the stock query window (once), registers it and hooks it onto the
// shell's "库存查询" button and "我的库存" part search. Other subsystems find
// it with Windows::find<TStockQryForm>() and give its buttons their actions.
TStockQryForm *InstallStockQuery();
