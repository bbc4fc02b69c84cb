#pragma once
// Rules every store shares beside the toolkit of store.h: money to the cent,
// and changes of documents that changed since a window loaded them.
#include <QString>
#include <QVariantList>

namespace Store {

// ------------------------------------------------------------------ cents

// Money to the cent: the one rule that stores, SQL and windows share (decimal,
// half away from zero, on the four-decimal stored value). cents() gives the
// whole number of cents, for comparing amounts; roundCents() the amount.
qint64 cents(double value);
double roundCents(double value);
// The same rule in SQL, for an amount column or expression (NULL as 0).
QString centsSql(const QString &expression);

// ------------------------------------------------------------------ documents changed meanwhile

// A change of a stored document (an order, a payment against an order, a
// goods flow out of a stock item) is applied only to the document as the
// window loaded it: the window keeps what it loaded, and the store, inside
// the saving transaction and after locking, compares it with what is stored
// now. fingerprint() is that comparison's form of a document: its values in
// a fixed order, amounts to four decimals, times to the millisecond.
QString fingerprint(const QVariantList &values);
// The message of a save refused because the document changed meanwhile.
QString changedMeanwhile();

}
