#include "dialect.h"
#include "dialectbulk.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString defaultClause(const ColumnDef &col)
{
    return col.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + col.defaultValue;
}

// ---------------------------------------------------------------- SQLite
class SqliteDialect final : public SqlDialect
{
public:
    SqliteDialect()
        : SqlDialect({QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE"),
                      QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name = ? COLLATE NOCASE"),
                      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='trigger' AND name = ? COLLATE NOCASE"),
                      QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE")})
    {
    }
    DbType type() const override { return DbType::SQLite; }
    QString driver() const override { return QStringLiteral("QSQLITE"); }
    QString now() const override { return QStringLiteral("datetime('now','localtime')"); }
    QString lastIdentitySql(const QString &, const QString &) const override
    {
        return QStringLiteral("SELECT last_insert_rowid()");
    }
    QString likeExpr(const QString &column) const override
    {
        // Text columns are NOCASE, and SQLite's LIKE ignores ASCII case anyway.
        return column + QStringLiteral(" LIKE ? ESCAPE '!'");
    }
    QString concat(const QStringList &parts) const override { return parts.join(QStringLiteral(" || ")); }
    // Date-times are stored as "yyyy-MM-dd HH:mm:ss.zzz" text.
    QString dayOf(const QString &expr) const override { return QStringLiteral("substr(%1, 1, 10)").arg(expr); }
    QString moneyFromText(const QString &expr) const override
    {
        // A cast reads the leading number of any text (0 for none), so text
        // with anything but digits, signs and points reads as NULL first; the
        // blanks around a number are trimmed only when there are any.
        return QStringLiteral("(CASE WHEN %1 GLOB '*[^0-9.+-]*' THEN (CASE WHEN TRIM(%1) = '' OR TRIM(%1) GLOB "
                              "'*[^0-9.+-]*' THEN NULL ELSE CAST(TRIM(%1) AS REAL) END) WHEN %1 = '' THEN NULL "
                              "ELSE CAST(%1 AS REAL) END)")
            .arg(expr);
    }

    QVariant bindValue(const QVariant &value) const override
    {
        // Dates are stored as text in the form that SQLite's own date functions
        // write, so that stored values, bound values and datetime('now') compare.
        switch (value.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                                : QVariant(QMetaType(QMetaType::QString));
        }
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd")))
                               : QVariant(QMetaType(QMetaType::QString));
        }
        default:
            return value;
        }
    }

    bool begin(QSqlDatabase &db) const override
    {
        // Take the write lock at once, so two workstations never both read and
        // then fail to upgrade; the busy time-out makes the second one wait.
        QSqlQuery q(db);
        return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    bool commit(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("COMMIT"));
    }
    bool rollback(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("ROLLBACK"));
    }

    QString alterColumnTypeSql(const QString &, const ColumnDef &) const override { return {}; }
    QString columnType(const ColumnDef &col) const override
    {
        switch (col.type) {
        case ColType::Identity: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case ColType::Int: return QStringLiteral("INTEGER");
        case ColType::SmallInt: return QStringLiteral("SMALLINT");
        case ColType::Text: return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(col.length);
        case ColType::LongText: return QStringLiteral("TEXT COLLATE NOCASE");
        case ColType::Guid: return QStringLiteral("VARCHAR(38) COLLATE NOCASE");
        case ColType::Money: return QStringLiteral("DECIMAL(18,4)");
        case ColType::Real: return QStringLiteral("REAL");
        case ColType::DateTime: return QStringLiteral("DATETIME");
        case ColType::Blob: return QStringLiteral("BLOB");
        }
        return QStringLiteral("TEXT");
    }
    QStringList preparationSql() const override
    {
        // A 64 MB page cache per connection keeps the rows of recent searches
        // in memory (the default holds 2 MB).
        return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA cache_size=-65536")};
    }

    // Contains searches go through an FTS5 trigram table that indexes the
    // columns of the base table (external content) and is kept in step by
    // triggers; prefix searches use the NOCASE indexes of the columns.
    QList<SearchStep> searchIndexSql(const QString &table, const QString &key,
                                     const QStringList &columns) const override
    {
        const QString fts = table + QStringLiteral("_search");
        const QString cols = columns.join(QStringLiteral(", "));
        QStringList newCols, oldCols;
        for (const QString &c : columns) {
            newCols << QStringLiteral("new.") + c;
            oldCols << QStringLiteral("old.") + c;
        }
        const QString addNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                                   .arg(fts, cols, key, newCols.join(QStringLiteral(", ")));
        const QString dropOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                                    .arg(fts, cols, key, oldCols.join(QStringLiteral(", ")));
        // A trigger made after the table had rows leaves the index behind, so
        // every step ends with a rebuild (instant on a new, empty table).
        const QString rebuild = QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(fts);
        return {
            {SearchStep::Table, fts,
             {QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                             "tokenize='trigram')")
                  .arg(fts, cols, table, key),
              rebuild}},
            {SearchStep::Trigger, fts + QStringLiteral("_ai"),
             {QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN %3 END").arg(fts, table, addNew),
              rebuild}},
            {SearchStep::Trigger, fts + QStringLiteral("_ad"),
             {QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN %3 END").arg(fts, table, dropOld),
              rebuild}},
            {SearchStep::Trigger, fts + QStringLiteral("_au"),
             {QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
                  .arg(fts, key, cols, table, dropOld, addNew),
              rebuild}}};
    }
    SqlCond containsMatch(const QString &table, const QString &key, const QStringList &columns,
                          const QString &text) const override
    {
        // The trigram index finds only texts of three characters or more.
        if (text.toUcs4().size() < 3)
            return SqlDialect::containsMatch(table, key, columns, text);
        QString phrase = text;
        phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString fts = table + QStringLiteral("_search");
        // The trigram index folds every letter; LIKE, as the exact and prefix
        // searches, only ASCII letters. The index finds the candidates and
        // LIKE keeps those the other modes would find too.
        const SqlCond like = SqlDialect::containsMatch(table, key, columns, text);
        QVariantList params{QStringLiteral("{%1} : \"%2\"").arg(columns.join(QLatin1Char(' ')), phrase)};
        params << like.params;
        return {QStringLiteral("(%1.%2 IN (SELECT rowid FROM %3 WHERE %3 MATCH ?) AND %4)").arg(table, key, fts, like.sql),
                params};
    }
    QStringList adminTriggerSql() const override
    {
        // An administrator account cannot be deleted: the delete is refused.
        return {QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS TrigDeleteUser BEFORE DELETE ON UserAccount "
            "FOR EACH ROW WHEN OLD.UserType = 1 "
            "BEGIN SELECT RAISE(IGNORE); END")};
    }
};

// ---------------------------------------------------------------- PostgreSQL
class PostgresDialect final : public SqlDialect
{
public:
    PostgresDialect()
        : SqlDialect({QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                                     "AND lower(table_name) = lower(?)"),
                      QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                                     "AND lower(table_name) = lower(?) AND lower(column_name) = lower(?)"),
                      QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                                     "AND lower(indexname) = lower(?)"),
                      QStringLiteral("SELECT 1 FROM pg_trigger WHERE NOT tgisinternal AND lower(tgname) = lower(?)"),
                      QStringLiteral("SELECT udt_name FROM information_schema.columns WHERE table_schema = current_schema() "
                                     "AND lower(table_name) = lower(?) AND lower(column_name) = lower(?)")})
    {
    }
    DbType type() const override { return DbType::Postgres; }
    QString driver() const override { return QStringLiteral("QPSQL"); }
    QString now() const override { return QStringLiteral("LOCALTIMESTAMP"); }
    QString lastIdentitySql(const QString &table, const QString &column) const override
    {
        // Table and column come from the program's own constants.
        return QStringLiteral("SELECT currval(pg_get_serial_sequence('%1', '%2'))")
            .arg(table.toLower(), column.toLower());
    }
    QString likeExpr(const QString &column) const override
    {
        return column + QStringLiteral("::text ILIKE ? ESCAPE '!'");
    }
    QString concat(const QStringList &parts) const override { return parts.join(QStringLiteral(" || ")); }
    QString moneyFromText(const QString &expr) const override
    {
        // A cast of a text that is not a number fails the whole statement
        // here, so only plain decimal numbers are cast (no '?' in the pattern:
        // it would be taken for a placeholder). NUMERIC has no upper bound.
        return QStringLiteral("(CASE WHEN btrim(%1::text) ~ '^[-+]{0,1}([0-9]+([.][0-9]*){0,1}|[.][0-9]+)$' "
                              "THEN CAST(btrim(%1::text) AS NUMERIC) END)")
            .arg(expr);
    }

    QString alterColumnTypeSql(const QString &table, const ColumnDef &col) const override
    {
        const QString using_ = col.type == ColType::Blob ? QStringLiteral("NULL") : col.name + QStringLiteral("::text");
        return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %4")
            .arg(table, col.name, columnType(col), using_);
    }
    QString columnType(const ColumnDef &col) const override
    {
        switch (col.type) {
        case ColType::Identity: return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case ColType::Int: return QStringLiteral("INTEGER");
        case ColType::SmallInt: return QStringLiteral("SMALLINT");
        case ColType::Text: return QStringLiteral("CITEXT");
        case ColType::LongText: return QStringLiteral("CITEXT");
        case ColType::Guid: return QStringLiteral("VARCHAR(38)");
        case ColType::Money: return QStringLiteral("NUMERIC(18,4)");
        case ColType::Real: return QStringLiteral("DOUBLE PRECISION");
        case ColType::DateTime: return QStringLiteral("TIMESTAMP");
        case ColType::Blob: return QStringLiteral("BYTEA");
        }
        return QStringLiteral("TEXT");
    }
    QStringList preparationSql() const override
    {
        // JIT compilation pays off only for long reports; for the short
        // interactive queries of the program it adds 50-300 ms whenever a plan
        // is estimated to be large (a search for a common prefix).
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
                QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"), QStringLiteral("SET jit = off")};
    }

    // pg_trgm serves ILIKE only on text, not on citext: the indexes and the
    // conditions both use col::text. The trigram indexes take new rows at
    // once (fastupdate off): a pending list would be read through by every
    // search until vacuum empties it. Prefix searches use upper(col::text)
    // with text_pattern_ops, which LIKE 'ABC%' can walk.
    QList<SearchStep> searchIndexSql(const QString &table, const QString &,
                                     const QStringList &columns) const override
    {
        QList<SearchStep> steps;
        for (const QString &c : columns) {
            const QString trgm = QStringLiteral("ix_%1_%2_trgm").arg(table, c);
            const QString upper = QStringLiteral("ix_%1_%2_upper").arg(table, c);
            steps << SearchStep{SearchStep::Index, trgm,
                                {QStringLiteral("CREATE INDEX %1 ON %2 USING gin ((%3::text) gin_trgm_ops) "
                                                "WITH (fastupdate = off)")
                                     .arg(trgm, table, c)}}
                  << SearchStep{SearchStep::Index, upper,
                                {QStringLiteral("CREATE INDEX %1 ON %2 (upper(%3::text) text_pattern_ops)")
                                     .arg(upper, table, c)}};
        }
        return steps;
    }
    SqlCond prefixMatch(const QString &table, const QStringList &columns, const QString &text) const override
    {
        SqlCond c;
        QStringList parts;
        const QString pattern = SqlLike::prefix(text);
        for (const QString &col : columns) {
            parts << QStringLiteral("upper(%1.%2::text) LIKE upper(?) ESCAPE '!'").arg(table, col);
            c.params << pattern;
        }
        c.sql = QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        return c;
    }
    QString firstRowJoin(const QString &table, const QString &alias, const QString &key, const QString &outerKey,
                         const QString &orderKey) const override
    {
        return QStringLiteral(" LEFT JOIN LATERAL (SELECT * FROM %1 f WHERE f.%2 = %3 ORDER BY f.%4 LIMIT 1) %5 ON TRUE")
            .arg(table, key, outerKey, orderKey, alias);
    }
    JoinedValue rowCountJoin(const QString &table, const QString &alias, const QString &key,
                             const QString &outerKey) const override
    {
        return {QStringLiteral(" LEFT JOIN LATERAL (SELECT NULLIF(COUNT(*), 0) AS n FROM %1 c WHERE c.%2 = %3) %4 ON TRUE")
                    .arg(table, key, outerKey, alias),
                alias + QStringLiteral(".n")};
    }
    QString keyLockSql() const override
    {
        return QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))");
    }
    QStringList adminTriggerSql() const override
    {
        return {QStringLiteral(
                    "CREATE OR REPLACE FUNCTION trig_delete_user() RETURNS trigger AS $$ "
                    "BEGIN IF OLD.usertype = 1 THEN RETURN NULL; END IF; RETURN OLD; END; "
                    "$$ LANGUAGE plpgsql"),
                QStringLiteral("DROP TRIGGER IF EXISTS TrigDeleteUser ON UserAccount"),
                QStringLiteral("CREATE TRIGGER TrigDeleteUser BEFORE DELETE ON UserAccount "
                               "FOR EACH ROW EXECUTE FUNCTION trig_delete_user()")};
    }
};

// ---------------------------------------------------------------- SQL Server
class MSSqlDialect final : public SqlDialect
{
public:
    MSSqlDialect()
        : SqlDialect({QStringLiteral("SELECT 1 FROM sys.tables WHERE name = ?"),
                      QStringLiteral("SELECT 1 FROM sys.columns WHERE object_id = OBJECT_ID(?) AND name = ?"),
                      QStringLiteral("SELECT 1 FROM sys.indexes WHERE name = ?"),
                      QStringLiteral("SELECT 1 FROM sys.triggers WHERE name = ?"),
                      QStringLiteral("SELECT TYPE_NAME(system_type_id) FROM sys.columns WHERE object_id = OBJECT_ID(?) AND name = ?")})
    {
    }
    DbType type() const override { return DbType::MSSql; }
    QString driver() const override { return QStringLiteral("QODBC"); }
    QString top(int n) const override { return QStringLiteral("TOP %1 ").arg(n); }
    QString limit(int) const override { return {}; }
    QString now() const override { return QStringLiteral("GETDATE()"); }
    QString lastIdentitySql(const QString &, const QString &) const override
    {
        // Each ODBC statement is its own batch, so SCOPE_IDENTITY() would be
        // empty here; @@IDENTITY is per connection.
        return QStringLiteral("SELECT CAST(@@IDENTITY AS INT)");
    }
    QString concat(const QStringList &parts) const override { return parts.join(QStringLiteral(" + ")); }
    QString moneyFromText(const QString &expr) const override
    {
        return QStringLiteral("TRY_CAST(LTRIM(RTRIM(%1)) AS DECIMAL(38,4))").arg(expr);
    }
    QString quoteIdent(const QString &name) const override { return QLatin1Char('[') + name + QLatin1Char(']'); }

    QString alterColumnTypeSql(const QString &table, const ColumnDef &col) const override
    {
        // Existing installations keep their own text and picture types.
        QString type = columnType(col);
        if (col.type == ColType::Text)
            type = QStringLiteral("VARCHAR(%1)").arg(col.length);
        else if (col.type == ColType::Blob)
            type = QStringLiteral("IMAGE");
        return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, col.name, type);
    }
    QString columnType(const ColumnDef &col) const override
    {
        switch (col.type) {
        case ColType::Identity: return QStringLiteral("INT IDENTITY(1,1) NOT NULL PRIMARY KEY");
        case ColType::Int: return QStringLiteral("INT");
        case ColType::SmallInt: return QStringLiteral("SMALLINT");
        case ColType::Text: return QStringLiteral("NVARCHAR(%1)").arg(col.length);
        case ColType::LongText: return QStringLiteral("NVARCHAR(MAX)");
        case ColType::Guid: return QStringLiteral("VARCHAR(38)");
        case ColType::Money: return QStringLiteral("DECIMAL(18,4)");
        case ColType::Real: return QStringLiteral("FLOAT");
        case ColType::DateTime: return QStringLiteral("DATETIME");
        case ColType::Blob: return QStringLiteral("VARBINARY(MAX)");
        }
        return QStringLiteral("NVARCHAR(MAX)");
    }
    QString addColumnSql(const QString &table, const ColumnDef &col) const override
    {
        return QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, columnSql(col));
    }
    QString firstRowJoin(const QString &table, const QString &alias, const QString &key, const QString &outerKey,
                         const QString &orderKey) const override
    {
        return QStringLiteral(" OUTER APPLY (SELECT TOP 1 * FROM %1 f WHERE f.%2 = %3 ORDER BY f.%4) %5")
            .arg(table, key, outerKey, orderKey, alias);
    }
    JoinedValue rowCountJoin(const QString &table, const QString &alias, const QString &key,
                             const QString &outerKey) const override
    {
        return {QStringLiteral(" OUTER APPLY (SELECT NULLIF(COUNT(*), 0) AS n FROM %1 c WHERE c.%2 = %3) %4")
                    .arg(table, key, outerKey, alias),
                alias + QStringLiteral(".n")};
    }
    QString keyLockSql() const override
    {
        // sp_getapplock answers a time-out, a cancel or a deadlock with a
        // negative result instead of an error: the statement then fails, so
        // that the unit rolls back instead of going on without the lock.
        return QStringLiteral("SET NOCOUNT ON; DECLARE @granted int; "
                              "EXEC @granted = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
                              "@LockOwner = 'Transaction'; "
                              "IF @granted < 0 RAISERROR(N'%1', 16, 1);")
            .arg(QStringLiteral("未能取得数据锁（等待超时或死锁），没有保存任何改动，请稍后再试"));
    }
    QStringList adminTriggerSql() const override
    {
        // An INSTEAD OF trigger keeps administrators and deletes the others, so
        // the identity numbers never change.
        return {QStringLiteral(
            "CREATE TRIGGER TrigDeleteUser ON UserAccount INSTEAD OF DELETE AS "
            "BEGIN SET NOCOUNT ON; "
            "DELETE FROM UserAccount WHERE UserID IN (SELECT UserID FROM deleted WHERE ISNULL(UserType,0) <> 1); "
            "END")};
    }
};

} // namespace

std::unique_ptr<SqlDialect> SqlDialect::create(DbType type)
{
    switch (type) {
    case DbType::SQLite: return std::make_unique<SqliteDialect>();
    case DbType::Postgres: return std::make_unique<PostgresDialect>();
    case DbType::MSSql: return std::make_unique<MSSqlDialect>();
    }
    return std::make_unique<MSSqlDialect>();
}

bool SqlDialect::isTypeName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("sqlite") || n == QLatin1String("postgres") || n == QLatin1String("postgresql")
           || n == QLatin1String("pg") || n == QLatin1String("mssql");
}

DbType SqlDialect::typeFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("sqlite"))
        return DbType::SQLite;
    if (n == QLatin1String("postgres") || n == QLatin1String("postgresql") || n == QLatin1String("pg"))
        return DbType::Postgres;
    return DbType::MSSql;
}

QString SqlDialect::nameOf(DbType type)
{
    switch (type) {
    case DbType::SQLite: return QStringLiteral("sqlite");
    case DbType::Postgres: return QStringLiteral("postgres");
    case DbType::MSSql: break;
    }
    return QStringLiteral("mssql");
}

QString SqlDialect::limited(const QString &select, int n) const
{
    QString s = select.trimmed();
    const QString t = top(n);
    if (!t.isEmpty()) {
        // "SELECT [DISTINCT] ..." -> "SELECT [DISTINCT] TOP n ..."
        int pos = 6;
        if (s.mid(7, 8).compare(QLatin1String("DISTINCT"), Qt::CaseInsensitive) == 0)
            pos = 15;
        s.insert(pos + 1, t);
        return s;
    }
    return s + limit(n);
}

QString SqlDialect::likeExpr(const QString &column) const
{
    return column + QStringLiteral(" LIKE ? ESCAPE '!'");
}

QString SqlDialect::concat(const QStringList &parts) const
{
    return parts.join(QStringLiteral(" || "));
}

bool SqlDialect::begin(QSqlDatabase &db) const { return db.transaction(); }
bool SqlDialect::commit(QSqlDatabase &db) const { return db.commit(); }
bool SqlDialect::rollback(QSqlDatabase &db) const { return db.rollback(); }

bool SqlDialect::isTextTypeName(const QString &typeName)
{
    const QString t = typeName.trimmed().toLower();
    return t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) || t == QLatin1String("citext")
           || t.contains(QLatin1String("clob"));
}

bool SqlDialect::isBlobTypeName(const QString &typeName)
{
    const QString t = typeName.trimmed().toLower();
    return t == QLatin1String("image") || t == QLatin1String("bytea") || t.contains(QLatin1String("blob"))
           || t.contains(QLatin1String("binary"));
}

QString SqlDialect::columnSql(const ColumnDef &col) const
{
    QString s = col.name + QLatin1Char(' ') + columnType(col);
    if (col.type != ColType::Identity) {
        if (col.notNull)
            s += QStringLiteral(" NOT NULL");
        s += defaultClause(col);
    }
    return s;
}

QString SqlDialect::createTableSql(const TableDef &table) const
{
    QStringList parts;
    bool hasIdentity = false;
    for (const ColumnDef &c : table.columns) {
        parts << columnSql(c);
        hasIdentity = hasIdentity || c.type == ColType::Identity;
    }
    if (!hasIdentity && !table.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, parts.join(QStringLiteral(", ")));
}

QString SqlDialect::addColumnSql(const QString &table, const ColumnDef &col) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(col));
}

QString SqlDialect::createIndexSql(const QString &table, const IndexDef &index) const
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, table,
             index.columns.join(QStringLiteral(", ")));
}

QString SqlDialect::firstRowJoin(const QString &table, const QString &alias, const QString &key,
                                 const QString &outerKey, const QString &orderKey) const
{
    return QStringLiteral(" LEFT JOIN %1 %2 ON %2.%3 = (SELECT MIN(f.%3) FROM %1 f WHERE f.%4 = %5)")
        .arg(table, alias, orderKey, key, outerKey);
}

SqlDialect::JoinedValue SqlDialect::rowCountJoin(const QString &table, const QString &, const QString &key,
                                                 const QString &outerKey) const
{
    return {QString(), QStringLiteral("NULLIF((SELECT COUNT(*) FROM %1 c WHERE c.%2 = %3), 0)").arg(table, key, outerKey)};
}

QList<SqlDialect::SearchStep> SqlDialect::searchIndexSql(const QString &, const QString &,
                                                        const QStringList &) const
{
    return {};
}

namespace {
SqlCond anyColumnLike(const SqlDialect &d, const QString &table, const QStringList &columns, const QString &pattern)
{
    SqlCond c;
    QStringList parts;
    for (const QString &col : columns) {
        parts << d.likeExpr(table + QLatin1Char('.') + col);
        c.params << pattern;
    }
    c.sql = QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return c;
}
}

SqlCond SqlDialect::prefixMatch(const QString &table, const QStringList &columns, const QString &text) const
{
    return anyColumnLike(*this, table, columns, SqlLike::prefix(text));
}

SqlCond SqlDialect::containsMatch(const QString &table, const QString &, const QStringList &columns,
                                  const QString &text) const
{
    return anyColumnLike(*this, table, columns, SqlLike::contains(text));
}

namespace SqlLike {
QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}
QString contains(const QString &text) { return QLatin1Char('%') + escape(text) + QLatin1Char('%'); }
QString prefix(const QString &text) { return escape(text) + QLatin1Char('%'); }
}

namespace DialectBulk {

QVariant moneyValue(const SqlDialect &d, const QString &decimalText)
{
    // SQLite's DECIMAL columns keep numbers as integers or doubles; the
    // servers take the exact decimal text.
    if (d.type() == DbType::SQLite)
        return decimalText.toDouble();
    return decimalText;
}

QStringList identityInsertSql(const SqlDialect &d, const QString &table, bool on)
{
    if (d.type() != DbType::MSSql)
        return {};
    return {QStringLiteral("SET IDENTITY_INSERT %1 %2").arg(table, on ? QStringLiteral("ON") : QStringLiteral("OFF"))};
}

QString resetIdentitySql(const SqlDialect &d, const QString &table, const QString &column)
{
    switch (d.type()) {
    case DbType::SQLite:
        // AUTOINCREMENT keeps the highest number given in sqlite_sequence.
        return QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT COALESCE(MAX(%2), 0) FROM %1) WHERE name = '%1'")
            .arg(table, column);
    case DbType::Postgres:
        return QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE((SELECT MAX(%2) FROM %1), 0) "
                              "+ 1, false)")
            .arg(table.toLower(), column.toLower());
    case DbType::MSSql: break;
    }
    return QStringLiteral("DBCC CHECKIDENT ('%1', RESEED)").arg(table);
}

QStringList afterBulkLoadSql(const SqlDialect &d, const QString &table, bool searchIndexed)
{
    switch (d.type()) {
    case DbType::SQLite: {
        // The trigram table is filled by triggers row by row; a rebuild
        // makes sure it holds exactly the table.
        QStringList out;
        if (searchIndexed)
            out << QStringLiteral("INSERT INTO %1_search (%1_search) VALUES ('rebuild')").arg(table);
        out << QStringLiteral("ANALYZE %1").arg(table);
        return out;
    }
    case DbType::Postgres:
        // The trigram indexes take rows as they come; the planner needs fresh figures.
        return {QStringLiteral("ANALYZE %1").arg(table)};
    case DbType::MSSql: break;
    }
    return {QStringLiteral("UPDATE STATISTICS %1").arg(table)};
}

QString snapshotSql(const SqlDialect &d)
{
    // SQLite: a read transaction sees one snapshot (WAL). SQL Server's
    // snapshot isolation must be enabled per database, so it is not asked for.
    return d.type() == DbType::Postgres ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ") : QString();
}

QString dropAdminTriggerSql(const SqlDialect &d)
{
    switch (d.type()) {
    case DbType::SQLite: return QStringLiteral("DROP TRIGGER IF EXISTS TrigDeleteUser");
    case DbType::Postgres: return QStringLiteral("DROP TRIGGER IF EXISTS TrigDeleteUser ON UserAccount");
    case DbType::MSSql: break;
    }
    return QStringLiteral("IF OBJECT_ID('TrigDeleteUser', 'TR') IS NOT NULL DROP TRIGGER TrigDeleteUser");
}

QString integrityCheckSql(const SqlDialect &d)
{
    return d.type() == DbType::SQLite ? QStringLiteral("PRAGMA integrity_check") : QString();
}

}
