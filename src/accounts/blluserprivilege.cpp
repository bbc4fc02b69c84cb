#include "blluserprivilege.h"

#include "app/store.h"

TmodelUserPrivilegeList BllUserPrivilege::GetUserPrivilege(int userid) const
{
    TmodelUserPrivilegeList list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT ID, UserID, Itemname, cnname FROM UserPrivilege WHERE UserID = ? ORDER BY ID"),
        QVariantList{userid});
    for (q->first(); !q->eof(); q->next()) {
        TmodelUserPrivilege r;
        r.ID = Store::readInt(q->value(0));
        r.UserID = Store::readInt(q->value(1));
        r.Itemname = Store::readText(q->value(2));
        r.cnname = Store::readText(q->value(3));
        list.append(r);
    }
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
        for (const TmodelUserPrivilege &r : value)
            if (p->ExecAnSql(QStringLiteral("INSERT INTO UserPrivilege (UserID, Itemname, cnname) VALUES (?, ?, ?)"),
                             {r.UserID, r.Itemname, r.cnname}) <= 0)
                return false;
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
