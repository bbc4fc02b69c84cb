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

    // The net movements, in the order they are applied: by part number (the
    // order of the stock store's locks, so that two workstations never wait
    // for each other crosswise), then by the rest of the identity. Movements
    // that net to zero are left out.
    QList<TModelsimpleIC> moves() const;

    // Applies the moves through the stock store (which opens and settles
    // shortage records) inside the caller's transaction. False at the first
    // failure; the caller rolls back.
    bool apply() const;

private:
    void add(const TModelsimpleIC &item, double quantity);
    struct Entry {
        TModelsimpleIC item;    // PQuantity is the net movement
        QString order;          // sort key
    };
    QList<Entry> m_entries;
};

// The stock item of a line, as the stock store stores it when the item is new.
TModelsimpleIC StockItemOf(const TModelSellOrderDetail &line);
TModelsimpleIC StockItemOf(const TModelInstockOrderDetail &line);
