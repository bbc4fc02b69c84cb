// Start-up: the settings file, the connection dialog and the exception log.
#include "ui/application.h"
#include "app/datamodule.h"
#include "app/debuglog.h"
#include "app/desex.h"
#include "ui/frmconset.h"
#include "app/settings.h"
#include "ui/startup.h"
#include "app/zelkoerror.h"
#include "testsupport.h"

#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

    static QString readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString dayLog(const TempHome &home)
    {
        return home.file(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    }

private slots:
    void missingSettingsEndsTheProgram()
    {
        TempHome home;
        MsgRecorder boxes;
        TDataModule1 dm;
        bool dialogShown = false;
        const auto r = Startup::Run(&dm, nullptr, [&](TfrmConset &) { return dialogShown = true; });
        QCOMPARE(r, Startup::Result::NoSettings);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("配置文件不存在!")});
        QVERIFY(!dialogShown);
        QVERIFY(!dm.IsConnected());
    }

    // Settings that cannot work say so, once, and no connection dialog
    // offers a SQL Server instead.
    void unusableSettingsSaySo_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown dbtype") << QByteArray("[system]\ndbtype=sqlite3\ndbfile=z.db\n")
                                        << QStringLiteral("dbtype=sqlite3 无效，可用的值为：sqlite、postgres、mssql");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("没有 [system] 节");
        QTest::newRow("no system section") << QByteArray("[web]\nicnet=http://x\n")
                                           << QStringLiteral("没有 [system] 节");
    }
    void unusableSettingsSaySo()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, says);
        TempHome home;
        home.writeFile(QStringLiteral("setting.ini"), ini);
        MsgRecorder boxes;
        TDataModule1 dm;
        bool dialogShown = false;
        QCOMPARE(Startup::Run(&dm, nullptr, [&](TfrmConset &) { return dialogShown = true; }),
                 Startup::Result::NoSettings);
        QVERIFY(!dialogShown);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown.first().text.contains(says), qPrintable(boxes.shown.first().text));
    }

    // A file that is not a database is never opened, and the message says so once.
    void notADatabaseFile()
    {
        TempHome home;
        home.writeFile(QStringLiteral("setting.ini"), "[system]\ndbtype=sqlite\ndbfile=notes.txt\n");
        const QByteArray content("这不是数据库，只是一份笔记。\n");
        home.writeFile(QStringLiteral("notes.txt"), content);
        MsgRecorder boxes;
        TDataModule1 dm;
        QCOMPARE(Startup::Run(&dm, nullptr, [](TfrmConset &) { return true; }), Startup::Result::Cancelled);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown.first().text.contains(QStringLiteral("不是数据库文件")));
        QCOMPARE(readFile(home.file(QStringLiteral("notes.txt"))).toUtf8(), content);
        QVERIFY(!QFile::exists(home.file(QStringLiteral("notes.txt-wal"))));
    }

    // A settings file written by the program names the embedded database,
    // also in place of an empty one; one with settings stays as it is.
    void newSettingsNameSqlite()
    {
        TempHome home;
        home.writeFile(QStringLiteral("setting.ini"), QByteArray());
        QVERIFY(TSettingIni::createSqliteDefault());
        QCOMPARE(TSettingIni().dbType(), DbType::SQLite);
        home.writeFile(QStringLiteral("setting.ini"), "[system]\nservername=host,7788\n");
        QVERIFY(TSettingIni::createSqliteDefault());
        QCOMPARE(TSettingIni().dbType(), DbType::MSSql);
    }

    void sqliteSettingsConnect()
    {
        TempHome home;
        MsgRecorder boxes;
        QVERIFY(TSettingIni::createSqliteDefault());
        TDataModule1 dm;
        QCOMPARE(Startup::Run(&dm, nullptr, [](TfrmConset &) { return false; }), Startup::Result::Connected);
        QVERIFY(dm.IsConnected());
        QVERIFY(QFile::exists(home.file(QStringLiteral("zelko.db"))));
        QCOMPARE(boxes.shown.size(), 0);
    }

    // An unreachable server opens the dialog with its presets; cancelling ends.
    void unreachableServerOpensDialog()
    {
        TempHome home;
        MsgRecorder boxes;
        home.writeFile(QStringLiteral("setting.ini"),
                       "[system]\ndbtype=postgres\nservername=127.0.0.1,1\nusername=zelko\n");
        TDataModule1 dm;
        QString user, password, server;
        const auto r = Startup::Run(&dm, nullptr, [&](TfrmConset &dlg) {
            user = dlg.edtUser->text();
            password = dlg.edtPassword->text();
            server = dlg.edtComputer->text();
            return false;
        });
        QCOMPARE(r, Startup::Result::Cancelled);
        QCOMPARE(user, QStringLiteral("sa"));
        QCOMPARE(password, QStringLiteral("tavik"));
        QCOMPARE(server, QStringLiteral("127.0.0.1,1"));
        QVERIFY(!dm.IsConnected());
    }

    void dialogStoresWhatConnected()
    {
        TempHome home;
        MsgRecorder boxes;
        home.writeFile(QStringLiteral("setting.ini"), "[system]\ndbtype=sqlite\n");
        TSettingIni settings;
        TDataModule1 dm;
        TfrmConset dlg(&dm, &settings);
        dlg.edtComputer->setText(QStringLiteral(" dbhost "));
        dlg.edtUser->setText(QStringLiteral(" 王 sa "));
        dlg.edtPassword->setText(QStringLiteral("s3cret"));
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
        QVERIFY(dlg.Ok);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(dm.IsConnected());

        const TSettingIni stored;
        QCOMPARE(stored.userName(), QStringLiteral(" 王 sa "));
        QCOMPARE(stored.serverName(), QStringLiteral("dbhost,7788"));
        const QString hex = stored.value(QStringLiteral("password"));
        QCOMPARE(hex, DesEncryptHex(QStringLiteral("s3cret"), QStringLiteral("27390642")));
        QCOMPARE(hex, hex.toUpper());
        QCOMPARE(hex.size(), 16);
        QCOMPARE(stored.password(), QStringLiteral("s3cret"));
        QVERIFY(!readFile(home.file(QStringLiteral("setting.ini"))).contains(QStringLiteral("s3cret")));
        QCOMPARE(boxes.shown.size(), 0);
    }

    void dialogFailureKeepsDialogOpen()
    {
        TempHome home;
        MsgRecorder boxes;
        home.writeFile(QStringLiteral("setting.ini"), "[system]\ndbtype=postgres\n");
        TSettingIni settings;
        TDataModule1 dm;
        TfrmConset dlg(&dm, &settings);
        dlg.edtComputer->setText(QStringLiteral("127.0.0.1,1"));
        QTest::mouseClick(dlg.btnLogin, Qt::LeftButton);
        QVERIFY(!dlg.Ok);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].caption, QStringLiteral("警告"));
        QCOMPARE(boxes.shown[0].text, QStringLiteral("不能建立与数据服务器的链接，程序将中止！！"));
        QVERIFY(!TSettingIni().value(QStringLiteral("servername")).contains(QStringLiteral("127.0.0.1")));
    }

    void composeServer_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("server");
        QTest::newRow("mssql no port") << " host " << int(DbType::MSSql) << 0 << "host,7788";
        QTest::newRow("mssql with port") << "host,1433" << int(DbType::MSSql) << 0 << "host,1433";
        QTest::newRow("postgres default") << "pg" << int(DbType::Postgres) << 0 << "pg,5432";
        QTest::newRow("postgres port setting") << "pg" << int(DbType::Postgres) << 6543 << "pg,6543";
    }
    void composeServer()
    {
        QFETCH(QString, box);
        QFETCH(int, type);
        QFETCH(int, port);
        QFETCH(QString, server);
        QCOMPARE(TfrmConset::ComposeServer(box, DbType(type), port), server);
    }

    void settingsDefaults()
    {
        TempHome home;
        home.writeFile(QStringLiteral("setting.ini"), "[system]\nservername=host,7788\n");
        const ConnParams p = TSettingIni().connParams();
        QCOMPARE(p.type, DbType::MSSql);           // files without dbtype are SQL Server installations
        QCOMPARE(p.database, QStringLiteral("diDovez"));
        QCOMPARE(p.user, QStringLiteral("sa"));
        QCOMPARE(p.password, QString());           // no password key: empty password
        QCOMPARE(p.server, QStringLiteral("host,7788"));
        QCOMPARE(p.host(), QStringLiteral("host"));
        QCOMPARE(p.effectivePort(), 7788);
    }

    // An exception thrown in a slot is appended to the day's log and not shown.
    void exceptionInSlotIsLogged()
    {
        TempHome home;
        MsgRecorder boxes;
        QPushButton button;
        connect(&button, &QPushButton::clicked, this, [] { throw ZelkoError(QStringLiteral("出错了 'x'")); });
        QTest::mouseClick(&button, Qt::LeftButton);
        QMetaObject::invokeMethod(this, [] { throw std::runtime_error("second"); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        const QString log = readFile(dayLog(home));
        QVERIFY2(log.contains(QStringLiteral("Msg:出错了 'x'Trace:")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Msg:secondTrace:")));
        QCOMPARE(log.count(QLatin1Char('\n')), 2);
        QCOMPARE(boxes.shown.size(), 0);
    }

    void debugLogFile()
    {
        TempHome home;
        {
            TDebugLogFile first(home.path());
            first.AddLog(QStringLiteral("one"));
            QCOMPARE(readFile(first.fileName()), QStringLiteral("one\n"));
        }
        TDebugLogFile second(home.path());     // a second log of the same day starts empty
        QCOMPARE(readFile(second.fileName()), QString());
        QVERIFY_THROWS_EXCEPTION(ZelkoError, TDebugLogFile(QStringLiteral("/proc/no/such/dir")));
    }
};

int main(int argc, char **argv)
{
    ZelkoApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_startup.moc"
