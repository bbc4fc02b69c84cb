#pragma once
// The stock store (table ic): every read and change of stock items goes
// through here. Quantities move only by relative statements inside a
// transaction of the pool; a sale that takes more than there is opens a
// shortage record (BllICLack) holding the missing quantity, and arriving stock
// settles the item's open shortage records, oldest first, in the same
// transaction. The store also keeps each user's stock search keywords
// (table ICHistory).
//
// Identity of a stock item: equal part number, brand, package, date code,
// location and supplier code (compared case-insensitively by the database).
// In the look-ups by identity a blank value matches any value of its column;
// of several matching rows the one with the lowest ICID is taken.
#include "model/modelsimpleic.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

class TPoolQuery;

// What a stock search or clean-up selects. Every criterion that is set must
// hold; an empty criteria object selects every row.
struct TStockCriteria {
    enum class Match { Exact, Prefix, Contains };
    // Part numbers: a row matches when its PModel or its ReplaceModel matches
    // any of them (blank entries are ignored). The text is taken literally
    // ('%', '_' and quotes are ordinary characters) and case-insensitively.
    QStringList models;
    Match match = Match::Prefix;
    // Exact values (case-insensitive); blank means any.
    QString productor;
    QString package;
    QString productDate;
    QString location;
    // Any of these supplier codes.
    QStringList companyCodes;
    // UpdateTime within [updatedFrom, updatedTo]; an invalid end is open.
    QDateTime updatedFrom;
    QDateTime updatedTo;
    bool positiveOnly = false;      // PQuantity > 0
    QStringList guids;              // any of these ICGUIDs
    QList<int> ids;                 // any of these ICIDs
    int limit = 0;                  // at most this many rows (0: all); not used by CleanStock

    bool isEmpty() const;
    // The range from the start of `from` to the last instant of `to`.
    void setUpdateDays(const QDate &from, const QDate &to);
};

class BllSimpleIC
{
public:
    // The item with this identity (blank values match any value; the row with
    // the lowest ICID).
    std::optional<TModelsimpleIC> IcExist(const QString &model, const QString &productor, const QString &package,
                                          const QString &year, const QString &location,
                                          const QString &CompanyCode) const;

    // Adds value.PQuantity (signed: purchases add, sales subtract) to stock.
    // With needchk the quantity goes to the existing item of the same
    // identity; without such an item (or without needchk) a new row is
    // inserted. A new item sold below zero opens a shortage record for the
    // quantity sold; a positive quantity settles the item's open shortage
    // records. All of it is one transaction (joining the caller's batch).
    // Text values are trimmed and cut to their columns, numbers kept to four
    // decimals, UpdateTime set to now; a blank ICGUID gets a new GUID. On
    // success value.ICGUID and value.ICID name the row that was changed or
    // inserted. False when anything failed; then nothing is left changed.
    bool AddSimple(bool needchk, TModelsimpleIC &value) const;
    // AddSimple(true, item) for every item, in order, each in its own unit;
    // an item that fails is skipped. False when any item failed.
    bool Add(TModelsimpleICList &value) const;

    // Adds addcount (signed) to the quantity of the item (found by ICGUID,
    // or by ICID when the GUID is blank); a sale that takes the item below
    // zero opens a shortage record for the part not covered by stock, a
    // positive change settles open records. True when the row was changed.
    bool UpdateCount(const TModelsimpleIC &tmpmodel, double addcount) const;
    // The same by identity; without a matching item a new one is made from
    // the six key values with quantity Addcount.
    bool UpdateCount(const QString &model, const QString &productor, const QString &package, const QString &year,
                     const QString &location, const QString &CompanyCode, double Addcount) const;

    // Rewrites an item from newstock (the row found by ICGUID, ICID or
    // newstock's own key). The quantity is taken as a change against
    // loadedQuantity, the quantity the window loaded, so that sales made
    // meanwhile are kept; the change moves stock like UpdateCount. Cost price
    // is written only with data privilege "1003", list price only with
    // "1004" (administrators: both). UpdateUserID := current user,
    // UpdateTime := now. The ICGUID of the row is never changed.
    bool UpdateStock(const QString &icguid, const TModelsimpleIC &newstock, double loadedQuantity) const;
    bool Updatestock(int icid, const TModelsimpleIC &newstock, double loadedQuantity) const;
    // By newstock.ICID when > 0, else by newstock.ICGUID.
    bool Updatestock(const TModelsimpleIC &newstock, double loadedQuantity) const;
    // Lists of equal, non-zero length: item i of newstocks rewrites the row
    // of item i of oldstocks (by its ICID, else its ICGUID, else newstocks'
    // own key); oldstocks[i].PQuantity must be the quantity that was loaded.
    // One transaction: true when every row was rewritten, else nothing changes.
    bool Updatestocks(const TModelsimpleICList &oldstocks, const TModelsimpleICList &newstocks) const;
    // The same, leaving the cost price (keepCost) or the list price
    // (keepPrice) as stored whatever the privileges: for windows that did not
    // show the price to the user.
    bool Updatestocks(const TModelsimpleICList &oldstocks, const TModelsimpleICList &newstocks, bool keepCost,
                      bool keepPrice) const;

    // True when a row changed.
    bool SetWarnCount(const QString &gid, double warncount) const;
    // False only when the statement failed.
    bool DelByGid(const QString &gid) const;
    // Deletes the rows the criteria select; empty criteria empty the table.
    // False only when the statement failed.
    bool CleanStock(const TStockCriteria &criteria = {}) const;
    // Every non-blank supplier code of the stock, sorted.
    QStringList GetAllCompanyCode() const;

    // The chosen columns of ic (all when empty; a name that is not a column
    // of ic is refused with the error box) for the rows the criteria select,
    // at most top rows (or criteria.limit) when top > 0, by ICID. The caller
    // closes the query; null only while the program is not connected.
    TPoolQuery *Qrystock(int top, const QStringList &fields, const TStockCriteria &criteria) const;
    // The stock list into the caller's query: every column of ic, the name
    // of the user who last changed the row (Username), the supplier's phone
    // (phone) and the number of sales order lines (scount) and quotation rows
    // (qcount) of the same part number, brand, package and date code, counted
    // over all users for user types above 0 and over the current user's own
    // records otherwise. False when the query failed.
    bool QryStock(int top, const TStockCriteria &criteria, TPoolQuery *ado) const;
    // The selected items as records, by ICID.
    TModelsimpleICList GetList(const TStockCriteria &criteria) const;
    static TModelsimpleIC FromRow(const TPoolQuery &q, int row);

    // Takes the locks of all these part numbers (as the movements above
    // take them one by one), in one fixed order (sorted by the key each lock
    // is held under), until the running transaction ends. A unit that moves
    // several items calls it first, so that two workstations moving the
    // same parts in different orders never wait for each other crosswise.
    // False when a lock could not be had; the caller rolls back.
    bool LockItems(const QStringList &models) const;

    // The pool's transaction; an inner StartBatch joins the running one.
    bool StartBatch() const;
    bool CommitBatch() const;
    void CancelBatch() const;

    // Records a stock search keyword of the current user (blank: nothing, false).
    bool AddQryhistory(const QString &keyword) const;
    // The current user's last 20 different keywords, newest first.
    QStringList GetQryhistory() const;

private:
    bool addSimple(bool needchk, TModelsimpleIC &value) const;
    bool move(const QString &icguid, int icid, double addcount, TModelsimpleIC *row) const;
    bool settle(const QString &icguid, double quantity) const;
    bool openShortage(const TModelsimpleIC &item, double missing) const;
    bool insert(TModelsimpleIC &value) const;
    bool rewrite(const QString &keyColumn, const QVariant &key, const TModelsimpleIC &newstock,
                 double loadedQuantity, bool keepCost = false, bool keepPrice = false) const;
    bool lockIdentity(const QString &model) const;
};
