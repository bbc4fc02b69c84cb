#include "blloperatelog.h"

#include "app/globals.h"
#include "app/utils.h"
#include "app/store.h"

namespace {

const QString kColumns = QStringLiteral(
    "LogGUID, LogID, UserID, UserName, CreateTime, OperateName, OldData, NewData, OperateType, RequestIP, Status");

TmodelOperateLog readRow(const TPoolQuery *q, int row)
{
    TmodelOperateLog r;
    r.LogGUID = Store::readText(q->value(row, 0));
    r.LogID = Store::readInt(q->value(row, 1));
    r.UserID = Store::readInt(q->value(row, 2));
    r.UserName = Store::readText(q->value(row, 3));
    r.CreateTime = Store::readDateTime(q->value(row, 4));
    r.OperateName = Store::readText(q->value(row, 5));
    r.OldData = Store::readText(q->value(row, 6));
    r.NewData = Store::readText(q->value(row, 7));
    r.OperateType = Store::readInt(q->value(row, 8));
    r.RequestIP = Store::readText(q->value(row, 9));
    r.Status = Store::readInt(q->value(row, 10));
    return r;
}

TmodelOperateLogList readAll(const QString &sql, const QVariantList &params)
{
    TmodelOperateLogList list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(sql, params);
    for (int i = 0; i < q->recordCount(); ++i)
        list.append(readRow(q, i));
    q->close();
    return list;
}

TmodelOperateLog readOne(const QString &where, const QVariant &key)
{
    const TmodelOperateLogList list =
        readAll(QStringLiteral("SELECT %1 FROM OperationLog WHERE %2 = ?").arg(kColumns, where), {key});
    return list.isEmpty() ? TmodelOperateLog() : list.first();
}

int deleteWhere(const QString &where, const QVariant &key)
{
    TBaseDbMrg *p = Store::pool();
    return p ? p->ExecAnSql(QStringLiteral("DELETE FROM OperationLog WHERE %1 = ?").arg(where), {key}) : -1;
}

} // namespace

bool BllOperateLog::AddLog(const QString &Operatename, const QString &olddata, const QString &newdata,
                           int operatetype, int status) const
{
    TmodelOperateLog r;
    r.LogGUID = NewGuid();
    r.UserID = CurrentUserID;
    r.UserName = CurrentUserName;
    r.CreateTime = QDateTime::currentDateTime();
    r.OperateName = Operatename;
    r.OldData = olddata;
    r.NewData = newdata;
    r.OperateType = operatetype;
    r.RequestIP = GetLocalComputerName();
    r.Status = status;
    return AddLog(r);
}

bool BllOperateLog::AddLog(const TmodelOperateLog &Value) const
{
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return false;
    const QString guid = Value.LogGUID.isEmpty() ? NewGuid() : Value.LogGUID;
    return p->ExecQuiet(QStringLiteral("INSERT INTO OperationLog (LogGUID, UserID, UserName, CreateTime, OperateName, "
                                       "OldData, NewData, OperateType, RequestIP, Status) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {guid, Value.UserID, Value.UserName, QDateTime::currentDateTime(), Value.OperateName,
                         Value.OldData, Value.NewData, Value.OperateType, Value.RequestIP, Value.Status})
           > 0;
}

TmodelOperateLogList BllOperateLog::GetLogs(int userid) const
{
    return readAll(QStringLiteral("SELECT %1 FROM OperationLog WHERE UserID = ? ORDER BY LogID").arg(kColumns),
                   {userid});
}

TmodelOperateLogList BllOperateLog::GetLogs(const LogCriteria &c) const
{
    QString sql = QStringLiteral("SELECT %1 FROM OperationLog WHERE CreateTime BETWEEN ? AND ?").arg(kColumns);
    QVariantList params{c.from, c.to};
    if (!c.userName.isEmpty()) {
        sql += QStringLiteral(" AND UserName = ?");
        params << c.userName;
    }
    sql += QStringLiteral(" ORDER BY CreateTime DESC, LogID DESC");
    return readAll(sql, params);
}

TmodelOperateLog BllOperateLog::GetLog(int Logid) const
{
    return readOne(QStringLiteral("LogID"), Logid);
}

TmodelOperateLog BllOperateLog::GetLog(const QString &LogGuid) const
{
    return readOne(QStringLiteral("LogGUID"), LogGuid);
}

bool BllOperateLog::DelLog(int Logid) const
{
    return deleteWhere(QStringLiteral("LogID"), Logid) > 0;
}

bool BllOperateLog::DelLog(const QString &LogGuid) const
{
    return deleteWhere(QStringLiteral("LogGUID"), LogGuid) > 0;
}

int BllOperateLog::DelLogs(const QList<int> &logIds) const
{
    int deleted = 0;
    const bool ok = Store::inBatch(Store::pool(), [&] {
        for (int id : logIds) {
            const int n = deleteWhere(QStringLiteral("LogID"), id);
            if (n < 0)
                return false;
            deleted += n;
        }
        return true;
    });
    return ok ? deleted : -1;
}

QString BllOperateLog::OperateTypeText(int operateType)
{
    switch (operateType) {
    case 0: return QStringLiteral("系统");
    case 1: return QStringLiteral("新增");
    case 2: return QStringLiteral("修改");
    case 3: return QStringLiteral("删除");
    default: break;
    }
    return {};
}
