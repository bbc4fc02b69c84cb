// The finance windows on every backend the tests can reach: a receipt of
// 150 000 listed, sorted and summed, the receipt window's checks and its
// receipt written with the order update as one unit, payment rows that keep
// an amount typed without quantity and price, a goods flow failing at its
// second row that leaves stock and stockLD unchanged and says so, each
// list's layout kept in "gridfile.ini", the balance maker, deletions in the
// log, the colleague chooser, and the wiring into the main window and the
// stock query.
#include "accountfixture.h"
#include "ui/choserecvfrm.h"
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/excelgrid.h"
#include "controls/gridfooter.h"
#include "controls/vellabeledit.h"
#include "finance/balancemmfrm.h"
#include "finance/balanceqryfrm.h"
#include "finance/bllbalance.h"
#include "finance/bllrecvmm.h"
#include "finance/financewindows.h"
#include "finance/liuaddform.h"
#include "finance/liuzform.h"
#include "finance/paymmfrm.h"
#include "finance/payqryfrm.h"
#include "finance/recvmmfrm.h"
#include "finance/recvqryfrm.h"
#include "orders/bllinstockorder.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "stock/bllsimpleic.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using Handler = std::function<void(QDialog &)>;
// Scripted answers for modal dialogs, used first in, first out, one per dialog shown. open()
// clears the queue so a handler left over from a failed test cannot act on the next test's dialog.
QList<Handler> g_handlers;

// Runs the next scripted handler on a shown dialog instead of a modal loop.
int scriptedModal(QDialog &d)
{
    // Rejected is set before anything else, so a dialog with no queued handler, or whose handler
    // neither accepts nor rejects, comes back as cancelled. In receiptWindow, the handler that
    // calls d.reject() gives Outcome::Cancelled.
    d.setResult(QDialog::Rejected);
    // The dialog is shown so the handler works on a visible window. It is hidden again afterwards,
    // so an isVisible() check after the call sees it closed.
    d.show();
    // An empty queue skips the handler and returns the Rejected set above.
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    // The result is read after the handler ran, so an accept or reject from btnOKClick() or
    // d.reject() inside the handler is what the caller gets.
    const int r = d.result();
    d.hide();
    return r;
}

// The data module's database object. Tests read it through scalar() and count(), and start and
// cancel batches on it.
TBaseDbMrg *pool()
{
    return DataModule1->DBOperate;
}

// Returns the first column of the first row, or a null QVariant when the query has no rows. The
// query is closed before returning. COUNT(*) and SUM always give exactly one row.
QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    TPoolQuery *q = pool()->OpenDataset(sql, params);
    const QVariant v = q->recordCount() ? q->value(0, 0) : QVariant();
    q->close();
    return v;
}

// The table name is joined into the SQL text, not bound, so only the tests' constant table names
// belong here.
int count(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Sums every ic row of the model at that location. With no rows SUM yields NULL, which readAmount
// turns into 0, so a location never stocked compares equal to 0.0 in the flow checks.
double quantityAt(const QString &model, const QString &location)
{
    return Store::readAmount(scalar(
        QStringLiteral("SELECT SUM(PQuantity) FROM ic WHERE PModel = ? AND StoreLocation = ?"), {model, location}));
}

// Every receipt has total 200000 and method 银行转帐, with Recved left at its default. The time
// defaults to now so the list's 30-day opening range includes it; CK0 passes a time 40 days back
// to fall outside.
TModelRecvmm receipt(const QString &order, double amount, const QDateTime &time = QDateTime::currentDateTime())
{
    TModelRecvmm r;
    r.Customer = QStringLiteral("华强电子");
    r.OrderCode = order;
    r.TotalAmount = 200000;
    r.RecvMM = amount;
    r.PayMethod = QStringLiteral("银行转帐");
    r.paycurrency = QStringLiteral("人民币");
    r.CreateTime = time;
    return r;
}

// Stock at location A with cost 1.2 and list price 3.4. The goods-flow window shows 3.4 as the
// unit price, so 2 pieces give a TotalCount of 6.8 each.
TModelsimpleIC stockItem(const QString &model, double quantity)
{
    TModelsimpleIC v;
    v.PModel = model;
    v.PProductor = QStringLiteral("TI");
    v.PPackage = QStringLiteral("SOP8");
    v.PProductDate = QStringLiteral("2024");
    v.CompanyCode = QStringLiteral("S01");
    v.StoreLocation = QStringLiteral("A");
    v.PQuantity = quantity;
    v.PCostPrice = 1.2;
    v.PPrice = 3.4;
    return v;
}

// Column texts of a list, in model order.
QStringList columnTexts(const TFinanceListForm &f, const QString &field)
{
    // Reads the column found by field name, row by row in the model's current order, so a sort
    // that reorders the model shows in the returned list.
    QStringList out;
    const int c = f.ColumnOf(field);
    for (int r = 0; r < f.model->rowCount(); ++r)
        out << f.model->cellText(r, c);
    return out;
}

} // namespace

// Each test opens a fresh database with two accounts, an administrator and a clerk. Modal dialogs
// run through scriptedModal, and most tests repeat on every backend through their _data function.
class TestFinanceWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    // Ids of the two accounts open() creates. Tests log in as either, and receiptDetail makes the
    // clerk the owner of its sales order.
    int adminId = 0, clerkId = 0;

    // Reads the backend from the data column, so it only works in tests whose _data adds that
    // column. Tests without one call open(QString) with "sqlite".
    bool open()
    {
        QFETCH(QString, backend);
        return open(backend);
    }
    bool open(const QString &backend)
    {
        // Replacing the pointer gives each test its own temporary home and frees the previous one.
        // The balance export writes its file there.
        m_home = std::make_unique<TempHome>();
        if (!AccountFixture::openFresh(backend))
            return false;
        // Account type 1 is the administrator and 0 the ordinary user. The colleague chooser test
        // counts exactly these two users.
        adminId = AccountFixture::addAccount(QStringLiteral("老板"), QStringLiteral("pw"), 1);
        clerkId = AccountFixture::addAccount(QStringLiteral("出纳"), QStringLiteral("pw"), 0);
        // Every test starts logged in as the administrator. Tests that need the clerk or another
        // user log in again.
        TestUser::login(adminId, QStringLiteral("老板"), 1);
        g_handlers.clear();
        // From here on, each modal window opened through Windows runs scriptedModal instead of a
        // real event loop.
        Windows::setModalRunner(scriptedModal);
        // Fails when either account did not get a positive id.
        return adminId > 0 && clerkId > 0;
    }

private slots:
    // The global modal runner and file choosers are reset to empty before the database closes, so
    // no test hook stays installed.
    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        Windows::setFileChoosers({}, {});
        TestDb::close();
    }

    // ---- receipts

    // A receipt of 150 000 is listed and summed; the list shows the last 30
    // days when opened and sorts the amounts as numbers.
    void receiptListedAndSummed_data() { TestDb::addBackendColumn(); }
    void receiptListedAndSummed()
    {
        if (!open())
            return;
        // Two receipts of today and one 40 days old. With the 30-day default range only CK1 and
        // CK2 are listed.
        for (auto r : {receipt(QStringLiteral("CK1"), 150000), receipt(QStringLiteral("CK2"), 20.5),
                       receipt(QStringLiteral("CK0"), 7, QDateTime::currentDateTime().addDays(-40))})
            QVERIFY(BllRecvmm().AddRecv(r));
        TRecvQryFrm f;
        f.show();
        QCOMPARE(f.datetime1->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(f.model->rowCount(), 2);
        const int amount = f.ColumnOf(QStringLiteral("RecvMM"));
        // The footer sums the listed amounts with two decimals: 150000 + 20.5 = 150020.50.
        // FooterText() and the footer widget must agree.
        QCOMPARE(f.FooterText(amount), QStringLiteral("150020.50"));
        QCOMPARE(f.footer->text(amount), QStringLiteral("150020.50"));
        // A descending sort must compare numbers. As text, "20.5" would sort above "150000".
        f.DBGridEh1->sortByColumn(amount, Qt::DescendingOrder);
        QCOMPARE(columnTexts(f, QStringLiteral("RecvMM")), QStringList({QStringLiteral("150000"), QStringLiteral("20.5")}));
        // The raw cell text keeps the stored value without decimals, while the display role below
        // adds two.
        QCOMPARE(columnTexts(f, QStringLiteral("TotalAmount")).first(), QStringLiteral("200000"));
        // Shown with fixed decimals, aligned right.
        QCOMPARE(f.model->index(0, amount).data().toString(), QStringLiteral("150000.00"));
        // Amount cells are right aligned and vertically centred.
        QCOMPARE(f.model->index(0, amount).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // Filters: the operator and the method.
        f.EdtSeller->setCurrentText(QStringLiteral("出纳"));
        // All receipts were made by the administrator, so filtering on the clerk as operator lists
        // nothing.
        f.BtnFindClick();
        QCOMPARE(f.model->rowCount(), 0);
        // Index 0 takes the operator filter off again.
        f.EdtSeller->setCurrentIndex(0);
        f.Boxpaytype->setCurrentText(QStringLiteral("银行转帐"));
        // The lower-case "ck1" still finds CK1, and Return in the order code field runs the query
        // without the find button.
        f.edtordercode->setText(QStringLiteral("ck1"));
        QTest::keyClick(f.edtordercode, Qt::Key_Return);
        QCOMPARE(columnTexts(f, QStringLiteral("OrderCode")), QStringList({QStringLiteral("CK1")}));
    }

    // The detail panel lists the order's lines; prices only with "1005", and
    // an ordinary user sees the lines of his own orders only.
    void receiptDetail_data()
    {
        QTest::addColumn<QString>("backend");
        // Each row names a user case and whether that user should see the detail panel and its
        // price column.
        QTest::addColumn<int>("user");      // 0 admin, 1 owner without 1005, 2 owner with 1005, 3 other user
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("prices");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("-admin"))) << b << 0 << true << true;
            QTest::newRow(qPrintable(b + QStringLiteral("-owner"))) << b << 1 << true << false;
            QTest::newRow(qPrintable(b + QStringLiteral("-owner-1005"))) << b << 2 << true << true;
            QTest::newRow(qPrintable(b + QStringLiteral("-other"))) << b << 3 << false << false;
        }
    }
    void receiptDetail()
    {
        if (!open())
            return;
        QFETCH(int, user);
        QFETCH(bool, panel);
        QFETCH(bool, prices);
        const QString guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        // The sales order is written directly, owned by the clerk, with one line: LM358, 10 × 2.5
        // = 25.
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyName, "
                                                  "CreateTime, SalesUserName, AddUserID, AddUserName) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                   {guid, QStringLiteral("CK9"), QStringLiteral("华强电子"),
                                    QDateTime::currentDateTime(), QStringLiteral("出纳"), clerkId,
                                    QStringLiteral("出纳")}),
                 1);
        QCOMPARE(pool()->ExecAnSql(QStringLiteral("INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, SalesOrderGUID, "
                                                  "PModel, PQuantity, PPrice, PaymentTaxAmount) VALUES (?, ?, ?, ?, ?, ?)"),
                                   {QStringLiteral("{A1111111-2222-3333-4444-555555555555}"), guid,
                                    QStringLiteral("LM358"), 10, 2.5, 25}),
                 1);
        // The receipt is written while the administrator is logged in. The switch to another user
        // comes only afterwards.
        TModelRecvmm r = receipt(QStringLiteral("CK9"), 25);
        QVERIFY(BllRecvmm().AddRecv(r));
        // Case 0 keeps the administrator. User 77 is not an account; it only differs from the
        // owner.
        if (user == 1)
            TestUser::login(clerkId, QStringLiteral("出纳"), 0);
        else if (user == 2)
            TestUser::login(clerkId, QStringLiteral("出纳"), 0, {QStringLiteral("1005")});
        else if (user == 3)
            TestUser::login(77, QStringLiteral("别人"), 0, {QStringLiteral("1005")});
        TRecvQryFrm f;
        f.show();
        // Every case lists the one receipt. Only the detail panel depends on the user.
        QCOMPARE(f.model->rowCount(), 1);
        // Making a row current is what fills or hides the detail panel for that receipt's order.
        f.DBGridEh1->setCurrentIndex(f.model->index(0, 0));
        QCOMPARE(!f.DetailPanel->isHidden(), panel);
        if (!panel)
            return;
        QCOMPARE(f.detailModel->rowCount(), 1);
        const int price = f.detailModel->fieldNames().indexOf(QStringLiteral("PPrice"));
        QCOMPARE(!f.DetailGrid->isColumnHidden(price), prices);
        QCOMPARE(f.detailModel->hasField(QStringLiteral("PPrice")), prices);
        // Column 1 of the detail holds the model of the order line.
        QCOMPARE(f.detailModel->cellText(0, 1), QStringLiteral("LM358"));
    }

    // The receipt window: 0 is refused, more than receivable - received is
    // refused, the proposed amount is taken; the receipt and the order
    // update are written together or not at all.
    void receiptWindow_data() { TestDb::addBackendColumn(); }
    void receiptWindow()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TrecvmmFrm w;
        TModelRecvmm order;
        order.Customer = QStringLiteral("华强电子");
        order.OrderCode = QStringLiteral("CK100");
        order.TotalAmount = 100;
        order.Recved = 40;
        // The proposed amount is receivable minus received, 100 − 40 = 60. The label shows the
        // receivable with two decimals.
        w.SetOrder(order);
        QCOMPARE(w.edtrecv->text(), QStringLiteral("60"));
        QCOMPARE(w.lblneed->text(), QStringLiteral("100.00"));
        QCOMPARE(w.edtrecv->EditLabel()->text(), QStringLiteral("本次收款："));
        QVERIFY(w.edtrecv->MustDigital());
        w.show();
        // An amount of 0 is refused with a message, and the window stays open.
        w.edtrecv->setText(QStringLiteral("0"));
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("收款金额必须大于0")}));
        QVERIFY(w.isVisible());
        boxes.clear();
        // 60.01 is more than the 60 still owed, so it is refused too.
        w.edtrecv->setText(QStringLiteral("60.01"));
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("收款金额不能大于应收金额")}));
        // The window is hidden before the modal calls, which show it again through scriptedModal.
        w.hide();

        // Through the modal API: the proposed amount, a remark, the order update failing.
        boxes.clear();
        // The handler checks that each TakeReceipt starts with an empty remark. It then types a
        // remark, picks 支票 and presses OK, which asks for confirmation.
        auto take = [](QDialog &d) {
            auto &f = static_cast<TrecvmmFrm &>(d);
            QVERIFY(f.mmoremark->toPlainText().isEmpty());
            f.mmoremark->setPlainText(QStringLiteral("第一笔"));
            f.Boxpaytype->setCurrentText(QStringLiteral("支票"));
            f.btnOKClick();
        };
        // Each TakeReceipt uses up one handler, so one is queued before each call.
        g_handlers << take;
        // The order update callback returns false. After the one confirmation the outcome is
        // Failed and no receipt row stays written.
        QCOMPARE(w.TakeReceipt(order, [](const TModelRecvmm &) { return false; }), TrecvmmFrm::Outcome::Failed);
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定收款吗？")}));
        QCOMPARE(count(QStringLiteral("recvmm")), 0);
        g_handlers << take;
        double updated = 0;
        TModelRecvmm written;
        // Both the callback and the out parameter get the saved receipt: the proposed 60, and a
        // positive ID.
        QCOMPARE(w.TakeReceipt(order, [&](const TModelRecvmm &r) { updated = r.RecvMM; return true; }, &written),
                 TrecvmmFrm::Outcome::Saved);
        QCOMPARE(updated, 60.0);
        QVERIFY(written.ID > 0);
        QCOMPARE(scalar(QStringLiteral("SELECT PayMethod FROM recvmm")).toString(), QStringLiteral("支票"));
        QCOMPARE(scalar(QStringLiteral("SELECT remark FROM recvmm")).toString(), QStringLiteral("第一笔"));
        // Recved keeps the order's earlier received amount, 40, not the new sum.
        QCOMPARE(scalar(QStringLiteral("SELECT Recved FROM recvmm")).toString(), QStringLiteral("40"));
        // A handler that rejects gives Cancelled, and the single row from the saved call is all
        // that exists.
        g_handlers << [](QDialog &d) { d.reject(); };
        QCOMPARE(w.TakeReceipt(order, {}), TrecvmmFrm::Outcome::Cancelled);
        QCOMPARE(count(QStringLiteral("recvmm")), 1);
    }

    // ---- payments

    // A row with only an amount keeps it; quantity x price fills the amount;
    // number cells take numbers only; all rows are stored together.
    void paymentRows_data() { TestDb::addBackendColumn(); }
    void paymentRows()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TPaymmFrm w;
        w.show();
        // ClearRows() empties the grid, and the next two checks fix its size at 10 rows of 8
        // columns.
        w.ClearRows();
        TExcelGrid *g = w.ExcelGrid1;
        QCOMPARE(g->RowCount(), 10);
        QCOMPARE(g->ColCount(), 8);
        g->UserSetCell(TPaymmFrm::ColModel, 0, QStringLiteral("运费"));
        // Row 0 has only an amount, with no quantity or price.
        g->UserSetCell(TPaymmFrm::ColAmount, 0, QStringLiteral("88.8"));
        g->UserSetCell(TPaymmFrm::ColProvider, 0, QStringLiteral("顺丰"));
        g->UserSetCell(TPaymmFrm::ColModel, 1, QStringLiteral("LM358"));
        g->UserSetCell(TPaymmFrm::ColQuantity, 1, QStringLiteral("3"));
        // A quantity without a price leaves the amount empty.
        QCOMPARE(g->Cells(TPaymmFrm::ColAmount, 1), QString());
        g->UserSetCell(TPaymmFrm::ColPrice, 1, QStringLiteral("2.5"));
        // Quantity × price fills the amount: 3 × 2.5 = 7.5.
        QCOMPARE(g->Cells(TPaymmFrm::ColAmount, 1), QStringLiteral("7.5"));
        // Typing: letters are refused in number cells, digits and one point taken.
        g->SetCol(TPaymmFrm::ColQuantity);
        // Keys go to the quantity cell of row 2. In "1a.5.x", "1", "." and "5" are taken, while
        // both letters and the second point are refused, leaving "1.5".
        g->SetRow(2);
        for (QChar c : QStringLiteral("1a.5.x"))
            g->KeyPress(c);
        QCOMPARE(g->Cells(TPaymmFrm::ColQuantity, 2), QStringLiteral("1.5"));
        // Row 2 is emptied again so that only rows 0 and 1 are sent when OK is pressed.
        g->UserSetCell(TPaymmFrm::ColQuantity, 2, QString());
        // Changing the amount row 0 again leaves the typed amount.
        g->UserSetCell(TPaymmFrm::ColRemark, 0, QStringLiteral("月结"));
        // Editing another cell of row 0 must not recompute its amount from the empty quantity and
        // price.
        QCOMPARE(g->Cells(TPaymmFrm::ColAmount, 0), QStringLiteral("88.8"));

        // One confirmation, then the dialog is accepted and both rows are stored together.
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定付款吗？")}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(count(QStringLiteral("paymm")), 2);
        // TotalAmount is read through readAmount because the column may hold text.
        QCOMPARE(Store::readAmount(scalar(QStringLiteral("SELECT TotalAmount FROM paymm WHERE Pmodel = ?"),
                                          {QStringLiteral("运费")})),
                 88.8);
        QCOMPARE(Store::readAmount(scalar(QStringLiteral("SELECT TotalAmount FROM paymm WHERE Pmodel = ?"),
                                          {QStringLiteral("LM358")})),
                 7.5);

        // A pasted amount that is not a number stops the entry with its row.
        boxes.clear();
        w.ClearRows();
        g->UserSetCell(TPaymmFrm::ColModel, 0, QStringLiteral("A"));
        g->UserSetCell(TPaymmFrm::ColAmount, 0, QStringLiteral("5"));
        g->UserSetCell(TPaymmFrm::ColModel, 1, QStringLiteral("B"));
        // SetCells writes the cell as a paste would, without the key filter, so text that is not a
        // number reaches the check.
        g->SetCells(TPaymmFrm::ColAmount, 1, QStringLiteral("五元"));
        w.btnOKClick();
        // The message names the row counted from 1. Row A is not stored either, so the count stays
        // 2.
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("第2行的付款金额不是数字")}));
        QCOMPARE(count(QStringLiteral("paymm")), 2);
        // Nothing valid: the warning of the system.
        boxes.clear();
        w.ClearRows();
        // A row with a model but no amount is not valid, so nothing can be stored.
        g->UserSetCell(TPaymmFrm::ColModel, 0, QStringLiteral("A"));
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("没有一条合规则的记录")}));
    }

    // Rows prepared by the purchase windows carry their order number into
    // the payment; closing with typed input asks first.
    void paymentPreparedAndClose_data() { TestDb::addBackendColumn(); }
    void paymentPreparedAndClose()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        // The purchase order the payment is for (a payment pays its order).
        TModelInstockEx order;
        order.OrderCode = QStringLiteral("RK202401010001");
        order.CompanyName = QStringLiteral("供应商甲");
        order.Stocks.resize(1);
        order.Stocks[0].PModel = QStringLiteral("NE555");
        order.Stocks[0].PQuantity = 100;
        // Stock is not moved, and the given order code is kept, so the payment below can refer to
        // RK202401010001.
        QVERIFY(BllInStockOrder().SaveNewInStockOrder(order, {.moveStock = false, .autoNumber = false}).ok);
        TPaymmFrm w;
        TModelPaymm p;
        p.Pmodel = QStringLiteral("NE555");
        p.Pquantity = 100;
        p.PPrice = 0.35;
        p.TotalAmount = 35;
        p.Provider = QStringLiteral("供应商甲");
        p.OrderCode = QStringLiteral("RK202401010001");
        // Prepared rows fill the grid but do not count as typed input, so IsDirty() stays false.
        w.SetRows({p});
        w.show();
        QVERIFY(!w.IsDirty());
        QCOMPARE(w.ExcelGrid1->Cells(TPaymmFrm::ColAmount, 0), QStringLiteral("35"));
        // A user edit makes the window dirty, and closing it now asks.
        w.ExcelGrid1->UserSetCell(TPaymmFrm::ColRemark, 0, QStringLiteral("首付"));
        QVERIFY(w.IsDirty());
        // Answering Cancel to the save question keeps the window open.
        boxes.choices = {MsgBox::Cancel};
        w.reject();
        QVERIFY(w.isVisible());
        // Yes saves, then closes. The saved payment carries the order code and raises the order's
        // paid amount to 35.
        boxes.choices = {MsgBox::Yes};
        boxes.clear();
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("录入的内容尚未保存，是否保存？")}));
        QCOMPARE(scalar(QStringLiteral("SELECT OrderCode FROM paymm")).toString(), QStringLiteral("RK202401010001"));
        QCOMPARE(scalar(QStringLiteral("SELECT remark FROM paymm")).toString(), QStringLiteral("首付"));
        QCOMPARE(BllInStockOrder().GetOrder(order.InStockGUID).PayAmount, 35.0);
        // The same window is refilled. With No the edit is dropped, and the count stays at the one
        // saved row.
        w.SetRows({p});
        w.show();
        w.ExcelGrid1->UserSetCell(TPaymmFrm::ColRemark, 0, QStringLiteral("x"));
        boxes.choices = {MsgBox::No};
        w.reject();
        QVERIFY(!w.isVisible());
        QCOMPARE(count(QStringLiteral("paymm")), 1);
    }

    // ---- goods flow

    // Three rows with a failure injected at row 2: stock and stockLD stay as
    // they were and the user is told; without the failure they go through.
    void flowFailure_data() { TestDb::addBackendColumn(); }
    void flowFailure()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        TModelsimpleICList items;
        // Three items of 5 pieces each at location A.
        for (const char *m : {"P1", "P2", "P3"}) {
            TModelsimpleIC v = stockItem(QString::fromLatin1(m), 5);
            QVERIFY(BllSimpleIC().AddSimple(false, v));
            items << v;
        }
        TLiuaddform w;
        w.show();
        // The window takes quantity, list price and location from the stock rows: 5, 3.4 and A.
        w.SetStockRows(items);
        TExcelGrid *g = w.ExcelGrid1;
        QCOMPARE(g->Cells(TLiuaddform::ColQuantity, 1), QStringLiteral("5"));
        QCOMPARE(g->Cells(TLiuaddform::ColPrice, 1), QStringLiteral("3.4"));
        QCOMPARE(g->Cells(TLiuaddform::ColLocation, 2), QStringLiteral("A"));
        for (int r = 0; r < 3; ++r) {
            // Each row moves 2 pieces to B.
            g->UserSetCell(TLiuaddform::ColQuantity, r, QStringLiteral("2"));
            g->UserSetCell(TLiuaddform::ColTarget, r, QStringLiteral("B"));
        }
        w.dtpDelivery->setDate(QDate(2024, 6, 1));
        w.edtName->setText(QStringLiteral("客户甲"));
        // The injected failure hits the second row, index 1, after the first row has been handled.
        w.flowFault = [](int row) { return row == 1; };
        w.btnOKClick();
        // After the confirmation the user is told nothing changed, and the window stays open for
        // another try.
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定要执行货物流动吗？"),
                                             QStringLiteral("货物流动登记失败，库存和货物流动记录都没有改变")}));
        QVERIFY(w.isVisible());
        for (const char *m : {"P1", "P2", "P3"}) {
            QCOMPARE(quantityAt(QString::fromLatin1(m), QStringLiteral("A")), 5.0);
            QCOMPARE(quantityAt(QString::fromLatin1(m), QStringLiteral("B")), 0.0);
        }
        QCOMPARE(count(QStringLiteral("stockLD")), 0);
        // No rows were left at location B: still one ic row per item.
        QCOMPARE(count(QStringLiteral("ic")), 3);

        boxes.clear();
        // Without the injected failure the same rows go through: P2 has 5 − 2 = 3 at A and 2 at B.
        w.flowFault = {};
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定要执行货物流动吗？"), QStringLiteral("保存成功")}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(quantityAt(QStringLiteral("P2"), QStringLiteral("A")), 3.0);
        QCOMPARE(quantityAt(QStringLiteral("P2"), QStringLiteral("B")), 2.0);
        QCOMPARE(count(QStringLiteral("stockLD")), 3);
        // The customer typed into edtName is stored on every flow row.
        QCOMPARE(scalar(QStringLiteral("SELECT Customer FROM stockLD WHERE Pmodel = ?"), {QStringLiteral("P3")}).toString(),
                 QStringLiteral("客户甲"));

        // The list: newest first, sums in the footer.
        TLiuzform list;
        list.show();
        QCOMPARE(list.model->rowCount(), 3);
        // Three rows of 2 pieces give 6. Each row's total is 2 × 3.4 = 6.8, so the footer shows
        // 20.40.
        QCOMPARE(list.FooterText(list.ColumnOf(QStringLiteral("PQuantity"))), QStringLiteral("6"));
        QCOMPARE(list.FooterText(list.ColumnOf(QStringLiteral("TotalCount"))), QStringLiteral("20.40"));
        // Deleting a record leaves stock and is logged.
        list.DBGridEh1->setCurrentIndex(list.model->index(0, 0));
        boxes.clear();
        // Deleting asks once. It removes the record but leaves B's 2 pieces, and writes one log
        // entry.
        list.btndeleteClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定要删除吗？")}));
        QCOMPARE(list.model->rowCount(), 2);
        QCOMPARE(quantityAt(QStringLiteral("P2"), QStringLiteral("B")), 2.0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                        {QStringLiteral("删除货物流动")})
                     .toInt(),
                 1);
    }

    // Stock rows handed over without "1002" carry no list price.
    void flowPricesByPrivilege()
    {
        // Runs only on sqlite because it has no backend column.
        if (!open(QStringLiteral("sqlite")))
            return;
        // The clerk has no extra rights, so the price handed over must come out as 0 instead of
        // 3.4.
        TestUser::login(clerkId, QStringLiteral("出纳"), 0);
        TLiuaddform w;
        w.SetStockRows({stockItem(QStringLiteral("P1"), 5)});
        QCOMPARE(w.ExcelGrid1->Cells(TLiuaddform::ColPrice, 0), QStringLiteral("0"));
    }

    // ---- balances

    // An ordinary user makes entries in his own name only; both amounts
    // must be filled; deletions are logged.
    void balanceEntry_data() { TestDb::addBackendColumn(); }
    void balanceEntry()
    {
        if (!open())
            return;
        MsgRecorder boxes;
        // The clerk cannot pick another maker: the chooser is disabled and set to his own name.
        TestUser::login(clerkId, QStringLiteral("出纳"), 0);
        TbalancemmFrm w;
        w.show();
        QVERIFY(!w.EdtSeller->isEnabled());
        QCOMPARE(w.EdtSeller->currentText(), QStringLiteral("出纳"));
        QCOMPARE(w.dtpTradeDate->date(), QDate::currentDate());
        w.edtaddress->setText(QStringLiteral("工行"));
        // With only the place filled, the income is asked for first and then the expense.
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("收入金额必须填写")}));
        boxes.clear();
        w.edtrecv->setText(QStringLiteral("1000"));
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("支出金额必须填写")}));
        boxes.clear();
        w.edtpay->setText(QStringLiteral("200.5"));
        // The balance is typed by the user: 1000 − 200.5 = 799.5.
        w.edtbalance->setText(QStringLiteral("799.5"));
        w.btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确定保存吗？")}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(scalar(QStringLiteral("SELECT Username FROM Balance")).toString(), QStringLiteral("出纳"));

        // An administrator chooses the maker.
        TestUser::login(adminId, QStringLiteral("老板"), 1);
        // The same window is shown again as the administrator, which enables the maker chooser.
        w.show();
        QVERIFY(w.EdtSeller->isEnabled());
        QVERIFY(w.EdtSeller->findText(QStringLiteral("出纳")) >= 0);
        w.EdtSeller->setCurrentText(QStringLiteral("出纳"));
        w.edtrecv->setText(QStringLiteral("5"));
        // An expense of 0 counts as filled.
        w.edtpay->setText(QStringLiteral("0"));
        w.btnOKClick();
        QCOMPARE(count(QStringLiteral("Balance")), 2);

        TBalanceQryFrm list;
        list.show();
        QCOMPARE(list.model->rowCount(), 2);
        // The footers sum both entries: 1000 + 5 = 1005.00 and 200.5 + 0 = 200.50.
        QCOMPARE(list.FooterText(list.ColumnOf(QStringLiteral("Recv"))), QStringLiteral("1005.00"));
        QCOMPARE(list.FooterText(list.ColumnOf(QStringLiteral("Pay"))), QStringLiteral("200.50"));
        // Both entries were made in the clerk's name, so filtering on 老板 lists none.
        list.EdtSeller->setCurrentText(QStringLiteral("老板"));     // a change runs the query
        QCOMPARE(list.model->rowCount(), 0);
        list.EdtSeller->setCurrentIndex(0);
        QCOMPARE(list.model->rowCount(), 2);
        list.DBGridEh1->setCurrentIndex(list.model->index(0, 0));
        boxes.clear();
        // A "no" to the delete question keeps the row. The next "yes" removes one entry from the
        // list and the table.
        boxes.answers = {false};
        list.btndeleteClick();
        QCOMPARE(list.model->rowCount(), 2);
        boxes.answers = {true};
        list.btndeleteClick();
        QCOMPARE(list.model->rowCount(), 1);
        QCOMPARE(count(QStringLiteral("Balance")), 1);
        // The log keeps the deleted row's old data as field=value text, including the trade place.
        const QString old = scalar(QStringLiteral("SELECT OldData FROM OperationLog WHERE OperateName = ?"),
                                   {QStringLiteral("删除余额")})
                                .toString();
        QVERIFY2(old.contains(QStringLiteral("交易地点=工行")), qPrintable(old));

        // Export of the list as shown, logged.
        const QString file = m_home->file(QStringLiteral("balance"));
        // The chooser returns a name without an extension, and the export adds ".CSV". The chooser
        // is reset right after so later tests cannot reuse it.
        Windows::setFileChoosers([file](QWidget *, const QString &) { return file; }, {});
        list.btnoutputClick();
        Windows::setFileChoosers({}, {});
        QVERIFY(QFile::exists(file + QStringLiteral(".CSV")));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                        {QStringLiteral("导出余额")})
                     .toInt(),
                 1);
    }

    // ---- layouts

    // Each list keeps its column order, widths and sort marker through
    // closing and reopening, in its own section of "gridfile.ini".
    void layoutSurvives_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("section");
        // Each list kind and the ini section its layout must be written to.
        QTest::newRow("receipts") << 0 << QStringLiteral("Recvqry");
        QTest::newRow("payments") << 1 << QStringLiteral("payqry");
        QTest::newRow("balances") << 2 << QStringLiteral("Balanceqry");
        QTest::newRow("goods flow") << 3 << QStringLiteral("Liudongqry");
    }
    void layoutSurvives()
    {
        // Runs only on sqlite because the data rows carry no backend.
        if (!open(QStringLiteral("sqlite")))
            return;
        QFETCH(int, kind);
        QFETCH(QString, section);
        auto make = [kind]() -> std::unique_ptr<TFinanceListForm> {
            switch (kind) {
            case 0: return std::make_unique<TRecvQryFrm>();
            case 1: return std::make_unique<TPayQryFrm>();
            case 2: return std::make_unique<TBalanceQryFrm>();
            default: return std::make_unique<TLiuzform>();
            }
        };
        QStringList fields;
        {
            auto f = make();
            f->show();
            QCOMPARE(f->LayoutSection(), section);
            fields = f->model->fieldNames();
            // Column 1 gets width 211. Logical column 0 moves to visual position 2, and column 3
            // is sorted descending.
            f->DBGridEh1->setColumnWidth(1, 211);
            f->DBGridEh1->horizontalHeader()->moveSection(0, 2);
            f->DBGridEh1->sortByColumn(3, Qt::DescendingOrder);
            f->hide();
        }
        QSettings ini(AppPaths::file(QStringLiteral("gridfile.ini")), QSettings::IniFormat);
        // One key per column, named after the section, the grid and the column's field. Its value
        // has nine comma-separated parts, the second being the width.
        const QString key = section + QStringLiteral("/DBGridEh1.") + fields.at(1);
        const QStringList value = ini.value(key).toString().split(QLatin1Char(','));
        QCOMPARE(value.size(), 9);
        QCOMPARE(value.at(1), QStringLiteral("211"));
        // A new form, not yet shown, must already carry the width, the order and the sort marker.
        auto f = make();
        QCOMPARE(f->DBGridEh1->columnWidth(1), 211);
        QCOMPARE(f->DBGridEh1->horizontalHeader()->visualIndex(0), 2);
        QCOMPARE(f->DBGridEh1->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(f->DBGridEh1->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // ---- chooser and wiring

    // The colleague chooser lists every user, the first chosen, and asks
    // before it closes with OK.
    void colleagueChooser()
    {
        if (!open(QStringLiteral("sqlite")))
            return;
        MsgRecorder boxes;
        // Repeated calls return the same chooser object.
        Tchoserecvfrm *c = Choserecvfrm();
        QCOMPARE(Choserecvfrm(), c);
        QCOMPARE(c->windowTitle(), QStringLiteral("选择用户"));
        c->show();
        // It lists the two accounts from open(), and the administrator is chosen first.
        QCOMPARE(c->EdtSeller->count(), 2);
        QCOMPARE(c->ChosenName(), QStringLiteral("老板"));
        c->EdtSeller->setCurrentIndex(1);
        // A "no" to the question keeps the chooser open with the clerk picked. The next OK closes
        // it as accepted.
        boxes.answers = {false};
        c->btnOKClick();
        QCOMPARE(boxes.texts(), QStringList({QStringLiteral("确实要分配给该用户吗？")}));
        QVERIFY(c->isVisible());
        c->btnOKClick();
        QVERIFY(!c->isVisible());
        QCOMPARE(c->result(), int(QDialog::Accepted));
        QCOMPARE(c->ChosenName(), QStringLiteral("出纳"));
    }

    // The main window's four buttons open the lists as tabs; the stock
    // query's "库存流动" hands its selected rows to the goods-flow window.
    void wiring()
    {
        if (!open(QStringLiteral("sqlite")))
            return;
        auto main = std::make_unique<TMainForm>();
        // The main window's clock timer is stopped so it does not run during the test.
        main->nowtimer->stop();
        InstallWindows();
        const int before = Windows::all().size();
        // Installing the finance windows after InstallWindows adds none.
        InstallFinanceWindows();
        QCOMPARE(Windows::all().size(), before);
        const QList<QPair<QString, QWidget *>> buttons{
            {QStringLiteral("btnrecvqry"), Windows::find<TRecvQryFrm>()},
            {QStringLiteral("btnpayqry"), Windows::find<TPayQryFrm>()},
            {QStringLiteral("btnbalance"), Windows::find<TBalanceQryFrm>()},
            {QStringLiteral("Button1"), Windows::find<TLiuzform>()}};
        // Each button needs a registered opener, and clicking it makes that form's tab the current
        // page.
        for (const auto &b : buttons) {
            QVERIFY(b.second);
            QVERIFY(main->HasOpener(b.first));
            main->NavClick(b.first);
            QCOMPARE(main->Formpage->currentWidget(), static_cast<Tbaseform *>(b.second)->Ftab);
        }

        // One stock item of 9 pieces that the stock query must find.
        TModelsimpleIC v = stockItem(QStringLiteral("NE555"), 9);
        QVERIFY(BllSimpleIC().AddSimple(false, v));
        auto *stock = Windows::find<TStockQryForm>();
        QVERIFY(stock->HasAction(stock->btnStockFlow));
        stock->KeyMemo->setPlainText(QStringLiteral("NE555"));
        stock->QryBtnClick();
        QCOMPARE(stock->model->rowCount(), 1);
        stock->DBGrid1->selectRow(0);
        QString seen;
        // The handler records the model and quantity the flow window received in row 0, then
        // rejects so nothing is stored.
        g_handlers << [&seen](QDialog &d) {
            auto &f = static_cast<TLiuaddform &>(d);
            seen = f.ExcelGrid1->Cells(TLiuaddform::ColModel, 0) + QLatin1Char('/')
                   + f.ExcelGrid1->Cells(TLiuaddform::ColQuantity, 0);
            d.reject();
        };
        QVERIFY(stock->RunAction(stock->btnStockFlow));
        QCOMPARE(seen, QStringLiteral("NE555/9"));
        // The main window is destroyed here, while the application object still exists.
        main.reset();
    }
};

// A hand-written main sets the environment before QApplication is created, which QTEST_MAIN would
// not allow.
int main(int argc, char *argv[])
{
    // The wiring test installs every window, the stock query's browser too:
    // as root it runs only without its sandbox.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A QApplication is needed because every test builds widgets.
    QApplication app(argc, argv);
    TestFinanceWindows tc;
    // Lets QTest resolve source-relative paths the way its own main would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_financewindows.moc"
