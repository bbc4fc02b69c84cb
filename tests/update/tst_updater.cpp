// The updater's wizard against files served on 127.0.0.1, and the command line
// of the Update program itself.
#include "testhttpserver.h"
#include "update/frmmain.h"
#include "update/updatefiles.h"
#include "update/updmsg.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Published {
    QString path;               // as listed in the manifest
    QByteArray content;         // what the manifest promises
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

struct Shown {
    UpdMsg::Kind kind;
    QString caption;
    QString text;
};

// A program folder with an installed program, a server publishing a release,
// and recorders of messages, stopped and started programs.
struct Fixture {
    QTemporaryDir program;
    TestHttpServer server;
    QList<Shown> shown;
    QList<bool> answers;
    std::function<void()> onQuestion;
    QList<UpdateProcess::Request> started;
    QStringList stopped;
    bool stopWorks = true;

    Fixture()
    {
        if (!server.listen())
            qFatal("no test server");
        UpdMsg::setHandler([this](UpdMsg::Kind kind, const QString &caption, const QString &text) {
            shown << Shown{kind, caption, text};
            if (kind == UpdMsg::Question && onQuestion)
                onQuestion();
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        UpdateProcess::setLauncher([this](const UpdateProcess::Request &r) {
            started << r;
            return true;
        });
        UpdateProcess::setStopper([this](const QString &exe) {
            stopped << exe;
            return stopWorks;
        });
        writeFile(caller(), "old program");
        QFile::setPermissions(caller(), QFile::permissions(caller()) | QFile::ExeOwner | QFile::ExeUser);
    }
    ~Fixture()
    {
        UpdMsg::setHandler({});
        UpdateProcess::setLauncher({});
        UpdateProcess::setStopper({});
    }

    QString file(const QString &name) const { return program.filePath(name); }
    QString caller() const { return QDir::toNativeSeparators(file(QStringLiteral("Zelko"))); }

    // Publishes the files (served content may differ from what the manifest
    // promises) and writes the manifest the main program hands over.
    QString manifest(const QList<Published> &files, const QString &runAfterDone = QStringLiteral("%Copy%"),
                     const QString &callerPath = QString())
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZLUpdate>"
                                     "<Caller>%1</Caller><Title>Zelko 2.0</Title><DescText>新版本说明</DescText>"
                                     "<FinishText>文件已下载</FinishText><RemoteLocation>%2/files/</RemoteLocation>"
                                     "<LocalLocation>%3</LocalLocation><RunAfterDone>%4</RunAfterDone><Files>")
                          .arg((callerPath.isEmpty() ? caller() : callerPath).toHtmlEscaped(), server.base(),
                               QDir::toNativeSeparators(program.path() + QLatin1Char('/')).toHtmlEscaped(),
                               runAfterDone.toHtmlEscaped());
        for (const Published &f : files) {
            xml += QStringLiteral("<File><Path>%1</Path><Size>%2</Size><MD5>%3</MD5></File>")
                       .arg(f.path.toHtmlEscaped())
                       .arg(f.content.size())
                       .arg(QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex().toUpper()));
            QStringList parts = f.path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
            for (QString &part : parts)
                part = QString::fromLatin1(QUrl::toPercentEncoding(part));
            const QString served = parts.join(QLatin1Char('/'));
            if (!server.routes.contains(QStringLiteral("/files/") + served))
                server.set(QStringLiteral("/files/") + served, f.content);
        }
        xml += QStringLiteral("</Files></ZLUpdate>\n");
        const QString path = file(UpdateFiles::manifestName());
        writeFile(path, xml.toUtf8());
        return path;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    // Entries the update left in the program folder besides the files.
    QStringList leftovers() const
    {
        return QDir(program.path()).entryList(QStringList{QStringLiteral("ZLUpdate-*")}, QDir::AllEntries | QDir::Hidden);
    }
};

const QByteArray kNewProgram = QByteArray("new program ").repeated(200);     // 2400 bytes
const QByteArray kData = QByteArray(3000, 'd');

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void pagesWithNothingToDownload();
    void downloadsStagesAndInstalls();
    void failedDownloadRefusedAnswerNo_data();
    void failedDownloadRefusedAnswerNo();
    void retryStartsOverWithResetProgress();
    void refusedManifest_data();
    void refusedManifest();
    void onlyTheCallerIsStarted_data();
    void onlyTheCallerIsStarted();
    void cancelOnFinishPage();
    void cancelOnlyWhenConfirmed();
    void runningCopyNotStopped();
    void commandLine_data();
    void commandLine();
};

void TestUpdater::pagesWithNothingToDownload()
{
    Fixture fx;
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({})));
    w.show();
    QCOMPARE(w.currentPage(), TfrmMain::Welcome);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelko 2.0 - 欢迎"));
    QCOMPARE(w.lblTitle->text(), QStringLiteral("Zelko 2.0"));
    QCOMPARE(w.lblDesc->text(), QStringLiteral("新版本说明"));
    QVERIFY(!w.btnPrev->isVisible());
    QCOMPARE(w.btnNext->text(), QStringLiteral("下一步"));
    QVERIFY(w.btnCancel->isVisible());
    QCOMPARE(w.size(), QSize(525, 270));

    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QCOMPARE(w.currentPage(), TfrmMain::Finish);
    QVERIFY(w.FHasDown);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelko 2.0 - 下载完成"));
    QCOMPARE(w.lblFinishText->text(), QStringLiteral("文件已下载"));
    QCOMPARE(w.btnNext->text(), QStringLiteral("完  成"));
    QVERIFY(!w.btnCancel->isVisible());
    QVERIFY(w.btnPrev->isVisible());
    // Back from the finish page: the download page moves straight on again.
    QTest::mouseClick(w.btnPrev, Qt::LeftButton);
    QCOMPARE(w.currentPage(), TfrmMain::Finish);

    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QVERIFY(w.IsFinished());
    QVERIFY(!w.isVisible());
    QVERIFY(fx.server.requests.isEmpty());
    QCOMPARE(fx.stopped, QStringList{fx.caller()});
    QCOMPARE(fx.started.size(), 1);
    QCOMPARE(fx.started.at(0).program, fx.caller());
    QVERIFY(fx.started.at(0).arguments.isEmpty());
    QVERIFY(fx.shown.isEmpty());
}

void TestUpdater::downloadsStagesAndInstalls()
{
    Fixture fx;
    writeFile(fx.file(QStringLiteral("keep.txt")), "kept");
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}, {QStringLiteral("data\\cn\\说明.txt"), kData}})));
    QCOMPARE(w.FFiles, (QStringList{QStringLiteral("Zelko"), QStringLiteral("data/cn/说明.txt")}));
    QCOMPARE(w.FTotalSize, qint64(kNewProgram.size() + kData.size()));
    QCOMPARE(w.clist->count(), 2);
    QVERIFY(!w.clist->isEnabled());
    w.show();
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelko 2.0 - 下载文件"));
    QVERIFY(!w.btnNext->isEnabled());
    QTRY_COMPARE(w.currentPage(), TfrmMain::Finish);

    // Asked with "/" separators, the Chinese name as UTF-8.
    QCOMPARE(fx.server.requests,
             (QStringList{QStringLiteral("/files/Zelko"), QStringLiteral("/files/data/cn/%E8%AF%B4%E6%98%8E.txt")}));
    QCOMPARE(w.clist->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.clist->item(1)->checkState(), Qt::Checked);
    QCOMPARE(w.awCount, w.FTotalSize);
    QCOMPARE(w.paBar->value(), w.paBar->maximum());
    QCOMPARE(w.pBar->value(), w.pBar->maximum());
    QCOMPARE(w.lblAllK->text(), QStringLiteral("5K of 5K"));
    QVERIFY(w.lblCurrK->text().isEmpty());
    // Downloaded, but nothing replaced until the user finishes.
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("data"))));
    const QString staging = w.StagingDir();
    QVERIFY(QFile::exists(staging));

    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QVERIFY(w.IsFinished());
    QCOMPARE(readFile(fx.caller()), kNewProgram);
    QVERIFY(QFileInfo(fx.caller()).isExecutable());
    // Stored with the platform's separators.
    const QString data = fx.file(QStringLiteral("data")) + QDir::separator() + QStringLiteral("cn") + QDir::separator()
                         + QStringLiteral("说明.txt");
    QCOMPARE(readFile(data), kData);
    QCOMPARE(readFile(fx.file(QStringLiteral("keep.txt"))), QByteArray("kept"));
    QVERIFY(!QFile::exists(staging));
    QVERIFY(fx.leftovers().isEmpty());
    QCOMPARE(fx.stopped, QStringList{fx.caller()});
    QCOMPARE(fx.started.size(), 1);
    QCOMPARE(fx.started.at(0).program, fx.caller());
    QVERIFY(fx.shown.isEmpty());
}

void TestUpdater::failedDownloadRefusedAnswerNo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("tampered file") << "tampered";
    QTest::newRow("longer file") << "longer";
    QTest::newRow("shorter file") << "shorter";
    QTest::newRow("not found") << "404";
    QTest::newRow("error page with the right bytes") << "500";
}

void TestUpdater::failedDownloadRefusedAnswerNo()
{
    QFETCH(QString, kind);
    Fixture fx;
    QByteArray served = kData;
    int status = 200;
    if (kind == QLatin1String("tampered"))
        served[100] = 'X';
    else if (kind == QLatin1String("longer"))
        served += "more";
    else if (kind == QLatin1String("shorter"))
        served.chop(1);
    else
        status = kind.toInt();
    fx.server.set(QStringLiteral("/files/data.txt"), served, status);
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}, {QStringLiteral("data.txt"), kData}})));
    w.show();
    fx.answers << false;    // no retry
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QTRY_VERIFY(w.IsFinished());

    QCOMPARE(fx.shown.size(), 1);
    QCOMPARE(fx.shown.at(0).kind, UpdMsg::Question);
    QCOMPARE(fx.shown.at(0).caption, QStringLiteral("是否重试？"));
    QCOMPARE(fx.shown.at(0).text, QStringLiteral("不能下载文件，是否重试？"));
    QVERIFY(w.usCancel);
    QVERIFY(!w.FHasDown);
    QCOMPARE(w.clist->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.clist->item(1)->checkState(), Qt::Unchecked);
    // The installation is as it was and nothing runs.
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("data.txt"))));
    QVERIFY(fx.leftovers().isEmpty());
    QVERIFY(fx.stopped.isEmpty());
    QVERIFY(fx.started.isEmpty());
}

void TestUpdater::retryStartsOverWithResetProgress()
{
    Fixture fx;
    QByteArray tampered = kData;
    tampered[0] = 'X';
    fx.server.set(QStringLiteral("/files/data.txt"), tampered);
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}, {QStringLiteral("data.txt"), kData}})));
    qint64 progressAtQuestion = -1;
    fx.onQuestion = [&] {
        progressAtQuestion = w.awCount;
        fx.server.set(QStringLiteral("/files/data.txt"), kData);    // the publisher repaired the file
    };
    fx.answers << true;
    w.show();
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QTRY_COMPARE(w.currentPage(), TfrmMain::Finish);

    QCOMPARE(progressAtQuestion, qint64(kNewProgram.size()));
    QCOMPARE(fx.shown.size(), 1);
    // Started over from the first file, and the overall progress with it.
    QCOMPARE(fx.server.requests,
             (QStringList{QStringLiteral("/files/Zelko"), QStringLiteral("/files/data.txt"),
                          QStringLiteral("/files/Zelko"), QStringLiteral("/files/data.txt")}));
    QCOMPARE(w.awCount, w.FTotalSize);
    QCOMPARE(w.lblAllK->text(), QStringLiteral("5K of 5K"));
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QVERIFY(w.IsFinished());
    QCOMPARE(readFile(fx.file(QStringLiteral("data.txt"))), kData);
    QCOMPARE(readFile(fx.caller()), kNewProgram);
    QCOMPARE(fx.started.size(), 1);
}

void TestUpdater::refusedManifest_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("parent") << "../Zelko";
    QTest::newRow("parent inside") << "data\\..\\..\\Zelko";
    QTest::newRow("absolute") << "/tmp/Zelko";
    QTest::newRow("drive") << "C:\\Zelko.exe";
    QTest::newRow("through a link") << "out/Zelko";
}

void TestUpdater::refusedManifest()
{
    QFETCH(QString, path);
    Fixture fx;
    QTemporaryDir outside;
    QVERIFY(QFile::link(outside.path(), fx.file(QStringLiteral("out"))));
    TfrmMain w;
    QVERIFY(!w.Start(fx.manifest({{QStringLiteral("ok.txt"), "ok"}, {path, kNewProgram}})));
    QCOMPARE(fx.texts(), QStringList{QStringLiteral("XML配置文件格式错误，程序将关闭！")});
    QVERIFY(fx.server.requests.isEmpty());
    QVERIFY(QDir(outside.path()).isEmpty());
    QVERIFY(fx.started.isEmpty());
}

void TestUpdater::onlyTheCallerIsStarted_data()
{
    QTest::addColumn<QString>("runAfterDone");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("started");
    QTest::newRow("copy") << "%Copy%" << "" << true;
    QTest::newRow("command line") << "sh -c \"touch %LocalLocation%ran\"" << "" << true;
    QTest::newRow("program in folder") << "%LocalLocation%ran.sh" << "" << true;
    QTest::newRow("caller outside the folder") << "%Copy%" << "/bin/sh" << false;
    QTest::newRow("caller missing") << "%Copy%" << "missing" << false;
}

void TestUpdater::onlyTheCallerIsStarted()
{
    QFETCH(QString, runAfterDone);
    QFETCH(QString, caller);
    QFETCH(bool, started);
    Fixture fx;
    writeFile(fx.file(QStringLiteral("ran.sh")), "#!/bin/sh\ntouch \"$0.ran\"\n");
    QFile::setPermissions(fx.file(QStringLiteral("ran.sh")), QFile::permissions(fx.file(QStringLiteral("ran.sh"))) | QFile::ExeOwner);
    UpdateProcess::setLauncher({});     // real starts: nothing but the caller may run
    const QString callerPath = caller == QLatin1String("missing") ? fx.file(QStringLiteral("gone")) : caller;
    // The caller is a script that leaves a mark when it runs.
    writeFile(fx.caller(), "#!/bin/sh\ntouch \"$0.started\"\n");
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({}, runAfterDone, callerPath)));
    w.show();
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QCOMPARE(w.currentPage(), TfrmMain::Finish);
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QVERIFY(w.IsFinished());
    QCOMPARE(w.CallerStarted(), started);
    // A caller outside the program folder is neither stopped nor started.
    QCOMPARE(fx.stopped.size(), started ? 1 : 0);
    if (started)
        QTRY_VERIFY(QFile::exists(fx.caller() + QStringLiteral(".started")));
    else
        QTest::qWait(300);
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("ran"))));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("ran.sh.ran"))));
}

void TestUpdater::cancelOnFinishPage()
{
    Fixture fx;
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}})));
    w.show();
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QTRY_COMPARE(w.currentPage(), TfrmMain::Finish);
    // The cancel button is hidden here; closing the window asks the same question.
    fx.answers << true;
    w.close();
    QTRY_VERIFY(w.IsFinished());
    QCOMPARE(fx.shown.size(), 1);
    QCOMPARE(fx.shown.at(0).caption, QStringLiteral("取消确认"));
    QCOMPARE(fx.shown.at(0).text, QStringLiteral("你确定要取消当前的操作吗？"));
    QVERIFY(w.usCancel);
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.stopped.isEmpty());
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(fx.leftovers().isEmpty());
}

void TestUpdater::cancelOnlyWhenConfirmed()
{
    Fixture fx;
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}})));
    w.show();
    fx.answers << false << false;
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    w.close();
    QTRY_COMPARE(fx.shown.size(), 2);
    QVERIFY(w.isVisible());
    QVERIFY(!w.IsFinished());
    QCOMPARE(w.currentPage(), TfrmMain::Welcome);
    // Escape is the cancel button.
    fx.answers << true;
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.IsFinished());
    QCOMPARE(fx.shown.size(), 3);
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.server.requests.isEmpty());
}

void TestUpdater::runningCopyNotStopped()
{
    Fixture fx;
    fx.stopWorks = false;
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}})));
    w.show();
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QTRY_COMPARE(w.currentPage(), TfrmMain::Finish);
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QVERIFY(w.IsFinished());
    QCOMPARE(fx.texts(), QStringList{QStringLiteral("不能停止进程：“") + fx.caller() + QStringLiteral("”")});
    // The files of a running program are not replaced.
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.leftovers().isEmpty());
}

void TestUpdater::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no argument") << QStringList() << QByteArray() << 1 << "请提供足够的参数以便程序运行！";
    QTest::newRow("blank argument") << QStringList{QStringLiteral("  ")} << QByteArray() << 0 << "";
    QTest::newRow("missing file") << QStringList{QStringLiteral("missing.xml")} << QByteArray() << 1
                                  << "不能打开XML配置文件，程序将关闭！";
    QTest::newRow("not xml") << QStringList{QStringLiteral("m.xml")} << QByteArray("Version=2") << 1
                             << "不能打开XML配置文件，程序将关闭！";
    QTest::newRow("bad size") << QStringList{QStringLiteral("m.xml")}
                              << QByteArray("<r><LocalLocation>.</LocalLocation><Files><F><Path>a</Path><Size>x</Size>"
                                            "<MD5>0123456789ABCDEF0123456789ABCDEF</MD5></F></Files></r>")
                              << 1 << "XML配置文件格式错误，程序将关闭！";
    QTest::newRow("no folder") << QStringList{QStringLiteral("m.xml")} << QByteArray("<r><Files/></r>") << 1
                               << "XML配置文件格式错误，程序将关闭！";
}

void TestUpdater::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, manifest);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (!manifest.isEmpty())
        writeFile(dir.filePath(QStringLiteral("m.xml")), manifest);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELKO_UPDATE_UNATTENDED"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELKO_UPDATE_EXE), arguments);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (message.isEmpty())
        QVERIFY2(!err.contains(QStringLiteral("：")), qPrintable(err));
    else
        QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
