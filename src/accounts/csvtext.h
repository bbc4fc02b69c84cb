#pragma once
// Comma-separated text as spreadsheets read it: fields with a comma, quote or
// line break are quoted (quotes doubled), files are UTF-8 with a byte-order
// mark and CRLF line ends, and a cell a spreadsheet would run as a formula is
// written so that it stays text.
#include <QList>
#include <QString>
#include <QStringList>

namespace CsvText {
QString field(const QString &text);
QString line(const QStringList &fields);
// Writes the rows under a fresh name and renames it into place.
bool writeFile(const QString &path, const QList<QStringList> &rows, QString *error = nullptr);
}
