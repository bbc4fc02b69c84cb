// The shortage store on every backend the tests can reach: records entered
// by hand and their round trip, the look-ups, and the records that arriving
// stock may use up.
#include "app/datamodule.h"
#include "app/globals.h"
#include "stock/blliclack.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QTest>

namespace {

TModelICLack manual()
{
    TModelICLack r;
    r.PModel = QStringLiteral("IRF540N");
    r.PProductor = QStringLiteral("IR");
    r.PProductDate = QStringLiteral("2022");
    r.PPackage = QStringLiteral("TO-220");
    r.PQuantity = 100.125;
    r.PCostPrice = 1.23456;
    r.Pprice = 2.5;
    r.ExpectPrice = 2.2;
    r.QuotePrice = 2.4;
    r.Packaging = QStringLiteral("管装");
    r.Remark = QStringLiteral("客户急要 ");
    r.LackLevel = QStringLiteral("高");
    r.CompanyCode = QStringLiteral("C001");
    r.CompanyName = QStringLiteral("深圳某某电子");
    r.Address = QStringLiteral("深圳市福田区");
    r.LinkMan = QStringLiteral("张三");
    r.Phone = QStringLiteral("0755-0000");
    r.Fax = QStringLiteral("0755-0001");
    r.AddUserid = 7;
    r.AddUsername = QStringLiteral("测试员");
    r.LackType = 0;
    return r;
}

} // namespace

class TestBllICLack : public QObject
{
    Q_OBJECT
    BllICLack lack;

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        CurrentUserID = 7;
        CurrentUserName = QStringLiteral("测试员");
        CurrentUserType = 1;
        return ok;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // Every column survives the round trip; Update leaves type and item alone.
    void roundTrip_data() { TestDb::addBackendColumn(); }
    void roundTrip()
    {
        if (!open())
            return;
        TModelICLack r = manual();
        QVERIFY(lack.Add(r));
        QVERIFY(!r.LackGuid.isEmpty());
        QVERIFY(!r.ICGUID.isEmpty());
        const auto got = lack.Get(r.LackGuid);
        QVERIFY(got);
        QVERIFY(got->LackID > 0);
        QCOMPARE(got->PModel, r.PModel);
        QCOMPARE(got->PPackage, r.PPackage);
        QCOMPARE(got->PQuantity, 100.125);
        QCOMPARE(got->PCostPrice, 1.2346);
        QCOMPARE(got->Pprice, 2.5);
        QCOMPARE(got->ExpectPrice, 2.2);
        QCOMPARE(got->QuotePrice, 2.4);
        QCOMPARE(got->Remark, QStringLiteral("客户急要"));
        QCOMPARE(got->LackLevel, QStringLiteral("高"));
        QCOMPARE(got->CompanyName, r.CompanyName);
        QCOMPARE(got->Address, r.Address);
        QCOMPARE(got->LinkMan, r.LinkMan);
        QCOMPARE(got->Phone, r.Phone);
        QCOMPARE(got->Fax, r.Fax);
        QCOMPARE(got->AddUserid, 7);
        QCOMPARE(got->AddUsername, r.AddUsername);
        QCOMPARE(got->LackType, 0);
        QCOMPARE(got->ICGUID, r.ICGUID);
        QVERIFY(got->CreateTime.isValid());

        TModelICLack changed = *got;
        changed.PQuantity = 3;
        changed.LackLevel = QStringLiteral("低");
        changed.LackType = 1;
        changed.ICGUID = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
        changed.CreateTime = QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58));
        QVERIFY(lack.Update(changed));
        const auto after = lack.Get(r.LackGuid);
        QCOMPARE(after->PQuantity, 3.0);
        QCOMPARE(after->LackLevel, QStringLiteral("低"));
        QCOMPARE(after->CreateTime, changed.CreateTime);
        QCOMPARE(after->LackType, 0);
        QCOMPARE(after->ICGUID, r.ICGUID);

        TModelICLack nobody = manual();
        nobody.LackGuid = QStringLiteral("{22222222-2222-2222-2222-222222222222}");
        QVERIFY(!lack.Update(nobody));
        QVERIFY(!lack.Get(nobody.LackGuid));
    }

    // Del and the look-ups by item: oldest first, open ones only.
    void lookUpsAndDelete_data() { TestDb::addBackendColumn(); }
    void lookUpsAndDelete()
    {
        if (!open())
            return;
        const QString item = QStringLiteral("{33333333-3333-3333-3333-333333333333}");
        QList<TModelICLack> made;
        const QList<std::pair<double, QDateTime>> rows{{5, QDateTime(QDate(2024, 3, 2), QTime(8, 0))},
                                                       {-1, QDateTime(QDate(2024, 3, 1), QTime(8, 0))},
                                                       {2, QDateTime(QDate(2024, 3, 1), QTime(9, 0))}};
        for (const auto &[q, t] : rows) {
            TModelICLack r = manual();
            r.ICGUID = item;
            r.PQuantity = q;
            r.CreateTime = t;
            r.LackType = 1;
            QVERIFY(lack.Add(r));
            made << r;
        }
        QCOMPARE(lack.GetByICGUID(item)->LackGuid, made.at(1).LackGuid);
        const TModelICLackList open = lack.GetOpenByICGUID(item);
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).LackGuid, made.at(2).LackGuid);
        QCOMPARE(open.at(1).LackGuid, made.at(0).LackGuid);
        QVERIFY(!lack.GetByICGUID(QStringLiteral("{none}")));

        QVERIFY(lack.ReduceQuantity(made.at(0).LackGuid, 1.5));
        QCOMPARE(lack.Get(made.at(0).LackGuid)->PQuantity, 3.5);
        QVERIFY(!lack.ReduceQuantity(QStringLiteral("{none}"), 1));

        QVERIFY(!lack.Del(QStringLiteral("  ")));
        QVERIFY(lack.Del(made.at(1).LackGuid));
        QVERIFY(!lack.Get(made.at(1).LackGuid));
        QCOMPARE(lack.GetByICGUID(item)->LackGuid, made.at(2).LackGuid);
    }

    // A record entered by hand for a part that is in stock belongs to no
    // stock item and is never used up by arriving stock.
    void manualRecordNeverSettled_data() { TestDb::addBackendColumn(); }
    void manualRecordNeverSettled()
    {
        if (!open())
            return;
        TModelICLack r = manual();
        QVERIFY(lack.Add(r));
        BllSimpleIC ic;
        TModelsimpleIC v;
        v.PModel = r.PModel;
        v.PProductor = r.PProductor;
        v.PPackage = r.PPackage;
        v.PProductDate = r.PProductDate;
        v.PQuantity = -5;
        QVERIFY(ic.AddSimple(true, v));
        v.PQuantity = 500;
        QVERIFY(ic.AddSimple(true, v));
        const auto still = lack.Get(r.LackGuid);
        QVERIFY(still);
        QCOMPARE(still->PQuantity, 100.125);
        QVERIFY(still->ICGUID != v.ICGUID);
        QVERIFY(!lack.GetByICGUID(v.ICGUID));
    }

    // Text values are cut to their columns and stored without NULLs.
    void textsAreCut_data() { TestDb::addBackendColumn(); }
    void textsAreCut()
    {
        if (!open())
            return;
        TModelICLack r;
        r.PModel = QString(80, QLatin1Char('X'));
        QVERIFY(lack.Add(r));
        const auto got = lack.Get(r.LackGuid);
        QCOMPARE(got->PModel.size(), 50);
        TPoolQuery *q = pool()->OpenDataset(
            QStringLiteral("SELECT COUNT(*) FROM IClack WHERE Fax IS NULL OR Remark IS NULL OR LackLevel IS NULL"),
            QVariantList());
        QCOMPARE(q->value(0).toInt(), 0);
        q->close();
    }
};

QTEST_GUILESS_MAIN(TestBllICLack)
#include "tst_blliclack.moc"
