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

// Which column the text filter's choice list names.
const int kFilterColumns[] = {TStockQryModel::ColPProductor, TStockQryModel::ColPProductDate,
                              TStockQryModel::ColPPackage,   TStockQryModel::ColStoreLocation,
                              TStockQryModel::ColPackaging,  TStockQryModel::ColCompanyCode,
                              TStockQryModel::ColUserName};
const int kNumberColumns[] = {TStockQryModel::ColPCostPrice, TStockQryModel::ColPPrice, TStockQryModel::ColPQuantity};

// The columns of a detail list: fields (for the layout file) and titles.
struct DetailColumns {
    QStringList fields;
    QStringList titles;
    DetailColumns(std::initializer_list<std::pair<const char *, const char *>> columns)
    {
        for (const auto &c : columns) {
            fields << QString::fromLatin1(c.first);
            titles << QString::fromUtf8(c.second);
        }
    }
};

const DetailColumns kSale{{"OrderCode", "订单号"},      {"PModel", "型号"},         {"PProductor", "品牌"},
                          {"PPackage", "封装"},         {"PProductDate", "年份"},   {"PQuantity", "数量"},
                          {"PPrice", "价格"},           {"PModelReplace", "替换型号"}, {"CompanyCode", "客户编码"},
                          {"CompanyName", "客户名称"},  {"SalesUserName", "销售员"}, {"CreateTime", "开单日期"},
                          {"AddUserName", "操作员"}};
const DetailColumns kQuote{{"PModel", "型号"},        {"PProductor", "品牌"},     {"PPackage", "封装"},
                           {"PProductDate", "年份"},  {"PQuantity", "数量"},      {"ExpectPrice", "期望价"},
                           {"QuotePrice", "报价"},    {"CompanyCode", "询价编码"}, {"Linkman", "询价人"},
                           {"Phone", "联系电话"},     {"BaoCmpCode", "报价编码"},  {"BaoLinkMan", "报价人"},
                           {"Remark", "备注"},        {"AddTime", "报价日期"},     {"AddUserName", "操作员"}};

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
    GridLayoutFile::Restore(quoteGrid, QStringLiteral("quotedetail"), kQuote.fields);
    GridLayoutFile::Restore(saleGrid, QStringLiteral("saledetail"), kSale.fields);
    applyColumnRights();

    // The web panel stays collapsed until a site page is shown in it (or "▲").
    chkHideWeb->setChecked(TSettingIni().value(QStringLiteral("HideWeb")) == QLatin1String("1"));
    chkQryWeb->setChecked(TSettingIni().value(QStringLiteral("QryWeb")) == QLatin1String("1"));
    setWebHeight(0);
}

TStockQryForm::~TStockQryForm()
{
    GridLayoutFile::Save(DBGrid1, QStringLiteral("Stockqry"), stockFields());
    GridLayoutFile::Save(quoteGrid, QStringLiteral("quotedetail"), kQuote.fields);
    GridLayoutFile::Save(saleGrid, QStringLiteral("saledetail"), kSale.fields);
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
    QWidget *upper = pane(QStringLiteral("销售订单"), saleGrid, saleModel, QStringLiteral("saleGrid"), kSale.titles);
    upper->setMinimumHeight(50);
    pane(QStringLiteral("询报价"), quoteGrid, quoteModel, QStringLiteral("quoteGrid"), kQuote.titles);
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
