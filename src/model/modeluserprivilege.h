#pragma once
// One row of UserPrivilege: a function privilege key of an account.
#include <QList>
#include <QString>

struct TmodelUserPrivilege {
    int ID = 0;
    int UserID = 0;
    QString Itemname;           // window name followed by the control name
    QString cnname;
};

using TmodelUserPrivilegeList = QList<TmodelUserPrivilege>;
