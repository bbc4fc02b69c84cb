#include "bllsellorder.h"

#include "orders/orderstore_p.h"
#include "orders/ordertotals.h"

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

// Sales orders take stock; the amount received and the receipt status belong
// to the receipts.
struct SalesKind : OrderTypes<TModelSellOrder, TModelSellOrderDetail, TModelSellOrderEx, &TModelSellOrder::SalesOrderGUID,
                              &TModelSellOrderDetail::SalesOrderDetailGUID, &TModelSellOrderDetail::SalesOrderGUID> {
    static constexpr bool carriesGoods = false;

    static const OrderKind &kind()
    {
        static const OrderKind k{.header = kHeader,
                                 .lines = kLines,
                                 .key = kKey,
                                 .lineKey = kLineKey,
                                 .id = QStringLiteral("SalesOrderID"),
                                 .lineId = QStringLiteral("SalesOrderDetailID"),
                                 .headerSelect = QLatin1String(kHeaderSelect),
                                 .lineSelect = QLatin1String(kLineSelect),
                                 .queryName = QStringLiteral("SellOrder"),
                                 .direction = -1,
                                 .ownedElsewhere = {QStringLiteral("PayAmount"), QStringLiteral("PayStatus")},
                                 .relative = {QStringLiteral("PayAmount"), QStringLiteral("NeedPay")},
                                 .status = QStringLiteral("PayStatus"),
                                 .defaultPrefix = [] { return SellOrderSign; },
                                 .addedTitle = QStringLiteral("新增销售单完成"),
                                 .changedTitle = QStringLiteral("修改销售单完成"),
                                 .deletedTitle = QStringLiteral("删除销售单完成,单号"),
                                 .changeLogStatus = 1};
        return k;
    }

    static Header normalised(const Header &h) { return ::normalised(h); }
    static Line normalised(const Line &l) { return ::normalised(l); }
    static Columns columns(const Header &h) { return headerColumns(h); }
    static Columns columns(const Line &l) { return lineColumns(l); }
    static Header headerOf(const TPoolQuery &q, int row) { return ::headerOf(q, row); }
    static Line lineOf(const TPoolQuery &q, int row) { return ::lineOf(q, row); }

    static void fillLine(const Header &, Line &) {}
    // The receivable is what the lines, freight and other charges come to;
    // money received changes only through receipts.
    static void settle(Order &o, const Order *was)
    {
        if (was)
            o.PayAmount = was->PayAmount;
        o.NeedPay = OrderTotals::receivable(o);
    }
    static QString describe(const Order &was, const Order &now) { return was.Comparelist(now); }
    static QList<Line> linesToStore(const Order &, const Order &now, const Order &) { return now.Stocks; }
    static bool mayDelete(TBaseDbMrg *p, const Order &stored, TOrderError &error)
    {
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
        return true;
    }
    static bool recompute(TBaseDbMrg *p, const QString &guid) { return recomputeStatus(p, guid); }
};

using Unit = OrderStore<SalesKind>;

} // namespace

// ------------------------------------------------------------------ numbers

QString BllSellOrder::GetMaxOrderNum(const QString &prefix, const QDate &day) const
{
    return Unit::maxCode(prefix, day);
}

QString BllSellOrder::NextOrderNum(const QString &prefix, const QDate &day) const
{
    return Unit::nextCode(prefix, day);
}

// ------------------------------------------------------------------ rows

bool BllSellOrder::AddMainOrder(const TModelSellOrder &order) const
{
    return Unit::addHeader(order);
}

bool BllSellOrder::UpdateMainOrder(const TModelSellOrder &order) const
{
    return Unit::rewriteHeader(order);
}

bool BllSellOrder::UpdateMainOrder(const TModelSellOrder &order, const TModelSellOrder &loaded) const
{
    return Unit::updateHeader(order, loaded);
}

bool BllSellOrder::DelMainOrder(const QString &Guid) const
{
    return Unit::deleteHeader(Guid);
}

bool BllSellOrder::AddDetailOrder(const TModelSellOrderDetail &detail) const
{
    return Unit::addLine(detail);
}

bool BllSellOrder::UpdateDetailOrder(const TModelSellOrderDetail &Detail) const
{
    return Unit::rewriteLine(Detail);
}

bool BllSellOrder::DelDetailOrder(const QString &detailGuid) const
{
    return Unit::deleteLine(detailGuid);
}

bool BllSellOrder::DelDetailOrderByMainGuid(const QString &guid) const
{
    return Unit::deleteLines(guid);
}

TModelSellOrderDetailList BllSellOrder::GetDetailOrders(const QString &OrderGuid) const
{
    return Unit::linesOf(OrderGuid);
}

TModelSellOrderEx BllSellOrder::GetOrder(const QString &OrderGuid) const
{
    return Unit::orderOf(OrderGuid);
}

TModelSellOrderEx BllSellOrder::GetOrderByCode(const QString &orderCode) const
{
    return Unit::orderByCode(orderCode);
}

bool BllSellOrder::AddOrder(TModelSellOrderEx &order) const
{
    return Unit::addOrder(order);
}

bool BllSellOrder::StartBatch() const
{
    return Unit::startBatch();
}

bool BllSellOrder::CommitBatch() const
{
    return Unit::commitBatch();
}

void BllSellOrder::CancelBatch() const
{
    Unit::cancelBatch();
}

// ------------------------------------------------------------------ units of work

bool BllSellOrder::SaleReducesStock()
{
    return !HasDataPrivilege(DataRight::SaveSaleWithoutStock);
}

TOrderResult BllSellOrder::SaveNewSellOrder(TModelSellOrderEx &order, const TOrderSaveOptions &options) const
{
    return Unit::saveNew(order, options);
}

TOrderResult BllSellOrder::SaveChangedSellOrder(const TModelSellOrderEx &loaded, TModelSellOrderEx &changed,
                                                const TOrderSaveOptions &options) const
{
    return Unit::saveChanged(loaded, changed, options);
}

TOrderResult BllSellOrder::DeleteSellOrder(const QString &guid, const TOrderSaveOptions &options) const
{
    return Unit::remove(guid, options);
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
