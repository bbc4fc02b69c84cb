#include "stocksupport.h"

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
    if (length > 0 && s.size() > length)
        s = s.left(length).trimmed();
    return s.isNull() ? QStringLiteral("") : s;
}

int columnLength(const QString &table, const QString &column)
{
    const TableDef *t = Schema::table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c && c->type == ColType::Text ? c->length : 0;
}

double amount(double value)
{
    return std::isfinite(value) ? RoundFloat(4, value) : 0.0;
}

QString readText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

double readAmount(const QVariant &v)
{
    return v.isNull() ? 0.0 : amount(v.toDouble());
}

int readInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

QDateTime readDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    for (const char *form : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(form));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

bool hasDataRight(const QString &code)
{
    return CurrentUserType == 1 || DataRightList.contains(code);
}

QString placeholders(int n)
{
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

}
