// The stock store on every backend the tests can reach: merging by identity,
// shortage records opened and settled with the movement, rewrites under data
// privileges, searches with typed criteria, clean-up, search history, and
// failures that leave nothing half done.
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/utils.h"
#include "stock/blliclack.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QTest>

namespace {

TModelsimpleIC item(const QString &model, double quantity, const QString &location = QStringLiteral("A1"),
                    const QString &brand = QStringLiteral("TI"), const QString &code = QStringLiteral("S01"))
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = brand;
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.StoreLocation = location;
    v.CompanyCode = code;
    v.PQuantity = quantity;
    v.PCostPrice = 1.5;
    v.PPrice = 2.5;
    v.PMemo = QStringLiteral("备注");
    v.Packaging = QStringLiteral("卷带");
    v.AddUserID = CurrentUserID;
    v.UpdateUserID = CurrentUserID;
    return v;
}

} // namespace

class TestBllSimpleIC : public QObject
{
    Q_OBJECT
    BllSimpleIC ic;
    BllICLack lack;

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    // Fixture and backend of the database that consecutive data rows share.
    QString m_shared;
    TModelsimpleICList m_seeded;

    // Opens a fresh database, unless the previous row of the same fixture
    // left one on this backend; *seed tells whether it still has to be filled.
    bool openShared(const QString &fixture, bool *seed)
    {
        QFETCH(QString, backend);
        const QString key = fixture + QLatin1Char('/') + backend;
        *seed = m_shared != key;
        if (!*seed)
            return true;
        if (!open())
            return false;
        m_shared = key;
        return true;
    }

    bool open()
    {
        m_shared.clear();
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        CurrentUserID = 7;
        CurrentUserName = QStringLiteral("测试员");
        CurrentUserType = 1;
        DataRightList.clear();
        return ok;
    }

    int count(const QString &sql, const QVariantList &params = {})
    {
        TPoolQuery *q = pool()->OpenDataset(sql, params);
        const int n = q->isOpen() && q->recordCount() ? q->value(0).toInt() : -1;
        q->close();
        return n;
    }
    int rowsOf(const QString &model)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PModel = ?"), {model});
    }
    double quantityOf(const QString &guid)
    {
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT PQuantity FROM ic WHERE ICGUID = ?"), {guid});
        const double v = q->recordCount() ? q->value(0).toDouble() : qQNaN();
        q->close();
        return v;
    }
    // Quantities of the item's shortage records, oldest first.
    QList<double> shortages(const QString &icguid)
    {
        QList<double> out;
        TPoolQuery *q = pool()->OpenDataset(
            QStringLiteral("SELECT PQuantity FROM IClack WHERE ICGUID = ? ORDER BY LackID"), {icguid});
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->value(i, 0).toDouble();
        q->close();
        return out;
    }
    QStringList models(const TStockCriteria &c)
    {
        QStringList out;
        for (const TModelsimpleIC &r : ic.GetList(c))
            out << r.PModel;
        return out;
    }
    QStringList guidsOf(const QString &model)
    {
        QStringList out;
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT ICGUID FROM ic WHERE PModel = ? ORDER BY ICID"),
                                            {model});
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->value(i, 0).toString();
        q->close();
        return out;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // A purchase of an existing identity raises its quantity; another
    // location is another item. Case and trailing blanks do not make a new identity.
    void mergeByIdentity_data() { TestDb::addBackendColumn(); }
    void mergeByIdentity()
    {
        if (!open())
            return;
        TModelsimpleIC a = item(QStringLiteral("LM358"), 10);
        QVERIFY(ic.AddSimple(true, a));
        QVERIFY(a.ICID > 0);
        TModelsimpleIC b = item(QStringLiteral("LM358"), 10);
        QVERIFY(ic.AddSimple(true, b));
        QCOMPARE(b.ICGUID, a.ICGUID);
        QCOMPARE(b.ICID, a.ICID);
        QCOMPARE(rowsOf(QStringLiteral("LM358")), 1);
        QCOMPARE(quantityOf(a.ICGUID), 20.0);

        TModelsimpleIC c = item(QStringLiteral("lm358 "), 5, QStringLiteral("A1"), QStringLiteral("ti"));
        QVERIFY(ic.AddSimple(true, c));
        QCOMPARE(c.ICGUID, a.ICGUID);
        QCOMPARE(quantityOf(a.ICGUID), 25.0);

        TModelsimpleIC d = item(QStringLiteral("LM358"), 10, QStringLiteral("B2"));
        QVERIFY(ic.AddSimple(true, d));
        QVERIFY(d.ICGUID != a.ICGUID);
        QCOMPARE(rowsOf(QStringLiteral("LM358")), 2);
        QCOMPARE(quantityOf(d.ICGUID), 10.0);

        // Without the check every add is a new row.
        TModelsimpleIC e = item(QStringLiteral("LM358"), 1);
        QVERIFY(ic.AddSimple(false, e));
        QCOMPARE(rowsOf(QStringLiteral("LM358")), 3);

        // Blank text is stored as '', never NULL, and trimmed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE ReplaceModel IS NULL OR Marking IS NULL")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PModel = ?"), {QStringLiteral("lm358 ")}), 0);
    }

    // A blank key value matches any value of its column; of several matching
    // rows the one with the lowest ICID takes the quantity.
    void blankKeyMatchesAny_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("blank");   // 1 location, 2 brand, 3 supplier code
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral(" location"))) << b << 1;
            QTest::newRow(qPrintable(b + QStringLiteral(" brand"))) << b << 2;
            QTest::newRow(qPrintable(b + QStringLiteral(" code"))) << b << 3;
        }
    }
    void blankKeyMatchesAny()
    {
        QFETCH(int, blank);
        if (!open())
            return;
        TModelsimpleIC first = item(QStringLiteral("NE555"), 3, QStringLiteral("Z9"), QStringLiteral("ST"),
                                    QStringLiteral("S09"));
        TModelsimpleIC second = item(QStringLiteral("NE555"), 4, QStringLiteral("A1"), QStringLiteral("NXP"),
                                     QStringLiteral("S01"));
        QVERIFY(ic.AddSimple(true, first));
        QVERIFY(ic.AddSimple(true, second));
        TModelsimpleIC v = first;
        v.ICGUID.clear();
        v.PQuantity = 10;
        (blank == 1 ? v.StoreLocation : blank == 2 ? v.PProductor : v.CompanyCode) = QStringLiteral("  ");
        QVERIFY(ic.AddSimple(true, v));
        QCOMPARE(v.ICGUID, first.ICGUID);
        QCOMPARE(quantityOf(first.ICGUID), 13.0);
        QCOMPARE(quantityOf(second.ICGUID), 4.0);
        QCOMPARE(rowsOf(QStringLiteral("NE555")), 2);

        const auto found = ic.IcExist(QStringLiteral("NE555"), QString(), QString(), QString(), QString(), QString());
        QVERIFY(found);
        QCOMPARE(found->ICGUID, first.ICGUID);
        QVERIFY(!ic.IcExist(QStringLiteral("NE556"), QString(), QString(), QString(), QString(), QString()));
    }

    // Sales below zero open a record of the quantity that stock did not
    // cover; arriving stock settles the oldest records first.
    void shortages_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<double>("initial");          // NaN: the item does not exist yet
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<double>("final");
        QTest::addColumn<QList<double>>("records");
        for (const QString &b : TestDb::backends()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name))); };
            *row("5 - 8") << b << 5.0 << QList<double>{-8} << -3.0 << QList<double>{3};
            *row("5 - 8 + 4") << b << 5.0 << QList<double>{-8, 4} << 1.0 << QList<double>{};
            *row("new item sold") << b << qQNaN() << QList<double>{-5} << -5.0 << QList<double>{5};
            *row("new item sold, then bought") << b << qQNaN() << QList<double>{-5, 2} << -3.0 << QList<double>{3};
            *row("within stock") << b << 5.0 << QList<double>{-3, -2} << 0.0 << QList<double>{};
            *row("oldest first") << b << 5.0 << QList<double>{-8, -2, 4} << -1.0 << QList<double>{1};
            *row("purchase covers all") << b << 5.0 << QList<double>{-8, -2, 10} << 5.0 << QList<double>{};
            *row("fractions") << b << 0.5 << QList<double>{-0.75, 0.1} << -0.15 << QList<double>{0.15};
        }
    }
    void shortages()
    {
        QFETCH(double, initial);
        QFETCH(QList<double>, moves);
        QFETCH(double, final);
        QFETCH(QList<double>, records);
        if (!open())
            return;
        QString guid;
        if (!qIsNaN(initial)) {
            TModelsimpleIC v = item(QStringLiteral("AD620"), initial);
            QVERIFY(ic.AddSimple(true, v));
            guid = v.ICGUID;
        }
        for (double m : moves) {
            TModelsimpleIC v = item(QStringLiteral("AD620"), m);
            QVERIFY(ic.AddSimple(true, v));
            guid = v.ICGUID;
        }
        QCOMPARE(rowsOf(QStringLiteral("AD620")), 1);
        QCOMPARE(quantityOf(guid), final);
        QCOMPARE(shortages(guid), records);

        // The record names the item and the sale.
        if (!records.isEmpty()) {
            const auto rec = lack.GetByICGUID(guid);
            QVERIFY(rec);
            QCOMPARE(rec->LackType, 1);
            QCOMPARE(rec->PModel, QStringLiteral("AD620"));
            QCOMPARE(rec->Remark, QStringLiteral("备注"));
            QCOMPARE(rec->AddUserid, 7);
            QCOMPARE(rec->AddUsername, QStringLiteral("测试员"));
            QVERIFY(rec->CreateTime.isValid());
        }
    }

    // The same movements through UpdateCount, by record and by identity.
    void updateCount_data() { TestDb::addBackendColumn(); }
    void updateCount()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("TL431"), 5);
        QVERIFY(ic.AddSimple(true, v));
        TModelsimpleIC byKey;
        byKey.ICGUID = v.ICGUID;   // only the key, as the split window hands it over
        QVERIFY(ic.UpdateCount(byKey, -8));
        QCOMPARE(quantityOf(v.ICGUID), -3.0);
        QCOMPARE(shortages(v.ICGUID), QList<double>{3});
        QCOMPARE(lack.GetByICGUID(v.ICGUID)->PModel, QStringLiteral("TL431"));
        TModelsimpleIC byId;
        byId.ICID = v.ICID;
        QVERIFY(ic.UpdateCount(byId, 4));
        QCOMPARE(quantityOf(v.ICGUID), 1.0);
        QCOMPARE(shortages(v.ICGUID), QList<double>{});

        QVERIFY(ic.UpdateCount(QStringLiteral("TL431"), QStringLiteral("TI"), QStringLiteral("SOP8"),
                               QStringLiteral("2024"), QStringLiteral("A1"), QStringLiteral("S01"), 2));
        QCOMPARE(quantityOf(v.ICGUID), 3.0);
        // Unknown identity: a new item, with a record when it is a sale.
        QVERIFY(ic.UpdateCount(QStringLiteral("TL432"), QStringLiteral("TI"), QStringLiteral("SOT23"),
                               QStringLiteral("2023"), QStringLiteral("B1"), QStringLiteral("S02"), -6));
        const auto made = ic.IcExist(QStringLiteral("TL432"), QString(), QString(), QString(), QString(), QString());
        QVERIFY(made);
        QCOMPARE(made->PQuantity, -6.0);
        QCOMPARE(made->AddUserID, 7);
        QCOMPARE(shortages(made->ICGUID), QList<double>{6});

        MsgRecorder boxes;
        TModelsimpleIC missing;
        missing.ICGUID = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        QVERIFY(!ic.UpdateCount(missing, 1));
        QVERIFY(!ic.UpdateCount(TModelsimpleIC(), 1));
    }

    // Records that cannot be used up (no positive quantity, as an older
    // program wrote them) are passed over, and settling ends.
    void settleSkipsUnusableRecords_data() { TestDb::addBackendColumn(); }
    void settleSkipsUnusableRecords()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("MAX232"), -2);
        QVERIFY(ic.AddSimple(true, v));
        for (double q : {-5.0, 0.0}) {
            TModelICLack old;
            old.PModel = QStringLiteral("MAX232");
            old.PQuantity = q;
            old.ICGUID = v.ICGUID;
            old.LackType = 1;
            old.CreateTime = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
            QVERIFY(lack.Add(old));
        }
        TModelsimpleIC buy = item(QStringLiteral("MAX232"), 3);
        QVERIFY(ic.AddSimple(true, buy));
        QCOMPARE(quantityOf(v.ICGUID), 1.0);
        QCOMPARE(shortages(v.ICGUID), (QList<double>{-5, 0}));
    }

    // Rewriting an item: prices only with the privilege to change them, the
    // quantity as a change against what the window loaded.
    void rewriteRespectsPriceRights_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("costWritten");
        QTest::addColumn<bool>("priceWritten");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral(" administrator"))) << b << 1 << QStringList() << true << true;
            QTest::newRow(qPrintable(b + QStringLiteral(" 1003"))) << b << 0 << QStringList{QStringLiteral("1003")} << true << false;
            QTest::newRow(qPrintable(b + QStringLiteral(" 1004"))) << b << 0 << QStringList{QStringLiteral("1004")} << false << true;
            QTest::newRow(qPrintable(b + QStringLiteral(" viewing only")))
                << b << 2 << QStringList{QStringLiteral("1001"), QStringLiteral("1002")} << false << false;
        }
    }
    void rewriteRespectsPriceRights()
    {
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(bool, costWritten);
        QFETCH(bool, priceWritten);
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("LM317"), 10);
        QVERIFY(ic.AddSimple(true, v));
        CurrentUserID = 9;
        CurrentUserType = userType;
        DataRightList = rights;

        // What a window sends for prices the user may not see.
        TModelsimpleIC edited = v;
        edited.PProductor = QStringLiteral("ON");
        edited.StoreLocation = QStringLiteral("C3");
        edited.PMemo = QStringLiteral("新备注");
        edited.ReplaceModel = QStringLiteral("LM317T");
        edited.WarnQuantity = 2;
        edited.PCostPrice = 0;
        edited.PPrice = 0;
        edited.PQuantity = 10;
        QVERIFY(ic.UpdateStock(v.ICGUID, edited, 10));
        const TModelsimpleIC r = ic.GetList({.guids = {v.ICGUID}}).value(0);
        QCOMPARE(r.PProductor, QStringLiteral("ON"));
        QCOMPARE(r.StoreLocation, QStringLiteral("C3"));
        QCOMPARE(r.PMemo, QStringLiteral("新备注"));
        QCOMPARE(r.ReplaceModel, QStringLiteral("LM317T"));
        QCOMPARE(r.WarnQuantity, 2.0);
        QCOMPARE(r.UpdateUserID, 9);
        QCOMPARE(r.AddUserID, 7);
        QCOMPARE(r.PQuantity, 10.0);
        QCOMPARE(r.ICGUID, v.ICGUID);
        QCOMPARE(r.PCostPrice, costWritten ? 0.0 : 1.5);
        QCOMPARE(r.PPrice, priceWritten ? 0.0 : 2.5);
    }

    void rewriteKeepsConcurrentSale_data() { TestDb::addBackendColumn(); }
    void rewriteKeepsConcurrentSale()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("BC547"), 10);
        QVERIFY(ic.AddSimple(true, v));
        const TModelsimpleIC loaded = ic.GetList({.guids = {v.ICGUID}}).value(0);

        // Another workstation sells 3 while the window is open.
        TModelsimpleIC sale = item(QStringLiteral("BC547"), -3);
        QVERIFY(ic.AddSimple(true, sale));

        TModelsimpleIC edited = loaded;
        edited.PQuantity = 12;      // the user counted 2 more
        QVERIFY(ic.Updatestock(edited, loaded.PQuantity));
        QCOMPARE(quantityOf(v.ICGUID), 9.0);

        // By number, and in a list with the loaded rows.
        edited.PQuantity = 8;
        QVERIFY(ic.Updatestock(loaded.ICID, edited, 12));
        QCOMPARE(quantityOf(v.ICGUID), 5.0);
        TModelsimpleIC old = loaded;
        old.PQuantity = 8;
        edited.PQuantity = -1;      // takes it below zero: the missing part is recorded
        QVERIFY(ic.Updatestocks({old}, {edited}));
        QCOMPARE(quantityOf(v.ICGUID), -4.0);
        QCOMPARE(shortages(v.ICGUID), QList<double>{4});

        // A list with one row that does not exist changes nothing.
        MsgRecorder boxes;
        TModelsimpleIC ghost;
        ghost.ICID = 99999;
        edited.PQuantity = 0;
        old.PQuantity = -1;
        QVERIFY(!ic.Updatestocks({old, ghost}, {edited, edited}));
        QCOMPARE(quantityOf(v.ICGUID), -4.0);
        QVERIFY(!ic.Updatestocks({old}, {}));
        QVERIFY(!ic.Updatestock(0, edited, 0));
    }

    // Quantities and prices keep four decimals through every change.
    void fourDecimals_data() { TestDb::addBackendColumn(); }
    void fourDecimals()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("2N3904"), 1.2345);
        v.PCostPrice = 0.12345;     // half away from zero
        v.PPrice = 3.14159;
        v.WarnQuantity = 0.0001;
        QVERIFY(ic.AddSimple(true, v));
        QVERIFY(ic.UpdateCount(v, 0.1));
        QVERIFY(ic.UpdateCount(v, 0.2));
        TModelsimpleIC r = ic.GetList({.guids = {v.ICGUID}}).value(0);
        QCOMPARE(r.PQuantity, 1.5345);
        QCOMPARE(r.PCostPrice, 0.1235);
        QCOMPARE(r.PPrice, 3.1416);
        QCOMPARE(r.WarnQuantity, 0.0001);

        r.PCostPrice = 9.8765;
        r.PPrice = 1.0001;
        r.PQuantity = 1.5346;
        QVERIFY(ic.UpdateStock(v.ICGUID, r, 1.5345));
        QVERIFY(ic.SetWarnCount(v.ICGUID, 2.0002));
        r = ic.GetList({.guids = {v.ICGUID}}).value(0);
        QCOMPARE(r.PQuantity, 1.5346);
        QCOMPARE(r.PCostPrice, 9.8765);
        QCOMPARE(r.PPrice, 1.0001);
        QCOMPARE(r.WarnQuantity, 2.0002);
    }

    // Part numbers are matched literally: quotes, '%' and '_' are characters.
    void literalPartNumbers_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QString odd = QStringLiteral("A'B%C_D");
        for (const QString &b : TestDb::backends()) {
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char(' ') + QLatin1String(name))); };
            *row("exact") << b << int(TStockCriteria::Match::Exact) << odd << QStringList{odd};
            *row("exact, other case") << b << int(TStockCriteria::Match::Exact) << QStringLiteral("a'b%c_d") << QStringList{odd};
            *row("prefix") << b << int(TStockCriteria::Match::Prefix) << QStringLiteral("A'B%") << QStringList{odd};
            *row("prefix, % literal") << b << int(TStockCriteria::Match::Prefix) << QStringLiteral("A%") << QStringList{QStringLiteral("A%Z")};
            *row("contains") << b << int(TStockCriteria::Match::Contains) << QStringLiteral("%C_") << QStringList{odd};
            *row("contains, short") << b << int(TStockCriteria::Match::Contains) << QStringLiteral("_") << QStringList{odd};
            *row("contains, _ literal") << b << int(TStockCriteria::Match::Contains) << QStringLiteral("B_C") << QStringList{};
            *row("contains, quote") << b << int(TStockCriteria::Match::Contains) << QStringLiteral("'b") << QStringList{odd};
            *row("contains, double quote") << b << int(TStockCriteria::Match::Contains) << QStringLiteral("X\"Y") << QStringList{QStringLiteral("WX\"YZ")};
        }
    }
    void literalPartNumbers()
    {
        QFETCH(int, match);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        bool seed;
        if (!openShared(QStringLiteral("literal"), &seed))
            return;
        if (seed) {
            for (const QString &m : {QStringLiteral("A'B%C_D"), QStringLiteral("AXBXCXD"), QStringLiteral("A%Z"),
                                     QStringLiteral("ABZ"), QStringLiteral("ABxCD"), QStringLiteral("WX\"YZ")}) {
                TModelsimpleIC v = item(m, 1);
                QVERIFY(ic.AddSimple(true, v));
            }
            TModelsimpleIC again = item(QStringLiteral("A'B%C_D"), 1);
            QVERIFY(ic.AddSimple(true, again));
            QCOMPARE(rowsOf(QStringLiteral("A'B%C_D")), 1);
            QCOMPARE(quantityOf(again.ICGUID), 2.0);
        }

        TStockCriteria c;
        c.models = {text};
        c.match = TStockCriteria::Match(match);
        QCOMPARE(models(c), found);
    }

    // Each criterion narrows the result; a replacement part number is found
    // in every match mode.
    void criteria_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("found");
        const QStringList kinds{QStringLiteral("prefix"), QStringLiteral("exact"), QStringLiteral("contains"),
                                QStringLiteral("contains short"), QStringLiteral("replacement exact"),
                                QStringLiteral("replacement prefix"), QStringLiteral("replacement contains"),
                                QStringLiteral("two lines"), QStringLiteral("brand"), QStringLiteral("package"),
                                QStringLiteral("date code"), QStringLiteral("location"), QStringLiteral("codes"),
                                QStringLiteral("positive"), QStringLiteral("guids"), QStringLiteral("ids"),
                                QStringLiteral("limit"), QStringLiteral("updated"), QStringLiteral("nothing")};
        const QHash<QString, QStringList> expected{
            {QStringLiteral("prefix"), {QStringLiteral("STM32F103"), QStringLiteral("STM32F407")}},
            {QStringLiteral("exact"), {QStringLiteral("STM32F103")}},
            {QStringLiteral("contains"), {QStringLiteral("STM32F103"), QStringLiteral("GD32F103")}},
            {QStringLiteral("contains short"), {QStringLiteral("STM32F407")}},
            {QStringLiteral("replacement exact"), {QStringLiteral("GD32F103")}},
            {QStringLiteral("replacement prefix"), {QStringLiteral("GD32F103")}},
            {QStringLiteral("replacement contains"), {QStringLiteral("GD32F103")}},
            {QStringLiteral("two lines"), {QStringLiteral("STM32F407"), QStringLiteral("GD32F103")}},
            {QStringLiteral("brand"), {QStringLiteral("GD32F103")}},
            {QStringLiteral("package"), {QStringLiteral("STM32F407")}},
            {QStringLiteral("date code"), {QStringLiteral("STM32F407")}},
            {QStringLiteral("location"), {QStringLiteral("STM32F103"), QStringLiteral("GD32F103")}},
            {QStringLiteral("codes"), {QStringLiteral("STM32F103"), QStringLiteral("STM32F407")}},
            {QStringLiteral("positive"), {QStringLiteral("STM32F103"), QStringLiteral("GD32F103")}},
            {QStringLiteral("guids"), {QStringLiteral("STM32F407")}},
            {QStringLiteral("ids"), {QStringLiteral("STM32F103"), QStringLiteral("GD32F103")}},
            {QStringLiteral("limit"), {QStringLiteral("STM32F103"), QStringLiteral("STM32F407")}},
            {QStringLiteral("updated"), {QStringLiteral("STM32F103"), QStringLiteral("STM32F407"), QStringLiteral("GD32F103")}},
            {QStringLiteral("nothing"), {}}};
        for (const QString &b : TestDb::backends())
            for (const QString &k : kinds)
                QTest::newRow(qPrintable(b + QLatin1Char(' ') + k)) << b << k << expected.value(k);
    }
    void criteria()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, found);
        bool seed;
        if (!openShared(QStringLiteral("criteria"), &seed))
            return;
        if (seed) {
            TModelsimpleIC a = item(QStringLiteral("STM32F103"), 5, QStringLiteral("A1"), QStringLiteral("ST"), QStringLiteral("S01"));
            TModelsimpleIC b = item(QStringLiteral("STM32F407"), 0, QStringLiteral("B2"), QStringLiteral("ST"), QStringLiteral("S02"));
            b.PPackage = QStringLiteral("LQFP100");
            b.PProductDate = QStringLiteral("2019");
            TModelsimpleIC c = item(QStringLiteral("GD32F103"), 8, QStringLiteral("A1"), QStringLiteral("GigaDevice"), QStringLiteral("S03"));
            c.ReplaceModel = QStringLiteral("CKS32F103");
            m_seeded = {a, b, c};
            for (TModelsimpleIC &v : m_seeded)
                QVERIFY(ic.AddSimple(true, v));
        }
        const TModelsimpleIC &a = m_seeded.at(0), &b = m_seeded.at(1), &c = m_seeded.at(2);

        TStockCriteria k;
        using M = TStockCriteria::Match;
        if (what == QLatin1String("prefix")) k = {.models = {QStringLiteral("stm32f")}, .match = M::Prefix};
        else if (what == QLatin1String("exact")) k = {.models = {QStringLiteral("stm32f103")}, .match = M::Exact};
        else if (what == QLatin1String("contains")) k = {.models = {QStringLiteral("32f10")}, .match = M::Contains};
        else if (what == QLatin1String("contains short")) k = {.models = {QStringLiteral("07")}, .match = M::Contains};
        else if (what == QLatin1String("replacement exact")) k = {.models = {QStringLiteral("CKS32F103")}, .match = M::Exact};
        else if (what == QLatin1String("replacement prefix")) k = {.models = {QStringLiteral("cks")}, .match = M::Prefix};
        else if (what == QLatin1String("replacement contains")) k = {.models = {QStringLiteral("KS3")}, .match = M::Contains};
        else if (what == QLatin1String("two lines")) k = {.models = {QStringLiteral("GD"), QStringLiteral(" "), QStringLiteral("STM32F4")}};
        else if (what == QLatin1String("brand")) k = {.productor = QStringLiteral("gigadevice")};
        else if (what == QLatin1String("package")) k = {.package = QStringLiteral("LQFP100")};
        else if (what == QLatin1String("date code")) k = {.productDate = QStringLiteral("2019")};
        else if (what == QLatin1String("location")) k = {.location = QStringLiteral("a1")};
        else if (what == QLatin1String("codes")) k = {.companyCodes = {QStringLiteral("S01"), QStringLiteral("S02")}};
        else if (what == QLatin1String("positive")) k = {.positiveOnly = true};
        else if (what == QLatin1String("guids")) k = {.guids = {b.ICGUID}};
        else if (what == QLatin1String("ids")) k = {.ids = {a.ICID, c.ICID}};
        else if (what == QLatin1String("limit")) k = {.limit = 2};
        else if (what == QLatin1String("updated")) k.setUpdateDays(QDate::currentDate(), QDate::currentDate());
        else if (what == QLatin1String("nothing")) k = {.models = {QStringLiteral("STM")}, .productor = QStringLiteral("GigaDevice")};
        QCOMPARE(models(k), found);

        // The same selection through the stock list and the column query.
        TPoolQuery list;
        QVERIFY(ic.QryStock(0, k, &list));
        QCOMPARE(list.recordCount(), int(found.size()));
        list.close();
        TPoolQuery *q = ic.Qrystock(0, {QStringLiteral("PModel"), QStringLiteral("pquantity")}, k);
        QCOMPARE(q->recordCount(), int(found.size()));
        QCOMPARE(q->fieldCount(), 2);
        q->close();

        // An update range that ended yesterday selects nothing.
        if (what == QLatin1String("updated")) {
            k.setUpdateDays(QDate::currentDate().addDays(-30), QDate::currentDate().addDays(-1));
            QCOMPARE(models(k), QStringList());
        }
    }

    // The stock list carries the updater's name, the supplier's phone and
    // the activity counts, all users' for user types above 0, else the user's own.
    void stockListCounts_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("sales");
        QTest::addColumn<int>("quotes");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral(" administrator"))) << b << 1 << 3 << 2;
            QTest::newRow(qPrintable(b + QStringLiteral(" type 2"))) << b << 2 << 3 << 2;
            QTest::newRow(qPrintable(b + QStringLiteral(" ordinary"))) << b << 0 << 2 << 1;
        }
    }
    void stockListCounts()
    {
        QFETCH(int, userType);
        QFETCH(int, sales);
        QFETCH(int, quotes);
        if (!open())
            return;
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO UserAccount (UserName, UserType, AccountStatus) VALUES (?, ?, ?)"),
                                   {QStringLiteral("王五"), 0, 1}),
                 1);
        const int userId = count(QStringLiteral("SELECT UserID FROM UserAccount WHERE UserName = ?"), {QStringLiteral("王五")});
        CurrentUserID = userId;
        CurrentUserType = userType;
        TModelsimpleIC v = item(QStringLiteral("LM7805"), 10);
        QVERIFY(ic.AddSimple(true, v));
        TModelsimpleIC other = item(QStringLiteral("LM7805"), 10, QStringLiteral("A1"), QStringLiteral("ST"));
        QVERIFY(ic.AddSimple(true, other));
        const QString customer = QStringLiteral("INSERT INTO Customer (CustomerGUID, CompanyCode, CustomerType, Phone) VALUES (?, ?, ?, ?)");
        QCOMPARE(pool()->ExecAnSql(customer, {NewGuid(), QStringLiteral("S01"), 1, QStringLiteral("customer phone")}), 1);
        QCOMPARE(pool()->ExecAnSql(customer, {NewGuid(), QStringLiteral("S01"), 2, QStringLiteral("0755-1234")}), 1);
        const QString order = QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, AddUserID) VALUES (?, ?, ?)");
        const QString line = QStringLiteral("INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, PProductor, PPackage, "
                                            "PProductDate, SalesOrderGUID) VALUES (?, ?, ?, ?, ?, ?)");
        const QString quote = QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PPackage, PProductDate, "
                                             "AddUserID) VALUES (?, ?, ?, ?, ?, ?)");
        const QString mine = NewGuid(), theirs = NewGuid();
        QCOMPARE(pool()->ExecAnSql(order, {mine, QStringLiteral("CK1"), userId}), 1);
        QCOMPARE(pool()->ExecAnSql(order, {theirs, QStringLiteral("CK2"), userId + 1}), 1);
        for (const QString &o : {mine, mine, theirs})
            QCOMPARE(pool()->ExecAnSql(line, {NewGuid(), QStringLiteral("LM7805"), QStringLiteral("TI"), QStringLiteral("SOP8"),
                                              QStringLiteral("2024"), o}),
                     1);
        QCOMPARE(pool()->ExecAnSql(line, {NewGuid(), QStringLiteral("LM7805"), QStringLiteral("TI"), QStringLiteral("SOP8"),
                                          QStringLiteral("2023"), mine}),
                 1);
        for (int u : {userId, userId + 1})
            QCOMPARE(pool()->ExecAnSql(quote, {NewGuid(), QStringLiteral("lm7805"), QStringLiteral("TI"), QStringLiteral("SOP8"),
                                               QStringLiteral("2024"), u}),
                     1);

        TPoolQuery q;
        QVERIFY(ic.QryStock(0, {.models = {QStringLiteral("LM7805")}, .match = TStockCriteria::Match::Exact}, &q));
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.value(QStringLiteral("ICGUID")).toString(), v.ICGUID);
        QCOMPARE(q.value(QStringLiteral("Username")).toString(), QStringLiteral("王五"));
        QCOMPARE(q.value(QStringLiteral("phone")).toString(), QStringLiteral("0755-1234"));
        QCOMPARE(q.value(QStringLiteral("scount")).toInt(), sales);
        QCOMPARE(q.value(QStringLiteral("qcount")).toInt(), quotes);
        QCOMPARE(q.value(QStringLiteral("PQuantity")).toDouble(), 10.0);
        q.next();
        QCOMPARE(q.value(QStringLiteral("scount")).toInt(), 0);
        QCOMPARE(q.value(QStringLiteral("qcount")).toInt(), 0);
        q.close();

        QVERIFY(ic.QryStock(1, {}, &q));
        QCOMPARE(q.recordCount(), 1);
        q.close();
    }

    void columnQueryRefusesUnknownNames_data() { TestDb::addBackendColumn(); }
    void columnQueryRefusesUnknownNames()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TPoolQuery *q = ic.Qrystock(0, {QStringLiteral("PModel"), QStringLiteral("PModel FROM UserAccount --")}, {});
        QVERIFY(!q->isOpen());
        QCOMPARE(boxes.count(MsgBox::Error), 1);
    }

    // Clean-up: no criteria empty the table; criteria delete what they select.
    void cleanStock_data() { TestDb::addBackendColumn(); }
    void cleanStock()
    {
        if (!open())
            return;
        for (const char *code : {"S01", "S02", "S03"}) {
            TModelsimpleIC v = item(QStringLiteral("PC817"), 1, QStringLiteral("A1"), QStringLiteral("Sharp"), QLatin1String(code));
            QVERIFY(ic.AddSimple(true, v));
        }
        TStockCriteria old;
        old.companyCodes = {QStringLiteral("S01"), QStringLiteral("S02")};
        old.setUpdateDays(QDate(2000, 1, 1), QDate::currentDate().addDays(-1));
        QVERIFY(ic.CleanStock(old));
        QCOMPARE(rowsOf(QStringLiteral("PC817")), 3);
        TStockCriteria codes;
        codes.companyCodes = {QStringLiteral("s01"), QStringLiteral("S02")};
        codes.setUpdateDays(QDate(2000, 1, 1), QDate::currentDate());
        QVERIFY(ic.CleanStock(codes));
        QCOMPARE(ic.GetAllCompanyCode(), QStringList{QStringLiteral("S03")});
        QVERIFY(ic.CleanStock());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 0);
        QCOMPARE(ic.GetAllCompanyCode(), QStringList());
        // The search index follows.
        QCOMPARE(models({.models = {QStringLiteral("C81")}, .match = TStockCriteria::Match::Contains}), QStringList());
    }

    void companyCodesAndSmallChanges_data() { TestDb::addBackendColumn(); }
    void companyCodesAndSmallChanges()
    {
        if (!open())
            return;
        for (const char *code : {"S02", "", "s01", "S01", "S02"}) {
            TModelsimpleIC v = item(QStringLiteral("X") + QLatin1String(code), 1, QStringLiteral("A1"), QStringLiteral("B"),
                                    QLatin1String(code));
            QVERIFY(ic.AddSimple(false, v));
        }
        const QStringList codes = ic.GetAllCompanyCode();
        QCOMPARE(codes.size(), 2);
        QCOMPARE(codes.value(0).toUpper(), QStringLiteral("S01"));
        QCOMPARE(codes.value(1), QStringLiteral("S02"));

        const QString guid = guidsOf(QStringLiteral("XS02")).value(0);
        QVERIFY(ic.SetWarnCount(guid, 5));
        QVERIFY(!ic.SetWarnCount(QStringLiteral("{no such}"), 5));
        QVERIFY(ic.DelByGid(guid));
        QCOMPARE(rowsOf(QStringLiteral("XS02")), 1);
        QVERIFY(ic.DelByGid(QStringLiteral("{no such}")));
    }

    // The keyword history: one entry per keyword, newest first, per user, at most 20.
    void keywordHistory_data() { TestDb::addBackendColumn(); }
    void keywordHistory()
    {
        if (!open())
            return;
        QVERIFY(ic.AddQryhistory(QStringLiteral("LM358")));
        QTest::qWait(5);
        QVERIFY(ic.AddQryhistory(QStringLiteral("NE555")));
        QTest::qWait(5);
        QVERIFY(ic.AddQryhistory(QStringLiteral(" LM358 ")));
        QTest::qWait(5);
        QVERIFY(ic.AddQryhistory(QStringLiteral("LM358")));
        QVERIFY(!ic.AddQryhistory(QStringLiteral("  ")));
        QCOMPARE(ic.GetQryhistory(), (QStringList{QStringLiteral("LM358"), QStringLiteral("NE555")}));
        CurrentUserID = 8;
        QCOMPARE(ic.GetQryhistory(), QStringList());
        for (int i = 0; i < 25; ++i)
            QVERIFY(ic.AddQryhistory(QStringLiteral("K%1").arg(i)));
        QCOMPARE(ic.GetQryhistory().size(), 20);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ICHistory WHERE AddUserName = ?"), {QStringLiteral("测试员")}), 29);
    }

    // A movement whose shortage record cannot be stored is undone.
    void failedShortageRollsBack_data() { TestDb::addBackendColumn(); }
    void failedShortageRollsBack()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("LM393"), 5);
        QVERIFY(ic.AddSimple(true, v));
        QVERIFY(pool()->ExecAnSql(QStringLiteral("ALTER TABLE IClack RENAME TO IClack_off")) >= 0);
        MsgRecorder boxes;
        TModelsimpleIC sale = item(QStringLiteral("LM393"), -8);
        QVERIFY(!ic.AddSimple(true, sale));
        TModelsimpleIC fresh = item(QStringLiteral("LM339"), -2);
        QVERIFY(!ic.AddSimple(true, fresh));
        QVERIFY(!ic.UpdateCount(v, -6));
        QVERIFY(boxes.count(MsgBox::Error) > 0);
        // Sales that stay within stock need no record and still work.
        TModelsimpleIC small = item(QStringLiteral("LM393"), -1);
        QVERIFY(ic.AddSimple(true, small));
        QVERIFY(pool()->ExecAnSql(QStringLiteral("ALTER TABLE IClack_off RENAME TO IClack")) >= 0);
        QCOMPARE(quantityOf(v.ICGUID), 4.0);
        QCOMPARE(rowsOf(QStringLiteral("LM339")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 0);

        // Inside the caller's batch the failure spoils the whole unit.
        QVERIFY(ic.StartBatch());
        TModelsimpleIC buy = item(QStringLiteral("LM393"), 10);
        QVERIFY(ic.AddSimple(true, buy));
        QVERIFY(pool()->ExecAnSql(QStringLiteral("ALTER TABLE IClack RENAME TO IClack_off")) >= 0);
        TModelsimpleIC sale2 = item(QStringLiteral("LM393"), -20);
        QVERIFY(!ic.AddSimple(true, sale2));
        QVERIFY(!ic.CommitBatch());
        QCOMPARE(quantityOf(v.ICGUID), 4.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 0);
    }

    // A failed insert leaves no shortage record behind; Add reports it and
    // keeps the items that worked.
    void failedInsertLeavesNoShortage_data() { TestDb::addBackendColumn(); }
    void failedInsertLeavesNoShortage()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("LM324"), 5);
        QVERIFY(ic.AddSimple(true, v));
        MsgRecorder boxes;
        // Another identity under a GUID that is taken: the insert fails.
        TModelsimpleIC clash = item(QStringLiteral("LM2904"), -5);
        clash.ICGUID = v.ICGUID;
        QVERIFY(!ic.AddSimple(true, clash));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 0);
        QCOMPARE(rowsOf(QStringLiteral("LM2904")), 0);
        QCOMPARE(boxes.count(MsgBox::Error), 1);

        TModelsimpleICList list{item(QStringLiteral("OP07"), 1), clash, item(QStringLiteral("OP27"), -2)};
        QVERIFY(!ic.Add(list));
        QCOMPARE(rowsOf(QStringLiteral("OP07")), 1);
        QCOMPARE(rowsOf(QStringLiteral("OP27")), 1);
        QCOMPARE(rowsOf(QStringLiteral("LM2904")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 1);
        QCOMPARE(quantityOf(v.ICGUID), 5.0);
    }

    // A batch that is cancelled takes the movements and their records back.
    void cancelledBatch_data() { TestDb::addBackendColumn(); }
    void cancelledBatch()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("LM1117"), 5);
        QVERIFY(ic.AddSimple(true, v));
        QVERIFY(ic.StartBatch());
        TModelsimpleIC sale = item(QStringLiteral("LM1117"), -8);
        QVERIFY(ic.AddSimple(true, sale));
        TModelsimpleIC fresh = item(QStringLiteral("AMS1117"), -3);
        QVERIFY(ic.AddSimple(true, fresh));
        QCOMPARE(quantityOf(v.ICGUID), -3.0);
        ic.CancelBatch();
        QCOMPARE(quantityOf(v.ICGUID), 5.0);
        QCOMPARE(rowsOf(QStringLiteral("AMS1117")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 0);
    }

    // Queries that a caller keeps open survive the movements it makes: the
    // pool never lends the store's own named queries to anonymous callers,
    // and the store never reuses one of them while it is held.
    void heldQuerySurvivesMovements_data() { TestDb::addBackendColumn(); }
    void heldQuerySurvivesMovements()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("HOLD1"), 5);
        QVERIFY(ic.AddSimple(true, v));
        QList<TPoolQuery *> held;
        for (int i = 0; i < 40; ++i) {
            TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT PModel FROM ic"), QVariantList());
            QVERIFY(!q->name().startsWith(QLatin1String("MyPoolStock")));
            held << q;
        }
        // A store query still held open by its caller is not reused either.
        TPoolQuery *find = pool()->OpenNamedDataset(QStringLiteral("StockFind"),
                                                    QStringLiteral("SELECT PModel FROM ic WHERE PModel = ?"),
                                                    {QStringLiteral("HOLD1")});
        QCOMPARE(find->name(), QStringLiteral("MyPoolStockFind"));
        held << find;
        for (double m : {-8.0, 2.0, 10.0}) {
            TModelsimpleIC move = item(QStringLiteral("HOLD1"), m);
            QVERIFY(ic.AddSimple(true, move));
        }
        for (TPoolQuery *q : held) {
            QVERIFY(q->isOpen());
            QCOMPARE(q->recordCount(), 1);
            QCOMPARE(q->value(0).toString(), QStringLiteral("HOLD1"));
        }
        for (TPoolQuery *q : held)
            q->close();
        QCOMPARE(quantityOf(v.ICGUID), 9.0);
        QCOMPARE(shortages(v.ICGUID), QList<double>{});
    }

    // Rows written by older programs may hold NULL in key columns.
    void nullKeyColumns_data() { TestDb::addBackendColumn(); }
    void nullKeyColumns()
    {
        if (!open())
            return;
        const QString guid = NewGuid();
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PQuantity) VALUES (?, ?, ?)"),
                                   {guid, QStringLiteral("7805"), 2}),
                 1);
        // Blank values match the row; a value does not match NULL.
        TModelsimpleIC blank;
        blank.PModel = QStringLiteral("7805");
        blank.PQuantity = 3;
        QVERIFY(ic.AddSimple(true, blank));
        QCOMPARE(blank.ICGUID, guid);
        QCOMPARE(quantityOf(guid), 5.0);
        TModelsimpleIC full = item(QStringLiteral("7805"), 1);
        QVERIFY(ic.AddSimple(true, full));
        QVERIFY(full.ICGUID != guid);
        QCOMPARE(rowsOf(QStringLiteral("7805")), 2);
    }
};

QTEST_GUILESS_MAIN(TestBllSimpleIC)
#include "tst_bllsimpleic.moc"
