#pragma once
// Stock maintenance as units of work: paste-in and import of many items, the
// change of handed-over items, split, merge, warning quantities and clearing.
// Each operation is one transaction: it stores everything or nothing.
// Quantities move only by relative statements; shortage records follow the
// item they belong to.
#include "bllsimpleic.h"

#include <functional>

class BllStockMaint
{
public:
    // Called now and then with the items done and the total; returning false
    // cancels (and nothing is stored).
    using Progress = std::function<bool(int done, int total)>;
    // Test hook: called before each step of a split or merge (0, 1, ...);
    // returning false makes that step fail.
    using Fault = std::function<bool(int step)>;

    // Every item merged into the stock item of the same identity or inserted
    // (BllSimpleIC::AddSimple with merging), all in one transaction. False
    // when any failed or the user cancelled: then nothing is stored.
    bool AddAll(TModelsimpleICList &items, const Progress &progress = {}) const;

    // Item i of news rewrites the stored item of olds[i].ICGUID (its quantity
    // as a change against olds[i].PQuantity); prices kept as stored when
    // asked. One transaction; false when any row failed (nothing changed).
    bool ChangeAll(const TModelsimpleICList &olds, const TModelsimpleICList &news, bool keepCost,
                   bool keepPrice) const;

    enum class SplitResult { Ok, Failed, SourceMissing, NotEnough };
    // Takes the parts' quantities (each > 0) off the item sourceGuid and
    // stores each part as a new item (no merging). The quantity is checked
    // against the stored one inside the transaction; parts whose price is
    // kept get the item's stored price.
    SplitResult Split(const QString &sourceGuid, TModelsimpleICList &parts, bool keepCost, bool keepPrice,
                      const Fault &fault = {}) const;

    // Replaces the items of guids (each counted once) by one new item made
    // from result with the sum of their stored quantities; their shortage
    // records move to the new item. Prices kept come from the stored item
    // priceGuid, or when it has none, from the first merged item that has
    // one. On success result holds the stored item (GUID, quantity).
    bool Merge(const QStringList &guids, TModelsimpleIC &result, const QString &priceGuid, bool keepCost,
               bool keepPrice, const Fault &fault = {}) const;

    // Each blank field of into (text empty, price or warning quantity 0)
    // taken from from: what a merge keeps of the rows it merges.
    static void TakeBlanks(TModelsimpleIC &into, const TModelsimpleIC &from);

    // Warning quantities by GUID, in one transaction.
    bool SetWarnCounts(const QList<QPair<QString, double>> &counts) const;

    // Number of stock items the criteria select; -1 when the query failed.
    int Count(const TStockCriteria &criteria) const;
    // Deletes the selected items in one transaction; the number deleted, or
    // -1 when it failed (nothing deleted).
    int Clear(const TStockCriteria &criteria) const;
};
