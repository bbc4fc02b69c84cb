// The purchase windows' arithmetic without a window: entry rows with their
// amounts (2.5 x 4 at 17 % gives 10 and 11.7; unreadable numbers are faults,
// not zero amounts; a kept price wins over the cell), and pasted rows grouped
// into orders (one order per number, header faults named by row, amounts paid
// and received with the matching status, locked price columns ignored).
#include "model/modelsellorder.h"
#include "orders/ordertotals.h"
#include "purchase/purchasecalc.h"

#include <QTest>

#include <tuple>

using namespace PurchaseCalc;

namespace {

// Builds one entry-grid row with every Entry column present. Location is fixed at "A" so entryRows
// can check that readRow copies it into StoreLocation. An empty price means a blank list-price
// cell.
QStringList entryRow(const QString &model, const QString &quantity, const QString &cost, const QString &price = {})
{
    // Sized to Entry::ColCount so each column index below exists; cells not set here stay empty
    // strings.
    QStringList cells(Entry::ColCount);
    cells[Entry::ColModel] = model;
    cells[Entry::ColQuantity] = quantity;
    cells[Entry::ColCost] = cost;
    cells[Entry::ColPrice] = price;
    cells[Entry::ColLocation] = QStringLiteral("A");
    return cells;
}

// A pasted purchase row: date, number, code, supplier, part, quantity, cost, price, amount, buyer.
QStringList inRow(const QString &code, const QString &model, const QString &quantity, const QString &cost = {},
                  const QString &amount = {}, const QString &supplier = QStringLiteral("S01"),
                  const QString &date = {})
{
    // The supplier defaults to "S01" so rows with one number agree unless a test passes another
    // code. The company name, producer and buyer are fixed.
    QStringList c(Paste::InColCount);
    c[Paste::InDate] = date;
    c[Paste::InCode] = code;
    c[Paste::InCompanyCode] = supplier;
    c[Paste::InCompanyName] = QStringLiteral("深圳供应商");
    c[Paste::InModel] = model;
    c[Paste::InProductor] = QStringLiteral("TI");
    c[Paste::InQuantity] = quantity;
    c[Paste::InCost] = cost;
    c[Paste::InAmount] = amount;
    c[Paste::InBuyer] = QStringLiteral("采购甲");
    return c;
}

// The cost is always "1" so pastedSalesGrouped can check that PCostPrice is read from the cost
// cell. The customer and salesman are fixed.
QStringList sellRow(const QString &code, const QString &model, const QString &quantity, const QString &price,
                    const QString &amount)
{
    QStringList c(Paste::SellColCount);
    c[Paste::SellCode] = code;
    c[Paste::SellCustomerCode] = QStringLiteral("C01");
    c[Paste::SellCustomerName] = QStringLiteral("华强电子");
    c[Paste::SellModel] = model;
    c[Paste::SellQuantity] = quantity;
    c[Paste::SellCost] = QStringLiteral("1");
    c[Paste::SellPrice] = price;
    c[Paste::SellAmount] = amount;
    c[Paste::SellSalesman] = QStringLiteral("销售乙");
    return c;
}

}

// Run by QTEST_APPLESS_MAIN, so every case here runs without an application object.
class TestPurchaseCalc : public QObject
{
    Q_OBJECT

private slots:
    // Entry rows: lines, skipped rows and faults; the amounts from the numbers.
    void entryRows_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("keepCost");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("taxAmount");
        QTest::addColumn<QString>("fault");
        // Row kinds are kept as ints because the data column is int; entryRows casts readRow's
        // result the same way before comparing.
        const int line = int(Entry::RowKind::Line), skipped = int(Entry::RowKind::Skipped),
                  fault = int(Entry::RowKind::Fault);
        // Worked: 4 x 2.5 = 10, and at the 17 % rate entryRows passes, 10 x 1.17 = 11.7.
        QTest::newRow("2.5x4 at 17%") << entryRow("LM358", "4", "2.5") << false << line << 10.0 << 11.7 << QString();
        // A blank cost is still a line, with zero amounts and no fault text.
        QTest::newRow("no price") << entryRow("LM358", "4", "") << false << line << 0.0 << 0.0 << QString();
        // The kept cost 3.0 that entryRows sets replaces the cell's 999: 4 x 3 = 12, and 12 x 1.17
        // = 14.04.
        QTest::newRow("kept price") << entryRow("LM358", "4", "999") << true << line << 12.0 << 14.04 << QString();
        // A blank model or a whitespace-only quantity skips the row quietly, with no fault text.
        QTest::newRow("no part") << entryRow("", "4", "2.5") << false << skipped << 0.0 << 0.0 << QString();
        QTest::newRow("no quantity") << entryRow("LM358", " ", "2.5") << false << skipped << 0.0 << 0.0 << QString();
        // A unit after the digits makes the quantity unreadable; the fault names the quantity
        // column.
        QTest::newRow("quantity text") << entryRow("LM358", "4个", "2.5") << false << fault << 0.0 << 0.0
                                       << QStringLiteral("数量");
        // A comma decimal separator is not read as a number; the fault names the cost column.
        QTest::newRow("price text") << entryRow("LM358", "4", "2,5") << false << fault << 0.0 << 0.0
                                    << QStringLiteral("进价");
        // Even the optional list-price cell faults when it holds text.
        QTest::newRow("list price text") << entryRow("LM358", "4", "2.5", "x") << false << fault << 0.0 << 0.0
                                         << QStringLiteral("定价");
    }
    void entryRows()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, keepCost);
        QFETCH(int, kind);
        QFETCH(double, amount);
        QFETCH(double, taxAmount);
        QFETCH(QString, fault);
        // A default KeptPrices holds no cost, so the cost cell is read unless keepCost sets one.
        Entry::KeptPrices kept;
        if (keepCost)
            kept.cost = 3.0;
        TModelInstockOrderDetail d;
        // Preset so the test can check that readRow fills the detail without replacing its GUID.
        d.InStockDetailGUID = QStringLiteral("{KEEP}");
        QString why;
        // The 17 is the tax rate in percent, as the 11.7 result shows.
        QCOMPARE(int(Entry::readRow(cells, kept, 17, &d, &why)), kind);
        QCOMPARE(why, fault);
        // Amounts are checked only for lines; for skipped or faulty rows the detail's contents are
        // not asserted.
        if (kind != int(Entry::RowKind::Line))
            return;
        QCOMPARE(d.PayAmount, amount);
        QCOMPARE(d.PayTaxAmount, taxAmount);
        QCOMPARE(d.InStockDetailGUID, QStringLiteral("{KEEP}"));
        QCOMPARE(d.StoreLocation, QStringLiteral("A"));
    }

    // What the read-only columns show while typing.
    void shownAmounts()
    {
        // The optional fourth argument is a kept price; std::nullopt means the cost text is used.
        // Results are display text, so 10.0 shows as "10".
        auto s = Entry::shownAmounts(QStringLiteral("4"), QStringLiteral("2.5"), std::nullopt, 17);
        QCOMPARE(s.amount, QStringLiteral("10"));
        QCOMPARE(s.taxAmount, QStringLiteral("11.7"));
        // A blank cost gives a blank amount and no fault.
        s = Entry::shownAmounts(QStringLiteral("4"), QString(), std::nullopt, 17);
        QVERIFY(s.amount.isEmpty() && !s.fault);
        // The kept 1.25 is used although the cost text is empty: 4 x 1.25 = 5, with tax rate 0.
        s = Entry::shownAmounts(QStringLiteral("4"), QString(), 1.25, 0);
        QCOMPARE(s.amount, QStringLiteral("5"));
        // An unreadable quantity sets fault and shows "?" in place of an amount.
        s = Entry::shownAmounts(QStringLiteral("4x"), QStringLiteral("2"), std::nullopt, 0);
        QVERIFY(s.fault);
        QCOMPARE(s.amount, QStringLiteral("?"));
    }

    void typedNumbers()
    {
        // The first argument is the text as it would be with the typed character. "1." passes,
        // while a lone point, a second point, or a letter fails. A leading minus is allowed.
        QVERIFY(numberCharAllowed(QStringLiteral("1."), QLatin1Char('.')));
        QVERIFY(!numberCharAllowed(QStringLiteral("."), QLatin1Char('.')));
        QVERIFY(!numberCharAllowed(QStringLiteral("1.2."), QLatin1Char('.')));
        QVERIFY(!numberCharAllowed(QStringLiteral("1a"), QLatin1Char('a')));
        QVERIFY(numberCharAllowed(QStringLiteral("-"), QLatin1Char('-')));
        // Slash, dash and point separators are all read, and months and days may have one digit. A
        // missing time gives midnight; minutes and seconds are optional.
        QCOMPARE(dateOf(QStringLiteral("2024/5/7")), QDateTime(QDate(2024, 5, 7), QTime(0, 0)));
        QCOMPARE(dateOf(QStringLiteral("2024-05-07 13:45")), QDateTime(QDate(2024, 5, 7), QTime(13, 45)));
        QCOMPARE(dateOf(QStringLiteral("2024.5.7 8:05:09")), QDateTime(QDate(2024, 5, 7), QTime(8, 5, 9)));
        // Each case must give an invalid QDateTime: a word, a day that doesn't exist, a missing
        // day, the year written last, hour 25, or trailing text.
        for (const char *bad : {"昨天", "2024-02-30", "2024-5", "5/7/2024", "2024-05-07 25:00", "2024-05-07x"})
            QVERIFY2(!dateOf(QString::fromUtf8(bad)).isValid(), bad);
    }

    // Rows sharing a number make one order, in the order the numbers appear;
    // blank rows are left out; numbers compare without case.
    void pastedPurchasesGrouped()
    {
        // The second row is fully blank and is dropped. "rk1" and " RK1 " join RK1 despite case
        // and spaces, and the last row's empty supplier does not clash with S01. So RK1 gets three
        // lines in paste order (hence TL431 at index 1) and RK2 gets one.
        const QList<QStringList> rows{inRow("RK1", "LM358", "10", "1.5"), QStringList(Paste::InColCount),
                                      inRow("RK2", "NE555", "5", "2", "10"), inRow("rk1", "TL431", "20", "0.5"),
                                      inRow(" RK1 ", "LM317", "1", "", "", QString())};
        Paste::Options o;
        // A fixed clock: no row has a date, so InStockDate must equal o.now.
        o.now = QDateTime(QDate(2024, 5, 17), QTime(9, 0));
        QList<TModelInstockEx> orders;
        Paste::Fault fault;
        QVERIFY(Paste::groupInStock(rows, o, &orders, &fault));
        QCOMPARE(orders.size(), 2);
        const TModelInstockEx &a = orders.at(0);
        QCOMPARE(a.OrderCode, QStringLiteral("RK1"));
        QCOMPARE(a.Stocks.size(), 3);
        QCOMPARE(a.Stocks.at(1).PModel, QStringLiteral("TL431"));
        QCOMPARE(a.CompanyCode, QStringLiteral("S01"));
        QCOMPARE(a.BuyerUserName, QStringLiteral("采购甲"));
        QCOMPARE(a.InStockDate, o.now);
        // No amount pasted: price x quantity, nothing paid.
        QCOMPARE(a.Stocks.at(0).PayAmount, 15.0);
        // The line amount is 10 x 1.5 = 15, and the taxed amount equals it, so no tax is added on
        // these pasted lines.
        QCOMPARE(a.Stocks.at(0).PayTaxAmount, 15.0);
        // None of RK1's rows has a pasted amount, so nothing counts as paid.
        QCOMPARE(a.PayAmount, 0.0);
        QCOMPARE(a.PayStatus, int(OrderCodes::PaidNone));
        // The pasted amount is paid: the order is fully paid.
        const TModelInstockEx &b = orders.at(1);
        QCOMPARE(b.OrderCode, QStringLiteral("RK2"));
        // The pasted 10 equals 5 x 2, the whole order, so it is PaidFull.
        QCOMPARE(b.PayAmount, 10.0);
        QCOMPARE(b.PayStatus, int(OrderCodes::PaidFull));
    }

    // Faults name the row; nothing is grouped then.
    void pasteFaults_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("message");
        // Rows are counted from 1 in paste order, so the blank number on the second row is
        // reported as row 2.
        QTest::newRow("no number") << QList<QStringList>{inRow("RK1", "A", "1"), inRow("", "B", "1")}
                                   << QStringLiteral("第2行：没有入库单号");
        QTest::newRow("no part") << QList<QStringList>{inRow("RK1", "", "1")} << QStringLiteral("第1行：没有型号");
        // A thousands separator makes the quantity unreadable, not 1000.
        QTest::newRow("quantity") << QList<QStringList>{inRow("RK1", "A", "1,000")}
                                  << QStringLiteral("第1行：数量不是数字");
        QTest::newRow("no quantity") << QList<QStringList>{inRow("RK1", "A", "")} << QStringLiteral("第1行：没有数量");
        QTest::newRow("price") << QList<QStringList>{inRow("RK1", "A", "1", "abc")}
                               << QStringLiteral("第1行：进价不是数字");
        QTest::newRow("amount") << QList<QStringList>{inRow("RK1", "A", "1", "1", "x")}
                                << QStringLiteral("第1行：金额不是数字");
        // Month 13 is not a date, so the row faults rather than taking the current time.
        QTest::newRow("date") << QList<QStringList>{inRow("RK1", "A", "1", "", "", QStringLiteral("S01"), "2024-13-40")}
                              << QStringLiteral("第1行：入库日期不是日期");
        // A supplier code that differs from earlier rows with the same number is a fault that
        // names the number.
        QTest::newRow("other supplier")
            << QList<QStringList>{inRow("RK1", "A", "1"), inRow("RK1", "B", "1", "", "", QStringLiteral("S02"))}
            << QStringLiteral("第2行：供应商编码与同一单号RK1的前面行不同");
    }
    void pasteFaults()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, message);
        QList<TModelInstockEx> orders;
        Paste::Fault fault;
        // Default Options. On a fault the call returns false, and orders must stay empty.
        QVERIFY(!Paste::groupInStock(rows, {}, &orders, &fault));
        QCOMPARE(fault.message(), message);
        QVERIFY(orders.isEmpty());
    }

    // A column the user may not use is read as blank, whatever it holds.
    void lockedPriceIgnored()
    {
        Paste::Options o;
        // With useCost off, the cost cell's "not read" is neither parsed nor a fault; cost and
        // amount come out 0.
        o.useCost = false;
        QList<TModelInstockEx> orders;
        Paste::Fault fault;
        QVERIFY(Paste::groupInStock({inRow("RK1", "A", "2", "not read")}, o, &orders, &fault));
        QCOMPARE(orders.at(0).Stocks.at(0).PCostPrice, 0.0);
        QCOMPARE(orders.at(0).Stocks.at(0).PayAmount, 0.0);
    }

    // Sales: the receivable from the lines, received what was pasted as
    // amount, the receipt status to match.
    void pastedSalesGrouped()
    {
        // Worked: CK1 is 2 x 5 + 3 x 2 = 16 due, with 10 + 6 pasted, so PaidFull. CK2 is 4 x 2.5 +
        // 1 x 3 = 13 due, with only 3 pasted, so PaidPart. CK3 has no pasted amount, so PaidNone.
        const QList<QStringList> rows{sellRow("CK1", "A", "2", "5", "10"), sellRow("CK1", "B", "3", "2", "6"),
                                      sellRow("CK2", "C", "4", "2.5", ""), sellRow("CK2", "D", "1", "3", "3"),
                                      sellRow("CK3", "E", "1", "7", "")};
        QList<TModelSellOrderEx> orders;
        Paste::Fault fault;
        QVERIFY(Paste::groupSell(rows, {}, &orders, &fault));
        QCOMPARE(orders.size(), 3);
        QCOMPARE(orders.at(0).Stocks.size(), 2);
        QCOMPARE(orders.at(0).NeedPay, 16.0);
        QCOMPARE(orders.at(0).PayAmount, 16.0);
        QCOMPARE(orders.at(0).PayStatus, int(OrderCodes::PaidFull));
        QCOMPARE(orders.at(1).NeedPay, 13.0);
        QCOMPARE(orders.at(1).PayAmount, 3.0);
        QCOMPARE(orders.at(1).PayStatus, int(OrderCodes::PaidPart));
        QCOMPARE(orders.at(2).PayStatus, int(OrderCodes::PaidNone));
        const TModelSellOrderEx &o = orders.at(0);
        // Pasted sales are marked as coming from a paste and as already shipped.
        QCOMPARE(o.DataFrom, int(OrderCodes::FromPaste));
        QCOMPARE(o.SalesStatus, int(OrderCodes::Shipped));
        QCOMPARE(o.SalesUserName, QStringLiteral("销售乙"));
        QCOMPARE(o.Stocks.at(1).PCostPrice, 1.0);
        QCOMPARE(o.Stocks.at(1).PPrice, 2.0);
    }

    // A sales row with an amount but no price (or a price the user may not
    // set) gets the price the amount comes to per piece; the amount stays as
    // pasted. A typed price stays as typed.
    void pastedAmountGivesPrice()
    {
        // Row A: 100 / 3 is compared as 33.3333, so the derived price is rounded to four places.
        // Row B keeps price 4 and amount 9 as typed, although 4 x 2 = 8.
        const QList<QStringList> rows{sellRow("CK1", "A", "3", "", "100"), sellRow("CK1", "B", "2", "4", "9")};
        QList<TModelSellOrderEx> orders;
        Paste::Fault fault;
        QVERIFY(Paste::groupSell(rows, {}, &orders, &fault));
        const TModelSellOrderDetailList &l = orders.at(0).Stocks;
        QCOMPARE(l.at(0).PPrice, 33.3333);
        QCOMPARE(l.at(0).PaymentAmount, 100.0);
        QCOMPARE(l.at(1).PPrice, 4.0);
        QCOMPARE(l.at(1).PaymentAmount, 9.0);
        Paste::Options locked;
        // With usePrice off, the typed 7 is ignored and the price comes from the amount: 10 / 4 =
        // 2.5.
        locked.usePrice = false;
        QVERIFY(Paste::groupSell({sellRow("CK1", "A", "4", "7", "10")}, locked, &orders, &fault));
        QCOMPARE(orders.at(0).Stocks.at(0).PPrice, 2.5);
        QCOMPARE(orders.at(0).Stocks.at(0).PaymentAmount, 10.0);
    }

    // "付款" proposes one payment per order: the whole unpaid amount
    // (lines with tax, freight, other charges, less what was paid), linked
    // by the order's number; without "1001" no price and no amount.
    void paymentOfOrder()
    {
        TModelInstockEx o;
        o.OrderCode = QStringLiteral("RK202405170001");
        o.CompanyName = QStringLiteral("深圳供应商");
        o.PayMethod = 2;
        o.PayCurrency = 1;
        o.TaxRate = 10;
        o.CarriageAmount = 5;
        o.OthersAmount = 1.5;
        o.PayAmount = 20;
        for (const auto &[model, quantity, cost] : {std::tuple{"LM358", 10.0, 2.5}, std::tuple{"NE555", 4.0, 1.25}}) {
            TModelInstockOrderDetail d;
            d.PModel = QLatin1String(model);
            d.PQuantity = quantity;
            d.PCostPrice = cost;
            o.Stocks << d;
        }
        // Worked: 10 x 2.5 = 25 and 4 x 1.25 = 5, which at 10 % tax give 27.5 and 5.5. Adding 5
        // freight and 1.5 other charges gives 39.5; less the 20 paid, the proposal is 19.5.
        OrderTotals::recalculate(o);    // 27.5 + 5.5 with tax
        // The flag is the permission the comment above describes; false zeroes the price and the
        // total.
        TModelPaymm p = paymentOf(o, true);
        QCOMPARE(p.OrderCode, o.OrderCode);
        QCOMPARE(p.Provider, o.CompanyName);
        // With several lines, the model is the first one plus a count, and quantity and price are
        // zero.
        QCOMPARE(p.Pmodel, QStringLiteral("LM358等2项"));
        QCOMPARE(p.Pquantity, 0.0);
        QCOMPARE(p.PPrice, 0.0);
        QCOMPARE(p.TotalAmount, 19.5);
        // The stored pay-method and currency codes are turned into the names shown.
        QCOMPARE(p.PayMethod, QStringLiteral("银行转帐"));
        QCOMPARE(p.paycurrency, QStringLiteral("人民币"));
        QCOMPARE(paymentOf(o, false).TotalAmount, 0.0);

        // With one line left, the proposal carries that line's model, quantity and price.
        o.Stocks.removeLast();
        o.PayAmount = 100;
        p = paymentOf(o, true);
        QCOMPARE(p.Pmodel, QStringLiteral("LM358"));
        QCOMPARE(p.Pquantity, 10.0);
        QCOMPARE(p.PPrice, 2.5);
        QCOMPARE(p.TotalAmount, 0.0);      // paid more than the order comes to
        // Without the permission, even a single line's price is hidden.
        QCOMPARE(paymentOf(o, false).PPrice, 0.0);
    }
};

QTEST_APPLESS_MAIN(TestPurchaseCalc)
#include "tst_purchasecalc.moc"
