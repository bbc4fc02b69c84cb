#pragma once
// Data privileges of the accounts (table DataPrivilege) and the test that the
// windows and stores ask before they show or change guarded data.
#include "model/modeldataprivilege.h"

#include <QList>
#include <QString>

#include "app/store.h"

// The data privilege codes (DataRight::) and the test HasDataPrivilege are
// part of the store toolkit; here the captions of the account editor.
namespace DataRight {
struct Item {
    QString code;
    QString caption;    // the check box of the account editor
};
// Every code with its caption, in the order of the account editor.
const QList<Item> &all();
}


class BllDataPrivilege
{
public:
    TmodelDataPrivilegeList GetDataPrivilege(int userid) const;
    bool DeldataPrivilege(int userid) const;
    // Same unit and stopping rule as BllUserPrivilege::ADDUserPrivilege.
    bool ADDdataPrivilege(const TmodelDataPrivilegeList &value) const;
    bool ReplaceDataPrivilege(int userid, const TmodelDataPrivilegeList &value) const;
};
