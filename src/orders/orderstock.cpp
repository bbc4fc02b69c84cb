#include "orderstock.h"

#include "app/globals.h"
#include "app/store.h"
#include "stock/bllsimpleic.h"

#include <algorithm>

namespace {

// Lengths of the identity columns of ic.
constexpr int kShort = 50;
constexpr int kCode = 30;

// The identity as the database compares it (trimmed, cut, without regard to case).
QString identityKey(const TModelsimpleIC &v)
{
    const QStringList parts{Store::text(v.PModel, kShort),      Store::text(v.PProductor, kShort),
                            Store::text(v.PPackage, kShort),    Store::text(v.PProductDate, kShort),
                            Store::text(v.StoreLocation, kShort), Store::text(v.CompanyCode, kCode)};
    return parts.join(QChar(0x1F)).toLower();
}

// What a line of either kind gives the stock item: identity, unit, prices
// and quantity; model and memo are the kind's own.
template <typename Line>
TModelsimpleIC itemOf(const Line &line, const QString &model, const QString &memo)
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = line.PProductor;
    v.PProductDate = line.PProductDate;
    v.PPackage = line.PPackage;
    v.StoreLocation = line.StoreLocation;
    v.CompanyCode = line.CompanyCode;
    v.PMemo = memo;
    v.Punit = line.Punit;
    v.PCostPrice = line.PCostPrice;
    v.PPrice = line.PPrice;
    v.PQuantity = line.PQuantity;
    v.WarnQuantity = 0;
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    return v;
}

} // namespace

TModelsimpleIC StockItemOf(const TModelSellOrderDetail &line)
{
    return itemOf(line, line.stockModel(), line.PRemark);
}

TModelsimpleIC StockItemOf(const TModelInstockOrderDetail &line)
{
    TModelsimpleIC v = itemOf(line, line.PModel, line.PMemo);
    v.Description = line.Description;
    v.Packaging = line.Packaging;
    v.Marking = line.Marking;
    return v;
}

void TStockMoves::add(const TModelSellOrderDetail &line, int sign)
{
    add(StockItemOf(line), sign * line.PQuantity);
}

void TStockMoves::add(const TModelInstockOrderDetail &line, int sign)
{
    add(StockItemOf(line), sign * line.PQuantity);
}

void TStockMoves::add(const TModelsimpleIC &item, double quantity)
{
    const QString key = identityKey(item);
    for (Entry &e : m_entries) {
        if (e.order == key) {
            e.item.PQuantity = Store::amount(e.item.PQuantity + Store::amount(quantity));
            return;
        }
    }
    Entry e{item, key};
    e.item.PQuantity = Store::amount(quantity);
    m_entries << e;
}

QList<TModelsimpleIC> TStockMoves::moves() const
{
    QList<Entry> sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
    QList<TModelsimpleIC> out;
    for (const Entry &e : sorted)
        if (e.item.PQuantity != 0)
            out << e.item;
    return out;
}

void TStockMoves::carry(const TModelInstockOrderDetail &from, const TModelInstockOrderDetail &to)
{
    const QString a = identityKey(StockItemOf(from));
    const QString b = identityKey(StockItemOf(to));
    const double quantity = Store::amount(from.PQuantity);
    if (a != b && quantity > 0)
        m_carries << Carry{a, b, quantity};
}

bool TStockMoves::apply() const
{
    const BllSimpleIC ic;
    QStringList models;
    for (const Entry &e : m_entries)
        models << e.item.PModel;
    if (!ic.LockItems(models))
        return false;

    QList<Entry> entries = m_entries;
    const auto entryOf = [&entries](const QString &key) -> Entry * {
        for (Entry &e : entries)
            if (e.order == key)
                return &e;
        return nullptr;
    };
    // An old item that is to give more than it holds: the part of the
    // carried goods it no longer holds was sold from it. That part stays
    // where it is, and the new items receive that much less.
    QList<Carry> carries = m_carries;
    std::stable_sort(carries.begin(), carries.end(), [](const Carry &a, const Carry &b) { return a.from < b.from; });
    for (qsizetype i = 0; i < carries.size();) {
        const QString from = carries.at(i).from;
        qsizetype end = i;
        double carried = 0;
        while (end < carries.size() && carries.at(end).from == from)
            carried = Store::amount(carried + carries.at(end++).quantity);
        Entry *source = entryOf(from);
        if (source && source->item.PQuantity < 0) {
            const TModelsimpleIC &k = source->item;
            const auto row = ic.IcExist(k.PModel, k.PProductor, k.PPackage, k.PProductDate, k.StoreLocation,
                                        k.CompanyCode);
            const double holds = row ? qMax(0.0, row->PQuantity) : 0.0;
            double gone = qMin(carried, Store::amount(-source->item.PQuantity - holds));
            if (gone > 0) {
                source->item.PQuantity = Store::amount(source->item.PQuantity + gone);
                for (qsizetype c = i; c < end && gone > 0; ++c) {
                    const double part = qMin(gone, carries.at(c).quantity);
                    if (Entry *target = entryOf(carries.at(c).to))
                        target->item.PQuantity = Store::amount(target->item.PQuantity - part);
                    gone = Store::amount(gone - part);
                }
            }
        }
        i = end;
    }

    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
    for (const Entry &e : entries) {
        if (e.item.PQuantity == 0)
            continue;
        TModelsimpleIC item = e.item;
        if (!ic.AddSimple(true, item))
            return false;
    }
    return true;
}
