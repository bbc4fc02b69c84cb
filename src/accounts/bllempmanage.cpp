#include "bllempmanage.h"

#include "bllaccount.h"
#include "blldataprivilege.h"
#include "blluserprivilege.h"
#include "app/store.h"

namespace {

// The columns of the account list: no password.
const QStringList &listColumns()
{
    static const QStringList cols{QStringLiteral("UserID"),        QStringLiteral("UserName"),
                                  QStringLiteral("UserType"),      QStringLiteral("RealName"),
                                  QStringLiteral("AccountStatus"), QStringLiteral("Tel"),
                                  QStringLiteral("LastLoginTime"), QStringLiteral("LastLoginIp"),
                                  QStringLiteral("ValidationType"), QStringLiteral("ComputerGUID")};
    return cols;
}

} // namespace

QList<TmodelAccount> BllEmpManage::GetAccountList() const
{
    QList<TmodelAccount> list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM UserAccount ORDER BY UserID").arg(listColumns().join(QStringLiteral(", "))),
        QVariantList());
    for (q->first(); !q->eof(); q->next())
        list.append(BLLAccount::ReadAccount(q));
    q->close();
    return list;
}

std::optional<TmodelAccount> BllEmpManage::GetAnyAccount(int userid) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT %1 FROM UserAccount WHERE UserID = ?").arg(BLLAccount::Columns()),
        QVariantList{userid});
    std::optional<TmodelAccount> result;
    if (q->recordCount() > 0)
        result = BLLAccount::ReadAccount(q);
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

namespace {

const QString kOnlyAdmin = QStringLiteral("只有管理员才能设置管理员或修改管理员的帐号");
const QString kLastAdmin = QStringLiteral("不能取消、禁用或删除最后一个启用的管理员");

void say(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

bool actorIsAdmin()
{
    return CurrentUserType == 1;
}

int enabledAdministrators(TBaseDbMrg *p)
{
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT COUNT(*) FROM UserAccount WHERE UserType = ? AND AccountStatus = ?"), {1, 1});
    const int n = q->isOpen() && q->recordCount() > 0 ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

} // namespace

bool BllEmpManage::SaveAccount(TmodelAccount &account, bool newPassword, const TmodelUserPrivilegeList &rights,
                               const TmodelDataPrivilegeList &dataRights, QString *why) const
{
    TBaseDbMrg *p = Store::pool();
    int userId = 0;
    say(why, QString());
    const bool admin = actorIsAdmin();
    const bool ok = Store::inBatch(p, [&] {
        const BLLAccount accounts;
        QStringList keptKeys, keptCodes;       // what the account holds already
        std::optional<TmodelAccount> stored;
        if (account.UserID > 0) {
            stored = GetAnyAccount(account.UserID);
            if (!stored)
                return false;
            for (const TmodelUserPrivilege &r : BllUserPrivilege().GetUserPrivilege(account.UserID))
                keptKeys << r.Itemname;
            for (const TmodelDataPrivilege &r : BllDataPrivilege().GetDataPrivilege(account.UserID))
                keptCodes << r.DataCode;
        }
        if (!admin) {
            if (account.UserType == 1 || (stored && stored->UserType == 1)) {
                say(why, kOnlyAdmin);
                return false;
            }
            if (account.UserType == 2 && CurrentUserType != 2 && !(stored && stored->UserType == 2)) {
                say(why, QStringLiteral("不能授予自己没有的权限：允许操作其他用户的询报价"));
                return false;
            }
            for (const TmodelUserPrivilege &r : rights)
                if (!UserRightList.contains(r.Itemname, Qt::CaseInsensitive)
                    && !keptKeys.contains(r.Itemname, Qt::CaseInsensitive)) {
                    say(why, QStringLiteral("不能授予自己没有的权限：") + r.Itemname);
                    return false;
                }
            for (const TmodelDataPrivilege &r : dataRights)
                if (!DataRightList.contains(r.DataCode) && !keptCodes.contains(r.DataCode)) {
                    say(why, QStringLiteral("不能授予自己没有的数据权限：") + r.DataCode);
                    return false;
                }
        }
        if (!stored) {
            if (!accounts.AddAccount(account))
                return false;
            const std::optional<TmodelAccount> added = accounts.GetAccount(account.UserName);
            if (!added)
                return false;
            userId = added->UserID;
        } else {
            // The stored row, read inside the transaction, keeps what this
            // save does not change (login records, status) as it is now.
            stored->UserName = account.UserName;
            stored->RealName = account.RealName;
            stored->Tel = account.Tel;
            stored->UserType = account.UserType;
            if (newPassword)
                stored->UserPwd = account.UserPwd;
            if (!accounts.UpdateAccount(*stored))
                return false;
            userId = stored->UserID;
            if (enabledAdministrators(p) < 1) {
                say(why, kLastAdmin);
                return false;
            }
        }
        return BllUserPrivilege().ReplaceUserPrivilege(userId, rights)
               && BllDataPrivilege().ReplaceDataPrivilege(userId, dataRights);
    });
    if (ok)
        account.UserID = userId;
    return ok;
}

bool BllEmpManage::DeleteAccount(int userid, QString *why) const
{
    TBaseDbMrg *p = Store::pool();
    say(why, QString());
    return Store::inBatch(p, [&] {
        const std::optional<TmodelAccount> stored = GetAnyAccount(userid);
        if (!stored)
            return false;
        if (stored->UserType == 1) {
            say(why, actorIsAdmin() ? QStringLiteral("管理员帐号不能删除，请先取消其管理员身份") : kOnlyAdmin);
            return false;
        }
        return BllUserPrivilege().DelUserPrivilege(userid) && BllDataPrivilege().DeldataPrivilege(userid)
               && p->ExecAnSql(QStringLiteral("DELETE FROM UserAccount WHERE UserID = ? "
                                              "AND (UserType IS NULL OR UserType <> 1)"),
                               QVariantList{userid})
                      == 1;
    });
}

bool BllEmpManage::SetAccountStatus(int userid, int status, QString *why) const
{
    TBaseDbMrg *p = Store::pool();
    say(why, QString());
    return Store::inBatch(p, [&] {
        const std::optional<TmodelAccount> stored = GetAnyAccount(userid);
        if (!stored)
            return false;
        if (stored->UserType == 1 && !actorIsAdmin()) {
            say(why, kOnlyAdmin);
            return false;
        }
        if (p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET AccountStatus = ? WHERE UserID = ?"),
                         QVariantList{status, userid})
            <= 0)
            return false;
        if (enabledAdministrators(p) < 1) {
            say(why, kLastAdmin);
            return false;
        }
        return true;
    });
}

bool BllEmpManage::SetValidationType(int userid, int validationType, QString *why) const
{
    TBaseDbMrg *p = Store::pool();
    say(why, QString());
    return Store::inBatch(p, [&] {
        const std::optional<TmodelAccount> stored = GetAnyAccount(userid);
        if (!stored)
            return false;
        if (stored->UserType == 1 && !actorIsAdmin()) {
            say(why, kOnlyAdmin);
            return false;
        }
        return p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET ValidationType = ? WHERE UserID = ?"),
                            QVariantList{validationType, userid})
               > 0;
    });
}
