/*
 * Lists sales order lines and runs the actions that start from them. The filters build a
 * TSellQryCriteria, BllSellQry fills a TSellListModel, and the grid shows codes as text, numbers
 * rounded, due rows coloured and a footer of sums. m_listed and m_loaded record whether the last
 * listing was by criteria or by one order, so Requery repeats it after deletes, receipts and
 * sell-order changes announced by other windows. Buttons open orders in the entry window, delete,
 * export, take single or batch receipts, prepare a one-customer statement, and chart profit in the
 * TTee_SellMoneyForm that InstallSalesQuery links.
 */
#include "sales/orderqrysellform.h"

#include "accounts/bllaccount.h"
#include "ui/changes.h"
#include "accounts/blloperatelog.h"
#include "accounts/choseoptionform.h"
#include "ui/listexport.h"
#include "ui/windows.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/storerules.h"
#include "controls/filterpanel.h"
#include "controls/gridfooter.h"
#include "controls/gridlayoutfile.h"
#include "model/modelsellorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "sales/order_addsellform.h"
#include "sales/saleswindows.h"
#include "sales/teesellmoneyform.h"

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
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One grid column: its model field, title, width, whether the footer sums it, its decimals, and a
// display format used by the date columns.
struct ListColumn {
    const char *field;
    const char *title;
    int width;
    bool sum;
    int decimals;       // -1: as they are
    const char *format; // date columns
};

// The entries' order is the grid's column order. columnOf and the footer index into this table.
const ListColumn kColumns[] = {
    {"CreateTime", "日期", 130, false, -1, "yyyy-MM-dd HH:mm"},
    {"OrderCode", "销售单号", 130, false, -1, nullptr},
    {"CompanyCode", "客户编码", 90, false, -1, nullptr},
    {"CompanyName", "客户名称", 150, false, -1, nullptr},
    {"pmodel", "型号", 130, false, -1, nullptr},
    {"pproductor", "品牌", 80, false, -1, nullptr},
    {"PPackage", "封装", 70, false, -1, nullptr},
    {"PProductDate", "年份", 60, false, -1, nullptr},
    {"pquantity", "数量", 80, true, -1, nullptr},
    {"PCostPrice", "进价", 80, false, 4, nullptr},
    {"pprice", "单价", 80, false, 4, nullptr},
    {"paymentamount", "金额", 100, true, 2, nullptr},
    {"paymenttaxamount", "含税金额", 100, true, 2, nullptr},
    {"SalesStatus", "状态", 60, false, -1, nullptr},
    {"PayStatus", "收款情况", 70, false, -1, nullptr},
    {"PayMethod", "收款方式", 70, false, -1, nullptr},
    {"recvmoneydate", "收款日期", 90, false, -1, "yyyy-MM-dd"},
    {"SalesUserName", "销售员", 70, false, -1, nullptr},
    {"AddUserName", "操作员", 70, false, -1, nullptr},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

// 应退 of a listed row (its order's received amount and receivable).
double SellRefund(const QVariant &payAmount, const QVariant &needPay)
{
    return OrderTotals::refund(Store::readAmount(payAmount), Store::readAmount(needPay));
}

// Matches field names ignoring case, so lookups such as "pprice" and "PCostPrice" find their
// column. Returns -1 for an unknown field.
int columnOf(const QString &field)
{
    for (int c = 0; c < kColumnCount; ++c)
        if (field.compare(QLatin1String(kColumns[c].field), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

TOrder_QrySellForm::CustomerDetailsFn &customerDetails()
{
    // A function-local static, so every query window shares one handler. SetCustomerDetails sets
    // it, and it stays empty until then.
    static TOrder_QrySellForm::CustomerDetailsFn fn;
    return fn;
}

QString numberText(double v)
{
    return OrderNumberText(v);
}

// The customer button of the "客户编码" cell.
class TCustomerCellDelegate : public QStyledItemDelegate
{
public:
    TCustomerCellDelegate(std::function<void(const QModelIndex &)> clicked, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_clicked(std::move(clicked))
    {
    }
    // The button is 16 px wide at the cell's right edge, inset 2 px at the top and bottom.
    static QRect buttonRect(const QRect &cell) { return QRect(cell.right() - 17, cell.top() + 2, 16, cell.height() - 4); }
    static bool isCodeColumn(const QModelIndex &index)
    {
        return index.column() == columnOf(QStringLiteral("CompanyCode"));
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!isCodeColumn(index)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        // The text is drawn 18 px narrower, so the button does not cover it.
        o.rect.adjust(0, 0, -18, 0);
        QStyledItemDelegate::paint(p, o, index);
        QStyleOptionButton b;
        b.rect = buttonRect(option.rect);
        b.text = QStringLiteral("…");
        b.state = QStyle::State_Enabled;
        // The button is drawn with the application style and always looks enabled and unpressed.
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // A release inside the button calls the callback and consumes the event. Any other click
        // is handled normally.
        if (event->type() == QEvent::MouseButtonRelease && isCodeColumn(index)
            && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            m_clicked(index);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(const QModelIndex &)> m_clicked;
};

}

// ------------------------------------------------------------------ model

QVariant TSellListModel::data(const QModelIndex &index, int role) const
{
    // Only display text and alignment are changed here; every other role goes to the base model.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return TQueryTableModel::data(index, role);
    const QString field = columns().value(index.column()).field;
    const QVariant v = value(index.row(), field);
    if (field == QLatin1String("SalesStatus") || field == QLatin1String("PayStatus")
        || field == QLatin1String("PayMethod")) {
        // Code columns get no alignment of their own.
        if (role == Qt::TextAlignmentRole)
            return {};
        const int code = Store::readInt(v);
        if (field == QLatin1String("SalesStatus"))
            return code == OrderCodes::Shipped ? QStringLiteral("已出库") : QStringLiteral("未出库");
        if (field == QLatin1String("PayStatus")) {
            // Returns brought the receivable below what was received.
            const double refund = SellRefund(value(index.row(), QStringLiteral("payamount")),
                                             value(index.row(), QStringLiteral("needpay")));
            // A positive refund replaces the pay status text. For example, a refund of 12.5 shows
            // as 应退12.50.
            if (refund > 0)
                return QStringLiteral("应退") + QString::number(refund, 'f', 2);
        }
        if (field == QLatin1String("PayStatus"))
            return code == OrderCodes::PaidFull ? QStringLiteral("全收")
                   : code == OrderCodes::PaidNone ? QStringLiteral("未收")
                                                  : QStringLiteral("未收全");
        // Pay method codes 1 to 4 have texts; any other code shows blank.
        switch (code) {
        case 1: return QStringLiteral("现金");
        case 2: return QStringLiteral("银行转账");
        case 3: return QStringLiteral("支票");
        case 4: return QStringLiteral("其他");
        default: return QString();
        }
    }
    // Columns registered with setDecimals show numbers right-aligned: 2 decimals as money, 4 as
    // price, and anything else through numberText. Null or non-numeric values fall through to the
    // base model.
    const auto it = m_decimals.constFind(index.column());
    if (it != m_decimals.cend()) {
        bool number = false;
        const double d = v.toDouble(&number);
        if (!v.isNull() && number) {
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return *it == 2 ? AmountText::money(d) : *it == 4 ? AmountText::price(d) : numberText(d);
        }
    }
    return TQueryTableModel::data(index, role);
}

// ------------------------------------------------------------------ window

void TOrder_QrySellForm::SetCustomerDetails(CustomerDetailsFn fn)
{
    customerDetails() = std::move(fn);
}

TOrder_QrySellForm::TOrder_QrySellForm(QWidget *parent)
    : Tbaseform(parent)
{
    // Sales orders stored by any window show at once.
    Windows::follow(this, Windows::Change::SellOrders, [this] { Requery(); });
    setObjectName(QStringLiteral("Order_QrySellForm"));
    setWindowTitle(QStringLiteral("销售单查询"));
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
    edtbuyer = edit(QStringLiteral("edtbuyer"));
    BuyerType = combo(QStringLiteral("BuyerType"),
                      {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("地址"),
                       QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("传真")});
    datetime1 = date(QStringLiteral("datetime1"));
    // The first filter starts a week back. FormShow sets both dates again when the window is shown
    // on its own.
    datetime1->setDate(QDate::currentDate().addDays(-7));
    datetime2 = date(QStringLiteral("datetime2"));
    PayStatus = combo(QStringLiteral("PayStatus"), {QStringLiteral("全部"), QStringLiteral("已付全"),
                                                    QStringLiteral("未付"), QStringLiteral("未付全")});
    // Only 所有 is listed until FormShow adds the user names.
    EdtSeller = combo(QStringLiteral("EdtSeller"), {QStringLiteral("所有")});
    EdtSeller->setMinimumWidth(90);
    Boxpaytype = combo(QStringLiteral("Boxpaytype"), {QStringLiteral("所有"), QStringLiteral("现金"),
                                                      QStringLiteral("银行转帐"), QStringLiteral("支票"),
                                                      QStringLiteral("其他")});
    BtnFind = filterPanel->button(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    BtnCount = filterPanel->button(QStringLiteral("BtnCount"), QStringLiteral("统计利润"));
    setTag(BtnFind);
    setTag(BtnCount);

    auto caption = [filterPanel](const QString &text) { return filterPanel->caption(text); };
    filters->addWidget(caption(QStringLiteral("单据号：")), 0, 0);
    filters->addWidget(edtordercode, 0, 1);
    filters->addWidget(caption(QStringLiteral("按产品：")), 0, 2);
    filters->addWidget(edtProductor, 0, 3);
    filters->addWidget(ProductType, 0, 4);
    filters->addWidget(caption(QStringLiteral("客户：")), 0, 5);
    filters->addWidget(edtbuyer, 0, 6);
    filters->addWidget(BuyerType, 0, 7);
    filters->addWidget(caption(QStringLiteral("收款方式：")), 0, 8);
    filters->addWidget(Boxpaytype, 0, 9);
    filters->addWidget(caption(QStringLiteral("日期：")), 1, 0);
    filters->addWidget(datetime1, 1, 1);
    filters->addWidget(caption(QStringLiteral("至")), 1, 2);
    filters->addWidget(datetime2, 1, 3);
    filters->addWidget(caption(QStringLiteral("收款状态：")), 1, 4);
    filters->addWidget(PayStatus, 1, 5);
    filters->addWidget(caption(QStringLiteral("销售员：")), 1, 6);
    filters->addWidget(EdtSeller, 1, 7);
    auto *findButtons = new QHBoxLayout;
    findButtons->addWidget(BtnFind);
    findButtons->addWidget(BtnCount);
    filters->addLayout(findButtons, 1, 8, 1, 2);
    filters->setColumnStretch(10, 1);

    auto *title = NewListTitle(QStringLiteral("销售单列表"), this);

    model = new TSellListModel(this);
    QList<TQueryTableModel::Column> cols;
    for (const ListColumn &c : kColumns)
        cols << TQueryTableModel::Column{QLatin1String(c.field), QString::fromUtf8(c.title),
                                         c.format ? QLatin1String(c.format) : QString()};
    model->setColumns(cols);
    model->rowColor = [this](int row) { return RowColor(row); };
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->horizontalHeader()->setHighlightSections(false);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setModel(model);
    DBGridEh1->setSortingEnabled(true);
    // No column is sorted at first, so rows keep the query's order until a header is clicked.
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGridEh1->horizontalHeader()->setSectionsMovable(true);
    for (int c = 0; c < kColumnCount; ++c) {
        DBGridEh1->setColumnWidth(c, kColumns[c].width);
        // Summed columns register too. For example, quantity has decimals -1, so it is
        // right-aligned and shown through numberText.
        if (kColumns[c].decimals >= 0 || kColumns[c].sum)
            model->setDecimals(c, kColumns[c].decimals);
    }
    DBGridEh1->setItemDelegate(new TCustomerCellDelegate(
        [this](const QModelIndex &i) {
            // The code is read from the model row, not from the drawn cell text.
            ShowCustomer(Store::readText(model->value(i.row(), QStringLiteral("CompanyCode"))));
        },
        DBGridEh1));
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
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, bottom);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setTag(b);
        bl->addWidget(b);
        return b;
    };
    btndelete = button(QStringLiteral("btndelete"), QStringLiteral("删除销售单"));
    btnmodify = button(QStringLiteral("btnmodify"), QStringLiteral("修改"));
    btnoutput = button(QStringLiteral("btnoutput"), QStringLiteral("导出"));
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("新增销售单"));
    btnimport = button(QStringLiteral("btnimport"), QStringLiteral("批量增销售单"));
    btnReturn = button(QStringLiteral("btnReturn"), QStringLiteral("退货"));
    btnPairMoney = button(QStringLiteral("btnPairMoney"), QStringLiteral("对帐"));
    btnrecvmoney = button(QStringLiteral("btnrecvmoney"), QStringLiteral("收款"));
    Btnrecvbatch = button(QStringLiteral("Btnrecvbatch"), QStringLiteral("批量收款"));
    // Work other windows bring.
    SetPending(btnimport, true);
    SetPending(btnReturn, true);
    SetPending(btnPairMoney, true);
    SetPending(btnrecvmoney, true);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    main->addWidget(filterPanel);
    main->addWidget(title);
    main->addWidget(DBGridEh1, 1);
    main->addWidget(footer);
    main->addWidget(bottom);

    connect(BtnFind, &QPushButton::clicked, this, &TOrder_QrySellForm::BtnFindClick);
    connect(BtnCount, &QPushButton::clicked, this, &TOrder_QrySellForm::BtnCountClick);
    connect(btnAdd, &QPushButton::clicked, this, &TOrder_QrySellForm::btnAddClick);
    connect(btnmodify, &QPushButton::clicked, this, &TOrder_QrySellForm::btnmodifyClick);
    connect(btndelete, &QPushButton::clicked, this, &TOrder_QrySellForm::btndeleteClick);
    connect(btnoutput, &QPushButton::clicked, this, &TOrder_QrySellForm::btnoutputClick);
    connect(Btnrecvbatch, &QPushButton::clicked, this, &TOrder_QrySellForm::BtnrecvbatchClick);
    // A double-click on the code column is left to the cell's button. Anywhere else, it opens the
    // order for viewing.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && !TCustomerCellDelegate::isCodeColumn(i))
            ViewOrder();
    });
    // Every model reset, including a new listing or sorting, recomputes the footer.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateFooter(); });
    // The layout is restored by field name before the rights are applied, so a saved layout cannot
    // show a column the user may not see.
    GridLayoutFile::Restore(DBGridEh1, QLatin1String(LayoutSection), model->fieldNames());
    applyColumnRights();
}

TOrder_QrySellForm::~TOrder_QrySellForm()
{
    // The column layout is saved whenever the window goes, as well as when it is hidden.
    saveLayout();
}

void TOrder_QrySellForm::saveLayout() const
{
    GridLayoutFile::Save(DBGridEh1, QLatin1String(LayoutSection), model->fieldNames());
}

void TOrder_QrySellForm::hideEvent(QHideEvent *event)
{
    // isHidden() is true only when the window itself was hidden, not when a parent hid it.
    if (isHidden())
        saveLayout();
    Tbaseform::hideEvent(event);
}

int TOrder_QrySellForm::ColumnOf(const QString &field) const
{
    return columnOf(field);
}

void TOrder_QrySellForm::applyColumnRights()
{
    // Columns are found by field, because a restored layout may have moved them on screen.
    DBGridEh1->setColumnHidden(ColumnOf(QStringLiteral("PCostPrice")), !HasDataPrivilege(DataRight::SeeCostPrice));
    const bool price = HasDataPrivilege(DataRight::SeeSalePrice);
    for (const char *field : {"pprice", "paymentamount", "paymenttaxamount"})
        DBGridEh1->setColumnHidden(ColumnOf(QLatin1String(field)), !price);
}

void TOrder_QrySellForm::FormShow()
{
    // As a docked tab the window is shown again whenever its tab is chosen:
    // the filters and the list stay as the user left them.
    if (m_shown && !isWindow()) {
        applyColumnRights();
        return;
    }
    m_shown = true;
    // The seller list is refilled while keeping the chosen name when it is still listed; otherwise
    // it falls back to 所有.
    const QString seller = EdtSeller->currentText();
    EdtSeller->clear();
    EdtSeller->addItem(QStringLiteral("所有"));
    EdtSeller->addItems(BLLAccount().GetUserNameList());
    EdtSeller->setCurrentIndex(qMax(0, EdtSeller->findText(seller)));
    datetime1->setDate(QDate::currentDate().addDays(-7));
    datetime2->setDate(QDate::currentDate());
    applyColumnRights();
    BllOperateLog().AddLog(QStringLiteral("进入销售单查询"), QString(), QString(), 0, 1);
}

bool TOrder_QrySellForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in any of the three text filters runs the query when BtnFind is enabled. It is
    // consumed either way, so it never reaches a default button.
    if (event->type() == QEvent::KeyPress && (watched == edtordercode || watched == edtProductor || watched == edtbuyer)) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (BtnFind->isEnabled())
                Query();
            return true;
        }
    }
    return Tbaseform::eventFilter(watched, event);
}

TSellQryCriteria TOrder_QrySellForm::Criteria() const
{
    TSellQryCriteria c;
    c.orderCode = edtordercode->text();
    // Index 0 of each list means all. qMax turns the -1 of a list with nothing chosen into 0.
    c.payStatus = qMax(0, PayStatus->currentIndex());
    c.payMethod = qMax(0, Boxpaytype->currentIndex());
    c.seller = EdtSeller->currentIndex() > 0 ? EdtSeller->currentText() : QString();
    c.productField = TSellQryCriteria::ProductField(qMax(0, ProductType->currentIndex()));
    c.product = edtProductor->text();
    c.buyerField = TSellQryCriteria::BuyerField(qMax(0, BuyerType->currentIndex()));
    c.buyer = edtbuyer->text();
    // The dates are put in order. For example, with the first date later than the second, the
    // range still runs from the earlier day to the later one.
    c.fromDay = qMin(datetime1->date(), datetime2->date());
    c.toDay = qMax(datetime1->date(), datetime2->date());
    return c;
}

void TOrder_QrySellForm::showRows(TPoolQuery &q)
{
    model->setRows(q);
    const QHeaderView *h = DBGridEh1->horizontalHeader();
    // New rows keep the column the user sorted by. With no sort indicator, they stay in query
    // order.
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < model->columnCount())
        model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    applyColumnRights();
    updateFooter();
    lblCount->setText(QStringLiteral("共 %1 条").arg(model->rowCount()));
}

void TOrder_QrySellForm::Query()
{
    const TSellQryCriteria c = Criteria();
    // The listing is recorded as by criteria, so Requery repeats this query with the filters as
    // they are then.
    m_listed = 1;
    m_loaded.clear();
    TPoolQuery q;
    // A failed query leaves an empty list and writes no log entry.
    if (!BllSellQry().Query(c, &q)) {
        model->clear();
        lblCount->setText(QStringLiteral("共 0 条"));
        return;
    }
    showRows(q);
    BllOperateLog().AddLog(QStringLiteral("执行销售单查询"), QString(), c.describe(), 0, 1);
}

void TOrder_QrySellForm::LoadOrder(const QString &orderguid)
{
    // The listing is recorded as one order, so Requery reloads only that order.
    m_listed = 2;
    m_loaded = orderguid;
    TPoolQuery q;
    if (!BllSellQry().QueryOrder(orderguid, &q)) {
        model->clear();
        lblCount->setText(QStringLiteral("共 0 条"));
        return;
    }
    showRows(q);
}

void TOrder_QrySellForm::Requery()
{
    // Any other value of m_listed means nothing has been listed, and nothing is queried.
    if (m_listed == 1)
        Query();
    else if (m_listed == 2)
        LoadOrder(m_loaded);
}

void TOrder_QrySellForm::BtnFindClick()
{
    Query();
}

void TOrder_QrySellForm::updateFooter()
{
    footer->clear();
    footer->setText(0, QStringLiteral("合计："));
    for (int c = 0; c < kColumnCount; ++c) {
        if (!kColumns[c].sum)
            continue;
        // Sums are added as long double and then passed through Store::amount. Two-decimal columns
        // are shown as money, and the others through numberText.
        long double sum = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            sum += Store::readAmount(model->value(r, QLatin1String(kColumns[c].field)));
        const double s = Store::amount(double(sum));
        kColumns[c].decimals == 2 ? footer->setMoney(c, s) : footer->setText(c, numberText(s));
    }
    // What is owed back on the listed orders (each order once).
    QSet<QString> orders;
    // Rows are order lines, so an order's refund is counted once, in cents. For example, an order
    // with three lines and a refund of 5.00 adds 500 once. The total shows in the pay status
    // column only when it is above zero.
    qint64 refund = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (orders.contains(Store::readText(model->value(r, QStringLiteral("SalesOrderGUID")))))
            continue;
        orders.insert(Store::readText(model->value(r, QStringLiteral("SalesOrderGUID"))));
        refund += Store::cents(SellRefund(model->value(r, QStringLiteral("payamount")),
                                          model->value(r, QStringLiteral("needpay"))));
    }
    if (refund > 0)
        footer->setText(columnOf(QStringLiteral("PayStatus")),
                        QStringLiteral("应退：") + QString::number(double(refund) / 100, 'f', 2));
}

QString TOrder_QrySellForm::FooterText(int column) const
{
    return footer->text(column);
}

QColor TOrder_QrySellForm::RowColor(int row) const
{
    // Fully paid rows are never coloured.
    if (Store::readInt(model->value(row, QStringLiteral("PayStatus"))) == OrderCodes::PaidFull)
        return {};
    // Unpaid and due within three days (an order without a date is not due).
    const QDateTime due = Store::readDateTime(model->value(row, QStringLiteral("recvmoneydate")));
    // An unpaid order is coloured when its collection date falls before three days from now, which
    // includes orders already overdue.
    if (due.isValid() && due < QDateTime::currentDateTime().addDays(3))
        return DueColor();
    return {};
}

int TOrder_QrySellForm::CurrentRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    // Returns -1 when there is no current cell or the list is empty.
    return i.isValid() && model->rowCount() > 0 ? i.row() : -1;
}

QList<int> TOrder_QrySellForm::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    // With nothing selected, the current row alone is used.
    if (rows.isEmpty() && CurrentRow() >= 0)
        rows << CurrentRow();
    return rows;
}

QString TOrder_QrySellForm::CurrentValue(const QString &field) const
{
    const int row = CurrentRow();
    return row < 0 ? QString() : Store::readText(model->value(row, field));
}

QList<QStringList> TOrder_QrySellForm::ExportLines() const
{
    return ListExport::VisibleLines(DBGridEh1);
}

void TOrder_QrySellForm::ShowCustomer(const QString &companyCode)
{
    const QString code = companyCode.trimmed();
    // A blank code gets the same no-right warning as a missing right.
    if (code.isEmpty() || !HasDataPrivilege(DataRight::SeeCustomerDetails)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("您没有查看客户资料的权限"), this);
        return;
    }
    // Nothing happens when no customer handler is set.
    if (customerDetails())
        customerDetails()(code);
}

// ------------------------------------------------------------------ orders

void TOrder_QrySellForm::btnAddClick()
{
    OpenNewSellOrder();
}

void TOrder_QrySellForm::btnmodifyClick()
{
    const QString guid = CurrentValue(QStringLiteral("SalesOrderGUID"));
    if (guid.isEmpty())
        return;
    // When OpenSellOrder returns false, the list is refreshed.
    if (!OpenSellOrder(guid, TOrder_AddSellForm::OTModi))
        Requery();
}

void TOrder_QrySellForm::ViewOrder()
{
    const QString guid = CurrentValue(QStringLiteral("SalesOrderGUID"));
    // Viewing needs the modify button to be enabled as well as a current row.
    if (guid.isEmpty() || !btnmodify->isEnabled())
        return;
    if (!OpenSellOrder(guid, TOrder_AddSellForm::OTLook))
        Requery();
}

void TOrder_QrySellForm::btndeleteClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const QString guid = Store::readText(model->value(row, QStringLiteral("SalesOrderGUID")));
    const QString code = Store::readText(model->value(row, QStringLiteral("OrderCode")));
    const QString refused = QStringLiteral("已完成并且已收款的销售单不允许删除");
    // A shipped and fully paid order is refused from the listed values, before asking. The store
    // can still refuse it with Completed, which shows the same text.
    if (Store::readInt(model->value(row, QStringLiteral("SalesStatus"))) == OrderCodes::Shipped
        && Store::readInt(model->value(row, QStringLiteral("PayStatus"))) == OrderCodes::PaidFull) {
        MsgBox::show(MsgBox::Error, QStringLiteral("警告"), refused, this);
        return;
    }
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("您确定要删除销售单") + code + QStringLiteral("吗？"),
                      this))
        return;
    const TOrderResult r = BllSellOrder().DeleteSellOrder(guid);
    // The list is refreshed before any message, whether the delete succeeded or not.
    Requery();
    if (!r.ok) {
        if (r.error == TOrderError::Completed)
            MsgBox::show(MsgBox::Error, QStringLiteral("警告"), refused, this);
        else if (r.error == TOrderError::HasReceipts)
            MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                         QStringLiteral("该销售单已有收款记录，收款记录删除之前不能删除该销售单"), this);
        else
            MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                         r.error == TOrderError::NotFound ? QStringLiteral("该销售单已经不存在")
                                                          : QStringLiteral("删除失败，销售单和库存都没有改变"),
                         this);
        return;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("删除完成"), this);
}

void TOrder_QrySellForm::btnoutputClick()
{
    if (model->rowCount() == 0)
        return;
    ListExport::Options o;
    o.logTitle = QStringLiteral("导出销售单完成");
    // An export of one loaded order logs its code; an export by criteria logs the filters.
    o.logText = m_listed == 2 ? QStringLiteral("销售单：") + CurrentValue(QStringLiteral("OrderCode"))
                              : Criteria().describe();
    ListExport::Run(this, ExportLines(), o);
}

// ------------------------------------------------------------------ receipts

void TOrder_QrySellForm::SetReceiptAsker(ReceiptAsker asker)
{
    m_receiptAsker = std::move(asker);
    // The receipt button gets an action only while an asker is set, and loses it when the asker is
    // cleared.
    if (m_receiptAsker)
        SetAction(btnrecvmoney, [this] { btnrecvmoneyClick(); });
    else
        SetAction(btnrecvmoney, {});
}

void TOrder_QrySellForm::btnrecvmoneyClick()
{
    const int row = CurrentRow();
    if (row < 0 || !m_receiptAsker)
        return;
    const QString guid = Store::readText(model->value(row, QStringLiteral("SalesOrderGUID")));
    const auto paid = [this] {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("本单已收款!"), this);
    };
    // The listed status is checked first, then the stored state, since another user may have taken
    // the money meanwhile.
    if (Store::readInt(model->value(row, QStringLiteral("PayStatus"))) == OrderCodes::PaidFull) {
        paid();
        return;
    }
    // The amounts as stored now, not as listed a while ago.
    TReceiptState state;
    if (!BllSellOrder().GetReceiptState(guid, &state)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("该销售单已经不存在"), this);
        Requery();
        return;
    }
    if (state.payStatus == OrderCodes::PaidFull) {
        paid();
        Requery();
        return;
    }
    TModelRecvmm order;
    // The customer and pay method come from the listed row. The order code and amounts come from
    // the stored state.
    order.Customer = Store::readText(model->value(row, QStringLiteral("CompanyName")));
    order.OrderCode = state.orderCode;
    order.TotalAmount = state.needPay;
    order.Recved = state.payAmount;
    order.PayMethod = OrderCodes::payMethodText(Store::readInt(model->value(row, QStringLiteral("PayMethod"))));
    std::optional<TModelRecvmm> receipt = m_receiptAsker(order);
    // No receipt means the user cancelled, and nothing is stored.
    if (!receipt)
        return;
    // Each result has its own message, and the list is refreshed afterwards in every case.
    switch (BllSellQry().TakeReceipt(guid, *receipt)) {
    case BllSellQry::ReceiptError::None:
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("收款成功!"), this);
        break;
    case BllSellQry::ReceiptError::NotPositive:
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("收款金额必须大于0"), this);
        break;
    case BllSellQry::ReceiptError::NotFound:
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("该销售单已经不存在"), this);
        break;
    case BllSellQry::ReceiptError::AlreadyPaid:
        paid();
        break;
    case BllSellQry::ReceiptError::TooMuch:
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     QStringLiteral("收款金额不能大于应收金额（其他人刚刚收过本单的款项），没有收款"), this);
        break;
    case BllSellQry::ReceiptError::Database:
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("收款失败，销售单和收款记录都没有改变"), this);
        break;
    }
    Requery();
}

void TOrder_QrySellForm::BtnrecvbatchClick()
{
    if (model->rowCount() == 0)
        return;
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要批量收款吗？"), this))
        return;
    // Two confirmations are needed. Only selected rows that are not fully paid in the listing are
    // sent.
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("再次确认"), QStringLiteral("请再次确认，您需要将选中的单据设为已收款吗？"),
                      this))
        return;
    QStringList guids;
    for (int r : SelectedRows())
        if (Store::readInt(model->value(r, QStringLiteral("PayStatus"))) != OrderCodes::PaidFull)
            guids << Store::readText(model->value(r, QStringLiteral("SalesOrderGUID")));
    int taken = 0;
    // Any error shows one message saying no order or receipt changed.
    const BllSellQry::ReceiptError e = BllSellQry().TakeFullReceipts(guids, &taken);
    Requery();
    if (e != BllSellQry::ReceiptError::None) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"), QStringLiteral("批量收款失败，销售单和收款记录都没有改变"), this);
        return;
    }
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("批量收款成功!"), this);
}

// ------------------------------------------------------------------ statement

bool TOrder_QrySellForm::PrepareStatement(TSellStatement *out)
{
    if (!out)
        return false;
    const QString one = QStringLiteral("一次只能对某一个客户对帐");
    if (edtbuyer->text().trimmed().isEmpty()) {
        // Every listed order is one customer's: the statement is his.
        QSet<QString> codes;
        // The codes are trimmed and upper-cased, so "c01" and "C01 " count as one customer. The
        // filter then takes the first row's code. An empty list gives no code, and the message
        // below is shown.
        for (int r = 0; r < model->rowCount(); ++r)
            codes.insert(Store::readText(model->value(r, QStringLiteral("CompanyCode"))).trimmed().toUpper());
        if (codes.size() == 1 && !codes.begin()->isEmpty()) {
            BuyerType->setCurrentIndex(int(TSellQryCriteria::ByCode));
            edtbuyer->setText(Store::readText(model->value(0, QStringLiteral("CompanyCode"))).trimmed());
        }
    }
    if (edtbuyer->text().trimmed().isEmpty()) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), one, this);
        edtbuyer->setFocus();
        return false;
    }
    // The criteria are read again, now including any code filled in above.
    switch (BllSellQry().GetStatement(Criteria(), out)) {
    case BllSellQry::StatementError::None:
        return true;
    case BllSellQry::StatementError::NoCustomer:
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), one, this);
        return false;
    case BllSellQry::StatementError::SeveralCustomers:
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                     one + QStringLiteral("：符合条件的已出库销售单属于多个客户，请输入更准确的客户条件"), this);
        return false;
    case BllSellQry::StatementError::NoOrders:
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("没有符合条件的已出库销售单"), this);
        return false;
    case BllSellQry::StatementError::Database:
        return false;
    }
    return false;
}

// ------------------------------------------------------------------ statistics

void TOrder_QrySellForm::BtnCountClick()
{
    const QDate from = datetime1->date(), to = datetime2->date();
    // Equal dates are refused. Reversed dates are allowed and put in order below.
    if (from == to) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("请选择统计的时间段"), this);
        return;
    }
    // Profit needs both the cost and the sale price, so both rights are required.
    if (!HasDataPrivilege(DataRight::SeeCostPrice) || !HasDataPrivilege(DataRight::SeeSalePrice)) {
        MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                     QStringLiteral("利润由销售价和进价算出，统计利润需要“查看进价”和“查看售价”的数据权限，您没有该权限"),
                     this);
        return;
    }
    const QStringList options = BllSellQry::ProfitOptions();
    const int chosen = TChoseOptionForm::Choose(this, options);
    // A cancelled choice gives an index outside the options, and nothing happens.
    if (chosen < 0 || chosen >= options.size())
        return;
    TchartItemList items;
    if (BllSellQry().ProfitGroups(TProfitGrouping(chosen), qMin(from, to), qMax(from, to), &items)
        != BllSellQry::ProfitError::None)
        return;
    // The chart window is found when none is linked yet. Without one, nothing is shown.
    if (!ChartForm)
        ChartForm = Windows::find<TTee_SellMoneyForm>();
    if (!ChartForm)
        return;
    BllOperateLog().AddLog(QStringLiteral("统计利润，方式：") + options.at(chosen), QString(), QString(), 0, 1);
    ChartForm->title = options.at(chosen);
    ChartForm->DispItems(items);
    Windows::runModal(ChartForm);
}

// ------------------------------------------------------------------ installation

void InstallSalesQuery()
{
    // The chart and list windows are created only once each, hidden, and added to Windows. The
    // chart is linked to the list only when the list is created here. The tab is registered on
    // every call when a shell exists.
    auto *chart = Windows::find<TTee_SellMoneyForm>();
    if (!chart) {
        chart = new TTee_SellMoneyForm(Windows::parentWidget());
        chart->hide();
        Windows::add(chart);
    }
    auto *list = Windows::find<TOrder_QrySellForm>();
    if (!list) {
        list = new TOrder_QrySellForm(Windows::parentWidget());
        list->hide();
        Windows::add(list);
        list->ChartForm = chart;
    }
    if (Windows::Shell *shell = Windows::shell())
        shell->RegisterTabWindow(QStringLiteral("btnsaleordermanage"), list);
}
