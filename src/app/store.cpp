#include "store.h"

#include "schemadef.h"
#include "storerules.h"
#include "utils.h"

#include <cmath>

namespace Store {

QString placeholders(qsizetype n)
{
    QString s;
    s.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

QString clean(const QString &value)
{
    // Fast path: most texts hold nothing to remove.
    bool plain = true;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F || QChar::isSurrogate(u)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return value;
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = value.at(i).unicode();
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
                out += value.at(i);
                out += value.at(++i);
            } else {
                out += QChar(QChar::ReplacementCharacter);
            }
        } else if (QChar::isLowSurrogate(u)) {
            out += QChar(QChar::ReplacementCharacter);
        } else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F) {
            continue;
        } else {
            out += value.at(i);
        }
    }
    return out;
}

QString cut(const QString &value, int length)
{
    if (length <= 0 || value.size() <= length)
        return value;
    qsizetype end = length;
    // Column lengths count UTF-16 units (as SQL Server's nvarchar does); a
    // character outside the basic plane is kept whole or left out.
    if (QChar::isHighSurrogate(value.at(end - 1).unicode()))
        --end;
    return value.left(end);
}

namespace {
QString trimmedEnd(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}
QString nonNull(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}
}

QString text(const QString &value, int length)
{
    return nonNull(trimmedEnd(cut(clean(value).trimmed(), length)));
}

QString memo(const QString &value, int length)
{
    return nonNull(trimmedEnd(cut(trimmedEnd(clean(value)), length)));
}

int columnLength(const QString &table, const QString &column)
{
    const TableDef *t = Schema::table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c && c->type == ColType::Text ? c->length : 0;
}

QString column(const QString &table, const QString &col, const QString &value)
{
    return text(value, columnLength(table, col));
}

QString columnMemo(const QString &table, const QString &col, const QString &value)
{
    return memo(value, columnLength(table, col));
}

bool fits(const QString &table, const QString &col, const QString &value)
{
    const int length = columnLength(table, col);
    if (length <= 0)
        return true;
    // UTF-16 units, as SQL Server's nvarchar counts them (PostgreSQL counts
    // characters, which is never more).
    return clean(value).trimmed().size() <= length;
}

double amount(double value)
{
    return std::isfinite(value) ? RoundFloat(4, value) : 0.0;
}

qint64 cents(double value)
{
    return std::llround(roundCents(value) * 100.0);
}

double roundCents(double value)
{
    return RoundFloat(2, amount(value));
}

QString centsSql(const QString &expression)
{
    // ROUND of a decimal (and SQLite's ROUND, which works on the value's
    // decimal form) rounds half away from zero, as RoundFloat does.
    return QStringLiteral("ROUND(COALESCE(%1, 0), 2)").arg(expression);
}

QString fingerprint(const QVariantList &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const QVariant &v : values) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            parts << QString::number(amount(v.toDouble()), 'f', 4);
            break;
        case QMetaType::QDateTime:
            parts << v.toDateTime().toString(Qt::ISODateWithMs);
            break;
        case QMetaType::QDate:
            parts << v.toDate().toString(Qt::ISODate);
            break;
        default:
            parts << (v.isNull() ? QString() : v.toString());
        }
    }
    return parts.join(QChar(0x1F));
}

QString changedMeanwhile()
{
    return QStringLiteral("该单据已被其他操作修改，请重新打开后再修改");
}

QString readText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

int readInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

qlonglong readLong(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

double readAmount(const QVariant &v)
{
    return v.isNull() ? 0.0 : amount(v.toDouble());
}

bool readBool(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return v.toLongLong() != 0 || v.toBool();
}

QDateTime readDateTime(const QVariant &v)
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

}

bool HasDataPrivilege(const QString &code)
{
    // "3001" is a restriction, not a right: an administrator saves sales
    // without reducing stock only when it is ticked for his account.
    if (code == DataRight::SaveSaleWithoutStock)
        return DataRightList.contains(code);
    return CurrentUserType == 1 || DataRightList.contains(code);
}
