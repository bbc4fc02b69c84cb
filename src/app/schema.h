#pragma once
#include <QString>
#include <QList>
#include <QStringList>

class TBaseDbMrg;
class SqlDialect;

// Creates every table, index and the trigger that protects administrators on
// the connected database, as far as they are missing. Safe to run on every
// start: each step looks in the catalog first.
namespace Schema {
struct Result {
    bool ok = true;
    QStringList created;   // tables, indexes and triggers made by this run
};
Result ensure(TBaseDbMrg &pool);

// Catalog look-ups through the dialect.
bool tableExists(TBaseDbMrg &pool, const QString &table);
bool columnExists(TBaseDbMrg &pool, const QString &table, const QString &column);
bool indexExists(TBaseDbMrg &pool, const QString &index);
bool triggerExists(TBaseDbMrg &pool, const QString &trigger);

// The tables with a search index on part-number columns (integer key and columns).
struct SearchIndex {
    QString table;
    QString key;
    QStringList columns;
};
const QList<SearchIndex> &searchIndexes();
bool hasSearchIndex(const QString &table);

// The whole schema as SQL text for one backend (used to generate the SQL Server form).
QStringList creationScript(const SqlDialect &dialect);
}
