/*
 * Shows the purchase (stock-in) order list and its actions. The filter panel is read into a
 * TInStockQryCriteria, BllInStockQry fills a TInStockListModel whose columns come from the
 * kColumns table, a footer totals the summed columns, and the current row's whole order is read
 * again from BllInStockOrder into a detail panel under a splitter. The bottom buttons open the
 * shared entry window for a new or changed order, the paste window, the export and the payment
 * window, reloading the list when the opened window is accepted; a follow hook also reloads when
 * purchases change elsewhere, once the window has been shown. Price and amount columns are hidden
 * by data privilege on every query and tab show; the column layout is restored on construction and
 * saved on hide and destruction.
 */
#include "purchase/orderqrystockform.h"

#include "accounts/bllaccount.h"
#include "ui/changes.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/filterpanel.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "finance/paymmfrm.h"
#include "model/modelsellorder.h"
#include "orders/bllinstockorder.h"
#include "purchase/orderaddstockform.h"
#include "purchase/orderpasteforms.h"
#include "purchase/purchasecalc.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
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

namespace {

// One list column: model field, title, pixel width, whether the footer totals it, and display
// decimals (2 money, 4 price).
struct ListColumn {
    const char *field;
    const char *title;
    int width;
    bool sum;
    int decimals;   // -1: as they are
};

// The position in this table is the column index used throughout the file (widths, ColumnOf,
// footer, hiding), so inserting a column moves all later ones.
const ListColumn kColumns[] = {
    {"InStockDate", "入库日期", 90, false, -1},  {"OrderCode", "入库单号", 130, false, -1},
    {"CompanyCode", "编码", 90, false, -1},      {"CompanyName", "供应商", 150, false, -1},
    {"pmodel", "型号", 130, false, -1},          {"pproductor", "品牌", 80, false, -1},
    {"Ppackage", "封装", 70, false, -1},         {"PProductDate", "年份", 60, false, -1},
    {"pquantity", "数量", 80, true, -1},         {"Pcostprice", "进价", 80, false, 4},
    {"pprice", "定价", 80, false, 4},            {"payamount", "金额", 100, true, 2},
    {"paytaxamount", "含税金额", 100, true, 2},  {"Storelocation", "位置", 70, false, -1},
    {"BuyerUserName", "采购", 70, false, -1},    {"AddUserName", "操作员", 70, false, -1},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

// One function-local static shared by every list window and its delegates; it stays empty until
// SetSupplierDetails is called.
TOrder_QrystockForm::SupplierDetailsFn &supplierDetails()
{
    static TOrder_QrystockForm::SupplierDetailsFn fn;
    return fn;
}

// The supplier button of the "编码" cell.
class TCodeCellDelegate : public QStyledItemDelegate
{
public:
    TCodeCellDelegate(int codeColumn, std::function<void(const QModelIndex &)> clicked, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_column(codeColumn)
        , m_clicked(std::move(clicked))
    {
    }
    // A 16-pixel button against the cell's right edge, inset 2 pixels top and bottom: a cell whose
    // right edge is x=189 gets a button from x=172 to 187.
    static QRect buttonRect(const QRect &cell) { return QRect(cell.right() - 17, cell.top() + 2, 16, cell.height() - 4); }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != m_column) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        // The text is drawn 18 pixels narrower so it never runs under the button.
        o.rect.adjust(0, 0, -18, 0);
        QStyledItemDelegate::paint(p, o, index);
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect);
        b.text = QStringLiteral("…");
        // The button is drawn disabled while no supplier callback is set.
        b.state = supplierDetails() ? QStyle::State_Enabled : QStyle::State_None;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Only a mouse release inside the button of the code column is taken (and consumed); any
        // other event goes to the default handling.
        if (event->type() == QEvent::MouseButtonRelease && index.column() == m_column
            && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            m_clicked(index);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    int m_column;
    std::function<void(const QModelIndex &)> m_clicked;
};

// Shared by the list and the detail grid: read-only, whole-row extended selection, fixed 22-pixel
// rows, no row header.
QTableView *makeGrid(QWidget *parent, const QString &name)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->horizontalHeader()->setHighlightSections(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g->verticalHeader()->hide();
    g->setAlternatingRowColors(true);
    return g;
}

}

// ------------------------------------------------------------------ model

QVariant TInStockListModel::data(const QModelIndex &index, int role) const
{
    // Only columns registered through setDecimals get this formatting; every other column uses the
    // base model's data.
    const auto it = index.isValid() ? m_decimals.constFind(index.column()) : m_decimals.cend();
    if (it != m_decimals.cend() && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
        const QVariant v = value(index.row(), columns().value(index.column()).field);
        bool number = false;
        const double d = v.toDouble(&number);
        // Null or non-numeric values also fall back to the base model, so an empty cell is not
        // shown as 0.
        if (!v.isNull() && number) {
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // 2 decimals use money text, 4 use price text, anything else (the -1 of a summed
            // quantity column) uses numberText.
            return *it == 2 ? AmountText::money(d) : *it == 4 ? AmountText::price(d) : PurchaseCalc::numberText(d);
        }
    }
    return TQueryTableModel::data(index, role);
}

// ------------------------------------------------------------------ window

void TOrder_QrystockForm::SetSupplierDetails(SupplierDetailsFn fn)
{
    supplierDetails() = std::move(fn);
}

TOrder_QrystockForm::TOrder_QrystockForm(QWidget *parent)
    : Tbaseform(parent)
{
    // Purchase orders stored by any window show at once.
    Windows::follow(this, Windows::Change::Purchases, [this] {
        // Before the first FormShow the change is ignored, so the list is never queried for a
        // window not yet shown.
        if (m_shown)
            Query();
    });
    setObjectName(QStringLiteral("Order_QrystockForm"));
    setWindowTitle(QStringLiteral("采购管理"));
    resize(1200, 640);

    auto *filterPanel = new TFilterPanel(this);
    QGridLayout *filters = filterPanel->grid();
    auto edit = [filterPanel](const QString &name) {
        auto *e = filterPanel->edit(name);
        return e;
    };
    auto combo = [filterPanel](const QString &name, const QStringList &items) {
        return filterPanel->combo(name, items);
    };
    auto date = [filterPanel](const QString &name) { return filterPanel->date(name); };
    edtordercode = edit(QStringLiteral("edtordercode"));
    edtProductor = edit(QStringLiteral("edtProductor"));
    ProductType = combo(QStringLiteral("ProductType"),
                        {QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("年份")});
    edtProvider = edit(QStringLiteral("edtProvider"));
    ProviderType = combo(QStringLiteral("ProviderType"),
                         {QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), QStringLiteral("地址"),
                          QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("传真")});
    datetime1 = date(QStringLiteral("datetime1"));
    datetime2 = date(QStringLiteral("datetime2"));
    PayStatus = combo(QStringLiteral("PayStatus"), {QStringLiteral("全部"), QStringLiteral("已付全"),
                                                    QStringLiteral("未付"), QStringLiteral("未付全")});
    // Holds only "所有" here; the user names are added in FormShow.
    EdtBuyer = combo(QStringLiteral("EdtBuyer"), {QStringLiteral("所有")});
    EdtBuyer->setMinimumWidth(90);
    BtnFind = filterPanel->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    setTag(BtnFind);

    auto caption = [filterPanel](const QString &text) { return filterPanel->caption(text); };
    filters->addWidget(caption(QStringLiteral("单据号：")), 0, 0);
    filters->addWidget(edtordercode, 0, 1);
    filters->addWidget(caption(QStringLiteral("按产品：")), 0, 2);
    filters->addWidget(edtProductor, 0, 3);
    filters->addWidget(ProductType, 0, 4);
    filters->addWidget(caption(QStringLiteral("供应商：")), 0, 5);
    filters->addWidget(edtProvider, 0, 6);
    filters->addWidget(ProviderType, 0, 7);
    filters->addWidget(caption(QStringLiteral("日期：")), 1, 0);
    filters->addWidget(datetime1, 1, 1);
    filters->addWidget(caption(QStringLiteral("至")), 1, 2);
    filters->addWidget(datetime2, 1, 3);
    filters->addWidget(caption(QStringLiteral("付款状态：")), 1, 4);
    filters->addWidget(PayStatus, 1, 5);
    filters->addWidget(caption(QStringLiteral("采购员：")), 1, 6);
    filters->addWidget(EdtBuyer, 1, 7);
    filters->addWidget(BtnFind, 1, 8);
    filters->setColumnStretch(9, 1);

    auto *title = NewListTitle(QStringLiteral("入库单列表"), this);

    model = new TInStockListModel(this);
    QList<TQueryTableModel::Column> cols;
    for (const ListColumn &c : kColumns)
        cols << TQueryTableModel::Column{QLatin1String(c.field), QString::fromUtf8(c.title),
                                         QLatin1String(c.field) == QLatin1String("InStockDate")
                                             ? QStringLiteral("yyyy-MM-dd")
                                             : QString()};
    model->setColumns(cols);
    DBGridEh1 = makeGrid(this, QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model);
    DBGridEh1->setSortingEnabled(true);
    // Section -1 starts unsorted, so rows keep the query's order until a header is clicked.
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    for (int c = 0; c < kColumnCount; ++c) {
        DBGridEh1->setColumnWidth(c, kColumns[c].width);
        // Summed columns are registered even with -1 decimals, so quantities are also
        // right-aligned and formatted.
        if (kColumns[c].decimals >= 0 || kColumns[c].sum)
            model->setDecimals(c, kColumns[c].decimals);
    }
    DBGridEh1->setItemDelegate(new TCodeCellDelegate(
        ColumnOf(QStringLiteral("CompanyCode")),
        [this](const QModelIndex &i) {
            // The code is read from the clicked row of the model; ShowSupplier then checks the
            // privilege and the callback.
            ShowSupplier(Store::readText(model->value(i.row(), QStringLiteral("CompanyCode"))));
        },
        DBGridEh1));
    footer = new TGridFooter(DBGridEh1, this);
    footer->setFixedHeight(footer->sizeHint().height());

    DetailPanel = new QWidget(this);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    lblDetail = new QLabel(DetailPanel);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setWordWrap(true);
    lblDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailModel = new QStandardItemModel(this);
    DetailGrid = makeGrid(DetailPanel, QStringLiteral("DetailGrid"));
    DetailGrid->setModel(detailModel);
    auto *dl = new QVBoxLayout(DetailPanel);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(2);
    dl->addWidget(lblDetail);
    dl->addWidget(DetailGrid, 1);
    // Hidden until the current row belongs to an order that still exists.
    DetailPanel->hide();

    auto *listHost = new QWidget(this);
    auto *ll = new QVBoxLayout(listHost);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(DBGridEh1, 1);
    ll->addWidget(footer);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splitter"));
    // Neither the list nor the detail panel can be dragged to nothing; extra height goes 3 to 2
    // between them.
    split->setChildrenCollapsible(false);
    split->addWidget(listHost);
    split->addWidget(DetailPanel);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    lblCount = new QLabel(bottom);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setMinimumWidth(90);
    bl->addWidget(lblCount);
    bl->addStretch();
    // Each bottom button has autoDefault off, is tagged, and is added left to right in the order
    // created.
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, bottom);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setTag(b);
        bl->addWidget(b);
        return b;
    };
    btndelete = button(QStringLiteral("btndelete"), QStringLiteral("删除入库单"));
    btnmodify = button(QStringLiteral("btnmodify"), QStringLiteral("修改"));
    btnoutput = button(QStringLiteral("btnoutput"), QStringLiteral("导出"));
    btnadd = button(QStringLiteral("btnadd"), QStringLiteral("新增入库单"));
    btnimport = button(QStringLiteral("btnimport"), QStringLiteral("批量增入库单"));
    btnPaymoney = button(QStringLiteral("btnPaymoney"), QStringLiteral("付款"));

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    main->addWidget(filterPanel);
    main->addWidget(title);
    main->addWidget(split, 1);
    main->addWidget(bottom);

    connect(BtnFind, &QPushButton::clicked, this, &TOrder_QrystockForm::BtnFindClick);
    connect(btnadd, &QPushButton::clicked, this, &TOrder_QrystockForm::btnaddClick);
    connect(btnmodify, &QPushButton::clicked, this, &TOrder_QrystockForm::btnmodifyClick);
    connect(btndelete, &QPushButton::clicked, this, &TOrder_QrystockForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TOrder_QrystockForm::btnoutputClick);
    connect(btnimport, &QPushButton::clicked, this, &TOrder_QrystockForm::btnimportClick);
    connect(btnPaymoney, &QPushButton::clicked, this, &TOrder_QrystockForm::btnPaymoneyClick);
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        // Double-click follows the modify button's enabled state, so whatever disables that button
        // also blocks opening by double-click.
        if (i.isValid() && btnmodify->isEnabled())
            btnmodifyClick();
    });
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TOrder_QrystockForm::currentChanged);
    // After a reset the remembered row is forgotten and the panel hidden; the detail comes back on
    // the next change of current row.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_detailRow = -1;
        DetailPanel->hide();
        updateFooter();
    });
    // A sort moves rows under the same index, so the remembered index is dropped and the detail
    // reloaded for whatever row is current now.
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_detailRow = -1;
        currentChanged();
    });
    // Matched by field names, so a saved layout still fits when columns are moved in the header.
    GridLayoutFile::Restore(DBGridEh1, QLatin1String(LayoutSection), model->fieldNames());
    applyColumnRights();
}

TOrder_QrystockForm::~TOrder_QrystockForm()
{
    saveLayout();
}

void TOrder_QrystockForm::saveLayout() const
{
    GridLayoutFile::Save(DBGridEh1, QLatin1String(LayoutSection), model->fieldNames());
}

void TOrder_QrystockForm::hideEvent(QHideEvent *event)
{
    // isHidden is true only when this widget itself was hidden, not when an ancestor hid it, so
    // only that case saves here.
    if (isHidden())
        saveLayout();
    Tbaseform::hideEvent(event);
}

int TOrder_QrystockForm::ColumnOf(const QString &field) const
{
    // Case-insensitive; an unknown field gives -1.
    for (int c = 0; c < kColumnCount; ++c)
        if (field.compare(QLatin1String(kColumns[c].field), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TOrder_QrystockForm::applyColumnRights()
{
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const bool price = HasDataPrivilege(DataRight::SeeListPrice);
    // The amounts are purchase price x quantity: they go with the purchase price.
    for (const char *f : {"Pcostprice", "payamount", "paytaxamount"})
        DBGridEh1->setColumnHidden(ColumnOf(QLatin1String(f)), !cost);
    DBGridEh1->setColumnHidden(ColumnOf(QStringLiteral("pprice")), !price);
}

void TOrder_QrystockForm::FormShow()
{
    // As a docked tab the window is shown again whenever its tab is chosen:
    // the filters and the list stay as the user left them.
    if (m_shown && !isWindow()) {
        applyColumnRights();
        return;
    }
    m_shown = true;
    // The chosen buyer survives the rebuild of the name list; a name no longer listed makes
    // findText return -1, which qMax turns into index 0, "所有".
    const QString buyer = EdtBuyer->currentText();
    EdtBuyer->clear();
    EdtBuyer->addItem(QStringLiteral("所有"));
    EdtBuyer->addItems(BLLAccount().GetUserNameList());
    EdtBuyer->setCurrentIndex(qMax(0, EdtBuyer->findText(buyer)));
    // Only the end date is set to today; the start date keeps its value.
    datetime2->setDate(QDate::currentDate());
    BllOperateLog().AddLog(QStringLiteral("进入入库单查询"), QString(), QString(), 0, 1);
    Query();
}

bool TOrder_QrystockForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the three text filters runs the query at once (when Find is enabled) and is
    // swallowed, so it reaches no other widget.
    if (event->type() == QEvent::KeyPress
        && (watched == edtordercode || watched == edtProductor || watched == edtProvider)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (BtnFind->isEnabled())
                Query();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

TInStockQryCriteria TOrder_QrystockForm::Criteria() const
{
    TInStockQryCriteria c;
    c.orderCode = edtordercode->text();
    // The index goes over as it is: 0 "全部", 1 "已付全", 2 "未付", 3 "未付全".
    c.payStatus = PayStatus->currentIndex() > 0 ? PayStatus->currentIndex() : 0;
    // "所有" at index 0 gives an empty buyer.
    c.buyer = EdtBuyer->currentIndex() > 0 ? EdtBuyer->currentText() : QString();
    // qMax turns the -1 of an empty combo into the first field.
    c.productField = TInStockQryCriteria::ProductField(qMax(0, ProductType->currentIndex()));
    c.product = edtProductor->text();
    c.providerField = TInStockQryCriteria::ProviderField(qMax(0, ProviderType->currentIndex()));
    c.provider = edtProvider->text();
    // Equal dates leave the range unset, so no date filter applies; otherwise the earlier date is
    // always the start, whichever edit holds it.
    if (datetime1->date() != datetime2->date()) {
        c.fromDay = qMin(datetime1->date(), datetime2->date());
        c.toDay = qMax(datetime1->date(), datetime2->date());
    }
    return c;
}

void TOrder_QrystockForm::Query()
{
    const TInStockQryCriteria c = Criteria();
    TPoolQuery q;
    // A failed query empties the list and the count and writes no log.
    if (!BllInStockQry().Query(c, &q)) {
        model->clear();
        lblCount->setText(QStringLiteral("共 0 条"));
        return;
    }
    model->setRows(q);
    const QHeaderView *h = DBGridEh1->horizontalHeader();
    // The user's header sort is applied again to the new rows when its section is valid.
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < model->columnCount())
        model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    // Rights go before the footer because the footer skips hidden columns.
    applyColumnRights();
    updateFooter();
    lblCount->setText(QStringLiteral("共 %1 条").arg(model->rowCount()));
    BllOperateLog().AddLog(QStringLiteral("执行入库单查询"), QString(), c.describe(), 0, 1);
}

void TOrder_QrystockForm::BtnFindClick()
{
    Query();
}

void TOrder_QrystockForm::updateFooter()
{
    footer->clear();
    footer->setText(0, QStringLiteral("合计："));
    for (int c = 0; c < kColumnCount; ++c) {
        // Only summed columns still visible are totalled, so a hidden amount never shows in the
        // footer.
        if (!kColumns[c].sum || DBGridEh1->isColumnHidden(c))
            continue;
        // Summed in long double and passed through Store::amount before display.
        long double sum = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            sum += Store::readAmount(model->value(r, QLatin1String(kColumns[c].field)));
        const double s = Store::amount(double(sum));
        // Money columns use the footer's money format; the quantity uses numberText.
        kColumns[c].decimals == 2 ? footer->setMoney(c, s) : footer->setText(c, PurchaseCalc::numberText(s));
    }
}

QString TOrder_QrystockForm::FooterText(int column) const
{
    return footer->text(column);
}

int TOrder_QrystockForm::CurrentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QList<int> TOrder_QrystockForm::SelectedRows() const
{
    QList<int> rows;
    // Selected rows come sorted ascending; with none selected the current row stands alone, and
    // the list is empty when there is neither.
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

QList<QStringList> TOrder_QrystockForm::ExportLines() const
{
    // Only visible columns are exported, so hidden prices and amounts stay out of the file.
    return ListExport::VisibleLines(DBGridEh1);
}

void TOrder_QrystockForm::ShowSupplier(const QString &companyCode)
{
    const QString code = companyCode.trimmed();
    if (code.isEmpty())
        return;
    // The privilege is checked before the callback; with no callback set, nothing happens after
    // the check passes.
    if (!HasDataPrivilege(DataRight::SeeSupplierDetails)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您没有查看供应商资料的权限"), this);
        return;
    }
    if (supplierDetails())
        supplierDetails()(code);
}

// ------------------------------------------------------------------ detail

void TOrder_QrystockForm::currentChanged()
{
    const int row = CurrentRow();
    // The same row as last time is not reloaded, saving a store read per signal; -1 means no
    // current row.
    if (row == m_detailRow)
        return;
    m_detailRow = row;
    showDetail(row);
}

void TOrder_QrystockForm::showDetail(int row)
{
    detailModel->clear();
    // The order is read again from the store by its InStockGUID, so an order deleted since the
    // query hides the panel.
    const QString guid = row >= 0 ? Store::readText(model->value(row, QStringLiteral("InStockGUID"))) : QString();
    const TModelInstockEx o = guid.isEmpty() ? TModelInstockEx() : BllInStockOrder().GetOrder(guid);
    if (o.InStockGUID.isEmpty()) {
        DetailPanel->hide();
        return;
    }
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const bool price = HasDataPrivilege(DataRight::SeeListPrice);
    using PurchaseCalc::numberText;
    QStringList parts{QStringLiteral("入库单号：") + o.OrderCode,
                      QStringLiteral("供应商：") + o.CompanyCode + QLatin1Char(' ') + o.CompanyName,
                      QStringLiteral("联系人：") + o.Linkman,
                      QStringLiteral("电话：") + o.Phone,
                      QStringLiteral("传真：") + o.Fax,
                      QStringLiteral("地址：") + o.Address,
                      QStringLiteral("收货人：") + o.ReceiveMan,
                      QStringLiteral("采购员：") + o.BuyerUserName,
                      QStringLiteral("付款状态：") + OrderCodes::paymentStatusText(o.PayStatus),
                      QStringLiteral("支付方式：") + OrderCodes::payMethodText(o.PayMethod),
                      QStringLiteral("币种：") + OrderCodes::currencyText(o.PayCurrency),
                      QStringLiteral("已付货款：") + numberText(o.PayAmount),
                      QStringLiteral("税率：") + numberText(o.TaxRate),
                      QStringLiteral("运费：") + numberText(o.CarriageAmount),
                      QStringLiteral("其他费用：") + numberText(o.OthersAmount)};
    if (!o.Remark.isEmpty())
        parts << QStringLiteral("备注：") + o.Remark;
    // The header fields are joined by four spaces on one wrapping label.
    lblDetail->setText(parts.join(QStringLiteral("    ")));

    // Titles are built in the same order as each row's values below: purchase price, list price,
    // then both amounts, each only with its privilege.
    QStringList titles{QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("数量"),
                       QStringLiteral("年份"), QStringLiteral("包装")};
    if (cost)
        titles << QStringLiteral("进价");
    if (price)
        titles << QStringLiteral("定价");
    if (cost)
        titles << QStringLiteral("金额") << QStringLiteral("含税金额");
    titles << QStringLiteral("位置") << QStringLiteral("Mark") << QStringLiteral("备注") << QStringLiteral("描述");
    detailModel->setHorizontalHeaderLabels(titles);
    for (const TModelInstockOrderDetail &d : o.Stocks) {
        QStringList v{d.PModel, d.PProductor, d.PPackage, numberText(d.PQuantity), d.PProductDate, d.Packaging};
        if (cost)
            v << numberText(d.PCostPrice);
        if (price)
            v << numberText(d.PPrice);
        // Amounts use two fixed decimals, unlike the prices' numberText.
        if (cost)
            v << QString::number(d.PayAmount, 'f', 2) << QString::number(d.PayTaxAmount, 'f', 2);
        v << d.StoreLocation << d.Marking << d.PMemo << d.Description;
        QList<QStandardItem *> items;
        for (int i = 0; i < v.size(); ++i) {
            auto *item = new QStandardItem(v.at(i));
            // Quantity and the prices and amounts after the packing.
            if (i == 3 || (i >= 6 && i < v.size() - 4))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        detailModel->appendRow(items);
    }
    DetailPanel->show();
}

// ------------------------------------------------------------------ actions

TOrder_addStockForm *TOrder_QrystockForm::entry()
{
    // Looked up once and kept; when Windows::find gives nothing, the action does nothing.
    if (!EntryForm)
        EntryForm = Windows::find<TOrder_addStockForm>();
    return EntryForm;
}

void TOrder_QrystockForm::btnaddClick()
{
    TOrder_addStockForm *f = entry();
    if (!f)
        return;
    f->PrepareNew();
    // The list reloads only when the entry window is accepted.
    if (Windows::runModal(f) == QDialog::Accepted)
        Query();
}

void TOrder_QrystockForm::btnmodifyClick()
{
    const int row = CurrentRow();
    TOrder_addStockForm *f = entry();
    if (row < 0 || !f)
        return;
    const QString guid = Store::readText(model->value(row, QStringLiteral("InStockGUID")));
    // False means the order is gone: the message is shown and the list reloaded to drop it.
    if (!f->PrepareChange(guid)) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("该入库单已经不存在"), this);
        Query();
        return;
    }
    if (Windows::runModal(f) == QDialog::Accepted)
        Query();
}

void TOrder_QrystockForm::btndeleteClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString guid = Store::readText(model->value(row, QStringLiteral("InStockGUID")));
    const QString code = Store::readText(model->value(row, QStringLiteral("OrderCode")));
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("您确定要删除入库单") + code + QStringLiteral("吗？"),
                      this))
        return;
    const TOrderResult r = BllInStockOrder().DeleteInStockOrder(guid);
    // Runs whatever the result, so the list matches the store; a missing order and any other
    // failure get different messages.
    Query();
    if (!r.ok) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     r.error == TOrderError::NotFound ? QStringLiteral("该入库单已经不存在")
                                                      : QStringLiteral("删除失败，入库单和库存都没有改变"),
                     this);
        return;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("删除完成"), this);
}

void TOrder_QrystockForm::btnoutputClick()
{
    // Nothing is exported from an empty list.
    if (model->rowCount() == 0)
        return;
    ListExport::Options o;
    o.logTitle = QStringLiteral("导出入库单完成");
    // The log text is built from the filters as they stand when exporting.
    o.logText = Criteria().describe();
    ListExport::Run(this, ExportLines(), o);
}

void TOrder_QrystockForm::btnimportClick()
{
    // Kept after the first lookup; nothing happens when no paste window is found.
    if (!PasteForm)
        PasteForm = Windows::find<TOrderinstockpasteForm>();
    if (!PasteForm)
        return;
    if (Windows::runModal(PasteForm) == QDialog::Accepted)
        Query();
}

void TOrder_QrystockForm::btnPaymoneyClick()
{
    auto *pay = Windows::find<TPaymmFrm>();
    if (!pay || model->rowCount() == 0)
        return;
    // One payment per selected order, for the whole order as it is stored
    // now; prices and amounts go over only for those who may see them.
    const bool cost = HasDataPrivilege(DataRight::SeeCostPrice);
    const BllInStockOrder orders;
    QStringList codes;
    TModelPaymmList rows;
    // Orders are gathered by code, compared case-insensitively, so three selected lines of one
    // order give one payment; each is read again from the store and skipped when gone.
    for (int r : SelectedRows()) {
        const QString code = Store::readText(model->value(r, QStringLiteral("OrderCode")));
        if (code.isEmpty() || codes.contains(code, Qt::CaseInsensitive))
            continue;
        codes << code;
        const TModelInstockEx order = orders.GetOrderByCode(code);
        if (!order.InStockGUID.isEmpty())
            rows << PurchaseCalc::paymentOf(order, cost);
    }
    // Shown only when none of the selected orders still exists.
    if (rows.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("该入库单已经不存在"), this);
        Query();
        return;
    }
    pay->SetRows(rows);
    Windows::runModal(pay);
}
