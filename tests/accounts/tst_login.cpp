// Accounts and login: the login procedure with its three tries, the checks
// behind it, what a login records, the heartbeat that refuses a second login
// of an account in use (also between two real processes), password changes
// and the administrator of a new database.
#include "accountfixture.h"
#include "accounts/blldataprivilege.h"
#include "accounts/blloperatelog.h"
#include "accounts/blluserprivilege.h"
#include "accounts/changepwdfrm.h"
#include "accounts/heartbeat.h"
#include "accounts/initadminfrm.h"
#include "app/apppaths.h"
#include "ui/msgbox.h"
#include "ui/startup.h"
#include "shell/bllcompany.h"
#include "shell/firstadmin.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace AccountFixture;
using Outcome = TLoginForm::Outcome;

namespace {

const QString kRetry = QStringLiteral("密码错误，请重试");
const QString kThreeTimes = QStringLiteral("您已经失败3次，程序将终止");

// How the attempts test sets up the account: Plain passes 0 as the fifth addAccount argument and
// this machine's address; the two other kinds pass 2, with an address that differs from
// GetMacAddress() for BoundElsewhere and equals it for BoundHere.
enum AccountKind { Plain, BoundElsewhere, BoundHere };

// ---- the second program of the duplicate-login test -------------------------
// The test executable started again with "--login-worker": it connects to the
// database named in its environment, logs in like the program does and tells
// what happened on standard output. With ZELKO_WORKER_STOPFILE it stays
// logged in (heartbeat running) until that file exists.
int loginWorker()
{
    // Results go to standard output so the parent test can search them for the "OUTCOME:" line
    // and, as twoProcesses does, for "BOX:" lines.
    QTextStream out(stdout);
    // Home directory handed to TestWorker::connect; QTemporaryDir removes it when loginWorker
    // returns.
    QTemporaryDir home;
    TDataModule1 dm;
    // Exit code 2 marks a failed connection, apart from 3 for a login that did not happen and 0
    // for a login.
    if (!TestWorker::connect(out, dm, home))
        return 2;
    // Both limits come from values set by startWorker, so the parent can run the workers with
    // limits far shorter than the program's.
    TLoginForm::SetDuplicateSeconds(TestWorker::value(QStringLiteral("DUPLICATE")).toInt());
    TLoginHeartbeat::SetIntervalMs(TestWorker::value(QStringLiteral("HEARTBEAT")).toInt());
    TLoginForm form;
    // typing builds the dialog runner that picks the name and types the one password.
    const Outcome o = form.Login(AccountFixture::typing(TestWorker::value(QStringLiteral("NAME")),
                                                        {TestWorker::value(QStringLiteral("PWD"))}));
    // Any outcome other than LoggedIn or EndProgram prints "Kept"; the parent only looks for the
    // first two.
    out << "OUTCOME:" << (o == Outcome::LoggedIn ? "LoggedIn" : o == Outcome::EndProgram ? "EndProgram" : "Kept")
        << Qt::endl;
    const QString stopFile = TestWorker::value(QStringLiteral("STOPFILE"));
    // Only a logged-in worker that was given a stop file stays alive; workers started with an
    // empty stop file exit right after printing their outcome.
    if (o == Outcome::LoggedIn && !stopFile.isEmpty()) {
        // While the event loop runs, this heartbeat keeps the account's last login time fresh in
        // the database, which is what makes a second worker's login count as a duplicate.
        TLoginHeartbeat heartbeat;
        heartbeat.Start();
        QTimer poll;
        // The file is checked every 50 ms; once the parent creates it, the event loop ends and the
        // worker returns 0.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QFile::exists(stopFile))
                QCoreApplication::quit();
        });
        poll.start(50);
        QCoreApplication::exec();
    }
    // twoProcesses expects 3 from the refused worker and 0 from the first one.
    return o == Outcome::LoggedIn ? 0 : 3;
}

} // namespace

// Every test opens a fresh database, most of them once per backend listed by TestDb, and init
// resets the login state before each one.
class TestLogin : public QObject
{
    Q_OBJECT

    QProcess *startWorker(const QString &name, const QString &password, const QString &stopFile,
                          int duplicateSeconds, int heartbeatMs)
    {
        // The five named values are read back in loginWorker through TestWorker::value with the
        // same keys; an empty stop file means the worker exits after its outcome.
        return TestWorker::start(this, QStringLiteral("--login-worker"),
                                 {{QStringLiteral("NAME"), name},
                                  {QStringLiteral("PWD"), password},
                                  {QStringLiteral("DUPLICATE"), QString::number(duplicateSeconds)},
                                  {QStringLiteral("HEARTBEAT"), QString::number(heartbeatMs)},
                                  {QStringLiteral("STOPFILE"), stopFile}});
    }

    // Everything the worker printed until the line starting with "OUTCOME:" (or its end).
    static QString outputUntilOutcome(QProcess *proc)
    {
        QString all;
        // At most 600 waits of 100 ms, about a minute, ending early once "OUTCOME:" has arrived.
        for (int i = 0; i < 600 && !all.contains(QStringLiteral("OUTCOME:")); ++i) {
            // A wait that times out while the process still runs simply loops again; only a
            // timeout after the process has ended stops the loop.
            if (!proc->waitForReadyRead(100) && proc->state() == QProcess::NotRunning)
                break;
            all += QString::fromUtf8(proc->readAll());
        }
        // A final readAll picks up anything that arrived after the last wait, such as the rest of
        // the outcome line.
        return all + QString::fromUtf8(proc->readAll());
    }

private slots:
    void init()
    {
        // Each test starts logged out, and the duplicate limit returns to the program's 10 seconds
        // in case a test changed it.
        ResetLoginState();
        TLoginForm::SetDuplicateSeconds(10);
    }
    void cleanupTestCase() { TestDb::close(); }

    void attempts_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("boxes");
        // Every row is made once per backend. "PW" shows that the case of the password counts, and
        // "pw " with a trailing space shows that a typed password is not trimmed. An empty list
        // means the dialog is cancelled. With BoundElsewhere, even the right password fails three
        // times.
        for (const QString &b : TestDb::backends()) {
            // Returns a pointer to the new row so each line below can dereference it and stream
            // the columns in.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name))); };
            *row("right") << b << int(Plain) << QStringList{"pw"} << int(Outcome::LoggedIn) << QStringList();
            *row("wrong twice then right") << b << int(Plain) << QStringList{"x", "PW", "pw"}
                                           << int(Outcome::LoggedIn) << QStringList{kRetry, kRetry};
            *row("three wrong") << b << int(Plain) << QStringList{"x", "y", "pw "} << int(Outcome::EndProgram)
                                << QStringList{kRetry, kRetry, kThreeTimes};
            *row("cancelled") << b << int(Plain) << QStringList() << int(Outcome::EndProgram) << QStringList();
            *row("bound elsewhere") << b << int(BoundElsewhere) << QStringList{"pw", "pw", "pw"}
                                    << int(Outcome::EndProgram) << QStringList{kRetry, kRetry, kThreeTimes};
            *row("bound here") << b << int(BoundHere) << QStringList{"pw"} << int(Outcome::LoggedIn) << QStringList();
        }
    }
    void attempts()
    {
        QFETCH(QString, backend);
        QFETCH(int, kind);
        QFETCH(QStringList, passwords);
        QFETCH(int, outcome);
        QFETCH(QStringList, boxes);
        // When openFresh fails, the row ends here without checking anything.
        if (!openFresh(backend))
            return;
        // The next line makes sure this address differs from the machine's own.
        const QString elsewhere = QStringLiteral("0123456789AB");
        QVERIFY(GetMacAddress() != elsewhere);
        // A second account, so the login dialog offers more than one name.
        addAccount(QStringLiteral("zhang"), QStringLiteral("other"));
        // Only the fifth and sixth arguments depend on the kind; the returned id is what the login
        // must record as CurrentUserID.
        const int id = addAccount(QStringLiteral("李四"), QStringLiteral("pw"), 0, 1, kind == Plain ? 0 : 2,
                                  kind == BoundElsewhere ? elsewhere : GetMacAddress());
        // Collects every message box shown from here on, with its kind, caption and text.
        MsgRecorder recorder;
        TLoginForm form;
        // The outcome is compared as an int because the data column holds ints.
        QCOMPARE(int(form.Login(typing(QStringLiteral("李四"), passwords))), outcome);
        QCOMPARE(recorder.texts(), boxes);
        // Every box in these rows is a warning, the final three-times box included.
        QCOMPARE(recorder.count(MsgBox::Warn), boxes.size());
        const bool in = outcome == int(Outcome::LoggedIn);
        // A failed or cancelled login leaves the id 0, the name empty and LoginTimes at 0; a login
        // sets LoginTimes to 1.
        QCOMPARE(CurrentUserID, in ? id : 0);
        QCOMPARE(CurrentUserName, in ? QStringLiteral("李四") : QString());
        QCOMPARE(column(id, QStringLiteral("LoginTimes")).toInt(), in ? 1 : 0);
    }

    void disabledAccount_data() { TestDb::addBackendColumn(); }
    void disabledAccount()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        addAccount(QStringLiteral("on"), QStringLiteral("pw"));
        // Differs from "on" only in the third and fourth arguments; the checks below show that
        // such an account is left out of the name list, refused by CheckLogin and not returned by
        // GetAccount.
        const int off = addAccount(QStringLiteral("off"), QStringLiteral("pw"), 1, 2);
        MsgRecorder recorder;
        QCOMPARE(BLLAccount().GetUserNameList(), QStringList{QStringLiteral("on")});
        QStringList listed;
        TLoginForm form;
        // The runner only reads the items of the name box and cancels, so no login takes place.
        form.Login([&](TLoginForm &f) {
            for (int i = 0; i < f.Uname_box->count(); ++i)
                listed << f.Uname_box->itemText(i);
            return int(QDialog::Rejected);
        });
        QCOMPARE(listed, QStringList{QStringLiteral("on")});
        QVERIFY(!BLLAccount().CheckLogin(QStringLiteral("off"), MD5OfText(QStringLiteral("pw"))));
        QVERIFY(!BLLAccount().GetAccount(off));
        QCOMPARE(column(off, QStringLiteral("LoginTimes")).toInt(), 0);
        // Cancelling shows no box at all.
        QCOMPARE(recorder.shown.size(), 0);
    }

    // An empty password never reaches the check: the window stays, the focus
    // goes to the password box.
    void emptyPasswordStays()
    {
        if (!openFresh(QStringLiteral("sqlite")))
            return;
        const int id = addAccount(QStringLiteral("wang"), QStringLiteral("pw"));
        bool stayed = false;
        TLoginForm form;
        const Outcome o = form.Login([&](TLoginForm &f) {
            f.show();
            f.Uname_box->setCurrentIndex(0);
            f.Upass_edit->clear();
            // Return with an empty password must leave the dialog open and not accepted, with
            // focus on the password box.
            QTest::keyClick(f.Upass_edit, Qt::Key_Return);
            stayed = f.isVisible() && f.result() != QDialog::Accepted && f.focusWidget() == f.Upass_edit;
            f.Upass_edit->setText(QStringLiteral("pw"));
            QTest::keyClick(f.Upass_edit, Qt::Key_Return);   // Enter logs in
            // The dialog's result after the second Return becomes the runner's result, which Login
            // turns into the outcome.
            return f.result();
        });
        QVERIFY(stayed);
        QCOMPARE(o, Outcome::LoggedIn);
        // Only the second Return led to a login, so LoginTimes is 1, not 2.
        QCOMPARE(column(id, QStringLiteral("LoginTimes")).toInt(), 1);
    }

    // The update check runs before the credentials are tested; when it has
    // started an update the program ends without a login. Work registered for
    // after the login runs once per successful login.
    void updateCheckAndAfterLogin_data()
    {
        QTest::addColumn<bool>("updateStarted");
        QTest::newRow("no update") << false;
        QTest::newRow("update started") << true;
    }
    void updateCheckAndAfterLogin()
    {
        QFETCH(bool, updateStarted);
        if (!openFresh(QStringLiteral("sqlite")))
            return;
        const int id = addAccount(QStringLiteral("u"), QStringLiteral("pw"));
        int checks = 0;
        int after = 0;
        bool clientThere = false;
        // The check receives the form, whose IdHTTP1 must already exist. Returning false means an
        // update was started.
        TLoginForm::SetUpdateCheck([&](TLoginForm &form) {
            ++checks;
            clientThere = form.IdHTTP1 != nullptr;
            return !updateStarted;
        });
        // Counts runs of the after-login work; a login must run it exactly once.
        TLoginForm::SetAfterLogin([&] { ++after; });
        const Outcome o = login(QStringLiteral("u"), QStringLiteral("pw"));
        // Both hooks are cleared before the comparisons, so a failing QCOMPARE cannot leave them
        // set for later tests.
        TLoginForm::SetUpdateCheck({});
        TLoginForm::SetAfterLogin({});
        QCOMPARE(checks, 1);
        QVERIFY(clientThere);
        QCOMPARE(o, updateStarted ? Outcome::EndProgram : Outcome::LoggedIn);
        QCOMPARE(after, updateStarted ? 0 : 1);
        // With an update started, the credentials are never tested, so nothing is written to the
        // row.
        QCOMPARE(column(id, QStringLiteral("LoginTimes")).toInt(), updateStarted ? 0 : 1);
    }

    // What a login writes into the row, the login state and the log.
    void loginRecords_data() { TestDb::addBackendColumn(); }
    void loginRecords()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        MsgRecorder recorder;
        // The third argument, 2, is the value CurrentUserType must show after the login.
        const int id = addAccount(QStringLiteral("zhao"), QStringLiteral("pw"), 2);
        // Earlier values are stored first so the login's changes can be seen: LoginTimes 4 must
        // become 5, and the name and address are replaced by this computer's.
        pool()->ExecAnSql(QStringLiteral("UPDATE UserAccount SET LoginTimes = ?, LastLoginIp = ?, ComputerGUID = ? "
                                         "WHERE UserID = ?"),
                          {4, QStringLiteral("oldpc"), QStringLiteral("AAAAAAAAAAAA"), id});
        // Two user privileges and two data privileges; the login must load them into UserRightList
        // and DataRightList in the order they were added.
        QVERIFY(BllUserPrivilege().ADDUserPrivilege({{0, id, QStringLiteral("MainFormbtnstockqry"), {}},
                                                     {0, id, QStringLiteral("LogFormbtnFind"), {}}}));
        QVERIFY(BllDataPrivilege().ADDdataPrivilege({{0, id, DataRight::SeeSalePrice}, {0, id, DataRight::SeeCostPrice}}));

        QCOMPARE(login(QStringLiteral("zhao"), QStringLiteral("pw")), Outcome::LoggedIn);
        QCOMPARE(column(id, QStringLiteral("LoginTimes")).toInt(), 5);
        QCOMPARE(column(id, QStringLiteral("LastLoginIp")).toString(), GetLocalComputerName());
        QCOMPARE(column(id, QStringLiteral("ComputerGUID")).toString(), GetMacAddress());
        const QDateTime last = BLLAccount().GetAccount(id)->LastLoginTime;
        // The last login time is measured against the database server's clock and must be no later
        // than it and less than a minute older.
        const QDateTime server = BLLAccount().ServerTime();
        QVERIFY(last.isValid() && server.isValid());
        QVERIFY(last <= server && last.secsTo(server) < 60);

        QCOMPARE(CurrentUserID, id);
        QCOMPARE(CurrentUserName, QStringLiteral("zhao"));
        QCOMPARE(CurrentUserType, 2);
        QCOMPARE(CurrentUserPwd, MD5OfText(QStringLiteral("pw")));
        QCOMPARE(UserRightList, (QStringList{QStringLiteral("MainFormbtnstockqry"), QStringLiteral("LogFormbtnFind")}));
        QCOMPARE(DataRightList, (QStringList{DataRight::SeeSalePrice, DataRight::SeeCostPrice}));
        QVERIFY(HasDataPrivilege(DataRight::SeeCostPrice));
        // SeeListPrice was never granted, so this check must be false.
        QVERIFY(!HasDataPrivilege(DataRight::SeeListPrice));

        // The login writes exactly one log row: type 0, status 0, with the computer name as the
        // request address.
        const TmodelOperateLogList logs = BllOperateLog().GetLogs(id);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].OperateName, QStringLiteral("登录"));
        QCOMPARE(logs[0].UserName, QStringLiteral("zhao"));
        QCOMPARE(logs[0].OperateType, 0);
        QCOMPARE(logs[0].Status, 0);
        QCOMPARE(logs[0].RequestIP, GetLocalComputerName());
        // The password, in any form, never reaches the log.
        const QString pwHash = MD5OfText(QStringLiteral("pw"));
        // The hash is searched for in the old data, the new data and the operation name of every
        // row.
        for (const TmodelOperateLog &l : logs)
            QVERIFY(!(l.OldData + l.NewData + l.OperateName).contains(pwHash));
        // A normal login shows no box.
        QCOMPARE(recorder.shown.size(), 0);
    }

    // Changing the operator: failed tries and a cancel keep the user who is
    // logged in, including the privileges; logging in again as the same user is
    // no duplicate login; another user replaces the state.
    void changeOperator_data() { TestDb::addBackendColumn(); }
    void changeOperator()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        const int a = addAccount(QStringLiteral("alice"), QStringLiteral("pa"));
        const int b = addAccount(QStringLiteral("bob"), QStringLiteral("pb"));
        // Only alice gets a privilege, so the list shows whose state is current.
        BllUserPrivilege().ADDUserPrivilege({{0, a, QStringLiteral("MainFormbtnlogmanage"), {}}});
        QCOMPARE(login(QStringLiteral("alice"), QStringLiteral("pa")), Outcome::LoggedIn);
        // Alice's session is beating while the operator change is tried.
        TLoginHeartbeat heartbeat;
        heartbeat.Start();

        MsgRecorder recorder;
        TLoginForm form;
        // Two wrong tries, then the runner runs out of passwords; because alice is logged in, the
        // result is KeptCurrent, not the EndProgram of a cancel at startup.
        QCOMPARE(form.Login(typing(QStringLiteral("bob"), {"x", "y"})), Outcome::KeptCurrent);
        QCOMPARE(recorder.texts(), (QStringList{kRetry, kRetry}));
        QCOMPARE(CurrentUserID, a);
        QCOMPARE(CurrentUserName, QStringLiteral("alice"));
        QCOMPARE(CurrentUserPwd, MD5OfText(QStringLiteral("pa")));
        QCOMPARE(UserRightList, QStringList{QStringLiteral("MainFormbtnlogmanage")});
        // A beat after the failed change still belongs to alice, so bob's last login time stays
        // null.
        heartbeat.Beat();
        QCOMPARE(column(b, QStringLiteral("LastLoginTime")).isNull(), true);

        recorder.clear();
        // Alice's own heartbeat is fresh, yet logging in as alice again shows no duplicate-login
        // box.
        QCOMPARE(form.Login(typing(QStringLiteral("alice"), {"pa"})), Outcome::LoggedIn);
        QCOMPARE(recorder.shown.size(), 0);
        // Bob replaces the whole state; he holds no privileges, so the list becomes empty.
        QCOMPARE(form.Login(typing(QStringLiteral("bob"), {"pb"})), Outcome::LoggedIn);
        QCOMPARE(CurrentUserID, b);
        QCOMPARE(CurrentUserName, QStringLiteral("bob"));
        QVERIFY(UserRightList.isEmpty());
    }

    // The refusal inside one program: a heartbeat younger than the limit
    // refuses, an older one does not (the limit of the program, 10 seconds).
    void duplicateLogin_data() { TestDb::addBackendColumn(); }
    void duplicateLogin()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        // The program's limits: 10 s for the duplicate check, which init restores, and a 5 s
        // heartbeat.
        QCOMPARE(TLoginForm::DuplicateSeconds(), 10);
        QCOMPARE(TLoginHeartbeat::IntervalMs(), 5000);
        const int id = addAccount(QStringLiteral("dup"), QStringLiteral("pw"));
        // Writes a last login time the given number of seconds before the server's clock, as
        // another session's recent heartbeat would.
        auto setLast = [&](int secondsAgo) {
            pool()->ExecAnSql(QStringLiteral("UPDATE UserAccount SET LastLoginTime = ? WHERE UserID = ?"),
                              {BLLAccount().ServerTime().addSecs(-secondsAgo), id});
        };
        MsgRecorder recorder;
        // 8 s ago is inside the 10 s limit, so one error box is shown and the program ends with
        // nothing loaded.
        setLast(8);
        QCOMPARE(login(QStringLiteral("dup"), QStringLiteral("pw")), Outcome::EndProgram);
        QCOMPARE(recorder.shown.size(), 1);
        QCOMPARE(recorder.shown[0].kind, MsgBox::Error);
        QCOMPARE(recorder.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(recorder.shown[0].text, QStringLiteral("帐号重复登录"));
        QCOMPARE(CurrentUserID, 0);
        QVERIFY(UserRightList.isEmpty());

        recorder.clear();
        // 12 s ago is past the limit, so the same account now logs in without a box.
        setLast(12);
        QCOMPARE(login(QStringLiteral("dup"), QStringLiteral("pw")), Outcome::LoggedIn);
        QCOMPARE(recorder.shown.size(), 0);
    }

    void heartbeat_data() { TestDb::addBackendColumn(); }
    void heartbeat()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        const int id = addAccount(QStringLiteral("beat"), QStringLiteral("pw"));
        // A fixed time far in the past; any beat writes a later one.
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        auto setOld = [&] {
            pool()->ExecAnSql(QStringLiteral("UPDATE UserAccount SET LastLoginTime = ? WHERE UserID = ?"), {old, id});
        };
        auto last = [&] { return BLLAccount().GetAccount(id)->LastLoginTime; };
        // 30 ms, so that a beat from the timer comes well within QTRY_VERIFY's wait.
        TLoginHeartbeat::SetIntervalMs(30);
        TLoginHeartbeat heartbeat;
        setOld();
        heartbeat.Beat();   // nobody logged in: nothing written
        QCOMPARE(last(), old);

        QCOMPARE(login(QStringLiteral("beat"), QStringLiteral("pw")), Outcome::LoggedIn);
        setOld();
        heartbeat.Start();  // beats at once
        QVERIFY(last() > old);
        QVERIFY(heartbeat.IsActive());
        setOld();
        // The time was just reset, so only a beat from the timer can make it newer again.
        QTRY_VERIFY(last() > old);
        heartbeat.Stop();
        // Back to the program's interval, which duplicateLogin checks to be 5000.
        TLoginHeartbeat::SetIntervalMs(5000);

        // A lost connection is ignored silently.
        MsgRecorder recorder;
        // With the connection closed, Heartbeat must return false without showing any box.
        DataModule1->ADOConnection1().close();
        QVERIFY(!BLLAccount().Heartbeat(QStringLiteral("beat")));
        QCOMPARE(recorder.shown.size(), 0);
    }

    // Two real programs on one database.
    void twoProcesses_data() { TestDb::addBackendColumn(); }
    void twoProcesses()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        addAccount(QStringLiteral("同名"), QStringLiteral("pw"));
        const int duplicateSeconds = 2;   // the program uses 10
        const int heartbeatMs = 200;      // the program uses 5000
        // The stop file does not exist until the test creates it, so the first worker stays logged
        // in.
        QTemporaryDir dir;
        const QString stopFile = dir.filePath(QStringLiteral("stop"));

        QProcess *first = startWorker(QStringLiteral("同名"), QStringLiteral("pw"), stopFile, duplicateSeconds,
                                      heartbeatMs);
        // The first worker keeps running after its outcome line, with its heartbeat on.
        const QString firstOut = outputUntilOutcome(first);
        QVERIFY2(firstOut.contains(QStringLiteral("OUTCOME:LoggedIn")), qPrintable(firstOut));
        // Three heartbeat intervals, 600 ms, let the first worker beat after its login while the 2
        // s limit still counts it as active.
        QTest::qWait(3 * heartbeatMs);

        QProcess *second = startWorker(QStringLiteral("同名"), QStringLiteral("pw"), QString(), duplicateSeconds,
                                       heartbeatMs);
        // The second worker has no stop file and exits after its outcome. Its error box appears in
        // its output as a "BOX:" line with caption and text.
        QVERIFY(second->waitForFinished(60000));
        const QString secondOut = QString::fromUtf8(second->readAll());
        QVERIFY2(secondOut.contains(QStringLiteral("BOX:提示:帐号重复登录")), qPrintable(secondOut));
        QVERIFY2(secondOut.contains(QStringLiteral("OUTCOME:EndProgram")), qPrintable(secondOut));
        // 3 is loginWorker's code for any outcome other than LoggedIn.
        QCOMPARE(second->exitCode(), 3);

        QVERIFY(first->state() == QProcess::Running);
        // Creating the stop file ends the first worker's event loop; exit code 0 confirms that it
        // had logged in.
        QFile(stopFile).open(QIODevice::WriteOnly);
        QVERIFY(first->waitForFinished(60000));
        QCOMPARE(first->exitCode(), 0);
        // More than the limit after the first program ended.
        QTest::qWait(duplicateSeconds * 1000 + 1500);

        // By now the first worker's last beat is more than 2 s old, so this login goes through
        // with no box in its output.
        QProcess *third = startWorker(QStringLiteral("同名"), QStringLiteral("pw"), QString(), duplicateSeconds,
                                      heartbeatMs);
        QVERIFY(third->waitForFinished(60000));
        const QString thirdOut = QString::fromUtf8(third->readAll());
        QVERIFY2(thirdOut.contains(QStringLiteral("OUTCOME:LoggedIn")), qPrintable(thirdOut));
        QVERIFY2(!thirdOut.contains(QStringLiteral("BOX:")), qPrintable(thirdOut));
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confirmText");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong old") << "nope" << "n1" << "n1" << "原密码不正确";
        QTest::newRow("differ") << "pw" << "n1" << "n2" << "两次密码必须相同";
        // The new and confirming texts differ only in surrounding spaces, and the change still
        // succeeds; the check below expects the stored hash to be MD5OfText of the new text
        // exactly as typed.
        QTest::newRow("differ after trim") << "pw" << " n1" << "n1 " << "密码修改成功";
        // A password made only of spaces counts as blank.
        QTest::newRow("blank") << "pw" << "  " << " " << "密码不能为空";
        QTest::newRow("changed") << "pw" << "新密码1" << "新密码1" << "密码修改成功";
    }
    void changePassword()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, confirmText);
        QFETCH(QString, message);
        if (!openFresh(QStringLiteral("sqlite")))
            return;
        const int id = addAccount(QStringLiteral("chen"), QStringLiteral("pw"), 1);
        QCOMPARE(login(QStringLiteral("chen"), QStringLiteral("pw")), Outcome::LoggedIn);
        MsgRecorder recorder;
        TChangePwdFrm frm;
        frm.show();
        frm.pwdedt->setText(oldText);
        frm.newpwdedt->setText(newText);
        frm.Confirmpwdedt->setText(confirmText);
        // Every row expects exactly one box, always with the same caption.
        QTest::mouseClick(frm.Submitbtn, Qt::LeftButton);
        QCOMPARE(recorder.texts(), QStringList{message});
        QCOMPARE(recorder.shown[0].caption, QStringLiteral("提示"));
        const bool changed = message == QStringLiteral("密码修改成功");
        // Only a successful change accepts the dialog and replaces the stored hash; in all other
        // rows the hash of "pw" stays.
        QCOMPARE(frm.result(), changed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(column(id, QStringLiteral("UserPwd")).toString(),
                 MD5OfText(changed ? newText : QStringLiteral("pw")));
        // Counts log rows of a successful password change, operation type 2; there must be one
        // only when the change succeeded.
        int logged = 0;
        for (const TmodelOperateLog &l : BllOperateLog().GetLogs(id))
            logged += l.OperateName == QStringLiteral("修改密码成功") && l.OperateType == 2 ? 1 : 0;
        QCOMPARE(logged, changed ? 1 : 0);
        // Showing again clears the boxes.
        frm.hide();
        // Showing the form again after hiding it must empty all three boxes.
        frm.show();
        QVERIFY(frm.pwdedt->text().isEmpty() && frm.newpwdedt->text().isEmpty()
                && frm.Confirmpwdedt->text().isEmpty());
    }

    // Two changes in one run: both are tested against the password of the login.
    void changePasswordTwice_data() { TestDb::addBackendColumn(); }
    void changePasswordTwice()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        const int id = addAccount(QStringLiteral("twice"), QStringLiteral("pw"));
        // With this privilege granted, the submit button must be enabled each time the form is
        // shown.
        BllUserPrivilege().ADDUserPrivilege({{0, id, QStringLiteral("ChangePwdFrmSubmitbtn"), {}}});
        QCOMPARE(login(QStringLiteral("twice"), QStringLiteral("pw")), Outcome::LoggedIn);
        MsgRecorder recorder;
        TChangePwdFrm frm;
        auto change = [&](const QString &oldText, const QString &newText) {
            recorder.clear();
            frm.show();
            QVERIFY(frm.Submitbtn->isEnabled());
            frm.pwdedt->setText(oldText);
            frm.newpwdedt->setText(newText);
            frm.Confirmpwdedt->setText(newText);
            // Return in the confirming box submits just as the button does.
            QTest::keyClick(frm.Confirmpwdedt, Qt::Key_Return);
            frm.hide();
        };
        change(QStringLiteral("pw"), QStringLiteral("n1"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("密码修改成功")});
        // The old password is checked against the password of the login, so "n1" is refused
        // although it is the stored one now.
        change(QStringLiteral("n1"), QStringLiteral("n2"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("原密码不正确")});
        // "pw" is accepted a second time, and the stored hash becomes that of "n2".
        change(QStringLiteral("pw"), QStringLiteral("n2"));
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("密码修改成功")});
        QCOMPARE(column(id, QStringLiteral("UserPwd")).toString(), MD5OfText(QStringLiteral("n2")));

        // From now on, login checks use the new stored hash.
        QVERIFY(BLLAccount().CheckLogin(QStringLiteral("twice"), MD5OfText(QStringLiteral("n2"))));
    }

    // First start: the administrator is made once, through the window, and
    // the company profile typed beside the password is stored for every
    // workstation (the Chinese name is needed).
    void firstStartWindow_data() { TestDb::addBackendColumn(); }
    void firstStartWindow()
    {
        QFETCH(QString, backend);
        if (!openFresh(backend))
            return;
        MsgRecorder recorder;
        // Contains quotes, a percent sign and a semicolon; the stored hash must still match
        // MD5OfText of exactly this text.
        const QString password = QStringLiteral("管理 'a%;\"");
        int shown = 0;
        // The runner submits three times. The first two submits must not accept; if one does, the
        // runner returns false, so EnsureAdministrator cannot report Created.
        const auto runner = [&](TInitAdminFrm &dlg) {
            ++shown;
            dlg.show();
            dlg.pwdedt->setText(password);
            // First submit: the confirmation differs, which shows the mismatch box.
            dlg.Confirmpwdedt->setText(password + QLatin1Char('x'));
            QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
            if (dlg.result() == QDialog::Accepted)
                return false;
            // Second submit: the passwords match but the company name is empty, which shows the
            // box asking for it.
            dlg.Confirmpwdedt->setText(password);
            QTest::keyClick(dlg.Confirmpwdedt, Qt::Key_Return);
            if (dlg.result() == QDialog::Accepted)
                return false;
            // The trailing space must be gone from the stored company name.
            dlg.edtCompanyName->setText(QStringLiteral("深圳市泽科电子有限公司 "));
            // keyClicks types the text key by key, while setText fills the box at once; both must
            // be stored.
            QTest::keyClicks(dlg.edtCompanyCode, QStringLiteral("ZK01"));
            dlg.edtAddress->setText(QStringLiteral("深圳市福田区华强北路1号"));
            QTest::keyClicks(dlg.edtTel, QStringLiteral("0755-12345678"));
            QTest::keyClick(dlg.Confirmpwdedt, Qt::Key_Return);
            return dlg.result() == QDialog::Accepted;
        };
        QCOMPARE(Startup::EnsureAdministrator(nullptr, runner), Startup::AdminResult::Created);
        QCOMPARE(recorder.texts(),
                 (QStringList{QStringLiteral("两次密码必须相同"), QStringLiteral("请填写公司名称"),
                              QStringLiteral("管理员帐号 admin 已建立")}));
        const std::optional<TModelCompany> company = BllCompany().GetCompany();
        QVERIFY(company);
        QCOMPARE(company->CompanyName, QStringLiteral("深圳市泽科电子有限公司"));
        QCOMPARE(company->CompanyCode, QStringLiteral("ZK01"));
        QCOMPARE(company->CompanyAddress, QStringLiteral("深圳市福田区华强北路1号"));
        QCOMPARE(company->CompanyTel, QStringLiteral("0755-12345678"));
        // The fax box was left empty and stays empty.
        QCOMPARE(company->CompanyFax, QString());
        QCOMPARE(company->MysellSign, QStringLiteral("CK"));      // the row the new database came with
        // LoadProfile copies the stored profile into the globals CompanyName and CompanyCode.
        BllCompany::LoadProfile(company);
        QCOMPARE(CompanyName, QStringLiteral("深圳市泽科电子有限公司"));
        QCOMPARE(CompanyCode, QStringLiteral("ZK01"));
        const std::optional<TmodelAccount> admin = BLLAccount().GetAccount(QStringLiteral("admin"));
        QVERIFY(admin);
        QCOMPARE(admin->UserType, 1);
        QCOMPARE(admin->UserPwd, MD5OfText(password));

        // A second start goes straight on to the login window.
        QCOMPARE(Startup::EnsureAdministrator(nullptr, runner), Startup::AdminResult::Present);
        // The runner ran only on the first start.
        QCOMPARE(shown, 1);
        QCOMPARE(BLLAccount().GetUserNameList(), QStringList{QStringLiteral("admin")});
        QCOMPARE(login(QStringLiteral("admin"), password), Outcome::LoggedIn);
        QCOMPARE(CurrentUserType, 1);

        // Cancelling the window leaves the database as it was.
        QVERIFY(openFresh(backend));
        // A runner that cancels at once gives Cancelled and leaves no enabled account.
        QCOMPARE(Startup::EnsureAdministrator(nullptr, [](TInitAdminFrm &) { return false; }),
                 Startup::AdminResult::Cancelled);
        QVERIFY(!BLLAccount().HasEnabledAccount());
    }

    // The same without a window, as scripted installs run it.
    void firstStartInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("existing");   // "", "disabled admin", "enabled user"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("password");   // admin's password afterwards, empty: no admin can log in
        // A plain line gives exit code 0 and becomes the password without its line end.
        QTest::newRow("line") << QByteArray("s3cret\n") << false << "" << 0 << "s3cret";
        // The CRLF is removed, but the space inside the password is kept.
        QTest::newRow("crlf, no more lines") << QByteArray("s3 cret\r\n") << false << "" << 0 << "s3 cret";
        // Input without a line end is still taken as the whole password.
        QTest::newRow("no line end") << QByteArray("\xe5\xaf\x86\xe7\xa0\x81") << false << "" << 0 << "密码";
        // An empty line and empty input both give exit code 1 and create no admin.
        QTest::newRow("empty") << QByteArray("\n") << false << "" << 1 << "";
        QTest::newRow("nothing") << QByteArray() << false << "" << 1 << "";
        // With a terminal, the password is read twice; two different lines give 1 and no admin.
        QTest::newRow("terminal, twice") << QByteArray("pw\npw\n") << true << "" << 0 << "pw";
        QTest::newRow("terminal, differ") << QByteArray("pw\npx\n") << true << "" << 1 << "";
        // A disabled admin gets the new password, while an enabled other account gives 2 and no
        // admin.
        QTest::newRow("disabled admin") << QByteArray("new\n") << false << "disabled admin" << 0 << "new";
        QTest::newRow("enabled user") << QByteArray("new\n") << false << "enabled user" << 2 << "";
    }
    void firstStartInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, terminal);
        QFETCH(QString, existing);
        QFETCH(int, exitCode);
        QFETCH(QString, password);
        if (!openFresh(QStringLiteral("sqlite")))
            return;
        if (existing == QLatin1String("disabled admin"))
            addAccount(QStringLiteral("admin"), QStringLiteral("old"), 0, 2);
        else if (existing == QLatin1String("enabled user"))
            addAccount(QStringLiteral("bob"), QStringLiteral("old"));
        // The row's bytes are read through a QBuffer opened read-only.
        QBuffer buffer(&input);
        buffer.open(QIODevice::ReadOnly);
        QString message;
        // Whatever the exit code, every run must leave a message.
        QCOMPARE(Startup::CreateAdministrator(buffer, &message, terminal), exitCode);
        QVERIFY(!message.isEmpty());
        const std::optional<TmodelAccount> admin = BLLAccount().GetAccount(QStringLiteral("admin"));
        QCOMPARE(bool(admin), !password.isEmpty());
        if (admin) {
            QCOMPARE(admin->UserType, 1);
            QCOMPARE(admin->UserPwd, MD5OfText(password));
            // Once made, a second run changes nothing.
            QBuffer again;
            again.setData("other\n");
            again.open(QIODevice::ReadOnly);
            // Called without the terminal argument; once an admin exists, the call returns 2 and
            // keeps the first password.
            QCOMPARE(Startup::CreateAdministrator(again, &message), 2);
            QCOMPARE(BLLAccount().GetAccount(QStringLiteral("admin"))->UserPwd, MD5OfText(password));
        }
    }
};

int main(int argc, char *argv[])
{
    // A QApplication is needed both for the widget tests and for the worker's login dialog.
    QApplication app(argc, argv);
    // When started by startWorker with this flag, the executable logs in as a worker instead of
    // running the tests, and the worker's code becomes the exit code of the process.
    if (argc > 1 && QByteArray(argv[1]) == "--login-worker")
        return loginWorker();
    TestLogin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login.moc"
