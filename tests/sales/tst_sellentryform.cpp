// The sales order window "销售单" on every backend the tests can reach: the
// amounts, the receivable and the receipt status as the user types; a new
// order saved with its stock movements (the replacement part taken from
// stock, rows without quantity skipped after the question); "3001" saving
// without stock; a change that returns the difference to stock and keeps a
// changed order date; the status box of a shipped order; view mode; the
// customer look-up by code and through the chooser; the historical price;
// cost prices a user may not see; unreadable rows; a failed save that keeps
// everything typed; the print memo file; two workstations saving at the same
// moment (a second process of this executable); and the wiring of the main
// window, the stock query and the reminder window.
#include "accountfixture.h"
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/veledit.h"
#include "controls/vellabeledit.h"
#include "customers/bllcustomer.h"
#include "customers/chosecustomerform.h"
#include "customers/customerwindows.h"
#include "orders/bllsellorder.h"
#include "orders/ordernumber.h"
#include "orders/ordertotals.h"
#include "returns/bllsalereturn.h"
#include "sales/bllsellqry.h"
#include "sales/bllsellhistory.h"
#include "sales/order_addsellform.h"
#include "sales/printmemo.h"
#include "sales/saleswindows.h"
#include "sales/sellentrycalc.h"
#include "sales/stocksuggest.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"
#include "stock/bllsimpleic.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace AccountFixture;
using namespace SellEntry;

namespace {

using Handler = std::function<void(QDialog &)>;
QList<Handler> g_handlers;

// Runs the next scripted handler on a shown dialog instead of a modal loop.
int scriptedModal(QDialog &d)
{
    d.setResult(QDialog::Rejected);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    const int r = d.result();
    if (d.isVisible()) {
        MsgRecorder discard;
        discard.choices = {MsgBox::No};
        d.reject();
    }
    d.hide();
    return r;
}

TOrder_AddSellForm *form()
{
    return SellOrderForm();
}

double number(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const double v = q->recordCount() > 0 ? Store::readAmount(q->value(0)) : -1;
    q->close();
    return v;
}

QString text(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const QString v = q->recordCount() > 0 ? Store::readText(q->value(0)) : QStringLiteral("<none>");
    q->close();
    return v;
}

double stockOf(const QString &model, const QString &location = QStringLiteral("A1"))
{
    return number(QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ? AND StoreLocation = ?"),
                  {model, location});
}

void addStock(const QString &model, double quantity, double cost = 0.5, double price = 1.2,
              const QString &location = QStringLiteral("A1"))
{
    TModelsimpleIC ic;
    ic.PModel = model;
    ic.PProductor = QStringLiteral("TI");
    ic.PPackage = QStringLiteral("SOP8");
    ic.PProductDate = QStringLiteral("2024");
    ic.StoreLocation = location;
    ic.CompanyCode = QStringLiteral("S01");
    ic.Punit = QStringLiteral("PCS");
    ic.PQuantity = quantity;
    ic.PCostPrice = cost;
    ic.PPrice = price;
    ic.PMemo = QStringLiteral("现货");
    QVERIFY(BllSimpleIC().AddSimple(false, ic));
}

void addCustomer(const QString &code, const QString &name)
{
    TModelcustomer c;
    c.CompanyCode = code;
    c.CompanyName = name;
    c.CustomerType = CustomerKind::Customer;
    c.LinkMan = QStringLiteral("张三");
    c.Phone = QStringLiteral("0755-1");
    c.Fax = QStringLiteral("0755-2");
    c.Address = QStringLiteral("深圳华强北");
    QVERIFY(BllCustomer().AddCustomer(c));
}

// A grid row typed by the user: cells of the identity columns, price and quantity.
void typeRow(TOrder_AddSellForm &f, int r, const QString &model, const QString &price, const QString &quantity,
             const QString &replace = QString())
{
    while (f.ExcelGrid1->RowCount() <= r)
        f.ExcelGrid1->AddRow();
    f.ExcelGrid1->UserSetCell(ColModel, r, model);
    f.ExcelGrid1->UserSetCell(ColProductor, r, QStringLiteral("TI"));
    f.ExcelGrid1->UserSetCell(ColPackage, r, QStringLiteral("SOP8"));
    f.ExcelGrid1->UserSetCell(ColProductDate, r, QStringLiteral("2024"));
    f.ExcelGrid1->UserSetCell(ColPrice, r, price);
    f.ExcelGrid1->UserSetCell(ColQuantity, r, quantity);
    f.ExcelGrid1->UserSetCell(ColLocate, r, QStringLiteral("A1"));
    f.ExcelGrid1->UserSetCell(ColCode, r, QStringLiteral("S01"));
    if (!replace.isEmpty())
        f.ExcelGrid1->UserSetCell(ColReplace, r, replace);
}

void retype(QLineEdit *e, const QString &value)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    if (!value.isEmpty())
        QTest::keyClicks(e, value);
}

// Saves a sales order directly (for look-ups and changes), at a creation time.
QString storeOrder(const QString &customer, const QList<QPair<QString, double>> &lines, double price,
                   const QDateTime &created = {}, bool moveStock = true, int salesStatus = OrderCodes::Shipped)
{
    TModelSellOrderEx o;
    o.CompanyCode = customer;
    o.CompanyName = QStringLiteral("华芯电子");
    o.OrderDate = QDateTime::currentDateTime();
    o.SalesStatus = salesStatus;
    o.CreateTime = created;
    for (const auto &l : lines) {
        TModelSellOrderDetail d;
        d.PModel = l.first;
        d.PProductor = QStringLiteral("TI");
        d.PPackage = QStringLiteral("SOP8");
        d.PProductDate = QStringLiteral("2024");
        d.StoreLocation = QStringLiteral("A1");
        d.CompanyCode = QStringLiteral("S01");
        d.PQuantity = l.second;
        d.PPrice = price;
        d.PCostPrice = 0.66;
        o.Stocks << d;
    }
    // Stored as the window stores it: amounts and receivable from the prices.
    OrderTotals::recalculate(o);
    TOrderSaveOptions opt;
    opt.moveStock = moveStock;
    const TOrderResult r = BllSellOrder().SaveNewSellOrder(o, opt);
    return r ? o.SalesOrderGUID : QString();
}

QString allLogText()
{
    QString all;
    TPoolQuery *q = pool()->OpenDataset(QStringLiteral("SELECT OperateName, OldData, NewData FROM OperationLog"));
    for (int r = 0; r < q->recordCount(); ++r)
        for (int c = 0; c < 3; ++c)
            all += Store::readText(q->value(r, c)) + QLatin1Char('\n');
    q->close();
    return all;
}

QString lastLog(const QString &operation)
{
    TPoolQuery *q = pool()->OpenDataset(
        QStringLiteral("SELECT NewData FROM OperationLog WHERE OperateName = ? ORDER BY LogID DESC"), {operation});
    const QString s = q->recordCount() ? Store::readText(q->value(0)) : QStringLiteral("<none>");
    q->close();
    return s;
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList kClerkRights{DataRight::SeeCostPrice, DataRight::SeeListPrice, DataRight::SeeSalePrice,
                                DataRight::EditSalePrice};

const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// ---- a second workstation

const char *const kSellWorkerFlag = "--sell-worker";
constexpr int kRaceRounds = 3;

// The order a workstation enters in each round: its own quantity of LM358,
// and of BU406 taken from stock as its replacement BU406_1.
void fillRaceOrder(TOrder_AddSellForm &f, const QString &customer, const QString &quantity)
{
    f.EdtCode->setText(customer);
    f.edtName->setText(QStringLiteral("客户") + customer);
    typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), quantity);
    typeRow(f, 1, QStringLiteral("BU406"), QStringLiteral("2"), quantity, QStringLiteral("BU406_1"));
}

// Worker: a clerk at a second workstation. Each round it waits for a line on
// its input, opens a new order, fills it, says "READY <shown number>", waits
// for another line and then clicks "保存并打印"; the stored order is reported as "SAVED code guid",
// message boxes as "BOX:caption:text".
int sellWorker()
{
    QTextStream out(stdout);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(out, dm, home))
        return 3;
    TestUser::login(3, QStringLiteral("业务员乙"), 0, kClerkRights);
    SellOrderSign = QStringLiteral("CK");
    TOrder_AddSellForm *f = SellOrderForm();
    QObject::connect(f, &TOrder_AddSellForm::OrderSaved, f, [&out](const QString &guid, const QString &code) {
        out << "SAVED " << code << ' ' << guid << Qt::endl;
    });
    const int rounds = TestWorker::value(QStringLiteral("ROUNDS")).toInt();
    int rc = 0;
    char line[16];
    for (int r = 0; r < rounds && rc == 0; ++r) {
        // The round starts when both workstations finished the last one.
        if (!std::fgets(line, sizeof line, stdin)) {
            rc = 5;
            break;
        }
        if (OpenSellOrderWithLines(QString(), {}, false) != QDialog::Accepted) {
            rc = 4;
            break;
        }
        fillRaceOrder(*f, QStringLiteral("KH-B"), QStringLiteral("7"));
        out << "READY " << f->edtordernum->text() << Qt::endl;
        if (!std::fgets(line, sizeof line, stdin)) {
            rc = 5;
            break;
        }
        QTest::mouseClick(f->BtnSubmit, Qt::LeftButton);
        if (f->isVisible())
            rc = 6;
    }
    out << "DONE " << rc << Qt::endl;
    delete f;
    DataModule1->Disconnect();
    return rc;
}

// The next line of the worker's output that starts with prefix (earlier
// lines are dropped); empty when none came within the time.
QString workerLine(QProcess &proc, const QString &prefix, QString &buffer, QStringList &seen)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        qsizetype nl;
        while ((nl = buffer.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = buffer.left(nl).trimmed();
            buffer.remove(0, nl + 1);
            seen << line;
            if (line.startsWith(prefix))
                return line;
        }
        if (t.elapsed() > 120000 || (proc.state() == QProcess::NotRunning && !proc.bytesAvailable()))
            return QString();
        proc.waitForReadyRead(200);
        buffer += QString::fromUtf8(proc.readAllStandardOutput());
    }
}

} // namespace

class TestSellEntryForm : public QObject
{
    Q_OBJECT

    TempHome *home = nullptr;

    bool open()
    {
        QFETCH(QString, backend);
        if (!AccountFixture::openFresh(backend))
            return false;
        // A clerk with the price privileges works the window.
        TestUser::login(2, QStringLiteral("业务员"), 0, kClerkRights);
        SellOrderSign = QStringLiteral("CK");
        g_handlers.clear();
        QFile::remove(PrintMemo::fileName());
        return true;
    }

private slots:
    void initTestCase()
    {
        home = new TempHome;
        InstallCustomerWindows();
        InstallSalesWindows();
        Windows::setModalRunner(scriptedModal);
    }

    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        TStockQryForm::SetWebViewFactory({});
        Tnoticeform::SetOrderOpener({});
        TestDb::close();
        delete home;
    }

    void cleanup()
    {
        // A window a failed test left open goes without questions.
        if (form()->isVisible()) {
            MsgRecorder discard;
            discard.choices = {MsgBox::No};
            form()->reject();
        }
    }

    // ---- the arithmetic without a window

    void rowAmounts_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("taxAmount");
        QTest::addColumn<QString>("taxPrice");
        QTest::newRow("10x3 at 17%") << "10" << "3" << 17.0 << "30" << "35.1" << "11.7";
        QTest::newRow("no tax") << "2.5" << "4" << 0.0 << "10" << "10" << "2.5";
        QTest::newRow("tax rounded to the cent") << "0.333" << "3" << 13.0 << "0.999" << "1.13" << "0.3763";
        QTest::newRow("price only") << "10" << "" << 17.0 << "0" << "0" << "11.7";
        QTest::newRow("quantity only") << "" << "3" << 17.0 << "0" << "0" << "";
        QTest::newRow("unreadable quantity") << "10" << "3x" << 17.0 << "" << "" << "";
    }
    void rowAmounts()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(double, rate);
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << QString();
        cells[ColModel] = QStringLiteral("LM358");
        cells[ColPrice] = price;
        cells[ColQuantity] = quantity;
        const RowAmounts a = SellEntry::rowAmounts(cells, rate);
        QFETCH(QString, amount);
        QFETCH(QString, taxAmount);
        QFETCH(QString, taxPrice);
        QCOMPARE(a.amount, amount);
        QCOMPARE(a.taxAmount, taxAmount);
        QCOMPARE(a.taxPrice, taxPrice);
        QCOMPARE(a.unreadable, quantity == QLatin1String("3x"));
        // A row without any input stays blank.
        QStringList blank;
        for (int c = 0; c < ColumnCount; ++c)
            blank << QString();
        QCOMPARE(SellEntry::rowAmounts(blank, rate).amount, QString());
    }

    void receiptStatus_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<double>("receivable");
        QTest::addColumn<int>("status");
        QTest::newRow("equal") << "42.1" << 42.1 << int(OrderCodes::PaidFull);
        QTest::newRow("equal at the cent") << "42.104" << 42.1 << int(OrderCodes::PaidFull);
        QTest::newRow("sum of binary noise") << "0.3" << (0.1 + 0.2) << int(OrderCodes::PaidFull);
        QTest::newRow("a cent short") << "42.09" << 42.1 << int(OrderCodes::PaidPart);
        QTest::newRow("zero") << "0" << 42.1 << int(OrderCodes::PaidNone);
        QTest::newRow("blank") << "" << 42.1 << int(OrderCodes::PaidNone);
        QTest::newRow("not a number") << "abc" << 42.1 << int(OrderCodes::PaidNone);
    }
    void receiptStatus()
    {
        QFETCH(QString, received);
        QFETCH(double, receivable);
        QFETCH(int, status);
        QCOMPARE(SellEntry::receiptStatus(received, receivable), status);
    }

    // ---- the window

    // 10 x 3 at 17 %: 30 / 35.1 / 11.7; with freight 5 and other charges 2
    // the receivable is 42.1 and the label shows the lines only. Typing the
    // receivable as received selects "全收" and today as payment date, less
    // "未全收", nothing "未收"; choosing "全收" copies the receivable.
    void amountsWhileTyping_data() { TestDb::addBackendColumn(); }
    void amountsWhileTyping()
    {
        if (!open())
            return;
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("销售单"));
            QCOMPARE(f.edtordernum->text(), OrderNumber::dayKey(QStringLiteral("CK")) + QStringLiteral("0001"));
            QCOMPARE(f.ExcelGrid1->RowCount(), TOrder_AddSellForm::InitialRows);
            QCOMPARE(f.EdtRate->text(), QStringLiteral("0"));
            QCOMPARE(f.lbledtGetMoneydate->text(),
                     QDate::currentDate().addDays(7).toString(QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(f.edtSeller->currentText(), QStringLiteral("业务员"));
            QCOMPARE(f.BtnSubmit->text(), QStringLiteral("保存并打印"));
            for (QPushButton *b : {f.btnpreview, f.btnExpress}) {
                QVERIFY(!b->isEnabled());
                QCOMPARE(b->toolTip(), QStringLiteral("此功能尚未开放"));
            }
            QVERIFY(!f.actHetongPrint->isEnabled());
            QVERIFY(!f.actHetongSet->isEnabled());
            typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), QStringLiteral("3"));
            retype(f.EdtRate, QStringLiteral("17"));
            retype(f.EdtFreight, QStringLiteral("5"));
            retype(f.EdtOthermoney, QStringLiteral("2"));
            QCOMPARE(f.ExcelGrid1->Cells(ColAmount, 0), QStringLiteral("30"));
            QCOMPARE(f.ExcelGrid1->Cells(ColTaxAmount, 0), QStringLiteral("35.1"));
            QCOMPARE(f.ExcelGrid1->Cells(ColTaxPrice, 0), QStringLiteral("11.7"));
            // Shown: money with two decimals, prices with two to four, right-aligned.
            QStringList shown;
            for (int c : {int(ColPrice), int(ColAmount), int(ColTaxAmount), int(ColTaxPrice)}) {
                shown << f.ExcelGrid1->Columns()->Items(c)->ShownText(0);
                QCOMPARE(f.ExcelGrid1->Columns()->Items(c)->HorzAlign(), haRight);
            }
            QCOMPARE(shown, (QStringList{"10.00", "30.00", "35.10", "11.70"}));
            QCOMPARE(f.edtneed->text(), QStringLiteral("42.1"));
            QCOMPARE(f.lblCountMoney->text(), QStringLiteral("金额：35.1"));
            QCOMPARE(f.totalmoney, 35.1);

            f.lbledtGetMoneydate->setText(QStringLiteral("2000-01-01"));
            retype(f.EdtPayed, QStringLiteral("42.1"));
            QCOMPARE(f.BoxPayStatus->currentText(), QStringLiteral("全收"));
            QCOMPARE(f.lbledtGetMoneydate->text(), kToday);
            retype(f.EdtPayed, QStringLiteral("20"));
            QCOMPARE(f.BoxPayStatus->currentText(), QStringLiteral("未全收"));
            retype(f.EdtPayed, QString());
            QCOMPARE(f.BoxPayStatus->currentText(), QStringLiteral("未收"));
            f.lbledtGetMoneydate->setText(QStringLiteral("2000-01-01"));
            f.BoxPayStatus->setCurrentIndex(0);
            emit f.BoxPayStatus->activated(0);
            QCOMPARE(f.EdtPayed->text(), QStringLiteral("42.1"));
            QCOMPARE(f.lbledtGetMoneydate->text(), kToday);
            // A changed quantity changes everything after it.
            f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("1"));
            QCOMPARE(f.edtneed->text(), QStringLiteral("18.7"));
            QCOMPARE(f.BoxPayStatus->currentText(), QStringLiteral("全收"));

            // Closing with the typed line asks; Cancel keeps the window.
            MsgRecorder boxes;
            boxes.choices = {MsgBox::Cancel};
            QTest::mouseClick(f.BtnClose, Qt::LeftButton);
            QVERIFY(f.isVisible());
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("是否保存修改？")});
            ran = true;
        };
        QCOMPARE(OpenNewSellOrder(), int(QDialog::Rejected));
        QVERIFY(ran);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0.0);
    }

    // Three rows, one without quantity: the question counts two lines; the
    // order is stored with its number, lines and amounts; stock is taken,
    // the replacement "BU406_1" from its own row while the line keeps
    // "BU406"; "保存完毕" closes the window; the memo file is written.
    void saveNewOrder_data() { TestDb::addBackendColumn(); }
    void saveNewOrder()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        addStock(QStringLiteral("BU406_1"), 50);
        addStock(QStringLiteral("BU406"), 7);
        addCustomer(QStringLiteral("KH-1"), QStringLiteral("华芯电子"));
        MsgRecorder boxes;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QTest::keyClicks(f.EdtCode, QStringLiteral("KH-1"));
            QCOMPARE(f.edtName->text(), QStringLiteral("华芯电子"));
            QCOMPARE(f.EdtMan->text(), QStringLiteral("张三"));
            QCOMPARE(f.EdtTel->text(), QStringLiteral("0755-1"));
            QCOMPARE(f.EdtFax->text(), QStringLiteral("0755-2"));
            QCOMPARE(f.edtaddress->text(), QStringLiteral("深圳华强北"));
            typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), QStringLiteral("3"));
            typeRow(f, 1, QStringLiteral("BU406"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("BU406_1"));
            typeRow(f, 2, QStringLiteral("NE555"), QStringLiteral("1"), QString());
            retype(f.EdtRate, QStringLiteral("17"));
            f.printmemo->setPlainText(QStringLiteral("1.货到请核对\n2.谢谢"));
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        };
        QCOMPARE(OpenNewSellOrder(), int(QDialog::Accepted));
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("合规则的库存条数为：2，确定要保存吗？"),
                                             QStringLiteral("保存完毕")}));
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("请问"));
        const QString code = OrderNumber::dayKey(QStringLiteral("CK")) + QStringLiteral("0001");
        QCOMPARE(text(QStringLiteral("SELECT OrderCode FROM SalesOrder")), code);
        QCOMPARE(text(QStringLiteral("SELECT CompanyName FROM SalesOrder")), QStringLiteral("华芯电子"));
        QCOMPARE(number(QStringLiteral("SELECT NeedPay FROM SalesOrder")), RoundFloat(2, 35.1 + 11.7));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail")), 2.0);
        QCOMPARE(text(QStringLiteral("SELECT PModelReplace FROM SalesOrderDetail WHERE PModel = 'BU406'")),
                 QStringLiteral("BU406_1"));
        QCOMPARE(number(QStringLiteral("SELECT PaymentTaxAmount FROM SalesOrderDetail WHERE PModel = 'LM358'")), 35.1);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 97.0);
        QCOMPARE(stockOf(QStringLiteral("BU406_1")), 45.0);
        QCOMPARE(stockOf(QStringLiteral("BU406")), 7.0);
        QCOMPARE(lastLog(QStringLiteral("新增销售单完成") + code), QString());
        QVERIFY(!form()->isVisible());
        // The memo went to the program folder, and comes back next time.
        QVERIFY(QString::fromUtf8(readFile(PrintMemo::fileName())).contains(QStringLiteral("1.货到请核对\r\n2.谢谢")));
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QCOMPARE(f.printmemo->toPlainText(), QStringLiteral("1.货到请核对\n2.谢谢"));
            QCOMPARE(f.edtordernum->text(), OrderNumber::dayKey(QStringLiteral("CK")) + QStringLiteral("0002"));
            QCOMPARE(f.ExcelGrid1->Cells(ColModel, 0), QString());
        };
        OpenNewSellOrder();
    }

    // After "保存并打印" the window holds the stored order: change mode with
    // its number and the stored line keys, nothing unsaved. Saving again
    // (here while the order prints) changes that order; no second order is
    // stored and the stock moves by the difference only.
    void savedOrderIsHeld_data() { TestDb::addBackendColumn(); }
    void savedOrderIsHeld()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        addCustomer(QStringLiteral("KH-1"), QStringLiteral("华芯电子"));
        MsgRecorder boxes;
        int printed = 0;
        QString firstCode;
        form()->SetOrderPrinter([&](TOrder_AddSellForm *f, const TModelSellOrderEx &order) {
            if (++printed > 1)
                return;
            firstCode = order.OrderCode;
            QCOMPARE(f->opertype, int(TOrder_AddSellForm::OTModi));
            QCOMPARE(f->edtordernum->text(), order.OrderCode);
            QCOMPARE(f->OldSellstockEx.SalesOrderGUID, order.SalesOrderGUID);
            QCOMPARE(f->ExcelGrid1->Cells(TOrder_AddSellForm::ColLineKey, 0),
                     order.Stocks.value(0).SalesOrderDetailGUID);
            QVERIFY(!order.Stocks.value(0).SalesOrderDetailGUID.isEmpty());
            QVERIFY(!f->Unsaved());
            f->ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("4"));
            QVERIFY(f->Unsaved());
            QTest::mouseClick(f->BtnSubmit, Qt::LeftButton);
        });
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QTest::keyClicks(f.EdtCode, QStringLiteral("KH-1"));
            typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), QStringLiteral("3"));
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        };
        OpenNewSellOrder();
        form()->SetOrderPrinter({});
        QCOMPARE(printed, 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 1.0);
        QCOMPARE(text(QStringLiteral("SELECT OrderCode FROM SalesOrder")), firstCode);
        QCOMPARE(number(QStringLiteral("SELECT PQuantity FROM SalesOrderDetail")), 4.0);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 96.0);
        QVERIFY(!form()->isVisible());
    }

    // A user holding "3001" saves without any stock change.
    void saveWithoutStock_data() { TestDb::addBackendColumn(); }
    void saveWithoutStock()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        TestUser::login(5, QStringLiteral("业务员"), 0, {DataRight::SaveSaleWithoutStock, DataRight::EditSalePrice});
        MsgRecorder boxes;
        g_handlers << [](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            f.EdtCode->setText(QStringLiteral("KH-9"));
            f.edtName->setText(QStringLiteral("手输客户"));
            typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), QStringLiteral("3"));
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        };
        QCOMPARE(OpenNewSellOrder(), int(QDialog::Accepted));
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail")), 1.0);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 100.0);
    }

    // Changing an order: line 1 from 10 to 8 returns 2 to its stock row;
    // a changed order date is saved; the status box of a shipped order is
    // disabled, of a pending one enabled; the change is logged with its
    // description.
    void changeOrder_data() { TestDb::addBackendColumn(); }
    void changeOrder()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        addStock(QStringLiteral("NE555"), 100);
        // Colleagues to choose from; the stored order names no salesman.
        QVERIFY(addAccount(QStringLiteral("张经理"), QStringLiteral("pw")) > 0);
        const QString guid = storeOrder(QStringLiteral("KH-1"),
                                        {{QStringLiteral("LM358"), 10}, {QStringLiteral("NE555"), 4}}, 1.5);
        QVERIFY(!guid.isEmpty());
        QCOMPARE(stockOf(QStringLiteral("LM358")), 90.0);
        MsgRecorder boxes;
        QVERIFY(OpenSellOrder(guid, TOrder_AddSellForm::OTModi));
        TOrder_AddSellForm &f = *form();
        QVERIFY(f.isVisible());
        QCOMPARE(f.opertype, int(TOrder_AddSellForm::OTModi));
        QCOMPARE(f.BtnSubmit->text(), QStringLiteral("保存并打印"));
        QCOMPARE(f.Edtstatus->currentText(), QStringLiteral("已出库"));
        QVERIFY(!f.Edtstatus->isEnabled());
        // Money received changes only through receipts.
        QVERIFY(!f.BoxPayStatus->isEnabled());
        QVERIFY(!f.EdtPayed->isEnabled());
        QCOMPARE(f.ExcelGrid1->RowCount(), 2);
        QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 0), QStringLiteral("10"));
        QCOMPARE(f.ExcelGrid1->Cells(ColTaxAmount, 0), QStringLiteral("15"));
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(!f.Unsaved());
        const QDate newDate = QDate::currentDate().addDays(-3);
        f.edtOrderdate->setDate(newDate);
        f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("8"));
        QVERIFY(f.Unsaved());
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定要保存吗？"), QStringLiteral("保存完毕")}));
        QVERIFY(!f.isVisible());
        QCOMPARE(stockOf(QStringLiteral("LM358")), 92.0);
        QCOMPARE(stockOf(QStringLiteral("NE555")), 96.0);
        QCOMPARE(number(QStringLiteral("SELECT PQuantity FROM SalesOrderDetail WHERE PModel = 'LM358'")), 8.0);
        QCOMPARE(number(QStringLiteral("SELECT NeedPay FROM SalesOrder")), 18.0);
        QCOMPARE(BllSellOrder().GetOrder(guid).OrderDate.date(), newDate);
        const QString change = lastLog(QStringLiteral("修改销售单完成") + BllSellOrder().GetOrder(guid).OrderCode);
        QVERIFY(change.contains(QStringLiteral("数量从10 修改为8")));
        // Boxes the user left alone keep what is stored: no salesman is made up.
        QCOMPARE(BllSellOrder().GetOrder(guid).SalesUserName, QString());
        QVERIFY2(!change.contains(QStringLiteral("销售员从")), qPrintable(change));

        // A pending order may still be shipped.
        const QString pending = storeOrder(QStringLiteral("KH-1"), {{QStringLiteral("NE555"), 1}}, 1.0, {}, true,
                                           OrderCodes::NotShipped);
        QVERIFY(OpenSellOrder(pending, TOrder_AddSellForm::OTModi));
        QVERIFY(f.Edtstatus->isEnabled());
        QCOMPARE(f.Edtstatus->currentText(), QStringLiteral("未出库"));
        boxes.choices = {MsgBox::No};
        f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("2"));
        f.reject();
        QVERIFY(!f.isVisible());
        QCOMPARE(number(QStringLiteral("SELECT PQuantity FROM SalesOrderDetail WHERE SalesOrderGUID = ?"), {pending}),
                 1.0);
    }

    // View mode: modal, every entry control disabled, the grid read-only;
    // "修改" turns it into change mode for a user who may change orders, and
    // is disabled for others. The reminder window opens orders this way.
    void viewMode_data() { TestDb::addBackendColumn(); }
    void viewMode()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        const QString guid = storeOrder(QStringLiteral("KH-1"), {{QStringLiteral("LM358"), 10}}, 1.5);
        TestUser::login(2, QStringLiteral("业务员"), 0, kClerkRights, {QStringLiteral("Order_QrySellFormbtnmodify")});
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QCOMPARE(f.BtnSubmit->text(), QStringLiteral("修改"));
            QVERIFY(f.BtnSubmit->isEnabled());
            QVERIFY(!f.EdtCode->isEnabled());
            QVERIFY(!f.EdtPayed->isEnabled());
            QVERIFY(f.ExcelGrid1->ReadOnly());
            f.ExcelGrid1->SetCol(ColQuantity);
            f.ExcelGrid1->SetRow(0);
            f.ExcelGrid1->KeyPress(QLatin1Char('1'));
            QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 0), QStringLiteral("10"));
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
            QCOMPARE(f.opertype, int(TOrder_AddSellForm::OTModi));
            QCOMPARE(f.BtnSubmit->text(), QStringLiteral("保存并打印"));
            QVERIFY(f.EdtCode->isEnabled());
            QVERIFY(!f.ExcelGrid1->ReadOnly());
            QVERIFY(!f.Unsaved());
            ran = true;
        };
        QVERIFY(OpenSellOrder(guid, TOrder_AddSellForm::OTLook));
        QVERIFY(ran);

        TestUser::login(5, QStringLiteral("业务员"), 0);
        ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QVERIFY(!f.BtnSubmit->isEnabled());
            ran = true;
        };
        Tnoticeform::SetOrderOpener([](const QString &g) { OpenSellOrder(g, TOrder_AddSellForm::OTLook); });
        Tnoticeform notices;
        TModelReminder row;
        row.tmpguid = guid;
        row.message = guid;
        row.noticetype = 5;
        notices.model->setRows({row});
        QVERIFY(notices.OpenRow(0));
        QVERIFY(ran);
        Tnoticeform::SetOrderOpener({});

        MsgRecorder boxes;
        QVERIFY(!OpenSellOrder(QStringLiteral("{00000000-0000-0000-0000-000000000000}"), TOrder_AddSellForm::OTLook));
        QCOMPARE(boxes.count(MsgBox::Info), 1);
    }

    // The customer: a code typed in the box fills the customer's boxes; a
    // code nobody has clears what the look-up filled but not what the user
    // typed; the chooser writes its code into the box.
    void customer_data() { TestDb::addBackendColumn(); }
    void customer()
    {
        if (!open())
            return;
        addCustomer(QStringLiteral("KH-1"), QStringLiteral("华芯电子"));
        addCustomer(QStringLiteral("KH-2"), QStringLiteral("远东电子"));
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QTest::keyClicks(f.EdtCode, QStringLiteral("KH-1"));
            QCOMPARE(f.edtName->text(), QStringLiteral("华芯电子"));
            f.EdtMan->setText(QStringLiteral("李四"));
            QTest::keyClick(f.EdtCode, Qt::Key_Backspace);
            QCOMPARE(f.edtName->text(), QString());
            QCOMPARE(f.EdtTel->text(), QString());
            QCOMPARE(f.EdtMan->text(), QStringLiteral("李四"));
            // The chooser.
            g_handlers << [](QDialog &c) {
                auto &chooser = static_cast<TChoseCustomerForm &>(c);
                QCOMPARE(chooser.CustomType, int(CustomerKind::Customer));
                chooser.currentcode = QStringLiteral("KH-2");
                chooser.accept();
            };
            QTest::mouseClick(f.btnChoseCustomer, Qt::LeftButton);
            QCOMPARE(f.EdtCode->text(), QStringLiteral("KH-2"));
            QCOMPARE(f.edtName->text(), QStringLiteral("远东电子"));
            QCOMPARE(f.edtaddress->text(), QStringLiteral("深圳华强北"));
            // "什么是替代型号？"
            MsgRecorder boxes;
            QTest::mouseClick(f.lblReplace, Qt::LeftButton);
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown.first().caption, QStringLiteral("替代型号说明"));
            QVERIFY(boxes.shown.first().text.contains(QStringLiteral("BU406就是BU406_1的替代型号")));
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);
    }

    // The historical price is the price of the customer's most recently
    // created line for the part (not the last inserted one, not another
    // customer's); it is shown only with "1005" and fills a blank price.
    void historyPrice_data() { TestDb::addBackendColumn(); }
    void historyPrice()
    {
        if (!open())
            return;
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(!storeOrder(QStringLiteral("KH-1"), {{QStringLiteral("LM358"), 1}}, 2.5, now.addDays(-1), false).isEmpty());
        QVERIFY(!storeOrder(QStringLiteral("KH-1"), {{QStringLiteral("LM358"), 1}}, 1.5, now.addDays(-5), false).isEmpty());
        QVERIFY(!storeOrder(QStringLiteral("KH-2"), {{QStringLiteral("LM358"), 1}}, 9, now, false).isEmpty());
        QCOMPARE(BllSellHistory().LastPrice(QStringLiteral("kh-1"), QStringLiteral("lm358")), std::optional<double>(2.5));
        QCOMPARE(BllSellHistory().LastPrice(QStringLiteral("KH-1'--"), QStringLiteral("LM358")), std::nullopt);

        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            f.EdtCode->setText(QStringLiteral("KH-1"));
            QVERIFY(f.lblhistory->isVisible());
            f.ExcelGrid1->UserSetCell(ColModel, 0, QStringLiteral("LM358"));
            QCOMPARE(f.lblhistory->text(), QStringLiteral("2.5"));
            f.ExcelGrid1->SetRow(0);
            f.ShowHistoryPrice();
            QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("2.5"));
            // A typed price stays.
            f.ExcelGrid1->UserSetCell(ColPrice, 0, QStringLiteral("3"));
            f.ShowHistoryPrice();
            QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("3"));
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);

        // Without "1005" the price is neither shown nor written.
        TestUser::login(5, QStringLiteral("业务员"), 0, {DataRight::EditSalePrice});
        ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            f.EdtCode->setText(QStringLiteral("KH-1"));
            QVERIFY(!f.lblhistory->isVisible());
            f.ExcelGrid1->UserSetCell(ColModel, 0, QStringLiteral("LM358"));
            f.ShowHistoryPrice();
            QCOMPARE(f.lblhistory->text(), QString());
            QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QString());
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);
    }

    // Without "1001" no cost figure is shown, copied, logged or written to
    // the memo file, yet the cost travels hidden with the line: a new line
    // from stock stores the item's cost, a change keeps the stored cost;
    // without "1006" the price cannot be typed; without "1002" the stock
    // query hands "0" as price; without "1005" price and amounts are hidden
    // the same way.
    void costPrivilege_data() { TestDb::addBackendColumn(); }
    void costPrivilege()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100, 0.77, 1.88);
        const QString stored = storeOrder(QStringLiteral("KH-1"), {{QStringLiteral("LM358"), 10}}, 1.5);
        TestUser::login(5, QStringLiteral("业务员"), 0, {DataRight::SeeSalePrice});
        MsgRecorder boxes;
        const TModelsimpleICList items = BllSimpleIC().GetList({});
        QCOMPARE(OpenSellOrderForStock(items), int(QDialog::Accepted));
        TOrder_AddSellForm &f = *form();
        QVERIFY(f.isVisible());
        QVERIFY(!f.ExcelGrid1->Columns()->Items(ColCost)->Visible());
        QVERIFY(f.ExcelGrid1->Columns()->Items(ColPrice)->Visible());
        QVERIFY(f.ExcelGrid1->Columns()->Items(ColPrice)->ReadOnly());
        QCOMPARE(f.ExcelGrid1->Cells(ColModel, 0), QStringLiteral("LM358"));
        QCOMPARE(f.ExcelGrid1->Cells(ColCost, 0), QStringLiteral("0.77"));
        f.ExcelGrid1->SetSelectArea(QRect(0, 0, ColumnCount, 1));
        QVERIFY(f.ExcelGrid1->CopyText().contains(QStringLiteral("LM358")));
        QVERIFY(!f.ExcelGrid1->CopyText().contains(QStringLiteral("0.77")));
        QVERIFY(!f.lblNoCost->isVisibleTo(&f));
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("0"));
        QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 0), QStringLiteral("90"));
        QCOMPARE(f.ExcelGrid1->Cells(ColRemark, 0), QStringLiteral("现货"));
        QCOMPARE(f.ExcelGrid1->Cells(ColCode, 0), QStringLiteral("S01"));
        QVERIFY(!f.ExcelGrid1->UserSetCell(ColPrice, 0, QStringLiteral("5")));
        QCOMPARE(lastLog(QStringLiteral("执行查询窗口的出销售单")),
                 QStringLiteral("型号LM358品牌TI封装SOP8年份2024编码S01;"));
        f.EdtCode->setText(QStringLiteral("KH-1"));
        f.edtName->setText(QStringLiteral("华芯电子"));
        f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("2"));
        f.printmemo->setPlainText(QStringLiteral("备注"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        QCOMPARE(number(QStringLiteral("SELECT PCostPrice FROM SalesOrderDetail WHERE SalesOrderGUID <> ?"), {stored}),
                 0.77);

        // The stored order: the cost stays hidden and stays stored.
        QVERIFY(OpenSellOrder(stored, TOrder_AddSellForm::OTModi));
        QVERIFY(!f.ExcelGrid1->Columns()->Items(ColCost)->Visible());
        QCOMPARE(f.ExcelGrid1->Cells(ColCost, 0), QStringLiteral("0.66"));
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("1.5"));
        f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("9"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        QCOMPARE(number(QStringLiteral("SELECT PCostPrice FROM SalesOrderDetail WHERE SalesOrderGUID = ?"), {stored}),
                 0.66);
        const QString logs = allLogText();
        QVERIFY2(!logs.contains(QStringLiteral("0.77")) && !logs.contains(QStringLiteral("0.66")), qPrintable(logs));
        const QString memo = QString::fromUtf8(readFile(PrintMemo::fileName()));
        QVERIFY(!memo.contains(QStringLiteral("0.77")) && !memo.contains(QStringLiteral("0.66")));

        // With "1001" the cost is there; without "1005" the sale price and
        // the amounts are not shown or copied, and still go with the line.
        TestUser::login(5, QStringLiteral("业务员"), 0, {DataRight::SeeCostPrice, DataRight::SeeListPrice});
        QCOMPARE(OpenSellOrderForStock(BllSimpleIC().GetList({})), int(QDialog::Accepted));
        QVERIFY(f.ExcelGrid1->Columns()->Items(ColCost)->Visible());
        QCOMPARE(f.ExcelGrid1->Cells(ColCost, 0), QStringLiteral("0.77"));
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("1.88"));
        for (int c : {int(ColPrice), int(ColAmount), int(ColTaxAmount), int(ColTaxPrice)})
            QVERIFY(!f.ExcelGrid1->Columns()->Items(c)->Visible());
        f.ExcelGrid1->SetSelectArea(QRect(0, 0, ColumnCount, 1));
        QVERIFY(f.ExcelGrid1->CopyText().contains(QStringLiteral("0.77")));
        QVERIFY(!f.ExcelGrid1->CopyText().contains(QStringLiteral("1.88")));
        QVERIFY(SellEntry::isLine(f.RowCells(0)));
        boxes.choices = {MsgBox::No};
        f.reject();
        QVERIFY(!f.isVisible());
    }

    // "生成销售单" of the enquiries: a line whose part is in stock takes the
    // stock item's cost (saved even for a user who may not see it); a line
    // whose part is not has no cost, and the window says so under the grid.
    void enquiryCost_data() { TestDb::addBackendColumn(); }
    void enquiryCost()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100, 0.77, 1.88);
        TestUser::login(5, QStringLiteral("业务员"), 0, {DataRight::SeeSalePrice, DataRight::EditSalePrice});
        QList<TModelSellOrderDetail> lines(2);
        lines[0].PModel = QStringLiteral("LM358");
        lines[0].PQuantity = 10;
        lines[0].PPrice = 2;
        lines[1].PModel = QStringLiteral("XYZ999");
        lines[1].PQuantity = 5;
        lines[1].PPrice = 3;
        MsgRecorder boxes;
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            QVERIFY(!f.ExcelGrid1->Columns()->Items(ColCost)->Visible());
            QCOMPARE(f.ExcelGrid1->Cells(ColCost, 0), QStringLiteral("0.77"));
            QCOMPARE(f.ExcelGrid1->Cells(ColCost, 1), QString());
            QVERIFY(f.lblNoCost->isVisibleTo(&f));
            QCOMPARE(f.lblNoCost->text(), QStringLiteral("第2行没有进价，利润将按进价0计算"));
            f.edtName->setText(QStringLiteral("华芯电子"));
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
            ran = true;
        };
        QCOMPARE(OpenSellOrderForEnquiry(QStringLiteral("KH-1"), lines), int(QDialog::Accepted));
        QVERIFY(ran);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        const QString sql = QStringLiteral("SELECT PCostPrice FROM SalesOrderDetail WHERE PModel = ?");
        QCOMPARE(number(sql, {QStringLiteral("LM358")}), 0.77);
        QCOMPARE(number(sql, {QStringLiteral("XYZ999")}), 0.0);
    }

    // A line the batch paste stored with its amount but without a price:
    // the change window shows the price the amount comes to; saving a change
    // of another line leaves it exactly as stored; changing its quantity
    // keeps the price per piece, so the amount follows it instead of
    // becoming 0.
    void amountWithoutPrice_data() { TestDb::addBackendColumn(); }
    void amountWithoutPrice()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        addStock(QStringLiteral("NE555"), 100);
        TModelSellOrderEx o;
        o.CompanyCode = QStringLiteral("KH-1");
        o.CompanyName = QStringLiteral("华芯电子");
        o.DataFrom = OrderCodes::FromPaste;
        o.SalesStatus = OrderCodes::Shipped;
        TModelSellOrderDetail pasted;
        pasted.PModel = QStringLiteral("LM358");
        pasted.PQuantity = 3;
        pasted.PaymentAmount = pasted.PaymentTaxAmount = 100;
        TModelSellOrderDetail priced;
        priced.PModel = QStringLiteral("NE555");
        priced.PQuantity = 2;
        priced.PPrice = 5;
        priced.PaymentAmount = priced.PaymentTaxAmount = 10;
        o.Stocks = {pasted, priced};
        o.NeedPay = 110;
        QVERIFY(BllSellOrder().SaveNewSellOrder(o).ok);

        MsgRecorder boxes;
        QVERIFY(OpenSellOrder(o.SalesOrderGUID, TOrder_AddSellForm::OTModi));
        TOrder_AddSellForm &f = *form();
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("33.3333"));
        QCOMPARE(f.ExcelGrid1->Cells(ColAmount, 0), QStringLiteral("100"));
        QCOMPARE(f.edtneed->text(), QStringLiteral("110"));
        QVERIFY(f.ExcelGrid1->UserSetCell(ColQuantity, 1, QStringLiteral("4")));
        QCOMPARE(f.ExcelGrid1->Cells(ColAmount, 0), QStringLiteral("100"));
        QCOMPARE(f.edtneed->text(), QStringLiteral("120"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        TModelSellOrderEx saved = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(saved.Stocks.size(), 2);
        QCOMPARE(saved.Stocks.at(0).PPrice, 0.0);
        QCOMPARE(saved.Stocks.at(0).PaymentAmount, 100.0);
        QCOMPARE(saved.Stocks.at(0).PaymentTaxAmount, 100.0);
        QCOMPARE(saved.Stocks.at(1).PaymentAmount, 20.0);
        QCOMPARE(saved.NeedPay, 120.0);

        QVERIFY(OpenSellOrder(o.SalesOrderGUID, TOrder_AddSellForm::OTModi));
        QVERIFY(f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("6")));
        QCOMPARE(f.ExcelGrid1->Cells(ColAmount, 0), QStringLiteral("199.9998"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        saved = BllSellOrder().GetOrder(o.SalesOrderGUID);
        QCOMPARE(saved.Stocks.at(0).PPrice, 33.3333);
        QCOMPARE(saved.Stocks.at(0).PaymentAmount, 199.9998);
    }

    // Typing a part number offers the stock items that start with it under
    // the cell; typing on keeps going into the cell and the list follows;
    // picking one fills the row as the stock query's "生成销售单" does, the
    // cost kept (not shown) for a user without "1001".
    void stockAtHandWhileTyping_data() { TestDb::addBackendColumn(); }
    void stockAtHandWhileTyping()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100, 0.77, 1.88);
        addStock(QStringLiteral("LM358"), 5, 0.8, 1.9, QStringLiteral("B2"));
        addStock(QStringLiteral("LM393"), 7, 0.3, 0.9);
        addStock(QStringLiteral("NE555"), 3, 0.1, 0.2);
        TestUser::login(5, QStringLiteral("业务员"), 0,
                        {DataRight::SeeSalePrice, DataRight::SeeListPrice, DataRight::EditSalePrice});
        MsgRecorder boxes;
        QCOMPARE(OpenSellOrderWithLines(QString(), {}), int(QDialog::Accepted));
        TOrder_AddSellForm &f = *form();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TExcelGrid *g = f.ExcelGrid1;
        TStockSuggest *suggest = f.StockSuggest();
        QVERIFY(suggest);
        g->setFocus();
        g->SetRow(0);
        g->SetCol(ColModel);
        QTest::keyClicks(g, QStringLiteral("lm3"));
        QTRY_VERIFY(suggest->List()->isVisible());
        QCOMPARE(g->Cells(ColModel, 0), QStringLiteral("lm3"));
        QAbstractItemModel *list = suggest->List()->model();
        QCOMPARE(list->rowCount(), 3);
        QStringList first;
        for (int c = 0; c < list->columnCount(); ++c)
            first << list->index(0, c).data().toString();
        QCOMPARE(first, QStringList({"LM358", "TI", "SOP8", "2024", "A1", "100"}));
        QCOMPARE(list->headerData(5, Qt::Horizontal).toString(), QStringLiteral("数量"));
        // Typing on: into the cell, the list narrows.
        QTest::keyClicks(suggest->List(), QStringLiteral("5"));
        QCOMPARE(g->Cells(ColModel, 0), QStringLiteral("lm35"));
        QTRY_COMPARE(suggest->List()->model()->rowCount(), 2);
        QVERIFY(suggest->List()->isVisible());
        // Picking the second: the row is that stock item.
        suggest->List()->setCurrentIndex(suggest->List()->model()->index(1, 0));
        QTest::keyClick(suggest->List(), Qt::Key_Return);
        QVERIFY(!suggest->List()->isVisible());
        const QStringList row = f.RowCells(0);
        QCOMPARE(row.at(ColModel), QStringLiteral("LM358"));
        QCOMPARE(row.at(ColProductor), QStringLiteral("TI"));
        QCOMPARE(row.at(ColPackage), QStringLiteral("SOP8"));
        QCOMPARE(row.at(ColProductDate), QStringLiteral("2024"));
        QCOMPARE(row.at(ColUnit), QStringLiteral("PCS"));
        QCOMPARE(row.at(ColCost), QStringLiteral("0.8")); // travels with the line,
        QVERIFY(!g->Columns()->Items(ColCost)->Visible());  // not shown without "1001"
        QCOMPARE(row.at(ColPrice), QStringLiteral("1.9"));
        QCOMPARE(row.at(ColQuantity), QStringLiteral("5"));
        QCOMPARE(row.at(ColLocate), QStringLiteral("B2"));
        QCOMPARE(row.at(ColRemark), QStringLiteral("现货"));
        QCOMPARE(row.at(ColCode), QStringLiteral("S01"));
        QCOMPARE(g->Col(), int(ColQuantity));
        QTest::keyClicks(g, QStringLiteral("2"));
        QCOMPARE(g->Cells(ColQuantity, 0), QStringLiteral("2"));
        // A part number typed on a second row and not picked stays as typed.
        g->SetRow(1);
        g->SetCol(ColModel);
        QTest::keyClicks(g, QStringLiteral("NE5"));
        QTRY_VERIFY(suggest->List()->isVisible());
        QTest::keyClicks(suggest->List(), QStringLiteral("56"));
        QCOMPARE(g->Cells(ColModel, 1), QStringLiteral("NE556"));
        QTRY_VERIFY(!suggest->List()->isVisible());      // nothing in stock starts so
        g->SetCol(ColPrice);
        QTest::keyClicks(g, QStringLiteral("1"));
        g->SetCol(ColQuantity);
        QTest::keyClicks(g, QStringLiteral("1"));

        f.EdtCode->setText(QStringLiteral("KH-1"));
        f.edtName->setText(QStringLiteral("华芯电子"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        QCOMPARE(stockOf(QStringLiteral("LM358"), QStringLiteral("B2")), 3.0);
        QCOMPARE(number(QStringLiteral("SELECT PCostPrice FROM SalesOrderDetail WHERE PModel = ?"),
                        {QStringLiteral("LM358")}),
                 0.8);
        QCOMPARE(number(QStringLiteral("SELECT PCostPrice FROM SalesOrderDetail WHERE PModel = ?"),
                        {QStringLiteral("NE556")}),
                 0.0);
        if (f.isVisible()) {
            boxes.choices = {MsgBox::No};
            f.reject();
        }
    }

    // A row whose numbers cannot be read (pasted text) is marked, has no
    // amounts, and blocks the save with a message naming it.
    void unreadableRow_data() { TestDb::addBackendColumn(); }
    void unreadableRow()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            f.EdtCode->setText(QStringLiteral("KH-9"));
            f.edtName->setText(QStringLiteral("手输客户"));
            typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), QStringLiteral("3"));
            typeRow(f, 1, QStringLiteral("NE555"), QStringLiteral("1"), QStringLiteral("3"));
            QCOMPARE(f.lblCountMoney->text(), QStringLiteral("金额：33"));
            f.ExcelGrid1->SetCol(ColQuantity);
            f.ExcelGrid1->SetRow(1);
            f.ExcelGrid1->PasteText(QStringLiteral("三个"));
            QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 1), QStringLiteral("三个"));
            QCOMPARE(f.UnreadableRows(), QList<int>{1});
            QCOMPARE(f.ExcelGrid1->Cells(ColTaxAmount, 1), QString());
            QVERIFY(f.lblRowError->isVisible());
            QCOMPARE(f.lblRowError->text(), QStringLiteral("第2行的数字无法识别"));
            MsgRecorder boxes;
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("第2行的进价、售价或数量不是数字，请改正后再保存")});
            QCOMPARE(f.ExcelGrid1->Row(), 1);
            QVERIFY(f.isVisible());
            // Typing filters what cannot become a number.
            f.ExcelGrid1->SetCol(ColPrice);
            f.ExcelGrid1->SetRow(0);
            f.ExcelGrid1->KeyPress(QLatin1Char('x'));
            QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("10"));
            f.ExcelGrid1->KeyPress(QLatin1Char('7'));
            f.ExcelGrid1->KeyPress(QLatin1Char('.'));
            f.ExcelGrid1->KeyPress(QLatin1Char('.'));
            f.ExcelGrid1->KeyPress(QLatin1Char('5'));
            QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("7.5"));
            f.ExcelGrid1->UserSetCell(ColQuantity, 1, QStringLiteral("2"));
            QCOMPARE(f.UnreadableRows(), QList<int>());
            QVERIFY(!f.lblRowError->isVisible());
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0.0);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 100.0);
    }

    // A save the database refuses: the window stays open with everything
    // typed and says why; nothing is stored and no stock moves. An order
    // deleted meanwhile cannot be changed.
    void failedSaveKeepsInput_data() { TestDb::addBackendColumn(); }
    void failedSaveKeepsInput()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        // Lines cannot be written any more.
        QVERIFY(pool()->ExecAnSql(QStringLiteral("DROP TABLE SalesOrderDetail")) >= 0);
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &f = static_cast<TOrder_AddSellForm &>(d);
            f.EdtCode->setText(QStringLiteral("KH-9"));
            f.edtName->setText(QStringLiteral("手输客户"));
            MsgRecorder boxes;
            typeRow(f, 0, QStringLiteral("LM358"), QStringLiteral("10"), QStringLiteral("3"));
            boxes.clear();
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
            QVERIFY(f.isVisible());
            QCOMPARE(boxes.texts().first(), QStringLiteral("确定要保存吗？"));
            QVERIFY(boxes.texts().last().startsWith(QStringLiteral("保存失败：")));
            QVERIFY(!boxes.texts().contains(QStringLiteral("保存完毕")));
            QCOMPARE(f.ExcelGrid1->Cells(ColModel, 0), QStringLiteral("LM358"));
            QCOMPARE(f.edtName->text(), QStringLiteral("手输客户"));
            QVERIFY(f.Unsaved());
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0.0);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 100.0);
    }

    void changeOfDeletedOrder_data() { TestDb::addBackendColumn(); }
    void changeOfDeletedOrder()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        const QString guid = storeOrder(QStringLiteral("KH-1"), {{QStringLiteral("LM358"), 10}}, 1.5);
        QVERIFY(OpenSellOrder(guid, TOrder_AddSellForm::OTModi));
        TOrder_AddSellForm &f = *form();
        QVERIFY(BllSellOrder().DeleteSellOrder(guid));
        QCOMPARE(stockOf(QStringLiteral("LM358")), 100.0);
        MsgRecorder boxes;
        f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("8"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存失败：该销售单已被删除"));
        QVERIFY(f.isVisible());
        QCOMPARE(f.ExcelGrid1->Cells(ColQuantity, 0), QStringLiteral("8"));
        QCOMPARE(stockOf(QStringLiteral("LM358")), 100.0);
        boxes.choices = {MsgBox::No};
        f.reject();
    }

    // The change window stays open while goods come back: its save is
    // refused with the message, everything typed stays, nothing moves; the
    // received amount cannot be typed in a change, and 应退 shows what
    // returns left to pay back.
    void changeAfterReturn_data() { TestDb::addBackendColumn(); }
    void changeAfterReturn()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        TModelSellOrderDetail d;
        d.PModel = QStringLiteral("LM358");
        d.PProductor = QStringLiteral("TI");
        d.PPackage = QStringLiteral("SOP8");
        d.PProductDate = QStringLiteral("2024");
        d.StoreLocation = QStringLiteral("A1");
        d.CompanyCode = QStringLiteral("S01");
        d.PQuantity = 10;
        d.PPrice = 5;
        TModelSellOrderEx o;
        o.CompanyCode = QStringLiteral("KH-1");
        o.CompanyName = QStringLiteral("华芯电子");
        o.Stocks << d;
        OrderTotals::recalculate(o);
        QVERIFY(BllSellOrder().SaveNewSellOrder(o).ok);
        const QString guid = o.SalesOrderGUID;
        TModelRecvmm paid;
        paid.RecvMM = 50;
        QCOMPARE(BllSellQry().TakeReceipt(guid, paid), BllSellQry::ReceiptError::None);
        QVERIFY(OpenSellOrder(guid, TOrder_AddSellForm::OTModi));
        TOrder_AddSellForm &f = *form();
        QVERIFY(!f.EdtPayed->isEnabled());
        QVERIFY(!f.BoxPayStatus->isEnabled());
        QVERIFY(f.lblRefund->isHidden());
        const TModelSellOrderEx loaded = BllSellOrder().GetOrder(guid);
        QVERIFY(BLLsaleReturn().ReturnFromOrder(guid, {{loaded.Stocks.at(0).SalesOrderDetailGUID, 4}}, QStringLiteral("退货")));
        QCOMPARE(stockOf(QStringLiteral("LM358")), 94.0);
        MsgRecorder boxes;
        f.ExcelGrid1->UserSetCell(ColPrice, 0, QStringLiteral("6"));
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("该单据已被其他操作修改，请重新打开后再修改"));
        QVERIFY(f.isVisible());
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("6"));
        const TModelSellOrderEx now = BllSellOrder().GetOrder(guid);
        QCOMPARE(now.Stocks.at(0).PQuantity, 6.0);
        QCOMPARE(now.NeedPay, 30.0);
        QCOMPARE(stockOf(QStringLiteral("LM358")), 94.0);
        boxes.choices = {MsgBox::No};
        f.reject();

        // Opened again it shows the 20 owed back.
        QVERIFY(OpenSellOrder(guid, TOrder_AddSellForm::OTModi));
        QVERIFY(!form()->lblRefund->isHidden());
        QCOMPARE(form()->lblRefund->text(), QStringLiteral("应退：20.00"));
        form()->reject();
    }

    // Closing: "关闭" without changes asks "确定要关闭吗？"; the window held by
    // an unsaved order is offered again only after the user decided
    // (Cancel keeps it and its lines).
    void closingAndReuse_data() { TestDb::addBackendColumn(); }
    void closingAndReuse()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        MsgRecorder boxes;
        QCOMPARE(OpenSellOrderForStock(BllSimpleIC().GetList({})), int(QDialog::Accepted));
        TOrder_AddSellForm &f = *form();
        QVERIFY(f.Unsaved());
        // Another opener while the stock lines wait: Cancel keeps them.
        boxes.choices = {MsgBox::Cancel};
        QCOMPARE(OpenNewSellOrder(), int(QDialog::Rejected));
        QVERIFY(f.isVisible());
        QCOMPARE(f.ExcelGrid1->Cells(ColModel, 0), QStringLiteral("LM358"));
        // No: discarded, the new order opens.
        boxes.choices = {MsgBox::No};
        bool ran = false;
        g_handlers << [&](QDialog &d) {
            auto &g = static_cast<TOrder_AddSellForm &>(d);
            QCOMPARE(g.ExcelGrid1->Cells(ColModel, 0), QString());
            boxes.clear();
            boxes.answers = {false};
            QTest::mouseClick(g.BtnClose, Qt::LeftButton);
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("确定要关闭吗？")});
            QVERIFY(g.isVisible());
            boxes.answers = {true};
            QTest::mouseClick(g.BtnClose, Qt::LeftButton);
            QVERIFY(!g.isVisible());
            ran = true;
        };
        OpenNewSellOrder();
        QVERIFY(ran);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), 0.0);
    }

    // Two clerks at two workstations (the second a process of its own) have
    // their windows open with the same number shown and click "保存并打印"
    // at the same moment, three times: every order gets a number of its own,
    // the numbers follow each other, and the stock movements of both orders
    // are kept (none is lost to the other's).
    void concurrentSave_data() { TestDb::addBackendColumn(); }
    void concurrentSave()
    {
        if (!open())
            return;
        addStock(QStringLiteral("LM358"), 100);
        addStock(QStringLiteral("BU406_1"), 100);
        std::unique_ptr<QProcess> worker(TestWorker::start(
            nullptr, QLatin1String(kSellWorkerFlag), {{QStringLiteral("ROUNDS"), QString::number(kRaceRounds)}}));
        QVERIFY(worker->waitForStarted(30000));
        TOrder_AddSellForm &f = *form();
        QStringList mine, theirs, seen;
        const QMetaObject::Connection saved = connect(
            &f, &TOrder_AddSellForm::OrderSaved, this, [&mine](const QString &, const QString &code) { mine << code; });
        QString buffer;
        MsgRecorder boxes;
        const QString day = OrderNumber::dayKey(QStringLiteral("CK"));
        for (int r = 0; r < kRaceRounds; ++r) {
            worker->write("OPEN\n");
            QCOMPARE(OpenSellOrderWithLines(QString(), {}, false), int(QDialog::Accepted));
            fillRaceOrder(f, QStringLiteral("KH-A"), QStringLiteral("3"));
            const QString ready = workerLine(*worker, QStringLiteral("READY "), buffer, seen);
            QVERIFY2(!ready.isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
            // Neither order of the round is stored: both windows show the same number.
            const QString shown = OrderNumber::format(day, 2 * r + 1);
            QCOMPARE(f.edtordernum->text(), shown);
            QCOMPARE(ready, QStringLiteral("READY ") + shown);
            worker->write("GO\n");
            QVERIFY(worker->waitForBytesWritten(10000));
            QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
            QVERIFY(!f.isVisible());
            const QString other = workerLine(*worker, QStringLiteral("SAVED "), buffer, seen);
            QVERIFY2(!other.isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
            theirs << other.section(QLatin1Char(' '), 1, 1);
        }
        disconnect(saved);
        QCOMPARE(workerLine(*worker, QStringLiteral("DONE "), buffer, seen), QStringLiteral("DONE 0"));
        QVERIFY(worker->waitForFinished(30000));
        QCOMPARE(worker->exitCode(), 0);
        QVERIFY2(!seen.join(QLatin1Char('\n')).contains(QStringLiteral("保存失败")), qPrintable(seen.join(QLatin1Char('\n'))));
        QCOMPARE(seen.filter(QStringLiteral("保存完毕")).size(), kRaceRounds);
        QCOMPARE(boxes.texts().count(QStringLiteral("保存完毕")), kRaceRounds);

        // Six orders, numbered one after the other, each with its two lines.
        QStringList all = mine + theirs;
        all.sort();
        QStringList expected;
        for (int i = 1; i <= 2 * kRaceRounds; ++i)
            expected << OrderNumber::format(day, i);
        QCOMPARE(all, expected);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM SalesOrder")), double(2 * kRaceRounds));
        for (const QString &code : all) {
            const TModelSellOrderEx o = BllSellOrder().GetOrderByCode(code);
            QCOMPARE(o.Stocks.size(), 2);
            QCOMPARE(o.CompanyCode, mine.contains(code) ? QStringLiteral("KH-A") : QStringLiteral("KH-B"));
        }
        // Both clerks' sales left the stock: 3 + 7 per round of each item.
        QCOMPARE(stockOf(QStringLiteral("LM358")), 100.0 - 10 * kRaceRounds);
        QCOMPARE(stockOf(QStringLiteral("BU406_1")), 100.0 - 10 * kRaceRounds);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName LIKE ?"),
                        {QStringLiteral("新增销售单完成%")}),
                 double(2 * kRaceRounds));
    }

    // The composition root: "新增销售单" of the main window and "生成销售单"
    // of the stock query open the window; a saved order shows the stock
    // query's result again with the new quantity.
    void wiring()
    {
        QVERIFY(AccountFixture::openFresh(QStringLiteral("sqlite")));
        TestUser::login(1, QStringLiteral("admin"), 1);
        addStock(QStringLiteral("BAT54"), 100, 0.01, 0.05);
        auto main = std::make_unique<TMainForm>();
        main->nowtimer->stop();
        InstallWindows();
        QVERIFY(main->HasOpener(QStringLiteral("btnaddsaleorder")));
        QVERIFY(Tnoticeform::HasOrderOpener());
        bool sawForm = false;
        g_handlers << [&](QDialog &d) { sawForm = qobject_cast<TOrder_AddSellForm *>(&d) != nullptr; };
        main->NavClick(QStringLiteral("btnaddsaleorder"));
        QVERIFY(sawForm);

        // A clerk's sale moves stock.
        TestUser::login(2, QStringLiteral("业务员"), 0, kClerkRights);
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock->HasAction(stock->btnSellOrder));
        stock->KeyMemo->setPlainText(QStringLiteral("BAT"));
        stock->QryBtnClick();
        QCOMPARE(stock->model->rowCount(), 1);
        stock->DBGrid1->selectAll();
        QVERIFY(stock->RunAction(stock->btnSellOrder));
        TOrder_AddSellForm &f = *form();
        QVERIFY(f.isVisible());
        QCOMPARE(f.ExcelGrid1->Cells(ColModel, 0), QStringLiteral("BAT54"));
        QCOMPARE(f.ExcelGrid1->Cells(ColPrice, 0), QStringLiteral("0.05"));
        f.EdtCode->setText(QStringLiteral("KH-9"));
        f.edtName->setText(QStringLiteral("手输客户"));
        f.ExcelGrid1->UserSetCell(ColQuantity, 0, QStringLiteral("30"));
        MsgRecorder boxes;
        QTest::mouseClick(f.BtnSubmit, Qt::LeftButton);
        QCOMPARE(boxes.texts().last(), QStringLiteral("保存完毕"));
        QCOMPARE(stock->model->row(0).ic.PQuantity, 70.0);
        Tnoticeform::SetOrderOpener({});
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc > 1 && QByteArray(argv[1]) == kSellWorkerFlag)
        return sellWorker();
    TestSellEntryForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sellentryform.moc"
