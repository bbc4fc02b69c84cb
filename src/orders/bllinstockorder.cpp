#include "bllinstockorder.h"

#include "accounts/blloperatelog.h"
#include "app/globals.h"
#include "orders/ordernumber.h"
#include "orders/orderstock.h"
#include "orders/orderunit_p.h"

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

QString prefixOf(const QString &prefix)
{
    return prefix.trimmed().isEmpty() ? OrderNumber::PurchasePrefix : prefix;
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

bool keptOnUpdate(const QString &column)
{
    return column == kKey || column == QLatin1String("WithoutStock");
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

bool readOrder(TBaseDbMrg *p, const QString &where, const QVariant &key, TModelInstockEx *out, bool *found)
{
    *out = TModelInstockEx();
    *found = false;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("InStockOrderBy") + where,
                                        p->dialect().limited(QLatin1String(kHeaderSelect) + QStringLiteral(" WHERE ")
                                                                 + where + QStringLiteral(" = ? ORDER BY InStockID"),
                                                             1),
                                        {key});
    const bool ok = q->isOpen();
    if (ok && q->recordCount() > 0) {
        static_cast<TModelInstockOrder &>(*out) = headerOf(*q, 0);
        *found = true;
    }
    q->close();
    if (!ok || !*found)
        return ok;
    q = p->OpenNamedDataset(QStringLiteral("InStockOrderLines"),
                            QLatin1String(kLineSelect) + QStringLiteral(" WHERE InStockGUID = ? ORDER BY InStockDetailID"),
                            {out->InStockGUID});
    const bool linesOk = q->isOpen();
    for (int i = 0; i < q->recordCount(); ++i)
        out->Stocks << lineOf(*q, i);
    q->close();
    return linesOk;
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

// The order as a change compares it: header and lines as they are stored.
QString fingerprintOf(const TModelInstockEx &o)
{
    QList<Columns> lines;
    for (const TModelInstockOrderDetail &d : o.Stocks)
        lines << lineColumns(normalised(d));
    return fingerprint(headerColumns(normalised(o)), lines);
}

int lockHeader(TBaseDbMrg *p, const QString &guid)
{
    return p->ExecAnSql(QStringLiteral("UPDATE InStockOrder SET UpdateUserID = ?, UpdateTime = ? WHERE InStockGUID = ?"),
                        {CurrentUserID, QDateTime::currentDateTime(), guid});
}

bool insertLines(TBaseDbMrg *p, const TModelInstockOrderDetailList &lines)
{
    QList<Columns> rows;
    rows.reserve(lines.size());
    for (const TModelInstockOrderDetail &d : lines)
        rows << lineColumns(d);
    return insertRows(p, kLines, rows);
}

bool writeLog(const QString &title, const QString &newData, int type, int status)
{
    return BllOperateLog().AddLog(title, QString(), newData, type, status);
}

// The lines as a unit stores them: keys unique, the header's key and
// supplier code in every line.
void prepareLines(TModelInstockEx &o)
{
    uniqueKeys(o.Stocks, [](TModelInstockOrderDetail &d) -> QString & { return d.InStockDetailGUID; });
    for (TModelInstockOrderDetail &d : o.Stocks) {
        d.InStockGUID = o.InStockGUID;
        d.CompanyCode = o.CompanyCode;
        d = normalised(d);
    }
}

} // namespace

// ------------------------------------------------------------------ numbers

QString BllInStockOrder::GetMaxOrderNum(const QString &prefix, const QDate &day) const
{
    return OrderNumber::maxCode(kHeader, OrderNumber::dayKey(prefixOf(prefix), day));
}

QString BllInStockOrder::NextOrderNum(const QString &prefix, const QDate &day) const
{
    const QString key = OrderNumber::dayKey(prefixOf(prefix), day);
    return OrderNumber::next(key, OrderNumber::maxCode(kHeader, key));
}

// ------------------------------------------------------------------ rows

bool BllInStockOrder::AddMainOrder(const TModelInstockOrder &order) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelInstockOrder o = normalised(order);
    if (!p || o.InStockGUID.isEmpty())
        return false;
    return insertRow(p, kHeader, headerColumns(o));
}

bool BllInStockOrder::UpdateMainOrder(const TModelInstockOrder &order) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelInstockOrder o = normalised(order);
    if (!p || o.InStockGUID.isEmpty())
        return false;
    QStringList sets;
    QVariantList params;
    for (const auto &c : headerColumns(o)) {
        if (keptOnUpdate(c.first))
            continue;
        sets << c.first + QStringLiteral(" = ?");
        params << c.second;
    }
    return updateRow(p, kHeader, sets, params, kKey, o.InStockGUID) == 1;
}

bool BllInStockOrder::UpdateMainOrder(const TModelInstockOrder &order, const TModelInstockOrder &loaded) const
{
    TBaseDbMrg *p = Store::pool();
    TModelInstockOrder o = normalised(order);
    const TModelInstockOrder was = normalised(loaded);
    if (!p || o.InStockGUID.isEmpty())
        return false;
    if (!o.UpdateTime.isValid())
        o.UpdateTime = QDateTime::currentDateTime();
    const Columns now = headerColumns(o);
    const Columns before = headerColumns(was);
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < now.size(); ++i) {
        const QString &name = now.at(i).first;
        if (name == QLatin1String("UpdateTime") || name == QLatin1String("UpdateUserID")) {
            sets << name + QStringLiteral(" = ?");
            params << now.at(i).second;
        } else if (now.at(i).second == before.at(i).second || keptOnUpdate(name)) {
            continue;
        } else if (name == QLatin1String("PayAmount")) {
            sets << QStringLiteral("PayAmount = ROUND(COALESCE(PayAmount, 0) + ?, 4)");
            params << amount(now.at(i).second.toDouble() - before.at(i).second.toDouble());
        } else {
            sets << name + QStringLiteral(" = ?");
            params << now.at(i).second;
        }
    }
    return updateRow(p, kHeader, sets, params, kKey, o.InStockGUID) == 1;
}

bool BllInStockOrder::DelMainOrder(const QString &Guid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM InStockOrder WHERE InStockGUID = ?"), {guidKey(Guid)}) > 0;
}

bool BllInStockOrder::AddDetailOrder(const TModelInstockOrderDetail &detail) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelInstockOrderDetail d = normalised(detail);
    if (!p || d.InStockDetailGUID.isEmpty() || d.InStockGUID.isEmpty())
        return false;
    return insertRow(p, kLines, lineColumns(d));
}

bool BllInStockOrder::UpdateDetailOrder(const TModelInstockOrderDetail &Detail) const
{
    TBaseDbMrg *p = Store::pool();
    const TModelInstockOrderDetail d = normalised(Detail);
    if (!p || d.InStockDetailGUID.isEmpty())
        return false;
    QStringList sets;
    QVariantList params;
    for (const auto &c : lineColumns(d)) {
        if (c.first == kLineKey)
            continue;
        sets << c.first + QStringLiteral(" = ?");
        params << c.second;
    }
    return updateRow(p, kLines, sets, params, kLineKey, d.InStockDetailGUID) == 1;
}

bool BllInStockOrder::DelDetailOrder(const QString &detailGuid) const
{
    TBaseDbMrg *p = Store::pool();
    return p
           && p->ExecAnSql(QStringLiteral("DELETE FROM InStockOrderDetail WHERE InStockDetailGUID = ?"), {guidKey(detailGuid)})
                  > 0;
}

bool BllInStockOrder::DelDetailOrderByMainGuid(const QString &guid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM InStockOrderDetail WHERE InStockGUID = ?"), {guidKey(guid)}) > 0;
}

TModelInstockOrderDetailList BllInStockOrder::GetDetailOrders(const QString &OrderGuid) const
{
    TModelInstockOrderDetailList out;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return out;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("InStockOrderLines"),
                                        QLatin1String(kLineSelect)
                                            + QStringLiteral(" WHERE InStockGUID = ? ORDER BY InStockDetailID"),
                                        {guidKey(OrderGuid)});
    for (int i = 0; i < q->recordCount(); ++i)
        out << lineOf(*q, i);
    q->close();
    return out;
}

TModelInstockEx BllInStockOrder::GetOrder(const QString &OrderGuid) const
{
    TModelInstockEx o;
    bool found = false;
    if (TBaseDbMrg *p = Store::pool())
        readOrder(p, kKey, guidKey(OrderGuid), &o, &found);
    return o;
}

TModelInstockEx BllInStockOrder::GetOrderByCode(const QString &orderCode) const
{
    TModelInstockEx o;
    bool found = false;
    if (TBaseDbMrg *p = Store::pool())
        readOrder(p, QStringLiteral("OrderCode"), orderCode.trimmed(), &o, &found);
    return o;
}

QString BllInStockOrder::Fingerprint(const QString &orderCode, bool lockFirst) const
{
    TBaseDbMrg *p = Store::pool();
    TModelInstockEx o;
    bool found = false;
    if (!p || orderCode.trimmed().isEmpty() || !readOrder(p, QStringLiteral("OrderCode"), orderCode.trimmed(), &o, &found)
        || !found)
        return {};
    if (lockFirst && (lockHeader(p, o.InStockGUID) != 1 || !readOrder(p, kKey, o.InStockGUID, &o, &found) || !found))
        return {};
    return fingerprintOf(o);
}

bool BllInStockOrder::AddOrder(TModelInstockEx &order) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    TModelInstockEx o = order;
    static_cast<TModelInstockOrder &>(o) = normalised(order);
    if (o.InStockGUID.isEmpty())
        o.InStockGUID = NewGuid();
    uniqueKeys(o.Stocks, [](TModelInstockOrderDetail &d) -> QString & { return d.InStockDetailGUID; });
    for (TModelInstockOrderDetail &d : o.Stocks) {
        d.InStockGUID = o.InStockGUID;
        d = normalised(d);
    }
    const bool ok = Store::inBatch(p, [&] { return insertRow(p, kHeader, headerColumns(o)) && insertLines(p, o.Stocks); });
    if (ok)
        order = o;
    return ok;
}

bool BllInStockOrder::StartBatch() const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->StartBatch();
}

bool BllInStockOrder::CommitBatch() const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->CommitBatch();
}

void BllInStockOrder::CancelBatch() const
{
    if (TBaseDbMrg *p = Store::pool())
        p->CancelBatch();
}

// ------------------------------------------------------------------ units of work

TOrderResult BllInStockOrder::SaveNewInStockOrder(TModelInstockEx &order, const TOrderSaveOptions &options) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failedResult(TOrderError::Database);
    if (order.Stocks.isEmpty())
        return failedResult(TOrderError::NoLines);

    TModelInstockEx o = order;
    static_cast<TModelInstockOrder &>(o) = normalised(order);
    const QDateTime now = QDateTime::currentDateTime();
    if (o.InStockGUID.isEmpty())
        o.InStockGUID = NewGuid();
    if (!o.CreateTime.isValid())
        o.CreateTime = now;
    if (o.AddUserID == 0 && o.AddUserName.isEmpty()) {
        o.AddUserID = CurrentUserID;
        o.AddUserName = col("AddUserName", CurrentUserName);
    }
    o.UpdateTime = now;
    o.UpdateUserID = CurrentUserID;
    o.WithoutStock = options.moveStock ? 0 : 1;
    prepareLines(o);
    if (!options.autoNumber && o.OrderCode.isEmpty())
        return failedResult(TOrderError::NoCode);

    const QString dayKey = OrderNumber::dayKey(prefixOf(options.prefix), o.CreateTime.date());
    const TOrderError error = saveNew(p, kHeader, dayKey, options, o.OrderCode, [&](bool report, bool &headerFailed) {
        if (!insertRow(p, kHeader, headerColumns(o), report)) {
            headerFailed = true;
            return false;
        }
        if (options.moveStock) {
            TStockMoves moves;
            for (const TModelInstockOrderDetail &d : o.Stocks)
                moves.add(d, +1);
            if (!moves.apply())
                return false;
        }
        if (!insertLines(p, o.Stocks))
            return false;
        return !options.writeLog || writeLog(QStringLiteral("新增入库单完成") + o.OrderCode, QString(), 1, 0);
    });
    if (error != TOrderError::None)
        return failedResult(error, options.autoNumber ? QString() : o.OrderCode);
    order = o;
    return okResult(o.OrderCode);
}

TOrderResult BllInStockOrder::SaveChangedInStockOrder(const TModelInstockEx &loaded, TModelInstockEx &changed,
                                                      const TOrderSaveOptions &options) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failedResult(TOrderError::Database);
    const QString guid = guidKey(loaded.InStockGUID);
    if (guid.isEmpty())
        return failedResult(TOrderError::NotFound);
    if (changed.Stocks.isEmpty())
        return failedResult(TOrderError::NoLines);

    TModelInstockEx was = loaded;
    static_cast<TModelInstockOrder &>(was) = normalised(loaded);
    for (TModelInstockOrderDetail &d : was.Stocks)
        d = normalised(d);
    TModelInstockEx o = changed;
    static_cast<TModelInstockOrder &>(o) = normalised(changed);
    o.InStockGUID = guid;
    o.CreateTime = was.CreateTime;
    o.AddUserID = was.AddUserID;
    o.AddUserName = was.AddUserName;
    o.UpdateTime = QDateTime::currentDateTime();
    o.UpdateUserID = CurrentUserID;
    if (o.OrderCode.isEmpty())
        o.OrderCode = was.OrderCode;
    prepareLines(o);

    TOrderError error = TOrderError::Database;
    TModelInstockEx stored;
    TModelInstockOrderDetailList lines;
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
        // A payment or another workstation changed the order since the
        // window loaded it: the window's lines and amounts are stale.
        if (fingerprintOf(stored) != fingerprintOf(was)) {
            error = TOrderError::Changed;
            return false;
        }
        o.WithoutStock = stored.WithoutStock;
        lines = mergeLines(was.Stocks, o.Stocks, stored.Stocks, lineKey, sameLine);
        if (!UpdateMainOrder(o, was))
            return false;
        if (!stored.WithoutStock) {
            TStockMoves moves;
            QHash<QString, const TModelInstockOrderDetail *> storedBy;
            for (const TModelInstockOrderDetail &d : stored.Stocks) {
                moves.add(d, -1);
                storedBy.insert(lineKey(d), &d);
            }
            for (const TModelInstockOrderDetail &d : lines) {
                moves.add(d, +1);
                if (const TModelInstockOrderDetail *was = storedBy.value(lineKey(d)))
                    moves.carry(*was, d);
            }
            if (!moves.apply())
                return false;
        }
        if (p->ExecAnSql(QStringLiteral("DELETE FROM InStockOrderDetail WHERE InStockGUID = ?"), {guid}) < 0)
            return false;
        if (!insertLines(p, lines))
            return false;
        return !options.writeLog || writeLog(QStringLiteral("修改入库单完成") + o.OrderCode, QString(), 2, 0);
    });
    if (!ok)
        return failedResult(error, stored.OrderCode);
    o.Stocks = lines;
    changed = o;
    return okResult(o.OrderCode);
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

TOrderResult BllInStockOrder::DeleteInStockOrder(const QString &guid, const TOrderSaveOptions &options) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failedResult(TOrderError::Database);
    const QString key = guidKey(guid);
    TOrderError error = TOrderError::Database;
    TModelInstockEx stored;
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
        if (!stored.WithoutStock) {
            TStockMoves moves;
            for (const TModelInstockOrderDetail &d : stored.Stocks)
                moves.add(d, -1);
            if (!moves.apply())
                return false;
        }
        if (p->ExecAnSql(QStringLiteral("DELETE FROM InStockOrderDetail WHERE InStockGUID = ?"), {key}) < 0)
            return false;
        if (p->ExecAnSql(QStringLiteral("DELETE FROM InStockOrder WHERE InStockGUID = ?"), {key}) != 1)
            return false;
        return !options.writeLog || writeLog(QStringLiteral("删除入库单完成,单号") + stored.OrderCode, QString(), 3, 0);
    });
    if (!ok)
        return failedResult(error, stored.OrderCode);
    return okResult(stored.OrderCode);
}
