#pragma once
// One row of DataPrivilege: a data privilege code of an account.
#include <QList>
#include <QString>

struct TmodelDataPrivilege {
    int DataPrivilegeID = 0;
    int UserID = 0;
    QString DataCode;           // "1001" ... "4001"
};

using TmodelDataPrivilegeList = QList<TmodelDataPrivilege>;
