#include "bllset.h"

#include "app/schema.h"
#include "app/record.h"
#include "app/store.h"

namespace {

const Store::Record<TModelvirtualset> &settingRecord()
{
    using R = TModelvirtualset;
    static const Store::Record<R> r(QStringLiteral("virtualset"), {{"ID", &R::ID},
                                                                  {"QuantityType", &R::QuantityType},
                                                                  {"QuantityAdd", &R::QuantityAdd},
                                                                  {"CostPricetype", &R::CostPricetype},
                                                                  {"Costpriceadd", &R::Costpriceadd},
                                                                  {"ppricetype", &R::ppricetype},
                                                                  {"ppriceadd", &R::ppriceadd}});
    return r;
}

} // namespace

bool bllSet::ReadVirtualStocksetting()
{
    TBaseDbMrg *pool = Store::pool();
    if (!pool || !Schema::tableExists(*pool, QStringLiteral("virtualset")))
        return false;
    TPoolQuery *q =
        pool->OpenDataset(QStringLiteral("SELECT %1 FROM virtualset ORDER BY ID").arg(settingRecord().selectList()));
    const bool found = q->isOpen() && !q->isEmpty();
    if (found)
        VirtualStockSetting = settingRecord().read(*q, 0);
    q->close();
    return found;
}

bool bllSet::SaveVirtualStockSetting()
{
    const TModelvirtualset &s = VirtualStockSetting;
    const Store::Statement update = settingRecord().update(s, {}, QString(), {});
    const QVariantList &values = update.params;
    return Store::inBatch([&] {
        TBaseDbMrg *pool = Store::pool();
        const int updated = pool->ExecAnSql(update.sql, values);
        if (updated != 0)
            return updated > 0;
        // The row is gone: one statement puts it back unless another
        // workstation just did (then that row takes these values).
        const int inserted = pool->ExecAnSql(
            QStringLiteral("INSERT INTO virtualset (QuantityType, QuantityAdd, CostPricetype, Costpriceadd, "
                           "ppricetype, ppriceadd) SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), "
                           "CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER) "
                           "WHERE NOT EXISTS (SELECT 1 FROM virtualset)"),
            values);
        if (inserted != 0)
            return inserted > 0;
        return pool->ExecAnSql(update.sql, values) > 0;
    });
}
