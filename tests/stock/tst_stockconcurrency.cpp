// Several workstations moving the same stock at once, as real processes on
// one database: this executable starts copies of itself as workers, each of
// which makes random sales and purchases of a few items (some of them not in
// stock yet) and reports the movements that the store confirmed. Afterwards
// every item's quantity is the sum of the confirmed movements, no identity
// has two rows, and the open shortage records of each item hold exactly the
// quantity that stock is missing.
#include "app/datamodule.h"
#include "app/globals.h"
#include "stock/blliclack.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

const char *const kWorkerFlag = "--stock-worker";
constexpr int kWorkers = 4;
constexpr int kMoves = 500;
constexpr double kInitial = 20;

struct Identity {
    const char *model;
    const char *location;
    bool seeded;        // in stock before the workers start
};
const Identity kItems[] = {{"CC-7805", "A1", true},  {"CC-7805", "B2", true}, {"cc-1117", "A1", true},
                           {"CC-NEW1", "A1", false}, {"CC-NEW2", "C3", false}, {"CC-NEW3", "A1", false}};
// Every kRound movements the workers also start on a new part number
// together, so that they race to create it.
constexpr int kRound = 20;

TModelsimpleIC itemOf(const QString &model, const QString &location, double quantity)
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("TO-220");
    v.PProductDate = QStringLiteral("2024");
    v.StoreLocation = location;
    v.CompanyCode = QStringLiteral("S01");
    v.PQuantity = quantity;
    v.PCostPrice = 1.1;
    v.PPrice = 1.9;
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    return v;
}

QString keyOf(const QString &model, const QString &location)
{
    return model.toUpper() + QLatin1Char('@') + location;
}

// Worker: connects to the database of its environment, waits for the common
// start, makes the movements and prints "MOVED key sum" per item and "FAILED n".
int runWorker()
{
    const int seed = TestWorker::value(QStringLiteral("SEED")).toInt();
    const qint64 startAt = TestWorker::value(QStringLiteral("START")).toLongLong();
    QTextStream out(stderr);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(out, dm, home))
        return 3;
    CurrentUserID = 100 + seed;
    CurrentUserName = QStringLiteral("worker%1").arg(seed);
    CurrentUserType = 0;

    // All workers begin at the same moment.
    const qint64 wait = startAt - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(quint64(wait));

    BllSimpleIC ic;
    QRandomGenerator rnd(quint32(seed) * 7919u + 1u);
    QHash<QString, double> moved;
    int failed = 0;
    for (int i = 0; i < kMoves; ++i) {
        QString model, location;
        if (i % kRound < 2) {
            model = QStringLiteral("CC-R%1").arg(i / kRound);
            location = QStringLiteral("A1");
        } else {
            const Identity &id = kItems[rnd.bounded(int(std::size(kItems)))];
            model = QLatin1String(id.model);
            location = QLatin1String(id.location);
        }
        // Mostly whole pieces, sometimes halves; as many sales as purchases,
        // so that items go below zero and come back again and again.
        double q = double(rnd.bounded(1, 9)) + (rnd.bounded(4) == 0 ? 0.5 : 0.0);
        if (rnd.bounded(2) == 0)
            q = -q;
        bool ok = false;
        switch (rnd.bounded(4)) {
        case 0: {   // by identity, as the purchase order window does
            const TModelsimpleIC v = itemOf(model, location, q);
            ok = ic.UpdateCount(v.PModel, v.PProductor, v.PPackage, v.PProductDate, v.StoreLocation, v.CompanyCode, q);
            break;
        }
        case 1: {   // look the row up first and move it by its key
            const TModelsimpleIC v = itemOf(model, location, q);
            const auto row = ic.IcExist(v.PModel, v.PProductor, v.PPackage, v.PProductDate, v.StoreLocation, v.CompanyCode);
            if (row) {
                ok = ic.UpdateCount(*row, q);
                break;
            }
            [[fallthrough]];
        }
        default: {  // as the order windows do
            TModelsimpleIC v = itemOf(model, location, q);
            ok = ic.AddSimple(true, v);
            break;
        }
        }
        if (ok)
            moved[keyOf(model, location)] += q;
        else
            ++failed;
    }
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        std::printf("MOVED %s %.4f\n", qPrintable(it.key()), it.value());
    std::printf("FAILED %d\n", failed);
    std::fflush(stdout);
    DataModule1->Disconnect();
    return 0;
}

} // namespace

class TestStockConcurrency : public QObject
{
    Q_OBJECT
    TBaseDbMrg *pool() { return DataModule1->DBOperate; }
    int count(const QString &sql)
    {
        TPoolQuery *q = pool()->OpenDataset(sql, QVariantList());
        const int n = q->isOpen() && q->recordCount() ? q->value(0).toInt() : -1;
        q->close();
        return n;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    void workersMoveTheSameStock_data() { TestDb::addBackendColumn(); }
    void workersMoveTheSameStock()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        CurrentUserID = 1;
        CurrentUserType = 1;
        BllSimpleIC ic;
        QHash<QString, double> expected;
        for (const Identity &id : kItems) {
            if (!id.seeded)
                continue;
            TModelsimpleIC v = itemOf(QLatin1String(id.model), QLatin1String(id.location), kInitial);
            QVERIFY(ic.AddSimple(true, v));
            expected[keyOf(v.PModel, v.StoreLocation)] = kInitial;
        }

        QList<QProcess *> workers;
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 3000;
        for (int w = 0; w < kWorkers; ++w) {
            QProcess *proc = TestWorker::start(this, QLatin1String(kWorkerFlag),
                                               {{QStringLiteral("SEED"), QString::number(w + 1)},
                                                {QStringLiteral("START"), QString::number(startAt)}});
            proc->setProcessChannelMode(QProcess::SeparateChannels);
            workers << proc;
        }
        int failed = 0;
        for (QProcess *proc : workers) {
            QVERIFY2(proc->waitForFinished(120000), "worker did not finish");
            const QString errors = QString::fromLocal8Bit(proc->readAllStandardError());
            QVERIFY2(proc->exitStatus() == QProcess::NormalExit && proc->exitCode() == 0, qPrintable(errors));
            for (const QString &line : QString::fromLocal8Bit(proc->readAllStandardOutput()).split(QLatin1Char('\n'))) {
                const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (f.size() == 3 && f.at(0) == QLatin1String("MOVED"))
                    expected[f.at(1)] += f.at(2).toDouble();
                else if (f.size() == 2 && f.at(0) == QLatin1String("FAILED"))
                    failed += f.at(1).toInt();
            }
            for (const QString &line : errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (!line.startsWith(QLatin1String("NOTICE")))
                    qInfo("worker: %s", qPrintable(line));
            delete proc;
        }
        QCOMPARE(failed, 0);

        int negativeItems = 0, openRecords = 0;
        QVERIFY(expected.size() > 20);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString key = it.key();
            TPoolQuery *q = pool()->OpenDataset(
                QStringLiteral("SELECT ICGUID, PQuantity FROM ic WHERE PModel = ? AND StoreLocation = ?"),
                {key.section(QLatin1Char('@'), 0, 0), key.section(QLatin1Char('@'), 1)});
            QVERIFY(q->isOpen());
            QVERIFY2(q->recordCount() == 1, qPrintable(QStringLiteral("%1: %2 rows").arg(key).arg(q->recordCount())));
            const QString guid = q->value(0).toString();
            const double quantity = q->value(1).toDouble();
            q->close();
            QVERIFY2(qAbs(quantity - expected.value(key)) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 in stock, %3 moved").arg(key).arg(quantity).arg(expected.value(key))));

            q = pool()->OpenDataset(
                QStringLiteral("SELECT COUNT(*), COALESCE(SUM(PQuantity), 0), COALESCE(MIN(PQuantity), 1) FROM IClack "
                               "WHERE ICGUID = ?"),
                {guid});
            const int records = q->value(0).toInt();
            const double missing = q->value(1).toDouble();
            const double smallest = q->value(2).toDouble();
            q->close();
            QVERIFY2(qAbs(missing - qMax(0.0, -quantity)) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 in stock, %3 in %4 shortage records")
                                    .arg(key).arg(quantity).arg(missing).arg(records)));
            QVERIFY(smallest > 0);
            negativeItems += quantity < 0 ? 1 : 0;
            openRecords += records;
        }
        // No other rows, and every record belongs to one of the items.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), int(expected.size()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack WHERE LackType <> 1 OR ICGUID NOT IN (SELECT ICGUID FROM ic)")), 0);
        qInfo("%s: %d of %d items below zero at the end, %d open shortage records", qPrintable(backend), negativeItems,
              int(expected.size()), openRecords);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestStockConcurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_stockconcurrency.moc"
