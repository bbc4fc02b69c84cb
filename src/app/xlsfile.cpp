#include "app/xlsfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <freexl.h>

namespace xls {

namespace {

constexpr qint64 kProgressStep = 2000;

// Closes the FreeXL handle on every path (FreeXL wants it closed even after a
// failed open).
class Handle
{
public:
    ~Handle() { if (h) freexl_close(h); }
    const void *h = nullptr;
};

QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString s = cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FREEXL_CELL_DATE: {
        const QString s = QString::fromLatin1(cell.value.text_value);
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? QVariant(d) : QVariant(s);
    }
    case FREEXL_CELL_DATETIME: {
        const QString s = QString::fromLatin1(cell.value.text_value);
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant(s);
    }
    case FREEXL_CELL_TIME: {
        const QString s = QString::fromLatin1(cell.value.text_value);
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant(s);
    }
    default:
        return QVariant();
    }
}

} // namespace

bool readFirstSheet(const QString &fileName, QList<QVariantList> &rows,
                    const std::function<bool(qint64, qint64)> &progress)
{
    rows.clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    const QByteArray path = QFile::encodeName(fileName);
    Handle xl;
    if (freexl_open(path.constData(), &xl.h) != FREEXL_OK)
        return false;
    unsigned int sheets = 0;
    if (freexl_get_info(xl.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return false;
    if (freexl_select_active_worksheet(xl.h, 0) != FREEXL_OK)
        return false;
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(xl.h, &rowCount, &colCount) != FREEXL_OK)
        return false;

    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList cells;
        int last = -1;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xl.h, r, c, &cell) != FREEXL_OK)
                return false;
            QVariant v = cellValue(cell);
            if (!v.isNull())
                last = c;
            cells.append(std::move(v));
        }
        if (last < 0)
            continue;   // empty row
        cells.resize(last + 1);
        rows.append(std::move(cells));
        if (progress && (r + 1) % kProgressStep == 0 && !progress(r + 1, rowCount))
            return false;
    }
    return true;
}

} // namespace xls
