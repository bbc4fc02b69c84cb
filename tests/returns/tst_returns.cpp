// Sales returns on every backend the tests can reach: the return quantity
// rules without a window; a return against an order through "销售退货" (10
// at 5 with 17 % tax, 4 back: line 6 / 30 / 35.1, receivable -23.4, return
// row 4 / 20 / 23.4, stock +4; 12 typed on a line of 10 becomes 10; rows
// with 0 or blank skipped); a line sold as a replacement part returns onto
// the replacement; a failure on the second line leaves order, stock and
// returns unchanged; pasted "-3" or "abc" refused naming the row; a line
// already partly returned gives back only the rest; a receivable below the
// amount received is said; the free return (numbers, all or none, an order
// number that exists); the list (one row per return, footer sum, unit price
// only with "1005", deletion that restores nothing) and the history window;
// the wiring into the main window.
#include "accountfixture.h"
#include "ui/windows.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/gridfooter.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "returns/bllsalereturn.h"
#include "returns/order_addreturnform.h"
#include "returns/order_qryreturnform.h"
#include "returns/order_returnform.h"
#include "returns/returncalc.h"
#include "returns/returndetailform.h"
#include "returns/returnwindows.h"
#include "sales/orderqrysellform.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/bllsimpleic.h"
#include "testsupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using AccountFixture::pool;

namespace {

using Handler = std::function<void(QDialog &)>;
// Handlers queued for the modal windows the code under test opens, taken first-in first-out: each
// modal window consumes the oldest one, so a test queues them in the order its dialogs will
// appear.
QList<Handler> g_handlers;

// Stands in for the modal loop. The dialog starts out Rejected, so a window closed without a
// handler reports Rejected. It is shown, so visibility checks and widget behaviour work, then
// driven by the oldest queued handler. If no handler is queued it is simply shown and closed
// again.
int scriptedModal(QDialog &d)
{
    d.setResult(QDialog::Rejected);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    // The result is read before the forced close below, so an accept or submit made by the handler
    // is what the caller gets back.
    const int r = d.result();
    // A window left open is closed without its question (the test's own
    // recorder stays in place).
    if (d.isVisible())
        d.done(QDialog::Rejected);
    // Hidden even after done(), so the next test finds the window closed whatever path it took.
    d.hide();
    return r;
}

// First column of the first row, or a null QVariant when the query failed to open or returned no
// rows. The query is closed before returning in both cases.
QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const QVariant v = q->isOpen() && q->recordCount() ? q->value(0, 0) : QVariant();
    q->close();
    return v;
}

double number(const QString &sql, const QVariantList &params = {})
{
    // Goes through Store::readAmount so amounts compare the same way on every backend.
    return Store::readAmount(scalar(sql, params));
}

int count(const QString &sql, const QVariantList &params = {})
{
    // A null result (no row) converts to 0.
    return scalar(sql, params).toInt();
}

double stockOf(const QString &model)
{
    // Sums every ic row of the model, so stock spread over several rows counts as one figure.
    return number(QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ?"), {model});
}

void addStock(const QString &model, double quantity)
{
    TModelsimpleIC ic;
    ic.PModel = model;
    ic.PProductor = QStringLiteral("TI");
    ic.PPackage = QStringLiteral("SOP8");
    ic.PProductDate = QStringLiteral("2024");
    ic.StoreLocation = QStringLiteral("A1");
    ic.CompanyCode = QStringLiteral("S01");
    ic.Punit = QStringLiteral("PCS");
    ic.PQuantity = quantity;
    ic.PCostPrice = 2;
    ic.PPrice = 5;
    // QVERIFY in a void helper only returns from this helper on failure; the calling test then
    // fails at its own next check.
    QVERIFY(BllSimpleIC().AddSimple(false, ic));
}

TModelSellOrderDetail line(const QString &model, double quantity, double price, const QString &replace = {})
{
    TModelSellOrderDetail d;
    d.PModel = model;
    d.PModelReplace = replace;
    d.PProductor = QStringLiteral("TI");
    d.PPackage = QStringLiteral("SOP8");
    d.PProductDate = QStringLiteral("2024");
    d.Punit = QStringLiteral("PCS");
    d.StoreLocation = QStringLiteral("A1");
    d.CompanyCode = QStringLiteral("S01");
    d.PQuantity = quantity;
    d.PCostPrice = 2;
    d.PPrice = price;
    return d;
}

// A stored order (stock taken) at 17 % tax; its GUID.
TModelSellOrderEx storeOrder(const QList<TModelSellOrderDetail> &lines, double received = 0)
{
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C001");
    o.CompanyName = QStringLiteral("华芯电子");
    o.SalesUserName = QStringLiteral("小王");
    o.OrderDate = QDateTime::currentDateTime();
    o.TaxRate = 17;
    o.Stocks = lines;
    // Totals must be computed before saving so NeedPay and the line amounts are stored. Example:
    // 10 at 5 gives 50, which becomes 58.5 with 17 % tax.
    OrderTotals::recalculate(o);
    const TOrderResult r = BllSellOrder().SaveNewSellOrder(o);
    if (!r.ok)
        return {};
    // The receipt is added only after the order exists, because it is keyed by the order's GUID.
    if (received > 0)
        BllSellOrder().AddReceipt(o.SalesOrderGUID, received);
    // Read back from the store so detail GUIDs, PayStatus and UpdateTime are the stored values,
    // not the ones built here.
    return BllSellOrder().GetOrder(o.SalesOrderGUID);
}

TOrder_ReturnForm *returnForm()
{
    return Windows::find<TOrder_ReturnForm>();
}

// Opens "销售退货" for the order, enters the quantities (one per row, blank:
// nothing) and submits; the boxes shown meanwhile are recorded.
bool returnThroughWindow(const QString &guid, const QStringList &quantities, MsgRecorder &rec,
                         const QString &reason = QStringLiteral("质量问题"))
{
    // The handler is queued before OpenSellReturn, because the modal runner takes it while that
    // call is still running. This is also why capturing quantities and reason by reference is
    // enough.
    g_handlers << [&](QDialog &d) {
        auto &f = static_cast<TOrder_ReturnForm &>(d);
        for (int r = 0; r < quantities.size(); ++r)
            f.ExcelGrid1->UserSetCell(TOrder_ReturnForm::ColReturn, r, quantities.at(r));
        f.Resultmemo->setPlainText(reason);
        f.btnSubmit->click();
    };
    (void)rec;
    // The tests expect true only when the return was stored. A refused question, a failed submit
    // or a refused order all give false.
    return OpenSellReturn(guid);
}

// The rights of an ordinary clerk. listAndHistory logs in with an empty list instead to see what
// is hidden without them.
const QStringList kClerk{DataRight::SeeCostPrice, DataRight::SeeSalePrice};

} // namespace

class TestReturns : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;

    // Runs once per backend row of the data table. It opens a fresh account, so nothing carries
    // over from the previous row. A false return means the backend is unavailable, and the test
    // returns without checking anything.
    bool open(const QStringList &rights = kClerk)
    {
        QFETCH(QString, backend);
        if (!AccountFixture::openFresh(backend))
            return false;
        // User 3 is the order owner in every test. The NotYours and list checks rely on switching
        // away from this id.
        TestUser::login(3, QStringLiteral("业务员"), 0, rights);
        // The order-number prefix used when orders are saved; it is set before any storeOrder
        // call.
        SellOrderSign = QStringLiteral("CK");
        // A handler left queued by a test that failed part-way would otherwise drive the next
        // test's first dialog.
        g_handlers.clear();
        return true;
    }

    QStringList logTitles()
    {
        QStringList out;
        // Ordered by LogID, so comparing two of these lists checks both the entries and their
        // order.
        TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT OperateName FROM OperationLog ORDER BY LogID"));
        for (int r = 0; r < q->recordCount(); ++r)
            out << Store::readText(q->value(r, 0));
        q->close();
        return out;
    }

private slots:
    void initTestCase()
    {
        // All data and exported files of the run live under this temporary home.
        m_home = std::make_unique<TempHome>();
        // The return windows must be registered before Windows::find can return them.
        InstallReturnWindows();
        // From here on every modal window goes through scriptedModal instead of waiting for a
        // user.
        Windows::setModalRunner(scriptedModal);
    }

    void cleanupTestCase()
    {
        // The runner is reset and the database closed before the temporary home is deleted,
        // because its files may still be in use.
        Windows::setModalRunner({});
        TestDb::close();
        m_home.reset();
    }

    // ---- the quantity cell without a window

    void quantityRules_data()
    {
        // One row per text typed into the return cell against a line with the given limit. Each
        // row gives the expected state, the numeric value and the text left in the cell.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        using Q = ReturnCalc::Quantity;
        QTest::newRow("within") << "4" << 10.0 << int(Q::Ok) << 4.0 << "4";
        QTest::newRow("all of it") << "10" << 10.0 << int(Q::Ok) << 10.0 << "10";
        // Over the limit is not refused. The value and the text both become the limit: 12 on a
        // line of 10 is shown as 10.
        QTest::newRow("12 on 10") << "12" << 10.0 << int(Q::Clamped) << 10.0 << "10";
        // Even 0.00005 above the limit counts as over, so the cell shows "6" rather than the typed
        // fraction.
        QTest::newRow("fraction over") << "6.00005" << 6.0 << int(Q::Clamped) << 6.0 << "6";
        QTest::newRow("blank") << "" << 10.0 << int(Q::Blank) << 0.0 << "";
        // Zero is treated like blank, so the row is skipped on submit, but the typed "0" stays in
        // the cell.
        QTest::newRow("zero") << "0" << 10.0 << int(Q::Blank) << 0.0 << "0";
        // A refused entry keeps no value and clears the shown text.
        QTest::newRow("negative") << "-3" << 10.0 << int(Q::Refused) << 0.0 << "";
        QTest::newRow("letters") << "abc" << 10.0 << int(Q::Refused) << 0.0 << "";
        // A line with nothing left to return turns any quantity into a skipped row showing "0".
        QTest::newRow("nothing left") << "1" << 0.0 << int(Q::Blank) << 0.0 << "0";
    }
    void quantityRules()
    {
        QFETCH(QString, text);
        QFETCH(double, limit);
        // The same check is used for typed, pasted and filled cells, so these rows cover every
        // entry path.
        const ReturnCalc::Quantity q = ReturnCalc::checkQuantity(text, limit);
        QTEST(int(q.state), "state");
        QTEST(q.value, "value");
        QTEST(q.text, "shown");
        // Typing: digits and one point, never a sign or a point first.
        QVERIFY(ReturnCalc::acceptsTyped(QStringLiteral("12.5")));
        QVERIFY(!ReturnCalc::acceptsTyped(QStringLiteral("-")));
        QVERIFY(!ReturnCalc::acceptsTyped(QStringLiteral(".")));
        QVERIFY(!ReturnCalc::acceptsTyped(QStringLiteral("1.2.")));
        QVERIFY(!ReturnCalc::acceptsTyped(QStringLiteral("1e")));
    }

    // ---- a return against an order

    // 10 at 5 with 17 %, 4 back: the line, the receivable, the return row,
    // the stock; a blank row and a row with 0 are skipped; deleting the
    // return row from the list leaves the order as it is.
    void returnFromOrder_data() { TestDb::addBackendColumn(); }
    void returnFromOrder()
    {
        // Stock is added before the order, because saving the order takes its quantities from
        // stock. LM358 drops from 20 to 10.
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 20);
        addStock(QStringLiteral("NE555"), 20);
        addStock(QStringLiteral("TL431"), 20);
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5), line(QStringLiteral("NE555"), 3, 2),
                                                line(QStringLiteral("TL431"), 2, 1)});
        QVERIFY(!o.SalesOrderGUID.isEmpty());
        QCOMPARE(stockOf(QStringLiteral("LM358")), 10.0);
        const double needPay = o.NeedPay;
        // 10×5 = 50 becomes 58.5, 3×2 = 6 becomes 7.02 and 2×1 = 2 becomes 2.34, each with 17 %
        // tax.
        QCOMPARE(needPay, 58.5 + 7.02 + 2.34);

        MsgRecorder rec;
        // Row 0 returns 4, row 1 is blank and row 2 holds 0. Only the first line may change.
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("4"), QString(), QStringLiteral("0")}, rec));
        // Exactly one message is expected. Skipping the blank and zero rows raises nothing.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("提交完成")});

        const TModelSellOrderEx after = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(after.Stocks.at(0).PQuantity, 6.0);
        QCOMPARE(after.Stocks.at(0).PaymentAmount, 30.0);
        QCOMPARE(after.Stocks.at(0).PaymentTaxAmount, 35.1);
        QCOMPARE(after.Stocks.at(1).PQuantity, 3.0);
        QCOMPARE(after.Stocks.at(2).PQuantity, 2.0);
        // 4 back at 5 is 20, or 23.4 with tax, taken off the receivable. Store::amount rounds the
        // expected value the way the store does.
        QCOMPARE(after.NeedPay, Store::amount(needPay - 23.4));
        // Nothing was received on this order, so it stays unpaid after the return.
        QCOMPARE(after.PayStatus, int(OrderCodes::PaidNone));

        const TModelSellReturnList rows = BLLsaleReturn().Getlist();
        QCOMPARE(rows.size(), 1);
        const TModelSellReturn &r = rows.first();
        QCOMPARE(r.PQuantity, 4.0);
        // The return row keeps the line's unit price, so Amount is 4×5 = 20 and TaxAmount is 23.4.
        QCOMPARE(r.Pprice, 5.0);
        QCOMPARE(r.Amount, 20.0);
        QCOMPARE(r.TaxAmount, 23.4);
        QCOMPARE(r.PModel, QStringLiteral("LM358"));
        QCOMPARE(r.Remark, QStringLiteral("质量问题"));
        QCOMPARE(r.OrderCode, o.OrderCode);
        QCOMPARE(r.SalesOrderGUID, o.SalesOrderGUID);
        QCOMPARE(r.SalesOrderDetailGUID, o.Stocks.at(0).SalesOrderDetailGUID);
        QCOMPARE(r.CompanyCode, QStringLiteral("C001"));
        QCOMPARE(r.AddUserName, QStringLiteral("业务员"));
        QCOMPARE(BLLsaleReturn().Get(r.SalesReturnGUID).PQuantity, 4.0);
        // LM358: 20 at start, 10 after the sale, 14 after 4 came back. NE555 only lost the 3 that
        // were sold.
        QCOMPARE(stockOf(QStringLiteral("LM358")), 14.0);
        QCOMPARE(stockOf(QStringLiteral("NE555")), 17.0);
        QVERIFY(logTitles().contains(QStringLiteral("销售退货,销售单号：") + o.OrderCode));

        // Deleting the return row asks, says that nothing is restored, logs.
        auto *list = Windows::find<TOrder_QryReturnForm>();
        // The list is refreshed explicitly, because it was found before the return existed.
        list->Query();
        QCOMPARE(list->model->rowCount(), 1);
        list->DBGridEh1->selectRow(0);
        rec.clear();
        // The queued answer confirms the delete question.
        rec.answers = {true};
        list->btndelete->click();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().caption, QStringLiteral("请问"));
        QVERIFY(rec.shown.first().text.contains(o.OrderCode));
        QVERIFY(rec.shown.first().text.contains(QStringLiteral("不会恢复")));
        // The return row is gone from both the table and the grid. The order line, the receivable
        // and the stock checks below keep their values after the return.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 0);
        QCOMPARE(list->model->rowCount(), 0);
        const TModelSellOrderEx kept = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(kept.Stocks.at(0).PQuantity, 6.0);
        QCOMPARE(kept.NeedPay, after.NeedPay);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 14.0);
        QVERIFY(logTitles().contains(QStringLiteral("删除退货记录")));
    }

    // Typed, pasted or filled: never more than the line holds; "-3" and
    // "abc" are refused with a message naming the row and change nothing.
    void quantityEntry_data() { TestDb::addBackendColumn(); }
    void quantityEntry()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 20);
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5), line(QStringLiteral("NE555"), 3, 2)});
        // DispData loads the order straight into the form without opening it modally, so the grid
        // can be driven key by key.
        TOrder_ReturnForm *f = returnForm();
        f->DispData(o);
        TExcelGrid *g = f->ExcelGrid1;
        const int c = TOrder_ReturnForm::ColReturn;

        // Typed key by key.
        g->show();
        g->SetCol(c);
        g->SetRow(0);
        g->KeyPress(QLatin1Char('1'));
        g->KeyPress(QLatin1Char('2'));
        // Typing 1 then 2 makes "12" on a line of 10, which is cut back to the limit as it is
        // typed.
        QCOMPARE(g->Cells(c, 0), QStringLiteral("10"));
        g->KeyPress(QLatin1Char('-'));
        // A minus key is not accepted, so the cell keeps "10".
        QCOMPARE(g->Cells(c, 0), QStringLiteral("10"));

        // Pasted over both rows.
        g->SetCol(c);
        g->SetRow(0);
        // Each pasted line goes to the next row down. 99 on row 0 becomes 10, and 2 on row 1 fits
        // its limit of 3.
        g->PasteText(QStringLiteral("99\n2"));
        QCOMPARE(g->Cells(c, 0), QStringLiteral("10"));
        QCOMPARE(g->Cells(c, 1), QStringLiteral("2"));

        MsgRecorder rec;
        g->SetRow(1);
        g->PasteText(QStringLiteral("-3"));
        g->SetRow(0);
        g->PasteText(QStringLiteral("abc"));
        // The events are processed so the warning appears. The test expects one warning naming
        // both refused rows, numbered from 1, with both refused texts, and both cells unchanged.
        QCoreApplication::processEvents();
        QCOMPARE(g->Cells(c, 1), QStringLiteral("2"));
        QCOMPARE(g->Cells(c, 0), QStringLiteral("10"));
        QCOMPARE(rec.count(MsgBox::Warn), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("第2行")));
        QVERIFY(rec.texts().first().contains(QStringLiteral("-3")));
        QVERIFY(rec.texts().first().contains(QStringLiteral("第1行")));
        QVERIFY(rec.texts().first().contains(QStringLiteral("abc")));

        // Filled down from a cell above the limit of the row below.
        g->SetCells(c, 0, QStringLiteral("7"));
        // 7 filled from row 0 into row 1, whose line holds 3, arrives as 3.
        g->FillFromSource(QRect(c, 0, 1, 1), QRect(c, 1, 1, 1));
        QCOMPARE(g->Cells(c, 1), QStringLiteral("3"));

        // Closing with quantities entered asks; Cancel stays, No discards.
        f->show();
        {
            MsgRecorder ask;
            ask.choices = {MsgBox::Cancel};
            // With quantities entered, closing asks first. Cancel keeps the window open, and No
            // closes it without saving.
            f->reject();
            QVERIFY(f->isVisible());
            QCOMPARE(ask.texts(), QStringList{QStringLiteral("是否保存修改？")});
            ask.choices = {MsgBox::No};
            f->reject();
            QVERIFY(!f->isVisible());
        }

        // Nothing reached the database.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 0);
        // None of the typing, pasting or closing above wrote a return or touched the order.
        QCOMPARE(BllSellOrder().GetOrder(o.SalesOrderGUID).Stocks.at(0).PQuantity, 10.0);
    }

    // A line sold as a replacement part puts the pieces back on the
    // replacement, the part actually taken from stock.
    void replacementPart_data() { TestDb::addBackendColumn(); }
    void replacementPart()
    {
        if (!open())
            return;
        // Only the replacement part is stocked. Selling 5 of BU406 draws them from BU406_1,
        // leaving 5 of its 10.
        addStock(QStringLiteral("BU406_1"), 10);
        const TModelSellOrderEx o =
            storeOrder({line(QStringLiteral("BU406"), 5, 3, QStringLiteral("BU406_1"))});
        QCOMPARE(stockOf(QStringLiteral("BU406_1")), 5.0);
        MsgRecorder rec;
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("2")}, rec));
        // 5 + 2 = 7: the 2 returned pieces go onto the replacement, and no ic row is created for
        // the model that was sold.
        QCOMPARE(stockOf(QStringLiteral("BU406_1")), 7.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ic WHERE PModel = ?"), {QStringLiteral("BU406")}), 0);
        // The return row records the model that was sold, not the replacement.
        QCOMPARE(BLLsaleReturn().Getlist().first().PModel, QStringLiteral("BU406"));
    }

    // A failure while the second line is written leaves the order, the
    // stock and the returns as they were, and says "提交失败".
    void failureChangesNothing_data() { TestDb::addBackendColumn(); }
    void failureChangesNothing()
    {
        if (!open())
            return;
        QFETCH(QString, backend);
        // The trigger aborts any insert into SalesReturn whose model is BOOM. On PostgreSQL this
        // takes a function plus a trigger. NEW.pmodel is lowercase because PostgreSQL folds
        // unquoted names. On SQLite a single trigger with WHEN and RAISE(ABORT) does the same.
        const QStringList trigger = backend == QLatin1String("postgres")
            ? QStringList{QStringLiteral("CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN IF NEW.pmodel = 'BOOM' THEN "
                                         "RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
                          QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SalesReturn FOR EACH ROW "
                                         "EXECUTE FUNCTION boom()")}
            : QStringList{QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SalesReturn WHEN NEW.PModel = 'BOOM' "
                                         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")};
        for (const QString &sql : trigger)
            QVERIFY2(pool()->ExecAnSql(sql) >= 0, qPrintable(sql));
        addStock(QStringLiteral("AAA"), 10);
        addStock(QStringLiteral("BOOM"), 10);
        // Two lines, so the first return row is written before the second one fails. AAA's stock
        // drops to 6 and BOOM's to 7 on the sale.
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("AAA"), 4, 5), line(QStringLiteral("BOOM"), 3, 5)});
        QVERIFY(!o.SalesOrderGUID.isEmpty());
        // The log is taken before the submit so the check below can show that no entry was added.
        const QStringList logBefore = logTitles();

        MsgRecorder rec;
        // One piece of each line. The first insert succeeds and the BOOM insert aborts, so
        // everything must be undone.
        QVERIFY(!returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("1"), QStringLiteral("1")}, rec));
        QVERIFY(rec.texts().contains(QStringLiteral("提交失败")));
        const TModelSellOrderEx after = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(after.Stocks.at(0).PQuantity, 4.0);
        QCOMPARE(after.Stocks.at(0).PaymentTaxAmount, o.Stocks.at(0).PaymentTaxAmount);
        QCOMPARE(after.Stocks.at(1).PQuantity, 3.0);
        QCOMPARE(after.NeedPay, o.NeedPay);
        // An unchanged UpdateTime shows that the order row itself was not rewritten, not just that
        // its amounts were restored.
        QCOMPARE(after.UpdateTime, o.UpdateTime);
        QCOMPARE(stockOf(QStringLiteral("AAA")), 6.0);
        QCOMPARE(stockOf(QStringLiteral("BOOM")), 7.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 0);
        QCOMPARE(logTitles(), logBefore);
    }

    // A line already partly returned gives back only the rest: a fresh
    // window caps at the rest, a window loaded before the first return is
    // refused by the store and changes nothing.
    void onlyTheRest_data() { TestDb::addBackendColumn(); }
    void onlyTheRest()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 20);
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5)});
        MsgRecorder rec;
        // After this first return the line holds 6 of 10, and the stock is 14.
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("4")}, rec));

        // Stale: loaded with 10 pieces, 8 asked for; 6 are left.
        const TReturnResult stale = BLLsaleReturn().ReturnFromOrder(
            o.SalesOrderGUID, {TReturnLine{o.Stocks.at(0).SalesOrderDetailGUID, 8}}, QString());
        QVERIFY(!stale.ok);
        QCOMPARE(stale.error, TReturnError::TooMuch);
        QCOMPARE(stale.limit, 6.0);
        QCOMPARE(BllSellOrder().GetOrder(o.SalesOrderGUID).Stocks.at(0).PQuantity, 6.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 1);
        // The same line named twice counts twice.
        const QString key = o.Stocks.at(0).SalesOrderDetailGUID;
        // Two entries for one line are added up: 4 + 4 = 8 is more than 6, even though each alone
        // would fit.
        QCOMPARE(BLLsaleReturn().ReturnFromOrder(o.SalesOrderGUID, {{key, 4}, {key, 4}}, QString()).error,
                 TReturnError::TooMuch);
        // A negative quantity is refused as bad input, not clamped.
        QCOMPARE(BLLsaleReturn().ReturnFromOrder(o.SalesOrderGUID, {{key, -1}}, QString()).error,
                 TReturnError::BadQuantity);
        // Another ordinary user does not return against this user's order.
        {
            // The Scope switches to user 9 only for this block. The owner is logged in again when
            // it ends.
            TestUser::Scope other(9, QStringLiteral("别人"), 0, kClerk);
            QCOMPARE(BLLsaleReturn().ReturnFromOrder(o.SalesOrderGUID, {{key, 1}}, QString()).error,
                     TReturnError::NotYours);
            rec.clear();
            // The window does not open for another user's order; only the message is shown.
            QVERIFY(!OpenSellReturn(o.SalesOrderGUID));
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("您只能对自己开出的销售单退货")});
        }
        QCOMPARE(BllSellOrder().GetOrder(o.SalesOrderGUID).Stocks.at(0).PQuantity, 6.0);

        rec.clear();
        // 9 typed on a line with 6 left is clamped to 6. The line reaches 0, the receivable
        // reaches 0 and all 20 pieces are back in stock.
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("9")}, rec));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("提交完成")});
        const TModelSellOrderEx after = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(after.Stocks.at(0).PQuantity, 0.0);
        QCOMPARE(after.Stocks.at(0).PaymentTaxAmount, 0.0);
        QCOMPARE(after.NeedPay, 0.0);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 20.0);
    }

    // A receivable that would fall below the amount received is said
    // before anything is stored; the receipt status follows the stored values.
    void receivableBelowReceived_data() { TestDb::addBackendColumn(); }
    void receivableBelowReceived()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 20);
        // 58.5 due and 50 received makes the order partly paid.
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5)}, 50);
        QCOMPARE(o.PayStatus, int(OrderCodes::PaidPart));
        MsgRecorder rec;
        // The answer No to the question refuses the return.
        rec.answers = {false};
        QVERIFY(!returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("4")}, rec));
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().kind, MsgBox::Ask);
        // After returning 4 (23.4) the receivable would be 58.5 − 23.4 = 35.10, below the 50.00
        // received. Both figures appear in the question, shown with two decimals.
        QVERIFY(rec.shown.first().text.contains(QStringLiteral("35.10")));
        QVERIFY(rec.shown.first().text.contains(QStringLiteral("50.00")));
        // Refusing the question stores nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 0);

        rec.clear();
        rec.answers = {true};
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("4")}, rec));
        const TModelSellOrderEx after = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(after.NeedPay, 35.1);
        QCOMPARE(after.PayAmount, 50.0);
        // With 35.1 due and 50 received the order counts as fully paid, which follows from the
        // stored amounts.
        QCOMPARE(after.PayStatus, int(OrderCodes::PaidFull));
    }

    // ---- free returns

    void freeReturn_data() { TestDb::addBackendColumn(); }
    void freeReturn()
    {
        if (!open())
            return;
        // The free-return form is reused between backend rows, so ClearAll is called before
        // anything is entered.
        auto *f = Windows::find<TOrder_AddReturnForm>();
        using namespace ReturnCalc;
        auto fill = [f](int r, const QString &model, const QString &price, const QString &quantity) {
            f->ExcelGrid1->UserSetCell(ColModel, r, model);
            f->ExcelGrid1->UserSetCell(ColPrice, r, price);
            f->ExcelGrid1->UserSetCell(ColQuantity, r, quantity);
        };
        f->ClearAll();
        f->EdtCode->setText(QStringLiteral("C001"));
        f->edtName->setText(QStringLiteral("华芯电子"));
        f->edtordernum->setText(QStringLiteral("手写单001"));
        fill(0, QStringLiteral("LM358"), QStringLiteral("2.5"), QStringLiteral("4"));
        // The amount fills in as price times quantity: 2.5 × 4 = 10.
        QCOMPARE(f->ExcelGrid1->Cells(ColAmount, 0), QStringLiteral("10"));
        fill(1, QStringLiteral("NE555"), QStringLiteral("abc"), QStringLiteral("1"));
        // An unreadable price leaves the amount empty instead of showing a number.
        QCOMPARE(f->ExcelGrid1->Cells(ColAmount, 1), QString());

        MsgRecorder rec;
        // Submitting with the bad price on row 2 is refused with one message naming that row, and
        // nothing is stored.
        QVERIFY(!f->Submit());
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("第2行")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 0);
        // A negative quantity on row 2 is refused the same way.
        fill(1, QStringLiteral("NE555"), QStringLiteral("3"), QStringLiteral("-2"));
        rec.clear();
        QVERIFY(!f->Submit());
        QVERIFY(rec.texts().first().contains(QStringLiteral("第2行")));
        fill(1, QStringLiteral("NE555"), QStringLiteral("3"), QStringLiteral("2"));

        // A store failure on the second row stores none.
        QFETCH(QString, backend);
        // The same injected failure as in failureChangesNothing, here aimed at the NE555 row,
        // which is the second one stored.
        const QStringList trigger = backend == QLatin1String("postgres")
            ? QStringList{QStringLiteral("CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN IF NEW.pmodel = 'NE555' THEN "
                                         "RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"),
                          QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SalesReturn FOR EACH ROW "
                                         "EXECUTE FUNCTION boom()")}
            : QStringList{QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SalesReturn WHEN NEW.PModel = 'NE555' "
                                         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")};
        for (const QString &sql : trigger)
            QVERIFY2(pool()->ExecAnSql(sql) >= 0, qPrintable(sql));
        rec.clear();
        QVERIFY(!f->Submit());
        // The free-return submit stores all rows or none: the first row's insert is undone as
        // well.
        QVERIFY(rec.texts().contains(QStringLiteral("提交失败，退货记录都没有保存")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 0);
        // PostgreSQL needs the table name in DROP TRIGGER, and SQLite does not accept it. Only the
        // trigger is dropped here; the PostgreSQL function is left in place.
        pool()->ExecAnSql(QStringLiteral("DROP TRIGGER boom") + (backend == QLatin1String("postgres")
                                                                     ? QStringLiteral(" ON SalesReturn")
                                                                     : QString()));

        rec.clear();
        QVERIFY(f->Submit());
        // A successful free return shows no message.
        QCOMPARE(rec.shown.size(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 2);
        // Free returns are linked to no order and no order line.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn WHERE SalesOrderGUID IS NULL AND "
                                      "SalesOrderDetailGUID IS NULL")),
                 2);
        const TModelSellReturnList rows = BLLsaleReturn().Getlist();
        QCOMPARE(rows.at(0).Amount, 10.0);
        // No tax is added on a free return: TaxAmount equals Amount, 10. The second row is 3 × 2 =
        // 6.
        QCOMPARE(rows.at(0).TaxAmount, 10.0);
        QCOMPARE(rows.at(1).Amount, 6.0);
        // The typed order number is stored as text on the return.
        QCOMPARE(rows.at(0).OrderCode, QStringLiteral("手写单001"));

        // The number of a stored order: said at once, and asked about on
        // submit (No records the free return all the same).
        addStock(QStringLiteral("LM358"), 20);
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5)});
        f->ClearAll();
        f->EdtCode->setText(QStringLiteral("C001"));
        f->edtName->setText(QStringLiteral("华芯电子"));
        f->edtordernum->setText(o.OrderCode);
        // The hint is checked when editing finishes, so the signal is emitted by hand after
        // setText.
        emit f->edtordernum->editingFinished();
        QVERIFY(!f->lblOrderHint->isHidden());
        fill(0, QStringLiteral("LM358"), QStringLiteral("5"), QStringLiteral("1"));
        rec.clear();
        // The answer No to the question about the stored order still records the free return (the
        // count goes from 2 to 3) and leaves that order's line at 10.
        rec.answers = {false};
        QVERIFY(f->Submit());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().kind, MsgBox::Ask);
        QVERIFY(rec.shown.first().text.contains(o.OrderCode));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesReturn")), 3);
        QCOMPARE(BllSellOrder().GetOrder(o.SalesOrderGUID).Stocks.at(0).PQuantity, 10.0);
    }

    // ---- the list and the history

    // Two returns of one order (and a free return carrying the same number)
    // are three list rows; the footer sums exactly them; an ordinary user
    // lists the returns of his own orders only; unit price and amounts are
    // neither listed nor fetched without "1005"; the history shows them.
    void listAndHistory_data() { TestDb::addBackendColumn(); }
    void listAndHistory()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 20);
        // The returns below come to 4 × 5 = 20 and 3 × 1.1 = 3.3 on this order, plus 1 × 1 = 1 on
        // the other one.
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5), line(QStringLiteral("NE555"), 3, 1.1)});
        const TModelSellOrderEx other = storeOrder({line(QStringLiteral("TL431"), 10, 1)});
        MsgRecorder rec;
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QStringLiteral("4")}, rec));
        // A blank first row returns only the NE555 line, giving a second return row for the same
        // order.
        QVERIFY(returnThroughWindow(o.SalesOrderGUID, {QString(), QStringLiteral("3")}, rec));
        QVERIFY(returnThroughWindow(other.SalesOrderGUID, {QStringLiteral("1")}, rec));

        auto *list = Windows::find<TOrder_QryReturnForm>();
        list->edtordercode->setText(o.OrderCode);
        list->Query();
        QCOMPARE(list->model->rowCount(), 2);
        const int amount = list->ColumnOf(QStringLiteral("Amount"));
        // The footer sums the two listed rows of this order: 20 + 3.3 = 23.30.
        QCOMPARE(list->FooterText(amount), QStringLiteral("23.30"));
        QCOMPARE(list->model->cellText(0, list->ColumnOf(QStringLiteral("SalesUserName"))), QStringLiteral("小王"));
        QVERIFY(!list->DBGridEh1->isColumnHidden(list->ColumnOf(QStringLiteral("Pprice"))));

        list->edtordercode->clear();
        list->EdtSeller->addItem(QStringLiteral("小王"));
        list->EdtSeller->setCurrentText(QStringLiteral("小王"));
        list->edtProductor->setText(QStringLiteral("NE555"));
        list->Query();
        QCOMPARE(list->model->rowCount(), 1);
        // Filtered by seller and product, only the NE555 return is left, 3.30.
        QCOMPARE(list->FooterText(amount), QStringLiteral("3.30"));
        // Text containing quotes is matched as a plain value, so it finds no row instead of
        // widening the filter.
        list->edtProductor->setText(QStringLiteral("NE555' OR '1'='1"));
        list->Query();
        QCOMPARE(list->model->rowCount(), 0);
        list->edtProductor->clear();
        list->EdtSeller->setCurrentIndex(0);
        // Filtering on part of the customer name reaches all three returns, 20 + 3.3 + 1 = 24.30.
        list->CustomerType->setCurrentIndex(1);
        list->edtCustomer->setText(QStringLiteral("芯电"));
        list->Query();
        QCOMPARE(list->model->rowCount(), 3);
        QCOMPARE(list->FooterText(amount), QStringLiteral("24.30"));

        // Another ordinary user reaches none of these orders' returns.
        TestUser::login(4, QStringLiteral("仓管"), 0, kClerk);
        list->Query();
        QCOMPARE(list->model->rowCount(), 0);

        // Without "1005": neither unit price nor amounts (price x quantity)
        // on screen, in the rows or in the export.
        TestUser::login(3, QStringLiteral("业务员"), 0, {});
        list->Query();
        QCOMPARE(list->model->rowCount(), 3);
        for (const char *field : {"Pprice", "Amount"})
            QVERIFY(list->DBGridEh1->isColumnHidden(list->ColumnOf(QLatin1String(field))));
        for (int r = 0; r < list->model->rowCount(); ++r)
            for (const char *field : {"Pprice", "Amount", "TaxAmount"})
                QVERIFY(list->model->value(r, QLatin1String(field)).isNull());
        for (const QStringList &l : list->ExportLines()) {
            QVERIFY(!l.contains(QStringLiteral("单价")));
            QVERIFY(!l.contains(QStringLiteral("金额")));
        }

        // The export: the visible columns, logged with every row's date and number.
        const QString file = m_home->file(QStringLiteral("returns.csv"));
        // The save dialog is replaced by one that always returns the temporary file, and the
        // normal choosers are restored right after the click.
        Windows::setFileChoosers([file](QWidget *, const QString &) { return file; }, {});
        rec.clear();
        list->btnoutput->click();
        Windows::setFileChoosers({}, {});
        QVERIFY(rec.texts().contains(QStringLiteral("导出完毕")));
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString exported = QString::fromUtf8(csv.readAll());
        QVERIFY(exported.contains(o.OrderCode));
        QVERIFY(!exported.contains(QStringLiteral("单价")));
        QVERIFY(!exported.contains(QStringLiteral("金额")));
        // Exactly one log entry for this export lists the order number followed by a semicolon.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ? AND NewData LIKE ?"),
                       {QStringLiteral("导出退货记录"), QStringLiteral("%销售单号") + o.OrderCode + QStringLiteral(";%")}),
                 1);

        // The history of the first row's order.
        list->edtCustomer->clear();
        // The customer filter is cleared and the list narrowed to the first order, so the first
        // row belongs to it.
        list->edtordercode->setText(o.OrderCode);
        list->Query();
        list->DBGridEh1->setCurrentIndex(list->model->index(0, 0));
        int shownRows = -1;
        QString number;
        // The detail window is modal, so its content is captured from inside the handler while it
        // is open.
        g_handlers << [&](QDialog &d) {
            auto &h = static_cast<TReturnDetailForm &>(d);
            shownRows = h.model->rowCount();
            number = h.lblNumber->text();
        };
        list->btnimport->click();
        // The history shows both returns of the order.
        QCOMPARE(shownRows, 2);
        QCOMPARE(number, QStringLiteral("(销售单号：") + o.OrderCode + QLatin1Char(')'));
        QVERIFY(logTitles().contains(QStringLiteral("进入查看销售退货详情")));
    }

    // ---- wiring

    void wiring()
    {
        // A new home directory, because this test is not data-driven and runs after the
        // per-backend tests. It only uses SQLite.
        m_home = std::make_unique<TempHome>();
        if (!AccountFixture::openFresh(QStringLiteral("sqlite")))
            return;
        TestUser::login(1, QStringLiteral("老板"), 1);
        g_handlers.clear();
        auto mainForm = std::make_unique<TMainForm>();
        TMainForm &main = *mainForm;
        // The main form's timer is stopped so it does not fire while the test drives the form.
        main.nowtimer->stop();
        // InstallWindows runs after the main form exists, and the test then expects the return
        // list to be registered with it.
        InstallWindows();
        QVERIFY(main.HasOpener(QStringLiteral("btnreturnmanage")));
        auto *list = Windows::find<TOrder_QryReturnForm>();
        QVERIFY(list);
        main.NavClick(QStringLiteral("btnreturnmanage"));
        // Clicking the navigation entry shows the return list's tab page in the main form.
        QCOMPARE(main.Formpage->currentWidget(), list->Ftab);
        QVERIFY(list->btndelete->isEnabled());

        // The sales desk's "退货" opens the return of the current row's order.
        SellOrderSign = QStringLiteral("CK");
        addStock(QStringLiteral("LM358"), 20);
        const TModelSellOrderEx o = storeOrder({line(QStringLiteral("LM358"), 10, 5)});
        auto *desk = Windows::find<TOrder_QrySellForm>();
        QVERIFY(desk);
        // The desk's return button must be usable at once, not waiting on anything.
        QVERIFY(!Tbaseform::IsPending(desk->btnReturn));
        desk->edtordercode->setText(o.OrderCode);
        desk->Query();
        QCOMPARE(desk->model->rowCount(), 1);
        // The return acts on the current row, so that row is selected first.
        desk->DBGridEh1->setCurrentIndex(desk->model->index(0, 0));
        QString shownOrder;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_ReturnForm &>(d);
            shownOrder = f.sellmodel.OrderCode;
            f.ExcelGrid1->UserSetCell(TOrder_ReturnForm::ColReturn, 0, QStringLiteral("3"));
            f.btnSubmit->click();
        };
        {
            MsgRecorder done;
            // RunAction on the return button opens the return window for the selected order. The
            // handler checks that it shows that order and submits 3, which leaves 10 − 3 = 7 on
            // the line.
            QVERIFY(desk->RunAction(desk->btnReturn));
            QCOMPARE(done.texts(), QStringList{QStringLiteral("提交完成")});
        }
        QCOMPARE(shownOrder, o.OrderCode);
        QCOMPARE(BllSellOrder().GetOrder(o.SalesOrderGUID).Stocks.at(0).PQuantity, 7.0);
        // An order that no longer exists is said, nothing opens.
        MsgRecorder rec;
        QVERIFY(!OpenSellReturn(QStringLiteral("{00000000-0000-0000-0000-000000000000}")));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("该销售单不存在，可能已被删除")});
    }
};

QTEST_MAIN(TestReturns)
#include "tst_returns.moc"
