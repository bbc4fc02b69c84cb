// A whole update: an old build of the program presses "登录", finds a newer
// release signed by the company's own key on the server, hands over to the real
// updater and ends; the updater (run unattended) verifies the manifest again,
// downloads and checks the files, replaces them and starts the new build, which
// reports its version and logs in without updating again.
#include "testhttpserver.h"
#include "update/updatefiles.h"
#include "update/updatemanifest.h"
#include "update/updatesignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString digest(const QByteArray &data, QCryptographicHash::Algorithm algorithm = QCryptographicHash::Md5)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, algorithm).toHex().toUpper());
}

bool copyExecutable(const QString &from, const QString &to)
{
    return QFile::copy(from, to)
           && QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

class TestUpdateE2E : public QObject
{
    Q_OBJECT
private slots:
    void oldProgramUpdatesToNew();
};

void TestUpdateE2E::oldProgramUpdatesToNew()
{
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString zelko = program.filePath(UpdateFiles::executableName(QStringLiteral("Zelko")));
    QVERIFY(copyExecutable(QStringLiteral(ZELKO_E2E_OLD), zelko));
    QVERIFY(copyExecutable(QStringLiteral(ZELKO_UPDATE_EXE), program.filePath(UpdateFiles::updaterName())));

    TestHttpServer server;
    QVERIFY(server.listen());
    const UpdateSignature::KeyPair company = UpdateSignature::makeKeyPair();
    {
        QFile ini(program.filePath(QStringLiteral("setting.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[system]\ndbtype=sqlite\nupdateurl=" + server.base().toUtf8() + "\nupdatekey="
                  + company.publicKey.toBase64() + "\n");
    }

    const QByteArray newProgram = readFile(QStringLiteral(ZELKO_E2E_NEW));
    QVERIFY(!newProgram.isEmpty());
    const QByteArray readme = "新版本说明\n";
    const QString newVersion = QStringLiteral(ZELKO_E2E_NEW_VERSION);
    const QString manifest =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZLUpdate><Title>Zelko %1</Title>"
                       "<DescText>新版本</DescText><FinishText>完成</FinishText>"
                       "<RemoteLocation>%2/files/</RemoteLocation><RunAfterDone>%Copy%</RunAfterDone>"
                       "<Version>%3</Version><ForceVersion>0</ForceVersion><VersionText>升级到 %1？</VersionText>"
                       "<Files>"
                       "<File><Path>Zelko</Path><Size>%4</Size><MD5>%5</MD5><SHA256>%6</SHA256></File>"
                       "<File><Path>doc\\readme.txt</Path><Size>%7</Size><MD5>%8</MD5></File>"
                       "</Files></ZLUpdate>\n")
            .arg(newVersion, server.base(), TUpdateVersion::parse(newVersion).number())
            .arg(newProgram.size())
            .arg(digest(newProgram), digest(newProgram, QCryptographicHash::Sha256))
            .arg(readme.size())
            .arg(digest(readme));
    server.set(QStringLiteral("/tools/ZLupdate.xml"), manifest.toUtf8());
    server.set(QStringLiteral("/tools/ZLupdate.xml.sig"), UpdateSignature::sign(manifest.toUtf8(), company.secretKey));
    server.set(QStringLiteral("/files/Zelko"), newProgram);
    server.set(QStringLiteral("/files/doc/readme.txt"), readme);

    QProcess old;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELKO_HOME"), program.path());
    env.insert(QStringLiteral("ZELKO_UPDATE_UNATTENDED"), QStringLiteral("1"));
    old.setProcessEnvironment(env);
    old.setProcessChannelMode(QProcess::ForwardedChannels);
    old.start(zelko, {});
    QVERIFY(old.waitForStarted());
    // The server answers from this thread: wait with the event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(old.state() == QProcess::NotRunning, 30000);
    QCOMPARE(old.exitCode(), 0);

    const QString log = program.filePath(QStringLiteral("e2e.log"));
    const QString oldVersion = QStringLiteral("%1.%2.%3").arg(ZELKO_VERSION_MAJOR).arg(ZELKO_VERSION_MINOR).arg(ZELKO_VERSION_RELEASE);
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains("login-continued"), 60000);
    QCOMPARE(QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{oldVersion + QStringLiteral(" update-started"), newVersion + QStringLiteral(" login-continued")}));

    QCOMPARE(readFile(zelko), newProgram);
    QVERIFY(QFileInfo(zelko).isExecutable());
    QCOMPARE(readFile(program.filePath(QStringLiteral("doc/readme.txt"))), readme);
    QVERIFY(QFile::exists(program.filePath(UpdateFiles::runningUpdaterName())));
    QVERIFY(QFile::exists(program.filePath(UpdateFiles::manifestName())));
    // The old program fetched the manifest and its signature, the updater the
    // files, the new program the manifest and its signature again.
    QCOMPARE(server.requests, (QStringList{QStringLiteral("/tools/ZLupdate.xml"), QStringLiteral("/tools/ZLupdate.xml.sig"),
                                           QStringLiteral("/files/Zelko"), QStringLiteral("/files/doc/readme.txt"),
                                           QStringLiteral("/tools/ZLupdate.xml"), QStringLiteral("/tools/ZLupdate.xml.sig")}));
    QTRY_VERIFY(QDir(program.path()).entryList(QStringList{QStringLiteral("ZLUpdate-*")}, QDir::AllEntries).isEmpty());
    // Give the updater time to end before the folder goes.
    QTRY_VERIFY(UpdateProcess::running(program.filePath(UpdateFiles::runningUpdaterName())).isEmpty());
}

QTEST_GUILESS_MAIN(TestUpdateE2E)
#include "tst_updatee2e.moc"
