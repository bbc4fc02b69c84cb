#pragma once
// One row of UserAccount.
#include <QDateTime>
#include <QString>

struct TmodelAccount {
    int UserID = 0;
    QString UserName;
    QString UserPwd;            // MD5 text of the password
    int UserType = 0;           // 1 administrator, 2 may work on others' enquiries, 0 ordinary
    QDateTime CreateTime;
    int OnlineStatus = 0;
    int AccountStatus = 1;      // 1 enabled, 2 disabled
    QString RealName;
    QString Tel;
    QDateTime LastLoginTime;
    QString LastLoginIp;        // computer name of the last login
    int LoginTimes = 0;
    int ValidationType = 0;     // 2: bound to the computer of ComputerGUID
    QString ComputerGUID;       // adapter address of the computer of the last login
};
