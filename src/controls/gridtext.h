#pragma once
// Tab-separated text as spreadsheet programs put it on the clipboard: one line per
// row, fields separated by tabs, a field holding a tab, a line break or a leading
// quote written between double quotes with inner quotes doubled.
#include <QList>
#include <QString>
#include <QStringList>

namespace GridText {

// Splits clipboard text into rows of fields. "\r\n", "\n" and "\r" end a line; a
// line break at the very end does not start another row. A field that starts with
// a quote and whose closing quote is followed by a tab, a line break or the end of
// the text is unquoted (so a quoted cell may hold tabs and line breaks); any other
// field is taken literally.
QList<QStringList> Parse(const QString &text);

// One field as it is written for the clipboard (quoted only when it must be).
QString QuoteField(const QString &field);

// Rows of fields back to text: fields joined by tabs, every line ended by "\r\n".
QString Join(const QList<QStringList> &rows);

} // namespace GridText
