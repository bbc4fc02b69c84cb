// The encrypted server connection against a throw-away PostgreSQL server that
// this test starts on a free port of 127.0.0.1 with a self-signed certificate
// and accepts TLS connections only: "require" connects encrypted (the server's
// pg_stat_ssl says so), "verify-full" checks the certificate against the root
// certificate given, and "disable" is refused with a clear message in the
// connection dialog. Skipped when the PostgreSQL server programs or openssl are
// not installed.
#include "app/datamodule.h"
#include "ui/frmconset.h"
#include "app/settings.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("zelko_tls");

bool run(const QString &program, const QStringList &arguments, QString *output = nullptr, bool asServerOwner = false)
{
    QProcess p;
    // initdb and the server refuse to run as root: they run as postgres then.
    if (asServerOwner && geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments);
    else
        p.start(program, arguments);
    const bool done = p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool appendFile(const QString &path, const QByteArray &text, bool truncate = false)
{
    QFile f(path);
    return f.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append) && f.write(text) == text.size();
}

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

class TestTlsConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_started = false;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A self-signed certificate for 127.0.0.1 and localhost, which serves as
    // its own root certificate.
    bool makeCertificate(const QString &name, QString *error)
    {
        return run(QStringLiteral("openssl"),
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                    path(name + QStringLiteral(".key")), QStringLiteral("-out"), path(name + QStringLiteral(".crt"))},
                   error);
    }

    ConnParams params(const QString &sslMode, const QString &rootCert = QString()) const
    {
        ConnParams p;
        p.type = DbType::Postgres;
        p.server = QStringLiteral("127.0.0.1,%1").arg(m_port);
        p.database = kDatabase;
        p.user = QStringLiteral("zelko");
        p.sslMode = sslMode;
        p.sslRootCert = rootCert;
        return p;
    }

    void writeSettings(const TempHome &home, const QString &sslMode, const QString &rootCert = QString())
    {
        home.writeFile(QStringLiteral("setting.ini"),
                       QStringLiteral("[system]\ndbtype=postgres\nservername=127.0.0.1,%1\ndb=%2\nusername=zelko\n"
                                      "sslmode=%3\n%4")
                           .arg(m_port)
                           .arg(kDatabase, sslMode,
                                rootCert.isEmpty() ? QString() : QStringLiteral("sslrootcert=%1\n").arg(rootCert))
                           .toUtf8());
    }

private slots:
    void initTestCase()
    {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &v : versions)
            if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(v)))
                m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        if (m_bin.isEmpty())
            QSKIP("PostgreSQL server programs (initdb, pg_ctl) are not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is not installed");
        if (geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
            QSKIP("running as root without runuser: the server cannot be started");
        QVERIFY(m_dir.isValid());
        QString out;
        QVERIFY2(makeCertificate(QStringLiteral("server"), &out), qPrintable(out));
        QVERIFY2(makeCertificate(QStringLiteral("stranger"), &out), qPrintable(out));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("server.key")), QFile::ReadOwner | QFile::WriteOwner));
        if (geteuid() == 0)
            QVERIFY2(run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), m_dir.path()}, &out),
                     qPrintable(out));
        const QString data = path(QStringLiteral("data"));
        QVERIFY2(run(m_bin + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("zelko"), QStringLiteral("--auth=trust"),
                      QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                     &out, true),
                 qPrintable(out));
        // TLS on; over TCP only encrypted connections are accepted.
        QVERIFY(appendFile(data + QStringLiteral("/postgresql.conf"),
                           QStringLiteral("ssl = on\nssl_cert_file = '%1'\nssl_key_file = '%2'\n")
                               .arg(path(QStringLiteral("server.crt")), path(QStringLiteral("server.key")))
                               .toUtf8()));
        QVERIFY(appendFile(data + QStringLiteral("/pg_hba.conf"),
                           "local all all trust\nhostssl all all 127.0.0.1/32 trust\n", true));
        m_port = freePort();
        QVERIFY(m_port > 0);
        QVERIFY2(run(m_bin + QStringLiteral("/pg_ctl"),
                     {QStringLiteral("-D"), data, QStringLiteral("-l"), path(QStringLiteral("server.log")), QStringLiteral("-w"),
                      QStringLiteral("-o"),
                      QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 -c fsync=off")
                          .arg(m_port)
                          .arg(m_dir.path()),
                      QStringLiteral("start")},
                     &out, true),
                 qPrintable(out));
        m_started = true;

        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tls-admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(m_port);
        admin.setUserName(QStringLiteral("zelko"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        admin.setConnectOptions(QStringLiteral("sslmode=require"));
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        QSqlQuery q(admin);
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE ") + kDatabase), qPrintable(q.lastError().text()));
        q.finish();
        admin.close();
    }

    void cleanupTestCase()
    {
        QSqlDatabase::removeDatabase(QStringLiteral("tls-admin"));
        if (m_started)
            run(m_bin + QStringLiteral("/pg_ctl"),
                {QStringLiteral("-D"), path(QStringLiteral("data")), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")},
                nullptr, true);
    }

    void requireConnectsEncrypted_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("rightRoot");
        QTest::newRow("require") << "require" << false;
        QTest::newRow("prefer") << "prefer" << false;
        QTest::newRow("verify-full with the server's root certificate") << "verify-full" << true;
    }
    void requireConnectsEncrypted()
    {
        QFETCH(QString, mode);
        QFETCH(bool, rightRoot);
        TDataModule1 dm;
        QString error;
        QVERIFY2(dm.Connect(params(mode, rightRoot ? path(QStringLiteral("server.crt")) : QString()), &error), qPrintable(error));
        QSqlQuery q(dm.ADOConnection1());
        QVERIFY2(q.exec(QStringLiteral("SELECT ssl, version FROM pg_stat_ssl WHERE pid = pg_backend_pid()")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toBool());
        QVERIFY(q.value(1).toString().startsWith(QLatin1String("TLS")));
    }

    void verifyFullRefusesOtherRoot_data()
    {
        QTest::addColumn<QString>("rootCert");
        QTest::newRow("another root certificate") << "stranger.crt";
        QTest::newRow("root certificate missing") << "missing.crt";
    }
    void verifyFullRefusesOtherRoot()
    {
        QFETCH(QString, rootCert);
        TDataModule1 dm;
        QString error;
        const ConnParams p = params(QStringLiteral("verify-full"), path(rootCert));
        QVERIFY(!dm.Connect(p, &error));
        QVERIFY(!dm.IsConnected());
        QVERIFY2(!TDataModule1::EncryptionHint(p, error).isEmpty(), qPrintable(error));
    }

    // The server takes encrypted connections only: the dialog says that the
    // encryption is what failed, stores nothing, and connects once the user
    // chooses "require".
    void disableRefusedInDialog()
    {
        TempHome home;
        MsgRecorder boxes;
        writeSettings(home, QStringLiteral("disable"));
        TSettingIni settings;
        TDataModule1 dm;
        TfrmConset dlg(&dm, &settings);
        QCOMPARE(dlg.cboSslMode->currentData().toString(), QStringLiteral("disable"));
        dlg.edtComputer->setText(QStringLiteral("127.0.0.1,%1").arg(m_port));
        dlg.edtUser->setText(QStringLiteral("zelko"));
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
        QVERIFY(!dlg.Ok);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].caption, QStringLiteral("警告"));
        QCOMPARE(boxes.shown[0].text,
                 QStringLiteral("不能建立与数据服务器的链接，程序将中止！！\n"
                                "服务器只接受加密连接，而“加密”设为 disable。请选 require 或 verify-full 后再连接。"));
        QCOMPARE(TSettingIni().sslMode(), QStringLiteral("disable"));

        dlg.cboSslMode->setCurrentIndex(dlg.cboSslMode->findData(QStringLiteral("require")));
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
        QVERIFY(dlg.Ok);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(TSettingIni().sslMode(), QStringLiteral("require"));
        QCOMPARE(TSettingIni().connParams().sslMode, QStringLiteral("require"));
    }

    // verify-full with a root certificate named relative to the program folder,
    // as setting.ini holds it.
    void dialogVerifyFull()
    {
        TempHome home;
        MsgRecorder boxes;
        QVERIFY(QFile::copy(path(QStringLiteral("stranger.crt")), home.file(QStringLiteral("root.crt"))));
        writeSettings(home, QStringLiteral("verify-full"), QStringLiteral("root.crt"));
        TSettingIni settings;
        QCOMPARE(settings.connParams().sslRootCert, home.file(QStringLiteral("root.crt")));
        TDataModule1 dm;
        TfrmConset dlg(&dm, &settings);
        QCOMPARE(dlg.edtSslRootCert->text(), QStringLiteral("root.crt"));
        dlg.edtUser->setText(QStringLiteral("zelko"));
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
        QVERIFY(!dlg.Ok);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains(QStringLiteral("证书")), qPrintable(boxes.shown[0].text));

        QFile::remove(home.file(QStringLiteral("root.crt")));
        QVERIFY(QFile::copy(path(QStringLiteral("server.crt")), home.file(QStringLiteral("root.crt"))));
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
        QVERIFY(dlg.Ok);
        QCOMPARE(TSettingIni().value(QStringLiteral("sslrootcert")), QStringLiteral("root.crt"));
    }

    void connectOptions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rootCert");
        QTest::addColumn<QString>("options");
        QTest::newRow("default") << "" << "" << "connect_timeout=5;sslmode=prefer";
        QTest::newRow("upper case") << "REQUIRE" << "" << "connect_timeout=5;sslmode=require";
        QTest::newRow("quoted path") << "verify-full" << "/srv/my certs/it's\\root.crt"
                                     << "connect_timeout=5;sslmode=verify-full;sslrootcert='/srv/my certs/it\\'s\\\\root.crt'";
        QTest::newRow("unknown mode") << "on" << "" << "";
        QTest::newRow("option smuggled in the path") << "verify-full" << "/x.crt;sslmode=disable" << "";
    }
    void connectOptions()
    {
        QFETCH(QString, mode);
        QFETCH(QString, rootCert);
        QFETCH(QString, options);
        QString error;
        QCOMPARE(TDataModule1::PostgresOptions(params(mode, rootCert), &error), options);
        QCOMPARE(error.isEmpty(), !options.isEmpty());
    }
};

QTEST_MAIN(TestTlsConnection)
#include "tst_tlsconnection.moc"
