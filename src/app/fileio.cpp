#include "app/fileio.h"

#include "app/csvfile.h"
#include "app/querypool.h"
#include "app/xlsfile.h"
#include "app/xlsxfile.h"

#include <QAbstractItemModel>
#include <QDateTime>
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

// Builds the table from the non-empty rows of a sheet or file: the first row
// names the columns; trailing columns without a name or any value are dropped.
void buildTable(QList<QVariantList> &&sheetRows, TImportTable &table)
{
    table.clear();
    if (sheetRows.isEmpty())
        return;
    const QVariantList header = sheetRows.takeFirst();
    qsizetype width = header.size();
    for (const QVariantList &r : sheetRows) {
        qsizetype w = r.size();
        while (w > 0 && r.at(w - 1).isNull())
            --w;
        width = std::max(width, w);
    }
    while (width > 0 && (width > header.size() || header.at(width - 1).isNull())) {
        const qsizetype c = width - 1;
        const bool used = std::any_of(sheetRows.cbegin(), sheetRows.cend(), [c](const QVariantList &r) {
            return c < r.size() && !r.at(c).isNull();
        });
        if (used)
            break;
        --width;
    }
    for (qsizetype c = 0; c < width; ++c) {
        const QString name = c < header.size() ? CellText(header.at(c)).trimmed() : QString();
        table.columns.append(name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
    }
    table.rows = std::move(sheetRows);
    for (QVariantList &r : table.rows)
        r.resize(width);
}

bool finishImport(bool ok, QList<QVariantList> &&rows, TImportTable &table)
{
    if (!ok) {
        table.clear();
        return false;
    }
    buildTable(std::move(rows), table);
    return true;
}

bool readCsv(const QString &filename, QList<QVariantList> &rows, const TFileProgress &progress)
{
    QFile f(filename);
    if (!QFileInfo(filename).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    f.close();
    const QString text = csv::decode(bytes);
    bool cancelled = false;
    qint64 records = 0;
    csv::parse(text, [&](QStringList &&record) {
        QVariantList cells;
        cells.reserve(record.size());
        bool any = false;
        for (const QString &s : record) {
            if (s.isEmpty()) {
                cells.append(QVariant());
            } else {
                cells.append(csv::unguardFormula(s));
                any = true;
            }
        }
        if (any)
            rows.append(std::move(cells));
        if (progress && ++records % kProgressStep == 0 && !progress(records, 0)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    return !cancelled;
}

// Runs a reader; any failure, a thrown one included (out of memory on a
// hostile file, say), leaves the table empty and gives false.
template <class Reader>
bool guardedImport(TImportTable &table, Reader read)
{
    try {
        QList<QVariantList> rows;
        const bool ok = read(rows);
        return finishImport(ok, std::move(rows), table);
    } catch (const std::exception &) {
        table.clear();
        return false;
    }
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
    if (!flush()) {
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
    const bool written = xlsx::write(
        staged, header, src.rowCount(), columns,
        [&](qint64 r, int c) { return src.value(r, c); }, progress);
    if (!written)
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

bool ImportFile(const QString &filename, TImportTable &table, const TFileProgress &progress)
{
    const QString ext = QFileInfo(filename).suffix().toUpper();
    if (ext == u"CSV")
        return ImportCSV(filename, table, progress);
    if (ext == u"XLS" || ext == u"XLSX") {
        const QByteArray sig = fileSignature(filename);
        if (sig.startsWith("PK\x03\x04"))
            return ImportXlsx(filename, table, progress);
        if (sig.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return ImportXls(filename, table, progress);
        return ext == u"XLS" ? ImportXls(filename, table, progress)
                             : ImportXlsx(filename, table, progress);
    }
    table.clear();
    return false;
}

bool ImportXls(const QString &filename, TImportTable &table, const TFileProgress &progress)
{
    return guardedImport(table, [&](QList<QVariantList> &rows) {
        return xls::readFirstSheet(filename, rows, progress);
    });
}

bool ImportXlsx(const QString &filename, TImportTable &table, const TFileProgress &progress)
{
    return guardedImport(table, [&](QList<QVariantList> &rows) {
        return xlsx::readFirstSheet(filename, rows, progress);
    });
}

bool ImportCSV(const QString &filename, TImportTable &table, const TFileProgress &progress)
{
    return guardedImport(table, [&](QList<QVariantList> &rows) {
        return readCsv(filename, rows, progress);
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
