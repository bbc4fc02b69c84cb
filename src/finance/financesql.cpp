#include "finance/financesql.h"

namespace FinanceSql {

void addDays(Store::Where &w, const QString &column, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return;
    w.add(column + QStringLiteral(" >= ?"), {from.startOfDay()});
    w.add(column + QStringLiteral(" < ?"), {to.addDays(1).startOfDay()});
}

void addContains(Store::Where &w, const SqlDialect &d, const QString &column, const QString &text)
{
    const QString t = Store::clean(text).trimmed();
    if (!t.isEmpty())
        w.add(d.likeExpr(column), {SqlLike::contains(t)});
}

void addPrefix(Store::Where &w, const SqlDialect &d, const QString &column, const QString &text)
{
    const QString t = Store::clean(text).trimmed();
    if (!t.isEmpty())
        w.add(d.likeExpr(column), {SqlLike::prefix(t)});
}

void addEquals(Store::Where &w, const QString &column, const QString &text)
{
    const QString t = Store::clean(text).trimmed();
    if (!t.isEmpty())
        w.add(column + QStringLiteral(" = ?"), {t});
}

}
