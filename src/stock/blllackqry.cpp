#include "blllackqry.h"

#include "app/dialect.h"
#include "app/store.h"
#include "blliclack.h"

using namespace Store;

TPoolQuery *BllICLackQry::Query(const TLackCriteria &c) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return nullptr;
    Where w;
    const QString text = Store::text(c.text, 50);
    if (!text.isEmpty()) {
        static const char *const columns[] = {"PModel", "PProductor", "PPackage", "PProductDate"};
        const QString column = QLatin1String(columns[int(c.field)]);
        if (c.field == TLackCriteria::ProductDate)
            w.add(QStringLiteral("IClack.PProductDate = ?"), {text});
        else
            w.add(p->dialect().prefixMatch(QStringLiteral("IClack"), {column}, text));
    }
    if (!c.userName.trimmed().isEmpty())
        w.add(QStringLiteral("IClack.AddUsername = ?"), {c.userName.trimmed()});
    if (c.from.isValid())
        w.add(QStringLiteral("IClack.CreateTime >= ?"), {c.from});
    if (c.to.isValid())
        w.add(QStringLiteral("IClack.CreateTime <= ?"), {c.to});
    const QString cost = HasDataPrivilege(DataRight::SeeCostPrice) ? QStringLiteral("PCostPrice")
                                                                    : QStringLiteral("0");
    const QString price = HasDataPrivilege(DataRight::SeeListPrice) ? QStringLiteral("Pprice") : QStringLiteral("0");
    const QString sql = QStringLiteral(
        "SELECT LackID AS lackid, LackGuid AS lackguid, PModel AS pmodel, PProductor AS pproductor, "
        "PPackage AS Ppackage, PProductDate, PQuantity AS pquantity, %1 AS Pcostprice, %2 AS pprice, ExpectPrice, "
        "QuotePrice, Packaging AS packaging, Remark AS remark, LackLevel AS lacklevel, CompanyCode AS companycode, "
        "CompanyName AS companyname, LinkMan AS linkman, CreateTime AS Createtime, AddUsername, LackType AS lacktype, "
        "ICGUID FROM IClack%3 ORDER BY CreateTime, LackID")
                            .arg(cost, price, w.clause());
    return p->OpenDataset(sql, w.params);
}

bool BllICLackQry::DelAll(const QStringList &guids) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    return inBatch(p, [&] {
        for (const QString &g : guids)
            if (g.trimmed().isEmpty()
                || p->ExecAnSql(QStringLiteral("DELETE FROM IClack WHERE LackGuid = ?"), {g.trimmed()}) < 0)
                return false;
        return true;
    });
}

bool BllICLackQry::AddAll(TModelICLackList &records) const
{
    const BllICLack lack;
    return inBatch([&] {
        for (TModelICLack &r : records)
            if (!lack.Add(r))
                return false;
        return true;
    });
}
