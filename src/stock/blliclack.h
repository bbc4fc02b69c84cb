#pragma once
// Shortage records (table IClack). Records opened by a sale (LackType 1)
// belong to a stock item through ICGUID and are settled by arriving stock;
// records entered by hand (LackType 0) get a GUID of their own and are never
// settled.
#include "model/modeliclack.h"

#include <optional>

class TPoolQuery;

class BllICLack
{
public:
    // Stores a new record. A blank LackGuid or ICGUID gets a new GUID (written
    // back into value); an invalid CreateTime means the database's current
    // time. Quantities and prices keep four decimals. True when the row was
    // inserted.
    bool Add(TModelICLack &value) const;
    // Rewrites the record of value.LackGuid (every column but LackType and
    // ICGUID; an invalid CreateTime keeps the stored one). True when a row changed.
    bool Update(const TModelICLack &value) const;
    // Deletes the record; false for a blank GUID or a failed statement.
    bool Del(const QString &Guid) const;
    std::optional<TModelICLack> Get(const QString &gid) const;
    // The oldest record of the stock item.
    std::optional<TModelICLack> GetByICGUID(const QString &icguid) const;

    // The item's records that still miss a positive quantity, oldest first.
    TModelICLackList GetOpenByICGUID(const QString &icguid) const;
    // Lowers the record's quantity by `by` (a relative change). True when a row changed.
    bool ReduceQuantity(const QString &lackGuid, double by) const;

    // The record in the current row of an open query.
    static TModelICLack FromRow(const TPoolQuery &q, int row);
};
