#include "schema.h"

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

Result ensure(TBaseDbMrg &pool)
{
    Result r;
    const SqlDialect &d = pool.dialect();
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
    if (!pool.StartBatch())
        return {false, {}};
    for (const TableDef &t : tables()) {
        if (!tableExists(pool, t.name) && !run(d.createTableSql(t), t.name))
            break;
        for (const IndexDef &i : t.indexes)
            if (!indexExists(pool, i.name) && !run(d.createIndexSql(t.name, i), i.name))
                break;
        if (!r.ok)
            break;
    }
    // Search indexes on the part numbers of the stock.
    if (r.ok) {
        for (const SqlDialect::SearchStep &s : d.searchIndexSql(QStringLiteral("ic"), QStringLiteral("ICID"),
                                                               {QStringLiteral("PModel"), QStringLiteral("ReplaceModel")})) {
            const bool there = s.kind == SqlDialect::SearchStep::Table   ? tableExists(pool, s.name)
                               : s.kind == SqlDialect::SearchStep::Index ? indexExists(pool, s.name)
                                                                         : triggerExists(pool, s.name);
            if (there)
                continue;
            for (const QString &sql : s.sql)
                if (!run(sql, QString()))
                    break;
            if (!r.ok)
                break;
            r.created << s.name;
        }
    }
    // Tables that hold exactly one row, which the program only ever updates.
    if (r.ok && r.created.contains(QStringLiteral("Companys")))
        run(QStringLiteral("INSERT INTO Companys (MysellSign, SELLDISPLINE) VALUES (?, ?)"), QString(),
            {QStringLiteral("CK"), QStringLiteral("1")});
    if (r.ok && r.created.contains(QStringLiteral("virtualset")))
        run(QStringLiteral("INSERT INTO virtualset (QuantityType, QuantityAdd, CostPricetype, Costpriceadd, "
                           "ppricetype, ppriceadd) VALUES (0, 0, 0, 0, 0, 0)"),
            QString());
    if (r.ok && (newDatabase || !triggerExists(pool, SqlDialect::adminTriggerName()))) {
        for (const QString &sql : d.adminTriggerSql())
            if (!run(sql, QString()))
                break;
        if (r.ok)
            r.created << SqlDialect::adminTriggerName();
    }
    if (r.ok)
        r.ok = pool.CommitBatch();
    else
        pool.CancelBatch();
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
    for (const SqlDialect::SearchStep &s : d.searchIndexSql(QStringLiteral("ic"), QStringLiteral("ICID"),
                                                           {QStringLiteral("PModel"), QStringLiteral("ReplaceModel")}))
        out << s.sql;
    out << d.adminTriggerSql();
    return out;
}

} // namespace Schema
