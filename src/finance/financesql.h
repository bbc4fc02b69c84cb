#pragma once
// Pieces of the finance stores' list statements: day ranges, literal
// "contains" and "begins with" searches, exact values.
#include "app/dialect.h"
#include "app/store.h"

#include <QDate>

namespace FinanceSql {

// column within [from 0:00, the day after `to` 0:00): the whole of both days.
// Nothing when either day is invalid.
void addDays(Store::Where &w, const QString &column, const QDate &from, const QDate &to);
// column contains the text literally (case-insensitive); nothing for blank text.
void addContains(Store::Where &w, const SqlDialect &d, const QString &column, const QString &text);
// column begins with the text literally (case-insensitive); nothing for blank text.
void addPrefix(Store::Where &w, const SqlDialect &d, const QString &column, const QString &text);
// column = text; nothing for blank text.
void addEquals(Store::Where &w, const QString &column, const QString &text);

}
