// The updater's wizard against files served on 127.0.0.1, what it refuses to
// install and why, and the command line of the Update program itself.
#include "testhttpserver.h"
#include "update/frmmain.h"
#include "update/updatefiles.h"
#include "update/updatesignature.h"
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

// One file to publish: its path as the manifest lists it and the bytes from which the manifest's
// size, MD5 and optional SHA-256 are computed. manifest() also serves these bytes, unless the test
// has already set other content on the same route.
struct Published {
    QString path;               // as listed in the manifest
    QByteArray content;         // what the manifest promises
};

// If the file cannot be opened, this returns the marker "<missing>" instead of empty bytes. That
// way a check against empty expected content cannot pass just because the file is absent.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, so nested paths such as data/cn/... can be written into a
// fresh folder. If the file cannot be opened, nothing is written and nothing is reported.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

// One call to the UpdMsg handler, kept in the order the updater made it, so tests can compare the
// kind, caption and text of each message.
struct Shown {
    UpdMsg::Kind kind;
    QString caption;
    QString text;
};

// Upper-case hex, the same form manifest() writes into <MD5> and <SHA256>. replacedFileRefused
// searches the manifest text for this exact string, so both sides have to produce it the same way.
QString digest(const QByteArray &data, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, algorithm).toHex().toUpper());
}

// The program's home with the publisher's public key in its setting.ini, as
// the updater reads it.
void trustKey(const QString &home, const QByteArray &publicKey)
{
    // Writes only a [system] section holding the Base64 public key. Any earlier setting.ini in
    // that folder is overwritten, which refusedUpdate relies on when it writes a key that is not
    // valid.
    writeFile(QDir(home).filePath(QStringLiteral("setting.ini")),
              "[system]\nupdatekey=" + publicKey.toBase64() + "\n");
}

// A program folder with an installed program, a server publishing a release
// signed by the publisher, and recorders of messages, stopped and started
// programs.
struct Fixture {
    // Removed with all its contents when the fixture is destroyed, so each test starts from an
    // empty program folder.
    QTemporaryDir program;
    TestHttpServer server;
    // A fresh key pair for each fixture. manifest() signs with its secret half, and the
    // constructor puts its public half into setting.ini.
    const UpdateSignature::KeyPair publisher = UpdateSignature::makeKeyPair();
    // Goes into <Version> as it stands. refusedUpdate sets it to "9", and the updater reports that
    // as version 0.0.9 in its downgrade refusal.
    QString version = QStringLiteral("90000");
    // When false, manifest() lists only the MD5 for each file, so the MD5-only check can be
    // exercised.
    bool withSha256 = true;
    QList<Shown> shown;
    // Answers for Question messages, used front to back. Once the queue is empty, every answer is
    // false (no).
    QList<bool> answers;
    // Runs after a question is recorded but before it is answered. This lets a test change what
    // the server serves between a failure and a retry.
    std::function<void()> onQuestion;
    // Each start the updater requests; while the recording launcher is installed, no process is
    // really started.
    QList<UpdateProcess::Request> started;
    QStringList stopped;
    // What the stopper reports back. False makes the updater act as though the running program
    // could not be stopped.
    bool stopWorks = true;

    // Installs the three hooks before any TfrmMain exists. It then writes an executable "old
    // program" as the caller and points ZELKO_HOME at the program folder, where trustKey has just
    // placed the publisher's key.
    Fixture()
    {
        // Every test needs the local server, so a failure to listen ends the whole run instead of
        // failing tests one by one.
        if (!server.listen())
            qFatal("no test server");
        UpdMsg::setHandler([this](UpdMsg::Kind kind, const QString &caption, const QString &text) {
            shown << Shown{kind, caption, text};
            if (kind == UpdMsg::Question && onQuestion)
                onQuestion();
            // Every message is recorded. The return value is used as the answer: the next queued
            // one, or false once the queue is empty.
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        UpdateProcess::setLauncher([this](const UpdateProcess::Request &r) {
            started << r;
            return true;
        });
        // Records each executable the updater asks to stop; the result is taken from stopWorks at
        // the time of the call.
        UpdateProcess::setStopper([this](const QString &exe) {
            stopped << exe;
            return stopWorks;
        });
        writeFile(caller(), "old program");
        QFile::setPermissions(caller(), QFile::permissions(caller()) | QFile::ExeOwner | QFile::ExeUser);
        trustKey(program.path(), publisher.publicKey);
        qputenv("ZELKO_HOME", QFile::encodeName(program.path()));
    }
    // The hooks' lambdas capture this, so they are reset to empty here. Otherwise a later test
    // could call into a destroyed fixture.
    ~Fixture()
    {
        qunsetenv("ZELKO_HOME");
        UpdMsg::setHandler({});
        UpdateProcess::setLauncher({});
        UpdateProcess::setStopper({});
    }

    QString file(const QString &name) const { return program.filePath(name); }
    // The installed program's path, with native separators as the updater's own paths use them.
    // Tests compare stopped and started entries against this exact string.
    QString caller() const { return QDir::toNativeSeparators(file(QStringLiteral("Zelko"))); }

    // Publishes the files (served content may differ from what the manifest
    // promises) and writes the manifest the main program hands over, with the
    // publisher's signed manifest and its signature beside it.
    QString manifest(const QList<Published> &files, const QString &runAfterDone = QStringLiteral("%Copy%"),
                     const QString &callerPath = QString())
    {
        // The placeholders are filled in one pass: %1 the caller, %2 the server base followed by
        // /files/, %3 the program folder with a trailing separator, %4 the RunAfterDone text and
        // %5 the version. All XML text is escaped, so paths such as ../Zelko stay literal.
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZLUpdate>"
                                     "<Caller>%1</Caller><Title>Zelko 2.0</Title><DescText>新版本说明</DescText>"
                                     "<FinishText>文件已下载</FinishText><RemoteLocation>%2/files/</RemoteLocation>"
                                     "<LocalLocation>%3</LocalLocation><RunAfterDone>%4</RunAfterDone>"
                                     "<Version>%5</Version><Files>")
                          .arg((callerPath.isEmpty() ? caller() : callerPath).toHtmlEscaped(), server.base(),
                               QDir::toNativeSeparators(program.path() + QLatin1Char('/')).toHtmlEscaped(),
                               runAfterDone.toHtmlEscaped(), version);
        // Size and digests always come from Published::content, never from what the server is set
        // to send. This is how a test can promise one file and serve another.
        for (const Published &f : files) {
            xml += QStringLiteral("<File><Path>%1</Path><Size>%2</Size><MD5>%3</MD5>%4</File>")
                       .arg(f.path.toHtmlEscaped())
                       .arg(f.content.size())
                       .arg(digest(f.content, QCryptographicHash::Md5),
                            withSha256 ? QStringLiteral("<SHA256>%1</SHA256>").arg(digest(f.content, QCryptographicHash::Sha256))
                                       : QString());
            // Builds the URL route. The path is split on / and \, each part is percent-encoded,
            // and the parts are joined with /. For example, data\cn\说明.txt becomes
            // /files/data/cn/%E8%AF%B4%E6%98%8E.txt, which is the request
            // downloadsStagesAndInstalls expects.
            QStringList parts = f.path.split(QRegularExpression(QStringLiteral("[/\\\\]")));
            for (QString &part : parts)
                part = QString::fromLatin1(QUrl::toPercentEncoding(part));
            const QString served = parts.join(QLatin1Char('/'));
            // A route the test set earlier (tampered, cut short, or an error status) is kept. Only
            // routes not yet set get the promised bytes.
            if (!server.routes.contains(QStringLiteral("/files/") + served))
                server.set(QStringLiteral("/files/") + served, f.content);
        }
        xml += QStringLiteral("</Files></ZLUpdate>\n");
        // Writes three files from the same bytes: the handover manifest, the signed copy, and a
        // signature over that copy. Tests that change the copy or the signature do so after this
        // returns.
        const QString path = file(UpdateFiles::manifestName());
        writeFile(path, xml.toUtf8());
        writeFile(signedManifest(), xml.toUtf8());
        writeFile(signature(), UpdateSignature::sign(xml.toUtf8(), publisher.secretKey));
        return path;
    }
    QString signedManifest() const { return file(UpdateFiles::signedManifestName()); }
    // The signature's file name is derived from the signed copy by UpdateSignature, so tests never
    // write that name out themselves.
    QString signature() const { return UpdateSignature::signatureFile(signedManifest()); }

    // Only the texts of the recorded messages, for tests that care neither about kind nor caption.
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
        // Staging and other working entries have names starting with ZLUpdate-, and hidden ones
        // are included. An empty list means nothing of the update was left behind.
        return QDir(program.path()).entryList(QStringList{QStringLiteral("ZLUpdate-*")}, QDir::AllEntries | QDir::Hidden);
    }
};

// 2400 bytes plus kData's 3000 makes a total of 5400, which the progress label shows as "5K of
// 5K".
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
    void refusedUpdate_data();
    void refusedUpdate();
    void replacedFileRefused_data();
    void replacedFileRefused();
    void onlyTheCallerIsStarted_data();
    void onlyTheCallerIsStarted();
    void cancelOnFinishPage();
    void cancelOnlyWhenConfirmed();
    void runningCopyNotStopped();
    void commandLine_data();
    void commandLine();
    void publisherCommandLine();
};

// With an empty file list, Next jumps from the welcome page straight to the finish page without a
// single request. Finish then stops the caller and starts it again without arguments, and no
// message is shown.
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
    // The wizard's fixed window size is part of what is checked here.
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

// Downloads fill only a staging folder. The installation changes only when Finish is clicked, and
// files not named in the manifest, such as keep.txt, stay untouched.
void TestUpdater::downloadsStagesAndInstalls()
{
    Fixture fx;
    writeFile(fx.file(QStringLiteral("keep.txt")), "kept");
    TfrmMain w;
    QVERIFY(w.Start(fx.manifest({{QStringLiteral("Zelko"), kNewProgram}, {QStringLiteral("data\\cn\\说明.txt"), kData}})));
    // Backslashes from the manifest are already turned into / when it is loaded, and the total
    // size adds up the listed sizes: 2400 + 3000 = 5400.
    QCOMPARE(w.FFiles, (QStringList{QStringLiteral("Zelko"), QStringLiteral("data/cn/说明.txt")}));
    QCOMPARE(w.FTotalSize, qint64(kNewProgram.size() + kData.size()));
    QCOMPARE(w.clist->count(), 2);
    QVERIFY(!w.clist->isEnabled());
    w.show();
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelko 2.0 - 下载文件"));
    // Next stays disabled while the download is running, so the user cannot skip ahead of it.
    QVERIFY(!w.btnNext->isEnabled());
    QTRY_COMPARE(w.currentPage(), TfrmMain::Finish);

    // Asked with "/" separators, the Chinese name as UTF-8.
    QCOMPARE(fx.server.requests,
             (QStringList{QStringLiteral("/files/Zelko"), QStringLiteral("/files/data/cn/%E8%AF%B4%E6%98%8E.txt")}));
    QCOMPARE(w.clist->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.clist->item(1)->checkState(), Qt::Checked);
    // The overall byte counter ends at 5400, the same as FTotalSize, and both progress bars are
    // full.
    QCOMPARE(w.awCount, w.FTotalSize);
    QCOMPARE(w.paBar->value(), w.paBar->maximum());
    QCOMPARE(w.pBar->value(), w.pBar->maximum());
    QCOMPARE(w.lblAllK->text(), QStringLiteral("5K of 5K"));
    QVERIFY(w.lblCurrK->text().isEmpty());
    // Downloaded, but nothing replaced until the user finishes.
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("data"))));
    // Taken before Finish, so the test can then check that the folder was removed during
    // installation.
    const QString staging = w.StagingDir();
    QVERIFY(QFile::exists(staging));

    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QVERIFY(w.IsFinished());
    QCOMPARE(readFile(fx.caller()), kNewProgram);
    // The new program keeps its execute permission after it replaces the old file.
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

// Each row makes data.txt fail in one way: one byte changed, four bytes appended, one byte cut
// off, a 404, or a 500 whose body is the correct bytes. The last row shows that the status alone
// is enough for a refusal.
void TestUpdater::failedDownloadRefusedAnswerNo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("tampered file") << "tampered";
    QTest::newRow("longer file") << "longer";
    QTest::newRow("shorter file") << "shorter";
    QTest::newRow("not found") << "404";
    QTest::newRow("error page with the right bytes") << "500";
}

// Zelko downloads correctly and data.txt fails. Answering no to the retry question finishes the
// wizard as cancelled, with nothing installed, nothing stopped and nothing started.
void TestUpdater::failedDownloadRefusedAnswerNo()
{
    QFETCH(QString, kind);
    Fixture fx;
    QByteArray served = kData;
    int status = 200;
    // The three byte-changing rows keep status 200. For the other rows the content stays correct
    // and the row's name is read as the status code.
    if (kind == QLatin1String("tampered"))
        served[100] = 'X';
    else if (kind == QLatin1String("longer"))
        served += "more";
    else if (kind == QLatin1String("shorter"))
        served.chop(1);
    else
        status = kind.toInt();
    // Set before manifest() runs, so the correct bytes are never put on this route.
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
    // A file that arrived whole but with other bytes is named, and why.
    QCOMPARE(fx.shown.at(0).text, kind == QLatin1String("tampered")
                                      ? QStringLiteral("文件“data.txt”与升级清单中的 SHA-256 校验值不符，可能已被替换，不会安装。\n"
                                                       "不能下载文件，是否重试？")
                                      : QStringLiteral("不能下载文件，是否重试？"));
    QVERIFY(w.usCancel);
    QVERIFY(!w.FHasDown);
    // The first item is ticked because Zelko arrived in full; the failed second item is left
    // unticked.
    QCOMPARE(w.clist->item(0)->checkState(), Qt::Checked);
    QCOMPARE(w.clist->item(1)->checkState(), Qt::Unchecked);
    // The installation is as it was and nothing runs.
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("data.txt"))));
    QVERIFY(fx.leftovers().isEmpty());
    QVERIFY(fx.stopped.isEmpty());
    QVERIFY(fx.started.isEmpty());
}

// The first attempt serves data.txt with its first byte changed. onQuestion then repairs the route
// before the yes answer, so the retry succeeds.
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
        // When the question comes, only Zelko's 2400 bytes have been counted; none of the failed
        // file's bytes are included.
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

// Paths that reach outside the program folder. The last one, out/Zelko, goes through a symbolic
// link that the test creates to a folder outside.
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
    // out is a link inside the program folder that points to a separate temporary folder. Its
    // emptiness afterwards shows that nothing was written through the link.
    QVERIFY(QFile::link(outside.path(), fx.file(QStringLiteral("out"))));
    TfrmMain w;
    // ok.txt is listed first and is valid, yet Start still refuses. The whole manifest is checked
    // before anything is fetched.
    QVERIFY(!w.Start(fx.manifest({{QStringLiteral("ok.txt"), "ok"}, {path, kNewProgram}})));
    QCOMPARE(fx.texts(), QStringList{QStringLiteral("升级清单中的文件路径“%1”指向程序文件夹以外，已拒绝本次升级，没有下载或替换任何文件。").arg(path)});
    QVERIFY(fx.server.requests.isEmpty());
    QVERIFY(QDir(outside.path()).isEmpty());
    QVERIFY(fx.started.isEmpty());
}

// An empty reason marks the one row that must be accepted; every other row carries the exact
// refusal text it expects.
void TestUpdater::refusedUpdate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("correctly signed") << "signed" << "";
    QTest::newRow("unsigned") << "unsigned" << UpdateSignature::refusal(UpdateSignature::Result::NoSignature);
    QTest::newRow("signature file empty") << "empty" << UpdateSignature::refusal(UpdateSignature::Result::NoSignature);
    QTest::newRow("no signed manifest") << "nosigned" << UpdateSignature::refusal(UpdateSignature::Result::NoSignature);
    QTest::newRow("wrongly signed") << "garbage" << UpdateSignature::refusal(UpdateSignature::Result::Malformed);
    QTest::newRow("signed by another key") << "otherkey" << UpdateSignature::refusal(UpdateSignature::Result::Invalid);
    QTest::newRow("manifest replaced after signing") << "replaced" << UpdateSignature::refusal(UpdateSignature::Result::Invalid);
    QTest::newRow("company key is no key") << "badkey" << UpdateSignature::refusal(UpdateSignature::Result::NoKey);
    // The installed version comes from the build's ZELKO_VERSION_* macros, so this text follows
    // whatever version the build defines.
    QTest::newRow("downgrade") << "downgrade"
                               << QStringLiteral("升级清单的版本（0.0.9）低于已安装的版本（%1.%2.%3），拒绝降级，没有下载或替换任何文件。")
                                      .arg(ZELKO_VERSION_MAJOR).arg(ZELKO_VERSION_MINOR).arg(ZELKO_VERSION_RELEASE);
    QTest::newRow("path leaving the program folder") << "path"
                                                     << QStringLiteral("升级清单中的文件路径“../Zelko”指向程序文件夹以外，已拒绝本次升级，没有下载或替换任何文件。");
}

// Only a manifest signed with the trusted key and not older than the
// installation is taken; anything else is refused before a file is fetched,
// with the reason, and the installation stays as it was.
void TestUpdater::refusedUpdate()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    Fixture fx;
    if (kind == QLatin1String("downgrade"))
        fx.version = QStringLiteral("9");
    const QString path = kind == QLatin1String("path") ? QStringLiteral("../Zelko") : QStringLiteral("Zelko");
    // manifest() writes a valid signed set. Each row below then damages one part of it, after the
    // fact.
    const QString handover = fx.manifest({{path, kNewProgram}, {QStringLiteral("data.txt"), kData}});
    if (kind == QLatin1String("unsigned"))
        QVERIFY(QFile::remove(fx.signature()));
    else if (kind == QLatin1String("empty"))
        writeFile(fx.signature(), "");
    else if (kind == QLatin1String("nosigned"))
        QVERIFY(QFile::remove(fx.signedManifest()));
    else if (kind == QLatin1String("garbage"))
        writeFile(fx.signature(), "AAAA\n");
    else if (kind == QLatin1String("otherkey"))
        writeFile(fx.signature(), UpdateSignature::sign(readFile(fx.signedManifest()), UpdateSignature::makeKeyPair().secretKey));
    else if (kind == QLatin1String("replaced"))
        writeFile(fx.signedManifest(), readFile(fx.signedManifest()).replace("/files/", "/evil/"));
    else if (kind == QLatin1String("badkey"))
        writeFile(fx.file(QStringLiteral("setting.ini")), "[system]\nupdatekey=AAAA\n");

    TfrmMain w;
    // Unattended, the accepted row reaches IsFinished with no clicks and without showing a
    // message.
    w.SetUnattended(true);
    if (why.isEmpty()) {
        QVERIFY(w.Start(handover));
        w.show();
        QTRY_VERIFY(w.IsFinished());
        QCOMPARE(readFile(fx.caller()), kNewProgram);
        QCOMPARE(readFile(fx.file(QStringLiteral("data.txt"))), kData);
        QCOMPARE(fx.started.size(), 1);
        QVERIFY(fx.shown.isEmpty());
        return;
    }
    // A refused Start shows exactly one message, the reason, and leaves no staging entries behind.
    QVERIFY(!w.Start(handover));
    QCOMPARE(fx.texts(), QStringList{why});
    QVERIFY(fx.server.requests.isEmpty());
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("data.txt"))));
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.stopped.isEmpty());
    QVERIFY(fx.leftovers().isEmpty());
}

// With a SHA-256 listed, the message names that check; without one, it names MD5.
void TestUpdater::replacedFileRefused_data()
{
    QTest::addColumn<bool>("withSha256");
    QTest::addColumn<QString>("why");
    QTest::newRow("SHA-256 listed") << true << "文件“Zelko”与升级清单中的 SHA-256 校验值不符，可能已被替换，不会安装。";
    QTest::newRow("MD5 only") << false << "文件“Zelko”与升级清单中的 MD5 校验值不符，可能已被替换，不会安装。";
}

// A served file that is not the one the signed manifest lists installs
// nothing. With a SHA-256 digest listed, the MD5 no longer decides: the
// replacement here is even given the MD5 of the listed entry.
void TestUpdater::replacedFileRefused()
{
    QFETCH(bool, withSha256);
    QFETCH(QString, why);
    Fixture fx;
    fx.withSha256 = withSha256;
    QByteArray forged = kNewProgram;
    // One changed byte gives the same size, so only a digest can catch the replacement.
    forged[5] = 'X';
    fx.server.set(QStringLiteral("/files/Zelko"), forged);
    QString handover = fx.manifest({{QStringLiteral("Zelko"), kNewProgram}, {QStringLiteral("data.txt"), kData}});
    if (withSha256) {
        // The listed MD5 is the forged file's: only the SHA-256 tells them apart.
        QByteArray xml = readFile(fx.signedManifest());
        xml.replace(digest(kNewProgram, QCryptographicHash::Md5).toLatin1(), digest(forged, QCryptographicHash::Md5).toLatin1());
        writeFile(fx.signedManifest(), xml);
        // Signing again keeps the changed manifest validly signed, so the refusal can only come
        // from the file check.
        writeFile(fx.signature(), UpdateSignature::sign(xml, fx.publisher.secretKey));
    }
    TfrmMain w;
    QVERIFY(w.Start(handover));
    w.show();
    fx.answers << false;    // no retry
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    QTRY_VERIFY(w.IsFinished());
    // The reason and the retry question arrive as a single message, joined by a line break.
    QCOMPARE(fx.texts(), QStringList{why + QStringLiteral("\n不能下载文件，是否重试？")});
    QCOMPARE(readFile(fx.caller()), QByteArray("old program"));
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("data.txt"))));
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.leftovers().isEmpty());
}

// RunAfterDone may name a command or a script in the folder, but only the caller ever runs. A
// caller outside the program folder, or one that does not exist, is not started at all.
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
    // An executable script that, if it ever ran, would leave ran.sh.ran beside itself.
    writeFile(fx.file(QStringLiteral("ran.sh")), "#!/bin/sh\ntouch \"$0.ran\"\n");
    QFile::setPermissions(fx.file(QStringLiteral("ran.sh")), QFile::permissions(fx.file(QStringLiteral("ran.sh"))) | QFile::ExeOwner);
    // With the recording launcher removed, starts are real, so their marks on disk show what
    // actually ran.
    UpdateProcess::setLauncher({});     // real starts: nothing but the caller may run
    // The missing row points at a file named gone in the program folder, which is never created.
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

// On the finish page the downloads are staged. Cancelling by closing the window discards them, and
// neither stops nor starts the caller.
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
    // The cancel button and closing the window each ask once. Both are answered no, so the window
    // stays open on the welcome page.
    fx.answers << false << false;
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    w.close();
    QTRY_COMPARE(fx.shown.size(), 2);
    QVERIFY(w.isVisible());
    QVERIFY(!w.IsFinished());
    QCOMPARE(w.currentPage(), TfrmMain::Welcome);
    // Escape is the cancel button.
    fx.answers << true;
    // The third question is answered yes, and the wizard finishes at once, without ever contacting
    // the server.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.IsFinished());
    QCOMPARE(fx.shown.size(), 3);
    QVERIFY(fx.started.isEmpty());
    QVERIFY(fx.server.requests.isEmpty());
}

// When the caller cannot be stopped, the updater shows the path in its message and installs
// nothing. It also starts nothing.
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

// Each row gives the arguments, the manifest to write (none when empty), whether a signed copy and
// signature are placed beside it, the expected exit code, and a text expected in stderr.
void TestUpdater::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("signedCopy");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no argument") << QStringList() << QByteArray() << false << 1 << "请提供足够的参数以便程序运行！";
    // An argument made only of spaces ends with exit code 0 and without any message.
    QTest::newRow("blank argument") << QStringList{QStringLiteral("  ")} << QByteArray() << false << 0 << "";
    QTest::newRow("missing file") << QStringList{QStringLiteral("missing.xml")} << QByteArray() << false << 1
                                  << "不能打开XML配置文件，程序将关闭！";
    QTest::newRow("not xml") << QStringList{QStringLiteral("m.xml")} << QByteArray("Version=2") << true << 1
                             << "不能打开XML配置文件，程序将关闭！";
    QTest::newRow("bad size") << QStringList{QStringLiteral("m.xml")}
                              << QByteArray("<r><LocalLocation>.</LocalLocation><Files><F><Path>a</Path><Size>x</Size>"
                                            "<MD5>0123456789ABCDEF0123456789ABCDEF</MD5></F></Files></r>")
                              << true << 1 << "XML配置文件格式错误，程序将关闭！";
    QTest::newRow("no folder") << QStringList{QStringLiteral("m.xml")} << QByteArray("<r><Version>90000</Version><Files/></r>")
                               << true << 1 << "XML配置文件格式错误，程序将关闭！";
    QTest::newRow("unsigned") << QStringList{QStringLiteral("m.xml")} << QByteArray("<r><Version>90000</Version><Files/></r>")
                              << false << 1 << UpdateSignature::refusal(UpdateSignature::Result::NoSignature);
}

// Runs the built Update program in its own process, in a temporary working folder that holds the
// trusted key. The program runs offscreen and unattended, so messages go to stderr instead of
// dialogs.
void TestUpdater::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, manifest);
    QFETCH(bool, signedCopy);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const UpdateSignature::KeyPair publisher = UpdateSignature::makeKeyPair();
    trustKey(dir.path(), publisher.publicKey);
    if (!manifest.isEmpty())
        writeFile(dir.filePath(QStringLiteral("m.xml")), manifest);
    // The signed copy gets the same bytes as m.xml, signed with the key written into setting.ini
    // above.
    if (signedCopy) {
        const QString copy = dir.filePath(UpdateFiles::signedManifestName());
        writeFile(copy, manifest);
        writeFile(UpdateSignature::signatureFile(copy), UpdateSignature::sign(manifest, publisher.secretKey));
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELKO_UPDATE_UNATTENDED"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZELKO_HOME"), dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELKO_UPDATE_EXE), arguments);
    // 20 seconds is enough for the program to finish; a hang fails the test instead of blocking
    // it.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // An empty expectation is checked by the absence of the full-width colon in stderr, a
    // character the expected messages contain.
    if (message.isEmpty())
        QVERIFY2(!err.contains(QStringLiteral("：")), qPrintable(err));
    else
        QVERIFY2(err.contains(message), qPrintable(err));
}

// The publisher's tools run without a display: a key pair whose private half
// only its owner can read and that is never printed, and a signature that the
// updater accepts with the public half.
void TestUpdater::publisherCommandLine()
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing every display variable means the tools must work with no display at all.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Returns -1 if the process has not finished within 20 seconds. When asked, it stores stdout
    // and stderr together, so a secret printed to either stream is caught.
    const auto run = [&](const QStringList &arguments, QByteArray *out = nullptr) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZELKO_UPDATE_EXE), arguments);
        if (!p.waitForFinished(20000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    };
    QByteArray out;
    QCOMPARE(run({QStringLiteral("--make-key"), QStringLiteral("--key"), QStringLiteral("publisher.key")}, &out), 0);
    const QString key = dir.filePath(QStringLiteral("publisher.key"));
    const QByteArray secret = readFile(key).trimmed();
    const QByteArray publicKey = readFile(key + QStringLiteral(".pub")).trimmed();
    // The private key file holds Base64 of 64 bytes, and the public key decodes to 32 bytes.
    QCOMPARE(QByteArray::fromBase64(secret).size(), 64);
    QCOMPARE(UpdateSignature::decodePublicKey(QString::fromLatin1(publicKey)).size(), 32);
    // After masking out read and write for the owner, no permission bits may remain.
    QCOMPARE(QFile::permissions(key) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFileDevice::Permissions());
    // The tool prints the public key as an updatekey= line, the same form trustKey writes into
    // setting.ini.
    QVERIFY(out.contains("updatekey=" + publicKey));
    QVERIFY(!out.contains(secret));
    // Checking the first 20 characters as well catches a secret that is printed only in part.
    QVERIFY(!out.contains(secret.left(20)));
    // An existing key is kept.
    QCOMPARE(run({QStringLiteral("--make-key"), QStringLiteral("--key"), QStringLiteral("publisher.key")}), 1);
    QCOMPARE(readFile(key).trimmed(), secret);

    // Signing writes the signature next to the manifest as ZLupdate.xml.sig. It must verify
    // against the public half that --make-key wrote to publisher.key.pub.
    const QByteArray manifest = "<ZLUpdate><Version>90000</Version><Files/></ZLUpdate>\n";
    writeFile(dir.filePath(QStringLiteral("ZLupdate.xml")), manifest);
    QCOMPARE(run({QStringLiteral("--sign-manifest"), QStringLiteral("ZLupdate.xml"), QStringLiteral("--key"), key}, &out), 0);
    QVERIFY(!out.contains(secret));
    QCOMPARE(UpdateSignature::verify(manifest, readFile(dir.filePath(QStringLiteral("ZLupdate.xml.sig"))),
                                     UpdateSignature::decodePublicKey(QString::fromLatin1(publicKey))),
             UpdateSignature::Result::Valid);
    // Without a key, or with both tools at once: the usage, and no signature.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ZLupdate.xml.sig"))));
    QCOMPARE(run({QStringLiteral("--sign-manifest"), QStringLiteral("ZLupdate.xml")}), 1);
    QCOMPARE(run({QStringLiteral("--make-key"), QStringLiteral("--sign-manifest"), QStringLiteral("ZLupdate.xml"),
                  QStringLiteral("--key"), QStringLiteral("other.key")}), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ZLupdate.xml.sig"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.key"))));
}

// The test class is declared in this .cpp, so moc's output for it is included at the end.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
