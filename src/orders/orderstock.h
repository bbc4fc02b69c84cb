#pragma once
// The stock movements that go with saving, changing and deleting orders.
// Every line contributes its quantity to the stock item of its identity
// (part number taken from stock, brand, package, date code, location, code);
// contributions to the same identity are netted, so a change of an order
// moves only the differences between the stored lines and the new ones: a
// changed quantity moves the difference, a removed line puts its quantity
// back, an added line takes its quantity, and a line whose identity changed
// puts back on the old item and takes from the new one.
#include "model/modelinstockorder.h"
#include "model/modelsellorder.h"
#include "model/modelsimpleic.h"

#include <QList>
#include <QString>

class TStockMoves
{
public:
    // Adds `sign` times the line's quantity (sales: -1 takes, +1 puts back).
    void add(const TModelSellOrderDetail &line, int sign);
    // Adds `sign` times the line's quantity (purchases: +1 adds, -1 takes out).
    void add(const TModelInstockOrderDetail &line, int sign);
    // A stored purchase line whose stock identity changed (supplier code,
    // part number, location ...): besides its own movements (-1 for `from`,
    // +1 for `to`), its goods are carried from the old item to the new one,
    // but only as far as the old item still holds them. What was sold from
    // the old item meanwhile stays sold: apply() takes that part neither off
    // the old item (which would go below zero with a shortage record for
    // goods that were received) nor gives it to the new item.
    void carry(const TModelInstockOrderDetail &from, const TModelInstockOrderDetail &to);

    // The net movements, in the order they are applied: by part number (the
    // order of the stock store's locks, so that two workstations never wait
    // for each other crosswise), then by the rest of the identity. Movements
    // that net to zero are left out.
    QList<TModelsimpleIC> moves() const;

    // Applies the moves through the stock store (which opens and settles
    // shortage records) inside the caller's transaction: first the locks of
    // every part number involved, in the stock store's fixed order, then
    // the carried goods are limited to what the old items hold, then the
    // moves. False at the first failure; the caller rolls back.
    bool apply() const;

private:
    void add(const TModelsimpleIC &item, double quantity);
    struct Entry {
        TModelsimpleIC item;    // PQuantity is the net movement
        QString order;          // sort key
    };
    struct Carry {
        QString from, to;       // sort keys of the old and the new item
        double quantity;
    };
    QList<Entry> m_entries;
    QList<Carry> m_carries;
};

// The stock item of a line, as the stock store stores it when the item is new.
TModelsimpleIC StockItemOf(const TModelSellOrderDetail &line);
TModelsimpleIC StockItemOf(const TModelInstockOrderDetail &line);
