#include "stockqryform.h"

#include "ui/changes.h"
#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/settings.h"
#include "cleanmergefrm.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "stockqrymodel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {


TStockQryForm::SupplierDetailsFn &supplierDetails()
{
    static TStockQryForm::SupplierDetailsFn fn;
    return fn;
}

TStockQryForm::WebViewFactory &webViewFactory()
{
    static TStockQryForm::WebViewFactory fn;
    return fn;
}

// Which column the text filter's choice list names.
const int kFilterColumns[] = {TStockQryModel::ColPProductor, TStockQryModel::ColPProductDate,
                              TStockQryModel::ColPPackage,   TStockQryModel::ColStoreLocation,
                              TStockQryModel::ColPackaging,  TStockQryModel::ColCompanyCode,
                              TStockQryModel::ColUserName};
const int kNumberColumns[] = {TStockQryModel::ColPCostPrice, TStockQryModel::ColPPrice, TStockQryModel::ColPQuantity};

const QStringList kSaleFields{QStringLiteral("OrderCode"),     QStringLiteral("PModel"),
                              QStringLiteral("PProductor"),    QStringLiteral("PPackage"),
                              QStringLiteral("PProductDate"),  QStringLiteral("PQuantity"),
                              QStringLiteral("PPrice"),        QStringLiteral("PModelReplace"),
                              QStringLiteral("CompanyCode"),   QStringLiteral("CompanyName"),
                              QStringLiteral("SalesUserName"), QStringLiteral("CreateTime"),
                              QStringLiteral("AddUserName")};
const QStringList kSaleTitles{QStringLiteral("订单号"), QStringLiteral("型号"),     QStringLiteral("品牌"),
                              QStringLiteral("封装"),   QStringLiteral("年份"),     QStringLiteral("数量"),
                              QStringLiteral("价格"),   QStringLiteral("替换型号"), QStringLiteral("客户编码"),
                              QStringLiteral("客户名称"), QStringLiteral("销售员"), QStringLiteral("开单日期"),
                              QStringLiteral("操作员")};
const QStringList kQuoteFields{QStringLiteral("PModel"),      QStringLiteral("PProductor"),
                               QStringLiteral("PPackage"),    QStringLiteral("PProductDate"),
                               QStringLiteral("PQuantity"),   QStringLiteral("ExpectPrice"),
                               QStringLiteral("QuotePrice"),  QStringLiteral("CompanyCode"),
                               QStringLiteral("Linkman"),     QStringLiteral("Phone"),
                               QStringLiteral("BaoCmpCode"),  QStringLiteral("BaoLinkMan"),
                               QStringLiteral("Remark"),      QStringLiteral("AddTime"),
                               QStringLiteral("AddUserName")};
const QStringList kQuoteTitles{QStringLiteral("型号"),     QStringLiteral("品牌"),     QStringLiteral("封装"),
                               QStringLiteral("年份"),     QStringLiteral("数量"),     QStringLiteral("期望价"),
                               QStringLiteral("报价"),     QStringLiteral("询价编码"), QStringLiteral("询价人"),
                               QStringLiteral("联系电话"), QStringLiteral("报价编码"), QStringLiteral("报价人"),
                               QStringLiteral("备注"),     QStringLiteral("报价日期"), QStringLiteral("操作员")};

QStringList stockFields()
{
    QStringList out;
    for (int c = 0; c < TStockQryModel::ColumnCount; ++c)
        out << TStockQryModel::fieldName(c);
    return out;
}

QString dateTimeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// The expansion marker of the part-number cell and the supplier button of
// the "编码" cell.
class TStockCellDelegate : public QStyledItemDelegate
{
public:
    TStockCellDelegate(std::function<void(const QModelIndex &)> expand,
                       std::function<void(const QModelIndex &)> supplier, std::function<bool(int)> expanded,
                       QObject *parent)
        : QStyledItemDelegate(parent)
        , m_expand(std::move(expand))
        , m_supplier(std::move(supplier))
        , m_expanded(std::move(expanded))
    {
    }

    static QRect markerRect(const QRect &cell) { return QRect(cell.left() + 3, cell.center().y() - 5, 10, 10); }
    static QRect buttonRect(const QRect &cell) { return QRect(cell.right() - 17, cell.top() + 2, 16, cell.height() - 4); }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        const bool expandable = index.column() == TStockQryModel::ColPModel
                                && index.data(TStockQryModel::ExpandableRole).toBool();
        if (index.column() == TStockQryModel::ColPModel)
            o.rect.adjust(15, 0, 0, 0);
        if (index.column() == TStockQryModel::ColCompanyCode)
            o.rect.adjust(0, 0, -18, 0);
        // The row colour is the background of rows that are not selected.
        if (!(option.state & QStyle::State_Selected)) {
            const QVariant bg = index.data(Qt::BackgroundRole);
            if (bg.isValid())
                p->fillRect(option.rect, bg.value<QColor>());
        }
        QStyledItemDelegate::paint(p, o, index);
        if (expandable) {
            const QRect r = markerRect(option.rect);
            p->save();
            p->setPen(option.palette.color(QPalette::Text));
            p->setBrush(option.palette.base());
            p->drawRect(r);
            p->drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
            if (!m_expanded(index.row()))
                p->drawLine(r.center().x(), r.top() + 2, r.center().x(), r.bottom() - 2);
            p->restore();
        }
        if (index.column() == TStockQryModel::ColCompanyCode) {
            QStyleOptionButton b;
            b.rect = buttonRect(option.rect);
            b.text = QStringLiteral("…");
            b.state = TStockQryForm::HasSupplierDetails() ? QStyle::State_Enabled : QStyle::State_None;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
        }
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (index.column() == TStockQryModel::ColPModel && markerRect(option.rect).adjusted(-2, -4, 2, 4).contains(pos)
                && index.data(TStockQryModel::ExpandableRole).toBool()) {
                m_expand(index);
                return true;
            }
            if (index.column() == TStockQryModel::ColCompanyCode && buttonRect(option.rect).contains(pos)) {
                m_supplier(index);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(const QModelIndex &)> m_expand;
    std::function<void(const QModelIndex &)> m_supplier;
    std::function<bool(int)> m_expanded;
};

QTableView *makeGrid(const QString &name, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setMinimumWidth(16);
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

// "导出格式": the layout of the export file.
int askExportLayout(QWidget *parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("ExportFormatFrm"));
    d.setWindowTitle(QStringLiteral("导出格式"));
    auto *v = new QVBoxLayout(&d);
    auto *group = new QButtonGroup(&d);
    const QStringList names{QStringLiteral("Zelko"), QStringLiteral("IC交易网"), QStringLiteral("盛明网"),
                            QStringLiteral("华强网")};
    for (int i = 0; i < names.size(); ++i) {
        auto *rb = new QRadioButton(names.at(i), &d);
        rb->setChecked(i == 0);
        group->addButton(rb, i);
        v->addWidget(rb);
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(box);
    const int r = Windows::runModal(&d);
    return r == QDialog::Accepted ? group->checkedId() : -1;
}

} // namespace

// ------------------------------------------------------------------ static hooks

void TStockQryForm::SetSupplierDetails(SupplierDetailsFn fn)
{
    supplierDetails() = std::move(fn);
}

bool TStockQryForm::HasSupplierDetails()
{
    return bool(supplierDetails());
}

void TStockQryForm::SetWebViewFactory(WebViewFactory factory)
{
    webViewFactory() = std::move(factory);
    // Windows made before the factory was set get their browser now.
    for (QWidget *w : Windows::all())
        if (auto *f = qobject_cast<TStockQryForm *>(w))
            f->installWebView();
}

// ------------------------------------------------------------------ construction

TStockQryForm::TStockQryForm(QWidget *parent)
    : Tbaseform(parent)
{
    // Stock stored or moved by any window shows at once; another operator
    // sees nothing of the last one's search.
    Windows::follow(this, Windows::Change::Stock, [this] { Reopen(); });
    Windows::follow(this, Windows::Change::Operator, [this] {
        model->clear();
        CollapseDetail();
    });
    setObjectName(QStringLiteral("StockQryForm"));
    setWindowTitle(QStringLiteral("库存查询"));
    resize(1100, 700);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);

    lblHint = new QLabel(QStringLiteral("可查询多个型号(Ctrl+Enter换行，Enter查询)"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    root->addWidget(lblHint);

    auto *search = new QFrame(this);
    search->setObjectName(QStringLiteral("pnlSearch"));
    buildSearchPanel(search);
    root->addWidget(search);

    auto *gridHost = new QWidget(this);
    buildGrid(gridHost);
    root->addWidget(gridHost, 1);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlButtons"));
    buildButtons(bar);
    root->addWidget(bar);

    webPanel = new QFrame(this);
    webPanel->setObjectName(QStringLiteral("pnlWeb"));
    buildWebPanel(webPanel);
    root->addWidget(webPanel);

    chooseExportLayout = askExportLayout;
    chooseTidyOptions = [](QWidget *parent, TStockTidyOptions &options) {
        TCleanMergeFrm f(parent);
        const int r = Windows::runModal(&f);
        if (r != QDialog::Accepted)
            return false;
        options = f.Options();
        return true;
    };

    // Column layouts.
    GridLayoutFile::Restore(DBGrid1, QStringLiteral("Stockqry"), stockFields());
    GridLayoutFile::Restore(quoteGrid, QStringLiteral("quotedetail"), kQuoteFields);
    GridLayoutFile::Restore(saleGrid, QStringLiteral("saledetail"), kSaleFields);
    applyColumnRights();

    // The web panel stays collapsed until a site page is shown in it (or "▲").
    chkHideWeb->setChecked(TSettingIni().value(QStringLiteral("HideWeb")) == QLatin1String("1"));
    chkQryWeb->setChecked(TSettingIni().value(QStringLiteral("QryWeb")) == QLatin1String("1"));
    setWebHeight(0);
}

TStockQryForm::~TStockQryForm()
{
    GridLayoutFile::Save(DBGrid1, QStringLiteral("Stockqry"), stockFields());
    GridLayoutFile::Save(quoteGrid, QStringLiteral("quotedetail"), kQuoteFields);
    GridLayoutFile::Save(saleGrid, QStringLiteral("saledetail"), kSaleFields);
}

void TStockQryForm::buildSearchPanel(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(2, 2, 2, 2);

    // Part numbers, with the history list over them while it is shown.
    auto *keys = new QVBoxLayout;
    lblHistory = new QLabel(QStringLiteral("<a href=\"#\">查询历史</a>"), host);
    lblHistory->setObjectName(QStringLiteral("lblHistory"));
    lblHistory->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblHistory, &QLabel::linkActivated, this, &TStockQryForm::lblHistoryClick);
    keys->addWidget(lblHistory);
    auto *stack = new QStackedWidget(host);
    stack->setObjectName(QStringLiteral("keyStack"));
    KeyMemo = new QPlainTextEdit(stack);
    KeyMemo->setObjectName(QStringLiteral("KeyMemo"));
    KeyMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    KeyMemo->installEventFilter(this);
    lstHistory = new QListWidget(stack);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->installEventFilter(this);
    stack->addWidget(KeyMemo);
    stack->addWidget(lstHistory);
    stack->setFixedSize(200, 96);
    keys->addWidget(stack);
    h->addLayout(keys);
    connect(KeyMemo, &QPlainTextEdit::textChanged, this, &TStockQryForm::limitKeyLines);
    connect(lstHistory, &QListWidget::itemDoubleClicked, this, &TStockQryForm::lstHistoryDblClick);

    // Filters on the result.
    auto *filter = new QGroupBox(QStringLiteral("从查询结果中筛选："), host);
    filter->setObjectName(QStringLiteral("gbFilter"));
    auto *fl = new QGridLayout(filter);
    edtFilter = new QLineEdit(filter);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    cbbFilterField = new QComboBox(filter);
    cbbFilterField->setObjectName(QStringLiteral("cbbFilterField"));
    cbbFilterField->addItems({QStringLiteral("品牌"), QStringLiteral("年份"), QStringLiteral("封装"),
                              QStringLiteral("位置"), QStringLiteral("包装"), QStringLiteral("编码"),
                              QStringLiteral("操作员")});
    cbbNumField = new QComboBox(filter);
    cbbNumField->setObjectName(QStringLiteral("cbbNumField"));
    cbbNumField->addItems({QStringLiteral("进价"), QStringLiteral("定价"), QStringLiteral("数量")});
    cbbCompare = new QComboBox(filter);
    cbbCompare->setObjectName(QStringLiteral("cbbCompare"));
    cbbCompare->addItems({QStringLiteral(">="), QStringLiteral("<=")});
    edtNum = new QLineEdit(filter);
    edtNum->setObjectName(QStringLiteral("edtNum"));
    edtNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), edtNum));
    fl->addWidget(edtFilter, 0, 0, 1, 2);
    fl->addWidget(cbbFilterField, 0, 2);
    fl->addWidget(cbbNumField, 1, 0);
    fl->addWidget(cbbCompare, 1, 1);
    fl->addWidget(edtNum, 1, 2);
    h->addWidget(filter);
    connect(edtFilter, &QLineEdit::textChanged, this, &TStockQryForm::edtFilterChange);
    connect(cbbFilterField, &QComboBox::currentIndexChanged, this, &TStockQryForm::edtFilterChange);
    connect(edtNum, &QLineEdit::textChanged, this, &TStockQryForm::edtNumChange);
    connect(cbbNumField, &QComboBox::currentIndexChanged, this, &TStockQryForm::edtNumChange);
    connect(cbbCompare, &QComboBox::currentIndexChanged, this, &TStockQryForm::edtNumChange);

    auto *mode = new QGroupBox(QStringLiteral("查询模式"), host);
    mode->setObjectName(QStringLiteral("gbMode"));
    auto *ml = new QVBoxLayout(mode);
    rbKeyword = new QRadioButton(QStringLiteral("关键字"), mode);
    rbKeyword->setObjectName(QStringLiteral("rbKeyword"));
    rbExact = new QRadioButton(QStringLiteral("精确匹配"), mode);
    rbExact->setObjectName(QStringLiteral("rbExact"));
    rbContains = new QRadioButton(QStringLiteral("任意匹配"), mode);
    rbContains->setObjectName(QStringLiteral("rbContains"));
    rbKeyword->setChecked(true);
    ml->addWidget(rbKeyword);
    ml->addWidget(rbExact);
    ml->addWidget(rbContains);
    h->addWidget(mode);

    auto *range = new QGroupBox(QStringLiteral("查询范围"), host);
    range->setObjectName(QStringLiteral("gbRange"));
    auto *rl = new QVBoxLayout(range);
    chkNoZero = new QCheckBox(QStringLiteral("零库存不显示"), range);
    chkNoZero->setObjectName(QStringLiteral("chkNoZero"));
    chkNoZero->setChecked(true);
    rl->addWidget(chkNoZero);
    rl->addStretch();
    h->addWidget(range);

    auto *right = new QVBoxLayout;
    QryBtn = new QPushButton(QStringLiteral("查询"), host);
    QryBtn->setObjectName(QStringLiteral("qryfind"));
    setTag(QryBtn);
    QryBtn->setAutoDefault(false);
    QryBtn->setMinimumHeight(36);
    QryBtn->setMaximumWidth(160);
    connect(QryBtn, &QPushButton::clicked, this, &TStockQryForm::QryBtnClick);
    right->addWidget(QryBtn);
    auto *dates = new QHBoxLayout;
    chkUpdateDate = new QCheckBox(QStringLiteral("更新日期"), host);
    chkUpdateDate->setObjectName(QStringLiteral("chkUpdateDate"));
    dtpFrom = new QDateEdit(QDate::currentDate().addDays(-30), host);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(QDate::currentDate(), host);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    dates->addWidget(chkUpdateDate);
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(QStringLiteral("至"), host));
    dates->addWidget(dtpTo);
    right->addLayout(dates);
    h->addLayout(right);
    h->addStretch();
}

void TStockQryForm::buildGrid(QWidget *host)
{
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    model = new TStockQryModel(this);
    proxy = new TStockFilterProxy(this);
    proxy->setSourceModel(model);
    DBGrid1 = makeGrid(QStringLiteral("DBGrid1"), host);
    DBGrid1->setModel(proxy);
    DBGrid1->setSortingEnabled(true);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    const int widths[TStockQryModel::ColumnCount] = {130, 80, 70, 70, 60, 60, 60, 60, 40, 60,
                                                     60, 100, 100, 80, 90, 60, 90, 80, 60};
    for (int c = 0; c < TStockQryModel::ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    DBGrid1->setItemDelegate(new TStockCellDelegate(
        [this](const QModelIndex &i) {
            const int src = proxy->sourceRow(i.row());
            if (DetailExpanded() && m_detailRow == src)
                CollapseDetail();
            else
                ExpandRow(src);
        },
        [this](const QModelIndex &i) { ShowSupplier(model->row(proxy->sourceRow(i.row())).ic.CompanyCode); },
        [this](int proxyRow) { return DetailExpanded() && proxy->sourceRow(proxyRow) == m_detailRow; }, DBGrid1));
    v->addWidget(DBGrid1, 1);

    footer = new TGridFooter(DBGrid1, host);
    footer->setFixedHeight(footer->sizeHint().height());
    v->addWidget(footer);
    connect(proxy, &QAbstractItemModel::modelReset, this, &TStockQryForm::updateFooter);
    connect(proxy, &QAbstractItemModel::layoutChanged, this, &TStockQryForm::updateFooter);
    connect(proxy, &QAbstractItemModel::rowsInserted, this, &TStockQryForm::updateFooter);
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, &TStockQryForm::updateFooter);
    updateFooter();

    buildDetail();
    v->addWidget(detailPanel);
}

void TStockQryForm::buildDetail()
{
    detailPanel = new QFrame(this);
    detailPanel->setObjectName(QStringLiteral("pnlDetail"));
    detailPanel->setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(detailPanel);
    v->setContentsMargins(16, 2, 2, 2);
    detailSplitter = new QSplitter(Qt::Vertical, detailPanel);
    detailSplitter->setObjectName(QStringLiteral("detailSplitter"));
    detailSplitter->setChildrenCollapsible(false);
    auto pane = [this](const QString &caption, QTableView *&grid, QStandardItemModel *&m, const QString &name,
                       const QStringList &titles) {
        auto *w = new QWidget(detailSplitter);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto *label = new QLabel(caption, w);
        label->setStyleSheet(QStringLiteral("font-weight: bold"));
        l->addWidget(label);
        grid = makeGrid(name, w);
        grid->verticalHeader()->setDefaultSectionSize(20);
        m = new QStandardItemModel(0, int(titles.size()), this);
        m->setHorizontalHeaderLabels(titles);
        grid->setModel(m);
        grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);   // newest first, as read
        grid->setSortingEnabled(true);
        l->addWidget(grid);
        return w;
    };
    QWidget *upper = pane(QStringLiteral("销售订单"), saleGrid, saleModel, QStringLiteral("saleGrid"), kSaleTitles);
    upper->setMinimumHeight(50);
    pane(QStringLiteral("询报价"), quoteGrid, quoteModel, QStringLiteral("quoteGrid"), kQuoteTitles);
    saleGrid->setColumnWidth(0, 140);
    saleGrid->setColumnWidth(9, 170);
    saleGrid->setColumnWidth(11, 140);
    quoteGrid->setColumnWidth(9, 120);
    quoteGrid->setColumnWidth(13, 140);
    v->addWidget(detailSplitter);
    detailPanel->hide();
}

void TStockQryForm::buildButtons(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(2, 2, 2, 2);
    auto make = [&](QPushButton *&b, const char *name, const char *caption, bool tagged = true) {
        b = new QPushButton(QString::fromUtf8(caption), host);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        if (tagged)
            setTag(b);
        h->addWidget(b);
    };
    make(btnShowWeb, "btnShowWeb", "▲", false);
    btnShowWeb->setFixedWidth(28);
    make(btnAddQuote, "PnlQuotePrice", "记录客户询价");
    make(btnSellOrder, "PnlSales", "生成销售单");
    make(btnWarn, "btnwarn", "设置库存预警");
    make(btnDelete, "btndel", "删除");
    make(btnEdit, "btnmodify", "修改");
    make(btnInStock, "btnadd", "补货入库");
    make(btnMerge, "btnmerge", "合并");
    make(btnSplit, "btnsplit", "拆分");
    make(btnCleanMerge, "btncopy", "整理合并");
    btnCleanMerge->setToolTip(QStringLiteral("合并所有相同的库存"));
    make(btnUpload, "btnupload", "上传到网站");
    make(btnExport, "btnoutput", "导出");
    make(btnUploadSet, "btnuploadsetup", "上传设置");
    make(btnStockFlow, "pnllidong", "库存流动");
    h->addStretch();

    // A double click on a row is "修改".
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { RunAction(btnEdit); });
    connect(btnShowWeb, &QPushButton::clicked, this, &TStockQryForm::btnShowWebClick);
    connect(btnDelete, &QPushButton::clicked, this, &TStockQryForm::btnDeleteClick);
    connect(btnExport, &QPushButton::clicked, this, &TStockQryForm::btnExportClick);
    connect(btnCleanMerge, &QPushButton::clicked, this, &TStockQryForm::btnCleanMergeClick);

    // Their windows belong to other subsystems, which give the actions.
    for (QPushButton *b : {btnAddQuote, btnSellOrder, btnWarn, btnEdit, btnInStock, btnMerge, btnSplit, btnUpload,
                           btnUploadSet, btnStockFlow})
        SetPending(b, true);
}

void TStockQryForm::buildWebPanel(QWidget *host)
{
    auto *h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    webView = webViewFactory() ? webViewFactory()(host) : nullptr;
    m_realWebView = webView != nullptr;
    if (!webView) {
        auto *blank = new QFrame(host);
        blank->setAutoFillBackground(true);
        QPalette pal = blank->palette();
        pal.setColor(QPalette::Window, Qt::white);
        blank->setPalette(pal);
        webView = blank;
    }
    webView->setObjectName(QStringLiteral("WebBrowser1"));
    h->addWidget(webView, 1);
    auto *checks = new QVBoxLayout;
    chkHideWeb = new QCheckBox(QStringLiteral("自动隐藏网页"), host);
    chkHideWeb->setObjectName(QStringLiteral("chkHideWeb"));
    chkQryWeb = new QCheckBox(QStringLiteral("不同步网页"), host);
    chkQryWeb->setObjectName(QStringLiteral("chkQryWeb"));
    checks->addWidget(chkHideWeb);
    checks->addWidget(chkQryWeb);
    checks->addStretch();
    auto *side = new QWidget(host);
    side->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    side->setLayout(checks);
    h->addWidget(side);
    connect(chkHideWeb, &QCheckBox::clicked, this, &TStockQryForm::chkHideWebClick);
    connect(chkQryWeb, &QCheckBox::clicked, this, &TStockQryForm::chkQryWebClick);
}

void TStockQryForm::installWebView()
{
    // The factory set last gives the browser, also in place of an earlier one.
    if (!webViewFactory())
        return;
    QWidget *view = webViewFactory()(webPanel);
    if (!view)
        return;
    view->setObjectName(QStringLiteral("WebBrowser1"));
    auto *h = static_cast<QHBoxLayout *>(webPanel->layout());
    h->replaceWidget(webView, view);
    webView->deleteLater();
    webView = view;
    m_realWebView = true;
}

// ------------------------------------------------------------------ part-number box

bool TStockQryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == KeyMemo && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier)
                KeyMemo->textCursor().insertText(QStringLiteral("\n"));
            else if (QryBtn->isEnabled())
                QryBtnClick();
            return true;
        }
    }
    if (watched == lstHistory && event->type() == QEvent::FocusOut) {
        if (auto *stack = qobject_cast<QStackedWidget *>(KeyMemo->parentWidget()))
            stack->setCurrentWidget(KeyMemo);
    }
    return Tbaseform::eventFilter(watched, event);
}

void TStockQryForm::limitKeyLines()
{
    if (m_limiting)
        return;
    QTextDocument *doc = KeyMemo->document();
    if (doc->blockCount() <= MaxKeyLines)
        return;
    m_limiting = true;
    while (doc->blockCount() > MaxKeyLines) {
        QTextCursor c(doc->firstBlock());
        c.select(QTextCursor::BlockUnderCursor);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);   // and its line break
        c.removeSelectedText();
    }
    m_limiting = false;
}

void TStockQryForm::SetKey(const QString &key)
{
    KeyMemo->setPlainText(key);
}

void TStockQryForm::lblHistoryClick()
{
    auto *stack = qobject_cast<QStackedWidget *>(KeyMemo->parentWidget());
    if (stack->currentWidget() == lstHistory) {
        stack->setCurrentWidget(KeyMemo);
        return;
    }
    lstHistory->clear();
    lstHistory->addItems(BllSimpleIC().GetQryhistory());
    stack->setCurrentWidget(lstHistory);
    lstHistory->setFocus();
}

void TStockQryForm::lstHistoryDblClick()
{
    QListWidgetItem *item = lstHistory->currentItem();
    if (!item)
        return;
    const QString text = KeyMemo->toPlainText();
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        KeyMemo->setPlainText(text + item->text());
    else
        KeyMemo->setPlainText(text + QLatin1Char('\n') + item->text());
}

// ------------------------------------------------------------------ search

TStockCriteria TStockQryForm::BuildCriteria() const
{
    TStockCriteria c;
    for (const QString &line : KeyMemo->toPlainText().split(QLatin1Char('\n'))) {
        const QString m = line.trimmed();
        if (!m.isEmpty())
            c.models << m;
    }
    c.match = rbExact->isChecked()      ? TStockCriteria::Match::Exact
              : rbContains->isChecked() ? TStockCriteria::Match::Contains
                                        : TStockCriteria::Match::Prefix;
    c.positiveOnly = chkNoZero->isChecked();
    if (chkUpdateDate->isChecked())
        c.setUpdateDays(dtpFrom->date(), dtpTo->date());
    return c;
}

void TStockQryForm::QryBtnClick()
{
    if (KeyMemo->toPlainText().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("请输入查询关键字"), this);
        return;
    }
    const TStockCriteria c = BuildCriteria();
    BllSimpleIC ic;
    for (const QString &m : c.models)
        ic.AddQryhistory(m);
    runSearch(c);
    BllOperateLog().AddLog(QStringLiteral("执行查询窗口的查询"), QString(), KeyMemo->toPlainText(), 0, 1);
}

void TStockQryForm::Reopen()
{
    if (m_searched)
        runSearch(m_last);
}

void TStockQryForm::runSearch(const TStockCriteria &criteria)
{
    m_last = criteria;
    m_searched = true;
    CollapseDetail();
    TPoolQuery q;
    if (BllSimpleIC().QryStock(0, criteria, &q))
        model->setQuery(q);
    else
        model->clear();
    q.close();
    applyColumnRights();
}

void TStockQryForm::applyColumnRights()
{
    model->applyPrivileges();
    for (int c = 0; c < TStockQryModel::ColumnCount; ++c)
        DBGrid1->setColumnHidden(c, !model->isPermitted(c));
    updateFooter();
}

void TStockQryForm::edtFilterChange()
{
    const QString text = edtFilter->text();
    if (text.isEmpty())
        proxy->clearFilter();
    else
        proxy->setTextFilter(kFilterColumns[qBound(0, cbbFilterField->currentIndex(), 6)], text);
    updateFooter();
}

void TStockQryForm::edtNumChange()
{
    bool ok = false;
    const double value = edtNum->text().trimmed().toDouble(&ok);
    if (!ok) {
        proxy->clearFilter();
    } else {
        proxy->setNumberFilter(kNumberColumns[qBound(0, cbbNumField->currentIndex(), 2)],
                               cbbCompare->currentIndex() == 1 ? TStockFilterProxy::Compare::AtMost
                                                               : TStockFilterProxy::Compare::AtLeast,
                               value);
    }
    updateFooter();
}

void TStockQryForm::updateFooter()
{
    footer->setText(TStockQryModel::ColPModel, QStringLiteral("库存条数"));
    footer->setText(TStockQryModel::ColPProductor, QString::number(proxy->visibleCount()));
    footer->setText(TStockQryModel::ColPPackage, QStringLiteral("库存总数"));
    footer->setText(TStockQryModel::ColPQuantity, CellText(QVariant(proxy->quantitySum())));
}

QString TStockQryForm::FooterText(int column) const
{
    return footer->text(column);
}

QList<int> TStockQryForm::SelectedRows() const
{
    QList<int> out;
    QItemSelectionModel *sel = DBGrid1->selectionModel();
    if (!sel)
        return out;
    const QModelIndexList rows = sel->selectedRows();
    for (const QModelIndex &i : rows)
        out << proxy->sourceRow(i.row());
    return out;
}

// ------------------------------------------------------------------ detail panel

bool TStockQryForm::DetailExpanded() const
{
    return !detailPanel->isHidden();
}

void TStockQryForm::CollapseDetail()
{
    detailPanel->hide();
    m_detailRow = -1;
    saleModel->removeRows(0, saleModel->rowCount());
    quoteModel->removeRows(0, quoteModel->rowCount());
    DBGrid1->viewport()->update();
}

bool TStockQryForm::ExpandRow(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= model->rowCount())
        return false;
    const TStockQryRow &row = model->row(sourceRow);
    if (row.scount + row.qcount <= 0)
        return false;
    BllStockQry bll;
    const QList<TStockSaleLine> sales = bll.GetSaleLines(row.ic.PModel, row.ic.PProductor, row.ic.PPackage);
    const QList<TStockQuoteLine> quotes = bll.GetQuoteLines(row.ic.PModel, row.ic.PProductor, row.ic.PPackage);
    if (sales.isEmpty() && quotes.isEmpty())
        return false;
    CollapseDetail();
    auto item = [](const QString &t) {
        auto *i = new QStandardItem(t);
        i->setEditable(false);
        return i;
    };
    auto num = [&](double v) {
        QStandardItem *i = item(CellText(QVariant(v)));
        i->setData(v, Qt::UserRole);
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return i;
    };
    bool salePrice = true;
    for (const TStockSaleLine &l : sales) {
        salePrice = l.PriceVisible;
        saleModel->appendRow({item(l.OrderCode), item(l.PModel), item(l.PProductor), item(l.PPackage),
                              item(l.PProductDate), num(l.PQuantity),
                              l.PriceVisible ? num(l.PPrice) : item(QString()), item(l.PModelReplace),
                              item(l.CompanyCode), item(l.CompanyName), item(l.SalesUserName),
                              item(dateTimeText(l.CreateTime)), item(l.AddUserName)});
    }
    for (const TStockQuoteLine &l : quotes)
        quoteModel->appendRow({item(l.PModel), item(l.PProductor), item(l.PPackage), item(l.PProductDate),
                               num(l.PQuantity), item(l.ExpectPrice), item(l.QuotePrice), item(l.CompanyCode),
                               item(l.Linkman), item(l.Phone), item(l.BaoCmpCode), item(l.BaoLinkMan),
                               item(l.Remark), item(dateTimeText(l.AddTime)), item(l.AddUserName)});
    saleGrid->setColumnHidden(6, !salePrice || !HasDataPrivilege(DataRight::SeeSalePrice));
    const bool supplier = HasDataPrivilege(DataRight::SeeQuoteSupplier);
    quoteGrid->setColumnHidden(10, !supplier);
    quoteGrid->setColumnHidden(11, !supplier);
    m_detailRow = sourceRow;
    detailPanel->setFixedHeight(sales.size() + quotes.size() > 9 ? 280 : 200);
    detailPanel->show();
    DBGrid1->viewport()->update();
    return true;
}

// ------------------------------------------------------------------ supplier details

void TStockQryForm::ShowSupplier(const QString &companyCode)
{
    const QString code = companyCode.trimmed();
    if (code.isEmpty())
        return;
    if (!HasDataPrivilege(DataRight::SeeSupplierDetails)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您没有查看供应商资料的权限"), this);
        return;
    }
    if (supplierDetails())
        supplierDetails()(this, code);
}

// ------------------------------------------------------------------ delete

void TStockQryForm::btnDeleteClick()
{
    const QList<int> rows = SelectedRows();
    if (model->rowCount() == 0 || rows.isEmpty())
        return;
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"),
                      QStringLiteral("确定要删除当前选择的%1条记录吗？").arg(rows.size()), this))
        return;
    BllSimpleIC ic;
    BllOperateLog log;
    bool ok = ic.StartBatch();
    for (int r : rows) {
        if (!ok)
            break;
        const TModelsimpleIC &s = model->row(r).ic;
        const QString text = QStringLiteral("型号") + s.PModel + QStringLiteral("品牌") + s.PProductor
                             + QStringLiteral("年份") + s.PProductDate + QStringLiteral("封装") + s.PPackage
                             + QStringLiteral("包装") + s.Packaging + QStringLiteral("编码") + s.CompanyCode
                             + QStringLiteral("备注") + s.PMemo;
        ok = log.AddLog(QStringLiteral("删除库存"), text, QString(), 3, 1) && ic.DelByGid(s.ICGUID);
    }
    if (ok)
        ok = ic.CommitBatch();
    else
        ic.CancelBatch();
    if (!ok)
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("删除失败，库存未改变"), this);
    Reopen();
}

// ------------------------------------------------------------------ export

QList<QStringList> TStockQryForm::ExportLines(ExportLayout layout) const
{
    using M = TStockQryModel;
    struct Col {
        const char *title;
        int column;
    };
    QList<Col> cols;
    switch (layout) {
    case LayoutZelko:
        cols = {{"型号", M::ColPModel},       {"生产厂商", M::ColPProductor}, {"封装", M::ColPPackage},
                {"数量", M::ColPQuantity},    {"批号", M::ColPProductDate},   {"包装", M::ColPackaging},
                {"成本价", M::ColPCostPrice}, {"销售价", M::ColPPrice},       {"仓库位置", M::ColStoreLocation},
                {"Mark", M::ColMarking},      {"备注", M::ColPMemo},          {"描述", M::ColDescription},
                {"编码", M::ColCompanyCode}};
        break;
    case LayoutICNet:
    case LayoutShengMing:
        cols = {{"型号", M::ColPModel},     {"数量", M::ColPQuantity},    {"厂家", M::ColPProductor},
                {"封装", M::ColPPackage},   {"批号", M::ColPProductDate}, {"备注说明", M::ColPMemo}};
        break;
    case LayoutHqew:
        cols = {{"型号", M::ColPModel},         {"生产厂商", M::ColPProductor}, {"批号", M::ColPProductDate},
                {"封装", M::ColPPackage},       {"数量", M::ColPQuantity},      {"销售价", M::ColPPrice},
                {"交易说明", M::ColDescription}, {"仓库位置", M::ColStoreLocation},
                {"供应商及电话", M::ColCompanyCode}, {"成本价", M::ColPCostPrice}, {"备注", M::ColPMemo}};
        break;
    }
    QList<Col> shown;
    for (const Col &c : cols)
        if (model->isPermitted(c.column))
            shown << c;
    QList<QStringList> out;
    QStringList header;
    for (const Col &c : shown)
        header << QString::fromUtf8(c.title);
    out << header;
    for (int r = 0; r < proxy->rowCount(); ++r) {
        const int src = proxy->sourceRow(r);
        QStringList line;
        for (const Col &c : shown)
            line << model->cellText(src, c.column);
        out << line;
    }
    return out;
}

void TStockQryForm::btnExportClick()
{
    if (proxy->rowCount() == 0)
        return;
    const QString chosen = ListExport::AskFile(this);
    if (chosen.isEmpty())
        return;
    const int layout = chooseExportLayout ? chooseExportLayout(this) : int(LayoutZelko);
    if (layout < LayoutZelko || layout > LayoutHqew)
        return;
    static const char *const layouts[] = {"Zelko", "IC交易网", "盛明网", "华强网"};
    QString criteria = QStringLiteral("格式：") + QString::fromUtf8(layouts[layout]) + QStringLiteral("；型号：")
                       + m_last.models.join(QLatin1Char(','));
    criteria += QStringLiteral("；模式：")
                + (m_last.match == TStockCriteria::Match::Exact      ? QStringLiteral("精确匹配")
                   : m_last.match == TStockCriteria::Match::Contains ? QStringLiteral("任意匹配")
                                                                     : QStringLiteral("关键字"));
    if (m_last.positiveOnly)
        criteria += QStringLiteral("；零库存不显示");
    if (m_last.updatedFrom.isValid())
        criteria += QStringLiteral("；更新日期：") + m_last.updatedFrom.date().toString(Qt::ISODate)
                    + QStringLiteral("至") + m_last.updatedTo.date().toString(Qt::ISODate);
    if (proxy->hasFilter())
        criteria += QStringLiteral("；已筛选");
    ListExport::Write(this, chosen, ExportLines(ExportLayout(layout)),
                      {QStringLiteral("执行查询窗口的导出库存"), criteria});
}

// ------------------------------------------------------------------ tidy-up

void TStockQryForm::btnCleanMergeClick()
{
    TStockTidyOptions options;
    if (!chooseTidyOptions || !chooseTidyOptions(this, options))
        return;
    // Say what would be merged, and ask, before anything changes.
    const TStockTidyPlan plan = BllStockQry().PlanTidyUp(options);
    if (plan.rows < 0)
        return;
    if (plan.rows == 0) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有需要合并的库存"), this);
        return;
    }
    auto models = [](const QStringList &list) {
        QString text = list.mid(0, 10).join(QStringLiteral("、"));
        if (list.size() > 10)
            text += QStringLiteral("等");
        return text;
    };
    if (!MsgBox::ask(QStringLiteral("将合并%1组相同的库存（%2），共%3条记录并入各组的第一条；"
                                    "第一条空白的价格、预警数量、批号、编码等取自被合并的记录。\n"
                                    "确定要整理合并吗？")
                         .arg(plan.groups)
                         .arg(models(plan.models))
                         .arg(plan.rows),
                     this))
        return;
    BllOperateLog().AddLog(QStringLiteral("整理合并"), QString(), options.describe(), 0, 1);
    btnCleanMerge->setEnabled(false);
    TStockTidyPlan done;
    const int merged = BllStockQry().TidyUp(options, tidyFault, &done);
    btnCleanMerge->setEnabled(true);
    if (merged < 0)
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("整理合并失败，库存未改变"), this);
    else
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                     QStringLiteral("整理合并完成：%1组库存（%2）合并了%3条记录")
                         .arg(done.groups)
                         .arg(models(done.models))
                         .arg(done.rows),
                     this);
    Reopen();
}

// ------------------------------------------------------------------ web panel

int TStockQryForm::WebPanelHeight() const
{
    return webPanel->isHidden() ? 0 : webPanel->maximumHeight();
}

void TStockQryForm::setWebHeight(int h)
{
    webPanel->setFixedHeight(qMax(0, h));
    webPanel->setVisible(h > 0);
}

void TStockQryForm::WebLoadFinished(bool ok)
{
    setWebHeight(!ok ? 0 : chkHideWeb->isChecked() ? 1 : 180);
}

void TStockQryForm::btnShowWebClick()
{
    setWebHeight(180);
}

void TStockQryForm::chkHideWebClick()
{
    TSettingIni().setValue(QStringLiteral("HideWeb"), chkHideWeb->isChecked() ? QStringLiteral("1")
                                                                              : QStringLiteral("0"));
}

void TStockQryForm::chkQryWebClick()
{
    TSettingIni().setValue(QStringLiteral("QryWeb"), chkQryWeb->isChecked() ? QStringLiteral("1")
                                                                            : QStringLiteral("0"));
}

// ------------------------------------------------------------------ wiring

TStockQryForm *InstallStockQuery()
{
    auto *form = Windows::find<TStockQryForm>();
    if (!form) {
        form = new TStockQryForm(Windows::parentWidget());
        form->hide();
        Windows::add(form);
    }
    if (Windows::Shell *shell = Windows::shell())
        shell->RegisterStockQuery(form, [form](const QString &key) {
            form->SetKey(key);
            form->QryBtnClick();
        });
    return form;
}
