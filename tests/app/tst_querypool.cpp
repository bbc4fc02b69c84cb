// The query pool on every backend the tests can reach: pool semantics, bound
// values, error reporting and transactions.
#include "app/datamodule.h"
#include "app/querypool.h"
#include "app/zelkoerror.h"
#include "testsupport.h"

#include <QDateTime>
#include <QTest>

class TestQueryPool : public QObject
{
    Q_OBJECT
    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        return ok;
    }

    int addPrivilege(int userId, const QString &item)
    {
        return pool()->ExecAnSql(QStringLiteral("INSERT INTO UserPrivilege (UserID, Itemname, cnname) VALUES (?, ?, ?)"),
                                 {userId, item, QString()});
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    void maxHelpers_data() { TestDb::addBackendColumn(); }
    void maxHelpers()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        QCOMPARE(pool()->GetNextId(QStringLiteral("UserPrivilege"), QStringLiteral("UserID")), 1);
        QCOMPARE(pool()->GetLastID(QStringLiteral("UserPrivilege"), QStringLiteral("UserID")), 0);
        QCOMPARE(addPrivilege(-5, QStringLiteral("a")), 1);
        QCOMPARE(pool()->GetNextId(QStringLiteral("UserPrivilege"), QStringLiteral("UserID")), 1);
        QCOMPARE(pool()->GetLastID(QStringLiteral("UserPrivilege"), QStringLiteral("UserID")), 0);
        QCOMPARE(addPrivilege(41, QStringLiteral("b")), 1);
        QCOMPARE(pool()->GetNextId(QStringLiteral("UserPrivilege"), QStringLiteral("UserID")), 42);
        QCOMPARE(pool()->GetLastID(QStringLiteral("UserPrivilege"), QStringLiteral("UserID")), 41);
        QCOMPARE(boxes.shown.size(), 0);
    }

    void poolReuse_data() { TestDb::addBackendColumn(); }
    void poolReuse()
    {
        if (!open())
            return;
        addPrivilege(1, QStringLiteral("x"));
        const int before = pool()->PoolCount();
        TPoolQuery *a = pool()->OpenDataset(QStringLiteral("SELECT * FROM UserPrivilege"), QVariantList());
        TPoolQuery *b = pool()->OpenDataset(QStringLiteral("SELECT * FROM UserPrivilege"), QVariantList());
        QVERIFY(a->isOpen() && b->isOpen());
        QVERIFY(a != b);
        const int grown = pool()->PoolCount();
        a->close();
        TPoolQuery *c = pool()->OpenDataset(QStringLiteral("SELECT * FROM UserPrivilege"), QVariantList());
        QCOMPARE(c, a);
        QCOMPARE(pool()->PoolCount(), grown);
        QVERIFY(grown <= before + 2);
        b->close();
        c->close();

        // A named query is kept for those who ask for it by name: an
        // anonymous caller never gets it, open or closed.
        TPoolQuery *named = pool()->GetAnQuery(QStringLiteral("Stock"));
        QCOMPARE(named->name(), QStringLiteral("MyPoolStock"));
        QCOMPARE(pool()->GetAnQuery(QStringLiteral("Stock")), named);
        QList<TPoolQuery *> busy;
        for (int i = 0; i < 5; ++i) {
            TPoolQuery *q = pool()->GetAnQuery();
            QVERIFY(q != named);
            QVERIFY(pool()->Opendataset(QStringLiteral("SELECT 1"), q));   // keep it busy
            busy << q;
        }
        for (TPoolQuery *q : busy)
            q->close();
        QVERIFY(pool()->PoolFreeCount() >= 1);

        // While someone still reads the named query's rows, a second open of
        // that name runs on another query and leaves those rows alone.
        TPoolQuery *first = pool()->OpenNamedDataset(QStringLiteral("Stock"), QStringLiteral("SELECT ? AS v"), {1});
        QCOMPARE(first, named);
        TPoolQuery *second = pool()->OpenNamedDataset(QStringLiteral("Stock"), QStringLiteral("SELECT ? AS v"), {2});
        QVERIFY(second != first);
        QCOMPARE(first->value(0).toInt(), 1);
        QCOMPARE(second->value(0).toInt(), 2);
        first->close();
        second->close();
        QCOMPARE(pool()->OpenNamedDataset(QStringLiteral("Stock"), QStringLiteral("SELECT ? AS v"), {3}), named);
        named->close();
    }

    // Statements with values keep their prepared form per statement text:
    // alternating between two statements prepares each once, and a failed
    // statement is prepared afresh the next time.
    void preparedPerText_data() { TestDb::addBackendColumn(); }
    void preparedPerText()
    {
        if (!open())
            return;
        addPrivilege(1, QStringLiteral("x"));
        const int before = pool()->PreparedCount();
        const QString a = QStringLiteral("SELECT COUNT(*) FROM UserPrivilege WHERE UserID = ?");
        const QString b = QStringLiteral("SELECT COUNT(*) FROM UserPrivilege WHERE Itemname = ?");
        for (int i = 0; i < 10; ++i) {
            TPoolQuery *q = pool()->OpenDataset(i % 2 ? a : b, {i % 2 ? QVariant(1) : QVariant(QStringLiteral("x"))});
            QCOMPARE(q->value(0).toInt(), 1);
            q->close();
        }
        QCOMPARE(pool()->PreparedCount(), before + 2);
        // More texts than the pool keeps: the oldest make room.
        for (int i = 0; i < TBaseDbMrg::MaxPrepared + 5; ++i)
            pool()->OpenDataset(QStringLiteral("SELECT %1 + ? AS v").arg(i), {1})->close();
        QCOMPARE(pool()->PreparedCount(), TBaseDbMrg::MaxPrepared);
        MsgRecorder boxes;
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (?)"), {1}), -1);
        QCOMPARE(boxes.count(MsgBox::Error), 1);
        TPoolQuery *q = pool()->OpenDataset(a, {1});
        QCOMPARE(q->value(0).toInt(), 1);
        q->close();
    }

    void adoptLimit_data() { TestDb::addBackendColumn(); }
    void adoptLimit()
    {
        if (!open())
            return;
        while (pool()->PoolCount() < pool()->TotCount() - 1)
            pool()->GetAnQuery(QStringLiteral("n") + QString::number(pool()->PoolCount()));
        auto *fits = new TPoolQuery(QStringLiteral("outside1"));
        pool()->AddAnOutAdo(fits);
        QCOMPARE(pool()->PoolCount(), 20);
        TPoolQuery outside(QStringLiteral("outside2"));
        try {
            pool()->AddAnOutAdo(&outside);
            QFAIL("the pool took a 21st query");
        } catch (const ZelkoError &e) {
            QCOMPARE(e.message(), QStringLiteral("已经达到最大限度不允许在添加新的QUERY"));
        }
        QCOMPARE(pool()->PoolCount(), 20);
        // The refused query was connected to the pool's database and can still be used.
        QVERIFY(pool()->Opendataset(QStringLiteral("SELECT 1 AS One"), &outside));
        QCOMPARE(outside.value(QStringLiteral("one")).toInt(), 1);
    }

    void execResults_data() { TestDb::addBackendColumn(); }
    void execResults()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("DELETE FROM UserPrivilege WHERE UserID = 999")), 0);
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("DELETE FROM UserPrivilege WHERE UserID = ?"), {999}), 0);
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("DELET FROM nowhere")), -1);
        QCOMPARE(boxes.shown.size(), 0);
        addPrivilege(3, QStringLiteral("a"));
        addPrivilege(3, QStringLiteral("b"));
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("UPDATE UserPrivilege SET cnname = ? WHERE UserID = ?"),
                                   {QStringLiteral("n"), 3}), 2);
        QCOMPARE(pool()->ExecNamed(QStringLiteral("UPDATE UserPrivilege SET cnname = :n WHERE UserID = :u"),
                                   SqlNamedParams{{QStringLiteral("n"), QStringLiteral("m")}, {QStringLiteral(":u"), 3}}),
                 2);
        QCOMPARE(pool()->DeleteSomeThing(QStringLiteral("UserPrivilege"), QStringLiteral("Itemname"), QStringLiteral("a")), 1);
        QVERIFY(!pool()->IsExitThis(QStringLiteral("UserPrivilege"), QStringLiteral("Itemname"), QStringLiteral("a")));
        QVERIFY(pool()->IsExitThis(QStringLiteral("UserPrivilege"), QStringLiteral("Itemname"), QStringLiteral("B")));
        QCOMPARE(boxes.shown.size(), 0);
    }

    // A failure is reported once through the error box and gives the neutral result.
    void errorsReportedOnce_data() { TestDb::addBackendColumn(); }
    void errorsReportedOnce()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT * FROM NoSuchTable WHERE a = ?"), {1});
        QVERIFY(q);
        QVERIFY(!q->isOpen());
        QCOMPARE(q->recordCount(), 0);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].kind, MsgBox::Error);
        QCOMPARE(boxes.shown[0].caption, QStringLiteral("错误"));
        QVERIFY2(boxes.shown[0].text.startsWith(QStringLiteral("异常类型<")), qPrintable(boxes.shown[0].text));
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral(">;")));

        boxes.clear();
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO NoSuchTable VALUES (?)"), {1}), -1);
        QCOMPARE(boxes.shown.size(), 1);

        // Names outside the program's own schema never reach SQL.
        boxes.clear();
        QCOMPARE(pool()->GetNextId(QStringLiteral("UserPrivilege; DROP TABLE ic"), QStringLiteral("ID")), 1);
        QVERIFY(!pool()->GetSomeThing(QStringLiteral("UserPrivilege"), QStringLiteral("ID) FROM ic --"),
                                      QStringLiteral("ID"), 1).isValid());
        QCOMPARE(pool()->DeleteSomeThing(QStringLiteral("ic"), QStringLiteral("1=1 OR ICID"), 1), -1);
        QCOMPARE(boxes.shown.size(), 3);
        QVERIFY(Schema_tableStillThere());
    }

    // Values with quotes, colons and question marks are stored and read back verbatim.
    void valuesVerbatim_data() { TestDb::addBackendColumn(); }
    void valuesVerbatim()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        const QString tricky = QStringLiteral("O'Brien: 12:30 ''x'' ? :name \"q\" 中文 %_!");
        QCOMPARE(addPrivilege(7, tricky), 1);
        QCOMPARE(pool()->GetSomeThing(QStringLiteral("UserPrivilege"), QStringLiteral("Itemname"),
                                      QStringLiteral("UserID"), 7).toString(), tricky);
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT Itemname FROM UserPrivilege WHERE Itemname = ?"), {tricky});
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->value(QStringLiteral("ITEMNAME")).toString(), tricky);
        q->close();
        // A colon in the statement text itself is no parameter.
        q = pool()->OpenDataset(QStringLiteral("SELECT '12:30:00' AS t"));
        QVERIFY(q->isOpen());
        QCOMPARE(q->value(0).toString(), QStringLiteral("12:30:00"));
        q->close();
        // Dates go in bound and come back as the same moment.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO OperationLog (LogGUID, UserID, CreateTime) VALUES (?, ?, ?)"),
                                   {QStringLiteral("{00000000-0000-0000-0000-000000000001}"), 1, when}), 1);
        q = pool()->OpenDataset(QStringLiteral("SELECT CreateTime FROM OperationLog WHERE CreateTime >= ? AND CreateTime <= ?"),
                                {when.addSecs(-1), when.addSecs(1)});
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->value(0).toDateTime(), when);
        q->close();
        QCOMPARE(boxes.shown.size(), 0);
    }

    void transactions_data() { TestDb::addBackendColumn(); }
    void transactions()
    {
        if (!open())
            return;
        QVERIFY(pool()->StartBatch());
        addPrivilege(1, QStringLiteral("kept"));
        QVERIFY(pool()->StartBatch());        // joins
        addPrivilege(1, QStringLiteral("inner"));
        QVERIFY(pool()->CommitBatch());       // inner: nothing committed yet
        QVERIFY(pool()->InBatch());
        QVERIFY(pool()->CommitBatch());
        QVERIFY(!pool()->InBatch());
        QCOMPARE(count(), 2);

        QVERIFY(pool()->StartBatch());
        addPrivilege(2, QStringLiteral("lost"));
        QVERIFY(pool()->StartBatch());
        pool()->CancelBatch();                // an inner failure dooms the whole unit
        QVERIFY(!pool()->CommitBatch());
        QCOMPARE(count(), 2);
        QVERIFY(!pool()->CommitBatch());      // nothing open
    }

private:
    int count()
    {
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM UserPrivilege"));
        const int n = q->value(0).toInt();
        q->close();
        return n;
    }
    bool Schema_tableStillThere()
    {
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT COUNT(*) FROM ic"));
        const bool ok = q->isOpen();
        q->close();
        return ok;
    }
};

QTEST_GUILESS_MAIN(TestQueryPool)
#include "tst_querypool.moc"
