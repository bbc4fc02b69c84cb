// A new database receives the whole schema on every backend, and running the
// creation again changes nothing.
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/schema.h"
#include "app/schemadef.h"
#include "testsupport.h"

#include <QTest>

class TestSchema : public QObject
{
    Q_OBJECT
    TBaseDbMrg &pool() { return *DataModule1->DBOperate; }

    int count(const QString &table)
    {
        TPoolQuery *q = pool().OpenDataset(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        const int n = q->value(0).toInt();
        q->close();
        return n;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    void newDatabaseGetsEverything_data() { TestDb::addBackendColumn(); }
    void newDatabaseGetsEverything()
    {
        QFETCH(QString, backend);
        MsgRecorder boxes;
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err, true), qPrintable(err));
        for (const TableDef &t : Schema::tables()) {
            QVERIFY2(Schema::tableExists(pool(), t.name), qPrintable(t.name));
            for (const ColumnDef &c : t.columns)
                QVERIFY2(Schema::columnExists(pool(), t.name, c.name), qPrintable(t.name + QLatin1Char('.') + c.name));
            for (const IndexDef &i : t.indexes)
                QVERIFY2(Schema::indexExists(pool(), i.name), qPrintable(i.name));
        }
        QVERIFY(Schema::triggerExists(pool(), SqlDialect::adminTriggerName()));
        QVERIFY(!Schema::tableExists(pool(), QStringLiteral("NoSuchTable")));
        QVERIFY(!Schema::columnExists(pool(), QStringLiteral("ic"), QStringLiteral("NoSuchColumn")));
        QCOMPARE(count(QStringLiteral("Companys")), 1);
        QCOMPARE(count(QStringLiteral("virtualset")), 1);

        const Schema::Result again = Schema::ensure(pool());
        QVERIFY(again.ok);
        QCOMPARE(again.created, QStringList());
        QCOMPARE(count(QStringLiteral("Companys")), 1);
        QCOMPARE(boxes.shown.size(), 0);
    }

    // An administrator account cannot be deleted; the others can.
    void administratorsSurviveDelete_data() { TestDb::addBackendColumn(); }
    void administratorsSurviveDelete()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        const QString ins = QStringLiteral("INSERT INTO UserAccount (UserName, UserType, AccountStatus) VALUES (?, ?, ?)");
        QCOMPARE(pool().ExecAnSql(ins, {QStringLiteral("admin"), 1, 1}), 1);
        QCOMPARE(pool().ExecAnSql(ins, {QStringLiteral("clerk"), 0, 1}), 1);
        pool().ExecAnSql(QStringLiteral("DELETE FROM UserAccount WHERE UserID > ?"), {0});
        TPoolQuery *q = pool().OpenDataset(QStringLiteral("SELECT UserName, UserType FROM UserAccount"), QVariantList());
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->value(QStringLiteral("UserName")).toString(), QStringLiteral("admin"));
        q->close();
    }

    // The SQL Server form is generated from the same definitions.
    void sqlServerScript()
    {
        const auto d = SqlDialect::create(DbType::MSSql);
        const QString script = Schema::creationScript(*d).join(QStringLiteral(";\n"));
        for (const TableDef &t : Schema::tables())
            QVERIFY(script.contains(QStringLiteral("CREATE TABLE ") + t.name + QStringLiteral(" (")));
        QVERIFY(script.contains(QStringLiteral("IDENTITY(1,1)")));
        QVERIFY(script.contains(QStringLiteral("DECIMAL(18,4)")));
        QVERIFY(script.contains(QStringLiteral("CREATE UNIQUE INDEX")));
        QVERIFY(script.contains(QStringLiteral("TrigDeleteUser")));
        QVERIFY(!script.contains(QStringLiteral("AUTOINCREMENT")));
        QVERIFY(!script.contains(QStringLiteral("CITEXT")));
    }

    void rowLimits()
    {
        const auto ms = SqlDialect::create(DbType::MSSql);
        const auto lite = SqlDialect::create(DbType::SQLite);
        QCOMPARE(ms->limited(QStringLiteral("SELECT a FROM t"), 5), QStringLiteral("SELECT TOP 5 a FROM t"));
        QCOMPARE(ms->limited(QStringLiteral("select distinct a from t"), 5), QStringLiteral("select distinct TOP 5 a from t"));
        QCOMPARE(lite->limited(QStringLiteral("SELECT a FROM t"), 5), QStringLiteral("SELECT a FROM t LIMIT 5"));
        QCOMPARE(SqlLike::contains(QStringLiteral("a%b_c!d")), QStringLiteral("%a!%b!_c!!d%"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
