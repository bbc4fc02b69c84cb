#pragma once
// The goods-flow store (table stockLD): goods taken out of a stock location
// and put into another location, or handed to a customer. A registration
// moves the stock (through BllSimpleIC) and records each row, all in one
// transaction of the pool: when any row fails, neither stock nor stockLD
// changes.
#include "model/modelsimpleic.h"
#include "model/modelstockld.h"

#include <QDate>
#include <QString>
#include <functional>

class TPoolQuery;

// What the goods-flow list selects; blank texts and invalid days select all.
struct TFlowCriteria {
    enum Field { Model, Productor, Package, ProductDate };
    Field field = Model;    // the column the keyword begins
    QString keyword;
    QString storeLocation;  // exactly this source location
    QString targetLocation; // exactly this target location
    QDate fromDay;          // CreateTime from the start of fromDay ...
    QDate toDay;            // ... to the end of toDay
};

// A row filled from a stored stock item (the goods flow opened from the stock
// list): the item and its fingerprint as the window loaded it. A blank
// icGuid: the row was typed, nothing to compare.
struct TFlowSource {
    QString icGuid;
    QString fingerprint;    // BllStockLD::ItemFingerprint of the item as loaded
};

class BllStockLD
{
public:
    // What a flow compares of the stock item it was filled from: identity
    // and quantity (Store::fingerprint).
    static QString ItemFingerprint(const TModelsimpleIC &item);

    // For every row in order: takes PQuantity out of the stock item with the
    // row's identity at StoreLocation (cost = Pprice, description =
    // Description), puts it into the same item at TargetLocation when that
    // is not blank, and inserts the row (TotalCount = quantity x price,
    // written by the logged-in user at the database's now). One transaction,
    // joining a running one. fault (for tests) is asked with the row's
    // index after its stock moved and before its record is written, and
    // fails the registration when it answers true. On success each row's ID is set.
    // sources: the stock items the rows were filled from (blank entries
    // compare nothing): when one is gone or no longer as the window loaded
    // it, nothing is registered and *changed (when given) is set.
    bool AddFlows(TModelStockLDList &rows, const std::function<bool(int row)> &fault = {},
                  const QList<TFlowSource> &sources = {}, bool *changed = nullptr) const;
    // Deletes the record (stock is not moved back); false when the statement
    // failed or no row had the id.
    bool DelFlow(int id) const;
    // The goods-flow list into q: every column of stockLD, newest first.
    bool QryFlow(const TFlowCriteria &criteria, TPoolQuery *q) const;
};
