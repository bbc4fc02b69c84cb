// What is published to the trading websites: raised figures (rounding edges),
// the three line layouts, the columns a user may not see left out, and the
// virtual-stock settings in the database on every backend, also with a
// second workstation.
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/schema.h"
#include "testsupport.h"
#include "upload/bllset.h"
#include "upload/uploadtext.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

const char kWorkerFlag[] = "--settings-worker";

TModelsimpleIC row(const QString &model, double quantity, double price, double cost)
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024+");
    v.PQuantity = quantity;
    v.PPrice = price;
    v.PCostPrice = cost;
    v.Description = QStringLiteral("运放");
    v.StoreLocation = QStringLiteral("A1");
    v.CompanyCode = QStringLiteral("S01");
    v.PMemo = QStringLiteral("原装");
    return v;
}

TModelvirtualset setting(int qType, int qAdd, int cType, int cAdd, int pType, int pAdd)
{
    TModelvirtualset s;
    s.QuantityType = qType;
    s.QuantityAdd = qAdd;
    s.CostPricetype = cType;
    s.Costpriceadd = cAdd;
    s.ppricetype = pType;
    s.ppriceadd = pAdd;
    return s;
}

TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

int rows()
{
    TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM virtualset"));
    const int n = q->isOpen() && q->recordCount() ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

// A second workstation: reads the settings as a login does, saves its own.
int runWorker()
{
    QTextStream out(stderr);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(out, dm, home))
        return 3;
    if (!bllSet().ReadVirtualStocksetting())
        return 4;
    QTextStream(stdout) << "READ " << VirtualStockSetting.QuantityAdd << Qt::endl;
    VirtualStockSetting.ppriceadd = 77;
    return bllSet().SaveVirtualStockSetting() ? 0 : 5;
}

}

class TestUploadText : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // Quantities round to whole pieces with halves to the even neighbour,
    // prices to two decimals; amounts are added; text is the shortest form.
    void raising_data()
    {
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("add");
        QTest::addColumn<QString>("text");
        QTest::newRow("3 +50% -> 4 (4.5 to even)") << true << 3.0 << 0 << 50 << "4";
        QTest::newRow("5 +50% -> 8 (7.5 to even)") << true << 5.0 << 0 << 50 << "8";
        QTest::newRow("15 +10 -> 25") << true << 15.0 << 1 << 10 << "25";
        QTest::newRow("5 +30% -> 6 (6.5 to even)") << true << 5.0 << 0 << 30 << "6";
        QTest::newRow("7 +50% -> 10 (10.5 to even)") << true << 7.0 << 0 << 50 << "10";
        QTest::newRow("0 +30% -> 0") << true << 0.0 << 0 << 30 << "0";
        QTest::newRow("1.234 +30% -> 1.6") << false << 1.234 << 0 << 30 << "1.6";
        QTest::newRow("2.5 +0% -> 2.5") << false << 2.5 << 0 << 0 << "2.5";
        QTest::newRow("0.125 +0% -> 0.13 (away from zero)") << false << 0.125 << 0 << 0 << "0.13";
        QTest::newRow("1.005 +100% -> 2.01") << false << 1.005 << 0 << 100 << "2.01";
        QTest::newRow("0.1 +3 -> 3.1") << false << 0.1 << 1 << 3 << "3.1";
    }
    void raising()
    {
        QFETCH(bool, quantity);
        QFETCH(double, value);
        QFETCH(int, type);
        QFETCH(int, add);
        QFETCH(QString, text);
        const double raised = quantity ? UploadText::RaiseQuantity(value, type, add)
                                       : UploadText::RaisePrice(value, type, add);
        QCOMPARE(UploadText::NumberText(raised), text);
    }

    // The three layouts, field for field; the IC交易网 markers are literal text.
    void layouts()
    {
        const TModelsimpleICList list{row(QStringLiteral("LM358"), 3, 1.234, 1.0),
                                      row(QStringLiteral("NE555"), 15, 2.0, 0.5)};
        const TModelvirtualset s = setting(0, 50, 1, 1, 0, 30);
        const auto all = UploadText::Rights::all();

        QCOMPARE(UploadText::Build(UploadText::ICNet, list, s, all),
                 QStringLiteral("LM358#9TI#94#91.6#92024+#9SOP8#9运放#13#10"
                                "NE555#9TI#922#92.6#92024+#9SOP8#9运放#13#10"));
        const QString hqew = UploadText::Build(UploadText::Hqew, list, s, all);
        QCOMPARE(hqew, QStringLiteral("LM358\tTI\t2024+\tSOP8\t4\t1.6\t运放\tA1\tS01\t2\t原装\t\r\n"
                                      "NE555\tTI\t2024+\tSOP8\t22\t2.6\t运放\tA1\tS01\t1.5\t原装\t\r\n"));
        QVERIFY(hqew.endsWith(QLatin1String("\t\r\n")));
        QCOMPARE(UploadText::Build(UploadText::WeiKu, list, s, all),
                 QStringLiteral("LM358\tTI\tSOP8\t2024+\t4\t原装\t\r\n"
                                "NE555\tTI\tSOP8\t2024+\t22\t原装\t\r\n"));
        QCOMPARE(UploadText::Build(UploadText::Hqew, {}, s, all), QString());

        // A tab or line break inside a text cannot shift the columns.
        TModelsimpleIC odd = row(QStringLiteral("AD\t620"), 1, 1, 1);
        odd.PMemo = QStringLiteral("line1\r\nline2");
        QCOMPARE(UploadText::Line(UploadText::WeiKu, odd, {}, all),
                 QStringLiteral("AD 620\tTI\tSOP8\t2024+\t1\tline1  line2\t\r\n"));

        // The IC交易网 window reads the text back line by line, field by field.
        const QList<QStringList> split = UploadText::SplitICNet(UploadText::Build(UploadText::ICNet, list, s, all));
        QCOMPARE(split.size(), 2);
        QCOMPARE(split.at(1), (QStringList{QStringLiteral("NE555"), QStringLiteral("TI"), QStringLiteral("22"),
                                           QStringLiteral("2.6"), QStringLiteral("2024+"), QStringLiteral("SOP8"),
                                           QStringLiteral("运放")}));
    }

    // Without "1001" no cost price, without "2002" no supplier code, without
    // "1002" no list price, without "1007" no description: the field stays
    // empty (never "0", never a raised 0).
    void privileges_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("hqew");
        QTest::addColumn<QString>("icnet");
        QTest::newRow("administrator") << 1 << QStringList()
                                       << "LM358\tTI\t2024+\tSOP8\t4\t1.6\t运放\tA1\tS01\t2\t原装\t\r\n"
                                       << "LM358#9TI#94#91.6#92024+#9SOP8#9运放#13#10";
        QTest::newRow("nothing") << 0 << QStringList()
                                 << "LM358\tTI\t2024+\tSOP8\t4\t\t\tA1\t\t\t原装\t\r\n"
                                 << "LM358#9TI#94#9#92024+#9SOP8#9#13#10";
        QTest::newRow("list price and description") << 0 << QStringList{"1002", "1007"}
                                                    << "LM358\tTI\t2024+\tSOP8\t4\t1.6\t运放\tA1\t\t\t原装\t\r\n"
                                                    << "LM358#9TI#94#91.6#92024+#9SOP8#9运放#13#10";
        QTest::newRow("cost price and supplier") << 0 << QStringList{"1001", "2002"}
                                                 << "LM358\tTI\t2024+\tSOP8\t4\t\t\tA1\tS01\t2\t原装\t\r\n"
                                                 << "LM358#9TI#94#9#92024+#9SOP8#9#13#10";
    }
    void privileges()
    {
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(QString, hqew);
        QFETCH(QString, icnet);
        TestUser::Scope user(5, QStringLiteral("业务员"), userType, rights);
        const TModelsimpleICList list{row(QStringLiteral("LM358"), 3, 1.234, 1.0)};
        const TModelvirtualset s = setting(0, 50, 1, 1, 0, 30);
        QCOMPARE(UploadText::Build(UploadText::Hqew, list, s, UploadText::Rights::current()), hqew);
        QCOMPARE(UploadText::Build(UploadText::ICNet, list, s, UploadText::Rights::current()), icnet);
    }

    // The settings: one row from the start, read and written, never a second
    // row -- neither from reading (also when the row is gone) nor from a
    // second workstation; a lost row comes back once on saving.
    void settings_data() { TestDb::addBackendColumn(); }
    void settings()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        QCOMPARE(rows(), 1);

        VirtualStockSetting = setting(9, 9, 9, 9, 9, 9);
        QVERIFY(bllSet().ReadVirtualStocksetting());
        QCOMPARE(VirtualStockSetting.QuantityAdd, 0);
        QCOMPARE(VirtualStockSetting.ppricetype, 0);

        VirtualStockSetting = setting(1, 10, 0, 5, 0, 30);
        QVERIFY(bllSet().SaveVirtualStockSetting());
        VirtualStockSetting = {};
        QVERIFY(bllSet().ReadVirtualStocksetting());
        QCOMPARE(VirtualStockSetting.QuantityType, 1);
        QCOMPARE(VirtualStockSetting.QuantityAdd, 10);
        QCOMPARE(VirtualStockSetting.Costpriceadd, 5);
        QCOMPARE(VirtualStockSetting.ppriceadd, 30);
        QCOMPARE(rows(), 1);

        // A second workstation reads what this one saved and saves its own.
        QProcess *proc = TestWorker::start(this, QLatin1String(kWorkerFlag));
        QVERIFY2(proc->waitForFinished(60000), "worker did not finish");
        const QString errors = QString::fromLocal8Bit(proc->readAllStandardError());
        QVERIFY2(proc->exitStatus() == QProcess::NormalExit && proc->exitCode() == 0, qPrintable(errors));
        QVERIFY(QString::fromLocal8Bit(proc->readAllStandardOutput()).contains(QLatin1String("READ 10")));
        delete proc;
        QCOMPARE(rows(), 1);
        QVERIFY(bllSet().ReadVirtualStocksetting());
        QCOMPARE(VirtualStockSetting.ppriceadd, 77);

        // Reading a database without the row changes nothing and makes nothing.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("DELETE FROM virtualset"), QVariantList()) >= 0);
        VirtualStockSetting = setting(0, 50, 0, 0, 0, 0);
        QVERIFY(!bllSet().ReadVirtualStocksetting());
        QCOMPARE(VirtualStockSetting.QuantityAdd, 50);
        QCOMPARE(rows(), 0);
        // Saving puts the one row back; saving again keeps it one.
        QVERIFY(bllSet().SaveVirtualStockSetting());
        QVERIFY(bllSet().SaveVirtualStockSetting());
        QCOMPARE(rows(), 1);
        VirtualStockSetting = {};
        QVERIFY(bllSet().ReadVirtualStocksetting());
        QCOMPARE(VirtualStockSetting.QuantityAdd, 50);
        VirtualStockSetting = {};
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestUploadText tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_uploadtext.moc"
