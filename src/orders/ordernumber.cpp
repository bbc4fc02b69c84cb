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

QString maxCode(const QString &table, const QString &key)
{
    TBaseDbMrg *p = Store::pool();
    if (!p || !knownTable(table))
        return {};
    const SqlDialect &d = p->dialect();
    // The highest code of each width in one statement: within one width the
    // highest text is the highest number, as long as it is all digits.
    QStringList parts;
    QVariantList params;
    for (int w = kMinWidth; w <= kMaxWidth; ++w) {
        parts << QStringLiteral("SELECT MAX(OrderCode) AS Code, %1 AS Width FROM %2 WHERE %3")
                     .arg(QString::number(w), table, rangeCondition(d));
        params << rangeParams(key, w);
    }
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("OrderMaxCode") + table, parts.join(QStringLiteral(" UNION ALL ")),
                                        params);
    QString best;
    qint64 bestSeq = -1;
    QList<int> oddWidths;
    for (int i = 0; i < q->recordCount(); ++i) {
        const QString code = Store::readText(q->value(i, 0)).trimmed();
        if (code.isEmpty())
            continue;
        const qint64 s = sequenceOf(code, key);
        if (s < 0)
            oddWidths << Store::readInt(q->value(i, 1));
        else if (s > bestSeq) {
            bestSeq = s;
            best = code;
        }
    }
    q->close();
    // A typed code such as "CK20240517ABCD" hides the highest numbered code
    // of its width: read that width in full.
    for (int w : oddWidths) {
        TPoolQuery *all = p->OpenDataset(
            QStringLiteral("SELECT OrderCode FROM %1 WHERE %2").arg(table, rangeCondition(d)), rangeParams(key, w));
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
    return best;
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

bool used(const QString &table, const QString &code, bool *failed)
{
    TBaseDbMrg *p = Store::pool();
    if (failed)
        *failed = !p || !knownTable(table);
    if (!p || !knownTable(table))
        return false;
    // Rows that keep the number of an order after the order is deleted.
    const QString others = table == QLatin1String("SalesOrder")
        ? QStringLiteral(" + (SELECT COUNT(*) FROM SalesReturn WHERE OrderCode = ?) "
                         "+ (SELECT COUNT(*) FROM recvmm WHERE OrderCode = ?)")
        : QStringLiteral(" + (SELECT COUNT(*) FROM paymm WHERE OrderCode = ?)");
    const QString c = code.trimmed();
    QVariantList params{c, c};
    if (table == QLatin1String("SalesOrder"))
        params << c;
    TPoolQuery *q = p->OpenNamedDataset(QStringLiteral("OrderCodeUsed") + table,
                                        QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE OrderCode = ?)%2 AS Uses")
                                            .arg(table, others),
                                        params);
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
    qint64 seq = qMax(sequenceOf(maxCode(table, key), key), qint64(0)) + 1;
    seq = qMax(seq, sequenceOf(atLeast, key));
    // A code typed elsewhere (a batch paste) may already use the number, and
    // the number of a deleted order stays with its receipts and returns.
    for (int guard = 0; guard < 1000; ++guard) {
        const QString code = format(key, seq);
        bool failed = false;
        if (!used(table, code, &failed))
            return failed ? QString() : code;
        ++seq;
    }
    return {};
}

}
