#pragma once
// The operation log (table OperationLog): one row per noteworthy user action.
#include "model/modeloperatelog.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What GetLogs selects: a time range (both ends included) and optionally one user.
struct LogCriteria {
    QDateTime from;
    QDateTime to;
    QString userName;   // empty: every user
};

class BllOperateLog
{
public:
    // The call every window uses: the logged-in user, the time and the
    // computer name are added here. A failed insert returns false and shows nothing.
    bool AddLog(const QString &Operatename, const QString &olddata, const QString &newdata, int operatetype,
                int status) const;
    // Inserts the record (a new GUID when it has none); the time written is
    // the time of the call, not Value.CreateTime.
    bool AddLog(const TmodelOperateLog &Value) const;

    // Rows of one user, in the order written.
    TmodelOperateLogList GetLogs(int userid) const;
    // Rows in the range, newest first.
    TmodelOperateLogList GetLogs(const LogCriteria &criteria) const;

    // The row, or an empty record (LogID 0) when there is none.
    TmodelOperateLog GetLog(int Logid) const;
    TmodelOperateLog GetLog(const QString &LogGuid) const;

    bool DelLog(int Logid) const;
    bool DelLog(const QString &LogGuid) const;
    // Deletes the rows in one transaction; the number deleted, -1 when a
    // statement failed (then nothing is deleted).
    int DelLogs(const QList<int> &logIds) const;

    // "系统", "新增", "修改", "删除" for 0 to 3; empty otherwise.
    static QString OperateTypeText(int operateType);
};
