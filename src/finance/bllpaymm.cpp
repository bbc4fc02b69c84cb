#include "finance/bllpaymm.h"

#include "app/dialect.h"
#include "app/record.h"
#include "app/store.h"
#include "finance/financesql.h"
#include "orders/bllinstockorder.h"

#include <cmath>

using namespace Store;

namespace {
const QString kTable = QStringLiteral("paymm");

const Record<TModelPaymm> &paymentRecord()
{
    using R = TModelPaymm;
    static const Record<R> r(kTable, {{"ID", &R::ID},
                                      {"Provider", &R::Provider},
                                      {"OrderCode", &R::OrderCode},
                                      {"TotalAmount", &R::TotalAmount},
                                      {"Userid", &R::Userid},
                                      {"Username", &R::Username},
                                      {"PayMethod", &R::PayMethod},
                                      {"paycurrency", &R::paycurrency},
                                      {"CreateTime", &R::CreateTime},
                                      {"remark", &R::remark, Form::Memo},
                                      {"Pmodel", &R::Pmodel},
                                      {"Pquantity", &R::Pquantity},
                                      {"PPrice", &R::PPrice}});
    return r;
}
}

bool BllPaymm::AddPays(TModelPaymmList &rows, const QHash<QString, QString> &loadedOrders, bool *changed) const
{
    TBaseDbMrg *p = pool();
    if (changed)
        *changed = false;
    if (!p || rows.isEmpty())
        return false;
    for (const TModelPaymm &r : rows)
        if (!std::isfinite(r.TotalAmount) || !std::isfinite(r.Pquantity) || !std::isfinite(r.PPrice))
            return false;
    const BllInStockOrder orders;
    return inBatch(p, [&] {
        // The orders the payment was made from must still be as loaded.
        for (auto it = loadedOrders.cbegin(); it != loadedOrders.cend(); ++it) {
            if (BllInStockOrder().Fingerprint(it.key(), true) != it.value()) {
                if (changed)
                    *changed = true;
                return false;
            }
        }
        for (TModelPaymm &r : rows) {
            r.Userid = CurrentUserID;
            r.Username = CurrentUserName;
            r.OrderCode = column(kTable, QStringLiteral("OrderCode"), r.OrderCode);
            // Without a time of its own the payment gets the database's current time.
            const Statement s =
                paymentRecord().insert(r, {}, nowIfInvalid(QStringLiteral("CreateTime"), r.CreateTime, p->dialect()));
            if (p->ExecAnSql(s.sql, s.params) != 1)
                return false;
            r.ID = int(p->LastInsertId(kTable, QStringLiteral("ID")));
            if (r.ID <= 0)
                return false;
            // A payment for a purchase order is paid on that order too.
            if (!r.OrderCode.isEmpty() && !orders.AddPayment(r.OrderCode, r.TotalAmount))
                return false;
        }
        return true;
    });
}

bool BllPaymm::DelPay(int id) const
{
    TBaseDbMrg *p = pool();
    if (!p)
        return false;
    return inBatch(p, [&] {
        TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT OrderCode, TotalAmount FROM paymm WHERE ID = ?"), {id});
        const bool found = q->isOpen() && q->recordCount() == 1;
        const Row row(*q, 0);
        const QString code = found ? row.text(QStringLiteral("OrderCode")) : QString();
        const double paid = found ? row.amount(QStringLiteral("TotalAmount")) : 0;
        q->close();
        if (!found || p->ExecAnSql(QStringLiteral("DELETE FROM paymm WHERE ID = ?"), {id}) != 1)
            return false;
        // The order's paid amount goes down with it (unless the order is gone).
        bool missing = false;
        return code.isEmpty() || BllInStockOrder().AddPayment(code, -paid, &missing) || missing;
    });
}

bool BllPaymm::QryPay(const TPayCriteria &c, TPoolQuery *q) const
{
    TBaseDbMrg *p = pool();
    if (!p || !q)
        return false;
    const SqlDialect &d = p->dialect();
    Where w;
    w.add(QStringLiteral("Userid > 0"));
    FinanceSql::addContains(w, d, QStringLiteral("Pmodel"), c.product);
    FinanceSql::addContains(w, d, QStringLiteral("Provider"), c.provider);
    FinanceSql::addDays(w, QStringLiteral("CreateTime"), c.fromDay, c.toDay);
    FinanceSql::addEquals(w, QStringLiteral("Username"), c.userName);
    FinanceSql::addEquals(w, QStringLiteral("PayMethod"), c.payMethod);
    FinanceSql::addEquals(w, QStringLiteral("paycurrency"), c.payCurrency);
    // The unit price paid to a supplier is a cost price: "1001" only.
    const QString price = HasDataPrivilege(DataRight::SeeCostPrice) ? QStringLiteral("PPrice") : QStringLiteral("NULL");
    return p->Opendataset(QStringLiteral("SELECT ID, Pmodel, Pquantity, %1 AS Pprice, Provider, OrderCode, "
                                         "TotalAmount, Userid, Username, remark, CreateTime, PayMethod, paycurrency "
                                         "FROM paymm")
                                  .arg(price)
                              + w.clause() + QStringLiteral(" ORDER BY CreateTime, ID"),
                          q, w.params);
}

bool BllPaymm::GetInstockLines(const QString &orderCode, TPoolQuery *q) const
{
    TBaseDbMrg *p = pool();
    if (!p || !q)
        return false;
    QString prices;
    if (HasDataPrivilege(DataRight::SeeCostPrice))
        prices += QStringLiteral("b.PCostPrice, b.PayAmount, ");
    if (HasDataPrivilege(DataRight::SeeListPrice))
        prices += QStringLiteral("b.PPrice, ");
    return p->Opendataset(QStringLiteral("SELECT a.InStockDate, b.PModel, b.PProductor, b.PPackage, b.PProductDate, "
                                         "b.PQuantity, %1a.BuyerUserName, a.AddUserName FROM InStockOrder a "
                                         "LEFT JOIN InStockOrderDetail b ON a.InStockGUID = b.InStockGUID "
                                         "WHERE a.OrderCode = ? ORDER BY b.InStockDetailID")
                              .arg(prices),
                          q, {text(orderCode)});
}
