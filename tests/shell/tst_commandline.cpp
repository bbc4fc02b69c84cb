// The program's command line: help, version, the schema script and unknown
// options answer without a window and with the right exit code.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each test launches the built program as a separate process through run and judges it only by
// exit code and the text it prints, so nothing in this test process needs a display.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QString program() const
    {
        // The program is looked up one folder above the test binary's own folder; for example, a
        // test binary in /b/tests gives /b/Zelko.
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../Zelko"));
    }

    // Runs the program without a display; exit code, standard output and error.
    int run(const QStringList &args, QString *out = nullptr, QString *err = nullptr, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Stripping these variables leaves the child no display or platform named in its
        // environment, so any path that wanted a window could not open one here.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(program(), args);
        // Closing the write channel ends standard input, so a child reading a password line
        // reaches end of input instead of waiting; without input the channel stays open.
        if (!input.isEmpty()) {
            p.write(input);
            p.closeWriteChannel();
        }
        // A run still going after 60 seconds gives -1.
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        // A crash gives -2, so a crash, a timeout and a real exit code all fail a comparison
        // differently.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

private slots:
    void helpAndVersion()
    {
        QString out;
        // Both names must appear together with the same version text, which is joined onto the
        // literals at compile time.
        QCOMPARE(run({QStringLiteral("--version")}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("Zelko " ZELKO_VERSION_TEXT)));
        QVERIFY(out.contains(QStringLiteral("VelReport " ZELKO_VERSION_TEXT)));
        // The same out string is overwritten by the help text, and each listed option must appear
        // in it.
        QCOMPARE(run({QStringLiteral("--help")}, &out), 0);
        for (const char *option : {"--home", "--create-admin", "--create-admin-file", "--print-schema", "--version"})
            QVERIFY2(out.contains(QLatin1String(option)), option);
    }

    void unknownOptionIsAnError()
    {
        QString err;
        QCOMPARE(run({QStringLiteral("--bogus")}, nullptr, &err), 1);
        QVERIFY(err.contains(QStringLiteral("bogus")));
        QVERIFY(err.contains(QStringLiteral("--home")));      // the usage text follows
        // A stray positional argument is rejected with the same exit code 1 as an unknown option.
        QCOMPARE(run({QStringLiteral("stray")}, nullptr, &err), 1);
    }

    void schemaScript()
    {
        QString out;
        QCOMPARE(run({QStringLiteral("--print-schema"), QStringLiteral("postgres")}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("CREATE TABLE")));
        // A database name the schema printer does not accept exits with 1.
        QCOMPARE(run({QStringLiteral("--print-schema"), QStringLiteral("oracle")}), 1);
    }

    // A fresh folder gets its settings, database and administrator without a window.
    void scriptedFirstStart()
    {
        QTemporaryDir home;
        QString err;
        // The password arrives on standard input, and the platform is forced to offscreen on the
        // command line.
        QCOMPARE(run({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--home"), home.path(),
                      QStringLiteral("--init-sqlite"), QStringLiteral("--create-admin")},
                     nullptr, &err, "s3cret\n"),
                 0);
        QVERIFY2(err.contains(QStringLiteral("admin")), qPrintable(err));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("zelko.db"))));
        // A second administrator request on the same folder must fail with 2, which is kept apart
        // from the 1 used for bad input.
        QCOMPARE(run({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--home"), home.path(),
                      QStringLiteral("--create-admin")},
                     nullptr, nullptr, "again\n"),
                 2);
    }

    // A scripted installation on a server without a display: no platform
    // plugin is asked for, neither named on the command line nor in the
    // environment.
    void installWithoutDisplay()
    {
        QTemporaryDir home;
        QFile password(home.filePath(QStringLiteral("pw.txt")));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("s3cret\n");
        password.close();
        QString err;
        // Here no platform is named at all and the password is read from a file, so the whole
        // install runs with the stripped environment alone.
        QCOMPARE(run({QStringLiteral("--home"), home.path(), QStringLiteral("--init-sqlite"),
                      QStringLiteral("--create-admin-file"), password.fileName()},
                     nullptr, &err),
                 0);
        QVERIFY2(err.contains(QStringLiteral("管理员帐号 admin 已建立")), qPrintable(err));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("zelko.db"))));
        QCOMPARE(run({QStringLiteral("--home"), home.path(), QStringLiteral("--create-admin")}, nullptr, &err,
                     "again\n"),
                 2);
        QVERIFY2(err.contains(QStringLiteral("已有可以登录的帐号")), qPrintable(err));
        // An unreadable password file counts as bad input and gives 1, not the 2 used when an
        // account already exists.
        QCOMPARE(run({QStringLiteral("--home"), home.path(), QStringLiteral("--create-admin-file"),
                      home.filePath(QStringLiteral("missing.txt"))},
                     nullptr, &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("不能读取密码文件")), qPrintable(err));
        QString out;
        QCOMPARE(run({QStringLiteral("--print-schema"), QStringLiteral("sqlite")}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("CREATE TABLE")));
        // A folder without connection settings: said, not asked in a window.
        QTemporaryDir empty;
        // An empty folder has no settings file, so the request must end with 1 and a message
        // rather than a prompt.
        QCOMPARE(run({QStringLiteral("--home"), empty.path(), QStringLiteral("--create-admin")}, nullptr, &err,
                     "x\n"),
                 1);
        QVERIFY2(err.contains(QStringLiteral("配置文件不存在")), qPrintable(err));
    }
};

// The test process itself runs on a non-graphical application object.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
