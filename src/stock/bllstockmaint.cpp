#include "bllstockmaint.h"

#include "app/store.h"
#include "app/utils.h"

using namespace Store;

namespace {

bool step(const BllStockMaint::Fault &fault, int n)
{
    return !fault || fault(n);
}

// The stored item, read inside the running transaction.
std::optional<TModelsimpleIC> stored(const QString &guid)
{
    TStockCriteria c;
    c.guids = {guid};
    const TModelsimpleICList l = BllSimpleIC().GetList(c);
    if (l.size() != 1)
        return std::nullopt;
    return l.first();
}

} // namespace

bool BllStockMaint::AddAll(TModelsimpleICList &items, const Progress &progress) const
{
    const BllSimpleIC ic;
    const int total = int(items.size());
    return inBatch([&] {
        for (int i = 0; i < total; ++i) {
            if (progress && (i % 100) == 0 && !progress(i, total))
                return false;
            if (!ic.AddSimple(true, items[i]))
                return false;
        }
        return !progress || progress(total, total);
    });
}

bool BllStockMaint::ChangeAll(const TModelsimpleICList &olds, const TModelsimpleICList &news, bool keepCost,
                              bool keepPrice) const
{
    // Matched by GUID only: the row of the grid and its own record.
    TModelsimpleICList keys;
    for (const TModelsimpleIC &o : olds) {
        if (o.ICGUID.trimmed().isEmpty())
            return false;
        TModelsimpleIC k;
        k.ICGUID = o.ICGUID.trimmed();
        k.PQuantity = o.PQuantity;
        keys << k;
    }
    return BllSimpleIC().Updatestocks(keys, news, keepCost, keepPrice);
}

BllStockMaint::SplitResult BllStockMaint::Split(const QString &sourceGuid, TModelsimpleICList &parts, bool keepCost,
                                                bool keepPrice, const Fault &fault) const
{
    TBaseDbMrg *p = pool();
    const QString guid = sourceGuid.trimmed();
    if (!p || guid.isEmpty() || parts.isEmpty())
        return SplitResult::Failed;
    double sum = 0;
    for (TModelsimpleIC &part : parts) {
        part.PQuantity = amount(part.PQuantity);
        if (part.PQuantity <= 0)
            return SplitResult::Failed;
        sum = amount(sum + part.PQuantity);
    }
    SplitResult result = SplitResult::Failed;
    const BllSimpleIC ic;
    const bool ok = inBatch(p, [&] {
        if (!step(fault, 0))
            return false;
        // Takes the quantity off only when the stored quantity (locked by
        // this statement) covers it.
        const int n = p->ExecAnSql(QStringLiteral("UPDATE ic SET PQuantity = ROUND(PQuantity - ?, 4) "
                                                  "WHERE ICGUID = ? AND PQuantity >= ?"),
                                   {sum, guid, sum});
        if (n != 1) {
            if (n == 0)
                result = stored(guid) ? SplitResult::NotEnough : SplitResult::SourceMissing;
            return false;
        }
        const std::optional<TModelsimpleIC> source = stored(guid);
        if (!source)
            return false;
        int k = 1;
        for (TModelsimpleIC &part : parts) {
            if (!step(fault, k++))
                return false;
            if (keepCost)
                part.PCostPrice = source->PCostPrice;
            if (keepPrice)
                part.PPrice = source->PPrice;
            part.ICGUID.clear();
            part.ICID = 0;
            if (!ic.AddSimple(false, part))
                return false;
        }
        return true;
    });
    return ok ? SplitResult::Ok : result;
}

bool BllStockMaint::Merge(const QStringList &guids, TModelsimpleIC &result, const QString &priceGuid, bool keepCost,
                          bool keepPrice, const Fault &fault) const
{
    TBaseDbMrg *p = pool();
    QStringList unique;
    for (const QString &g : guids) {
        const QString t = g.trimmed();
        if (!t.isEmpty() && !unique.contains(t, Qt::CaseInsensitive))
            unique << t;
    }
    if (!p || unique.size() < 2)
        return false;
    TModelsimpleIC v = result;
    const bool ok = inBatch(p, [&] {
        if (keepCost || keepPrice) {
            const std::optional<TModelsimpleIC> src = stored(priceGuid.trimmed().isEmpty() ? unique.first()
                                                                                          : priceGuid.trimmed());
            if (!src)
                return false;
            double cost = src->PCostPrice, price = src->PPrice;
            for (const QString &g : unique) {
                if (cost != 0 && price != 0)
                    break;
                if (const std::optional<TModelsimpleIC> other = stored(g)) {
                    cost = cost != 0 ? cost : other->PCostPrice;
                    price = price != 0 ? price : other->PPrice;
                }
            }
            if (keepCost)
                v.PCostPrice = cost;
            if (keepPrice)
                v.PPrice = price;
        }
        // The new item starts at 0 and takes each old item's stored quantity.
        v.ICGUID = NewGuid();
        v.ICID = 0;
        v.PQuantity = 0;
        if (!step(fault, 0) || !BllSimpleIC().AddSimple(false, v))
            return false;
        int k = 1;
        for (const QString &old : unique) {
            if (!step(fault, k++))
                return false;
            // Locks the old row, so its quantity cannot change before it goes.
            if (p->ExecAnSql(QStringLiteral("UPDATE ic SET PQuantity = PQuantity WHERE ICGUID = ?"), {old}) != 1)
                return false;
            if (p->ExecAnSql(QStringLiteral("UPDATE ic SET PQuantity = ROUND(PQuantity + "
                                            "(SELECT COALESCE(MAX(o.PQuantity), 0) FROM ic o WHERE o.ICGUID = ?), 4) "
                                            "WHERE ICGUID = ?"),
                             {old, v.ICGUID})
                != 1)
                return false;
            if (p->ExecAnSql(QStringLiteral("UPDATE IClack SET ICGUID = ? WHERE ICGUID = ?"), {v.ICGUID, old}) < 0)
                return false;
            if (p->ExecAnSql(QStringLiteral("DELETE FROM ic WHERE ICGUID = ?"), {old}) != 1)
                return false;
        }
        const std::optional<TModelsimpleIC> now = stored(v.ICGUID);
        if (!now)
            return false;
        v = *now;
        return true;
    });
    if (ok)
        result = v;
    return ok;
}

void BllStockMaint::TakeBlanks(TModelsimpleIC &into, const TModelsimpleIC &from)
{
    for (auto field : {&TModelsimpleIC::PProductor, &TModelsimpleIC::PPackage, &TModelsimpleIC::PProductDate,
                       &TModelsimpleIC::Packaging, &TModelsimpleIC::StoreLocation, &TModelsimpleIC::Marking,
                       &TModelsimpleIC::PMemo, &TModelsimpleIC::Description, &TModelsimpleIC::CompanyCode,
                       &TModelsimpleIC::Punit, &TModelsimpleIC::ReplaceModel})
        if ((into.*field).trimmed().isEmpty())
            into.*field = from.*field;
    for (auto field : {&TModelsimpleIC::PCostPrice, &TModelsimpleIC::PPrice, &TModelsimpleIC::WarnQuantity})
        if (into.*field == 0)
            into.*field = from.*field;
}

bool BllStockMaint::SetWarnCounts(const QList<QPair<QString, double>> &counts) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    return inBatch(p, [&] {
        for (const auto &[guid, count] : counts)
            if (p->ExecAnSql(QStringLiteral("UPDATE ic SET WarnQuantity = ? WHERE ICGUID = ?"),
                             {amount(count), guid.trimmed()})
                < 0)
                return false;
        return true;
    });
}

int BllStockMaint::Count(const TStockCriteria &criteria) const
{
    TPoolQuery *q = BllSimpleIC().Qrystock(0, {QStringLiteral("ICID")}, criteria);
    if (!q)
        return -1;
    const int n = q->isOpen() ? q->recordCount() : -1;
    q->close();
    return n;
}

int BllStockMaint::Clear(const TStockCriteria &criteria) const
{
    int n = -1;
    const bool ok = inBatch([&] {
        n = Count(criteria);
        return n >= 0 && BllSimpleIC().CleanStock(criteria);
    });
    return ok ? n : -1;
}
