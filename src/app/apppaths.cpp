#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &homeDir()
{
    static QString dir;
    return dir;
}
}

namespace AppPaths {

void init(const QStringList &arguments)
{
    QString dir;
    const int i = arguments.indexOf(QStringLiteral("--home"));
    if (i >= 0 && i + 1 < arguments.size())
        dir = arguments.at(i + 1);
    else {
        for (const QString &a : arguments)
            if (a.startsWith(QStringLiteral("--home=")))
                dir = a.mid(7);
    }
    initHome(dir);
}

void initHome(const QString &given)
{
    QString dir = given;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("ZELKO_HOME");
    if (dir.isEmpty())
        dir = defaultHome();
    setHome(dir);
}

bool installed()
{
    const QDir exe(QCoreApplication::applicationDirPath());
    return exe.dirName() == QLatin1String("bin") && QFileInfo(exe.filePath(QStringLiteral("../share/zelko"))).isDir();
}

QString defaultHome()
{
    if (!installed())
        return QCoreApplication::applicationDirPath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zelko");
}

QStringList shippedFolders()
{
    const QString exe = QCoreApplication::applicationDirPath();
    QStringList folders{home(), exe, QDir::cleanPath(exe + QStringLiteral("/../share/zelko"))};
    folders.removeDuplicates();
    return folders;
}

QString shipped(const QString &name)
{
    for (const QString &folder : shippedFolders()) {
        const QFileInfo f(QDir(folder).filePath(name));
        if (f.exists())
            return f.canonicalFilePath();
    }
    return {};
}

void setHome(const QString &dir)
{
    QDir d(dir);
    if (!d.exists())
        d.mkpath(QStringLiteral("."));
    homeDir() = d.absolutePath();
}

QString home()
{
    if (homeDir().isEmpty())
        homeDir() = QCoreApplication::applicationDirPath();
    return homeDir();
}

QString file(const QString &name)
{
    return QDir(home()).filePath(name);
}

}
