#include "record.h"

#include "dialect.h"

#include <QtGlobal>

#include <algorithm>

namespace Store {

QString amountText(double value)
{
    QString s = QString::number(amount(value), 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

Expressions nowIfInvalid(const QString &column, const QDateTime &time, const SqlDialect &dialect)
{
    if (time.isValid())
        return {};
    return {qMakePair(column, dialect.now())};
}

RecordTable::RecordTable(const QString &table, QList<Column> columns) : m_table(table), m_columns(std::move(columns))
{
    const TableDef *t = Schema::table(table);
    if (!t)
        qFatal("Record of the unknown table %s", qPrintable(table));
    for (Column &c : m_columns) {
        const ColumnDef *d = t->column(c.name);
        if (!d)
            qFatal("Record of %s: no column %s", qPrintable(table), qPrintable(c.name));
        c.name = d->name;
        c.kind = d->type;
        c.length = d->type == ColType::Text ? d->length : 0;
        if (c.form == Form::Auto)
            c.form = d->type == ColType::LongText ? Form::Memo : Form::Line;
    }
}

int RecordTable::indexOf(const QString &column) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString RecordTable::selectList(const QString &alias, const Expressions &instead) const
{
    checkExpressions(instead);
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString s;
    for (const Column &c : m_columns) {
        if (!s.isEmpty())
            s += QStringLiteral(", ");
        auto e = std::find_if(instead.cbegin(), instead.cend(),
                              [&](const auto &x) { return x.first.compare(c.name, Qt::CaseInsensitive) == 0; });
        s += e == instead.cend() ? prefix + c.name : e->second + QStringLiteral(" AS ") + c.name;
    }
    return s;
}

QList<int> RecordTable::pick(const QStringList &names) const
{
    QList<int> out;
    if (names.isEmpty()) {
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).kind != ColType::Identity && m_columns.at(i).use == Use::ReadWrite)
                out << int(i);
        return out;
    }
    out.reserve(names.size());
    for (const QString &n : names) {
        const int i = indexOf(n);
        if (i < 0)
            qFatal("Record of %s: no column %s", qPrintable(m_table), qPrintable(n));
        out << i;
    }
    return out;
}

QVariant RecordTable::textValue(int column, const QString &value) const
{
    const Column &c = m_columns.at(column);
    switch (c.form) {
    case Form::Memo:
        return memo(value, c.length);
    case Form::Key:
        return text(value, c.length).toUpper();
    case Form::KeyOrNull: {
        const QString key = text(value, c.length).toUpper();
        return key.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(key);
    }
    case Form::Raw:
        return value.isNull() ? QStringLiteral("") : value;
    case Form::Auto:
    case Form::Line:
        break;
    }
    return text(value, c.length);
}

void RecordTable::checkExpressions(const Expressions &expressions) const
{
    for (const auto &e : expressions)
        if (indexOf(e.first) < 0)
            qFatal("Record of %s: no column %s", qPrintable(m_table), qPrintable(e.first));
}

QString RecordTable::insertSql(const QList<int> &columns, const Expressions &expressions, int rows) const
{
    checkExpressions(expressions);
    QStringList names, values;
    names.reserve(columns.size() + expressions.size());
    values.reserve(columns.size() + expressions.size());
    for (int i : columns) {
        names << m_columns.at(i).name;
        values << QStringLiteral("?");
    }
    for (const auto &e : expressions) {
        names << m_columns.at(indexOf(e.first)).name;
        values << e.second;
    }
    const QString tuple = QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, names.join(QStringLiteral(", ")));
    sql.reserve(sql.size() + rows * (tuple.size() + 2));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += QStringLiteral(", ");
        sql += tuple;
    }
    return sql;
}

QString RecordTable::updateSql(const QList<int> &columns, const Expressions &expressions, const QString &where) const
{
    checkExpressions(expressions);
    QStringList sets;
    sets.reserve(columns.size() + expressions.size());
    for (int i : columns)
        sets << m_columns.at(i).name + QStringLiteral(" = ?");
    for (const auto &e : expressions)
        sets << m_columns.at(indexOf(e.first)).name + QStringLiteral(" = ") + e.second;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(m_table, sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

}
