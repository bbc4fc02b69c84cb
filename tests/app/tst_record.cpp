// Records declared once: a declaration takes kinds and lengths from the
// schema, writes cleaned and cut values by bound placeholders, and reads rows
// back the same way on every backend.
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/querypool.h"
#include "app/record.h"
#include "model/modelsellreturn.h"
#include "testsupport.h"

#include <QTest>

namespace {

// Builds the declaration once and hands out the same instance to every test. Each entry pairs a
// column name with a member of TModelSellReturn, and an optional form changes how that value is
// cleaned. Key is trimmed and upper-cased. KeyOrNull turns a blank into NULL. Memo keeps leading
// blanks and drops trailing ones. Members left out of the list, such as TaxAmount, are neither
// written nor cleaned.
const Store::Record<TModelSellReturn> &returnRecord()
{
    using R = TModelSellReturn;
    // A function-local static is constructed on the first call only. Its column kinds and lengths
    // are looked up from the schema, not given here.
    static const Store::Record<R> r(QStringLiteral("SalesReturn"),
                                    {{"SalesReturnID", &R::SalesReturnID},
                                     {"SalesReturnGUID", &R::SalesReturnGUID, Store::Form::Key},
                                     {"CreateTime", &R::CreateTime},
                                     {"PModel", &R::PModel},
                                     {"PQuantity", &R::PQuantity},
                                     {"Pprice", &R::Pprice},
                                     {"AddUserID", &R::AddUserID},
                                     {"Remark", &R::Remark, Store::Form::Memo},
                                     {"SalesOrderGUID", &R::SalesOrderGUID, Store::Form::KeyOrNull},
                                     {"CompanyName", &R::CompanyName}});
    return r;
}

// Lower-case and braced. A record insert binds it upper-cased, while the raw insert in
// nullReadsBlank stores it exactly as written.
const QString kGuid = QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000abcd}");

// Gives every cleaning rule something to do, so statements() and roundTrip() can check the cleaned
// result against both the bound parameters and the stored row.
TModelSellReturn sample()
{
    TModelSellReturn v;
    // Two leading blanks; the insert binds kGuid.toUpper(), so the Key form trims and upper-cases.
    v.SalesReturnGUID = QStringLiteral("  ") + kGuid;
    // Whole seconds, so the value read back can be compared exactly.
    v.CreateTime = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
    // That is 1 + 5 + 1 + 60 = 67 characters. Cleaning drops the leading blank and the NUL,
    // leaving "LM317" plus 60 x, then cuts to the column length of 50: "LM317" plus 45 x.
    v.PModel = QStringLiteral(" LM317") + QChar(0) + QString(60, QLatin1Char('x'));
    // Money columns keep four decimal places, so this is bound and stored as 12.3457.
    v.PQuantity = 12.345678;
    // The tests expect -0.0001 after rounding to four places, not zero.
    v.Pprice = -0.00005;
    v.AddUserID = 7;
    // A Memo keeps the two leading blanks but loses the trailing CR, LF and blanks, giving "
    // 缺货退回".
    v.Remark = QStringLiteral("  缺货退回\r\n  ");
    // Only blanks: the KeyOrNull form binds NULL on insert, and cleaned() leaves the member empty.
    v.SalesOrderGUID = QStringLiteral("   ");
    // The control character is removed and the inner blank kept, giving "深圳 元件".
    v.CompanyName = QStringLiteral("深圳 \x01元件");
    return v;
}

}

// Each data-driven test opens a fresh database for the backend of its row, so no test depends on
// rows left by another.
class TestRecord : public QObject
{
    Q_OBJECT

    TempHome *m_home = nullptr;

    // Read from DataModule1 on each call, so it reaches whichever connection TestDb::openFresh set
    // up last.
    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    // Reads one row back through the same declaration. The guid must be the stored form
    // (upper-cased for rows written by insert), because it is bound and compared as given. Any
    // count other than one row returns a default-constructed record.
    TModelSellReturn stored(const QString &guid)
    {
        // selectList("r") names the declared columns qualified by the alias used in FROM.
        TPoolQuery *q = pool()->OpenDataset(
            QStringLiteral("SELECT %1 FROM SalesReturn r WHERE r.SalesReturnGUID = ?")
                .arg(returnRecord().selectList(QStringLiteral("r"))),
            {guid});
        TModelSellReturn v;
        if (q->recordCount() == 1)
            v = returnRecord().read(*q, 0);
        // Every dataset opened in these tests is closed once its values have been taken.
        q->close();
        return v;
    }

private slots:
    void initTestCase() { m_home = new TempHome; }
    // The database is closed before the TempHome made in initTestCase is deleted.
    void cleanupTestCase()
    {
        TestDb::close();
        delete m_home;
    }

    // Kinds and lengths come from the schema, whatever case the declaration uses.
    void kindsFromSchema()
    {
        // The declaration spells the column "PModel"; looking it up as "pmodel" still finds it, so
        // indexOf ignores case.
        const Store::RecordTable &t = returnRecord().table();
        QCOMPARE(t.columns().at(t.indexOf(QStringLiteral("pmodel"))).length,
                 Store::columnLength(QStringLiteral("SalesReturn"), QStringLiteral("PModel")));
        // Remark is a Memo, and its length is 500.
        QCOMPARE(t.columns().at(t.indexOf(QStringLiteral("Remark"))).length, 500);
        QCOMPARE(t.columns().at(t.indexOf(QStringLiteral("PQuantity"))).kind, ColType::Money);
        QCOMPARE(t.columns().at(t.indexOf(QStringLiteral("SalesReturnID"))).kind, ColType::Identity);
        // TaxAmount is a member of the model but is not declared, so the table does not know it.
        QCOMPARE(t.indexOf(QStringLiteral("TaxAmount")), -1);
    }

    // The statements bind every value and name only declared columns; the
    // identity is left out of a full insert.
    void statements()
    {
        // Needs no database: only the SQL text and the bound values are checked.
        const TModelSellReturn v = sample();
        // Columns appear in declaration order with one placeholder each; the Identity column
        // SalesReturnID is skipped, so 10 declared columns give 9 parameters.
        const Store::Statement all = returnRecord().insert(v);
        QCOMPARE(all.sql, QStringLiteral("INSERT INTO SalesReturn (SalesReturnGUID, CreateTime, PModel, PQuantity, "
                                         "Pprice, AddUserID, Remark, SalesOrderGUID, CompanyName) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QCOMPARE(all.params.size(), 9);
        // The index follows the column list: 0 is SalesReturnGUID, 3 PQuantity and 7
        // SalesOrderGUID.
        QCOMPARE(all.params.at(0).toString(), kGuid.toUpper());
        QCOMPARE(all.params.at(3).toDouble(), 12.3457);
        QVERIFY(all.params.at(7).isNull());

        // CreateTime is listed and also given an expression. It is emitted as that literal after
        // the bound columns, and the WHERE parameters follow the SET parameters. So the order
        // becomes PModel, AddUserID, CreateTime = NOW(), and the values become the cleaned PModel,
        // 7 and kGuid.
        const Store::Statement some = returnRecord().update(
            v, {QStringLiteral("PModel"), QStringLiteral("CreateTime"), QStringLiteral("AddUserID")},
            QStringLiteral("SalesReturnGUID = ?"), {kGuid}, {{QStringLiteral("CreateTime"), QStringLiteral("NOW()")}});
        QCOMPARE(some.sql, QStringLiteral("UPDATE SalesReturn SET PModel = ?, AddUserID = ?, CreateTime = NOW() "
                                          "WHERE SalesReturnGUID = ?"));
        // The WHERE value is bound uncleaned (lower case), while PModel is cleaned as in sample().
        QCOMPARE(some.params, (QVariantList{QStringLiteral("LM317") + QString(45, QLatin1Char('x')), 7, kGuid}));

        // cleaned() applies the same rules as the statements but returns a model instead of
        // parameters.
        const TModelSellReturn c = returnRecord().cleaned(v);
        QCOMPARE(c.PModel.size(), 50);
        QCOMPARE(c.Remark, QStringLiteral("  缺货退回"));
        QCOMPARE(c.CompanyName, QStringLiteral("深圳 元件"));
        QCOMPARE(c.Pprice, -0.0001);
        QVERIFY(c.SalesOrderGUID.isEmpty());
        // Undeclared members are copied through unchanged.
        QCOMPARE(c.TaxAmount, v.TaxAmount);
    }

    // Insert, read back, update a subset: what is stored is the cleaned
    // record, a blank optional key is NULL, the other columns keep their values.
    void roundTrip_data() { TestDb::addBackendColumn(); }
    // Runs once per backend row added by TestDb::addBackendColumn.
    void roundTrip()
    {
        QFETCH(QString, backend);
        QString err;
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        const TModelSellReturn v = sample();
        const Store::Statement ins = returnRecord().insert(v);
        // ExecAnSql returns the number of rows affected; exactly one is expected.
        QCOMPARE(pool()->ExecAnSql(ins.sql, ins.params), 1);

        // The insert stored the key upper-cased, so every lookup below uses that form.
        const QString key = kGuid.toUpper();
        TModelSellReturn r = stored(key);
        const TModelSellReturn c = returnRecord().cleaned(v);
        // The identity was left out of the insert, so the database assigned it.
        QVERIFY(r.SalesReturnID > 0);
        QCOMPARE(r.SalesReturnGUID, key);
        QCOMPARE(r.CreateTime, v.CreateTime);
        QCOMPARE(r.PModel, c.PModel);
        QCOMPARE(r.PQuantity, 12.3457);
        QCOMPARE(r.Pprice, -0.0001);
        QCOMPARE(r.AddUserID, 7);
        QCOMPARE(r.Remark, c.Remark);
        QCOMPARE(r.CompanyName, c.CompanyName);
        // stored() reads NULL as blank, so this query checks directly that the blank optional key
        // became NULL and not an empty string.
        TPoolQuery *q = pool()->OpenDataset(
            QStringLiteral("SELECT COUNT(*) FROM SalesReturn WHERE SalesOrderGUID IS NULL AND SalesReturnGUID = ?"),
            {key});
        QCOMPARE(q->value(0, 0).toInt(), 1);
        q->close();

        // Remark is changed but not listed in the update, to show that only listed columns are
        // written.
        TModelSellReturn changed = r;
        changed.PModel = QStringLiteral("  NE555  ");
        changed.PQuantity = 3;
        changed.Remark = QStringLiteral("changed but not written");
        // CreateTime is not in the column list but still gets set through the expression map,
        // using the backend's own spelling of the current time.
        const Store::Statement up = returnRecord().update(
            changed, {QStringLiteral("PModel"), QStringLiteral("PQuantity")}, QStringLiteral("SalesReturnGUID = ?"),
            {key}, {{QStringLiteral("CreateTime"), pool()->dialect().now()}});
        QCOMPARE(pool()->ExecAnSql(up.sql, up.params), 1);
        r = stored(key);
        // PModel is not a Memo, so blanks are trimmed on both sides.
        QCOMPARE(r.PModel, QStringLiteral("NE555"));
        QCOMPARE(r.PQuantity, 3.0);
        QCOMPARE(r.Remark, c.Remark);
        QVERIFY(r.CreateTime.isValid());
        // The database replaced the sample's fixed time with its own current time.
        QVERIFY(r.CreateTime != v.CreateTime);
    }

    // NULL reads as blank and 0 on every backend.
    void nullReadsBlank_data() { TestDb::addBackendColumn(); }
    void nullReadsBlank()
    {
        QFETCH(QString, backend);
        QVERIFY(TestDb::openFresh(backend));
        // Raw SQL bypasses the declaration, so every other column is left to the database and the
        // key keeps its lower case.
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesReturn (SalesReturnGUID) VALUES (?)"), {kGuid}), 1);
        TPoolQuery *q = pool()->OpenDataset(
            QStringLiteral("SELECT %1 FROM SalesReturn").arg(returnRecord().selectList()));
        // readAll converts every row of the dataset with the same rules as read().
        const QList<TModelSellReturn> rows = returnRecord().readAll(*q);
        q->close();
        QCOMPARE(rows.size(), 1);
        const TModelSellReturn &r = rows.first();
        // Reading does not upper-case keys; only writing through the declaration does.
        QCOMPARE(r.SalesReturnGUID, kGuid);
        QVERIFY(r.PModel.isEmpty());
        QVERIFY(r.Remark.isEmpty());
        QVERIFY(r.SalesOrderGUID.isEmpty());
        QCOMPARE(r.PQuantity, 0.0);
        QCOMPARE(r.AddUserID, 0);
        // A NULL time reads as an invalid QDateTime rather than some fixed date.
        QVERIFY(!r.CreateTime.isValid());
    }
};

QTEST_MAIN(TestRecord)
#include "tst_record.moc"
