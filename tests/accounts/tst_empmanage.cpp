// Account management windows: the privilege list built from the windows that
// exist, the "采购"/"销售" boxes, changing an account without a new password,
// data privileges read back and used at the next login, deletion, status and
// validation switches, saving as one unit, unique names, and an account made
// here logging in from a second program.
#include "accountfixture.h"
#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "accounts/blluserprivilege.h"
#include "accounts/empeditfrm.h"
#include "accounts/empmanagefrm.h"
#include "ui/windows.h"
#include "shell/mainform.h"
#include "accounts/rulelist.h"
#include "app/apppaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>

using namespace AccountFixture;
using Outcome = TLoginForm::Outcome;

namespace {

const QString kAdminPwd = QStringLiteral("adminpw");
const QString kSaved = QStringLiteral("保存成功");
const QString kFailed = QStringLiteral("保存失败");
const QString kExists = QStringLiteral("帐号已经存在");

// ---- the second program ---------------------------------------------------
// The test executable started again with "--emp-worker": it connects to the
// database named in its environment, logs in like the program does, makes
// the main window and prints the privileges it finds applied.
int empWorker()
{
    QTextStream out(stdout);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(out, dm, home))
        return 2;
    TLoginForm form;
    const Outcome o = form.Login(AccountFixture::typing(TestWorker::value(QStringLiteral("NAME")),
                                                        {TestWorker::value(QStringLiteral("PWD"))}));
    if (o == Outcome::LoggedIn) {
        TMainForm main;
        main.nowtimer->stop();
        // Every button gets something to open, so that only the privileges decide.
        const QStringList names = TMainForm::NavButtonNames() + TMainForm::QuickButtonNames();
        for (const QString &name : names)
            main.SetOpener(name, [] {});
        Tbaseform::Checkrule(&main);
        QStringList enabled;
        for (const QString &name : names) {
            QWidget *b = main.Button(name);
            if (b && b->property("tag").toInt() > 0 && b->isEnabled())
                enabled << name;
        }
        QStringList codes;
        for (const DataRight::Item &d : DataRight::all())
            if (HasDataPrivilege(d.code))
                codes << d.code;
        out << "RIGHTS:" << UserRightList.join(QLatin1Char(',')) << Qt::endl;
        out << "DATA:" << codes.join(QLatin1Char(',')) << Qt::endl;
        out << "ENABLED:" << enabled.join(QLatin1Char(',')) << Qt::endl;
    }
    out << "OUTCOME:" << (o == Outcome::LoggedIn ? "LoggedIn" : "Refused") << Qt::endl;
    return o == Outcome::LoggedIn ? 0 : 3;
}

QStringList sortedKeys(int userId)
{
    QStringList keys;
    for (const TmodelUserPrivilege &r : BllUserPrivilege().GetUserPrivilege(userId))
        keys << r.Itemname;
    keys.sort();
    return keys;
}

QStringList sortedCodes(int userId)
{
    QStringList codes;
    for (const TmodelDataPrivilege &r : BllDataPrivilege().GetDataPrivilege(userId))
        codes << r.DataCode;
    codes.sort();
    return codes;
}

void grant(int userId, const QStringList &keys, const QStringList &codes)
{
    TmodelUserPrivilegeList rights;
    for (const QString &k : keys)
        rights.append({0, userId, k, QString()});
    TmodelDataPrivilegeList data;
    for (const QString &c : codes)
        data.append({0, userId, c});
    QVERIFY(BllUserPrivilege().ReplaceUserPrivilege(userId, rights));
    QVERIFY(BllDataPrivilege().ReplaceDataPrivilege(userId, data));
}

int rowOfText(const TRuleListBox *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == text)
            return row;
    return -1;
}

int accountCount(const QString &name)
{
    TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM UserAccount WHERE UserName = ?"),
                                        QVariantList{name});
    const int n = q->value(0).toInt();
    q->close();
    return n;
}

} // namespace

class TestEmpManage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_main;
    std::unique_ptr<TEmpManageFrm> m_form;
    int m_admin = 0;

    void becomeAdmin()
    {
        ResetLoginState();
        CurrentUserID = m_admin;
        CurrentUserName = QStringLiteral("admin");
        CurrentUserPwd = MD5OfText(kAdminPwd);
        CurrentUserType = 1;
    }

    // A fresh database with the administrator logged in and the account
    // window showing its accounts.
    bool openAsAdmin(const QString &backend)
    {
        m_form->hide();
        if (!openFresh(backend))
            return false;
        m_admin = addAccount(QStringLiteral("admin"), kAdminPwd, 1);
        becomeAdmin();
        m_form->show();
        return m_admin > 0;
    }

    // Clicks the button of the account window; the editor it opens is shown,
    // filled in by fill, and left with whatever fill did. The editor's result.
    int edit(QPushButton *button, const std::function<void(TEmpEditFrm &)> &fill)
    {
        int shown = 0;
        Windows::setModalRunner([&](QDialog &d) {
            ++shown;
            auto &editor = static_cast<TEmpEditFrm &>(d);
            editor.setResult(QDialog::Rejected);
            editor.show();
            fill(editor);
            editor.hide();
            return editor.result();
        });
        button->click();
        Windows::setModalRunner({});
        return shown == 1 ? m_form->EmpEditFrm()->result() : -1;
    }

    static void type(TEmpEditFrm &e, const QString &name, const QString &password)
    {
        e.edtusername->setText(name);
        e.edtpassword->setText(password);
        e.edtconfirmpassword->setText(password);
    }

    static void tick(TEmpEditFrm &e, const QString &text)
    {
        const int row = rowOfText(e.Rulelist, text);
        QVERIFY2(row >= 0, qPrintable(text));
        e.Rulelist->SetChecked(row, true);
    }

    QProcess *startWorker(const QString &name, const QString &password)
    {
        return TestWorker::start(this, QStringLiteral("--emp-worker"),
                                 {{QStringLiteral("NAME"), name}, {QStringLiteral("PWD"), password}});
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        // The program's main window and the account window exist, as they do
        // while the program runs; their buttons are in the privilege list.
        m_main = std::make_unique<TMainForm>();
        m_main->nowtimer->stop();
        m_form = std::make_unique<TEmpManageFrm>();
    }
    void cleanupTestCase()
    {
        m_form.reset();
        m_main.reset();
        TestDb::close();
        m_home.reset();
    }

    // The list holds the tagged buttons and panels with a caption of every
    // window that exists when the editor is shown, and nothing else.
    void rulelistFromLiveWindows()
    {
        if (!openAsAdmin(QStringLiteral("sqlite")))
            return;
        auto later = std::make_unique<Tbaseform>();
        later->setObjectName(QStringLiteral("Stock_lackForm"));
        later->setWindowTitle(QStringLiteral("缺货记录"));
        const auto add = [](QWidget *w, QWidget *parent, const char *name, bool tagged) {
            w->setParent(parent);
            w->setObjectName(QLatin1String(name));
            if (tagged)
                Tbaseform::setTag(w);
        };
        add(new QPushButton(QStringLiteral("删除")), later.get(), "btndelete", true);
        add(new QLabel(QStringLiteral("补货入库")), later.get(), "btnmodify", true);
        add(new QPushButton(QStringLiteral("刷新")), later.get(), "btnrefresh", false);
        add(new QCheckBox(QStringLiteral("只看未补")), later.get(), "chkopen", true);
        add(new QPushButton(QStringLiteral("  ")), later.get(), "btnblank", true);
        auto *inner = new Tbaseform(later.get());
        inner->setObjectName(QStringLiteral("Stock_LackAddForm"));
        inner->setWindowTitle(QStringLiteral("缺货登记"));
        add(new QPushButton(QStringLiteral("保存")), inner, "btnsubmit", true);

        TEmpEditFrm *editor = m_form->EmpEditFrm();
        editor->EditType = TEmpEditFrm::AddMode;
        editor->show();
        QHash<QString, QString> keyOf;
        for (int row = 0; row < editor->Rulelist->count(); ++row)
            keyOf.insert(editor->Rulelist->item(row)->text(), editor->Rulelist->Key(row));
        editor->hide();
        QCOMPARE(keyOf.value(QStringLiteral("缺货记录--删除")), QStringLiteral("Stock_lackFormbtndelete"));
        QCOMPARE(keyOf.value(QStringLiteral("缺货记录--补货入库")), QStringLiteral("Stock_lackFormbtnmodify"));
        QCOMPARE(keyOf.value(QStringLiteral("缺货登记--保存")), QStringLiteral("Stock_LackAddFormbtnsubmit"));
        QCOMPARE(keyOf.value(QStringLiteral("Zelko主控台--库存查询")), QStringLiteral("MainFormbtnstockqry"));
        QCOMPARE(keyOf.value(QStringLiteral("Zelko主控台--新增供应商资料")), QStringLiteral("MainFormbtnaddProvider"));
        QCOMPARE(keyOf.value(QStringLiteral("帐号管理--修改")), QStringLiteral("EmpManageFrmBtnModi"));
        QVERIFY(!keyOf.contains(QStringLiteral("Zelko主控台--更换操作员")));   // not governed
        QVERIFY(!keyOf.contains(QStringLiteral("帐号管理--修改公司信息")));
        QVERIFY(!keyOf.contains(QStringLiteral("缺货记录--刷新")));
        QVERIFY(!keyOf.contains(QStringLiteral("缺货记录--只看未补")));
        const QStringList keys = keyOf.values();
        QVERIFY(!keys.contains(QStringLiteral("Stock_lackFormbtnblank")));
        QVERIFY(!keys.contains(QStringLiteral("Stock_lackFormbtnsubmit")));
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());

        // A window that is gone is gone from the list.
        later.reset();
        editor->show();
        const QStringList texts = editor->Rulelist->Texts();
        editor->hide();
        QVERIFY(!texts.contains(QStringLiteral("缺货记录--删除")));
        QVERIFY(texts.contains(QStringLiteral("Zelko主控台--库存查询")));
    }

    // "采购" and "销售" tick exactly the items with their words and clear them
    // again; other ticks stay as they were.
    void purchaseAndSaleBoxes_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("sample");
        QTest::newRow("采购") << true << QStringList{"采购", "供应商", "缺货记录"}
                            << QStringLiteral("Zelko主控台--缺货记录管理");
        QTest::newRow("销售") << false << QStringList{"客户", "销售", "询报价"}
                            << QStringLiteral("Zelko主控台--询报价查询");
    }
    void purchaseAndSaleBoxes()
    {
        QFETCH(bool, purchase);
        QFETCH(QStringList, words);
        QFETCH(QString, sample);
        if (!openAsAdmin(QStringLiteral("sqlite")))
            return;
        TEmpEditFrm *e = m_form->EmpEditFrm();
        e->EditType = TEmpEditFrm::AddMode;
        e->show();
        QCheckBox *box = purchase ? e->chkbuy : e->chksale;
        const int kept = rowOfText(e->Rulelist, QStringLiteral("Zelko主控台--库存查询"));
        QVERIFY(kept >= 0);
        e->Rulelist->SetChecked(kept, true);
        const auto matches = [&](int row) {
            const QString text = e->Rulelist->item(row)->text();
            return std::any_of(words.begin(), words.end(), [&](const QString &w) { return text.contains(w); });
        };
        QVERIFY(rowOfText(e->Rulelist, sample) >= 0);
        QVERIFY(matches(rowOfText(e->Rulelist, sample)));

        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        for (int row = 0; row < e->Rulelist->count(); ++row)
            QVERIFY2(e->Rulelist->Checked(row) == (matches(row) || row == kept),
                     qPrintable(e->Rulelist->item(row)->text()));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        for (int row = 0; row < e->Rulelist->count(); ++row)
            QVERIFY2(e->Rulelist->Checked(row) == (row == kept), qPrintable(e->Rulelist->item(row)->text()));
        e->hide();
    }

    // Changing an account keeps its stored password unless a new one is
    // typed, and keeps the privileges of windows not made in this run.
    void changeKeepsPassword_data()
    {
        TestDb::addBackendColumn();
    }
    void changeKeepsPassword()
    {
        QFETCH(QString, backend);
        for (const QString &typed : {QString(), QStringLiteral("newpw")}) {
            if (!openAsAdmin(backend))
                return;
            const int bob = addAccount(QStringLiteral("bob"), QStringLiteral("oldpw"));
            grant(bob, {QStringLiteral("MainFormbtnstockqry"), QStringLiteral("LaterFrmbtnlater")},
                  {QStringLiteral("1001")});
            m_form->OpenQuery();
            QVERIFY(m_form->SelectAccount(bob));
            MsgRecorder boxes;
            const int result = edit(m_form->BtnModi, [&](TEmpEditFrm &e) {
                QCOMPARE(e.edtusername->text(), QStringLiteral("bob"));
                QVERIFY(e.edtpassword->text().isEmpty());
                e.edtrealname->setText(QStringLiteral("鲍勃"));
                e.edtpassword->setText(typed);
                e.edtconfirmpassword->setText(typed);
                e.btnsaveClick();
            });
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(boxes.texts(), QStringList{kSaved});
            QCOMPARE(column(bob, QStringLiteral("UserPwd")).toString(),
                     MD5OfText(typed.isEmpty() ? QStringLiteral("oldpw") : typed));
            QCOMPARE(column(bob, QStringLiteral("RealName")).toString(), QStringLiteral("鲍勃"));
            QCOMPARE(sortedKeys(bob), (QStringList{"LaterFrmbtnlater", "MainFormbtnstockqry"}));
            QCOMPARE(sortedCodes(bob), QStringList{"1001"});
        }
    }

    // A data privilege saved with a new account is ticked when the account is
    // edited again, and held after its next login.
    void quoteSupplierRight_data()
    {
        TestDb::addBackendColumn();
    }
    void quoteSupplierRight()
    {
        QFETCH(QString, backend);
        if (!openAsAdmin(backend))
            return;
        MsgRecorder boxes;
        const int added = edit(m_form->AddBtn, [](TEmpEditFrm &e) {
            type(e, QStringLiteral("quoter"), QStringLiteral("pw"));
            e.DataBox(DataRight::SeeQuoteSupplier)->setChecked(true);
            e.btnsaveClick();
        });
        QCOMPARE(added, int(QDialog::Accepted));
        QCOMPARE(boxes.texts(), QStringList{kSaved});
        const TmodelAccount *row = m_form->CurrentAccount();
        QVERIFY(row);
        QCOMPARE(row->UserName, QStringLiteral("quoter"));
        QCOMPARE(row->UserType, 0);

        QStringList ticked;
        edit(m_form->BtnModi, [&](TEmpEditFrm &e) {
            for (QCheckBox *c : e.DataBoxes)
                if (c->isChecked())
                    ticked << c->text();
        });
        QCOMPARE(ticked, QStringList{QStringLiteral("允许查看询报价供应商")});

        {
            MsgRecorder quiet;
            QCOMPARE(login(QStringLiteral("quoter"), QStringLiteral("pw")), Outcome::LoggedIn);
        }
        QVERIFY(HasDataPrivilege(QStringLiteral("4001")));
        QVERIFY(!HasDataPrivilege(QStringLiteral("1001")));
        becomeAdmin();
    }

    // "删除": administrators' rows are left alone without a word; other rows go
    // with their privileges once the question is answered yes.
    void deleteRow_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + " administrator")) << b << 1 << true << false << false;
            QTest::newRow(qPrintable(b + " user, no")) << b << 0 << false << true << false;
            QTest::newRow(qPrintable(b + " user, yes")) << b << 2 << true << true << true;
        }
    }
    void deleteRow()
    {
        QFETCH(QString, backend);
        QFETCH(int, userType);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, deleted);
        if (!openAsAdmin(backend))
            return;
        const int id = addAccount(QStringLiteral("victim"), QStringLiteral("pw"), userType);
        grant(id, {QStringLiteral("MainFormbtnstockqry")}, {QStringLiteral("1001")});
        m_form->OpenQuery();
        QVERIFY(m_form->SelectAccount(id));
        MsgRecorder boxes;
        boxes.answers << answer;
        m_form->BtnDelete->click();
        QCOMPARE(boxes.texts(), asked ? QStringList{QStringLiteral("请问确定要删除该用户吗？")} : QStringList());
        QCOMPARE(BLLAccount().Exists(id), !deleted);
        QCOMPARE(m_form->model->rowOf(id) >= 0, !deleted);
        QCOMPARE(sortedKeys(id).size(), deleted ? 0 : 1);
        QCOMPARE(sortedCodes(id).size(), deleted ? 0 : 1);
    }

    // The account window grants only what its user holds: an ordinary user
    // with "修改" cannot make himself administrator, change the
    // administrator's password, demote, disable or delete the administrator,
    // nor grant privileges he lacks; the last enabled administrator stays;
    // an administrator can do all of it to a second administrator.
    void accountSafety_data() { TestDb::addBackendColumn(); }
    void accountSafety()
    {
        QFETCH(QString, backend);
        if (!openAsAdmin(backend))
            return;
        const int clerk = addAccount(QStringLiteral("clerk"), QStringLiteral("pw"));
        grant(clerk, {QStringLiteral("EmpManageFrmBtnModi"), QStringLiteral("EmpManageFrmBtnchangeStatus"),
                      QStringLiteral("EmpManageFrmBtnDelete"), QStringLiteral("MainFormbtnstockqry")},
              {QStringLiteral("1002")});
        const auto loginClerk = [&] {
            ResetLoginState();
            MsgRecorder boxes;
            QCOMPARE(login(QStringLiteral("clerk"), QStringLiteral("pw")), Outcome::LoggedIn);
            m_form->hide();
            m_form->show();
            m_form->OpenQuery();
        };
        const auto type = [&](int id) { return column(id, QStringLiteral("UserType")).toInt(); };
        const QString adminPwd = column(m_admin, QStringLiteral("UserPwd")).toString();

        loginClerk();
        MsgRecorder boxes;
        // Himself administrator.
        QVERIFY(m_form->SelectAccount(clerk));
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.chkadmin->setChecked(true);
            e.btnsaveClick();
        });
        QCOMPARE(type(clerk), 0);
        QVERIFY(boxes.texts().last().contains(QStringLiteral("只有管理员")));
        // A privilege he does not hold.
        boxes.clear();
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.DataBox(QStringLiteral("1001"))->setChecked(true);
            e.btnsaveClick();
        });
        QCOMPARE(sortedCodes(clerk), QStringList{QStringLiteral("1002")});
        QVERIFY(boxes.texts().last().contains(QStringLiteral("1001")));
        // The administrator's password, and demoting him.
        QVERIFY(m_form->SelectAccount(m_admin));
        boxes.clear();
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.edtpassword->setText(QStringLiteral("hijack"));
            e.edtconfirmpassword->setText(QStringLiteral("hijack"));
            e.btnsaveClick();
        });
        QCOMPARE(column(m_admin, QStringLiteral("UserPwd")).toString(), adminPwd);
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.chkadmin->setChecked(false);
            e.btnsaveClick();
        });
        QCOMPARE(type(m_admin), 1);
        // Disabling and deleting him.
        boxes.clear();
        m_form->BtnchangeStatus->click();
        QCOMPARE(column(m_admin, QStringLiteral("AccountStatus")).toInt(), 1);
        QVERIFY(boxes.texts().last().contains(QStringLiteral("只有管理员")));
        m_form->BtnDelete->click();
        QVERIFY(BLLAccount().Exists(m_admin));

        // The last enabled administrator cannot be disabled or demoted, even by himself.
        becomeAdmin();
        m_form->OpenQuery();
        QVERIFY(m_form->SelectAccount(m_admin));
        boxes.clear();
        m_form->BtnchangeStatus->click();
        QCOMPARE(column(m_admin, QStringLiteral("AccountStatus")).toInt(), 1);
        QVERIFY(boxes.texts().last().contains(QStringLiteral("最后一个")));
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.chkadmin->setChecked(false);
            e.btnsaveClick();
        });
        QCOMPARE(type(m_admin), 1);

        // A second administrator: the first changes his password, disables,
        // demotes and deletes him.
        const int second = addAccount(QStringLiteral("boss2"), QStringLiteral("pw2"), 1);
        m_form->OpenQuery();
        QVERIFY(m_form->SelectAccount(second));
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.edtpassword->setText(QStringLiteral("new2"));
            e.edtconfirmpassword->setText(QStringLiteral("new2"));
            e.btnsaveClick();
        });
        QCOMPARE(column(second, QStringLiteral("UserPwd")).toString(), MD5OfText(QStringLiteral("new2")));
        m_form->BtnchangeStatus->click();
        QCOMPARE(column(second, QStringLiteral("AccountStatus")).toInt(), 2);
        edit(m_form->BtnModi, [](TEmpEditFrm &e) {
            e.chkadmin->setChecked(false);
            e.btnsaveClick();
        });
        QVERIFY(type(second) != 1);
        boxes.answers << true;
        m_form->BtnDelete->click();
        QVERIFY(!BLLAccount().Exists(second));
        // The database itself refuses deleting an administrator's row.
        QVERIFY(DataModule1->DBOperate->ExecQuiet(QStringLiteral("DELETE FROM UserAccount WHERE UserID = ?"),
                                                  {m_admin})
                <= 0);
        QVERIFY(BLLAccount().Exists(m_admin));
    }

    // A password is stored as typed, blanks included, as the login compares it.
    void passwordKeepsBlanks_data() { TestDb::addBackendColumn(); }
    void passwordKeepsBlanks()
    {
        QFETCH(QString, backend);
        if (!openAsAdmin(backend))
            return;
        MsgRecorder boxes;
        edit(m_form->AddBtn, [](TEmpEditFrm &e) {
            e.edtusername->setText(QStringLiteral("blank"));
            e.edtpassword->setText(QStringLiteral(" pw "));
            e.edtconfirmpassword->setText(QStringLiteral(" pw "));
            e.btnsaveClick();
        });
        {
            MsgRecorder quiet;
            QCOMPARE(login(QStringLiteral("blank"), QStringLiteral(" pw ")), Outcome::LoggedIn);
        }
        becomeAdmin();
    }

    // "切换状态" disables an account, which then cannot log in, and enables it
    // again; "修改验证类型" binds it to its computer. The grid shows both.
    void switches_data()
    {
        TestDb::addBackendColumn();
    }
    void switches()
    {
        QFETCH(QString, backend);
        if (!openAsAdmin(backend))
            return;
        const int id = addAccount(QStringLiteral("carl"), QStringLiteral("pw"));
        m_form->OpenQuery();
        QVERIFY(m_form->SelectAccount(id));
        QVERIFY(m_form->BtnchangeStatus->isEnabled());
        const auto cell = [&](int column, int role) {
            return m_form->model->data(m_form->model->index(m_form->model->rowOf(id), column), role);
        };

        m_form->BtnchangeStatus->click();
        QCOMPARE(column(id, QStringLiteral("AccountStatus")).toInt(), 2);
        QCOMPARE(cell(TEmpAccountModel::ColUserName, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(BllOperateLog().GetLogs(m_admin).last().OperateName, QStringLiteral("切换用户carl状态为禁用"));
        {
            MsgRecorder boxes;
            QVERIFY(login(QStringLiteral("carl"), QStringLiteral("pw")) != Outcome::LoggedIn);
        }
        becomeAdmin();
        QVERIFY(m_form->SelectAccount(id));
        m_form->BtnchangeStatus->click();
        QCOMPARE(column(id, QStringLiteral("AccountStatus")).toInt(), 1);
        QCOMPARE(cell(TEmpAccountModel::ColUserName, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        {
            MsgRecorder boxes;
            QCOMPARE(login(QStringLiteral("carl"), QStringLiteral("pw")), Outcome::LoggedIn);
        }
        becomeAdmin();
        m_form->OpenQuery();

        QCOMPARE(cell(TEmpAccountModel::ColValidationType, Qt::DisplayRole).toString(), QStringLiteral("普通验证"));
        m_form->btnchangevalidation->click();
        QCOMPARE(column(id, QStringLiteral("ValidationType")).toInt(), 2);
        QCOMPARE(cell(TEmpAccountModel::ColValidationType, Qt::DisplayRole).toString(), QStringLiteral("绑定电脑"));
        QCOMPARE(cell(TEmpAccountModel::ColValidationType, Qt::BackgroundRole).value<QColor>(), QColor(255, 202, 202));
        QCOMPARE(BllOperateLog().GetLogs(m_admin).last().OperateName, QStringLiteral("切换用户:carl验证类型为绑定电脑"));
    }

    // The account and both kinds of privileges are stored together or not at
    // all; a name any other account has, enabled or not, is refused.
    void saveIsOneUnit_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("storageFails");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + " add, store fails")) << b << true << true << QStringLiteral("dave") << kFailed;
            QTest::newRow(qPrintable(b + " change, store fails")) << b << false << true << QStringLiteral("erin2") << kFailed;
            QTest::newRow(qPrintable(b + " add, name of a disabled account"))
                << b << true << false << QStringLiteral("FRANK") << kExists;
            QTest::newRow(qPrintable(b + " change to a taken name")) << b << false << false << QStringLiteral("frank") << kExists;
        }
    }
    void saveIsOneUnit()
    {
        QFETCH(QString, backend);
        QFETCH(bool, adding);
        QFETCH(bool, storageFails);
        QFETCH(QString, name);
        QFETCH(QString, message);
        if (!openAsAdmin(backend))
            return;
        const int frank = addAccount(QStringLiteral("frank"), QStringLiteral("pw"), 0, 2);
        const int erin = addAccount(QStringLiteral("erin"), QStringLiteral("pw"));
        grant(erin, {QStringLiteral("MainFormbtnstockqry")}, {QStringLiteral("1001")});
        if (storageFails)
            QVERIFY(pool()->ExecAnSql(QStringLiteral("ALTER TABLE DataPrivilege RENAME TO DataPrivilegeGone")) >= 0);
        m_form->OpenQuery();
        if (!adding)
            QVERIFY(m_form->SelectAccount(erin));

        MsgRecorder boxes;
        const int result = edit(adding ? m_form->AddBtn : m_form->BtnModi, [&](TEmpEditFrm &e) {
            type(e, name, adding ? QStringLiteral("pw") : QString());
            tick(e, QStringLiteral("Zelko主控台--库存导入导出"));
            e.DataBox(QStringLiteral("1002"))->setChecked(true);
            e.btnsaveClick();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(boxes.texts().contains(message));
        QVERIFY(!boxes.texts().contains(kSaved));
        if (storageFails)
            QVERIFY(pool()->ExecAnSql(QStringLiteral("ALTER TABLE DataPrivilegeGone RENAME TO DataPrivilege")) >= 0);
        QCOMPARE(accountCount(QStringLiteral("frank")), 1);
        QCOMPARE(column(frank, QStringLiteral("AccountStatus")).toInt(), 2);
        QCOMPARE(column(erin, QStringLiteral("UserName")).toString(), QStringLiteral("erin"));
        QCOMPARE(sortedKeys(erin), QStringList{"MainFormbtnstockqry"});
        QCOMPARE(sortedCodes(erin), QStringList{"1001"});
        QCOMPARE(accountCount(name), name == QLatin1String("FRANK") || name == QLatin1String("frank") ? 1 : 0);
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM UserPrivilege"), QVariantList());
        QCOMPARE(q->value(0).toInt(), 1);
        q->close();
    }

    // The main window's "帐号管理" opens the window modally for those who may
    // use it and refuses the others with its message.
    void openedFromMainWindow()
    {
        if (!openAsAdmin(QStringLiteral("sqlite")))
            return;
        const int clerk = addAccount(QStringLiteral("clerk"), QStringLiteral("pw"));
        TEmpManageFrm *registered = RegisterEmpManage();
        QVERIFY(registered);
        QCOMPARE(RegisterEmpManage(), registered);
        QStringList shown;
        Windows::setModalRunner([&](QDialog &d) {
            shown << d.objectName();
            return int(QDialog::Rejected);
        });
        MsgRecorder boxes;
        m_main->NavClick(QStringLiteral("btnempmanage"));
        QCOMPARE(shown, QStringList{QStringLiteral("EmpManageFrm")});

        ResetLoginState();
        CurrentUserID = clerk;
        CurrentUserName = QStringLiteral("clerk");
        m_main->NavClick(QStringLiteral("btnempmanage"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("嘿嘿，你做的非法操作已经被记录了！")});
        UserRightList << QStringLiteral("MainFormbtnempmanage");
        m_main->NavClick(QStringLiteral("btnempmanage"));
        QCOMPARE(shown.size(), 2);
        Windows::setModalRunner({});
        becomeAdmin();
    }

    // An account made here with only "库存查询" and "查看进价" logs in from a
    // second program and finds exactly those privileges applied.
    void createdAccountLogsInElsewhere_data()
    {
        TestDb::addBackendColumn();
    }
    void createdAccountLogsInElsewhere()
    {
        QFETCH(QString, backend);
        if (!openAsAdmin(backend))
            return;
        MsgRecorder boxes;
        const int result = edit(m_form->AddBtn, [](TEmpEditFrm &e) {
            type(e, QStringLiteral("stockman"), QStringLiteral("s3cret"));
            tick(e, QStringLiteral("Zelko主控台--库存查询"));
            e.DataBox(QStringLiteral("1001"))->setChecked(true);
            e.btnsaveClick();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(boxes.texts(), QStringList{kSaved});
        QCOMPARE(BllOperateLog().GetLogs(m_admin).last().OperateName, QStringLiteral("添加帐号stockman"));

        QProcess *worker = startWorker(QStringLiteral("stockman"), QStringLiteral("s3cret"));
        QVERIFY(worker->waitForFinished(60000));
        const QString out = QString::fromUtf8(worker->readAllStandardOutput());
        QCOMPARE(worker->exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("OUTCOME:LoggedIn")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("RIGHTS:MainFormbtnstockqry\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("DATA:1001\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("ENABLED:btnstockqry\n")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("BOX:")), qPrintable(out));
        delete worker;
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--emp-worker")
        return empWorker();
    TestEmpManage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_empmanage.moc"
