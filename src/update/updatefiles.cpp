/*
 * Computes file digests, collects downloaded files in a staging folder inside the program folder,
 * swaps them in with renames that can be undone, and starts or stops other programs. The digest
 * helpers compare a local file with a manifest entry, using SHA-256 when the entry has one, and
 * dropPresent uses them to shrink a manifest to the files still to fetch. TUpdateStaging::prepare
 * hands out paths in the staging folder; commit then moves those files over the program folder and
 * keeps a backup of each replaced file, so a failure puts the folder back as it was. Starting and
 * stopping go through replaceable function objects held in function-local statics; when none is
 * set, QProcess is used, and on Linux processes are found through /proc and sent signals.
 */
#include "updatefiles.h"

#include "updatemanifest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

// Windows gets a wide string and other systems the local 8-bit encoding, so names outside ASCII
// reach std::filesystem unchanged.
std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Renames, replacing an existing file in one step.
bool renameOver(const QString &from, const QString &to)
{
    // The error_code overload reports a failure as false instead of throwing;
    // std::filesystem::rename replaces an existing target file in one step.
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    return !ec;
}

// A dangling symbolic link reports exists() as false, so isSymLink() is checked too; without it, a
// link at a target would not be moved to the backup before being replaced.
bool existsOrLink(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// Makes the folder and returns the folders that did not exist before, deepest last.
bool makeFolder(const QString &dir, QStringList *created)
{
    // Collects the missing ancestors, outermost first. Example: if /a exists, "/a/b/c" gives
    // ["/a/b", "/a/b/c"], so a rollback that walks the list backwards removes c before b. The
    // parent == d test stops at the root, whose absolutePath() is itself.
    QStringList missing;
    QString d = QDir::cleanPath(dir);
    while (!d.isEmpty() && !QFileInfo(d).exists()) {
        missing.prepend(d);
        const QString parent = QFileInfo(d).absolutePath();
        if (parent == d)
            break;
        d = parent;
    }
    // Only appended after mkpath succeeded, and appended rather than assigned, so commit() gathers
    // the folders of every file in one list.
    if (!QDir().mkpath(dir))
        return false;
    if (created)
        *created << missing;
    // mkpath also succeeds when the path already exists, so this confirms that a folder is really
    // there.
    return QFileInfo(dir).isDir();
}

// Function-local statics exist from their first use, whatever the order of static initialization;
// an empty std::function means the default behaviour.
UpdateProcess::Launcher &launcher()
{
    static UpdateProcess::Launcher l;
    return l;
}

UpdateProcess::Stopper &stopper()
{
    static UpdateProcess::Stopper s;
    return s;
}

} // namespace

// ---- files

namespace UpdateFiles {

QString executableName(const QString &base)
{
#ifdef Q_OS_WIN
    return base + QStringLiteral(".exe");
#else
    return base;
#endif
}

namespace {

// Empty when the path is not a regular file or cannot be opened; addData() reads the whole device.
// The hex is upper-case, so MD5 gives 32 digits and SHA-256 gives 64.
QString digestOfFile(const QString &fileName, QCryptographicHash::Algorithm algorithm)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(algorithm);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

} // namespace

QString md5OfFile(const QString &fileName)
{
    return digestOfFile(fileName, QCryptographicHash::Md5);
}

QString sha256OfFile(const QString &fileName)
{
    return digestOfFile(fileName, QCryptographicHash::Sha256);
}

// This and expectedDigest() make the same choice from sha256.isEmpty(), so a SHA-256 of the file
// is never compared with the entry's MD5.
QCryptographicHash::Algorithm checkedDigest(const TUpdateFile &file)
{
    return file.sha256.isEmpty() ? QCryptographicHash::Md5 : QCryptographicHash::Sha256;
}

QString expectedDigest(const TUpdateFile &file)
{
    return file.sha256.isEmpty() ? file.md5 : file.sha256;
}

bool fileMatches(const TUpdateFile &file, const QString &localFile)
{
    // Non-files are rejected before hashing. Because sameDigest() refuses an empty computed
    // digest, a file that cannot be read never matches.
    return QFileInfo(localFile).isFile()
           && sameDigest(digestOfFile(localFile, checkedDigest(file)), expectedDigest(file));
}

void dropPresent(TUpdateManifest *manifest, const QString &programDir)
{
    // Walks backwards so removeAt() does not shift entries that are still to be visited.
    for (qsizetype i = manifest->files.size() - 1; i >= 0; --i)
        if (fileMatches(manifest->files.at(i), UpdatePath::localFile(programDir, manifest->files.at(i).path)))
            manifest->files.removeAt(i);
}

bool sameDigest(const QString &a, const QString &b)
{
    // The first argument is the computed digest, so a failed read never equals anything. The
    // case-insensitive comparison accepts manifests that list lower-case hex.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool replaceByCopy(const QString &source, const QString &target)
{
    // The process id keeps two running programs from using the same temporary name. The file sits
    // beside the target, so the rename stays on one file system. Example: app.dll with pid 4242 is
    // written as app.dll.new-4242.
    const QString fresh = target + QStringLiteral(".new-") + QString::number(QCoreApplication::applicationPid());
    // QFile::copy does not overwrite an existing file, so a leftover from an earlier run is
    // removed first.
    QFile::remove(fresh);
    if (!QFile::copy(source, fresh))     // keeps the source's permissions
        return false;
    if (!renameOver(fresh, target)) {
        // The target was never touched, so removing the copy leaves the old file in place.
        QFile::remove(fresh);
        return false;
    }
    return true;
}

bool writeAtomically(const QString &fileName, const QByteArray &data)
{
    // QSaveFile writes to a temporary file that commit() renames over fileName. After
    // cancelWriting(), commit() discards the data and the old file stays.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace UpdateFiles

// ---- staging

TUpdateStaging::TUpdateStaging(const QString &programDir)
    : m_programDir(QDir(programDir).absolutePath())
    , m_dir(std::make_unique<QTemporaryDir>(QDir(m_programDir).filePath(QStringLiteral("ZLUpdate-staging-XXXXXX"))))
{
}

// Defined here, where QTemporaryDir is complete, as unique_ptr requires. The QTemporaryDir deletes
// the staging folder and whatever was not committed.
TUpdateStaging::~TUpdateStaging() = default;

bool TUpdateStaging::isValid() const
{
    return m_dir->isValid();
}

QString TUpdateStaging::stagingDir() const
{
    return m_dir->path();
}

// The parent folders are not recorded, because they lie inside the staging folder and are removed
// with it.
QString TUpdateStaging::prepare(const QString &normalizedPath)
{
    if (!isValid() || normalizedPath.isEmpty())
        return QString();
    const QString file = UpdatePath::localFile(m_dir->path(), normalizedPath);
    if (!makeFolder(QFileInfo(file).absolutePath(), nullptr))
        return QString();
    return file;
}

bool TUpdateStaging::commit(const QStringList &normalizedPaths, QString *failedPath)
{
    // One entry for each target already displaced or placed, so a rollback knows what to remove
    // and what to restore.
    struct Moved {
        QString target;
        QString backup;     // empty when nothing was there before
    };
    QList<Moved> moved;
    QStringList createdFolders;
    // The backups live inside the program folder, so the renames stay on one file system. The
    // folder is removed when commit returns, after a success or after a rollback has moved its
    // files back.
    QTemporaryDir backupDir(QDir(m_programDir).filePath(QStringLiteral("ZLUpdate-backup-XXXXXX")));

    // Undoes the work in reverse: removes each placed file, renames its backup back, then removes
    // the created folders deepest first (rmdir only removes empty ones). It returns false, so each
    // failure site can return its result.
    auto rollBack = [&](const QString &path) {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            QFile::remove(it->target);
            if (!it->backup.isEmpty())
                renameOver(it->backup, it->target);
        }
        for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
            QDir().rmdir(*it);
        if (failedPath)
            *failedPath = path;
        return false;
    };

    if (!isValid() || !backupDir.isValid())
        return rollBack(QString());
    for (const QString &path : normalizedPaths) {
        // Refuses a path whose existing parts are links leading out of the program folder before
        // anything is written through them.
        if (!UpdatePath::staysInside(m_programDir, path))
            return rollBack(path);
        const QString staged = UpdatePath::localFile(m_dir->path(), path);
        const QString target = UpdatePath::localFile(m_programDir, path);
        const QFileInfo targetInfo(target);
        // A real folder at the target is refused rather than replaced; a link to a folder is
        // replaced like a file.
        if (!QFileInfo(staged).isFile() || (targetInfo.isDir() && !targetInfo.isSymLink()))
            return rollBack(path);
        if (!makeFolder(targetInfo.absolutePath(), &createdFolders))
            return rollBack(path);
        Moved m{target, QString()};
        if (existsOrLink(target)) {
            // The replaced file's permissions, such as an executable bit, are copied onto the new
            // file. Links are skipped, because their permissions would be those of what they point
            // to.
            if (targetInfo.isFile() && !targetInfo.isSymLink())
                QFile::setPermissions(staged, QFile::permissions(target));
            // The backup keeps the relative path, so equal names in different folders do not
            // collide.
            m.backup = UpdatePath::localFile(backupDir.path(), path);
            if (!makeFolder(QFileInfo(m.backup).absolutePath(), nullptr) || !renameOver(target, m.backup))
                return rollBack(path);
        }
        // Recorded before the rename, so that if the rename fails the rollback still renames the
        // backup of this target back.
        moved << m;
        if (!renameOver(staged, target))
            return rollBack(path);
    }
    return true;
}

// ---- processes

namespace UpdateProcess {

void setLauncher(Launcher l)
{
    launcher() = std::move(l);
}

// A launcher set by setLauncher() takes over completely. startDetached() lets the program outlive
// this one. Listed variables are inserted into a copy of the system environment, replacing any of
// the same name.
bool start(const Request &request)
{
    if (launcher())
        return launcher()(request);
    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setWorkingDirectory(request.workingDirectory);
    if (!request.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : request.environment)
            env.insert(name, value);
        process.setProcessEnvironment(env);
    }
    return process.startDetached();
}

void setStopper(Stopper s)
{
    stopper() = std::move(s);
}

QList<qint64> running(const QString &executable)
{
    QList<qint64> pids;
#ifdef Q_OS_LINUX
    // A canonical path resolves links, so a process started through a link still matches. The path
    // is empty when the file does not exist, and then nothing is listed.
    const QString target = QFileInfo(executable).canonicalFilePath();
    if (target.isEmpty())
        return pids;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        // Unreadable for processes of other users and for ended ones not yet reaped.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe == target)
            pids << pid;
    }
#else
    // Outside Linux no processes are found, so the list is always empty.
    Q_UNUSED(executable);
#endif
    return pids;
}

bool stopAll(const QString &executable)
{
    // A stopper set by setStopper() takes over completely.
    if (stopper())
        return stopper()(executable);
#ifdef Q_OS_UNIX
    auto signalAll = [&](int sig) {
        const QList<qint64> pids = running(executable);
        for (qint64 pid : pids)
            ::kill(pid_t(pid), sig);
        return !pids.isEmpty();
    };
    auto waitGone = [&](int ms) {
        QDeadlineTimer deadline(ms);
        while (!running(executable).isEmpty()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    };
    // Sends SIGTERM; when no process is found there is nothing to stop, which counts as success.
    if (!signalAll(SIGTERM))
        return true;
    // Polls every 50 ms for up to 5 s, then sends SIGKILL and waits at most 2 s more.
    if (waitGone(5000))
        return true;
    signalAll(SIGKILL);
    return waitGone(2000);
#else
    // Nothing is signalled here; the result only reports whether running() lists no process.
    return running(executable).isEmpty();
#endif
}

} // namespace UpdateProcess
