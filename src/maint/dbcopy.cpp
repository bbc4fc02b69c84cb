/*
 * Copies every schema table from a source connection into an empty target, then proves the copy by
 * comparing row counts and money sums. copy() builds a Copier. Its run() checks both connections,
 * refuses a target that holds data and makes the schema there. copyAll() then reads the whole
 * source inside one transaction, and copyTable() streams each table in multi-row INSERT batches
 * inside a target transaction. convert() and decimalText() turn each source value into what the
 * target dialect binds. compare() runs the same aggregate query on both sides and ends the source
 * transaction; a failure after the target was touched makes emptyTarget() delete every table
 * again.
 */
#include "dbcopy.h"

#include "maintdb.h"

#include "app/dialectbulk.h"
#include "app/schema.h"
#include "app/schemadef.h"
#include "app/store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace DbCopy {

namespace {

// Tables that the schema makes with their one row; a target that holds only
// those rows is still empty.
bool seededTable(const QString &table)
{
    // refusalOn lets each of these tables hold one row, and copyAll deletes that row before
    // copying; adding a name here changes both.
    return table == QLatin1String("Companys") || table == QLatin1String("virtualset");
}

// SELECT and INSERT both use this one order, so read.value(i) in copyTable lines up with the i-th
// placeholder.
QString columnList(const TableDef &t)
{
    QStringList names;
    for (const ColumnDef &c : t.columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

// compare() tests source and target sums for exact equality, so both sides use this one
// expression. For example, 12.3456 becomes 123456 before summing.
QString money10k(const QString &column)
{
    // Exact on every backend: whole ten-thousandths summed as integers.
    return QStringLiteral("SUM(CAST(ROUND(%1 * 10000, 0) AS BIGINT))").arg(column);
}

// Turns a sum from money10k back into text. For example, -12345 gives negative with v = 12345, so
// "-1.2345"; 5 gives "0.0005".
QString moneyText(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    const quint64 v = negative ? quint64(-tenThousandths) : quint64(tenThousandths);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(v / 10000)
        .arg(v % 10000, 4, 10, QLatin1Char('0'));
}

// A Money value as decimal text with four decimals, without going through a
// double where the backend gave the decimal text itself.
bool decimalText(const QVariant &v, QString *out)
{
    // Doubles pass through Store::amount and are printed with four decimals; integer types get
    // ".0000".
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        *out = QString::number(Store::amount(v.toDouble()), 'f', 4);
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        *out = QString::number(v.toLongLong()) + QStringLiteral(".0000");
        return true;
    default:
        break;
    }
    // Any other type goes through its text. Text that is not a number returns false, which
    // convert() turns into a column error naming the value.
    QString s = v.toString().trimmed();
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        return false;
    // Plain decimal text of at most four decimals is kept as it is.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]{0,4})?$"));
    // Padding to four decimals: "12.5" has its point at 2 in a size of 4, so 4-(4-2-1) = 3 zeros
    // give "12.5000"; "7" gives "7.0000".
    if (plain.match(s).hasMatch()) {
        const qsizetype point = s.indexOf(QLatin1Char('.'));
        if (point < 0)
            s += QStringLiteral(".0000");
        else
            s += QString(4 - (s.size() - point - 1), QLatin1Char('0'));
        *out = s;
        return true;
    }
    *out = QString::number(Store::amount(d), 'f', 4);
    return true;
}

// Why the connected target cannot take a copy; empty when it can.
QString refusalOn(TMaintConnection &c)
{
    // Tables not yet there are skipped, so a database without the schema counts as empty. A count
    // that cannot be read refuses the target rather than being taken as zero.
    for (const TableDef &t : Schema::tables()) {
        if (!Schema::tableExists(c.pool(), t.name))
            continue;
        const QVariant n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name));
        if (!n.isValid())
            return QStringLiteral("不能读取目标数据库: ") + c.lastError();
        if (n.toLongLong() > (seededTable(t.name) ? 1 : 0))
            return QStringLiteral("目标数据库不是空的（表 %1 有 %2 行），不能复制到其中").arg(t.name).arg(n.toLongLong());
    }
    return {};
}

// Holds the two connections under fixed names. m_total and m_error carry state from copyAll and
// the flush lambda to where the copy reports progress and failures.
class Copier
{
public:
    Copier(const ConnParams &from, const ConnParams &to, const Progress &progress)
        : m_from(from), m_to(to), m_progress(progress), m_src(QStringLiteral("zelko_copy_source")),
          m_dst(QStringLiteral("zelko_copy_target"))
    {
    }

    // The checks run in order: the SQLite source file must exist, both connections must open, and
    // the source must have a UserAccount table. Only after the emptiness refusal is the schema
    // ensured, so nothing is made in a database that holds data.
    Result run()
    {
        QElapsedTimer timer;
        timer.start();
        Result r;
        QString err;
        if (m_from.type == DbType::SQLite && !QFileInfo(m_from.file).isFile()) {
            r.error = QStringLiteral("源数据库文件不存在: ") + m_from.file;
            return r;
        }
        if (!m_src.open(m_from, &err)) {
            r.error = QStringLiteral("不能连接源数据库: ") + err;
            return r;
        }
        if (!m_dst.open(m_to, &err)) {
            r.error = QStringLiteral("不能连接目标数据库: ") + err;
            return r;
        }
        if (!Schema::tableExists(m_src.pool(), QStringLiteral("UserAccount"))) {
            r.error = QStringLiteral("源数据库不是本系统的数据库");
            return r;
        }
        r.error = targetRefusal();
        if (!r.error.isEmpty())
            return r;
        if (!Schema::ensure(m_dst.pool()).ok) {
            r.error = QStringLiteral("目标数据库结构不能建立");
            return r;
        }
        // Set only once copyAll has deleted the seeded rows; a failure before that leaves the
        // target as it was and does not empty it.
        bool filled = false;
        if (!copyAll(&r, &filled) || !compare(&r)) {
            if (filled && !emptyTarget())
                r.error += QStringLiteral("；目标数据库未能清空: ") + m_dst.lastError();
            r.ok = false;
        } else {
            r.ok = true;
        }
        // Reached on success and on copy or comparison failure; the early returns above leave
        // milliseconds at 0.
        r.milliseconds = timer.elapsed();
        return r;
    }

    QString targetRefusal() { return refusalOn(m_dst); }

    // The transaction stays open through copyAll and compare, and compare() commits it. An empty
    // snapshot statement means the dialect needs none beyond the transaction.
    bool openSnapshot()
    {
        // All reads of the source, the comparison included, see one state.
        QSqlDatabase db = m_src.db();
        if (!db.transaction())
            return false;
        const QString snapshot = DialectBulk::snapshotSql(m_src.dialect());
        return snapshot.isEmpty() || m_src.run(snapshot);
    }

    // Counting every table first gives the progress callback a fixed total. A false from the
    // callback at 0 rows fails with "已取消" (cancelled), and run() then empties the target.
    bool copyAll(Result *r, bool *filled)
    {
        if (!openSnapshot()) {
            r->error = QStringLiteral("不能读取源数据库: ") + m_src.lastError();
            return false;
        }
        // The single rows the schema made on the target give way to the source's.
        for (const TableDef &t : Schema::tables())
            if (seededTable(t.name) && !m_dst.run(QStringLiteral("DELETE FROM %1").arg(t.name))) {
                r->error = QStringLiteral("不能清空目标表 %1: ").arg(t.name) + m_dst.lastError();
                return false;
            }
        *filled = true;
        qint64 total = 0;
        for (const TableDef &t : Schema::tables()) {
            const QVariant n = m_src.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name));
            if (!n.isValid()) {
                r->error = QStringLiteral("不能读取源表 %1: ").arg(t.name) + m_src.lastError();
                return false;
            }
            total += n.toLongLong();
        }
        m_total = total;
        if (m_progress && !m_progress(0, total)) {
            r->error = QStringLiteral("已取消");
            return false;
        }
        // The schema declares no references between tables (documents meet
        // by GUID and code), so its order is an order every row can go in.
        for (const TableDef &t : Schema::tables())
            if (!copyTable(t, r))
                return false;
        return true;
    }

    // One table in one target transaction. The source is read in primary-key order, values are
    // converted column by column, and rows are inserted perStatement at a time. Identity insert is
    // switched on around the load, then the identity numbering is reset and indexes are rebuilt
    // after commit.
    bool copyTable(const TableDef &t, Result *r)
    {
        const int columns = int(t.columns.size());
        // Statements of many rows; SQL Server takes at most 2100 values.
        const int perStatement = qMax(1, qMin(250, 2000 / columns));
        const QString row = QLatin1Char('(') + Store::placeholders(columns) + QLatin1Char(')');
        auto insertSql = [&](int rows) {
            QStringList all;
            for (int i = 0; i < rows; ++i)
                all << row;
            return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(t.name, columnList(t), all.join(QLatin1Char(',')));
        };
        // If there are several Identity columns, the last one found is used for the numbering
        // reset.
        const ColumnDef *identity = nullptr;
        for (const ColumnDef &c : t.columns)
            if (c.type == ColType::Identity)
                identity = &c;

        QSqlQuery read(m_src.db());
        read.setForwardOnly(true);
        // High precision keeps decimal values from being forced into doubles, so decimalText can
        // keep their text.
        read.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const QString order = t.primaryKey.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + t.primaryKey;
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2%3").arg(columnList(t), t.name, order))) {
            r->error = QStringLiteral("不能读取源表 %1: ").arg(t.name) + read.lastError().text();
            return false;
        }
        QSqlDatabase dst = m_dst.db();
        const SqlDialect &d = m_dst.dialect();
        // fail() rolls back this table only. Tables committed before stay, and run() removes them
        // through emptyTarget().
        if (!d.begin(dst)) {
            r->error = QStringLiteral("目标数据库不能开始事务: ") + dst.lastError().text();
            return false;
        }
        auto fail = [&](const QString &what) {
            d.rollback(dst);
            r->error = QStringLiteral("复制表 %1 失败: ").arg(t.name) + what;
            return false;
        };
        if (identity)
            for (const QString &sql : DialectBulk::identityInsertSql(d, t.name, true))
                if (!m_dst.run(sql))
                    return fail(m_dst.lastError());
        QSqlQuery full(dst);
        // The full-size statement is prepared once and reused for every full batch; flush prepares
        // a shorter one only for a last, partial batch.
        if (!full.prepare(insertSql(perStatement)))
            return fail(full.lastError().text());
        QVariantList batch;
        batch.reserve(perStatement * columns);
        int inBatch = 0;
        // Returns false with m_error set when the database fails, or with m_error empty when the
        // progress callback returns false. Callers use that difference to report "已取消"
        // (cancelled).
        auto flush = [&] {
            if (inBatch == 0)
                return true;
            QSqlQuery partial(dst);
            QSqlQuery *q = &full;
            if (inBatch < perStatement) {
                if (!partial.prepare(insertSql(inBatch))) {
                    m_error = partial.lastError().text();
                    return false;
                }
                q = &partial;
            }
            for (const QVariant &v : std::as_const(batch))
                q->addBindValue(v);
            if (!q->exec()) {
                m_error = q->lastError().text();
                return false;
            }
            batch.clear();
            r->rows += inBatch;
            inBatch = 0;
            return !m_progress || m_progress(r->rows, m_total);
        };
        while (read.next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v;
                if (!convert(t.columns.at(i), read.value(i), &v))
                    return fail(QStringLiteral("第 %1 列 %2 的值“%3”不能识别")
                                    .arg(i + 1)
                                    .arg(t.columns.at(i).name, read.value(i).toString()));
                batch << v;
            }
            // For example, at 222 a statement, 500 rows flush twice here (444 rows), and the flush
            // after the loop sends the other 56 with a 56-row statement.
            if (++inBatch == perStatement && !flush())
                return fail(m_error.isEmpty() ? QStringLiteral("已取消") : m_error);
        }
        // A read failure ends next() just as the end of the data would, so the error is checked
        // before the last flush counts as complete.
        if (read.lastError().isValid())
            return fail(read.lastError().text());
        if (!flush())
            return fail(m_error.isEmpty() ? QStringLiteral("已取消") : m_error);
        // Identity insert is switched off and the numbering reset before commit, so new rows are
        // numbered after the copied values.
        if (identity) {
            for (const QString &sql : DialectBulk::identityInsertSql(d, t.name, false))
                if (!m_dst.run(sql))
                    return fail(m_dst.lastError());
            if (!m_dst.run(DialectBulk::resetIdentitySql(d, t.name, identity->name)))
                return fail(m_dst.lastError());
        }
        if (!d.commit(dst))
            return fail(dst.lastError().text());
        // These statements run after commit, so a failure keeps this table's rows. copyAll still
        // returns false, and run() empties the target.
        for (const QString &sql : DialectBulk::afterBulkLoadSql(d, t.name, Schema::hasSearchIndex(t.name)))
            if (!m_dst.run(sql)) {
                r->error = QStringLiteral("表 %1 的索引不能重建: ").arg(t.name) + m_dst.lastError();
                return false;
            }
        return true;
    }

    // The value of a source column as the target takes it; false for a value
    // that would not arrive as it is.
    bool convert(const ColumnDef &c, const QVariant &v, QVariant *out)
    {
        const SqlDialect &d = m_dst.dialect();
        // A NULL keeps a type from nullType, so the bound value is a typed NULL for the target
        // column.
        if (v.isNull()) {
            *out = QVariant(nullType(c.type));
            return true;
        }
        switch (c.type) {
        case ColType::Identity:
        case ColType::Int:
        // Text that is not a whole number sets ok false, which copyTable reports as an unreadable
        // value.
        case ColType::SmallInt: {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            *out = n;
            return ok;
        }
        case ColType::Text:
        case ColType::LongText:
        case ColType::Guid:
            *out = v.toString();
            return true;
        // The four-decimal text from decimalText is handed to DialectBulk::moneyValue for the
        // target dialect.
        case ColType::Money: {
            QString text;
            if (!decimalText(v, &text))
                return false;
            *out = DialectBulk::moneyValue(d, text);
            return true;
        }
        case ColType::Real: {
            bool ok = false;
            *out = v.toDouble(&ok);
            return ok;
        }
        case ColType::DateTime: {
            const QDateTime dt = Store::readDateTime(v);
            if (!dt.isValid())
                return v.toString().trimmed().isEmpty() ? (*out = QVariant(nullType(c.type)), true) : false;
            *out = d.bindValue(dt);
            return true;
        }
        case ColType::Blob:
            *out = v.toByteArray();
            return true;
        }
        // Any ColType not listed above is rejected.
        return false;
    }

    // DateTime NULLs are typed as strings for an SQLite target and as QDateTime for the others;
    // every type without a case is typed as a string.
    QMetaType nullType(ColType type) const
    {
        switch (type) {
        case ColType::Identity:
        case ColType::Int:
        case ColType::SmallInt: return QMetaType(QMetaType::LongLong);
        case ColType::Money:
        case ColType::Real: return QMetaType(QMetaType::Double);
        case ColType::Blob: return QMetaType(QMetaType::QByteArray);
        case ColType::DateTime:
            return m_dst.dialect().type() == DbType::SQLite ? QMetaType(QMetaType::QString)
                                                           : QMetaType(QMetaType::QDateTime);
        default: return QMetaType(QMetaType::QString);
        }
    }

    // One query per table: COUNT(*) first, then one money10k sum per Money column in column order.
    // A table with two Money columns gives [rows, sumA, sumB], and the NULL sum of an empty table
    // is taken as 0.
    bool figures(TMaintConnection &c, const TableDef &t, qint64 *rows, QList<qint64> *sums)
    {
        QStringList parts{QStringLiteral("COUNT(*)")};
        for (const ColumnDef &col : t.columns)
            if (col.type == ColType::Money)
                parts << money10k(col.name);
        const auto r = c.rows(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(QStringLiteral(", ")), t.name));
        if (!r || r->isEmpty())
            return false;
        const QVariantList &row = r->first();
        *rows = row.value(0).toLongLong();
        for (int i = 1; i < row.size(); ++i)
            sums->append(row.at(i).isNull() ? 0 : row.at(i).toLongLong());
        return true;
    }

    bool compare(Result *r)
    {
        bool same = true;
        for (const TableDef &t : Schema::tables()) {
            TableCheck check;
            check.table = t.name;
            QList<qint64> a, b;
            if (!figures(m_src, t, &check.sourceRows, &a)) {
                r->error = QStringLiteral("不能核对源表 %1: ").arg(t.name) + m_src.lastError();
                return false;
            }
            if (!figures(m_dst, t, &check.targetRows, &b)) {
                r->error = QStringLiteral("不能核对目标表 %1: ").arg(t.name) + m_dst.lastError();
                return false;
            }
            // i walks the sums in the same Money-column order figures() built them in; value(i)
            // gives 0 past the end.
            int i = 0;
            for (const ColumnDef &col : t.columns)
                if (col.type == ColType::Money) {
                    check.sums << Sum{col.name, a.value(i), b.value(i)};
                    ++i;
                }
            // Comparison goes on after a difference, so the report lists every table.
            same = same && check.same();
            r->tables << check;
        }
        // Ends the source read transaction that openSnapshot began.
        m_src.db().commit();
        if (!same)
            r->error = QStringLiteral("复制后的数据与源数据库不一致");
        return same;
    }

    bool emptyTarget()
    {
        // The admin trigger is dropped first, then tables are deleted in reverse schema order,
        // stopping at the first failure. Schema::ensure runs again whatever happened, and both
        // must succeed.
        bool ok = m_dst.run(DialectBulk::dropAdminTriggerSql(m_dst.dialect()));
        for (auto it = Schema::tables().crbegin(); ok && it != Schema::tables().crend(); ++it)
            ok = m_dst.run(QStringLiteral("DELETE FROM %1").arg(it->name));
        return Schema::ensure(m_dst.pool()).ok && ok;
    }

private:
    ConnParams m_from, m_to;
    Progress m_progress;
    TMaintConnection m_src, m_dst;
    qint64 m_total = 0;
    QString m_error;
};

} // namespace

// Equal only when row counts and every money sum match exactly.
bool TableCheck::same() const
{
    if (sourceRows != targetRows)
        return false;
    for (const Sum &s : sums)
        if (s.source != s.target)
            return false;
    return true;
}

QStringList Result::report() const
{
    QStringList out;
    for (const TableCheck &t : tables) {
        // For example, "Items  行数 3 → 3  Price 1.5000 → 1.5000  一致". A sum that is zero on both
        // sides is left out of the line.
        QString line = QStringLiteral("%1  行数 %2 → %3").arg(t.table, -20).arg(t.sourceRows).arg(t.targetRows);
        for (const Sum &s : t.sums)
            if (s.source != 0 || s.target != 0)
                line += QStringLiteral("  %1 %2 → %3").arg(s.column, moneyText(s.source), moneyText(s.target));
        line += t.same() ? QStringLiteral("  一致") : QStringLiteral("  不一致");
        out << line;
    }
    if (ok)
        out << QStringLiteral("复制完成：%1 行，%2 秒").arg(rows).arg(milliseconds / 1000.0, 0, 'f', 1);
    else
        out << QStringLiteral("复制失败：") + error;
    return out;
}

Result copy(const ConnParams &from, const ConnParams &to, const Progress &progress)
{
    // Each call builds a new Copier, whose connections close when it goes out of scope.
    return Copier(from, to, progress).run();
}

QString refusal(const ConnParams &to)
{
    // The probe opens with the default prepare, so the backend's preparation statements run on the
    // target. The connection closes when c is destroyed.
    TMaintConnection c(QStringLiteral("zelko_copy_probe"));
    QString err;
    if (!c.open(to, &err))
        return QStringLiteral("不能连接目标数据库: ") + err;
    return refusalOn(c);
}

}
