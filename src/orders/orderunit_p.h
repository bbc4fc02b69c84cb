#pragma once
// Pieces the sales and purchase order stores share (not for use elsewhere).
#include "app/store.h"
#include "app/storerules.h"
#include "app/utils.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QVariant>

namespace OrderUnit {

// GUID keys are kept in upper case.
inline QString guidKey(const QString &guid)
{
    return guid.trimmed().toUpper();
}

// Column name and bound value, in the column order of a table.
using Columns = QList<QPair<QString, QVariant>>;

inline QString columnList(const Columns &cols)
{
    QStringList names;
    for (const auto &c : cols)
        names << c.first;
    return names.join(QStringLiteral(", "));
}

inline QVariantList valuesOf(const Columns &cols)
{
    QVariantList v;
    for (const auto &c : cols)
        v << c.second;
    return v;
}

// Length of a text column of the schema, looked up once per column.
inline int lengthOf(const QString &table, const char *column)
{
    static QHash<QString, int> cache;
    const QString key = table + QLatin1Char('.') + QLatin1String(column);
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    const int n = Store::columnLength(table, QLatin1String(column));
    cache.insert(key, n);
    return n;
}

// Rows of one table in as few statements as the prepared-statement cache
// allows: blocks of 32, 16, ..., 1 rows, so that at most six statement texts
// exist per table.
inline bool insertRows(TBaseDbMrg *p, const QString &table, const QList<Columns> &rows)
{
    qsizetype at = 0;
    while (at < rows.size()) {
        qsizetype block = 32;
        while (block > rows.size() - at)
            block /= 2;
        const Columns &first = rows.at(at);
        const QString one = QLatin1Char('(') + Store::placeholders(first.size()) + QLatin1Char(')');
        QStringList values;
        QVariantList params;
        for (qsizetype i = at; i < at + block; ++i) {
            values << one;
            params << valuesOf(rows.at(i));
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(table, columnList(first), values.join(QStringLiteral(", ")));
        if (p->ExecAnSql(sql, params) != int(block))
            return false;
        at += block;
    }
    return true;
}

inline bool insertRow(TBaseDbMrg *p, const QString &table, const Columns &cols, bool report = true)
{
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columnList(cols), Store::placeholders(cols.size()));
    return (report ? p->ExecAnSql(sql, valuesOf(cols)) : p->ExecQuiet(sql, valuesOf(cols))) == 1;
}

// UPDATE table SET <sets> WHERE keyColumn = key; the rows changed (-1 on failure).
inline int updateRow(TBaseDbMrg *p, const QString &table, const QStringList &sets, const QVariantList &params,
                     const QString &keyColumn, const QString &key)
{
    if (sets.isEmpty())
        return 0;
    QVariantList all = params;
    all << key;
    return p->ExecAnSql(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                        all);
}

// The lines of a changed order as they are to be stored, from the lines as
// the window loaded them, as the window sends them and as they are stored
// now (lines matched by key):
// - a line the window left as it was keeps its stored form (a return made
//   meanwhile is not undone), or stays away when it was deleted meanwhile;
// - a line the window changed or added is taken as the window sends it;
// - a line the window removed is left out;
// - a line stored meanwhile by somebody else is kept, after the others.
// The window's lines come with unique keys (blank or repeated ones were
// given new keys before).
template <typename Line, typename Key, typename Same>
QList<Line> mergeLines(const QList<Line> &loaded, const QList<Line> &changed, const QList<Line> &stored, Key key,
                       Same same)
{
    QHash<QString, const Line *> loadedBy, storedBy;
    for (const Line &l : loaded)
        loadedBy.insert(key(l), &l);
    for (const Line &l : stored)
        storedBy.insert(key(l), &l);
    QList<Line> out;
    QSet<QString> seen;
    for (const Line &l : changed) {
        const QString k = key(l);
        seen.insert(k);
        const Line *was = loadedBy.value(k);
        if (was && same(*was, l)) {
            if (const Line *now = storedBy.value(k))
                out << *now;
        } else {
            out << l;
        }
    }
    for (const Line &l : stored) {
        const QString k = key(l);
        if (!loadedBy.contains(k) && !seen.contains(k))
            out << l;
    }
    return out;
}

// Gives a new key to every line whose key is blank or repeats an earlier one.
template <typename Line, typename KeyRef>
void uniqueKeys(QList<Line> &lines, KeyRef keyRef)
{
    QSet<QString> seen;
    for (Line &l : lines) {
        QString &k = keyRef(l);
        k = guidKey(k);
        if (k.isEmpty() || seen.contains(k))
            k = NewGuid();
        seen.insert(k);
    }
}

// The fingerprint of an order (Store::fingerprint) from its header's and
// lines' columns as stored, leaving out the columns that only record who
// touched the header last (every change, return and receipt writes them).
inline QString fingerprint(const Columns &header, const QList<Columns> &lines)
{
    QVariantList values;
    for (const auto &c : header)
        if (c.first != QLatin1String("UpdateTime") && c.first != QLatin1String("UpdateUserID"))
            values << c.second;
    values << int(lines.size());
    for (const Columns &line : lines)
        values << valuesOf(line);
    return Store::fingerprint(values);
}

inline bool sameAmount(double a, double b)
{
    return Store::amount(a) == Store::amount(b);
}

}

#include "orders/ordernumber.h"
#include "orders/ordertypes.h"

namespace OrderUnit {

// Saves a new order in one transaction: takes the number (or checks the
// order's own), then runs body(reportHeaderError, headerFailed), which
// inserts the header, moves stock, inserts the lines and writes the log.
// When the unit owns its transaction, a header insert that failed because a
// writer that does not take the day's lock used the number meanwhile makes
// it start again with the next number. code holds the number on success.
template <typename Body>
TOrderError saveNew(TBaseDbMrg *p, const QString &table, const QString &dayKey, const TOrderSaveOptions &options,
                    QString &code, Body body)
{
    const bool owned = !p->InBatch();
    const int attempts = owned && options.autoNumber ? 4 : 1;
    QString atLeast;
    bool report = !owned || !options.autoNumber;
    TOrderError error = TOrderError::Database;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool headerFailed = false;
        const bool reported = report || attempt == attempts - 1;
        error = TOrderError::Database;
        const bool ok = Store::inBatch(p, [&] {
            if (options.autoNumber) {
                code = OrderNumber::take(table, dayKey, atLeast);
                if (code.isEmpty())
                    return false;
            } else {
                bool readFailed = false;
                if (OrderNumber::exists(table, code, &readFailed)) {
                    error = TOrderError::DuplicateCode;
                    return false;
                }
                if (readFailed)
                    return false;
            }
            return body(reported, headerFailed);
        });
        if (ok)
            return TOrderError::None;
        // Only a header insert that failed quietly is looked at again.
        if (!headerFailed || reported)
            break;
        bool readFailed = false;
        if (OrderNumber::exists(table, code, &readFailed))
            atLeast = OrderNumber::format(dayKey, OrderNumber::sequenceOf(code, dayKey) + 1);
        else if (readFailed)
            break;
        else
            report = true;  // not a clash: once more, with the database's message
    }
    return error;
}

inline TOrderResult failedResult(TOrderError error, const QString &code = {})
{
    TOrderResult r;
    r.error = error;
    r.orderCode = code;
    return r;
}

inline TOrderResult okResult(const QString &code, const QString &description = {})
{
    TOrderResult r;
    r.ok = true;
    r.orderCode = code;
    r.description = description;
    return r;
}

}
