#pragma once
#include <QString>
#include <QStringList>

// The program folder: where setting.ini, gridfile.ini, the day logs and caches live.
// It is the folder of the executable unless --home DIR or ZELKO_HOME names another.
namespace AppPaths {
// Decides the program folder from the command line and the environment.
// Call once at start, after QCoreApplication exists.
void init(const QStringList &arguments);
// The program folder: dir when given, else $ZELKO_HOME, else the executable's folder.
void initHome(const QString &dir);
// Sets the program folder directly (tests use a fresh temporary folder).
void setHome(const QString &dir);
// The program folder, with no trailing separator.
QString home();
// A file inside the program folder.
QString file(const QString &name);
}
