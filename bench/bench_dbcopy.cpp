// Copy of a whole database: 100 000 stock items and 200 000 sales order
// lines (in 20 000 orders) from SQLite to PostgreSQL and back, and from
// SQLite to SQLite, each with its comparison. Prints time and rows/s.
//   bench_dbcopy [items] [lines]      (PostgreSQL from ZELKO_TEST_PG)
#include "app/schema.h"
#include "app/utils.h"
#include "benchsupport.h"
#include "maint/dbcopy.h"
#include "maint/maintdb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// Builds a SQLite source with the program's schema and generated stock items, orders and order
// lines. It then times DbCopy::copy from it to a second SQLite file and, when PostgreSQL is
// configured, to a new PostgreSQL database and from there back to a third SQLite file. insertRows
// is the shared loader: it prepares one statement, takes each row from a callback and passes every
// value through the dialect's bindValue. cpuSeconds is read before and after each copy, and report
// prints rows per second and that processor time. main returns 1 when a PostgreSQL step fails.
bool insertRows(TMaintConnection &c, const QString &sql, int count, const std::function<QVariantList(int)> &row)
{
    QSqlQuery q(c.db());
    if (!q.prepare(sql))
        return false;
    for (int i = 0; i < count; ++i) {
        // row(i) is called once per row and its values are bound in order, so the list must match
        // the placeholders of sql. The first failing row prints the engine's error and ends the
        // load.
        for (const QVariant &v : row(i))
            q.addBindValue(c.dialect().bindValue(v));
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The source: the program's schema with generated stock and orders.
bool makeSource(const ConnParams &p, int items, int lines)
{
    TMaintConnection c(QStringLiteral("bench_source"));
    QString err;
    // Schema::ensure creates the program's tables in the fresh file before any insert.
    if (!c.open(p, &err) || !Schema::ensure(c.pool()).ok)
        return false;
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    // One explicit transaction wraps all three loads. COMMIT still runs when a load failed, and
    // the function then returns false.
    c.run(QStringLiteral("BEGIN"));
    bool ok = insertRows(c,
                         QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, "
                                        "PCostPrice, PPrice, StoreLocation, PMemo, CompanyCode, UpdateTime) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         items, [&](int i) {
                             // UpdateTime is null on every tenth item (i % 10 == 0), so the copies
                             // carry null timestamps as well. Quantities and prices have
                             // fractional parts.
                             return QVariantList{NewGuid(), QStringLiteral("LM%1").arg(i, 6, 10, QLatin1Char('0')),
                                                 QStringLiteral("TI"), QStringLiteral("2024+"), QStringLiteral("SOP8"),
                                                 100 + i % 997 + 0.125, 1.2345 + (i % 100) / 10000.0, 2.5 + (i % 7),
                                                 QStringLiteral("深圳仓"), QStringLiteral("进口原装，现货"),
                                                 QStringLiteral("GY%1").arg(i % 50),
                                                 i % 10 ? QVariant(base.addSecs(i)) : QVariant()};
                         });
    // There are ten lines per order: 200 000 lines give 20 000 orders, and line i belongs to order
    // i / 10.
    const int orders = qMax(1, lines / 10);
    QStringList guids;
    for (int i = 0; i < orders; ++i)
        guids << NewGuid();
    ok = ok && insertRows(c,
                          QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyCode, CompanyName, "
                                         "OrderDate, NeedPay, PayAmount, CarriageAmount, CreateTime) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          orders, [&](int i) {
                              return QVariantList{guids.at(i), QStringLiteral("CK%1").arg(i, 8, 10, QLatin1Char('0')),
                                                  QStringLiteral("KH%1").arg(i % 300), QStringLiteral("深圳客户有限公司"),
                                                  base.addSecs(i * 60), 250.5, 0, 0, base.addSecs(i * 60)};
                          });
    ok = ok && insertRows(c,
                          QStringLiteral("INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, PProductor, "
                                         "PPackage, PQuantity, PPrice, PaymentAmount, PaymentTaxAmount, SalesOrderGUID, "
                                         "PRemark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          lines, [&](int i) {
                              return QVariantList{NewGuid(), QStringLiteral("LM%1").arg(i % items, 6, 10, QLatin1Char('0')),
                                                  QStringLiteral("TI"), QStringLiteral("SOP8"), 10, 2.505, 25.05, 25.05,
                                                  guids.at(i / 10), QStringLiteral("原装正品")};
                          });
    return c.run(QStringLiteral("COMMIT")) && ok;
}

// Processor time of this process (the PostgreSQL server's own is not in it),
// telling the work from the waiting on a busy machine.
double cpuSeconds()
{
    // std::clock counts this process's processor time, not wall time.
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void report(const char *what, const DbCopy::Result &r, double cpu)
{
    if (!r.ok) {
        std::printf("%-28s FAILED: %s\n", what, qPrintable(r.error));
        return;
    }
    // rows/s is rows * 1000 / milliseconds, or 0 when no time was measured. For example, 320 000
    // rows in 8 000 ms give 40 000 rows/s.
    std::printf("%-24s %9lld rows %8.1f s %9.0f rows/s  (%.1f s processor time of this process)\n", what, r.rows,
                r.milliseconds / 1000.0, r.milliseconds > 0 ? r.rows * 1000.0 / r.milliseconds : 0.0, cpu);
    std::fflush(stdout);
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Sizes come from the first two arguments. An argument that is not a number reads as 0.
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200000;
    QTemporaryDir dir;
    ConnParams source;
    source.type = DbType::SQLite;
    source.file = dir.filePath(QStringLiteral("source.db"));
    QElapsedTimer t;
    t.start();
    if (!makeSource(source, items, lines)) {
        std::fprintf(stderr, "cannot make the source database\n");
        return 1;
    }
    std::printf("source: %d stock items, %d order lines, %d orders (made in %.1f s)\n", items, lines,
                qMax(1, lines / 10), t.elapsed() / 1000.0);

    // The target keeps the source's settings and changes only the file, so both ends are SQLite.
    ConnParams copy = source;
    copy.file = dir.filePath(QStringLiteral("copy.db"));
    double cpu = cpuSeconds();
    const DbCopy::Result local = DbCopy::copy(source, copy);
    report("SQLite -> SQLite", local, cpuSeconds() - cpu);

    if (!Bench::pgConfigured()) {
        std::printf("PostgreSQL: ZELKO_TEST_PG not set, skipped\n");
        return 0;
    }
    // The process id keeps concurrent runs apart. If the database cannot be created, the program
    // exits with 1.
    const QString name = QStringLiteral("bench_dbcopy_%1").arg(QCoreApplication::applicationPid());
    if (!Bench::pgAdmin(QStringLiteral("CREATE DATABASE ") + name))
        return 1;
    const ConnParams pg = Bench::pgParams(name);
    cpu = cpuSeconds();
    const DbCopy::Result there = DbCopy::copy(source, pg);
    report("SQLite -> PostgreSQL", there, cpuSeconds() - cpu);
    ConnParams back = source;
    back.file = dir.filePath(QStringLiteral("back.db"));
    cpu = cpuSeconds();
    // The round trip reads the PostgreSQL copy into a third SQLite file, not back into the source.
    const DbCopy::Result home = DbCopy::copy(pg, back);
    report("PostgreSQL -> SQLite", home, cpuSeconds() - cpu);
    // The comparison lines are printed only when both PostgreSQL copies succeeded.
    if (there.ok && home.ok)
        for (const QString &line : home.report())
            std::printf("  %s\n", qPrintable(line));
    // The PostgreSQL database is dropped whatever the copy results were.
    Bench::pgAdmin(QStringLiteral("DROP DATABASE ") + name);
    return there.ok && home.ok ? 0 : 1;
}
