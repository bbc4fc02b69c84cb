#include "bllsellorder.h"

#include "accounts/blloperatelog.h"
#include "app/globals.h"
#include "orders/ordernumber.h"
#include "orders/orderstock.h"
#include "orders/ordertotals.h"
#include "orders/orderunit_p.h"

using namespace OrderUnit;
using Store::amount;

namespace {

const QString kHeader = QStringLiteral("SalesOrder");
const QString kLines = QStringLiteral("SalesOrderDetail");
const QString kKey = QStringLiteral("SalesOrderGUID");
const QString kLineKey = QStringLiteral("SalesOrderDetailGUID");

QString col(const char *column, const QString &value)
{
    return Store::text(value, lengthOf(kHeader, column));
}

QString lineCol(const char *column, const QString &value)
{
    return Store::text(value, lengthOf(kLines, column));
}

// The header as it is stored.
TModelSellOrder normalised(const TModelSellOrder &v)
{
    TModelSellOrder r = v;
    r.SalesOrderGUID = guidKey(v.SalesOrderGUID);
    r.OrderCode = col("OrderCode", v.OrderCode);
    r.CompanyCode = col("CompanyCode", v.CompanyCode);
    r.CompanyName = col("CompanyName", v.CompanyName);
    r.Linkman = col("Linkman", v.Linkman);
    r.Phone = col("Phone", v.Phone);
    r.Fax = col("Fax", v.Fax);
    r.Address = col("Address", v.Address);
    r.ReleaseMethod = col("ReleaseMethod", v.ReleaseMethod);
    r.SalesUserName = col("SalesUserName", v.SalesUserName);
    r.SalePart = col("SalePart", v.SalePart);
    r.DepositAmount = amount(v.DepositAmount);
    r.PayAmount = amount(v.PayAmount);
    r.NeedPay = amount(v.NeedPay);
    r.TaxRate = amount(v.TaxRate);
    r.Deliveryman = col("Deliveryman", v.Deliveryman);
    r.CarriageAmount = amount(v.CarriageAmount);
    r.OthersAmount = amount(v.OthersAmount);
    r.ReceMoneyman = col("ReceMoneyman", v.ReceMoneyman);
    r.Remark = Store::memo(v.Remark, lengthOf(kHeader, "Remark"));
    r.AddUserName = col("AddUserName", v.AddUserName);
    r.WithoutStock = v.WithoutStock ? 1 : 0;
    return r;
}

TModelSellOrderDetail normalised(const TModelSellOrderDetail &v)
{
    TModelSellOrderDetail r = v;
    r.SalesOrderDetailGUID = guidKey(v.SalesOrderDetailGUID);
    r.PModel = lineCol("PModel", v.PModel);
    r.PModelReplace = lineCol("PModelReplace", v.PModelReplace);
    r.PProductor = lineCol("PProductor", v.PProductor);
    r.PProductDate = lineCol("PProductDate", v.PProductDate);
    r.PPackage = lineCol("PPackage", v.PPackage);
    r.Punit = lineCol("Punit", v.Punit);
    r.PQuantity = amount(v.PQuantity);
    r.PCostPrice = amount(v.PCostPrice);
    r.PPrice = amount(v.PPrice);
    r.StoreLocation = lineCol("StoreLocation", v.StoreLocation);
    r.CompanyCode = lineCol("CompanyCode", v.CompanyCode);
    r.PaymentAmount = amount(v.PaymentAmount);
    r.PaymentTaxAmount = amount(v.PaymentTaxAmount);
    r.PRemark = lineCol("PRemark", v.PRemark);
    r.SalesOrderGUID = guidKey(v.SalesOrderGUID);
    return r;
}

QVariant dateValue(const QDate &d)
{
    return QVariant(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime());
}

// Every column but the identity, in the table's order (values as stored).
Columns headerColumns(const TModelSellOrder &o)
{
    return {{kKey, o.SalesOrderGUID},
            {QStringLiteral("OrderCode"), o.OrderCode},
            {QStringLiteral("CompanyCode"), o.CompanyCode},
            {QStringLiteral("CompanyName"), o.CompanyName},
            {QStringLiteral("Linkman"), o.Linkman},
            {QStringLiteral("Phone"), o.Phone},
            {QStringLiteral("Fax"), o.Fax},
            {QStringLiteral("Address"), o.Address},
            {QStringLiteral("OrderDate"), o.OrderDate},
            {QStringLiteral("SalesStatus"), o.SalesStatus},
            {QStringLiteral("SalesDate"), o.SalesDate},
            {QStringLiteral("ReleaseMethod"), o.ReleaseMethod},
            {QStringLiteral("SalesUserID"), o.SalesUserID},
            {QStringLiteral("SalesUserName"), o.SalesUserName},
            {QStringLiteral("SalePart"), o.SalePart},
            {QStringLiteral("Deliverdate"), o.Deliverdate},
            {QStringLiteral("DepositAmount"), o.DepositAmount},
            {QStringLiteral("PayStatus"), o.PayStatus},
            {QStringLiteral("PayCurrency"), o.PayCurrency},
            {QStringLiteral("PayMethod"), o.PayMethod},
            {QStringLiteral("PayAmount"), o.PayAmount},
            {QStringLiteral("NeedPay"), o.NeedPay},
            {QStringLiteral("TaxRate"), o.TaxRate},
            {QStringLiteral("Deliveryman"), o.Deliveryman},
            {QStringLiteral("CarriageAmount"), o.CarriageAmount},
            {QStringLiteral("OthersAmount"), o.OthersAmount},
            {QStringLiteral("ReceMoneyman"), o.ReceMoneyman},
            {QStringLiteral("Remark"), o.Remark},
            {QStringLiteral("DataFrom"), o.DataFrom},
            {QStringLiteral("CreateTime"), o.CreateTime},
            {QStringLiteral("AddUserID"), o.AddUserID},
            {QStringLiteral("AddUserName"), o.AddUserName},
            {QStringLiteral("UpdateUserID"), o.UpdateUserID},
            {QStringLiteral("UpdateTime"), o.UpdateTime},
            {QStringLiteral("recvmoneydate"), dateValue(o.recvmoneydate)},
            {QStringLiteral("WithoutStock"), o.WithoutStock}};
}

Columns lineColumns(const TModelSellOrderDetail &d)
{
    return {{kLineKey, d.SalesOrderDetailGUID},
            {QStringLiteral("PModel"), d.PModel},
            {QStringLiteral("PModelReplace"), d.PModelReplace},
            {QStringLiteral("PProductor"), d.PProductor},
            {QStringLiteral("PProductDate"), d.PProductDate},
            {QStringLiteral("PPackage"), d.PPackage},
            {QStringLiteral("Punit"), d.Punit},
            {QStringLiteral("PQuantity"), d.PQuantity},
            {QStringLiteral("PCostPrice"), d.PCostPrice},
            {QStringLiteral("PPrice"), d.PPrice},
            {QStringLiteral("StoreLocation"), d.StoreLocation},
            {QStringLiteral("CompanyCode"), d.CompanyCode},
            {QStringLiteral("PaymentAmount"), d.PaymentAmount},
            {QStringLiteral("PaymentTaxAmount"), d.PaymentTaxAmount},
            {QStringLiteral("PRemark"), d.PRemark},
            {kKey, d.SalesOrderGUID}};
}

// Columns a header rewrite never touches: the key, what only receipts change
// and the mark of an order saved without stock.
bool keptOnUpdate(const QString &column)
{
    return column == kKey || column == QLatin1String("PayAmount") || column == QLatin1String("PayStatus")
           || column == QLatin1String("WithoutStock");
}

const char *const kHeaderSelect =
    "SELECT SalesOrderID, SalesOrderGUID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Fax, Address, "
    "OrderDate, SalesStatus, SalesDate, ReleaseMethod, SalesUserID, SalesUserName, SalePart, Deliverdate, "
    "DepositAmount, PayStatus, PayCurrency, PayMethod, PayAmount, NeedPay, TaxRate, Deliveryman, CarriageAmount, "
    "OthersAmount, ReceMoneyman, Remark, DataFrom, CreateTime, AddUserID, AddUserName, UpdateUserID, UpdateTime, "
    "recvmoneydate, WithoutStock FROM SalesOrder";

const char *const kLineSelect =
    "SELECT SalesOrderDetailID, SalesOrderDetailGUID, PModel, PModelReplace, PProductor, PProductDate, PPackage, "
    "Punit, PQuantity, PCostPrice, PPrice, StoreLocation, CompanyCode, PaymentAmount, PaymentTaxAmount, PRemark, "
    "SalesOrderGUID, StockICGuid FROM SalesOrderDetail";

TModelSellOrder headerOf(const TPoolQuery &q, int row)
{
    const Store::Row r(q, row);
    TModelSellOrder o;
    o.SalesOrderID = r.integer(QStringLiteral("SalesOrderID"));
    o.SalesOrderGUID = r.text(QStringLiteral("SalesOrderGUID"));
    o.OrderCode = r.text(QStringLiteral("OrderCode"));
    o.CompanyCode = r.text(QStringLiteral("CompanyCode"));
    o.CompanyName = r.text(QStringLiteral("CompanyName"));
    o.Linkman = r.text(QStringLiteral("Linkman"));
    o.Phone = r.text(QStringLiteral("Phone"));
    o.Fax = r.text(QStringLiteral("Fax"));
    o.Address = r.text(QStringLiteral("Address"));
    o.OrderDate = r.dateTime(QStringLiteral("OrderDate"));
    o.SalesStatus = r.integer(QStringLiteral("SalesStatus"));
    o.SalesDate = r.dateTime(QStringLiteral("SalesDate"));
    o.ReleaseMethod = r.text(QStringLiteral("ReleaseMethod"));
    o.SalesUserID = r.integer(QStringLiteral("SalesUserID"));
    o.SalesUserName = r.text(QStringLiteral("SalesUserName"));
    o.SalePart = r.text(QStringLiteral("SalePart"));
    o.Deliverdate = r.dateTime(QStringLiteral("Deliverdate"));
    o.DepositAmount = r.amount(QStringLiteral("DepositAmount"));
    o.PayStatus = r.integer(QStringLiteral("PayStatus"));
    o.PayCurrency = r.integer(QStringLiteral("PayCurrency"));
    o.PayMethod = r.integer(QStringLiteral("PayMethod"));
    o.PayAmount = r.amount(QStringLiteral("PayAmount"));
    o.NeedPay = r.amount(QStringLiteral("NeedPay"));
    o.TaxRate = r.amount(QStringLiteral("TaxRate"));
    o.Deliveryman = r.text(QStringLiteral("Deliveryman"));
    o.CarriageAmount = r.amount(QStringLiteral("CarriageAmount"));
    o.OthersAmount = r.amount(QStringLiteral("OthersAmount"));
    o.ReceMoneyman = r.text(QStringLiteral("ReceMoneyman"));
    o.Remark = r.text(QStringLiteral("Remark"));
    o.DataFrom = r.integer(QStringLiteral("DataFrom"));
    o.CreateTime = r.dateTime(QStringLiteral("CreateTime"));
    o.AddUserID = r.integer(QStringLiteral("AddUserID"));
    o.AddUserName = r.text(QStringLiteral("AddUserName"));
    o.UpdateUserID = r.integer(QStringLiteral("UpdateUserID"));
    o.UpdateTime = r.dateTime(QStringLiteral("UpdateTime"));
    o.recvmoneydate = r.dateTime(QStringLiteral("recvmoneydate")).date();
    o.WithoutStock = r.integer(QStringLiteral("WithoutStock"));
    return o;
}

TModelSellOrderDetail lineOf(const TPoolQuery &q, int row)
{
    const Store::Row r(q, row);
    TModelSellOrderDetail d;
    d.SalesOrderDetailID = r.integer(QStringLiteral("SalesOrderDetailID"));
    d.SalesOrderDetailGUID = r.text(QStringLiteral("SalesOrderDetailGUID"));
    d.PModel = r.text(QStringLiteral("PModel"));
    d.PModelReplace = r.text(QStringLiteral("PModelReplace"));
    d.PProductor = r.text(QStringLiteral("PProductor"));
    d.PProductDate = r.text(QStringLiteral("PProductDate"));
    d.PPackage = r.text(QStringLiteral("PPackage"));
    d.Punit = r.text(QStringLiteral("Punit"));
    d.PQuantity = r.amount(QStringLiteral("PQuantity"));
    d.PCostPrice = r.amount(QStringLiteral("PCostPrice"));
    d.PPrice = r.amount(QStringLiteral("PPrice"));
    d.StoreLocation = r.text(QStringLiteral("StoreLocation"));
    d.CompanyCode = r.text(QStringLiteral("CompanyCode"));
    d.PaymentAmount = r.amount(QStringLiteral("PaymentAmount"));
    d.PaymentTaxAmount = r.amount(QStringLiteral("PaymentTaxAmount"));
    d.PRemark = r.text(QStringLiteral("PRemark"));
    d.SalesOrderGUID = r.text(QStringLiteral("SalesOrderGUID"));
    d.StockICGuid = r.text(QStringLiteral("StockICGuid"));
    return d;
}

// Reads the order; false when a statement failed. found tells whether it exists.
bool readOrder(TBaseDbMrg *p, const QString &where, const QVariant &key, TModelSellOrderEx *out, bool *found)
{
    *out = TModelSellOrderEx();
    *found = false;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("SellOrderBy") + where,
                                        p->dialect().limited(QLatin1String(kHeaderSelect) + QStringLiteral(" WHERE ")
                                                                 + where + QStringLiteral(" = ? ORDER BY SalesOrderID"),
                                                             1),
                                        {key});
    const bool ok = q->isOpen();
    if (ok && q->recordCount() > 0) {
        static_cast<TModelSellOrder &>(*out) = headerOf(*q, 0);
        *found = true;
    }
    q->close();
    if (!ok || !*found)
        return ok;
    q = p->OpenNamedDataset(QStringLiteral("SellOrderLines"),
                            QLatin1String(kLineSelect) + QStringLiteral(" WHERE SalesOrderGUID = ? ORDER BY SalesOrderDetailID"),
                            {out->SalesOrderGUID});
    const bool linesOk = q->isOpen();
    for (int i = 0; i < q->recordCount(); ++i)
        out->Stocks << lineOf(*q, i);
    q->close();
    return linesOk;
}

// The order as a change compares it: header and lines as they are stored.
QString fingerprintOf(const TModelSellOrderEx &o)
{
    QList<Columns> lines;
    for (const TModelSellOrderDetail &d : o.Stocks)
        lines << lineColumns(normalised(d));
    return fingerprint(headerColumns(normalised(o)), lines);
}

// Locks the header row for the rest of the transaction (and records who
// changes it). 1: locked, 0: no such order, -1: failed.
int lockHeader(TBaseDbMrg *p, const QString &guid)
{
    return p->ExecAnSql(QStringLiteral("UPDATE SalesOrder SET UpdateUserID = ?, UpdateTime = ? WHERE SalesOrderGUID = ?"),
                        {CurrentUserID, QDateTime::currentDateTime(), guid});
}

// Whether receipts were written for the order: 1 yes, 0 no, -1 failed.
int receiptsOf(TBaseDbMrg *p, const QString &orderCode)
{
    TPoolQuery *q = p->OpenNamedDataset(
        QStringLiteral("SellOrderHasReceipts"),
        p->dialect().limited(QStringLiteral("SELECT ID FROM recvmm WHERE OrderCode = ?"), 1), {orderCode});
    const int found = !q->isOpen() ? -1 : q->recordCount() > 0 ? 1 : 0;
    q->close();
    return found;
}

// Money is settled to the cent: an order whose received amount reaches its
// receivable once both are rounded to the cent is fully received.
bool recomputeStatus(TBaseDbMrg *p, const QString &guid)
{
    const QString paid = Store::centsSql(QStringLiteral("PayAmount"));
    return p->ExecAnSql(QStringLiteral("UPDATE SalesOrder SET PayStatus = CASE WHEN %1 >= %2 THEN 1 "
                                       "WHEN %1 > 0 THEN 3 ELSE 2 END WHERE SalesOrderGUID = ?")
                            .arg(paid, Store::centsSql(QStringLiteral("NeedPay"))),
                        {guid})
           == 1;
}

bool insertLines(TBaseDbMrg *p, const TModelSellOrderDetailList &lines)
{
    QList<Columns> rows;
    rows.reserve(lines.size());
    for (const TModelSellOrderDetail &d : lines)
        rows << lineColumns(d);
    return insertRows(p, kLines, rows);
}

bool writeLog(const QString &title, const QString &newData, int type, int status)
{
    return BllOperateLog().AddLog(title, QString(), newData, type, status);
}


} // namespace

// ------------------------------------------------------------------ numbers

QString BllSellOrder::GetMaxOrderNum(const QString &prefix, const QDate &day) const
{
    return OrderNumber::maxCode(kHeader, OrderNumber::dayKey(prefix.trimmed().isEmpty() ? SellOrderSign : prefix, day));
}

QString BllSellOrder::NextOrderNum(const QString &prefix, const QDate &day) const
{
    const QString key = OrderNumber::dayKey(prefix.trimmed().isEmpty() ? SellOrderSign : prefix, day);
    return OrderNumber::next(key, OrderNumber::maxCode(kHeader, key));
}

// ------------------------------------------------------------------ rows

bool BllSellOrder::AddMainOrder(const TModelSellOrder &order) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelSellOrder o = normalised(order);
    if (!p || o.SalesOrderGUID.isEmpty())
        return false;
    return insertRow(p, kHeader, headerColumns(o));
}

bool BllSellOrder::UpdateMainOrder(const TModelSellOrder &order) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelSellOrder o = normalised(order);
    if (!p || o.SalesOrderGUID.isEmpty())
        return false;
    QStringList sets;
    QVariantList params;
    for (const auto &c : headerColumns(o)) {
        if (keptOnUpdate(c.first))
            continue;
        sets << c.first + QStringLiteral(" = ?");
        params << c.second;
    }
    return Store::inBatch(p, [&] {
        return updateRow(p, kHeader, sets, params, kKey, o.SalesOrderGUID) == 1 && recomputeStatus(p, o.SalesOrderGUID);
    });
}

bool BllSellOrder::UpdateMainOrder(const TModelSellOrder &order, const TModelSellOrder &loaded) const
{
    TBaseDbMrg *p = Store::pool();
    TModelSellOrder o = normalised(order);
    const TModelSellOrder was = normalised(loaded);
    if (!p || o.SalesOrderGUID.isEmpty())
        return false;
    if (!o.UpdateTime.isValid())
        o.UpdateTime = QDateTime::currentDateTime();
    const Columns now = headerColumns(o);
    const Columns before = headerColumns(was);
    QStringList sets;
    QVariantList params;
    bool payChanged = false;
    for (int i = 0; i < now.size(); ++i) {
        const QString &name = now.at(i).first;
        if (name == QLatin1String("UpdateTime") || name == QLatin1String("UpdateUserID")) {
            sets << name + QStringLiteral(" = ?");
            params << now.at(i).second;
            continue;
        }
        if (now.at(i).second == before.at(i).second)
            continue;
        if (name == QLatin1String("PayAmount") || name == QLatin1String("NeedPay")) {
            // Receipts and returns change these meanwhile: only the window's
            // own change is added.
            sets << QStringLiteral("%1 = ROUND(COALESCE(%1, 0) + ?, 4)").arg(name);
            params << amount(now.at(i).second.toDouble() - before.at(i).second.toDouble());
            payChanged = true;
        } else if (name == QLatin1String("PayStatus")) {
            payChanged = true;
        } else if (!keptOnUpdate(name)) {
            sets << name + QStringLiteral(" = ?");
            params << now.at(i).second;
        }
    }
    return Store::inBatch(p, [&] {
        if (updateRow(p, kHeader, sets, params, kKey, o.SalesOrderGUID) != 1)
            return false;
        return !payChanged || recomputeStatus(p, o.SalesOrderGUID);
    });
}

bool BllSellOrder::DelMainOrder(const QString &Guid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM SalesOrder WHERE SalesOrderGUID = ?"), {guidKey(Guid)}) > 0;
}

bool BllSellOrder::AddDetailOrder(const TModelSellOrderDetail &detail) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelSellOrderDetail d = normalised(detail);
    if (!p || d.SalesOrderDetailGUID.isEmpty() || d.SalesOrderGUID.isEmpty())
        return false;
    return insertRow(p, kLines, lineColumns(d));
}

bool BllSellOrder::UpdateDetailOrder(const TModelSellOrderDetail &Detail) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelSellOrderDetail d = normalised(Detail);
    if (!p || d.SalesOrderDetailGUID.isEmpty())
        return false;
    QStringList sets;
    QVariantList params;
    for (const auto &c : lineColumns(d)) {
        if (c.first == kLineKey)
            continue;
        sets << c.first + QStringLiteral(" = ?");
        params << c.second;
    }
    return updateRow(p, kLines, sets, params, kLineKey, d.SalesOrderDetailGUID) == 1;
}

bool BllSellOrder::DelDetailOrder(const QString &detailGuid) const
{
    TBaseDbMrg *p = Store::pool();
    return p
           && p->ExecAnSql(QStringLiteral("DELETE FROM SalesOrderDetail WHERE SalesOrderDetailGUID = ?"), {guidKey(detailGuid)})
                  > 0;
}

bool BllSellOrder::DelDetailOrderByMainGuid(const QString &guid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM SalesOrderDetail WHERE SalesOrderGUID = ?"), {guidKey(guid)}) > 0;
}

TModelSellOrderDetailList BllSellOrder::GetDetailOrders(const QString &OrderGuid) const
{
    TModelSellOrderDetailList out;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return out;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("SellOrderLines"),
                                        QLatin1String(kLineSelect)
                                            + QStringLiteral(" WHERE SalesOrderGUID = ? ORDER BY SalesOrderDetailID"),
                                        {guidKey(OrderGuid)});
    for (int i = 0; i < q->recordCount(); ++i)
        out << lineOf(*q, i);
    q->close();
    return out;
}

TModelSellOrderEx BllSellOrder::GetOrder(const QString &OrderGuid) const
{
    TModelSellOrderEx o;
    bool found = false;
    if (TBaseDbMrg *p = Store::pool())
        readOrder(p, kKey, guidKey(OrderGuid), &o, &found);
    return o;
}

TModelSellOrderEx BllSellOrder::GetOrderByCode(const QString &orderCode) const
{
    TModelSellOrderEx o;
    bool found = false;
    if (TBaseDbMrg *p = Store::pool())
        readOrder(p, QStringLiteral("OrderCode"), orderCode.trimmed(), &o, &found);
    return o;
}

bool BllSellOrder::AddOrder(TModelSellOrderEx &order) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    TModelSellOrderEx o = order;
    static_cast<TModelSellOrder &>(o) = normalised(order);
    if (o.SalesOrderGUID.isEmpty())
        o.SalesOrderGUID = NewGuid();
    uniqueKeys(o.Stocks, [](TModelSellOrderDetail &d) -> QString & { return d.SalesOrderDetailGUID; });
    for (TModelSellOrderDetail &d : o.Stocks) {
        d.SalesOrderGUID = o.SalesOrderGUID;
        d = normalised(d);
    }
    const bool ok = Store::inBatch(p, [&] { return insertRow(p, kHeader, headerColumns(o)) && insertLines(p, o.Stocks); });
    if (ok)
        order = o;
    return ok;
}

bool BllSellOrder::StartBatch() const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->StartBatch();
}

bool BllSellOrder::CommitBatch() const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->CommitBatch();
}

void BllSellOrder::CancelBatch() const
{
    if (TBaseDbMrg *p = Store::pool())
        p->CancelBatch();
}

// ------------------------------------------------------------------ units of work

bool BllSellOrder::SaleReducesStock()
{
    return !HasDataPrivilege(DataRight::SaveSaleWithoutStock);
}

TOrderResult BllSellOrder::SaveNewSellOrder(TModelSellOrderEx &order, const TOrderSaveOptions &options) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failedResult(TOrderError::Database);
    if (order.Stocks.isEmpty())
        return failedResult(TOrderError::NoLines);

    TModelSellOrderEx o = order;
    static_cast<TModelSellOrder &>(o) = normalised(order);
    const QDateTime now = QDateTime::currentDateTime();
    if (o.SalesOrderGUID.isEmpty())
        o.SalesOrderGUID = NewGuid();
    if (!o.CreateTime.isValid())
        o.CreateTime = now;
    if (o.AddUserID == 0 && o.AddUserName.isEmpty()) {
        o.AddUserID = CurrentUserID;
        o.AddUserName = col("AddUserName", CurrentUserName);
    }
    o.UpdateTime = now;
    o.UpdateUserID = CurrentUserID;
    o.WithoutStock = options.moveStock ? 0 : 1;
    uniqueKeys(o.Stocks, [](TModelSellOrderDetail &d) -> QString & { return d.SalesOrderDetailGUID; });
    for (TModelSellOrderDetail &d : o.Stocks) {
        d.SalesOrderGUID = o.SalesOrderGUID;
        d = normalised(d);
    }
    o.NeedPay = OrderTotals::receivable(o);
    if (!options.autoNumber && o.OrderCode.isEmpty())
        return failedResult(TOrderError::NoCode);

    const QString dayKey =
        OrderNumber::dayKey(options.prefix.trimmed().isEmpty() ? SellOrderSign : options.prefix, o.CreateTime.date());
    const TOrderError error = saveNew(p, kHeader, dayKey, options, o.OrderCode, [&](bool report, bool &headerFailed) {
        if (!insertRow(p, kHeader, headerColumns(o), report)) {
            headerFailed = true;
            return false;
        }
        // Stock first, so that a failing line rolls the movements back too.
        if (options.moveStock) {
            TStockMoves moves;
            for (const TModelSellOrderDetail &d : o.Stocks)
                moves.add(d, -1);
            if (!moves.apply())
                return false;
        }
        if (!insertLines(p, o.Stocks))
            return false;
        return !options.writeLog || writeLog(QStringLiteral("新增销售单完成") + o.OrderCode, QString(), 1, 0);
    });
    if (error != TOrderError::None)
        return failedResult(error, options.autoNumber ? QString() : o.OrderCode);
    order = o;
    return okResult(o.OrderCode);
}

TOrderResult BllSellOrder::SaveChangedSellOrder(const TModelSellOrderEx &loaded, TModelSellOrderEx &changed,
                                                const TOrderSaveOptions &options) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failedResult(TOrderError::Database);
    const QString guid = guidKey(loaded.SalesOrderGUID);
    if (guid.isEmpty())
        return failedResult(TOrderError::NotFound);
    if (changed.Stocks.isEmpty())
        return failedResult(TOrderError::NoLines);

    TModelSellOrderEx was = loaded;
    static_cast<TModelSellOrder &>(was) = normalised(loaded);
    for (TModelSellOrderDetail &d : was.Stocks)
        d = normalised(d);
    TModelSellOrderEx o = changed;
    static_cast<TModelSellOrder &>(o) = normalised(changed);
    o.SalesOrderGUID = guid;
    o.CreateTime = was.CreateTime;
    o.AddUserID = was.AddUserID;
    o.AddUserName = was.AddUserName;
    o.UpdateTime = QDateTime::currentDateTime();
    o.UpdateUserID = CurrentUserID;
    uniqueKeys(o.Stocks, [](TModelSellOrderDetail &d) -> QString & { return d.SalesOrderDetailGUID; });
    for (TModelSellOrderDetail &d : o.Stocks) {
        d.SalesOrderGUID = guid;
        d = normalised(d);
    }
    // Money received changes only through receipts; the receivable is what
    // the lines, freight and other charges come to.
    o.PayAmount = was.PayAmount;
    o.NeedPay = OrderTotals::receivable(o);

    if (o.OrderCode.isEmpty())
        o.OrderCode = was.OrderCode;
    // The description compares what the window loaded with what it sends.
    const QString description = was.Comparelist(o);

    TOrderError error = TOrderError::Database;
    TModelSellOrderEx stored;
    TModelSellOrderDetailList lines;
    const bool ok = Store::inBatch(p, [&] {
        const int locked = lockHeader(p, guid);
        if (locked != 1) {
            if (locked == 0)
                error = TOrderError::NotFound;
            return false;
        }
        bool found = false;
        if (!readOrder(p, kKey, guid, &stored, &found) || !found)
            return false;
        // A return, a receipt or another workstation changed the order since
        // the window loaded it: the window's lines and amounts are stale.
        if (fingerprintOf(stored) != fingerprintOf(was)) {
            error = TOrderError::Changed;
            return false;
        }
        o.WithoutStock = stored.WithoutStock;
        lines = o.Stocks;
        if (!UpdateMainOrder(o, was))
            return false;
        if (!stored.WithoutStock) {
            TStockMoves moves;
            for (const TModelSellOrderDetail &d : stored.Stocks)
                moves.add(d, +1);
            for (const TModelSellOrderDetail &d : lines)
                moves.add(d, -1);
            if (!moves.apply())
                return false;
        }
        if (p->ExecAnSql(QStringLiteral("DELETE FROM SalesOrderDetail WHERE SalesOrderGUID = ?"), {guid}) < 0)
            return false;
        if (!insertLines(p, lines))
            return false;
        return !options.writeLog || writeLog(QStringLiteral("修改销售单完成") + o.OrderCode, description, 2, 1);
    });
    if (!ok)
        return failedResult(error, stored.OrderCode);
    o.Stocks = lines;
    changed = o;
    return okResult(o.OrderCode, description);
}

TOrderResult BllSellOrder::DeleteSellOrder(const QString &guid, const TOrderSaveOptions &options) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failedResult(TOrderError::Database);
    const QString key = guidKey(guid);
    TOrderError error = TOrderError::Database;
    TModelSellOrderEx stored;
    const bool ok = Store::inBatch(p, [&] {
        const int locked = key.isEmpty() ? 0 : lockHeader(p, key);
        if (locked != 1) {
            if (locked == 0)
                error = TOrderError::NotFound;
            return false;
        }
        bool found = false;
        if (!readOrder(p, kKey, key, &stored, &found) || !found)
            return false;
        if (stored.SalesStatus == OrderCodes::Shipped && stored.PayStatus == OrderCodes::PaidFull) {
            error = TOrderError::Completed;
            return false;
        }
        // Money received stays with its order: the receipts go first.
        const int receipts = receiptsOf(p, stored.OrderCode);
        if (receipts < 0)
            return false;
        if (receipts > 0 || Store::cents(stored.PayAmount) != 0) {
            error = TOrderError::HasReceipts;
            return false;
        }
        if (!stored.WithoutStock) {
            TStockMoves moves;
            for (const TModelSellOrderDetail &d : stored.Stocks)
                moves.add(d, +1);
            if (!moves.apply())
                return false;
        }
        if (p->ExecAnSql(QStringLiteral("DELETE FROM SalesOrderDetail WHERE SalesOrderGUID = ?"), {key}) < 0)
            return false;
        if (p->ExecAnSql(QStringLiteral("DELETE FROM SalesOrder WHERE SalesOrderGUID = ?"), {key}) != 1)
            return false;
        return !options.writeLog || writeLog(QStringLiteral("删除销售单完成,单号") + stored.OrderCode, QString(), 3, 0);
    });
    if (!ok)
        return failedResult(error, stored.OrderCode);
    return okResult(stored.OrderCode);
}

// ------------------------------------------------------------------ receipts

bool BllSellOrder::AddReceipt(const QString &orderGuid, double value, TReceiptState *state) const
{
    TBaseDbMrg *p = Store::pool();
    const QString key = guidKey(orderGuid);
    if (!p || key.isEmpty())
        return false;
    const double change = amount(value);
    return Store::inBatch(p, [&] {
        if (p->ExecAnSql(QStringLiteral("UPDATE SalesOrder SET PayAmount = ROUND(COALESCE(PayAmount, 0) + ?, 4), "
                                        "UpdateUserID = ?, UpdateTime = ? WHERE SalesOrderGUID = ?"),
                         {change, CurrentUserID, QDateTime::currentDateTime(), key})
            != 1)
            return false;
        if (!recomputeStatus(p, key))
            return false;
        if (!state)
            return true;
        if (!GetReceiptState(key, state))
            return false;
        state->payAmountBefore = amount(state->payAmount - change);
        return true;
    });
}

bool BllSellOrder::RecomputePayStatus(const QString &orderGuid) const
{
    TBaseDbMrg *p = Store::pool();
    const QString key = guidKey(orderGuid);
    return p && !key.isEmpty() && recomputeStatus(p, key);
}

bool BllSellOrder::GetReceiptState(const QString &orderGuid, TReceiptState *state) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !state)
        return false;
    TPoolQuery *q = p->OpenNamedDataset(
        QStringLiteral("SellOrderReceipt"),
        QStringLiteral("SELECT OrderCode, NeedPay, PayAmount, PayStatus FROM SalesOrder WHERE SalesOrderGUID = ?"),
        {guidKey(orderGuid)});
    const bool found = q->isOpen() && q->recordCount() > 0;
    if (found) {
        const Store::Row r(*q, 0);
        state->orderCode = r.text(QStringLiteral("OrderCode"));
        state->needPay = r.amount(QStringLiteral("NeedPay"));
        state->payAmount = r.amount(QStringLiteral("PayAmount"));
        state->payAmountBefore = state->payAmount;
        state->payStatus = r.integer(QStringLiteral("PayStatus"));
    }
    q->close();
    return found;
}
