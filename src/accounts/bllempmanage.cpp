#include "bllempmanage.h"

#include "bllaccount.h"
#include "blldataprivilege.h"
#include "blluserprivilege.h"
#include "app/store.h"

namespace {

const QString kListColumns = QStringLiteral(
    "UserID, UserName, UserType, RealName, AccountStatus, Tel, LastLoginTime, LastLoginIp, ValidationType, "
    "ComputerGUID");

} // namespace

QList<TmodelAccount> BllEmpManage::GetAccountList() const
{
    QList<TmodelAccount> list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM UserAccount ORDER BY UserID").arg(kListColumns),
                                   QVariantList());
    for (q->first(); !q->eof(); q->next()) {
        TmodelAccount a;
        a.UserID = Store::readInt(q->value(0));
        a.UserName = Store::readText(q->value(1));
        a.UserType = Store::readInt(q->value(2));
        a.RealName = Store::readText(q->value(3));
        a.AccountStatus = Store::readInt(q->value(4));
        a.Tel = Store::readText(q->value(5));
        a.LastLoginTime = Store::readDateTime(q->value(6));
        a.LastLoginIp = Store::readText(q->value(7));
        a.ValidationType = Store::readInt(q->value(8));
        a.ComputerGUID = Store::readText(q->value(9));
        list.append(a);
    }
    q->close();
    return list;
}

std::optional<TmodelAccount> BllEmpManage::GetAnyAccount(int userid) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 FROM UserAccount WHERE UserID = ?").arg(BLLAccount::Columns()),
                                   QVariantList{userid});
    std::optional<TmodelAccount> result;
    if (q->recordCount() > 0) {
        result = BLLAccount::ReadAccount(q);
    }
    q->close();
    return result;
}

bool BllEmpManage::NameTaken(const QString &name, int exceptUserId) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    QString key = name;
    while (!key.isEmpty() && key.back().isSpace())
        key.chop(1);
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM UserAccount WHERE UserName = ? AND UserID <> ?"),
                                   QVariantList{key, exceptUserId});
    const bool taken = q->recordCount() > 0 && q->value(0).toLongLong() > 0;
    q->close();
    return taken;
}

bool BllEmpManage::SaveAccount(TmodelAccount &account, bool newPassword, const TmodelUserPrivilegeList &rights,
                               const TmodelDataPrivilegeList &dataRights) const
{
    TBaseDbMrg *p = Store::pool();
    int userId = 0;
    const bool ok = Store::inBatch(p, [&] {
        const BLLAccount accounts;
        if (account.UserID <= 0) {
            if (!accounts.AddAccount(account))
                return false;
            const std::optional<TmodelAccount> added = accounts.GetAccount(account.UserName);
            if (!added)
                return false;
            userId = added->UserID;
        } else {
            // The stored row, read inside the transaction, keeps what this
            // save does not change (login records, status) as it is now.
            std::optional<TmodelAccount> stored = GetAnyAccount(account.UserID);
            if (!stored)
                return false;
            stored->UserName = account.UserName;
            stored->RealName = account.RealName;
            stored->Tel = account.Tel;
            stored->UserType = account.UserType;
            if (newPassword)
                stored->UserPwd = account.UserPwd;
            if (!accounts.UpdateAccount(*stored))
                return false;
            userId = stored->UserID;
        }
        return BllUserPrivilege().ReplaceUserPrivilege(userId, rights)
               && BllDataPrivilege().ReplaceDataPrivilege(userId, dataRights);
    });
    if (ok)
        account.UserID = userId;
    return ok;
}

bool BllEmpManage::DeleteAccount(int userid) const
{
    TBaseDbMrg *p = Store::pool();
    return Store::inBatch(p, [&] {
        return BllUserPrivilege().DelUserPrivilege(userid) && BllDataPrivilege().DeldataPrivilege(userid)
               && p->ExecAnSql(QStringLiteral("DELETE FROM UserAccount WHERE UserID = ? "
                                              "AND (UserType IS NULL OR UserType <> 1)"),
                               QVariantList{userid})
                      == 1;
    });
}

bool BllEmpManage::SetAccountStatus(int userid, int status) const
{
    TBaseDbMrg *p = Store::pool();
    return p
           && p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET AccountStatus = ? WHERE UserID = ?"),
                           QVariantList{status, userid})
                  > 0;
}

bool BllEmpManage::SetValidationType(int userid, int validationType) const
{
    TBaseDbMrg *p = Store::pool();
    return p
           && p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET ValidationType = ? WHERE UserID = ?"),
                           QVariantList{validationType, userid})
                  > 0;
}
