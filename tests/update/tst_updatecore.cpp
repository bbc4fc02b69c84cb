// What the update check and the updater share: version numbers and the update
// decision, refused paths, the manifest reader, digests, signatures and the
// publisher's key and signing tools, and the staged swap of files.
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

// Creates the parent folders first, because QFile does not create them, so a caller can write a
// nested path such as "sub/data.txt" in one call. A failed open records a test failure and returns
// from this helper only, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Gives "<missing>" rather than empty bytes when the file cannot be opened. A comparison then
// fails with a readable value, and an absent file is told apart from an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Checks how lenient the reader is. It holds an unknown nested element, a LocalLocation that
// manifestRead overwrites, two Version elements of which only the first counts, MD5 digests in
// both cases, blanks around a Size and a backslash path. The entry elements are named Exe and
// Item, and manifestRoundTrip shows each entry keeps its own name. Sizes 10 and 2048 give the
// total of 2058.
const char *kGoodManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<Release>
  <Title>Zelko 升级</Title>
  <DescText>欢迎</DescText>
  <FinishText>完成了</FinishText>
  <RemoteLocation>http://127.0.0.1/files/</RemoteLocation>
  <LocalLocation>ignored</LocalLocation>
  <RunAfterDone>%localLOCATION%Zelko</RunAfterDone>
  <Unknown><Deep>x</Deep></Unknown>
  <Version>10802</Version>
  <Version>99999</Version>
  <ForceVersion>10000</ForceVersion>
  <VersionText>有新版本</VersionText>
  <Files>
    <Exe><Path>Zelko</Path><Size>10</Size><MD5>0123456789ABCDEF0123456789ABCDEF</MD5></Exe>
    <Item><MD5>0123456789abcdef0123456789abcdef</MD5><Size> 2048 </Size><Path>sub\data.txt</Path><Note/></Item>
  </Files>
</Release>
)";

// Builds a one-entry manifest under an arbitrary root element. Only the path is HTML-escaped, so
// characters such as & or < cannot break the XML. Size and MD5 go in exactly as given, so
// malformed values reach the reader.
QByteArray manifestWithFile(const QString &path, const QString &size, const QString &md5)
{
    return QStringLiteral("<r><Files><F><Path>%1</Path><Size>%2</Size><MD5>%3</MD5></F></Files></r>")
        .arg(path.toHtmlEscaped(), size, md5)
        .toUtf8();
}

} // namespace

// Each slot is a separate QTest case. Each *_data slot fills a table, and QTest runs the slot of
// the same name without the suffix once per row.
class TestUpdateCore : public QObject
{
    Q_OBJECT
private slots:
    void versionParse_data();
    void versionParse();
    void versionOrder();
    void decision_data();
    void decision();
    void pathNormalized_data();
    void pathNormalized();
    void pathThroughLinks();
    void manifestRead();
    void manifestRoundTrip();
    void manifestRefused_data();
    void manifestRefused();
    void sha256Checked();
    void signature_data();
    void signature();
    void trustedKey();
    void publisherTools();
    void stagingCommit();
    void stagingRollsBack();
    void stopsRunningCopies();
};

// Two accepted forms. A single number is read as major*10000 + minor*100 + release, so 10802 gives
// 1.8.2 and 5 gives 0.0.5. A dotted form fills missing parts with 0 and drops any part after the
// third.
void TestUpdateCore::versionParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("version");
    QTest::newRow("number") << "10802" << true << "1.8.2";
    QTest::newRow("number blanks") << " 20000 " << true << "2.0.0";
    QTest::newRow("small number") << "5" << true << "0.0.5";
    QTest::newRow("dotted") << "1.8.2" << true << "1.8.2";
    QTest::newRow("dotted wide") << "1.100.0" << true << "1.100.0";
    QTest::newRow("dotted short") << "3.1" << true << "3.1.0";
    QTest::newRow("dotted with build") << "3.1.4.7" << true << "3.1.4";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("words") << "abc" << false << "";
    QTest::newRow("negative") << "-10000" << false << "";
    QTest::newRow("bad part") << "1.x.0" << false << "";
    QTest::newRow("empty part") << "1..0" << false << "";
    // Eleven digits are refused outright, not read into a version.
    QTest::newRow("too long") << "12345678901" << false << "";
}

// text() is compared only for valid rows; nothing is expected of it for a refused string.
void TestUpdateCore::versionParse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, version);
    const TUpdateVersion v = TUpdateVersion::parse(text);
    QCOMPARE(v.valid, valid);
    if (valid)
        QCOMPARE(v.text(), version);
}

void TestUpdateCore::versionOrder()
{
    // Parts compare as numbers; the single-number form would put 1.100.0 (110000) above 2.0.0 (20000).
    QVERIFY(TUpdateVersion::of(1, 100, 0) < TUpdateVersion::of(2, 0, 0));
    // 9 against 10 would flip under a character-by-character comparison, so this checks that the
    // parts are compared as integers.
    QVERIFY(TUpdateVersion::of(1, 9, 0) < TUpdateVersion::of(1, 10, 0));
    QVERIFY(TUpdateVersion::of(1, 8, 3) > TUpdateVersion::of(1, 8, 2));
    // The single-number form and of() must give equal versions, so a manifest number and a
    // built-in version compare directly.
    QCOMPARE(TUpdateVersion::of(1, 8, 2), TUpdateVersion::parse(QStringLiteral("10802")));
    QCOMPARE(TUpdateVersion::of(1, 8, 2).number(), QStringLiteral("10802"));
    // number() writes minor*100 into the middle, so 1.100.0 becomes 110000, the value the comment
    // above sets against 20000.
    QCOMPARE(TUpdateVersion::of(1, 100, 0).number(), QStringLiteral("110000"));
}

// Running is parsed, while version and force stay raw manifest text. The rows show that nothing
// happens unless the version is above the running one. A readable force at or above the running
// version (10000 against 1.0.0) forces the update. An unreadable force counts as no force.
void TestUpdateCore::decision_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("force");
    QTest::addColumn<int>("decision");
    const int none = int(UpdateDecision::None), optional = int(UpdateDecision::Optional),
              forced = int(UpdateDecision::Forced);
    QTest::newRow("newer") << "1.0.0" << "10100" << "" << optional;
    QTest::newRow("newer, force below running") << "1.0.0" << "10100" << "9900" << optional;
    QTest::newRow("force equals running") << "1.0.0" << "10100" << "10000" << forced;
    QTest::newRow("force above running") << "1.0.0" << "10100" << "10100" << forced;
    QTest::newRow("same version") << "1.0.0" << "10000" << "" << none;
    QTest::newRow("force equals version equals running") << "1.0.0" << "10000" << "10000" << none;
    QTest::newRow("older, force above") << "1.0.0" << "9900" << "20000" << none;
    QTest::newRow("unreadable version") << "1.0.0" << "abc" << "20000" << none;
    QTest::newRow("unreadable force") << "1.0.0" << "10100" << "abc" << optional;
    QTest::newRow("parts as numbers") << "1.100.0" << "20000" << "" << optional;
    QTest::newRow("wide part older") << "2.0.0" << "1.100.0" << "" << none;
}

// DecideUpdate does its own parsing of the two texts, which is why the "unreadable" rows end in
// None or Optional instead of failing the test.
void TestUpdateCore::decision()
{
    QFETCH(QString, running);
    QFETCH(QString, version);
    QFETCH(QString, force);
    QFETCH(int, decision);
    QCOMPARE(int(DecideUpdate(TUpdateVersion::parse(running), version, force)), decision);
}

// Accepted paths come back with / separators and with "." parts dropped. Every refused path yields
// an empty string: parent steps, leading slashes or backslashes, UNC, drive letters (even "c:x"),
// any colon as in "a.txt:hidden", empty parts, a trailing slash, control characters, blanks and a
// "..." part.
void TestUpdateCore::pathNormalized_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("file") << "Zelko" << "Zelko";
    QTest::newRow("backslashes") << "sub\\deep\\a.txt" << "sub/deep/a.txt";
    QTest::newRow("dots") << "./sub/./a.txt" << "sub/a.txt";
    QTest::newRow("chinese") << "说明/说明.txt" << "说明/说明.txt";
    QTest::newRow("parent") << "../Zelko" << "";
    QTest::newRow("parent inside") << "sub/../../x" << "";
    QTest::newRow("parent backslash") << "sub\\..\\..\\x" << "";
    QTest::newRow("dots only") << "sub/.../x" << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("absolute backslash") << "\\Windows\\x" << "";
    QTest::newRow("unc") << "\\\\server\\share\\x" << "";
    QTest::newRow("drive") << "C:\\x.exe" << "";
    QTest::newRow("drive relative") << "c:x.exe" << "";
    QTest::newRow("stream") << "a.txt:hidden" << "";
    QTest::newRow("empty part") << "a//b" << "";
    QTest::newRow("folder") << "sub/" << "";
    QTest::newRow("control") << "a\tb" << "";
    QTest::newRow("blank") << "  " << "";
}

// An empty result is the only refusal signal, so callers must treat "" as a rejected path, never
// as the program folder itself.
void TestUpdateCore::pathNormalized()
{
    QFETCH(QString, path);
    QFETCH(QString, normalized);
    QCOMPARE(UpdatePath::normalized(path), normalized);
}

// Inside the program folder, "out" links to the outside folder, "inner" to a subfolder of the
// program, "outfile" to an outside file and "dangling" to a missing target. staysInside therefore
// has to follow links, not just judge the text.
void TestUpdateCore::pathThroughLinks()
{
    QTemporaryDir program, outside;
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("sub")));
    writeFile(outside.filePath(QStringLiteral("x")), "outside");
    QVERIFY(QFile::link(outside.path(), program.filePath(QStringLiteral("out"))));
    QVERIFY(QFile::link(program.filePath(QStringLiteral("sub")), program.filePath(QStringLiteral("inner"))));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("x")), program.filePath(QStringLiteral("outfile"))));
    QVERIFY(QFile::link(program.filePath(QStringLiteral("nowhere")), program.filePath(QStringLiteral("dangling"))));

    QVERIFY(UpdatePath::staysInside(program.path(), QStringLiteral("a.txt")));
    QVERIFY(UpdatePath::staysInside(program.path(), QStringLiteral("sub/a.txt")));
    // Folders that do not exist yet are accepted, so a release can add new folders.
    QVERIFY(UpdatePath::staysInside(program.path(), QStringLiteral("new/deeper/a.txt")));
    // A link that resolves to somewhere inside the program folder is allowed.
    QVERIFY(UpdatePath::staysInside(program.path(), QStringLiteral("inner/a.txt")));
    QVERIFY(!UpdatePath::staysInside(program.path(), QStringLiteral("out/x")));
    // Refused even though new.txt does not exist: leading out through an existing link is enough.
    QVERIFY(!UpdatePath::staysInside(program.path(), QStringLiteral("out/new.txt")));
    QVERIFY(!UpdatePath::staysInside(program.path(), QStringLiteral("outfile")));
    // A dangling link is refused although its target name would lie inside the folder.
    QVERIFY(!UpdatePath::staysInside(program.path(), QStringLiteral("dangling")));
    // If the program folder itself is missing, every path is refused.
    QVERIFY(!UpdatePath::staysInside(program.filePath(QStringLiteral("missing")), QStringLiteral("a.txt")));
}

// The error text is an optional out-parameter; manifestRoundTrip passes none.
void TestUpdateCore::manifestRead()
{
    TUpdateManifest m;
    QString error;
    QCOMPARE(TUpdateManifest::read(kGoodManifest, &m, &error), TUpdateManifest::ReadError::None);
    QCOMPARE(m.rootName, QStringLiteral("Release"));
    QCOMPARE(m.title, QStringLiteral("Zelko 升级"));
    QCOMPARE(m.descText, QStringLiteral("欢迎"));
    QCOMPARE(m.finishText, QStringLiteral("完成了"));
    QCOMPARE(m.version, QStringLiteral("10802"));      // the first of two
    QCOMPARE(m.forceVersion, QStringLiteral("10000"));
    QCOMPARE(m.versionText, QStringLiteral("有新版本"));
    // The manifest has no caller element, so caller stays empty.
    QVERIFY(m.caller.isEmpty());
    // hasLocalLocation records that the element was present, even though its value is about to be
    // replaced.
    QVERIFY(m.hasLocalLocation);
    QVERIFY(m.hasRemoteLocation);
    // runAfterDoneExpanded substitutes this value for %localLOCATION%: "/opt/zelko/" plus "Zelko".
    m.localLocation = QStringLiteral("/opt/zelko/");
    QCOMPARE(m.runAfterDoneExpanded(), QStringLiteral("/opt/zelko/Zelko"));
    QVERIFY(!m.runAfterDoneIsCopy());
    QCOMPARE(m.files.size(), 2);
    QCOMPARE(m.files.at(0).path, QStringLiteral("Zelko"));
    // rawPath keeps the text as written; path holds the normalized form used for files and
    // addresses.
    QCOMPARE(m.files.at(1).rawPath, QStringLiteral("sub\\data.txt"));
    QCOMPARE(m.files.at(1).path, QStringLiteral("sub/data.txt"));
    QCOMPARE(m.files.at(1).size, qint64(2048));
    QCOMPARE(m.totalSize(), qint64(2058));
    QCOMPARE(UpdateFileAddress(m.remoteLocation, m.files.at(1).path),
             QStringLiteral("http://127.0.0.1/files/sub/data.txt"));
    // Spaces, '#' and the UTF-8 bytes of 说 are percent-encoded, while '/' between folders is kept.
    QCOMPARE(UpdateFileAddress(QStringLiteral("http://h/f/"), QStringLiteral("a b/说#.txt")),
             QStringLiteral("http://h/f/a%20b/%E8%AF%B4%23.txt"));
}

// Edits caller, localLocation and runAfterDone ("%Copy%") and drops the Exe entry. write()
// followed by read() must keep each of these, the entry's element name "Item" and the raw
// backslash path.
void TestUpdateCore::manifestRoundTrip()
{
    TUpdateManifest m;
    QCOMPARE(TUpdateManifest::read(kGoodManifest, &m), TUpdateManifest::ReadError::None);
    m.caller = QStringLiteral("/opt/zelko/Zelko");
    m.localLocation = QStringLiteral("/opt/zelko/");
    m.runAfterDone = QStringLiteral("%Copy%");
    m.files.removeFirst();
    TUpdateManifest back;
    QCOMPARE(TUpdateManifest::read(m.write(), &back), TUpdateManifest::ReadError::None);
    QCOMPARE(back.rootName, m.rootName);
    QCOMPARE(back.caller, m.caller);
    QCOMPARE(back.localLocation, m.localLocation);
    QCOMPARE(back.title, m.title);
    QCOMPARE(back.version, m.version);
    QVERIFY(back.runAfterDoneIsCopy());
    QCOMPARE(back.files.size(), 1);
    QCOMPARE(back.files.at(0).element, QStringLiteral("Item"));
    QCOMPARE(back.files.at(0).rawPath, QStringLiteral("sub\\data.txt"));
    QCOMPARE(back.files.at(0).md5, m.files.at(0).md5);
    QCOMPARE(back.files.at(0).size, qint64(2048));
}

// NotXml covers anything that does not parse, and also any DTD declaring entities, whether
// external or internally expanded. Content covers XML that parses but breaks an entry rule.
void TestUpdateCore::manifestRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("error");
    const int notXml = int(TUpdateManifest::ReadError::NotXml), content = int(TUpdateManifest::ReadError::Content);
    const QString md5 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    QTest::newRow("not xml") << QByteArray("Zelko 2.0 is out") << notXml;
    QTest::newRow("html page") << QByteArray("<html><body><p>404</body></html>") << notXml;
    QTest::newRow("unclosed") << QByteArray("<r><Files>") << notXml;
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                      "<r><Title>&e;</Title><Files/></r>")
        << notXml;
    QTest::newRow("entity expansion")
        << QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><r><Title>&b;</Title><Files/></r>")
        << notXml;
    QTest::newRow("no files") << QByteArray("<r><Version>10000</Version></r>") << content;
    QTest::newRow("parent path") << manifestWithFile(QStringLiteral("../Zelko"), QStringLiteral("1"), md5) << content;
    QTest::newRow("absolute path") << manifestWithFile(QStringLiteral("/usr/bin/Zelko"), QStringLiteral("1"), md5) << content;
    QTest::newRow("drive path") << manifestWithFile(QStringLiteral("D:\\Zelko.exe"), QStringLiteral("1"), md5) << content;
    // A size must be a plain non-negative number; "12k" is refused, not read as 12.
    QTest::newRow("bad size") << manifestWithFile(QStringLiteral("a"), QStringLiteral("12k"), md5) << content;
    QTest::newRow("negative size") << manifestWithFile(QStringLiteral("a"), QStringLiteral("-1"), md5) << content;
    // Thirty-one hex digits are one short of an MD5.
    QTest::newRow("short md5") << manifestWithFile(QStringLiteral("a"), QStringLiteral("1"), md5.left(31)) << content;
    // A SHA256 of only 32 hex digits is refused even though the MD5 beside it is well formed.
    QTest::newRow("short sha256")
        << QByteArray("<r><Files><F><Path>a</Path><Size>1</Size><MD5>0123456789ABCDEF0123456789ABCDEF</MD5>"
                      "<SHA256>0123456789ABCDEF0123456789ABCDEF</SHA256></F></Files></r>")
        << content;
    QTest::newRow("no path")
        << QByteArray("<r><Files><F><Size>1</Size><MD5>0123456789ABCDEF0123456789ABCDEF</MD5></F></Files></r>")
        << content;
    // "a/b" and "A\B" collide once separators are normalized and case is ignored, so the second
    // entry makes the whole manifest fail.
    QTest::newRow("path twice")
        << QByteArray("<r><Files>"
                      "<F><Path>a/b</Path><Size>1</Size><MD5>0123456789ABCDEF0123456789ABCDEF</MD5></F>"
                      "<F><Path>A\\B</Path><Size>1</Size><MD5>0123456789ABCDEF0123456789ABCDEF</MD5></F>"
                      "</Files></r>")
        << content;
}

void TestUpdateCore::manifestRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, error);
    TUpdateManifest m;
    // The data column is an int, so the enum result is cast before comparing.
    QCOMPARE(int(TUpdateManifest::read(xml, &m)), error);
}

// An entry with a SHA-256 digest is checked by it, not by its MD5; the
// format stays the one older programs read (MD5 still there).
void TestUpdateCore::sha256Checked()
{
    // The three files hold the same 13 bytes ("program bytes"). The expected MD5 is upper-case hex
    // and the SHA-256 values are lower-case.
    QTemporaryDir program;
    const QByteArray bytes = "program bytes";
    writeFile(program.filePath(QStringLiteral("same")), bytes);
    writeFile(program.filePath(QStringLiteral("md5only")), bytes);
    writeFile(program.filePath(QStringLiteral("forged")), bytes);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const QString otherSha = QString::fromLatin1(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
    const QByteArray xml = QStringLiteral("<r><Files>"
                                          "<F><Path>same</Path><Size>13</Size><MD5>%1</MD5><SHA256>%2</SHA256></F>"
                                          "<F><Path>md5only</Path><Size>13</Size><MD5>%1</MD5></F>"
                                          "<F><Path>forged</Path><Size>13</Size><MD5>%1</MD5><SHA256>%3</SHA256></F>"
                                          "</Files></r>")
                               .arg(md5, sha, otherSha)
                               .toUtf8();
    TUpdateManifest m;
    QCOMPARE(TUpdateManifest::read(xml, &m), TUpdateManifest::ReadError::None);
    // The digest is kept in the case it was written in.
    QCOMPARE(m.files.at(0).sha256, sha);
    QVERIFY(m.files.at(1).sha256.isEmpty());
    // sha256OfFile returns upper-case hex, so digest checks must ignore case.
    QCOMPARE(UpdateFiles::sha256OfFile(program.filePath(QStringLiteral("same"))), sha.toUpper());
    // Written back with the digest, and read back the same.
    TUpdateManifest back;
    QCOMPARE(TUpdateManifest::read(m.write(), &back), TUpdateManifest::ReadError::None);
    QCOMPARE(back.files.at(2).sha256, otherSha);
    QCOMPARE(back.files.at(2).md5, md5);
    // The MD5 of "forged" matches, its SHA-256 does not: it is fetched again.
    UpdateFiles::dropPresent(&back, program.path());
    // dropPresent removed "same" (SHA-256 matches) and "md5only" (MD5 matches, no SHA-256 given).
    QCOMPARE(back.files.size(), 1);
    QCOMPARE(back.files.at(0).path, QStringLiteral("forged"));
}

// NoSignature is for an empty or whitespace-only signature and NoKey for an empty key. Malformed
// is for a signature that does not decode to the expected form, and Invalid for a well-formed one
// that fails the check.
void TestUpdateCore::signature_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    const int valid = int(UpdateSignature::Result::Valid), invalid = int(UpdateSignature::Result::Invalid),
              malformed = int(UpdateSignature::Result::Malformed);
    QTest::newRow("signed") << "signed" << valid;
    QTest::newRow("signed, no line break") << "trimmed" << valid;
    QTest::newRow("no signature") << "none" << int(UpdateSignature::Result::NoSignature);
    QTest::newRow("blank signature") << "blank" << int(UpdateSignature::Result::NoSignature);
    QTest::newRow("not base64") << "garbage" << malformed;
    QTest::newRow("too short") << "short" << malformed;
    QTest::newRow("another key") << "otherkey" << invalid;
    QTest::newRow("changed after signing") << "changed" << invalid;
    QTest::newRow("one bit of the signature") << "flipped" << invalid;
    QTest::newRow("no public key") << "nokey" << int(UpdateSignature::Result::NoKey);
}

// Every row makes fresh key pairs, so rows share no keys.
void TestUpdateCore::signature()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    const UpdateSignature::KeyPair publisher = UpdateSignature::makeKeyPair();
    const UpdateSignature::KeyPair other = UpdateSignature::makeKeyPair();
    // Fixed key sizes: 32 bytes public, 64 bytes secret, and the public key can be rebuilt from
    // the secret one.
    QCOMPARE(publisher.publicKey.size(), 32);
    QCOMPARE(publisher.secretKey.size(), 64);
    QCOMPARE(UpdateSignature::publicKeyOf(publisher.secretKey), publisher.publicKey);
    QByteArray data = kGoodManifest;
    QByteArray signature = UpdateSignature::sign(data, publisher.secretKey);
    QByteArray key = publisher.publicKey;
    // The row name implies sign's output ends in a line break, and verify must accept it with or
    // without one.
    if (kind == QLatin1String("trimmed"))
        signature = signature.trimmed();
    else if (kind == QLatin1String("none"))
        signature.clear();
    else if (kind == QLatin1String("blank"))
        signature = " \n";
    else if (kind == QLatin1String("garbage"))
        signature = "not a signature!";
    else if (kind == QLatin1String("short"))
        signature = signature.trimmed().left(40);
    else if (kind == QLatin1String("otherkey"))
        signature = UpdateSignature::sign(data, other.secretKey);
    else if (kind == QLatin1String("changed"))
        data.replace("99999", "99998");
    else if (kind == QLatin1String("flipped")) {
        // Flips the lowest bit of one decoded byte and re-encodes it. The length and base64 form
        // stay valid, so the signature reaches the check and gives Invalid, not Malformed.
        QByteArray raw = QByteArray::fromBase64(signature);
        raw[10] = char(raw[10] ^ 1);
        signature = raw.toBase64();
    } else if (kind == QLatin1String("nokey"))
        key.clear();
    const UpdateSignature::Result r = UpdateSignature::verify(data, signature, key);
    QCOMPARE(int(r), result);
    // refusal gives an empty text only for Valid, so every other result carries a message.
    QCOMPARE(UpdateSignature::refusal(r).isEmpty(), r == UpdateSignature::Result::Valid);
}

void TestUpdateCore::trustedKey()
{
    const UpdateSignature::KeyPair own = UpdateSignature::makeKeyPair();
    // An empty setting falls back to a built-in key, which is 32 bytes long.
    QCOMPARE(UpdateSignature::trustedKey(QString()).size(), 32);
    QCOMPARE(UpdateSignature::trustedKey(QStringLiteral("  ")), UpdateSignature::trustedKey(QString()));
    // The base64 text of a public key is taken as that key.
    QCOMPARE(UpdateSignature::trustedKey(QString::fromLatin1(own.publicKey.toBase64())), own.publicKey);
    // A company key that is no key trusts nothing (never the built-in one instead).
    QVERIFY(UpdateSignature::trustedKey(QStringLiteral("abc")).isEmpty());
    // A secret key is refused as well; only a 32-byte public key is accepted.
    QVERIFY(UpdateSignature::trustedKey(QString::fromLatin1(own.secretKey.toBase64())).isEmpty());
}

void TestUpdateCore::publisherTools()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("publisher.key"));
    QString publicKey, error;
    // Writes the secret key file and a ".pub" file beside it, and returns the public key text that
    // the .pub file holds.
    QVERIFY2(UpdateSignature::writeKeyPair(key, &publicKey, &error), qPrintable(error));
    // Readable and writable by its owner only (0600).
    QCOMPARE(QFile::permissions(key) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(key) & (QFile::ReadOwner | QFile::WriteOwner),
             QFileDevice::Permissions(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readFile(key + QStringLiteral(".pub")).trimmed(), publicKey.toLatin1());
    // Used below to show that a second call leaves the existing key file byte for byte as it was.
    const QByteArray keyBefore = readFile(key);
    QVERIFY(!UpdateSignature::writeKeyPair(key, &publicKey, &error));      // never overwritten
    QCOMPARE(readFile(key), keyBefore);

    const QString manifest = dir.filePath(QStringLiteral("ZLupdate.xml"));
    writeFile(manifest, kGoodManifest);
    // Writes "<manifest>.sig", which verify accepts against the key decoded from the .pub text.
    QVERIFY2(UpdateSignature::signManifest(manifest, key, &error), qPrintable(error));
    QCOMPARE(UpdateSignature::verify(kGoodManifest, readFile(manifest + QStringLiteral(".sig")),
                                     UpdateSignature::decodePublicKey(publicKey)),
             UpdateSignature::Result::Valid);

    // A manifest the updater would refuse is not signed; nor is anything with a bad key file.
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    writeFile(bad, manifestWithFile(QStringLiteral("../Zelko"), QStringLiteral("1"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    QVERIFY(!UpdateSignature::signManifest(bad, key, &error));
    // A refused manifest gets no signature file at all, not an empty one.
    QVERIFY(!QFile::exists(bad + QStringLiteral(".sig")));
    QVERIFY(!UpdateSignature::signManifest(manifest, key + QStringLiteral(".pub"), &error));
    QVERIFY(!UpdateSignature::signManifest(manifest, dir.filePath(QStringLiteral("missing.key")), &error));
}

// Each path is written to the location prepare() returns inside a staging folder in the program
// folder. commit() then places them all at once, and creates folders such as new/deep as needed.
void TestUpdateCore::stagingCommit()
{
    QTemporaryDir program;
    const QString exe = program.filePath(QStringLiteral("Zelko"));
    writeFile(exe, "old program");
    // Only the old file has the execute bit. The staged copy is written without it, so the later
    // check shows the committed program stays executable.
    QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner | QFile::ExeUser));
    writeFile(program.filePath(QStringLiteral("sub/data.txt")), "old data");
    writeFile(program.filePath(QStringLiteral("keep.txt")), "untouched");

    QString stagingDir;
    {
        TUpdateStaging staging(program.path());
        QVERIFY(staging.isValid());
        stagingDir = staging.stagingDir();
        QVERIFY(stagingDir.startsWith(program.path()));
        const QStringList paths{QStringLiteral("Zelko"), QStringLiteral("sub/data.txt"), QStringLiteral("new/deep/c.txt")};
        for (const QString &p : paths) {
            const QString staged = staging.prepare(p);
            QVERIFY(!staged.isEmpty());
            writeFile(staged, "new " + p.toUtf8());
        }
        // Nothing in the program folder changes before the commit.
        QCOMPARE(readFile(exe), QByteArray("old program"));
        QVERIFY(!QFile::exists(program.filePath(QStringLiteral("new"))));
        QString failed;
        // The staging object goes out of scope right after this, which is why the staging folder
        // is checked as gone afterwards.
        QVERIFY(staging.commit(paths, &failed));
    }
    QCOMPARE(readFile(exe), QByteArray("new Zelko"));
    QVERIFY(QFileInfo(exe).isExecutable());
    QCOMPARE(readFile(program.filePath(QStringLiteral("sub/data.txt"))), QByteArray("new sub/data.txt"));
    QCOMPARE(readFile(program.filePath(QStringLiteral("new/deep/c.txt"))), QByteArray("new new/deep/c.txt"));
    QCOMPARE(readFile(program.filePath(QStringLiteral("keep.txt"))), QByteArray("untouched"));
    QVERIFY(!QFile::exists(stagingDir));
    // Hidden entries are included, so no leftover staging or backup entry named ZLUpdate-* escapes
    // the check.
    const QStringList left = QDir(program.path()).entryList(QStringList{QStringLiteral("ZLUpdate-*")},
                                                            QDir::AllEntries | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TestUpdateCore::stagingRollsBack()
{
    QTemporaryDir program;
    writeFile(program.filePath(QStringLiteral("a.txt")), "old a");
    // A folder where the release has a file: the second file cannot be placed.
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("b.txt")));
    TUpdateStaging staging(program.path());
    const QStringList paths{QStringLiteral("a.txt"), QStringLiteral("new/c.txt"), QStringLiteral("b.txt"),
                            QStringLiteral("d.txt")};
    for (const QString &p : paths)
        writeFile(staging.prepare(p), "new");
    QString failed;
    QVERIFY(!staging.commit(paths, &failed));
    // failed names the relative path that could not be placed.
    QCOMPARE(failed, QStringLiteral("b.txt"));
    QCOMPARE(readFile(program.filePath(QStringLiteral("a.txt"))), QByteArray("old a"));
    QVERIFY(!QFile::exists(program.filePath(QStringLiteral("new"))));
    QVERIFY(!QFile::exists(program.filePath(QStringLiteral("d.txt"))));
    QVERIFY(QFileInfo(program.filePath(QStringLiteral("b.txt"))).isDir());
}

// /bin/sleep is copied under the program's name, so running processes are matched by the
// executable path they were started from.
void TestUpdateCore::stopsRunningCopies()
{
#ifndef Q_OS_LINUX
    QSKIP("processes are found through /proc");
#else
    QTemporaryDir program;
    const QString exe = program.filePath(QStringLiteral("Zelko"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QProcess running;
    running.start(exe, {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    // QTRY_COMPARE keeps polling with the event loop running, so a process not yet visible right
    // after start does not fail the test.
    QTRY_COMPARE(UpdateProcess::running(exe), QList<qint64>{running.processId()});
    // The same binary started from another path is not counted, so only copies of this program are
    // found.
    QVERIFY(UpdateProcess::running(QStringLiteral("/bin/sleep")).isEmpty()
            || !UpdateProcess::running(QStringLiteral("/bin/sleep")).contains(running.processId()));
    QVERIFY(UpdateProcess::stopAll(exe));
    QVERIFY(running.waitForFinished(5000));
    QVERIFY(UpdateProcess::running(exe).isEmpty());
    // Nothing running: nothing to stop.
    QVERIFY(UpdateProcess::stopAll(exe));
#endif
}

// Builds a QCoreApplication main without a GUI. The moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_GUILESS_MAIN(TestUpdateCore)
#include "tst_updatecore.moc"
