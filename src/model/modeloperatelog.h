#pragma once
// One row of OperationLog.
#include <QDateTime>
#include <QList>
#include <QString>

struct TmodelOperateLog {
    QString LogGUID;
    int LogID = 0;
    int UserID = 0;
    QString UserName;
    QDateTime CreateTime;
    QString OperateName;        // title of the action
    QString OldData;            // lines joined with ";"
    QString NewData;            // lines joined with ";"
    int OperateType = 0;        // 0 系统, 1 新增, 2 修改, 3 删除
    QString RequestIP;          // computer name
    int Status = 0;             // 1: OldData/NewData are worth showing
};

using TmodelOperateLogList = QList<TmodelOperateLog>;
