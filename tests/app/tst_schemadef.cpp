// Consistency of the schema definitions: keys, names, indexes, and the columns
// that older databases gained later and that the stores rely on.
#include "app/schemadef.h"

#include <QSet>
#include <QtTest>

// Lets ColType serve as a QTest data column in columnTypes_data.
Q_DECLARE_METATYPE(ColType)

class TestSchemaDef : public QObject
{
    Q_OBJECT

private slots:
    void everyTableIsDefined_data();
    void everyTableIsDefined();
    void everyTableHasAKey();
    void namesAreUnique();
    void indexesNameExistingIndexableColumns();
    void uniqueIndexes_data();
    void uniqueIndexes();
    void lookupsIgnoreCase();
    void columnTypes_data();
    void columnTypes();
};

// Each name becomes its own test row, and all 27 tables must be defined. The definitions may hold
// more tables than these.
void TestSchemaDef::everyTableIsDefined_data()
{
    QTest::addColumn<QString>("name");
    const char *names[] = {"ic", "ICHistory", "IClack", "virtualset", "SalesOrder", "SalesOrderDetail",
                           "InStockOrder", "InStockOrderDetail", "SalesReturn", "recvmm", "paymm",
                           "Balance", "stockLD", "PrintTemplate", "Customer", "CustomerMan",
                           "CustomTrace", "QuotePrice", "QuoteBao", "QuotePriceDui", "UserAccount",
                           "UserPrivilege", "DataPrivilege", "OperationLog", "Companys", "noticeinfo",
                           "PrintSet"};
    for (const char *n : names)
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestSchemaDef::everyTableIsDefined()
{
    QFETCH(QString, name);
    const TableDef *t = Schema::table(name);
    QVERIFY(t);
    // The lookup can ignore case, but the stored name must keep this exact spelling.
    QCOMPARE(t->name, name);   // spelled as the system spells it
    QVERIFY(!t->columns.isEmpty());
}

// For each table, the key must name an existing, not-null column of kind Identity or Guid. A table
// may have at most one Identity column, and if it has one, that column is the key.
void TestSchemaDef::everyTableHasAKey()
{
    for (const TableDef &t : Schema::tables()) {
        QVERIFY2(!t.primaryKey.isEmpty(), qPrintable(t.name));
        const ColumnDef *key = t.column(t.primaryKey);
        QVERIFY2(key, qPrintable(t.name + QStringLiteral(": key column missing")));
        QVERIFY2(key->type == ColType::Identity || key->type == ColType::Guid,
                 qPrintable(t.name + QStringLiteral(": key is neither identity nor GUID")));
        QVERIFY2(key->notNull, qPrintable(t.name));
        int identities = 0;
        for (const ColumnDef &c : t.columns) {
            if (c.type != ColType::Identity)
                continue;
            ++identities;
            // an identity column is always the key
            QVERIFY2(c.name == t.primaryKey, qPrintable(t.name + '.' + c.name));
        }
        QVERIFY2(identities <= 1, qPrintable(t.name));
    }
}

// Table names must be unique across the schema and column names within a table, compared
// case-insensitively. Each Text column needs a length from 1 to 4000, the largest NVARCHAR length
// SQL Server accepts.
void TestSchemaDef::namesAreUnique()
{
    QSet<QString> tables;
    QSet<QString> indexes;
    for (const TableDef &t : Schema::tables()) {
        QVERIFY2(!tables.contains(t.name.toLower()), qPrintable(t.name));
        tables.insert(t.name.toLower());
        QSet<QString> columns;
        for (const ColumnDef &c : t.columns) {
            QVERIFY2(!c.name.isEmpty(), qPrintable(t.name));
            QVERIFY2(!columns.contains(c.name.toLower()), qPrintable(t.name + '.' + c.name));
            columns.insert(c.name.toLower());
            if (c.type == ColType::Text)
                QVERIFY2(c.length > 0 && c.length <= 4000, qPrintable(t.name + '.' + c.name));
        }
        // index names share one name space in the whole database
        for (const IndexDef &i : t.indexes) {
            QVERIFY2(!indexes.contains(i.name.toLower()), qPrintable(i.name));
            indexes.insert(i.name.toLower());
        }
    }
}

// Each index name starts with "ix_" plus its table name and "_" in any case. Its columns must
// exist, appear once and not be LongText or Blob.
void TestSchemaDef::indexesNameExistingIndexableColumns()
{
    for (const TableDef &t : Schema::tables()) {
        for (const IndexDef &i : t.indexes) {
            QVERIFY2(i.name.startsWith(QStringLiteral("ix_") + t.name + '_', Qt::CaseInsensitive),
                     qPrintable(i.name));
            QVERIFY2(!i.columns.isEmpty(), qPrintable(i.name));
            QSet<QString> seen;
            int keyBytes = 0;
            for (const QString &name : i.columns) {
                const ColumnDef *c = t.column(name);
                QVERIFY2(c, qPrintable(i.name + QStringLiteral(": no column ") + name));
                QVERIFY2(!seen.contains(name.toLower()), qPrintable(i.name));
                seen.insert(name.toLower());
                // unbounded text and blobs cannot be index keys on every backend
                QVERIFY2(c->type != ColType::LongText && c->type != ColType::Blob,
                         qPrintable(i.name + ' ' + name));
                // An estimate of key size: two bytes per Text character, 38 for a GUID, and 17 for
                // any other kind. For example, Text(50) plus a GUID comes to 100 + 38 = 138.
                keyBytes += c->type == ColType::Text ? 2 * c->length
                          : c->type == ColType::Guid ? 38
                                                     : 17;
            }
            // SQL Server's limit for a clustered index key, the strictest one
            QVERIFY2(keyBytes <= 900, qPrintable(i.name));
        }
    }
}

// Each row names a table, the column that must lead an index, and whether that index must be
// unique.
void TestSchemaDef::uniqueIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("unique");
    // order numbers are unique per order kind
    QTest::newRow("SalesOrder.OrderCode") << "SalesOrder" << "OrderCode" << true;
    QTest::newRow("InStockOrder.OrderCode") << "InStockOrder" << "OrderCode" << true;
    // GUID keys of the rows
    QTest::newRow("ic.ICGUID") << "ic" << "ICGUID" << true;
    QTest::newRow("IClack.LackGuid") << "IClack" << "LackGuid" << true;
    QTest::newRow("SalesOrder.SalesOrderGUID") << "SalesOrder" << "SalesOrderGUID" << true;
    QTest::newRow("SalesOrderDetail.SalesOrderDetailGUID") << "SalesOrderDetail" << "SalesOrderDetailGUID" << true;
    QTest::newRow("InStockOrder.InStockGUID") << "InStockOrder" << "InStockGUID" << true;
    QTest::newRow("InStockOrderDetail.InStockDetailGUID") << "InStockOrderDetail" << "InStockDetailGUID" << true;
    QTest::newRow("SalesReturn.SalesReturnGUID") << "SalesReturn" << "SalesReturnGUID" << true;
    QTest::newRow("Customer.CustomerGUID") << "Customer" << "CustomerGUID" << true;
    QTest::newRow("CustomerMan.CustomerContactGUID") << "CustomerMan" << "CustomerContactGUID" << true;
    QTest::newRow("QuotePrice.QuotePriceGUID") << "QuotePrice" << "QuotePriceGUID" << true;
    QTest::newRow("QuotePriceDui.QuoteDuiGUID") << "QuotePriceDui" << "QuoteDuiGUID" << true;
    QTest::newRow("OperationLog.LogGUID") << "OperationLog" << "LogGUID" << true;
    QTest::newRow("UserAccount.UserName") << "UserAccount" << "UserName" << true;
    // look-ups by owner: several rows per value
    QTest::newRow("SalesOrderDetail.SalesOrderGUID") << "SalesOrderDetail" << "SalesOrderGUID" << false;
    QTest::newRow("InStockOrderDetail.InStockGUID") << "InStockOrderDetail" << "InStockGUID" << false;
    QTest::newRow("QuoteBao.QuotePriceGUID") << "QuoteBao" << "QuotePriceGUID" << false;
    QTest::newRow("CustomerMan.CustomerGUID") << "CustomerMan" << "CustomerGUID" << false;
    QTest::newRow("UserPrivilege.UserID") << "UserPrivilege" << "UserID" << false;
    QTest::newRow("DataPrivilege.UserID") << "DataPrivilege" << "UserID" << false;
    QTest::newRow("Customer.CompanyCode") << "Customer" << "CompanyCode" << false;
    QTest::newRow("ic.CompanyCode") << "ic" << "CompanyCode" << false;
    QTest::newRow("ic.PModel") << "ic" << "PModel" << false;
    QTest::newRow("ic.ReplaceModel") << "ic" << "ReplaceModel" << false;
    QTest::newRow("OperationLog.CreateTime") << "OperationLog" << "CreateTime" << false;
}

// An index whose first column is the given one exists, and it is unique (or not)
// as expected; a unique key must be exactly that one column.
void TestSchemaDef::uniqueIndexes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, unique);
    const TableDef *t = Schema::table(table);
    QVERIFY(t);
    bool found = false;
    // Only indexes whose first column matches, in any case, are considered.
    for (const IndexDef &i : t->indexes) {
        if (i.columns.value(0).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // For a unique row, only a unique index on that single column counts, and other candidates
        // are skipped. For a non-unique row, any matching index counts, but a unique one fails at
        // once.
        if (unique && !(i.unique && i.columns.size() == 1))
            continue;
        if (!unique && i.unique)
            QFAIL(qPrintable(i.name + QStringLiteral(" must not be unique")));
        found = true;
    }
    QVERIFY2(found, qPrintable(table + '.' + column));
}

// Table and column lookups ignore case and return the same definition object, while near-miss and
// empty names return null. Index names, by contrast, are compared exactly.
void TestSchemaDef::lookupsIgnoreCase()
{
    const TableDef *a = Schema::table(QStringLiteral("salesorder"));
    const TableDef *b = Schema::table(QStringLiteral("SALESORDER"));
    QVERIFY(a);
    QCOMPARE(a, b);
    QCOMPARE(a->name, QStringLiteral("SalesOrder"));
    QVERIFY(!Schema::table(QStringLiteral("SalesOrders")));
    QVERIFY(!Schema::table(QString()));

    // Found by upper case, but the definition keeps its lower-case spelling.
    const ColumnDef *c = a->column(QStringLiteral("RECVMONEYDATE"));
    QVERIFY(c);
    QCOMPARE(c->name, QStringLiteral("recvmoneydate"));
    QCOMPARE(a->column(QStringLiteral("ordercode")), a->column(QStringLiteral("OrderCode")));
    QVERIFY(!a->column(QStringLiteral("OrderCod")));

    // the index ensured on older databases under these exact names
    const TableDef *ic = Schema::table(QStringLiteral("IC"));
    QVERIFY(ic);
    QStringList names;
    for (const IndexDef &i : ic->indexes)
        names << i.name;
    QVERIFY(names.contains(QStringLiteral("ix_ic_tpmodel")));
    QVERIFY(names.contains(QStringLiteral("ix_ic_ReplaceModel")));
}

// The length is compared only for Text rows; the other rows carry 0.
void TestSchemaDef::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<ColType>("type");
    QTest::addColumn<int>("length");   // Text only

    // columns that older databases gained by upgrade
    QTest::newRow("ic.ReplaceModel") << "ic" << "ReplaceModel" << ColType::Text << 50;
    QTest::newRow("QuotePrice.ExpectPrice") << "QuotePrice" << "ExpectPrice" << ColType::Text << 20;
    QTest::newRow("QuotePrice.QuotePrice") << "QuotePrice" << "QuotePrice" << ColType::Text << 20;
    QTest::newRow("QuotePrice.huoqi") << "QuotePrice" << "huoqi" << ColType::Text << 20;
    QTest::newRow("QuotePrice.QuoteType") << "QuotePrice" << "QuoteType" << ColType::SmallInt << 0;
    QTest::newRow("QuoteBao.QuotePrice") << "QuoteBao" << "QuotePrice" << ColType::Text << 20;
    QTest::newRow("QuoteBao.QuotePriceGUID") << "QuoteBao" << "QuotePriceGUID" << ColType::Guid << 0;
    QTest::newRow("SalesOrder.recvmoneydate") << "SalesOrder" << "recvmoneydate" << ColType::DateTime << 0;
    QTest::newRow("Companys.MysellSign") << "Companys" << "MysellSign" << ColType::Text << 20;
    QTest::newRow("Companys.SELLFOOT") << "Companys" << "SELLFOOT" << ColType::Text << 50;
    QTest::newRow("Companys.SELLDISPLINE") << "Companys" << "SELLDISPLINE" << ColType::Text << 1;
    QTest::newRow("Companys.LogoImg") << "Companys" << "LogoImg" << ColType::Blob << 0;
    QTest::newRow("Companys.CompanyName") << "Companys" << "CompanyName" << ColType::Text << 100;
    QTest::newRow("Companys.CompanyCode") << "Companys" << "CompanyCode" << ColType::Text << 50;
    QTest::newRow("recvmm.RecvMM") << "recvmm" << "RecvMM" << ColType::Text << 20;
    QTest::newRow("recvmm.PayMethod") << "recvmm" << "PayMethod" << ColType::Text << 50;
    QTest::newRow("recvmm.paycurrency") << "recvmm" << "paycurrency" << ColType::Text << 50;
    QTest::newRow("stockLD.Pprice") << "stockLD" << "Pprice" << ColType::Money << 0;
    QTest::newRow("stockLD.TotalCount") << "stockLD" << "TotalCount" << ColType::Money << 0;
    QTest::newRow("stockLD.DeliveryDate") << "stockLD" << "DeliveryDate" << ColType::DateTime << 0;
    QTest::newRow("stockLD.Address") << "stockLD" << "Address" << ColType::Text << 50;
    QTest::newRow("paymm.Pmodel") << "paymm" << "Pmodel" << ColType::Text << 50;
    QTest::newRow("paymm.Pquantity") << "paymm" << "Pquantity" << ColType::Money << 0;
    QTest::newRow("paymm.PPrice") << "paymm" << "PPrice" << ColType::Money << 0;
    // money and quantities
    QTest::newRow("ic.PQuantity") << "ic" << "PQuantity" << ColType::Money << 0;
    QTest::newRow("SalesOrderDetail.PPrice") << "SalesOrderDetail" << "PPrice" << ColType::Money << 0;
    QTest::newRow("SalesOrder.NeedPay") << "SalesOrder" << "NeedPay" << ColType::Money << 0;
    QTest::newRow("Balance.Recv") << "Balance" << "Recv" << ColType::Money << 0;
    // the replacement part taken from stock is stored with the sales line
    QTest::newRow("SalesOrderDetail.PModelReplace") << "SalesOrderDetail" << "PModelReplace" << ColType::Text << 50;
    // template and pictures
    QTest::newRow("PrintTemplate.Template") << "PrintTemplate" << "Template" << ColType::LongText << 0;
    QTest::newRow("PrintTemplate.MD5") << "PrintTemplate" << "MD5" << ColType::Text << 32;
}

void TestSchemaDef::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(ColType, type);
    QFETCH(int, length);
    const TableDef *t = Schema::table(table);
    QVERIFY(t);
    const ColumnDef *c = t->column(column);
    QVERIFY(c);
    // The name must match exactly, not just ignoring case, because the upgrade code uses these
    // spellings.
    QCOMPARE(c->name, column);
    QCOMPARE(int(c->type), int(type));
    if (type == ColType::Text)
        QCOMPARE(c->length, length);
}

QTEST_GUILESS_MAIN(TestSchemaDef)
#include "tst_schemadef.moc"
