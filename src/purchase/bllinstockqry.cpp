#include "purchase/bllinstockqry.h"

#include "app/dialect.h"
#include "app/querypool.h"
#include "app/store.h"
#include "model/modelsellorder.h"

namespace {

void addEquals(Store::Where &w, const QString &column, const QString &text)
{
    const QString t = Store::clean(text).trimmed();
    if (!t.isEmpty())
        w.add(column + QStringLiteral(" = ?"), {t});
}

void addContains(Store::Where &w, const SqlDialect &d, const QString &column, const QString &text)
{
    const QString t = Store::clean(text).trimmed();
    if (!t.isEmpty())
        w.add(d.likeExpr(column), {SqlLike::contains(t)});
}

}

QString TInStockQryCriteria::describe() const
{
    if (!orderCode.trimmed().isEmpty())
        return QStringLiteral("入库单号：") + orderCode.trimmed();
    const QString status = payStatus == 1   ? QStringLiteral("已付全")
                           : payStatus == 2 ? QStringLiteral("未付")
                           : payStatus == 3 ? QStringLiteral("未付全")
                                            : QStringLiteral("全部");
    QString s = QStringLiteral("付款状态：") + status + QStringLiteral(" 采购员：")
                + (buyer.trimmed().isEmpty() ? QStringLiteral("所有") : buyer.trimmed())
                + QStringLiteral(" 产品关键字：") + product.trimmed() + QStringLiteral(" 供应商关键字：")
                + provider.trimmed();
    if (fromDay.isValid() && toDay.isValid())
        s += QStringLiteral(" 日期范围：") + fromDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
             + toDay.toString(QStringLiteral("yyyy-MM-dd"));
    return s;
}

bool BllInStockQry::Query(const TInStockQryCriteria &c, TPoolQuery *q) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !q)
        return false;
    const SqlDialect &d = p->dialect();
    Store::Where w;
    if (!c.orderCode.trimmed().isEmpty()) {
        addEquals(w, QStringLiteral("a.OrderCode"), c.orderCode);
    } else {
        if (c.payStatus >= 1 && c.payStatus <= 3)
            w.add(QStringLiteral("a.PayStatus = ?"), {c.payStatus});
        addEquals(w, QStringLiteral("a.BuyerUserName"), c.buyer);
        static const char *const products[] = {"b.PModel", "b.PProductor", "b.PPackage", "b.PProductDate"};
        addEquals(w, QLatin1String(products[qBound(0, int(c.productField), 3)]), c.product);
        switch (c.providerField) {
        case TInStockQryCriteria::ByCode: addEquals(w, QStringLiteral("a.CompanyCode"), c.provider); break;
        case TInStockQryCriteria::ByName: addContains(w, d, QStringLiteral("a.CompanyName"), c.provider); break;
        case TInStockQryCriteria::ByAddress: addContains(w, d, QStringLiteral("a.Address"), c.provider); break;
        case TInStockQryCriteria::ByLinkman: addEquals(w, QStringLiteral("a.Linkman"), c.provider); break;
        case TInStockQryCriteria::ByPhone: addEquals(w, QStringLiteral("a.Phone"), c.provider); break;
        case TInStockQryCriteria::ByFax: addEquals(w, QStringLiteral("a.Fax"), c.provider); break;
        }
        if (c.fromDay.isValid() && c.toDay.isValid()) {
            w.add(QStringLiteral("a.CreateTime >= ?"), {c.fromDay.startOfDay()});
            w.add(QStringLiteral("a.CreateTime < ?"), {c.toDay.addDays(1).startOfDay()});
        }
    }
    QString prices;
    if (HasDataPrivilege(DataRight::SeeCostPrice))
        prices += QStringLiteral("b.PCostPrice AS Pcostprice, b.PayAmount AS payamount, b.PayTaxAmount AS paytaxamount, ");
    if (HasDataPrivilege(DataRight::SeeListPrice))
        prices += QStringLiteral("b.PPrice AS pprice, ");
    const QString sql =
        QStringLiteral("SELECT a.InStockDate, b.InStockGUID, a.InStockID, a.OrderCode, a.CompanyCode, a.CompanyName, "
                       "a.Linkman, a.Phone, a.Address, a.Fax, a.BuyerUserName, a.PayStatus, a.CreateTime, a.AddUserID, "
                       "a.AddUserName, a.UpdateTime, b.PModel AS pmodel, b.PProductor AS pproductor, "
                       "b.PPackage AS Ppackage, b.PProductDate, b.PQuantity AS pquantity, %1"
                       "b.StoreLocation AS Storelocation, b.InStockDetailGUID "
                       "FROM InStockOrderDetail b LEFT JOIN InStockOrder a ON a.InStockGUID = b.InStockGUID")
            .arg(prices)
        + w.clause() + QStringLiteral(" ORDER BY a.CreateTime, a.InStockID, b.InStockDetailID");
    return p->Opendataset(sql, q, w.params);
}
