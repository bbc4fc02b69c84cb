#pragma once
// Everything that differs between the database backends lives here. Business
// code writes portable SQL with '?' placeholders and asks the dialect only for
// the few pieces that cannot be portable.
#include "schemadef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlDatabase;

// A condition of a WHERE clause with the values bound to its '?' placeholders.
struct SqlCond {
    QString sql;
    QVariantList params;
};

enum class DbType { SQLite, Postgres, MSSql };

class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    static std::unique_ptr<SqlDialect> create(DbType type);
    // "sqlite", "postgres", "mssql"; an unknown or empty text means mssql (existing settings files).
    static DbType typeFromName(const QString &name);
    // Whether the text is one of the accepted backend names.
    static bool isTypeName(const QString &name);
    static QString nameOf(DbType type);

    virtual DbType type() const = 0;
    // Name of the Qt SQL driver.
    virtual QString driver() const = 0;

    // Row limits: "SELECT " + top(n) + "... " + limit(n). One of the two is empty.
    virtual QString top(int n) const { Q_UNUSED(n); return {}; }
    virtual QString limit(int n) const { return QStringLiteral(" LIMIT %1").arg(n); }
    // Wraps a complete SELECT so that it yields at most n rows.
    QString limited(const QString &select, int n) const;

    // The workstation-independent current local date and time as an SQL expression.
    virtual QString now() const = 0;
    // Statement that reads the identity value given by the last insert on this connection.
    virtual QString lastIdentitySql(const QString &table, const QString &column) const = 0;
    // Case-insensitive LIKE of a text column with a bound pattern, escaped with '!'.
    virtual QString likeExpr(const QString &column) const;
    // String concatenation of SQL expressions.
    virtual QString concat(const QStringList &parts) const;
    // The day (date without time) of a date-time expression, for grouping by day.
    virtual QString dayOf(const QString &expr) const { return QStringLiteral("CAST(%1 AS DATE)").arg(expr); }
    // A number read from a text column that holds an amount (the receipts'
    // amounts): blank or not a number reads as NULL, and the type is wide
    // enough for any amount the column can hold.
    virtual QString moneyFromText(const QString &expr) const = 0;

    // Value as it must be bound on this backend (dates as text on SQLite, and so on).
    virtual QVariant bindValue(const QVariant &value) const { return value; }

    // Transactions on the connection.
    virtual bool begin(QSqlDatabase &db) const;
    virtual bool commit(QSqlDatabase &db) const;
    virtual bool rollback(QSqlDatabase &db) const;

    // Catalog look-ups: statements with bound parameters that return a row when the object exists.
    QString tableExistsSql() const { return m_catalog.tableExists; }     // ? = table name
    QString columnExistsSql() const { return m_catalog.columnExists; }   // ? = table, ? = column
    QString indexExistsSql() const { return m_catalog.indexExists; }     // ? = index name
    QString triggerExistsSql() const { return m_catalog.triggerExists; } // ? = trigger name

    // Data type of a column as the catalog names it (? = table, ? = column).
    QString columnTypeSql() const { return m_catalog.columnType; }
    // Whether such a catalog type name is a text or a binary large object type.
    static bool isTextTypeName(const QString &typeName);
    static bool isBlobTypeName(const QString &typeName);
    // Changes a column to the type of its definition; empty where the backend
    // has no such statement (SQLite columns take any value).
    virtual QString alterColumnTypeSql(const QString &table, const ColumnDef &col) const = 0;

    // DDL.
    virtual QString columnType(const ColumnDef &col) const = 0;
    virtual QString columnSql(const ColumnDef &col) const;
    virtual QString createTableSql(const TableDef &table) const;
    virtual QString addColumnSql(const QString &table, const ColumnDef &col) const;
    virtual QString createIndexSql(const QString &table, const IndexDef &index) const;
    // Statements run once when a new database is prepared (extensions, pragmas).
    virtual QStringList preparationSql() const { return {}; }
    // Statements that create the trigger which puts a deleted administrator account back.
    virtual QStringList adminTriggerSql() const = 0;
    // Name of that trigger.
    static QString adminTriggerName() { return QStringLiteral("TrigDeleteUser"); }

    // Quotes an identifier that comes from the program's own constants.
    virtual QString quoteIdent(const QString &name) const { return QLatin1Char('"') + name + QLatin1Char('"'); }

    // Search indexes on part-number columns. searchIndexSql lists the
    // structures (trigram table or indexes, prefix indexes, the triggers that
    // keep them in step) for the text columns of a table whose integer key is
    // `key`; Schema::ensure creates each one that the catalog does not show.
    // prefixMatch and containsMatch give the condition "one of the columns
    // begins with / contains the text", served by those structures; the text
    // is matched literally and case-insensitively.
    struct SearchStep {
        enum Kind { Table, Index, Trigger };
        Kind kind;
        QString name;
        QStringList sql;
    };
    virtual QList<SearchStep> searchIndexSql(const QString &table, const QString &key,
                                             const QStringList &columns) const;
    virtual SqlCond prefixMatch(const QString &table, const QStringList &columns, const QString &text) const;
    virtual SqlCond containsMatch(const QString &table, const QString &key, const QStringList &columns,
                                  const QString &text) const;

    // Per-row look-ups of a listing that has one row per outer row. Tables
    // and columns come from the program's own constants; `outerKey` is a
    // column of the outer row. PostgreSQL (LATERAL) and SQL Server (OUTER
    // APPLY) join a subquery that probes the index once per outer row; SQLite,
    // whose joins are index probes anyway, uses correlated look-ups.
    //
    // A LEFT JOIN that makes `alias` the row of `table` with the smallest
    // `orderKey` (a unique column) among those whose `key` equals outerKey;
    // its columns read NULL when there is none. Served by an index on
    // (key, orderKey).
    virtual QString firstRowJoin(const QString &table, const QString &alias, const QString &key,
                                 const QString &outerKey, const QString &orderKey) const;
    // The number of rows of `table` whose `key` equals outerKey, NULL when
    // there is none: `join` (empty where not needed) goes into the FROM
    // clause, `value` into the select list. Served by an index on key.
    struct JoinedValue {
        QString join;
        QString value;
    };
    virtual JoinedValue rowCountJoin(const QString &table, const QString &alias, const QString &key,
                                     const QString &outerKey) const;

    // Statement that holds a lock on a text key (? = the key) until the running
    // transaction ends; empty where a write transaction already keeps every
    // other writer out (SQLite's BEGIN IMMEDIATE). The statement fails (with
    // a message saying so) when the lock is not granted, so a unit never goes
    // on without it.
    virtual QString keyLockSql() const { return {}; }

protected:
    // The catalog look-ups of a backend, given by its dialect.
    struct CatalogSql {
        QString tableExists, columnExists, indexExists, triggerExists, columnType;
    };
    explicit SqlDialect(CatalogSql catalog) : m_catalog(std::move(catalog)) {}

private:
    CatalogSql m_catalog;
};

// LIKE pattern helpers: escape '%', '_' and the escape character '!' so that user
// input is matched literally.
namespace SqlLike {
QString escape(const QString &text);
QString contains(const QString &text);
QString prefix(const QString &text);
}
