#include "finance/bllbalance.h"

#include "app/store.h"
#include "finance/financesql.h"

#include <cmath>

using namespace Store;

namespace {
const QString kTable = QStringLiteral("Balance");
}

bool BllBalance::AddBalance(TModelBalance &value) const
{
    TBaseDbMrg *p = pool();
    if (!p || !std::isfinite(value.Recv) || !std::isfinite(value.Pay) || !std::isfinite(value.Balance))
        return false;
    value.Userid = CurrentUserID;
    if (CurrentUserType != 1 || text(value.Username).isEmpty())
        value.Username = CurrentUserName;
    QVariantList params{value.TradeDate.isValid() ? QVariant(value.TradeDate) : QVariant(QDateTime::currentDateTime()),
                        column(kTable, QStringLiteral("TradeAddress"), value.TradeAddress),
                        amount(value.Recv),
                        amount(value.Pay),
                        amount(value.Balance),
                        value.Userid,
                        column(kTable, QStringLiteral("Username"), value.Username),
                        memo(value.remark, 5000)};
    const QString time = FinanceSql::timeValue(value.CreateTime, p->dialect(), params);
    return inBatch(p, [&] {
        if (p->ExecAnSql(QStringLiteral("INSERT INTO Balance (TradeDate, TradeAddress, Recv, Pay, Balance, Userid, "
                                        "Username, remark, CreateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, %1)")
                             .arg(time),
                         params)
            != 1)
            return false;
        value.ID = int(p->LastInsertId(kTable, QStringLiteral("ID")));
        return value.ID > 0;
    });
}

bool BllBalance::DelBalance(int id) const
{
    TBaseDbMrg *p = pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM Balance WHERE ID = ?"), {id}) == 1;
}

bool BllBalance::QryBalance(const TBalanceCriteria &c, TPoolQuery *q) const
{
    TBaseDbMrg *p = pool();
    if (!p || !q)
        return false;
    Where w;
    w.add(QStringLiteral("ID > 0"));
    FinanceSql::addContains(w, p->dialect(), QStringLiteral("TradeAddress"), c.place);
    FinanceSql::addDays(w, QStringLiteral("TradeDate"), c.fromDay, c.toDay);
    FinanceSql::addEquals(w, QStringLiteral("Username"), c.userName);
    return p->Opendataset(QStringLiteral("SELECT ID, TradeDate, TradeAddress, Recv, Pay, Balance, Userid, Username, "
                                         "CreateTime, remark FROM Balance")
                              + w.clause() + QStringLiteral(" ORDER BY TradeDate, ID"),
                          q, w.params);
}
