#include "finance/bllbalance.h"

#include "app/dialect.h"
#include "app/record.h"
#include "app/store.h"
#include "finance/financesql.h"

#include <cmath>

using namespace Store;

namespace {
const QString kTable = QStringLiteral("Balance");

const Record<TModelBalance> &balanceRecord()
{
    using R = TModelBalance;
    static const Record<R> r(kTable, {{"ID", &R::ID},
                                      {"TradeDate", &R::TradeDate},
                                      {"TradeAddress", &R::TradeAddress},
                                      {"Recv", &R::Recv},
                                      {"Pay", &R::Pay},
                                      {"Balance", &R::Balance},
                                      {"Userid", &R::Userid},
                                      {"Username", &R::Username},
                                      {"CreateTime", &R::CreateTime},
                                      {"remark", &R::remark, Form::Memo}});
    return r;
}

// The longest remark kept.
constexpr int kRemarkLength = 5000;
}

bool BllBalance::AddBalance(TModelBalance &value) const
{
    TBaseDbMrg *p = pool();
    if (!p || !std::isfinite(value.Recv) || !std::isfinite(value.Pay) || !std::isfinite(value.Balance))
        return false;
    value.Userid = CurrentUserID;
    if (CurrentUserType != 1 || text(value.Username).isEmpty())
        value.Username = CurrentUserName;
    TModelBalance row = value;
    if (!row.TradeDate.isValid())
        row.TradeDate = QDateTime::currentDateTime();
    row.remark = memo(row.remark, kRemarkLength);
    // Without a time of its own the entry gets the database's current time.
    const Statement s =
        balanceRecord().insert(row, {}, nowIfInvalid(QStringLiteral("CreateTime"), row.CreateTime, p->dialect()));
    return inBatch(p, [&] {
        if (p->ExecAnSql(s.sql, s.params) != 1)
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
