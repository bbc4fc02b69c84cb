#include "finance/bllrecvmm.h"

#include "app/store.h"
#include "app/storerules.h"
#include "orders/bllsellorder.h"
#include "finance/financesql.h"

#include <cmath>

using namespace Store;

namespace {
const QString kTable = QStringLiteral("recvmm");
// The amount columns are 20 characters wide.
constexpr int kAmountWidth = 20;
}

QString BllRecvmm::AmountText(double value)
{
    QString s = QString::number(amount(value), 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool BllRecvmm::AddRecv(TModelRecvmm &value) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    QStringList amounts;
    for (double v : {value.TotalAmount, value.Recved, value.RecvMM}) {
        if (!std::isfinite(v))
            return false;
        amounts << AmountText(v);
        if (amounts.last().size() > kAmountWidth)
            return false;
    }
    if (value.Userid <= 0) {
        value.Userid = CurrentUserID;
        value.Username = CurrentUserName;
    }
    QVariantList params{column(kTable, QStringLiteral("Customer"), value.Customer),
                        column(kTable, QStringLiteral("OrderCode"), value.OrderCode),
                        amounts.at(0),
                        amounts.at(1),
                        amounts.at(2),
                        value.Userid,
                        column(kTable, QStringLiteral("Username"), value.Username),
                        columnMemo(kTable, QStringLiteral("remark"), value.remark),
                        column(kTable, QStringLiteral("PayMethod"), value.PayMethod),
                        column(kTable, QStringLiteral("paycurrency"), value.paycurrency)};
    const QString time = FinanceSql::timeValue(value.CreateTime, p->dialect(), params);
    return inBatch(p, [&] {
        if (p->ExecAnSql(QStringLiteral("INSERT INTO recvmm (Customer, OrderCode, TotalAmount, Recved, RecvMM, "
                                        "Userid, Username, remark, PayMethod, paycurrency, CreateTime) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                             .arg(time),
                         params)
            != 1)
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
