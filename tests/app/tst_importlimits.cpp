// Imports of hostile files have bounded cost: each file is made here (none is
// kept in the repository), imported by a child run of this program that
// reports its peak memory, and must be refused quickly with a message naming
// the limit. A list of ordinary size still imports; a CSV quote without its
// closing quote fails the import naming the line.
//
// Child mode: tst_importlimits --import-child FILE imports FILE and prints one
// line of JSON: ok, error, rows, columns, ms (the import alone), hwmKb (the
// process's peak resident memory, /proc/self/status VmHWM).
#include "app/csvfile.h"
#include "app/fileio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <minizip/zip.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr qint64 kMemoryCeilingKb = 200 * 1024;   // peak of the whole child process
constexpr qint64 kTimeCeilingMs = 10000;          // refusals take well under 2 s; this only catches hangs

qint64 peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int runImportChild(const QString &file)
{
    TImportTable table;
    QString error;
    QElapsedTimer timer;
    timer.start();
    const bool ok = ImportFile(file, table, {}, &error);
    const qint64 ms = timer.elapsed();
    QJsonObject out{{"ok", ok},
                    {"error", error},
                    {"rows", table.rowCount()},
                    {"columns", table.columnCount()},
                    {"ms", ms},
                    {"hwmKb", peakResidentKb()}};
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}

// Imports the file in a child run of this program; the child's report.
QJsonObject importInChild(const QString &file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-child"), file});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

// ---- making files ----

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// "A" for 0, "Z" for 25, "AA" for 26, ..., "XFD" for 16383.
QByteArray columnName(int column)
{
    QByteArray name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// CRC-32 as zip files keep it.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Raw deflate data (no zlib header or trailer) of bytes.
QByteArray rawDeflate(const QByteArray &bytes)
{
    const QByteArray z = qCompress(bytes, 9);   // 4-byte length, zlib header, data, Adler-32
    return z.mid(6, z.size() - 10);
}

// Writes a zip file entry by entry. A part is deflated by minizip from its
// text, or given as raw deflate data with whatever unpacked size and checksum
// it should claim.
class ZipMaker
{
public:
    explicit ZipMaker(const QString &file)
        : m_zip(zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE)) {}
    ~ZipMaker() { close(); }
    bool ok() const { return m_ok && m_zip; }

    // text produced in pieces by next() until it returns an empty block.
    template <class Next>
    void addStreamed(const char *name, Next next)
    {
        if (!ok())
            return;
        zip_fileinfo info{};
        m_ok = zipOpenNewFileInZip64(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, 9, 0) == ZIP_OK;
        for (QByteArray block = next(); m_ok && !block.isEmpty(); block = next())
            m_ok = zipWriteInFileInZip(m_zip, block.constData(), unsigned(block.size())) == ZIP_OK;
        m_ok = zipCloseFileInZip(m_zip) == ZIP_OK && m_ok;
    }
    void add(const char *name, const QByteArray &text)
    {
        bool given = false;
        addStreamed(name, [&]() {
            if (given)
                return QByteArray();
            given = true;
            return text;
        });
    }
    // deflated: raw deflate data; the entry claims declaredSize and crc.
    void addRaw(const char *name, const QByteArray &deflated, quint64 declaredSize, quint32 crc)
    {
        if (!ok())
            return;
        zip_fileinfo info{};
        int method = Z_DEFLATED, level = 9;
        m_ok = zipOpenNewFileInZip3_64(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       level, 1 /* raw */, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, 0) == ZIP_OK;
        m_ok = m_ok && zipWriteInFileInZip(m_zip, deflated.constData(), unsigned(deflated.size())) == ZIP_OK;
        m_ok = zipCloseFileInZipRaw64(m_zip, ZPOS64_T(declaredSize), uLong(crc)) == ZIP_OK && m_ok;
    }
    bool close()
    {
        if (m_zip) {
            m_ok = zipClose(m_zip, nullptr) == ZIP_OK && m_ok;
            m_zip = nullptr;
        }
        return m_ok;
    }

private:
    zipFile m_zip;
    bool m_ok = true;
};

const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// The parts around a first worksheet xl/worksheets/sheet1.xml (and shared
// strings xl/sharedStrings.xml when withSharedStrings).
void addWorkbookParts(ZipMaker &zip, bool withSharedStrings)
{
    zip.add("_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.add("xl/workbook.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (withSharedStrings)
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    zip.add("xl/_rels/workbook.xml.rels", rels);
}

// A workbook whose first sheet has the given rows: each maps a 0-based column
// to the cell's inner XML (a <v> element, or empty for a styled empty cell).
void makeWorkbook(const QString &file, int rows, const std::function<QByteArray(int row)> &rowCells)
{
    ZipMaker zip(file);
    addWorkbookParts(zip, false);
    int r = 0;
    bool head = false, tail = false;
    zip.addStreamed("xl/worksheets/sheet1.xml", [&]() -> QByteArray {
        if (!head) {
            head = true;
            return kSheetHead;
        }
        if (r >= rows) {
            if (tail)
                return QByteArray();
            tail = true;
            return kSheetTail;
        }
        QByteArray block;
        for (int end = std::min(rows, r + 1000); r < end; ++r)
            block += "<row r=\"" + QByteArray::number(r + 1) + "\">" + rowCells(r + 1) + "</row>";
        return block;
    });
    QVERIFY(zip.close());
}

QByteArray numberCell(int column, int row, double value)
{
    return "<c r=\"" + columnName(column) + QByteArray::number(row) + "\"><v>" +
           QByteArray::number(value) + "</v></c>";
}

// Each row: a number in column A and one in the given far column.
void makeFarColumnWorkbook(const QString &file, int column, int rows)
{
    makeWorkbook(file, rows, [column](int row) {
        return numberCell(0, row, row) + numberCell(column, row, row);
    });
}

// A workbook whose shared strings are blank items, blocks x 1 MB of them
// (packed about 500 to 1), and a sheet using the first.
void makeBlankSharedStrings(const QString &file, int blocks)
{
    ZipMaker zip(file);
    addWorkbookParts(zip, true);
    QByteArray item;
    for (int i = 0; i < 65536; ++i)
        item += "<si><t></t></si>";
    int given = -2;
    zip.addStreamed("xl/sharedStrings.xml", [&]() -> QByteArray {
        ++given;
        if (given == -1)
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        if (given < blocks)
            return item;
        if (given == blocks)
            return "</sst>";
        return QByteArray();
    });
    zip.add("xl/worksheets/sheet1.xml",
            kSheetHead + "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + kSheetTail);
    QVERIFY(zip.close());
}

// A sheet of rows numbered 1..rows with a value in column A.
QByteArray simpleSheet(int rows)
{
    QByteArray xml = kSheetHead;
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\">" + numberCell(0, r, r) + "</row>";
    return xml + kSheetTail;
}

// A workbook whose sheet entry lies about its unpacked size.
void makeFalseSize(const QString &file, const QByteArray &sheet, quint64 declaredSize)
{
    ZipMaker zip(file);
    addWorkbookParts(zip, false);
    zip.addRaw("xl/worksheets/sheet1.xml", rawDeflate(sheet), declaredSize, crc32Of(sheet));
    QVERIFY(zip.close());
}

void makeCsv(const QString &file, const std::function<QByteArray(qint64 line)> &line, qint64 lines)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray block;
    for (qint64 i = 1; i <= lines; ++i) {
        block += line(i);
        block += '\n';
        if (block.size() > (1 << 20)) {
            QCOMPARE(f.write(block), block.size());
            block.clear();
        }
    }
    QCOMPARE(f.write(block), block.size());
}

// A list of 13 columns: code, name and eleven more of text and numbers.
TImportTable thirteenColumnList(int rows)
{
    TImportTable t;
    t.columns = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("联系人"), QStringLiteral("电话"),
                 QStringLiteral("手机"), QStringLiteral("传真"), QStringLiteral("邮箱"), QStringLiteral("地址"),
                 QStringLiteral("邮编"), QStringLiteral("网址"), QStringLiteral("QQ"), QStringLiteral("余额"),
                 QStringLiteral("备注")};
    t.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const QString n = QString::number(i);
        t.rows.append({QStringLiteral("C") + n, QStringLiteral("客户公司") + n, QStringLiteral("联系人") + n,
                       QStringLiteral("0755-") + n, QStringLiteral("138") + n, QVariant(),
                       QStringLiteral("a%1@example.com").arg(i), QStringLiteral("深圳市福田区华强北路") + n,
                       QStringLiteral("518000"), QVariant(), QString::number(10000 + i), double(i) / 4,
                       i % 3 ? QVariant() : QVariant(QStringLiteral("备注") + n)});
    }
    return t;
}

} // namespace

class TstImportLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void hostileFilesRefused_data();
    void hostileFilesRefused();
    void limitEdges_data();
    void limitEdges();
    void counterLimits();
    void unclosedQuote_data();
    void unclosedQuote();
    void ordinaryListImports_data();
    void ordinaryListImports();

private:
    QTemporaryDir m_tmp;
};

void TstImportLimits::initTestCase()
{
    QVERIFY(m_tmp.isValid());
}

// ---- hostile files: refused, quickly, in little memory ----

void TstImportLimits::hostileFilesRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");   // part of the reason given

    const QString wide = m_tmp.filePath(QStringLiteral("wide.xlsx"));
    makeFarColumnWorkbook(wide, 16383, 5000);   // every row touches XFD
    QTest::newRow("xlsx with values in column XFD") << wide << QStringLiteral("第1行的数据超过导入的列数上限（1024列）");

    const QString far = m_tmp.filePath(QStringLiteral("far.xlsx"));
    makeFarColumnWorkbook(far, 1023, 20000);   // just inside the column limit, 1022 empty cells a row
    QTest::newRow("xlsx with values in column AMJ") << far << QStringLiteral("空单元格超过导入上限");

    const QString commas = m_tmp.filePath(QStringLiteral("commas.csv"));
    makeCsv(commas, [](qint64 line) {
        return line == 102 ? QByteArray(1000000, ',') : "C" + QByteArray::number(line) + ",名称";
    }, 201);
    QTest::newRow("csv with a line of a million commas") << commas << QStringLiteral("第102行的数据超过导入的列数上限（1024列）");

    const QString blanks = m_tmp.filePath(QStringLiteral("blanks.xlsx"));
    makeBlankSharedStrings(blanks, 300);   // 300 MB of blank items
    QTest::newRow("xlsx of blank shared strings") << blanks << QStringLiteral("超过导入上限（100倍）");

    const QString huge = m_tmp.filePath(QStringLiteral("declared-huge.xlsx"));
    makeFalseSize(huge, simpleSheet(3), quint64(3) << 30);
    QTest::newRow("zip declaring 3 GB") << huge << QStringLiteral("超过导入上限（2 GB）");

    const QString big = m_tmp.filePath(QStringLiteral("declared-big.xlsx"));
    makeFalseSize(big, simpleSheet(3), quint64(1) << 30);
    QTest::newRow("zip declaring 1 GB of 300 bytes") << big << QStringLiteral("超过导入上限（100倍）");

    const QString small = m_tmp.filePath(QStringLiteral("declared-small.xlsx"));
    makeFalseSize(small, simpleSheet(500000), 100000);   // 25 MB of sheet claiming 100 KB
    QTest::newRow("zip declaring less than it holds") << small << QStringLiteral("不是有效的Excel工作簿，或已损坏");
}

void TstImportLimits::hostileFilesRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QJsonObject r = importInChild(file);
    QVERIFY2(!r.isEmpty(), "the child import did not report");
    qInfo("%s: %lld ms, peak %lld MB, file %lld KB: %s", QTest::currentDataTag(),
          r.value("ms").toInteger(), r.value("hwmKb").toInteger() / 1024, QFileInfo(file).size() / 1024,
          qPrintable(r.value("error").toString()));
    QCOMPARE(r.value("ok").toBool(), false);
    QCOMPARE(r.value("rows").toInteger(), 0);
    QVERIFY2(r.value("error").toString().contains(message), qPrintable(r.value("error").toString()));
    QVERIFY(r.value("hwmKb").toInteger() > 0);
    QVERIFY2(r.value("hwmKb").toInteger() < kMemoryCeilingKb, "peak memory of the refused import");
    QVERIFY2(r.value("ms").toInteger() < kTimeCeilingMs, "time of the refused import");
}

// ---- the limits themselves ----

void TstImportLimits::limitEdges_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("message");

    auto csvLine = [](int fields) {
        QByteArray l = "x";
        for (int i = 1; i < fields; ++i)
            l += ",v";
        return l;
    };
    const QString csv1024 = m_tmp.filePath(QStringLiteral("edge-1024.csv"));
    writeBytes(csv1024, "a,b\n" + csvLine(1024) + "\n");
    QTest::newRow("csv line of 1024 fields") << csv1024 << true << 1024 << QString();
    const QString csv1025 = m_tmp.filePath(QStringLiteral("edge-1025.csv"));
    writeBytes(csv1025, "a,b\n" + csvLine(1024) + "\n" + csvLine(1025) + "\n");
    QTest::newRow("csv line of 1025 fields") << csv1025 << false << 0
                                              << QStringLiteral("第3行的数据超过导入的列数上限（1024列）");
    // (Holding a million rows on the way takes about 150 MB: no hostile file, just big.)
    const QString rows = m_tmp.filePath(QStringLiteral("edge-rows.csv"));
    makeCsv(rows, [](qint64 line) { return "C" + QByteArray::number(line); }, 1000002);
    QTest::newRow("csv of 1000001 data rows") << rows << false << 0
                                               << QStringLiteral("数据超过导入的行数上限（1000000行）");
    const QString trailing = m_tmp.filePath(QStringLiteral("edge-trailing.csv"));
    writeBytes(trailing, "a,b,,,\n1,,,,\n,2,,\n");
    QTest::newRow("csv trailing empty fields") << trailing << true << 2 << QString();

    const QString amj = m_tmp.filePath(QStringLiteral("edge-amj.xlsx"));
    makeFarColumnWorkbook(amj, 1023, 50);
    QTest::newRow("xlsx value in column AMJ") << amj << true << 1024 << QString();
    const QString amk = m_tmp.filePath(QStringLiteral("edge-amk.xlsx"));
    makeWorkbook(amk, 3, [](int row) {
        return numberCell(0, row, row) + (row == 3 ? numberCell(1024, row, 1) : QByteArray());
    });
    QTest::newRow("xlsx value in column AMK") << amk << false << 0
                                               << QStringLiteral("第3行的数据超过导入的列数上限（1024列）");
    // Formatting reaching column XFD leaves empty cells there: they cost nothing.
    const QString styled = m_tmp.filePath(QStringLiteral("edge-styled.xlsx"));
    makeWorkbook(styled, 2000, [](int row) {
        return numberCell(0, row, row) + numberCell(1, row, row) + "<c r=\"XFD" +
               QByteArray::number(row) + "\" s=\"1\"/>";
    });
    QTest::newRow("xlsx empty styled cells in column XFD") << styled << true << 2 << QString();
}

void TstImportLimits::limitEdges()
{
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(int, columns);
    QFETCH(QString, message);
    TImportTable t;
    t.columns = {QStringLiteral("old")};
    QString error = QStringLiteral("old");
    QCOMPARE(ImportFile(file, t, {}, &error), ok);
    QCOMPARE(t.columnCount(), columns);
    if (ok) {
        QVERIFY(error.isEmpty());
        QVERIFY(t.rowCount() > 0);
        // Rows hold their cells up to their last value, never more than the columns.
        for (const QVariantList &row : t.rows) {
            QVERIFY(row.size() <= t.columnCount());
            QVERIFY(!row.isEmpty() && !row.back().isNull());
        }
    } else {
        QVERIFY(t.isEmpty());
        QVERIFY2(error.contains(message), qPrintable(error));
    }
}

void TstImportLimits::counterLimits()
{
    using namespace ImportLimits;
    {   // rows: the title row and MaxRows data rows
        Counter c;
        for (qint64 i = 0; i <= MaxRows; ++i)
            QVERIFY(c.row(1, 1));
        QVERIFY(!c.row(1, 1));
        QCOMPARE(c.error(), QStringLiteral("数据超过导入的行数上限（1000000行）"));
    }
    {   // cells
        Counter c;
        for (qint64 done = 0; done < MaxCells; done += 1000)
            QVERIFY(c.row(1000, 1000));
        QVERIFY(!c.row(1, 1));
        QCOMPARE(c.error(), QStringLiteral("数据超过导入的单元格数上限（50000000个）"));
    }
    {   // empty cells between values: the allowance plus one per byte of CSV data
        Counter c(5000);
        for (qint64 gaps = 0; gaps < GapAllowance + 5000; gaps += 1000)
            QVERIFY(c.row(1001, 1));
        QVERIFY(!c.row(2, 1));
        QVERIFY2(c.error().contains(QStringLiteral("最多1005000个")), qPrintable(c.error()));
    }
    {   // ... or one per WorkbookBytesPerGap bytes of a workbook's data
        Counter c(0, WorkbookBytesPerGap);
        c.addDataBytes(6000);
        for (qint64 gaps = 0; gaps < GapAllowance + 2000; gaps += 1000)
            QVERIFY(c.row(1001, 1));
        QVERIFY(!c.row(2, 1));
        QVERIFY2(c.error().contains(QStringLiteral("最多1002000个")), qPrintable(c.error()));
    }
    {   // columns; the first reason stays
        Counter c;
        QVERIFY(c.column(MaxColumns - 1, 7));
        QVERIFY(!c.column(MaxColumns, 7));
        QVERIFY(!c.fail(QStringLiteral("其他")));
        QCOMPARE(c.error(), QStringLiteral("第7行的数据超过导入的列数上限（1024列）"));
    }
}

// ---- a quote without its closing quote ----

void TstImportLimits::unclosedQuote_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::newRow("name swallowing the rows after it")
        << QByteArray("编码,名称\nC1,\"Acme\nC2,Beta\nC3,Gamma") << 2;
    QTest::newRow("CRLF, closed multi-line field before it")
        << QByteArray("a,b\r\n\"x\r\ny\",1\r\n\r\nz,\"w\r\nq\r\n") << 5;
    QTest::newRow("in the title row") << QByteArray("\"编码,名称\nC1,Acme\n") << 1;
    QTest::newRow("lone CR line ends") << QByteArray("a,b\r1,2\r3,\"4\r") << 3;
}

void TstImportLimits::unclosedQuote()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    const QString file = m_tmp.filePath(QStringLiteral("unclosed.csv"));
    writeBytes(file, bytes);
    TImportTable t;
    t.columns = {QStringLiteral("old")};
    t.rows = {{1}};
    QString error;
    QVERIFY(!ImportFile(file, t, {}, &error));
    QVERIFY(t.columns.isEmpty());
    QVERIFY(t.rows.isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("第%1行开始的带引号字段没有结束引号").arg(line)), qPrintable(error));

    // The parser itself gives the records as they stand and says where the field began.
    const csv::ParseResult r = csv::parse(csv::decode(bytes), [](QStringList &&) { return true; });
    QCOMPARE(r.status, csv::ParseResult::UnclosedQuote);
    QCOMPARE(r.line, qint64(line));
}

// ---- a list of ordinary size ----

void TstImportLimits::ordinaryListImports_data()
{
    QTest::addColumn<QString>("file");
    const TImportTable list = thirteenColumnList(100000);
    const QString csvFile = m_tmp.filePath(QStringLiteral("list.csv"));
    QVERIFY(ExportToCsv(QString(), list, csvFile));
    QTest::newRow("csv") << csvFile;
    const QString xlsxFile = m_tmp.filePath(QStringLiteral("list.xlsx"));
    QVERIFY(ExportToXlsx(QString(), list, xlsxFile));
    QTest::newRow("xlsx") << xlsxFile;
}

void TstImportLimits::ordinaryListImports()
{
    QFETCH(QString, file);
    const QJsonObject r = importInChild(file);
    QVERIFY2(!r.isEmpty(), "the child import did not report");
    qInfo("%s: %lld ms, peak %lld MB, file %lld KB", QTest::currentDataTag(), r.value("ms").toInteger(),
          r.value("hwmKb").toInteger() / 1024, QFileInfo(file).size() / 1024);
    QVERIFY2(r.value("ok").toBool(), qPrintable(r.value("error").toString()));
    QCOMPARE(r.value("rows").toInteger(), 100000);
    QCOMPARE(r.value("columns").toInteger(), 13);

    // And the cells arrive (in this process: the child only counts).
    TImportTable t;
    QVERIFY(ImportFile(file, t));
    QCOMPARE(t.text(99999, QStringLiteral("编码")), QStringLiteral("C99999"));
    QCOMPARE(t.text(99999, QStringLiteral("余额")), QStringLiteral("24999.75"));
    QCOMPARE(t.text(99999, QStringLiteral("备注")), QStringLiteral("备注99999"));
    QVERIFY(t.value(99998, QStringLiteral("备注")).isNull());
    QCOMPARE(t.text(12345, QStringLiteral("地址")), QStringLiteral("深圳市福田区华强北路12345"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--import-child") == 0)
        return runImportChild(QString::fromLocal8Bit(argv[2]));
    TstImportLimits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importlimits.moc"
