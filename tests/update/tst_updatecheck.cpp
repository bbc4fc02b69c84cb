// The login window's update check against a manifest served on 127.0.0.1: when
// it asks, when it forces, when the login simply continues, what it hands to the
// updater, that a manifest without the publisher's signature is refused with a
// warning, and that every failure lets the login continue.
#include "testhttpserver.h"
#include "testsupport.h"
#include "update/updatecheck.h"
#include "update/updatefiles.h"
#include "update/updatesignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Published {
    QString path;
    QByteArray content;
};

QByteArray manifestXml(const QString &version, const QString &force, const QList<Published> &files,
                       const QString &extra = QString())
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZLUpdate>"
                                 "<Title>Zelko 升级</Title><DescText>说明</DescText><FinishText>完成</FinishText>"
                                 "<RemoteLocation>http://127.0.0.1/files/</RemoteLocation>"
                                 "<RunAfterDone>%Copy%</RunAfterDone>"
                                 "<Version>%1</Version><ForceVersion>%2</ForceVersion>"
                                 "<VersionText>发现新版本，是否升级？</VersionText>%3<Files>")
                      .arg(version, force, extra);
    for (const Published &f : files)
        xml += QStringLiteral("<File><Path>%1</Path><Size>%2</Size><MD5>%3</MD5></File>")
                   .arg(f.path.toHtmlEscaped())
                   .arg(f.content.size())
                   .arg(QString::fromLatin1(QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex().toUpper()));
    xml += QStringLiteral("</Files></ZLUpdate>\n");
    return xml.toUtf8();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kManifestPath = QStringLiteral("/tools/ZLupdate.xml");
const QString kSignaturePath = QStringLiteral("/tools/ZLupdate.xml.sig");

// A program folder with the installed updater, a server and recorders of what
// the check shows and starts.
struct Fixture {
    TempHome home;
    TestHttpServer server;
    MsgRecorder boxes;
    QList<UpdateProcess::Request> started;
    const UpdateSignature::KeyPair publisher = UpdateSignature::makeKeyPair();

    Fixture()
    {
        if (!server.listen())
            qFatal("no test server");
        UpdateProcess::setLauncher([this](const UpdateProcess::Request &r) {
            started << r;
            return true;
        });
        home.writeFile(UpdateFiles::updaterName(), "the updater");
        QFile::setPermissions(home.file(UpdateFiles::updaterName()),
                              QFile::permissions(home.file(UpdateFiles::updaterName())) | QFile::ExeOwner);
    }
    ~Fixture() { UpdateProcess::setLauncher({}); }

    // Serves the manifest with the publisher's signature beside it.
    void publish(const QByteArray &xml, int status = 200)
    {
        server.set(kManifestPath, xml, status);
        server.set(kSignaturePath, UpdateSignature::sign(xml, publisher.secretKey));
    }

    UpdateCheck::Options options() const
    {
        UpdateCheck::Options o;
        o.address = server.base() + QStringLiteral("/");
        o.programDir = home.path();
        o.executable = home.file(QStringLiteral("Zelko"));
        o.home = home.path();
        o.running = TUpdateVersion::of(1, 0, 0);
        o.publicKey = publisher.publicKey;
        o.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
        o.timeoutMs = 3000;
        return o;
    }
    bool run() { return UpdateCheck::Run(nullptr, nullptr, options()); }
    QString saved() const { return home.file(UpdateFiles::manifestName()); }
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void handsOverTrimmedManifest();
    void allFilesPresentStillUpdates();
    void failureLetsLoginContinue_data();
    void failureLetsLoginContinue();
    void signatureRefused_data();
    void signatureRefused();
    void pathThroughLinkRefused();
    void missingUpdater_data();
    void missingUpdater();
};

void TestUpdateCheck::decision_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("force");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("started");
    // The running version is 1.0.0 (10000).
    QTest::newRow("newer, yes") << "10100" << "0" << true << true << true;
    QTest::newRow("newer, no") << "10100" << "0" << false << true << false;
    QTest::newRow("newer in dotted form") << "1.0.1" << "" << true << true << true;
    QTest::newRow("forced: force equals running") << "10100" << "10000" << false << false << true;
    QTest::newRow("forced: force above running") << "20000" << "10500" << false << false << true;
    QTest::newRow("not newer") << "10000" << "0" << true << false << false;
    QTest::newRow("older, force above") << "900" << "20000" << true << false << false;
    QTest::newRow("force equals version equals running") << "10000" << "10000" << true << false << false;
    QTest::newRow("unreadable version") << "next" << "20000" << true << false << false;
}

void TestUpdateCheck::decision()
{
    QFETCH(QString, version);
    QFETCH(QString, force);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, started);
    Fixture fx;
    fx.publish(manifestXml(version, force, {{QStringLiteral("Zelko"), "new program"}}));
    fx.boxes.answers << answer;

    QCOMPARE(fx.run(), !started);
    QCOMPARE(fx.server.requests, (QStringList{kManifestPath, kSignaturePath}));
    QCOMPARE(fx.boxes.shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(fx.boxes.shown.at(0).caption, QStringLiteral("升级提示"));
        QCOMPARE(fx.boxes.shown.at(0).text, QStringLiteral("发现新版本，是否升级？"));
    }
    QCOMPARE(fx.started.size(), started ? 1 : 0);
    QCOMPARE(QFile::exists(fx.saved()), started);
    const QString copy = fx.home.file(UpdateFiles::runningUpdaterName());
    QCOMPARE(QFile::exists(copy), started);
    if (started) {
        const UpdateProcess::Request &r = fx.started.at(0);
        QCOMPARE(r.program, QDir::toNativeSeparators(copy));
        QCOMPARE(r.arguments, QStringList{QDir::toNativeSeparators(fx.saved())});
        QCOMPARE(r.workingDirectory, fx.home.path());
        QVERIFY(r.environment.contains(qMakePair(QStringLiteral("ZELKO_HOME"), fx.home.path())));
        QCOMPARE(readFile(copy), QByteArray("the updater"));
        QVERIFY(QFileInfo(copy).isExecutable());
    }
}

void TestUpdateCheck::handsOverTrimmedManifest()
{
    Fixture fx;
    fx.home.writeFile(QStringLiteral("same.bin"), "same");
    fx.home.writeFile(QStringLiteral("changed.bin"), "old");
    QVERIFY(QDir(fx.home.path()).mkpath(QStringLiteral("sub")));
    fx.home.writeFile(QStringLiteral("sub/same.txt"), "same text");
    // Left as the updater wrote it last time; replaced by the new copy.
    fx.home.writeFile(UpdateFiles::runningUpdaterName(), "stale copy");
    const QByteArray published = manifestXml(QStringLiteral("10100"), QStringLiteral("10000"),
                                             {{QStringLiteral("same.bin"), "same"},
                                              {QStringLiteral("changed.bin"), "new"},
                                              {QStringLiteral("sub\\same.txt"), "same text"},
                                              {QStringLiteral("missing\\new.txt"), "brand new"}},
                                             QStringLiteral("<Caller>C:\\elsewhere\\Zelko.exe</Caller><LocalLocation>C:\\</LocalLocation>"));
    fx.publish(published);
    QVERIFY(!fx.run());
    // The publisher's manifest goes along as signed, for the updater to verify again.
    const QString signedCopy = fx.home.file(UpdateFiles::signedManifestName());
    QCOMPARE(readFile(signedCopy), published);
    QCOMPARE(readFile(UpdateSignature::signatureFile(signedCopy)), fx.server.routes.value(kSignaturePath).body);

    TUpdateManifest m;
    QCOMPARE(TUpdateManifest::read(readFile(fx.saved()), &m), TUpdateManifest::ReadError::None);
    QCOMPARE(m.caller, QDir::toNativeSeparators(fx.home.file(QStringLiteral("Zelko"))));
    QCOMPARE(m.localLocation, QDir::toNativeSeparators(fx.home.path() + QLatin1Char('/')));
    QCOMPARE(m.title, QStringLiteral("Zelko 升级"));
    QCOMPARE(m.remoteLocation, QStringLiteral("http://127.0.0.1/files/"));
    QCOMPARE(m.version, QStringLiteral("10100"));
    QVERIFY(m.runAfterDoneIsCopy());
    QCOMPARE(m.files.size(), 2);
    QCOMPARE(m.files.at(0).path, QStringLiteral("changed.bin"));
    QCOMPARE(m.files.at(1).rawPath, QStringLiteral("missing\\new.txt"));
    QCOMPARE(readFile(fx.home.file(UpdateFiles::runningUpdaterName())), QByteArray("the updater"));
    // Nothing of the program itself changes before the updater runs.
    QCOMPARE(readFile(fx.home.file(QStringLiteral("changed.bin"))), QByteArray("old"));
}

void TestUpdateCheck::allFilesPresentStillUpdates()
{
    Fixture fx;
    fx.home.writeFile(QStringLiteral("Zelko"), "current");
    fx.publish(manifestXml(QStringLiteral("10100"), QString(), {{QStringLiteral("Zelko"), "current"}}));
    QVERIFY(!fx.run());
    TUpdateManifest m;
    QCOMPARE(TUpdateManifest::read(readFile(fx.saved()), &m), TUpdateManifest::ReadError::None);
    QVERIFY(m.files.isEmpty());
    QCOMPARE(fx.started.size(), 1);
}

void TestUpdateCheck::failureLetsLoginContinue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no manifest") << "404";
    QTest::newRow("error status with a manifest body") << "500";
    QTest::newRow("not xml") << "text";
    QTest::newRow("external entity") << "dtd";
    QTest::newRow("parent path") << "dotdot";
    QTest::newRow("server never answers") << "hang";
    QTest::newRow("nobody listening") << "closed";
    QTest::newRow("no address") << "empty";
    QTest::newRow("not a web address") << "file";
}

void TestUpdateCheck::failureLetsLoginContinue()
{
    QFETCH(QString, kind);
    Fixture fx;
    UpdateCheck::Options o = fx.options();
    const QByteArray good = manifestXml(QStringLiteral("90000"), QStringLiteral("90000"), {{QStringLiteral("Zelko"), "x"}});
    // Signed by the publisher: what is refused is the content.
    if (kind == QLatin1String("500"))
        fx.publish(good, 500);
    else if (kind == QLatin1String("text"))
        fx.publish("Version=90000");
    else if (kind == QLatin1String("dtd"))
        fx.publish(QByteArray(good).replace("<ZLUpdate>", "<!DOCTYPE ZLUpdate [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><ZLUpdate>"));
    else if (kind == QLatin1String("dotdot"))
        fx.publish(manifestXml(QStringLiteral("90000"), QStringLiteral("90000"),
                               {{QStringLiteral("Zelko"), "x"}, {QStringLiteral("sub/../../evil"), "x"}}));
    else if (kind == QLatin1String("hang")) {
        fx.server.hang(kManifestPath);
        o.timeoutMs = 400;
    } else if (kind == QLatin1String("closed")) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        o.address = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    } else if (kind == QLatin1String("empty")) {
        o.address.clear();
    } else if (kind == QLatin1String("file")) {
        QTemporaryDir site;
        o.address = QUrl::fromLocalFile(site.path()).toString();
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(UpdateCheck::Run(nullptr, nullptr, o));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(fx.boxes.shown.isEmpty());
    QVERIFY(fx.started.isEmpty());
    QVERIFY(!QFile::exists(fx.saved()));
    QVERIFY(!QFile::exists(fx.home.file(UpdateFiles::runningUpdaterName())));
}

void TestUpdateCheck::signatureRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    const int invalid = int(UpdateSignature::Result::Invalid);
    QTest::newRow("unsigned") << "unsigned" << int(UpdateSignature::Result::NoSignature);
    QTest::newRow("wrongly signed") << "garbage" << int(UpdateSignature::Result::Malformed);
    QTest::newRow("signed by another key") << "otherkey" << invalid;
    QTest::newRow("replaced after signing") << "replaced" << invalid;
    QTest::newRow("company key in setting.ini is no key") << "badkey" << int(UpdateSignature::Result::NoKey);
}

// A forced update whose manifest does not verify: the user is told why, the
// login continues and nothing is handed over, copied or started.
void TestUpdateCheck::signatureRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    Fixture fx;
    UpdateCheck::Options o = fx.options();
    const QByteArray xml = manifestXml(QStringLiteral("90000"), QStringLiteral("90000"), {{QStringLiteral("Zelko"), "evil"}});
    fx.publish(xml);
    if (kind == QLatin1String("unsigned"))
        fx.server.routes.remove(kSignaturePath);
    else if (kind == QLatin1String("garbage"))
        fx.server.set(kSignaturePath, "c2lnbmVkIGJ5IG1l\n");
    else if (kind == QLatin1String("otherkey"))
        fx.server.set(kSignaturePath, UpdateSignature::sign(xml, UpdateSignature::makeKeyPair().secretKey));
    else if (kind == QLatin1String("replaced"))
        fx.server.set(kManifestPath, QByteArray(xml).replace("/files/", "/evil/"));
    else if (kind == QLatin1String("badkey"))
        o.publicKey = UpdateSignature::trustedKey(QStringLiteral("not-a-key"));

    QVERIFY(UpdateCheck::Run(nullptr, nullptr, o));
    QCOMPARE(fx.boxes.shown.size(), 1);
    QCOMPARE(fx.boxes.shown.at(0).kind, MsgBox::Warn);
    QCOMPARE(fx.boxes.shown.at(0).text, UpdateSignature::refusal(UpdateSignature::Result(result)));
    QVERIFY(fx.boxes.shown.at(0).text.contains(QStringLiteral("拒绝")));
    QCOMPARE(fx.server.requests, (QStringList{kManifestPath, kSignaturePath}));
    QVERIFY(fx.started.isEmpty());
    QVERIFY(!QFile::exists(fx.saved()));
    QVERIFY(!QFile::exists(fx.home.file(UpdateFiles::signedManifestName())));
    QVERIFY(!QFile::exists(fx.home.file(UpdateFiles::runningUpdaterName())));
}

void TestUpdateCheck::pathThroughLinkRefused()
{
    Fixture fx;
    QTemporaryDir outside;
    QVERIFY(QFile::link(outside.path(), fx.home.file(QStringLiteral("lib"))));
    fx.publish(manifestXml(QStringLiteral("90000"), QStringLiteral("90000"), {{QStringLiteral("lib/libzelko.so"), "x"}}));
    QVERIFY(fx.run());
    QVERIFY(fx.started.isEmpty());
    QVERIFY(!QFile::exists(fx.saved()));
}

void TestUpdateCheck::missingUpdater_data()
{
    QTest::addColumn<QString>("force");
    QTest::addColumn<bool>("warned");
    QTest::newRow("optional") << "0" << true;
    QTest::newRow("forced") << "10000" << false;
}

void TestUpdateCheck::missingUpdater()
{
    QFETCH(QString, force);
    QFETCH(bool, warned);
    Fixture fx;
    QVERIFY(QFile::remove(fx.home.file(UpdateFiles::updaterName())));
    fx.publish(manifestXml(QStringLiteral("10100"), force, {}));
    QVERIFY(fx.run());      // nothing can be started: the login continues
    QVERIFY(fx.started.isEmpty());
    QCOMPARE(fx.boxes.count(MsgBox::Warn), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(fx.boxes.shown.last().caption, QStringLiteral("警告"));
        QCOMPARE(fx.boxes.shown.last().text, QStringLiteral("\r失败，请重新下载安装!!\r"));
    }
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
