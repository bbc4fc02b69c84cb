#include "finance/bllrecvmm.h"

#include "app/dialect.h"
#include "app/record.h"
#include "app/store.h"
#include "app/storerules.h"
#include "orders/bllsellorder.h"
#include "finance/financesql.h"

#include <cmath>

using namespace Store;

namespace {
const QString kTable = QStringLiteral("recvmm");

// The three amounts are text columns: they are written as amountText().
const Record<TModelRecvmm> &receiptRecord()
{
    using R = TModelRecvmm;
    static const Record<R> r(kTable, {{"ID", &R::ID},
                                      {"Customer", &R::Customer},
                                      {"OrderCode", &R::OrderCode},
                                      {"TotalAmount", &R::TotalAmount},
                                      {"Recved", &R::Recved},
                                      {"RecvMM", &R::RecvMM},
                                      {"Userid", &R::Userid},
                                      {"Username", &R::Username},
                                      {"remark", &R::remark, Form::Memo},
                                      {"CreateTime", &R::CreateTime},
                                      {"PayMethod", &R::PayMethod},
                                      {"paycurrency", &R::paycurrency}});
    return r;
}
}

QString BllRecvmm::AmountText(double value)
{
    return amountText(value);
}

bool BllRecvmm::AddRecv(TModelRecvmm &value) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    // An amount too long for its column is refused, never cut.
    const int width = columnLength(kTable, QStringLiteral("TotalAmount"));
    for (double v : {value.TotalAmount, value.Recved, value.RecvMM})
        if (!std::isfinite(v) || amountText(v).size() > width)
            return false;
    if (value.Userid <= 0) {
        value.Userid = CurrentUserID;
        value.Username = CurrentUserName;
    }
    // Without a time of its own the receipt gets the database's current time.
    const Statement s =
        receiptRecord().insert(value, {}, nowIfInvalid(QStringLiteral("CreateTime"), value.CreateTime, p->dialect()));
    return inBatch(p, [&] {
        if (p->ExecAnSql(s.sql, s.params) != 1)
            return false;
        value.ID = int(p->LastInsertId(kTable, QStringLiteral("ID")));
        return value.ID > 0;
    });
}

bool BllRecvmm::Receive(TModelRecvmm &value, const std::function<bool()> &withOrder) const
{
    return inBatch(pool(), [&] { return AddRecv(value) && (!withOrder || withOrder()); });
}

TOrderResult BllRecvmm::SaveNewSellOrder(TModelSellOrderEx &order, const TOrderSaveOptions &options,
                                         const QString &remark) const
{
    const BllSellOrder orders;
    const double received = Store::amount(order.PayAmount);
    TModelSellOrderEx o = order;
    o.PayAmount = 0;
    TOrderResult result;
    const bool ok = inBatch(pool(), [&] {
        result = orders.SaveNewSellOrder(o, options);
        if (!result.ok)
            return false;
        if (Store::cents(received) <= 0)
            return true;
        TModelRecvmm r;
        r.Customer = o.CompanyName;
        r.OrderCode = o.OrderCode;
        r.TotalAmount = o.NeedPay;
        r.Recved = 0;
        r.RecvMM = received;
        r.remark = remark;
        r.PayMethod = OrderCodes::payMethodText(o.PayMethod);
        r.paycurrency = OrderCodes::currencyText(o.PayCurrency);
        TReceiptState state;
        if (!Receive(r, [&] { return orders.AddReceipt(o.SalesOrderGUID, received, &state); }))
            return false;
        o.PayAmount = state.payAmount;
        o.PayStatus = state.payStatus;
        return true;
    });
    if (!ok) {
        result.ok = false;
        if (result.error == TOrderError::None)
            result.error = TOrderError::Database;
        return result;
    }
    order = o;
    return result;
}

QString BllRecvmm::ListSql(const SqlDialect &d, const TRecvCriteria &c, QVariantList *params)
{
    Where w;
    w.add(QStringLiteral("Userid > 0"));
    FinanceSql::addContains(w, d, QStringLiteral("OrderCode"), c.orderCode);
    FinanceSql::addContains(w, d, QStringLiteral("Customer"), c.customer);
    FinanceSql::addDays(w, QStringLiteral("CreateTime"), c.fromDay, c.toDay);
    FinanceSql::addEquals(w, QStringLiteral("Username"), c.userName);
    FinanceSql::addEquals(w, QStringLiteral("PayMethod"), c.payMethod);
    FinanceSql::addEquals(w, QStringLiteral("paycurrency"), c.payCurrency);
    if (params)
        *params = w.params;
    return QStringLiteral("SELECT ID, Customer, OrderCode, %1 AS TotalAmount, %2 AS Recved, %3 AS RecvMM, Userid, "
                          "Username, remark, CreateTime, PayMethod, paycurrency FROM recvmm")
               .arg(d.moneyFromText(QStringLiteral("TotalAmount")), d.moneyFromText(QStringLiteral("Recved")),
                    d.moneyFromText(QStringLiteral("RecvMM")))
           + w.clause() + QStringLiteral(" ORDER BY CreateTime, ID");
}

bool BllRecvmm::QryRecv(const TRecvCriteria &criteria, TPoolQuery *q) const
{
    TBaseDbMrg *p = pool();
    if (!p || !q)
        return false;
    QVariantList params;
    const QString sql = ListSql(p->dialect(), criteria, &params);
    return p->Opendataset(sql, q, params);
}

bool BllRecvmm::GetOrderLines(const QString &orderCode, TPoolQuery *q) const
{
    TBaseDbMrg *p = pool();
    if (!p || !q)
        return false;
    const bool prices = HasDataPrivilege(DataRight::SeeSalePrice);
    Where w;
    w.add(QStringLiteral("a.OrderCode = ?"), {text(orderCode)});
    if (CurrentUserType != 1)
        w.add(QStringLiteral("a.AddUserID = ?"), {CurrentUserID});
    const QString sql =
        QStringLiteral("SELECT a.CreateTime, b.PModel, b.PProductor, b.PPackage, b.PProductDate, b.PQuantity, %1"
                       "a.SalesUserName, a.AddUserName FROM SalesOrder a LEFT JOIN SalesOrderDetail b "
                       "ON a.SalesOrderGUID = b.SalesOrderGUID")
            .arg(prices ? QStringLiteral("b.PPrice, b.PaymentTaxAmount, ") : QString())
        + w.clause() + QStringLiteral(" ORDER BY b.SalesOrderDetailID");
    return p->Opendataset(sql, q, w.params);
}
