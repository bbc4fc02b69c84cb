// The store toolkit: the one text sanitiser of the store boundary, cutting
// to a column, and what reaches and leaves the database on every backend.
#include "app/datamodule.h"
#include "app/querypool.h"
#include "app/store.h"
#include "customers/bllcustomer.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QTest>

namespace {
const QChar kLoneHigh(char16_t(0xD83D));
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");    // one character, two UTF-16 units
}

class TestStore : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    QStringList models(const QString &key, TStockCriteria::Match match)
    {
        TStockCriteria c;
        c.models = {key};
        c.match = match;
        QStringList out;
        for (const TModelsimpleIC &ic : BllSimpleIC().GetList(c))
            out << ic.PModel;
        out.sort();
        return out;
    }

private slots:
    void initTestCase() { m_home = new TempHome; }
    void cleanupTestCase()
    {
        TestDb::close();
        delete m_home;
    }

    void clean_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << QStringLiteral("LM317 电源") << QStringLiteral("LM317 电源");
        QTest::newRow("nul") << QStringLiteral("AB") + QChar(0) + QStringLiteral("CD") << QStringLiteral("ABCD");
        QTest::newRow("c0 and del") << QStringLiteral("a\x01" "b\x1b" "c\x7f") << QStringLiteral("abc");
        QTest::newRow("tab and breaks") << QStringLiteral("a\tb\r\nc") << QStringLiteral("a\tb\r\nc");
        QTest::newRow("lone high") << QStringLiteral("x") + kLoneHigh + QStringLiteral("y")
                                   << QStringLiteral("x\uFFFDy");
        QTest::newRow("lone low") << QStringLiteral("x") + QChar(char16_t(0xDE00)) << QStringLiteral("x\uFFFD");
        QTest::newRow("pair kept") << kEmoji << kEmoji;
    }
    void clean()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Store::clean(in), out);
    }

    // Cutting counts characters as the database does and never splits a pair.
    void cutAtCharacterBoundary()
    {
        QCOMPARE(Store::cut(QStringLiteral("abcd"), 2), QStringLiteral("ab"));
        QCOMPARE(Store::cut(QStringLiteral("a") + kEmoji, 2), QStringLiteral("a"));
        QCOMPARE(Store::cut(QStringLiteral("a") + kEmoji, 3), QStringLiteral("a") + kEmoji);
        QCOMPARE(Store::text(QStringLiteral("  x  "), 0), QStringLiteral("x"));
        QVERIFY(!Store::text(QString()).isNull());
        // Lengths count UTF-16 units, as SQL Server's nvarchar does (no
        // backend holds less): a character outside the basic plane takes two.
        const QString fifty = QString(48, QLatin1Char('m')) + kEmoji;
        QVERIFY(Store::fits(QStringLiteral("ic"), QStringLiteral("PModel"), fifty));
        QVERIFY(!Store::fits(QStringLiteral("ic"), QStringLiteral("PModel"), QLatin1Char('m') + fifty));
        QVERIFY(Store::fits(QStringLiteral("ic"), QStringLiteral("PModel"), QString(50, QChar(0x4E2D))));
    }

    // A text with NUL, a lone surrogate and an emoji at the column limit is
    // stored as the sanitiser says, and searching for what was typed finds
    // exactly that row in every mode.
    void roundTripAndSearch_data() { TestDb::addBackendColumn(); }
    void roundTripAndSearch()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        TestUser::login(1, QStringLiteral("admin"), 1);
        MsgRecorder boxes;
        const QString typed = QStringLiteral("AB") + QChar(0) + QStringLiteral("CD") + kLoneHigh
                              + QString(44, QLatin1Char('x')) + kEmoji + QStringLiteral("TAIL");
        const QString stored = Store::column(QStringLiteral("ic"), QStringLiteral("PModel"), typed);
        // The emoji would end beyond the column: it is left out whole, never split.
        QCOMPARE(stored, QStringLiteral("ABCD\uFFFD") + QString(44, QLatin1Char('x')));
        BllSimpleIC ic;
        for (const QString &m : {typed, QStringLiteral("AB"), QStringLiteral("ABXCD")}) {
            TModelsimpleIC v;
            v.PModel = m;
            v.PQuantity = 1;
            QVERIFY(ic.AddSimple(true, v));
        }
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT PModel FROM ic WHERE PModel LIKE ?"),
                                            {QStringLiteral("ABCD%")});
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->value(0).toString(), stored);
        q->close();
        for (auto match : {TStockCriteria::Match::Exact, TStockCriteria::Match::Prefix,
                           TStockCriteria::Match::Contains})
            QCOMPARE(models(match == TStockCriteria::Match::Exact ? typed : QStringLiteral("AB") + QChar(0)
                                                                             + QStringLiteral("CD"),
                            match),
                     QStringList{stored});
        QVERIFY(boxes.shown.isEmpty());
    }

    // Exact, prefix and contains searches fold letters alike: ASCII letters
    // on every backend, and letters outside ASCII the same way in all three.
    void caseFoldingAgrees_data() { TestDb::addBackendColumn(); }
    void caseFoldingAgrees()
    {
        QFETCH(QString, backend);
        QVERIFY(TestDb::openFresh(backend));
        TestUser::login(1, QStringLiteral("admin"), 1);
        BllSimpleIC ic;
        for (const char *m : {"ÄBC-1", "äbc-1", "ABC-1"}) {
            TModelsimpleIC v;
            v.PModel = QString::fromUtf8(m);
            v.PQuantity = 1;
            QVERIFY(ic.AddSimple(true, v));
        }
        using M = TStockCriteria::Match;
        QCOMPARE(models(QStringLiteral("abc-1"), M::Exact), QStringList{QStringLiteral("ABC-1")});
        QCOMPARE(models(QStringLiteral("abc-"), M::Prefix), QStringList{QStringLiteral("ABC-1")});
        // Items whose part numbers differ only by case are one item where the
        // backend folds those letters (PostgreSQL), two where it does not.
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM ic"));
        const int items = q->value(0).toInt();
        q->close();
        QCOMPARE(models(QStringLiteral("bc-1"), M::Contains).size(), items);
        const QStringList exact = models(QStringLiteral("äbc-1"), M::Exact);
        QVERIFY(!exact.isEmpty());
        QCOMPARE(models(QStringLiteral("äbc-"), M::Prefix), exact);
        QCOMPARE(models(QStringLiteral("äbc-"), M::Contains), exact);
    }

    // The error box says what went wrong, never the statement or its values;
    // those go to the day log.
    void errorBoxHoldsNoSql_data() { TestDb::addBackendColumn(); }
    void errorBoxHoldsNoSql()
    {
        QFETCH(QString, backend);
        QVERIFY(TestDb::openFresh(backend));
        MsgRecorder boxes;
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO NoSuchTable (Secretcol) VALUES (?)"),
                                   {QStringLiteral("geheim-42")}),
                 -1);
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO UserAccount (UserID, UserName) VALUES (?, ?)"),
                                   {1, QStringLiteral("dup-geheim")}),
                 1);
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO UserAccount (UserID, UserName) VALUES (?, ?)"),
                                   {1, QStringLiteral("dup-geheim")}),
                 -1);
        QCOMPARE(boxes.count(MsgBox::Error), 2);
        for (const ShownBox &b : boxes.shown) {
            QVERIFY2(!b.text.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive), qPrintable(b.text));
            QVERIFY2(!b.text.contains(QStringLiteral("geheim")), qPrintable(b.text));
            QVERIFY(b.text.startsWith(QStringLiteral("异常类型<")));
        }
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
