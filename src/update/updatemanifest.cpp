/*
 * Reads and writes the release manifest, compares release numbers and screens the relative paths
 * the manifest lists. read() walks the root's direct children with QXmlStreamReader and keeps the
 * first of each known element and of each child of a file entry. It then checks every file entry,
 * so the caller receives either a fully checked manifest or nothing. UpdatePath::normalized
 * refuses paths that leave the folder by their text alone, while staysInside and isInside check
 * the real folders through symbolic links. write() emits the fields in the order of kFields, so a
 * manifest that was read can be handed on.
 */
#include "updatemanifest.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

#ifdef Q_OS_WIN
// Path comparisons follow the platform's usual file system: case-insensitive on Windows, exact
// elsewhere.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool allDigits(QStringView text)
{
    // An empty text is refused, so a part of "1..2" fails. Only ASCII digits pass, so signs and
    // spaces are refused.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString twoDigits(int n)
{
    // Pads to at least two digits: 3 becomes "03", while 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool startsInside(const QString &root, const QString &path)
{
    if (path.compare(root, kPathCase) == 0)
        return true;
    // The root is compared with a separator appended, so /opt/app does not take in /opt/app2. A
    // root that already ends in "/" gets no second one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix, kPathCase);
}

} // namespace

// ---- versions

TUpdateVersion TUpdateVersion::of(int major, int minor, int release)
{
    TUpdateVersion v;
    v.major = major;
    v.minor = minor;
    v.release = release;
    // parse() only passes non-negative numbers, so only direct callers can produce an invalid
    // version here.
    v.valid = major >= 0 && minor >= 0 && release >= 0;
    return v;
}

TUpdateVersion TUpdateVersion::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('.'))) {
        const QStringList parts = t.split(QLatin1Char('.'));
        if (parts.size() > 4)
            return {};
        int numbers[3] = {0, 0, 0};
        for (int i = 0; i < parts.size(); ++i) {
            // Six digits keep toInt() within int. Empty parts are refused by allDigits().
            if (!allDigits(parts.at(i)) || parts.at(i).size() > 6)
                return {};
            if (i < 3)
                numbers[i] = parts.at(i).toInt();
        }
        return of(numbers[0], numbers[1], numbers[2]);
    }
    // Nine digits stay below the int limit.
    if (!allDigits(t) || t.size() > 9)
        return {};
    const int n = t.toInt();
    // Example: "10802" gives major 10802/10000 = 1, minor (10802/100)%100 = 108%100 = 8, release
    // 10802%100 = 2, so 1.8.2.
    return of(n / 10000, (n / 100) % 100, n % 100);
}

QString TUpdateVersion::number() const
{
    // The inverse of the single-number form; major is not padded, so 1.8.2 gives "10802".
    return QString::number(major) + twoDigits(minor) + twoDigits(release);
}

QString TUpdateVersion::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

UpdateDecision DecideUpdate(const TUpdateVersion &running, const QString &versionText,
                            const QString &forceVersionText)
{
    const TUpdateVersion offered = TUpdateVersion::parse(versionText);
    // An unreadable running version never leads to an offer. Example: running 1.8.2 with Version
    // "10900" is newer, so ForceVersion "10802" gives Forced and "10801" gives Optional.
    if (!offered.valid || !running.valid || !(running < offered))
        return UpdateDecision::None;
    const TUpdateVersion force = TUpdateVersion::parse(forceVersionText);
    if (force.valid && running <= force)
        return UpdateDecision::Forced;
    return UpdateDecision::Optional;
}

// ---- paths

namespace UpdatePath {

QString normalized(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return QString();
    // Control characters, DEL included, are refused before any other check.
    for (QChar c : p)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    QString s = p;
    // Backslashes become slashes first, so "..\x" and "\\server\share" meet the same checks as
    // their slash forms. Any ':' refuses drive letters such as "C:".
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s.startsWith(QLatin1Char('/')) || s.contains(QLatin1Char(':')))
        return QString();
    QStringList out;
    for (const QString &part : s.split(QLatin1Char('/'))) {
        // Empty parts come from "a//b" or a trailing separator.
        if (part.isEmpty())
            return QString();
        // "." parts are dropped: "./bin/./x" becomes "bin/x".
        if (part == QLatin1String("."))
            continue;
        // "..", and names that some systems read as it ("...", ".. ").
        static const QRegularExpression dotsOnly(QStringLiteral("^[. ]+$"));
        if (dotsOnly.match(part).hasMatch())
            return QString();
        out << part;
    }
    // Example: " a\.\b.dll " is trimmed, becomes "a/./b.dll" and is joined as "a/b.dll".
    return out.join(QLatin1Char('/'));
}

QString localFile(const QString &folder, const QString &normalizedPath)
{
    // A normalized path never starts with a separator, so filePath() keeps it below folder.
    return QDir::toNativeSeparators(QDir(folder).filePath(normalizedPath));
}

QString canonicalFolder(const QString &folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() ? fi.canonicalFilePath() : QString();
}

bool staysInside(const QString &folder, const QString &normalizedPath)
{
    const QString root = canonicalFolder(folder);
    // Each existing part is resolved from the canonical root with canonicalFilePath() and must
    // stay under it. At the first missing part, the rest will be created inside a folder already
    // checked, so the path passes.
    if (root.isEmpty() || normalizedPath.isEmpty())
        return false;
    QString current = root;
    for (const QString &part : normalizedPath.split(QLatin1Char('/'))) {
        const QFileInfo fi(current + QLatin1Char('/') + part);
        // A dangling link has exists() false but isSymLink() true, so it goes on to the check
        // below, where its empty canonical path refuses it.
        if (!fi.exists() && !fi.isSymLink())
            return true;        // the rest is new
        const QString canonical = fi.canonicalFilePath();
        if (canonical.isEmpty() || !startsInside(root, canonical))
            return false;       // a dangling link, or one that leads out
        current = canonical;
    }
    return true;
}

bool isInside(const QString &folder, const QString &path)
{
    const QString root = canonicalFolder(folder);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A missing path has an empty canonical form and is refused; the folder itself does not count
    // as inside.
    return !root.isEmpty() && !canonical.isEmpty() && canonical != root && startsInside(root, canonical);
}

} // namespace UpdatePath

// ---- manifest

namespace {

// The order of kFields is the order in which write() emits the elements. Names are matched
// case-sensitively.
enum class Field { Caller, Title, DescText, FinishText, RemoteLocation, LocalLocation, RunAfterDone,
                   Version, ForceVersion, VersionText };

struct FieldName {
    Field field;
    const char *name;
};

constexpr FieldName kFields[] = {
    {Field::Caller, "Caller"},
    {Field::Title, "Title"},
    {Field::DescText, "DescText"},
    {Field::FinishText, "FinishText"},
    {Field::RemoteLocation, "RemoteLocation"},
    {Field::LocalLocation, "LocalLocation"},
    {Field::RunAfterDone, "RunAfterDone"},
    {Field::Version, "Version"},
    {Field::ForceVersion, "ForceVersion"},
    {Field::VersionText, "VersionText"},
};

// Returns null only for a value outside the enumeration.
QString *fieldOf(TUpdateManifest &m, Field f)
{
    switch (f) {
    case Field::Caller: return &m.caller;
    case Field::Title: return &m.title;
    case Field::DescText: return &m.descText;
    case Field::FinishText: return &m.finishText;
    case Field::RemoteLocation: return &m.remoteLocation;
    case Field::LocalLocation: return &m.localLocation;
    case Field::RunAfterDone: return &m.runAfterDone;
    case Field::Version: return &m.version;
    case Field::ForceVersion: return &m.forceVersion;
    case Field::VersionText: return &m.versionText;
    }
    return nullptr;
}

bool isHexDigest(const QString &text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    // The length must match exactly and the anchored pattern allows nothing but hex digits.
    return text.size() == digits && hex.match(text).hasMatch();
}

void setError(QString *error, const QString &text)
{
    // Callers may pass a null error when they only need the ReadError.
    if (error)
        *error = text;
}

} // namespace

TUpdateManifest::ReadError TUpdateManifest::read(const QByteArray &xml, TUpdateManifest *manifest, QString *error,
                                                 QString *refusedPath)
{
    // Built in a local object, so *manifest is untouched by every failure.
    TUpdateManifest m;
    QXmlStreamReader r(xml);
    // No DTD: it is the only way a document could pull in entities.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isDTD()) {
            setError(error, QStringLiteral("document type declarations are not accepted"));
            return ReadError::NotXml;
        }
        // Stops at the root element; any comments or processing instructions before it are passed
        // over.
        if (r.isStartElement())
            break;
    }
    if (r.hasError() || !r.isStartElement()) {
        setError(error, r.hasError() ? r.errorString() : QStringLiteral("no root element"));
        return ReadError::NotXml;
    }
    // The root's name is only kept so write() can reuse it.
    m.rootName = r.name().toString();

    // Holds the single elements already read; a later duplicate is skipped, so the first
    // occurrence wins.
    QSet<QString> seen;
    bool hasFiles = false;
    // Presence flags let missing children be detected after parsing; Size stays text until it is
    // checked.
    struct RawFile {
        TUpdateFile file;
        QString size;
        bool hasPath = false, hasSize = false, hasMd5 = false, hasSha256 = false;
    };
    QList<RawFile> raw;
    while (r.readNextStartElement()) {
        const QString name = r.name().toString();
        // Only the first Files element is read. A second one is not in kFields, so it is skipped
        // as unknown.
        if (name == QLatin1String("Files") && !hasFiles) {
            hasFiles = true;
            while (r.readNextStartElement()) {
                RawFile f;
                // Any element name is accepted for an entry and kept, so write() reproduces it.
                f.file.element = r.name().toString();
                while (r.readNextStartElement()) {
                    const auto child = r.name();
                    if (child == QLatin1String("Path") && !f.hasPath) {
                        f.hasPath = true;
                        // IncludeChildElements joins the text of nested elements instead of
                        // raising a reader error.
                        f.file.rawPath = r.readElementText(QXmlStreamReader::IncludeChildElements);
                    } else if (child == QLatin1String("Size") && !f.hasSize) {
                        f.hasSize = true;
                        f.size = r.readElementText(QXmlStreamReader::IncludeChildElements);
                    } else if (child == QLatin1String("MD5") && !f.hasMd5) {
                        f.hasMd5 = true;
                        f.file.md5 = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    } else if (child == QLatin1String("SHA256") && !f.hasSha256) {
                        f.hasSha256 = true;
                        f.file.sha256 = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    } else {
                        // Unknown and repeated children are skipped together with their subtrees.
                        r.skipCurrentElement();
                    }
                }
                raw << f;
            }
            continue;
        }
        bool known = false;
        for (const FieldName &fn : kFields) {
            if (name == QLatin1String(fn.name)) {
                known = true;
                if (seen.contains(name)) {
                    r.skipCurrentElement();
                } else {
                    seen.insert(name);
                    *fieldOf(m, fn.field) = r.readElementText(QXmlStreamReader::IncludeChildElements);
                }
                break;
            }
        }
        if (!known)
            r.skipCurrentElement();
    }
    // Reads on to the end, so malformed content after the root's last child is still reported.
    while (!r.atEnd() && !r.hasError())
        r.readNext();
    if (r.hasError()) {
        setError(error, r.errorString());
        return ReadError::NotXml;
    }

    // Kept apart from the strings, because an element can be present but empty.
    m.hasLocalLocation = seen.contains(QStringLiteral("LocalLocation"));
    m.hasRemoteLocation = seen.contains(QStringLiteral("RemoteLocation"));
    if (!hasFiles) {
        setError(error, QStringLiteral("no Files element"));
        return ReadError::Content;
    }
    QSet<QString> paths;
    for (RawFile &f : raw) {
        // SHA256 is optional, while the other three children are required.
        if (!f.hasPath || !f.hasSize || !f.hasMd5) {
            setError(error, QStringLiteral("a file entry lacks Path, Size or MD5"));
            return ReadError::Content;
        }
        f.file.path = UpdatePath::normalized(f.file.rawPath);
        if (f.file.path.isEmpty()) {
            setError(error, QStringLiteral("refused path: %1").arg(f.file.rawPath));
            if (refusedPath)
                *refusedPath = f.file.rawPath;
            return ReadError::Content;
        }
        // The lowercased key refuses entries that differ only in case, which would name one file
        // on a case-insensitive file system.
        const QString key = f.file.path.toLower();
        if (paths.contains(key)) {
            setError(error, QStringLiteral("path listed twice: %1").arg(f.file.rawPath));
            return ReadError::Content;
        }
        paths.insert(key);
        const QString size = f.size.trimmed();
        // Fifteen digits fit in qint64, and allDigits() refuses a sign; a size of 0 is accepted.
        // toLongLong() then sets ok again.
        bool ok = allDigits(size) && size.size() <= 15;
        f.file.size = ok ? size.toLongLong(&ok) : 0;
        if (!ok) {
            setError(error, QStringLiteral("bad size of %1: %2").arg(f.file.rawPath, f.size));
            return ReadError::Content;
        }
        if (!isHexDigest(f.file.md5, 32)) {
            setError(error, QStringLiteral("bad MD5 of %1").arg(f.file.rawPath));
            return ReadError::Content;
        }
        if (f.hasSha256 && !isHexDigest(f.file.sha256, 64)) {
            setError(error, QStringLiteral("bad SHA256 of %1").arg(f.file.rawPath));
            return ReadError::Content;
        }
        m.files << f.file;
    }
    // A null manifest lets a caller only validate the document.
    if (manifest)
        *manifest = std::move(m);
    return ReadError::None;
}

QByteArray TUpdateManifest::write() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // "ZLUpdate" is used when no root name was read.
    w.writeStartElement(rootName.isEmpty() ? QStringLiteral("ZLUpdate") : rootName);
    // The const_cast only lets fieldOf() be reused; the fields are only read.
    TUpdateManifest &self = const_cast<TUpdateManifest &>(*this);
    for (const FieldName &fn : kFields)
        w.writeTextElement(QLatin1String(fn.name), *fieldOf(self, fn.field));
    w.writeStartElement(QStringLiteral("Files"));
    for (const TUpdateFile &f : files) {
        w.writeStartElement(f.element.isEmpty() ? QStringLiteral("File") : f.element);
        // The path is written as published, not normalized, so the signed text is kept.
        w.writeTextElement(QStringLiteral("Path"), f.rawPath);
        w.writeTextElement(QStringLiteral("Size"), QString::number(f.size));
        w.writeTextElement(QStringLiteral("MD5"), f.md5);
        // SHA256 is written only when present, matching its optional reading in read().
        if (!f.sha256.isEmpty())
            w.writeTextElement(QStringLiteral("SHA256"), f.sha256);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString TUpdateManifest::runAfterDoneExpanded() const
{
    QString s = runAfterDone;
    // Replaces in a copy, so runAfterDone itself stays as written.
    return s.replace(QStringLiteral("%LocalLocation%"), localLocation, Qt::CaseInsensitive);
}

bool TUpdateManifest::runAfterDoneIsCopy() const
{
    // Only a whole value of "%Copy%" (any case, surrounding spaces ignored) counts.
    return runAfterDone.trimmed().compare(QLatin1String("%Copy%"), Qt::CaseInsensitive) == 0;
}

qint64 TUpdateManifest::totalSize() const
{
    qint64 total = 0;
    // Each size has at most 15 digits, as read() checks.
    for (const TUpdateFile &f : files)
        total += f.size;
    return total;
}

QString UpdateFileAddress(const QString &remoteLocation, const QString &normalizedPath)
{
    QStringList parts;
    for (const QString &part : normalizedPath.split(QLatin1Char('/')))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return remoteLocation.trimmed() + parts.join(QLatin1Char('/'));
}

bool IsWebAddress(const QString &address)
{
    // StrictMode refuses loosely formed addresses. A host is required and only http and https are
    // accepted.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
