#pragma once
// The purchase (stock-in) order store (tables InStockOrder and
// InStockOrderDetail, joined by InStockGUID). Row operations and units of
// work as for sales orders (bllsellorder.h): a new order adds its lines to
// stock, a change moves only the differences (so open shortage records are
// not settled by taking a quantity out and putting it back), a deletion
// takes the lines out of stock again; each unit is one transaction with its
// number, stock movements, shortage records and log entry.
//
// Every line carries the order's supplier code (CompanyCode), which is part
// of the identity of the stock item it adds to; the units copy it into the
// lines.
#include "model/modelinstockorder.h"
#include "orders/ordertypes.h"

#include <QDate>

class BllInStockOrder
{
public:
    // The code with the highest sequence (by value) among the day's codes with
    // this prefix (blank: "RK"; day: today); empty when there is none.
    QString GetMaxOrderNum(const QString &prefix = {}, const QDate &day = {}) const;
    // The number a new order would get now (saving takes it again).
    QString NextOrderNum(const QString &prefix = {}, const QDate &day = {}) const;

    bool AddMainOrder(const TModelInstockOrder &order) const;
    // Rewrites every column of the header except its key and the WithoutStock mark.
    bool UpdateMainOrder(const TModelInstockOrder &order) const;
    // Writes only what differs between the order as loaded and as changed;
    // PayAmount as a relative change. UpdateTime and UpdateUserID always.
    bool UpdateMainOrder(const TModelInstockOrder &order, const TModelInstockOrder &loaded) const;
    bool DelMainOrder(const QString &Guid) const;

    bool AddDetailOrder(const TModelInstockOrderDetail &detail) const;
    bool UpdateDetailOrder(const TModelInstockOrderDetail &Detail) const;
    bool DelDetailOrder(const QString &detailGuid) const;
    bool DelDetailOrderByMainGuid(const QString &guid) const;

    // The order's lines in line order.
    TModelInstockOrderDetailList GetDetailOrders(const QString &OrderGuid) const;
    // The order with its lines; empty (blank GUID, no lines) when there is none.
    TModelInstockEx GetOrder(const QString &OrderGuid) const;
    TModelInstockEx GetOrderByCode(const QString &orderCode) const;
    // The order with this number as a change compares it (header and lines,
    // Store::fingerprint); empty when there is none. lockFirst locks its
    // header for the rest of the running transaction before reading.
    QString Fingerprint(const QString &orderCode, bool lockFirst = false) const;

    // Header and lines in one transaction, as they are (no number, no stock).
    bool AddOrder(TModelInstockEx &order) const;

    bool StartBatch() const;
    bool CommitBatch() const;
    void CancelBatch() const;

    // ---- units of work (see BllSellOrder)

    // New order: number, lines, stock added for every line (unless
    // options.moveStock is off: the order is marked WithoutStock), log
    // "新增入库单完成" + number.
    TOrderResult SaveNewInStockOrder(TModelInstockEx &order, const TOrderSaveOptions &options = {}) const;
    // Changed order (lines matched by GUID against the order as loaded;
    // refused with TOrderError::Changed when the stored order is no longer
    // the loaded one):
    // header columns changed, lines stored in the new order, stock moved by
    // the differences, log "修改入库单完成" + number. A line whose stock
    // identity changed (a new supplier code, for one) carries its goods to
    // the new item only as far as the old item still holds them: what was
    // sold meanwhile stays sold (TStockMoves::carry).
    TOrderResult SaveChangedInStockOrder(const TModelInstockEx &loaded, TModelInstockEx &changed,
                                         const TOrderSaveOptions &options = {}) const;
    // ---- payments

    // Adds amount (negative: a payment taken back) to the PayAmount of the
    // order with this number (PayAmount = PayAmount + amount) and sets its
    // PayStatus from the stored amounts: 全付 when the paid amount reaches
    // the payable (lines with tax, freight and other charges; both rounded
    // to the cent), 未全付 when it is above 0, else 未付. Joins the caller's
    // transaction (the payment row written with it). False when the order
    // does not exist (*missing set) or a statement failed.
    bool AddPayment(const QString &orderCode, double amount, bool *missing = nullptr) const;

    // Deletion: every line's quantity taken out of stock again (nothing for
    // an order saved without stock), log "删除入库单完成,单号" + number.
    TOrderResult DeleteInStockOrder(const QString &guid, const TOrderSaveOptions &options = {}) const;
};
