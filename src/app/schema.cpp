#include "schema.h"

#include "debuglog.h"
#include "dialect.h"
#include "querypool.h"
#include "schemadef.h"

namespace Schema {
namespace {

bool exists(TBaseDbMrg &pool, const QString &sql, const QVariantList &params)
{
    TPoolQuery *q = pool.OpenDataset(sql, params);
    const bool found = q->isOpen() && q->recordCount() > 0;
    q->close();
    return found;
}

} // namespace

bool tableExists(TBaseDbMrg &pool, const QString &table)
{
    return exists(pool, pool.dialect().tableExistsSql(), {table});
}

bool columnExists(TBaseDbMrg &pool, const QString &table, const QString &column)
{
    return exists(pool, pool.dialect().columnExistsSql(), {table, column});
}

bool indexExists(TBaseDbMrg &pool, const QString &index)
{
    return exists(pool, pool.dialect().indexExistsSql(), {index});
}

bool triggerExists(TBaseDbMrg &pool, const QString &trigger)
{
    return exists(pool, pool.dialect().triggerExistsSql(), {trigger});
}

const QList<SearchIndex> &searchIndexes()
{
    // The part numbers of the stock.
    static const QList<SearchIndex> all{
        {QStringLiteral("ic"), QStringLiteral("ICID"), {QStringLiteral("PModel"), QStringLiteral("ReplaceModel")}}};
    return all;
}

bool hasSearchIndex(const QString &table)
{
    for (const SearchIndex &x : searchIndexes())
        if (x.table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Result ensure(TBaseDbMrg &pool)
{
    Result r;
    const SqlDialect &d = pool.dialect();
    // Statements of the first phase run in one transaction and must all succeed.
    auto run = [&](const QString &sql, const QString &what, const QVariantList &values = {}) {
        if (pool.ExecAnSql(sql, values) < 0) {
            r.ok = false;
            return false;
        }
        if (!what.isEmpty())
            r.created << what;
        return true;
    };
    for (const QString &sql : d.preparationSql())
        pool.ExecAnSql(sql);   // pragmas and extensions that are already there

    const bool newDatabase = !tableExists(pool, QStringLiteral("UserAccount"));
    const bool quotePriceExisted = !newDatabase && tableExists(pool, QStringLiteral("QuotePrice"));
    const bool quoteBaoExisted = !newDatabase && tableExists(pool, QStringLiteral("QuoteBao"));

    // Phase 1: tables, their columns and types, and the data that comes with them.
    if (!pool.StartBatch())
        return {false, {}};
    for (const TableDef &t : tables()) {
        if (!tableExists(pool, t.name)) {
            if (!run(d.createTableSql(t), t.name))
                break;
            continue;
        }
        for (const ColumnDef &c : t.columns)
            if (!columnExists(pool, t.name, c.name) && !run(d.addColumnSql(t.name, c), t.name + QLatin1Char('.') + c.name))
                break;
        if (!r.ok)
            break;
    }
    // Columns that older releases kept as numbers or as another picture type.
    const QList<QPair<QString, QString>> retyped = {{QStringLiteral("QuotePrice"), QStringLiteral("ExpectPrice")},
                                                    {QStringLiteral("QuotePrice"), QStringLiteral("QuotePrice")},
                                                    {QStringLiteral("Companys"), QStringLiteral("LogoImg")}};
    for (const auto &[tableName, columnName] : retyped) {
        if (!r.ok || newDatabase)
            break;
        const ColumnDef *c = table(tableName)->column(columnName);
        TPoolQuery *q = pool.OpenDataset(d.columnTypeSql(), {tableName, columnName});
        const QString typeName = q->value(0).toString();
        q->close();
        const bool right = c->type == ColType::Blob ? SqlDialect::isBlobTypeName(typeName)
                                                    : SqlDialect::isTextTypeName(typeName);
        const QString alter = d.alterColumnTypeSql(tableName, *c);
        if (!right && !alter.isEmpty())
            run(alter, tableName + QLatin1Char('.') + columnName);
    }
    // Quotes of enquiries answered before replies had a table of their own
    // become replies, once: when the reply table is made.
    if (r.ok && quotePriceExisted && !quoteBaoExisted)
        run(QStringLiteral("INSERT INTO QuoteBao (QuotePriceGUID, BaoLinkMan, QuotePrice, AddTime, Remark, AddUserID, "
                           "AddUserName) SELECT QuotePriceGUID, AddUsername, QuotePrice, CreateTime, Remark, "
                           "AddUserid, AddUsername FROM QuotePrice WHERE Finished = ?"),
            QString(), {1});
    // Tables that hold exactly one row, which the program only ever updates.
    if (r.ok && r.created.contains(QStringLiteral("Companys")))
        run(QStringLiteral("INSERT INTO Companys (MysellSign, SELLDISPLINE) VALUES (?, ?)"), QString(),
            {QStringLiteral("CK"), QStringLiteral("1")});
    if (r.ok && r.created.contains(QStringLiteral("virtualset")))
        run(QStringLiteral("INSERT INTO virtualset (QuantityType, QuantityAdd, CostPricetype, Costpriceadd, "
                           "ppricetype, ppriceadd) VALUES (0, 0, 0, 0, 0, 0)"),
            QString());
    if (r.ok)
        r.ok = pool.CommitBatch();
    else
        pool.CancelBatch();
    if (!r.ok) {
        r.created.clear();
        return r;
    }

    // Phase 2: indexes and triggers, each on its own. On a new database they
    // must all be made; on an existing one a step that the stored data
    // prevents (a unique index over duplicates) is written to the exception
    // log and left for the next start, so the program still opens.
    auto step = [&](const QStringList &statements, const QString &what) {
        if (newDatabase) {
            for (const QString &sql : statements)
                if (!run(sql, QString()))
                    return false;
        } else {
            for (const QString &sql : statements)
                if (pool.ExecAnSql(sql) < 0) {
                    ExceptionLog::Log(QStringLiteral("数据库结构升级未完成: ") + what);
                    return true;
                }
        }
        r.created << what;
        return true;
    };
    for (const TableDef &t : tables()) {
        for (const IndexDef &i : t.indexes)
            if (!indexExists(pool, i.name) && !step({d.createIndexSql(t.name, i)}, i.name))
                break;
        if (!r.ok)
            break;
    }
    // Search indexes on the part numbers of the stock.
    for (const SearchIndex &x : searchIndexes()) {
        if (!r.ok)
            break;
        for (const SqlDialect::SearchStep &s : d.searchIndexSql(x.table, x.key, x.columns)) {
            const bool there = s.kind == SqlDialect::SearchStep::Table   ? tableExists(pool, s.name)
                               : s.kind == SqlDialect::SearchStep::Index ? indexExists(pool, s.name)
                                                                         : triggerExists(pool, s.name);
            if (!there && !step(s.sql, s.name))
                break;
        }
    }
    if (r.ok && !triggerExists(pool, SqlDialect::adminTriggerName()))
        step(d.adminTriggerSql(), SqlDialect::adminTriggerName());
    if (!r.ok)
        r.created.clear();
    return r;
}

QStringList creationScript(const SqlDialect &d)
{
    QStringList out;
    for (const TableDef &t : tables()) {
        out << d.createTableSql(t);
        for (const IndexDef &i : t.indexes)
            out << d.createIndexSql(t.name, i);
    }
    for (const SearchIndex &x : searchIndexes())
        for (const SqlDialect::SearchStep &s : d.searchIndexSql(x.table, x.key, x.columns))
            out << s.sql;
    out << d.adminTriggerSql();
    return out;
}

} // namespace Schema
