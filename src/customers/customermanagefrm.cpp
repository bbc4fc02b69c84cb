/*
 * Lists customers or suppliers, depending on the kind given to the constructor, and runs the
 * actions on them. A search builds a TCustomerCriteria from the key text, the chosen search field
 * and the chosen entering user, and loads the rows into `model`. The current or selected grid rows
 * then drive every button: editing and viewing open the shared edit window in mode 2 or 3, adding
 * opens it in mode 1, and lock, unlock, delete and transfer act on the selected rows. `m_queried`
 * is shared state: refresh(), which is called after each action and whenever any window stores
 * customers, only re-runs the search once the user has searched. For customers, moving the current
 * row loads that partner's quote history into a second grid under the list.
 */
#include "customermanagefrm.h"

#include "ui/choserecvfrm.h"
#include "accounts/bllaccount.h"
#include "ui/changes.h"
#include "accounts/blloperatelog.h"
#include "ui/listexport.h"
#include "controls/gridlayoutfile.h"
#include "ui/windows.h"
#include "app/fileio.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "customers/bllcustomer.h"
#include "customers/customerbulkfrm.h"
#include "customers/customereditfrm.h"
#include "customers/customertracefrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {
// First entry of InputBox. BtnFindClick treats index 0 as "no owner filter", so this entry must
// stay first.
const QString kAll = QStringLiteral("全部");

// Search fields of the key box, in its order.
struct SearchField {
    // Which stored field a search looks at.
    TCustomerCriteria::Field field;
    // Code is matched exactly. Every other field is matched as a substring.
    TCustomerCriteria::Match match;
};
// Keybox index N picks entry N here. The order must match the eight captions added to Keybox in
// the constructor, or the search runs on a different field than the one shown.
const SearchField kSearchFields[] = {
    {TCustomerCriteria::Field::Code, TCustomerCriteria::Match::Exact},
    {TCustomerCriteria::Field::Name, TCustomerCriteria::Match::Contains},
    {TCustomerCriteria::Field::Address, TCustomerCriteria::Match::Contains},
    {TCustomerCriteria::Field::ContactName, TCustomerCriteria::Match::Contains},
    {TCustomerCriteria::Field::ContactTelephone, TCustomerCriteria::Match::Contains},
    {TCustomerCriteria::Field::QQ, TCustomerCriteria::Match::Contains},
    {TCustomerCriteria::Field::Level, TCustomerCriteria::Match::Contains},
    {TCustomerCriteria::Field::Remark, TCustomerCriteria::Match::Contains},
};
}

// `kind` decides the titles, the captions and the grid layout section. It also decides which
// buttons are shown and whether lock colouring and quote details are active. The listing stays
// empty until the first search.
TCustomerManageFrm::TCustomerManageFrm(int kind, QWidget *parent)
    : Tbaseform(parent)
    , CustomerType(kind)
{
    // Customers stored by any window show at once.
    Windows::follow(this, Windows::Change::Customers, [this] { refresh(); });
    // Each customers-only feature in this constructor depends on this flag: the lock buttons, the
    // red rows, the quote, express and trace buttons, and the quote detail grid.
    const bool customers = kind == CustomerKind::Customer;
    setObjectName(customers ? QStringLiteral("CustomerManageFrm") : QStringLiteral("CustomerProvider"));
    setWindowTitle(customers ? QStringLiteral("客户管理") : QStringLiteral("供应商管理"));
    resize(1000, 600);

    // ---- top panel
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    KeyEdit = new QLineEdit(top);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    KeyEdit->setMinimumWidth(180);
    Keybox = new QComboBox(top);
    Keybox->setObjectName(QStringLiteral("Keybox"));
    if (customers)
        Keybox->addItems({QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("地址"),
                          QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("QQ"),
                          QStringLiteral("交易评级"), QStringLiteral("备注")});
    else
        Keybox->addItems({QStringLiteral("供应商编码"), QStringLiteral("供应商名称"), QStringLiteral("地址"),
                          QStringLiteral("联系人"), QStringLiteral("电话"), QStringLiteral("QQ"),
                          QStringLiteral("交易评级"), QStringLiteral("备注")});
    InputBox = new QComboBox(top);
    InputBox->setObjectName(QStringLiteral("InputBox"));
    InputBox->setMinimumWidth(100);
    BtnFind = new QPushButton(QStringLiteral("查询"), top);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    setTag(BtnFind);
    BtnFind->setAutoDefault(false);     // Enter in the key box queries once, through returnPressed
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(4, 4, 4, 4);
    tl->addWidget(new QLabel(QStringLiteral("请输入"), top));
    tl->addWidget(KeyEdit);
    tl->addWidget(Keybox);
    tl->addSpacing(12);
    tl->addWidget(new QLabel(QStringLiteral("录入者"), top));
    tl->addWidget(InputBox);
    tl->addWidget(BtnFind);
    tl->addStretch();

    InfoLbl = new QLabel(customers ? QStringLiteral("客户资料明细") : QStringLiteral("供应商资料明细"), this);
    InfoLbl->setObjectName(QStringLiteral("InfoLbl"));
    InfoLbl->setStyleSheet(QStringLiteral("QLabel { background: #dbe7f5; padding: 3px; font-weight: bold; }"));

    // ---- grid
    model = new TQueryTableModel(this);
    // Display format for the CreateTime column. Columns with an empty third element are shown as
    // stored.
    const QString day = QStringLiteral("yyyy-MM-dd");
    // The position of each column in this list is its index in the widths array below. The field
    // names here are also the key for saving and restoring the grid layout.
    model->setColumns({{QStringLiteral("CompanyCode"), QStringLiteral("编码"), {}},
                       {QStringLiteral("CompanyName"), QStringLiteral("名 称"), {}},
                       {QStringLiteral("name"), QStringLiteral("联系人"), {}},
                       {QStringLiteral("Telephone"), QStringLiteral("电话"), {}},
                       {QStringLiteral("fax"), QStringLiteral("传真"), {}},
                       {QStringLiteral("Homepage"), QStringLiteral("网址"), {}},
                       {QStringLiteral("Address"), QStringLiteral("地址"), {}},
                       {QStringLiteral("Postcode"), QStringLiteral("邮编"), {}},
                       {QStringLiteral("Mobile"), QStringLiteral("手机"), {}},
                       {QStringLiteral("Email"), QStringLiteral("Email"), {}},
                       {QStringLiteral("QQ"), QStringLiteral("QQ"), {}},
                       {QStringLiteral("Msn"), QStringLiteral("Msn"), {}},
                       {QStringLiteral("CustomerLevel"), QStringLiteral("交易评级"), {}},
                       {QStringLiteral("AddUserName"), QStringLiteral("录入者"), {}},
                       {QStringLiteral("CreateTime"), QStringLiteral("录入时间"), day}});
    // Only customers get row colours. A row whose IsSecrecy is 1 is painted red, and every other
    // row white.
    if (customers)
        model->rowColor = [this](int row) { return isLockedRow(row) ? QColor(Qt::red) : QColor(Qt::white); };
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->setSortingEnabled(true);
    // Clears any sort indicator, so the rows first appear in the order the query returned them.
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    // Holds one width per column set above, 15 entries for 15 columns. The loop reads widths[c]
    // for every model column, so adding a column needs a width added here too.
    const int widths[] = {80, 200, 70, 120, 110, 120, 200, 60, 100, 120, 90, 90, 70, 70, 80};
    for (int c = 0; c < model->columnCount(); ++c)
        DBGridEh1->setColumnWidth(c, widths[c]);

    // Holds the quote history of the current customer row. It is filled only by showQuoteDetails.
    detailModel = new TQueryTableModel(this);
    detailModel->setColumns({{QStringLiteral("PModel"), QStringLiteral("型号"), {}},
                             {QStringLiteral("PProductor"), QStringLiteral("品牌"), {}},
                             {QStringLiteral("PProductDate"), QStringLiteral("年份"), {}},
                             {QStringLiteral("PPackage"), QStringLiteral("封装"), {}},
                             {QStringLiteral("PQuantity"), QStringLiteral("订量"), {}},
                             {QStringLiteral("ExpectPrice"), QStringLiteral("期望价"), {}},
                             {QStringLiteral("quoteprice"), QStringLiteral("报价"), {}},
                             {QStringLiteral("baolinkman"), QStringLiteral("报价人"), {}},
                             {QStringLiteral("createtime"), QStringLiteral("询价时间"), QStringLiteral("yyyy-MM-dd HH:mm:ss")},
                             {QStringLiteral("addtime"), QStringLiteral("报价时间"), QStringLiteral("yyyy-MM-dd HH:mm:ss")},
                             {QStringLiteral("XunUser"), QStringLiteral("询价记录员"), {}},
                             {QStringLiteral("Addusername"), QStringLiteral("报价操作员"), {}},
                             {QStringLiteral("Remark"), QStringLiteral("备注"), {}},
                             {QStringLiteral("Phone"), QStringLiteral("询价电话"), {}},
                             {QStringLiteral("Linkman"), QStringLiteral("询价人"), {}}});
    DetailGrid = new QTableView(this);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->setModel(detailModel);
    DetailGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DetailGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DetailGrid->verticalHeader()->setDefaultSectionSize(20);
    DetailGrid->setFixedHeight(120);
    // Indices 8, 9 and 13 follow the detail column order above, so they must change if that list
    // is reordered.
    DetailGrid->setColumnWidth(8, 140);     // 询价时间
    DetailGrid->setColumnWidth(9, 140);     // 报价时间
    DetailGrid->setColumnWidth(13, 200);    // 询价电话
    // Stays hidden until showQuoteDetails finds at least one quote row.
    DetailGrid->hide();

    // ---- bottom panel
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    // Like BtnFind, none of these buttons is an auto-default button, so pressing Enter in the
    // window does not click one of them.
    auto make = [bottom](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, bottom);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btnlock = make(QStringLiteral("LockBtn"), QStringLiteral("锁定客户"));
    btnunlock = make(QStringLiteral("UnlockBtn"), QStringLiteral("客户解锁"));
    btncopy = make(QStringLiteral("btncopy"), customers ? QStringLiteral("复制到供应商") : QStringLiteral("复制到客户"));
    btnadd = make(QStringLiteral("btnadd"), customers ? QStringLiteral("添加新客户") : QStringLiteral("添加新供应商"));
    btnpaste = make(QStringLiteral("btnpaste"), QStringLiteral("粘贴导入"));
    btnimport = make(QStringLiteral("btnimport"), QStringLiteral("文件导入"));
    btndelete = make(QStringLiteral("DelBTN"), QStringLiteral("删除"));
    btnmodify = make(QStringLiteral("btnmodify"), QStringLiteral("修改"));
    btnview = make(QStringLiteral("btnview"), customers ? QStringLiteral("查看详情") : QStringLiteral("查看"));
    btnexport = make(QStringLiteral("OutputBtn"), QStringLiteral("数据导出"));
    btnquote = make(QStringLiteral("PnlQuotePrice"), QStringLiteral("记录客户询价"));
    btngive = make(QStringLiteral("btngive"), customers ? QStringLiteral("调拨客户") : QStringLiteral("调拨供应商"));
    btnexpress = make(QStringLiteral("btnexpress"), QStringLiteral("打印快递单"));
    btnaddtrace = new QToolButton(bottom);
    btnaddtrace->setObjectName(QStringLiteral("btnaddtrace"));
    btnaddtrace->setText(QStringLiteral("+"));
    btnaddtrace->setToolTip(QStringLiteral("添加客户跟进信息"));
    btntrace = new QToolButton(bottom);
    btntrace->setObjectName(QStringLiteral("btntrace"));
    btntrace->setText(QStringLiteral("跟进"));
    btntrace->setToolTip(QStringLiteral("客户信息跟进管理"));
    if (customers) {
        for (QWidget *b : {static_cast<QWidget *>(btnlock), static_cast<QWidget *>(btnunlock),
                           static_cast<QWidget *>(btndelete), static_cast<QWidget *>(btnexport),
                           static_cast<QWidget *>(btngive)})
            setTag(b);
    } else {
        for (QWidget *b : {static_cast<QWidget *>(btndelete), static_cast<QWidget *>(btnexport),
                           static_cast<QWidget *>(btngive)})
            setTag(b);
    }
    // Windows of other subsystems: disabled until they are wired.
    if (customers)
        setTag(btnquote);
    // Both buttons start pending. SetEnquiryOpener and SetExpressOpener clear that state once a
    // non-empty opener is supplied.
    SetPending(btnquote, true);
    SetPending(btnexpress, true);
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 2, 4, 2);
    if (customers) {
        bl->addWidget(btnlock);
        bl->addWidget(btnunlock);
    }
    bl->addWidget(btncopy);
    bl->addWidget(btnadd);
    bl->addWidget(btnpaste);
    bl->addWidget(btnimport);
    bl->addWidget(btndelete);
    bl->addWidget(btnmodify);
    bl->addWidget(btnview);
    bl->addWidget(btnexport);
    if (customers)
        bl->addWidget(btnquote);
    bl->addWidget(btngive);
    if (customers) {
        bl->addWidget(btnexpress);
        bl->addWidget(btnaddtrace);
        bl->addWidget(btntrace);
    } else {
        // For suppliers these buttons are never placed in the layout. They are still children of
        // the bottom panel, so they are hidden explicitly to keep them off screen.
        for (QWidget *w : {static_cast<QWidget *>(btnlock), static_cast<QWidget *>(btnunlock),
                           static_cast<QWidget *>(btnquote), static_cast<QWidget *>(btnexpress),
                           static_cast<QWidget *>(btnaddtrace), static_cast<QWidget *>(btntrace)})
            w->hide();
    }
    bl->addStretch();

    // The main grid gets stretch factor 1 and takes all spare height. DetailGrid keeps the fixed
    // height set by showQuoteDetails.
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);
    main->addWidget(top);
    main->addWidget(InfoLbl);
    main->addWidget(DBGridEh1, 1);
    main->addWidget(DetailGrid);
    main->addWidget(bottom);

    connect(BtnFind, &QPushButton::clicked, this, &TCustomerManageFrm::BtnFindClick);
    // Enter searches only while the find button is enabled, so a disabled button also blocks the
    // keyboard path.
    connect(KeyEdit, &QLineEdit::returnPressed, this, [this] {
        if (BtnFind->isEnabled())
            BtnFindClick();
    });
    connect(btnlock, &QPushButton::clicked, this, &TCustomerManageFrm::btnlockClick);
    connect(btnunlock, &QPushButton::clicked, this, &TCustomerManageFrm::btnunlockClick);
    connect(btncopy, &QPushButton::clicked, this, &TCustomerManageFrm::btncopyClick);
    connect(btnadd, &QPushButton::clicked, this, &TCustomerManageFrm::btnaddClick);
    connect(btnpaste, &QPushButton::clicked, this, &TCustomerManageFrm::btnpasteClick);
    connect(btnimport, &QPushButton::clicked, this, &TCustomerManageFrm::btnimportClick);
    connect(btndelete, &QPushButton::clicked, this, &TCustomerManageFrm::btndeleteClick);
    connect(btnmodify, &QPushButton::clicked, this, &TCustomerManageFrm::btnmodifyClick);
    connect(btnview, &QPushButton::clicked, this, &TCustomerManageFrm::btnviewClick);
    connect(btnexport, &QPushButton::clicked, this, &TCustomerManageFrm::btnexportClick);
    connect(btnquote, &QPushButton::clicked, this, &TCustomerManageFrm::btnquoteClick);
    connect(btngive, &QPushButton::clicked, this, &TCustomerManageFrm::btngiveClick);
    connect(btnexpress, &QPushButton::clicked, this, &TCustomerManageFrm::btnexpressClick);
    connect(btnaddtrace, &QToolButton::clicked, this, &TCustomerManageFrm::btnaddtraceClick);
    connect(btntrace, &QToolButton::clicked, this, &TCustomerManageFrm::btntraceClick);
    // A double-click goes through btnmodifyClick, so double-clicking a locked row does nothing.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { btnmodifyClick(); });
    // Only customer windows track the current row to load quote details. Supplier windows never
    // show DetailGrid.
    if (customers)
        connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TCustomerManageFrm::showQuoteDetails);
}

// Saves the column layout under the same section and field names that FormShow restores with. This
// keeps customer and supplier layouts apart.
TCustomerManageFrm::~TCustomerManageFrm()
{
    GridLayoutFile::Save(DBGridEh1, gridSection(), model->fieldNames());
}

QString TCustomerManageFrm::kindWord() const
{
    return CustomerType == CustomerKind::Customer ? QStringLiteral("客户") : QStringLiteral("供应商");
}

// Customer and supplier windows use different section names, so each kind keeps its own saved
// column widths and order.
QString TCustomerManageFrm::gridSection() const
{
    return CustomerType == CustomerKind::Customer ? QStringLiteral("Customerqry") : QStringLiteral("Providerqry");
}

// On a first showing, or when the form is its own top-level window, this resets everything. It
// reloads the user list, clears both grids, logs the entry and restores the saved grid layout. A
// docked window that has already searched keeps its rows and only refreshes the lock button
// colours.
void TCustomerManageFrm::FormShow()
{
    // A docked window brought forward again (its tab chosen) keeps its listing.
    if (!isWindow() && m_queried) {
        updateLockColours();
        return;
    }
    // Makes sure a search field is always chosen, so BtnFindClick starts from a valid index.
    if (Keybox->currentIndex() < 0)
        Keybox->setCurrentIndex(0);
    InputBox->clear();
    InputBox->addItem(kAll);
    // User names follow kAll, so index 0 always means all users and any higher index names one
    // user.
    InputBox->addItems(BLLAccount().GetUserNameList());
    InputBox->setCurrentIndex(0);
    model->clear();
    detailModel->clear();
    DetailGrid->hide();
    // With m_queried false, refresh() does nothing until the user searches again. Changes made in
    // other windows do not reload an empty list.
    m_queried = false;
    BllOperateLog().AddLog(CustomerType == CustomerKind::Customer ? QStringLiteral("进入客户管理")
                                                                  : QStringLiteral("进入供应商管理"),
                           QString(), QString(), 0, 1);
    GridLayoutFile::Restore(DBGridEh1, gridSection(), model->fieldNames());
    updateLockColours();
}

// Paints the lock and unlock buttons red while they are enabled and removes the style while they
// are disabled. It is called from FormShow, so the colour follows the enabled state at the moment
// the window is shown.
void TCustomerManageFrm::updateLockColours()
{
    for (QPushButton *b : {btnlock, btnunlock})
        b->setStyleSheet(b->isEnabled() ? QStringLiteral("QPushButton { background: #ff4040; color: white; }")
                                        : QString());
}

// An empty function leaves the quote button pending. btnquoteClick also checks m_enquiry before
// calling it.
void TCustomerManageFrm::SetEnquiryOpener(std::function<void(const QString &)> opener)
{
    m_enquiry = std::move(opener);
    SetPending(btnquote, !m_enquiry);
}

void TCustomerManageFrm::SetExpressOpener(
    std::function<void(const QString &, const QString &, const QString &, const QString &)> opener)
{
    m_express = std::move(opener);
    SetPending(btnexpress, !m_express);
}

// ------------------------------------------------------------------ rows

int TCustomerManageFrm::currentRowNumber() const
{
    // Returns -1 when the grid has no current index. Every caller treats a negative value as
    // "nothing to act on".
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Collects the selected rows, or falls back to the current row when nothing is selected. The
// result is sorted ascending. For example, selected rows 5 and 2 give [2, 5], and no selection
// with the current row at 3 gives [3].
QList<int> TCustomerManageFrm::selectedRowNumbers() const
{
    QList<int> rows;
    for (const QModelIndex &i : DBGridEh1->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty() && currentRowNumber() >= 0)
        rows << currentRowNumber();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Reads the IsSecrecy value from the rows loaded at the last search. It can therefore be out of
// date, which is why delete and lock re-read each partner from the store.
bool TCustomerManageFrm::isLockedRow(int row) const
{
    return model->value(row, QStringLiteral("IsSecrecy")).toInt() == 1;
}

// Re-runs the last search with the current box values, but only once a search has been made. This
// keeps an untouched window empty.
void TCustomerManageFrm::refresh()
{
    if (m_queried)
        BtnFindClick();
}

// ------------------------------------------------------------------ search

void TCustomerManageFrm::BtnFindClick()
{
    // The owner filter is set only when a specific user is chosen. Index 0 (kAll) leaves it empty.
    TCustomerCriteria c;
    if (InputBox->currentIndex() > 0)
        c.ownerName = InputBox->currentText();
    // Clamps the Keybox index into the table. For example, an index of -1 becomes 0, which
    // searches by code.
    const int f = qBound(0, Keybox->currentIndex(), int(std::size(kSearchFields)) - 1);
    c.text = KeyEdit->text();
    c.field = kSearchFields[f].field;
    c.match = kSearchFields[f].match;
    TPoolQuery qry;
    BllCustomer().GetViewCustomers(c, CustomerType, &qry);
    // New rows arrive in query order, so any old sort indicator is cleared first.
    DBGridEh1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    model->setRows(qry);
    m_queried = true;
    // The previous current row no longer exists after the reload, so its quote details are
    // dropped.
    detailModel->clear();
    DetailGrid->hide();
    BllOperateLog().AddLog(CustomerType == CustomerKind::Customer ? QStringLiteral("查询客户")
                                                                  : QStringLiteral("查询供应商"),
                           QString(),
                           QStringLiteral("查询条件：录入人=") + InputBox->currentText() + QStringLiteral("  ；")
                               + Keybox->currentText() + QStringLiteral("=") + KeyEdit->text(),
                           0, 1);
}

// Shows the quotes of the current customer row. For suppliers, for no current row, or when
// Quotecount is zero or below, the details are cleared and the grid is hidden. The grid height
// grows in steps: 3 rows gives 120, 7 rows gives 180 and 12 rows gives 256.
void TCustomerManageFrm::showQuoteDetails()
{
    const int row = currentRowNumber();
    if (CustomerType != CustomerKind::Customer || row < 0
        || model->value(row, QStringLiteral("Quotecount")).toInt() <= 0) {
        detailModel->clear();
        DetailGrid->hide();
        return;
    }
    TPoolQuery qry;
    BllCustomerQuote().GetQuoteDetails(model->value(row, QStringLiteral("CompanyCode")).toString(), &qry);
    detailModel->setRows(qry);
    const int n = detailModel->rowCount();
    if (n == 0) {
        DetailGrid->hide();
        return;
    }
    DetailGrid->setFixedHeight(n > 10 ? 256 : (n > 5 ? 180 : 120));
    DetailGrid->show();
}

// ------------------------------------------------------------------ editing

void TCustomerManageFrm::btnaddClick()
{
    // Mode 1 is add. The kind is passed on and the form is emptied before it is shown. The listing
    // is refreshed after the modal window closes.
    CustomerEditFrm->ModiType = 1;
    CustomerEditFrm->CustomType = CustomerType;
    CustomerEditFrm->ClearallText();
    Windows::runModal(CustomerEditFrm);
    refresh();
}

void TCustomerManageFrm::btnmodifyClick()
{
    const int row = currentRowNumber();
    // Locked rows cannot be changed. This check also covers double-clicks.
    if (row < 0 || isLockedRow(row))
        return;
    CustomerEditFrm->ModiType = 2;
    CustomerEditFrm->CustomType = CustomerType;
    CustomerEditFrm->ClearallText();
    // When the partner can no longer be loaded, the edit window is not opened at all.
    if (!CustomerEditFrm->LoadCustomer(model->value(row, QStringLiteral("CustomerGUID")).toString()))
        return;
    Windows::runModal(CustomerEditFrm);
    refresh();
}

void TCustomerManageFrm::btnviewClick()
{
    const int row = currentRowNumber();
    if (row < 0)
        return;
    // Mode 3 is view-only. It is allowed on locked rows and needs no refresh afterwards.
    CustomerEditFrm->ModiType = 3;
    CustomerEditFrm->CustomType = CustomerType;
    CustomerEditFrm->ClearallText();
    if (!CustomerEditFrm->LoadCustomer(model->value(row, QStringLiteral("CustomerGUID")).toString()))
        return;
    Windows::runModal(CustomerEditFrm);
}

void TCustomerManageFrm::btndeleteClick()
{
    const int current = currentRowNumber();
    // Only the current row is checked before asking. The whole selection is re-checked against the
    // store below.
    if (current < 0 || isLockedRow(current))
        return;
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要删除当前记录吗？"), this))
        return;
    // Every selected row is tested again as stored now: locked partners and
    // partners the user may not see are left alone.
    BllCustomer store;
    QStringList guids, names, skipped;
    for (int row : selectedRowNumbers()) {
        const TModelcustomer c = store.GetCustomer(model->value(row, QStringLiteral("CustomerGUID")).toString());
        // A partner that cannot be loaded comes back with an empty GUID, and is skipped together
        // with locked partners. Skipped rows are named by their listed company name.
        if (c.CustomerGuid.isEmpty() || c.IsSecrecy == 1) {
            skipped << model->value(row, QStringLiteral("CompanyName")).toString();
            continue;
        }
        guids << c.CustomerGuid;
        names << c.CompanyName;
    }
    int deleted = 0;
    // DelCustomers is called only when at least one row survived the check. When every row was
    // skipped, no deletion runs and only the warning below is shown. On failure nothing is logged.
    if (!guids.isEmpty() && !store.DelCustomers(guids, &deleted)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("删除失败，没有删除任何记录"), this);
        refresh();
        return;
    }
    const QString what = CustomerType == CustomerKind::Customer ? QStringLiteral("删除客户") : QStringLiteral("删除供应商");
    // Writes one log entry per deleted partner, using the name read from the store.
    for (const QString &n : names)
        BllOperateLog().AddLog(what, QStringLiteral("名称:") + n, QString(), 3, 1);
    if (!skipped.isEmpty())
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     QStringLiteral("以下锁定的记录没有删除：") + skipped.join(QStringLiteral("，")), this);
    refresh();
}

// isSecrecy 1 locks and 0 unlocks, as the messages show. Unlike delete, already locked rows are
// not skipped. Rows whose partner cannot be loaded are dropped silently, and nothing is sent when
// none remain.
void TCustomerManageFrm::setLock(int isSecrecy)
{
    const QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty())
        return;
    BllCustomer store;
    QStringList guids, names;
    for (int row : rows) {
        const TModelcustomer c = store.GetCustomer(model->value(row, QStringLiteral("CustomerGUID")).toString());
        if (c.CustomerGuid.isEmpty())
            continue;
        guids << c.CustomerGuid;
        names << c.CompanyName;
    }
    if (guids.isEmpty())
        return;
    if (!store.SetSecrecy(guids, isSecrecy)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"),
                     isSecrecy ? QStringLiteral("锁定失败") : QStringLiteral("解锁失败"), this);
        return;
    }
    // The success message is shown before the log entries are written and the listing is
    // refreshed.
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"),
                 isSecrecy ? QStringLiteral("锁定成功") : QStringLiteral("解锁成功"), this);
    for (const QString &n : names)
        BllOperateLog().AddLog(isSecrecy ? QStringLiteral("锁定客户") : QStringLiteral("解除客户锁定"),
                               QStringLiteral("名称:") + n, QString(), 2, 1);
    refresh();
}

void TCustomerManageFrm::btncopyClick()
{
    const int row = currentRowNumber();
    if (row < 0)
        return;
    // Only the name, code, address and homepage are copied. Contacts and other fields are not
    // carried over.
    TModelcustomer c;
    c.CompanyName = model->value(row, QStringLiteral("CompanyName")).toString();
    c.CompanyCode = model->value(row, QStringLiteral("CompanyCode")).toString();
    c.Address = model->value(row, QStringLiteral("Address")).toString();
    c.Homepage = model->value(row, QStringLiteral("Homepage")).toString();
    // Flips the kind: a customer row becomes a supplier and a supplier row becomes a customer. The
    // new record belongs to the other list, so this window does not refresh.
    c.CustomerType = CustomerType == CustomerKind::Customer ? CustomerKind::Supplier : CustomerKind::Customer;
    const bool ok = BllCustomer().AddCustomer(c);
    MsgBox::show(ok ? MsgBox::Info : MsgBox::Error, QStringLiteral("提示"),
                 QStringLiteral("名称：") + c.CompanyName + QLatin1Char('\n')
                     + (ok ? QStringLiteral("复制成功") : QStringLiteral("复制失败")),
                 this);
    // The copy is logged whether it succeeded or failed. The last argument records which.
    BllOperateLog().AddLog(CustomerType == CustomerKind::Customer ? QStringLiteral("复制客户至供应商")
                                                                  : QStringLiteral("复制供应商至客户"),
                           QString(), QStringLiteral("名称:") + c.CompanyName, 1, ok ? 1 : 0);
}

void TCustomerManageFrm::btngiveClick()
{
    // The rows come from the listing as loaded, with no re-read from the store. With nothing
    // selected, the current row is used.
    const QList<int> rows = DBGridEh1->selectionModel() ? selectedRowNumbers() : QList<int>();
    if (rows.isEmpty()) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("提示"),
                     CustomerType == CustomerKind::Customer ? QStringLiteral("请选中需要分配的客户")
                                                            : QStringLiteral("请选中需要分配的供应商"),
                     this);
        return;
    }
    // When the chooser is cancelled, or the chosen name matches no account, the method returns
    // without a message.
    Tchoserecvfrm *chooser = Choserecvfrm();
    if (Windows::runModal(chooser) != QDialog::Accepted)
        return;
    const auto account = BLLAccount().GetAccount(chooser->ChosenName());
    if (!account)
        return;
    QStringList guids, names;
    for (int row : rows) {
        guids << model->value(row, QStringLiteral("CustomerGUID")).toString();
        names << model->value(row, QStringLiteral("CompanyName")).toString();
    }
    // All selected partners are passed in a single call. On failure nothing is logged.
    if (!BllCustomer().GiveCustomers(guids, account->UserID, account->UserName)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("分配失败，没有分配任何记录"), this);
        return;
    }
    // A single log entry names every transferred partner, joined by commas, together with the
    // receiving user.
    BllOperateLog().AddLog(CustomerType == CustomerKind::Customer ? QStringLiteral("调拨客户")
                                                                  : QStringLiteral("调拨供应商"),
                           names.join(QLatin1Char(',')), QStringLiteral("分配给:") + account->UserName, 2, 1);
    MsgBox::show(MsgBox::Info, QStringLiteral("提示"), QStringLiteral("分配成功!"), this);
    refresh();
}

// ------------------------------------------------------------------ files

void TCustomerManageFrm::btnpasteClick()
{
    // The paste window is told which kind to create before it is shown. The listing is refreshed
    // afterwards.
    CustomerPasteFrm->CustomType = CustomerType;
    Windows::runModal(CustomerPasteFrm);
    refresh();
}

void TCustomerManageFrm::btnimportClick()
{
    // The import window gets the kind through its own lower-case field name.
    CustomerImportFrm->customertype = CustomerType;
    Windows::runModal(CustomerImportFrm);
    refresh();
}

void TCustomerManageFrm::btnexportClick()
{
    // Does nothing when the listing is empty. Otherwise it exports the lines that are visible in
    // the grid.
    if (model->rowCount() == 0)
        return;
    ListExport::Run(this, ListExport::VisibleLines(DBGridEh1),
                    {CustomerType == CustomerKind::Customer ? QStringLiteral("导出客户")
                                                            : QStringLiteral("导出供应商信息"),
                     QString()});
}

// ------------------------------------------------------------------ other windows

void TCustomerManageFrm::btnquoteClick()
{
    const int row = currentRowNumber();
    // Passes the company code of the current row to the enquiry opener. Without a row or an opener
    // nothing happens.
    if (row >= 0 && m_enquiry)
        m_enquiry(model->value(row, QStringLiteral("CompanyCode")).toString());
}

void TCustomerManageFrm::btnexpressClick()
{
    const int row = currentRowNumber();
    // Passes the company name, contact, telephone and address of the current row, in that order.
    if (row >= 0 && m_express)
        m_express(model->value(row, QStringLiteral("CompanyName")).toString(),
                  model->value(row, QStringLiteral("name")).toString(),
                  model->value(row, QStringLiteral("Telephone")).toString(),
                  model->value(row, QStringLiteral("Address")).toString());
}

void TCustomerManageFrm::btnaddtraceClick()
{
    const int row = currentRowNumber();
    if (row < 0)
        return;
    // The trace window is reset before it is shown, so no earlier entry carries over. It receives
    // the numeric CustomerID, not the GUID.
    CustomerTraceFrm->reset();
    CustomerTraceFrm->setWindowTitle(QStringLiteral("添加跟进记录"));
    CustomerTraceFrm->CustomerID = model->value(row, QStringLiteral("CustomerID")).toInt();
    Windows::runModal(CustomerTraceFrm);
}

void TCustomerManageFrm::btntraceClick()
{
    const int row = currentRowNumber();
    if (row < 0)
        return;
    // The label and the customer id are set before the modal window is shown, so it opens on the
    // current row's customer.
    CustomerTraceManageFrm->lblcustomer->setText(QStringLiteral("客户：")
                                                 + model->value(row, QStringLiteral("CompanyName")).toString());
    CustomerTraceManageFrm->CustomerID = model->value(row, QStringLiteral("CustomerID")).toInt();
    Windows::runModal(CustomerTraceManageFrm);
}
