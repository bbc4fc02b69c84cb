#pragma once
// What the account windows change: the account list, an account saved
// together with its function and data privileges, deletion, status and the
// kind of login check. Every change of several rows is one transaction.
#include "model/modelaccount.h"
#include "model/modeldataprivilege.h"
#include "model/modeluserprivilege.h"

#include <QList>
#include <optional>

class BllEmpManage
{
public:
    // Every account, enabled or not, in the order made. The password is not read.
    QList<TmodelAccount> GetAccountList() const;
    // The account with this id, whatever its status.
    std::optional<TmodelAccount> GetAnyAccount(int userid) const;
    // Whether an account other than exceptUserId has this name, enabled or not
    // (names compare like the database compares them, without case).
    bool NameTaken(const QString &name, int exceptUserId = 0) const;

    // Stores the account and puts rights and dataRights in place of its
    // privileges, all in one transaction: either everything is stored or
    // nothing changed. UserID 0 adds a new enabled account (account.UserID is
    // set on success); otherwise the stored row takes over the name, person's
    // name, telephone and type, and the password only when newPassword is
    // set (account.UserPwd then holds its MD5 text).
    //
    // Who may do what is checked here, against the stored rows and inside the
    // same transaction, for the logged-in user: only an administrator makes
    // or unmakes administrators or changes an administrator's account at
    // all; a non-administrator grants only function and data privileges he
    // holds himself (the account's own stored ones may stay); the last
    // enabled administrator is never demoted, disabled or deleted. A refusal
    // returns false with the reason in *why.
    bool SaveAccount(TmodelAccount &account, bool newPassword, const TmodelUserPrivilegeList &rights,
                     const TmodelDataPrivilegeList &dataRights, QString *why = nullptr) const;
    // Deletes an account that is not an administrator, with its privileges,
    // in one transaction. False when nothing was deleted.
    bool DeleteAccount(int userid, QString *why = nullptr) const;
    // AccountStatus (1 enabled, 2 disabled) and ValidationType (2 bound to
    // its computer, 1 ordinary) of one account; false when no row changed.
    bool SetAccountStatus(int userid, int status, QString *why = nullptr) const;
    bool SetValidationType(int userid, int validationType, QString *why = nullptr) const;
};
