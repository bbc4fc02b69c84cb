#include "bllaccount.h"

#include "app/utils.h"
#include "app/record.h"
#include "app/store.h"

namespace {

// Keys and names compare the way the existing database does: trailing blanks do not count.
QString trimEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace

namespace {

// Names are written with trailing blanks removed (see stored()), the other
// texts as they are.
const Store::Record<TmodelAccount> &accountRecord()
{
    using R = TmodelAccount;
    using Store::Form;
    static const Store::Record<R> r(QStringLiteral("UserAccount"), {{"UserID", &R::UserID},
                                                                   {"UserName", &R::UserName, Form::Raw},
                                                                   {"UserPwd", &R::UserPwd, Form::Raw},
                                                                   {"UserType", &R::UserType},
                                                                   {"CreateTime", &R::CreateTime},
                                                                   {"OnlineStatus", &R::OnlineStatus},
                                                                   {"AccountStatus", &R::AccountStatus},
                                                                   {"RealName", &R::RealName, Form::Raw},
                                                                   {"Tel", &R::Tel, Form::Raw},
                                                                   {"LastLoginTime", &R::LastLoginTime},
                                                                   {"LastLoginIp", &R::LastLoginIp, Form::Raw},
                                                                   {"LoginTimes", &R::LoginTimes},
                                                                   {"ValidationType", &R::ValidationType},
                                                                   {"ComputerGUID", &R::ComputerGUID, Form::Raw}});
    return r;
}

// The names of an account as written.
TmodelAccount stored(const TmodelAccount &a)
{
    TmodelAccount r = a;
    r.UserName = trimEnd(a.UserName);
    r.RealName = trimEnd(a.RealName);
    r.Tel = trimEnd(a.Tel);
    return r;
}

} // namespace

const QString &BLLAccount::Columns()
{
    static const QString columns = accountRecord().selectList();
    return columns;
}

TmodelAccount BLLAccount::ReadAccount(const TPoolQuery *q)
{
    return accountRecord().read(*q, q->position());
}

namespace {

std::optional<TmodelAccount> selectAccount(const QString &where, const QVariantList &params)
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return std::nullopt;
    TPoolQuery *q = p->OpenDataset(
        p->dialect().limited(
            QStringLiteral("SELECT %1 FROM UserAccount WHERE AccountStatus = 1 AND %2")
                .arg(accountRecord().selectList(), where),
            1),
        params);
    std::optional<TmodelAccount> result;
    if (q->recordCount() > 0)
        result = accountRecord().read(*q, 0);
    q->close();
    return result;
}

} // namespace

bool BLLAccount::Exists(int UserID) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->IsExitThis(QStringLiteral("UserAccount"), QStringLiteral("UserID"), UserID);
}

bool BLLAccount::Exists(const QString &UserName) const
{
    TBaseDbMrg *p = Store::pool();
    return p && p->IsExitThis(QStringLiteral("UserAccount"), QStringLiteral("UserName"), trimEnd(UserName));
}

QStringList BLLAccount::GetUserNameList() const
{
    QStringList names;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return names;
    TPoolQuery *q = p->OpenDataset(
        QStringLiteral("SELECT UserName FROM UserAccount WHERE AccountStatus = ? ORDER BY UserID"), QVariantList{1});
    for (q->first(); !q->eof(); q->next())
        names << Store::readText(q->value(0));
    q->close();
    return names;
}

bool BLLAccount::AddAccount(const TmodelAccount &a) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    TmodelAccount v = stored(a);
    if (!v.CreateTime.isValid())
        v.CreateTime = QDateTime::currentDateTime();
    v.OnlineStatus = 0;
    v.AccountStatus = 1;
    v.LoginTimes = 0;
    v.ValidationType = 0;
    const Store::Statement s = accountRecord().insert(
        v, {QStringLiteral("UserName"), QStringLiteral("UserPwd"), QStringLiteral("UserType"),
            QStringLiteral("CreateTime"), QStringLiteral("OnlineStatus"), QStringLiteral("AccountStatus"),
            QStringLiteral("RealName"), QStringLiteral("Tel"), QStringLiteral("LoginTimes"),
            QStringLiteral("ValidationType")});
    return p->ExecAnSql(s.sql, s.params) > 0;
}

std::optional<TmodelAccount> BLLAccount::GetAccount(const QString &username) const
{
    std::optional<TmodelAccount> a = selectAccount(QStringLiteral("UserName = ?"), {trimEnd(username)});
    if (a)
        a->UserName = username;
    return a;
}

std::optional<TmodelAccount> BLLAccount::GetAccount(int userid) const
{
    return selectAccount(QStringLiteral("UserID = ?"), {userid});
}

std::optional<TmodelAccount> BLLAccount::CheckLogin(const QString &username, const QString &password) const
{
    std::optional<TmodelAccount> a =
        selectAccount(QStringLiteral("UserName = ? AND UserPwd = ?"), {trimEnd(username), password});
    if (!a)
        return std::nullopt;
    const QString mac = GetMacAddress();
    // A bound account may only log in from the computer it is bound to.
    if (a->ValidationType == 2 && a->ComputerGUID != mac)
        return std::nullopt;
    a->UserName = username;
    a->UserPwd = password;
    a->OnlineStatus = 1;
    a->LoginTimes += 1;
    TBaseDbMrg *p = Store::pool();
    p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET LastLoginTime = %1, LastLoginIp = ?, "
                                "LoginTimes = COALESCE(LoginTimes, 0) + 1, ComputerGUID = ? WHERE UserID = ?")
                     .arg(p->dialect().now()),
                 {GetLocalComputerName(), mac, a->UserID});
    return a;
}

bool BLLAccount::UpdateAccount(const TmodelAccount &a) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    const Store::Statement s = accountRecord().update(
        stored(a),
        {QStringLiteral("UserName"), QStringLiteral("UserPwd"), QStringLiteral("UserType"),
         QStringLiteral("CreateTime"), QStringLiteral("OnlineStatus"), QStringLiteral("AccountStatus"),
         QStringLiteral("RealName"), QStringLiteral("Tel"), QStringLiteral("LastLoginTime"),
         QStringLiteral("LastLoginIp"), QStringLiteral("LoginTimes")},
        QStringLiteral("UserID = ?"), {a.UserID});
    return p->ExecAnSql(s.sql, s.params) > 0;
}

bool BLLAccount::ChangeUserPass(const QString &Username, const QString &oldstring, const QString &newstring) const
{
    Q_UNUSED(oldstring);
    TBaseDbMrg *p = Store::pool();
    return p
           && p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET UserPwd = ? WHERE UserName = ?"),
                           {MD5OfText(newstring), trimEnd(Username)})
                  > 0;
}

bool BLLAccount::Heartbeat(const QString &username) const
{
    TBaseDbMrg *p = Store::pool();
    return p
           && p->ExecQuiet(QStringLiteral("UPDATE UserAccount SET LastLoginTime = %1 WHERE UserName = ?")
                               .arg(p->dialect().now()),
                           {trimEnd(username)})
                  > 0;
}

QDateTime BLLAccount::ServerTime() const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return {};
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT %1 AS ServerTime").arg(p->dialect().now()), QVariantList());
    const QDateTime t = q->recordCount() > 0 ? Store::readDateTime(q->value(0)) : QDateTime();
    q->close();
    return t;
}

bool BLLAccount::HasEnabledAccount() const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    TPoolQuery *q = p->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM UserAccount WHERE AccountStatus = ?"),
                                   QVariantList{1});
    const bool any = q->recordCount() > 0 && q->value(0).toLongLong() > 0;
    q->close();
    return any;
}

BLLAccount::AdminSetup BLLAccount::CreateFirstAdministrator(const QString &passwordMd5) const
{
    TBaseDbMrg *p = Store::pool();
    AdminSetup result = AdminSetup::Failed;
    const bool committed = Store::inBatch(p, [&] {
        // Tested again inside the transaction, so two first starts cannot both make one.
        if (HasEnabledAccount()) {
            result = AdminSetup::AlreadyPresent;
            return false;
        }
        const QString name = firstAdministratorName();
        int n;
        if (Exists(name)) {
            n = p->ExecAnSql(QStringLiteral("UPDATE UserAccount SET UserPwd = ?, UserType = 1, AccountStatus = 1 "
                                            "WHERE UserName = ?"),
                             {passwordMd5, name});
        } else {
            TmodelAccount a;
            a.UserName = name;
            a.UserPwd = passwordMd5;
            a.UserType = 1;
            a.RealName = QStringLiteral("管理员");
            n = AddAccount(a) ? 1 : 0;
        }
        if (n > 0)
            result = AdminSetup::Created;
        return n > 0;
    });
    if (result == AdminSetup::Created && !committed)
        result = AdminSetup::Failed;
    return result;
}
