#pragma once
// Backups of the database and putting one back.
//
// SQLite: a consistent copy taken while others keep working (VACUUM INTO
// reads one snapshot), checked with the engine's integrity check before it
// counts. Copies made by the program live in backup/ of the program folder
// as "zelko-yyyyMMdd-HHmmss.db"; of those, the newest of each of the last 14
// days and the newest of each of the last 12 months are kept. One is taken
// at the first start of each day.
//
// PostgreSQL: pg_dump (custom format) and pg_restore, run as programs with
// an argument list; the password goes in the environment, never on the
// command line. Without them the message names the package to install.
//
// A restore refuses a backup that fails its check, and refuses while
// another workstation is logged in; the current database is kept as a backup
// before it is replaced.
#include "app/settings.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace DbBackup {

struct Entry {
    QString path;
    QDateTime taken;
    qint64 size = 0;
};

struct Outcome {
    bool ok = false;
    QString message;    // what happened, for the user
    QString file;       // the backup written or read
};

// backup/ of the program folder.
QString folder();
// The program's own backups of this kind of database, newest first.
QList<Entry> list(DbType type);
// Takes a backup into file, or into a new file of backup/ (then older ones are thinned out).
Outcome backup(const ConnParams &params, const QString &file = QString());
// The backup of the day, when none was taken today (SQLite only; ok without work otherwise).
Outcome dailyIfDue(const ConnParams &params);
// Deletes the program's backups beyond the 14 daily and 12 monthly kept.
void prune(DbType type);
// Whether the file is a sound backup of this kind of database.
Outcome verify(DbType type, const QString &file);

// The accounts that are logged in elsewhere (their heartbeat is recent),
// leaving out exceptUserId; -1 when it cannot be read.
int othersLoggedIn(const ConnParams &params, int exceptUserId);

// Puts the backup in place of the database, unless another account than
// exceptUserId is logged in. The program's own connection must be closed
// before (and opened again after) this.
Outcome restore(const ConnParams &params, const QString &file, int exceptUserId);

// The PostgreSQL programs, or empty with the message of what to install.
QString postgresTool(const QString &name, QString *message);

}
