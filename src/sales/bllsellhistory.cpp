#include "bllsellhistory.h"

#include "app/dialect.h"
#include "app/querypool.h"
#include "app/store.h"

std::optional<double> BllSellHistory::LastPrice(const QString &customerCode, const QString &model) const
{
    TBaseDbMrg *p = Store::pool();
    const QString code = Store::column(QStringLiteral("SalesOrder"), QStringLiteral("CompanyCode"), customerCode);
    const QString part = Store::column(QStringLiteral("SalesOrderDetail"), QStringLiteral("PModel"), model);
    if (!p || code.isEmpty() || part.isEmpty())
        return std::nullopt;
    const QString sql = p->dialect().limited(
        QStringLiteral("SELECT b.PPrice FROM SalesOrder a JOIN SalesOrderDetail b ON a.SalesOrderGUID = b.SalesOrderGUID "
                       "WHERE a.CompanyCode = ? AND b.PModel = ? "
                       "ORDER BY a.CreateTime DESC, a.SalesOrderID DESC, b.SalesOrderDetailID DESC"),
        1);
    TPoolQuery *q = p->OpenDataset(sql, {code, part});
    std::optional<double> price;
    if (q->recordCount() > 0)
        price = Store::Row(*q, 0).amount(QStringLiteral("PPrice"));
    q->close();
    return price;
}
