/*
 * Runs the four maintenance forms of the command line. options() declares them, and wanted() spots
 * them in the raw arguments. run() takes only one form at a time, sets the home folder, and passes
 * control to the function for that form. Each function prints results on stdout, and usage errors,
 * failures and copy progress on stderr, and returns exit code 0 on success or 1 on failure.
 */
#include "maintcli.h"

#include "dbbackup.h"
#include "dbcheck.h"
#include "dbcopy.h"
#include "maintdb.h"

#include "app/apppaths.h"
#include "app/settings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace MaintCli {

namespace {

const QString kCopy = QStringLiteral("copy-database");
const QString kCheck = QStringLiteral("check-database");
const QString kBackup = QStringLiteral("backup");
const QString kRestore = QStringLiteral("restore");

// Uses the program's own setting file, and fails with its path when the file is missing.
bool settingsConnection(QTextStream &err, ConnParams *p)
{
    if (!TSettingIni::exists()) {
        err << QStringLiteral("配置文件不存在! ") << TSettingIni::defaultPath() << Qt::endl;
        return false;
    }
    *p = TSettingIni().connParams();
    return true;
}

// The path must be an existing file; connectionFromFile reads a .ini as settings and anything else
// as an SQLite database.
bool fileConnection(QTextStream &err, const QString &path, ConnParams *p)
{
    if (!QFileInfo(path).isFile()) {
        err << QStringLiteral("文件不存在: ") << path << Qt::endl;
        return false;
    }
    *p = Maint::connectionFromFile(path);
    return true;
}

// FROM is the option's value and TO is the one positional argument.
int copyDatabase(QTextStream &out, QTextStream &err, const QString &from, const QStringList &rest)
{
    if (rest.size() != 1) {
        err << QStringLiteral("用法: Zelko --copy-database 源.ini 目标.ini") << Qt::endl;
        return 1;
    }
    ConnParams source, target;
    if (!fileConnection(err, from, &source))
        return 1;
    // The target of an SQLite copy may be a file still to be made.
    const QString to = rest.first();
    // Only an .ini target must exist; any other missing path goes on to connectionFromFile as an
    // SQLite file.
    if (QFileInfo(to).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0 && !QFileInfo(to).isFile()) {
        err << QStringLiteral("文件不存在: ") << to << Qt::endl;
        return 1;
    }
    target = Maint::connectionFromFile(to);
    out << QStringLiteral("复制 %1 → %2").arg(Maint::describe(source), Maint::describe(target)) << Qt::endl;
    // Progress is printed each time the tenth changes. For example, with a total of 1000, 250 done
    // gives tenth 2. A total of 0 counts as done. The callback always returns true, so this form
    // never cancels.
    int lastTenth = -1;
    const DbCopy::Result r = DbCopy::copy(source, target, [&](qint64 done, qint64 total) {
        const int tenth = total > 0 ? int(done * 10 / total) : 10;
        if (tenth != lastTenth) {
            lastTenth = tenth;
            err << QStringLiteral("已复制 %1/%2 行").arg(done).arg(total) << Qt::endl;
        }
        return true;
    });
    for (const QString &line : r.report())
        out << line << Qt::endl;
    // For example, 50000 rows in 2000 ms print 25000 rows per second; a 0 ms copy prints no rate.
    if (r.ok && r.milliseconds > 0)
        out << QStringLiteral("%1 行/秒").arg(qint64(r.rows * 1000.0 / r.milliseconds)) << Qt::endl;
    return r.ok ? 0 : 1;
}

int checkDatabase(QTextStream &out, QTextStream &err, const QStringList &rest)
{
    if (rest.size() > 1) {
        err << QStringLiteral("用法: Zelko --check-database [设置文件或数据库文件]") << Qt::endl;
        return 1;
    }
    ConnParams p;
    // With no argument the setting file is checked; with one, the file given.
    if (rest.isEmpty() ? !settingsConnection(err, &p) : !fileConnection(err, rest.first(), &p))
        return 1;
    const DbCheck::Result r = DbCheck::run(p);
    for (const QString &line : r.lines)
        out << line << Qt::endl;
    return r.ok() ? 0 : 1;
}

int backupDatabase(QTextStream &out, QTextStream &err, const QStringList &rest)
{
    if (rest.size() > 1) {
        err << QStringLiteral("用法: Zelko --backup [备份文件]") << Qt::endl;
        return 1;
    }
    ConnParams p;
    if (!settingsConnection(err, &p))
        return 1;
    // rest.value(0) passes an empty name when no backup file was given.
    const DbBackup::Outcome o = DbBackup::backup(p, rest.value(0));
    (o.ok ? out : err) << o.message << Qt::endl;
    return o.ok ? 0 : 1;
}

int restoreDatabase(QTextStream &out, QTextStream &err, const QString &file, const QStringList &rest)
{
    if (!rest.isEmpty()) {
        err << QStringLiteral("用法: Zelko --restore 备份文件") << Qt::endl;
        return 1;
    }
    ConnParams p;
    if (!settingsConnection(err, &p))
        return 1;
    const DbBackup::Outcome o = DbBackup::restore(p, QFileInfo(file).absoluteFilePath(), 0);
    (o.ok ? out : err) << o.message << Qt::endl;
    return o.ok ? 0 : 1;
}

} // namespace

QList<QCommandLineOption> options()
{
    return {QCommandLineOption(kCopy, QStringLiteral("把整个数据库复制到另一个空数据库（两个设置文件：源 目标）"),
                               QStringLiteral("FROM")),
            QCommandLineOption(kCheck, QStringLiteral("检查数据库（完整性和账目规则），有问题时返回非零；可给设置文件或数据库文件")),
            QCommandLineOption(kBackup, QStringLiteral("备份数据库；可给备份文件名，否则存入程序文件夹的 backup")),
            QCommandLineOption(kRestore, QStringLiteral("用备份文件恢复数据库（其他工作站登录时拒绝）"),
                               QStringLiteral("FILE"))};
}

// Matches "--name" or "--name=value" exactly, looking at raw arguments before any parser runs.
bool wanted(const QStringList &arguments)
{
    for (const QString &a : arguments)
        for (const QString &name : {kCopy, kCheck, kBackup, kRestore})
            if (a == QLatin1String("--") + name || a.startsWith(QLatin1String("--") + name + QLatin1Char('=')))
                return true;
    return false;
}

int run(const QCommandLineParser &parser)
{
    const bool copy = parser.isSet(kCopy), check = parser.isSet(kCheck), backup = parser.isSet(kBackup),
               restore = parser.isSet(kRestore);
    if (!copy && !check && !backup && !restore)
        return -1;
    QTextStream out(stdout), err(stderr);
    // More than one form fails with exit code 1 before any connection is opened.
    if (int(copy) + int(check) + int(backup) + int(restore) > 1) {
        err << QStringLiteral("--copy-database、--check-database、--backup 和 --restore 一次只能用一个") << Qt::endl;
        return 1;
    }
    // The home folder is set before any form runs, so the setting file is looked for in the folder
    // --home gives.
    AppPaths::initHome(parser.isSet(QStringLiteral("home")) ? parser.value(QStringLiteral("home")) : QString());
    const QStringList rest = parser.positionalArguments();
    if (copy)
        return copyDatabase(out, err, parser.value(kCopy), rest);
    if (check)
        return checkDatabase(out, err, rest);
    if (backup)
        return backupDatabase(out, err, rest);
    return restoreDatabase(out, err, parser.value(kRestore), rest);
}

}
