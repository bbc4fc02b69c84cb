#pragma once
// Helpers shared by the stock and shortage stores: the pool, values as they
// are written (trimmed, never NULL, cut to the column, four decimals) and
// values as they are read back on every backend.
#include "app/datamodule.h"
#include "app/globals.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace StockSql {

// The live query pool, or null while the program is not connected.
inline TBaseDbMrg *pool()
{
    return DataModule1 ? DataModule1->DBOperate : nullptr;
}

// Runs a query on the pooled query of that name, which keeps its prepared
// statement from one call to the next. The pool also lends named queries to
// anonymous callers, so while somebody holds it open an anonymous one is used.
TPoolQuery *openKept(TBaseDbMrg *p, const QString &name, const QString &sql, const QVariantList &params);

// Text as stored: trimmed, at most `length` characters, '' rather than NULL.
QString text(const QString &value, int length);
// Length of a text column of the program's schema (0 when unknown or not text).
int columnLength(const QString &table, const QString &column);
// Quantities, prices and money as stored: four decimals, half away from zero.
double amount(double value);

// Read back.
QString readText(const QVariant &v);
double readAmount(const QVariant &v);
int readInt(const QVariant &v);
QDateTime readDateTime(const QVariant &v);

// The current user holds the data privilege (administrators hold all).
bool hasDataRight(const QString &code);

// "?, ?, ?" for n values.
QString placeholders(int n);

}
