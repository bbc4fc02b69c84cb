#pragma once
// Accounts (table UserAccount): look-ups, the login check, password changes,
// the login heartbeat and the administrator of a new installation.
#include "model/modelaccount.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

class TPoolQuery;

class BLLAccount
{
public:
    // Every column of UserAccount in the order ReadAccount reads them.
    static const QString &Columns();
    // The account in the current row of a query that selected Columns().
    static TmodelAccount ReadAccount(const TPoolQuery *q);
    bool Exists(int UserID) const;
    bool Exists(const QString &UserName) const;
    // Names of the enabled accounts, in the order they were made.
    QStringList GetUserNameList() const;
    // Inserts a new enabled account; UserPwd is the MD5 text given by the
    // caller. A missing CreateTime means now.
    bool AddAccount(const TmodelAccount &account) const;
    // The enabled account of that name or id.
    std::optional<TmodelAccount> GetAccount(const QString &username) const;
    std::optional<TmodelAccount> GetAccount(int userid) const;
    // The enabled account with this name and password (MD5 text), if the
    // computer may use it; the login is recorded in the row (server time,
    // computer name, count, adapter address). The returned LastLoginTime is
    // the one before this login.
    std::optional<TmodelAccount> CheckLogin(const QString &username, const QString &password) const;
    // Writes every column of the record to the row of its UserID; false when no row changed.
    bool UpdateAccount(const TmodelAccount &Account) const;
    // Stores MD5OfText(newstring) as the account's password; oldstring is not
    // tested here (the window does that). True when a row changed.
    bool ChangeUserPass(const QString &Username, const QString &oldstring, const QString &newstring) const;

    // The login heartbeat: the account's LastLoginTime := the database server's
    // time. Reports nothing; false when it failed.
    bool Heartbeat(const QString &username) const;
    // The database server's current local time (invalid when it cannot be read).
    QDateTime ServerTime() const;

    // Whether any account can log in.
    bool HasEnabledAccount() const;
    enum class AdminSetup { Created, AlreadyPresent, Failed };
    // On a database without an enabled account: makes the administrator
    // "admin" (UserType 1) with the given MD5 password text, or enables and
    // resets a disabled "admin". Nothing changes when an enabled account exists.
    AdminSetup CreateFirstAdministrator(const QString &passwordMd5) const;
    static QString firstAdministratorName() { return QStringLiteral("admin"); }
};
