#pragma once
#include <QString>
#include <QStringList>

// The program folder: where setting.ini, gridfile.ini, the day logs, caches
// and the SQLite file live. It is the folder of the executable (a build
// folder) or, for an installed program (bin/ beside share/zelko/), the user's
// ~/.local/share/zelko, unless --home DIR or ZELKO_HOME names another.
// Files shipped with the program (help, templates, waybill layouts) are found
// with shipped(): in the program folder, beside the executable, or in the
// installation's share/zelko.
namespace AppPaths {
// Decides the program folder from the command line and the environment.
// Call once at start, after QCoreApplication exists.
void init(const QStringList &arguments);
// The program folder: dir when given, else $ZELKO_HOME, else the default.
void initHome(const QString &dir);
// The default program folder (see above).
QString defaultHome();
// Whether the executable runs from an installation (bin/ beside share/zelko/).
bool installed();
// The first existing of name in the program folder, beside the executable and
// in the installation's share/zelko; empty when there is none.
QString shipped(const QString &name);
// Folders searched by shipped(), in order.
QStringList shippedFolders();
// Sets the program folder directly (tests use a fresh temporary folder).
void setHome(const QString &dir);
// The program folder, with no trailing separator.
QString home();
// A file inside the program folder.
QString file(const QString &name);
}
