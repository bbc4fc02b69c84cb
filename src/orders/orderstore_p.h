#pragma once
// The one unit of work of the order stores (not for use elsewhere): rows,
// numbers, saving a new order, saving a changed one, deleting one, each with
// its stock movements and log entry in one transaction. What differs between
// sales and purchase orders comes from a kind (OrderKind below and the
// record functions beside it): tables and keys, the direction stock moves
// in, the columns that only receipts or payments change, log titles and the
// default number prefix.
//
// A kind K provides (OrderTypes gives the first two lines):
//   using Header, Line, Order (Header with its QList<Line> Stocks);
//   static constexpr QString Header::*Guid, Line::*LineGuid, Line::*Parent;
//   static const OrderKind &kind();
//   Header normalised(const Header &), Line normalised(const Line &);
//   Columns columns(const Header &), Columns columns(const Line &);
//   Header headerOf(const TPoolQuery &, int), Line lineOf(const TPoolQuery &, int);
//   void fillLine(const Header &, Line &)   what a unit copies into every line;
//   void settle(Order &o, const Order *was) the totals a unit stores (was: the
//                                           order as loaded, for a change);
//   QString describe(const Order &was, const Order &now)  the change's log text;
//   QList<Line> linesToStore(const Order &was, const Order &now, const Order &stored);
//   bool mayDelete(TBaseDbMrg *, const Order &stored, TOrderError &error);
//   bool recompute(TBaseDbMrg *, const QString &guid)  the stored status, from
//                                           the stored amounts (kinds with a
//                                           status column);
//   static constexpr bool carriesGoods      a stored line whose identity changed
//                                           carries its goods (TStockMoves::carry).
#include "accounts/blloperatelog.h"
#include "app/globals.h"
#include "orders/ordernumber.h"
#include "orders/orderstock.h"
#include "orders/orderunit_p.h"

namespace OrderUnit {

struct OrderKind {
    QString header, lines;          // tables
    QString key, lineKey;           // GUID columns of header and line (key also joins the lines)
    QString id, lineId;             // identity columns (line order)
    QString headerSelect;           // SELECT ... FROM header
    QString lineSelect;             // SELECT ... FROM lines
    QString queryName;              // prefix of the pool's named statements
    int direction = 1;              // stock a new order moves per line: -1 takes, +1 adds
    QStringList ownedElsewhere;     // header columns a rewrite leaves to receipts or payments
    QStringList relative;           // header columns a change writes as a relative change
    QString status;                 // column recomputed from the stored amounts (blank: none)
    QString (*defaultPrefix)() = nullptr;
    QString addedTitle, changedTitle, deletedTitle;
    int changeLogStatus = 0;
};

// The record types of a kind and their keys: the header's GUID, the line's
// GUID and the line's reference to its header.
template <typename H, typename L, typename O, QString H::*G, QString L::*LG, QString L::*P>
struct OrderTypes {
    using Header = H;
    using Line = L;
    using Order = O;
    static constexpr QString H::*Guid = G;
    static constexpr QString L::*LineGuid = LG;
    static constexpr QString L::*Parent = P;
};

inline bool writeLog(const QString &title, const QString &newData, int type, int status)
{
    return BllOperateLog().AddLog(title, QString(), newData, type, status);
}

// "a = ?, b = ?" of the columns but those skipped, with their values.
template <typename Skip>
void setsOf(const Columns &cols, Skip skip, QStringList &sets, QVariantList &params)
{
    for (const auto &c : cols) {
        if (skip(c.first))
            continue;
        sets << c.first + QStringLiteral(" = ?");
        params << c.second;
    }
}

template <typename K>
class OrderStore
{
public:
    using Header = typename K::Header;
    using Line = typename K::Line;
    using Order = typename K::Order;
    using Lines = QList<Line>;

    static const OrderKind &kind() { return K::kind(); }

    // ---- numbers

    static QString prefixOf(const QString &prefix)
    {
        return prefix.trimmed().isEmpty() ? kind().defaultPrefix() : prefix;
    }

    static QString maxCode(const QString &prefix, const QDate &day)
    {
        return OrderNumber::maxCode(kind().header, OrderNumber::dayKey(prefixOf(prefix), day));
    }

    static QString nextCode(const QString &prefix, const QDate &day)
    {
        const QString key = OrderNumber::dayKey(prefixOf(prefix), day);
        return OrderNumber::next(key, OrderNumber::maxCode(kind().header, key));
    }

    // ---- rows

    static bool addHeader(const Header &header)
    {
        TBaseDbMrg *p = Store::pool();
        const Header o = K::normalised(header);
        if (!p || (o.*K::Guid).isEmpty())
            return false;
        return insertRow(p, kind().header, K::columns(o));
    }

    // Every column but the key, the WithoutStock mark and what receipts or
    // payments own; then the status from the stored amounts.
    static bool rewriteHeader(const Header &header)
    {
        TBaseDbMrg *p = Store::pool();
        const Header o = K::normalised(header);
        if (!p || (o.*K::Guid).isEmpty())
            return false;
        QStringList sets;
        QVariantList params;
        setsOf(
            K::columns(o),
            [](const QString &c) { return keptOnUpdate(c) || kind().ownedElsewhere.contains(c); }, sets, params);
        if (kind().status.isEmpty())
            return updateRow(p, kind().header, sets, params, kind().key, o.*K::Guid) == 1;
        return Store::inBatch(p, [&] {
            return updateRow(p, kind().header, sets, params, kind().key, o.*K::Guid) == 1 && K::recompute(p, o.*K::Guid);
        });
    }

    // Only what differs between the header as loaded and as changed; the
    // relative columns as the change alone (receipts, payments and returns
    // change them meanwhile); the status recomputed when an amount or the
    // status differ. UpdateTime and UpdateUserID always.
    static bool updateHeader(const Header &header, const Header &loaded)
    {
        TBaseDbMrg *p = Store::pool();
        Header o = K::normalised(header);
        const Header was = K::normalised(loaded);
        if (!p || (o.*K::Guid).isEmpty())
            return false;
        if (!o.UpdateTime.isValid())
            o.UpdateTime = QDateTime::currentDateTime();
        const Columns now = K::columns(o);
        const Columns before = K::columns(was);
        QStringList sets;
        QVariantList params;
        bool payChanged = false;
        for (int i = 0; i < now.size(); ++i) {
            const QString &name = now.at(i).first;
            if (name == QLatin1String("UpdateTime") || name == QLatin1String("UpdateUserID")) {
                sets << name + QStringLiteral(" = ?");
                params << now.at(i).second;
            } else if (now.at(i).second == before.at(i).second) {
                continue;
            } else if (kind().relative.contains(name)) {
                sets << QStringLiteral("%1 = ROUND(COALESCE(%1, 0) + ?, 4)").arg(name);
                params << Store::amount(now.at(i).second.toDouble() - before.at(i).second.toDouble());
                payChanged = true;
            } else if (name == kind().status) {
                payChanged = true;
            } else if (!keptOnUpdate(name)) {
                sets << name + QStringLiteral(" = ?");
                params << now.at(i).second;
            }
        }
        if (kind().status.isEmpty())
            return updateRow(p, kind().header, sets, params, kind().key, o.*K::Guid) == 1;
        return Store::inBatch(p, [&] {
            if (updateRow(p, kind().header, sets, params, kind().key, o.*K::Guid) != 1)
                return false;
            return !payChanged || K::recompute(p, o.*K::Guid);
        });
    }

    static bool deleteHeader(const QString &guid)
    {
        TBaseDbMrg *p = Store::pool();
        return p && deleteWhere(p, kind().header, kind().key, guidKey(guid)) > 0;
    }

    static bool addLine(const Line &line)
    {
        TBaseDbMrg *p = Store::pool();
        const Line d = K::normalised(line);
        if (!p || (d.*K::LineGuid).isEmpty() || (d.*K::Parent).isEmpty())
            return false;
        return insertRow(p, kind().lines, K::columns(d));
    }

    static bool rewriteLine(const Line &line)
    {
        TBaseDbMrg *p = Store::pool();
        const Line d = K::normalised(line);
        if (!p || (d.*K::LineGuid).isEmpty())
            return false;
        QStringList sets;
        QVariantList params;
        setsOf(K::columns(d), [](const QString &c) { return c == kind().lineKey; }, sets, params);
        return updateRow(p, kind().lines, sets, params, kind().lineKey, d.*K::LineGuid) == 1;
    }

    static bool deleteLine(const QString &lineGuid)
    {
        TBaseDbMrg *p = Store::pool();
        return p && deleteWhere(p, kind().lines, kind().lineKey, guidKey(lineGuid)) > 0;
    }

    static bool deleteLines(const QString &guid)
    {
        TBaseDbMrg *p = Store::pool();
        return p && deleteWhere(p, kind().lines, kind().key, guidKey(guid)) > 0;
    }

    static Lines linesOf(const QString &guid)
    {
        Lines out;
        if (TBaseDbMrg *p = Store::pool())
            readLines(p, guidKey(guid), out);
        return out;
    }

    static Order orderOf(const QString &guid)
    {
        Order o;
        bool found = false;
        if (TBaseDbMrg *p = Store::pool())
            readOrder(p, kind().key, guidKey(guid), &o, &found);
        return o;
    }

    static Order orderByCode(const QString &code)
    {
        Order o;
        bool found = false;
        if (TBaseDbMrg *p = Store::pool())
            readOrder(p, QStringLiteral("OrderCode"), code.trimmed(), &o, &found);
        return o;
    }

    // The order with this number as a change compares it; lockFirst locks
    // its header for the rest of the running transaction before reading.
    static QString fingerprintByCode(const QString &orderCode, bool lockFirst)
    {
        TBaseDbMrg *p = Store::pool();
        Order o;
        bool found = false;
        const QString code = orderCode.trimmed();
        if (!p || code.isEmpty() || !readOrder(p, QStringLiteral("OrderCode"), code, &o, &found) || !found)
            return {};
        if (lockFirst && (lockHeader(p, o.*K::Guid) != 1 || !readOrder(p, kind().key, o.*K::Guid, &o, &found) || !found))
            return {};
        return fingerprintOf(o);
    }

    // Header and lines as they are, in one transaction.
    static bool addOrder(Order &order)
    {
        TBaseDbMrg *p = Store::pool();
        if (!p)
            return false;
        Order o = order;
        static_cast<Header &>(o) = K::normalised(order);
        if ((o.*K::Guid).isEmpty())
            o.*K::Guid = NewGuid();
        prepareLines(o, false);
        const bool ok = Store::inBatch(p, [&] { return insertRow(p, kind().header, K::columns(o)) && insertLines(p, o.Stocks); });
        if (ok)
            order = o;
        return ok;
    }

    static bool startBatch()
    {
        TBaseDbMrg *p = Store::pool();
        return p && p->StartBatch();
    }

    static bool commitBatch()
    {
        TBaseDbMrg *p = Store::pool();
        return p && p->CommitBatch();
    }

    static void cancelBatch()
    {
        if (TBaseDbMrg *p = Store::pool())
            p->CancelBatch();
    }

    // ---- units of work

    static TOrderResult saveNew(Order &order, const TOrderSaveOptions &options)
    {
        TBaseDbMrg *p = Store::pool();
        if (!p)
            return failedResult(TOrderError::Database);
        if (order.Stocks.isEmpty())
            return failedResult(TOrderError::NoLines);

        Order o = order;
        static_cast<Header &>(o) = K::normalised(order);
        const QDateTime now = QDateTime::currentDateTime();
        if ((o.*K::Guid).isEmpty())
            o.*K::Guid = NewGuid();
        if (!o.CreateTime.isValid())
            o.CreateTime = now;
        if (o.AddUserID == 0 && o.AddUserName.isEmpty()) {
            o.AddUserID = CurrentUserID;
            o.AddUserName = Store::text(CurrentUserName, lengthOf(kind().header, "AddUserName"));
        }
        o.UpdateTime = now;
        o.UpdateUserID = CurrentUserID;
        o.WithoutStock = options.moveStock ? 0 : 1;
        prepareLines(o, true);
        K::settle(o, nullptr);
        if (!options.autoNumber && o.OrderCode.isEmpty())
            return failedResult(TOrderError::NoCode);

        const QString dayKey = OrderNumber::dayKey(prefixOf(options.prefix), o.CreateTime.date());
        const TOrderError error =
            OrderUnit::saveNew(p, kind().header, dayKey, options, o.OrderCode, [&](bool report, bool &headerFailed) {
                if (!insertRow(p, kind().header, K::columns(o), report)) {
                    headerFailed = true;
                    return false;
                }
                // Stock first, so that a failing line rolls the movements back too.
                if (options.moveStock) {
                    TStockMoves moves;
                    for (const Line &d : o.Stocks)
                        moves.add(d, kind().direction);
                    if (!moves.apply())
                        return false;
                }
                if (!insertLines(p, o.Stocks))
                    return false;
                return !options.writeLog || writeLog(kind().addedTitle + o.OrderCode, QString(), 1, 0);
            });
        if (error != TOrderError::None)
            return failedResult(error, options.autoNumber ? QString() : o.OrderCode);
        order = o;
        return okResult(o.OrderCode);
    }

    static TOrderResult saveChanged(const Order &loaded, Order &changed, const TOrderSaveOptions &options)
    {
        TBaseDbMrg *p = Store::pool();
        if (!p)
            return failedResult(TOrderError::Database);
        const QString guid = guidKey(loaded.*K::Guid);
        if (guid.isEmpty())
            return failedResult(TOrderError::NotFound);
        if (changed.Stocks.isEmpty())
            return failedResult(TOrderError::NoLines);

        Order was = loaded;
        static_cast<Header &>(was) = K::normalised(loaded);
        for (Line &d : was.Stocks)
            d = K::normalised(d);
        Order o = changed;
        static_cast<Header &>(o) = K::normalised(changed);
        o.*K::Guid = guid;
        o.CreateTime = was.CreateTime;
        o.AddUserID = was.AddUserID;
        o.AddUserName = was.AddUserName;
        o.UpdateTime = QDateTime::currentDateTime();
        o.UpdateUserID = CurrentUserID;
        if (o.OrderCode.isEmpty())
            o.OrderCode = was.OrderCode;
        prepareLines(o, true);
        K::settle(o, &was);
        // The description compares what the window loaded with what it sends.
        const QString description = K::describe(was, o);

        TOrderError error = TOrderError::Database;
        Order stored;
        Lines lines;
        const bool ok = Store::inBatch(p, [&] {
            const int locked = lockHeader(p, guid);
            if (locked != 1) {
                if (locked == 0)
                    error = TOrderError::NotFound;
                return false;
            }
            bool found = false;
            if (!readOrder(p, kind().key, guid, &stored, &found) || !found)
                return false;
            // A return, a receipt, a payment or another workstation changed
            // the order since the window loaded it: its lines and amounts are stale.
            if (fingerprintOf(stored) != fingerprintOf(was)) {
                error = TOrderError::Changed;
                return false;
            }
            o.WithoutStock = stored.WithoutStock;
            lines = K::linesToStore(was, o, stored);
            if (!updateHeader(o, was))
                return false;
            if (!stored.WithoutStock) {
                TStockMoves moves;
                QHash<QString, const Line *> storedBy;
                for (const Line &d : stored.Stocks) {
                    moves.add(d, -kind().direction);
                    if constexpr (K::carriesGoods)
                        storedBy.insert(guidKey(d.*K::LineGuid), &d);
                }
                for (const Line &d : lines) {
                    moves.add(d, kind().direction);
                    if constexpr (K::carriesGoods) {
                        if (const Line *before = storedBy.value(guidKey(d.*K::LineGuid)))
                            moves.carry(*before, d);
                    }
                }
                if (!moves.apply())
                    return false;
            }
            if (deleteWhere(p, kind().lines, kind().key, guid) < 0)
                return false;
            if (!insertLines(p, lines))
                return false;
            return !options.writeLog
                   || writeLog(kind().changedTitle + o.OrderCode, description, 2, kind().changeLogStatus);
        });
        if (!ok)
            return failedResult(error, stored.OrderCode);
        o.Stocks = lines;
        changed = o;
        return okResult(o.OrderCode, description);
    }

    static TOrderResult remove(const QString &guid, const TOrderSaveOptions &options)
    {
        TBaseDbMrg *p = Store::pool();
        if (!p)
            return failedResult(TOrderError::Database);
        const QString key = guidKey(guid);
        TOrderError error = TOrderError::Database;
        Order stored;
        const bool ok = Store::inBatch(p, [&] {
            const int locked = key.isEmpty() ? 0 : lockHeader(p, key);
            if (locked != 1) {
                if (locked == 0)
                    error = TOrderError::NotFound;
                return false;
            }
            bool found = false;
            if (!readOrder(p, kind().key, key, &stored, &found) || !found)
                return false;
            if (!K::mayDelete(p, stored, error))
                return false;
            if (!stored.WithoutStock) {
                TStockMoves moves;
                for (const Line &d : stored.Stocks)
                    moves.add(d, -kind().direction);
                if (!moves.apply())
                    return false;
            }
            if (deleteWhere(p, kind().lines, kind().key, key) < 0)
                return false;
            if (deleteWhere(p, kind().header, kind().key, key) != 1)
                return false;
            return !options.writeLog || writeLog(kind().deletedTitle + stored.OrderCode, QString(), 3, 0);
        });
        if (!ok)
            return failedResult(error, stored.OrderCode);
        return okResult(stored.OrderCode);
    }

private:
    // Columns no header update writes: the key and the mark of an order
    // saved without stock.
    static bool keptOnUpdate(const QString &column)
    {
        return column == kind().key || column == QLatin1String("WithoutStock");
    }

    static int deleteWhere(TBaseDbMrg *p, const QString &table, const QString &column, const QString &key)
    {
        return p->ExecAnSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {key});
    }

    // Keys unique, the header's key (and what the kind copies) in every line.
    static void prepareLines(Order &o, bool fill)
    {
        uniqueKeys(o.Stocks, [](Line &d) -> QString & { return d.*K::LineGuid; });
        for (Line &d : o.Stocks) {
            d.*K::Parent = o.*K::Guid;
            if (fill)
                K::fillLine(o, d);
            d = K::normalised(d);
        }
    }

    static bool insertLines(TBaseDbMrg *p, const Lines &lines)
    {
        QList<Columns> rows;
        rows.reserve(lines.size());
        for (const Line &d : lines)
            rows << K::columns(d);
        return insertRows(p, kind().lines, rows);
    }

    static bool readLines(TBaseDbMrg *p, const QString &guid, Lines &out)
    {
        TPoolQuery *q = p->OpenNamedDataset(kind().queryName + QStringLiteral("Lines"),
                                            kind().lineSelect + QStringLiteral(" WHERE ") + kind().key
                                                + QStringLiteral(" = ? ORDER BY ") + kind().lineId,
                                            {guid});
        const bool ok = q->isOpen();
        for (int i = 0; i < q->recordCount(); ++i)
            out << K::lineOf(*q, i);
        q->close();
        return ok;
    }

    // Reads the order; false when a statement failed. found tells whether it exists.
    static bool readOrder(TBaseDbMrg *p, const QString &where, const QVariant &key, Order *out, bool *found)
    {
        *out = Order();
        *found = false;
        TPoolQuery *q = p->OpenNamedDataset(kind().queryName + QStringLiteral("By") + where,
                                            p->dialect().limited(kind().headerSelect + QStringLiteral(" WHERE ") + where
                                                                     + QStringLiteral(" = ? ORDER BY ") + kind().id,
                                                                 1),
                                            {key});
        const bool ok = q->isOpen();
        if (ok && q->recordCount() > 0) {
            static_cast<Header &>(*out) = K::headerOf(*q, 0);
            *found = true;
        }
        q->close();
        if (!ok || !*found)
            return ok;
        return readLines(p, out->*K::Guid, out->Stocks);
    }

    // The order as a change compares it: header and lines as they are stored.
    static QString fingerprintOf(const Order &o)
    {
        QList<Columns> lines;
        for (const Line &d : o.Stocks)
            lines << K::columns(K::normalised(d));
        return fingerprint(K::columns(K::normalised(o)), lines);
    }

    // Locks the header row for the rest of the transaction (and records who
    // changes it). 1: locked, 0: no such order, -1: failed.
    static int lockHeader(TBaseDbMrg *p, const QString &guid)
    {
        return p->ExecAnSql(QStringLiteral("UPDATE %1 SET UpdateUserID = ?, UpdateTime = ? WHERE %2 = ?")
                                .arg(kind().header, kind().key),
                            {CurrentUserID, QDateTime::currentDateTime(), guid});
    }
};

}
