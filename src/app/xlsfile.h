#pragma once
// Excel 97-2003 workbooks (.xls), read with FreeXL.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace xls {

// The non-empty rows of the first worksheet, top to bottom; each row holds its
// cells from column A to its last cell with a value, typed as described for
// TImportTable. False when the file is not a readable workbook, has no sheet,
// is beyond the import limits of fileio.h (error, when given, then names the
// limit), or progress cancelled.
bool readFirstSheet(const QString &fileName, QList<QVariantList> &rows,
                    const std::function<bool(qint64 done, qint64 total)> &progress = {},
                    QString *error = nullptr);

} // namespace xls
