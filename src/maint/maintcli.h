#pragma once
// The maintenance forms of the command line, for scripts and cron; none of
// them needs a display (they run on a plain QCoreApplication):
//   --copy-database FROM TO   copy a whole database into an empty one
//   --check-database [FILE]   integrity check and the books' rules
//   --backup [FILE]           backup of the database of setting.ini
//   --restore FILE            put a backup back (no one else logged in)
// FROM, TO and FILE of --check-database are setting.ini-style files (or
// SQLite database files); without FILE the program folder's setting.ini.
#include <QCommandLineOption>
#include <QList>
#include <QStringList>

class QCommandLineParser;

namespace MaintCli {
QList<QCommandLineOption> options();
// Whether the arguments hold one of these forms (which take further arguments).
bool wanted(const QStringList &arguments);
// Runs the form that was given: its exit code, or -1 when none was.
int run(const QCommandLineParser &parser);
}
