// The finance stores on every backend the tests can reach: receipt amounts
// of any size read, sorted and summed as numbers (also text that is not a
// number), a receipt and its order update as one unit, payments stored all
// or none with the amount as typed, the balance maker, goods flow moving
// stock with a failure half way leaving everything as it was, bound filters
// and day ranges to the end of the day.
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "finance/bllbalance.h"
#include "finance/bllpaymm.h"
#include "finance/bllrecvmm.h"
#include "finance/bllstockld.h"
#include "model/modelsellorder.h"
#include "orders/bllinstockorder.h"
#include "orders/ordertotals.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QTest>

namespace {

TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const QVariant v = q->recordCount() ? q->value(0, 0) : QVariant();
    q->close();
    return v;
}

int count(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

TModelRecvmm receipt(const QString &order, double total, double recved, double amount)
{
    TModelRecvmm r;
    r.Customer = QStringLiteral("深圳华强电子");
    r.OrderCode = order;
    r.TotalAmount = total;
    r.Recved = recved;
    r.RecvMM = amount;
    r.PayMethod = QStringLiteral("现金");
    r.paycurrency = QStringLiteral("人民币");
    return r;
}

TModelsimpleIC stock(const QString &model, const QString &location, double quantity)
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.CompanyCode = QStringLiteral("S01");
    v.StoreLocation = location;
    v.PQuantity = quantity;
    return v;
}

TModelStockLD flow(const QString &model, double quantity, const QString &from, const QString &to)
{
    TModelStockLD f;
    f.Pmodel = model;
    f.PProductor = QStringLiteral("TI");
    f.PPackage = QStringLiteral("SOP8");
    f.PProductDate = QStringLiteral("2024");
    f.CompanyCode = QStringLiteral("S01");
    f.PQuantity = quantity;
    f.Pprice = 1.5;
    f.StoreLocation = from;
    f.TargetLocation = to;
    f.Customer = QStringLiteral("客户甲");
    return f;
}

// Quantity of the stock item at the location (0 when there is none).
double quantityAt(const QString &model, const QString &location)
{
    return Store::readAmount(scalar(QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ? AND "
                                                   "StoreLocation = ?"),
                                    {model, location}));
}

} // namespace

class TestFinanceStores : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

    bool open()
    {
        QFETCH(QString, backend);
        m_home = std::make_unique<TempHome>();
        QString err;
        const bool ok = TestDb::openFresh(backend, &err);
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot open the database: ") + err), __FILE__, __LINE__);
        TestUser::login(3, QStringLiteral("财务"), 1);
        return ok;
    }

private slots:
    void cleanupTestCase() { TestDb::close(); }

    // Amounts of 100 000 and more, stored as text, come back as numbers that
    // sort and sum; blank text and text that is not a number read as nothing
    // instead of failing the list.
    void receiptAmountsAsNumbers_data() { TestDb::addBackendColumn(); }
    void receiptAmountsAsNumbers()
    {
        if (!open())
            return;
        for (double a : {150000.0, 99.5, 123456789012.25}) {
            TModelRecvmm r = receipt(QStringLiteral("CK202401010001"), 2e11, 0, a);
            QVERIFY(BllRecvmm().AddRecv(r));
            QVERIFY(r.ID > 0);
        }
        QCOMPARE(scalar(QStringLiteral("SELECT RecvMM FROM recvmm WHERE RecvMM LIKE ?"), {QStringLiteral("1500%")})
                     .toString(),
                 QStringLiteral("150000"));
        // Rows written by another program.
        pool()->ExecAnSql(QStringLiteral("INSERT INTO recvmm (Customer, OrderCode, TotalAmount, Recved, RecvMM, "
                                         "Userid, Username, CreateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {QStringLiteral("旧"), QStringLiteral("OLD"), QStringLiteral(""),
                           QStringLiteral(" 12.5 "), QStringLiteral("abc"), 3, QStringLiteral("财务"),
                           QDateTime::currentDateTime()});
        TPoolQuery q;
        QVERIFY(BllRecvmm().QryRecv({}, &q));
        QCOMPARE(q.recordCount(), 4);
        QList<double> amounts;
        double sum = 0;
        for (int r = 0; r < q.recordCount(); ++r) {
            const Store::Row row(q, r);
            if (row.text(QStringLiteral("OrderCode")) == QLatin1String("OLD")) {
                QVERIFY(row.value(QStringLiteral("RecvMM")).isNull());
                QVERIFY(row.value(QStringLiteral("TotalAmount")).isNull());
                QCOMPARE(row.amount(QStringLiteral("Recved")), 12.5);
                continue;
            }
            amounts << row.amount(QStringLiteral("RecvMM"));
            sum += row.amount(QStringLiteral("RecvMM"));
            QCOMPARE(row.amount(QStringLiteral("TotalAmount")), 2e11);
        }
        std::sort(amounts.begin(), amounts.end());
        QCOMPARE(amounts, QList<double>({99.5, 150000.0, 123456789012.25}));
        QCOMPARE(Store::amount(sum), 123456939111.75);
        // Sorting by the amount in SQL agrees.
        const QString sql = QStringLiteral("SELECT MAX(%1) FROM recvmm").arg(pool()->dialect().moneyFromText(QStringLiteral("RecvMM")));
        QCOMPARE(Store::readAmount(scalar(sql)), 123456789012.25);
    }

    // A receipt too large for its column is refused, nothing written.
    void receiptTooLarge_data() { TestDb::addBackendColumn(); }
    void receiptTooLarge()
    {
        if (!open())
            return;
        TModelRecvmm r = receipt(QStringLiteral("X"), 1e20, 0, 1e20);
        QVERIFY(!BllRecvmm().AddRecv(r));
        QCOMPARE(count(QStringLiteral("recvmm")), 0);
        QCOMPARE(BllRecvmm::AmountText(60), QStringLiteral("60"));
        QCOMPARE(BllRecvmm::AmountText(0.12345), QStringLiteral("0.1235"));
    }

    // The receipt and the order's update are one unit.
    void receiveWithOrder_data() { TestDb::addBackendColumn(); }
    void receiveWithOrder()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TModelRecvmm r = receipt(QStringLiteral("CK1"), 100, 40, 60);
        QVERIFY(!BllRecvmm().Receive(r, [] { return false; }));
        QCOMPARE(count(QStringLiteral("recvmm")), 0);
        // Inside the caller's transaction the receipt joins it.
        QVERIFY(pool()->StartBatch());
        QVERIFY(BllRecvmm().AddRecv(r));
        pool()->CancelBatch();
        QCOMPARE(count(QStringLiteral("recvmm")), 0);
        bool updated = false;
        QVERIFY(BllRecvmm().Receive(r, [&] { return updated = true; }));
        QVERIFY(updated);
        QCOMPARE(count(QStringLiteral("recvmm")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT Username FROM recvmm")).toString(), QStringLiteral("财务"));
    }

    // Filters: texts bound literally, day ranges to the end of the day, the
    // exact options.
    void receiptFilters_data() { TestDb::addBackendColumn(); }
    void receiptFilters()
    {
        if (!open())
            return;
        const QDate today = QDate::currentDate();
        struct Row {
            QString order, customer, method;
            QDateTime time;
        };
        const QList<Row> rows{{QStringLiteral("CK'1%"), QStringLiteral("O'Brien"), QStringLiteral("现金"),
                               QDateTime(today.addDays(-3), QTime(0, 0))},
                              {QStringLiteral("CK2"), QStringLiteral("华强"), QStringLiteral("支票"),
                               QDateTime(today.addDays(-1), QTime(23, 59, 59, 500))},
                              {QStringLiteral("CK3"), QStringLiteral("华强北"), QStringLiteral("现金"),
                               QDateTime(today, QTime(12, 0))}};
        for (const Row &x : rows) {
            TModelRecvmm r = receipt(x.order, 10, 0, 5);
            r.Customer = x.customer;
            r.PayMethod = x.method;
            r.CreateTime = x.time;
            QVERIFY(BllRecvmm().AddRecv(r));
        }
        auto orders = [](const TRecvCriteria &c) {
            TPoolQuery q;
            BllRecvmm().QryRecv(c, &q);
            QStringList out;
            for (int r = 0; r < q.recordCount(); ++r)
                out << Store::Row(q, r).text(QStringLiteral("OrderCode"));
            return out;
        };
        TRecvCriteria c;
        c.orderCode = QStringLiteral("'1%");
        QCOMPARE(orders(c), QStringList({QStringLiteral("CK'1%")}));
        c = {};
        c.customer = QStringLiteral("o'b");
        QCOMPARE(orders(c), QStringList({QStringLiteral("CK'1%")}));
        c = {};
        c.fromDay = today.addDays(-3);
        c.toDay = today.addDays(-1);
        QCOMPARE(orders(c), QStringList({QStringLiteral("CK'1%"), QStringLiteral("CK2")}));
        c.payMethod = QStringLiteral("现金");
        QCOMPARE(orders(c), QStringList({QStringLiteral("CK'1%")}));
        c = {};
        c.userName = QStringLiteral("别人");
        QCOMPARE(orders(c), QStringList());
    }

    // Payments: every row or none; the amount stays as given; the unit price
    // only for those who may see cost prices.
    void payments_data() { TestDb::addBackendColumn(); }
    void payments()
    {
        if (!open())
            return;
        TModelPaymmList rows(2);
        rows[0].Pmodel = QStringLiteral("运费");
        rows[0].TotalAmount = 88.8;                 // no quantity, no price
        rows[0].Provider = QStringLiteral("顺丰");
        rows[1].Pmodel = QStringLiteral("LM358");
        rows[1].Pquantity = 3;
        rows[1].PPrice = 2.5;
        rows[1].TotalAmount = 7.5;
        QVERIFY(BllPaymm().AddPays(rows));
        QVERIFY(rows[0].ID > 0 && rows[1].ID > rows[0].ID);
        TPoolQuery q;
        QVERIFY(BllPaymm().QryPay({}, &q));
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(Store::Row(q, 0).amount(QStringLiteral("TotalAmount")), 88.8);
        QCOMPARE(Store::Row(q, 0).amount(QStringLiteral("Pquantity")), 0.0);
        QCOMPARE(Store::Row(q, 1).amount(QStringLiteral("TotalAmount")), 7.5);
        QCOMPARE(Store::Row(q, 1).amount(QStringLiteral("Pprice")), 2.5);
        {   // The unit price paid is a cost price: absent without "1001".
            TestUser::Scope clerk(9, QStringLiteral("出纳"), 0, {DataRight::SeeSalePrice, DataRight::SeeListPrice});
            TPoolQuery hidden;
            QVERIFY(BllPaymm().QryPay({}, &hidden));
            QCOMPARE(hidden.recordCount(), 2);
            QVERIFY(Store::Row(hidden, 1).value(QStringLiteral("Pprice")).isNull());
            QCOMPARE(Store::Row(hidden, 1).amount(QStringLiteral("TotalAmount")), 7.5);
        }

        // A failing row (not finite) stores nothing of the entry.
        TModelPaymmList bad(2);
        bad[0].Pmodel = QStringLiteral("A");
        bad[0].TotalAmount = 1;
        bad[1].Pmodel = QStringLiteral("B");
        bad[1].TotalAmount = std::numeric_limits<double>::infinity();
        QVERIFY(!BllPaymm().AddPays(bad));
        QCOMPARE(count(QStringLiteral("paymm")), 2);

        // Inside the caller's transaction the rows join it.
        TModelPaymmList joined(1);
        joined[0].Pmodel = QStringLiteral("C");
        joined[0].TotalAmount = 1;
        QVERIFY(pool()->StartBatch());
        QVERIFY(BllPaymm().AddPays(joined));
        pool()->CancelBatch();
        QCOMPARE(count(QStringLiteral("paymm")), 2);

        QVERIFY(BllPaymm().DelPay(rows[0].ID));
        QVERIFY(!BllPaymm().DelPay(rows[0].ID));
        QCOMPARE(count(QStringLiteral("paymm")), 1);
    }

    // A payment for a purchase order pays that order: its paid amount and
    // status change with the payment, both or neither, and go back when
    // the payment is deleted; a payment for an order that does not exist
    // is not stored.
    void paymentsPayOrders_data() { TestDb::addBackendColumn(); }
    void paymentsPayOrders()
    {
        if (!open())
            return;
        TModelInstockEx o;
        o.CompanyCode = QStringLiteral("S01");
        o.CompanyName = QStringLiteral("深圳供应商");
        o.CarriageAmount = 5;
        for (const auto &[model, quantity] : {std::pair{"LM358", 10.0}, std::pair{"NE555", 4.0}}) {
            TModelInstockOrderDetail d;
            d.PModel = QLatin1String(model);
            d.PQuantity = quantity;
            d.PCostPrice = 2.5;
            o.Stocks << d;
        }
        OrderTotals::recalculate(o);
        QVERIFY(BllInStockOrder().SaveNewInStockOrder(o).ok);
        QCOMPARE(OrderTotals::payable(o), 40.0);
        const auto paid = [&] { return BllInStockOrder().GetOrder(o.InStockGUID); };
        const auto pay = [&](const QString &code, double amount) {
            TModelPaymmList rows(1);
            rows[0].Pmodel = QStringLiteral("LM358等2项");
            rows[0].OrderCode = code;
            rows[0].TotalAmount = amount;
            rows[0].Provider = o.CompanyName;
            return BllPaymm().AddPays(rows) ? rows[0].ID : 0;
        };

        const int first = pay(o.OrderCode, 15);
        QVERIFY(first > 0);
        QCOMPARE(paid().PayAmount, 15.0);
        QCOMPARE(paid().PayStatus, int(OrderCodes::PaidPart));
        QCOMPARE(scalar(QStringLiteral("SELECT OrderCode FROM paymm WHERE ID = ?"), {first}).toString(), o.OrderCode);
        const int second = pay(o.OrderCode, 25);
        QVERIFY(second > 0);
        QCOMPARE(paid().PayAmount, 40.0);
        QCOMPARE(paid().PayStatus, int(OrderCodes::PaidFull));

        QVERIFY(!pay(QStringLiteral("RK-NONE"), 5));
        QCOMPARE(count(QStringLiteral("paymm")), 2);

        // Rolled back with the caller's unit: neither the row nor the order.
        QVERIFY(pool()->StartBatch());
        QVERIFY(pay(o.OrderCode, 1) > 0);
        pool()->CancelBatch();
        QCOMPARE(count(QStringLiteral("paymm")), 2);
        QCOMPARE(paid().PayAmount, 40.0);

        QVERIFY(BllPaymm().DelPay(second));
        QCOMPARE(paid().PayAmount, 15.0);
        QCOMPARE(paid().PayStatus, int(OrderCodes::PaidPart));
        QVERIFY(BllPaymm().DelPay(first));
        QCOMPARE(paid().PayAmount, 0.0);
        QCOMPARE(paid().PayStatus, int(OrderCodes::PaidNone));
    }

    // The maker of a balance entry is the logged-in user unless an
    // administrator names another.
    void balanceMaker_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("stored");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("-admin"))) << b << 1 << QStringLiteral("老板");
            QTest::newRow(qPrintable(b + QStringLiteral("-ordinary"))) << b << 0 << QStringLiteral("出纳");
        }
    }
    void balanceMaker()
    {
        if (!open())
            return;
        QFETCH(int, userType);
        QFETCH(QString, stored);
        TestUser::Scope as(9, QStringLiteral("出纳"), userType);
        TModelBalance b;
        b.TradeDate = QDate(2024, 5, 6).startOfDay();
        b.TradeAddress = QStringLiteral("工行");
        b.Recv = 1000;
        b.Pay = 250.5;
        b.Balance = 749.5;
        b.Username = QStringLiteral("老板");
        b.remark = QString(6000, QLatin1Char('x'));
        QVERIFY(BllBalance().AddBalance(b));
        TPoolQuery q;
        QVERIFY(BllBalance().QryBalance({}, &q));
        QCOMPARE(q.recordCount(), 1);
        const Store::Row row(q, 0);
        QCOMPARE(row.text(QStringLiteral("Username")), stored);
        QCOMPARE(row.integer(QStringLiteral("Userid")), 9);
        QCOMPARE(row.amount(QStringLiteral("Balance")), 749.5);
        QCOMPARE(row.text(QStringLiteral("remark")).size(), 5000);
        TBalanceCriteria c;
        c.fromDay = QDate(2024, 5, 6);
        c.toDay = QDate(2024, 5, 6);
        QVERIFY(BllBalance().QryBalance(c, &q));
        QCOMPARE(q.recordCount(), 1);
        c.fromDay = c.toDay = QDate(2024, 5, 7);
        QVERIFY(BllBalance().QryBalance(c, &q));
        QCOMPARE(q.recordCount(), 0);
    }

    // 10 pieces from A to B lower A by 10 and raise B by 10; without a
    // target only A changes.
    void flowMovesStock_data() { TestDb::addBackendColumn(); }
    void flowMovesStock()
    {
        if (!open())
            return;
        TModelsimpleIC a = stock(QStringLiteral("NE555"), QStringLiteral("A"), 30);
        QVERIFY(BllSimpleIC().AddSimple(false, a));
        TModelStockLDList rows{flow(QStringLiteral("NE555"), 10, QStringLiteral("A"), QStringLiteral("B")),
                               flow(QStringLiteral("NE555"), 4, QStringLiteral("A"), QString())};
        QVERIFY(BllStockLD().AddFlows(rows));
        QCOMPARE(quantityAt(QStringLiteral("NE555"), QStringLiteral("A")), 16.0);
        QCOMPARE(quantityAt(QStringLiteral("NE555"), QStringLiteral("B")), 10.0);
        QCOMPARE(count(QStringLiteral("stockLD")), 2);
        TPoolQuery q;
        QVERIFY(BllStockLD().QryFlow({}, &q));
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(Store::Row(q, 0).amount(QStringLiteral("TotalCount")) + Store::Row(q, 1).amount(QStringLiteral("TotalCount")),
                 21.0);
        TFlowCriteria c;
        c.targetLocation = QStringLiteral("B");
        QVERIFY(BllStockLD().QryFlow(c, &q));
        QCOMPARE(q.recordCount(), 1);
        c = {};
        c.field = TFlowCriteria::Model;
        c.keyword = QStringLiteral("ne5");
        QVERIFY(BllStockLD().QryFlow(c, &q));
        QCOMPARE(q.recordCount(), 2);
        c.keyword = QStringLiteral("555");      // a prefix search
        QVERIFY(BllStockLD().QryFlow(c, &q));
        QCOMPARE(q.recordCount(), 0);
    }

    // A failure at the second of three rows, after its stock moved (below
    // zero, opening a shortage record), leaves stock, shortage records and
    // stockLD exactly as they were.
    void flowFailureHalfWay_data() { TestDb::addBackendColumn(); }
    void flowFailureHalfWay()
    {
        if (!open())
            return;
        for (const char *m : {"P1", "P2", "P3"}) {
            TModelsimpleIC v = stock(QString::fromLatin1(m), QStringLiteral("A"), 5);
            QVERIFY(BllSimpleIC().AddSimple(false, v));
        }
        const int items = count(QStringLiteral("ic"));
        TModelStockLDList rows{flow(QStringLiteral("P1"), 5, QStringLiteral("A"), QStringLiteral("B")),
                               flow(QStringLiteral("P2"), 8, QStringLiteral("A"), QStringLiteral("B")),
                               flow(QStringLiteral("P3"), 1, QStringLiteral("A"), QString())};
        QVERIFY(!BllStockLD().AddFlows(rows, [](int row) { return row == 1; }));
        for (const char *m : {"P1", "P2", "P3"}) {
            QCOMPARE(quantityAt(QString::fromLatin1(m), QStringLiteral("A")), 5.0);
            QCOMPARE(quantityAt(QString::fromLatin1(m), QStringLiteral("B")), 0.0);
        }
        QCOMPARE(count(QStringLiteral("ic")), items);
        QCOMPARE(count(QStringLiteral("stockLD")), 0);
        QCOMPARE(count(QStringLiteral("IClack")), 0);
        // Without the fault the same rows go through (P2 goes below zero at A).
        QVERIFY(BllStockLD().AddFlows(rows));
        QCOMPARE(quantityAt(QStringLiteral("P2"), QStringLiteral("B")), 8.0);
        QCOMPARE(count(QStringLiteral("stockLD")), 3);
    }
};

QTEST_MAIN(TestFinanceStores)
#include "tst_financestores.moc"
