#pragma once
// Files and processes of an update: digests, the staging folder whose files are
// swapped into the program folder all together (or not at all), and starting
// and stopping programs without a shell.
#include <QList>
#include <QPair>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryDir;
struct TUpdateFile;
class TUpdateManifest;

namespace UpdateFiles {
// The names of the programs in the program folder.
QString executableName(const QString &base);     // "Update" ("Update.exe" on Windows)
inline QString updaterName() { return executableName(QStringLiteral("Update")); }
inline QString runningUpdaterName() { return executableName(QStringLiteral("ZLUpdate")); }
inline QString manifestName() { return QStringLiteral("ZLUpdate.xml"); }
// The publisher's manifest exactly as it was signed, handed over beside
// manifestName() together with its signature file.
inline QString signedManifestName() { return QStringLiteral("ZLUpdate.signed.xml"); }

// MD5 of the file's bytes as 32 upper-case hexadecimal digits; empty when it
// cannot be read.
QString md5OfFile(const QString &fileName);
// SHA-256 of the file's bytes as 64 upper-case hexadecimal digits; empty when
// it cannot be read.
QString sha256OfFile(const QString &fileName);
// Two digests are the same (hexadecimal digits in either case).
bool sameDigest(const QString &a, const QString &b);
// The digest a file of the manifest is checked by: SHA-256 when the entry
// has one, else MD5.
QCryptographicHash::Algorithm checkedDigest(const TUpdateFile &file);
QString expectedDigest(const TUpdateFile &file);
// Whether the local file already holds the entry's bytes.
bool fileMatches(const TUpdateFile &file, const QString &localFile);
// Drops from the manifest every file already present in the program folder
// with the entry's digest.
void dropPresent(TUpdateManifest *manifest, const QString &programDir);
// Writes source's bytes beside target under a fresh name and renames them over
// target, so target is either the old or the whole new file.
bool replaceByCopy(const QString &source, const QString &target);
// Writes data to fileName the same way.
bool writeAtomically(const QString &fileName, const QByteArray &data);
}

// A folder inside the program folder that collects the downloaded files of one
// attempt. Nothing in the program folder changes until commit(), which moves all
// of them into place or, when one cannot be placed, puts every replaced file back.
class TUpdateStaging
{
public:
    explicit TUpdateStaging(const QString &programDir);
    ~TUpdateStaging();
    bool isValid() const;
    QString programDir() const { return m_programDir; }
    QString stagingDir() const;
    // Where the file of a normalized path is written while it downloads; its
    // folders are made. Empty when they cannot be made.
    QString prepare(const QString &normalizedPath);
    // Moves the staged files of the paths into the program folder. A file that is
    // replaced keeps its permissions. On failure the program folder is as before
    // and failedPath names the file that could not be placed.
    bool commit(const QStringList &normalizedPaths, QString *failedPath = nullptr);

private:
    QString m_programDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace UpdateProcess {
struct Request {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    QList<QPair<QString, QString>> environment;   // added to this program's environment
};
// Starts a program directly (never through a shell) and does not wait for it.
bool start(const Request &request);
// Replaces what start() does (tests record the request); empty restores it.
using Launcher = std::function<bool(const Request &)>;
void setLauncher(Launcher launcher);

// Stops every running process other than this one whose executable is the
// file; false when one keeps running.
bool stopAll(const QString &executable);
// The processes other than this one running the file.
QList<qint64> running(const QString &executable);
using Stopper = std::function<bool(const QString &executable)>;
void setStopper(Stopper stopper);
}
