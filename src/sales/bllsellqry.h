#pragma once
// What the sales desk ("销售单查询") reads and writes: the order lines found
// by its filters, the customer statement, the profit groups of its
// statistics, and the receipts taken from it.
//
// Every filter is a bound value: texts typed by the user are matched
// literally ("%" and "_" are no wildcards), case-insensitively. A user who
// is not an administrator reaches only the orders he created, in the list,
// the statement and the statistics alike. Prices leave the database only for
// those who may see them: the cost price (PCostPrice) with data privilege
// "1001", the sale price (PPrice) with "1005".
#include "model/modelchartitem.h"
#include "model/modelrecvmm.h"
#include "model/modelsellorder.h"
#include "model/modelsellstatement.h"

#include <QDate>
#include <QString>
#include <QStringList>

class SqlDialect;
class TPoolQuery;

struct TSellQryCriteria {
    enum ProductField { ByModel, ByProductor, ByPackage, ByProductDate };
    enum BuyerField { ByCode, ByName, ByAddress, ByLinkman, ByPhone, ByFax };

    // An order number selects the orders whose number begins with it; the
    // other filters are then ignored.
    QString orderCode;
    int payStatus = 0;          // 0 all, else 1 全收, 2 未收, 3 未全收
    int payMethod = 0;          // 0 all, else 1 现金, 2 银行转帐, 3 支票, 4 其他
    QString seller;             // exactly this salesman; blank: every salesman
    ProductField productField = ByModel;
    QString product;            // the product field contains it
    BuyerField buyerField = ByCode;
    QString buyer;              // code and contact exact; name, address, phone, fax contained
    // Orders created from the start of fromDay to the end of toDay; no range
    // when either is invalid.
    QDate fromDay;
    QDate toDay;

    // What the operation log records of a query ("销售单号：..." or
    // "收款状态：... 销售员：... 产品关键字：... 客户关键字：..." and the range).
    QString describe() const;
};

// The four groupings of the profit statistics, in the order they are offered.
enum class TProfitGrouping { BySalesman, ByCustomer, ByDay, ByModel };

class BllSellQry
{
public:
    // ---- the list

    // One row per order line with quantity above 0: SalesOrderGUID,
    // SalesOrderID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Fax,
    // Address, SalesUserName, CreateTime, AddUserID, AddUserName, UpdateTime,
    // payamount, needpay, pmodel, pproductor, PProductDate, PPackage,
    // pquantity, [PCostPrice with "1001"], [pprice, paymentamount and
    // paymenttaxamount with "1005"], SalesStatus, PayStatus, PayMethod (the
    // codes), SalesOrderDetailGUID, recvmoneydate; by creation time, order
    // and line. False when it failed.
    bool Query(const TSellQryCriteria &criteria, TPoolQuery *q) const;
    // The lines of one order (every quantity), same columns.
    bool QueryOrder(const QString &orderGuid, TPoolQuery *q) const;
    // The statement and values Query runs (for measurements).
    static QString ListSql(const SqlDialect &d, const TSellQryCriteria &criteria, QVariantList *params);

    // ---- the statement

    enum class StatementError { None, NoCustomer, SeveralCustomers, NoOrders, Database };
    // The shipped orders (已出库) that the customer filter of criteria selects
    // (any of its kinds), in the date range and of the receipt status of
    // criteria; the other filters do not apply. They must all belong to one
    // customer (SeveralCustomers otherwise).
    StatementError GetStatement(const TSellQryCriteria &criteria, TSellStatement *out) const;
    // The statement's orders as the statement print takes them: each with
    // its number, date, receivable, received and remark, and the customer of
    // the statement (from his record) on every one.
    static QList<TModelSellOrder> StatementOrders(const TSellStatement &statement);

    // ---- profit statistics

    enum class ProfitError { None, NoCostRight, NoRange, Database };
    // Profit, quantity x (price - cost), of the lines with quantity above 0
    // of the orders created in the range, summed per group in the database:
    // by salesman (lines without a salesman are left out), by customer code
    // (labelled with the customer's name), by day (yyyy-MM-dd), by part
    // number; groups in the order of their key. A blank key is labelled
    // "（空）". Needs data privileges "1001" and "1005" (NoCostRight
    // otherwise).
    ProfitError ProfitGroups(TProfitGrouping grouping, const QDate &fromDay, const QDate &toDay,
                             TchartItemList *out) const;
    // The statement ProfitGroups runs (for measurements).
    static QString ProfitSql(const SqlDialect &d, TProfitGrouping grouping, const QDate &fromDay, const QDate &toDay,
                             QVariantList *params);
    // "按销售员统计", "按客户统计", "按日期统计", "按产品型号统计".
    static QStringList ProfitOptions();

    // ---- receipts

    enum class ReceiptError { None, NotPositive, NotFound, AlreadyPaid, TooMuch, Database };
    // Takes receipt.RecvMM for the order: its received amount rises by that
    // much (a relative change, so receipts taken at the same time by other
    // workstations are kept), its status follows from the stored amounts
    // rounded to the cent, and the receipt row records the receivable and
    // the amount received before it as stored. All or nothing; a receipt
    // that would take the order above its receivable is refused (TooMuch).
    // receipt receives what was written.
    ReceiptError TakeReceipt(const QString &orderGuid, TModelRecvmm &receipt) const;
    // Takes what is still outstanding on each order (each GUID once, whatever
    // the order or repetition of the list) with the remark "批量收款", in
    // one transaction; orders already fully received are passed over. taken
    // receives the number of receipts written.
    ReceiptError TakeFullReceipts(const QStringList &orderGuids, int *taken) const;
};
