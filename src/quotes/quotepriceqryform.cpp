/*
 * Runs the enquiry listing window. The filter widgets become a TQuoteCriteria in Criteria, Query
 * loads the BllQuotePrice result into a TQuoteListModel shown in quotegrid, and making a quoted
 * line current fills a second grid with its quotes, each with a delete button. The bottom buttons
 * delete lines, open the entry dialogs, open one shared quoting dialog and gather selected lines
 * for a sales order. m_queried decides whether later changes requery, m_shown guards the saved
 * grid layout, and m_detailRow names the line the quote grid belongs to; model resets and sorts
 * clear it.
 */
#include "quotepriceqryform.h"

#include "accounts/bllaccount.h"
#include "accounts/blloperatelog.h"
#include "ui/changes.h"
#include "accounts/choseoptionform.h"
#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/utils.h"
#include "controls/amounttext.h"
#include "controls/filterpanel.h"
#include "controls/gridlayoutfile.h"
#include "quotes/quoteagainfrm.h"
#include "quotes/quotewindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The listing's fields in the store's order (for a line shown on its own).
const char *const kListFields[] = {"QuotePriceID", "QuotePriceGUID", "PModel", "PQuantity", "PProductor",
                                   "PProductDate", "PPackage", "ExpectPrice", "QuotePrice", "CompanyCode",
                                   "Linkman", "Phone", "Remark", "OrderLevel", "CreateTime", "UpdateTime",
                                   "AddUserID", "AddUserName", "UpdateUserID", "Finished", "huoqi", "QuoteType"};

// Reads one field of a line into the variant a listing row would hold, keyed by lower-case name.
// An unknown name gives an invalid variant, so a built row keeps the length of the field list.
QVariant lineValue(const TModelQuotePrice &v, const QString &lower)
{
    static const QHash<QString, std::function<QVariant(const TModelQuotePrice &)>> get{
        {QStringLiteral("quotepriceid"), [](const TModelQuotePrice &l) { return QVariant(l.QuotePriceID); }},
        {QStringLiteral("quotepriceguid"), [](const TModelQuotePrice &l) { return QVariant(l.QuotePriceGUID); }},
        {QStringLiteral("pmodel"), [](const TModelQuotePrice &l) { return QVariant(l.PModel); }},
        {QStringLiteral("pquantity"), [](const TModelQuotePrice &l) { return QVariant(l.PQuantity); }},
        {QStringLiteral("pproductor"), [](const TModelQuotePrice &l) { return QVariant(l.PProductor); }},
        {QStringLiteral("pproductdate"), [](const TModelQuotePrice &l) { return QVariant(l.PProductDate); }},
        {QStringLiteral("ppackage"), [](const TModelQuotePrice &l) { return QVariant(l.PPackage); }},
        {QStringLiteral("expectprice"), [](const TModelQuotePrice &l) { return QVariant(l.ExpectPrice); }},
        {QStringLiteral("quoteprice"), [](const TModelQuotePrice &l) { return QVariant(l.QuotePrice); }},
        {QStringLiteral("companycode"), [](const TModelQuotePrice &l) { return QVariant(l.CompanyCode); }},
        {QStringLiteral("linkman"), [](const TModelQuotePrice &l) { return QVariant(l.Linkman); }},
        {QStringLiteral("phone"), [](const TModelQuotePrice &l) { return QVariant(l.Phone); }},
        {QStringLiteral("remark"), [](const TModelQuotePrice &l) { return QVariant(l.Remark); }},
        {QStringLiteral("orderlevel"), [](const TModelQuotePrice &l) { return QVariant(l.OrderLevel); }},
        {QStringLiteral("createtime"), [](const TModelQuotePrice &l) { return QVariant(l.CreateTime); }},
        {QStringLiteral("updatetime"), [](const TModelQuotePrice &l) { return QVariant(l.UpdateTime); }},
        {QStringLiteral("adduserid"), [](const TModelQuotePrice &l) { return QVariant(l.AddUserID); }},
        {QStringLiteral("addusername"), [](const TModelQuotePrice &l) { return QVariant(l.AddUserName); }},
        {QStringLiteral("updateuserid"), [](const TModelQuotePrice &l) { return QVariant(l.UpdateUserID); }},
        {QStringLiteral("finished"),
         [](const TModelQuotePrice &l) { return QVariant(BllQuotePrice::FinishedText(l.Finished)); }},
        {QStringLiteral("huoqi"), [](const TModelQuotePrice &l) { return QVariant(l.huoqi); }},
        {QStringLiteral("quotetype"), [](const TModelQuotePrice &l) { return QVariant(int(l.QuoteType)); }},
    };
    const auto it = get.constFind(lower);
    return it == get.cend() ? QVariant() : (*it)(v);
}

// The delete button at the right of a detail row's last cell.
class TDeleteCellDelegate : public QStyledItemDelegate
{
public:
    // Paints a push button into the cells of one column and turns releases on it into a row
    // callback. enabled is asked at every paint and click, so the button follows its owner's
    // state.
    TDeleteCellDelegate(int column, std::function<bool()> enabled, std::function<void(int row)> clicked,
                        QObject *parent)
        : QStyledItemDelegate(parent)
        , m_column(column)
        , m_enabled(std::move(enabled))
        , m_clicked(std::move(clicked))
    {
    }
    // A 40-pixel button flush with the cell's right edge, one pixel inside top, bottom and right.
    // Example: a cell with right 300, top 10 and height 22 gives QRect(259, 11, 40, 20), whose
    // right edge is 298.
    static QRect buttonRect(const QRect &cell)
    {
        return QRect(cell.right() - 41, cell.top() + 1, 40, cell.height() - 2);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != m_column) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        // The item's own text is drawn 42 pixels narrower so it never runs under the button.
        o.rect.adjust(0, 0, -42, 0);
        QStyledItemDelegate::paint(p, o, index);
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect);
        b.text = QStringLiteral("删除");
        // The disabled state only changes the look; editorEvent checks enabled again before
        // acting.
        b.state = m_enabled() ? QStyle::State_Enabled : QStyle::State_None;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Room for the button and a small gap beside it.
        if (index.column() == m_column)
            s.rwidth() += 44;
        return s;
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // A release inside the button is consumed even when the button is disabled, so it neither
        // runs the callback nor reaches the base delegate. Releases elsewhere in the cell take the
        // normal path.
        if (event->type() == QEvent::MouseButtonRelease && index.column() == m_column
            && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            if (m_enabled())
                m_clicked(index.row());
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    int m_column;
    std::function<bool()> m_enabled;
    std::function<void(int)> m_clicked;
};

// Shared read-only grid setup: whole-row selection, fixed 22-pixel rows and no row header. multi
// allows extended selection, which the list uses so several lines can be deleted or ordered
// together.
QTableView *makeGrid(QWidget *parent, const QString &name, bool multi)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setHighlightSections(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->verticalHeader()->hide();
    return g;
}

} // namespace

// ------------------------------------------------------------------ TQuoteListModel

const QList<TQuoteListModel::Column> &TQuoteListModel::Columns()
{
    // Grid order, titles and starting widths. A field the row layout lacks shows blank and cannot
    // be sorted.
    static const QList<Column> columns{
        {"Finished", "状态", 60},        {"PModel", "型号", 130},         {"PProductor", "品牌", 80},
        {"PProductDate", "年份", 60},    {"PPackage", "封装", 70},        {"huoqi", "货期", 60},
        {"PQuantity", "订量", 70},       {"ExpectPrice", "期望价", 60},   {"CompanyCode", "询价编码", 90},
        {"Linkman", "询价人", 70},       {"Phone", "询价联系电话", 200},  {"OrderLevel", "评级", 50},
        {"AddUserName", "创建人", 70},   {"UpdateTime", "更新时间", 140}, {"Remark", "备注", 160},
    };
    return columns;
}

// Grid-order field names, the keys under which GridLayoutFile saves and restores the list's
// columns.
QStringList TQuoteListModel::FieldNames()
{
    QStringList out;
    for (const Column &c : Columns())
        out << QLatin1String(c.field);
    return out;
}

// Rebuilds the lookups from one list of names: lower-case name to row position, grid column to row
// position (-1 when absent), and the position of Finished for the background colour.
void TQuoteListModel::indexFields(const QStringList &names)
{
    m_names = names;
    m_fields.clear();
    for (int i = 0; i < names.size(); ++i)
        m_fields.insert(names.at(i).toLower(), i);
    m_columnField.clear();
    for (const Column &c : Columns())
        m_columnField << m_fields.value(QString::fromLatin1(c.field).toLower(), -1);
    m_finished = m_fields.value(QStringLiteral("finished"), -1);
}

// Names first, then rows, both inside the reset, so views never meet rows with an old field map.
void TQuoteListModel::setRows(TPoolQuery &query)
{
    beginResetModel();
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        names << query.fieldName(i);
    indexFields(names);
    m_rows = query.takeRows();
    endResetModel();
}

QVariantList TQuoteListModel::rowOfLine(const TModelQuotePrice &line) const
{
    QVariantList row;
    row.reserve(m_names.size());
    for (const QString &n : m_names)
        row << lineValue(line, n.toLower());
    return row;
}

// Before any query there is no layout, so kListFields supplies one. Afterwards the query's layout
// is kept so the single line matches it.
void TQuoteListModel::setLine(const TModelQuotePrice &line)
{
    beginResetModel();
    if (m_names.isEmpty()) {
        QStringList names;
        for (const char *f : kListFields)
            names << QLatin1String(f);
        indexFields(names);
    }
    m_rows.clear();
    m_rows << rowOfLine(line);
    endResetModel();
}

// dataChanged rather than a reset keeps the selection and current row; a bad row index is ignored.
void TQuoteListModel::updateLine(int row, const TModelQuotePrice &line)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = rowOfLine(line);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The field map stays; only the rows go.
void TQuoteListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QVariant TQuoteListModel::value(int row, const QString &field) const
{
    const int i = m_fields.value(field.toLower(), -1);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(i);
}

QString TQuoteListModel::text(int row, const QString &field) const
{
    return Store::readText(value(row, field));
}

// Case-insensitive linear search; -1 when no row matches or the layout has no GUID field.
int TQuoteListModel::rowOf(const QString &guid) const
{
    const int i = m_fields.value(QStringLiteral("quotepriceguid"), -1);
    if (i < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (Store::readText(m_rows.at(r).value(i)).compare(guid, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// Blank for a missing field or a null value. UpdateTime is formatted with seconds, PQuantity goes
// through OrderNumberText, and the rest is the stored text.
QString TQuoteListModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columnField.size() || row < 0 || row >= m_rows.size())
        return {};
    const int i = m_columnField.at(column);
    if (i < 0)
        return {};
    const QVariant &v = m_rows.at(row).at(i);
    if (v.isNull())
        return {};
    const char *field = Columns().at(column).field;
    if (qstrcmp(field, "UpdateTime") == 0) {
        const QDateTime t = Store::readDateTime(v);
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    if (qstrcmp(field, "PQuantity") == 0)
        return OrderNumberText(Store::readAmount(v));
    return Store::readText(v);
}

int TQuoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TQuoteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(Columns().size());
}

// Rows whose Finished text is blank, missing or FinishedText(0) get UnfinishedColor, the others
// white. Quantity and expected price are right-aligned, and the expected price is shown through
// AmountText as a price.
QVariant TQuoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (qstrcmp(Columns().at(index.column()).field, "ExpectPrice") == 0)
            return AmountText::shown(TValueKind::Price, cellText(index.row(), index.column()));
        return cellText(index.row(), index.column());
    case Qt::BackgroundRole: {
        const QString f = m_finished >= 0 ? Store::readText(m_rows.at(index.row()).at(m_finished)) : QString();
        return f.isEmpty() || f == BllQuotePrice::FinishedText(0) ? UnfinishedColor() : QColor(Qt::white);
    }
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        if (qstrcmp(Columns().at(index.column()).field, "PQuantity") == 0
            || qstrcmp(Columns().at(index.column()).field, "ExpectPrice") == 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TQuoteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns().size())
        return QString::fromUtf8(Columns().at(section).title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Stable sort on the field behind a grid column, so rows with equal values keep their previous
// order. Nulls count as below any value, and pairs QVariant cannot order count as equal. A column
// with no field is ignored.
void TQuoteListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columnField.size() || m_columnField.at(column) < 0)
        return;
    const int i = m_columnField.at(column);
    emit layoutAboutToBeChanged();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        const QVariant &x = a.at(i);
        const QVariant &y = b.at(i);
        int c;
        if (x.isNull() || y.isNull()) {
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
        } else {
            const QPartialOrdering o = QVariant::compare(x, y);
            c = o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
        }
        // Descending order flips the test instead of the result, so equal rows still keep their
        // earlier order.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

// ------------------------------------------------------------------ window

TQuotePriceQryForm::TQuotePriceQryForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("QuotePriceQryForm"));
    setWindowTitle(QStringLiteral("询报价查询"));
    resize(1200, 640);

    auto *filterPanel = new TFilterPanel(this);
    QGridLayout *filters = filterPanel->grid();
    auto edit = [filterPanel](const QString &name) {
        auto *e = filterPanel->edit(name);
        e->setMinimumWidth(120);
        return e;
    };
    auto combo = [filterPanel](const QString &name, const QStringList &items) {
        return filterPanel->combo(name, items);
    };
    auto date = [filterPanel](const QString &name) { return filterPanel->date(name); };
    // The item order must match TQuoteCriteria::Field, since Criteria converts the index directly
    // after clamping it to 0..3.
    edtProductor = edit(QStringLiteral("edtProductor"));
    ProductType = combo(QStringLiteral("ProductType"),
                        {QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("年份")});
    datetime1 = date(QStringLiteral("datetime1"));
    datetime2 = date(QStringLiteral("datetime2"));
    cbbperson = combo(QStringLiteral("cbbperson"), {QStringLiteral("全部")});
    cbbperson->setMinimumWidth(90);
    // Criteria reads index 1 as quoted and index 2 as not quoted; index 0 sets no status filter.
    cbbstatus = combo(QStringLiteral("cbbstatus"), {QStringLiteral("全部"), QStringLiteral("已报价"), QStringLiteral("未报价")});
    // The index itself becomes the criteria's quoteType, 0 meaning all types.
    cbbquotetype = combo(QStringLiteral("cbbquotetype"),
                         {QStringLiteral("全部"), QStringLiteral("客户询价"), QStringLiteral("我的询价")});
    EdtQuoteTarget = edit(QStringLiteral("EdtQuoteTarget"));
    // The item order must match TQuoteCriteria::Target; Criteria clamps the index to 0..2.
    cbbquote = combo(QStringLiteral("cbbquote"),
                     {QStringLiteral("询价编码"), QStringLiteral("询价人"), QStringLiteral("询价电话")});
    BtnFind = filterPanel->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    setTag(BtnFind);

    auto caption = [filterPanel](const QString &text) { return filterPanel->caption(text); };
    filters->addWidget(caption(QStringLiteral("请输入：")), 0, 0);
    filters->addWidget(edtProductor, 0, 1);
    filters->addWidget(ProductType, 0, 2);
    filters->addWidget(caption(QStringLiteral("日期：")), 0, 3);
    filters->addWidget(datetime1, 0, 4);
    filters->addWidget(caption(QStringLiteral("至")), 0, 5);
    filters->addWidget(datetime2, 0, 6);
    filters->addWidget(caption(QStringLiteral("创建人：")), 0, 7);
    filters->addWidget(cbbperson, 0, 8);
    filters->addWidget(caption(QStringLiteral("状态：")), 1, 0);
    filters->addWidget(cbbstatus, 1, 1);
    filters->addWidget(caption(QStringLiteral("询报价类型：")), 1, 3);
    filters->addWidget(cbbquotetype, 1, 4);
    filters->addWidget(caption(QStringLiteral("询价对象：")), 1, 5);
    filters->addWidget(EdtQuoteTarget, 1, 6);
    filters->addWidget(cbbquote, 1, 7);
    filters->addWidget(BtnFind, 1, 8);
    filters->setColumnStretch(9, 1);

    model = new TQuoteListModel(this);
    quotegrid = makeGrid(this, QStringLiteral("quotegrid"), true);
    quotegrid->setModel(model);
    quotegrid->setSortingEnabled(true);
    // No column starts sorted, which lets Query use the first-screen fetch. Once a header click
    // sorts, Query re-sorts every result on that column.
    quotegrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Users may reorder columns; saveLayout and FormShow keep their order across sessions under
    // the field names.
    quotegrid->horizontalHeader()->setSectionsMovable(true);
    for (int c = 0; c < TQuoteListModel::Columns().size(); ++c)
        quotegrid->setColumnWidth(c, TQuoteListModel::Columns().at(c).width);

    DetailPanel = new QWidget(this);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    detailModel = new QStandardItemModel(0, DetailColumnCount, this);
    detailModel->setHorizontalHeaderLabels({QStringLiteral("报价公司编码"), QStringLiteral("报价人"),
                                            QStringLiteral("报价联系电话"), QStringLiteral("报价时间"),
                                            QStringLiteral("报价"), QStringLiteral("操作员"), QStringLiteral("备注")});
    detailgrid = makeGrid(DetailPanel, QStringLiteral("detailgrid"), false);
    detailgrid->setModel(detailModel);
    // Seven widths, one per header label set above.
    const int widths[DetailColumnCount] = {100, 80, 110, 140, 70, 70, 200};
    for (int c = 0; c < DetailColumnCount; ++c)
        detailgrid->setColumnWidth(c, widths[c]);
    detailgrid->horizontalHeader()->setStretchLastSection(true);
    // The delete button sits in the remark cell of each quote row. It is live only while BtnDel is
    // enabled, and a click deletes the quote in that row through DeleteQuote.
    detailgrid->setItemDelegate(new TDeleteCellDelegate(
        DtRemark, [this] { return BtnDel->isEnabled(); }, [this](int row) { DeleteQuote(row); }, detailgrid));
    auto *dl = new QVBoxLayout(DetailPanel);
    dl->setContentsMargins(16, 0, 0, 0);
    dl->setSpacing(0);
    dl->addWidget(detailgrid);
    // Shown only when the current line has quotes to list; see showDetail.
    DetailPanel->hide();

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(quotegrid);
    split->addWidget(DetailPanel);
    // The list gets three parts of extra height for each part the quotes get.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    lblcount = new QLabel(QStringLiteral("记录条数:0"), bottom);
    lblcount->setObjectName(QStringLiteral("lblcount"));
    lblcount->setMinimumWidth(120);
    bl->addWidget(lblcount);
    bl->addStretch();
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, bottom);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setTag(b);
        bl->addWidget(b);
        return b;
    };
    BtnDel = button(QStringLiteral("BtnDel"), QStringLiteral("删除"));
    btnreset = button(QStringLiteral("btnreset"), QStringLiteral("记录我的询价"));
    btnadd = button(QStringLiteral("btnadd"), QStringLiteral("记录客户询报价"));
    btnmodify = button(QStringLiteral("btnmodify"), QStringLiteral("报价"));
    btnsellorder = button(QStringLiteral("btnsellorder"), QStringLiteral("生成销售单"));
    SetPending(btnsellorder, true);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    main->addWidget(filterPanel);
    main->addWidget(split, 1);
    main->addWidget(bottom);

    connect(BtnFind, &QPushButton::clicked, this, &TQuotePriceQryForm::BtnFindClick);
    connect(BtnDel, &QPushButton::clicked, this, &TQuotePriceQryForm::BtnDelClick);
    connect(btnreset, &QPushButton::clicked, this, &TQuotePriceQryForm::btnresetClick);
    connect(btnadd, &QPushButton::clicked, this, &TQuotePriceQryForm::btnaddClick);
    connect(btnmodify, &QPushButton::clicked, this, &TQuotePriceQryForm::btnmodifyClick);
    // Double-clicking a line quotes it, but only while the quote button is enabled.
    connect(quotegrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && btnmodify->isEnabled())
            btnmodifyClick();
    });
    // currentChanged decides whether the quotes on show must change.
    connect(quotegrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TQuotePriceQryForm::currentChanged);
    // A reset invalidates every row number, so the quotes shown and the remembered detail row are
    // dropped; the next current-row change fills them again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_detailRow = -1;
        detailModel->removeRows(0, detailModel->rowCount());
        DetailPanel->hide();
    });
    // After a sort the same row number may hold another line, so m_detailRow is cleared to make
    // currentChanged reload the quotes of whatever line is now current.
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_detailRow = -1;
        currentChanged();
    });
    // Enquiries stored by any window show at once; another operator sees
    // nothing of the last one's list.
    Windows::follow(this, Windows::Change::Enquiries, [this] { Requery(); });
    Windows::follow(this, Windows::Change::Operator, [this] {
        model->clear();
        lblcount->setText(QStringLiteral("记录条数:0"));
    });
}

// The layout is saved on destruction too, for a window that was never hidden first.
TQuotePriceQryForm::~TQuotePriceQryForm()
{
    saveLayout();
}

// Saves only after FormShow has restored the saved layout; saving earlier would replace it with
// the default columns.
void TQuotePriceQryForm::saveLayout() const
{
    if (m_shown)
        GridLayoutFile::Save(quotegrid, QLatin1String(LayoutSection), TQuoteListModel::FieldNames());
}

// isHidden is true only when this widget itself was hidden, not merely an ancestor, so the layout
// is saved on a real hide.
void TQuotePriceQryForm::hideEvent(QHideEvent *event)
{
    if (isHidden())
        saveLayout();
    Tbaseform::hideEvent(event);
}

// With no opener the sales-order button gets an empty action; with one it runs btnsellorderClick.
void TQuotePriceQryForm::SetSellOrderOpener(SellOrderOpener opener)
{
    m_sellOpener = std::move(opener);
    SetAction(btnsellorder, m_sellOpener ? std::function<void()>([this] { btnsellorderClick(); })
                                         : std::function<void()>());
}

// One quoting dialog serves every line. It is looked up in Windows, and on first use created
// hidden under the main parent and registered there, so later calls reuse it.
TQuoteAgainFrm *TQuotePriceQryForm::QuoteDialog()
{
    auto *f = Windows::find<TQuoteAgainFrm>();
    if (!f) {
        f = new TQuoteAgainFrm(Windows::parentWidget());
        f->hide();
        Windows::add(f);
    }
    return f;
}

void TQuotePriceQryForm::FormShow()
{
    // As a docked tab the window is shown again whenever its tab is chosen:
    // the filters and the list stay as the user left them.
    if (m_shown && !isWindow())
        return;
    // The user list is reloaded on each full show, keeping the previous choice while that name
    // still exists. findText gives -1 otherwise, and qMax falls back to index 0, the 全部 entry.
    const QString person = cbbperson->currentText();
    cbbperson->clear();
    cbbperson->addItem(QStringLiteral("全部"));
    cbbperson->addItems(BLLAccount().GetUserNameList());
    cbbperson->setCurrentIndex(qMax(0, cbbperson->findText(person)));
    // The end date moves to today on every full show; the start date is left as it was.
    datetime2->setDate(QDate::currentDate());
    BllOperateLog().AddLog(QStringLiteral("进入询报价查询窗口"), QString(), QString(), 0, 1);
    // The saved column layout is restored once, on the first show.
    if (!m_shown)
        GridLayoutFile::Restore(quotegrid, QLatin1String(LayoutSection), TQuoteListModel::FieldNames());
    m_shown = true;
    // Until a query has run, the count shows zero.
    if (!m_queried)
        lblcount->setText(QStringLiteral("记录条数:0"));
}

// Return or Enter in either text filter runs a query when the find button is enabled. The key is
// swallowed either way, so it reaches neither the edit nor a default button.
bool TQuotePriceQryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtProductor || watched == EdtQuoteTarget)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (BtnFind->isEnabled())
                Query();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

// Builds the store query from the filters. Indexes are clamped, so an empty combo's -1 reads as
// its first item. Example for the dates: from the 5th to the 3rd gives setDays(3rd, 5th), so
// reversed dates still cover the same days.
TQuoteCriteria TQuotePriceQryForm::Criteria() const
{
    TQuoteCriteria c;
    c.text = edtProductor->text();
    c.field = TQuoteCriteria::Field(qBound(0, ProductType->currentIndex(), 3));
    // Index 0 is 全部, which sets no creator filter.
    if (cbbperson->currentIndex() > 0)
        c.addUserName = cbbperson->currentText();
    // Equal days leave the date out; otherwise from the start of the first
    // day to the last instant of the other.
    if (datetime1->date() != datetime2->date())
        c.setDays(qMin(datetime1->date(), datetime2->date()), qMax(datetime1->date(), datetime2->date()));
    c.status = cbbstatus->currentIndex() == 1   ? TQuoteCriteria::Status::Quoted
               : cbbstatus->currentIndex() == 2 ? TQuoteCriteria::Status::NotQuoted
                                                : TQuoteCriteria::Status::All;
    c.quoteType = cbbquotetype->currentIndex() > 0 ? cbbquotetype->currentIndex() : 0;
    c.target = EdtQuoteTarget->text();
    c.targetField = TQuoteCriteria::Target(qBound(0, cbbquote->currentIndex(), 2));
    return c;
}

// Runs the criteria and loads the result, returning the row count, or -1 when the store query
// fails, which also empties the list. quiet suppresses the empty-result warning for refreshes the
// user did not ask for. When the header shows a sort, each result is re-sorted on that column
// after loading.
int TQuotePriceQryForm::Query(bool quiet)
{
    m_queried = true;
    TQuoteCriteria c = Criteria();
    const QHeaderView *h = quotegrid->horizontalHeader();
    const bool sorted = h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0
                        && h->sortIndicatorSection() < model->columnCount();
    auto take = [&](TPoolQuery &q) {
        model->setRows(q);
        if (sorted)
            model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    };
    // A long list: the first screen of lines is shown at once, while the
    // rest is read (in the order of the listing, unless a column is sorted).
    if (quotegrid->isVisible() && !sorted) {
        // The first fetch is capped at FirstScreenRows. Only a full first page is loaded and
        // painted at once, with repaint rather than update, because the complete query that
        // follows runs before control returns to the event loop; a shorter first page is not
        // shown.
        c.limit = FirstScreenRows;
        TPoolQuery first;
        if (BllQuotePrice().QryQuotePrice(c, &first) && first.recordCount() == FirstScreenRows) {
            take(first);
            lblcount->setText(QStringLiteral("记录条数:正在读取…"));
            lblcount->repaint();
            quotegrid->viewport()->repaint();
        }
        // The second query runs without the cap.
        c.limit = 0;
    }
    TPoolQuery q;
    if (!BllQuotePrice().QryQuotePrice(c, &q)) {
        model->clear();
        lblcount->setText(QStringLiteral("记录条数:0"));
        return -1;
    }
    // The complete result replaces the first screen.
    take(q);
    const int n = model->rowCount();
    lblcount->setText(QStringLiteral("记录条数:%1").arg(n));
    if (n == 0 && !quiet)
        MsgBox::show(MsgBox::Warn, QStringLiteral("提醒"), QStringLiteral("没有符合条件的记录"), this);
    return n;
}

void TQuotePriceQryForm::BtnFindClick()
{
    Query();
}

// Shows one enquiry by GUID. The window comes forward, as a tab under the shell or by show, before
// the line is checked, so the message appears over it. A line read back with an empty GUID counts
// as missing. Otherwise the list holds only that line, it becomes current, and unless disp is set
// the quoting dialog opens when quoting is allowed.
bool TQuotePriceQryForm::loadonequote(const QString &quoteguid, bool disp)
{
    const TModelQuotePrice line = BllQuotePrice().GetQuotePrice(quoteguid);
    if (Windows::Shell *shell = Windows::shell())
        shell->ShowAsTab(this);
    else if (isHidden())
        show();
    if (line.QuotePriceGUID.isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("该询价记录已不存在，可能已被删除"), this);
        return false;
    }
    // Counts as a query: a later enquiry change requeries with the current filters and replaces
    // this single line.
    m_queried = true;
    model->setLine(line);
    lblcount->setText(QStringLiteral("记录条数:%1").arg(model->rowCount()));
    quotegrid->setFocus();
    quotegrid->setCurrentIndex(model->index(0, 0));
    if (!disp && btnmodify->isEnabled())
        btnmodifyClick();
    return true;
}

int TQuotePriceQryForm::CurrentRow() const
{
    const QModelIndex i = quotegrid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Selected rows in ascending order; with nothing selected, the current row alone, and an empty
// list when there is neither.
QList<int> TQuotePriceQryForm::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : quotegrid->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

// ------------------------------------------------------------------ quotes of the current line

void TQuotePriceQryForm::currentChanged()
{
    // Skips reloading when the quotes on show already belong to this row.
    const int row = CurrentRow();
    if (row == m_detailRow)
        return;
    showDetail(row);
}

// Clears the quotes, then lists them only for a line whose Finished text is FinishedText(1). Any
// other line, or no current row, hides the panel and leaves m_detailRow at -1.
void TQuotePriceQryForm::showDetail(int row)
{
    m_detailRow = -1;
    detailModel->removeRows(0, detailModel->rowCount());
    if (row < 0 || model->text(row, QStringLiteral("Finished")) != BllQuotePrice::FinishedText(1)) {
        DetailPanel->hide();
        return;
    }
    m_detailRow = row;
    // The store masks the quoting party of other users' quotes.
    const TModelQuoteBaoList quotes = BllQuotePrice().GetQuotes(model->text(row, QStringLiteral("QuotePriceGUID")));
    for (const TModelQuoteBao &b : quotes) {
        QList<QStandardItem *> items;
        // Seven cells per quote, in the header order; an invalid time shows blank.
        for (const QString &t : {b.BaoCmpCode, b.BaoLinkMan, b.BaoPhone,
                                 b.AddTime.isValid() ? b.AddTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(),
                                 b.QuotePrice, b.AddUserName, b.Remark})
            items << new QStandardItem(t);
        // The quote's ID and author ride on the first cell for DeleteQuote.
        items.first()->setData(b.BaoID, BaoIdRole);
        items.first()->setData(b.AddUserID, AddUserRole);
        items.last()->setToolTip(QStringLiteral("删除"));
        detailModel->appendRow(items);
    }
    DetailPanel->show();
}

// Re-reads one line from the store after it changed. A line no longer found keeps its old values.
// The quotes are reloaded when it is the current row, so the panel hides if the line is no longer
// quoted.
void TQuotePriceQryForm::refreshLine(int row)
{
    if (row < 0 || row >= model->rowCount())
        return;
    const TModelQuotePrice line = BllQuotePrice().GetQuotePrice(model->text(row, QStringLiteral("QuotePriceGUID")));
    if (!line.QuotePriceGUID.isEmpty())
        model->updateLine(row, line);
    if (row == CurrentRow())
        showDetail(row);
}

// Deletes one quote of the line whose quotes are shown. The window lets the quote's author, the
// line's author or a user of type 1 try; the store decides for itself, and each refusal or failure
// gets its own message. The line is reloaded whatever the outcome, so the list and the quote panel
// match the store.
void TQuotePriceQryForm::DeleteQuote(int detailRow)
{
    // m_detailRow, not the current row: the quotes on show belong to it.
    const int row = m_detailRow;
    if (!BtnDel->isEnabled() || row < 0 || detailRow < 0 || detailRow >= detailModel->rowCount())
        return;
    const QStandardItem *item = detailModel->item(detailRow, 0);
    const int baoId = item->data(BaoIdRole).toInt();
    const int quoteUser = item->data(AddUserRole).toInt();
    const int lineUser = Store::readInt(model->value(row, QStringLiteral("AddUserID")));
    const QString notOwn = QStringLiteral("只能删除自己的报价！");
    if (quoteUser != CurrentUserID && lineUser != CurrentUserID && CurrentUserType != 1) {
        MsgBox::show(MsgBox::Error, QStringLiteral("错误"), notOwn, this);
        return;
    }
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要删除该报价吗？"), this))
        return;
    switch (BllQuotePrice().DeleteQuote(baoId)) {
    case BllQuotePrice::DeleteResult::Deleted: break;
    case BllQuotePrice::DeleteResult::NotAllowed: MsgBox::show(MsgBox::Error, QStringLiteral("错误"), notOwn, this); break;
    case BllQuotePrice::DeleteResult::Missing:
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("该报价已不存在"), this);
        break;
    case BllQuotePrice::DeleteResult::Failed:
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("删除报价失败，没有改变任何记录"), this);
        break;
    }
    refreshLine(row);
}

// ------------------------------------------------------------------ actions

void TQuotePriceQryForm::BtnDelClick()
{
    // Deletes the selected lines with their quotes after one confirmation. GUIDs are gathered
    // before anything changes, because the requery afterwards replaces every row. The store
    // reports how many it deleted and refused; when it fails outright, nothing is logged or
    // requeried.
    if (model->rowCount() == 0)
        return;
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要删除该询价及它的所有报价记录吗？"), this))
        return;
    const QList<int> rows = SelectedRows();
    QStringList guids;
    for (int r : rows)
        guids << model->text(r, QStringLiteral("QuotePriceGUID"));
    int deleted = 0, refused = 0;
    if (!BllQuotePrice().DeleteQuotePrices(guids, &deleted, &refused)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("删除失败，没有删除任何记录"), this);
        return;
    }
    // The store deleted the user's own lines (any for an administrator).
    for (int r : rows) {
        // Logs only rows this user could delete by the same rule as the store's, reading the
        // values still in the list before Query replaces them.
        if (CurrentUserType != 1 && Store::readInt(model->value(r, QStringLiteral("AddUserID"))) != CurrentUserID)
            continue;
        const QString old = QStringLiteral("型号:") + model->text(r, QStringLiteral("PModel")) + QStringLiteral("数量:")
                            + OrderNumberText(Store::readAmount(model->value(r, QStringLiteral("PQuantity"))))
                            + QStringLiteral("品牌:") + model->text(r, QStringLiteral("PProductor"))
                            + QStringLiteral("年份:") + model->text(r, QStringLiteral("PProductDate"))
                            + QStringLiteral("封装:") + model->text(r, QStringLiteral("PPackage"))
                            + QStringLiteral("编码:") + model->text(r, QStringLiteral("CompanyCode"));
        BllOperateLog().AddLog(QStringLiteral("询报价查询窗体--删除询报价记录"), old, QString(), 3, 1);
    }
    // Quiet, so a list emptied by the deletion raises no no-records warning.
    Query(true);
    // Refusals get both counts when some lines were deleted, and a plain notice when none were.
    if (refused > 0)
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"),
                     deleted > 0 ? QStringLiteral("只能删除自己添加的询报价记录：已删除 %1 条，其他用户的 %2 条没有删除")
                                       .arg(deleted)
                                       .arg(refused)
                                 : QStringLiteral("只能删除自己添加的询报价记录"),
                     this);
}

// Requeries after a saved entry only if a list is already showing; before the first query the
// window stays empty.
void TQuotePriceQryForm::btnresetClick()
{
    if (OpenOwnEnquiryEntry() == QDialog::Accepted && m_queried)
        Query(true);
}

// Refreshes only once a query has run; the constructor follows enquiry changes with it.
void TQuotePriceQryForm::Requery()
{
    if (m_queried)
        Query(true);
}

void TQuotePriceQryForm::btnaddClick()
{
    if (OpenEnquiryEntry() == QDialog::Accepted && m_queried)
        Query(true);
}

// Opens the shared quoting dialog for the current line with its GUID and quote type. The GUID is
// kept because the list may be requeried while the dialog runs; rowOf finds the line again
// afterwards, and the -1 it gives for a vanished line makes refreshLine do nothing.
void TQuotePriceQryForm::btnmodifyClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    TQuoteAgainFrm *f = QuoteDialog();
    const QString guid = model->text(row, QStringLiteral("QuotePriceGUID"));
    f->quotepriceGuid = guid;
    f->quotetype = qint16(Store::readInt(model->value(row, QStringLiteral("QuoteType"))));
    if (Windows::runModal(f) == QDialog::Accepted) {
        // The row may have moved while the dialog was open.
        refreshLine(model->rowOf(guid));
    }
}

// Gathers sales-order lines from the selected enquiries: model, brand, package, year and quantity
// from the list, and each line's price from its last quote in the store. Customer codes are
// collected case-insensitively in first-seen order, skipping blanks. With several, the user picks
// one and cancelling returns false; with one it is used directly; with none the code is empty.
// Each out parameter may be null.
bool TQuotePriceQryForm::SellOrderLines(QString *customerCode, QList<TModelSellOrderDetail> *lines, QString *log)
{
    const QList<int> rows = model->rowCount() ? SelectedRows() : QList<int>();
    if (rows.isEmpty())
        return false;
    QStringList codes;
    QList<TModelSellOrderDetail> out;
    QString text;
    BllQuotePrice store;
    for (int r : rows) {
        TModelSellOrderDetail d;
        d.PModel = model->text(r, QStringLiteral("PModel"));
        d.PProductor = model->text(r, QStringLiteral("PProductor"));
        d.PPackage = model->text(r, QStringLiteral("PPackage"));
        d.PProductDate = model->text(r, QStringLiteral("PProductDate"));
        d.PQuantity = Store::readAmount(model->value(r, QStringLiteral("PQuantity")));
        // The price of the line's last quote; 0 without one (or when it is not a number).
        const TModelQuoteBaoList quotes = store.GetQuotes(model->text(r, QStringLiteral("QuotePriceGUID")));
        const QString price = quotes.isEmpty() ? QString() : quotes.last().QuotePrice.trimmed();
        // Example: a last quote of "12.5" gives amount(12.5); a quote that is not a number, or no
        // quote, gives 0.
        d.PPrice = IsFloatText(price) ? Store::amount(price.toDouble()) : 0;
        out << d;
        const QString code = model->text(r, QStringLiteral("CompanyCode")).trimmed();
        if (!code.isEmpty() && !codes.contains(code, Qt::CaseInsensitive))
            codes << code;
        // Log text with one segment per line, each ended by a semicolon.
        text += QStringLiteral("型号") + d.PModel + QStringLiteral("品牌") + d.PProductor + QStringLiteral("封装")
                + d.PPackage + QStringLiteral("年份") + d.PProductDate + QStringLiteral("编码") + code + QLatin1Char(';');
    }
    QString chosen = codes.value(0);
    if (codes.size() > 1) {
        // Lines of several customers go into one order: the user says whose.
        TChoseOptionForm choice(this);
        choice.setWindowTitle(QStringLiteral("请选择销售单的客户"));
        choice.rggroup->setTitle(QStringLiteral("所选询价来自多个客户，请选择销售单的客户编码"));
        choice.SetOptions(codes);
        // A choice outside the list counts as cancelled.
        if (Windows::runModal(&choice) != QDialog::Accepted || choice.choseitem < 0 || choice.choseitem >= codes.size())
            return false;
        chosen = codes.at(choice.choseitem);
    }
    if (customerCode)
        *customerCode = chosen;
    if (lines)
        *lines = out;
    if (log)
        *log = text;
    return true;
}

// Acts only with an opener and rows in the list; the log entry is written before the opener
// receives the chosen code and the gathered lines.
void TQuotePriceQryForm::btnsellorderClick()
{
    if (!m_sellOpener || model->rowCount() == 0)
        return;
    QString code, log;
    QList<TModelSellOrderDetail> lines;
    if (!SellOrderLines(&code, &lines, &log))
        return;
    BllOperateLog().AddLog(QStringLiteral("执行询报价窗口的生成销售单"), QString(), log, 0, 1);
    m_sellOpener(code, lines);
}
