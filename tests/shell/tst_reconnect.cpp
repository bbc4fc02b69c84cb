// Losing the database server under a logged-in program: the clock timer's
// look finds the dead connection, connects again once the server is back,
// reports a lasting loss once, and the next action works. Runs on a private
// throw-away PostgreSQL server (never the shared one), and only when
// ZELKO_TEST_PG says that PostgreSQL tests are wanted.
#include "accountfixture.h"
#include "accounts/blloperatelog.h"
#include "accounts/heartbeat.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTimer>

using namespace AccountFixture;

namespace {

const int kPort = 55499;
const QString kDir = QStringLiteral("/tmp/zelko-pg-mainform");

// Runs a shell text with the private server's port and folder in its environment.
bool shell(const QString &script, QString *output = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELKO_PG_PORT"), QString::number(kPort));
    env.insert(QStringLiteral("ZELKO_PG_DIR"), kDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    if (!p.waitForFinished(120000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// pg_ctl on the private server's folder, as the folder's owner.
QString pgCtl(const QString &arguments)
{
    return QStringLiteral("BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); "
                          "if [ \"$(id -u)\" = 0 ]; then R='runuser -u postgres --'; else R=''; fi; "
                          "$R \"$BIN/pg_ctl\" -D \"$ZELKO_PG_DIR\" ")
        + arguments;
}

bool stopServer()
{
    return shell(pgCtl(QStringLiteral("-m fast -w stop")));
}

bool startServer()
{
    return shell(pgCtl(QStringLiteral(
        "-l \"$ZELKO_PG_DIR/server.log\" -w -o \"-c listen_addresses=127.0.0.1 -c port=$ZELKO_PG_PORT "
        "-c unix_socket_directories=$ZELKO_PG_DIR -c fsync=off -c synchronous_commit=off "
        "-c full_page_writes=off\" start")));
}

int count(const QString &sql, const QVariantList &params = {})
{
    return pool()->OpenDataset(sql, params)->value(0).toInt();
}

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT

    QString m_script;
    bool m_started = false;
    TempHome *m_home = nullptr;
    int m_terminated = 0;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("ZELKO_TEST_PG"))
            QSKIP("ZELKO_TEST_PG is not set: no PostgreSQL tests");
        m_script = QFINDTESTDATA("../../scripts/pg-test-server.sh");
        QVERIFY2(!m_script.isEmpty(), "scripts/pg-test-server.sh not found");
        QString out;
        m_started = shell(QStringLiteral("bash '%1' start").arg(m_script), &out);
        QVERIFY2(m_started, qPrintable(out));
        m_home = new TempHome;
        if (!DataModule1)
            DataModule1 = new TDataModule1(qApp);
        ConnParams p;
        p.type = DbType::Postgres;
        p.server = QStringLiteral("127.0.0.1");
        p.port = kPort;
        p.user = QStringLiteral("zelko");
        p.database = QStringLiteral("postgres");
        QString err;
        QVERIFY2(DataModule1->Connect(p, &err), qPrintable(err));
        TMainForm::SetTerminateHandler([this] { ++m_terminated; });
    }
    void cleanupTestCase()
    {
        TMainForm::SetTerminateHandler({});
        if (DataModule1)
            DataModule1->Disconnect();
        if (m_started)
            shell(QStringLiteral("bash '%1' stop").arg(m_script));
        delete m_home;
    }

    void serverRestart()
    {
        ResetLoginState();
        const int user = addAccount(QStringLiteral("clerk"), QStringLiteral("pw1"));
        QVERIFY(user > 0);
        MsgRecorder boxes;
        TMainForm f;
        QCOMPARE(f.RunLogin(typing(QStringLiteral("clerk"), {QStringLiteral("pw1")})), TLoginForm::Outcome::LoggedIn);
        f.nowtimer->stop();         // the test gives the ticks itself
        f.heartbeat->Stop();
        f.popuptime->stop();
        f.nowtimerTimer();
        QVERIFY(!f.connectionKeeper->IsLost());

        // A quick restart between two looks: the next look connects again
        // at once, without a word to the user.
        QVERIFY(stopServer());
        QVERIFY(startServer());
        f.nowtimerTimer();
        QVERIFY(!f.connectionKeeper->IsLost());
        QVERIFY(BllOperateLog().AddLog(QStringLiteral("重连之后"), QString(), QString(), 0, 0));
        QVERIFY(boxes.shown.isEmpty());

        // A server that stays away: one report, however many looks fail.
        QVERIFY(stopServer());
        for (int i = 0; i < TConnectionKeeper::ReportAfter * 3; ++i) {
            f.nowtimerTimer();
            f.heartbeat->Beat();
            f.popuptimeTimer();
        }
        QVERIFY(f.connectionKeeper->IsLost());
        QCOMPARE(f.connectionKeeper->FailedAttempts(), TConnectionKeeper::ReportAfter * 3);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, MsgBox::Warn);
        QCOMPARE(f.StatusPanel1->text(), QStringLiteral("数据库连接已断开，正在重新连接"));
        // While it is away, work fails quietly instead of reporting success.
        QVERIFY(!BllOperateLog().AddLog(QStringLiteral("断开期间"), QString(), QString(), 0, 0));

        // Back again: the next look reconnects and the next action works.
        QVERIFY(startServer());
        f.nowtimerTimer();
        QVERIFY(!f.connectionKeeper->IsLost());
        QCOMPARE(f.StatusPanel1->text(), QStringLiteral("ZelkoIC库存管理"));
        QVERIFY(BllOperateLog().AddLog(QStringLiteral("恢复之后"), QString(), QString(), 0, 0));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName IN (?, ?)"),
                       {QStringLiteral("重连之后"), QStringLiteral("恢复之后")}),
                 2);
        f.heartbeat->Beat();
        QVERIFY(column(user, QStringLiteral("LastLoginTime")).isValid());
        f.popuptimeTimer();
        QVERIFY(f.Noticeform());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(m_terminated, 0);

        // A later loss is reported again.
        QVERIFY(stopServer());
        for (int i = 0; i < TConnectionKeeper::ReportAfter; ++i)
            f.nowtimerTimer();
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(startServer());
        f.nowtimerTimer();
        QVERIFY(!f.connectionKeeper->IsLost());
        f.hide();
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
