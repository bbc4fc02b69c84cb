// Order store figures for SQLite and (when ZELKO_TEST_PG names a server)
// PostgreSQL: the time to save a 10-line sales order with its stock
// movements through BllSellOrder::SaveNewSellOrder (number of the day, header,
// lines, ten stock movements, log entry, one transaction), median and 95th
// percentile over N orders, beside the same inserts and updates run directly
// on the connection in one transaction (header, ten lines, ten relative
// stock updates by key, log entry).
//
// Usage: bench_orders [--orders N] [--items N] [--sqlite-only|--pg-only] [--set-tz] [--parts]
//   --parts also times an order saved without stock movements and the ten
//   movements alone (BllSimpleIC::AddSimple in one transaction).
//   --set-tz sets TZ to ":/etc/localtime" when it is not set, so that the C
//   library does not look at the time zone file again for every local date
//   and time the program makes (each value read from the database).
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "orders/bllsellorder.h"
#include "orders/orderstock.h"
#include "orders/ordertotals.h"
#include "stock/bllsimpleic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "directsales.h"

namespace {

using Bench::median;
using Bench::percentile;
using Bench::pgAdmin;
using Bench::pgParams;

int g_orders = 1000;
bool g_parts = false;
int g_items = 20000;
constexpr int kLines = 10;


QString modelOf(int i)
{
    return QStringLiteral("BM%1X").arg(i, 6, 10, QLatin1Char('0'));
}

struct Stock {
    QStringList guids;
};

// g_items stock rows with plenty of pieces (no sale goes below zero).
bool fillStock(TDataModule1 &m, Stock *stock)
{
    TBaseDbMrg &p = *m.DBOperate;
    QSqlQuery q(m.ADOConnection1());
    if (!q.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, "
                                  "PCostPrice, PPrice, StoreLocation, CompanyCode, ReplaceModel, Marking, PMemo, "
                                  "Description, Packaging, PUnit, WarnQuantity, AddUserID, UpdateUserID, UpdateTime) "
                                  "VALUES (?, ?, 'TI', '2024', 'SOP8', 1000000, 1, 2, 'A1', 'S01', '', '', '', '', '', "
                                  "'PCS', 0, 1, 1, %1)")
                       .arg(m.dialect().now()))) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    if (!p.StartBatch())
        return false;
    for (int i = 0; i < g_items; ++i) {
        const QString guid = NewGuid();
        q.bindValue(0, guid);
        q.bindValue(1, modelOf(i));
        if (!q.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            p.CancelBatch();
            return false;
        }
        stock->guids << guid;
    }
    if (!p.CommitBatch())
        return false;
    if (m.dialect().type() == DbType::Postgres)
        p.ExecAnSql(QStringLiteral("ANALYZE ic"));
    return true;
}

// Ten different items of the stock.
QList<int> pickItems(QRandomGenerator &rnd)
{
    QList<int> out;
    while (out.size() < kLines) {
        const int i = rnd.bounded(g_items);
        if (!out.contains(i))
            out << i;
    }
    return out;
}

TModelSellOrderEx orderOf(const QList<int> &items, QRandomGenerator &rnd)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C001");
    o.CompanyName = QStringLiteral("基准客户");
    o.Linkman = QStringLiteral("张三");
    o.Phone = QStringLiteral("0755-12345678");
    o.OrderDate = QDateTime::currentDateTime();
    o.SalesDate = o.OrderDate;
    o.Deliverdate = o.OrderDate;
    o.recvmoneydate = QDate::currentDate().addDays(7);
    o.SalesUserName = QStringLiteral("bench");
    o.TaxRate = 17;
    for (int i : items) {
        TModelSellOrderDetail d;
        d.PModel = modelOf(i);
        d.PProductor = QStringLiteral("TI");
        d.PProductDate = QStringLiteral("2024");
        d.PPackage = QStringLiteral("SOP8");
        d.StoreLocation = QStringLiteral("A1");
        d.CompanyCode = QStringLiteral("S01");
        d.Punit = QStringLiteral("PCS");
        d.PQuantity = rnd.bounded(1, 6);
        d.PCostPrice = 1;
        d.PPrice = 2.5;
        o.Stocks << d;
    }
    OrderTotals::recalculate(o);
    return o;
}


void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d orders of %d lines, %d stock items\n", qPrintable(name), g_orders, kLines, g_items);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    Stock stock;
    if (!fillStock(m, &stock)) {
        std::printf("  filling failed\n");
        return;
    }
    BllSellOrder sell;
    Bench::DirectSalesOrder direct(m, 2);
    QRandomGenerator rnd(17);
    QList<double> viaStore, viaDirect, noStock, movesOnly;
    QElapsedTimer t;
    int failed = 0;
    // Alternating, so that both see the tables grow alike.
    for (int n = 0; n < g_orders; ++n) {
        const QList<int> items = pickItems(rnd);
        TModelSellOrderEx o = orderOf(items, rnd);
        QStringList guids;
        for (int i : items)
            guids << stock.guids.at(i);
        t.start();
        if (!direct.save(o, guids, n))
            ++failed;
        viaDirect << double(t.nsecsElapsed()) / 1e6;
        t.start();
        if (!sell.SaveNewSellOrder(o).ok)
            ++failed;
        viaStore << double(t.nsecsElapsed()) / 1e6;
        if (g_parts) {
            TModelSellOrderEx bare = orderOf(items, rnd);
            t.start();
            if (!sell.SaveNewSellOrder(bare, {.moveStock = false}).ok)
                ++failed;
            noStock << double(t.nsecsElapsed()) / 1e6;
            const BllSimpleIC ic;
            t.start();
            m.DBOperate->StartBatch();
            for (const TModelSellOrderDetail &d : bare.Stocks) {
                TModelsimpleIC v = StockItemOf(d);
                v.PQuantity = -d.PQuantity;
                if (!ic.AddSimple(true, v))
                    ++failed;
            }
            if (!m.DBOperate->CommitBatch())
                ++failed;
            movesOnly << double(t.nsecsElapsed()) / 1e6;
        }
    }
    if (!noStock.isEmpty())
        std::printf("  without stock moves   median %7.2f ms\n  ten AddSimple alone   median %7.2f ms\n",
                    percentile(noStock, 0.5), percentile(movesOnly, 0.5));
    const double sm = percentile(viaStore, 0.5), sp = percentile(viaStore, 0.95);
    const double dm = percentile(viaDirect, 0.5), dp = percentile(viaDirect, 0.95);
    std::printf("  SaveNewSellOrder      median %7.2f ms   p95 %7.2f ms\n", sm, sp);
    std::printf("  direct statements     median %7.2f ms   p95 %7.2f ms\n", dm, dp);
    std::printf("  store / direct        median %7.2f x    p95 %7.2f x\n", dm > 0 ? sm / dm : 0.0, dp > 0 ? sp / dp : 0.0);
    if (failed)
        std::printf("  %d saves failed\n", failed);
    m.Disconnect();
    DataModule1 = nullptr;
    std::fflush(stdout);
}



} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    bool sqlite = true, pg = !qEnvironmentVariable("ZELKO_TEST_PG").trimmed().isEmpty();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--orders") && i + 1 < args.size())
            g_orders = qMax(10, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--items") && i + 1 < args.size())
            g_items = qMax(kLines, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--sqlite-only"))
            pg = false;
        else if (args.at(i) == QLatin1String("--pg-only"))
            sqlite = false;
        else if (args.at(i) == QLatin1String("--parts"))
            g_parts = true;
        else if (args.at(i) == QLatin1String("--set-tz") && !qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
    }
    std::printf("TZ %s\n", qEnvironmentVariableIsSet("TZ") ? qPrintable(qEnvironmentVariable("TZ")) : "not set");
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("bench");
    CurrentUserType = 0;

    if (sqlite) {
        QTemporaryDir tmp;
        ConnParams p;
        p.type = DbType::SQLite;
        p.file = QDir(tmp.path()).filePath(QStringLiteral("bench_orders.db"));
        runEngine(QStringLiteral("SQLite"), p);
    }
    if (pg) {
        const QString name = QStringLiteral("zelko_bench_orders");
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name))
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
    return 0;
}
