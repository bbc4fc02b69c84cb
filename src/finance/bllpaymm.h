#pragma once
// The payments store (table paymm): payments to suppliers and other parties,
// entered row by row in the payment window and listed by the payment list.
#include "model/modelpaymm.h"

#include <QDate>
#include <QHash>
#include <QString>

class TPoolQuery;

// What the payment list selects; blank texts and invalid days select all.
struct TPayCriteria {
    QString product;        // Pmodel contains
    QString provider;       // paid party contains
    QDate fromDay;          // CreateTime from the start of fromDay ...
    QDate toDay;            // ... to the end of toDay
    QString userName;       // exactly this operator
    QString payMethod;
    QString payCurrency;
};

class BllPaymm
{
public:
    // Inserts every row in one transaction (joining a running one): all or
    // none. Each row is written for the logged-in user at the database's now
    // (or its own CreateTime); amounts to four decimals, exactly as given (an
    // amount without quantity and price stays). On success each row's ID is
    // set. A row with an OrderCode pays that purchase order: its paid
    // amount and status change in the same transaction
    // (BllInStockOrder::AddPayment). False for an empty list, an amount that
    // is not finite, a failed insert, or a purchase order that does not
    // exist.
    // loadedOrders: the purchase orders the rows were made from, by number,
    // with their fingerprint as the window loaded them
    // (BllInStockOrder::Fingerprint): when one is gone or changed since,
    // nothing is written and *changed (when given) is set.
    bool AddPays(TModelPaymmList &rows, const QHash<QString, QString> &loadedOrders = {},
                 bool *changed = nullptr) const;
    // Deletes the row and takes its amount off its purchase order's paid
    // amount (when the order still exists), in one transaction; false when
    // a statement failed or no row had the id.
    bool DelPay(int id) const;

    // The payment list into q: ID, Pmodel, Pquantity, Pprice, Provider,
    // OrderCode, TotalAmount, Userid, Username, remark, CreateTime,
    // PayMethod, paycurrency of the payments with a user, by time; Pprice
    // (a cost price) with data privilege "1001", else NULL.
    bool QryPay(const TPayCriteria &criteria, TPoolQuery *q) const;

    // The lines of a purchase order for the payment's detail panel:
    // InStockDate, PModel, PProductor, PPackage, PProductDate, PQuantity,
    // BuyerUserName, AddUserName, and PCostPrice and PayAmount only for
    // holders of "1001", PPrice only for holders of "1002".
    bool GetInstockLines(const QString &orderCode, TPoolQuery *q) const;
};
