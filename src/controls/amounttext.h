#pragma once
// How lists and grids show money and prices: money with two decimals, a unit
// price with two to four, both rounded by the cents rule of the stores
// (decimal, half away from zero). Only the shown text changes: what is stored,
// typed or edited stays as it is.
#include <QString>
#include <QVariant>

// What a column of a list or grid holds, for showing it.
enum class TValueKind {
    Plain,  // shown as it is
    Money,  // an amount: two decimals, right-aligned
    Price   // a unit price: two to four decimals, right-aligned
};

namespace AmountText {

// An amount with two decimals ("12.00", "0.60", "14.63").
QString money(double value);
// A unit price with two to four decimals ("12.00", "8.50", "14.625", "0.1235").
QString price(double value);
// The text a value of the kind shows; a value that is no number is shown as
// it is (a blank cell stays blank, a note stays a note).
QString shown(TValueKind kind, const QString &text);
QString shown(TValueKind kind, const QVariant &value);
// Whether the kind's texts stand right-aligned.
inline bool rightAligned(TValueKind kind) { return kind != TValueKind::Plain; }

}
