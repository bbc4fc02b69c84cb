/*
 * Lists a customer's follow-up notes and edits one note at a time. The list window loads the notes
 * for its CustomerID and opens the single shared TCustomerTraceFrm for adding or changing a note.
 * Each use of the editor starts with reset() and then sets the fields the editor needs, and its
 * FormShow loads the note when TraceID is set. The list reloads only after the editor is accepted
 * or a delete is tried. Changing and deleting a note first pass mayChange, which lets through
 * administrators and the note's own author.
 */
#include "customertracefrm.h"

#include "ui/windows.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "customers/bllcustomer.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Whether the user may change or delete the note: its author or an administrator.
bool mayChange(int traceId)
{
    // Administrators (user type 1) pass without reading the note.
    if (CurrentUserType == 1)
        return true;
    // A note that doesn't load, with a TraceID of zero or less, is refused even for its supposed
    // author.
    const TModelCustomTrace t = BllCustomer().GetTrace(traceId);
    return t.TraceID > 0 && t.AddUserid == CurrentUserID;
}
}

TCustomerTraceManageFrm::TCustomerTraceManageFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CustomerTraceManageFrm"));
    setWindowTitle(QStringLiteral("客户跟进记录管理"));
    resize(640, 400);
    lblcustomer = new QLabel(this);
    lblcustomer->setObjectName(QStringLiteral("lblcustomer"));
    model = new TQueryTableModel(this);
    model->setColumns({{QStringLiteral("Title"), QStringLiteral("标题"), {}},
                       {QStringLiteral("AddUsername"), QStringLiteral("跟进人"), {}},
                       {QStringLiteral("TraceTime"), QStringLiteral("跟进时间"), QStringLiteral("yyyy-MM-dd HH:mm:ss")},
                       {QStringLiteral("CreateTime"), QStringLiteral("记录时间"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}});
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Column 0 is the title and column 2 the follow-up time; the last column stretches to fill the
    // rest.
    grid->setColumnWidth(0, 220);
    grid->setColumnWidth(2, 140);
    btnAdd = new QPushButton(QStringLiteral("添加记录"), this);
    btnAdd->setObjectName(QStringLiteral("AddBtn"));
    btnModify = new QPushButton(QStringLiteral("修改"), this);
    btnModify->setObjectName(QStringLiteral("ModiBtn"));
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("DelBtn"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnAdd, btnModify, btnDelete})
        setTag(b);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton *b : {btnAdd, btnModify, btnDelete, btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addWidget(lblcustomer);
    main->addWidget(grid, 1);
    main->addLayout(bottom);
    connect(btnAdd, &QPushButton::clicked, this, &TCustomerTraceManageFrm::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TCustomerTraceManageFrm::btnModifyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TCustomerTraceManageFrm::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking goes through the modify button's enabled state, so it can't open the editor
    // while that button is disabled.
    connect(grid, &QTableView::doubleClicked, this, [this] {
        if (btnModify->isEnabled())
            btnModifyClick();
    });
}

void TCustomerTraceManageFrm::FormShow()
{
    // Every show fetches the notes afresh, because done() empties the model on close.
    reload();
}

void TCustomerTraceManageFrm::done(int r)
{
    // Clearing before closing stops the previous customer's notes from showing when the window is
    // opened for another customer.
    model->clear();
    Tbaseform::done(r);
}

void TCustomerTraceManageFrm::reload()
{
    TPoolQuery qry;
    BllCustomer().GetTraceList(CustomerID, &qry);
    model->setRows(qry);
    // Selecting the first row gives currentTraceId() a valid row right away, so modify and delete
    // work without a click.
    if (model->rowCount() > 0)
        grid->selectRow(0);
}

int TCustomerTraceManageFrm::currentTraceId() const
{
    const QModelIndex i = grid->currentIndex();
    // TraceID isn't one of the shown columns, so it is read from the fetched row by name; with no
    // current row the result is 0, which the buttons treat as "nothing to do".
    return i.isValid() ? model->value(i.row(), QStringLiteral("TraceID")).toInt() : 0;
}

void TCustomerTraceManageFrm::btnAddClick()
{
    // The editor is shared, so reset() clears the last use; CustomerID must be set after it
    // because reset() zeroes it.
    CustomerTraceFrm->reset();
    CustomerTraceFrm->setWindowTitle(QStringLiteral("添加跟进记录"));
    CustomerTraceFrm->CustomerID = CustomerID;
    // Only an accepted save reloads; cancelling leaves the list as it was.
    if (Windows::runModal(CustomerTraceFrm) == QDialog::Accepted)
        reload();
}

void TCustomerTraceManageFrm::btnModifyClick()
{
    const int id = currentTraceId();
    if (id <= 0)
        return;
    if (!mayChange(id)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("只能修改自己的跟进记录"), this);
        return;
    }
    // Order matters: reset() sets ismodified and TraceID to 0, so both are set afterwards to put
    // the editor in change mode for this note.
    CustomerTraceFrm->reset();
    CustomerTraceFrm->setWindowTitle(QStringLiteral("修改跟进记录"));
    CustomerTraceFrm->CustomerID = CustomerID;
    CustomerTraceFrm->ismodified = 1;
    CustomerTraceFrm->TraceID = id;
    if (Windows::runModal(CustomerTraceFrm) == QDialog::Accepted)
        reload();
}

void TCustomerTraceManageFrm::btnDeleteClick()
{
    const int id = currentTraceId();
    if (id <= 0)
        return;
    if (!mayChange(id)) {
        MsgBox::show(MsgBox::Warn, QStringLiteral("警告"), QStringLiteral("只能删除自己的跟进记录"), this);
        return;
    }
    // The confirmation comes after the permission check, so an unauthorised user isn't asked first
    // and refused afterwards.
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要删除当前记录吗？"), this))
        return;
    if (!BllCustomer().RemoveTrace(id))
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("删除失败"), this);
    // The list is reloaded even when the delete fails, so the grid shows what the store now holds.
    reload();
}

// ------------------------------------------------------------------ TCustomerTraceFrm

TCustomerTraceFrm::TCustomerTraceFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("CustomerTraceFrm"));
    setWindowTitle(QStringLiteral("客户跟进记录"));
    resize(520, 420);
    lbltitle = new QLineEdit(this);
    lbltitle->setObjectName(QStringLiteral("lbltitle"));
    TraceTime = new QDateTimeEdit(this);
    TraceTime->setObjectName(QStringLiteral("TraceTime"));
    TraceTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TraceTime->setCalendarPopup(true);
    mmomessage = new QPlainTextEdit(this);
    mmomessage->setObjectName(QStringLiteral("mmomessage"));
    mmoremark = new QPlainTextEdit(this);
    mmoremark->setObjectName(QStringLiteral("mmoremark"));
    mmoremark->setFixedHeight(60);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("标题："), lbltitle);
    form->addRow(QStringLiteral("跟进时间："), TraceTime);
    form->addRow(QStringLiteral("跟进描述："), mmomessage);
    form->addRow(QStringLiteral("备注："), mmoremark);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton *b : {btnSave, btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    auto *main = new QVBoxLayout(this);
    main->addLayout(form, 1);
    main->addLayout(bottom);
    connect(btnSave, &QPushButton::clicked, this, &TCustomerTraceFrm::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Starting from reset() gives the form add mode, no customer and the current time.
    reset();
}

void TCustomerTraceFrm::reset()
{
    lbltitle->clear();
    mmomessage->clear();
    mmoremark->clear();
    // The current time is the default follow-up time for a new note and the fallback when a stored
    // note has no valid time.
    TraceTime->setDateTime(QDateTime::currentDateTime());
    ismodified = 0;
    // TraceID 0 makes FormShow skip loading, so the boxes stay empty for an add.
    TraceID = 0;
    CustomerID = 0;
}

void TCustomerTraceFrm::FormShow()
{
    // The caller sets TraceID before runModal; when it is set, the stored title, text and remark
    // replace the empty boxes.
    if (TraceID > 0) {
        const TModelCustomTrace t = BllCustomer().GetTrace(TraceID);
        lbltitle->setText(t.Title);
        mmomessage->setPlainText(t.Message);
        mmoremark->setPlainText(t.Remark);
        if (t.TraceTime.isValid())
            TraceTime->setDateTime(t.TraceTime);
    }
}

void TCustomerTraceFrm::done(int r)
{
    // After a cancel or close the form is reset at once. After a save its values stay until the
    // next caller resets it.
    Tbaseform::done(r);
    if (r != QDialog::Accepted)
        reset();
}

void TCustomerTraceFrm::btnSaveClick()
{
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("请问"), QStringLiteral("确定要保存吗？"), this))
        return;
    TModelCustomTrace t;
    t.TraceID = TraceID;
    t.CustomerID = CustomerID;
    t.Title = lbltitle->text();
    t.Message = mmomessage->toPlainText();
    t.Remark = mmoremark->toPlainText();
    t.TraceTime = TraceTime->dateTime();
    BllCustomer store;
    // ismodified picks the store call: 1 changes the note with this TraceID, and any other value
    // adds a new note with TraceID 0.
    const bool ok = ismodified == 1 ? store.ChangeTrace(t) : store.AddTrace(t);
    if (!ok) {
        MsgBox::show(MsgBox::Error, QStringLiteral("提示"), QStringLiteral("保存失败"), this);
        // On failure the dialog stays open with the user's entries kept, so they can try again.
        return;
    }
    // accept() goes through done(Accepted), which keeps the fields, and makes the list window's
    // runModal return Accepted so it reloads.
    accept();
}
