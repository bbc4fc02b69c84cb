// The order store on every backend the tests can reach: order numbers,
// rows as stored and read back, the units of work for sales and purchase
// orders with their stock movements and shortage records, receipts, change
// descriptions, and failures that leave nothing half done.
#include "accounts/bllnotice.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/store.h"
#include "app/utils.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordernumber.h"
#include "orders/ordertotals.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The current day in yyyyMMdd. Order numbers use the day the order is saved, not the order's fixed
// OrderDate, so expected numbers are built from this value.
const QString kDay = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

// Builds an expected order number, for example "CK" + today + "0001".
QString code(const QString &prefix, const QString &sequence)
{
    return prefix + kDay + sequence;
}

// A sales line for stock row A1 of supplier S01. Its amounts are computed at tax rate 0, and
// sellOrder recomputes them anyway.
TModelSellOrderDetail sellLine(const QString &model, double quantity, double price = 2,
                               const QString &replace = QString())
{
    TModelSellOrderDetail d;
    d.PModel = model;
    d.PModelReplace = replace;
    d.PProductor = QStringLiteral("TI");
    d.PProductDate = QStringLiteral("2024");
    d.PPackage = QStringLiteral("SOP8");
    d.Punit = QStringLiteral("PCS");
    d.PQuantity = quantity;
    d.PCostPrice = 1;
    d.PPrice = price;
    d.StoreLocation = QStringLiteral("A1");
    d.CompanyCode = QStringLiteral("S01");
    // Amount and taxed amount from the same price and quantity. At tax rate 0 both come to price
    // times quantity.
    d.PaymentAmount = OrderTotals::amount(price, quantity);
    d.PaymentTaxAmount = OrderTotals::taxAmount(price, quantity, 0);
    return d;
}

// A sales order for customer C001 with fixed order, delivery and payment-due dates. recalculate
// sets NeedPay from the lines: one line of 10 at 2 gives 20.
TModelSellOrderEx sellOrder(const QList<TModelSellOrderDetail> &lines)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C001");
    o.CompanyName = QStringLiteral("深圳客户");
    o.Linkman = QStringLiteral("张三");
    o.OrderDate = QDateTime(QDate(2024, 5, 17), QTime(9, 30));
    o.SalesDate = o.OrderDate;
    o.Deliverdate = QDateTime(QDate(2024, 5, 20), QTime(0, 0));
    // The payment-due day that the reminders check in saveNewSellOrder depends on.
    o.recvmoneydate = QDate(2024, 5, 24);
    o.SalesStatus = OrderCodes::NotShipped;
    o.PayStatus = OrderCodes::PaidNone;
    o.SalesUserName = QStringLiteral("测试员");
    o.Stocks = lines;
    OrderTotals::recalculate(o);
    return o;
}

// A purchase line at cost 1.25, whose marking, packaging and cost are expected to appear on the
// stock row the purchase creates.
TModelInstockOrderDetail buyLine(const QString &model, double quantity)
{
    TModelInstockOrderDetail d;
    d.PModel = model;
    d.PProductor = QStringLiteral("TI");
    d.PProductDate = QStringLiteral("2024");
    d.PPackage = QStringLiteral("SOP8");
    d.Punit = QStringLiteral("PCS");
    d.PQuantity = quantity;
    d.PCostPrice = 1.25;
    d.PPrice = 2.5;
    d.StoreLocation = QStringLiteral("A1");
    d.Marking = QStringLiteral("MK");
    d.Packaging = QStringLiteral("卷带");
    d.Description = QStringLiteral("描述");
    return d;
}

// A purchase from supplier S01. Its code becomes the supplier part of the stock identity, as the
// supplier-change tests show.
TModelInstockEx buyOrder(const QList<TModelInstockOrderDetail> &lines)
{
    TModelInstockEx o;
    o.CompanyCode = QStringLiteral("S01");
    o.CompanyName = QStringLiteral("供应商");
    o.InStockDate = QDateTime(QDate(2024, 5, 17), QTime(8, 0));
    o.Stocks = lines;
    // Computes the line and order amounts from the lines.
    OrderTotals::recalculate(o);
    return o;
}

} // namespace

class TestOrderStore : public QObject
{
    Q_OBJECT
    BllSellOrder sell;
    // Shared by all slots. Each slot works on its own fresh database, so these objects need no
    // reset between slots.
    BllInStockOrder buy;
    // Used to read stock rows and to seed stock.
    BllSimpleIC ic;
    // Records every message box. Most slots end by requiring it to be empty, so an unexpected box
    // fails the slot.
    MsgRecorder boxes;

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    // Opens a fresh database for the row's backend. It fetches the "backend" column, so only
    // data-driven slots with that column may call it. On failure it records the test failure and
    // returns false, and the slot returns at once.
    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        // Every slot acts as user 7, not an administrator, with sales prefix "CK", so expected
        // numbers start with "CK".
        TestUser::login(7, QStringLiteral("测试员"), 0);
        SellOrderSign = QStringLiteral("CK");
        boxes.clear();
        return ok;
    }

    // Returns the first field of the first row, or an invalid QVariant when the query failed or
    // found nothing. count() then reads that as 0.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        TPoolQuery *q = pool()->OpenDataset(sql, params);
        const QVariant v = q->isOpen() && q->recordCount() ? q->value(0) : QVariant();
        q->close();
        return v;
    }
    // Used with COUNT(*) queries and compares the result as an int.
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

    // Stock of the part (one row expected), NaN when there is none.
    double stock(const QString &model)
    {
        // Only the model is given; the other identity fields are passed empty.
        const auto row = ic.IcExist(model, QString(), QString(), QString(), QString(), QString());
        // NaN means there is no stock row at all, which a quantity of 0 could not show. Callers
        // must test it with qIsNaN, because NaN never compares equal.
        return row ? row->PQuantity : qQNaN();
    }
    // Creates a stock row of the part at A1 for S01 with the given quantity. The QVERIFY stops the
    // slot if it cannot be created.
    void seed(const QString &model, double quantity)
    {
        TModelsimpleIC v = StockItemOfModel(model, quantity);
        QVERIFY(ic.AddSimple(true, v));
    }
    // The identity seed() uses matches what sellLine writes, so the sales lines take from these
    // rows.
    static TModelsimpleIC StockItemOfModel(const QString &model, double quantity)
    {
        TModelsimpleIC v;
        v.PModel = model;
        v.PProductor = QStringLiteral("TI");
        v.PProductDate = QStringLiteral("2024");
        v.PPackage = QStringLiteral("SOP8");
        v.StoreLocation = QStringLiteral("A1");
        v.CompanyCode = QStringLiteral("S01");
        v.PQuantity = quantity;
        return v;
    }
    // Sum of the open shortage records of the part's stock row.
    double missing(const QString &model)
    {
        // The join selects the shortage records of the model's stock rows. COALESCE returns 0 when
        // there are none, so a cleared shortage compares equal to 0.0.
        return scalar(QStringLiteral("SELECT COALESCE(SUM(l.PQuantity), 0) FROM IClack l JOIN ic ON ic.ICGUID = l.ICGUID "
                                     "WHERE ic.PModel = ?"),
                      {model})
            .toDouble();
    }
    // Log titles in insertion order, so last() is the most recent operation.
    QStringList logTitles()
    {
        QStringList out;
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT OperateName FROM OperationLog ORDER BY LogID"),
                                            QVariantList());
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->value(i, 0).toString();
        q->close();
        return out;
    }
    // The models of the lines in their stored order, used to check line order after a change.
    QStringList models(const TModelSellOrderDetailList &lines)
    {
        QStringList out;
        for (const auto &d : lines)
            out << d.PModel;
        return out;
    }

private slots:
    // Closes the database after the last slot.
    void cleanupTestCase() { TestDb::close(); }

    // ---------------------------------------------------------------- numbers

    void nextNumber_data()
    {
        // Pure numbering rule on a fixed day, without any database.
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        const QString k = QStringLiteral("CK20240517");
        // No number yet today: the sequence starts at 0001.
        QTest::newRow("none today") << QString() << k + QStringLiteral("0001");
        QTest::newRow("0009") << k + QStringLiteral("0009") << k + QStringLiteral("0010");
        // The sequence keeps counting past four digits instead of wrapping.
        QTest::newRow("9999") << k + QStringLiteral("9999") << k + QStringLiteral("10000");
        QTest::newRow("10000") << k + QStringLiteral("10000") << k + QStringLiteral("10001");
        // A lower-case prefix still counts as the day's last number, and the result is built in
        // the key's case.
        QTest::newRow("other case") << QStringLiteral("ck202405170041") << k + QStringLiteral("0042");
        // A last number from another day does not continue; the day starts again at 0001.
        QTest::newRow("another day") << QStringLiteral("CK202405160007") << k + QStringLiteral("0001");
        // A sequence that is not all digits is ignored and the day starts at 0001.
        QTest::newRow("not digits") << k + QStringLiteral("12A4") << k + QStringLiteral("0001");
    }
    void nextNumber()
    {
        QFETCH(QString, last);
        QFETCH(QString, next);
        // dayKey combines the prefix and the day, and next derives the following number from the
        // last one.
        QCOMPARE(OrderNumber::next(OrderNumber::dayKey(QStringLiteral("CK"), QDate(2024, 5, 17)), last), next);
    }

    // The day's highest sequence by value, whatever else the table holds.
    void numbersFromTheDatabase_data() { TestDb::addBackendColumn(); }
    // Runs numbering against the stored orders: the day's highest usable sequence counts, and
    // other prefixes, days and malformed codes are skipped.
    void numbersFromTheDatabase()
    {
        if (!open())
            return;
        // With no orders there is no highest number and the next one is 0001.
        QCOMPARE(sell.GetMaxOrderNum(), QString());
        QCOMPARE(sell.NextOrderNum(), code(QStringLiteral("CK"), QStringLiteral("0001")));
        // Purchases number with "RK" independently of sales.
        QCOMPARE(buy.NextOrderNum(), code(QStringLiteral("RK"), QStringLiteral("0001")));

        // Codes as a batch paste may type them, of other days and prefixes.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        // AddOrder stores each code exactly as given, including codes the numbering must skip.
        for (const QString &c : {code(QStringLiteral("CK"), QStringLiteral("0009")), code(QStringLiteral("CK"), QStringLiteral("0002")),
                                 code(QStringLiteral("CK"), QStringLiteral("ABCD")), code(QStringLiteral("CK"), QStringLiteral("77")),
                                 QStringLiteral("CK") + yesterday + QStringLiteral("0050"),
                                 code(QStringLiteral("XS"), QStringLiteral("0100"))}) {
            TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
            o.OrderCode = c;
            QVERIFY(sell.AddOrder(o));
        }
        // The highest is 0009. The "77" code is skipped even though 77 is more than 9, and so are
        // "ABCD", yesterday's code and the "XS" code.
        QCOMPARE(sell.GetMaxOrderNum(), code(QStringLiteral("CK"), QStringLiteral("0009")));
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
        // The save assigns the next number and writes it back into o.OrderCode.
        TOrderResult r = sell.SaveNewSellOrder(o);
        QVERIFY(r.ok);
        QCOMPARE(r.orderCode, code(QStringLiteral("CK"), QStringLiteral("0010")));
        QCOMPARE(o.OrderCode, r.orderCode);

        // Past 9999 the sequence keeps its five digits and still counts up.
        o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
        // Stored as given, so the saves below must continue after 9999.
        o.OrderCode = code(QStringLiteral("CK"), QStringLiteral("9999"));
        QVERIFY(sell.AddOrder(o));
        // 10000 follows 9999 and 10001 follows 10000. As text "10000" would sort below "9999", so
        // the sequence is compared by value.
        for (const char *expected : {"10000", "10001"}) {
            o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
            r = sell.SaveNewSellOrder(o);
            QVERIFY(r.ok);
            QCOMPARE(r.orderCode, code(QStringLiteral("CK"), QLatin1String(expected)));
        }
        // Asking for the next number stores nothing, so it does not move the sequence.
        QCOMPARE(sell.NextOrderNum(), code(QStringLiteral("CK"), QStringLiteral("10002")));
        // Another prefix numbers on its own.
        QCOMPARE(sell.NextOrderNum(QStringLiteral("XS")), code(QStringLiteral("XS"), QStringLiteral("0101")));

        // A batch paste keeps its own number, which must be new.
        o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
        // With autoNumber off the given code is kept. A code already stored is refused with
        // DuplicateCode.
        o.OrderCode = code(QStringLiteral("CK"), QStringLiteral("0009"));
        r = sell.SaveNewSellOrder(o, {.autoNumber = false});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, TOrderError::DuplicateCode);
        // Any new code is accepted with autoNumber off, even one that does not follow the day
        // format.
        o.OrderCode = QStringLiteral("PASTE-1");
        QVERIFY(sell.SaveNewSellOrder(o, {.autoNumber = false}).ok);
        o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
        // With autoNumber off and no code at all, the save is refused with NoCode.
        QCOMPARE(sell.SaveNewSellOrder(o, {.autoNumber = false}).error, TOrderError::NoCode);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // The number of a deleted order is given again only when no receipt,
    // return or payment refers to it.
    void deletedNumbers_data() { TestDb::addBackendColumn(); }
    // Numbering also takes into account codes still referred to by receipts, returns or payments
    // of deleted orders.
    void deletedNumbers()
    {
        if (!open())
            return;
        // Saves a one-line order and returns its assigned code and the GUID that the save wrote
        // into the order.
        auto saveSale = [&] {
            TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
            return std::pair{sell.SaveNewSellOrder(o).orderCode, o.SalesOrderGUID};
        };
        auto [first, firstGuid] = saveSale();
        QCOMPARE(first, code(QStringLiteral("CK"), QStringLiteral("0001")));
        // Nothing refers to the deleted order, so the next save gets 0001 again.
        QVERIFY(sell.DeleteSellOrder(firstGuid).ok);
        auto [again, againGuid] = saveSale();
        QCOMPARE(again, first);
        // An order with a receipt is not deleted; a receipt left by an older
        // program for a deleted order keeps its number taken.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO recvmm (OrderCode, RecvMM) VALUES (?, ?)"),
                                  {again, QStringLiteral("10")}) == 1);
        // A receipt row blocks the deletion.
        QCOMPARE(sell.DeleteSellOrder(againGuid).error, TOrderError::HasReceipts);
        // ExecAnSql returns the number of rows touched, so 1 means exactly one receipt was
        // removed.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("DELETE FROM recvmm WHERE OrderCode = ?"), {again}) == 1);
        QVERIFY(sell.DeleteSellOrder(againGuid).ok);
        // A receipt is added for the now-deleted order's code. The next save must skip 0001 and
        // take 0002.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO recvmm (OrderCode, RecvMM) VALUES (?, ?)"),
                                  {again, QStringLiteral("10")}) == 1);
        QCOMPARE(saveSale().first, code(QStringLiteral("CK"), QStringLiteral("0002")));
        // This order gets 0003. A sales return naming it does not block its deletion, but still
        // keeps 0003 taken, so the next save gets 0004.
        auto [returned, returnedGuid] = saveSale();
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesReturn (SalesReturnGUID, OrderCode) VALUES (?, ?)"),
                                  {NewGuid(), returned}) == 1);
        QVERIFY(sell.DeleteSellOrder(returnedGuid).ok);
        QCOMPARE(saveSale().first, code(QStringLiteral("CK"), QStringLiteral("0004")));

        // The purchase gets RK…0001. A payment row naming it does not block its deletion, but
        // keeps the number taken, so the next purchase is RK…0002.
        TModelInstockEx b = buyOrder({buyLine(QStringLiteral("LM358"), 1)});
        const QString bought = buy.SaveNewInStockOrder(b).orderCode;
        QVERIFY(pool()->ExecAnSql(QStringLiteral("INSERT INTO paymm (OrderCode, TotalAmount) VALUES (?, ?)"),
                                  {bought, 5}) == 1);
        QVERIFY(buy.DeleteInStockOrder(b.InStockGUID).ok);
        b = buyOrder({buyLine(QStringLiteral("LM358"), 1)});
        QCOMPARE(buy.SaveNewInStockOrder(b).orderCode, code(QStringLiteral("RK"), QStringLiteral("0002")));
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A writer that does not take the day's lock (an older program) stores
    // the next number while the save waits for it: the save starts again
    // with the number after it. (SQLite's write lock keeps every other
    // writer out, so only a server backend can meet this.)
    void numberTakenMeanwhile_data() { TestDb::addBackendColumn(); }
    // Another connection stores the day's next number inside an open transaction while this
    // process saves an order. The save must end with the following number and leave nothing of its
    // first attempt.
    void numberTakenMeanwhile()
    {
        QFETCH(QString, backend);
        // SQLite lets only one writer in at a time, so the scenario needs the postgres backend.
        if (backend != QLatin1String("postgres"))
            QSKIP("only a server backend lets another writer in");
        if (!open())
            return;
        // The second connection uses the same server, user and database as the data module.
        const ConnParams params = DataModule1->params();
        const QString taken = code(QStringLiteral("CK"), QStringLiteral("0001"));
        // Released once the other connection has inserted, or has failed to open, so the main
        // thread never waits for an insert that cannot come.
        QSemaphore inserted;
        // The thread opens its own named connection. The inner block destroys the QSqlDatabase
        // handle before removeDatabase, which Qt requires for the connection to be removed.
        std::unique_ptr<QThread> other(QThread::create([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
                db.setHostName(params.host());
                db.setPort(params.effectivePort());
                db.setUserName(params.user);
                db.setPassword(params.password);
                db.setDatabaseName(params.database);
                // Inserts 0001 and holds the transaction open for 700 ms, so the save below meets
                // an uncommitted row with that number.
                if (db.open() && db.transaction()) {
                    QSqlQuery q(db);
                    q.prepare(QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode) VALUES (?, ?)"));
                    q.addBindValue(NewGuid());
                    q.addBindValue(taken);
                    q.exec();
                    inserted.release();
                    QThread::msleep(700);
                    db.commit();
                } else {
                    // Released on failure too, so the tryAcquire below ends at once instead of
                    // after ten seconds.
                    inserted.release();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }));
        other->start();
        // Waits at most ten seconds for the other insert before saving.
        QVERIFY(inserted.tryAcquire(1, 10000));
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
        // This save starts while the other transaction still holds 0001 and can only finish once
        // that transaction has committed.
        const TOrderResult r = sell.SaveNewSellOrder(o);
        // The thread must have ended, and its connection been removed, before the checks read the
        // tables.
        other->wait();
        QVERIFY(r.ok);
        QCOMPARE(r.orderCode, code(QStringLiteral("CK"), QStringLiteral("0002")));
        // Exactly one row has 0001, the other writer's.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder WHERE OrderCode = ?"), {taken}), 1);
        // One detail row means the first attempt left no line behind.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail")), 1);
        // Only the successful attempt is logged, under the final number.
        QCOMPARE(logTitles(), QStringList{QStringLiteral("新增销售单完成") + r.orderCode});
        QCOMPARE(boxes.texts(), QStringList());
    }

    // ---------------------------------------------------------------- sales

    // A new order: header and lines as stored and read back, the stock taken
    // (from the replacement part where there is one), a shortage record for
    // the part that is not in stock, and the log entry.
    void saveNewSellOrder_data() { TestDb::addBackendColumn(); }
    // Covers the first save of an order in full: stored fields, stock taken, shortage records, the
    // log, the stock list and payment reminders.
    void saveNewSellOrder()
    {
        if (!open())
            return;
        // LM358 starts at 10 and BU406_1 at 5. BU406 itself gets no stock row.
        seed(QStringLiteral("LM358"), 10);
        seed(QStringLiteral("BU406_1"), 5);
        // A price with five decimals, stored rounded to four.
        TModelSellOrderDetail first = sellLine(QStringLiteral("LM358"), 1.5, 1.23456);
        first.PRemark = QStringLiteral("  加急  ");
        // The BU406 line names BU406_1 as its replacement, so the stock comes from BU406_1.
        TModelSellOrderDetail replaced = sellLine(QStringLiteral("BU406"), 2, 3, QStringLiteral("BU406_1"));
        // XNEW has no stock row. Its unit is cleared to check that it is stored as '' rather than
        // NULL.
        TModelSellOrderDetail absent = sellLine(QStringLiteral("XNEW"), 4);
        absent.Punit.clear();
        TModelSellOrderEx o = sellOrder({first, replaced, absent});
        o.Fax = QString();      // a null text is stored as ''
        o.Remark = QStringLiteral("第一行\n第二行\n");
        const TOrderResult r = sell.SaveNewSellOrder(o);
        QVERIFY(r.ok);
        QCOMPARE(r.orderCode, code(QStringLiteral("CK"), QStringLiteral("0001")));

        // 10 - 1.5 = 8.5 for LM358, and 5 - 2 = 3 taken from the replacement BU406_1.
        QCOMPARE(stock(QStringLiteral("LM358")), 8.5);
        QCOMPARE(stock(QStringLiteral("BU406_1")), 3.0);
        QVERIFY(qIsNaN(stock(QStringLiteral("BU406"))));
        // A new row at -4 is created for XNEW, with a shortage record of 4.
        QCOMPARE(stock(QStringLiteral("XNEW")), -4.0);
        QCOMPARE(missing(QStringLiteral("XNEW")), 4.0);

        // The lookup is by a lower-cased GUID and still finds the order, so the GUID comparison
        // ignores case.
        const TModelSellOrderEx got = sell.GetOrder(o.SalesOrderGUID.toLower());
        QCOMPARE(got.SalesOrderGUID, o.SalesOrderGUID);
        QVERIFY(got.SalesOrderID > 0);
        QCOMPARE(got.OrderCode, r.orderCode);
        QCOMPARE(got.CompanyName, QStringLiteral("深圳客户"));
        QCOMPARE(got.OrderDate, QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
        QCOMPARE(got.recvmoneydate, QDate(2024, 5, 24));
        // The remark loses its trailing newline when stored.
        QCOMPARE(got.Remark, QStringLiteral("第一行\n第二行"));
        QCOMPARE(got.AddUserID, 7);
        QCOMPARE(got.AddUserName, QStringLiteral("测试员"));
        // An ordinary save moves stock and stores WithoutStock as 0.
        QCOMPARE(got.WithoutStock, 0);
        QCOMPARE(got.NeedPay, o.NeedPay);
        QCOMPARE(models(got.Stocks), (QStringList{QStringLiteral("LM358"), QStringLiteral("BU406"), QStringLiteral("XNEW")}));
        QCOMPARE(got.Stocks.at(0).PQuantity, 1.5);
        // 1.23456 is stored as 1.2346.
        QCOMPARE(got.Stocks.at(0).PPrice, 1.2346);
        QCOMPARE(got.Stocks.at(0).PaymentAmount, 1.8518);    // 1.5 x 1.23456 to four decimals
        // The line remark is stored without its surrounding spaces.
        QCOMPARE(got.Stocks.at(0).PRemark, QStringLiteral("加急"));
        QCOMPARE(got.Stocks.at(1).PModelReplace, QStringLiteral("BU406_1"));
        // stockModel() gives the model the stock was taken from, here the replacement.
        QCOMPARE(got.Stocks.at(1).stockModel(), QStringLiteral("BU406_1"));
        QCOMPARE(got.Stocks.at(2).PModelReplace, QString());
        QCOMPARE(sell.GetDetailOrders(o.SalesOrderGUID).size(), 3);
        // The lookup by code also ignores case.
        QCOMPARE(sell.GetOrderByCode(r.orderCode.toLower()).SalesOrderGUID, o.SalesOrderGUID);

        // Blank texts are '' and status columns are written.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder WHERE Fax IS NULL OR SalePart IS NULL "
                                      "OR SalesStatus IS NULL OR PayStatus IS NULL OR WithoutStock IS NULL")),
                 0);
        // Cleared and null texts on lines are stored as '' as well.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail WHERE Punit IS NULL OR PModelReplace IS NULL")), 0);
        // The save writes exactly one log entry, titled with the new code.
        QCOMPARE(logTitles(), QStringList{QStringLiteral("新增销售单完成") + r.orderCode});

        // The stock list still counts the lines of the part.
        TPoolQuery list;
        // An exact search for LM358 reports one line of that part through the scount field.
        QVERIFY(ic.QryStock(0, {.models = {QStringLiteral("LM358")}, .match = TStockCriteria::Match::Exact}, &list));
        QCOMPARE(list.value(QStringLiteral("scount")).toInt(), 1);
        // The reminders list it as due for payment (due 2024-05-24).
        bool ok = false;
        // Asked two days before the due day, user 7's reminders list the order. Asked four days
        // before, they do not.
        const TModelReminderList due = BllNotice().GetReminders(7, false, QDate(2024, 5, 22), &ok);
        QVERIFY(ok);
        QCOMPARE(due.size(), 1);
        // The reminder's message carries the order's GUID and its title carries the order number.
        QCOMPARE(due.first().message, o.SalesOrderGUID);
        QVERIFY(due.first().title.contains(r.orderCode));
        QVERIFY(BllNotice().GetReminders(7, false, QDate(2024, 5, 20), &ok).isEmpty());
        QCOMPARE(boxes.texts(), QStringList());
    }

    void unknownOrders_data() { TestDb::addBackendColumn(); }
    // Covers lookups, deletions and changes of orders that do not exist, and a new order with no
    // lines.
    void unknownOrders()
    {
        if (!open())
            return;
        // A well-formed GUID that belongs to no order.
        const QString nobody = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
        const TModelSellOrderEx none = sell.GetOrder(nobody);
        QVERIFY(none.SalesOrderGUID.isEmpty());
        // An unknown order comes back empty: no GUID, ID 0, no lines.
        QCOMPARE(none.SalesOrderID, 0);
        QVERIFY(none.Stocks.isEmpty());
        QVERIFY(buy.GetOrder(nobody).InStockGUID.isEmpty());
        // Deleting an unknown sale or purchase reports NotFound rather than success.
        QCOMPARE(sell.DeleteSellOrder(nobody).error, TOrderError::NotFound);
        QCOMPARE(buy.DeleteInStockOrder(nobody).error, TOrderError::NotFound);
        TModelSellOrderEx loaded = sellOrder({sellLine(QStringLiteral("LM358"), 1)});
        loaded.SalesOrderGUID = nobody;
        TModelSellOrderEx changed = loaded;
        // A change of an order that is not stored is refused with NotFound.
        QCOMPARE(sell.SaveChangedSellOrder(loaded, changed).error, TOrderError::NotFound);
        TModelSellOrderEx empty = sellOrder({});
        // An order without lines is refused with NoLines and nothing is stored.
        QCOMPARE(sell.SaveNewSellOrder(empty).error, TOrderError::NoLines);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A change moves stock by the differences between the lines stored and
    // the new ones, matched by key: an inserted first line, a deleted middle
    // line, a line whose part changed and a line whose quantity changed.
    void changeSellOrder_data() { TestDb::addBackendColumn(); }
    // A change moves stock only by what differs between the stored lines and the new ones, matched
    // by line key, and writes a description of the change.
    void changeSellOrder()
    {
        if (!open())
            return;
        // Each of the five parts starts at 20.
        for (const char *m : {"AAA", "BBB", "CCC", "DDD", "EEE"})
            seed(QLatin1String(m), 20);
        // CCC names itself as replacement, so its line takes from CCC's own row.
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("AAA"), 10), sellLine(QStringLiteral("BBB"), 5),
                                         sellLine(QStringLiteral("CCC"), 3, 2, QStringLiteral("CCC"))});
        QVERIFY(sell.SaveNewSellOrder(o).ok);
        // 20 - 10 = 10 taken for AAA.
        QCOMPARE(stock(QStringLiteral("AAA")), 10.0);
        const TModelSellOrderEx loaded = sell.GetOrder(o.SalesOrderGUID);

        TModelSellOrderEx changed = loaded;
        changed.Stocks.removeAt(1);                         // BBB deleted
        changed.Stocks[0].PQuantity = 8;                    // AAA 10 -> 8
        changed.Stocks[1].PModel = QStringLiteral("EEE");   // CCC -> EEE
        changed.Stocks[1].PModelReplace.clear();
        // The prepended line has no detail GUID, so it is stored as a new line.
        changed.Stocks.prepend(sellLine(QStringLiteral("DDD"), 2));   // new first line, no key yet
        changed.CompanyName = QStringLiteral("广州客户");
        OrderTotals::recalculate(changed);
        // Lines are matched by their detail GUIDs: AAA is updated, BBB is removed, the CCC line's
        // part changes and DDD is added.
        const TOrderResult r = sell.SaveChangedSellOrder(loaded, changed);
        QVERIFY(r.ok);
        QCOMPARE(r.orderCode, loaded.OrderCode);

        // AAA gets 2 back (8 sold instead of 10), BBB and CCC get their 5 and 3 back, DDD loses 2,
        // and EEE loses the 3 that used to come from CCC.
        QCOMPARE(stock(QStringLiteral("AAA")), 12.0);
        QCOMPARE(stock(QStringLiteral("BBB")), 20.0);
        QCOMPARE(stock(QStringLiteral("CCC")), 20.0);
        QCOMPARE(stock(QStringLiteral("DDD")), 18.0);
        QCOMPARE(stock(QStringLiteral("EEE")), 17.0);
        const TModelSellOrderEx got = sell.GetOrder(o.SalesOrderGUID);
        QCOMPARE(models(got.Stocks), (QStringList{QStringLiteral("DDD"), QStringLiteral("AAA"), QStringLiteral("EEE")}));
        // AAA kept its detail GUID, so it was updated in place rather than deleted and added
        // again.
        QCOMPARE(got.Stocks.at(1).SalesOrderDetailGUID, loaded.Stocks.at(0).SalesOrderDetailGUID);
        QCOMPARE(got.CompanyName, QStringLiteral("广州客户"));
        QCOMPARE(got.NeedPay, changed.NeedPay);
        // CreateTime stays as first stored.
        QCOMPARE(got.CreateTime, loaded.CreateTime);
        // The total goes from 36 (10, 5 and 3 at 2) to 26 (2, 8 and 3 at 2). The removed BBB and
        // the added DDD lines get no text of their own.
        QCOMPARE(r.description, QStringLiteral("客户从深圳客户修改为广州客户总金额从36修改为26"
                                               "产品型号AAA,数量从10 修改为8"
                                               "产品型号CCC,型号从CCC 修改为EEE"));
        QCOMPARE(logTitles().last(), QStringLiteral("修改销售单完成") + loaded.OrderCode);
        // The log entry's NewData holds the same description that was returned.
        QCOMPARE(scalar(QStringLiteral("SELECT NewData FROM OperationLog WHERE OperateName = ?"),
                        {QStringLiteral("修改销售单完成") + loaded.OrderCode}).toString(), r.description);

        // Saving the same lines again moves nothing.
        const TModelSellOrderEx again = sell.GetOrder(o.SalesOrderGUID);
        // Saving an unchanged copy must move no stock.
        TModelSellOrderEx same = again;
        QVERIFY(sell.SaveChangedSellOrder(again, same).ok);
        QCOMPARE(stock(QStringLiteral("AAA")), 12.0);
        QCOMPARE(stock(QStringLiteral("DDD")), 18.0);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // Two workstations change the same order: the first save goes through;
    // the second window loaded the order before it (and before a receipt)
    // and is refused, leaving the first one's change and the receipt.
    void changeKeepsOthersWork_data() { TestDb::addBackendColumn(); }
    // Two windows load the same order. The first window's change and a receipt are kept, and the
    // second window's save is refused.
    void changeKeepsOthersWork()
    {
        if (!open())
            return;
        seed(QStringLiteral("AAA"), 20);
        seed(QStringLiteral("BBB"), 20);
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("AAA"), 10), sellLine(QStringLiteral("BBB"), 10)});
        QVERIFY(sell.SaveNewSellOrder(o).ok);
        // first and second are two copies loaded before any change, like two open windows.
        const TModelSellOrderEx first = sell.GetOrder(o.SalesOrderGUID);
        const TModelSellOrderEx second = sell.GetOrder(o.SalesOrderGUID);

        TModelSellOrderEx a = first;    // lowers BBB
        a.Stocks[1].PQuantity = 6;
        OrderTotals::recalculate(a);
        // BBB goes from 10 to 6 pieces, putting 4 back: 20 - 10 + 4 = 14.
        QVERIFY(sell.SaveChangedSellOrder(first, a).ok);
        // A receipt of 5 after the first save.
        QVERIFY(sell.AddReceipt(o.SalesOrderGUID, 5));

        TModelSellOrderEx b = second;   // changes AAA only
        b.Stocks[0].PQuantity = 7;
        OrderTotals::recalculate(b);
        b.Remark = QStringLiteral("改数量");
        // second was loaded before both writes, so its save is refused with Changed and writes
        // nothing.
        QCOMPARE(sell.SaveChangedSellOrder(second, b).error, TOrderError::Changed);

        const TModelSellOrderEx got = sell.GetOrder(o.SalesOrderGUID);
        QCOMPARE(got.Stocks.at(0).PQuantity, 10.0);
        QCOMPARE(got.Stocks.at(1).PQuantity, 6.0);
        // (10 + 6) x 2 = 32 are due.
        QCOMPARE(got.NeedPay, 40.0 - 8);
        QCOMPARE(got.PayAmount, 5.0);
        // 5 of 32 received counts as partly paid.
        QCOMPARE(got.PayStatus, OrderCodes::PaidPart);
        // The refused window's remark was not stored.
        QCOMPARE(got.Remark, QString());
        // AAA keeps the 10 the first save took; the refused 7 never applied.
        QCOMPARE(stock(QStringLiteral("AAA")), 10.0);
        QCOMPARE(stock(QStringLiteral("BBB")), 14.0);
    }

    // Deleting puts back on the row the sale took from; an order saved
    // without reducing stock puts nothing back; a shipped and fully paid
    // order is not deleted.
    void deleteSellOrder_data() { TestDb::addBackendColumn(); }
    // Deletion puts stock back on the row it was taken from. An order that moved no stock puts
    // nothing back, and a completed order, or one still holding money received, is not deleted.
    void deleteSellOrder()
    {
        if (!open())
            return;
        seed(QStringLiteral("BU406_1"), 5);
        // Eight pieces come from BU406_1, which holds 5: the row goes to -3 with a shortage of 3.
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("BU406"), 8, 2, QStringLiteral("BU406_1"))});
        QVERIFY(sell.SaveNewSellOrder(o).ok);
        QCOMPARE(stock(QStringLiteral("BU406_1")), -3.0);
        QCOMPARE(missing(QStringLiteral("BU406_1")), 3.0);
        // Deletion returns all 8 to BU406_1 and clears its shortage record. BU406 itself never
        // gets a row.
        const TOrderResult del = sell.DeleteSellOrder(o.SalesOrderGUID);
        QVERIFY(del.ok);
        QCOMPARE(del.orderCode, o.OrderCode);
        QCOMPARE(stock(QStringLiteral("BU406_1")), 5.0);
        QCOMPARE(missing(QStringLiteral("BU406_1")), 0.0);
        QVERIFY(qIsNaN(stock(QStringLiteral("BU406"))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail")), 0);
        // Deletion is logged under the deleted order's number.
        QCOMPARE(logTitles().last(), QStringLiteral("删除销售单完成,单号") + o.OrderCode);

        {   // Privilege "3001": saved, changed and deleted without any stock change.
            // This user holds the right to save sales without moving stock.
            TestUser::Scope user(8, QStringLiteral("业务员"), 0, {DataRight::SaveSaleWithoutStock});
            QVERIFY(!BllSellOrder::SaleReducesStock());
            TModelSellOrderEx w = sellOrder({sellLine(QStringLiteral("BU406_1"), 4)});
            // The caller passes SaleReducesStock() as moveStock. It is false here, so the saved
            // order moves nothing and is marked WithoutStock 1.
            QVERIFY(sell.SaveNewSellOrder(w, {.moveStock = BllSellOrder::SaleReducesStock()}).ok);
            QCOMPARE(stock(QStringLiteral("BU406_1")), 5.0);
            QCOMPARE(sell.GetOrder(w.SalesOrderGUID).WithoutStock, 1);
            const TModelSellOrderEx loaded = sell.GetOrder(w.SalesOrderGUID);
            TModelSellOrderEx changed = loaded;
            changed.Stocks[0].PQuantity = 1;
            // Changing and then deleting this order also leaves BU406_1 at 5.
            QVERIFY(sell.SaveChangedSellOrder(loaded, changed).ok);
            QCOMPARE(stock(QStringLiteral("BU406_1")), 5.0);
            QVERIFY(sell.DeleteSellOrder(w.SalesOrderGUID).ok);
            QCOMPARE(stock(QStringLiteral("BU406_1")), 5.0);
        }
        {   // An ordinary user's sales reduce stock, and so do an administrator's:
            // he holds every other data privilege, but the restriction "3001"
            // only when it is ticked for his account.
            TestUser::Scope user(9, QStringLiteral("店员"), 0);
            QVERIFY(BllSellOrder::SaleReducesStock());
            // An administrator without that right still reduces stock, while holding the data
            // rights checked below.
            TestUser::Scope admin(1, QStringLiteral("管理员"), 1);
            QVERIFY(BllSellOrder::SaleReducesStock());
            QVERIFY(HasDataPrivilege(DataRight::SeeCostPrice));
            QVERIFY(HasDataPrivilege(DataRight::SeeSalePrice));
            TModelSellOrderEx a = sellOrder({sellLine(QStringLiteral("BU406_1"), 2)});
            // 5 - 2 = 3 for this order; its deletion puts the 2 back.
            QVERIFY(sell.SaveNewSellOrder(a, {.moveStock = BllSellOrder::SaleReducesStock()}).ok);
            QCOMPARE(stock(QStringLiteral("BU406_1")), 3.0);
            QCOMPARE(sell.GetOrder(a.SalesOrderGUID).WithoutStock, 0);
            QVERIFY(sell.DeleteSellOrder(a.SalesOrderGUID).ok);
            QCOMPARE(stock(QStringLiteral("BU406_1")), 5.0);
            // With the right ticked for the administrator's account, sales stop reducing stock.
            TestUser::Scope ticked(1, QStringLiteral("管理员"), 1, {DataRight::SaveSaleWithoutStock});
            QVERIFY(!BllSellOrder::SaleReducesStock());
        }

        // Saved as shipped and fully paid, taking 1 from BU406_1 (5 - 1 = 4).
        TModelSellOrderEx done = sellOrder({sellLine(QStringLiteral("BU406_1"), 1)});
        done.SalesStatus = OrderCodes::Shipped;
        done.PayAmount = done.NeedPay;
        done.PayStatus = OrderCodes::PaidFull;
        QVERIFY(sell.SaveNewSellOrder(done).ok);
        // A shipped and fully paid order is refused with Completed. Its stock and its line stay.
        QCOMPARE(sell.DeleteSellOrder(done.SalesOrderGUID).error, TOrderError::Completed);
        QCOMPARE(stock(QStringLiteral("BU406_1")), 4.0);
        QCOMPARE(sell.GetOrder(done.SalesOrderGUID).Stocks.size(), 1);
        // Made unshipped, it still holds money received: not deleted either.
        TModelSellOrderEx unshipped = done;
        unshipped.SalesStatus = OrderCodes::NotShipped;
        // Only the header is rewritten as not shipped. Its paid amount still equals what is due.
        QVERIFY(sell.UpdateMainOrder(unshipped));
        // Now the deletion is refused with HasReceipts and the stock stays at 4.
        QCOMPARE(sell.DeleteSellOrder(done.SalesOrderGUID).error, TOrderError::HasReceipts);
        QCOMPARE(stock(QStringLiteral("BU406_1")), 4.0);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A failure in the third line leaves no header, no line, no stock
    // movement, no shortage record and no log entry; a failing change leaves
    // the order and the stock as they were.
    void failureRollsBack_data() { TestDb::addBackendColumn(); }
    // Injects database failures with triggers and checks that each unit of work leaves nothing
    // half written and shows exactly one error box.
    void failureRollsBack()
    {
        if (!open())
            return;
        QFETCH(QString, backend);
        // Each backend needs its own trigger SQL. PostgreSQL fires a plpgsql function and reads
        // the column as pmodel, because it folds unquoted names to lower case. SQLite uses a WHEN
        // clause with RAISE(ABORT).
        const QStringList trigger = backend == QLatin1String("postgres")
            ? QStringList{QStringLiteral("CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN IF NEW.pmodel = 'BOOM' THEN "
                                         "RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
                          QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SalesOrderDetail FOR EACH ROW "
                                         "EXECUTE FUNCTION boom()")}
            : QStringList{QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SalesOrderDetail WHEN NEW.PModel = 'BOOM' "
                                         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")};
        // ExecAnSql returns a negative value on failure; a DDL statement may report 0 rows.
        for (const QString &sql : trigger)
            QVERIFY2(pool()->ExecAnSql(sql) >= 0, qPrintable(sql));
        seed(QStringLiteral("AAA"), 10);
        seed(QStringLiteral("BBB"), 1);

        // The third line fails after the first two have already been handled, so their stock moves
        // must be undone.
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("AAA"), 4), sellLine(QStringLiteral("BBB"), 3),
                                         sellLine(QStringLiteral("BOOM"), 1)});
        const TOrderResult r = sell.SaveNewSellOrder(o);
        QVERIFY(!r.ok);
        // The error comes back as Database, with one error box carrying the trigger's message.
        QCOMPARE(r.error, TOrderError::Database);
        QCOMPARE(boxes.count(MsgBox::Error), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("injected failure")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail")), 0);
        // AAA stays 10 and BBB stays 1. Had BBB's 3 stayed applied, it would stand at -2 with a
        // shortage of 2.
        QCOMPARE(stock(QStringLiteral("AAA")), 10.0);
        QCOMPARE(stock(QStringLiteral("BBB")), 1.0);
        QVERIFY(qIsNaN(stock(QStringLiteral("BOOM"))));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM IClack")), 0);
        QCOMPARE(logTitles(), QStringList());

        // The same with AddOrder alone.
        boxes.clear();
        // AddOrder fails on the same line and leaves no header either.
        QVERIFY(!sell.AddOrder(o));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0);

        boxes.clear();
        // This order is stored: AAA 10 - 4 = 6, BBB 1 - 3 = -2 with a shortage of 2.
        TModelSellOrderEx good = sellOrder({sellLine(QStringLiteral("AAA"), 4), sellLine(QStringLiteral("BBB"), 3)});
        QVERIFY(sell.SaveNewSellOrder(good).ok);
        const TModelSellOrderEx loaded = sell.GetOrder(good.SalesOrderGUID);
        TModelSellOrderEx changed = loaded;
        changed.Stocks[0].PQuantity = 1;
        changed.Stocks << sellLine(QStringLiteral("BOOM"), 1);
        // The change fails on the added BOOM line. AAA's new quantity of 1 is not kept, and
        // neither is the stock it would have put back.
        QVERIFY(!sell.SaveChangedSellOrder(loaded, changed).ok);
        QCOMPARE(boxes.count(MsgBox::Error), 1);
        const TModelSellOrderEx after = sell.GetOrder(good.SalesOrderGUID);
        QCOMPARE(after.Stocks.size(), 2);
        QCOMPARE(after.Stocks.at(0).PQuantity, 4.0);
        // UpdateTime is unchanged, so the header was not rewritten either.
        QCOMPARE(after.UpdateTime, loaded.UpdateTime);
        QCOMPARE(stock(QStringLiteral("AAA")), 6.0);
        QCOMPARE(stock(QStringLiteral("BBB")), -2.0);
        QCOMPARE(missing(QStringLiteral("BBB")), 2.0);

        // A header that cannot be stored is reported once, not retried as a
        // number clash.
        const QStringList headerTrigger = backend == QLatin1String("postgres")
            ? QStringList{QStringLiteral("CREATE FUNCTION boom2() RETURNS trigger AS $$ BEGIN IF NEW.companyname = 'BOOM' "
                                         "THEN RAISE EXCEPTION 'header refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
                          QStringLiteral("CREATE TRIGGER boom2 BEFORE INSERT ON SalesOrder FOR EACH ROW "
                                         "EXECUTE FUNCTION boom2()")}
            : QStringList{QStringLiteral("CREATE TRIGGER boom2 BEFORE INSERT ON SalesOrder WHEN NEW.CompanyName = 'BOOM' "
                                         "BEGIN SELECT RAISE(ABORT, 'header refused'); END")};
        // A second trigger refuses any header whose customer name is BOOM.
        for (const QString &sql : headerTrigger)
            QVERIFY2(pool()->ExecAnSql(sql) >= 0, qPrintable(sql));
        boxes.clear();
        TModelSellOrderEx refused = sellOrder({sellLine(QStringLiteral("AAA"), 1)});
        refused.CompanyName = QStringLiteral("BOOM");
        // The failure is a Database error with a single box, and AAA stays at 6. The header count
        // stays 1, the good order stored earlier.
        QCOMPARE(sell.SaveNewSellOrder(refused).error, TOrderError::Database);
        QCOMPARE(boxes.count(MsgBox::Error), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("header refused")));
        QCOMPARE(stock(QStringLiteral("AAA")), 6.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 1);
    }

    // Receipts add to the stored amount and the status follows the stored
    // amounts; a header save of the window keeps what receipts wrote.
    void receipts_data() { TestDb::addBackendColumn(); }
    // Receipts add to what is stored, the paid status follows the stored amounts, and header saves
    // from an older window do not lower the amount received.
    void receipts()
    {
        if (!open())
            return;
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("AAA"), 10, 10)});   // NeedPay 100
        QVERIFY(sell.SaveNewSellOrder(o).ok);
        const TModelSellOrderEx loaded = sell.GetOrder(o.SalesOrderGUID);
        TReceiptState st;
        // The state reports the order's code and amount due, the amount before (0) and after (40)
        // the receipt, and the new status.
        QVERIFY(sell.AddReceipt(o.SalesOrderGUID, 40, &st));
        QCOMPARE(st.orderCode, o.OrderCode);
        QCOMPARE(st.needPay, 100.0);
        QCOMPARE(st.payAmountBefore, 0.0);
        QCOMPARE(st.payAmount, 40.0);
        QCOMPARE(st.payStatus, OrderCodes::PaidPart);

        // The window loaded the order before the receipt and changes the remark.
        TModelSellOrderEx changed = loaded;
        changed.Remark = QStringLiteral("已电话确认");
        // Given the copy it loaded, the header save writes the remark but keeps the 40 received
        // since, not the window's 0.
        QVERIFY(sell.UpdateMainOrder(changed, loaded));
        QCOMPARE(sell.GetOrder(o.SalesOrderGUID).PayAmount, 40.0);

        // 40 + 60.00004 is stored as exactly 100 at four decimals, which counts as paid in full.
        QVERIFY(sell.AddReceipt(o.SalesOrderGUID, 60.00004, &st));
        QCOMPARE(st.payAmount, 100.0);
        QCOMPARE(st.payStatus, OrderCodes::PaidFull);
        // A full rewrite does not undo the receipts either; a higher
        // receivable makes the order partly paid again.
        changed.NeedPay = 120;
        // A full rewrite from the same window still keeps the 100 received. With 120 due, the
        // order is only partly paid again.
        QVERIFY(sell.UpdateMainOrder(changed));
        const TModelSellOrderEx got = sell.GetOrder(o.SalesOrderGUID);
        QCOMPARE(got.PayAmount, 100.0);
        QCOMPARE(got.PayStatus, OrderCodes::PaidPart);
        QCOMPARE(got.Remark, QStringLiteral("已电话确认"));
        // A receipt for an unknown order and a status recompute without a GUID both return false.
        QVERIFY(!sell.AddReceipt(QStringLiteral("{00000000-0000-0000-0000-000000000009}"), 1));
        QVERIFY(!sell.RecomputePayStatus(QString()));
        QCOMPARE(boxes.texts(), QStringList());
    }

    // Row operations one by one.
    void rows_data() { TestDb::addBackendColumn(); }
    // Calls the single-row methods directly, none of which move stock.
    void rows()
    {
        if (!open())
            return;
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("AAA"), 1), sellLine(QStringLiteral("BBB"), 2)});
        o.OrderCode = QStringLiteral("CK-ROW");
        // AddOrder keeps the given code and fills in the GUID.
        QVERIFY(sell.AddOrder(o));
        QVERIFY(!o.SalesOrderGUID.isEmpty());
        TModelSellOrderDetail d = o.Stocks.at(1);
        d.PQuantity = 5;
        d.PProductor = QStringLiteral("ST");
        // Updates one line in place by its key.
        QVERIFY(sell.UpdateDetailOrder(d));
        QCOMPARE(sell.GetDetailOrders(o.SalesOrderGUID).at(1).PProductor, QStringLiteral("ST"));
        TModelSellOrderDetail extra = sellLine(QStringLiteral("CCC"), 1);
        // A line is added only with its own GUID and its order's GUID; without them AddDetailOrder
        // returns false.
        extra.SalesOrderDetailGUID = NewGuid();
        extra.SalesOrderGUID = o.SalesOrderGUID;
        QVERIFY(sell.AddDetailOrder(extra));
        QVERIFY(!sell.AddDetailOrder(sellLine(QStringLiteral("DDD"), 1)));   // no keys
        QCOMPARE(sell.GetDetailOrders(o.SalesOrderGUID).size(), 3);
        QVERIFY(sell.DelDetailOrder(extra.SalesOrderDetailGUID));
        // Removes the two remaining lines. The repeated call finds nothing and returns false, and
        // DelMainOrder and UpdateMainOrder behave the same once the header is gone.
        QVERIFY(sell.DelDetailOrderByMainGuid(o.SalesOrderGUID));
        QVERIFY(!sell.DelDetailOrderByMainGuid(o.SalesOrderGUID));
        QVERIFY(sell.DelMainOrder(o.SalesOrderGUID));
        QVERIFY(!sell.DelMainOrder(o.SalesOrderGUID));
        QVERIFY(!sell.UpdateMainOrder(o));

        TModelInstockEx b = buyOrder({buyLine(QStringLiteral("AAA"), 1)});
        b.OrderCode = QStringLiteral("RK-ROW");
        // The same row operations for purchases. None of them creates a stock row, as the final
        // count of 0 shows.
        QVERIFY(buy.AddOrder(b));
        TModelInstockOrderDetail bl = b.Stocks.at(0);
        bl.Marking = QStringLiteral("NEW");
        QVERIFY(buy.UpdateDetailOrder(bl));
        QCOMPARE(buy.GetOrder(b.InStockGUID).Stocks.at(0).Marking, QStringLiteral("NEW"));
        b.Remark = QStringLiteral("整单");
        QVERIFY(buy.UpdateMainOrder(b));
        // Purchase codes are also looked up regardless of case.
        QCOMPARE(buy.GetOrderByCode(QStringLiteral("rk-row")).Remark, QStringLiteral("整单"));
        QVERIFY(buy.DelDetailOrderByMainGuid(b.InStockGUID));
        QVERIFY(buy.DelMainOrder(b.InStockGUID));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic")), 0);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // ---------------------------------------------------------------- purchases

    // A purchase adds stock with the line's details; a change moves only the
    // differences, so the item's open shortage records stay as they are; a
    // deletion takes the lines out again.
    void purchaseOrders_data() { TestDb::addBackendColumn(); }
    // A purchase adds stock. Its changes move only the differences, including a supplier change,
    // and its deletion takes the goods out again.
    void purchaseOrders()
    {
        if (!open())
            return;
        // PX1 is bought 100 times and PX2 10 times, both from S01.
        TModelInstockEx o = buyOrder({buyLine(QStringLiteral("PX1"), 100), buyLine(QStringLiteral("PX2"), 10)});
        const TOrderResult r = buy.SaveNewInStockOrder(o);
        QVERIFY(r.ok);
        QCOMPARE(r.orderCode, code(QStringLiteral("RK"), QStringLiteral("0001")));
        QCOMPARE(stock(QStringLiteral("PX1")), 100.0);
        const auto row = ic.IcExist(QStringLiteral("PX1"), QString(), QString(), QString(), QString(), QString());
        // The new stock row takes the line's marking and cost price and the supplier code of the
        // header.
        QCOMPARE(row->Marking, QStringLiteral("MK"));
        QCOMPARE(row->CompanyCode, QStringLiteral("S01"));
        QCOMPARE(row->PCostPrice, 1.25);
        const TModelInstockEx stored = buy.GetOrder(o.InStockGUID);
        QCOMPARE(stored.Stocks.at(0).CompanyCode, QStringLiteral("S01"));
        // The supplier code is copied onto each line. PX2 is 10 at cost 1.25 = 12.5 with no tax
        // rate set.
        QCOMPARE(stored.Stocks.at(1).PayTaxAmount, 12.5);
        QCOMPARE(logTitles().last(), QStringLiteral("新增入库单完成") + r.orderCode);

        // Sales take PX1 below zero: 50 pieces are missing.
        TModelSellOrderEx s = sellOrder({sellLine(QStringLiteral("PX1"), 150)});
        // 100 - 150 = -50 for PX1, and the 50 missing are recorded as a shortage.
        QVERIFY(sell.SaveNewSellOrder(s).ok);
        QCOMPARE(stock(QStringLiteral("PX1")), -50.0);
        QCOMPARE(missing(QStringLiteral("PX1")), 50.0);

        // A change of the remark moves nothing and settles nothing.
        TModelInstockEx changed = stored;
        changed.Remark = QStringLiteral("补开发票");
        QVERIFY(buy.SaveChangedInStockOrder(stored, changed).ok);
        QCOMPARE(stock(QStringLiteral("PX1")), -50.0);
        QCOMPARE(missing(QStringLiteral("PX1")), 50.0);
        QCOMPARE(stock(QStringLiteral("PX2")), 10.0);

        // 100 -> 80 pieces: 20 more are missing.
        const TModelInstockEx loaded = buy.GetOrder(o.InStockGUID);
        changed = loaded;
        // 20 fewer received: -50 - 20 = -70, and the shortage grows to 70. The paid amount of 30
        // is stored as given.
        changed.Stocks[0].PQuantity = 80;
        changed.PayAmount = 30;
        QVERIFY(buy.SaveChangedInStockOrder(loaded, changed).ok);
        QCOMPARE(stock(QStringLiteral("PX1")), -70.0);
        QCOMPARE(missing(QStringLiteral("PX1")), 70.0);
        QCOMPARE(buy.GetOrder(o.InStockGUID).PayAmount, 30.0);
        QCOMPARE(logTitles().last(), QStringLiteral("修改入库单完成") + r.orderCode);

        // A new supplier code moves the lines to the items of that supplier.
        const TModelInstockEx before = buy.GetOrder(o.InStockGUID);
        changed = before;
        // The new supplier code is part of the identity: PX2's 10 leave the S01 row, which stays
        // at 0, and go to an S02 row.
        changed.CompanyCode = QStringLiteral("S02");
        QVERIFY(buy.SaveChangedInStockOrder(before, changed).ok);
        QCOMPARE(ic.IcExist(QStringLiteral("PX2"), QString(), QString(), QString(), QString(), QStringLiteral("S01"))->PQuantity, 0.0);
        QCOMPARE(ic.IcExist(QStringLiteral("PX2"), QString(), QString(), QString(), QString(), QStringLiteral("S02"))->PQuantity, 10.0);

        // Deletion takes the 10 out of the S02 row, which remains at 0, and removes the purchase
        // lines.
        QVERIFY(buy.DeleteInStockOrder(o.InStockGUID).ok);
        QCOMPARE(ic.IcExist(QStringLiteral("PX2"), QString(), QString(), QString(), QString(), QStringLiteral("S02"))->PQuantity, 0.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM InStockOrderDetail")), 0);
        QCOMPARE(logTitles().last(), QStringLiteral("删除入库单完成,单号") + r.orderCode);

        // Pasted without adding stock: deleting it takes nothing out.
        TModelInstockEx paste = buyOrder({buyLine(QStringLiteral("PX3"), 7)});
        // Saved with neither stock movement nor numbering: no stock row appears, and deleting the
        // purchase takes nothing out.
        paste.OrderCode = QStringLiteral("RK-PASTE");
        QVERIFY(buy.SaveNewInStockOrder(paste, {.moveStock = false, .autoNumber = false}).ok);
        QVERIFY(qIsNaN(stock(QStringLiteral("PX3"))));
        QVERIFY(buy.DeleteInStockOrder(paste.InStockGUID).ok);
        QVERIFY(qIsNaN(stock(QStringLiteral("PX3"))));
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A purchase whose goods were partly sold gets another supplier code
    // (part of the stock identity): the goods still there go to the new
    // supplier's items, what was sold stays sold, and no shortage record
    // appears for goods that were received.
    void purchaseIdentityChange_data() { TestDb::addBackendColumn(); }
    // A supplier change on a partly sold purchase moves only the goods still there, and a shortage
    // appears only for goods really missing.
    void purchaseIdentityChange()
    {
        if (!open())
            return;
        // Quantity of a model under one supplier, or NaN when that supplier has no row for it.
        const auto at = [&](const char *model, const char *supplier) {
            const auto row = ic.IcExist(QLatin1String(model), QString(), QString(), QString(), QString(),
                                        QLatin1String(supplier));
            return row ? row->PQuantity : qQNaN();
        };
        // Sum of all shortage records of every part.
        const auto shortages = [&] { return scalar(QStringLiteral("SELECT COALESCE(SUM(PQuantity), 0) FROM IClack")).toDouble(); };
        // PY2 has 3 more pieces of the same supplier from another order.
        TModelInstockEx other = buyOrder({buyLine(QStringLiteral("PY2"), 3)});
        // These 3 pieces must stay with S01 whatever happens to the other order.
        QVERIFY(buy.SaveNewInStockOrder(other).ok);
        // S01 now holds PY1 10 and PY2 3 + 5 = 8.
        TModelInstockEx o = buyOrder({buyLine(QStringLiteral("PY1"), 10), buyLine(QStringLiteral("PY2"), 5)});
        QVERIFY(buy.SaveNewInStockOrder(o).ok);
        TModelSellOrderEx s = sellOrder({sellLine(QStringLiteral("PY1"), 8)});
        // 10 - 8 = 2 PY1 left under S01.
        QVERIFY(sell.SaveNewSellOrder(s).ok);
        QCOMPARE(at("PY1", "S01"), 2.0);

        TModelInstockEx loaded = buy.GetOrder(o.InStockGUID);
        TModelInstockEx changed = loaded;
        changed.CompanyCode = QStringLiteral("S02");
        // The 2 PY1 still there and this order's 5 PY2 go to S02. The 8 sold stay sold, so no
        // shortage appears.
        QVERIFY(buy.SaveChangedInStockOrder(loaded, changed).ok);
        QCOMPARE(at("PY1", "S01"), 0.0);
        QCOMPARE(at("PY1", "S02"), 2.0);
        QCOMPARE(at("PY2", "S01"), 3.0);
        QCOMPARE(at("PY2", "S02"), 5.0);
        QCOMPARE(shortages(), 0.0);

        // Same identity again: a plain quantity change moves the difference.
        loaded = buy.GetOrder(o.InStockGUID);
        changed = loaded;
        // PY1 from 10 to 12: the 2 more go to S02, 2 + 2 = 4.
        changed.Stocks[0].PQuantity = 12;
        QVERIFY(buy.SaveChangedInStockOrder(loaded, changed).ok);
        QCOMPARE(at("PY1", "S02"), 4.0);

        // Back to the first supplier with only 6 received: 8 were sold, so 2
        // are really missing, once, on the item the goods went to.
        loaded = buy.GetOrder(o.InStockGUID);
        changed = loaded;
        changed.CompanyCode = QStringLiteral("S01");
        // Back to S01 with 6 received: S02 gives up its 4 PY1, and S01 gets 6 - 8 sold = -2, a
        // shortage of 2 recorded once on PY1. PY2 goes back to S01, 3 + 5 = 8.
        changed.Stocks[0].PQuantity = 6;
        QVERIFY(buy.SaveChangedInStockOrder(loaded, changed).ok);
        QCOMPARE(at("PY1", "S02"), 0.0);
        QCOMPARE(at("PY1", "S01"), -2.0);
        QCOMPARE(at("PY2", "S01"), 8.0);
        QCOMPARE(at("PY2", "S02"), 0.0);
        QCOMPARE(shortages(), 2.0);
        QCOMPARE(missing(QStringLiteral("PY1")), 2.0);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // ---------------------------------------------------------------- texts and sums

    void comparelist_data()
    {
        // Each row picks one change to apply to a two-line order and the text Comparelist must
        // produce for it.
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0 << QString();
        // Only the second line's quantity changes, from 5 to 3.5.
        QTest::newRow("second line's quantity") << 1 << QStringLiteral("产品型号LM393,数量从5 修改为3.5");
        QTest::newRow("brand") << 2 << QStringLiteral("产品型号LM358,品牌从TI 修改为ST");
        // Header and line fields change together. The cleared due date shows as empty, and the
        // price appears at four decimals.
        QTest::newRow("header and line") << 3
                                         << QStringLiteral("客户从深圳客户修改为佛山客户单据日期从2024-05-17修改为2024-05-18"
                                                           "已付金额从0修改为12.5收款日期从2024-05-24修改为"
                                                           "产品型号LM393,单位从PCS 修改为KPCS价格从2 修改为1.2346");
        // Lines are compared by key, so swapping them yields no text.
        QTest::newRow("lines by key, not position") << 4 << QString();
        // Removed and added lines yield no text either.
        QTest::newRow("removed and added lines") << 5 << QString();
    }
    void comparelist()
    {
        QFETCH(int, change);
        QFETCH(QString, text);
        TModelSellOrderEx old = sellOrder({sellLine(QStringLiteral("LM358"), 10), sellLine(QStringLiteral("LM393"), 5)});
        // Keys are set by hand so Comparelist can match the lines of both copies.
        old.Stocks[0].SalesOrderDetailGUID = QStringLiteral("{A}");
        old.Stocks[1].SalesOrderDetailGUID = QStringLiteral("{B}");
        TModelSellOrderEx now = old;
        switch (change) {
        case 1: now.Stocks[1].PQuantity = 3.5; break;
        case 2: now.Stocks[0].PProductor = QStringLiteral("ST"); break;
        case 3:
            now.CompanyName = QStringLiteral("佛山客户");
            now.OrderDate = now.OrderDate.addDays(1);
            now.PayAmount = 12.5;
            now.recvmoneydate = QDate();
            now.Stocks[1].Punit = QStringLiteral("KPCS");
            now.Stocks[1].PPrice = 1.23456;
            break;
        case 4: std::swap(now.Stocks[0], now.Stocks[1]); break;
        case 5:
            now.Stocks.removeFirst();
            now.Stocks << sellLine(QStringLiteral("NE555"), 1);
            break;
        }
        // Compares the old copy with the new one and returns the description text.
        QCOMPARE(old.Comparelist(now), text);
    }

    void totals()
    {
        // Price 10, quantity 3, tax 17 %: 30, 35.1 and 11.7; freight 5 and
        // other charges 2 make the receivable 42.1.
        QCOMPARE(OrderTotals::amount(10, 3), 30.0);
        QCOMPARE(OrderTotals::taxAmount(10, 3, 17), 35.1);
        QCOMPARE(OrderTotals::taxPrice(10, 17), 11.7);
        TModelSellOrderEx o = sellOrder({sellLine(QStringLiteral("A"), 3, 10)});
        o.TaxRate = 17;
        o.CarriageAmount = 5;
        o.OthersAmount = 2;
        OrderTotals::recalculate(o);
        // recalculate applies the header's 17 % to the line. Adding freight and other charges
        // gives the receivable.
        QCOMPARE(o.Stocks.at(0).PaymentTaxAmount, 35.1);
        QCOMPARE(o.NeedPay, 42.1);
        // Purchase: cost 2.5 x 4 at 17 %: 10 and 11.7.
        TModelInstockEx b = buyOrder({buyLine(QStringLiteral("A"), 4)});
        b.Stocks[0].PCostPrice = 2.5;
        b.TaxRate = 17;
        OrderTotals::recalculate(b);
        // The purchase amounts come from the cost price, not from the line's selling price of 2.5.
        QCOMPARE(b.Stocks.at(0).PayAmount, 10.0);
        QCOMPARE(b.Stocks.at(0).PayTaxAmount, 11.7);
        // The first argument is what was received and the second what is due. 99.99995 against 100
        // already counts as full.
        QCOMPARE(OrderTotals::receiptStatus(100, 100), OrderCodes::PaidFull);
        QCOMPARE(OrderTotals::receiptStatus(99.99995, 100), OrderCodes::PaidFull);
        QCOMPARE(OrderTotals::receiptStatus(40, 100), OrderCodes::PaidPart);
        QCOMPARE(OrderTotals::receiptStatus(0, 100), OrderCodes::PaidNone);
        QCOMPARE(OrderCodes::receiptStatusText(3), QStringLiteral("未全收"));
        QCOMPARE(OrderCodes::salesStatusText(0), QString());
    }
};

// Runs without a GUI application and with Qt's standard main, since this file has no worker mode.
QTEST_GUILESS_MAIN(TestOrderStore)
#include "tst_orderstore.moc"
