/*
 * Implements the shared stock helpers. Values are written trimmed, cut to a schema column's length
 * and rounded to four decimals, and are read back with NULL taken as zero. Queries run through
 * openKept, which picks the pooled named query or an anonymous one.
 */
#include "stocksupport.h"

#include "accounts/storesupport.h"

#include "app/schemadef.h"
#include "app/utils.h"

#include <cmath>

namespace StockSql {

TPoolQuery *openKept(TBaseDbMrg *p, const QString &name, const QString &sql, const QVariantList &params)
{
    if (p->GetAnQuery(name)->isOpen())
        return p->OpenDataset(sql, params);
    return p->OpenNamedDataset(name, sql, params);
}

QString text(const QString &value, int length)
{
    QString s = value.trimmed();
    // A length of 0 or less means no limit. Cutting can leave a trailing space, hence the second
    // trim: "AB CD" cut to 3 gives "AB " and then "AB".
    if (length > 0 && s.size() > length)
        s = s.left(length).trimmed();
    return s.isNull() ? QStringLiteral("") : s;
}

int columnLength(const QString &table, const QString &column)
{
    const TableDef *t = Schema::table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    // Columns that are missing or not text give 0, which text() takes as no limit.
    return c && c->type == ColType::Text ? c->length : 0;
}

double amount(double value)
{
    // NaN and infinities become 0 before rounding, so they are never written.
    return std::isfinite(value) ? RoundFloat(4, value) : 0.0;
}

QString readText(const QVariant &v)
{
    return DbRead::text(v);
}

double readAmount(const QVariant &v)
{
    return v.isNull() ? 0.0 : amount(v.toDouble());
}

int readInt(const QVariant &v)
{
    return DbRead::integer(v);
}

QDateTime readDateTime(const QVariant &v)
{
    return DbRead::dateTime(v);
}

bool hasDataRight(const QString &code)
{
    return CurrentUserType == 1 || DataRightList.contains(code);
}

QString placeholders(int n)
{
    QString s;
    // Reserves three characters per value, the width of each ", ?" after the first.
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

}
