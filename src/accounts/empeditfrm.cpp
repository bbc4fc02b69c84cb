/*
 * Builds and runs the account editor dialog. The constructor lays out the basic-data fields, the
 * four role boxes, the rule list and one box per data privilege code. FormShow resets all of them
 * and, in change mode, loads the stored account and its privileges. btnsaveClick validates the
 * input, assembles the account and both privilege lists, and hands them to BllEmpManage in one
 * SaveAccount call. Stored privileges the list cannot show are held in m_hiddenKeys and
 * m_hiddenCodes and written back unchanged, and the snapshot taken at the end of FormShow is what
 * HasUnsavedChanges compares against.
 */
#include "empeditfrm.h"

#include "ui/msgbox.h"
#include "app/utils.h"
#include "bllempmanage.h"
#include "blldataprivilege.h"
#include "blloperatelog.h"
#include "blluserprivilege.h"
#include "rulelist.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("提示");
}

TEmpEditFrm::TEmpEditFrm(QWidget *parent)
    : Tbaseform(parent)
{
    setObjectName(QStringLiteral("EmpEditFrm"));
    setWindowTitle(QStringLiteral("帐号信息编辑"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(674, 575);

    // ---- basic data
    GroupBox1 = new QGroupBox(QStringLiteral("帐号基本资料"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Every line edit is a child of GroupBox1 and takes at most 50 characters.
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(50);
        return e;
    };
    edtusername = edit("edtusername");
    edtpassword = edit("edtpassword");
    edtconfirmpassword = edit("edtconfirmpassword");
    edtrealname = edit("edtrealname");
    edttel = edit("edttel");
    edtpassword->setEchoMode(QLineEdit::Password);
    edtconfirmpassword->setEchoMode(QLineEdit::Password);
    // Each field uses two grid cells: its right-aligned label at the given column and the edit at
    // column + 1. Columns 1 and 3 therefore hold the edits and get the stretch below.
    const auto place = [this, grid](const QString &caption, QLineEdit *e, int row, int column) {
        auto *l = new QLabel(caption, GroupBox1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(e);
        grid->addWidget(l, row, column);
        grid->addWidget(e, row, column + 1);
    };
    place(QStringLiteral("帐号"), edtusername, 0, 0);
    place(QStringLiteral("密码"), edtpassword, 1, 0);
    place(QStringLiteral("确认密码"), edtconfirmpassword, 2, 0);
    place(QStringLiteral("姓名"), edtrealname, 0, 2);
    place(QStringLiteral("电话"), edttel, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    const auto box = [this](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, GroupBox1);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkadmin = box("chkadmin", QStringLiteral("管理员"));
    chkother = box("chkother", QStringLiteral("允许操作其他用户的询报价"));
    chkbuy = box("chkbuy", QStringLiteral("采购"));
    chksale = box("chksale", QStringLiteral("销售"));
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(18);
    for (QCheckBox *c : {chkadmin, chkother, chkbuy, chksale})
        boxes->addWidget(c);
    boxes->addStretch(1);
    // The role boxes span all four grid columns on row 3, under the fields.
    grid->addLayout(boxes, 3, 0, 1, 4);

    // ---- privileges
    GroupBox2 = new QGroupBox(QStringLiteral("设置权限"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Rulelist = new TRuleListBox(GroupBox2);
    Rulelist->setObjectName(QStringLiteral("Rulelist"));
    GroupBox3 = new QGroupBox(QStringLiteral("数据权限"), GroupBox2);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *dataGrid = new QGridLayout(GroupBox3);
    dataGrid->setVerticalSpacing(4);
    int i = 0;
    // Data boxes fill four per row: item i goes to row i / 4, column i % 4, so the sixth item (i =
    // 5) lands at row 1, column 1. DataBox and btnsaveClick read back the code stored in the
    // datacode property.
    for (const DataRight::Item &d : DataRight::all()) {
        auto *c = new QCheckBox(d.caption, GroupBox3);
        c->setObjectName(QStringLiteral("chkdata") + d.code);
        c->setProperty("datacode", d.code);
        DataBoxes.append(c);
        dataGrid->addWidget(c, i / 4, i % 4);
        ++i;
    }
    auto *rights = new QVBoxLayout(GroupBox2);
    rights->addWidget(Rulelist, 1);
    rights->addWidget(GroupBox3);

    // ---- buttons
    btnsave = new QPushButton(QStringLiteral("保存"), this);
    btnsave->setObjectName(QStringLiteral("btnsave"));
    btnclose = new QPushButton(QStringLiteral("关闭"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    for (QPushButton *b : {btnsave, btnclose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnsave);
    buttons->addWidget(btnclose);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(GroupBox1);
    outer->addWidget(GroupBox2, 1);
    outer->addLayout(buttons);

    // chkother shares chkadmin's slot, and that slot acts only while chkadmin is ticked. Ticking
    // chkadmin ticks chkother. chkother's toggle then re-enters the slot, which sets the same
    // state again and emits nothing further.
    connect(chkadmin, &QCheckBox::toggled, this, &TEmpEditFrm::chkadminClick);
    connect(chkother, &QCheckBox::toggled, this, &TEmpEditFrm::chkadminClick);
    connect(chkbuy, &QCheckBox::toggled, this, &TEmpEditFrm::chkbuyClick);
    connect(chksale, &QCheckBox::toggled, this, &TEmpEditFrm::chksaleClick);
    connect(btnsave, &QPushButton::clicked, this, &TEmpEditFrm::btnsaveClick);
    connect(btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox *TEmpEditFrm::DataBox(const QString &code) const
{
    // This is a linear search. It returns the first box whose code matches exactly.
    for (QCheckBox *c : DataBoxes)
        if (c->property("datacode").toString() == code)
            return c;
    return nullptr;
}

void TEmpEditFrm::BuildRulelist()
{
    Rulelist->SetItems(RuleList::Collect());
}

int TEmpEditFrm::CheckedUserType() const
{
    // Administrator wins: both boxes ticked gives 1, only chkother ticked gives 2, and neither
    // gives 0.
    return chkadmin->isChecked() ? 1 : chkother->isChecked() ? 2 : 0;
}

void TEmpEditFrm::FormShow()
{
    // The list is rebuilt on every show, so rules of windows made since the last show appear in
    // it.
    BuildRulelist();
    for (QLineEdit *e : {edtusername, edtpassword, edtconfirmpassword, edtrealname, edttel})
        e->clear();
    // Signals are blocked while clearing, so the role slots do not run against the freshly built
    // list.
    for (QCheckBox *c : {chkadmin, chkother, chkbuy, chksale}) {
        const QSignalBlocker quiet(c);
        c->setChecked(false);
    }
    for (QCheckBox *c : DataBoxes)
        c->setChecked(false);
    m_hiddenKeys.clear();
    m_hiddenCodes.clear();

    // The role boxes are set here with their signals live. UserType 1 ticks chkother and then
    // chkadmin, whose slot ticks every list item before the stored privileges are applied.
    // UserType 2 ticks only chkother. chkbuy and chksale are never set from stored data.
    if (EditType == ChangeMode) {
        chkother->setChecked(oldaccount.UserType > 0);
        chkadmin->setChecked(oldaccount.UserType == 1);
        // Each stored key is matched to a list row. A key with no row is remembered once, compared
        // without case, so that saving keeps it.
        for (const TmodelUserPrivilege &r : BllUserPrivilege().GetUserPrivilege(oldaccount.UserID)) {
            const int row = Rulelist->RowOfKey(r.Itemname);
            if (row >= 0)
                Rulelist->SetChecked(row, true);
            else if (!m_hiddenKeys.contains(r.Itemname, Qt::CaseInsensitive))
                m_hiddenKeys << r.Itemname;
        }
        // Data codes are handled the same way, but compared exactly.
        for (const TmodelDataPrivilege &r : BllDataPrivilege().GetDataPrivilege(oldaccount.UserID)) {
            if (QCheckBox *c = DataBox(r.DataCode))
                c->setChecked(true);
            else if (!m_hiddenCodes.contains(r.DataCode))
                m_hiddenCodes << r.DataCode;
        }
        edtusername->setText(oldaccount.UserName);
        edtrealname->setText(oldaccount.RealName);
        edttel->setText(oldaccount.Tel);
    }
    Checkrule(this);
    // Only an administrator makes or unmakes administrators (the store checks it too).
    chkadmin->setEnabled(CurrentUserType == 1);
    edtusername->setFocus();
    // Taken after every step above, so the loaded state counts as unchanged.
    m_shown = snapshot();
}

QString TEmpEditFrm::snapshot() const
{
    QStringList parts;
    for (const QLineEdit *e : {edtusername, edtpassword, edtconfirmpassword, edtrealname, edttel})
        parts << e->text();
    for (const QCheckBox *c : {chkadmin, chkother, chkbuy, chksale})
        parts << QString::number(c->isChecked());
    for (const QCheckBox *c : DataBoxes)
        parts << QString::number(c->isChecked());
    parts << Rulelist->CheckedKeys();
    // The parts are joined in a fixed order, so any edited text, tick or list change gives a
    // different text. The separator is U+001F.
    return parts.join(QChar(0x1f));
}

bool TEmpEditFrm::HasUnsavedChanges() const
{
    return snapshot() != m_shown;
}

void TEmpEditFrm::chkadminClick()
{
    // Unticking does nothing: the items and chkother keep their state.
    if (!chkadmin->isChecked())
        return;
    Rulelist->SetAllChecked(true);
    chkother->setChecked(true);
}

void TEmpEditFrm::chkbuyClick()
{
    // Both ticking and unticking apply to the matching items. Unticking chkbuy therefore also
    // clears matching items that the administrator tick had set.
    Rulelist->SetCheckedWhereTextHas(RuleList::PurchaseWords(), chkbuy->isChecked());
}

void TEmpEditFrm::chksaleClick()
{
    Rulelist->SetCheckedWhereTextHas(RuleList::SaleWords(), chksale->isChecked());
}

bool TEmpEditFrm::btnsaveClick()
{
    const QString name = edtusername->text().trimmed();
    if (name.isEmpty()) {
        MsgBox::show(MsgBox::Info, kHint, QStringLiteral("请输入帐号"), this);
        edtusername->setFocus();
        return false;
    }
    // The password as typed: the login does not trim it either.
    const QString password = edtpassword->text();
    // The mismatch is tested before emptiness. In change mode, two empty fields pass and keep the
    // stored password.
    if (password != edtconfirmpassword->text()) {
        MsgBox::show(MsgBox::Info, kHint, QStringLiteral("两次密码必须相同"), this);
        return false;
    }
    const bool adding = EditType != ChangeMode;
    // Only a new account must have a password.
    if (adding && password.isEmpty()) {
        MsgBox::show(MsgBox::Info, kHint, QStringLiteral("请输入密码"), this);
        edtpassword->setFocus();
        return false;
    }
    // One name, one account: disabled accounts count too, and so does a
    // changed account taking another one's name.
    const BllEmpManage store;
    // Passing the changed account's own ID keeps its unchanged name from counting as taken; adding
    // passes 0.
    if (store.NameTaken(name, adding ? 0 : oldaccount.UserID)) {
        MsgBox::warn(QStringLiteral("帐号已经存在"), this);
        edtusername->setFocus();
        return false;
    }

    TmodelAccount account;
    // A new account gets the current time and AccountStatus 1, the value the manage window's
    // toggle writes when enabling. A changed account keeps every stored field not edited here.
    if (adding) {
        account.CreateTime = QDateTime::currentDateTime();
        account.OnlineStatus = 0;
        account.AccountStatus = 1;
    } else {
        account = oldaccount;
    }
    account.UserName = name;
    account.RealName = edtrealname->text().trimmed();
    account.Tel = edttel->text().trimmed();
    account.UserType = CheckedUserType();
    // An empty password leaves UserPwd as loaded, and the false flag passed to SaveAccount below
    // reflects that.
    if (!password.isEmpty())
        account.UserPwd = MD5OfText(password);

    TmodelUserPrivilegeList rights;
    // Hidden keys are appended unless the list already holds them, compared without case.
    QStringList keys = Rulelist->CheckedKeys();
    for (const QString &key : m_hiddenKeys)
        if (!keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    for (const QString &key : keys) {
        TmodelUserPrivilege r;
        r.Itemname = key;
        rights.append(r);
    }
    TmodelDataPrivilegeList dataRights;
    for (QCheckBox *c : DataBoxes)
        if (c->isChecked()) {
            TmodelDataPrivilege r;
            r.DataCode = c->property("datacode").toString();
            dataRights.append(r);
        }
    // Hidden codes have no box, so they cannot already be among the ticked codes above.
    for (const QString &code : m_hiddenCodes) {
        TmodelDataPrivilege r;
        r.DataCode = code;
        dataRights.append(r);
    }

    QString why;
    if (!store.SaveAccount(account, !password.isEmpty(), rights, dataRights, &why)) {
        MsgBox::show(MsgBox::Error, QStringLiteral("警告"),
                     why.isEmpty() ? QStringLiteral("保存失败") : QStringLiteral("保存失败：") + why, this);
        return false;
    }
    MsgBox::show(MsgBox::Info, kHint, QStringLiteral("保存成功"), this);
    // The log is written only after a successful save. Its fourth argument is 1 for adding and 2
    // for changing.
    if (adding)
        BllOperateLog().AddLog(QStringLiteral("添加帐号") + name, QString(), QString(), 1, 0);
    else
        BllOperateLog().AddLog(QStringLiteral("修改帐号") + name, QString(), QString(), 2, 0);
    // oldaccount takes the saved values so the opener can read them after the dialog closes.
    // AddBtnClick selects the new row only when its UserID is above 0.
    oldaccount = account;
    accept();
    return true;
}
