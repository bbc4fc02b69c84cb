/*
 * Lists return rows for searching, deleting, exporting and opening the return history of an order.
 * Criteria turns the filter boxes into a TReturnQryCriteria. Query sends it to
 * BLLsaleReturn::Query and loads the rows into TReturnListModel, then sorts again by the header's
 * indicator, hides the price columns without the price privilege, and refreshes the footer and the
 * row count. The kColumns table sets each column's field, title, width, footer sum and number
 * format, so column positions in the model, the view, the footer and the export all follow its
 * order. Column layout is saved by field name when the window is hidden and when it is destroyed.
 */
#include "returns/order_qryreturnform.h"

#include "accounts/bllaccount.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/filterpanel.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "returns/order_addreturnform.h"
#include "returns/returncalc.h"
#include "returns/returndetailform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// field is the column name in the query result. sum marks columns totalled in the footer. decimals
// picks the model's number format.
struct ListColumn {
    const char *field;
    const char *title;
    int width;
    bool sum;
    int decimals;   // -1: as they are; -2: not a number
};

// The order here is the column index everywhere. btnoutputClick reads columns 0 and 1 as the
// return date and the order number, and only Amount is totalled in the footer.
const ListColumn kColumns[] = {
    {"CreateTime", "退货日期", 140, false, -2},   {"OrderCode", "销售单号", 130, false, -2},
    {"CompanyCode", "客户编码", 80, false, -2},   {"CompanyName", "客户名称", 150, false, -2},
    {"PModel", "型号", 130, false, -2},           {"PProductor", "品牌", 80, false, -2},
    {"PPackage", "封装", 70, false, -2},          {"PProductDate", "年份", 60, false, -2},
    {"PQuantity", "退货量", 70, false, -1},       {"Punit", "单位", 50, false, -2},
    {"Pprice", "单价", 80, false, 4},             {"Amount", "金额", 100, true, 2},
    {"Remark", "退货原因", 160, false, -2},       {"SalesUserName", "销售员", 70, false, -2},
    {"AddUserName", "操作员", 70, false, -2},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

} // namespace

// ------------------------------------------------------------------ model

QVariant TReturnListModel::data(const QModelIndex &index, int role) const
{
    // m_decimals holds only the columns registered with setDecimals: quantity (-1), price (4) and
    // amount (2). Other columns, and other roles, go to the base model.
    const auto it = index.isValid() ? m_decimals.constFind(index.column()) : m_decimals.cend();
    if (it != m_decimals.cend() && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
        const QVariant v = value(index.row(), columns().value(index.column()).field);
        bool number = false;
        const double d = v.toDouble(&number);
        // A NULL or non-numeric value falls through to the base model, so a price or amount hidden
        // by data privilege is shown as the base model shows NULL.
        if (!v.isNull() && number) {
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // 2 uses the money format, 4 the price format, and any other registered value (here
            // only -1) uses ReturnCalc::numberText.
            return *it == 2 ? AmountText::money(d) : *it == 4 ? AmountText::price(d) : ReturnCalc::numberText(d);
        }
    }
    return TQueryTableModel::data(index, role);
}

// ------------------------------------------------------------------ window

TOrder_QryReturnForm::TOrder_QryReturnForm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("Order_QryReturnForm"));
    setWindowTitle(QStringLiteral("退货记录查询管理"));
    resize(1200, 620);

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
    // The item order matches TReturnQryCriteria::ProductField, so Criteria can cast the index
    // directly; likewise CustomerType matches ByCode and ByName.
    ProductType = combo(QStringLiteral("ProductType"),
                        {QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("年份")});
    edtCustomer = edit(QStringLiteral("edtCustomer"));
    CustomerType = combo(QStringLiteral("CustomerType"), {QStringLiteral("客户编码"), QStringLiteral("客户名称")});
    // Index 0 "所有" means every salesman; FormShow appends the user names after it.
    EdtSeller = combo(QStringLiteral("EdtSeller"), {QStringLiteral("所有")});
    EdtSeller->setMinimumWidth(90);
    datetime1 = date(QStringLiteral("datetime1"));
    datetime2 = date(QStringLiteral("datetime2"));
    BtnFind = filterPanel->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    setTag(BtnFind);

    auto caption = [filterPanel](const QString &text) { return filterPanel->caption(text); };
    filters->addWidget(caption(QStringLiteral("销售单号：")), 0, 0);
    filters->addWidget(edtordercode, 0, 1);
    filters->addWidget(caption(QStringLiteral("按产品：")), 0, 2);
    filters->addWidget(edtProductor, 0, 3);
    filters->addWidget(ProductType, 0, 4);
    filters->addWidget(caption(QStringLiteral("客户：")), 0, 5);
    filters->addWidget(edtCustomer, 0, 6);
    filters->addWidget(CustomerType, 0, 7);
    filters->addWidget(caption(QStringLiteral("日期：")), 1, 0);
    filters->addWidget(datetime1, 1, 1);
    filters->addWidget(caption(QStringLiteral("至")), 1, 2);
    filters->addWidget(datetime2, 1, 3);
    filters->addWidget(caption(QStringLiteral("销售员：")), 1, 5);
    filters->addWidget(EdtSeller, 1, 6);
    filters->addWidget(BtnFind, 1, 7);
    filters->setColumnStretch(8, 1);

    auto *title = NewListTitle(QStringLiteral("退货记录列表"), this);

    model = new TReturnListModel(this);
    // Only CreateTime gets a display format, showing the date with seconds.
    QList<TQueryTableModel::Column> cols;
    for (const ListColumn &c : kColumns)
        cols << TQueryTableModel::Column{QLatin1String(c.field), QString::fromUtf8(c.title),
                                         QLatin1String(c.field) == QLatin1String("CreateTime")
                                             ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                             : QString()};
    model->setColumns(cols);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->horizontalHeader()->setHighlightSections(false);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setAlternatingRowColors(true);
    DBGridEh1->setSortingEnabled(true);
    // No sort section at the start, so the rows keep the order the query returns until a header is
    // clicked.
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    for (int c = 0; c < kColumnCount; ++c) {
        DBGridEh1->setColumnWidth(c, kColumns[c].width);
        // Columns marked -2 are not registered, so the model leaves their text unformatted.
        if (kColumns[c].decimals > -2)
            model->setDecimals(c, kColumns[c].decimals);
    }
    footer = new TGridFooter(DBGridEh1, this);
    footer->setFixedHeight(footer->sizeHint().height());

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    lblCount = new QLabel(bottom);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setMinimumWidth(90);
    bl->addWidget(lblCount);
    bl->addStretch();
    // Buttons marked tagged pass through setTag like BtnFind; "新增退货" is the only bottom button
    // that does not.
    auto button = [&](const QString &name, const QString &text, bool tagged) {
        auto *b = new QPushButton(text, bottom);
        b->setObjectName(name);
        b->setAutoDefault(false);
        if (tagged)
            setTag(b);
        bl->addWidget(b);
        return b;
    };
    btnadd = button(QStringLiteral("btnadd"), QStringLiteral("新增退货"), false);
    btndelete = button(QStringLiteral("btndelete"), QStringLiteral("删除"), true);
    btnoutput = button(QStringLiteral("btnoutput"), QStringLiteral("导出"), true);
    btnimport = button(QStringLiteral("btnimport"), QStringLiteral("历史退货详情"), true);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    main->addWidget(filterPanel);
    main->addWidget(title);
    main->addWidget(DBGridEh1, 1);
    main->addWidget(footer);
    main->addWidget(bottom);

    connect(BtnFind, &QPushButton::clicked, this, &TOrder_QryReturnForm::BtnFindClick);
    connect(btnadd, &QPushButton::clicked, this, &TOrder_QryReturnForm::btnaddClick);
    connect(btndelete, &QPushButton::clicked, this, &TOrder_QryReturnForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TOrder_QryReturnForm::btnoutputClick);
    connect(btnimport, &QPushButton::clicked, this, &TOrder_QryReturnForm::btnimportClick);
    // A double-click opens the history only while its button is enabled.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && btnimport->isEnabled())
            btnimportClick();
    });
    // Any model reset, including one caused by sorting, recomputes the totals.
    connect(model, &QAbstractItemModel::modelReset, this, &TOrder_QryReturnForm::updateFooter);
    // Layout is stored and restored by field names, so saved widths and order follow the fields
    // rather than the column positions.
    GridLayoutFile::Restore(DBGridEh1, QLatin1String(LayoutSection), model->fieldNames());
    applyColumnRights();
}

TOrder_QryReturnForm::~TOrder_QryReturnForm()
{
    saveLayout();
}

void TOrder_QryReturnForm::saveLayout() const
{
    GridLayoutFile::Save(DBGridEh1, QLatin1String(LayoutSection), model->fieldNames());
}

// isHidden is true only when this window itself was hidden, not when an ancestor hides it, so only
// an explicit hide saves the layout.
void TOrder_QryReturnForm::hideEvent(QHideEvent *event)
{
    if (isHidden())
        saveLayout();
    Tbaseform::hideEvent(event);
}

// Compares names without case and gives -1 when the field is not in kColumns.
int TOrder_QryReturnForm::ColumnOf(const QString &field) const
{
    for (int c = 0; c < kColumnCount; ++c)
        if (field.compare(QLatin1String(kColumns[c].field), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Price and amount are hidden, not dropped, when the user lacks the sale price privilege. This
// runs at each load and each tab show, so a change of rights takes effect without reopening the
// window.
void TOrder_QryReturnForm::applyColumnRights()
{
    const bool price = HasDataPrivilege(DataRight::SeeSalePrice);
    for (const char *field : {"Pprice", "Amount"})
        DBGridEh1->setColumnHidden(ColumnOf(QLatin1String(field)), !price);
}

void TOrder_QryReturnForm::FormShow()
{
    // As a docked tab the window is shown again whenever its tab is chosen:
    // the filters and the list stay as the user left them.
    if (m_shown && !isWindow()) {
        applyColumnRights();
        return;
    }
    // On the first show, and every time a top-level window is shown, the salesman list is
    // refilled. The chosen name is kept if it is still listed; otherwise findText gives -1 and
    // qMax falls back to "所有". The end date becomes today and the list is queried.
    m_shown = true;
    const QString seller = EdtSeller->currentText();
    EdtSeller->clear();
    EdtSeller->addItem(QStringLiteral("所有"));
    EdtSeller->addItems(BLLAccount().GetUserNameList());
    EdtSeller->setCurrentIndex(qMax(0, EdtSeller->findText(seller)));
    datetime2->setDate(QDate::currentDate());
    Query();
}

bool TOrder_QryReturnForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in one of the three text filters runs the query while the query button is enabled. The
    // key is consumed either way, so it goes no further.
    if (event->type() == QEvent::KeyPress
        && (watched == edtordercode || watched == edtProductor || watched == edtCustomer)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (BtnFind->isEnabled())
                Query();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

TReturnQryCriteria TOrder_QryReturnForm::Criteria() const
{
    TReturnQryCriteria c;
    c.orderCode = edtordercode->text();
    // qBound keeps a bad index inside the enum: an empty combo's -1 selects ByModel.
    c.productField = TReturnQryCriteria::ProductField(qBound(0, ProductType->currentIndex(), 3));
    c.product = edtProductor->text();
    c.customerField = CustomerType->currentIndex() == 1 ? TReturnQryCriteria::ByName : TReturnQryCriteria::ByCode;
    c.customer = edtCustomer->text();
    c.seller = EdtSeller->currentIndex() > 0 ? EdtSeller->currentText() : QString();
    // Equal dates give no date range at all, so the same day in both boxes lists every date, not
    // that one day. When the first date is later than the second, the two are swapped into the
    // range.
    if (datetime1->date() != datetime2->date()) {
        c.fromDay = qMin(datetime1->date(), datetime2->date());
        c.toDay = qMax(datetime1->date(), datetime2->date());
    }
    return c;
}

void TOrder_QryReturnForm::Query()
{
    TPoolQuery q;
    // A failed query empties the list and shows a count of 0.
    if (!BLLsaleReturn().Query(Criteria(), &q)) {
        model->clear();
        lblCount->setText(QStringLiteral("共 0 条"));
        return;
    }
    model->setRows(q);
    const QHeaderView *h = DBGridEh1->horizontalHeader();
    // New rows arrive in query order, so the sort the user chose in the header is applied again
    // when it is within the model's columns.
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < model->columnCount())
        model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    applyColumnRights();
    updateFooter();
    lblCount->setText(QStringLiteral("共 %1 条").arg(model->rowCount()));
}

void TOrder_QryReturnForm::BtnFindClick()
{
    Query();
}

// Only columns marked sum are totalled. Values are read with Store::readAmount and added in long
// double. A 2-decimal column uses the money format; any other summed column is rounded with
// Store::amount and shown with its decimals.
void TOrder_QryReturnForm::updateFooter()
{
    footer->clear();
    footer->setText(0, QStringLiteral("合计："));
    for (int c = 0; c < kColumnCount; ++c) {
        if (!kColumns[c].sum)
            continue;
        long double sum = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            sum += Store::readAmount(model->value(r, QLatin1String(kColumns[c].field)));
        kColumns[c].decimals == 2 ? footer->setMoney(c, double(sum)) : footer->setText(c, QString::number(Store::amount(double(sum)), 'f', kColumns[c].decimals));
    }
}

QString TOrder_QryReturnForm::FooterText(int column) const
{
    return footer->text(column);
}

int TOrder_QryReturnForm::CurrentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Selected rows come back in ascending order. With no selection the current row alone is used, and
// with neither the list is empty.
QList<int> TOrder_QryReturnForm::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

QList<QStringList> TOrder_QryReturnForm::ExportLines() const
{
    return ListExport::VisibleLines(DBGridEh1);
}

// ------------------------------------------------------------------ actions

void TOrder_QryReturnForm::btnaddClick()
{
    if (!AddForm)
        AddForm = Windows::find<TOrder_AddReturnForm>();
    if (!AddForm)
        return;
    AddForm->ClearAll();
    if (Windows::runModal(AddForm) == QDialog::Accepted)
        Query();
}

// A current row is required even when rows are selected, because the question names the current
// row's order number. The question also warns that orders and stock stay unchanged.
void TOrder_QryReturnForm::btndeleteClick()
{
    const int current = CurrentRow();
    const QList<int> rows = SelectedRows();
    if (current < 0 || rows.isEmpty())
        return;
    const QString code = Store::readText(model->value(current, QStringLiteral("OrderCode")));
    const QString text =
        (rows.size() == 1 ? QStringLiteral("确定要删除销售单%1的这条退货记录吗？").arg(code)
                          : QStringLiteral("确定要删除选中的%1条退货记录（当前行销售单%2）吗？").arg(rows.size()).arg(code))
        + QStringLiteral("\n删除退货记录不会恢复销售单的数量和应收金额，也不会改变库存。");
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), text, this))
        return;
    TModelSellReturnList del;
    // Each row to delete carries its GUID plus the time and order number that DelReturns writes
    // into its log line.
    for (int r : rows) {
        TModelSellReturn v;
        v.SalesReturnGUID = Store::readText(model->value(r, QStringLiteral("SalesReturnGUID")));
        v.CreateTime = Store::readDateTime(model->value(r, QStringLiteral("CreateTime")));
        v.OrderCode = Store::readText(model->value(r, QStringLiteral("OrderCode")));
        del << v;
    }
    const bool ok = BLLsaleReturn().DelReturns(del);
    // The list is queried again even after a failure, so it shows what is actually stored.
    Query();
    if (!ok)
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     QStringLiteral("删除失败，退货记录没有改变（可能已被别人删除）"), this);
}

// The log text lists, for each model row, the return date and order number taken from columns 0
// and 1, separated by ';'.
void TOrder_QryReturnForm::btnoutputClick()
{
    if (model->rowCount() == 0)
        return;
    const QList<QStringList> lines = ExportLines();
    QString text;
    for (int r = 0; r < model->rowCount(); ++r)
        text += QStringLiteral("退货日期") + model->cellText(r, 0) + QStringLiteral("销售单号") + model->cellText(r, 1)
                + QLatin1Char(';');
    ListExport::Options o;
    o.logTitle = QStringLiteral("导出退货记录");
    o.logText = text;
    ListExport::Run(this, lines, o);
}

// The history form receives the current row's order number and is shown modally.
void TOrder_QryReturnForm::btnimportClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (!DetailForm)
        DetailForm = Windows::find<TReturnDetailForm>();
    if (!DetailForm)
        return;
    DetailForm->ordercode = Store::readText(model->value(row, QStringLiteral("OrderCode")));
    Windows::runModal(DetailForm);
}
