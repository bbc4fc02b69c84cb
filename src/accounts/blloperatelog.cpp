#include "blloperatelog.h"

#include "app/globals.h"
#include "app/utils.h"
#include "app/record.h"
#include "app/store.h"

namespace {

// The log keeps every text exactly as it was given.
const Store::Record<TmodelOperateLog> &logRecord()
{
    using R = TmodelOperateLog;
    using Store::Form;
    static const Store::Record<R> r(QStringLiteral("OperationLog"), {{"LogGUID", &R::LogGUID, Form::Raw},
                                                                    {"LogID", &R::LogID},
                                                                    {"UserID", &R::UserID},
                                                                    {"UserName", &R::UserName, Form::Raw},
                                                                    {"CreateTime", &R::CreateTime},
                                                                    {"OperateName", &R::OperateName, Form::Raw},
                                                                    {"OldData", &R::OldData, Form::Raw},
                                                                    {"NewData", &R::NewData, Form::Raw},
                                                                    {"OperateType", &R::OperateType},
                                                                    {"RequestIP", &R::RequestIP, Form::Raw},
                                                                    {"Status", &R::Status}});
    return r;
}

TmodelOperateLogList readAll(const QString &sql, const QVariantList &params)
{
    TmodelOperateLogList list;
    TBaseDbMrg *p = Store::pool();
    if (!p)
        return list;
    TPoolQuery *q = p->OpenDataset(sql, params);
    list = logRecord().readAll(*q);
    q->close();
    return list;
}

TmodelOperateLog readOne(const QString &where, const QVariant &key)
{
    const TmodelOperateLogList list =
        readAll(QStringLiteral("SELECT %1 FROM OperationLog WHERE %2 = ?").arg(logRecord().selectList(), where), {key});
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
    TmodelOperateLog r = Value;
    if (r.LogGUID.isEmpty())
        r.LogGUID = NewGuid();
    r.CreateTime = QDateTime::currentDateTime();
    const Store::Statement s = logRecord().insert(r);
    return p->ExecQuiet(s.sql, s.params) > 0;
}

TmodelOperateLogList BllOperateLog::GetLogs(int userid) const
{
    return readAll(QStringLiteral("SELECT %1 FROM OperationLog WHERE UserID = ? ORDER BY LogID").arg(logRecord().selectList()),
                   {userid});
}

TmodelOperateLogList BllOperateLog::GetLogs(const LogCriteria &c) const
{
    QString sql = QStringLiteral("SELECT %1 FROM OperationLog WHERE CreateTime BETWEEN ? AND ?").arg(logRecord().selectList());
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
