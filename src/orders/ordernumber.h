#pragma once
// Order numbers: prefix + yyyyMMdd + a daily sequence of at least four digits
// ("CK202405170001"). The sequence of the next order is one above the highest
// sequence (by value) among the day's codes with the same prefix, so
// "...9999" is followed by "...10000". The saving transaction takes the
// number under a lock of the day's key; the unique index on OrderCode backs
// it. The number of a deleted order is given again only when no receipt,
// return or payment refers to it.
#include <QDate>
#include <QString>

namespace OrderNumber {

// The fixed prefix of purchase orders (sales orders use the company's sign).
inline const QString PurchasePrefix = QStringLiteral("RK");

// prefix + yyyyMMdd (today when day is invalid).
QString dayKey(const QString &prefix, const QDate &day = {});
// The sequence of a code of that day: the digits after the day key (compared
// without regard to case), -1 when the code is not the day key followed by
// digits only.
qint64 sequenceOf(const QString &code, const QString &dayKey);
// dayKey + sequence, padded with zeros to four digits.
QString format(const QString &dayKey, qint64 sequence);
// The number after lastCode ("0001" when lastCode is blank or not one of
// the day's codes).
QString next(const QString &dayKey, const QString &lastCode);

// ---- on the database (table: "SalesOrder" or "InStockOrder") ----

// The code with the highest sequence of the day; empty when there is none.
// Sequences of four to six digits are considered.
QString maxCode(const QString &table, const QString &dayKey);
// Whether an order of the table has this code (compared without regard to case).
bool exists(const QString &table, const QString &code, bool *failed = nullptr);
// Inside the caller's transaction: locks the day's key until the
// transaction ends and returns the number after the highest of the day held
// by an order, or by the receipts, returns or payments of a deleted order
// (never below `atLeast` when that is given); empty when a statement failed.
QString take(const QString &table, const QString &dayKey, const QString &atLeast = {});

}
