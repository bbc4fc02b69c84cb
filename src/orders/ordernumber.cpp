#include "ordernumber.h"

#include "app/dialect.h"
#include "app/store.h"

namespace OrderNumber {

namespace {

constexpr int kMinWidth = 4;
constexpr int kMaxWidth = 6;

bool knownTable(const QString &table)
{
    return table == QLatin1String("SalesOrder") || table == QLatin1String("InStockOrder");
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The day's codes lie in [dayKey, dayKey + "z"): a range the unique index on
// OrderCode serves on every backend; the LIKE pattern then picks the codes
// whose sequence has exactly `width` characters.
QString rangeCondition(const SqlDialect &d)
{
    return QStringLiteral("OrderCode >= ? AND OrderCode < ? AND ") + d.likeExpr(QStringLiteral("OrderCode"));
}

QVariantList rangeParams(const QString &dayKey, int width)
{
    return {dayKey, dayKey + QLatin1Char('z'), SqlLike::escape(dayKey) + QString(width, QLatin1Char('_'))};
}

} // namespace

QString dayKey(const QString &prefix, const QDate &day)
{
    const QDate d = day.isValid() ? day : QDate::currentDate();
    return prefix.trimmed() + d.toString(QStringLiteral("yyyyMMdd"));
}

qint64 sequenceOf(const QString &code, const QString &key)
{
    const QString c = code.trimmed();
    if (c.size() <= key.size() || !c.startsWith(key, Qt::CaseInsensitive))
        return -1;
    const QStringView rest = QStringView(c).mid(key.size());
    if (!allDigits(rest) || rest.size() > 18)
        return -1;
    return rest.toLongLong();
}

QString format(const QString &key, qint64 sequence)
{
    return key + QString::number(qMax<qint64>(sequence, 0)).rightJustified(kMinWidth, QLatin1Char('0'));
}

QString next(const QString &key, const QString &lastCode)
{
    const qint64 s = sequenceOf(lastCode, key);
    return format(key, s < 0 ? 1 : s + 1);
}

namespace {

// The tables whose rows keep an order's number: the orders themselves, and
// the rows that stay when an order is deleted (returns and receipts of sales
// orders, payments of purchase orders).
QStringList holdersOf(const QString &table, bool withReferences)
{
    if (!withReferences)
        return {table};
    if (table == QLatin1String("SalesOrder"))
        return {table, QStringLiteral("SalesReturn"), QStringLiteral("recvmm")};
    return {table, QStringLiteral("paymm")};
}

QString highest(TBaseDbMrg *p, const QString &table, const QString &key, bool withReferences, bool *ok = nullptr)
{
    const SqlDialect &d = p->dialect();
    const QStringList tables = holdersOf(table, withReferences);
    // The highest code of each table and width in one statement: within one
    // width the highest text is the highest number, as long as it is all digits.
    QStringList parts;
    QVariantList params;
    for (int t = 0; t < tables.size(); ++t) {
        for (int w = kMinWidth; w <= kMaxWidth; ++w) {
            parts << QStringLiteral("SELECT MAX(OrderCode) AS Code, %1 AS Width, %2 AS Holder FROM %3 WHERE %4")
                         .arg(QString::number(w), QString::number(t), tables.at(t), rangeCondition(d));
            params << rangeParams(key, w);
        }
    }
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("OrderMaxCode") + tables.join(QLatin1Char('.')),
                                        parts.join(QStringLiteral(" UNION ALL ")), params);
    bool fine = q->isOpen();
    QString best;
    qint64 bestSeq = -1;
    QList<QPair<int, int>> odd;     // (holder, width)
    for (int i = 0; i < q->recordCount(); ++i) {
        const QString code = Store::readText(q->value(i, 0)).trimmed();
        if (code.isEmpty())
            continue;
        const qint64 s = sequenceOf(code, key);
        if (s < 0)
            odd << qMakePair(Store::readInt(q->value(i, 2)), Store::readInt(q->value(i, 1)));
        else if (s > bestSeq) {
            bestSeq = s;
            best = code;
        }
    }
    q->close();
    // A typed code such as "CK20240517ABCD" hides the highest numbered code
    // of its width: read that width in full.
    for (const auto &[holder, width] : odd) {
        TPoolQuery *all = p->OpenDataset(
            QStringLiteral("SELECT OrderCode FROM %1 WHERE %2").arg(tables.value(holder), rangeCondition(d)),
            rangeParams(key, width));
        fine = fine && all->isOpen();
        for (int i = 0; i < all->recordCount(); ++i) {
            const QString code = Store::readText(all->value(i, 0)).trimmed();
            const qint64 s = sequenceOf(code, key);
            if (s > bestSeq) {
                bestSeq = s;
                best = code;
            }
        }
        all->close();
    }
    if (ok)
        *ok = fine;
    return best;
}

} // namespace

QString maxCode(const QString &table, const QString &key)
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !knownTable(table))
        return {};
    return highest(p, table, key, false);
}

bool exists(const QString &table, const QString &code, bool *failed)
{
    TBaseDbMrg *p = Store::pool();
    if (failed)
        *failed = !p || !knownTable(table);
    if (!p || !knownTable(table))
        return false;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("OrderCodeExists") + table,
                                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderCode = ?").arg(table),
                                        {code.trimmed()});
    const bool ok = q->isOpen() && q->recordCount() == 1;
    const bool found = ok && Store::readInt(q->value(0, 0)) > 0;
    q->close();
    if (failed)
        *failed = !ok;
    return found;
}

QString take(const QString &table, const QString &key, const QString &atLeast)
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !knownTable(table) || !p->InBatch())
        return {};
    // Workstations numbering the same day's orders wait for each other here
    // (SQLite's write transaction already keeps every other writer out).
    const QString lockSql = p->dialect().keyLockSql();
    if (!lockSql.isEmpty()) {
        TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("OrderNumberLock"), lockSql,
                                            {QStringLiteral("order:") + table + QLatin1Char(':') + key.toLower()});
        const bool ok = q->isOpen();
        q->close();
        if (!ok)
            return {};
    }
    // Above every number of the day that an order holds, or that receipts,
    // returns or payments still hold for a deleted order. A number typed
    // by a writer that does not take the lock clashes on the unique index.
    bool ok = false;
    const QString last = highest(p, table, key, true, &ok);
    if (!ok)
        return {};
    qint64 seq = qMax(sequenceOf(last, key), qint64(0)) + 1;
    seq = qMax(seq, sequenceOf(atLeast, key));
    return format(key, seq);
}

}
