#pragma once
// Saving the orders of a batch paste: every order through the order store's
// unit of work (its own number, its lines, its stock movements when asked,
// its log entry), all of them in one transaction, so that either every
// pasted order is stored or none is.
#include "model/modelinstockorder.h"
#include "model/modelsellorder.h"
#include "orders/ordertypes.h"

#include <QList>
#include <functional>

struct TPasteSaveResult {
    bool ok = false;
    int stored = 0;             // orders stored (all of them, or 0)
    bool cancelled = false;     // the progress said stop: nothing stored
    TOrderError error = TOrderError::None;
    QString orderCode;          // the number of the order that failed
    // The message for the user when it failed ("入库单号...已经存在，...").
    QString message() const;
};

class BllOrderPaste
{
public:
    // Called after each order with the number saved so far; false stops
    // the paste (and rolls back what was saved).
    using Progress = std::function<bool(int done, int total)>;

    // Purchase orders with their own numbers; moveStock adds the lines to
    // stock (else the orders are marked as saved without stock). The stored
    // values are written back into orders.
    TPasteSaveResult SaveInStockOrders(QList<TModelInstockEx> &orders, bool moveStock,
                                       const Progress &progress = {}) const;
    // Sales orders with their own numbers; moveStock takes the lines from stock.
    // An order's received amount (PayAmount) is stored as its receipt
    // (recvmm, remark "批量添加销售单") in the same transaction.
    TPasteSaveResult SaveSellOrders(QList<TModelSellOrderEx> &orders, bool moveStock,
                                    const Progress &progress = {}) const;
};
