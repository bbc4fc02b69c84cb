#pragma once
// The receipts store (table recvmm). A receipt is written by the sales desk
// together with the relative update of its order's received amount: Receive
// (or AddRecv inside the caller's transaction) makes both one unit.
//
// The amounts are stored as text (the form every workstation reads); the
// list reads them back as numbers through the dialect, so amounts of any
// size compare, sort and sum as numbers.
#include "model/modelrecvmm.h"
#include "model/modelsellorder.h"
#include "orders/ordertypes.h"

#include <QDate>
#include <QString>
#include <functional>

class SqlDialect;
class TPoolQuery;

// What the receipt list selects; blank texts and invalid days select all.
struct TRecvCriteria {
    QString orderCode;      // order number contains
    QString customer;       // customer name contains
    QDate fromDay;          // CreateTime from the start of fromDay ...
    QDate toDay;            // ... to the end of toDay
    QString userName;       // exactly this operator
    QString payMethod;      // exactly this method text
    QString payCurrency;    // exactly this currency text
};

class BllRecvmm
{
public:
    // Inserts the receipt inside the running transaction of the pool (or in
    // its own). A receipt without a user is written for the logged-in user;
    // without a time at the database's now. On success value.ID is set.
    // False (nothing written) when an amount is not finite or too large for
    // its column, or the insert failed.
    bool AddRecv(TModelRecvmm &value) const;
    // AddRecv and then withOrder (the order's relative received-amount
    // update) as one transaction: both or neither.
    bool Receive(TModelRecvmm &value, const std::function<bool()> &withOrder) const;

    // Saves a new sales order (BllSellOrder::SaveNewSellOrder) whose
    // PayAmount is what was received with it: the order is stored with
    // nothing received and that amount becomes its first receipt (the
    // order's customer, number, receivable, method and currency, remark),
    // all in one transaction (joining a running one). The received amount
    // of an order changes only through its receipts.
    TOrderResult SaveNewSellOrder(TModelSellOrderEx &order, const TOrderSaveOptions &options,
                                  const QString &remark) const;

    // The receipt list into q: ID, Customer, OrderCode, TotalAmount, Recved,
    // RecvMM (the three as numbers), Userid, Username, remark, CreateTime,
    // PayMethod, paycurrency of the receipts with a user, by time.
    bool QryRecv(const TRecvCriteria &criteria, TPoolQuery *q) const;
    // The statement and values QryRecv runs (for measurements).
    static QString ListSql(const SqlDialect &d, const TRecvCriteria &criteria, QVariantList *params);

    // The lines of a sales order for the receipt's detail panel: CreateTime,
    // PModel, PProductor, PPackage, PProductDate, PQuantity, SalesUserName,
    // AddUserName, and PPrice and PaymentTaxAmount only for holders of "1005".
    // A user who is not an administrator sees the lines of his own orders only.
    bool GetOrderLines(const QString &orderCode, TPoolQuery *q) const;

    // The stored text of an amount: at most four decimals, no trailing zeros.
    static QString AmountText(double value);
};
