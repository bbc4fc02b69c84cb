/*
 * Shows every account in a sortable, read-only table and runs the account actions from the buttons
 * beside it. TEmpAccountModel holds the fetched TmodelAccount rows and turns them into cell text,
 * colours and sort order. TEmpManageFrm owns the table, the buttons, and the editor and password
 * windows, which are made on first use. Each action reads the current row, calls BllEmpManage,
 * logs success through BllOperateLog and then calls OpenQuery, which refetches the list, reapplies
 * the header's sort and makes the same account current again. RegisterEmpManage makes the single
 * window and hands it to the shell.
 */
#include "empmanagefrm.h"

#include "ui/msgbox.h"
#include "bllaccount.h"
#include "bllempmanage.h"
#include "blloperatelog.h"
#include "changepwdfrm.h"
#include "empeditfrm.h"
#include "ui/listsort.h"
#include "ui/windows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

// ------------------------------------------------------------------ TEmpAccountModel

void TEmpAccountModel::setRows(const QList<TmodelAccount> &rows)
{
    // This is a full reset: views lose their current index. That is why OpenQuery records the
    // current UserID before calling it.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int TEmpAccountModel::rowOf(int userId) const
{
    // This is a linear search that returns the first row with that UserID.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).UserID == userId)
            return i;
    return -1;
}

int TEmpAccountModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TEmpAccountModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TEmpAccountModel::validationText(int validationType)
{
    // Any value other than 2, including 0, reads as "普通验证".
    return validationType == 2 ? QStringLiteral("绑定电脑") : QStringLiteral("普通验证");
}

QString TEmpAccountModel::cellText(const TmodelAccount &r, int column)
{
    switch (column) {
    // UserType is shown as its raw number, in a column the window hides.
    case ColUserType: return QString::number(r.UserType);
    case ColUserName: return r.UserName;
    case ColRealName: return r.RealName;
    case ColTel: return r.Tel;
    // An unset LastLoginTime gives an empty cell.
    case ColLastLoginTime: return r.LastLoginTime.isValid() ? r.LastLoginTime.toString(kDateTimeFormat) : QString();
    case ColLastLoginIp: return r.LastLoginIp;
    case ColComputerGUID: return r.ComputerGUID;
    case ColValidationType: return validationText(r.ValidationType);
    default: break;
    }
    return {};
}

QString TEmpAccountModel::columnTitle(int column)
{
    switch (column) {
    case ColUserType: return QStringLiteral("帐号类型");
    case ColUserName: return QStringLiteral("帐号名称");
    case ColRealName: return QStringLiteral("姓名");
    case ColTel: return QStringLiteral("电话");
    case ColLastLoginTime: return QStringLiteral("最后登录时间");
    case ColLastLoginIp: return QStringLiteral("计算机名");
    case ColComputerGUID: return QStringLiteral("电脑号");
    case ColValidationType: return QStringLiteral("验证类型");
    default: break;
    }
    return {};
}

QVariant TEmpAccountModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index from before the last reset.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TmodelAccount &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(r, index.column());
    case Qt::BackgroundRole:
        // The bound colour goes only on the validation cell; every other cell takes the status
        // colour. A disabled, bound account therefore shows the bound colour there and red
        // everywhere else.
        if (index.column() == ColValidationType && r.ValidationType == 2)
            return boundColor();
        return r.AccountStatus == 2 ? disabledColor() : QColor(Qt::white);
    case Qt::ForegroundRole:
        // Text is always black, whatever the background.
        return QColor(Qt::black);
    default:
        break;
    }
    return {};
}

QVariant TEmpAccountModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TEmpAccountModel::sort(int column, Qt::SortOrder order)
{
    // Out-of-range columns, including the -1 of a header without a sort indicator, leave the order
    // unchanged.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    // The comparator returns a signed number that is negative when a sorts first. Times go through
    // ListSort::compare and UserType is compared by subtraction (1 - 2 = -1). Every other column
    // is compared locale-aware on its shown text, so the validation column sorts by its words.
    ListSort::sortRows(m_rows, order, [&](const TmodelAccount &a, const TmodelAccount &b) {
        if (column == ColLastLoginTime)
            return ListSort::compare(a.LastLoginTime, b.LastLoginTime);
        if (column == ColUserType)
            return a.UserType - b.UserType;
        return QString::localeAwareCompare(cellText(a, column), cellText(b, column));
    });
    emit layoutChanged();
}

// ------------------------------------------------------------------ TEmpManageFrm

TEmpManageFrm::TEmpManageFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("EmpManageFrm"));
    setWindowTitle(QStringLiteral("帐号管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(776, 391);

    lblTitle = new QLabel(QStringLiteral("  帐号明细"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setMinimumHeight(24);
    lblTitle->setStyleSheet(QStringLiteral("QLabel { background: #1f4e9c; color: white; font-weight: bold; }"));

    model = new TEmpAccountModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSortingEnabled(true);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 starts the table unsorted, so OpenQuery keeps the store's order until a header is
    // clicked.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    // One width per column, in Column order.
    const int widths[TEmpAccountModel::ColumnCount] = {60, 80, 66, 111, 150, 77, 108, 60};
    for (int c = 0; c < TEmpAccountModel::ColumnCount; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    DBGrid1->setColumnHidden(TEmpAccountModel::ColUserType, true);

    // Only btncompany is passed false, so it alone skips setTag.
    const auto button = [this](const char *name, const QString &caption, bool tagged) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        if (tagged)
            setTag(b);
        return b;
    };
    BtnModi = button("BtnModi", QStringLiteral("修改"), true);
    BtnDelete = button("BtnDelete", QStringLiteral("删除"), true);
    BtnchangeStatus = button("BtnchangeStatus", QStringLiteral("切换状态"), true);
    btnchangevalidation = button("btnchangevalidation", QStringLiteral("修改验证类型"), true);
    BtnHistory = button("BtnHistory", QStringLiteral("查询记录"), true);
    AddBtn = button("AddBtn", QStringLiteral("新增帐号"), true);
    btnchangepwd = button("btnchangepwd", QStringLiteral("修改密码"), true);
    btncompany = button("btncompany", QStringLiteral("修改公司信息"), false);
    BtnchangeStatus->setEnabled(false);
    btnchangevalidation->setEnabled(false);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    for (QPushButton *b : {BtnModi, BtnDelete, BtnchangeStatus, btnchangevalidation, BtnHistory})
        right->addWidget(b);
    right->addSpacing(16);
    for (QPushButton *b : {AddBtn, btnchangepwd, btncompany})
        right->addWidget(b);
    right->addStretch(1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    body->addWidget(DBGrid1, 1);
    body->addLayout(right);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(lblTitle);
    outer->addLayout(body, 1);

    connect(BtnModi, &QPushButton::clicked, this, &TEmpManageFrm::BtnModiClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TEmpManageFrm::BtnDeleteClick);
    connect(BtnchangeStatus, &QPushButton::clicked, this, &TEmpManageFrm::BtnchangeStatusClick);
    connect(btnchangevalidation, &QPushButton::clicked, this, &TEmpManageFrm::btnchangevalidationClick);
    connect(BtnHistory, &QPushButton::clicked, this, &TEmpManageFrm::BtnHistoryClick);
    connect(AddBtn, &QPushButton::clicked, this, &TEmpManageFrm::AddBtnClick);
    connect(btnchangepwd, &QPushButton::clicked, this, &TEmpManageFrm::btnchangepwdClick);
    // The company window belongs to the main window, which gives the action.
    SetPending(btncompany, true);
    // A double-click runs the same slot as "修改".
    connect(DBGrid1, &QTableView::doubleClicked, this, &TEmpManageFrm::BtnModiClick);

    // At this point no opener is set, so "查询记录" starts disabled.
    updateHistoryButton();
}


int TEmpManageFrm::ShowModal(QDialog *form)
{
    return Windows::runModal(form);
}

TEmpEditFrm *TEmpManageFrm::EmpEditFrm()
{
    // Made once with this window as parent. "修改" and "新增帐号" both reuse it and set EditType and
    // oldaccount before each show.
    if (!m_editor)
        m_editor = new TEmpEditFrm(this);
    return m_editor;
}

void TEmpManageFrm::SetHistoryOpener(HistoryOpener opener)
{
    // The button is rechecked at once, since the opener may arrive after FormShow has run.
    m_historyOpener = std::move(opener);
    updateHistoryButton();
}

void TEmpManageFrm::updateHistoryButton()
{
    // The privilege rule enables the button; without the history window it
    // stays disabled all the same.
    if (!m_historyOpener) {
        BtnHistory->setEnabled(false);
        BtnHistory->setToolTip(NotYetText());
    } else {
        BtnHistory->setToolTip(QString());
        // The rule key is this window's object name followed by the button's, giving
        // "EmpManageFrmBtnHistory".
        BtnHistory->setEnabled(HasRight(objectName() + BtnHistory->objectName()));
    }
}

void TEmpManageFrm::FormShow()
{
    OpenQuery();
    BllOperateLog().AddLog(QStringLiteral("进入帐号管理"), QString(), QString(), 0, 0);
    Checkrule(this);
    // Runs after Checkrule, so a missing opener still leaves the button disabled.
    updateHistoryButton();
}

void TEmpManageFrm::done(int result)
{
    // Drops the fetched accounts on close, so none are held while the window is hidden.
    model->setRows({});
    Tbaseform::done(result);
}

void TEmpManageFrm::OpenQuery()
{
    // The ID is taken before setRows, because the reset clears the current index and the pointer
    // would no longer be valid.
    const TmodelAccount *current = CurrentAccount();
    const int keep = current ? current->UserID : 0;
    const int sortColumn = DBGrid1->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder sortOrder = DBGrid1->horizontalHeader()->sortIndicatorOrder();
    model->setRows(BllEmpManage().GetAccountList());
    // Reapplies the header's sort to the fresh rows.
    if (sortColumn >= 0 && sortColumn < TEmpAccountModel::ColumnCount)
        model->sort(sortColumn, sortOrder);
    // When the kept account is gone, or there was none (ID 0), the first row becomes current. An
    // empty list leaves no current row.
    if (!keep || !SelectAccount(keep)) {
        if (model->rowCount() > 0)
            DBGrid1->setCurrentIndex(model->index(0, TEmpAccountModel::ColUserName));
    }
}

const TmodelAccount *TEmpManageFrm::CurrentAccount() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid() || i.row() >= model->rowCount())
        return nullptr;
    // The pointer refers into the model's list and holds only until the next setRows or sort. The
    // slots below copy the record before anything that reloads.
    return &model->record(i.row());
}

bool TEmpManageFrm::SelectAccount(int userId)
{
    const int row = model->rowOf(userId);
    if (row < 0)
        return false;
    DBGrid1->setCurrentIndex(model->index(row, TEmpAccountModel::ColUserName));
    DBGrid1->selectRow(row);
    return true;
}

void TEmpManageFrm::BtnModiClick()
{
    const TmodelAccount *row = CurrentAccount();
    if (!row)
        return;
    // Disabled accounts can be changed too.
    const std::optional<TmodelAccount> account = BllEmpManage().GetAnyAccount(row->UserID);
    if (!account) {
        OpenQuery();
        return;
    }
    TEmpEditFrm *editor = EmpEditFrm();
    editor->EditType = TEmpEditFrm::ChangeMode;
    editor->oldaccount = *account;
    ShowModal(editor);
    // Reloads whether the dialog was saved or cancelled.
    OpenQuery();
}

void TEmpManageFrm::BtnDeleteClick()
{
    const TmodelAccount *row = CurrentAccount();
    // Administrators' rows are left alone, without a word.
    if (!row || row->UserType == 1)
        return;
    // Copied, because the pointer does not outlive the reload at the end.
    const TmodelAccount account = *row;
    if (!MsgBox::show(MsgBox::Ask, QStringLiteral("提示"), QStringLiteral("请问确定要删除该用户吗？"), this))
        return;
    QString why;
    if (BllEmpManage().DeleteAccount(account.UserID, &why))
        BllOperateLog().AddLog(QStringLiteral("删除用户") + account.UserName, QString(), QString(), 3, 0);
    else if (!why.isEmpty())
        MsgBox::warn(why, this);
    OpenQuery();
}

void TEmpManageFrm::BtnchangeStatusClick()
{
    const TmodelAccount *row = CurrentAccount();
    if (!row)
        return;
    const TmodelAccount account = *row;
    // 2 means disabled; any other status toggles to 2, and 2 toggles to 1.
    const int status = account.AccountStatus == 2 ? 1 : 2;
    const QString word = status == 1 ? QStringLiteral("启用") : QStringLiteral("禁用");
    QString why;
    if (BllEmpManage().SetAccountStatus(account.UserID, status, &why))
        BllOperateLog().AddLog(QStringLiteral("切换用户") + account.UserName + QStringLiteral("状态为") + word,
                               QString(), QString(), 0, 0);
    else if (!why.isEmpty())
        MsgBox::warn(why, this);
    OpenQuery();
}

void TEmpManageFrm::btnchangevalidationClick()
{
    const TmodelAccount *row = CurrentAccount();
    if (!row)
        return;
    const TmodelAccount account = *row;
    // Same toggle: 2 becomes 1, and any other value becomes 2.
    const int type = account.ValidationType == 2 ? 1 : 2;
    QString why;
    if (!BllEmpManage().SetValidationType(account.UserID, type, &why)) {
        if (!why.isEmpty())
            MsgBox::warn(why, this);
    } else
        BllOperateLog().AddLog(QStringLiteral("切换用户:") + account.UserName + QStringLiteral("验证类型为")
                                   + TEmpAccountModel::validationText(type),
                               QString(), QString(), 0, 0);
    OpenQuery();
}

void TEmpManageFrm::BtnHistoryClick()
{
    const TmodelAccount *row = CurrentAccount();
    // Does nothing while no opener is set, even if the button were enabled.
    if (!row || !m_historyOpener)
        return;
    const QString name = row->UserName;
    m_historyOpener(name);
    // This log passes 1 as its last argument, where the other logs in this file pass 0.
    BllOperateLog().AddLog(QStringLiteral("查看用户的查询日志"), QString(),
                           QStringLiteral("查看用户：") + name + QStringLiteral("的查询日志"), 0, 1);
}

void TEmpManageFrm::AddBtnClick()
{
    TEmpEditFrm *editor = EmpEditFrm();
    editor->EditType = TEmpEditFrm::AddMode;
    // Cleared so that the editor starts blank and UserID stays 0 unless a save fills it.
    editor->oldaccount = TmodelAccount();
    const int result = ShowModal(editor);
    OpenQuery();
    // The new row exists only in the reloaded list, so it is selected after OpenQuery.
    if (result == QDialog::Accepted && editor->oldaccount.UserID > 0)
        SelectAccount(editor->oldaccount.UserID);
}

void TEmpManageFrm::btnchangepwdClick()
{
    // The main window's one, when there is one.
    TChangePwdFrm *form = Windows::find<TChangePwdFrm>();
    if (!form) {
        // The fallback window is made once, parented to this one, and reused.
        if (!m_changePwd)
            m_changePwd = new TChangePwdFrm(this);
        form = m_changePwd;
    }
    ShowModal(form);
}

TEmpManageFrm *RegisterEmpManage()
{
    // Made once; the destroyed connection clears the global pointer so that a later call makes a
    // new window.
    if (!EmpManageFrm) {
        EmpManageFrm = new TEmpManageFrm(Windows::parentWidget());
        QObject::connect(EmpManageFrm, &QObject::destroyed, [] { EmpManageFrm = nullptr; });
        Windows::add(EmpManageFrm);
    }
    // Registration with the shell repeats on every call, also when the window already existed. It
    // is skipped when there is no shell.
    if (Windows::Shell *shell = Windows::shell())
        shell->RegisterModalWindow(QStringLiteral("btnempmanage"), EmpManageFrm);
    return EmpManageFrm;
}
