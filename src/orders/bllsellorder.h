#pragma once
// The sales order store (tables SalesOrder and SalesOrderDetail, joined by
// SalesOrderGUID).
//
// Row operations read and write headers and lines as they are. The units of
// work (SaveNewSellOrder, SaveChangedSellOrder, DeleteSellOrder) are what the
// sales windows call: each runs as one transaction together with the order's
// number, its stock movements (through the stock store, which opens and
// settles shortage records) and its operation log entry, and leaves nothing
// behind when any part fails. An inner unit joins a transaction the caller
// already runs (a return writing its own rows, a batch paste).
//
// Texts are stored sanitised and cut to their columns ('' for blank), money
// and quantities rounded to four decimals, status columns always written.
// The amount received (PayAmount) and the receipt status (PayStatus) belong to
// the receipts: they change by relative statements (AddReceipt), and the
// status is recomputed from the stored amounts.
#include "model/modelsellorder.h"
#include "orders/ordertypes.h"

#include <QDate>

class BllSellOrder
{
public:
    // ---- order numbers

    // The code with the highest sequence (by value) among the day's codes with
    // this prefix (blank: SellOrderSign; day: today); empty when there is none.
    QString GetMaxOrderNum(const QString &prefix = {}, const QDate &day = {}) const;
    // The number a new order would get now, for a window to show; saving
    // takes the number again inside its transaction.
    QString NextOrderNum(const QString &prefix = {}, const QDate &day = {}) const;

    // ---- rows

    // Inserts the header (a GUID is required). True when a row was inserted.
    bool AddMainOrder(const TModelSellOrder &order) const;
    // Rewrites every column of the header except its key, the receipt columns
    // PayAmount and PayStatus and the WithoutStock mark, then recomputes
    // PayStatus from the stored PayAmount and NeedPay. True when the order exists.
    bool UpdateMainOrder(const TModelSellOrder &order) const;
    // Writes only what differs between the order as loaded and as changed:
    // changed columns as they are, PayAmount and NeedPay as relative changes
    // (so receipts and returns made meanwhile are kept), and recomputes
    // PayStatus when PayAmount, NeedPay or PayStatus differ. UpdateTime and
    // UpdateUserID are always written. True when the order exists.
    bool UpdateMainOrder(const TModelSellOrder &order, const TModelSellOrder &loaded) const;
    // Deletes the header only. True when a row was deleted.
    bool DelMainOrder(const QString &Guid) const;

    // Inserts a line (its GUID and SalesOrderGUID are required).
    bool AddDetailOrder(const TModelSellOrderDetail &detail) const;
    // Rewrites the line with Detail's GUID. True when the line exists.
    bool UpdateDetailOrder(const TModelSellOrderDetail &Detail) const;
    bool DelDetailOrder(const QString &detailGuid) const;
    // Deletes every line of the order. True when a line was deleted.
    bool DelDetailOrderByMainGuid(const QString &guid) const;

    // The order's lines in line order.
    TModelSellOrderDetailList GetDetailOrders(const QString &OrderGuid) const;
    // The order with its lines; an empty order (blank GUID, no lines) when
    // there is none.
    TModelSellOrderEx GetOrder(const QString &OrderGuid) const;
    TModelSellOrderEx GetOrderByCode(const QString &orderCode) const;

    // Header and lines in one transaction, as they are (no number, no stock
    // movement). Blank GUIDs get new ones; the stored values are written back
    // into order. False, with nothing stored, when anything failed.
    bool AddOrder(TModelSellOrderEx &order) const;

    // The pool's transaction; an inner StartBatch joins the running one.
    bool StartBatch() const;
    bool CommitBatch() const;
    void CancelBatch() const;

    // ---- units of work

    // Saves a new order with its lines (NeedPay: what the lines, freight and
    // other charges come to): the day's next number (written back
    // into order.OrderCode, unless options.autoNumber is off), a new GUID
    // where blank, CreateTime/AddUser (when not set) and UpdateTime/UpdateUser,
    // stock taken for every line (part number PModelReplace when set, else
    // PModel) unless options.moveStock is off, which marks the order
    // WithoutStock, and the log entry "新增销售单完成" + number. The stored
    // values are written back into order.
    TOrderResult SaveNewSellOrder(TModelSellOrderEx &order, const TOrderSaveOptions &options = {}) const;
    // Saves the changes of an order: loaded is the order as the window loaded
    // it (GetOrder), changed as the user left it; lines are matched by their
    // GUID (lines the window added need a new or blank GUID). When the order
    // as stored now is no longer the loaded one (a return, a receipt or
    // another workstation changed it meanwhile) nothing is saved
    // (TOrderError::Changed). The header keeps its GUID, creation time,
    // creator, WithoutStock mark and received amount (PayAmount), its
    // receivable becomes what the lines, freight and other charges come to,
    // and it gets only the changed columns (see UpdateMainOrder). Lines are stored in the order
    // of changed.Stocks; stock moves by the differences between the stored
    // lines and the new ones, unless the order was saved without stock. Logs
    // "修改销售单完成" + number with the change description (Comparelist of
    // loaded against changed) as new data; the description is returned too.
    // changed receives the stored values.
    TOrderResult SaveChangedSellOrder(const TModelSellOrderEx &loaded, TModelSellOrderEx &changed,
                                      const TOrderSaveOptions &options = {}) const;
    // Deletes an order and its lines, putting every line's quantity back on
    // the stock row the sale took it from (nothing for an order saved without
    // stock), and logs "删除销售单完成,单号" + number. An order both 已出库
    // and 全收 is refused (TOrderError::Completed), so is an order with
    // receipts or a received amount (TOrderError::HasReceipts).
    TOrderResult DeleteSellOrder(const QString &guid, const TOrderSaveOptions &options = {}) const;

    // Whether the current user's new sales orders reduce stock (they do not
    // under data privilege "3001", which administrators hold only when it is
    // ticked for their account).
    static bool SaleReducesStock();

    // ---- receipts

    // Adds amount to the order's PayAmount (PayAmount = PayAmount + amount)
    // and recomputes PayStatus from the stored amounts; joins the caller's
    // transaction (a receipt row written with it). state receives the stored
    // values after the change. False when the order does not exist.
    bool AddReceipt(const QString &orderGuid, double amount, TReceiptState *state = nullptr) const;
    // PayStatus := 全收 when the stored PayAmount reaches NeedPay (both rounded
    // to the cent), 未全收 when it is above 0, else 未收. True when the order exists.
    bool RecomputePayStatus(const QString &orderGuid) const;
    // The receipt columns as stored; false when the order does not exist.
    bool GetReceiptState(const QString &orderGuid, TReceiptState *state) const;
};
