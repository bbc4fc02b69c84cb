#pragma once
// The sales return store (table SalesReturn, one row per returned line).
//
// Rows are written as the other stores write them: texts sanitised and cut
// to their columns ('' for blank), numbers rounded to four decimals, blank
// order GUIDs stored as NULL (free returns).
//
// ReturnFromOrder is the unit of work of a return against a stored sales
// order: in one transaction it writes the return rows, lowers the returned
// lines (quantity, amount, amount with tax), sets the order's receivable to
// what the remaining lines, freight and other charges come to (as a saved
// order computes it), recomputes the receipt status from the stored
// amounts, puts the returned pieces back on the stock row the sale took them
// from (the replacement part, PModelReplace, when the line has one) and logs
// the return; any failure leaves everything as it was.
#include "model/modelsellreturn.h"

#include <QDate>
#include <QList>
#include <QString>

class TPoolQuery;

// What Getlist selects; every criterion that is set must hold.
struct TSellReturnCriteria {
    QString guid;               // SalesReturnGUID
    QString orderCode;          // exact order number
    QString orderGuid;          // returns made from this order
    QString detailGuid;         // returns made from this order line
    bool positiveOnly = false;  // PQuantity > 0
};

// The filters of the return list ("退货记录查询管理").
struct TReturnQryCriteria {
    enum ProductField { ByModel, ByProductor, ByPackage, ByProductDate };
    enum CustomerField { ByCode, ByName };

    // An order number selects that order's returns only; the other filters
    // are ignored.
    QString orderCode;
    ProductField productField = ByModel;
    QString product;            // exact value of the field; blank: any
    CustomerField customerField = ByCode;
    QString customer;           // code exact, name contained; blank: any
    QString seller;             // the order's salesman; blank: every one
    // Returns made from the start of fromDay to the end of toDay; no range
    // when either is invalid.
    QDate fromDay;
    QDate toDay;

    // What the operation log records of a query.
    QString describe() const;
};

// One line of a return against an order.
struct TReturnLine {
    QString detailGuid;         // SalesOrderDetailGUID
    double quantity = 0;        // pieces coming back (> 0)
};

enum class TReturnError {
    None,
    NoLines,        // nothing to return
    NotFound,       // no stored order with that GUID
    NotYours,       // not an administrator and not the order's creator
    LineGone,       // a line is no longer part of the order
    TooMuch,        // more than the line still holds (failedLine, limit)
    BadQuantity,    // a quantity that is not above 0
    Database,       // a statement failed (the pool showed its error box)
};

struct TReturnResult {
    bool ok = false;
    TReturnError error = TReturnError::None;
    int failedLine = -1;        // index into the lines given
    double limit = 0;           // TooMuch: what the line still holds
    QString orderCode;
    // The order's receipt columns as stored after the return.
    double needPay = 0;
    double payAmount = 0;
    int payStatus = 0;
    explicit operator bool() const { return ok; }
};

class BLLsaleReturn
{
public:
    // Inserts the row (a blank GUID gets a new one, an invalid CreateTime
    // becomes now); the stored values are written back. True when inserted.
    bool Add(TModelSellReturn &value) const;
    // Every row in one transaction: true when all were inserted, else none is.
    bool Add(TModelSellReturnList &values) const;
    // The rows the criteria select, by creation time.
    TModelSellReturnList Getlist(const TSellReturnCriteria &criteria = {}) const;
    // The row with the GUID; a blank record when there is none.
    TModelSellReturn Get(const QString &gid) const;
    // Deletes the row. True when a row was deleted.
    bool Del(const TModelSellReturn &value) const;
    bool Del(const QString &Guid) const;
    // Deletes the rows in one transaction, each logged as "删除退货记录"
    // ("退货日期：" + time + " 销售单号：" + number). Orders and stock stay as
    // they are. True when every row was deleted, else nothing changes.
    bool DelReturns(const TModelSellReturnList &rows) const;

    // The return list into the caller's query, one row per return row:
    // SalesReturnGUID, SalesReturnID, CreateTime, PModel, PProductor,
    // PPackage, PProductDate, PQuantity, Punit, Pprice, Amount, TaxAmount
    // (these three with data privilege "1005", else NULL), AddUserID,
    // AddUserName, Remark, OrderCode, SalesOrderGUID, SalesOrderDetailGUID,
    // CompanyCode, CompanyName and the order's salesman SalesUserName (by
    // order number); rows with a quantity above 0, by creation time. A user
    // who is not an administrator gets the returns of the orders he created
    // and those he made. False when it failed.
    bool Query(const TReturnQryCriteria &criteria, TPoolQuery *q) const;

    // Whether the current user may return goods against an order made by
    // addUserId: administrators against every order, others against the
    // orders they created (as the sales desk lists them).
    static bool MayReturn(int addUserId);

    // The return against a stored order (see above). reason goes into every
    // row's Remark. Quantities are compared with the lines as stored now: a
    // line can give back only what it still holds.
    TReturnResult ReturnFromOrder(const QString &orderGuid, const QList<TReturnLine> &lines,
                                  const QString &reason) const;
};
