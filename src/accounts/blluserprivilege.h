#pragma once
// Function privileges of the accounts (table UserPrivilege).
#include "model/modeluserprivilege.h"

class BllUserPrivilege
{
public:
    // The rows of the account, in the order they were granted.
    TmodelUserPrivilegeList GetUserPrivilege(int userid) const;
    // Removes every row of the account; false when the statement failed.
    bool DelUserPrivilege(int userid) const;
    // Inserts the records in order, as one unit: stops at the first insert that
    // adds no row, undoes the earlier ones and returns false.
    bool ADDUserPrivilege(const TmodelUserPrivilegeList &value) const;
    // Puts value in place of the account's rows in one transaction (the
    // records' UserID is taken from userid).
    bool ReplaceUserPrivilege(int userid, const TmodelUserPrivilegeList &value) const;
};
