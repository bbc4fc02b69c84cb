// How the money path holds up when documents change under an open window:
// a change saved from a window opened before a return, a receipt or another
// workstation's change is refused and leaves order, stock and money as they
// were; the received amount changes only through receipts; a return leaves
// the receivable at what the remaining lines come to; amounts are settled to
// the cent by one rule on every backend.
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/store.h"
#include "app/storerules.h"
#include "finance/bllpaymm.h"
#include "finance/bllrecvmm.h"
#include "finance/bllstockld.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "purchase/bllorderpaste.h"
#include "returns/bllsalereturn.h"
#include "sales/bllsellqry.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Flag that main looks for as the first argument to run this executable as the second-workstation
// worker rather than the test suite. changeFromAnotherWorkstation passes the same string to
// TestWorker::start, so both sides agree on it.
const char kWorkerFlag[] = "--change-worker";

// Builds one sale line whose maker, date code, package, location and company code are the same as
// those item() seeds. Only model, quantity and price vary, and the cost price is fixed at 1.
TModelSellOrderDetail line(const QString &model, double quantity, double price)
{
    TModelSellOrderDetail d;
    d.PModel = model;
    d.PProductor = QStringLiteral("TI");
    d.PProductDate = QStringLiteral("2024");
    d.PPackage = QStringLiteral("SOP8");
    d.Punit = QStringLiteral("PCS");
    d.PQuantity = quantity;
    d.PCostPrice = 1;
    d.PPrice = price;
    d.StoreLocation = QStringLiteral("A1");
    d.CompanyCode = QStringLiteral("S01");
    return d;
}

// Wraps the lines in an order for one fixed customer, date and sales user, then lets
// OrderTotals::recalculate fill in the totals. Tests that edit an order afterwards call
// recalculate again before saving.
TModelSellOrderEx order(const QList<TModelSellOrderDetail> &lines, double taxRate)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C001");
    o.CompanyName = QStringLiteral("深圳客户");
    o.OrderDate = QDateTime(QDate(2024, 5, 17), QTime(9, 30));
    o.SalesDate = o.OrderDate;
    o.TaxRate = taxRate;
    o.SalesUserName = QStringLiteral("测试员");
    o.Stocks = lines;
    OrderTotals::recalculate(o);
    return o;
}

// A stock row with the same descriptive fields as line(), holding quantity pieces of model.
TModelsimpleIC item(const QString &model, double quantity)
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

// Worker: changes the order ORDER of the database as another workstation
// would (first line's quantity to QTY) and prints "CHANGED" or "FAILED".
int runWorker()
{
    QTextStream out(stdout);
    QTemporaryDir home;
    TDataModule1 dm;
    // If the connection fails it returns 3 before touching the order, so the parent finds no
    // CHANGED and fails with what was printed.
    if (!TestWorker::connect(out, dm, home))
        return 3;
    // Same user id, name and type that open() logs in with, so the change is made as the same user
    // on a separate connection.
    CurrentUserID = 7;
    CurrentUserName = QStringLiteral("测试员");
    CurrentUserType = 0;
    const BllSellOrder sell;
    // Loads the order in this process right now, so its save is checked against what is stored and
    // goes through. It is the parent's earlier copy that goes stale.
    const TModelSellOrderEx loaded = sell.GetOrder(TestWorker::value(QStringLiteral("ORDER")));
    TModelSellOrderEx changed = loaded;
    // With QTY 7 the first line drops from 10 to 7 pieces, so 3 go back to stock (90 → 93, as the
    // parent checks).
    changed.Stocks[0].PQuantity = TestWorker::value(QStringLiteral("QTY")).toDouble();
    OrderTotals::recalculate(changed);
    // The output line is the only result the parent reads: it searches stdout for CHANGED.
    out << (sell.SaveChangedSellOrder(loaded, changed).ok ? "CHANGED" : "FAILED") << Qt::endl;
    // Returns 0 even after FAILED, because the verdict travels in the output and not in the exit
    // code.
    DataModule1->Disconnect();
    return 0;
}

} // namespace

// Each test with a _data function runs once per backend row from TestDb::addBackendColumn. sell,
// buy and ic are shared by all tests, and each test starts from a fresh database through open().
class TestOrderChanges : public QObject
{
    Q_OBJECT
    BllSellOrder sell;
    BllInStockOrder buy;
    BllSimpleIC ic;
    // Records message boxes. It is cleared in open() so each test sees only its own, and
    // changeAfterReturn expects it to stay empty.
    MsgRecorder boxes;

    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    // Needs a "backend" column in the current test's data, since it fetches it. On failure it
    // records a test failure and returns false, so callers return at once. Login and the
    // order-code prefix are set after the fresh open, so no test depends on an earlier one.
    bool open()
    {
        QFETCH(QString, backend);
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        TestUser::login(7, QStringLiteral("测试员"), 0);
        SellOrderSign = QStringLiteral("CK");
        boxes.clear();
        return ok;
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        TPoolQuery *q = pool()->OpenDataset(sql, params);
        const QVariant v = q->isOpen() && q->recordCount() ? q->value(0) : QVariant();
        q->close();
        return v;
    }
    double stock(const QString &model)
    {
        // Looks up by model alone, with every other key empty. It returns NaN when there is no
        // row, so any QCOMPARE against a number fails instead of passing with 0.
        const auto row = ic.IcExist(model, QString(), QString(), QString(), QString(), QString());
        return row ? row->PQuantity : qQNaN();
    }
    // A new order of quantity pieces at price and taxRate, with stock seeded.
    TModelSellOrderEx saved(const QString &model, double seed, double quantity, double price, double taxRate)
    {
        TModelsimpleIC v = item(model, seed);
        // On any failure it returns a default order whose empty SalesOrderGUID the caller's first
        // check catches.
        if (!ic.AddSimple(true, v))
            return {};
        TModelSellOrderEx o = order({line(model, quantity, price)}, taxRate);
        if (!sell.SaveNewSellOrder(o).ok)
            return {};
        // Returns the stored copy, which is what a change window would hold when opened.
        return sell.GetOrder(o.SalesOrderGUID);
    }
    TReturnResult giveBack(const TModelSellOrderEx &o, double quantity, int line = 0)
    {
        // Returns quantity pieces of the given line, using the line GUID taken from o, so o must
        // be an order read back from the store and not a freshly built one.
        return BLLsaleReturn().ReturnFromOrder(o.SalesOrderGUID, {{o.Stocks.at(line).SalesOrderDetailGUID, quantity}},
                                               QStringLiteral("退货"));
    }
    // The receivable recomputed from the lines now stored. Tests compare the stored NeedPay
    // against it after every change or return.
    double linesComeTo(const QString &guid) { return OrderTotals::receivable(sell.GetOrder(guid)); }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // 10 pcs @5 at 17 %, stock 100 -> 90; the change window stays open while
    // 4 come back; whatever it then changes (a price, the remark, the tax
    // rate) is refused, and order, stock, receivable and return row stay as
    // the return left them. Opened again, the change goes through.
    void changeAfterReturn_data() { TestDb::addBackendColumn(); }
    // Numbers: 10 × 5 = 50, plus 17 % = 58.5, and stock goes 100 → 90. Returning 4 leaves 6 × 5 ×
    // 1.17 = 35.1 and stock 94.
    void changeAfterReturn()
    {
        if (!open())
            return;
        // Three edits touch price, remark or tax rate but never quantity. Each gets its own model
        // PART0..PART2, so stock counts stay apart.
        const QList<std::function<void(TModelSellOrderEx &)>> edits = {
            [](TModelSellOrderEx &c) { c.Stocks[0].PPrice = 6; },
            [](TModelSellOrderEx &c) { c.Remark = QStringLiteral("只改备注"); },
            [](TModelSellOrderEx &c) { c.TaxRate = 13; }};
        for (int i = 0; i < edits.size(); ++i) {
            const QString model = QStringLiteral("PART%1").arg(i);
            const TModelSellOrderEx loaded = saved(model, 100, 10, 5, 17);
            QVERIFY(!loaded.SalesOrderGUID.isEmpty());
            QCOMPARE(loaded.NeedPay, 58.5);
            QCOMPARE(stock(model), 90.0);

            QVERIFY(giveBack(loaded, 4).ok);
            QCOMPARE(stock(model), 94.0);
            QCOMPARE(sell.GetOrder(loaded.SalesOrderGUID).NeedPay, 35.1);

            TModelSellOrderEx changed = loaded;
            edits.at(i)(changed);
            OrderTotals::recalculate(changed);
            // loaded still shows 10 pieces from before the return, so any save from it must be
            // refused, whatever field it changes.
            const TOrderResult r = sell.SaveChangedSellOrder(loaded, changed);
            QVERIFY(!r.ok);
            QCOMPARE(r.error, TOrderError::Changed);

            const TModelSellOrderEx now = sell.GetOrder(loaded.SalesOrderGUID);
            // Everything stays as the return left it: 6 pieces at 5, no remark, 17 %, 35.1, stock
            // 94 and one return row of 4.
            QCOMPARE(now.Stocks.at(0).PQuantity, 6.0);
            QCOMPARE(now.Stocks.at(0).PPrice, 5.0);
            QCOMPARE(now.Remark, QString());
            QCOMPARE(now.TaxRate, 17.0);
            QCOMPARE(now.NeedPay, 35.1);
            QCOMPARE(stock(model), 94.0);
            QCOMPARE(scalar(QStringLiteral("SELECT SUM(PQuantity) FROM SalesReturn WHERE SalesOrderGUID = ?"),
                            {loaded.SalesOrderGUID}).toDouble(), 4.0);

            // Opened again: the same change is saved against what is stored.
            TModelSellOrderEx again = now;
            edits.at(i)(again);
            OrderTotals::recalculate(again);
            // Saved against the freshly read copy, the same edit now succeeds. For the price edit,
            // the receivable becomes 6 × 6 × 1.17 = 42.12.
            QVERIFY(sell.SaveChangedSellOrder(now, again).ok);
            // Stock stays at 94 because no edit changes a quantity.
            QCOMPARE(stock(model), 94.0);
            QCOMPARE(sell.GetOrder(loaded.SalesOrderGUID).NeedPay, linesComeTo(loaded.SalesOrderGUID));
        }
        // The refusal text is fixed, and no message box was shown during any of the refused saves.
        QCOMPARE(Store::changedMeanwhile(), QStringLiteral("该单据已被其他操作修改，请重新打开后再修改"));
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A receipt taken while the change window is open refuses its save too;
    // the received amount is never the window's, even on a fresh change.
    void changeAfterReceipt_data() { TestDb::addBackendColumn(); }
    void changeAfterReceipt()
    {
        if (!open())
            return;
        // 10 × 5 at 0 % = 50 receivable. A receipt of 20 makes the order partly paid.
        const TModelSellOrderEx loaded = saved(QStringLiteral("RCV"), 100, 10, 5, 0);
        TModelRecvmm receipt;
        receipt.RecvMM = 20;
        QCOMPARE(BllSellQry().TakeReceipt(loaded.SalesOrderGUID, receipt), BllSellQry::ReceiptError::None);

        TModelSellOrderEx changed = loaded;
        changed.Remark = QStringLiteral("迟到的修改");
        // A receipt alone counts as a change, so a remark-only save from the older window is
        // refused and the remark stays empty.
        QCOMPARE(sell.SaveChangedSellOrder(loaded, changed).error, TOrderError::Changed);
        QCOMPARE(sell.GetOrder(loaded.SalesOrderGUID).Remark, QString());

        const TModelSellOrderEx now = sell.GetOrder(loaded.SalesOrderGUID);
        changed = now;
        changed.PayAmount = 0;      // what a window could still send
        changed.PayStatus = OrderCodes::PaidNone;
        // Even a save from the current copy cannot set the received amount or status. They stay 20
        // and PaidPart because they come from receipts.
        QVERIFY(sell.SaveChangedSellOrder(now, changed).ok);
        const TModelSellOrderEx after = sell.GetOrder(loaded.SalesOrderGUID);
        QCOMPARE(after.PayAmount, 20.0);
        QCOMPARE(after.PayStatus, OrderCodes::PaidPart);
    }

    // Another workstation (its own process) changes the order while this one
    // has it open: this one's save is refused; stock shows only the other's.
    void changeFromAnotherWorkstation_data() { TestDb::addBackendColumn(); }
    void changeFromAnotherWorkstation()
    {
        if (!open())
            return;
        const TModelSellOrderEx loaded = saved(QStringLiteral("WS2"), 100, 10, 5, 17);
        QProcess *worker = TestWorker::start(this, QLatin1String(kWorkerFlag),
                                             {{QStringLiteral("ORDER"), loaded.SalesOrderGUID},
                                              {QStringLiteral("QTY"), QStringLiteral("7")}});
        // The worker has up to two minutes to finish. Its output is read only after it exits.
        QVERIFY(worker->waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(worker->readAllStandardOutput());
        // On failure the message shows both stdout and stderr of the worker.
        QVERIFY2(said.contains(QLatin1String("CHANGED")), qPrintable(said + worker->readAllStandardError()));
        delete worker;
        // The worker's change from 10 to 7 pieces put 3 back: 100 − 7 = 93.
        QCOMPARE(stock(QStringLiteral("WS2")), 93.0);

        TModelSellOrderEx changed = loaded;
        changed.Stocks[0].PPrice = 6;
        OrderTotals::recalculate(changed);
        // The price edit here comes from the copy loaded before the worker's change, so it is
        // refused.
        QCOMPARE(sell.SaveChangedSellOrder(loaded, changed).error, TOrderError::Changed);
        const TModelSellOrderEx now = sell.GetOrder(loaded.SalesOrderGUID);
        QCOMPARE(now.Stocks.at(0).PQuantity, 7.0);
        QCOMPARE(now.Stocks.at(0).PPrice, 5.0);
        // Only the worker's change is stored: 7 × 5 × 1.17 = 40.95, and stock stays at 93.
        QCOMPARE(now.NeedPay, 40.95);
        QCOMPARE(stock(QStringLiteral("WS2")), 93.0);
    }

    // The purchase order follows the same rule.
    void purchaseChangedMeanwhile_data() { TestDb::addBackendColumn(); }
    void purchaseChangedMeanwhile()
    {
        if (!open())
            return;
        TModelInstockEx o;
        o.CompanyCode = QStringLiteral("S01");
        o.CompanyName = QStringLiteral("供应商");
        TModelInstockOrderDetail d;
        d.PModel = QStringLiteral("BUY1");
        d.PQuantity = 50;
        d.PCostPrice = 2;
        o.Stocks << d;
        OrderTotals::recalculate(o);
        QVERIFY(buy.SaveNewInStockOrder(o).ok);
        // Two copies of the same stored purchase order stand for two windows opened on it.
        const TModelInstockEx first = buy.GetOrder(o.InStockGUID);
        const TModelInstockEx second = buy.GetOrder(o.InStockGUID);

        TModelInstockEx a = first;
        a.Stocks[0].PQuantity = 40;
        // The first window reduces 50 to 40 pieces, which makes the second copy stale.
        QVERIFY(buy.SaveChangedInStockOrder(first, a).ok);
        TModelInstockEx b = second;
        b.Remark = QStringLiteral("晚到的修改");
        QCOMPARE(buy.SaveChangedInStockOrder(second, b).error, TOrderError::Changed);
        const TModelInstockEx now = buy.GetOrder(o.InStockGUID);
        QCOMPARE(now.Stocks.at(0).PQuantity, 40.0);
        QCOMPARE(now.Remark, QString());
        // Stock shows only the first change: the purchase brought in 40 pieces.
        QCOMPARE(stock(QStringLiteral("BUY1")), 40.0);
    }

    // A payment made from a purchase order and a goods flow filled from a
    // stock item are refused when the order or the item changed since.
    void paymentAndFlowChangedMeanwhile_data() { TestDb::addBackendColumn(); }
    void paymentAndFlowChangedMeanwhile()
    {
        if (!open())
            return;
        TModelInstockEx o;
        o.CompanyCode = QStringLiteral("S01");
        o.CompanyName = QStringLiteral("供应商");
        TModelInstockOrderDetail d;
        d.PModel = QStringLiteral("PAY1");
        d.PQuantity = 10;
        d.PCostPrice = 3;
        o.Stocks << d;
        OrderTotals::recalculate(o);
        QVERIFY(buy.SaveNewInStockOrder(o).ok);
        // Fingerprint of the order as it was before the change. The next line checks it is stable
        // while nothing changes.
        const QString loadedOrder = buy.Fingerprint(o.OrderCode);
        QVERIFY(!loadedOrder.isEmpty());
        QCOMPARE(buy.Fingerprint(o.OrderCode), loadedOrder);
        const TModelInstockEx stored = buy.GetOrder(o.InStockGUID);
        TModelInstockEx changed = stored;
        changed.Stocks[0].PQuantity = 8;
        // Reducing 10 to 8 pieces makes loadedOrder stale.
        QVERIFY(buy.SaveChangedInStockOrder(stored, changed).ok);

        TModelPaymm pay;
        pay.Pmodel = QStringLiteral("PAY1");
        pay.TotalAmount = 30;
        pay.OrderCode = o.OrderCode;
        TModelPaymmList pays{pay};
        bool refused = false;
        // A payment carrying the stale fingerprint is refused with refused set, and no paymm row
        // is written. With a fresh fingerprint the same list is accepted and refused comes back
        // false.
        QVERIFY(!BllPaymm().AddPays(pays, {{o.OrderCode, loadedOrder}}, &refused));
        QVERIFY(refused);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM paymm")).toInt(), 0);
        QVERIFY(BllPaymm().AddPays(pays, {{o.OrderCode, buy.Fingerprint(o.OrderCode)}}, &refused));
        QVERIFY(!refused);

        TModelsimpleIC seeded = item(QStringLiteral("FLOW"), 100);
        QVERIFY(ic.AddSimple(true, seeded));
        const auto loadedItem = ic.IcExist(QStringLiteral("FLOW"), QString(), QString(), QString(), QString(), QString());
        QVERIFY(loadedItem);
        // Selling 30 pieces after loadedItem was read moves stock from 100 to 70, so that item's
        // fingerprint is stale.
        TModelSellOrderEx sale = order({line(QStringLiteral("FLOW"), 30, 1)}, 0);
        QVERIFY(sell.SaveNewSellOrder(sale).ok);
        TModelStockLD flow;
        flow.Pmodel = QStringLiteral("FLOW");
        flow.PProductor = loadedItem->PProductor;
        flow.PPackage = loadedItem->PPackage;
        flow.PProductDate = loadedItem->PProductDate;
        flow.CompanyCode = loadedItem->CompanyCode;
        flow.StoreLocation = loadedItem->StoreLocation;
        flow.TargetLocation = QStringLiteral("B9");
        flow.PQuantity = loadedItem->PQuantity;
        TModelStockLDList flows{flow};
        // The flow built from the stale item is refused: stock stays at 70 and stockLD stays
        // empty.
        QVERIFY(!BllStockLD().AddFlows(flows, {}, {{loadedItem->ICGUID, BllStockLD::ItemFingerprint(*loadedItem)}},
                                       &refused));
        QVERIFY(refused);
        QCOMPARE(stock(QStringLiteral("FLOW")), 70.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM stockLD")).toInt(), 0);
        const auto now = ic.IcExist(QStringLiteral("FLOW"), QString(), QString(), QString(), QString(), QString());
        // Re-read, the item holds 70. A flow of 70 with the current fingerprint is accepted and
        // writes one row.
        flows[0].PQuantity = now->PQuantity;
        QVERIFY(BllStockLD().AddFlows(flows, {}, {{now->ICGUID, BllStockLD::ItemFingerprint(*now)}}, &refused));
        QVERIFY(!refused);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM stockLD")).toInt(), 1);
    }

    // Money received changes only through receipts: a pasted received amount
    // becomes a receipt row in the same transaction; an order with receipts
    // is not deleted; a new order's received amount is its first receipt.
    void receivedOnlyByReceipts_data() { TestDb::addBackendColumn(); }
    void receivedOnlyByReceipts()
    {
        if (!open())
            return;
        TModelsimpleIC v = item(QStringLiteral("PST"), 100);
        QVERIFY(ic.AddSimple(true, v));
        TModelSellOrderEx pasted = order({line(QStringLiteral("PST"), 10, 3)}, 0);
        pasted.OrderCode = QStringLiteral("CK-PASTE-1");
        // 10 × 3 = 30 pasted as fully received. It must come back as PaidFull with exactly one
        // recvmm row of 30.
        pasted.PayAmount = 30;
        QList<TModelSellOrderEx> orders{pasted};
        QVERIFY(BllOrderPaste().SaveSellOrders(orders, true).ok);
        const TModelSellOrderEx stored = sell.GetOrderByCode(QStringLiteral("CK-PASTE-1"));
        QCOMPARE(stored.PayAmount, 30.0);
        QCOMPARE(stored.PayStatus, OrderCodes::PaidFull);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM recvmm WHERE OrderCode = ?"), {stored.OrderCode}).toInt(), 1);
        QCOMPARE(Store::readAmount(scalar(QStringLiteral("SELECT RecvMM FROM recvmm WHERE OrderCode = ?"),
                                          {stored.OrderCode})),
                 30.0);

        // Not shipped, so "completed" does not hold it: its receipt does.
        QCOMPARE(sell.DeleteSellOrder(stored.SalesOrderGUID).error, TOrderError::HasReceipts);
        // The refused delete leaves stock at 100 − 10 = 90 and keeps the order.
        QCOMPARE(stock(QStringLiteral("PST")), 90.0);
        QVERIFY(!sell.GetOrder(stored.SalesOrderGUID).SalesOrderGUID.isEmpty());

        TModelSellOrderEx typed = order({line(QStringLiteral("PST"), 2, 3)}, 0);
        // 2 × 3 = 6 with 4 received gives PaidPart, stored as one receipt row.
        typed.PayAmount = 4;
        QVERIFY(BllRecvmm().SaveNewSellOrder(typed, {}, QStringLiteral("新增销售单")).ok);
        const TModelSellOrderEx second = sell.GetOrder(typed.SalesOrderGUID);
        QCOMPARE(second.PayAmount, 4.0);
        QCOMPARE(second.PayStatus, OrderCodes::PaidPart);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM recvmm WHERE OrderCode = ?"), {second.OrderCode}).toInt(), 1);

        // Without receipts an order is deleted as before.
        TModelSellOrderEx plain = order({line(QStringLiteral("PST"), 1, 3)}, 0);
        QVERIFY(sell.SaveNewSellOrder(plain).ok);
        QVERIFY(sell.DeleteSellOrder(plain.SalesOrderGUID).ok);
        // 100 − 10 − 2 = 88: the deleted order's one piece came back, while the pasted and typed
        // orders still hold theirs.
        QCOMPARE(stock(QStringLiteral("PST")), 88.0);
    }

    // Returns one piece at a time: after each the receivable is what the
    // lines left come to (never -0.01, never 0.01 with nothing left).
    void returnsKeepReceivable_data() { TestDb::addBackendColumn(); }
    void returnsKeepReceivable()
    {
        if (!open())
            return;
        TModelsimpleIC a = item(QStringLiteral("RND1"), 100);
        TModelsimpleIC b = item(QStringLiteral("RND2"), 100);
        QVERIFY(ic.AddSimple(true, a));
        QVERIFY(ic.AddSimple(true, b));
        // 3 x 0.15 at 17 %: 0.53 for the line, 0.18 for each piece.
        TModelSellOrderEx o = order({line(QStringLiteral("RND1"), 3, 0.15), line(QStringLiteral("RND2"), 3, 0.3333)}, 17);
        QVERIFY(sell.SaveNewSellOrder(o).ok);
        // Gives back one piece from each line in turn, six returns in all. After each one the
        // stored receivable must equal the recomputed one and never drop below zero.
        for (int k = 0; k < 3; ++k) {
            for (int l = 0; l < 2; ++l) {
                QVERIFY(giveBack(sell.GetOrder(o.SalesOrderGUID), 1, l).ok);
                const double need = sell.GetOrder(o.SalesOrderGUID).NeedPay;
                QCOMPARE(need, linesComeTo(o.SalesOrderGUID));
                QVERIFY(need >= 0);
            }
        }
        // With every piece returned, nothing is owed and the status is PaidFull.
        QCOMPARE(sell.GetOrder(o.SalesOrderGUID).NeedPay, 0.0);
        QCOMPARE(sell.GetOrder(o.SalesOrderGUID).PayStatus, OrderCodes::PaidFull);
    }

    // One rule for the cent: the receipt check and the stored status agree
    // for amounts ending in 5 at the third decimal.
    void cents_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("cents");
        // Each value ending in 5 at the third decimal rounds up, as the decimal reads. As doubles,
        // 0.285, 1.005 and 2.675 are stored slightly below their decimal values, so naively
        // scaling by 100 and rounding would give 28, 100 and 267.
        QTest::newRow("0.285") << 0.285 << qint64(29);
        QTest::newRow("1.005") << 1.005 << qint64(101);
        QTest::newRow("2.675") << 2.675 << qint64(268);
        // Negative amounts round away from zero, mirroring 1.005.
        QTest::newRow("-1.005") << -1.005 << qint64(-101);
        QTest::newRow("35.1") << 35.1 << qint64(3510);
        // Guards against rounding in stages: 0.00449 taken to four places is 0.0045, which would
        // then go up to 0.01 instead of 0.
        QTest::newRow("0.00449") << 0.00449 << qint64(0);
    }
    void cents()
    {
        QFETCH(double, value);
        QFETCH(qint64, cents);
        QCOMPARE(Store::cents(value), cents);
        // The double form must equal the integer cents divided by 100, so both forms agree on
        // every row.
        QCOMPARE(Store::roundCents(value), double(cents) / 100);
    }

    void receiptAtTheCent_data() { TestDb::addBackendColumn(); }
    void receiptAtTheCent()
    {
        if (!open())
            return;
        // One piece at 0.29 with no tax leaves 0.29 owed.
        const TModelSellOrderEx o = saved(QStringLiteral("CENT"), 10, 1, 0.29, 0);
        QCOMPARE(o.NeedPay, 0.29);
        TModelRecvmm first;
        first.RecvMM = 0.285;
        // 0.285 settles at 0.29 cents, so the store marks it PaidFull, and receiptStatus gives the
        // same answer directly.
        QCOMPARE(BllSellQry().TakeReceipt(o.SalesOrderGUID, first), BllSellQry::ReceiptError::None);
        QCOMPARE(sell.GetOrder(o.SalesOrderGUID).PayStatus, OrderCodes::PaidFull);
        QCOMPARE(OrderTotals::receiptStatus(0.285, 0.29), OrderCodes::PaidFull);
        TModelRecvmm second;
        second.RecvMM = 0.01;
        // Once fully paid, a further 0.01 is refused, and the received amount stays at the
        // unrounded 0.285.
        QCOMPARE(BllSellQry().TakeReceipt(o.SalesOrderGUID, second), BllSellQry::ReceiptError::AlreadyPaid);
        QCOMPARE(sell.GetOrder(o.SalesOrderGUID).PayAmount, 0.285);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The worker check comes before QTest sees the arguments, so a worker run never starts the
    // test suite.
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestOrderChanges tc;
    // The original argc and argv go to qExec, so the usual QTest options still apply.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_orderchanges.moc"
