#pragma once
// The update manifest: an XML file published with a release that lists its
// files, and that the main program hands over to the updater after filling in
// where it runs from. Shared by the main program's update check and the
// updater program, which links nothing else of the main program.
#include <QByteArray>
#include <QList>
#include <QString>
#include <compare>

// A release number: major, minor and release compared as numbers.
struct TUpdateVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    bool valid = false;

    static TUpdateVersion of(int major, int minor, int release);
    // "1.8.2" (dotted, missing parts 0) or the single number of the manifest,
    // major followed by minor and release in two digits each ("10802"). Any
    // other text gives an invalid version.
    static TUpdateVersion parse(const QString &text);
    // The single-number form: "10802" for 1.8.2 (parts of three or more digits
    // are written in full).
    QString number() const;
    QString text() const;   // "1.8.2"

    friend std::strong_ordering operator<=>(const TUpdateVersion &a, const TUpdateVersion &b)
    {
        if (auto c = a.major <=> b.major; c != 0)
            return c;
        if (auto c = a.minor <=> b.minor; c != 0)
            return c;
        return a.release <=> b.release;
    }
    friend bool operator==(const TUpdateVersion &a, const TUpdateVersion &b)
    {
        return (a <=> b) == 0;
    }
};

// What the update check decides from the running version and the manifest.
enum class UpdateDecision {
    None,       // the login continues
    Optional,   // a newer release: the user is asked
    Forced      // a newer release that must be installed without asking
};
// A newer Version is offered; it is forced when the running version is not above
// ForceVersion. A release that is not newer is never offered, forced or not (a
// manifest whose ForceVersion equals its Version would otherwise restart the
// updater at every login), and an unreadable ForceVersion never forces.
UpdateDecision DecideUpdate(const TUpdateVersion &running, const QString &versionText,
                            const QString &forceVersionText);

// Relative paths of published files.
namespace UpdatePath {
// The path with "/" separators and without "." parts; empty when the path is
// refused: blank, absolute, with "..", a drive letter or any ":", control
// characters, or empty parts.
QString normalized(const QString &path);
// The file of a normalized path below the folder, with the platform's separators.
QString localFile(const QString &folder, const QString &normalizedPath);
// False when an existing part of the path below folder is a symbolic link (or
// anything else) that leads out of the folder.
bool staysInside(const QString &folder, const QString &normalizedPath);
// The canonical form of the folder (empty when it does not exist).
QString canonicalFolder(const QString &folder);
// True when path (an existing file) lies inside the folder, through any links.
bool isInside(const QString &folder, const QString &path);
}

struct TUpdateFile {
    QString element = QStringLiteral("File");   // the element's own name, kept when written
    QString rawPath;    // as published, "/" or "\" separators
    QString path;       // normalized, "/" separators
    qint64 size = 0;
    QString md5;        // 32 hexadecimal digits
    QString sha256;     // 64 hexadecimal digits, or empty; checked instead of the MD5 when present
};

class TUpdateManifest
{
public:
    QString rootName;
    QString caller;
    QString title;
    QString descText;
    QString finishText;
    QString remoteLocation;
    QString localLocation;
    QString runAfterDone;       // as written; see runAfterDoneExpanded()
    QString version;
    QString forceVersion;
    QString versionText;
    QList<TUpdateFile> files;

    // Which of the single elements the document holds.
    bool hasLocalLocation = false;
    bool hasRemoteLocation = false;

    enum class ReadError {
        None,
        NotXml,     // not a well-formed document, or it declares a DTD
        Content     // elements missing or with values that are refused
    };
    // Reads a manifest (UTF-8). Elements are found by name among the root's
    // direct children; the root's own name is kept but not read. Every file
    // entry is checked: its path (normalized), its size (a decimal number) and
    // its MD5 (32 hexadecimal digits) and, when it has one, its SHA256 (64
    // hexadecimal digits); duplicate paths are refused. The whole manifest is
    // refused when one entry is.
    // refusedPath names the path as published when an entry's path is what
    // was refused (absolute, "..", a drive letter).
    static ReadError read(const QByteArray &xml, TUpdateManifest *manifest, QString *error = nullptr,
                          QString *refusedPath = nullptr);
    QByteArray write() const;

    // RunAfterDone with every "%LocalLocation%" (any case) replaced.
    QString runAfterDoneExpanded() const;
    bool runAfterDoneIsCopy() const;
    qint64 totalSize() const;
};

// The web address of a published file: RemoteLocation immediately followed by
// the path with "/" separators.
QString UpdateFileAddress(const QString &remoteLocation, const QString &normalizedPath);
// Only plain web addresses are fetched.
bool IsWebAddress(const QString &address);
