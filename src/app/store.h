#pragma once
// The store toolkit: what every business class (Bll...) uses to talk to the
// database through the query pool. Values go in as they are stored (clean
// text cut to the column, four-decimal amounts, '' rather than NULL) and come
// back the same way on every backend (SQLite hands dates back as text, NULL
// reads as blank or 0).
#include "datamodule.h"
#include "globals.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Store {

// ------------------------------------------------------------------ pool

// The live query pool, or null while the program is not connected.
inline TBaseDbMrg *pool()
{
    return DataModule1 ? DataModule1->DBOperate : nullptr;
}

// Runs work inside one transaction of the pool (joining a running one):
// commits when it returns true, rolls back otherwise. False also when there
// is no pool or the commit failed.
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

template <typename Work>
bool inBatch(Work &&work)
{
    return inBatch(pool(), std::forward<Work>(work));
}

// "?, ?, ?" for n values.
QString placeholders(qsizetype n);

// The AND-ed conditions of a WHERE clause with the values of their
// placeholders, in order.
struct Where {
    QStringList parts;
    QVariantList params;

    void add(const QString &sql, const QVariantList &values = {})
    {
        parts << sql;
        params << values;
    }
    void add(const SqlCond &c)
    {
        if (!c.sql.isEmpty())
            add(c.sql, c.params);
    }
    // column IN (?, ...); nothing when there are no values.
    void addIn(const QString &column, const QVariantList &values)
    {
        if (!values.isEmpty())
            add(column + QStringLiteral(" IN (") + placeholders(values.size()) + QLatin1Char(')'), values);
    }
    bool isEmpty() const { return parts.isEmpty(); }
    // "a AND b" (empty for none).
    SqlCond cond() const { return {parts.join(QStringLiteral(" AND ")), params}; }
    // " WHERE a AND b" (empty for none).
    QString clause() const
    {
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
};

// ------------------------------------------------------------------ text in

// The one text sanitiser of the store boundary: removes NUL and the other C0
// control characters except tab, line feed and carriage return (and DEL),
// replaces a lone UTF-16 surrogate with U+FFFD. Searches use it too, so a
// pattern never differs from what was stored.
QString clean(const QString &value);
// Cuts to at most `length` UTF-16 units (0: no limit; SQL Server's nvarchar
// counts so) without splitting a character outside the basic plane.
QString cut(const QString &value, int length);
// A one-line text as written: clean, trimmed, cut, '' rather than NULL.
QString text(const QString &value, int length = 0);
// A memo as written: clean, trailing blanks and line breaks removed, cut.
QString memo(const QString &value, int length = 0);
// Length of a text column of the program's schema (0 when unknown or not text).
int columnLength(const QString &table, const QString &column);
// text()/memo() cut to the column's length in the schema.
QString column(const QString &table, const QString &column, const QString &value);
QString columnMemo(const QString &table, const QString &column, const QString &value);
// Whether the cleaned, trimmed value fits the column, counted as cut() counts
// (for windows that refuse an over-long value instead of cutting it).
bool fits(const QString &table, const QString &column, const QString &value);

// Quantities, prices and money as stored: four decimals, half away from zero;
// not-a-number and infinities become 0.
double amount(double value);

// ------------------------------------------------------------------ values out

QString readText(const QVariant &v);
int readInt(const QVariant &v);
qlonglong readLong(const QVariant &v);
double readAmount(const QVariant &v);
bool readBool(const QVariant &v);
QDateTime readDateTime(const QVariant &v);

// Fields of one row of a fetched query by column name (case-insensitive).
class Row
{
public:
    Row(const TPoolQuery &q, int row) : m_q(q), m_row(row) {}
    // The current row of the query.
    explicit Row(const TPoolQuery &q) : m_q(q), m_row(q.position()) {}
    QVariant value(const QString &field) const { return m_q.value(m_row, m_q.fieldIndex(field)); }
    QVariant value(int index) const { return m_q.value(m_row, index); }
    QString text(const QString &field) const { return readText(value(field)); }
    int integer(const QString &field) const { return readInt(value(field)); }
    qlonglong longInt(const QString &field) const { return readLong(value(field)); }
    double amount(const QString &field) const { return readAmount(value(field)); }
    bool flag(const QString &field) const { return readBool(value(field)); }
    QDateTime dateTime(const QString &field) const { return readDateTime(value(field)); }

private:
    const TPoolQuery &m_q;
    int m_row;
};

}

// ------------------------------------------------------------------ data privileges

// The data privilege codes.
namespace DataRight {
inline const QString SeeCostPrice = QStringLiteral("1001");        // 查看进价
inline const QString SeeListPrice = QStringLiteral("1002");        // 查看定价
inline const QString EditCostPrice = QStringLiteral("1003");       // 修改进价
inline const QString EditListPrice = QStringLiteral("1004");       // 修改定价
inline const QString SeeSalePrice = QStringLiteral("1005");        // 查看售价
inline const QString EditSalePrice = QStringLiteral("1006");       // 修改售价
inline const QString SeeStockDescription = QStringLiteral("1007"); // 库存描述
inline const QString SeeStockReplacement = QStringLiteral("1008"); // 库存替换型号
inline const QString SeeCustomerDetails = QStringLiteral("2001");  // 查看客户详细资料
inline const QString SeeSupplierDetails = QStringLiteral("2002");  // 查看供应商详细资料
inline const QString SaveSaleWithoutStock = QStringLiteral("3001");// 保存销售单不减库存
inline const QString SeeQuoteSupplier = QStringLiteral("4001");    // 允许查看询报价供应商
}

// Whether the logged-in user holds the data privilege: administrators hold
// every one except the restriction "3001", other users (and administrators
// for "3001") those loaded into DataRightList at login.
bool HasDataPrivilege(const QString &code);
