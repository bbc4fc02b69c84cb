// A new database receives the whole schema on every backend, and running the
// creation again changes nothing.
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/schema.h"
#include "app/schemadef.h"
#include "testsupport.h"

#include <QDateTime>
#include <QTest>

// Every data-driven test starts from TestDb::openFresh, so the checks run against each backend in
// turn.
class TestSchema : public QObject
{
    Q_OBJECT
    TBaseDbMrg &pool() { return *DataModule1->DBOperate; }

    // Returns the first column of the first row of a COUNT(*) over the named table.
    int count(const QString &table)
    {
        TPoolQuery *q = pool().OpenDataset(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        const int n = q->value(0).toInt();
        q->close();
        return n;
    }

private slots:
    // Only the database connection needs closing; this test makes no TempHome.
    void cleanupTestCase() { TestDb::close(); }

    void newDatabaseGetsEverything_data() { TestDb::addBackendColumn(); }
    void newDatabaseGetsEverything()
    {
        QFETCH(QString, backend);
        // Records every message box shown while it exists; the test ends by requiring none.
        MsgRecorder boxes;
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err, true), qPrintable(err));
        // All tables, columns and indexes in the definitions are looked up in the live database,
        // so a definition the creation skipped fails with its own name.
        for (const TableDef &t : Schema::tables()) {
            QVERIFY2(Schema::tableExists(pool(), t.name), qPrintable(t.name));
            for (const ColumnDef &c : t.columns)
                QVERIFY2(Schema::columnExists(pool(), t.name, c.name), qPrintable(t.name + QLatin1Char('.') + c.name));
            for (const IndexDef &i : t.indexes)
                QVERIFY2(Schema::indexExists(pool(), i.name), qPrintable(i.name));
        }
        QVERIFY(Schema::triggerExists(pool(), SqlDialect::adminTriggerName()));
        // Negative cases show that the existence checks can report false at all.
        QVERIFY(!Schema::tableExists(pool(), QStringLiteral("NoSuchTable")));
        QVERIFY(!Schema::columnExists(pool(), QStringLiteral("ic"), QStringLiteral("NoSuchColumn")));
        // Creation leaves exactly one row in Companys and in virtualset.
        QCOMPARE(count(QStringLiteral("Companys")), 1);
        QCOMPARE(count(QStringLiteral("virtualset")), 1);

        // Running creation again must report success and create nothing, and the row count on the
        // next line shows that no seed row was added twice.
        const Schema::Result again = Schema::ensure(pool());
        QVERIFY(again.ok);
        QCOMPARE(again.created, QStringList());
        QCOMPARE(count(QStringLiteral("Companys")), 1);
        QCOMPARE(boxes.shown.size(), 0);
    }

    // An administrator account cannot be deleted; the others can.
    void administratorsSurviveDelete_data() { TestDb::addBackendColumn(); }
    // The clerk row is user type 0 and the admin row type 1. A DELETE that matches both must leave
    // only the admin.
    void administratorsSurviveDelete()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        const QString ins = QStringLiteral("INSERT INTO UserAccount (UserName, UserType, AccountStatus) VALUES (?, ?, ?)");
        QCOMPARE(pool().ExecAnSql(ins, {QStringLiteral("admin"), 1, 1}), 1);
        QCOMPARE(pool().ExecAnSql(ins, {QStringLiteral("clerk"), 0, 1}), 1);
        // How many rows the backend reports as deleted is not checked; the rows that remain are.
        pool().ExecAnSql(QStringLiteral("DELETE FROM UserAccount WHERE UserID > ?"), {0});
        TPoolQuery *q = pool().OpenDataset(QStringLiteral("SELECT UserName, UserType FROM UserAccount"), QVariantList());
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->value(QStringLiteral("UserName")).toString(), QStringLiteral("admin"));
        q->close();
    }

    // A database as an older release left it is brought to the current form
    // with its rows intact; finished quotations become replies exactly once.
    void upgradeOlderDatabase_data() { TestDb::addBackendColumn(); }
    // Strips a freshly created database back to an older form, fills it with older rows, then runs
    // the upgrade twice.
    void upgradeOlderDatabase()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        // Created after openFresh, so only boxes shown during the upgrade steps below are counted.
        MsgRecorder boxes;
        const SqlDialect &d = pool().dialect();
        // Each step must return a non-negative result; on failure the statement text is printed.
        auto exec = [&](const QString &sql) { QVERIFY2(pool().ExecAnSql(sql) >= 0, qPrintable(sql)); };

        // Make it old: structures that later releases added are taken away.
        for (const SqlDialect::SearchStep &st : d.searchIndexSql(QStringLiteral("ic"), QStringLiteral("ICID"),
                                                                {QStringLiteral("PModel"), QStringLiteral("ReplaceModel")})) {
            if (st.kind == SqlDialect::SearchStep::Trigger)
                exec(d.type() == DbType::Postgres ? QStringLiteral("DROP TRIGGER IF EXISTS %1 ON ic").arg(st.name)
                                                  : QStringLiteral("DROP TRIGGER IF EXISTS ") + st.name);
            else if (st.kind == SqlDialect::SearchStep::Index)
                exec(QStringLiteral("DROP INDEX IF EXISTS ") + st.name);
            else
                exec(QStringLiteral("DROP TABLE IF EXISTS ") + st.name);
        }
        exec(QStringLiteral("DROP INDEX IF EXISTS ix_ic_ReplaceModel"));
        exec(d.type() == DbType::Postgres ? QStringLiteral("DROP TRIGGER IF EXISTS TrigDeleteUser ON UserAccount")
                                          : QStringLiteral("DROP TRIGGER IF EXISTS TrigDeleteUser"));
        // Indexes over ReplaceModel or recvmoneydate go before those columns are dropped below,
        // since SQLite, for one, refuses to drop an indexed column.
        for (const TableDef &t : Schema::tables())
            for (const IndexDef &i : t.indexes)
                if (i.columns.contains(QStringLiteral("ReplaceModel"), Qt::CaseInsensitive)
                    || i.columns.contains(QStringLiteral("recvmoneydate"), Qt::CaseInsensitive))
                    exec(QStringLiteral("DROP INDEX IF EXISTS ") + i.name);
        // Dropped without IF EXISTS, so each of these tables must exist in the fresh database.
        const QStringList added = {QStringLiteral("QuoteBao"), QStringLiteral("CustomTrace"), QStringLiteral("recvmm"),
                                   QStringLiteral("PrintSet"), QStringLiteral("PrintTemplate"), QStringLiteral("stockLD"),
                                   QStringLiteral("paymm"), QStringLiteral("Balance")};
        for (const QString &t : added)
            exec(QStringLiteral("DROP TABLE ") + t);
        const QList<QPair<QString, QString>> columns = {
            {QStringLiteral("ic"), QStringLiteral("ReplaceModel")},
            {QStringLiteral("SalesOrder"), QStringLiteral("recvmoneydate")},
            {QStringLiteral("QuotePrice"), QStringLiteral("QuoteType")},
            {QStringLiteral("QuotePrice"), QStringLiteral("huoqi")},
            {QStringLiteral("Companys"), QStringLiteral("MysellSign")},
            {QStringLiteral("Companys"), QStringLiteral("SELLFOOT")},
            {QStringLiteral("Companys"), QStringLiteral("SELLDISPLINE")},
            {QStringLiteral("Companys"), QStringLiteral("CompanyName")},
            {QStringLiteral("Companys"), QStringLiteral("CompanyCode")},
            {QStringLiteral("Companys"), QStringLiteral("CompanyWeb")}};
        for (const auto &[t, c] : columns)
            exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t, c));
        // On PostgreSQL, ExpectPrice becomes numeric again with every value nulled; the text
        // update near the end shows the upgrade turned it back into text.
        if (d.type() == DbType::Postgres)
            exec(QStringLiteral("ALTER TABLE QuotePrice ALTER COLUMN ExpectPrice TYPE NUMERIC(18,4) USING NULL"));

        // Rows of the old release.
        QCOMPARE(pool().ExecAnSql(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PQuantity) VALUES (?, ?, ?)"),
                                  {QStringLiteral("{11111111-1111-1111-1111-111111111111}"), QStringLiteral("LM358"), 25}), 1);
        // The first quote is finished (Finished 1) and has a price and a remark. The second is
        // open and has neither, so only the first should be copied into QuoteBao.
        const QString q = QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, QuotePrice, Finished, AddUserid, "
                                         "AddUsername, CreateTime, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        QCOMPARE(pool().ExecAnSql(q, {QStringLiteral("{22222222-2222-2222-2222-222222222222}"), QStringLiteral("NE555"),
                                      QStringLiteral("1.25"), 1, 7, QStringLiteral("小王"), QDateTime::currentDateTime(),
                                      QStringLiteral("含税")}), 1);
        QCOMPARE(pool().ExecAnSql(q, {QStringLiteral("{33333333-3333-3333-3333-333333333333}"), QStringLiteral("TL431"),
                                      QString(), 0, 7, QStringLiteral("小王"), QDateTime::currentDateTime(), QString()}), 1);
        QCOMPARE(boxes.shown.size(), 0);

        // This call is the upgrade under test; after it, each dropped table, column, index and
        // trigger must be back.
        QVERIFY(DataModule1->AddReplaceModel());
        for (const QString &t : added)
            QVERIFY2(Schema::tableExists(pool(), t), qPrintable(t));
        for (const auto &[t, c] : columns)
            QVERIFY2(Schema::columnExists(pool(), t, c), qPrintable(t + QLatin1Char('.') + c));
        QVERIFY(Schema::indexExists(pool(), QStringLiteral("ix_ic_ReplaceModel")));
        QVERIFY(Schema::triggerExists(pool(), SqlDialect::adminTriggerName()));
        QCOMPARE(count(QStringLiteral("ic")), 1);
        QCOMPARE(count(QStringLiteral("QuotePrice")), 2);
        // Exactly one reply row exists, taken from the finished quote. AddUsername becomes
        // BaoLinkMan, and the price, remark and user id are carried over.
        TPoolQuery *bao = pool().OpenDataset(QStringLiteral("SELECT QuotePriceGUID, BaoLinkMan, QuotePrice, Remark, AddUserID FROM QuoteBao"),
                                             QVariantList());
        QCOMPARE(bao->recordCount(), 1);
        QCOMPARE(bao->value(0).toString(), QStringLiteral("{22222222-2222-2222-2222-222222222222}"));
        QCOMPARE(bao->value(1).toString(), QStringLiteral("小王"));
        QCOMPARE(bao->value(2).toString(), QStringLiteral("1.25"));
        QCOMPARE(bao->value(3).toString(), QStringLiteral("含税"));
        QCOMPARE(bao->value(4).toInt(), 7);
        bao->close();
        // Prices of enquiries are text again.
        QCOMPARE(pool().ExecAnSql(QStringLiteral("UPDATE QuotePrice SET ExpectPrice = ? WHERE Finished = ?"),
                                  {QStringLiteral("面议"), 0}), 1);

        // A second run changes nothing and copies nothing again.
        const Schema::Result again = Schema::ensure(pool());
        QVERIFY(again.ok);
        QCOMPARE(again.created, QStringList());
        // A second upgrade must not copy the finished quote into QuoteBao again.
        QVERIFY(DataModule1->AddReplaceModel());
        QCOMPARE(count(QStringLiteral("QuoteBao")), 1);
        QCOMPARE(boxes.shown.size(), 0);
    }

    // The SQL Server form is generated from the same definitions.
    void sqlServerScript()
    {
        // Needs no connection: the script is built from the definitions through the SQL Server
        // dialect alone. Each table must appear in SQL Server spelling, and the SQLite
        // AUTOINCREMENT and PostgreSQL CITEXT spellings must not.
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

    // SQL Server reports a lock it could not grant (time-out, deadlock) as
    // a negative result of sp_getapplock, not as an error: the statement
    // must turn it into one, or a save would go on without the lock.
    void sqlServerLockIsChecked()
    {
        const QString sql = SqlDialect::create(DbType::MSSql)->keyLockSql();
        QVERIFY(sql.contains(QStringLiteral("EXEC @granted = sp_getapplock")));
        QVERIFY(sql.contains(QStringLiteral("IF @granted < 0 RAISERROR(")));
        // Exactly one placeholder, so the caller binds a single value.
        QCOMPARE(sql.count(QLatin1Char('?')), 1);
    }

    void rowLimits()
    {
        const auto ms = SqlDialect::create(DbType::MSSql);
        const auto lite = SqlDialect::create(DbType::SQLite);
        // TOP goes after SELECT, or after DISTINCT when there is one, and the case of the keywords
        // is kept; SQLite appends LIMIT instead.
        QCOMPARE(ms->limited(QStringLiteral("SELECT a FROM t"), 5), QStringLiteral("SELECT TOP 5 a FROM t"));
        QCOMPARE(ms->limited(QStringLiteral("select distinct a from t"), 5), QStringLiteral("select distinct TOP 5 a from t"));
        QCOMPARE(lite->limited(QStringLiteral("SELECT a FROM t"), 5), QStringLiteral("SELECT a FROM t LIMIT 5"));
        // Each %, _ and ! is escaped with a !, and the result is wrapped in %: "a%b_c!d" becomes
        // "%a!%b!_c!!d%".
        QCOMPARE(SqlLike::contains(QStringLiteral("a%b_c!d")), QStringLiteral("%a!%b!_c!!d%"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
