// Two workstations register goods flows over the same two parts at the same
// time, as real processes on one database, their rows in opposite order: the
// worker moves its first part and waits while this process starts its flow
// (first part: the worker's second). Both flows must go through, one after
// the other, without a deadlock error and with every quantity moved once.
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "finance/bllstockld.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

const char *const kWorkerFlag = "--flow-worker";
const QString kFirst = QStringLiteral("LD-A");
const QString kSecond = QStringLiteral("LD-B");

TModelStockLD flowRow(const QString &model, double quantity)
{
    TModelStockLD f;
    f.Pmodel = model;
    f.PProductor = QStringLiteral("TI");
    f.PPackage = QStringLiteral("SOP8");
    f.PProductDate = QStringLiteral("2024");
    f.CompanyCode = QStringLiteral("S01");
    f.PQuantity = quantity;
    f.Pprice = 1;
    f.StoreLocation = QStringLiteral("X");
    f.TargetLocation = QStringLiteral("Y");
    return f;
}

// Worker: a flow of kFirst, then kSecond; after kFirst moved it signals
// (creates the file SIGNAL) and holds on for a while before kSecond.
// Prints "OK" or "FAILED" (and every message box as "BOX:...").
int runWorker()
{
    QTextStream out(stdout);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(out, dm, home))
        return 3;
    CurrentUserID = 2;
    CurrentUserName = QStringLiteral("worker");
    CurrentUserType = 1;
    const QString signal = TestWorker::value(QStringLiteral("SIGNAL"));
    TModelStockLDList rows{flowRow(kFirst, 1), flowRow(kSecond, 1)};
    const bool ok = BllStockLD().AddFlows(rows, [&](int row) {
        if (row == 0) {
            QFile f(signal);
            f.open(QIODevice::WriteOnly);
            f.close();
            QThread::msleep(2500);
        }
        return false;
    });
    out << (ok ? "OK" : "FAILED") << Qt::endl;
    return 0;
}

double quantityAt(const QString &model, const QString &location)
{
    TPoolQuery *q = DataModule1->DBOperate->OpenDataset(
        QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ? AND StoreLocation = ?"), {model, location});
    const double v = q->recordCount() ? Store::readAmount(q->value(0, 0)) : 0;
    q->close();
    return v;
}

} // namespace

class TestFlowLocks : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { TestDb::close(); }

    void oppositeOrders_data() { TestDb::addBackendColumn(); }
    void oppositeOrders()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        TestUser::login(1, QStringLiteral("老板"), 1);
        for (const QString &model : {kFirst, kSecond}) {
            TModelsimpleIC v;
            v.PModel = model;
            v.PProductor = QStringLiteral("TI");
            v.PPackage = QStringLiteral("SOP8");
            v.PProductDate = QStringLiteral("2024");
            v.CompanyCode = QStringLiteral("S01");
            v.StoreLocation = QStringLiteral("X");
            v.PQuantity = 100;
            QVERIFY(BllSimpleIC().AddSimple(true, v));
        }

        QTemporaryDir dir;
        const QString signal = dir.filePath(QStringLiteral("moved"));
        QProcess *worker = TestWorker::start(this, QLatin1String(kWorkerFlag), {{QStringLiteral("SIGNAL"), signal}});
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(signal) && waited.elapsed() < 60000 && worker->state() != QProcess::NotRunning)
            QThread::msleep(20);
        QVERIFY2(QFile::exists(signal), "the worker did not start its flow");

        MsgRecorder boxes;
        TModelStockLDList rows{flowRow(kSecond, 2), flowRow(kFirst, 2)};
        const bool ok = BllStockLD().AddFlows(rows);

        QVERIFY(worker->waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(worker->readAllStandardOutput()).trimmed();
        delete worker;
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
        QVERIFY(ok);
        QCOMPARE(said, QStringLiteral("OK"));
        for (const QString &model : {kFirst, kSecond}) {
            QCOMPARE(quantityAt(model, QStringLiteral("X")), 97.0);
            QCOMPARE(quantityAt(model, QStringLiteral("Y")), 3.0);
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestFlowLocks tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_flowlocks.moc"
