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

} // namespace

TModelsimpleIC StockItemOf(const TModelSellOrderDetail &line)
{
    TModelsimpleIC v;
    v.PModel = line.stockModel();
    v.PProductor = line.PProductor;
    v.PProductDate = line.PProductDate;
    v.PPackage = line.PPackage;
    v.StoreLocation = line.StoreLocation;
    v.CompanyCode = line.CompanyCode;
    v.PMemo = line.PRemark;
    v.Punit = line.Punit;
    v.PCostPrice = line.PCostPrice;
    v.PPrice = line.PPrice;
    v.PQuantity = line.PQuantity;
    v.WarnQuantity = 0;
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    return v;
}

TModelsimpleIC StockItemOf(const TModelInstockOrderDetail &line)
{
    TModelsimpleIC v;
    v.PModel = line.PModel;
    v.PProductor = line.PProductor;
    v.PProductDate = line.PProductDate;
    v.PPackage = line.PPackage;
    v.StoreLocation = line.StoreLocation;
    v.CompanyCode = line.CompanyCode;
    v.PMemo = line.PMemo;
    v.Description = line.Description;
    v.Packaging = line.Packaging;
    v.Marking = line.Marking;
    v.Punit = line.Punit;
    v.PCostPrice = line.PCostPrice;
    v.PPrice = line.PPrice;
    v.PQuantity = line.PQuantity;
    v.WarnQuantity = 0;
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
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

bool TStockMoves::apply() const
{
    const BllSimpleIC ic;
    for (TModelsimpleIC item : moves())
        if (!ic.AddSimple(true, item))
            return false;
    return true;
}
