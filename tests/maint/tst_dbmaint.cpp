// Copy of a whole database between backends, the database check, backups
// and restores. The databases are filled by the program's own stores.
#include "accounts/bllaccount.h"
#include "accounts/blldataprivilege.h"
#include "accounts/bllnotice.h"
#include "accounts/blloperatelog.h"
#include "accounts/blluserprivilege.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/schema.h"
#include "app/schemadef.h"
#include "app/store.h"
#include "app/utils.h"
#include "customers/bllcustomer.h"
#include "finance/bllbalance.h"
#include "finance/bllpaymm.h"
#include "finance/bllrecvmm.h"
#include "finance/bllstockld.h"
#include "maint/dbbackup.h"
#include "maint/dbcheck.h"
#include "maint/dbcopy.h"
#include "maint/maintcli.h"
#include "maint/maintdb.h"
#include "maint/maintforms.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "printing/bllprintset.h"
#include "quotes/bllquoteprice.h"
#include "returns/bllsalereturn.h"
#include "shell/bllcompany.h"
#include "stock/blliclack.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"
#include "upload/bllset.h"

#include <QCommandLineParser>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

// main compares argv[1] with this flag. When TestWorker::start launches this same executable with
// it, the process runs runWorker instead of the test cases, which gives the backup test real extra
// workstations.
const char *const kWorkerFlag = "--maint-order-worker";

// Builds a one-line sales order for customer code KH01. The line copies the item's model, maker,
// package, date, location and company so that it names that stock row. Carriage 12.5 and others
// 0.3333 give the totals fractional parts.
TModelSellOrderEx saleOf(const TModelsimpleIC &item, double quantity, double price)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("KH01");
    o.CompanyName = QStringLiteral("深圳华南电子有限公司");
    o.Linkman = QStringLiteral("李四");
    o.OrderDate = QDateTime::currentDateTime();
    o.CarriageAmount = 12.5;
    o.OthersAmount = 0.3333;
    o.Remark = QStringLiteral("加急，含税");
    TModelSellOrderDetail d;
    d.PModel = item.PModel;
    d.PProductor = item.PProductor;
    d.PPackage = item.PPackage;
    d.PProductDate = item.PProductDate;
    d.StoreLocation = item.StoreLocation;
    d.CompanyCode = item.CompanyCode;
    d.PQuantity = quantity;
    d.PPrice = price;
    d.PRemark = QStringLiteral("原装正品");
    o.Stocks << d;
    // Runs after the line is appended, so the order's totals are derived from its line together
    // with the carriage and other amounts.
    OrderTotals::recalculate(o);
    return o;
}

// Builds a one-line purchase order from supplier GY01. It goes into the same location as the items
// that fillEveryTable creates, and its totals are derived the same way as in saleOf.
TModelInstockEx purchaseOf(const QString &model, double quantity, double cost)
{
    TModelInstockEx o;
    o.CompanyCode = QStringLiteral("GY01");
    o.CompanyName = QStringLiteral("上海元件供应商");
    o.InStockDate = QDateTime::currentDateTime();
    TModelInstockOrderDetail d;
    d.PModel = model;
    d.PProductor = QStringLiteral("TI");
    d.PPackage = QStringLiteral("SOP8");
    d.PProductDate = QStringLiteral("2024+");
    d.StoreLocation = QStringLiteral("深圳仓");
    d.PQuantity = quantity;
    d.PCostPrice = cost;
    d.PMemo = QStringLiteral("入库备注");
    o.Stocks << d;
    OrderTotals::recalculate(o);
    return o;
}

// Every table of the schema gets rows through the store that writes it.
// QuotePriceDui, which no store of the program writes, gets one by SQL.
bool fillEveryTable(int items)
{
    // The scope logs in as user 1, type 1, with data codes 1003 and 1004. It stays in effect for
    // the whole fill, because admin lives until the function returns.
    TestUser::Scope admin(1, QStringLiteral("admin"), 1, {QStringLiteral("1003"), QStringLiteral("1004")});
    bool ok = true;
    // A failing step is logged by name, but filling goes on, so every failing store shows up in
    // the warnings. ok ends false if any single step failed.
    auto must = [&](bool step, const char *what) {
        if (!step)
            qWarning("store step failed: %s", what);
        ok = ok && step;
    };
    TmodelAccount account;
    account.UserName = QStringLiteral("张三");
    account.UserPwd = MD5OfText(QStringLiteral("secret"));
    account.RealName = QStringLiteral("张三丰");
    must(BLLAccount().AddAccount(account), "account");
    // The new account is read back by name because its UserID is needed by both privileges and the
    // notice. The result is dereferenced, so this relies on AddAccount having succeeded.
    const int userId = BLLAccount().GetAccount(QStringLiteral("张三"))->UserID;
    must(BllUserPrivilege().ADDUserPrivilege({{0, userId, QStringLiteral("MainFormbtnstockqry"), QStringLiteral("库存查询")}}),
         "user privilege");
    must(BllDataPrivilege().ADDdataPrivilege({{0, userId, QStringLiteral("1003")}}), "data privilege");

    BllSimpleIC stock;
    TModelsimpleIC first;
    // With items=3 the models are LM358, LM359 and LM360, with quantities 100.125, 101.125 and
    // 102.125 and prices 2.3456, 2.3457 and 2.3458. Each row differs, and amounts keep four
    // decimals.
    for (int i = 0; i < items; ++i) {
        TModelsimpleIC it;
        it.PModel = QStringLiteral("LM%1").arg(358 + i);
        it.PProductor = QStringLiteral("TI");
        it.PPackage = QStringLiteral("SOP8");
        it.PProductDate = QStringLiteral("2024+");
        it.StoreLocation = QStringLiteral("深圳仓");
        it.CompanyCode = QStringLiteral("GY01");
        it.PQuantity = 100.125 + i;
        it.PCostPrice = 1.2345;
        it.PPrice = 2.3456 + i / 10000.0;
        it.PMemo = QStringLiteral("进口原装，现货");
        // Odd items get a replacement model such as LM359A, and even items a null QString. This
        // way both set and null values reach the ic table.
        it.ReplaceModel = i % 2 ? QStringLiteral("LM%1A").arg(358 + i) : QString();
        must(stock.AddSimple(false, it), "stock item");
        // first keeps item 0 (LM358). The sale, the return and the goods flow below all refer to
        // it.
        if (i == 0)
            first = it;
    }
    must(stock.AddQryhistory(QStringLiteral("LM358")), "search history");

    TModelICLack lack;
    lack.PModel = QStringLiteral("NE555");
    lack.PQuantity = 3;
    lack.CompanyName = QStringLiteral("缺货客户");
    lack.LackLevel = QStringLiteral("高");
    must(BllICLack().Add(lack), "shortage");

    // The global setting is changed first, and SaveVirtualStockSetting then writes it, which gives
    // its table a row.
    VirtualStockSetting.QuantityAdd = 5;
    VirtualStockSetting.ppriceadd = 7;
    must(bllSet().SaveVirtualStockSetting(), "virtual stock");

    // A sale of 2.5 of LM358 at 3.1416. The generated order code is reused by the receipt and by
    // the return.
    TModelSellOrderEx sale = saleOf(first, 2.5, 3.1416);
    const TOrderResult saved = BllSellOrder().SaveNewSellOrder(sale);
    must(saved.ok, "sales order");
    TModelRecvmm receipt;
    receipt.Customer = sale.CompanyName;
    receipt.OrderCode = saved.orderCode;
    receipt.TotalAmount = sale.NeedPay;
    receipt.RecvMM = 10.1234;
    receipt.PayMethod = QStringLiteral("现金");
    receipt.paycurrency = QStringLiteral("人民币");
    // The callback books the same 10.1234 on the order. The receipt rows and the order's paid
    // amount therefore agree, which is what the check's "received" row later breaks by adding 1 to
    // PayAmount.
    must(BllRecvmm().Receive(receipt, [&] { return BllSellOrder().AddReceipt(sale.SalesOrderGUID, 10.1234); }), "receipt");

    TModelInstockEx purchase = purchaseOf(QStringLiteral("TL431"), 1000, 0.0123);
    must(BllInStockOrder().SaveNewInStockOrder(purchase).ok, "purchase");

    // The order is read back only to learn the generated detail GUID, which the return must point
    // at. value(0) yields a default detail if the order came back with no lines.
    const TModelSellOrderEx stored = BllSellOrder().GetOrder(sale.SalesOrderGUID);
    TModelSellReturn ret;
    ret.PModel = first.PModel;
    ret.PQuantity = 1;
    ret.Pprice = 3.1416;
    ret.Amount = 3.1416;
    ret.TaxAmount = 3.1416;
    ret.Remark = QStringLiteral("质量问题退货");
    ret.OrderCode = saved.orderCode;
    ret.SalesOrderGUID = sale.SalesOrderGUID;
    ret.SalesOrderDetailGUID = stored.Stocks.value(0).SalesOrderDetailGUID;
    ret.CompanyCode = sale.CompanyCode;
    ret.CompanyName = sale.CompanyName;
    ret.CreateTime = QDateTime::currentDateTime();
    must(BLLsaleReturn().Add(ret), "return");

    TModelPaymmList pays(1);
    pays[0].Provider = QStringLiteral("上海元件供应商");
    pays[0].TotalAmount = 12.3;
    pays[0].PayMethod = QStringLiteral("银行转帐");
    pays[0].Pmodel = QStringLiteral("TL431");
    must(BllPaymm().AddPays(pays), "payment");

    TModelBalance balance;
    // The last millisecond of a leap day, and amounts at the fourth decimal, test that copies keep
    // dates to the millisecond and amounts to four places, the precision that normalized compares.
    balance.TradeDate = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    balance.TradeAddress = QStringLiteral("招商银行");
    balance.Recv = 99999.9999;
    balance.Balance = -0.0001;
    balance.remark = QStringLiteral("月末结余");
    must(BllBalance().AddBalance(balance), "balance");

    // A single goods flow moves 1.5 of LM358 from its own location to another one.
    TModelStockLDList flows(1);
    flows[0].Pmodel = first.PModel;
    flows[0].PProductor = first.PProductor;
    flows[0].PPackage = first.PPackage;
    flows[0].PProductDate = first.PProductDate;
    flows[0].StoreLocation = first.StoreLocation;
    flows[0].CompanyCode = first.CompanyCode;
    flows[0].TargetLocation = QStringLiteral("香港仓");
    flows[0].PQuantity = 1.5;
    flows[0].Pprice = 2;
    flows[0].Customer = QStringLiteral("客户甲");
    must(BllStockLD().AddFlows(flows), "goods flow");

    must(BllPrintTemplate().AddTemplateIfMissing(QStringLiteral("销售单"), QByteArray("<report>销售单</report>")),
         "print template");
    must(BllPrintSet().SaveItemContent(QStringLiteral("销售合同"), QStringLiteral("一、质量要求：原装正品。")),
         "print text");

    TModelcustomer customer;
    customer.CompanyName = QStringLiteral("北京测试科技有限公司");
    customer.CompanyCode = QStringLiteral("KH01");
    customer.CustomerType = 1;
    customer.Address = QStringLiteral("北京市海淀区");
    TModelCustomerManList contacts(1);
    contacts[0].Name = QStringLiteral("王五");
    contacts[0].Mobile = QStringLiteral("13800000000");
    must(BllCustomer().AddCustomer(customer, contacts), "customer");
    TModelCustomTrace trace;
    trace.CustomerID = customer.CustomerID;
    trace.Title = QStringLiteral("电话回访");
    trace.Message = QStringLiteral("客户需要 LM358 一万片");
    trace.TraceTime = QDateTime::currentDateTime();
    must(BllCustomer().AddTrace(trace), "trace");

    TModelQuotePrice quote;
    quote.PModel = QStringLiteral("AD620");
    quote.PQuantity = 50;
    quote.CompanyCode = QStringLiteral("KH01");
    quote.ExpectPrice = QStringLiteral("12.5");
    quote.Remark = QStringLiteral("急询");
    quote.QuoteType = QuoteKind::Customer;
    must(BllQuotePrice().AddQuotePrice(quote), "quotation");
    must(BllQuotePrice().AddAgainQuote(quote.QuotePriceGUID, QStringLiteral("GY01"), QStringLiteral("赵六"),
                                       QStringLiteral("0755-1234"), QStringLiteral("11.8"), QStringLiteral("含税"),
                                       QStringLiteral("admin"), 1),
         "quote");
    // No store writes QuotePriceDui, so a row is inserted with bound parameters. The step counts
    // as done only if exactly one row was affected.
    must(DataModule1->DBOperate->ExecAnSql(
             QStringLiteral("INSERT INTO QuotePriceDui (QuoteDuiGUID, QuotePriceGUID, PModel, PQuantity, PPrice, Remark, "
                            "CreateTime) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {NewGuid(), quote.QuotePriceGUID, QStringLiteral("AD620"), 50, 11.8, QStringLiteral("配单"),
              QDateTime::currentDateTime()})
             == 1,
         "paired stock");

    TModelNotice notice;
    notice.noticeguid = NewGuid();
    notice.title = QStringLiteral("发来询价");
    // The notice's message carries the quotation's GUID, which ties the notice row to the quote
    // rows.
    notice.message = quote.QuotePriceGUID;
    notice.receuserid = userId;
    notice.noticetype = 6;
    must(BllNotice().AddNotice(notice), "notice");

    TModelCompany company;
    company.CompanyEngName = QStringLiteral("Zelko Test Ltd.");
    company.Linkman = QStringLiteral("老板");
    company.MysellSign = QStringLiteral("CK");
    company.SELLDISPLINE = QStringLiteral("1");
    must(BllCompany().SaveCompanyInfo(company), "company");
    must(BllCompany().SetLogo(QByteArray("\x89PNG\r\n\x1a\n\0\x01\x02", 11)), "logo");
    must(BllOperateLog().AddLog(QStringLiteral("测试日志"), QStringLiteral("旧"), QStringLiteral("新"), 1, 0), "log");
    return ok;
}

// A value as it reads on every backend: amounts to four decimals, dates to
// the millisecond, NULL apart from blank.
QString normalized(ColType type, const QVariant &v)
{
    // NULL is tested before the type switch, so a NULL value prints as <NULL> and never matches an
    // empty string.
    if (v.isNull())
        return QStringLiteral("<NULL>");
    switch (type) {
    // Printed with exactly four decimals. For example, 12.5 reads as 12.5000 whether a backend
    // returns it as a double or as a decimal.
    case ColType::Money: return QString::number(Store::amount(v.toDouble()), 'f', 4);
    case ColType::DateTime: return Store::readDateTime(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Binary values compare as hex text, byte for byte.
    case ColType::Blob: return QString::fromLatin1(v.toByteArray().toHex());
    // Integer kinds go through toLongLong, so the same number prints alike whatever integer width
    // the backend returns.
    case ColType::Identity:
    case ColType::Int:
    case ColType::SmallInt: return QString::number(v.toLongLong());
    default: return v.toString();
    }
}

// Every row of every table, normalized, by key.
QHash<QString, QStringList> contents(const ConnParams &p, int *nullDates = nullptr)
{
    // Each table is read with its columns in schema order and sorted by primary key, so rows line
    // up across backends regardless of insertion order. A connection failure returns an empty
    // hash, which then differs from any filled database.
    QHash<QString, QStringList> out;
    TMaintConnection c(QStringLiteral("tst_contents"));
    QString err;
    if (!c.open(p, &err, false)) {
        qWarning("%s", qPrintable(err));
        return out;
    }
    for (const TableDef &t : Schema::tables()) {
        QStringList cols;
        for (const ColumnDef &col : t.columns)
            cols << col.name;
        // rows() gives an optional. value_or makes a failed query count as a table with no rows.
        const auto rows = c.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(cols.join(QLatin1Char(',')), t.name, t.primaryKey));
        QStringList lines;
        for (const QVariantList &r : rows.value_or(QList<QVariantList>())) {
            QStringList values;
            for (int i = 0; i < t.columns.size(); ++i) {
                // nullDates, when given, counts every NULL DateTime value across all tables. A
                // caller can then prove that NULL dates were really present in the comparison.
                values << normalized(t.columns.at(i).type, r.value(i));
                if (nullDates && t.columns.at(i).type == ColType::DateTime && r.value(i).isNull())
                    ++*nullDates;
            }
            lines << values.join(QStringLiteral(" | "));
        }
        out.insert(t.name, lines);
    }
    return out;
}

// Returns -1 when the connection cannot open, so a failure never passes for an empty table (0).
qlonglong rowCount(const ConnParams &p, const QString &table)
{
    TMaintConnection c(QStringLiteral("tst_count"));
    QString err;
    if (!c.open(p, &err, false))
        return -1;
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// SHA-256 of the whole file, or an empty array if it cannot be opened. Equal digests before and
// after an operation show that the file was left untouched.
QByteArray digest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// A worker workstation: saves sales and purchase orders until told to stop
// (the file STOP appears), then prints how many it saved.
int runWorker()
{
    // Messages go to stderr, so stdout carries only the SAVED line that the test parses.
    QTextStream err(stderr);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(err, dm, home))
        return 3;
    // Each worker gets its own user from its seed, for example seed 2 gives user 102 named
    // worker2.
    const int seed = TestWorker::value(QStringLiteral("SEED")).toInt();
    CurrentUserID = 100 + seed;
    CurrentUserName = QStringLiteral("worker%1").arg(seed);
    const QString stop = TestWorker::value(QStringLiteral("STOP"));
    // Looks up LM358 with the other criteria empty. If nothing comes back, the worker exits with
    // 4, which the test sees as a non-zero exit code.
    const std::optional<TModelsimpleIC> item =
        BllSimpleIC().IcExist(QStringLiteral("LM358"), QString(), QString(), QString(), QString(), QString());
    if (!item)
        return 4;
    int saved = 0;
    // Each pass tries one sale and one purchase and counts each success, so saved grows by up to 2
    // per pass. The loop ends once the STOP file exists, or at 5000 as a cap.
    while (!QFileInfo::exists(stop) && saved < 5000) {
        TModelSellOrderEx sale = saleOf(*item, 1, 1.5);
        TModelInstockEx purchase = purchaseOf(QStringLiteral("LM358"), 1, 0.5);
        if (BllSellOrder().SaveNewSellOrder(sale).ok)
            ++saved;
        if (BllInStockOrder().SaveNewInStockOrder(purchase).ok)
            ++saved;
    }
    // Flushed explicitly because the test reads stdout only after the process has finished.
    std::printf("SAVED %d\n", saved);
    std::fflush(stdout);
    dm.Disconnect();
    return 0;
}

} // namespace

class TestDbMaint : public QObject
{
    Q_OBJECT
    TempHome m_home;
    // Holds the databases and damaged copies that the cases create. m_serial numbers them.
    QTemporaryDir m_dir;
    int m_serial = 0;

    // Gives db1.db, db2.db and so on, a name unused within m_dir. The file itself is not created
    // here.
    QString newFile() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_serial)); }

    // A fresh SQLite database filled by the stores; its connection stays the program's.
    ConnParams filledSqlite(int items = 5)
    {
        // On any failure this returns default ConnParams, whose empty file is what callers check.
        // On success the connection is left open, and callers disconnect themselves.
        if (!TestDb::openFresh(QStringLiteral("sqlite")))
            return {};
        if (!fillEveryTable(items))
            return {};
        return DataModule1->params();
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // SQLite -> PostgreSQL -> SQLite gives the same rows in every table,
    // and the copy's own comparison says so.
    void roundTripThroughPostgres()
    {
        if (!TestDb::backends().contains(QStringLiteral("postgres")))
            QSKIP("ZELKO_TEST_PG names no PostgreSQL server");
        // The freshly opened PostgreSQL database gives the parameters of the copy target. It is
        // disconnected so the copies below use their own connections.
        QVERIFY(TestDb::openFresh(QStringLiteral("postgres")));
        const ConnParams pg = DataModule1->params();
        DataModule1->Disconnect();
        const ConnParams source = filledSqlite();
        QVERIFY(!source.file.isEmpty());
        DataModule1->Disconnect();

        // The first leg goes from SQLite to PostgreSQL, and every schema table must appear in the
        // result.
        const DbCopy::Result there = DbCopy::copy(source, pg);
        QVERIFY2(there.ok, qPrintable(there.report().join(QLatin1Char('\n'))));
        QCOMPARE(there.tables.size(), Schema::tables().size());
        ConnParams back;
        back.type = DbType::SQLite;
        back.file = newFile();
        qint64 lastDone = -1, lastTotal = -1;
        // The callback keeps the last progress pair and returns true so the copy goes on. At the
        // end, done must equal total.
        const DbCopy::Result home = DbCopy::copy(pg, back, [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
            return true;
        });
        QVERIFY2(home.ok, qPrintable(home.report().join(QLatin1Char('\n'))));
        QCOMPARE(lastDone, lastTotal);

        int nullDates = 0;
        const QHash<QString, QStringList> before = contents(source, &nullDates);
        // Proves that NULL dates exist, so the comparison really covers NULL against blank on both
        // backends.
        QVERIFY(nullDates > 0);
        const QHash<QString, QStringList> onServer = contents(pg), after = contents(back);
        for (const TableDef &t : Schema::tables()) {
            // Every table must hold rows, which shows that fillEveryTable reached each one.
            QVERIFY2(!before.value(t.name).isEmpty(), qPrintable(t.name + QStringLiteral(" was not filled")));
            QCOMPARE(onServer.value(t.name), before.value(t.name));
            QCOMPARE(after.value(t.name), before.value(t.name));
        }
        // Identity numbering goes on after the copied rows, and the search
        // index finds the copied part numbers.
        QString err;
        // Connects the program to the SQLite copy to see that it works as a live database, not
        // just as equal rows.
        QVERIFY(DataModule1->Connect(back, &err));
        {
            TestUser::Scope admin(1, QStringLiteral("admin"), 1);
            TModelsimpleIC extra;
            extra.PModel = QStringLiteral("NEWPART");
            QVERIFY(BllSimpleIC().AddSimple(false, extra));
            // Five items were copied (filledSqlite defaults to 5), so a new ICID above 5 shows
            // that numbering continues after the copied rows.
            QVERIFY(extra.ICID > 5);
            TStockCriteria c;
            // Contains M35 matches LM358 to LM362, so at least one hit shows that the search index
            // covers copied rows.
            c.models = {QStringLiteral("M35")};
            c.match = TStockCriteria::Match::Contains;
            QVERIFY(BllSimpleIC().GetList(c).size() >= 1);
        }
        DataModule1->Disconnect();
        // The check finds the copies as sound as the original.
        QVERIFY(DbCheck::run(back).ok());
        QVERIFY(DbCheck::run(pg).ok());
    }

    // A target with data is refused and left as it was; a copy stopped half
    // way leaves the target empty.
    void targetMustBeEmptyAndStaysEmptyOnFailure()
    {
        // The source has 5 items and the occupied target 2. The target's digest is taken first so
        // the refused copy can be shown to have written nothing.
        const ConnParams source = filledSqlite();
        QVERIFY(!source.file.isEmpty());
        DataModule1->Disconnect();
        const ConnParams occupied = filledSqlite(2);
        DataModule1->Disconnect();
        const QByteArray was = digest(occupied.file);
        const DbCopy::Result refused = DbCopy::copy(source, occupied);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(QStringLiteral("不是空的")), qPrintable(refused.error));
        QCOMPARE(digest(occupied.file), was);

        ConnParams target;
        target.type = DbType::SQLite;
        target.file = newFile();
        int calls = 0;
        // The callback returns true on calls 1 and 2 and false on call 3, so the copy is stopped
        // partway.
        const DbCopy::Result stopped = DbCopy::copy(source, target, [&](qint64, qint64) { return ++calls < 3; });
        QVERIFY(!stopped.ok);
        // Every table must count 0. A count of -1, from a failed connection, fails this comparison
        // as well.
        for (const TableDef &t : Schema::tables())
            QCOMPARE(rowCount(target, t.name), 0);
        // ...and the administrators' trigger is back in place.
        TMaintConnection c(QStringLiteral("tst_trigger"));
        QString err;
        QVERIFY(c.open(target, &err));
        QVERIFY(Schema::triggerExists(c.pool(), QStringLiteral("TrigDeleteUser")));
        c.close();
        // Once empty, it takes the copy.
        QVERIFY(DbCopy::copy(source, target).ok);
    }

    // Each rule of the check finds its own damage, and only that.
    void checkFindsEachProblem_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("rule");
        // Each backend gets a sound row with no damage and no expected rule, plus one row per
        // rule, whose SQL breaks only what that rule checks. LM359 exists because the fill uses 3
        // items.
        const QStringList backends = TestDb::backends();
        // In the number row the unique index on OrderCode is dropped first, so a second order can
        // reuse an existing code. Its detail is inserted too, so that the no-lines and orphan
        // rules stay quiet and only the duplicate-number rule fires.
        for (const QString &b : backends) {
            // QTest::newRow returns a reference, and the lambda returns its address, so each row
            // line streams its values through *row(name). Row names read backend/name.
            auto row = [&](const char *name) { return &QTest::newRow(qPrintable(b + QLatin1Char('/') + QLatin1String(name))); };
            *row("sound") << b << QStringList() << QString();
            *row("stock") << b << QStringList{QStringLiteral("UPDATE ic SET PQuantity = -2 WHERE PModel = 'LM359'")}
                          << QStringLiteral("库存与缺货记录不符");
            *row("received") << b << QStringList{QStringLiteral("UPDATE SalesOrder SET PayAmount = PayAmount + 1")}
                             << QStringLiteral("已收款与收款记录不符");
            *row("receivable") << b << QStringList{QStringLiteral("UPDATE SalesOrderDetail SET PaymentTaxAmount = 1")}
                               << QStringLiteral("应收款与明细不符");
            *row("nolines") << b
                            << QStringList{QStringLiteral("DELETE FROM InStockOrderDetail")}
                            << QStringLiteral("单据没有明细");
            *row("orphan") << b
                           << QStringList{QStringLiteral("INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, "
                                                         "SalesOrderGUID) VALUES ('{X}', 'LM358', '{NOWHERE}')")}
                           << QStringLiteral("明细没有单据");
            *row("number") << b
                           << QStringList{QStringLiteral("DROP INDEX ix_InStockOrder_OrderCode"),
                                          QStringLiteral("INSERT INTO InStockOrderDetail (InStockDetailGUID, InStockGUID) "
                                                         "VALUES ('{D2}', '{I2}')"),
                                          QStringLiteral("INSERT INTO InStockOrder (InStockGUID, OrderCode) SELECT '{I2}', "
                                                         "OrderCode FROM InStockOrder")}
                           << QStringLiteral("重复单号");
        }
    }
    void checkFindsEachProblem()
    {
        QFETCH(QString, backend);
        QFETCH(QStringList, damage);
        QFETCH(QString, rule);
        QVERIFY(TestDb::openFresh(backend));
        QVERIFY(fillEveryTable(3));
        for (const QString &sql : damage)
            QVERIFY2(DataModule1->DBOperate->ExecAnSql(sql) >= 0, qPrintable(sql));
        const ConnParams p = DataModule1->params();
        DataModule1->Disconnect();
        const DbCheck::Result r = DbCheck::run(p);
        QVERIFY2(r.connected && r.error.isEmpty(), qPrintable(r.lines.join(QLatin1Char('\n'))));
        QSet<QString> rules;
        for (const DbCheck::Problem &problem : r.problems)
            rules.insert(problem.rule);
        // The set of rules found must be exactly the expected one, or empty for the sound row, so
        // a rule that also fires on someone else's damage fails the case.
        QCOMPARE(rules, rule.isEmpty() ? QSet<QString>() : QSet<QString>{rule});
        QCOMPARE(r.ok(), rule.isEmpty());
    }

    // A damaged file fails the engine's own check; the command line says so
    // with a non-zero exit.
    void checkFindsBrokenFile()
    {
        // 300 items make the file larger than 40000 bytes. Overwriting 8192 bytes at its middle
        // then lands inside the database pages rather than past the end.
        const ConnParams p = filledSqlite(300);
        QVERIFY(!p.file.isEmpty());
        DataModule1->Disconnect();
        const QString broken = newFile();
        QVERIFY(QFile::copy(p.file, broken));
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 40000);
            f.seek(f.size() / 2);
            f.write(QByteArray(8192, '\xA5'));
        }
        // The check runs straight on the damaged file, and its first problem must be the
        // file-damage rule.
        const DbCheck::Result r = DbCheck::run(Maint::connectionFromFile(broken));
        QVERIFY(!r.ok());
        QVERIFY2(!r.problems.isEmpty() && r.problems.first().rule == QStringLiteral("数据库文件损坏"),
                 qPrintable(r.lines.join(QLatin1Char('\n'))));

        // Builds a parser like the program's, with --home set to the fixture's home. A parse
        // failure gives -2, apart from MaintCli's own results.
        auto cli = [this](const QStringList &args) {
            QCommandLineParser parser;
            parser.addOption(QCommandLineOption(QStringLiteral("home"), QString(), QStringLiteral("DIR")));
            parser.addOptions(MaintCli::options());
            if (!parser.parse(QStringList{QStringLiteral("Zelko"), QStringLiteral("--home"), m_home.path()} + args))
                return -2;
            return MaintCli::run(parser);
        };
        // The expected exit codes: 1 for the damaged file, 0 for the sound one, and -1 when no
        // maintenance option is given.
        QCOMPARE(cli({QStringLiteral("--check-database"), broken}), 1);
        QCOMPARE(cli({QStringLiteral("--check-database"), p.file}), 0);
        QCOMPARE(cli({}), -1);
    }

    // A backup taken while two other workstations keep saving orders is a
    // sound database; putting it back gives exactly its rows; a damaged
    // backup is refused and changes nothing.
    void backupWhileOthersWorkAndRestore()
    {
        const ConnParams p = filledSqlite(3);
        QVERIFY(!p.file.isEmpty());
        const QString stop = m_dir.filePath(QStringLiteral("STOP"));
        QList<QProcess *> workers;
        for (int w = 1; w <= 2; ++w) {
            QProcess *proc = TestWorker::start(this, QLatin1String(kWorkerFlag),
                                               {{QStringLiteral("SEED"), QString::number(w)},
                                                {QStringLiteral("STOP"), stop}});
            // stdout and stderr are kept apart, so only the worker's SAVED line lands in what is
            // parsed below.
            proc->setProcessChannelMode(QProcess::SeparateChannels);
            workers << proc;
        }
        // Let them get going, then take the backup in the middle of their work.
        for (int i = 0; i < 100 && rowCount(p, QStringLiteral("SalesOrder")) < 20; ++i)
            QThread::msleep(100);
        // Taken while the workers are saving. ordersAtBackup is counted from the backup file
        // itself, not from the live database.
        const DbBackup::Outcome taken = DbBackup::backup(p);
        const qlonglong ordersAtBackup = rowCount(Maint::connectionFromFile(taken.file), QStringLiteral("SalesOrder"));
        // The workers keep saving for another half second after the backup. This is what makes
        // ordersNow larger than ordersAtBackup.
        QThread::msleep(500);
        // Opening the file for writing creates the STOP file, which ends both workers' loops.
        QFile(stop).open(QIODevice::WriteOnly);
        int saved = 0;
        for (QProcess *proc : workers) {
            QVERIFY(proc->waitForFinished(120000));
            QCOMPARE(proc->exitCode(), 0);
            // Takes the number after the space in "SAVED n", and adds up both workers' counts.
            saved += QString::fromLatin1(proc->readAllStandardOutput()).section(QLatin1Char(' '), 1).toInt();
            delete proc;
        }
        // Checked only after the workers have been stopped and collected, so a failure here never
        // leaves them running.
        QVERIFY2(taken.ok, qPrintable(taken.message));
        QVERIFY(QFileInfo(taken.file).absolutePath() == QFileInfo(DbBackup::folder()).absoluteFilePath());
        // The test expects the backup just taken to be the first entry listed.
        QCOMPARE(DbBackup::list(DbType::SQLite).value(0).path, taken.file);
        QVERIFY(saved > 0);
        const DbCheck::Result check = DbCheck::run(Maint::connectionFromFile(taken.file));
        QVERIFY2(check.ok(), qPrintable(check.lines.join(QLatin1Char('\n'))));
        const qlonglong ordersNow = rowCount(p, QStringLiteral("SalesOrder"));
        QVERIFY(ordersNow > ordersAtBackup);

        // Refused while somebody else is logged in (a fresh heartbeat).
        DataModule1->DBOperate->ExecAnSql(QStringLiteral("UPDATE UserAccount SET LastLoginTime = %1 WHERE UserName = ?")
                                              .arg(DataModule1->dialect().now()),
                                          {QStringLiteral("张三")});
        DataModule1->Disconnect();
        // A fresh LastLoginTime for another user makes restore refuse. The live database must then
        // keep ordersNow orders.
        const DbBackup::Outcome busy = DbBackup::restore(p, taken.file, 0);
        QVERIFY(!busy.ok);
        QVERIFY2(busy.message.contains(QStringLiteral("登录")), qPrintable(busy.message));
        QCOMPARE(rowCount(p, QStringLiteral("SalesOrder")), ordersNow);
        {
            // Clears every heartbeat so that the following restores are not refused for logins.
            TMaintConnection c(QStringLiteral("tst_logout"));
            QString err;
            QVERIFY(c.open(p, &err));
            QVERIFY(c.run(QStringLiteral("UPDATE UserAccount SET LastLoginTime = NULL")));
        }

        // A damaged copy of the backup is refused; nothing is replaced.
        const QString damaged = newFile();
        // The damaged copy has a third of its bytes overwritten, starting a third of the way in.
        QVERIFY(QFile::copy(taken.file, damaged));
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 3);
            f.write(QByteArray(int(f.size() / 3), '\x5A'));
        }
        // The live file's digest and the number of backups are taken first. A refused restore must
        // leave both unchanged, so no pre-restore backup is made either.
        const QByteArray current = digest(p.file);
        const int backupsBefore = int(DbBackup::list(DbType::SQLite).size());
        const DbBackup::Outcome refused = DbBackup::restore(p, damaged, 0);
        QVERIFY2(!refused.ok, qPrintable(refused.message));
        QVERIFY2(refused.message.contains(QStringLiteral("损坏")), qPrintable(refused.message));
        QCOMPARE(digest(p.file), current);
        QCOMPARE(int(DbBackup::list(DbType::SQLite).size()), backupsBefore);

        // The sound one goes back in; the state before is kept as a backup.
        const DbBackup::Outcome restored = DbBackup::restore(p, taken.file, 0);
        // The restored database must match the backup row for row, in every table.
        QVERIFY2(restored.ok, qPrintable(restored.message));
        QCOMPARE(rowCount(p, QStringLiteral("SalesOrder")), ordersAtBackup);
        QCOMPARE(contents(p), contents(Maint::connectionFromFile(taken.file)));
        // Exactly one backup was added: the state before the restore. It is found by the
        // prerestore in its name and must hold the ordersNow orders.
        const QList<DbBackup::Entry> kept = DbBackup::list(DbType::SQLite);
        QCOMPARE(int(kept.size()), backupsBefore + 1);
        QString before;
        for (const DbBackup::Entry &e : kept)
            if (e.path.contains(QStringLiteral("prerestore")))
                before = e.path;
        QCOMPARE(rowCount(Maint::connectionFromFile(before), QStringLiteral("SalesOrder")), ordersNow);
        QString err;
        QVERIFY(DataModule1->Connect(p, &err));
        QVERIFY(DbCheck::run(p).ok());
        DataModule1->Disconnect();
    }

    // The windows: the copy shows its comparison; a restore is for
    // administrators, asks twice and connects again.
    void windows()
    {
        const ConnParams p = filledSqlite(2);
        QVERIFY(!p.file.isEmpty());
        TestUser::Scope admin(1, QStringLiteral("admin"), 1);
        MsgRecorder boxes;

        TDbCopyForm copy;
        // Choosing SQLite disables the server field. The target is then only a file name.
        copy.cbbDbType->setCurrentIndex(copy.cbbDbType->findData(QStringLiteral("sqlite")));
        QVERIFY(!copy.edtServer->isEnabled());
        copy.edtFile->setText(newFile());
        copy.StartClick();
        QVERIFY2(copy.memoReport->toPlainText().contains(QStringLiteral("复制完成")), qPrintable(copy.memoReport->toPlainText()));
        // The last message box after the copy must be an information box.
        QCOMPARE(boxes.shown.last().kind, MsgBox::Info);
        QCOMPARE(rowCount(Maint::connectionFromFile(copy.edtFile->text()), QStringLiteral("ic")),
                 rowCount(p, QStringLiteral("ic")));

        // A backup is taken, then one more item is added, so a restore must bring the ic count
        // down by one.
        QVERIFY(DbMaint::BackupNow());
        const QString file = DbBackup::list(DbType::SQLite).value(0).path;
        QVERIFY(!file.isEmpty());
        TModelsimpleIC extra;
        extra.PModel = QStringLiteral("AFTERBACKUP");
        QVERIFY(BllSimpleIC().AddSimple(false, extra));
        const qlonglong items = rowCount(p, QStringLiteral("ic"));

        TDbRestoreForm restore;
        restore.LoadList();
        QVERIFY(restore.gridBackups->rowCount() >= 1);
        QCOMPARE(restore.gridBackups->item(0, 2)->data(Qt::UserRole).toString(), file);
        boxes.clear();
        // Answers are used in order: yes to the first question, no to the second. The restore is
        // abandoned and ic keeps its count.
        boxes.answers = {true, false};      // the second question is answered no
        QVERIFY(!restore.RestoreFile(file));
        QCOMPARE(boxes.count(MsgBox::Ask), 2);
        QCOMPARE(rowCount(p, QStringLiteral("ic")), items);
        boxes.answers = {true, true};
        // With both answers yes the restore goes through, and the program is connected again
        // afterwards.
        QVERIFY(restore.RestoreFile(file));
        QVERIFY(DataModule1->IsConnected());
        QCOMPARE(rowCount(p, QStringLiteral("ic")), items - 1);

        // A user of type 0 gets a warning for both the restore and the backup, and is never asked
        // a question.
        TestUser::Scope clerk(7, QStringLiteral("clerk"), 0);
        boxes.clear();
        QVERIFY(!restore.RestoreFile(file));
        QVERIFY(!DbMaint::BackupNow());
        QCOMPARE(boxes.count(MsgBox::Warn), 2);
        QCOMPARE(boxes.count(MsgBox::Ask), 0);
        DataModule1->Disconnect();
    }

    // The daily backup is taken once a day; the program's backups are
    // thinned out to the newest of each of 14 days and of 12 months.
    void dailyBackupAndThinning()
    {
        const ConnParams p = filledSqlite(1);
        QVERIFY(!p.file.isEmpty());
        // The backup folder is emptied, so the first daily backup is the only one. A second call
        // on the same day returns the same file.
        QDir(DbBackup::folder()).removeRecursively();
        const DbBackup::Outcome first = DbBackup::dailyIfDue(p);
        QVERIFY2(first.ok, qPrintable(first.message));
        QVERIFY(QFileInfo::exists(first.file));
        QCOMPARE(DbBackup::dailyIfDue(p).file, first.file);
        QCOMPARE(int(DbBackup::list(DbType::SQLite).size()), 1);
        DataModule1->Disconnect();

        // Old copies: two a day for the last 40 days, one a month back two years.
        const QDateTime now = QDateTime::currentDateTime();
        QSet<QString> made;
        // Copies are named by the timestamp pattern of the program's backups, so list and prune
        // treat them as the program's.
        auto make = [&](const QDateTime &t) {
            const QString path = QDir(DbBackup::folder()).filePath(
                QStringLiteral("zelko-%1.db").arg(t.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
            QVERIFY(QFile::copy(first.file, path));
            made.insert(QFileInfo(path).fileName());
        };
        // Two copies a day, 1 and 2 hours before each of the last 40 days. Monthly copies then go
        // back from 2 to 24 months.
        for (int d = 1; d <= 40; ++d) {
            make(now.addDays(-d).addSecs(-3600));
            make(now.addDays(-d).addSecs(-7200));
        }
        for (int m = 2; m <= 24; ++m)
            make(now.addMonths(-m));
        // mine.db does not follow the naming pattern, so prune must leave it alone.
        QFile other(QDir(DbBackup::folder()).filePath(QStringLiteral("mine.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        DbBackup::prune(DbType::SQLite);
        const QList<DbBackup::Entry> kept = DbBackup::list(DbType::SQLite);
        QSet<QDate> days;
        QSet<QString> months;
        for (const DbBackup::Entry &e : kept) {
            days.insert(e.taken.date());
            months.insert(e.taken.toString(QStringLiteral("yyyyMM")));
        }
        // Equal counts of kept entries and distinct days show that no day keeps two backups.
        QCOMPARE(int(kept.size()), int(days.size()));  // one per day at most
        QVERIFY(days.contains(now.date()));
        // Dates are taken from the copies made 1 hour earlier on each day, so the expected day
        // matches the copy's own date. Together with today this makes 14 days.
        for (int d = 1; d < 14; ++d)
            QVERIFY(days.contains(now.addDays(-d).addSecs(-3600).date()));
        // Twelve distinct months are kept, and no more than 14 plus 12 entries in all.
        QCOMPARE(int(months.size()), 12);
        QVERIFY(kept.size() <= 14 + 12);
        QVERIFY(other.exists());    // files that are not the program's stay
    }
};

int main(int argc, char *argv[])
{
    // QApplication rather than QCoreApplication, because the windows case builds widgets. The
    // worker branch returns before any test case runs.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestDbMaint tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dbmaint.moc"
