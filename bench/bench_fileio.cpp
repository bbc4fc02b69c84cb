// Time to write and read 100,000 rows x 13 columns as CSV and as .xlsx (and to
// read the same rows as .xls), beside LibreOffice converting the same files
// headless when soffice is installed.
//
//   bench_fileio [rows]
#include "app/fileio.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Times the program's CSV and .xlsx writers and readers on one generated stock table. When soffice
// is on the path, it also times LibreOffice converting the same files headless and reads
// LibreOffice's .xls output with ImportXls. Each measurement is bracketed by start and report.
// start stores the wall timer start and a processor-time baseline in g_cpuStart, and report prints
// wall seconds beside the processor time used since then, including finished children. soffice
// runs one conversion into outDir and returns its wall time or -1. main stops with its own exit
// code, 1 to 5, at the first step that fails or reads back the wrong row count.
TImportTable makeTable(int rows)
{
    TImportTable t;
    t.columns = {QStringLiteral("型号"), QStringLiteral("品牌"), QStringLiteral("批号"),
                 QStringLiteral("封装"), QStringLiteral("包装"), QStringLiteral("数量"),
                 QStringLiteral("成本价"), QStringLiteral("销售价"), QStringLiteral("库位"),
                 QStringLiteral("供应商"), QStringLiteral("入库日期"), QStringLiteral("更新时间"),
                 QStringLiteral("备注")};
    // Brands and packages cycle with the row index, repeating every 5 and every 4 rows.
    const QStringList brands = {QStringLiteral("TI"), QStringLiteral("国巨"), QStringLiteral("意法半导体"),
                                QStringLiteral("ON"), QStringLiteral("三星")};
    const QStringList packages = {QStringLiteral("SOP-8"), QStringLiteral("0805"), QStringLiteral("QFN-32"),
                                  QStringLiteral("TO-220")};
    const QDate day0(2020, 1, 1);
    t.rows.reserve(rows);
    // Each row holds 13 typed values in column order: doubles for the numbers, and a QDate and a
    // QDateTime for the two date columns, so the writers get typed values rather than text.
    for (int i = 0; i < rows; ++i) {
        QVariantList r;
        r.reserve(13);
        // Dates cycle over 1 500 days from day0. Every tenth row gets a remark with a comma and a
        // line break, which CSV has to quote; the other remarks are null.
        r << QStringLiteral("LM%1DR").arg(100000 + i) << brands.at(i % brands.size())
          << QStringLiteral("%1+").arg(18 + i % 7) << packages.at(i % packages.size())
          << QStringLiteral("盘装") << double(i % 5000) << 0.01 * (i % 10000) + 0.1234
          << 0.02 * (i % 10000) + 0.5 << QStringLiteral("A-%1").arg(i % 50)
          << QStringLiteral("S%1").arg(i % 300, 4, 10, QLatin1Char('0')) << day0.addDays(i % 1500)
          << QDateTime(day0.addDays(i % 1500), QTime(i % 24, i % 60, i % 60))
          << (i % 10 == 0 ? QVariant(QStringLiteral("含税,现货\n另议")) : QVariant());
        t.rows.append(r);
    }
    return t;
}

// Processor time of this process and of its finished children (the .xls
// reader's helper, soffice): steadier than wall time on a shared machine.
double cpuSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        // Adds user and system time, in seconds plus microseconds, for the process and for its
        // waited-for children. A child that has not finished is not counted yet.
        total += u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Set by start and read by report, so only one measurement can be open at a time.
double g_cpuStart = 0;

double seconds(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

void start(QElapsedTimer &t)
{
    g_cpuStart = cpuSeconds();
    t.start();
}

// A negative bytes value, the default, leaves out the size column. Sizes are printed in units of 1
// 048 576 bytes.
void report(const char *what, double secs, qint64 bytes = -1)
{
    const double cpu = cpuSeconds() - g_cpuStart;
    if (bytes >= 0)
        std::printf("%-44s %8.3f s wall %8.3f s cpu   %6.1f MB\n", what, secs, cpu, bytes / 1048576.0);
    else
        std::printf("%-44s %8.3f s wall %8.3f s cpu\n", what, secs, cpu);
    std::fflush(stdout);
}

// Runs soffice headless to convert file to the filter into outDir; -1 on failure.
double soffice(const QString &exe, const QString &profile, const QString &filter, const QString &file,
               const QString &outDir, const QString &inFilter = QString())
{
    QProcess p;
    QElapsedTimer t;
    start(t);
    // The profile is passed as a file URL to a directory of its own, so all runs share that
    // profile instead of the user's.
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString()};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << outDir << file;
    p.start(exe, args);
    // Waits at most 30 minutes. A timeout or a non-zero exit code gives -1, and report prints that
    // value as the time.
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitCode() != 0)
        return -1;
    return seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    // An invalid temporary directory, or a row count of 0 or less (which includes an argument that
    // is not a number), ends with 1.
    if (!dir.isValid() || rows <= 0)
        return 1;
    std::printf("%d rows x 13 columns\n", rows);
    const TImportTable table = makeTable(rows);
    const QString csvFile = dir.filePath(QStringLiteral("stock.csv"));
    const QString xlsxFile = dir.filePath(QStringLiteral("stock.xlsx"));
    QElapsedTimer t;

    start(t);
    if (!ExportToCsv(QString(), table, csvFile))
        return 2;
    report("write CSV (ExportToCsv)", seconds(t), QFileInfo(csvFile).size());

    // back is reused by every reader, and each import is checked against the written row count.
    TImportTable back;
    start(t);
    if (!ImportCSV(csvFile, back) || back.rowCount() != rows)
        return 3;
    report("read CSV (ImportCSV)", seconds(t));

    start(t);
    if (!ExportToXlsx(QString(), table, xlsxFile))
        return 4;
    report("write .xlsx (ExportToXlsx, libxlsxwriter)", seconds(t), QFileInfo(xlsxFile).size());

    start(t);
    if (!ImportXlsx(xlsxFile, back) || back.rowCount() != rows)
        return 5;
    report("read .xlsx (ImportXlsx, minizip + XML)", seconds(t));

    const QString exe = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (exe.isEmpty()) {
        std::printf("soffice is missing: no LibreOffice comparison (apt-get install libreoffice-calc)\n");
        return 0;
    }
    const QString profile = dir.filePath(QStringLiteral("lo-profile"));
    const QString outDir = dir.filePath(QStringLiteral("lo"));
    // The run just after this reads none.csv, which does not exist. It only sets the profile up,
    // and its result is ignored.
    QDir().mkpath(outDir);
    // A first run sets the profile up; it is not counted.
    soffice(exe, profile, QStringLiteral("csv"), dir.filePath(QStringLiteral("none.csv")), outDir);

    double s = soffice(exe, profile, QStringLiteral("xls"), xlsxFile, outDir);
    report("LibreOffice .xlsx -> .xls", s);
    // soffice names its output after the input, so stock.xlsx becomes stock.xls in outDir.
    const QString xlsFile = outDir + QStringLiteral("/stock.xls");
    if (s >= 0 && QFileInfo::exists(xlsFile)) {
        // A .xls sheet holds at most 65,536 rows: LibreOffice drops the rest.
        start(t);
        const bool ok = ImportXls(xlsFile, back);
        const double secs = seconds(t);
        // The rows read are printed, since the count falls below the table's when it exceeds the
        // sheet limit.
        if (ok)
            std::printf("%-44s %8.3f s wall %8.3f s cpu   (%d rows: a .xls sheet holds 65,536 at most)\n",
                        "read .xls (ImportXls, FreeXL)", secs, cpuSeconds() - g_cpuStart, back.rowCount());
        else
            report("read .xls FAILED", secs);
    }
    s = soffice(exe, profile, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), xlsxFile, outDir);
    report("LibreOffice .xlsx -> CSV (read + write)", s);
    // The CSV converted from .xlsx is renamed so it keeps a name of its own in outDir.
    QFile::rename(outDir + QStringLiteral("/stock.csv"), outDir + QStringLiteral("/from-xlsx.csv"));
    // The input filter is handed to soffice as given, for reading the CSV.
    s = soffice(exe, profile, QStringLiteral("xlsx"), csvFile, outDir, QStringLiteral("CSV:44,34,76,1"));
    report("LibreOffice CSV -> .xlsx (read + write)", s);
    return 0;
}
