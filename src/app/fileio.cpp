#include "app/fileio.h"

#include "app/csvfile.h"
#include "app/querypool.h"
#include "app/xlsfile.h"
#include "app/xlsxfile.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kProgressStep = 2000;

// ---- import helpers ----

QString sizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}

// Drops the empty cells at the end of a row.
void trimRow(QVariantList &row)
{
    qsizetype w = row.size();
    while (w > 0 && row.at(w - 1).isNull())
        --w;
    if (w < row.size())
        row.resize(w);
}

// Builds the table from the non-empty rows of a sheet or file: the first row
// names the columns. Rows keep their cells up to their last value; the table
// is as wide as the title row or the widest row, whichever is wider.
void buildTable(QList<QVariantList> &&sheetRows, TImportTable &table)
{
    table.clear();
    if (sheetRows.isEmpty())
        return;
    QVariantList header = sheetRows.takeFirst();
    trimRow(header);
    qsizetype width = header.size();
    for (QVariantList &r : sheetRows) {
        trimRow(r);
        width = std::max(width, r.size());
    }
    table.columns.reserve(width);
    for (qsizetype c = 0; c < width; ++c) {
        const QString name = c < header.size() ? CellText(header.at(c)).trimmed() : QString();
        table.columns.append(name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
    }
    table.rows = std::move(sheetRows);
}

bool readCsv(const QString &filename, QList<QVariantList> &rows, const TFileProgress &progress,
             QString &error)
{
    QFile f(filename);
    if (!QFileInfo(filename).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > ImportLimits::MaxCsvBytes) {
        error = QStringLiteral("文件大小超过导入上限（%1）").arg(sizeText(ImportLimits::MaxCsvBytes));
        return false;
    }
    QString text;
    {
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return false;
        f.close();
        text = csv::decode(bytes);
    }
    ImportLimits::Counter counter(text.size());
    bool cancelled = false;
    qint64 records = 0;
    const csv::ParseResult parsed = csv::parse(
        text,
        [&](QStringList &&record) {
            QVariantList cells;
            qsizetype last = -1;
            for (qsizetype i = record.size() - 1; i >= 0 && last < 0; --i) {
                if (!record.at(i).isEmpty())
                    last = i;
            }
            if (last >= 0) {
                cells.reserve(last + 1);
                qint64 values = 0;
                for (qsizetype i = 0; i <= last; ++i) {
                    const QString &s = record.at(i);
                    if (s.isEmpty()) {
                        cells.append(QVariant());
                    } else {
                        cells.append(csv::unguardFormula(s));
                        ++values;
                    }
                }
                if (!counter.row(cells.size(), values))
                    return false;
                rows.append(std::move(cells));
            }
            if (progress && ++records % kProgressStep == 0 && !progress(records, 0)) {
                cancelled = true;
                return false;
            }
            return true;
        },
        ImportLimits::MaxColumns);
    switch (parsed.status) {
    case csv::ParseResult::Complete:
        return true;
    case csv::ParseResult::UnclosedQuote:
        error = QStringLiteral("第%1行开始的带引号字段没有结束引号（文件不完整或引号不成对），未导入任何数据")
                    .arg(parsed.line);
        return false;
    case csv::ParseResult::TooManyFields:
        counter.column(ImportLimits::MaxColumns, parsed.line);
        error = counter.error();
        return false;
    case csv::ParseResult::Stopped:
        if (cancelled)
            error = QStringLiteral("导入已取消");
        else
            error = counter.error();
        return false;
    }
    return false;
}

enum class FileKind { Csv, Workbook };

// Runs a reader; any failure, a thrown one included (out of memory on a
// hostile file, say), leaves the table empty and gives false. The reason goes
// to errorText: the reader's own, or one that fits the failure.
template <class Reader>
bool guardedImport(const QString &filename, FileKind kind, TImportTable &table,
                   const TFileProgress &progress, QString *errorText, Reader read)
{
    QString error;
    bool cancelled = false;
    const TFileProgress watched = progress ? TFileProgress([&](qint64 done, qint64 total) {
        cancelled = !progress(done, total);
        return !cancelled;
    }) : TFileProgress();
    bool ok = false;
    try {
        QList<QVariantList> rows;
        ok = read(rows, watched, error);
        if (ok)
            buildTable(std::move(rows), table);
    } catch (const std::bad_alloc &) {
        ok = false;
        error = QStringLiteral("内存不足，无法导入该文件");
    } catch (const std::exception &) {
        ok = false;
    }
    if (ok) {
        if (errorText)
            errorText->clear();
        return true;
    }
    table.clear();
    if (error.isEmpty()) {
        const QFileInfo info(filename);
        if (cancelled)
            error = QStringLiteral("导入已取消");
        else if (!info.exists())
            error = QStringLiteral("文件不存在：%1").arg(QDir::toNativeSeparators(filename));
        else if (!info.isFile() || !info.isReadable())
            error = QStringLiteral("无法读取文件：%1").arg(QDir::toNativeSeparators(filename));
        else if (kind == FileKind::Workbook)
            error = QStringLiteral("文件不是有效的Excel工作簿，或已损坏：%1").arg(QDir::toNativeSeparators(filename));
        else
            error = QStringLiteral("无法读取文件：%1").arg(QDir::toNativeSeparators(filename));
    }
    if (errorText)
        *errorText = error;
    return false;
}

QByteArray fileSignature(const QString &filename)
{
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(8);
}

// ---- export sources ----

// What an export reads: column names and cells by row and column.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual qint64 rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(qint64 row, int column) const = 0;
};

class ModelSource : public RowSource
{
public:
    explicit ModelSource(const QAbstractItemModel &m) : m_model(m)
    {
        // A model that fetches on demand (QSqlQueryModel) shows only what it
        // fetched so far: the export takes every row.
        auto &model = const_cast<QAbstractItemModel &>(m);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
    }
    qint64 rowCount() const override { return m_model.rowCount(); }
    int columnCount() const override { return m_model.columnCount(); }
    QString columnName(int c) const override
    {
        return m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QVariant value(qint64 r, int c) const override
    {
        return m_model.index(int(r), c).data(Qt::DisplayRole);
    }
private:
    const QAbstractItemModel &m_model;
};

class QuerySource : public RowSource
{
public:
    explicit QuerySource(const TPoolQuery &q) : m_query(q) {}
    qint64 rowCount() const override { return m_query.recordCount(); }
    int columnCount() const override { return m_query.fieldCount(); }
    QString columnName(int c) const override { return m_query.fieldName(c); }
    QVariant value(qint64 r, int c) const override { return m_query.value(int(r), c); }
private:
    const TPoolQuery &m_query;
};

class TableSource : public RowSource
{
public:
    explicit TableSource(const TImportTable &t) : m_table(t) {}
    qint64 rowCount() const override { return m_table.rowCount(); }
    int columnCount() const override { return m_table.columnCount(); }
    QString columnName(int c) const override { return m_table.columns.value(c); }
    QVariant value(qint64 r, int c) const override { return m_table.value(int(r), c); }
private:
    const TImportTable &m_table;
};

void checkExport(const RowSource &src, const QString &filename)
{
    if (src.rowCount() <= 0)
        throw ZelkoError(QStringLiteral("没有符合条件的数据"));
    if (filename.trimmed().isEmpty())
        throw ZelkoError(QStringLiteral("文件名不正确"));
}

bool writeCsv(const QString &includeTitle, const RowSource &src, const QString &filename,
              const TFileProgress &progress)
{
    checkExport(src, filename);
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    const int columns = src.columnCount();
    const qint64 rows = src.rowCount();
    QString chunk;
    auto flush = [&]() -> bool {
        const QByteArray bytes = utf8.encode(chunk);
        chunk.clear();
        return file.write(bytes) == bytes.size();
    };

    if (!includeTitle.isEmpty()) {
        chunk += includeTitle;
    } else {
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names.append(src.columnName(c));
        chunk += csv::line(names);
    }
    chunk += QLatin1String("\r\n");
    // The total is known from the start, and the end is reported as such
    // (the rows between are reported in steps).
    if (progress && !progress(0, rows)) {
        file.cancelWriting();
        return false;
    }

    for (qint64 r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                chunk += u',';
            chunk += csv::field(CellText(src.value(r, c)));
        }
        chunk += QLatin1String("\r\n");
        if (chunk.size() > 256 * 1024 && !flush()) {
            file.cancelWriting();
            return false;
        }
        if (progress && (r + 1) % kProgressStep == 0 && !progress(r + 1, rows)) {
            file.cancelWriting();
            return false;
        }
    }
    if (!flush() || (progress && rows % kProgressStep != 0 && !progress(rows, rows))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeXlsx(const QString &includeTitle, const RowSource &src, const QString &filename,
               const TFileProgress &progress)
{
    checkExport(src, filename);
    const int columns = src.columnCount();
    QStringList header;
    if (!includeTitle.isEmpty()) {
        const QList<QStringList> parsed = csv::parseAll(includeTitle);
        if (!parsed.isEmpty())
            header = parsed.front();
    } else {
        for (int c = 0; c < columns; ++c)
            header.append(src.columnName(c));
    }

    // libxlsxwriter writes to a plain path: let it write into a private
    // folder, then copy the finished workbook into place.
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString staged = work.filePath(QStringLiteral("out.xlsx"));
    const qint64 rows = src.rowCount();
    if (progress && !progress(0, rows))
        return false;
    const bool written = xlsx::write(
        staged, header, rows, columns,
        [&](qint64 r, int c) { return src.value(r, c); }, progress);
    if (!written || (progress && rows % kProgressStep != 0 && !progress(rows, rows)))
        return false;

    QFile in(staged);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(filename);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

QString numberText(double d)
{
    if (!std::isfinite(d))
        return QString();
    if (d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace

// ---- TImportTable ----

int TImportTable::columnIndex(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant TImportTable::value(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return QVariant();
    const QVariantList &r = rows.at(row);
    if (column < 0 || column >= r.size())
        return QVariant();
    return r.at(column);
}

QVariant TImportTable::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

QString TImportTable::text(int row, int column) const
{
    return CellText(value(row, column));
}

QString TImportTable::text(int row, const QString &column) const
{
    return CellText(value(row, column));
}

QString CellText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// ---- imports ----

bool ImportLimits::Counter::column(qint64 column, qint64 line)
{
    if (column < MaxColumns)
        return true;
    return fail(QStringLiteral("第%1行的数据超过导入的列数上限（%2列）").arg(line).arg(MaxColumns));
}

bool ImportLimits::Counter::row(qint64 cells, qint64 values)
{
    ++m_rows;
    m_cells += cells;
    m_gaps += cells - values;
    if (m_rows > MaxRows + 1)
        return fail(QStringLiteral("数据超过导入的行数上限（%1行）").arg(MaxRows));
    if (m_cells > MaxCells)
        return fail(QStringLiteral("数据超过导入的单元格数上限（%1个）").arg(MaxCells));
    const qint64 gapLimit = GapAllowance + m_dataBytes / std::max(m_bytesPerGap, 1);
    if (m_gaps > gapLimit)
        return fail(QStringLiteral("数据之间的空单元格超过导入上限（此文件最多%1个），"
                                   "请删除多余的空列后再导入").arg(gapLimit));
    return true;
}

bool ImportLimits::Counter::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

bool ImportFile(const QString &filename, TImportTable &table, const TFileProgress &progress,
                QString *errorText)
{
    const QString ext = QFileInfo(filename).suffix().toUpper();
    if (ext == u"CSV")
        return ImportCSV(filename, table, progress, errorText);
    if (ext == u"XLS" || ext == u"XLSX") {
        const QByteArray sig = fileSignature(filename);
        if (sig.startsWith("PK\x03\x04"))
            return ImportXlsx(filename, table, progress, errorText);
        if (sig.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return ImportXls(filename, table, progress, errorText);
        return ext == u"XLS" ? ImportXls(filename, table, progress, errorText)
                             : ImportXlsx(filename, table, progress, errorText);
    }
    table.clear();
    if (errorText)
        *errorText = QStringLiteral("只能导入扩展名为CSV、XLS或XLSX的文件");
    return false;
}

bool ImportXls(const QString &filename, TImportTable &table, const TFileProgress &progress,
               QString *errorText)
{
    return guardedImport(filename, FileKind::Workbook, table, progress, errorText,
                         [&](QList<QVariantList> &rows, const TFileProgress &p, QString &error) {
                             return xls::readFirstSheet(filename, rows, p, &error);
                         });
}

bool ImportXlsx(const QString &filename, TImportTable &table, const TFileProgress &progress,
                QString *errorText)
{
    return guardedImport(filename, FileKind::Workbook, table, progress, errorText,
                         [&](QList<QVariantList> &rows, const TFileProgress &p, QString &error) {
                             return xlsx::readFirstSheet(filename, rows, p, &error);
                         });
}

bool ImportCSV(const QString &filename, TImportTable &table, const TFileProgress &progress,
               QString *errorText)
{
    return guardedImport(filename, FileKind::Csv, table, progress, errorText,
                         [&](QList<QVariantList> &rows, const TFileProgress &p, QString &error) {
                             return readCsv(filename, rows, p, error);
                         });
}

// ---- exports ----

bool ExportToCsv(const QString &IncludeTitle, const QAbstractItemModel &model,
                 const QString &Filename, const TFileProgress &progress)
{
    return writeCsv(IncludeTitle, ModelSource(model), Filename, progress);
}

bool ExportToCsv(const QString &IncludeTitle, const TPoolQuery &ds, const QString &Filename,
                 const TFileProgress &progress)
{
    return writeCsv(IncludeTitle, QuerySource(ds), Filename, progress);
}

bool ExportToCsv(const QString &IncludeTitle, const TImportTable &table, const QString &Filename,
                 const TFileProgress &progress)
{
    return writeCsv(IncludeTitle, TableSource(table), Filename, progress);
}

bool ExportToXlsx(const QString &IncludeTitle, const QAbstractItemModel &model,
                  const QString &Filename, const TFileProgress &progress)
{
    return writeXlsx(IncludeTitle, ModelSource(model), Filename, progress);
}

bool ExportToXlsx(const QString &IncludeTitle, const TPoolQuery &ds, const QString &Filename,
                  const TFileProgress &progress)
{
    return writeXlsx(IncludeTitle, QuerySource(ds), Filename, progress);
}

bool ExportToXlsx(const QString &IncludeTitle, const TImportTable &table,
                  const QString &Filename, const TFileProgress &progress)
{
    return writeXlsx(IncludeTitle, TableSource(table), Filename, progress);
}
