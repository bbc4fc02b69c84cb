// The quotation store on every backend the tests can reach: a line and its
// first quote written together, re-quotes in order, completion following the
// quotes, values too long for their column refused with the field named,
// all-or-nothing lists, hand-over to a colleague, and who sees what in the
// listing and the export.
#include "accounts/bllnotice.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "app/utils.h"
#include "quotes/bllquoteprice.h"
#include "testsupport.h"

#include <QTest>

namespace {

const int kMe = 7;
const int kColleague = 8;
const int kBoss = 9;

TModelQuotePrice line(const QString &model, const QString &price = QString())
{
    TModelQuotePrice v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.PQuantity = 100;
    v.CompanyCode = QStringLiteral("KH-1");
    v.Linkman = QStringLiteral("张三");
    v.Phone = QStringLiteral("0755-1");
    v.ExpectPrice = QStringLiteral("1.2");
    v.QuotePrice = price;
    v.Remark = QStringLiteral("急");
    v.huoqi = QStringLiteral("现货");
    v.OrderLevel = QStringLiteral("高");
    v.AddUserID = CurrentUserID;
    v.AddUserName = CurrentUserName;
    v.UpdateUserID = CurrentUserID;
    v.BaoCmpCode = QStringLiteral("ZELKO");
    v.BaoLinkMan = CurrentUserName;
    v.BaoPhone = QStringLiteral("0755-9");
    v.QuoteType = QuoteKind::Customer;
    return v;
}

TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

int count(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const int n = q->isOpen() && q->recordCount() ? q->value(0).toInt() : -1;
    q->close();
    return n;
}

int quotesOf(const QString &guid)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM QuoteBao WHERE QuotePriceGUID = ?"), {guid});
}

// Finished of the line as stored: -1 for NULL, -2 when there is no line.
int finishedOf(const QString &guid)
{
    TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT Finished FROM QuotePrice WHERE QuotePriceGUID = ?"), {guid});
    const int v = q->recordCount() == 0 ? -2 : (q->value(0).isNull() ? -1 : q->value(0).toInt());
    q->close();
    return v;
}

QStringList column(TPoolQuery &q, const QString &field)
{
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << Store::Row(q, r).text(field);
    return out;
}

} // namespace

class TestBllQuotePrice : public QObject
{
    Q_OBJECT
    BllQuotePrice store;

    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        TestUser::login(kMe, QStringLiteral("业务员"), 0);
        return ok;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // Finished follows the price as stored: blank or spaces give 0 and no
    // quote; a price gives 1 and exactly one quote stamped with the line's
    // UpdateTime, naming the quoting party and carrying the line's remark.
    void firstQuote_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("finished");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("/empty"))) << b << QString() << 0;
            QTest::newRow(qPrintable(b + QStringLiteral("/spaces"))) << b << QStringLiteral("   ") << 0;
            QTest::newRow(qPrintable(b + QStringLiteral("/price"))) << b << QStringLiteral(" 2.35 ") << 1;
        }
    }
    void firstQuote()
    {
        if (!open())
            return;
        QFETCH(QString, price);
        QFETCH(int, finished);
        TModelQuotePrice v = line(QStringLiteral("LM358"), price);
        QString error;
        QVERIFY2(store.AddQuotePrice(v, &error), qPrintable(error));
        QVERIFY(v.QuotePriceGUID.startsWith(QLatin1Char('{')));
        QCOMPARE(int(v.Finished), finished);
        QCOMPARE(finishedOf(v.QuotePriceGUID), finished);
        QCOMPARE(quotesOf(v.QuotePriceGUID), finished);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE CreateTime = UpdateTime AND QuoteType = 1 "
                                      "AND UpdateUserID = ? AND QuotePrice = ?"),
                       {kMe, QStringLiteral("%1").arg(price.trimmed())}),
                 1);
        if (finished) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice q JOIN QuoteBao b "
                                          "ON q.QuotePriceGUID = b.QuotePriceGUID WHERE b.AddTime = q.UpdateTime")),
                     1);
            const TModelQuoteBaoList quotes = store.GetQuotes(v.QuotePriceGUID);
            QCOMPARE(quotes.size(), 1);
            QCOMPARE(quotes.first().QuotePrice, QStringLiteral("2.35"));
            QCOMPARE(quotes.first().BaoCmpCode, QStringLiteral("ZELKO"));
            QCOMPARE(quotes.first().BaoPhone, QStringLiteral("0755-9"));
            QCOMPARE(quotes.first().Remark, QStringLiteral("急"));
            QCOMPARE(quotes.first().AddUserID, kMe);
            QCOMPARE(quotes.first().AddTime, store.GetQuotePrice(v.QuotePriceGUID).UpdateTime);
        }
        const TModelQuotePrice back = store.GetQuotePrice(v.QuotePriceGUID);
        QCOMPARE(back.PModel, QStringLiteral("LM358"));
        QCOMPARE(back.PQuantity, 100.0);
        QCOMPARE(back.huoqi, QStringLiteral("现货"));
        QCOMPARE(back.Linkman, QStringLiteral("张三"));
    }

    // Re-quotes add rows in order, move UpdateUserID/UpdateTime to the
    // quoting account; deleting the quotes one by one brings the line back
    // to unfinished with the last one; DeleteAllQuote takes the line, its
    // quotes and the notices about it. A line that is gone takes no quote.
    void requoteAndDelete_data() { TestDb::addBackendColumn(); }
    void requoteAndDelete()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TModelQuotePrice v = line(QStringLiteral("NE555"));
        QVERIFY(store.AddQuotePrice(v));
        QCOMPARE(finishedOf(v.QuotePriceGUID), 0);
        const QStringList prices{QStringLiteral("1.10"), QStringLiteral("1.05"), QStringLiteral("0.98")};
        for (const QString &price : prices)
            QVERIFY(store.AddAgainQuote(v.QuotePriceGUID, QStringLiteral("GYS-1"), QStringLiteral("李四"),
                                        QStringLiteral("021-1"), price, QStringLiteral("含税"),
                                        QStringLiteral("同事"), kColleague));
        QCOMPARE(finishedOf(v.QuotePriceGUID), 1);
        TModelQuoteBaoList quotes = store.GetQuotes(v.QuotePriceGUID);
        QCOMPARE(quotes.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(quotes.at(i).QuotePrice, prices.at(i));
        QVERIFY(quotes.at(0).BaoID < quotes.at(1).BaoID && quotes.at(1).BaoID < quotes.at(2).BaoID);
        // Recorded by a colleague: the quoting party is hidden from me without "4001".
        QCOMPARE(quotes.at(0).BaoLinkMan, QStringLiteral("***"));
        QCOMPARE(store.GetQuotePrice(v.QuotePriceGUID).UpdateUserID, kColleague);

        QVERIFY(!store.AddAgainQuote(v.QuotePriceGUID, QStringLiteral("GYS-1"), QStringLiteral("李四"), QString(),
                                     QStringLiteral("  "), QString(), QStringLiteral("同事"), kColleague));
        QCOMPARE(quotesOf(v.QuotePriceGUID), 3);

        // One by one: my line, so I may delete the colleague's quotes.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(finishedOf(v.QuotePriceGUID), 1);
            QCOMPARE(store.DeleteQuote(quotes.at(i).BaoID), BllQuotePrice::DeleteResult::Deleted);
        }
        QCOMPARE(finishedOf(v.QuotePriceGUID), 0);
        QCOMPARE(store.DeleteQuote(quotes.at(0).BaoID), BllQuotePrice::DeleteResult::Missing);
        QVERIFY(store.SetQuoteFinished(v.QuotePriceGUID));
        QCOMPARE(finishedOf(v.QuotePriceGUID), 0);

        // Somebody else's quote on somebody else's line stays.
        TModelQuotePrice other = line(QStringLiteral("TL431"), QStringLiteral("3"));
        {
            TestUser::Scope colleague(kColleague, QStringLiteral("同事"), 0);
            other.AddUserID = kColleague;
            other.AddUserName = QStringLiteral("同事");
            QVERIFY(store.AddQuotePrice(other));
        }
        const int otherQuote = store.GetQuotes(other.QuotePriceGUID).first().BaoID;
        QCOMPARE(store.DeleteQuote(otherQuote), BllQuotePrice::DeleteResult::NotAllowed);
        QCOMPARE(finishedOf(other.QuotePriceGUID), 1);

        // The whole line, with its quotes and notices.
        QVERIFY(store.AddAgainQuote(v.QuotePriceGUID, QStringLiteral("GYS-1"), QStringLiteral("李四"), QString(),
                                    QStringLiteral("1"), QString(), QStringLiteral("业务员"), kMe));
        TModelNotice n;
        n.receuserid = kColleague;
        n.noticetype = 6;
        n.message = v.QuotePriceGUID;
        QVERIFY(BllNotice().AddNotice(n));
        QVERIFY(store.DeleteAllQuote(v.QuotePriceGUID));
        QCOMPARE(finishedOf(v.QuotePriceGUID), -2);
        QCOMPARE(quotesOf(v.QuotePriceGUID), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM noticeinfo")), 0);
        QVERIFY(!store.AddAgainQuote(v.QuotePriceGUID, QStringLiteral("GYS-1"), QStringLiteral("李四"), QString(),
                                     QStringLiteral("1"), QString(), QStringLiteral("业务员"), kMe));
        QCOMPARE(quotesOf(v.QuotePriceGUID), 0);

        // Lines of others are left when an ordinary user deletes a selection.
        TModelQuotePrice mine = line(QStringLiteral("MINE"));
        QVERIFY(store.AddQuotePrice(mine));
        int deleted = -1, refused = -1;
        QVERIFY(store.DeleteQuotePrices({mine.QuotePriceGUID, other.QuotePriceGUID}, &deleted, &refused));
        QCOMPARE(deleted, 1);
        QCOMPARE(refused, 1);
        QCOMPARE(finishedOf(mine.QuotePriceGUID), -2);
        QCOMPARE(quotesOf(other.QuotePriceGUID), 1);
        QCOMPARE(boxes.count(MsgBox::Error), 0);
    }

    // Values are measured in characters against their column: a full-width
    // Chinese part number of 50 characters is stored whole; one character
    // more, a 60-character part number or a 150-character remark is refused
    // with the field named and nothing is written (not cut).
    void lengths_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("/model-50-chinese"))) << b << "PModel" << 50 << QString();
            QTest::newRow(qPrintable(b + QStringLiteral("/model-60")))
                << b << "PModel" << 60 << QStringLiteral("“型号”不能超过 50 个字符");
            QTest::newRow(qPrintable(b + QStringLiteral("/remark-100"))) << b << "Remark" << 100 << QString();
            QTest::newRow(qPrintable(b + QStringLiteral("/remark-150")))
                << b << "Remark" << 150 << QStringLiteral("“备注”不能超过 100 个字符");
            QTest::newRow(qPrintable(b + QStringLiteral("/huoqi-21")))
                << b << "huoqi" << 21 << QStringLiteral("“货期”不能超过 20 个字符");
            QTest::newRow(qPrintable(b + QStringLiteral("/price-21")))
                << b << "QuotePrice" << 21 << QStringLiteral("“报价”不能超过 20 个字符");
        }
    }
    void lengths()
    {
        if (!open())
            return;
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(QString, message);
        const QString value = QString(length, QChar(0x82AF)); // 芯
        TModelQuotePrice v = line(QStringLiteral("BASE"), QStringLiteral("1"));
        if (field == QLatin1String("PModel"))
            v.PModel = value;
        else if (field == QLatin1String("Remark"))
            v.Remark = value;
        else if (field == QLatin1String("huoqi"))
            v.huoqi = value;
        else
            v.QuotePrice = QString(length, QLatin1Char('9'));
        QCOMPARE(BllQuotePrice::CheckQuotePrice(v), message);
        QString error;
        const bool ok = store.AddQuotePrice(v, &error);
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(error, message);
        if (!ok) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuoteBao")), 0);
            return;
        }
        const TModelQuotePrice back = store.GetQuotePrice(v.QuotePriceGUID);
        QCOMPARE(field == QLatin1String("PModel") ? back.PModel : back.Remark, value);
        QCOMPARE(store.GetQuotes(v.QuotePriceGUID).first().Remark, back.Remark);
    }

    // A list is stored whole or not at all: a refused line names its
    // position; a line the database refuses (a GUID already taken) rolls
    // back the lines before it.
    void listAllOrNothing_data() { TestDb::addBackendColumn(); }
    void listAllOrNothing()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TModelQuotePriceList lines{line(QStringLiteral("A1"), QStringLiteral("1")), line(QString(60, QLatin1Char('B'))),
                                   line(QStringLiteral("C1"))};
        QString error;
        QVERIFY(!store.AddQuotePriceList(lines, &error));
        QCOMPARE(error, QStringLiteral("第 2 行：“型号”不能超过 50 个字符"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 0);

        TModelQuotePrice first = line(QStringLiteral("DUP"));
        QVERIFY(store.AddQuotePrice(first));
        TModelQuotePrice clash = line(QStringLiteral("CLASH"));
        clash.QuotePriceGUID = first.QuotePriceGUID;
        lines = {line(QStringLiteral("A1"), QStringLiteral("1")), clash};
        QVERIFY(!store.AddQuotePriceList(lines, &error));
        QCOMPARE(error, QStringLiteral("写入数据库失败，没有保存任何记录"));
        QVERIFY(lines.first().QuotePriceGUID.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuoteBao")), 0);
        QCOMPARE(boxes.count(MsgBox::Error), 1); // the database error itself
        boxes.clear();

        // Many lines go in several statements: a clash late in the list still
        // takes back the lines before it; without it all of them arrive, each
        // quoted one with exactly its own quote.
        lines.clear();
        for (int i = 0; i < 95; ++i)
            lines << line(QStringLiteral("M%1").arg(i), i % 3 ? QString() : QString::number(i));
        lines[90].QuotePriceGUID = first.QuotePriceGUID;
        QVERIFY(!store.AddQuotePriceList(lines, &error));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuoteBao")), 0);
        lines[90].QuotePriceGUID.clear();
        QVERIFY(store.AddQuotePriceList(lines, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(lines.at(0).CreateTime, lines.at(94).CreateTime);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")), 96);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice WHERE Finished IS NULL")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuotePrice q JOIN QuoteBao b ON q.QuotePriceGUID = "
                                      "b.QuotePriceGUID AND q.QuotePrice = b.QuotePrice AND q.Finished = 1")),
                 32);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM QuoteBao")), 32);
    }

    // Handing lines to a colleague makes him responsible for them and gives
    // him one notice per line, which his reminder list shows, and the lines
    // stay reachable for him after he deleted the notices.
    void handOver_data() { TestDb::addBackendColumn(); }
    void handOver()
    {
        if (!open())
            return;
        TModelQuotePriceList lines{line(QStringLiteral("H1")), line(QStringLiteral("H2"))};
        QVERIFY(store.AddQuotePriceList(lines, TQuoteHandOver{kColleague, QStringLiteral("业务员")}));
        for (const TModelQuotePrice &v : lines)
            QCOMPARE(store.GetQuotePrice(v.QuotePriceGUID).UpdateUserID, kColleague);
        const TModelReminderList reminders = BllNotice().GetReminders(kColleague, false, QDate::currentDate());
        QStringList notices;
        for (const TModelReminder &r : reminders)
            if (r.noticetype == 6) {
                QCOMPARE(r.title, QStringLiteral("用户:业务员向你发送询价"));
                notices << r.message;
            }
        notices.sort();
        QStringList guids{lines.at(0).QuotePriceGUID, lines.at(1).QuotePriceGUID};
        guids.sort();
        QCOMPARE(notices, guids);

        for (const QString &g : guids)
            QVERIFY(BllNotice().DelNotice(g));
        TestUser::Scope colleague(kColleague, QStringLiteral("同事"), 0);
        TPoolQuery q;
        QVERIFY(store.QryQuotePrice({}, &q));
        QCOMPARE(q.recordCount(), 2);
    }

    // Who sees what, in the listing and in the export.
    void visibility_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("models");     // lines listed, by creation
        QTest::addColumn<QStringList>("linkmen");    // their contacts
        QTest::addColumn<QStringList>("quoters");    // export: quoting party per row
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("/ordinary")))
                << b << 0 << QStringList() << QStringList{"MINE", "HANDED"} << QStringList{"张三", ""}
                << QStringList{"", "***"};
            QTest::newRow(qPrintable(b + QStringLiteral("/all-lines")))
                << b << 2 << QStringList() << QStringList{"MINE", "HANDED", "OTHERS"} << QStringList{"张三", "", ""}
                << QStringList{"", "***", "***", "***"};
            QTest::newRow(qPrintable(b + QStringLiteral("/4001")))
                << b << 2 << QStringList{"4001"} << QStringList{"MINE", "HANDED", "OTHERS"}
                << QStringList{"张三", "", ""} << QStringList{"", "李四", "李四", "李四"};
            QTest::newRow(qPrintable(b + QStringLiteral("/administrator")))
                << b << 1 << QStringList() << QStringList{"MINE", "HANDED", "OTHERS"}
                << QStringList{"张三", "张三", "张三"} << QStringList{"", "李四", "李四", "李四"};
        }
    }
    void visibility()
    {
        if (!open())
            return;
        QFETCH(int, userType);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, models);
        QFETCH(QStringList, linkmen);
        QFETCH(QStringList, quoters);
        TModelQuotePrice mine = line(QStringLiteral("MINE"));
        QVERIFY(store.AddQuotePrice(mine));
        QTest::qWait(5); // distinct creation times
        {
            TestUser::Scope boss(kBoss, QStringLiteral("经理"), 1);
            TModelQuotePriceList handed{line(QStringLiteral("HANDED"))};
            QVERIFY(store.AddQuotePriceList(handed, TQuoteHandOver{kMe, QStringLiteral("经理")}));
            QTest::qWait(5);
            TModelQuotePrice others = line(QStringLiteral("OTHERS"));
            QVERIFY(store.AddQuotePrice(others));
            for (const QString &g : {handed.first().QuotePriceGUID, others.QuotePriceGUID})
                QVERIFY(store.AddAgainQuote(g, QStringLiteral("GYS"), QStringLiteral("李四"), QString(),
                                            QStringLiteral("5"), QString(), QStringLiteral("经理"), kBoss));
            QVERIFY(store.AddAgainQuote(others.QuotePriceGUID, QStringLiteral("GYS"), QStringLiteral("李四"), QString(),
                                        QStringLiteral("4"), QString(), QStringLiteral("经理"), kBoss));
        }
        // The boss's quote made the boss responsible for HANDED again; hand it back.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("UPDATE QuotePrice SET UpdateUserID = ? WHERE PModel = 'HANDED'"), {kMe})
                == 1);
        TestUser::login(kMe, QStringLiteral("业务员"), userType, rights);

        TPoolQuery list;
        QVERIFY(store.QryQuotePrice({}, &list));
        QCOMPARE(column(list, QStringLiteral("PModel")), models);
        QCOMPARE(column(list, QStringLiteral("Linkman")), linkmen);
        QCOMPARE(column(list, QStringLiteral("Finished")).first(), QStringLiteral("未完成"));

        TPoolQuery out;
        QVERIFY(store.QryQuoteExport({}, &out));
        QCOMPARE(out.fieldCount(), BllQuotePrice::ExportTitle().split(QLatin1Char(',')).size());
        QCOMPARE(column(out, QStringLiteral("BaoLinkMan")), quoters);

        TQuoteCriteria c;
        c.status = TQuoteCriteria::Status::Quoted;
        c.text = QStringLiteral("o");        // prefix of OTHERS only
        QVERIFY(store.QryQuotePrice(c, &list));
        QCOMPARE(list.recordCount(), models.contains(QStringLiteral("OTHERS")) ? 1 : 0);
        c = {};
        c.text = QStringLiteral("%");       // taken literally
        QVERIFY(store.QryQuotePrice(c, &list));
        QCOMPARE(list.recordCount(), 0);
        c = {};
        c.status = TQuoteCriteria::Status::NotQuoted;
        c.setDays(QDate::currentDate(), QDate::currentDate());
        QVERIFY(store.QryQuotePrice(c, &list));
        QCOMPARE(column(list, QStringLiteral("PModel")), QStringList{QStringLiteral("MINE")});
        c.setDays(QDate::currentDate().addDays(1), QDate::currentDate().addDays(2));
        QVERIFY(store.QryQuotePrice(c, &list));
        QCOMPARE(list.recordCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBllQuotePrice)
#include "tst_bllquoteprice.moc"
