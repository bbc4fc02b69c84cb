#pragma once
// Shared by the account stores: the pool of the data module, and reading typed
// values out of pooled query rows the same way on every backend (SQLite hands
// dates back as text).
#include "app/datamodule.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace DbRead {

// The live query pool, or null while the program is not connected.
inline TBaseDbMrg *pool()
{
    return DataModule1 ? DataModule1->DBOperate : nullptr;
}

// Runs work inside one transaction of the pool: commits when it returns true,
// rolls back otherwise.
template <typename Work>
bool inBatch(TBaseDbMrg *p, Work &&work)
{
    if (!p || !p->StartBatch())
        return false;
    if (!work()) {
        p->CancelBatch();
        return false;
    }
    return p->CommitBatch();
}

inline QDateTime dateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    for (const char *form : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(form));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

inline int integer(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

inline QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

}
