#include "sales/bllsellqry.h"

#include "app/dialect.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/storerules.h"
#include "customers/bllcustomer.h"
#include "finance/bllrecvmm.h"
#include "orders/bllsellorder.h"

#include <QSet>
#include <cmath>

using Store::Where;

namespace {

bool isAdministrator()
{
    return CurrentUserType == 1;
}

// Only the orders he created, for everybody but administrators.
void addOwnOrders(Where &w)
{
    if (!isAdministrator())
        w.add(QStringLiteral("a.AddUserID = ?"), {CurrentUserID});
}

QString term(const QString &text)
{
    return Store::clean(text).trimmed();
}

void addEquals(Where &w, const QString &column, const QString &text)
{
    const QString t = term(text);
    if (!t.isEmpty())
        w.add(column + QStringLiteral(" = ?"), {t});
}

void addContains(Where &w, const SqlDialect &d, const QString &column, const QString &text)
{
    const QString t = term(text);
    if (!t.isEmpty())
        w.add(d.likeExpr(column), {SqlLike::contains(t)});
}

void addDays(Where &w, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return;
    w.add(QStringLiteral("a.CreateTime >= ?"), {qMin(from, to).startOfDay()});
    w.add(QStringLiteral("a.CreateTime < ?"), {qMax(from, to).addDays(1).startOfDay()});
}

// The customer filter: code and contact exact, the others contained.
void addBuyer(Where &w, const SqlDialect &d, TSellQryCriteria::BuyerField field, const QString &text)
{
    switch (field) {
    case TSellQryCriteria::ByCode: addEquals(w, QStringLiteral("a.CompanyCode"), text); break;
    case TSellQryCriteria::ByName: addContains(w, d, QStringLiteral("a.CompanyName"), text); break;
    case TSellQryCriteria::ByAddress: addContains(w, d, QStringLiteral("a.Address"), text); break;
    case TSellQryCriteria::ByLinkman: addEquals(w, QStringLiteral("a.Linkman"), text); break;
    case TSellQryCriteria::ByPhone: addContains(w, d, QStringLiteral("a.Phone"), text); break;
    case TSellQryCriteria::ByFax: addContains(w, d, QStringLiteral("a.Fax"), text); break;
    }
}

QString selectList()
{
    QString prices;
    if (HasDataPrivilege(DataRight::SeeCostPrice))
        prices += QStringLiteral("b.PCostPrice, ");
    // The line amounts are price x quantity: they leave with the price only.
    if (HasDataPrivilege(DataRight::SeeSalePrice))
        prices += QStringLiteral("b.PPrice AS pprice, b.PaymentAmount AS paymentamount, "
                                 "b.PaymentTaxAmount AS paymenttaxamount, ");
    return QStringLiteral("SELECT a.SalesOrderGUID, a.SalesOrderID, a.OrderCode, a.CompanyCode, a.CompanyName, "
                          "a.Linkman, a.Phone, a.Fax, a.Address, a.SalesUserName, a.CreateTime, a.AddUserID, "
                          "a.AddUserName, a.UpdateTime, a.PayAmount AS payamount, a.NeedPay AS needpay, "
                          "b.PModel AS pmodel, b.PProductor AS pproductor, b.PProductDate, b.PPackage, "
                          "b.PQuantity AS pquantity, %1a.SalesStatus, a.PayStatus, a.PayMethod, "
                          "b.SalesOrderDetailGUID, a.recvmoneydate "
                          "FROM SalesOrderDetail b JOIN SalesOrder a ON a.SalesOrderGUID = b.SalesOrderGUID")
        .arg(prices);
}

const QString kListOrder = QStringLiteral(" ORDER BY a.CreateTime, a.SalesOrderID, b.SalesOrderDetailID");

QString payStatusName(int status)
{
    switch (status) {
    case 1: return QStringLiteral("全收");
    case 2: return QStringLiteral("未收");
    case 3: return QStringLiteral("未全收");
    default: return QStringLiteral("全部");
    }
}

qint64 cents(double value)
{
    return Store::cents(value);
}

} // namespace

// ------------------------------------------------------------------ criteria

QString TSellQryCriteria::describe() const
{
    if (!orderCode.trimmed().isEmpty())
        return QStringLiteral("销售单号：") + orderCode.trimmed();
    QString s = QStringLiteral("收款状态：") + payStatusName(payStatus) + QStringLiteral(" 销售员：")
                + (seller.trimmed().isEmpty() ? QStringLiteral("所有") : seller.trimmed())
                + QStringLiteral(" 产品关键字：") + product.trimmed() + QStringLiteral(" 客户关键字：") + buyer.trimmed();
    if (fromDay.isValid() && toDay.isValid())
        s += QStringLiteral(" 日期范围：") + fromDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
             + toDay.toString(QStringLiteral("yyyy-MM-dd"));
    return s;
}

// ------------------------------------------------------------------ list

QString BllSellQry::ListSql(const SqlDialect &d, const TSellQryCriteria &c, QVariantList *params)
{
    Where w;
    w.add(QStringLiteral("b.PQuantity > 0"));
    if (!term(c.orderCode).isEmpty()) {
        w.add(d.likeExpr(QStringLiteral("a.OrderCode")), {SqlLike::prefix(term(c.orderCode))});
    } else {
        if (c.payStatus >= 1 && c.payStatus <= 3)
            w.add(QStringLiteral("a.PayStatus = ?"), {c.payStatus});
        if (c.payMethod >= 1 && c.payMethod <= 4)
            w.add(QStringLiteral("a.PayMethod = ?"), {c.payMethod});
        addEquals(w, QStringLiteral("a.SalesUserName"), c.seller);
        static const char *const products[] = {"b.PModel", "b.PProductor", "b.PPackage", "b.PProductDate"};
        addContains(w, d, QLatin1String(products[qBound(0, int(c.productField), 3)]), c.product);
        addBuyer(w, d, c.buyerField, c.buyer);
        addDays(w, c.fromDay, c.toDay);
    }
    addOwnOrders(w);
    if (params)
        *params = w.params;
    return selectList() + w.clause() + kListOrder;
}

bool BllSellQry::Query(const TSellQryCriteria &criteria, TPoolQuery *q) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !q)
        return false;
    QVariantList params;
    const QString sql = ListSql(p->dialect(), criteria, &params);
    return p->Opendataset(sql, q, params);
}

bool BllSellQry::QueryOrder(const QString &orderGuid, TPoolQuery *q) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !q)
        return false;
    Where w;
    w.add(QStringLiteral("a.SalesOrderGUID = ?"), {term(orderGuid).toUpper()});
    addOwnOrders(w);
    return p->Opendataset(selectList() + w.clause() + kListOrder, q, w.params);
}

// ------------------------------------------------------------------ statement

BllSellQry::StatementError BllSellQry::GetStatement(const TSellQryCriteria &c, TSellStatement *out) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !out)
        return StatementError::Database;
    *out = TSellStatement();
    if (term(c.buyer).isEmpty())
        return StatementError::NoCustomer;
    Where w;
    w.add(QStringLiteral("a.SalesStatus = 1"));
    addBuyer(w, p->dialect(), c.buyerField, c.buyer);
    addDays(w, c.fromDay, c.toDay);
    if (c.payStatus >= 1 && c.payStatus <= 3)
        w.add(QStringLiteral("a.PayStatus = ?"), {c.payStatus});
    addOwnOrders(w);
    TPoolQuery q;
    if (!p->Opendataset(QStringLiteral("SELECT a.OrderCode, a.OrderDate, a.NeedPay, a.PayAmount, a.Remark, "
                                       "a.CompanyCode, a.CompanyName, a.Linkman, a.Phone, a.Fax, a.Address, "
                                       "a.CreateTime FROM SalesOrder a")
                            + w.clause() + QStringLiteral(" ORDER BY a.OrderDate, a.CreateTime, a.SalesOrderID"),
                        &q, w.params))
        return StatementError::Database;
    if (q.recordCount() == 0)
        return StatementError::NoOrders;

    QSet<QString> codes;
    int newest = 0;
    long double need = 0, paid = 0;
    for (int i = 0; i < q.recordCount(); ++i) {
        const Store::Row r(q, i);
        codes.insert(r.text(QStringLiteral("CompanyCode")).toUpper());
        if (r.dateTime(QStringLiteral("CreateTime")) >= Store::Row(q, newest).dateTime(QStringLiteral("CreateTime")))
            newest = i;
        TSellStatementLine l;
        l.OrderDate = r.dateTime(QStringLiteral("OrderDate"));
        l.OrderCode = r.text(QStringLiteral("OrderCode"));
        l.NeedPay = r.amount(QStringLiteral("NeedPay"));
        l.PayAmount = r.amount(QStringLiteral("PayAmount"));
        l.NotPay = Store::amount(l.NeedPay - l.PayAmount);
        l.Remark = r.text(QStringLiteral("Remark"));
        need += l.NeedPay;
        paid += l.PayAmount;
        out->lines << l;
    }
    if (codes.size() > 1) {
        out->lines.clear();
        return StatementError::SeveralCustomers;
    }
    out->sumNeedPay = Store::amount(double(need));
    out->sumPayAmount = Store::amount(double(paid));
    out->sumNotPay = Store::amount(double(need - paid));
    out->fromDay = c.fromDay;
    out->toDay = c.toDay;

    // The customer as his record holds him; the newest order's fields when
    // there is no record (or none this user may read).
    const Store::Row order(q, newest);
    out->CompanyCode = order.text(QStringLiteral("CompanyCode"));
    const TModelcustomer rec = out->CompanyCode.isEmpty()
                                   ? TModelcustomer()
                                   : BllCustomer().GetCustomerByCode(out->CompanyCode, 1);
    if (!rec.CompanyCode.isEmpty() || !rec.CustomerGuid.isEmpty()) {
        out->CompanyName = rec.CompanyName;
        out->Linkman = rec.LinkMan;
        out->Phone = rec.Phone;
        out->Fax = rec.Fax;
        out->Address = rec.Address;
    } else {
        out->CompanyName = order.text(QStringLiteral("CompanyName"));
        out->Linkman = order.text(QStringLiteral("Linkman"));
        out->Phone = order.text(QStringLiteral("Phone"));
        out->Fax = order.text(QStringLiteral("Fax"));
        out->Address = order.text(QStringLiteral("Address"));
    }
    return StatementError::None;
}

QList<TModelSellOrder> BllSellQry::StatementOrders(const TSellStatement &st)
{
    QList<TModelSellOrder> out;
    out.reserve(st.lines.size());
    for (const TSellStatementLine &l : st.lines) {
        TModelSellOrder o;
        o.OrderCode = l.OrderCode;
        o.OrderDate = l.OrderDate;
        o.NeedPay = l.NeedPay;
        o.PayAmount = l.PayAmount;
        o.Remark = l.Remark;
        o.CompanyCode = st.CompanyCode;
        o.CompanyName = st.CompanyName;
        o.Linkman = st.Linkman;
        o.Phone = st.Phone;
        o.Fax = st.Fax;
        o.Address = st.Address;
        out << o;
    }
    return out;
}

// ------------------------------------------------------------------ profit

QStringList BllSellQry::ProfitOptions()
{
    return {QStringLiteral("按销售员统计"), QStringLiteral("按客户统计"), QStringLiteral("按日期统计"),
            QStringLiteral("按产品型号统计")};
}

QString BllSellQry::ProfitSql(const SqlDialect &d, TProfitGrouping grouping, const QDate &fromDay, const QDate &toDay,
                              QVariantList *params)
{
    Where w;
    w.add(QStringLiteral("b.PQuantity > 0"));
    addDays(w, fromDay, toDay);
    QString key, label;
    switch (grouping) {
    case TProfitGrouping::BySalesman:
        key = QStringLiteral("a.SalesUserName");
        label = key;
        w.add(QStringLiteral("COALESCE(a.SalesUserName, '') <> ''"));
        break;
    case TProfitGrouping::ByCustomer:
        key = QStringLiteral("a.CompanyCode");
        label = QStringLiteral("MAX(a.CompanyName)");
        break;
    case TProfitGrouping::ByDay:
        key = d.dayOf(QStringLiteral("a.CreateTime"));
        label = key;
        break;
    case TProfitGrouping::ByModel:
        key = QStringLiteral("b.PModel");
        label = key;
        break;
    }
    addOwnOrders(w);
    if (params)
        *params = w.params;
    return QStringLiteral("SELECT %1 AS GroupKey, %2 AS GroupLabel, "
                          "SUM(COALESCE(b.PQuantity, 0) * (COALESCE(b.PPrice, 0) - COALESCE(b.PCostPrice, 0))) "
                          "AS Profit FROM SalesOrderDetail b JOIN SalesOrder a ON a.SalesOrderGUID = b.SalesOrderGUID")
               .arg(key, label)
           + w.clause() + QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(key);
}

BllSellQry::ProfitError BllSellQry::ProfitGroups(TProfitGrouping grouping, const QDate &fromDay, const QDate &toDay,
                                                 TchartItemList *out) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !out)
        return ProfitError::Database;
    out->clear();
    // Profit with either price gives the other away.
    if (!HasDataPrivilege(DataRight::SeeCostPrice) || !HasDataPrivilege(DataRight::SeeSalePrice))
        return ProfitError::NoCostRight;
    if (!fromDay.isValid() || !toDay.isValid() || fromDay == toDay)
        return ProfitError::NoRange;
    QVariantList params;
    const QString sql = ProfitSql(p->dialect(), grouping, fromDay, toDay, &params);
    TPoolQuery q;
    if (!p->Opendataset(sql, &q, params))
        return ProfitError::Database;
    for (int i = 0; i < q.recordCount(); ++i) {
        const Store::Row r(q, i);
        const QVariant labelValue = r.value(QStringLiteral("GroupLabel"));
        QString label;
        if (labelValue.typeId() == QMetaType::QDate || labelValue.typeId() == QMetaType::QDateTime)
            label = labelValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else
            label = Store::readText(labelValue).trimmed();
        if (label.isEmpty() && grouping == TProfitGrouping::ByCustomer)
            label = r.text(QStringLiteral("GroupKey")).trimmed();
        if (label.isEmpty())
            label = QStringLiteral("（空）");
        *out << TchartItem{label, Store::amount(r.amount(QStringLiteral("Profit")))};
    }
    return ProfitError::None;
}

// ------------------------------------------------------------------ receipts

BllSellQry::ReceiptError BllSellQry::TakeReceipt(const QString &orderGuid, TModelRecvmm &receipt) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return ReceiptError::Database;
    const double value = Store::amount(receipt.RecvMM);
    if (cents(value) <= 0)
        return ReceiptError::NotPositive;
    const BllSellOrder orders;
    ReceiptError error = ReceiptError::Database;
    TModelRecvmm r = receipt;
    const bool ok = Store::inBatch(p, [&] {
        TReceiptState before;
        if (!orders.GetReceiptState(orderGuid, &before)) {
            error = ReceiptError::NotFound;
            return false;
        }
        // The relative change locks the order; what it reads back is what
        // every receipt taken so far has left.
        TReceiptState state;
        if (!orders.AddReceipt(orderGuid, value, &state))
            return false;
        if (cents(state.payAmountBefore) >= cents(state.needPay)) {
            error = ReceiptError::AlreadyPaid;
            return false;
        }
        if (cents(state.payAmount) > cents(state.needPay)) {
            error = ReceiptError::TooMuch;
            return false;
        }
        r.OrderCode = state.orderCode;
        r.TotalAmount = state.needPay;
        r.Recved = state.payAmountBefore;
        r.RecvMM = value;
        return BllRecvmm().AddRecv(r);
    });
    if (!ok)
        return error;
    receipt = r;
    return ReceiptError::None;
}

BllSellQry::ReceiptError BllSellQry::TakeFullReceipts(const QStringList &orderGuids, int *taken) const
{
    TBaseDbMrg *p = Store::pool();
    if (taken)
        *taken = 0;
    if (!p)
        return ReceiptError::Database;
    const BllSellOrder orders;
    int count = 0;
    const bool ok = Store::inBatch(p, [&] {
        QSet<QString> seen;
        for (const QString &guid : orderGuids) {
            const QString key = term(guid).toUpper();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            TReceiptState state;
            if (!orders.GetReceiptState(key, &state))
                continue;   // deleted meanwhile: nothing to receive
            // A change of nothing locks the order and reads it as stored.
            if (!orders.AddReceipt(key, 0, &state))
                return false;
            const double outstanding = Store::amount(state.needPay - state.payAmount);
            if (cents(outstanding) <= 0)
                continue;
            if (!orders.AddReceipt(key, outstanding, &state))
                return false;
            TModelRecvmm r;
            r.Customer = Store::readText(p->GetSomeThing(QStringLiteral("SalesOrder"), QStringLiteral("CompanyName"),
                                                         QStringLiteral("SalesOrderGUID"), key));
            r.OrderCode = state.orderCode;
            r.TotalAmount = state.needPay;
            r.Recved = state.payAmountBefore;
            r.RecvMM = outstanding;
            r.remark = QStringLiteral("批量收款");
            if (!BllRecvmm().AddRecv(r))
                return false;
            ++count;
        }
        return true;
    });
    if (!ok)
        return ReceiptError::Database;
    if (taken)
        *taken = count;
    return ReceiptError::None;
}
