// Random sequences of the money path (fixed seeds): new sales orders (with
// what was received at once), changes, stale changes, deletions, receipts,
// batch receipts, returns, purchases, purchase changes and goods flows, some
// of them from a second workstation (its own process). After every step the
// books must add up, read back from the database itself:
// - stock of every identity = purchases - sales (returns lower the sold
//   lines) - goods flowed out + goods flowed in;
// - every order's received amount = the sum of its receipts, and no receipt
//   points at an order that is gone;
// - every order's receivable = its lines (amounts from the stored price and
//   quantity) + freight + other charges;
// - no order number repeats.
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/store.h"
#include "app/storerules.h"
#include "finance/bllrecvmm.h"
#include "finance/bllstockld.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "returns/bllsalereturn.h"
#include "sales/bllsellqry.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cmath>

namespace {

// First command-line argument that main checks before anything else: with it the executable runs a
// single operation through runWorker instead of the test slots. onOtherWorkstation starts this
// same program with the flag, so the second workstation is a separate process with its own
// database connection.
const char kWorkerFlag[] = "--model-worker";
// The part models saleLine draws from with rnd.bounded(4), so this array must keep four entries.
// Together with the two places this gives eight model@place identities, which sales, purchases and
// flows keep hitting again.
const char *const kParts[] = {"MDL1", "MDL2", "MDL3", "MDL4"};
// The two store locations. saleLine draws from them with rnd.bounded(2), and the flow branch picks
// "the other one" by index 0 or 1, so the array must stay at exactly two entries.
const char *const kPlaces[] = {"A1", "B2"};

// Four-decimal units, so that sums compare exactly.
qint64 units(double v)
{
    // Turns an amount into a whole count of ten-thousandths after Store::amount. Integer units add
    // exactly across many rows, so check() can compare sums with != where doubles would drift;
    // 1.8518 becomes 18518.
    return std::llround(Store::amount(v) * 10000.0);
}

// Builds one random sales line. The fixed productor, package, date and company make the line's
// model and place the only parts of its stock identity that vary. That is why check() can key
// stock on model@place, and why purchases and flows reuse this function to pick an identity.
TModelSellOrderDetail saleLine(QRandomGenerator &rnd)
{
    TModelSellOrderDetail d;
    // Draws one of the four part models.
    d.PModel = QLatin1String(kParts[rnd.bounded(4)]);
    d.PProductor = QStringLiteral("TI");
    d.PPackage = QStringLiteral("SOP8");
    d.PProductDate = QStringLiteral("2024");
    d.CompanyCode = QStringLiteral("S01");
    // Draws one of the two places.
    d.StoreLocation = QLatin1String(kPlaces[rnd.bounded(2)]);
    // The quantity is a whole number from 1 to 12.
    d.PQuantity = 1 + rnd.bounded(12);
    // The price ranges from 0.001 to 99.999.
    d.PPrice = double(1 + rnd.bounded(99999)) / 1000;     // three decimals: halves at the cent
    d.PCostPrice = 0.5;
    return d;
}

// Builds a random new sales order: one of three customers, a tax rate, optional freight and other
// charges, one to three lines. The totals are recalculated and then the amount received with the
// order is set.
TModelSellOrderEx newSale(QRandomGenerator &rnd)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C%1").arg(rnd.bounded(3));
    o.CompanyName = QStringLiteral("客户") + o.CompanyCode;
    o.OrderDate = QDateTime::currentDateTime();
    o.SalesDate = o.OrderDate;
    // The header tax rate is one of 0, 13 or 17. check() recomputes every line's amount with the
    // header's stored rate.
    o.TaxRate = QList<double>{0, 13, 17}.at(rnd.bounded(3));
    // About one order in three gets freight, in whole cents from 0.00 to 19.99.
    o.CarriageAmount = rnd.bounded(3) == 0 ? double(rnd.bounded(2000)) / 100 : 0;
    // About one order in four gets other charges in steps of 0.005 up to 0.045, for example 3
    // gives 0.015. Half-cent values make the receivable check in check() depend on how the charge
    // is rounded when stored.
    o.OthersAmount = rnd.bounded(4) == 0 ? 0.005 * rnd.bounded(10) : 0;
    const int n = 1 + rnd.bounded(3);
    for (int i = 0; i < n; ++i)
        o.Stocks << saleLine(rnd);
    // This must run before PayAmount is set, because the paid amount below is derived from the
    // NeedPay it computes.
    OrderTotals::recalculate(o);
    // Received with the order: nothing, part of it or all of it.
    const int paid = rnd.bounded(3);
    // Draws 0, 1 or 2: nothing paid, a third of NeedPay through Store::roundCents, or the whole
    // NeedPay.
    o.PayAmount = paid == 0 ? 0 : paid == 1 ? Store::roundCents(o.NeedPay / 3) : o.NeedPay;
    return o;
}

// Changes a loaded order as a user might: a quantity, a price, a line
// more or less, the freight.
void changeSale(QRandomGenerator &rnd, TModelSellOrderEx &o)
{
    // Picks one of four equally likely changes. Cases 0 and 1 pick a random existing line, so the
    // order needs at least one line.
    switch (rnd.bounded(4)) {
    case 0: o.Stocks[rnd.bounded(int(o.Stocks.size()))].PQuantity = 1 + rnd.bounded(15); break;
    case 1: o.Stocks[rnd.bounded(int(o.Stocks.size()))].PPrice = double(1 + rnd.bounded(99999)) / 1000; break;
    case 2:
        // A line is removed only when more than one remains, so a changed order never drops to
        // zero lines. Otherwise the branch adds a line.
        if (o.Stocks.size() > 1 && rnd.bounded(2))
            o.Stocks.removeLast();
        else
            o.Stocks << saleLine(rnd);
        break;
    // Sets new freight in cents from 0.00 to 29.99.
    default: o.CarriageAmount = double(rnd.bounded(3000)) / 100; break;
    }
    // NeedPay must follow the changed lines, because check() compares each stored NeedPay with the
    // stored lines plus freight plus other charges.
    OrderTotals::recalculate(o);
}

// What a workstation does to an order; the outcome as a word.
QString act(const QString &op, const QString &guid, QRandomGenerator &rnd)
{
    // act runs one of four operations (change, receipt, return, new) on the order with this GUID.
    // It answers "ok", "errorN" (the numeric error), "gone" when the order no longer exists,
    // "paid" or "empty" when there is nothing to do, or "unknown" for any other op.
    const BllSellOrder sell;
    if (op == QLatin1String("change")) {
        // GetOrder returns an order with an empty GUID when none is stored, so an empty GUID marks
        // an order that was deleted in the meantime.
        const TModelSellOrderEx loaded = sell.GetOrder(guid);
        if (loaded.SalesOrderGUID.isEmpty())
            return QStringLiteral("gone");
        // The changed copy is saved against the untouched loaded copy. SaveChangedSellOrder uses
        // the pair to find what differs and to see whether the stored order moved on since it was
        // loaded.
        TModelSellOrderEx changed = loaded;
        changeSale(rnd, changed);
        const TOrderResult r = sell.SaveChangedSellOrder(loaded, changed);
        // The error enum is printed as a number, so the parent can show it in its step text.
        return r.ok ? QStringLiteral("ok") : QStringLiteral("error%1").arg(int(r.error));
    }
    if (op == QLatin1String("receipt")) {
        TReceiptState st;
        // GetReceiptState returns false when the order is not found.
        if (!sell.GetReceiptState(guid, &st))
            return QStringLiteral("gone");
        // The amount still open, rounded to cents. For example needPay 100 with payAmount 40
        // leaves 60.
        const double open = Store::roundCents(st.needPay - st.payAmount);
        if (open <= 0)
            return QStringLiteral("paid");
        TModelRecvmm r;
        // Half the time the receipt takes the whole open amount. Otherwise it takes about half:
        // open 60 gives 30.005 before Store::roundCents. The added half cent keeps a tiny open
        // amount from rounding to a zero receipt.
        r.RecvMM = rnd.bounded(2) ? open : Store::roundCents(open / 2 + 0.005);
        // TakeReceipt reports success as ReceiptError::None. Any other value becomes "errorN".
        const BllSellQry::ReceiptError e = BllSellQry().TakeReceipt(guid, r);
        return e == BllSellQry::ReceiptError::None ? QStringLiteral("ok") : QStringLiteral("error%1").arg(int(e));
    }
    if (op == QLatin1String("return")) {
        const TModelSellOrderEx o = sell.GetOrder(guid);
        if (o.SalesOrderGUID.isEmpty())
            return QStringLiteral("gone");
        // A return always concerns one random line of the order.
        const TModelSellOrderDetail &l = o.Stocks.at(rnd.bounded(int(o.Stocks.size())));
        // A line with less than one piece left cannot take a return. This also keeps bounded()
        // below from getting a zero bound.
        if (l.PQuantity < 1)
            return QStringLiteral("empty");
        // The returned quantity runs from 1 up to the line's quantity truncated to a whole number.
        // A line of 3 returns 1, 2 or 3, never more than it holds.
        const double q = 1 + rnd.bounded(int(l.PQuantity));
        // The return is passed as a list of (detail GUID, quantity) pairs. Per the books rule, it
        // lowers the sold line, so check() needs no separate returns table.
        const TReturnResult r = BLLsaleReturn().ReturnFromOrder(guid, {{l.SalesOrderDetailGUID, q}}, QStringLiteral("退货"));
        return r.ok ? QStringLiteral("ok") : QStringLiteral("error%1").arg(int(r.error));
    }
    if (op == QLatin1String("new")) {
        TModelSellOrderEx o = newSale(rnd);
        // New orders go through BllRecvmm together with the PayAmount set by newSale. check() then
        // requires that amount to match the order's recvmm rows.
        const TOrderResult r = BllRecvmm().SaveNewSellOrder(o, {}, QStringLiteral("新增销售单"));
        return r.ok ? QStringLiteral("ok") : QStringLiteral("error%1").arg(int(r.error));
    }
    return QStringLiteral("unknown");
}

// Both processes call this. Every order is then added by the same user, and both workstations
// number with the same "CK" prefix, so their order numbers can clash and must not repeat.
void login()
{
    CurrentUserID = 7;
    CurrentUserName = QStringLiteral("测试员");
    CurrentUserType = 1;
    SellOrderSign = QStringLiteral("CK");
}

// Worker: one operation (OP on ORDER, random choices from SEED); prints
// "RESULT word".
int runWorker()
{
    // The parent reads this output and looks for the text after "RESULT ".
    QTextStream out(stdout);
    // The temporary directory stays alive until runWorker returns, so the connection set up with
    // it can use it for the whole operation.
    QTemporaryDir home;
    TDataModule1 dm;
    // On a failed connection the worker exits with 3 without a RESULT line. The parent then
    // reports the worker's whole output as the outcome.
    if (!TestWorker::connect(out, dm, home))
        return 3;
    login();
    // The seed comes from the parent's rnd.generate(), so a run with the same test seed repeats
    // the worker's choices as well.
    QRandomGenerator rnd(TestWorker::value(QStringLiteral("SEED")).toUInt());
    out << "RESULT " << act(TestWorker::value(QStringLiteral("OP")), TestWorker::value(QStringLiteral("ORDER")), rnd)
        << Qt::endl;
    // Disconnects before the process ends.
    DataModule1->Disconnect();
    return 0;
}

} // namespace

// One data-driven slot replays random operations per backend and seed. The private helpers read
// the tables directly rather than through the business classes under test.
class TestOrderModel : public QObject
{
    Q_OBJECT
    MsgRecorder boxes;

    // All helper queries go through the data module's pool.
    TBaseDbMrg *pool() { return DataModule1->DBOperate; }

    // Rows of a query as lists of values.
    QList<QVariantList> rows(const QString &sql)
    {
        // Copies every row and field of the result before closing the query. Callers therefore
        // never hold an open dataset across the next operation.
        QList<QVariantList> out;
        TPoolQuery *q = pool()->OpenDataset(sql, QVariantList());
        for (int i = 0; i < q->recordCount(); ++i) {
            QVariantList r;
            for (int c = 0; c < q->fieldCount(); ++c)
                r << q->value(i, c);
            out << r;
        }
        q->close();
        return out;
    }
    // Ordered by the numeric ID so the same seed picks the same order at the same index in every
    // run.
    QStringList salesGuids()
    {
        QStringList out;
        for (const QVariantList &r : rows(QStringLiteral("SELECT SalesOrderGUID FROM SalesOrder ORDER BY SalesOrderID")))
            out << r.at(0).toString();
        return out;
    }
    // Ordered by ID for the same reason: purchase picks must repeat per seed.
    QStringList purchaseGuids()
    {
        QStringList out;
        for (const QVariantList &r : rows(QStringLiteral("SELECT InStockGUID FROM InStockOrder ORDER BY InStockID")))
            out << r.at(0).toString();
        return out;
    }

    // The books as stored; empty when they add up, else what does not.
    QString check()
    {
        // Each mismatch found is collected as one text line.
        QStringList wrong;
        // expected is built from the documents (purchases, sales, flows); stock is what the ic
        // table holds. Both are keyed by model@place.
        QHash<QString, qint64> expected, stock;
        // Upper-casing keeps a model stored in another case from splitting one identity in two.
        // Only model and place are in the key, because saleLine fixes every other identity field.
        const auto key = [](const QVariant &model, const QVariant &place) {
            return model.toString().toUpper() + QLatin1Char('@') + place.toString().toUpper();
        };
        // Every purchase line adds its quantity to its identity.
        for (const QVariantList &r : rows(QStringLiteral("SELECT PModel, StoreLocation, PQuantity FROM InStockOrderDetail")))
            expected[key(r.at(0), r.at(1))] += units(r.at(2).toDouble());
        // Every sales line subtracts its current quantity. A return lowers this stored quantity,
        // so returns are already counted here.
        for (const QVariantList &r : rows(QStringLiteral("SELECT PModel, StoreLocation, PQuantity FROM SalesOrderDetail")))
            expected[key(r.at(0), r.at(1))] -= units(r.at(2).toDouble());
        // A flow takes its quantity out of StoreLocation and, when TargetLocation is set, puts it
        // into the target. Three pieces from A1 to B2 give A1 -30000 units and B2 +30000 units;
        // with an empty target only A1 drops.
        for (const QVariantList &r :
             rows(QStringLiteral("SELECT Pmodel, StoreLocation, TargetLocation, PQuantity FROM stockLD"))) {
            expected[key(r.at(0), r.at(1))] -= units(r.at(3).toDouble());
            if (!r.at(2).toString().isEmpty())
                expected[key(r.at(0), r.at(2))] += units(r.at(3).toDouble());
        }
        // Several ic rows with the same model and place are summed into one figure.
        for (const QVariantList &r : rows(QStringLiteral("SELECT PModel, StoreLocation, PQuantity FROM ic")))
            stock[key(r.at(0), r.at(1))] += units(r.at(2).toDouble());
        // The comparison runs over the union of both key sets. An identity on only one side
        // compares against value()'s 0, so stock with no documents, or documents with no stock
        // row, are both reported.
        QSet<QString> identities;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            identities.insert(it.key());
        for (auto it = stock.cbegin(); it != stock.cend(); ++it)
            identities.insert(it.key());
        for (const QString &id : identities)
            if (expected.value(id) != stock.value(id))
                wrong << QStringLiteral("stock %1: %2 stored, %3 booked").arg(id).arg(stock.value(id)).arg(expected.value(id));

        QHash<QString, qint64> received;
        for (const QVariantList &r : rows(QStringLiteral("SELECT OrderCode, RecvMM FROM recvmm")))
            received[r.at(0).toString().toUpper()] += units(Store::readAmount(r.at(1)));
        // Stored line amounts are totalled per upper-cased order GUID, for the receivable check
        // below.
        QHash<QString, qint64> lines;
        for (const QVariantList &r : rows(QStringLiteral(
                 "SELECT d.SalesOrderGUID, d.PPrice, d.PQuantity, d.PaymentTaxAmount, h.TaxRate FROM SalesOrderDetail d "
                 "JOIN SalesOrder h ON h.SalesOrderGUID = d.SalesOrderGUID"))) {
            // The line amount is recomputed from the stored price, stored quantity and the
            // header's tax rate. The stored amount must equal it to four decimals.
            const double tax = OrderTotals::taxAmount(r.at(1).toDouble(), r.at(2).toDouble(), r.at(4).toDouble());
            if (units(tax) != units(r.at(3).toDouble()))
                wrong << QStringLiteral("line of %1: %2 stored, %3 from its price").arg(r.at(0).toString()).arg(r.at(3).toDouble()).arg(tax);
            // The stored amount, not the recomputed one, goes into the order's line total. A line
            // that is wrong is reported once above and does not also distort the receivable check.
            lines[r.at(0).toString().toUpper()] += units(r.at(3).toDouble());
        }
        QSet<QString> codes;
        for (const QVariantList &r : rows(QStringLiteral(
                 "SELECT SalesOrderGUID, OrderCode, PayAmount, NeedPay, CarriageAmount, OthersAmount FROM SalesOrder"))) {
            // Order codes are compared upper-cased, so "ck…" and "CK…" count as the same number.
            const QString code = r.at(1).toString().toUpper();
            if (codes.contains(code))
                wrong << QStringLiteral("order number %1 repeats").arg(code);
            codes.insert(code);
            // An order without any receipt compares its PayAmount against 0.
            if (units(r.at(2).toDouble()) != received.value(code))
                wrong << QStringLiteral("%1 received %2, receipts %3").arg(code).arg(r.at(2).toDouble()).arg(received.value(code));
            const qint64 due = lines.value(r.at(0).toString().toUpper()) + units(r.at(4).toDouble()) + units(r.at(5).toDouble());
            if (units(r.at(3).toDouble()) != due)
                wrong << QStringLiteral("%1 receivable %2, lines come to %3").arg(code).arg(r.at(3).toDouble()).arg(due);
        }
        // A receipt whose code matches no stored order means an order was deleted while money was
        // still recorded against it.
        for (auto it = received.cbegin(); it != received.cend(); ++it)
            if (!codes.contains(it.key()))
                wrong << QStringLiteral("receipt of %1, an order that is gone").arg(it.key());
        // Purchase numbers must not repeat either, compared case-insensitively.
        QSet<QString> bought;
        for (const QVariantList &r : rows(QStringLiteral("SELECT OrderCode FROM InStockOrder"))) {
            if (bought.contains(r.at(0).toString().toUpper()))
                wrong << QStringLiteral("purchase number %1 repeats").arg(r.at(0).toString());
            bought.insert(r.at(0).toString().toUpper());
        }
        // Returns an empty string when every rule holds, which is what randomSequences checks
        // after each step.
        return wrong.join(QLatin1Char('\n'));
    }

    // Runs one operation in a separate process and blocks until it ends. The child gets the worker
    // flag plus OP, ORDER and SEED, and the return value is its result word.
    QString onOtherWorkstation(const QString &op, const QString &guid, quint32 seed)
    {
        QProcess *w = TestWorker::start(this, QLatin1String(kWorkerFlag),
                                        {{QStringLiteral("OP"), op},
                                         {QStringLiteral("ORDER"), guid},
                                         {QStringLiteral("SEED"), QString::number(seed)}});
        // Waits up to 120 seconds. A hung worker is dropped and reported as "timeout", which fails
        // any step that requires "ok".
        if (!w->waitForFinished(120000)) {
            delete w;
            return QStringLiteral("timeout");
        }
        const QString said = QString::fromLocal8Bit(w->readAllStandardOutput());
        delete w;
        // Takes the text after the seven characters of "RESULT ". Without that marker the worker's
        // whole output is returned, so its failure text shows in the step description.
        const qsizetype at = said.indexOf(QLatin1String("RESULT "));
        return at < 0 ? said : said.mid(at + 7).trimmed();
    }

private slots:
    // Closes the test database once all rows have run.
    void cleanupTestCase() { TestDb::close(); }

    // One row per reachable backend and each of the two seeds, named "backend/seed".
    void randomSequences_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<quint32>("seed");
        for (const QString &b : TestDb::backends())
            for (quint32 seed : {20240517u, 77u})
                QTest::newRow(qPrintable(b + QLatin1Char('/') + QString::number(seed))) << b << seed;
    }
    // Runs 120 random steps on a fresh database and calls check() after each one. Any business
    // failure or unbalanced book stops the row and names the step.
    void randomSequences()
    {
        QFETCH(QString, backend);
        QFETCH(quint32, seed);
        QString err;
        // Each row starts from an empty database, so the seed alone decides the sequence.
        QVERIFY2(TestDb::openFresh(backend, &err), qPrintable(err));
        login();
        // The recorder is cleared here and must still be empty at the end: no step may show a
        // message box.
        boxes.clear();
        QRandomGenerator rnd(seed);
        const BllSellOrder sell;
        const BllInStockOrder buy;
        // Each step re-reads the order lists, because the step before may have added or deleted
        // orders.
        const int steps = 120;
        for (int step = 0; step < steps; ++step) {
            const QStringList sales = salesGuids();
            const QStringList purchases = purchaseGuids();
            // any is empty only when there are no sales, and in that case the condition below
            // always takes the "new" branch.
            const QString any = sales.isEmpty() ? QString() : sales.at(rnd.bounded(int(sales.size())));
            // About one step in six runs on the second workstation. The draw is made every step,
            // so the sequence of draws does not depend on which branch follows.
            const bool other = rnd.bounded(6) == 0;     // now and then the second workstation
            // Branch shares out of 100: new 15, change 15, stale change 6, delete 8, receipt 14,
            // batch receipt 5, return 12, purchase 12, purchase change 6, goods flow 7.
            const int dice = rnd.bounded(100);
            QString what;
            if (dice < 15 || sales.isEmpty()) {
                // The child gets a seed drawn from rnd, so the whole run still depends only on the
                // row's seed.
                what = QStringLiteral("new: ") + (other ? onOtherWorkstation(QStringLiteral("new"), {}, rnd.generate())
                                                         : act(QStringLiteral("new"), {}, rnd));
            } else if (dice < 30) {
                what = QStringLiteral("change: ") + (other ? onOtherWorkstation(QStringLiteral("change"), any, rnd.generate())
                                                            : act(QStringLiteral("change"), any, rnd));
                // A plain change must always succeed, on either workstation. Steps run one after
                // another, so nothing else holds the order at that moment.
                QVERIFY2(what.endsWith(QLatin1String("ok")), qPrintable(what));
            } else if (dice < 36) {
                // A change window left open while a return, a receipt or
                // another workstation changes the order: refused.
                const TModelSellOrderEx loaded = sell.GetOrder(any);
                // Picks what the other workstation does while this process still holds its loaded
                // copy.
                const QString op = QList<QString>{QStringLiteral("return"), QStringLiteral("receipt"),
                                                  QStringLiteral("change")}.at(rnd.bounded(3));
                // The other process runs to completion before the stale save below.
                const QString meanwhile = onOtherWorkstation(op, any, rnd.generate());
                TModelSellOrderEx changed = loaded;
                changeSale(rnd, changed);
                // Saved against the copy loaded before the other workstation acted.
                const TOrderResult r = sell.SaveChangedSellOrder(loaded, changed);
                what = QStringLiteral("stale change after %1 %2: %3").arg(op, meanwhile).arg(int(r.error));
                // Refusal is only required when the other operation really wrote something. After
                // "paid", "empty", "gone" or an error the stored order may be unchanged, so the
                // save may go through.
                if (meanwhile == QLatin1String("ok"))
                    QVERIFY2(r.error == TOrderError::Changed, qPrintable(what));
            } else if (dice < 44) {
                // any always names a stored order here, so NotFound is not among the accepted
                // outcomes.
                const TOrderResult r = sell.DeleteSellOrder(any);
                what = QStringLiteral("delete: %1").arg(int(r.error));
                // An order with receipts, or one that is shipped and fully paid, may be refused.
                // Anything else must be deleted.
                QVERIFY2(r.ok || r.error == TOrderError::HasReceipts || r.error == TOrderError::Completed, qPrintable(what));
            } else if (dice < 58) {
                what = QStringLiteral("receipt: ") + (other ? onOtherWorkstation(QStringLiteral("receipt"), any, rnd.generate())
                                                             : act(QStringLiteral("receipt"), any, rnd));
            } else if (dice < 63) {
                // TakeFullReceipts reports through this counter how many orders it took receipts
                // for.
                int taken = 0;
                QStringList some;
                // The three picks may repeat, so the same order can appear twice in one batch.
                // check() then proves it was not paid twice.
                for (int i = 0; i < 3; ++i)
                    some << sales.at(rnd.bounded(int(sales.size())));
                // The batch must report no error even when some of the picked orders are already
                // fully paid.
                QCOMPARE(BllSellQry().TakeFullReceipts(some, &taken), BllSellQry::ReceiptError::None);
                what = QStringLiteral("batch receipt: %1").arg(taken);
            } else if (dice < 75) {
                what = QStringLiteral("return: ") + (other ? onOtherWorkstation(QStringLiteral("return"), any, rnd.generate())
                                                            : act(QStringLiteral("return"), any, rnd));
            } else if (dice < 87 || purchases.isEmpty()) {
                // This branch is also taken, whatever the dice, while no purchase exists yet,
                // because the purchase change branch needs one.
                TModelInstockEx o;
                o.CompanyCode = QStringLiteral("S01");
                o.CompanyName = QStringLiteral("供应商");
                const int n = 1 + rnd.bounded(3);
                for (int i = 0; i < n; ++i) {
                    // Only the identity of the drawn sales line is used. Its random quantity and
                    // price are drawn and dropped, which still advances rnd.
                    const TModelSellOrderDetail s = saleLine(rnd);
                    TModelInstockOrderDetail d;
                    d.PModel = s.PModel;
                    d.PProductor = s.PProductor;
                    d.PPackage = s.PPackage;
                    d.PProductDate = s.PProductDate;
                    d.StoreLocation = s.StoreLocation;
                    // A purchase line holds 5 to 34 pieces.
                    d.PQuantity = 5 + rnd.bounded(30);
                    d.PCostPrice = 0.5;
                    o.Stocks << d;
                }
                // Computes the purchase amounts from the lines before saving.
                OrderTotals::recalculate(o);
                const TOrderResult r = buy.SaveNewInStockOrder(o);
                what = QStringLiteral("purchase: %1").arg(int(r.error));
                // A purchase has no reason to be refused in this sequence, so any error fails the
                // row.
                QVERIFY2(r.ok, qPrintable(what));
            } else if (dice < 93) {
                // Quantities of a purchase change; its supplier stays.
                const TModelInstockEx loaded = buy.GetOrder(purchases.at(rnd.bounded(int(purchases.size()))));
                // Only one line's quantity changes; the header is copied as loaded.
                TModelInstockEx changed = loaded;
                // The new quantity runs from 1 to 40. It can fall below what was already sold,
                // which drives stock negative; check() still compares documents with stock.
                changed.Stocks[rnd.bounded(int(changed.Stocks.size()))].PQuantity = 1 + rnd.bounded(40);
                OrderTotals::recalculate(changed);
                // Saved against the copy just loaded, so nothing else can have changed the
                // purchase and the save must succeed.
                const TOrderResult r = buy.SaveChangedInStockOrder(loaded, changed);
                what = QStringLiteral("purchase change: %1").arg(int(r.error));
                QVERIFY2(r.ok, qPrintable(what));
            } else {
                // Goods flow from the stock list: part of an item to the other place.
                const TModelSellOrderDetail s = saleLine(rnd);
                // Looks up the stock row of a random identity with its full identity fields.
                // Nothing is returned when no purchase or sale has created that row yet.
                const auto item = BllSimpleIC().IcExist(s.PModel, s.PProductor, s.PPackage, s.PProductDate,
                                                        s.StoreLocation, s.CompanyCode);
                // With no row the step moves nothing, but check() still runs.
                if (!item) {
                    what = QStringLiteral("flow: no item");
                } else {
                    TModelStockLD f;
                    f.Pmodel = item->PModel;
                    f.PProductor = item->PProductor;
                    f.PPackage = item->PPackage;
                    f.PProductDate = item->PProductDate;
                    f.CompanyCode = item->CompanyCode;
                    f.StoreLocation = item->StoreLocation;
                    // In about two flows of three the goods go to the other of the two places;
                    // otherwise the target is empty and the goods leave stock.
                    f.TargetLocation = rnd.bounded(3) ? QLatin1String(kPlaces[item->StoreLocation == QLatin1String("A1") ? 1 : 0])
                                                      : QString();
                    // Moves 1 to 5 pieces whatever the row holds, so a flow may take the row below
                    // zero.
                    f.PQuantity = 1 + rnd.bounded(5);
                    TModelStockLDList flows{f};
                    bool refused = false;
                    // The item's GUID goes with a fingerprint taken right after the lookup.
                    // Nothing changes the row in between, so AddFlows must accept the flow.
                    const bool ok = BllStockLD().AddFlows(flows, {}, {{item->ICGUID, BllStockLD::ItemFingerprint(*item)}},
                                                          &refused);
                    what = QStringLiteral("flow: %1").arg(ok);
                    QVERIFY2(ok, qPrintable(what));
                }
            }
            // The books are checked after every step, including steps that were refused or did
            // nothing.
            const QString broken = check();
            // A failure names the step number, what the step did and each rule that broke.
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("step %1 (%2):\n%3").arg(step).arg(what, broken)));
        }
        // Across all 120 steps no message box may have been shown.
        QCOMPARE(boxes.texts(), QStringList());
    }
};

// One executable serves as both the test runner and the second workstation.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Worker mode must be chosen before QTest::qExec, which would otherwise treat the flag as a
    // test option.
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    // The test object is built only in test mode; the worker never creates it.
    TestOrderModel tc;
    // Records this source file's directory for Qt's test-data lookup, which a hand-written main
    // has to do itself.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_ordermodel.moc"
