// File import and export: .xls/.xlsx/.csv fixtures made by a spreadsheet
// program, CSV quoting and encodings, formula protection, round trips through
// our own writers, damaged files and the export errors.
#include "app/csvfile.h"
#include "app/dialect.h"
#include "app/fileio.h"
#include "app/querypool.h"
#include "app/xlsxfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString dataFile(const QString &name)
{
    const QByteArray root = qgetenv("ZELKO_TEST_SOURCE");
    if (!root.isEmpty())
        return QDir(QString::fromLocal8Bit(root)).filePath(QStringLiteral("tests/app/data/") + name);
    return QFINDTESTDATA(QStringLiteral("data/") + name);
}

template <typename F>
QString RaisedText(F f)
{
    try {
        f();
    } catch (const ZelkoError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QByteArray readBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every cell of the table as text, row by row.
QList<QStringList> texts(const TImportTable &t)
{
    QList<QStringList> out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row.append(t.text(r, c));
        out.append(row);
    }
    return out;
}

const QStringList kSampleColumns = {
    QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("数量"), QStringLiteral("单价"),
    QStringLiteral("入库日期"), QStringLiteral("入库时间"), QStringLiteral("备注")};

// The data rows of fileio-sample.* (the empty row between them is left out).
const QList<QStringList> kSampleRows = {
    {QStringLiteral("LM358DR"), QStringLiteral("TI"), QStringLiteral("1000"), QStringLiteral("12.5"),
     QStringLiteral("2024-03-15"), QStringLiteral("2024-03-15 09:30:00"), QStringLiteral("现货,含税")},
    {QStringLiteral("0805-10K"), QStringLiteral("国巨"), QString(), QStringLiteral("-3.25"),
     QStringLiteral("2023-12-31"), QString(), QStringLiteral("第一行\n第二行")},
    {QStringLiteral("STM32F103C8T6"), QStringLiteral("意法半导体"), QStringLiteral("250"),
     QStringLiteral("0.1"), QString(), QStringLiteral("2024-01-02 18:05:59"),
     QStringLiteral("=SUM(A1:A2)")},
    {QStringLiteral("芯片\"引号\""), QStringLiteral("三星"), QStringLiteral("7"),
     QStringLiteral("1234567.891"), QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29 23:59:59"),
     QString()},
};

// Every cell of the table as read through value(), row by row, each row as
// wide as the table. An imported row keeps its cells up to its last value
// only: a row longer than the table or ending in an empty cell fails here.
QList<QVariantList> cells(const TImportTable &t)
{
    QList<QVariantList> out;
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariantList &stored = t.rows.at(r);
        if (stored.size() > t.columnCount() || (!stored.isEmpty() && stored.back().isNull()))
            return {{QStringLiteral("row %1 is stored padded").arg(r)}};
        QVariantList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row.append(t.value(r, c));
        out.append(row);
    }
    return out;
}

// A table with the awkward texts an export must carry unchanged.
TImportTable awkwardTable()
{
    TImportTable t;
    t.columns = {QStringLiteral("型号"), QStringLiteral("说明"), QStringLiteral("数量")};
    const QList<QStringList> rows = {
        {QStringLiteral("a,b"), QStringLiteral("他说\"好\""), QStringLiteral("-12.5")},
        {QStringLiteral("第一行\n第二行"), QStringLiteral("=1+2"), QStringLiteral("+3")},
        {QStringLiteral(" 前后空格 "), QStringLiteral("@SUM(A1)"), QStringLiteral("-5V稳压")},
        {QStringLiteral("'=已有撇号"), QStringLiteral("'普通撇号"), QStringLiteral("-")},
        {QStringLiteral("0805"), QString(), QStringLiteral("1e5")},
    };
    for (const QStringList &r : rows) {
        QVariantList cells;
        for (const QString &s : r)
            cells.append(s.isEmpty() ? QVariant() : QVariant(s));
        t.rows.append(cells);
    }
    return t;
}

} // namespace

class TstFileIo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    // Reading files a spreadsheet program made.
    void sampleFiles_data();
    void sampleFiles();
    void workbookCellTypes_data();
    void workbookCellTypes();
    void handmadeWorkbook();
    void emptyFirstSheet_data();
    void emptyFirstSheet();
    void failedImports_data();
    void failedImports();
    void extensionChoosesReader_data();
    void extensionChoosesReader();
    void csvReadsOnlyItsOwnFile();
    void tableLookUp();

    // CSV text.
    void csvParse_data();
    void csvParse();
    void csvRaggedRows();
    void csvLargeUtf8WithoutMark();
    void formulaGuard_data();
    void formulaGuard();

    // Exports.
    void csvRoundTrip();
    void csvFileForm();
    void oneRecordWritesTwoLines();
    void includeTitleIsFirstLine();
    void exportFromQuery();
    void xlsxRoundTrip();
    void xlsxFromModelAndTitle();
    void exportErrors_data();
    void exportErrors();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

    void serialDates_data();
    void serialDates();

private:
    QTemporaryDir m_tmp;
};

void TstFileIo::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(QFile::exists(dataFile(QStringLiteral("fileio-sample.xlsx"))),
             "fixtures not found: set ZELKO_TEST_SOURCE to the source folder");
}

// ---- reading ----

void TstFileIo::sampleFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "fileio-sample.xlsx";
    QTest::newRow("xls") << "fileio-sample.xls";
    QTest::newRow("csv utf-8") << "fileio-sample-utf8.csv";
    QTest::newRow("csv utf-8 with mark") << "fileio-sample-utf8bom.csv";
    QTest::newRow("csv gb18030") << "fileio-sample-gb18030.csv";
}

void TstFileIo::sampleFiles()
{
    QFETCH(QString, file);
    TImportTable t;
    QVERIFY(ImportFile(dataFile(file), t));
    QCOMPARE(t.columns, kSampleColumns);
    QCOMPARE(texts(t), kSampleRows);
}

void TstFileIo::workbookCellTypes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "fileio-sample.xlsx";
    QTest::newRow("xls") << "fileio-sample.xls";
}

void TstFileIo::workbookCellTypes()
{
    QFETCH(QString, file);
    TImportTable t;
    QVERIFY(ImportFile(dataFile(file), t));
    QCOMPARE(t.rowCount(), 4);
    QCOMPARE(t.value(0, QStringLiteral("数量")), QVariant(1000.0));
    QCOMPARE(t.value(1, QStringLiteral("单价")), QVariant(-3.25));
    QCOMPARE(t.value(0, QStringLiteral("入库日期")), QVariant(QDate(2024, 3, 15)));
    QCOMPARE(t.value(3, QStringLiteral("入库时间")),
             QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))));
    QVERIFY(t.value(1, QStringLiteral("数量")).isNull());
    QCOMPARE(t.value(0, QStringLiteral("型号")).typeId(), QMetaType::QString);
}

void TstFileIo::handmadeWorkbook()
{
    TImportTable t;
    QVERIFY(ImportXlsx(dataFile(QStringLiteral("fileio-handmade.xlsx")), t));
    // First sheet by workbook order (sheet2.xml), names from shared and inline strings.
    QCOMPARE(t.columns, QStringList({QStringLiteral("名称"), QStringLiteral("日期"), QStringLiteral("数量"),
                                     QStringLiteral("完成"), QStringLiteral("时间"), QStringLiteral("结果")}));
    QCOMPARE(t.rowCount(), 2);   // the row holding only an empty string is left out
    const QVariantList first = {QStringLiteral("电阻 "), QDate(1904, 1, 1), 12.5, true, QTime(18, 0),
                                QStringLiteral("公式结果")};
    QCOMPARE(t.rows.at(0), first);
    const QVariantList second = {QStringLiteral("Tab\tX"), QDate(1904, 1, 2), QStringLiteral("#N/A"),
                                 false, QVariant(), QDateTime(QDate(1904, 1, 2), QTime(12, 0))};
    QCOMPARE(t.rows.at(1), second);
}

void TstFileIo::emptyFirstSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "fileio-emptyfirst.xlsx";
    QTest::newRow("xls") << "fileio-emptyfirst.xls";
}

void TstFileIo::emptyFirstSheet()
{
    QFETCH(QString, file);
    TImportTable t;
    t.columns = {QStringLiteral("old")};
    t.rows = {{1}};
    QVERIFY(ImportFile(dataFile(file), t));
    QVERIFY(t.columns.isEmpty());
    QVERIFY(t.isEmpty());
}

void TstFileIo::failedImports_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");   // start of the message for the user
    const QString missing = m_tmp.filePath(QStringLiteral("no-such-file.csv"));
    const QString damaged = QStringLiteral("文件不是有效的Excel工作簿，或已损坏：");
    QTest::newRow("xlsx cut short") << dataFile(QStringLiteral("fileio-damaged.xlsx")) << damaged;
    QTest::newRow("xls cut short") << dataFile(QStringLiteral("fileio-damaged.xls")) << damaged;
    QTest::newRow("text named .xls") << dataFile(QStringLiteral("fileio-notaworkbook.xls")) << damaged;
    QTest::newRow("shared string out of range") << dataFile(QStringLiteral("fileio-badindex.xlsx")) << damaged;
    QTest::newRow("malformed sheet xml") << dataFile(QStringLiteral("fileio-badxml.xlsx")) << damaged;
    QTest::newRow("missing file") << missing << QStringLiteral("文件不存在：");
    QTest::newRow("folder") << m_tmp.path() + QStringLiteral("/.")
                            << QStringLiteral("只能导入扩展名为CSV、XLS或XLSX的文件");
    QTest::newRow("folder named .csv") << m_tmp.path() + QStringLiteral("/folder.csv")
                                       << QStringLiteral("无法读取文件：");
    QTest::newRow("unknown extension") << dataFile(QStringLiteral("fileio-sample.fods"))
                                       << QStringLiteral("只能导入扩展名为CSV、XLS或XLSX的文件");
}

void TstFileIo::failedImports()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QDir(m_tmp.path()).mkpath(QStringLiteral("folder.csv"));
    TImportTable t;
    t.columns = {QStringLiteral("old")};
    t.rows = {{1}};
    QVERIFY(!ImportFile(path, t));
    QVERIFY(t.columns.isEmpty());
    QVERIFY(t.rows.isEmpty());
    // The same again, asking for the reason.
    t.columns = {QStringLiteral("old")};
    QString error;
    QVERIFY(!ImportFile(path, t, {}, &error));
    QVERIFY(t.columns.isEmpty());
    QVERIFY2(error.startsWith(reason), qPrintable(error));
}

void TstFileIo::extensionChoosesReader_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("copyAs");
    QTest::newRow("upper-case .XLSX") << "fileio-sample.xlsx" << "A.XLSX";
    QTest::newRow("upper-case .XLS") << "fileio-sample.xls" << "B.XLS";
    QTest::newRow("upper-case .CSV") << "fileio-sample-utf8.csv" << "C.CSV";
    QTest::newRow("xlsx content named .xls") << "fileio-sample.xlsx" << "renamed.xls";
    QTest::newRow("xls content named .xlsx") << "fileio-sample.xls" << "renamed.xlsx";
}

void TstFileIo::extensionChoosesReader()
{
    QFETCH(QString, source);
    QFETCH(QString, copyAs);
    const QString target = m_tmp.filePath(copyAs);
    QFile::remove(target);
    QVERIFY(QFile::copy(dataFile(source), target));
    TImportTable t;
    QVERIFY(ImportFile(target, t));
    QCOMPARE(t.columns, kSampleColumns);
    QCOMPARE(texts(t), kSampleRows);
}

void TstFileIo::csvReadsOnlyItsOwnFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeBytes(folder.filePath(QStringLiteral("a.csv")), "x,y\n1,2\n");
    writeBytes(folder.filePath(QStringLiteral("b.csv")), "p\nq\n");
    writeBytes(folder.filePath(QStringLiteral("b.txt")), "other\n");
    TImportTable t;
    QVERIFY(ImportFile(folder.filePath(QStringLiteral("b.csv")), t));
    QCOMPARE(t.columns, QStringList({"p"}));
    QCOMPARE(texts(t), QList<QStringList>({{"q"}}));
}

void TstFileIo::tableLookUp()
{
    TImportTable t;
    t.columns = {QStringLiteral("Part"), QStringLiteral("数量")};
    t.rows = {{QStringLiteral("X1"), 2.0}};
    QCOMPARE(t.columnIndex(QStringLiteral(" part ")), 0);
    QCOMPARE(t.columnIndex(QStringLiteral("无此列")), -1);
    QCOMPARE(t.text(0, QStringLiteral("数量")), QStringLiteral("2"));
    QVERIFY(t.value(0, QStringLiteral("无此列")).isNull());
    QVERIFY(t.value(5, 0).isNull());
    QVERIFY(t.value(0, 9).isNull());
}

// ---- CSV text ----

void TstFileIo::csvParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    using R = QList<QStringList>;
    QTest::newRow("CRLF, LF and CR line ends") << "a,b\r\nc,d\ne,f\rg,h"
        << R{{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}};
    QTest::newRow("quoted comma, quote and line break") << "\"a,b\",\"x\"\"y\",\"1\r\n2\"\n"
        << R{{"a,b", "x\"y", "1\r\n2"}};
    QTest::newRow("empty fields kept") << ",a,,\n" << R{{"", "a", "", ""}};
    QTest::newRow("blank lines skipped") << "a\n\n\r\nb\n" << R{{"a"}, {"b"}};
    QTest::newRow("quote inside unquoted field is data") << "5\"x,b\n" << R{{"5\"x", "b"}};
    QTest::newRow("text after closing quote kept") << "\"ab\"c,d\n" << R{{"abc", "d"}};
    QTest::newRow("unterminated quote runs to the end") << "\"a,b\nc" << R{{"a,b\nc"}};
    QTest::newRow("empty quoted field") << "\"\",x\n" << R{{"", "x"}};
}

void TstFileIo::csvParse()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(csv::parseAll(text), records);
}

void TstFileIo::csvRaggedRows()
{
    // Short rows are filled with empty cells, long rows add F-named columns,
    // a blank title cell is named by its position, rows of only empty fields go.
    const QString file = m_tmp.filePath(QStringLiteral("ragged.csv"));
    writeBytes(file, "a,,c\n1\n,,,\n1,2,3,4\n");
    TImportTable t;
    QVERIFY(ImportCSV(file, t));
    QCOMPARE(t.columns, QStringList({"a", "F2", "c", "F4"}));
    QCOMPARE(texts(t), QList<QStringList>({{"1", "", "", ""}, {"1", "2", "3", "4"}}));
    QVERIFY(t.value(0, 1).isNull());
}

void TstFileIo::csvLargeUtf8WithoutMark()
{
    // Over a megabyte of UTF-8 without a byte-order mark, characters crossing
    // the megabyte boundary: still UTF-8, not GB18030.
    const QString file = m_tmp.filePath(QStringLiteral("large-utf8.csv"));
    const QString line = QString(349524, QChar(0x4E2D));   // "中", 3 bytes each
    writeBytes(file, "a\n" + line.toUtf8() + "\n" + QStringLiteral("尾").toUtf8() + "\n");
    TImportTable t;
    QVERIFY(ImportCSV(file, t));
    QCOMPARE(t.rowCount(), 2);
    QCOMPARE(t.text(0, 0), line);
    QCOMPARE(t.text(1, 0), QStringLiteral("尾"));
}

void TstFileIo::formulaGuard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("formula") << "=1+2" << "'=1+2";
    QTest::newRow("at sign") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("plus text") << "+A1" << "'+A1";
    QTest::newRow("minus text") << "-5V稳压" << "'-5V稳压";
    QTest::newRow("negative number") << "-12.5" << "-12.5";
    QTest::newRow("signed number") << "+3" << "+3";
    QTest::newRow("exponent") << "-1.5E-3" << "-1.5E-3";
    QTest::newRow("lone minus") << "-" << "-";
    QTest::newRow("apostrophe before formula") << "'=x" << "''=x";
    QTest::newRow("plain apostrophe") << "'abc" << "'abc";
    QTest::newRow("formula with comma is also quoted") << "=A1,B1" << "\"'=A1,B1\"";
    QTest::newRow("leading blank quoted") << " x" << "\" x\"";
}

void TstFileIo::formulaGuard()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(csv::field(text), written);
    const QList<QStringList> back = csv::parseAll(written);
    QCOMPARE(back.size(), 1);
    QCOMPARE(csv::unguardFormula(back.front().front()), text);
}

// ---- exports ----

void TstFileIo::csvRoundTrip()
{
    const TImportTable source = awkwardTable();
    const QString file = m_tmp.filePath(QStringLiteral("roundtrip.csv"));
    QVERIFY(ExportToCsv(QString(), source, file));
    TImportTable back;
    QVERIFY(ImportCSV(file, back));
    QCOMPARE(back.columns, source.columns);
    QCOMPARE(texts(back), texts(source));
}

void TstFileIo::csvFileForm()
{
    const QString file = m_tmp.filePath(QStringLiteral("form.csv"));
    QVERIFY(ExportToCsv(QString(), awkwardTable(), file));
    const QByteArray bytes = readBytes(file);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("型号,说明,数量"));
    QCOMPARE(lines.value(1), QStringLiteral("\"a,b\",\"他说\"\"好\"\"\",-12.5"));
    QCOMPARE(lines.value(2), QStringLiteral("\"第一行\n第二行\",'=1+2,+3"));
    QCOMPARE(lines.value(3), QStringLiteral("\" 前后空格 \",'@SUM(A1),'-5V稳压"));
    QCOMPARE(lines.value(4), QStringLiteral("''=已有撇号,'普通撇号,-"));
    QCOMPARE(lines.value(5), QStringLiteral("0805,,1e5"));
    QCOMPARE(lines.value(6), QString());   // CRLF after the last record
    QCOMPARE(lines.size(), 7);
}

void TstFileIo::oneRecordWritesTwoLines()
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("型号"), QStringLiteral("数量"), QStringLiteral("日期")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("LM358")));
    auto *qty = new QStandardItem;
    qty->setData(12.5, Qt::DisplayRole);
    model.setItem(0, 1, qty);
    auto *day = new QStandardItem;
    day->setData(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), Qt::DisplayRole);
    model.setItem(0, 2, day);

    const QString file = m_tmp.filePath(QStringLiteral("one.csv"));
    QVERIFY(ExportToCsv(QString(), model, file));
    const QString text = QString::fromUtf8(readBytes(file).mid(3));
    QCOMPARE(text, QStringLiteral("型号,数量,日期\r\nLM358,12.5,2024-05-06 07:08:09\r\n"));
}

void TstFileIo::includeTitleIsFirstLine()
{
    const QString file = m_tmp.filePath(QStringLiteral("title.csv"));
    const QString title = QStringLiteral("型号,品牌,数量说明");
    QVERIFY(ExportToCsv(title, awkwardTable(), file));
    const QString text = QString::fromUtf8(readBytes(file).mid(3));
    QVERIFY(text.startsWith(title + QStringLiteral("\r\n\"a,b\"")));
}

void TstFileIo::exportFromQuery()
{
    const QString conn = QStringLiteral("tst_fileio");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        auto dialect = SqlDialect::create(DbType::SQLite);
        TBaseDbMrg pool(db, dialect.get());
        TPoolQuery *q = pool.OpenDataset(QStringLiteral(
            "select 'a,b' as PModel, 12.5 as PPrice union all select '=HYPERLINK(1)', -3"));
        QVERIFY(q->isOpen());
        q->next();   // the cursor position does not matter
        const QString file = m_tmp.filePath(QStringLiteral("query.csv"));
        QVERIFY(ExportToCsv(QString(), *q, file));
        const QString text = QString::fromUtf8(readBytes(file).mid(3));
        QCOMPARE(text, QStringLiteral("PModel,PPrice\r\n\"a,b\",12.5\r\n'=HYPERLINK(1),-3\r\n"));
        TImportTable back;
        QVERIFY(ImportCSV(file, back));
        QCOMPARE(back.text(1, QStringLiteral("PModel")), QStringLiteral("=HYPERLINK(1)"));
        pool.BackToPool(q);

        // A model that fetches on demand is exported whole, not the first batch.
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                      "where i < 1000) select i from n"), db);
        QVERIFY(model.rowCount() < 1000);
        const QString all = m_tmp.filePath(QStringLiteral("model-all.csv"));
        QVERIFY(ExportToCsv(QString(), model, all));
        QVERIFY(ImportCSV(all, back));
        QCOMPARE(back.rowCount(), 1000);
        QCOMPARE(back.text(999, QStringLiteral("i")), QStringLiteral("1000"));
    }
    QSqlDatabase::removeDatabase(conn);
}

void TstFileIo::xlsxRoundTrip()
{
    TImportTable source;
    source.columns = {QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期"),
                      QStringLiteral("时间"), QStringLiteral("时刻"), QStringLiteral("真假")};
    source.rows = {
        {QStringLiteral("=1+2"), 12.5, QDate(2024, 3, 15), QDateTime(QDate(2024, 3, 15), QTime(9, 30, 5)),
         QTime(18, 5, 59), true},
        {QStringLiteral("a,b\n第二行 <&> \"引号\""), -0.1, QDate(1900, 1, 1),
         QDateTime(QDate(1900, 3, 1), QTime(0, 0, 1)), QVariant(), false},
        {QVariant(), 1234567.891, QVariant(), QVariant(), QTime(0, 0), QVariant()},
        {QStringLiteral("0805"), 1e15, QDate(9999, 12, 31), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("回车\r\n换行\t制表 _x0041_"), 123456789.123456, QVariant(), QVariant(),
         QVariant(), QVariant()},
    };
    const QString file = m_tmp.filePath(QStringLiteral("roundtrip.xlsx"));
    QVERIFY(ExportToXlsx(QString(), source, file));
    TImportTable back;
    QVERIFY(ImportFile(file, back));
    QCOMPARE(back.columns, source.columns);
    QCOMPARE(cells(back), source.rows);
}

void TstFileIo::xlsxFromModelAndTitle()
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("x"), QStringLiteral("y")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("甲")));
    auto *n = new QStandardItem;
    n->setData(3, Qt::DisplayRole);   // an int is written as a number
    model.setItem(0, 1, n);
    model.setItem(1, 0, new QStandardItem(QStringLiteral("乙")));
    const QString file = m_tmp.filePath(QStringLiteral("model.xlsx"));
    QVERIFY(ExportToXlsx(QStringLiteral("型号,\"数量,个\""), model, file));
    TImportTable back;
    QVERIFY(ImportXlsx(file, back));
    QCOMPARE(back.columns, QStringList({QStringLiteral("型号"), QStringLiteral("数量,个")}));
    QCOMPARE(cells(back), QList<QVariantList>({{QStringLiteral("甲"), 3.0}, {QStringLiteral("乙"), QVariant()}}));
}

void TstFileIo::exportErrors_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("raised");
    QTest::newRow("csv no rows") << false << 0 << "x.csv" << "没有符合条件的数据";
    QTest::newRow("csv no rows and no name") << false << 0 << "" << "没有符合条件的数据";
    QTest::newRow("csv blank name") << false << 1 << "  " << "文件名不正确";
    QTest::newRow("xlsx no rows") << true << 0 << "x.xlsx" << "没有符合条件的数据";
    QTest::newRow("xlsx blank name") << true << 1 << "" << "文件名不正确";
}

void TstFileIo::exportErrors()
{
    QFETCH(bool, xlsx);
    QFETCH(int, rows);
    QFETCH(QString, name);
    QFETCH(QString, raised);
    QStandardItemModel model(rows, 1);
    const QString file = name.trimmed().isEmpty() ? name : m_tmp.filePath(name);
    QCOMPARE(RaisedText([&] {
                 xlsx ? ExportToXlsx(QString(), model, file) : ExportToCsv(QString(), model, file);
             }),
             raised);
    // A query that was never opened has no records either.
    TPoolQuery closed;
    QCOMPARE(RaisedText([&] { ExportToCsv(QString(), closed, m_tmp.filePath("q.csv")); }),
             QStringLiteral("没有符合条件的数据"));
}

void TstFileIo::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("csv") << false;
    QTest::newRow("xlsx") << true;
}

void TstFileIo::failedSaveKeepsOldFile()
{
    QFETCH(bool, xlsx);
    TImportTable big;
    big.columns = {QStringLiteral("n")};
    for (int i = 0; i < 5000; ++i)
        big.rows.append(QVariantList{double(i)});
    auto run = [&](const QString &file, const TFileProgress &progress) {
        return xlsx ? ExportToXlsx(QString(), big, file, progress)
                    : ExportToCsv(QString(), big, file, progress);
    };

    // A folder that does not exist: false, no exception.
    QVERIFY(!run(m_tmp.filePath(QStringLiteral("no-such-folder/out.x")), {}));

    // Cancelled part-way: the file that was there stays as it was.
    const QString file = m_tmp.filePath(xlsx ? QStringLiteral("keep.xlsx") : QStringLiteral("keep.csv"));
    writeBytes(file, "old content");
    qint64 seen = 0, seenTotal = 0;
    // (The first report, before any row, gives the total; stop at the next.)
    QVERIFY(!run(file, [&](qint64 done, qint64 total) {
        seen = done;
        seenTotal = total;
        return done == 0;
    }));
    QVERIFY(seen > 0);
    QCOMPARE(seenTotal, qint64(5000));
    QCOMPARE(readBytes(file), QByteArray("old content"));
    // No half-written file is left beside it.
    const QString name = QFileInfo(file).fileName();
    QCOMPARE(QDir(m_tmp.path()).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
             QStringList({name}));

    // And a save that runs through replaces it.
    QVERIFY(run(file, {}));
    TImportTable back;
    QVERIFY(ImportFile(file, back));
    QCOMPARE(back.rowCount(), 5000);
    QCOMPARE(back.text(4999, 0), QStringLiteral("4999"));
}

void TstFileIo::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QDateTime>("when");
    QTest::newRow("first day") << 1.0 << false << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    QTest::newRow("before the missing leap day") << 59.0 << false << QDateTime(QDate(1900, 2, 28), QTime(0, 0));
    QTest::newRow("after the missing leap day") << 61.0 << false << QDateTime(QDate(1900, 3, 1), QTime(0, 0));
    QTest::newRow("2024-03-15 09:30") << 45366.395833333336 << false
                                      << QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    QTest::newRow("rounded to the second") << 45366.3958333333 << false
                                           << QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    QTest::newRow("1904 system") << 1.5 << true << QDateTime(QDate(1904, 1, 2), QTime(12, 0));
}

void TstFileIo::serialDates()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QDateTime, when);
    QCOMPARE(xlsx::fromSerial(serial, date1904), when);
    if (!date1904)
        QVERIFY(qAbs(xlsx::toSerial(when) - serial) < 1e-6);
}

QTEST_MAIN(TstFileIo)
#include "tst_fileio.moc"
