#include "blldataprivilege.h"

#include "app/globals.h"
#include "app/record.h"
#include "app/store.h"

const QList<DataRight::Item> &DataRight::all()
{
    static const QList<Item> items{
        {SeeCostPrice, QStringLiteral("查看进价")},
        {SeeListPrice, QStringLiteral("查看定价")},
        {EditCostPrice, QStringLiteral("修改进价")},
        {EditListPrice, QStringLiteral("修改定价")},
        {SeeSalePrice, QStringLiteral("查看售价")},
        {EditSalePrice, QStringLiteral("修改售价")},
        {SeeStockDescription, QStringLiteral("库存描述")},
        {SeeStockReplacement, QStringLiteral("库存替换型号")},
        {SeeCustomerDetails, QStringLiteral("查看客户详细资料")},
        {SeeSupplierDetails, QStringLiteral("查看供应商详细资料")},
        {SaveSaleWithoutStock, QStringLiteral("保存销售单不减库存")},
        {SeeQuoteSupplier, QStringLiteral("允许查看询报价供应商")},
    };
    return items;
}

namespace {

// Privilege codes are keys: written exactly as given.
const Store::Record<TmodelDataPrivilege> &rightRecord()
{
    using R = TmodelDataPrivilege;
    static const Store::Record<R> r(QStringLiteral("DataPrivilege"),
                                    {{"DataPrivilegeID", &R::DataPrivilegeID},
                                     {"UserID", &R::UserID},
                                     {"DataCode", &R::DataCode, Store::Form::Raw}});
    return r;
}

} // namespace

TmodelDataPrivilegeList BllDataPrivilege::GetDataPrivilege(int userid) const
{
    TmodelDataPrivilegeList list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM DataPrivilege WHERE UserID = ? ORDER BY DataPrivilegeID")
            .arg(rightRecord().selectList()),
        QVariantList{userid});
    list = rightRecord().readAll(*q);
    q->close();
    return list;
}

bool BllDataPrivilege::DeldataPrivilege(int userid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM DataPrivilege WHERE UserID = ?"), QVariantList{userid}) >= 0;
}

bool BllDataPrivilege::ADDdataPrivilege(const TmodelDataPrivilegeList &value) const
{
    TBaseDbMrg *p = Store::pool();
    return Store::inBatch(p, [&] {
        for (const TmodelDataPrivilege &r : value) {
            const Store::Statement s = rightRecord().insert(r);
            if (p->ExecAnSql(s.sql, s.params) <= 0)
                return false;
        }
        return true;
    });
}

bool BllDataPrivilege::ReplaceDataPrivilege(int userid, const TmodelDataPrivilegeList &value) const
{
    TBaseDbMrg *p = Store::pool();
    return Store::inBatch(p, [&] {
        if (!DeldataPrivilege(userid))
            return false;
        TmodelDataPrivilegeList rows = value;
        for (TmodelDataPrivilege &r : rows)
            r.UserID = userid;
        return ADDdataPrivilege(rows);
    });
}
