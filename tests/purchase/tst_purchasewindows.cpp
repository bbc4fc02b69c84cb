// The purchase windows on every backend the tests can reach: a purchase of
// 100 changed to 80 (or 20) after 30 were sold moves stock by the difference
// and opens or settles shortage records once; a purchase with a blank
// location is deleted from the list with its stock; three pasted rows with
// one number make one order of three lines (and a number that exists stops
// the whole paste); a user without "1001" sees no purchase price in the list,
// the detail, the export or the payment, and changing his order keeps the
// stored price (the same for the list price without "1002"); amounts that cannot be computed stop the save; the wiring
// into the main window and the stock query.
#include "accountfixture.h"
#include "ui/windows.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/gridfooter.h"
#include "controls/veledit.h"
#include "finance/financeentry.h"
#include "finance/paymmfrm.h"
#include "orders/bllinstockorder.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "purchase/orderaddstockform.h"
#include "purchase/orderpasteforms.h"
#include "purchase/orderqrystockform.h"
#include "purchase/purchasewindows.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/bllsimpleic.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using Handler = std::function<void(QDialog &)>;
// Queue of scripted reactions, one taken from the front for each modal dialog in the order they
// open; open() clears it, so reactions left over from a failed data row do not answer the next
// row's dialogs.
QList<Handler> g_handlers;

// Runs a dialog in place of a real modal loop. It shows the dialog, lets the next queued reaction
// inspect or click it, and returns whatever result the reaction left.
int scriptedModal(QDialog &d)
{
    // Starting as Rejected means a dialog with no reaction queued, or with a reaction that only
    // reads cells, reports a cancel. Only a click such as pay.btnOKClick() can turn it into an
    // accept.
    d.setResult(QDialog::Rejected);
    // Shown before the reaction runs, so isVisible() checks and button clicks behave as they would
    // for an open window.
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    // Read before hide(), so hiding cannot affect the returned result.
    const int r = d.result();
    d.hide();
    return r;
}

TBaseDbMrg *pool()
{
    // Every helper below queries through this pool, which is the connection
    // AccountFixture::openFresh set up for the current backend.
    return DataModule1->DBOperate;
}

QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    // Positional '?' parameters are bound from params in order, so the same SQL text works on each
    // backend.
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    // With no record, the result is an invalid QVariant, which callers convert with toInt() or
    // Store::readAmount.
    const QVariant v = q->recordCount() ? q->value(0, 0) : QVariant();
    q->close();
    return v;
}

int count(const QString &table)
{
    // The table name is pasted into the SQL as is; callers pass only fixed table names.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

double stockOf(const QString &model, const QString &location)
{
    // Sums every ic row of the model at that location, so several stock rows add up. The location
    // goes through Store::text before binding; deleteBlankLocation relies on this to find the row
    // saved with a blank location. The tests expect 0.0 when nothing matches.
    return Store::readAmount(scalar(QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ? AND StoreLocation = ?"),
                                    {model, Store::text(location)}));
}

double shortage(const QString &model)
{
    // Open shortage of a model summed over every IClack row, whatever the location;
    // changeAfterSale expects 0.0 once every shortage is settled.
    return Store::readAmount(scalar(QStringLiteral("SELECT SUM(PQuantity) FROM IClack WHERE PModel = ?"), {model}));
}

// Fills a grid row of the entry window as typed.
void typeRow(TOrder_addStockForm &f, int row, const QString &model, const QString &quantity, const QString &cost,
             const QString &location = QStringLiteral("A"))
{
    using C = PurchaseCalc::Entry::Col;
    // The entry grid can start with fewer rows than the caller needs, so it is grown to row + 1
    // before the cells are written.
    TExcelGrid *g = f.ExcelGrid1;
    if (g->RowCount() <= row)
        g->SetRowCount(row + 1);
    // UserSetCell takes the same path as typing. Amounts therefore recompute at once
    // (newOrderAmountsAndChecks reads them straight after), and read-only columns refuse the value
    // (costFixedWithout1003 checks the false return).
    g->UserSetCell(C::ColModel, row, model);
    g->UserSetCell(C::ColProductor, row, QStringLiteral("TI"));
    g->UserSetCell(C::ColPackage, row, QStringLiteral("SOP8"));
    g->UserSetCell(C::ColProductDate, row, QStringLiteral("2024"));
    g->UserSetCell(C::ColQuantity, row, quantity);
    g->UserSetCell(C::ColCost, row, cost);
    // The list price is always 3.5. The 1002 tests look for this value in exports and stored
    // lines.
    g->UserSetCell(C::ColPrice, row, QStringLiteral("3.5"));
    g->UserSetCell(C::ColLocation, row, location);
}

// A new purchase saved through the entry window; its GUID.
QString purchaseThroughWindow(TOrder_addStockForm &f, const QList<QPair<QString, QString>> &lines,
                              const QString &location = QStringLiteral("A"))
{
    // PrepareNew puts the window into new-order mode and fills edtordernum with a fresh number,
    // which is read back after saving.
    f.PrepareNew();
    f.EdtCode->setText(QStringLiteral("S01"));
    f.edtName->setText(QStringLiteral("深圳供应商"));
    for (int i = 0; i < lines.size(); ++i)
        typeRow(f, i, lines.at(i).first, lines.at(i).second, QStringLiteral("1.2345"), location);
    // The recorder captures every message box raised during the save. Success is recognised only
    // by the "保存完毕" text.
    MsgRecorder rec;
    f.BtnSubmitClick();
    // An empty GUID signals failure; every caller checks isEmpty() before using it.
    if (!rec.texts().contains(QStringLiteral("保存完毕")))
        return {};
    // The order is looked up by the number the window shows after saving, then its InStockGUID is
    // returned for PrepareChange and GetOrder.
    return BllInStockOrder().GetOrderByCode(f.edtordernum->text()).InStockGUID;
}

void sell(const QString &model, double quantity)
{
    // Records a one-line sale of the model at location A through the sales business layer, not a
    // window. With chkStock-style stock effects it lowers stock or opens shortage, as
    // changeAfterSale shows.
    TModelSellOrderEx o;
    o.CompanyCode = QStringLiteral("C01");
    o.CompanyName = QStringLiteral("华强电子");
    TModelSellOrderDetail d;
    d.PModel = model;
    d.PProductor = QStringLiteral("TI");
    d.PPackage = QStringLiteral("SOP8");
    d.PProductDate = QStringLiteral("2024");
    d.StoreLocation = QStringLiteral("A");
    d.CompanyCode = QStringLiteral("S01");
    d.PQuantity = quantity;
    d.PPrice = 5;
    o.Stocks << d;
    // QVERIFY in a helper only leaves the helper; the calling test keeps running and fails on its
    // next comparison.
    QVERIFY(BllSellOrder().SaveNewSellOrder(o).ok);
}

QString pasteText(const QList<QStringList> &rows)
{
    // Fields are joined with tabs and rows with CRLF, the layout a spreadsheet puts on the
    // clipboard.
    QStringList lines;
    for (const QStringList &r : rows)
        lines << r.join(QLatin1Char('\t'));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

class TestPurchaseWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    // Id of the account created in open(); it stays 0 when the account could not be added, which
    // makes open() report false.
    int adminId = 0;

    // Per-row setup for every backend-driven test: a fresh home directory and database, a
    // logged-in account with level 1, and the scripted modal runner in place.
    bool open()
    {
        // Needs the "backend" column that each *_data function adds, either through
        // TestDb::addBackendColumn or explicitly.
        QFETCH(QString, backend);
        m_home = std::make_unique<TempHome>();
        // A backend that cannot be opened makes the test return at once, so unreachable backends
        // end without a failure.
        if (!AccountFixture::openFresh(backend))
            return false;
        adminId = AccountFixture::addAccount(QStringLiteral("老板"), QStringLiteral("pw"), 1);
        TestUser::login(adminId, QStringLiteral("老板"), 1);
        g_handlers.clear();
        // From here on, every modal dialog a window opens goes through scriptedModal instead of
        // blocking the test.
        Windows::setModalRunner(scriptedModal);
        return adminId > 0;
    }

private slots:
    void cleanupTestCase()
    {
        // The runner and file choosers are reset and the database closed, so nothing outlives the
        // test object.
        Windows::setModalRunner({});
        Windows::setFileChoosers({}, {});
        TestDb::close();
    }

    // A purchase of 100 changed after 30 were sold: stock moves by the
    // difference only. Sold before the purchase, the shortage the sale
    // opened was settled by the purchase and stays settled at 80; at 20 the
    // 10 missing are open once.
    void changeAfterSale_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("soldFirst");
        QTest::addColumn<QString>("changedTo");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("missing");
        // Worked numbers: 100 bought and 30 sold leaves 70. At 80, stock moves by 80 - 100 = -20
        // to 50. At 20, it moves by -80 to -10, which leaves 10 open as shortage.
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("-sold-after-80"))) << b << false << "80" << 50.0 << 0.0;
            QTest::newRow(qPrintable(b + QStringLiteral("-sold-first-80"))) << b << true << "80" << 50.0 << 0.0;
            QTest::newRow(qPrintable(b + QStringLiteral("-sold-first-20"))) << b << true << "20" << -10.0 << 10.0;
        }
    }
    void changeAfterSale()
    {
        if (!open())
            return;
        QFETCH(bool, soldFirst);
        QFETCH(QString, changedTo);
        QFETCH(double, stock);
        QFETCH(double, missing);
        const QString part = QStringLiteral("LM358");
        // Selling before any purchase leaves the part short by the full 30, as the next line
        // checks.
        if (soldFirst) {
            sell(part, 30);
            QCOMPARE(shortage(part), 30.0);
        }
        TOrder_addStockForm f;
        const QString guid = purchaseThroughWindow(f, {{part, QStringLiteral("100")}});
        QVERIFY(!guid.isEmpty());
        if (!soldFirst)
            sell(part, 30);
        // Both orders of events meet here with 70 in stock and no open shortage, so the change
        // below starts from the same state in every row.
        QCOMPARE(stockOf(part, QStringLiteral("A")), 70.0);
        QCOMPARE(shortage(part), 0.0);

        // PrepareChange loads the saved order into the grid; the quantity cell still reads the
        // original 100.
        QVERIFY(f.PrepareChange(guid));
        QCOMPARE(f.ExcelGrid1->Cells(PurchaseCalc::Entry::ColQuantity, 0), QStringLiteral("100"));
        f.ExcelGrid1->UserSetCell(PurchaseCalc::Entry::ColQuantity, 0, changedTo);
        // The amount recomputes from the stored cost when the quantity is changed, for example
        // 1.2345 x 80 = 98.76, formatted by PurchaseCalc::numberText.
        QCOMPARE(f.ExcelGrid1->Cells(PurchaseCalc::Entry::ColAmount, 0),
                 PurchaseCalc::numberText(1.2345 * changedTo.toDouble()));
        MsgRecorder rec;
        f.BtnSubmitClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("保存完毕")), qPrintable(rec.texts().join('|')));
        // The change applies only the difference to stock: 70 + (80 - 100) = 50, or 70 + (20 -
        // 100) = -10.
        QCOMPARE(stockOf(part, QStringLiteral("A")), stock);
        QCOMPARE(shortage(part), missing);
        // At 20, exactly one IClack row holds the 10 missing; at 80 none is left. The settled
        // shortage from the earlier sale does not come back.
        QCOMPARE(count(QStringLiteral("IClack")), missing > 0 ? 1 : 0);
        const TModelInstockEx o = BllInStockOrder().GetOrder(guid);
        QCOMPARE(o.Stocks.size(), 1);
        QCOMPARE(o.Stocks.at(0).PQuantity, changedTo.toDouble());
        QCOMPARE(o.Stocks.at(0).PayAmount, Store::amount(1.2345 * changedTo.toDouble()));
        // The change rewrites the existing order rather than adding a second one.
        QCOMPARE(count(QStringLiteral("InStockOrder")), 1);
    }

    // Deleting from the list a purchase whose location is blank takes its
    // quantity out of its own stock row; a row of the part at another
    // location made later keeps its quantity.
    void deleteBlankLocation_data() { TestDb::addBackendColumn(); }
    void deleteBlankLocation()
    {
        if (!open())
            return;
        TOrder_addStockForm entry;
        // QString() as location saves the purchase with a blank location; 100 then lands in the
        // blank-location stock row.
        const QString guid = purchaseThroughWindow(entry, {{QStringLiteral("NE555"), QStringLiteral("100")}}, QString());
        QVERIFY(!guid.isEmpty());
        QCOMPARE(stockOf(QStringLiteral("NE555"), QString()), 100.0);
        TModelsimpleIC other;
        other.PModel = QStringLiteral("NE555");
        other.PProductor = QStringLiteral("TI");
        other.PPackage = QStringLiteral("SOP8");
        other.PProductDate = QStringLiteral("2024");
        other.CompanyCode = QStringLiteral("S01");
        other.StoreLocation = QStringLiteral("B");
        other.PQuantity = 7;
        // A second ic row of the same part at location B, added after the purchase, must keep its
        // 7 when the purchase is deleted.
        QVERIFY(BllSimpleIC().AddSimple(false, other));

        TOrder_QrystockForm list;
        // The list is linked to an entry window, as the tests that open orders from the list
        // require.
        list.EntryForm = &entry;
        list.show();
        QCOMPARE(list.model->rowCount(), 1);
        // The current index selects the order that btndeleteClick deletes.
        list.DBGridEh1->setCurrentIndex(list.model->index(0, 0));
        MsgRecorder rec;
        // No answer is queued, so the recorder lets the confirmation go through; the messages and
        // counts after it show the delete ran.
        list.btndeleteClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("删除完成")), qPrintable(rec.texts().join('|')));
        // The first message is the confirmation naming the order number; the completion message
        // follows it.
        QVERIFY(rec.texts().first().startsWith(QStringLiteral("您确定要删除入库单RK")));
        // Only the purchase's own blank-location quantity is taken out: 100 - 100 = 0, while B
        // keeps 7.
        QCOMPARE(stockOf(QStringLiteral("NE555"), QString()), 0.0);
        QCOMPARE(stockOf(QStringLiteral("NE555"), QStringLiteral("B")), 7.0);
        QCOMPARE(count(QStringLiteral("InStockOrder")), 0);
        QCOMPARE(count(QStringLiteral("InStockOrderDetail")), 0);
        QCOMPARE(list.model->rowCount(), 0);
        // Exactly one log entry is written for the deleted order, matched by the prefix of its
        // text.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName LIKE ?"),
                        {QStringLiteral("删除入库单完成,单号%")})
                     .toInt(),
                 1);
    }

    // Three pasted rows with one number make one order of three lines, with
    // stock added when asked; a paste naming a number that exists stores
    // nothing at all and says which number.
    void pasteGroupsOrders_data() { TestDb::addBackendColumn(); }
    void pasteGroupsOrders()
    {
        if (!open())
            return;
        TOrderinstockpasteForm f;
        f.show();
        // Rows one to three share the order number (the third in lower case), so matching ignores
        // case. Blank supplier fields are taken from the group, and the second row's 10 is the
        // only one in the twelfth field of the RK-P1 rows. RK-P2 forms a second order.
        const QString rows = pasteText({{"2024-05-17", "RK-P1", "S01", "深圳供应商", "LM358", "TI", "SOP8", "2024", "10",
                                          "1.5", "2", "", "A", "", "", "采购甲"},
                                         {"", "RK-P1", "", "", "NE555", "TI", "DIP8", "2024", "20", "0.5", "1", "10", "A"},
                                         {"", "rk-p1", "S01", "", "TL431", "TI", "SOT23", "2024", "30", "0.1", "", "", "A"},
                                         {"", "RK-P2", "S02", "别家", "LM317", "ST", "TO220", "2023", "5", "1", "", "5", "B"}});
        f.PasteText(rows);
        // Ticked after pasting but before saving; the NE555 check below shows stock was added.
        f.chkStock->setChecked(true);
        MsgRecorder rec;
        f.btnSaveClick();
        // The count is of orders, not lines: four rows give two orders.
        QVERIFY2(rec.texts().contains(QStringLiteral("成功保存了2条记录")), qPrintable(rec.texts().join('|')));
        QCOMPARE(count(QStringLiteral("InStockOrder")), 2);
        const TModelInstockEx o = BllInStockOrder().GetOrderByCode(QStringLiteral("RK-P1"));
        QCOMPARE(o.Stocks.size(), 3);
        QCOMPARE(o.CompanyCode, QStringLiteral("S01"));
        QCOMPARE(o.InStockDate.date(), QDate(2024, 5, 17));
        QCOMPARE(o.BuyerUserName, QStringLiteral("采购甲"));
        // 10 paid against 10 x 1.5 + 20 x 0.5 + 30 x 0.1 = 28 due, hence PaidPart.
        QCOMPARE(o.PayAmount, 10.0);
        QCOMPARE(o.PayStatus, int(OrderCodes::PaidPart));
        QCOMPARE(o.Stocks.at(2).PModel, QStringLiteral("TL431"));
        QCOMPARE(o.Stocks.at(2).CompanyCode, QStringLiteral("S01"));
        QCOMPARE(stockOf(QStringLiteral("NE555"), QStringLiteral("A")), 20.0);
        // After a successful save, the grid is back to its default row count.
        QCOMPARE(f.ExcelGrid1->RowCount(), int(TOrderPasteBase::DefaultRows));

        // All or nothing: RK-P3 would be new, RK-P2 exists.
        f.show();
        // The second paste reuses RK-P2, which the first save created. RK-P3, although new, must
        // not be stored either.
        f.PasteText(pasteText({{"", "RK-P3", "S01", "深圳供应商", "BC547", "", "", "", "1"},
                               {"", "RK-P2", "S01", "深圳供应商", "BC557", "", "", "", "1"}}));
        rec.clear();
        f.btnSaveClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("单号RK-P2已经存在，没有保存任何单据")), qPrintable(rec.texts().join('|')));
        QCOMPARE(count(QStringLiteral("InStockOrder")), 2);
        QVERIFY(BllInStockOrder().GetOrderByCode(QStringLiteral("RK-P3")).InStockGUID.isEmpty());
        // A row that does not read is named before anything is saved.
        f.ExcelGrid1->UserSetCell(PurchaseCalc::Paste::InQuantity, 1, QStringLiteral("一个"));
        rec.clear();
        f.btnSaveClick();
        // value(0) checks that this is the first message, raised before any confirmation or save.
        QCOMPARE(rec.texts().value(0), QStringLiteral("第2行：数量不是数字，没有保存任何单据"));
        f.reject();
    }

    // The sales paste: one order of the rows with one number, its receivable
    // from the lines, received what was pasted, stock taken when asked.
    void pasteSalesOrders_data() { TestDb::addBackendColumn(); }
    void pasteSalesOrders()
    {
        if (!open())
            return;
        TOrderSellPasteForm f;
        f.show();
        // Worked numbers: due 2 x 5 + 3 x 2 + 1 x 4 = 20; received 10 + 4 = 14 from the rows that
        // give a value.
        f.PasteText(pasteText({{"2024-05-18", "CK-P1", "C01", "华强电子", "LM358", "TI", "SOP8", "2024", "2", "1", "5", "10", "销售乙"},
                               {"", "CK-P1", "", "", "NE555", "TI", "DIP8", "2024", "3", "1", "2", "", "销售乙"},
                               {"", "CK-P1", "", "", "TL431", "TI", "SOT23", "2024", "1", "1", "4", "4"}}));
        f.chkStock->setChecked(true);
        MsgRecorder rec;
        f.btnSaveClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("成功保存了1条记录")), qPrintable(rec.texts().join('|')));
        const TModelSellOrderEx o = BllSellOrder().GetOrderByCode(QStringLiteral("CK-P1"));
        QCOMPARE(o.Stocks.size(), 3);
        QCOMPARE(o.NeedPay, 20.0);
        QCOMPARE(o.PayAmount, 14.0);
        QCOMPARE(o.PayStatus, int(OrderCodes::PaidPart));
        QCOMPARE(o.DataFrom, int(OrderCodes::FromPaste));
        QCOMPARE(o.SalesDate.date(), QDate(2024, 5, 18));
        // No NE555 was ever stocked, so taking 3 leaves -3 and opens a shortage of 3.
        QCOMPARE(Store::readAmount(scalar(QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ?"),
                                          {QStringLiteral("NE555")})),
                 -3.0);
        QCOMPARE(shortage(QStringLiteral("NE555")), 3.0);
    }

    // Without "1001": no purchase price (nor amounts made from it) in the
    // list, its footer, the detail, the export, the payment or the entry
    // window; changing his order keeps the stored price.
    void noCostPriceWithout1001_data() { TestDb::addBackendColumn(); }
    void noCostPriceWithout1001()
    {
        if (!open())
            return;
        TOrder_addStockForm entry;
        const QString guid = purchaseThroughWindow(entry, {{QStringLiteral("LM358"), QStringLiteral("10")}});
        QVERIFY(!guid.isEmpty());
        // Logs in as level 0 with only right 1002, so the purchase price is withheld while the
        // list price stays visible.
        TestUser::login(9, QStringLiteral("采购员"), 0, {QStringLiteral("1002")});

        TOrder_QrystockForm list;
        list.EntryForm = &entry;
        list.show();
        QCOMPARE(list.model->rowCount(), 1);
        // The field is absent from the list model itself, not just hidden in the grid.
        QVERIFY(!list.model->hasField(QStringLiteral("Pcostprice")));
        QVERIFY(!list.model->hasField(QStringLiteral("payamount")));
        // For each price-derived column, the grid column is hidden and its footer total is blank.
        for (const char *f : {"Pcostprice", "payamount", "paytaxamount"}) {
            QVERIFY(list.DBGridEh1->isColumnHidden(list.ColumnOf(QLatin1String(f))));
            QVERIFY(list.FooterText(list.ColumnOf(QLatin1String(f))).isEmpty());
        }
        QVERIFY(!list.DBGridEh1->isColumnHidden(list.ColumnOf(QStringLiteral("pprice"))));
        list.DBGridEh1->setCurrentIndex(list.model->index(0, 0));
        QVERIFY(!list.DetailPanel->isHidden());
        QStringList detailTitles;
        // Detail headers are collected so that price titles can be checked by name.
        for (int c = 0; c < list.detailModel->columnCount(); ++c)
            detailTitles << list.detailModel->headerData(c, Qt::Horizontal).toString();
        QVERIFY(!detailTitles.contains(QStringLiteral("进价")));
        QVERIFY(!detailTitles.contains(QStringLiteral("金额")));
        QVERIFY(detailTitles.contains(QStringLiteral("定价")));
        // The detail label must not carry the stored cost either.
        QVERIFY(!list.lblDetail->text().contains(QStringLiteral("1.2345")));

        // The export: proper CSV of the visible columns, without the price.
        const QString file = m_home->file(QStringLiteral("out.csv"));
        // The save-file chooser is replaced so the export writes to a known path without a dialog.
        Windows::setFileChoosers([file](QWidget *, const QString &) { return file; }, {});
        {
            MsgRecorder rec;
            list.btnoutputClick();
            QVERIFY(rec.texts().contains(QStringLiteral("导出完毕")));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The export begins with the UTF-8 byte-order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString csv = QString::fromUtf8(bytes);
        QVERIFY(csv.contains(QStringLiteral("入库单号")));
        QVERIFY(!csv.contains(QStringLiteral("进价")));
        // 12.35 is 1.2345 x 10 rounded, the line's amount; neither the price nor the amount may
        // leak.
        QVERIFY(!csv.contains(QStringLiteral("1.2345")) && !csv.contains(QStringLiteral("12.35")));
        QVERIFY(csv.contains(QStringLiteral("深圳供应商")));

        // The payment gets no price and no amount.
        TPaymmFrm pay;
        // Registered so that the list's payment button finds this window instead of creating one.
        Windows::add(&pay);
        // An empty reaction lets the payment dialog open and be cancelled; its grid is inspected
        // afterwards.
        g_handlers << [](QDialog &) {};
        list.btnPaymoneyClick();
        QCOMPARE(pay.ExcelGrid1->Cells(TPaymmFrm::ColModel, 0), QStringLiteral("LM358"));
        QCOMPARE(pay.ExcelGrid1->Cells(TPaymmFrm::ColQuantity, 0), QStringLiteral("10"));
        QVERIFY(pay.ExcelGrid1->Cells(TPaymmFrm::ColPrice, 0).isEmpty());
        // The amount is 0 rather than empty, so no amount is computed from the hidden price.
        QCOMPARE(pay.ExcelGrid1->Cells(TPaymmFrm::ColAmount, 0), QStringLiteral("0"));
        QCOMPARE(pay.ExcelGrid1->Cells(TPaymmFrm::ColProvider, 0), QStringLiteral("深圳供应商"));

        // The entry window: the column and the amounts are not shown; the
        // stored price stays and the amounts follow the new quantity.
        QVERIFY(entry.PrepareChange(guid));
        using C = PurchaseCalc::Entry::Col;
        QVERIFY(!entry.ExcelGrid1->Columns()->Items(C::ColCost)->Visible());
        QVERIFY(!entry.ExcelGrid1->Columns()->Items(C::ColAmount)->Visible());
        QVERIFY(entry.ExcelGrid1->Cells(C::ColCost, 0).isEmpty());
        QVERIFY(!entry.lblCountMoney->isVisibleTo(&entry));
        // Changing the quantity in a window that cannot see the cost still saves through the
        // stored price.
        entry.ExcelGrid1->UserSetCell(C::ColQuantity, 0, QStringLiteral("20"));
        MsgRecorder rec;
        entry.BtnSubmitClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("保存完毕")), qPrintable(rec.texts().join('|')));
        const TModelInstockEx o = BllInStockOrder().GetOrder(guid);
        QCOMPARE(o.Stocks.at(0).PCostPrice, 1.2345);
        QCOMPARE(o.Stocks.at(0).PPrice, 3.5);
        // 1.2345 x 20 = 24.69, computed from the stored cost and the new quantity.
        QCOMPARE(o.Stocks.at(0).PayAmount, 24.69);
    }

    // "付款" on two lines of one order proposes one payment for the whole
    // unpaid order; saving it pays the order (全付) in the same unit.
    void payWholeOrder_data() { TestDb::addBackendColumn(); }
    void payWholeOrder()
    {
        if (!open())
            return;
        TOrder_addStockForm entry;
        const QString guid = purchaseThroughWindow(
            entry, {{QStringLiteral("LM358"), QStringLiteral("10")}, {QStringLiteral("NE555"), QStringLiteral("4")}});
        QVERIFY(!guid.isEmpty());
        // Saved as 未付 (the window's first choice is 全付).
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("UPDATE InStockOrder SET PayStatus = ? WHERE InStockGUID = ?"),
                                   {OrderCodes::PaidNone, guid}),
                 1);
        // The order now reads as unpaid with nothing paid, the state the payment proposal starts
        // from.
        const TModelInstockEx before = BllInStockOrder().GetOrder(guid);
        // The order's total due, computed from the order's own data; the proposal must show the
        // same number.
        const double payable = OrderTotals::payable(before);
        QVERIFY(payable > 0);
        QCOMPARE(before.PayAmount, 0.0);

        TOrder_QrystockForm list;
        list.EntryForm = &entry;
        list.show();
        QCOMPARE(list.model->rowCount(), 2);
        // Both lines of the one order are selected, so the payment covers the order rather than a
        // single line.
        list.DBGridEh1->selectAll();
        TPaymmFrm pay;
        Windows::add(&pay);
        QStringList shown;
        // Runs while the payment dialog is shown. It records the first row's model, amount and
        // provider and the second row's model, then confirms.
        g_handlers << [&](QDialog &) {
            for (int c : {TPaymmFrm::ColModel, TPaymmFrm::ColAmount, TPaymmFrm::ColProvider})
                shown << pay.ExcelGrid1->Cells(c, 0);
            // An empty second-row model shows the two lines were folded into one payment row.
            shown << pay.ExcelGrid1->Cells(TPaymmFrm::ColModel, 1);
            MsgRecorder rec;
            // The recorder swallows any message the confirmation raises inside the dialog.
            pay.btnOKClick();
        };
        list.btnPaymoneyClick();
        QCOMPARE(shown, (QStringList{QStringLiteral("LM358等2项"), FinanceEntry::NumberText(payable),
                                     QStringLiteral("深圳供应商"), QString()}));
        const TModelInstockEx after = BllInStockOrder().GetOrder(guid);
        QCOMPARE(after.PayAmount, payable);
        QCOMPARE(after.PayStatus, int(OrderCodes::PaidFull));
        // The stored payment carries the order's number, so it is booked against the whole order.
        QCOMPARE(scalar(QStringLiteral("SELECT OrderCode FROM paymm")).toString(), before.OrderCode);
    }

    // Without "1002" the list price is hidden the same way: not in the list,
    // the detail, the export or the entry window, and a change keeps it.
    void noListPriceWithout1002_data() { TestDb::addBackendColumn(); }
    void noListPriceWithout1002()
    {
        if (!open())
            return;
        TOrder_addStockForm entry;
        const QString guid = purchaseThroughWindow(entry, {{QStringLiteral("LM358"), QStringLiteral("10")}});
        QVERIFY(!guid.isEmpty());
        // Rights 1001 and 1003 but no 1002: the purchase price is visible while the list price is
        // withheld.
        TestUser::login(9, QStringLiteral("采购员"), 0, {QStringLiteral("1001"), QStringLiteral("1003")});

        TOrder_QrystockForm list;
        list.EntryForm = &entry;
        list.show();
        QCOMPARE(list.model->rowCount(), 1);
        QVERIFY(!list.model->hasField(QStringLiteral("pprice")));
        QVERIFY(list.DBGridEh1->isColumnHidden(list.ColumnOf(QStringLiteral("pprice"))));
        QVERIFY(!list.DBGridEh1->isColumnHidden(list.ColumnOf(QStringLiteral("Pcostprice"))));
        list.DBGridEh1->setCurrentIndex(list.model->index(0, 0));
        QStringList detailTitles;
        for (int c = 0; c < list.detailModel->columnCount(); ++c)
            detailTitles << list.detailModel->headerData(c, Qt::Horizontal).toString();
        QVERIFY(!detailTitles.contains(QStringLiteral("定价")));
        QVERIFY(detailTitles.contains(QStringLiteral("进价")));

        const QString file = m_home->file(QStringLiteral("out.csv"));
        Windows::setFileChoosers([file](QWidget *, const QString &) { return file; }, {});
        {
            MsgRecorder rec;
            list.btnoutputClick();
            QVERIFY(rec.texts().contains(QStringLiteral("导出完毕")));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(f.readAll());
        QVERIFY(!csv.contains(QStringLiteral("定价")));
        // 3.5 is the list price every helper-typed row gets; 1.2345, the cost, must still be
        // exported.
        QVERIFY(!csv.contains(QStringLiteral("3.5")));
        QVERIFY(csv.contains(QStringLiteral("1.2345")));

        QVERIFY(entry.PrepareChange(guid));
        using C = PurchaseCalc::Entry::Col;
        QVERIFY(!entry.ExcelGrid1->Columns()->Items(C::ColPrice)->Visible());
        // The hidden list price cell is left blank in the grid, yet the save below keeps the
        // stored 3.5.
        QVERIFY(entry.ExcelGrid1->Cells(C::ColPrice, 0).isEmpty());
        entry.ExcelGrid1->UserSetCell(C::ColQuantity, 0, QStringLiteral("20"));
        MsgRecorder rec;
        entry.BtnSubmitClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("保存完毕")), qPrintable(rec.texts().join('|')));
        const TModelInstockEx o = BllInStockOrder().GetOrder(guid);
        QCOMPARE(o.Stocks.at(0).PPrice, 3.5);
        QCOMPARE(o.Stocks.at(0).PCostPrice, 1.2345);
        QCOMPARE(o.Stocks.at(0).PayAmount, 24.69);
    }

    // Seeing but not changing (1001 without 1003): the stored price stays
    // whatever the cell is made to say.
    void costFixedWithout1003_data() { TestDb::addBackendColumn(); }
    void costFixedWithout1003()
    {
        if (!open())
            return;
        TOrder_addStockForm entry;
        const QString guid = purchaseThroughWindow(entry, {{QStringLiteral("LM358"), QStringLiteral("10")}});
        // Rights 1001 and 1002 without 1003: the cost is visible but must not change.
        TestUser::login(9, QStringLiteral("采购员"), 0, {QStringLiteral("1001"), QStringLiteral("1002")});
        QVERIFY(entry.PrepareChange(guid));
        using C = PurchaseCalc::Entry::Col;
        QVERIFY(entry.ExcelGrid1->Columns()->Items(C::ColCost)->Visible());
        // The column is shown read-only because 1003 is missing.
        QVERIFY(entry.ExcelGrid1->Columns()->Items(C::ColCost)->ReadOnly());
        QCOMPARE(entry.ExcelGrid1->Cells(C::ColCost, 0), QStringLiteral("1.2345"));
        // UserSetCell reports false because the read-only column refuses the typed value.
        QVERIFY(!entry.ExcelGrid1->UserSetCell(C::ColCost, 0, QStringLiteral("9")));
        // SetCells writes past the read-only guard, so the save must ignore the cell and keep the
        // stored price.
        entry.ExcelGrid1->SetCells(C::ColCost, 0, QStringLiteral("9"));
        entry.ExcelGrid1->UserSetCell(C::ColPrice, 0, QStringLiteral("8"));   // 1004 missing: refused too
        MsgRecorder rec;
        entry.BtnSubmitClick();
        const TModelInstockEx o = BllInStockOrder().GetOrder(guid);
        // Stored values are unchanged after the save although the cell now reads 9.
        QCOMPARE(o.Stocks.at(0).PCostPrice, 1.2345);
        QCOMPARE(o.Stocks.at(0).PPrice, 3.5);
    }

    // New orders: the amounts (2.5 x 4 at 17 %: 10 and 11.7), the number
    // given on saving, stock added; a row whose numbers do not read stops the
    // save and is named; the header's required boxes.
    void newOrderAmountsAndChecks_data() { TestDb::addBackendColumn(); }
    void newOrderAmountsAndChecks()
    {
        if (!open())
            return;
        using C = PurchaseCalc::Entry::Col;
        TOrder_addStockForm f;
        f.PrepareNew();
        // A new order number starts with "RK" followed by today's date.
        QVERIFY(f.edtordernum->text().startsWith(QStringLiteral("RK") + QDate::currentDate().toString("yyyyMMdd")));
        // The rate is set before rows are typed, so each row's tax amount already uses 17 %.
        f.EdtRate->setText(QStringLiteral("17"));
        typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("4"), QStringLiteral("2.5"));
        // 2.5 x 4 = 10, and with tax 10 x 1.17 = 11.7; the total label sums the taxed amounts.
        QCOMPARE(f.ExcelGrid1->Cells(C::ColAmount, 0), QStringLiteral("10"));
        QCOMPARE(f.ExcelGrid1->Cells(C::ColTaxAmount, 0), QStringLiteral("11.7"));
        QCOMPARE(f.lblCountMoney->text(), QStringLiteral("金额：11.7"));
        typeRow(f, 1, QStringLiteral("NE555"), QStringLiteral("3"), QStringLiteral("1.2.3"));
        // "?" marks an amount that cannot be computed because the cost does not read as a number.
        QCOMPARE(f.ExcelGrid1->Cells(C::ColAmount, 1), QStringLiteral("?"));

        MsgRecorder rec;
        f.BtnSubmitClick();
        // The checks run in order: supplier code, supplier name, then the rows. Each submit
        // reports only the first problem found.
        QCOMPARE(rec.texts().value(0), QStringLiteral("供应商编码必须输入"));
        f.EdtCode->setText(QStringLiteral("S01"));
        rec.clear();
        f.BtnSubmitClick();
        QCOMPARE(rec.texts().value(0), QStringLiteral("供应商名称必须输入"));
        f.edtName->setText(QStringLiteral("深圳供应商"));
        rec.clear();
        f.BtnSubmitClick();
        // The unreadable cost stops the save before anything is stored; the row is reported
        // counting from one.
        QCOMPARE(rec.texts().value(0), QStringLiteral("第2行的进价不是数字，无法计算金额"));
        QCOMPARE(count(QStringLiteral("InStockOrder")), 0);
        f.ExcelGrid1->UserSetCell(C::ColCost, 1, QStringLiteral("1.5"));
        rec.clear();
        // Answering no to the confirmation leaves nothing stored.
        rec.answers << false;   // "确定要保存吗？" answered no
        f.BtnSubmitClick();
        QCOMPARE(count(QStringLiteral("InStockOrder")), 0);
        rec.clear();
        // With no answer queued, the confirmation goes through and the order is saved.
        f.BtnSubmitClick();
        QVERIFY2(rec.texts().contains(QStringLiteral("保存完毕")), qPrintable(rec.texts().join('|')));
        const TModelInstockEx o = BllInStockOrder().GetOrderByCode(f.edtordernum->text());
        QCOMPARE(o.Stocks.size(), 2);
        QCOMPARE(o.Stocks.at(0).PayAmount, 10.0);
        QCOMPARE(o.Stocks.at(0).PayTaxAmount, 11.7);
        QCOMPARE(o.TaxRate, 17.0);
        // 3 x 1.5 = 4.5, and 4.5 x 1.17 = 5.265, stored as 5.27.
        QCOMPARE(o.Stocks.at(1).PayTaxAmount, 5.27);
        QCOMPARE(stockOf(QStringLiteral("LM358"), QStringLiteral("A")), 4.0);
        // The order records the account logged in by open().
        QCOMPARE(o.AddUserName, QStringLiteral("老板"));
    }

    // Closing the entry window with something typed asks; "取消" keeps it.
    void closingAsks_data() { TestDb::addBackendColumn(); }
    void closingAsks()
    {
        if (!open())
            return;
        TOrder_addStockForm f;
        f.PrepareNew();
        f.show();
        typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("4"), QStringLiteral("2.5"));
        MsgRecorder rec;
        // Cancel keeps the window open with its contents.
        rec.choices << MsgBox::Cancel;
        f.reject();
        QVERIFY(f.isVisible());
        QCOMPARE(rec.texts().value(0), QStringLiteral("是否保存修改？"));
        // No closes the window without saving, as the zero order count confirms.
        rec.choices << MsgBox::No;
        f.reject();
        QVERIFY(!f.isVisible());
        QCOMPARE(count(QStringLiteral("InStockOrder")), 0);
    }

    // The wiring: "采购管理" docks the list, "新增入库单" opens the entry, the
    // stock query's "补货入库" fills it with the selected rows and their
    // supplier, and "批量增入库单" opens the paste window.
    void wiring()
    {
        // Runs only on SQLite, with no data rows; the setup mirrors open() but logs in with id 1.
        m_home = std::make_unique<TempHome>();
        if (!AccountFixture::openFresh(QStringLiteral("sqlite")))
            return;
        TestUser::login(1, QStringLiteral("老板"), 1);
        g_handlers.clear();
        Windows::setModalRunner(scriptedModal);
        auto mainForm = std::make_unique<TMainForm>();
        TMainForm &main = *mainForm;
        // The clock timer is stopped so it does not fire during the test.
        main.nowtimer->stop();
        // Registers the windows, which the lookups below find through Windows::find.
        InstallWindows();
        QVERIFY(main.HasOpener(QStringLiteral("btnstockOrdermanager")));
        QVERIFY(main.HasOpener(QStringLiteral("btnaddstockorder")));
        auto *list = Windows::find<TOrder_QrystockForm>();
        auto *entry = Windows::find<TOrder_addStockForm>();
        QVERIFY(list && entry && Windows::find<TOrderSellPasteForm>());
        main.NavClick(QStringLiteral("btnstockOrdermanager"));
        // The navigation button docks the purchase list's tab as the main form's current page.
        QCOMPARE(main.Formpage->currentWidget(), list->Ftab);

        TModelsimpleIC ic;
        ic.PModel = QStringLiteral("LM358");
        ic.PProductor = QStringLiteral("TI");
        ic.CompanyCode = QStringLiteral("S09");
        ic.StoreLocation = QStringLiteral("C");
        ic.PQuantity = 12;
        ic.PCostPrice = 1.25;
        // A stock row at location C from supplier S09 with cost 1.25. The entry window filled from
        // the stock query must carry both values.
        QVERIFY(BllSimpleIC().AddSimple(false, ic));
        auto *stock = Windows::find<TStockQryForm>();
        // The action button must be available before RunAction is triggered.
        QVERIFY(stock && !Tbaseform::IsPending(stock->btnInStock));
        stock->KeyMemo->setPlainText(QStringLiteral("LM358"));
        stock->QryBtnClick();
        QCOMPARE(stock->model->rowCount(), 1);
        stock->DBGrid1->selectRow(0);
        using C = PurchaseCalc::Entry::Col;
        QString model, code, cost;
        // The entry window opens as a modal dialog; this reaction reads its first row and supplier
        // code while it is shown.
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_addStockForm &>(d);
            model = f.ExcelGrid1->Cells(C::ColModel, 0);
            cost = f.ExcelGrid1->Cells(C::ColCost, 0);
            code = f.EdtCode->text();
        };
        MsgRecorder rec;
        QVERIFY(stock->RunAction(stock->btnInStock));
        QCOMPARE(model, QStringLiteral("LM358"));
        QCOMPARE(cost, QStringLiteral("1.25"));
        QCOMPARE(code, QStringLiteral("S09"));

        bool pasteShown = false;
        // The import button opens the purchase paste window, recognised by its object name.
        g_handlers << [&](QDialog &d) { pasteShown = d.objectName() == QLatin1String("OrderinstockpasteForm"); };
        list->btnimport->click();
        QVERIFY(pasteShown);
        // The main form is destroyed here, while the database and runners are still in place.
        mainForm.reset();
    }
};

int main(int argc, char *argv[])
{
    // A QApplication, not a core one, because the tests create widgets.
    QApplication app(argc, argv);
    TestPurchaseWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_purchasewindows.moc"
