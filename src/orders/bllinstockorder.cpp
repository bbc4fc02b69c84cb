#include "bllinstockorder.h"

#include "orders/orderstore_p.h"

using namespace OrderUnit;
using Store::amount;

namespace {

const QString kHeader = QStringLiteral("InStockOrder");
const QString kLines = QStringLiteral("InStockOrderDetail");
const QString kKey = QStringLiteral("InStockGUID");
const QString kLineKey = QStringLiteral("InStockDetailGUID");

QString col(const char *column, const QString &value)
{
    return Store::text(value, lengthOf(kHeader, column));
}

QString lineCol(const char *column, const QString &value)
{
    return Store::text(value, lengthOf(kLines, column));
}

TModelInstockOrder normalised(const TModelInstockOrder &v)
{
    TModelInstockOrder r = v;
    r.InStockGUID = guidKey(v.InStockGUID);
    r.OrderCode = col("OrderCode", v.OrderCode);
    r.CompanyCode = col("CompanyCode", v.CompanyCode);
    r.CompanyName = col("CompanyName", v.CompanyName);
    r.Linkman = col("Linkman", v.Linkman);
    r.Phone = col("Phone", v.Phone);
    r.Fax = col("Fax", v.Fax);
    r.Address = col("Address", v.Address);
    r.BuyerUserName = col("BuyerUserName", v.BuyerUserName);
    r.PayAmount = amount(v.PayAmount);
    r.TaxRate = amount(v.TaxRate);
    r.ReceiveMan = col("ReceiveMan", v.ReceiveMan);
    r.CarriageAmount = amount(v.CarriageAmount);
    r.OthersAmount = amount(v.OthersAmount);
    r.Remark = Store::memo(v.Remark, lengthOf(kHeader, "Remark"));
    r.AddUserName = col("AddUserName", v.AddUserName);
    r.WithoutStock = v.WithoutStock ? 1 : 0;
    return r;
}

TModelInstockOrderDetail normalised(const TModelInstockOrderDetail &v)
{
    TModelInstockOrderDetail r = v;
    r.InStockDetailGUID = guidKey(v.InStockDetailGUID);
    r.PModel = lineCol("PModel", v.PModel);
    r.PProductor = lineCol("PProductor", v.PProductor);
    r.PProductDate = lineCol("PProductDate", v.PProductDate);
    r.PPackage = lineCol("PPackage", v.PPackage);
    r.Punit = lineCol("Punit", v.Punit);
    r.PQuantity = amount(v.PQuantity);
    r.PCostPrice = amount(v.PCostPrice);
    r.PPrice = amount(v.PPrice);
    r.StoreLocation = lineCol("StoreLocation", v.StoreLocation);
    r.CompanyCode = lineCol("CompanyCode", v.CompanyCode);
    r.PayAmount = amount(v.PayAmount);
    r.PayTaxAmount = amount(v.PayTaxAmount);
    r.PMemo = lineCol("PMemo", v.PMemo);
    r.Description = lineCol("Description", v.Description);
    r.Packaging = lineCol("Packaging", v.Packaging);
    r.Marking = lineCol("Marking", v.Marking);
    r.InStockGUID = guidKey(v.InStockGUID);
    return r;
}

Columns headerColumns(const TModelInstockOrder &o)
{
    return {{kKey, o.InStockGUID},
            {QStringLiteral("OrderCode"), o.OrderCode},
            {QStringLiteral("CompanyCode"), o.CompanyCode},
            {QStringLiteral("CompanyName"), o.CompanyName},
            {QStringLiteral("Linkman"), o.Linkman},
            {QStringLiteral("Phone"), o.Phone},
            {QStringLiteral("Fax"), o.Fax},
            {QStringLiteral("Address"), o.Address},
            {QStringLiteral("InStockDate"), o.InStockDate},
            {QStringLiteral("BuyerUserID"), o.BuyerUserID},
            {QStringLiteral("BuyerUserName"), o.BuyerUserName},
            {QStringLiteral("PayStatus"), o.PayStatus},
            {QStringLiteral("PayCurrency"), o.PayCurrency},
            {QStringLiteral("PayMethod"), o.PayMethod},
            {QStringLiteral("PayAmount"), o.PayAmount},
            {QStringLiteral("TaxRate"), o.TaxRate},
            {QStringLiteral("ReceiveMan"), o.ReceiveMan},
            {QStringLiteral("CarriageAmount"), o.CarriageAmount},
            {QStringLiteral("OthersAmount"), o.OthersAmount},
            {QStringLiteral("Remark"), o.Remark},
            {QStringLiteral("CreateTime"), o.CreateTime},
            {QStringLiteral("AddUserID"), o.AddUserID},
            {QStringLiteral("AddUserName"), o.AddUserName},
            {QStringLiteral("UpdateTime"), o.UpdateTime},
            {QStringLiteral("UpdateUserID"), o.UpdateUserID},
            {QStringLiteral("WithoutStock"), o.WithoutStock}};
}

Columns lineColumns(const TModelInstockOrderDetail &d)
{
    return {{kLineKey, d.InStockDetailGUID},
            {QStringLiteral("PModel"), d.PModel},
            {QStringLiteral("PProductor"), d.PProductor},
            {QStringLiteral("PProductDate"), d.PProductDate},
            {QStringLiteral("PPackage"), d.PPackage},
            {QStringLiteral("Punit"), d.Punit},
            {QStringLiteral("PQuantity"), d.PQuantity},
            {QStringLiteral("PCostPrice"), d.PCostPrice},
            {QStringLiteral("PPrice"), d.PPrice},
            {QStringLiteral("StoreLocation"), d.StoreLocation},
            {QStringLiteral("CompanyCode"), d.CompanyCode},
            {QStringLiteral("PayAmount"), d.PayAmount},
            {QStringLiteral("PayTaxAmount"), d.PayTaxAmount},
            {QStringLiteral("PMemo"), d.PMemo},
            {QStringLiteral("Description"), d.Description},
            {QStringLiteral("Packaging"), d.Packaging},
            {QStringLiteral("Marking"), d.Marking},
            {kKey, d.InStockGUID}};
}

const char *const kHeaderSelect =
    "SELECT InStockID, InStockGUID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Fax, Address, InStockDate, "
    "BuyerUserID, BuyerUserName, PayStatus, PayCurrency, PayMethod, PayAmount, TaxRate, ReceiveMan, CarriageAmount, "
    "OthersAmount, Remark, CreateTime, AddUserID, AddUserName, UpdateTime, UpdateUserID, WithoutStock FROM InStockOrder";

const char *const kLineSelect =
    "SELECT InStockDetailID, InStockDetailGUID, PModel, PProductor, PProductDate, PPackage, Punit, PQuantity, "
    "PCostPrice, PPrice, StoreLocation, CompanyCode, PayAmount, PayTaxAmount, PMemo, Description, Packaging, Marking, "
    "InStockGUID FROM InStockOrderDetail";

TModelInstockOrder headerOf(const TPoolQuery &q, int row)
{
    const Store::Row r(q, row);
    TModelInstockOrder o;
    o.InStockID = r.integer(QStringLiteral("InStockID"));
    o.InStockGUID = r.text(QStringLiteral("InStockGUID"));
    o.OrderCode = r.text(QStringLiteral("OrderCode"));
    o.CompanyCode = r.text(QStringLiteral("CompanyCode"));
    o.CompanyName = r.text(QStringLiteral("CompanyName"));
    o.Linkman = r.text(QStringLiteral("Linkman"));
    o.Phone = r.text(QStringLiteral("Phone"));
    o.Fax = r.text(QStringLiteral("Fax"));
    o.Address = r.text(QStringLiteral("Address"));
    o.InStockDate = r.dateTime(QStringLiteral("InStockDate"));
    o.BuyerUserID = r.integer(QStringLiteral("BuyerUserID"));
    o.BuyerUserName = r.text(QStringLiteral("BuyerUserName"));
    o.PayStatus = r.integer(QStringLiteral("PayStatus"));
    o.PayCurrency = r.integer(QStringLiteral("PayCurrency"));
    o.PayMethod = r.integer(QStringLiteral("PayMethod"));
    o.PayAmount = r.amount(QStringLiteral("PayAmount"));
    o.TaxRate = r.amount(QStringLiteral("TaxRate"));
    o.ReceiveMan = r.text(QStringLiteral("ReceiveMan"));
    o.CarriageAmount = r.amount(QStringLiteral("CarriageAmount"));
    o.OthersAmount = r.amount(QStringLiteral("OthersAmount"));
    o.Remark = r.text(QStringLiteral("Remark"));
    o.CreateTime = r.dateTime(QStringLiteral("CreateTime"));
    o.AddUserID = r.integer(QStringLiteral("AddUserID"));
    o.AddUserName = r.text(QStringLiteral("AddUserName"));
    o.UpdateTime = r.dateTime(QStringLiteral("UpdateTime"));
    o.UpdateUserID = r.integer(QStringLiteral("UpdateUserID"));
    o.WithoutStock = r.integer(QStringLiteral("WithoutStock"));
    return o;
}

TModelInstockOrderDetail lineOf(const TPoolQuery &q, int row)
{
    const Store::Row r(q, row);
    TModelInstockOrderDetail d;
    d.InStockDetailID = r.integer(QStringLiteral("InStockDetailID"));
    d.InStockDetailGUID = r.text(QStringLiteral("InStockDetailGUID"));
    d.PModel = r.text(QStringLiteral("PModel"));
    d.PProductor = r.text(QStringLiteral("PProductor"));
    d.PProductDate = r.text(QStringLiteral("PProductDate"));
    d.PPackage = r.text(QStringLiteral("PPackage"));
    d.Punit = r.text(QStringLiteral("Punit"));
    d.PQuantity = r.amount(QStringLiteral("PQuantity"));
    d.PCostPrice = r.amount(QStringLiteral("PCostPrice"));
    d.PPrice = r.amount(QStringLiteral("PPrice"));
    d.StoreLocation = r.text(QStringLiteral("StoreLocation"));
    d.CompanyCode = r.text(QStringLiteral("CompanyCode"));
    d.PayAmount = r.amount(QStringLiteral("PayAmount"));
    d.PayTaxAmount = r.amount(QStringLiteral("PayTaxAmount"));
    d.PMemo = r.text(QStringLiteral("PMemo"));
    d.Description = r.text(QStringLiteral("Description"));
    d.Packaging = r.text(QStringLiteral("Packaging"));
    d.Marking = r.text(QStringLiteral("Marking"));
    d.InStockGUID = r.text(QStringLiteral("InStockGUID"));
    return d;
}

bool sameLine(const TModelInstockOrderDetail &a, const TModelInstockOrderDetail &b)
{
    return a.PModel == b.PModel && a.PProductor == b.PProductor && a.PProductDate == b.PProductDate
           && a.PPackage == b.PPackage && a.Punit == b.Punit && sameAmount(a.PQuantity, b.PQuantity)
           && sameAmount(a.PCostPrice, b.PCostPrice) && sameAmount(a.PPrice, b.PPrice)
           && a.StoreLocation == b.StoreLocation && a.CompanyCode == b.CompanyCode
           && sameAmount(a.PayAmount, b.PayAmount) && sameAmount(a.PayTaxAmount, b.PayTaxAmount) && a.PMemo == b.PMemo
           && a.Description == b.Description && a.Packaging == b.Packaging && a.Marking == b.Marking;
}

QString lineKey(const TModelInstockOrderDetail &d)
{
    return guidKey(d.InStockDetailGUID);
}

// Purchase orders add stock; every line carries the order's supplier code.
struct PurchaseKind : OrderTypes<TModelInstockOrder, TModelInstockOrderDetail, TModelInstockEx, &TModelInstockOrder::InStockGUID,
                                 &TModelInstockOrderDetail::InStockDetailGUID, &TModelInstockOrderDetail::InStockGUID> {
    static constexpr bool carriesGoods = true;

    static const OrderKind &kind()
    {
        static const OrderKind k{.header = kHeader,
                                 .lines = kLines,
                                 .key = kKey,
                                 .lineKey = kLineKey,
                                 .id = QStringLiteral("InStockID"),
                                 .lineId = QStringLiteral("InStockDetailID"),
                                 .headerSelect = QLatin1String(kHeaderSelect),
                                 .lineSelect = QLatin1String(kLineSelect),
                                 .queryName = QStringLiteral("InStockOrder"),
                                 .direction = +1,
                                 .ownedElsewhere = {},
                                 .relative = {QStringLiteral("PayAmount")},
                                 .status = {},
                                 .defaultPrefix = [] { return OrderNumber::PurchasePrefix; },
                                 .addedTitle = QStringLiteral("新增入库单完成"),
                                 .changedTitle = QStringLiteral("修改入库单完成"),
                                 .deletedTitle = QStringLiteral("删除入库单完成,单号"),
                                 .changeLogStatus = 0};
        return k;
    }

    static Header normalised(const Header &h) { return ::normalised(h); }
    static Line normalised(const Line &l) { return ::normalised(l); }
    static Columns columns(const Header &h) { return headerColumns(h); }
    static Columns columns(const Line &l) { return lineColumns(l); }
    static Header headerOf(const TPoolQuery &q, int row) { return ::headerOf(q, row); }
    static Line lineOf(const TPoolQuery &q, int row) { return ::lineOf(q, row); }

    static void fillLine(const Header &h, Line &l) { l.CompanyCode = h.CompanyCode; }
    static void settle(Order &, const Order *) {}
    static QString describe(const Order &, const Order &) { return {}; }
    // A line the window left as it was keeps its stored form (see mergeLines).
    static QList<Line> linesToStore(const Order &was, const Order &now, const Order &stored)
    {
        return mergeLines(was.Stocks, now.Stocks, stored.Stocks, lineKey, sameLine);
    }
    static bool mayDelete(TBaseDbMrg *, const Order &, TOrderError &) { return true; }
    static bool recompute(TBaseDbMrg *, const QString &) { return true; }
};

using Unit = OrderStore<PurchaseKind>;

} // namespace

// ------------------------------------------------------------------ numbers

QString BllInStockOrder::GetMaxOrderNum(const QString &prefix, const QDate &day) const
{
    return Unit::maxCode(prefix, day);
}

QString BllInStockOrder::NextOrderNum(const QString &prefix, const QDate &day) const
{
    return Unit::nextCode(prefix, day);
}

// ------------------------------------------------------------------ rows

bool BllInStockOrder::AddMainOrder(const TModelInstockOrder &order) const
{
    return Unit::addHeader(order);
}

bool BllInStockOrder::UpdateMainOrder(const TModelInstockOrder &order) const
{
    return Unit::rewriteHeader(order);
}

bool BllInStockOrder::UpdateMainOrder(const TModelInstockOrder &order, const TModelInstockOrder &loaded) const
{
    return Unit::updateHeader(order, loaded);
}

bool BllInStockOrder::DelMainOrder(const QString &Guid) const
{
    return Unit::deleteHeader(Guid);
}

bool BllInStockOrder::AddDetailOrder(const TModelInstockOrderDetail &detail) const
{
    return Unit::addLine(detail);
}

bool BllInStockOrder::UpdateDetailOrder(const TModelInstockOrderDetail &Detail) const
{
    return Unit::rewriteLine(Detail);
}

bool BllInStockOrder::DelDetailOrder(const QString &detailGuid) const
{
    return Unit::deleteLine(detailGuid);
}

bool BllInStockOrder::DelDetailOrderByMainGuid(const QString &guid) const
{
    return Unit::deleteLines(guid);
}

TModelInstockOrderDetailList BllInStockOrder::GetDetailOrders(const QString &OrderGuid) const
{
    return Unit::linesOf(OrderGuid);
}

TModelInstockEx BllInStockOrder::GetOrder(const QString &OrderGuid) const
{
    return Unit::orderOf(OrderGuid);
}

TModelInstockEx BllInStockOrder::GetOrderByCode(const QString &orderCode) const
{
    return Unit::orderByCode(orderCode);
}

QString BllInStockOrder::Fingerprint(const QString &orderCode, bool lockFirst) const
{
    return Unit::fingerprintByCode(orderCode, lockFirst);
}

bool BllInStockOrder::AddOrder(TModelInstockEx &order) const
{
    return Unit::addOrder(order);
}

bool BllInStockOrder::StartBatch() const
{
    return Unit::startBatch();
}

bool BllInStockOrder::CommitBatch() const
{
    return Unit::commitBatch();
}

void BllInStockOrder::CancelBatch() const
{
    Unit::cancelBatch();
}

// ------------------------------------------------------------------ units of work

TOrderResult BllInStockOrder::SaveNewInStockOrder(TModelInstockEx &order, const TOrderSaveOptions &options) const
{
    return Unit::saveNew(order, options);
}

TOrderResult BllInStockOrder::SaveChangedInStockOrder(const TModelInstockEx &loaded, TModelInstockEx &changed,
                                                      const TOrderSaveOptions &options) const
{
    return Unit::saveChanged(loaded, changed, options);
}

TOrderResult BllInStockOrder::DeleteInStockOrder(const QString &guid, const TOrderSaveOptions &options) const
{
    return Unit::remove(guid, options);
}

bool BllInStockOrder::AddPayment(const QString &orderCode, double value, bool *missing) const
{
    if (missing)
        *missing = false;
    TBaseDbMrg *p = Store::pool();
    const QString code = orderCode.trimmed();
    if (!p || code.isEmpty())
        return false;
    bool none = false;
    const bool ok = Store::inBatch(p, [&] {
        const int n = p->ExecAnSql(QStringLiteral("UPDATE InStockOrder SET PayAmount = ROUND(COALESCE(PayAmount, 0) + ?, 4), "
                                                  "UpdateUserID = ?, UpdateTime = ? WHERE OrderCode = ?"),
                                   {amount(value), CurrentUserID, QDateTime::currentDateTime(), code});
        // No such order: nothing changed, and the caller's unit may go on.
        if (n == 0) {
            none = true;
            return true;
        }
        if (n != 1)
            return false;
        // Money is settled to the cent, as for sales orders.
        return p->ExecAnSql(
                   QStringLiteral("UPDATE InStockOrder SET PayStatus = CASE "
                                  "WHEN ROUND(COALESCE(PayAmount, 0), 2) >= ROUND(COALESCE((SELECT SUM(d.PayTaxAmount) "
                                  "FROM InStockOrderDetail d WHERE d.InStockGUID = InStockOrder.InStockGUID), 0) "
                                  "+ COALESCE(CarriageAmount, 0) + COALESCE(OthersAmount, 0), 2) THEN 1 "
                                  "WHEN ROUND(COALESCE(PayAmount, 0), 2) > 0 THEN 3 ELSE 2 END WHERE OrderCode = ?"),
                   {code})
               == 1;
    });
    if (missing)
        *missing = none;
    return ok && !none;
}
