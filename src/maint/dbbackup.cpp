/*
 * Takes, lists, thins out, checks and restores database backups. Every backup goes through
 * writeBackup: it is produced under a ".part" name, checked with verify, and only then renamed to
 * its final name. sqliteBackup fills it with VACUUM INTO over a maintenance connection;
 * postgresBackup runs pg_dump through runPostgresTool. Names made by newBackupName carry a
 * timestamp that takenAt parses back, and list, prune and dailyIfDue depend on that. restore
 * verifies the file, refuses while othersLoggedIn is not 0, keeps a "-prerestore" backup of the
 * current database, then swaps the SQLite file in by rename or runs pg_restore in one transaction.
 */
#include "dbbackup.h"

#include "dbcheck.h"
#include "maintdb.h"

#include "accounts/bllloginrules.h"
#include "app/apppaths.h"
#include "app/schema.h"
#include "app/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace DbBackup {

namespace {

// The prefix and stamp format are shared by newBackupName and takenAt. Changing either one hides
// existing backups from list, prune and dailyIfDue.
const QString kPrefix = QStringLiteral("zelko-");
const QString kStamp = QStringLiteral("yyyyMMdd-HHmmss");

QString suffixOf(DbType type)
{
    return type == DbType::SQLite ? QStringLiteral(".db") : QStringLiteral(".dump");
}

// The time in the name of one of the program's backups (invalid for other files).
QDateTime takenAt(const QString &name, DbType type)
{
    // Accepts the prefix, a stamp of 8 and 6 digits, an optional lowercase tag such as
    // "-prerestore" or a counter such as "-2", and the suffix. The suffix must match the type, so
    // dump files never show up in a SQLite listing.
    static const QRegularExpression re(QStringLiteral("^zelko-(\\d{8}-\\d{6})(-[a-z0-9-]+)?(\\.db|\\.dump)$"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch() || m.captured(3) != suffixOf(type))
        return {};
    // A stamp naming an impossible time gives an invalid QDateTime, and the file is skipped like a
    // foreign one.
    return QDateTime::fromString(m.captured(1), kStamp);
}

// The tag goes before the counter. A second "-prerestore" backup within the same second is named
// base + "-prerestore-2" + suffix, and a third one gets "-3".
QString newBackupName(DbType type, const QString &tag = QString())
{
    // Creates the folder first, so the existence checks and the later write both have a directory
    // to work in.
    QDir().mkpath(folder());
    const QString base = kPrefix + QDateTime::currentDateTime().toString(kStamp);
    QString name = base + tag + suffixOf(type);
    for (int i = 2; QFileInfo::exists(QDir(folder()).filePath(name)); ++i)
        name = base + tag + QStringLiteral("-%1").arg(i) + suffixOf(type);
    return QDir(folder()).filePath(name);
}

QString sizeText(qint64 bytes)
{
    // Divides by 1024·1024. For example, 5242880 bytes gives "5.0 MB".
    return QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 1);
}

// pg_dump/pg_restore with the connection of params and the password in the
// environment; the output of the program in *output.
bool runPostgresTool(const QString &program, const ConnParams &p, QStringList args, QString *output)
{
    QProcess proc;
    // The password is put into PGPASSWORD only when one is set. The --no-password argument makes
    // the tool fail instead of waiting for a prompt nobody can answer.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!p.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
    proc.setProcessEnvironment(env);
    // Merging stdout and stderr puts the tool's error text into *output, so callers can show it to
    // the user.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    args = QStringList{QStringLiteral("--host"), p.host(), QStringLiteral("--port"), QString::number(p.effectivePort()),
                       QStringLiteral("--username"), p.user, QStringLiteral("--no-password")}
           + args;
    proc.start(program, args);
    // Only starting the tool has a 10-second limit; the dump or restore itself can run without any
    // time limit.
    if (!proc.waitForStarted(10000)) {
        *output = proc.errorString();
        return false;
    }
    proc.waitForFinished(-1);
    *output = QString::fromLocal8Bit(proc.readAll()).trimmed();
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

// Writes a backup into file: produce makes it under a name of its own
// (returning an error text, empty on success), and it is renamed into place
// once it passed its check, so that a half-written or broken copy never
// looks like a backup.
Outcome writeBackup(DbType type, const QString &file, const std::function<QString(const QString &partial)> &produce)
{
    // Refuses to overwrite an existing file, and removes a ".part" file left behind by an earlier
    // failed attempt.
    Outcome o;
    o.file = file;
    if (QFileInfo::exists(file)) {
        o.message = QStringLiteral("备份文件已存在: ") + file;
        return o;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString partial = file + QStringLiteral(".part");
    // VACUUM INTO fails when its target already exists, so a leftover partial file would make
    // every later SQLite backup to this name fail.
    QFile::remove(partial);
    if (const QString error = produce(partial); !error.isEmpty()) {
        QFile::remove(partial);
        o.message = error;
        return o;
    }
    const Outcome checked = verify(type, partial);
    // QFile::rename does not replace an existing file. The message tells a failed check apart from
    // a failed rename, and the partial file is removed in both cases.
    if (!checked.ok || !QFile::rename(partial, file)) {
        QFile::remove(partial);
        o.message = checked.ok ? QStringLiteral("不能写入备份文件: ") + file
                               : QStringLiteral("备份副本未通过检查，已删除: ") + checked.message;
        return o;
    }
    o.ok = true;
    // The size is read after the rename, from the final file.
    o.message = QStringLiteral("备份完成: %1 (%2)").arg(QDir::toNativeSeparators(file), sizeText(QFileInfo(file).size()));
    return o;
}

Outcome sqliteBackup(const ConnParams &p, const QString &file)
{
    // The fields are ok, message, file. A missing source file fails before any connection is
    // opened.
    if (!QFileInfo(p.file).isFile())
        return {false, QStringLiteral("数据库文件不存在: ") + p.file, file};
    return writeBackup(DbType::SQLite, file, [&](const QString &partial) {
        TMaintConnection c(QStringLiteral("zelko_backup"));
        QString err;
        if (!c.open(p, &err, false))
            return QStringLiteral("不能连接数据库: ") + err;
        // One snapshot of the database, while others keep writing.
        if (!c.run(QStringLiteral("VACUUM INTO ?"), {partial}))
            return QStringLiteral("备份失败: ") + c.lastError();
        return QString();
    });
}

Outcome postgresBackup(const ConnParams &p, const QString &file)
{
    Outcome o;
    // When pg_dump cannot be found, postgresTool has already put the install hint into o.message.
    const QString pgDump = postgresTool(QStringLiteral("pg_dump"), &o.message);
    if (pgDump.isEmpty())
        return o;
    return writeBackup(DbType::Postgres, file, [&](const QString &partial) {
        QString output;
        // The custom format is what pg_restore --list reads in verify and what restore uses later.
        if (!runPostgresTool(pgDump, p,
                             {QStringLiteral("--format=custom"), QStringLiteral("--file"), partial, p.database}, &output))
            return QStringLiteral("pg_dump 失败: ") + output;
        return QString();
    });
}

} // namespace

QString folder()
{
    return AppPaths::file(QStringLiteral("backup"));
}

QList<Entry> list(DbType type)
{
    QList<Entry> out;
    // Ties in the stable sort keep the reversed-name order. Files whose names takenAt rejects are
    // left out.
    const QFileInfoList files = QDir(folder()).entryInfoList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo &f : files) {
        const QDateTime taken = takenAt(f.fileName(), type);
        if (taken.isValid())
            out << Entry{f.absoluteFilePath(), taken, f.size()};
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.taken > b.taken; });
    return out;
}

// Walks the backups newest first. An entry is kept when it is the first of its day while fewer
// than 14 days are collected, or the first of its month while fewer than 12 months are. So with 20
// daily backups within one month, the 14 newest days are kept and the 6 older ones are deleted;
// the newest backup of the month before survives by the month rule. The days counted are days that
// have backups, not calendar days.
void prune(DbType type)
{
    QSet<QDate> days;
    QSet<int> months;
    for (const Entry &e : list(type)) {
        const QDate day = e.taken.date();
        // Gives a distinct key for each month, e.g. year Y month 3 maps to Y·12+3, and the next
        // January maps to (Y+1)·12+1.
        const int month = day.year() * 12 + day.month();
        bool keep = false;
        if (!days.contains(day) && days.size() < 14) {
            days.insert(day);
            keep = true;
        }
        if (!months.contains(month) && months.size() < 12) {
            months.insert(month);
            keep = true;
        }
        if (!keep)
            QFile::remove(e.path);
    }
}

Outcome backup(const ConnParams &p, const QString &file)
{
    // Only backups into the program's own folder trigger pruning. An explicit file is made
    // absolute and is never thinned out.
    const bool own = file.isEmpty();
    const QString target = own ? newBackupName(p.type) : QFileInfo(file).absoluteFilePath();
    Outcome o;
    switch (p.type) {
    case DbType::SQLite: o = sqliteBackup(p, target); break;
    case DbType::Postgres: o = postgresBackup(p, target); break;
    // Returns at once, so no pruning runs and ok stays false.
    case DbType::MSSql:
        o.message = QStringLiteral("SQL Server 数据库请用 SQL Server 自己的备份功能");
        return o;
    }
    if (o.ok && own)
        prune(p.type);
    return o;
}

Outcome dailyIfDue(const ConnParams &p)
{
    // For other databases the daily backup is skipped, and the result is a success that names no
    // file.
    if (p.type != DbType::SQLite)
        return {true, QString(), QString()};
    const QDate today = QDate::currentDate();
    // Any own backup dated today counts, including a "-prerestore" one, and its path is returned
    // as the day's backup.
    for (const Entry &e : list(p.type))
        if (e.taken.date() == today)
            return {true, QString(), e.path};
    return backup(p);
}

Outcome verify(DbType type, const QString &file)
{
    Outcome o;
    o.file = file;
    if (!QFileInfo(file).isFile()) {
        o.message = QStringLiteral("备份文件不存在: ") + file;
        return o;
    }
    // A PostgreSQL dump passes when pg_restore can list it and the listing contains the user
    // account table of the public schema.
    if (type == DbType::Postgres) {
        const QString pgRestore = postgresTool(QStringLiteral("pg_restore"), &o.message);
        if (pgRestore.isEmpty())
            return o;
        QProcess proc;
        proc.setProcessChannelMode(QProcess::MergedChannels);
        proc.start(pgRestore, {QStringLiteral("--list"), file});
        proc.waitForFinished(-1);
        const QString said = QString::fromLocal8Bit(proc.readAll());
        if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0
            || !said.contains(QLatin1String("TABLE public useraccount"), Qt::CaseInsensitive)) {
            o.message = QStringLiteral("备份文件已损坏或不是本系统的备份");
            return o;
        }
        o.ok = true;
        return o;
    }
    if (type != DbType::SQLite) {
        o.message = QStringLiteral("不支持此数据库的备份文件");
        return o;
    }
    // Opens the backup file itself as a SQLite database and runs the full check on it.
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = file;
    const DbCheck::Result r = DbCheck::run(p);
    if (!r.connected) {
        o.message = QStringLiteral("备份文件已损坏或不是数据库文件: ") + r.error;
        return o;
    }
    // Only file damage and errors fail the check. Data mismatches found by the consistency rules
    // still let the backup through.
    for (const DbCheck::Problem &problem : r.problems)
        if (problem.rule == QStringLiteral("数据库文件损坏")) {
            o.message = QStringLiteral("备份文件已损坏: ") + problem.text;
            return o;
        }
    if (!r.error.isEmpty()) {
        o.message = QStringLiteral("备份文件已损坏或不是本系统的备份: ") + r.error;
        return o;
    }
    o.ok = true;
    return o;
}

int othersLoggedIn(const ConnParams &p, int exceptUserId)
{
    TMaintConnection c(QStringLiteral("zelko_online"));
    QString err;
    // A missing SQLite file means there is no database anyone could be logged into. A connection
    // that cannot be opened, or a database without the account table, counts as unknown (-1).
    if (p.type == DbType::SQLite && !QFileInfo(p.file).isFile())
        return 0;
    if (!c.open(p, &err, false) || !Schema::tableExists(c.pool(), QStringLiteral("UserAccount")))
        return -1;
    // The heartbeat renews LastLoginTime every few seconds; both sides of the
    // test are the database server's clock.
    const QDateTime now = Store::readDateTime(c.scalar(QStringLiteral("SELECT ") + c.dialect().now()));
    if (!now.isValid())
        return -1;
    // With a window of N seconds from LoginRules::DuplicateSeconds, an account counts when its
    // LastLoginTime is less than N seconds before the server's current time.
    const QVariant n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM UserAccount WHERE UserID <> ? AND LastLoginTime > ?"),
                                {exceptUserId, now.addSecs(-LoginRules::DuplicateSeconds())});
    return n.isValid() ? n.toInt() : -1;
}

Outcome restore(const ConnParams &p, const QString &file, int exceptUserId)
{
    Outcome o;
    o.file = file;
    // The steps run in this order: the file is checked, other sessions are ruled out, the current
    // state is kept, and only then is the database replaced. Every earlier failure leaves the
    // database untouched.
    if (p.type == DbType::MSSql) {
        o.message = QStringLiteral("SQL Server 数据库请用 SQL Server 自己的还原功能");
        return o;
    }
    const Outcome checked = verify(p.type, file);
    if (!checked.ok) {
        o.message = checked.message + QStringLiteral("。数据库没有被改动。");
        return o;
    }
    const int online = othersLoggedIn(p, exceptUserId);
    if (online != 0) {
        o.message = online < 0 ? QStringLiteral("不能确认其他工作站是否在线，数据库没有被改动。")
                               : QStringLiteral("还有 %1 个帐号在其他工作站登录，请先让他们退出再恢复。").arg(online);
        return o;
    }
    // The current state is kept as a backup of its own first.
    const bool exists = p.type != DbType::SQLite || QFileInfo(p.file).isFile();
    QString kept;
    if (exists) {
        // This backup is written directly, without going through backup(), so no pruning happens
        // at this point.
        const Outcome before = p.type == DbType::SQLite ? sqliteBackup(p, newBackupName(p.type, QStringLiteral("-prerestore")))
                                                        : postgresBackup(p, newBackupName(p.type, QStringLiteral("-prerestore")));
        if (!before.ok) {
            o.message = QStringLiteral("不能先备份当前数据库，没有恢复: ") + before.message;
            return o;
        }
        kept = before.file;
    }
    if (p.type == DbType::SQLite) {
        // The copy is made next to the database, so the rename that follows stays within one
        // directory.
        const QString incoming = p.file + QStringLiteral(".restore");
        QFile::remove(incoming);
        if (!QFile::copy(file, incoming)) {
            o.message = QStringLiteral("不能复制备份文件，数据库没有被改动。");
            return o;
        }
        // The write-ahead log belongs to the file being replaced.
        std::error_code ec;
        // std::filesystem::rename replaces an existing target, which QFile::rename would refuse to
        // do.
        std::filesystem::rename(QFile::encodeName(incoming).toStdString(), QFile::encodeName(p.file).toStdString(), ec);
        if (ec) {
            QFile::remove(incoming);
            o.message = QStringLiteral("不能替换数据库文件，数据库没有被改动: ") + QString::fromLocal8Bit(ec.message());
            return o;
        }
        // Leftover -wal and -shm files from the old database would otherwise be applied to the
        // restored file.
        QFile::remove(p.file + QStringLiteral("-wal"));
        QFile::remove(p.file + QStringLiteral("-shm"));
    } else {
        const QString pgRestore = postgresTool(QStringLiteral("pg_restore"), &o.message);
        if (pgRestore.isEmpty())
            return o;
        QString output;
        // --clean with --if-exists drops objects before they are recreated. --single-transaction
        // rolls back everything when any step fails, which is why the failure message says the
        // database is unchanged.
        if (!runPostgresTool(pgRestore, p,
                             {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                              QStringLiteral("--single-transaction"), QStringLiteral("--dbname"), p.database, file},
                             &output)) {
            o.message = QStringLiteral("pg_restore 失败，数据库没有被改动: ") + output;
            return o;
        }
    }
    o.ok = true;
    o.message = kept.isEmpty() ? QStringLiteral("恢复完成。")
                               : QStringLiteral("恢复完成。恢复前的数据库已备份为 %1").arg(QDir::toNativeSeparators(kept));
    return o;
}

QString postgresTool(const QString &name, QString *message)
{
    // Looks the tool up on PATH. The message is written only when a pointer is given.
    const QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty() && message)
        *message = QStringLiteral("没有找到 %1。请安装 PostgreSQL 客户端程序（Debian/Ubuntu 的软件包 postgresql-client）。")
                       .arg(name);
    return found;
}

}
