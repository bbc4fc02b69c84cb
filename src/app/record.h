#pragma once
// Records declared once: a table of (column, member) pairs that maps a record
// struct of src/model onto its database table. The kind and length of every
// column come from the schema (schema_tables.cpp), looked up once when the
// declaration is built, so a store declares a record as a function-local
// static and then
//   - reads query rows into records (NULL reads as blank or 0),
//   - writes the column lists and bound values of INSERT and UPDATE (all
//     columns or a named subset; identifiers only from the declaration),
//   - cleans and cuts texts as they are stored (as Store::column() does).
//
//   const Store::Record<TModelNotice> &noticeRecord()
//   {
//       static const Store::Record<TModelNotice> r(QStringLiteral("noticeinfo"), {
//           {"noticeid", &TModelNotice::noticeid},
//           {"title", &TModelNotice::title},
//           {"message", &TModelNotice::message, Store::Form::Memo},
//       });
//       return r;
//   }
//   const auto s = noticeRecord().insert(notice);          // every column but the identity
//   p->ExecAnSql(s.sql, s.params);
//   const QList<TModelNotice> list = noticeRecord().readAll(*q);
#include "querypool.h"
#include "schemadef.h"
#include "store.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <variant>

namespace Store {

// How a text member is written.
enum class Form {
    Auto,       // Memo for a LongText column, Line otherwise
    Line,       // one line: clean, trimmed, cut to the column, '' rather than NULL
    Memo,       // clean, trailing blanks and line breaks removed, cut to the column
    Key,        // a GUID key: one line in upper case
    KeyOrNull,  // a GUID key in upper case, NULL when blank
    Raw         // as it is ('' rather than NULL)
};

// Whether the default column lists of INSERT and UPDATE hold a column.
enum class Use {
    ReadWrite,
    ReadOnly    // read with the record, written only where a statement names it
};

// A statement with the values of its placeholders, in order.
struct Statement {
    QString sql;
    QVariantList params;
};

// Columns given an SQL expression instead of a bound value (for instance the
// dialect's current time): (column, expression). The column must be declared;
// the expression is the store's own fixed SQL, never outside input.
using Expressions = QList<QPair<QString, QString>>;

// An amount kept in a text column: its decimal text to four decimals at most,
// without trailing zeros ("60", "0.1235").
QString amountText(double value);

// The column as the database's current time when `time` is not valid;
// nothing (the record's value is bound) otherwise.
Expressions nowIfInvalid(const QString &column, const QDateTime &time, const SqlDialect &dialect);

// The part of a declaration that does not depend on the record type.
class RecordTable
{
public:
    struct Column {
        QString name;
        ColType kind = ColType::Text;
        int length = 0;         // length a text is cut to (0: no limit)
        Form form = Form::Auto;
        Use use = Use::ReadWrite;
    };

    // Looks kind and length of each column up in the schema; a column the
    // table does not have stops the program (a fault of the declaration).
    RecordTable(const QString &table, QList<Column> columns);

    const QString &table() const { return m_table; }
    const QList<Column> &columns() const { return m_columns; }
    // Position of a declared column (case-insensitive); -1 when not declared.
    int indexOf(const QString &column) const;

    // "a, b, c" or "alias.a, alias.b, ..." of every declared column, for a
    // SELECT; a column of `instead` is selected as "expression AS column".
    QString selectList(const QString &alias = QString(), const Expressions &instead = {}) const;
    // Positions of the named columns; of every written column (not the
    // identity, nothing read-only) when `names` is empty. A name not declared
    // stops the program.
    QList<int> pick(const QStringList &names) const;

    // The text as the column stores it, cleaned by the column's form.
    QVariant textValue(int column, const QString &value) const;

    // INSERT INTO table (columns) VALUES (?, ...) with `rows` tuples of placeholders.
    QString insertSql(const QList<int> &columns, const Expressions &expressions, int rows = 1) const;
    QString updateSql(const QList<int> &columns, const Expressions &expressions, const QString &where) const;

private:
    void checkExpressions(const Expressions &expressions) const;

    QString m_table;
    QList<Column> m_columns;
};

template <typename R>
class Record
{
public:
    using Member = std::variant<QString R::*, int R::*, qint16 R::*, qlonglong R::*, double R::*, bool R::*,
                                QDateTime R::*>;

    // One line of a declaration: the column and the member that holds it.
    struct Field {
        template <typename M>
        Field(const char *column, M R::*member, Form form = Form::Auto)
            : column(QLatin1String(column)), member(member), form(form)
        {
        }
        template <typename M>
        Field(const char *column, M R::*member, Use use)
            : column(QLatin1String(column)), member(member), form(Form::Auto), use(use)
        {
        }
        QString column;
        Member member;
        Form form;
        Use use = Use::ReadWrite;
    };

    Record(const QString &table, std::initializer_list<Field> fields) : m_table(table, columnsOf(fields))
    {
        m_members.reserve(qsizetype(fields.size()));
        for (const Field &f : fields)
            m_members << f.member;
    }

    const RecordTable &table() const { return m_table; }
    QString selectList(const QString &alias = QString(), const Expressions &instead = {}) const
    {
        return m_table.selectList(alias, instead);
    }

    // ---------------------------------------------------------------- reading

    // Reads rows of one query; the fields are looked up once. A declared
    // column the query does not hold leaves its member as it is.
    class Reader
    {
    public:
        Reader(const Record &record, const TPoolQuery &q) : m_record(record), m_q(q)
        {
            const auto &cols = record.m_table.columns();
            m_index.reserve(cols.size());
            for (const auto &c : cols)
                m_index << q.fieldIndex(c.name);
        }
        R operator()(int row) const
        {
            R r;
            for (qsizetype i = 0; i < m_index.size(); ++i)
                if (m_index.at(i) >= 0)
                    m_record.readField(r, i, m_q.value(row, m_index.at(i)));
            return r;
        }

    private:
        const Record &m_record;
        const TPoolQuery &m_q;
        QList<int> m_index;
    };

    Reader reader(const TPoolQuery &q) const { return Reader(*this, q); }
    R read(const TPoolQuery &q, int row) const { return Reader(*this, q)(row); }
    QList<R> readAll(const TPoolQuery &q) const
    {
        QList<R> out;
        const int n = q.recordCount();
        out.reserve(n);
        const Reader one(*this, q);
        for (int row = 0; row < n; ++row)
            out << one(row);
        return out;
    }

    // ---------------------------------------------------------------- writing

    // The record as it is stored: texts cleaned and cut by their columns,
    // amounts of Money columns to four decimals.
    R cleaned(const R &v) const
    {
        R r = v;
        for (qsizetype i = 0; i < m_members.size(); ++i) {
            if (auto *m = std::get_if<QString R::*>(&m_members.at(i)))
                r.*(*m) = m_table.textValue(int(i), v.*(*m)).toString();
            else if (auto *d = std::get_if<double R::*>(&m_members.at(i)))
                r.*(*d) = m_table.columns().at(i).kind == ColType::Money ? amount(v.*(*d)) : v.*(*d);
        }
        return r;
    }

    // The bound values of the named columns (every written column when none
    // are named), in that order.
    QVariantList values(const R &v, const QStringList &columns = {}) const
    {
        return values(v, m_table.pick(columns));
    }

    // INSERT INTO table (columns) VALUES (?, ...) with the record's values.
    Statement insert(const R &v, const QStringList &columns = {}, const Expressions &expressions = {}) const
    {
        const QList<int> cols = withoutExpressions(m_table.pick(columns), expressions);
        return {m_table.insertSql(cols, expressions), values(v, cols)};
    }

    // One INSERT of several rows: VALUES (?, ...), (?, ...). Keep the rows
    // of one statement within the backends' limits of bound values.
    Statement insertMany(const QList<R> &rows, const QStringList &columns = {}) const
    {
        const QList<int> cols = m_table.pick(columns);
        Statement s{m_table.insertSql(cols, {}, int(rows.size())), {}};
        s.params.reserve(rows.size() * cols.size());
        for (const R &v : rows)
            s.params << values(v, cols);
        return s;
    }

    // UPDATE table SET column = ?, ... WHERE `where` (the store's own
    // condition with its placeholders; `whereParams` follow the values).
    Statement update(const R &v, const QStringList &columns, const QString &where, const QVariantList &whereParams,
                     const Expressions &expressions = {}) const
    {
        const QList<int> cols = withoutExpressions(m_table.pick(columns), expressions);
        QVariantList params = values(v, cols);
        params << whereParams;
        return {m_table.updateSql(cols, expressions, where), params};
    }

private:
    static QList<RecordTable::Column> columnsOf(std::initializer_list<Field> fields)
    {
        QList<RecordTable::Column> cols;
        cols.reserve(qsizetype(fields.size()));
        for (const Field &f : fields)
            cols << RecordTable::Column{f.column, ColType::Text, 0, f.form, f.use};
        return cols;
    }

    QList<int> withoutExpressions(QList<int> cols, const Expressions &expressions) const
    {
        for (const auto &e : expressions)
            cols.removeAll(m_table.indexOf(e.first));
        return cols;
    }

    QVariantList values(const R &v, const QList<int> &cols) const
    {
        QVariantList out;
        out.reserve(cols.size());
        for (int i : cols)
            out << boundValue(v, i);
        return out;
    }

    QVariant boundValue(const R &v, qsizetype i) const
    {
        return std::visit(
            [&](auto member) -> QVariant {
                using M = std::remove_cvref_t<decltype(v.*member)>;
                const M &x = v.*member;
                if constexpr (std::is_same_v<M, QString>)
                    return m_table.textValue(int(i), x);
                else if constexpr (std::is_same_v<M, double>)
                    return numberValue(i, x);
                else if constexpr (std::is_same_v<M, bool>)
                    return x ? 1 : 0;
                else if constexpr (std::is_same_v<M, qint16>)
                    return int(x);
                else if constexpr (std::is_same_v<M, QDateTime>)
                    return x.isValid() ? QVariant(x) : QVariant(QMetaType(QMetaType::QDateTime));
                else
                    return QVariant::fromValue(x);
            },
            m_members.at(i));
    }

    // A number as its column keeps it: four decimals in a Money column, its
    // text in a Text column, as it is otherwise.
    QVariant numberValue(qsizetype i, double x) const
    {
        switch (m_table.columns().at(i).kind) {
        case ColType::Money: return amount(x);
        case ColType::Text: return amountText(x);
        default: return x;
        }
    }

    void readField(R &r, qsizetype i, const QVariant &value) const
    {
        std::visit(
            [&](auto member) {
                using M = std::remove_cvref_t<decltype(r.*member)>;
                if constexpr (std::is_same_v<M, QString>)
                    r.*member = readText(value);
                else if constexpr (std::is_same_v<M, double>)
                    r.*member = readAmount(value);
                else if constexpr (std::is_same_v<M, bool>)
                    r.*member = readBool(value);
                else if constexpr (std::is_same_v<M, qlonglong>)
                    r.*member = readLong(value);
                else if constexpr (std::is_same_v<M, QDateTime>)
                    r.*member = readDateTime(value);
                else
                    r.*member = M(readInt(value));
            },
            m_members.at(i));
    }

    RecordTable m_table;
    QList<Member> m_members;
};

}
