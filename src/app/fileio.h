#pragma once
// Tabular files in and out: stock, customer and quotation lists are read from
// .xls, .xlsx and .csv files and written as .csv or .xlsx.
//
// Imports give a TImportTable: the first row of the file (of the first
// worksheet of a workbook) names the columns, the rows after it are the data.
// They never raise; any failure (missing, unreadable or damaged file, unknown
// extension, a file beyond the import limits, cancelled) returns false, leaves
// the table empty and, when asked for, gives the reason as a message for the
// user.
//
// Exports write the rows of a model, a pooled query or a table. They raise
// ZelkoError "没有符合条件的数据" when there is no row and "文件名不正确" when
// the file name is blank; any other failure returns false and leaves an
// existing file of that name untouched (the file is written under a fresh
// name and renamed into place).
#include "app/zelkoerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAbstractItemModel;
class TPoolQuery;

// Cell values of an imported table:
//   empty cell              -> invalid QVariant (isNull)
//   text (every CSV cell)   -> QString
//   number                  -> double
//   date / date and time    -> QDate / QDateTime (by the cell's number format)
//   time of day             -> QTime
//   boolean                 -> bool
// Rows whose cells are all empty are left out. A column whose first-row cell
// is empty is called "F" + its 1-based position (F1, F2, ...).
// An imported row holds its cells up to its last one with a value (so never
// more than columns.size()); the cells after it are empty. Read cells through
// value() and text(), which give an empty cell for them.
struct TImportTable
{
    QStringList columns;        // names in file order
    QList<QVariantList> rows;   // at most columns.size() cells each

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columns.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    void clear() { columns.clear(); rows.clear(); }

    // Position of the column with this name (compared trimmed and without
    // regard to case), -1 when there is none.
    int columnIndex(const QString &name) const;
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }

    // The cell, or an invalid QVariant outside the table / for an unknown column.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;
    // The cell as text, the same whichever file kind it came from (see CellText).
    QString text(int row, int column) const;
    QString text(int row, const QString &column) const;
};

// The text form of a cell value used by exports and by TImportTable::text:
// numbers with at most 15 significant digits and no exponent for whole numbers
// below 10^15, dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss", times
// "HH:mm:ss", booleans "True"/"False", empty for a null value.
QString CellText(const QVariant &value);

// Optional progress report of long imports and exports: called now and then
// with the rows done so far and the total (0 when not known yet); returning
// false cancels. A cancelled export writes nothing, a cancelled import returns
// false.
using TFileProgress = std::function<bool(qint64 done, qint64 total)>;

// ---- Imports ----

// Limits of an import. No real list comes near them; a file beyond one is
// refused early (before it costs much time or memory) with a message that
// names the limit.
namespace ImportLimits {
// Columns up to the last one holding a value (in a CSV file: fields of a line).
inline constexpr int MaxColumns = 1024;
// Data rows, the title row not counted.
inline constexpr qint64 MaxRows = 1000000;
// Cells kept: every row up to its last value.
inline constexpr qint64 MaxCells = 50000000;
// Empty cells kept between values: this many, plus one per byte of the data
// of a CSV file (where each takes its comma), one per WorkbookBytesPerGap
// bytes of a workbook's (unpacked) data. A workbook can place a value far to
// the right in a few bytes; the empty cells before it would otherwise cost
// memory out of all proportion to the file (an empty cell costs 32 bytes).
inline constexpr qint64 GapAllowance = 1000000;
inline constexpr int WorkbookBytesPerGap = 3;
// Size of a CSV file.
inline constexpr qint64 MaxCsvBytes = qint64(1) << 30;
// Unpacked size of one part of an .xlsx workbook (the worksheet, its shared
// strings, ...): at most MaxPartBytes, and beyond PackRatioFloor at most
// MaxPackRatio times the part's packed size. Spreadsheet XML packs 5 to 20
// times; a part declaring far more is built to exhaust memory.
inline constexpr qint64 MaxPartBytes = qint64(2) << 30;
inline constexpr qint64 PackRatioFloor = qint64(16) << 20;
inline constexpr int MaxPackRatio = 100;

// Counts what a reader keeps and stops it at the first limit passed; error()
// then says which, for the user. The readers behind the imports use it.
class Counter
{
public:
    // dataBytes: size of the file's (unpacked) data, for the empty-cell
    // allowance of one empty cell per bytesPerGap bytes.
    explicit Counter(qint64 dataBytes = 0, int bytesPerGap = 1)
        : m_dataBytes(dataBytes), m_bytesPerGap(bytesPerGap) {}
    void addDataBytes(qint64 n) { m_dataBytes += n; }
    // A value (or, in CSV, a field) in the 0-based column of the file's line
    // (a worksheet's row) number line. False beyond MaxColumns.
    bool column(qint64 column, qint64 line);
    // A kept row: cells up to its last value, values of them holding one. The
    // first kept row is the title row. False beyond MaxRows, MaxCells or the
    // empty-cell allowance.
    bool row(qint64 cells, qint64 values);
    // Any other reason to stop; always false.
    bool fail(const QString &message);
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    qint64 m_dataBytes = 0;
    int m_bytesPerGap = 1;
    qint64 m_rows = 0;
    qint64 m_cells = 0;
    qint64 m_gaps = 0;
    QString m_error;
};
} // namespace ImportLimits

// Reads the file by its extension (compared without regard to case): ".XLS"
// and ".XLSX" as workbooks (the file's own signature decides between the two
// formats, so a renamed workbook still opens), ".CSV" as comma-separated text.
// errorText (when given) receives the reason of a failure, empty on success.
bool ImportFile(const QString &filename, TImportTable &table, const TFileProgress &progress = {},
                QString *errorText = nullptr);

// First worksheet of an Excel 97-2003 workbook. A workbook whose first sheet is
// empty gives an empty table and true.
bool ImportXls(const QString &filename, TImportTable &table, const TFileProgress &progress = {},
               QString *errorText = nullptr);
// First worksheet (in the workbook's sheet order) of an Office Open XML workbook.
bool ImportXlsx(const QString &filename, TImportTable &table, const TFileProgress &progress = {},
                QString *errorText = nullptr);
// Comma-separated text, RFC 4180 quoting (quoted fields may hold commas, quotes
// and line breaks). The encoding is detected: UTF-8 with or without byte-order
// mark, UTF-16 with mark, otherwise GB18030 (which covers GBK and GB2312).
// Every cell is text; a cell that an export protected against formula
// evaluation (see ExportToCsv) comes back as it was. A quoted field whose
// closing quote is missing (it would swallow the rest of the file) fails the
// import, naming the line where the field began.
bool ImportCSV(const QString &filename, TImportTable &table, const TFileProgress &progress = {},
               QString *errorText = nullptr);

// ---- Exports ----

// Writes comma-separated text in UTF-8 with a byte-order mark, CRLF line ends.
// The first line is IncludeTitle as given when it is not empty, otherwise the
// column names (quoted as needed). Then one line per row. A field holding a
// comma, a quote or a line break is quoted (quotes doubled). A text that a
// spreadsheet would run as a formula (first character "=", "+", "-" or "@",
// and not a plain number such as -12.5) is written with a leading apostrophe
// so that it stays text; ImportCSV removes that apostrophe again.
// Model: display values of the top-level rows (a model that fetches on demand
// is fetched to the end first), column names from the horizontal header.
// Query: every fetched row, whatever its cursor position.
bool ExportToCsv(const QString &IncludeTitle, const QAbstractItemModel &model,
                 const QString &Filename, const TFileProgress &progress = {});
bool ExportToCsv(const QString &IncludeTitle, const TPoolQuery &ds,
                 const QString &Filename, const TFileProgress &progress = {});
bool ExportToCsv(const QString &IncludeTitle, const TImportTable &table,
                 const QString &Filename, const TFileProgress &progress = {});

// Writes an .xlsx workbook with one sheet: the first row holds IncludeTitle
// split as a comma-separated line when it is not empty, otherwise the column
// names; numbers, dates, times and booleans keep their type, everything else
// is written as text (never as a formula). Raises like ExportToCsv; false on
// any other failure, including a text longer than a cell can hold (32767
// characters) or more rows than a sheet can hold.
bool ExportToXlsx(const QString &IncludeTitle, const QAbstractItemModel &model,
                  const QString &Filename, const TFileProgress &progress = {});
bool ExportToXlsx(const QString &IncludeTitle, const TPoolQuery &ds,
                  const QString &Filename, const TFileProgress &progress = {});
bool ExportToXlsx(const QString &IncludeTitle, const TImportTable &table,
                  const QString &Filename, const TFileProgress &progress = {});
