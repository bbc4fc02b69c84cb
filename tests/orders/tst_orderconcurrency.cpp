// Several workstations saving orders at once, as real processes on one
// database: this executable starts copies of itself as workers, each of which
// saves sales and purchase orders of random lines on the same few stock items
// (and now and then changes or deletes one of its own orders) and reports
// what the store confirmed. Afterwards no order number is used twice, every
// confirmed order is stored with its lines and nothing else is, each item's
// quantity is its purchases minus its sales over the stored orders, its open
// shortage records hold exactly the quantity stock is missing, and the log
// has one entry per confirmed unit.
#include "app/datamodule.h"
#include "app/globals.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

const char *const kWorkerFlag = "--order-worker";
constexpr int kWorkers = 4;
constexpr int kSales = 250;
constexpr int kPurchases = 250;

struct Item {
    const char *model;
    const char *location;
};
// A few items everybody buys and sells; "BU406" is sold as its replacement "BU406_1".
const Item kItems[] = {{"LM358", "A1"}, {"LM358", "B2"}, {"NE555", "A1"}, {"BU406_1", "A1"}, {"TL431", "C3"}};

void fillIdentity(TModelSellOrderDetail &d, const Item &it)
{
    if (QLatin1String(it.model) == QLatin1String("BU406_1")) {
        d.PModel = QStringLiteral("BU406");
        d.PModelReplace = QStringLiteral("BU406_1");
    } else {
        d.PModel = QLatin1String(it.model);
    }
    d.PProductor = QStringLiteral("TI");
    d.PPackage = QStringLiteral("SOP8");
    d.PProductDate = QStringLiteral("2024");
    d.StoreLocation = QLatin1String(it.location);
    d.CompanyCode = QStringLiteral("S01");
}

double randomQuantity(QRandomGenerator &rnd)
{
    return double(rnd.bounded(1, 9)) + (rnd.bounded(4) == 0 ? 0.5 : 0.0);
}

TModelSellOrderEx randomSale(QRandomGenerator &rnd)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C%1").arg(rnd.bounded(10));
    o.CompanyName = QStringLiteral("客户");
    o.OrderDate = QDateTime::currentDateTime();
    const int lines = rnd.bounded(1, 5);
    for (int i = 0; i < lines; ++i) {
        TModelSellOrderDetail d;
        fillIdentity(d, kItems[rnd.bounded(int(std::size(kItems)))]);
        d.PQuantity = randomQuantity(rnd);
        d.PPrice = 2.5;
        o.Stocks << d;
    }
    OrderTotals::recalculate(o);
    return o;
}

TModelInstockEx randomPurchase(QRandomGenerator &rnd)
{
    TModelInstockEx o;
    o.CompanyCode = QStringLiteral("S01");
    o.CompanyName = QStringLiteral("供应商");
    o.InStockDate = QDateTime::currentDateTime();
    const int lines = rnd.bounded(1, 5);
    for (int i = 0; i < lines; ++i) {
        const Item &it = kItems[rnd.bounded(int(std::size(kItems)))];
        TModelInstockOrderDetail d;
        d.PModel = QLatin1String(it.model);
        d.PProductor = QStringLiteral("TI");
        d.PPackage = QStringLiteral("SOP8");
        d.PProductDate = QStringLiteral("2024");
        d.StoreLocation = QLatin1String(it.location);
        d.PQuantity = randomQuantity(rnd);
        d.PCostPrice = 1.2;
        o.Stocks << d;
    }
    OrderTotals::recalculate(o);
    return o;
}

QString identity(const QString &model, const QString &location)
{
    return model.toUpper() + QLatin1Char('@') + location.toUpper();
}

// Worker: waits for the common start, then saves its orders in random order
// and prints one line per confirmed unit: "NEW S|P code guid",
// "CHANGED S|P code guid", "DELETED S|P code guid", and "FAILED n".
int runWorker()
{
    const int seed = TestWorker::value(QStringLiteral("SEED")).toInt();
    const qint64 startAt = TestWorker::value(QStringLiteral("START")).toLongLong();
    QTextStream err(stderr);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(err, dm, home))
        return 3;
    CurrentUserID = 100 + seed;
    CurrentUserName = QStringLiteral("worker%1").arg(seed);
    CurrentUserType = 0;

    const qint64 wait = startAt - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(quint64(wait));

    BllSellOrder sell;
    BllInStockOrder buy;
    QRandomGenerator rnd(quint32(seed) * 104729u + 3u);
    QList<bool> kinds;  // true: sale
    for (int i = 0; i < kSales; ++i)
        kinds << true;
    for (int i = 0; i < kPurchases; ++i)
        kinds << false;
    for (qsizetype i = kinds.size() - 1; i > 0; --i)
        kinds.swapItemsAt(i, rnd.bounded(int(i + 1)));

    QStringList mySales, myPurchases;    // GUIDs
    int failed = 0;
    auto report = [](const char *what, char kind, const QString &code, const QString &guid) {
        std::printf("%s %c %s %s\n", what, kind, qPrintable(code), qPrintable(guid));
    };
    for (bool sale : kinds) {
        if (sale) {
            TModelSellOrderEx o = randomSale(rnd);
            const TOrderResult r = sell.SaveNewSellOrder(o);
            if (r.ok) {
                report("NEW", 'S', r.orderCode, o.SalesOrderGUID);
                mySales << o.SalesOrderGUID;
            } else {
                ++failed;
            }
        } else {
            TModelInstockEx o = randomPurchase(rnd);
            const TOrderResult r = buy.SaveNewInStockOrder(o);
            if (r.ok) {
                report("NEW", 'P', r.orderCode, o.InStockGUID);
                myPurchases << o.InStockGUID;
            } else {
                ++failed;
            }
        }
        // Now and then one of the worker's own orders is changed or deleted,
        // while the others keep saving.
        const int dice = rnd.bounded(20);
        if (dice < 2 && !mySales.isEmpty()) {
            const QString guid = mySales.at(rnd.bounded(int(mySales.size())));
            const TModelSellOrderEx loaded = sell.GetOrder(guid);
            TModelSellOrderEx changed = loaded;
            changed.Stocks[0].PQuantity = randomQuantity(rnd);
            if (rnd.bounded(2))
                changed.Stocks << randomSale(rnd).Stocks.first();
            else if (changed.Stocks.size() > 1)
                changed.Stocks.removeLast();
            OrderTotals::recalculate(changed);
            const TOrderResult r = sell.SaveChangedSellOrder(loaded, changed);
            r.ok ? report("CHANGED", 'S', r.orderCode, guid) : void(++failed);
        } else if (dice == 2 && !myPurchases.isEmpty()) {
            const QString guid = myPurchases.at(rnd.bounded(int(myPurchases.size())));
            const TModelInstockEx loaded = buy.GetOrder(guid);
            TModelInstockEx changed = loaded;
            changed.Stocks.last().PQuantity = randomQuantity(rnd);
            changed.Stocks.prepend(randomPurchase(rnd).Stocks.first());
            const TOrderResult r = buy.SaveChangedInStockOrder(loaded, changed);
            r.ok ? report("CHANGED", 'P', r.orderCode, guid) : void(++failed);
        } else if (dice == 3 && !mySales.isEmpty()) {
            const QString guid = mySales.takeAt(rnd.bounded(int(mySales.size())));
            const TOrderResult r = sell.DeleteSellOrder(guid);
            r.ok ? report("DELETED", 'S', r.orderCode, guid) : void(++failed);
        } else if (dice == 4 && !myPurchases.isEmpty()) {
            const QString guid = myPurchases.takeAt(rnd.bounded(int(myPurchases.size())));
            const TOrderResult r = buy.DeleteInStockOrder(guid);
            r.ok ? report("DELETED", 'P', r.orderCode, guid) : void(++failed);
        }
    }
    std::printf("FAILED %d\n", failed);
    std::fflush(stdout);
    DataModule1->Disconnect();
    return 0;
}

} // namespace

class TestOrderConcurrency : public QObject
{
    Q_OBJECT
    TBaseDbMrg *pool() { return DataModule1->DBOperate; }
    int count(const QString &sql, const QVariantList &params = {})
    {
        TPoolQuery *q = pool()->OpenDataset(sql, params);
        const int n = q->isOpen() && q->recordCount() ? q->value(0).toInt() : -1;
        q->close();
        return n;
    }
    // GUID -> number of the stored orders.
    QHash<QString, QString> stored(const QString &table, const QString &key)
    {
        QHash<QString, QString> out;
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT %1, OrderCode FROM %2").arg(key, table), QVariantList());
        for (int i = 0; i < q->recordCount(); ++i)
            out.insert(q->value(i, 0).toString(), q->value(i, 1).toString());
        q->close();
        return out;
    }
    // Quantity per identity over the stored lines of one kind of order.
    QHash<QString, double> linesByItem(const QString &sql)
    {
        QHash<QString, double> out;
        TPoolQuery *q = pool()->OpenDataset(sql, QVariantList());
        for (int i = 0; i < q->recordCount(); ++i)
            out[identity(q->value(i, 0).toString(), q->value(i, 1).toString())] += q->value(i, 2).toDouble();
        q->close();
        return out;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    void workersSaveOrders_data() { TestDb::addBackendColumn(); }
    void workersSaveOrders()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        CurrentUserID = 1;
        CurrentUserType = 1;

        QList<QProcess *> workers;
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 3000;
        for (int w = 0; w < kWorkers; ++w) {
            QProcess *proc = TestWorker::start(this, QLatin1String(kWorkerFlag),
                                               {{QStringLiteral("SEED"), QString::number(w + 1)},
                                                {QStringLiteral("START"), QString::number(startAt)}});
            proc->setProcessChannelMode(QProcess::SeparateChannels);
            workers << proc;
        }
        QElapsedTimer timer;
        timer.start();
        int failed = 0;
        QHash<QString, int> units;                  // "NEW S" -> count
        QHash<QString, QString> sales, purchases;   // stored orders expected: GUID -> code
        QStringList given;                          // every number given, in no particular order
        for (QProcess *proc : workers) {
            QVERIFY2(proc->waitForFinished(300000), "worker did not finish");
            const QString errors = QString::fromLocal8Bit(proc->readAllStandardError());
            QVERIFY2(proc->exitStatus() == QProcess::NormalExit && proc->exitCode() == 0, qPrintable(errors));
            for (const QString &line : QString::fromLocal8Bit(proc->readAllStandardOutput()).split(QLatin1Char('\n'))) {
                const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (f.size() == 2 && f.at(0) == QLatin1String("FAILED")) {
                    failed += f.at(1).toInt();
                    continue;
                }
                if (f.size() != 4)
                    continue;
                units[f.at(0) + QLatin1Char(' ') + f.at(1)] += 1;
                QHash<QString, QString> &orders = f.at(1) == QLatin1String("S") ? sales : purchases;
                if (f.at(0) == QLatin1String("NEW")) {
                    given << f.at(1) + f.at(2);
                    orders.insert(f.at(3), f.at(2));
                } else if (f.at(0) == QLatin1String("DELETED")) {
                    orders.remove(f.at(3));
                }
            }
            for (const QString &line : errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("NOTICE")))
                    qInfo("worker: %s", qPrintable(line));
            delete proc;
        }
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(failed, 0);
        QCOMPARE(units.value(QStringLiteral("NEW S")), kWorkers * kSales);
        QCOMPARE(units.value(QStringLiteral("NEW P")), kWorkers * kPurchases);

        // Exactly the confirmed orders are stored, each under the number it
        // was given, and no two of them share a number. (The number of a
        // deleted order that nothing refers to may be given again.)
        QCOMPARE(stored(QStringLiteral("SalesOrder"), QStringLiteral("SalesOrderGUID")), sales);
        QCOMPARE(stored(QStringLiteral("InStockOrder"), QStringLiteral("InStockGUID")), purchases);
        const QList<QString> saleCodes = sales.values(), purchaseCodes = purchases.values();
        QCOMPARE(QSet<QString>(saleCodes.cbegin(), saleCodes.cend()).size(), int(sales.size()));
        QCOMPARE(QSet<QString>(purchaseCodes.cbegin(), purchaseCodes.cend()).size(), int(purchases.size()));
        const int reused = int(given.size()) - int(QSet<QString>(given.cbegin(), given.cend()).size());

        // No order without lines, no line without its order.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder o WHERE NOT EXISTS "
                                      "(SELECT 1 FROM SalesOrderDetail d WHERE d.SalesOrderGUID = o.SalesOrderGUID)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail d WHERE NOT EXISTS "
                                      "(SELECT 1 FROM SalesOrder o WHERE d.SalesOrderGUID = o.SalesOrderGUID)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InStockOrder o WHERE NOT EXISTS "
                                      "(SELECT 1 FROM InStockOrderDetail d WHERE d.InStockGUID = o.InStockGUID)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InStockOrderDetail d WHERE NOT EXISTS "
                                      "(SELECT 1 FROM InStockOrder o WHERE d.InStockGUID = o.InStockGUID)")), 0);

        // Each item holds its purchases minus its sales, and its open
        // shortage records the quantity it is missing.
        const QHash<QString, double> bought = linesByItem(
            QStringLiteral("SELECT PModel, StoreLocation, PQuantity FROM InStockOrderDetail"));
        const QHash<QString, double> sold = linesByItem(QStringLiteral(
            "SELECT CASE WHEN PModelReplace <> '' THEN PModelReplace ELSE PModel END, StoreLocation, PQuantity "
            "FROM SalesOrderDetail"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), int(std::size(kItems)));
        for (const Item &it : kItems) {
            const QString key = identity(QLatin1String(it.model), QLatin1String(it.location));
            TPoolQuery *q = pool()->OpenDataset(
                QStringLiteral("SELECT ICGUID, PQuantity FROM ic WHERE PModel = ? AND StoreLocation = ?"),
                {QLatin1String(it.model), QLatin1String(it.location)});
            QCOMPARE(q->recordCount(), 1);
            const QString guid = q->value(0).toString();
            const double quantity = q->value(1).toDouble();
            q->close();
            const double expected = bought.value(key) - sold.value(key);
            QVERIFY2(qAbs(quantity - expected) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 in stock, %3 bought - sold").arg(key).arg(quantity).arg(expected)));
            q = pool()->OpenDataset(QStringLiteral("SELECT COALESCE(SUM(PQuantity), 0) FROM IClack WHERE ICGUID = ?"),
                                    {guid});
            const double missing = q->value(0).toDouble();
            q->close();
            QVERIFY2(qAbs(missing - qMax(0.0, -quantity)) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 in stock, %3 in shortage records").arg(key).arg(quantity).arg(missing)));
        }

        // One log entry per confirmed unit.
        const auto logged = [&](const char *title) {
            return count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName LIKE ?"),
                         {QString::fromUtf8(title) + QLatin1Char('%')});
        };
        QCOMPARE(logged("新增销售单完成"), units.value(QStringLiteral("NEW S")));
        QCOMPARE(logged("新增入库单完成"), units.value(QStringLiteral("NEW P")));
        QCOMPARE(logged("修改销售单完成"), units.value(QStringLiteral("CHANGED S")));
        QCOMPARE(logged("修改入库单完成"), units.value(QStringLiteral("CHANGED P")));
        QCOMPARE(logged("删除销售单完成"), units.value(QStringLiteral("DELETED S")));
        QCOMPARE(logged("删除入库单完成"), units.value(QStringLiteral("DELETED P")));
        qInfo("%s: %d workers saved %d orders (%d changes, %d deletions, %d numbers of deleted orders given again) "
              "in %.1f s",
              qPrintable(backend), kWorkers, int(given.size()),
              units.value(QStringLiteral("CHANGED S")) + units.value(QStringLiteral("CHANGED P")),
              units.value(QStringLiteral("DELETED S")) + units.value(QStringLiteral("DELETED P")), reused,
              elapsed / 1000.0);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestOrderConcurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_orderconcurrency.moc"
