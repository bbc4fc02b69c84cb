#pragma once
// The pieces of the dialects that only work on a whole database needs
// (copying one database into another, backups, checks: src/maint). They
// live with the dialects (dialect.cpp), one answer per backend.
#include "dialect.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace DialectBulk {
// Money values are handed over as decimal text with four decimals; the
// value to bind for one on this backend.
QVariant moneyValue(const SqlDialect &d, const QString &decimalText);
// Statements around inserts that give the identity column its value.
QStringList identityInsertSql(const SqlDialect &d, const QString &table, bool on);
// Statement that makes the next identity value follow the highest stored one.
QString resetIdentitySql(const SqlDialect &d, const QString &table, const QString &column);
// Statements after a bulk load of a table: its search index rebuilt (when
// it has one), statistics refreshed.
QStringList afterBulkLoadSql(const SqlDialect &d, const QString &table, bool searchIndexed);
// Statement run right after a transaction began so that every later read
// of it sees one snapshot; empty where that is so anyway.
QString snapshotSql(const SqlDialect &d);
// Drops the trigger that keeps administrator accounts (only to empty a
// database that a failed copy filled; Schema::ensure makes it again).
QString dropAdminTriggerSql(const SqlDialect &d);
// The engine's own consistency check: a statement whose single row reads
// "ok" when the database is sound; empty where the engine has none that a
// client may run.
QString integrityCheckSql(const SqlDialect &d);
}
