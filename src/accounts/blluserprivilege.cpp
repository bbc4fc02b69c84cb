#include "blluserprivilege.h"

#include "app/record.h"
#include "app/store.h"

namespace {

// Privilege keys (window name + control name) are written exactly as given.
const Store::Record<TmodelUserPrivilege> &privilegeRecord()
{
    using R = TmodelUserPrivilege;
    static const Store::Record<R> r(QStringLiteral("UserPrivilege"), {{"ID", &R::ID},
                                                                     {"UserID", &R::UserID},
                                                                     {"Itemname", &R::Itemname, Store::Form::Raw},
                                                                     {"cnname", &R::cnname, Store::Form::Raw}});
    return r;
}

} // namespace

TmodelUserPrivilegeList BllUserPrivilege::GetUserPrivilege(int userid) const
{
    TmodelUserPrivilegeList list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM UserPrivilege WHERE UserID = ? ORDER BY ID").arg(privilegeRecord().selectList()),
        QVariantList{userid});
    list = privilegeRecord().readAll(*q);
    q->close();
    return list;
}

bool BllUserPrivilege::DelUserPrivilege(int userid) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->ExecAnSql(QStringLiteral("DELETE FROM UserPrivilege WHERE UserID = ?"), QVariantList{userid}) >= 0;
}

bool BllUserPrivilege::ADDUserPrivilege(const TmodelUserPrivilegeList &value) const
{
    TBaseDbMrg *p = Store::pool();
    return Store::inBatch(p, [&] {
        for (const TmodelUserPrivilege &r : value) {
            const Store::Statement s = privilegeRecord().insert(r);
            if (p->ExecAnSql(s.sql, s.params) <= 0)
                return false;
        }
        return true;
    });
}

bool BllUserPrivilege::ReplaceUserPrivilege(int userid, const TmodelUserPrivilegeList &value) const
{
    TBaseDbMrg *p = Store::pool();
    return Store::inBatch(p, [&] {
        if (!DelUserPrivilege(userid))
            return false;
        TmodelUserPrivilegeList rows = value;
        for (TmodelUserPrivilege &r : rows)
            r.UserID = userid;
        return ADDUserPrivilege(rows);
    });
}
