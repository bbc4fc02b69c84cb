#pragma once
// Office Open XML workbooks (.xlsx): the first worksheet read with minizip and
// QXmlStreamReader, a one-sheet workbook written with libxlsxwriter.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace xlsx {

using Progress = std::function<bool(qint64 done, qint64 total)>;

// The non-empty rows of the first worksheet (in the workbook's sheet order),
// top to bottom; each row holds its cells from column A to its last cell with
// a value, typed as described for TImportTable. False when the file is not a
// readable workbook, is beyond the import limits of fileio.h (error, when
// given, then names the limit), or progress cancelled.
bool readFirstSheet(const QString &fileName, QList<QVariantList> &rows, const Progress &progress = {},
                    QString *error = nullptr);

// Serial day number of a spreadsheet date-time (1900 date system, with its
// fictitious 1900-02-29) and back. Dates before 1900-01-01 have none (-1).
double toSerial(const QDateTime &dt);
QDateTime fromSerial(double serial, bool date1904 = false);

// Writes a workbook with one sheet to fileName (created or overwritten
// directly: the caller renames it into place). The first row is header, then
// rowCount rows of columnCount cells given by cell(row, column).
bool write(const QString &fileName, const QStringList &header, qint64 rowCount, int columnCount,
           const std::function<QVariant(qint64 row, int column)> &cell,
           const Progress &progress = {});

} // namespace xlsx
