#include "returns/bllsalereturn.h"

#include "accounts/blloperatelog.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/record.h"
#include "app/store.h"
#include "app/utils.h"
#include "model/modelsellorder.h"
#include "orders/bllsellorder.h"
#include "orders/orderstock.h"
#include "orders/ordertotals.h"

#include <QHash>

using Store::amount;

namespace {

const QString kTable = QStringLiteral("SalesReturn");

const Store::Record<TModelSellReturn> &returnRecord()
{
    using R = TModelSellReturn;
    static const Store::Record<R> r(kTable, {{"SalesReturnID", &R::SalesReturnID},
                                             {"SalesReturnGUID", &R::SalesReturnGUID, Store::Form::Key},
                                             {"CreateTime", &R::CreateTime},
                                             {"PModel", &R::PModel},
                                             {"PProductor", &R::PProductor},
                                             {"PPackage", &R::PPackage},
                                             {"PProductDate", &R::PProductDate},
                                             {"Punit", &R::Punit},
                                             {"PQuantity", &R::PQuantity},
                                             {"Pprice", &R::Pprice},
                                             {"Amount", &R::Amount},
                                             {"TaxAmount", &R::TaxAmount},
                                             {"AddUserID", &R::AddUserID},
                                             {"AddUserName", &R::AddUserName},
                                             {"Remark", &R::Remark, Store::Form::Memo},
                                             {"OrderCode", &R::OrderCode},
                                             {"SalesOrderGUID", &R::SalesOrderGUID, Store::Form::KeyOrNull},
                                             {"SalesOrderDetailGUID", &R::SalesOrderDetailGUID, Store::Form::KeyOrNull},
                                             {"CompanyCode", &R::CompanyCode},
                                             {"CompanyName", &R::CompanyName}});
    return r;
}

QString guidKey(const QString &guid)
{
    return guid.trimmed().toUpper();
}

// The row as it is stored: a new key and time where none is given.
TModelSellReturn normalised(const TModelSellReturn &v)
{
    TModelSellReturn r = returnRecord().cleaned(v);
    if (r.SalesReturnGUID.isEmpty())
        r.SalesReturnGUID = NewGuid();
    if (!r.CreateTime.isValid())
        r.CreateTime = QDateTime::currentDateTime();
    return r;
}

bool insert(TBaseDbMrg *p, const TModelSellReturn &r)
{
    const Store::Statement s = returnRecord().insert(r);
    return p->ExecAnSql(s.sql, s.params) == 1;
}

void addEquals(Store::Where &w, const QString &column, const QString &text)
{
    const QString t = Store::clean(text).trimmed();
    if (!t.isEmpty())
        w.add(column + QStringLiteral(" = ?"), {t});
}

QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TReturnResult failed(TReturnError error, int line = -1, double limit = 0)
{
    TReturnResult r;
    r.error = error;
    r.failedLine = line;
    r.limit = limit;
    return r;
}

} // namespace

// ------------------------------------------------------------------ criteria

QString TReturnQryCriteria::describe() const
{
    if (!orderCode.trimmed().isEmpty())
        return QStringLiteral("销售单号：") + orderCode.trimmed();
    QString s = QStringLiteral("销售员：") + (seller.trimmed().isEmpty() ? QStringLiteral("所有") : seller.trimmed())
                + QStringLiteral(" 产品关键字：") + product.trimmed() + QStringLiteral(" 客户关键字：")
                + customer.trimmed();
    if (fromDay.isValid() && toDay.isValid())
        s += QStringLiteral(" 日期范围：") + fromDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
             + toDay.toString(QStringLiteral("yyyy-MM-dd"));
    return s;
}

// ------------------------------------------------------------------ rows

bool BLLsaleReturn::Add(TModelSellReturn &value) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    const TModelSellReturn r = normalised(value);
    if (!insert(p, r))
        return false;
    value = r;
    return true;
}

bool BLLsaleReturn::Add(TModelSellReturnList &values) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || values.isEmpty())
        return false;
    TModelSellReturnList rows;
    for (const TModelSellReturn &v : values)
        rows << normalised(v);
    const bool ok = Store::inBatch(p, [&] {
        for (const TModelSellReturn &r : rows)
            if (!insert(p, r))
                return false;
        return true;
    });
    if (ok)
        values = rows;
    return ok;
}

TModelSellReturnList BLLsaleReturn::Getlist(const TSellReturnCriteria &c) const
{
    TModelSellReturnList out;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return out;
    Store::Where w;
    if (!c.guid.trimmed().isEmpty())
        w.add(QStringLiteral("SalesReturnGUID = ?"), {guidKey(c.guid)});
    addEquals(w, QStringLiteral("OrderCode"), c.orderCode);
    if (!c.orderGuid.trimmed().isEmpty())
        w.add(QStringLiteral("SalesOrderGUID = ?"), {guidKey(c.orderGuid)});
    if (!c.detailGuid.trimmed().isEmpty())
        w.add(QStringLiteral("SalesOrderDetailGUID = ?"), {guidKey(c.detailGuid)});
    if (c.positiveOnly)
        w.add(QStringLiteral("PQuantity > 0"));
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM SalesReturn%2 ORDER BY CreateTime, SalesReturnID")
                                       .arg(returnRecord().selectList(), w.clause()),
                                   w.params);
    out = returnRecord().readAll(*q);
    q->close();
    return out;
}

TModelSellReturn BLLsaleReturn::Get(const QString &gid) const
{
    if (gid.trimmed().isEmpty())
        return {};
    TSellReturnCriteria c;
    c.guid = gid;
    const TModelSellReturnList rows = Getlist(c);
    return rows.isEmpty() ? TModelSellReturn() : rows.first();
}

bool BLLsaleReturn::Del(const TModelSellReturn &value) const
{
    return Del(value.SalesReturnGUID);
}

bool BLLsaleReturn::Del(const QString &Guid) const
{
    TBaseDbMrg *p = Store::pool();
    const QString key = guidKey(Guid);
    return p && !key.isEmpty()
           && p->ExecAnSql(QStringLiteral("DELETE FROM SalesReturn WHERE SalesReturnGUID = ?"), {key}) > 0;
}

bool BLLsaleReturn::DelReturns(const TModelSellReturnList &rows) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || rows.isEmpty())
        return false;
    return Store::inBatch(p, [&] {
        for (const TModelSellReturn &r : rows) {
            if (!Del(r.SalesReturnGUID))
                return false;
            if (!BllOperateLog().AddLog(QStringLiteral("删除退货记录"), QString(),
                                        QStringLiteral("退货日期：") + timeText(r.CreateTime)
                                            + QStringLiteral(" 销售单号：") + r.OrderCode,
                                        3, 1))
                return false;
        }
        return true;
    });
}

// ------------------------------------------------------------------ list

bool BLLsaleReturn::Query(const TReturnQryCriteria &c, TPoolQuery *q) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !q)
        return false;
    const SqlDialect &d = p->dialect();
    Store::Where w;
    w.add(QStringLiteral("r.PQuantity > 0"));
    if (!c.orderCode.trimmed().isEmpty()) {
        addEquals(w, QStringLiteral("r.OrderCode"), c.orderCode);
    } else {
        static const char *const products[] = {"r.PModel", "r.PProductor", "r.PPackage", "r.PProductDate"};
        addEquals(w, QLatin1String(products[qBound(0, int(c.productField), 3)]), c.product);
        const QString customer = Store::clean(c.customer).trimmed();
        if (!customer.isEmpty()) {
            if (c.customerField == TReturnQryCriteria::ByName)
                w.add(d.likeExpr(QStringLiteral("r.CompanyName")), {SqlLike::contains(customer)});
            else
                w.add(QStringLiteral("r.CompanyCode = ?"), {customer});
        }
        const QString seller = Store::clean(c.seller).trimmed();
        if (!seller.isEmpty())
            w.add(QStringLiteral("EXISTS (SELECT 1 FROM SalesOrder o WHERE o.OrderCode = r.OrderCode AND "
                                 "o.SalesUserName = ?)"),
                  {seller});
        if (c.fromDay.isValid() && c.toDay.isValid()) {
            w.add(QStringLiteral("r.CreateTime >= ?"), {qMin(c.fromDay, c.toDay).startOfDay()});
            w.add(QStringLiteral("r.CreateTime < ?"), {qMax(c.fromDay, c.toDay).addDays(1).startOfDay()});
        }
    }
    // As on the sales desk, a user who is not an administrator reaches the
    // returns of the orders he created (and the returns he made himself).
    if (CurrentUserType != 1)
        w.add(QStringLiteral("(r.AddUserID = ? OR EXISTS (SELECT 1 FROM SalesOrder o WHERE o.OrderCode = r.OrderCode "
                             "AND o.AddUserID = ?))"),
              {CurrentUserID, CurrentUserID});
    // The salesman comes from the order of the same number; a correlated
    // look-up keeps one list row per return row whatever the orders hold.
    // Price and amounts (price x quantity) leave only with "1005".
    const bool prices = HasDataPrivilege(DataRight::SeeSalePrice);
    const QString sql =
        QStringLiteral("SELECT r.SalesReturnGUID, r.SalesReturnID, r.CreateTime, r.PModel, r.PProductor, r.PPackage, "
                       "r.PProductDate, r.PQuantity, r.Punit, %1 AS Pprice, %2 AS Amount, %3 AS TaxAmount, "
                       "r.AddUserID, r.AddUserName, r.Remark, r.OrderCode, r.SalesOrderGUID, r.SalesOrderDetailGUID, "
                       "r.CompanyCode, r.CompanyName, "
                       "(SELECT MAX(o.SalesUserName) FROM SalesOrder o WHERE o.OrderCode = r.OrderCode) "
                       "AS SalesUserName FROM SalesReturn r")
            .arg(prices ? QStringLiteral("r.Pprice") : QStringLiteral("NULL"),
                 prices ? QStringLiteral("r.Amount") : QStringLiteral("NULL"),
                 prices ? QStringLiteral("r.TaxAmount") : QStringLiteral("NULL"))
        + w.clause() + QStringLiteral(" ORDER BY r.CreateTime, r.SalesReturnID");
    return p->Opendataset(sql, q, w.params);
}

// ------------------------------------------------------------------ return from an order

bool BLLsaleReturn::MayReturn(int addUserId)
{
    return CurrentUserType == 1 || addUserId == CurrentUserID;
}

TReturnResult BLLsaleReturn::ReturnFromOrder(const QString &orderGuid, const QList<TReturnLine> &lines,
                                             const QString &reason) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return failed(TReturnError::Database);
    const QString guid = guidKey(orderGuid);
    if (guid.isEmpty())
        return failed(TReturnError::NotFound);
    if (lines.isEmpty())
        return failed(TReturnError::NoLines);
    for (int i = 0; i < lines.size(); ++i)
        if (!(amount(lines.at(i).quantity) > 0))
            return failed(TReturnError::BadQuantity, i);

    const BllSellOrder orders;
    TReturnResult result = failed(TReturnError::Database);
    const QDateTime now = QDateTime::currentDateTime();
    const bool ok = Store::inBatch(p, [&] {
        // The header row is locked first, as every change of an order does,
        // so that the lines read below stay as they are until the commit.
        const int locked = p->ExecAnSql(
            QStringLiteral("UPDATE SalesOrder SET UpdateUserID = ?, UpdateTime = ? WHERE SalesOrderGUID = ?"),
            {CurrentUserID, now, guid});
        if (locked != 1) {
            if (locked == 0)
                result.error = TReturnError::NotFound;
            return false;
        }
        const TModelSellOrderEx order = orders.GetOrder(guid);
        if (order.SalesOrderGUID.isEmpty())
            return false;
        if (!MayReturn(order.AddUserID)) {
            result.error = TReturnError::NotYours;
            return false;
        }
        result.orderCode = order.OrderCode;
        QHash<QString, int> lineAt;
        for (int i = 0; i < order.Stocks.size(); ++i)
            lineAt.insert(guidKey(order.Stocks.at(i).SalesOrderDetailGUID), i);

        // What each stored line gives back (a line named twice adds up).
        QHash<int, double> taken;
        TStockMoves moves;
        TModelSellOrderEx after = order;
        for (int i = 0; i < lines.size(); ++i) {
            const int at = lineAt.value(guidKey(lines.at(i).detailGuid), -1);
            if (at < 0) {
                result = failed(TReturnError::LineGone, i);
                return false;
            }
            const TModelSellOrderDetail &line = order.Stocks.at(at);
            const double r = amount(lines.at(i).quantity);
            const double already = taken.value(at);
            if (amount(already + r) > amount(line.PQuantity)) {
                result = failed(TReturnError::TooMuch, i, amount(line.PQuantity - already));
                return false;
            }
            taken[at] = amount(already + r);
            const double left = amount(line.PQuantity - taken[at]);
            TModelSellOrderDetail &kept = after.Stocks[at];
            kept.PQuantity = left;
            kept.PaymentAmount = OrderTotals::amount(line.PPrice, left);
            kept.PaymentTaxAmount = OrderTotals::taxAmount(line.PPrice, left, order.TaxRate);
            if (p->ExecAnSql(QStringLiteral("UPDATE SalesOrderDetail SET PQuantity = ROUND(PQuantity - ?, 4), "
                                            "PaymentAmount = ?, PaymentTaxAmount = ? WHERE SalesOrderDetailGUID = ?"),
                             {r, kept.PaymentAmount, kept.PaymentTaxAmount, line.SalesOrderDetailGUID})
                != 1)
                return false;
            const double taxAmount = OrderTotals::taxAmount(line.PPrice, r, order.TaxRate);

            TModelSellReturn row;
            row.CreateTime = now;
            row.PModel = line.PModel;
            row.PProductor = line.PProductor;
            row.PPackage = line.PPackage;
            row.PProductDate = line.PProductDate;
            row.Punit = line.Punit;
            row.PQuantity = r;
            row.Pprice = line.PPrice;
            row.Amount = OrderTotals::amount(line.PPrice, r);
            row.TaxAmount = taxAmount;
            row.AddUserID = CurrentUserID;
            row.AddUserName = CurrentUserName;
            row.Remark = reason;
            row.OrderCode = order.OrderCode;
            row.SalesOrderGUID = order.SalesOrderGUID;
            row.SalesOrderDetailGUID = line.SalesOrderDetailGUID;
            row.CompanyCode = order.CompanyCode;
            row.CompanyName = order.CompanyName;
            if (!insert(p, normalised(row)))
                return false;

            // Back onto the stock row the sale took it from; an order saved
            // without stock took none and gets none back.
            if (!order.WithoutStock) {
                TModelSellOrderDetail back = line;
                back.PQuantity = r;
                moves.add(back, +1);
            }
        }
        // The receivable is what the lines left, freight and other charges
        // come to, as for a saved order (the header is locked: no other
        // change can come in between).
        if (p->ExecAnSql(QStringLiteral("UPDATE SalesOrder SET NeedPay = ? WHERE SalesOrderGUID = ?"),
                         {OrderTotals::receivable(after), guid})
            != 1)
            return false;
        if (!orders.RecomputePayStatus(guid))
            return false;
        if (!moves.apply())
            return false;
        TReceiptState state;
        if (!orders.GetReceiptState(guid, &state))
            return false;
        result.needPay = state.needPay;
        result.payAmount = state.payAmount;
        result.payStatus = state.payStatus;
        return BllOperateLog().AddLog(QStringLiteral("销售退货,销售单号：") + order.OrderCode, QString(), QString(), 2, 1);
    });
    if (!ok) {
        if (result.error == TReturnError::None)
            result.error = TReturnError::Database;
        result.ok = false;
        return result;
    }
    result.ok = true;
    result.error = TReturnError::None;
    return result;
}
