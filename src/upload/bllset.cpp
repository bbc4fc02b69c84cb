#include "bllset.h"

#include "app/schema.h"
#include "app/store.h"

bool bllSet::ReadVirtualStocksetting()
{
    TBaseDbMrg *pool = Store::pool();
    if (!pool || !Schema::tableExists(*pool, QStringLiteral("virtualset")))
        return false;
    TPoolQuery *q = pool->OpenDataset(
        QStringLiteral("SELECT ID, QuantityType, QuantityAdd, CostPricetype, Costpriceadd, ppricetype, ppriceadd "
                       "FROM virtualset ORDER BY ID"));
    const bool found = q->isOpen() && !q->isEmpty();
    if (found) {
        const Store::Row r(*q, 0);
        TModelvirtualset s;
        s.ID = r.integer(QStringLiteral("ID"));
        s.QuantityType = r.integer(QStringLiteral("QuantityType"));
        s.QuantityAdd = r.integer(QStringLiteral("QuantityAdd"));
        s.CostPricetype = r.integer(QStringLiteral("CostPricetype"));
        s.Costpriceadd = r.integer(QStringLiteral("Costpriceadd"));
        s.ppricetype = r.integer(QStringLiteral("ppricetype"));
        s.ppriceadd = r.integer(QStringLiteral("ppriceadd"));
        VirtualStockSetting = s;
    }
    q->close();
    return found;
}

bool bllSet::SaveVirtualStockSetting()
{
    const TModelvirtualset &s = VirtualStockSetting;
    const QVariantList values{s.QuantityType, s.QuantityAdd, s.CostPricetype, s.Costpriceadd, s.ppricetype,
                              s.ppriceadd};
    const QString update = QStringLiteral("UPDATE virtualset SET QuantityType = ?, QuantityAdd = ?, "
                                          "CostPricetype = ?, Costpriceadd = ?, ppricetype = ?, ppriceadd = ?");
    return Store::inBatch([&] {
        TBaseDbMrg *pool = Store::pool();
        const int updated = pool->ExecAnSql(update, values);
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
        return pool->ExecAnSql(update, values) > 0;
    });
}
