// The sales desk on every backend the tests can reach: receipts propose what
// is outstanding and set the status from the stored amounts; a batch receipt
// takes each order once; two workstations taking receipts on one order at
// the same moment both keep theirs; an ordinary user lists, exports, counts
// and settles only his own orders; shipped and fully paid orders are not
// deleted; unpaid orders due soon are painted; typed wildcards match
// literally; the profit statistics group in the four ways; the statement
// takes its customer from the customer record; and the window's wiring.
#include "accountfixture.h"
#include "ui/baseform.h"
#include "ui/choseoptionform.h"
#include "ui/windows.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/store.h"
#include "controls/vellabeledit.h"
#include "customers/bllcustomer.h"
#include "finance/bllrecvmm.h"
#include "finance/recvmmfrm.h"
#include "orders/bllsellorder.h"
#include "sales/bllsellqry.h"
#include "sales/orderqrysellform.h"
#include "sales/teesellmoneyform.h"
#include "shell/installwindows.h"
#include "shell/mainform.h"
#include "shell/noticeform.h"
#include "testsupport.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

const char *const kWorkerFlag = "--receipt-worker";
constexpr int kWorkerReceipts = 10;

using Handler = std::function<void(QDialog &)>;
QList<Handler> g_handlers;

int scriptedModal(QDialog &d)
{
    d.setResult(QDialog::Rejected);
    d.show();
    if (!g_handlers.isEmpty())
        g_handlers.takeFirst()(d);
    const int r = d.result();
    d.hide();
    return r;
}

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

struct Line {
    QString model;
    double quantity;
    double price;
    double cost;
};

struct OrderSpec {
    QString customerCode = QStringLiteral("C01");
    QString customerName = QStringLiteral("华强电子");
    QString salesman = QStringLiteral("张三");
    QDateTime created = QDateTime::currentDateTime();
    int salesStatus = OrderCodes::Shipped;
    double needPay = 100;
    double payAmount = 0;
    int addUser = 0;            // 0: the logged-in user
    QDate due;                  // expected payment date
    QList<Line> lines{{QStringLiteral("LM358"), 1, 100, 60}};
};

// Stores an order as it is (no number, no stock movement); its GUID.
QString addOrder(const OrderSpec &s)
{
    static int n = 0;
    TModelSellOrderEx o;
    o.OrderCode = QStringLiteral("CK%1").arg(++n, 6, 10, QLatin1Char('0'));
    o.CompanyCode = s.customerCode;
    o.CompanyName = s.customerName;
    o.Linkman = QStringLiteral("订单联系人");
    o.SalesUserName = s.salesman;
    o.SalesStatus = s.salesStatus;
    o.NeedPay = s.needPay;
    o.PayAmount = s.payAmount;
    o.PayStatus = s.payAmount <= 0 ? OrderCodes::PaidNone
                  : s.payAmount >= s.needPay ? OrderCodes::PaidFull
                                             : OrderCodes::PaidPart;
    o.OrderDate = s.created;
    o.CreateTime = s.created;
    o.recvmoneydate = s.due.isValid() ? s.due : QDate::currentDate().addDays(30);
    o.AddUserID = s.addUser ? s.addUser : CurrentUserID;
    o.AddUserName = s.addUser ? QStringLiteral("别人") : CurrentUserName;
    for (const Line &l : s.lines) {
        TModelSellOrderDetail d;
        d.PModel = l.model;
        d.PProductor = QStringLiteral("TI");
        d.PQuantity = l.quantity;
        d.PPrice = l.price;
        d.PCostPrice = l.cost;
        d.PaymentAmount = l.quantity * l.price;
        d.PaymentTaxAmount = l.quantity * l.price;
        o.Stocks << d;
    }
    if (!BllSellOrder().AddOrder(o))
        return {};
    return o.SalesOrderGUID;
}

TReceiptState stateOf(const QString &guid)
{
    TReceiptState s;
    BllSellOrder().GetReceiptState(guid, &s);
    return s;
}

// Receipts of an order: RecvMM, Recved, TotalAmount, remark, by id.
QList<QStringList> receiptsOf(const QString &orderCode)
{
    QList<QStringList> out;
    TPoolQuery *q = pool()->OpenDataset(
        QStringLiteral("SELECT RecvMM, Recved, TotalAmount, remark FROM recvmm WHERE OrderCode = ? ORDER BY ID"),
        {orderCode});
    for (int i = 0; i < q->recordCount(); ++i)
        out << QStringList{BllRecvmm::AmountText(Store::readAmount(q->value(i, 0))),
                           BllRecvmm::AmountText(Store::readAmount(q->value(i, 1))),
                           BllRecvmm::AmountText(Store::readAmount(q->value(i, 2))), Store::readText(q->value(i, 3))};
    q->close();
    return out;
}

// The model rows of the list that belong to the order.
QList<int> rowsOf(TOrder_QrySellForm &f, const QString &guid)
{
    QList<int> rows;
    for (int r = 0; r < f.model->rowCount(); ++r)
        if (Store::readText(f.model->value(r, QStringLiteral("SalesOrderGUID"))) == guid)
            rows << r;
    return rows;
}

void selectRows(TOrder_QrySellForm &f, const QList<int> &rows)
{
    QItemSelectionModel *s = f.DBGridEh1->selectionModel();
    s->clearSelection();
    for (int r : rows)
        s->select(f.model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        s->setCurrentIndex(f.model->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

void setCurrent(TOrder_QrySellForm &f, int row)
{
    f.DBGridEh1->setCurrentIndex(f.model->index(row, 0));
}

// A window with a wide date range (every order of the fixtures).
void widen(TOrder_QrySellForm &f)
{
    f.datetime1->setDate(QDate::currentDate().addDays(-60));
    f.datetime2->setDate(QDate::currentDate().addDays(1));
}

// Worker: takes kWorkerReceipts receipts of 2 on the order, all at once with
// the other worker, and prints "TAKEN n".
int runWorker()
{
    QTextStream err(stderr);
    QTemporaryDir home;
    TDataModule1 dm;
    if (!TestWorker::connect(err, dm, home))
        return 3;
    CurrentUserID = TestWorker::value(QStringLiteral("RECEIPT_USER")).toInt();
    CurrentUserName = QStringLiteral("worker%1").arg(CurrentUserID);
    CurrentUserType = 1;
    const QString guid = TestWorker::value(QStringLiteral("ORDER"));
    const qint64 wait = TestWorker::value(QStringLiteral("START")).toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(quint64(wait));
    int taken = 0;
    for (int i = 0; i < kWorkerReceipts; ++i) {
        TModelRecvmm r;
        r.Customer = QStringLiteral("华强电子");
        r.RecvMM = 2;
        r.PayMethod = QStringLiteral("现金");
        if (BllSellQry().TakeReceipt(guid, r) == BllSellQry::ReceiptError::None)
            ++taken;
    }
    std::printf("TAKEN %d\n", taken);
    std::fflush(stdout);
    DataModule1->Disconnect();
    return 0;
}

} // namespace

class TestSellQry : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;
    int adminId = 0;

    bool open()
    {
        QFETCH(QString, backend);
        m_home = std::make_unique<TempHome>();
        if (!AccountFixture::openFresh(backend))
            return false;
        adminId = AccountFixture::addAccount(QStringLiteral("老板"), QStringLiteral("pw"), 1);
        TestUser::login(adminId, QStringLiteral("老板"), 1);
        g_handlers.clear();
        Windows::setModalRunner(scriptedModal);
        return adminId > 0;
    }

private slots:
    void cleanupTestCase()
    {
        Windows::setModalRunner({});
        Windows::setFileChoosers({}, {});
        TestDb::close();
    }

    // Receivable 100 with 40 received: the receipt window proposes 60;
    // taking 60 makes it 100 and "全收", taking 50 makes it 90 and "未收全".
    // The receipt row records the receivable and what was received before.
    void receipt_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("received");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("listed");
        for (const QString &b : TestDb::backends()) {
            QTest::newRow(qPrintable(b + QStringLiteral("-60"))) << b << QString() << 100.0 << 1 << "全收";
            QTest::newRow(qPrintable(b + QStringLiteral("-50"))) << b << "50" << 90.0 << 3 << "未收全";
            // Within the cent of the receivable counts as fully received.
            QTest::newRow(qPrintable(b + QStringLiteral("-cent"))) << b << "59.996" << 99.996 << 1 << "全收";
        }
    }
    void receipt()
    {
        if (!open())
            return;
        QFETCH(QString, typed);
        QFETCH(double, received);
        QFETCH(int, status);
        QFETCH(QString, listed);
        OrderSpec s;
        s.payAmount = 40;
        const QString guid = addOrder(s);
        QVERIFY(!guid.isEmpty());
        TrecvmmFrm recv;
        TOrder_QrySellForm f;
        QVERIFY(TOrder_QrySellForm::IsPending(f.btnrecvmoney));
        f.SetReceiptAsker([&recv](const TModelRecvmm &o) { return recv.AskReceipt(o); });
        QVERIFY(!TOrder_QrySellForm::IsPending(f.btnrecvmoney));
        widen(f);
        f.Query();
        QCOMPARE(f.model->rowCount(), 1);
        setCurrent(f, 0);

        QString proposed;
        g_handlers << [&](QDialog &d) {
            auto &w = static_cast<TrecvmmFrm &>(d);
            proposed = w.edtrecv->text();
            if (!typed.isEmpty())
                w.edtrecv->setText(typed);
            w.btnOKClick();
        };
        MsgRecorder rec;
        f.btnrecvmoneyClick();
        QCOMPARE(proposed, QStringLiteral("60"));
        QVERIFY2(rec.texts().contains(QStringLiteral("收款成功!")), qPrintable(rec.texts().join('|')));
        const TReceiptState st = stateOf(guid);
        QCOMPARE(st.payAmount, received);
        QCOMPARE(st.payStatus, status);
        const QList<QStringList> rows = receiptsOf(st.orderCode);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).mid(0, 3),
                 (QStringList{BllRecvmm::AmountText(received - 40), QStringLiteral("40"), QStringLiteral("100")}));
        // The list was run again and shows the new status.
        QCOMPARE(f.model->data(f.model->index(0, f.ColumnOf(QStringLiteral("PayStatus")))).toString(), listed);

        // A fully received order is not taken again.
        if (status == 1) {
            setCurrent(f, 0);
            rec.clear();
            f.btnrecvmoneyClick();
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("本单已收款!")});
            QCOMPARE(receiptsOf(st.orderCode).size(), 1);
        }
    }

    // A receipt above what is still outstanding (another workstation took
    // money meanwhile) is refused and leaves nothing behind.
    void receiptAboveOutstanding_data() { TestDb::addBackendColumn(); }
    void receiptAboveOutstanding()
    {
        if (!open())
            return;
        OrderSpec s;
        s.payAmount = 40;
        const QString guid = addOrder(s);
        TModelRecvmm r;
        r.RecvMM = 50;
        QCOMPARE(BllSellQry().TakeReceipt(guid, r), BllSellQry::ReceiptError::None);
        r = TModelRecvmm();
        r.RecvMM = 20;
        QCOMPARE(BllSellQry().TakeReceipt(guid, r), BllSellQry::ReceiptError::TooMuch);
        QCOMPARE(stateOf(guid).payAmount, 90.0);
        QCOMPARE(receiptsOf(stateOf(guid).orderCode).size(), 1);
        r.RecvMM = 0;
        QCOMPARE(BllSellQry().TakeReceipt(guid, r), BllSellQry::ReceiptError::NotPositive);
    }

    // Batch receipts: three lines of one order selected make one receipt; a
    // selection A, B, A takes A once and B once; fully paid orders are passed.
    void batchReceipt_data() { TestDb::addBackendColumn(); }
    void batchReceipt()
    {
        if (!open())
            return;
        OrderSpec a;
        a.lines = {{QStringLiteral("LM358"), 1, 10, 5}, {QStringLiteral("NE555"), 2, 10, 5}, {QStringLiteral("TL431"), 3, 10, 5}};
        a.needPay = 60;
        a.payAmount = 15;
        const QString ga = addOrder(a);
        OrderSpec b;
        b.needPay = 80;
        const QString gb = addOrder(b);
        OrderSpec c;
        c.payAmount = 100;
        const QString gc = addOrder(c);
        TOrder_QrySellForm f;
        widen(f);
        f.Query();
        QCOMPARE(f.model->rowCount(), 5);

        MsgRecorder rec;
        selectRows(f, rowsOf(f, ga));
        f.BtnrecvbatchClick();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("确定要批量收款吗？"),
                                           QStringLiteral("请再次确认，您需要将选中的单据设为已收款吗？"),
                                           QStringLiteral("批量收款成功!")}));
        const QString codeA = stateOf(ga).orderCode;
        QCOMPARE(receiptsOf(codeA), (QList<QStringList>{{QStringLiteral("45"), QStringLiteral("15"), QStringLiteral("60"),
                                                         QStringLiteral("批量收款")}}));
        QCOMPARE(stateOf(ga).payStatus, 1);

        // A, B, A (A already paid now, C fully paid from the start).
        f.Query();
        const QList<int> ra = rowsOf(f, ga), rb = rowsOf(f, gb), rc = rowsOf(f, gc);
        selectRows(f, {rb.first(), ra.first(), rc.first(), ra.last()});
        rec.clear();
        f.BtnrecvbatchClick();
        QVERIFY(rec.texts().contains(QStringLiteral("批量收款成功!")));
        QCOMPARE(receiptsOf(codeA).size(), 1);
        QCOMPARE(receiptsOf(stateOf(gb).orderCode).size(), 1);
        QCOMPARE(stateOf(gb).payAmount, 80.0);
        QCOMPARE(receiptsOf(stateOf(gc).orderCode).size(), 0);

        // Unit level: the same order twice in one batch.
        OrderSpec d;
        const QString gd = addOrder(d);
        int taken = -1;
        QCOMPARE(BllSellQry().TakeFullReceipts({gd, gd.toLower(), gd}, &taken), BllSellQry::ReceiptError::None);
        QCOMPARE(taken, 1);
        QCOMPARE(stateOf(gd).payAmount, 100.0);

        // Answering no to either question changes nothing.
        OrderSpec e;
        const QString ge = addOrder(e);
        f.Query();
        for (const QList<bool> &answers : {QList<bool>{false}, QList<bool>{true, false}}) {
            selectRows(f, rowsOf(f, ge));
            rec.answers = answers;
            f.BtnrecvbatchClick();
            QCOMPARE(stateOf(ge).payAmount, 0.0);
        }
    }

    // Two workstations take receipts on one order at the same moment: every
    // receipt is kept, and each records what was received before it.
    void concurrentReceipts_data() { TestDb::addBackendColumn(); }
    void concurrentReceipts()
    {
        if (!open())
            return;
        OrderSpec s;
        s.needPay = 100;
        const QString guid = addOrder(s);
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 2500;
        QList<QProcess *> workers;
        for (int w = 0; w < 2; ++w) {
            QProcess *p = TestWorker::start(this, QLatin1String(kWorkerFlag),
                                            {{QStringLiteral("ORDER"), guid},
                                             {QStringLiteral("RECEIPT_USER"), QString::number(100 + w)},
                                             {QStringLiteral("START"), QString::number(startAt)}});
            p->setProcessChannelMode(QProcess::SeparateChannels);
            workers << p;
        }
        int taken = 0;
        for (QProcess *p : workers) {
            QVERIFY2(p->waitForFinished(120000), "worker did not finish");
            const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
            const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
            QVERIFY2(p->exitCode() == 0, qPrintable(errors));
            for (const QString &line : out.split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("TAKEN ")))
                    taken += line.mid(6).toInt();
            delete p;
        }
        QCOMPARE(taken, 2 * kWorkerReceipts);
        const TReceiptState st = stateOf(guid);
        QCOMPARE(st.payAmount, 2.0 * taken);
        QCOMPARE(st.payStatus, 3);
        const QList<QStringList> rows = receiptsOf(st.orderCode);
        QCOMPARE(rows.size(), taken);
        // What was received before each receipt: 0, 2, 4, ... each once.
        QSet<QString> before;
        for (const QStringList &r : rows)
            before.insert(r.at(1));
        QCOMPARE(before.size(), taken);
        for (int i = 0; i < taken; ++i)
            QVERIFY2(before.contains(BllRecvmm::AmountText(2.0 * i)), qPrintable(QString::number(2 * i)));
    }

    // An ordinary user lists, exports, counts and settles only the orders
    // he created; without "1001" and "1005" no price leaves the database (nor
    // the line amounts, which give the price away) and the statistics explain
    // why they need both prices.
    void ownOrdersOnly_data() { TestDb::addBackendColumn(); }
    void ownOrdersOnly()
    {
        if (!open())
            return;
        const int clerk = AccountFixture::addAccount(QStringLiteral("小王"), QStringLiteral("pw"), 0);
        OrderSpec other;
        other.addUser = adminId;
        other.lines = {{QStringLiteral("LM358"), 1, 100, 60}};
        addOrder(other);
        TestUser::login(clerk, QStringLiteral("小王"), 0);
        OrderSpec mine;
        mine.lines = {{QStringLiteral("NE555"), 2, 50, 30}};
        addOrder(mine);

        TOrder_QrySellForm f;
        widen(f);
        f.Query();
        QCOMPARE(f.model->rowCount(), 1);
        QCOMPARE(Store::readText(f.model->value(0, QStringLiteral("pmodel"))), QStringLiteral("NE555"));
        QVERIFY(!f.model->hasField(QStringLiteral("PCostPrice")));
        QVERIFY(!f.model->hasField(QStringLiteral("pprice")));
        QVERIFY(!f.model->hasField(QStringLiteral("paymentamount")));
        QVERIFY(!f.model->hasField(QStringLiteral("paymenttaxamount")));
        for (const char *field : {"PCostPrice", "pprice", "paymentamount", "paymenttaxamount"})
            QVERIFY(f.DBGridEh1->isColumnHidden(f.ColumnOf(QLatin1String(field))));
        QCOMPARE(f.FooterText(f.ColumnOf(QStringLiteral("pquantity"))), QStringLiteral("2"));

        // Export: his row, no price column, the log holds the criteria and the count.
        const QString file = m_home->file(QStringLiteral("sales.csv"));
        Windows::setFileChoosers([&](QWidget *, const QString &) { return file; }, {});
        MsgRecorder rec;
        f.btnoutputClick();
        QVERIFY(rec.texts().contains(QStringLiteral("导出完毕")));
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY(text.contains(QStringLiteral("NE555")));
        QVERIFY(!text.contains(QStringLiteral("LM358")));
        QVERIFY(!text.contains(QStringLiteral("进价")));
        QVERIFY(!text.contains(QStringLiteral("单价")));
        QVERIFY(!text.contains(QStringLiteral("金额")));
        const QString logged = Store::readText(scalar(
            QStringLiteral("SELECT NewData FROM OperationLog WHERE OperateName = ? ORDER BY LogID DESC"),
            {QStringLiteral("导出销售单完成")}));
        QVERIFY2(logged.contains(QStringLiteral("行数：1")) && logged.contains(QStringLiteral("收款状态：")),
                 qPrintable(logged));
        QVERIFY(!logged.contains(QStringLiteral("NE555")));

        // Statistics: refused without both prices (profit and either price
        // give the other away), and only his orders with them.
        rec.clear();
        f.BtnCountClick();
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("进价")));
        TchartItemList items;
        for (const QString &right : {DataRight::SeeCostPrice, DataRight::SeeSalePrice}) {
            TestUser::login(clerk, QStringLiteral("小王"), 0, {right});
            rec.clear();
            f.BtnCountClick();
            QCOMPARE(rec.shown.size(), 1);
            QVERIFY(rec.texts().first().contains(QStringLiteral("查看售价")));
            QCOMPARE(BllSellQry().ProfitGroups(TProfitGrouping::ByModel, QDate::currentDate().addDays(-1),
                                               QDate::currentDate(), &items),
                     BllSellQry::ProfitError::NoCostRight);
            QVERIFY(items.isEmpty());
        }
        TestUser::login(clerk, QStringLiteral("小王"), 0, {DataRight::SeeCostPrice, DataRight::SeeSalePrice});
        QCOMPARE(BllSellQry().ProfitGroups(TProfitGrouping::ByModel, QDate::currentDate().addDays(-1),
                                           QDate::currentDate(), &items),
                 BllSellQry::ProfitError::None);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0).DispTxt, QStringLiteral("NE555"));
        QCOMPARE(items.at(0).DispValue, 40.0);

        // Statement: his orders of the customer only.
        f.edtbuyer->setText(QStringLiteral("C01"));
        TSellStatement st;
        QVERIFY(f.PrepareStatement(&st));
        QCOMPARE(st.lines.size(), 1);
        QCOMPARE(st.sumNeedPay, 100.0);
    }

    // Deleting: an order both shipped and fully received is refused, one not
    // shipped but with money received too (its receipts go first), one
    // without money received is deleted with its lines after the question.
    void deletion_data() { TestDb::addBackendColumn(); }
    void deletion()
    {
        if (!open())
            return;
        OrderSpec done;
        done.payAmount = 100;
        const QString g1 = addOrder(done);
        OrderSpec waiting = done;
        waiting.salesStatus = OrderCodes::NotShipped;
        const QString g2 = addOrder(waiting);
        TOrder_QrySellForm f;
        widen(f);
        f.Query();
        MsgRecorder rec;
        setCurrent(f, rowsOf(f, g1).first());
        f.btndeleteClick();
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown.first().kind, MsgBox::Error);
        QCOMPARE(rec.shown.first().caption, QStringLiteral("警告"));
        QCOMPARE(rec.shown.first().text, QStringLiteral("已完成并且已收款的销售单不允许删除"));
        QVERIFY(!BllSellOrder().GetOrder(g1).SalesOrderGUID.isEmpty());

        rec.clear();
        const QString code2 = BllSellOrder().GetOrder(g2).OrderCode;
        setCurrent(f, rowsOf(f, g2).first());
        f.btndeleteClick();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("您确定要删除销售单") + code2 + QStringLiteral("吗？"),
                                           QStringLiteral("该销售单已有收款记录，收款记录删除之前不能删除该销售单")}));
        QVERIFY(!BllSellOrder().GetOrder(g2).SalesOrderGUID.isEmpty());

        OrderSpec unpaid = waiting;
        unpaid.payAmount = 0;
        const QString g3 = addOrder(unpaid);
        f.Query();
        rec.clear();
        const QString code3 = BllSellOrder().GetOrder(g3).OrderCode;
        setCurrent(f, rowsOf(f, g3).first());
        f.btndeleteClick();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("您确定要删除销售单") + code3 + QStringLiteral("吗？"),
                                           QStringLiteral("删除完成")}));
        QVERIFY(BllSellOrder().GetOrder(g3).SalesOrderGUID.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SalesOrderDetail WHERE SalesOrderGUID = ?"), {g3}).toInt(), 0);
        QCOMPARE(f.model->rowCount(), 2);
    }

    // Unpaid orders whose payment is expected within three days are light red.
    void colours_data() { TestDb::addBackendColumn(); }
    void colours()
    {
        if (!open())
            return;
        OrderSpec tomorrow;
        tomorrow.due = QDate::currentDate().addDays(1);
        const QString g1 = addOrder(tomorrow);
        OrderSpec later;
        later.due = QDate::currentDate().addDays(10);
        const QString g2 = addOrder(later);
        OrderSpec paid = tomorrow;
        paid.payAmount = 100;
        const QString g3 = addOrder(paid);
        OrderSpec overdue;
        overdue.payAmount = 30;
        overdue.due = QDate::currentDate().addDays(-5);
        const QString g4 = addOrder(overdue);
        TOrder_QrySellForm f;
        widen(f);
        f.Query();
        const auto colour = [&](const QString &g) {
            return f.model->data(f.model->index(rowsOf(f, g).first(), 0), Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(colour(g1), QColor(255, 151, 151));
        QVERIFY(!colour(g2).isValid());
        QVERIFY(!colour(g3).isValid());
        QCOMPARE(colour(g4), QColor(255, 151, 151));
    }

    // Filters are bound values: "%" and "_" typed by the user match only
    // themselves; an order number matches as a prefix and overrides the rest.
    void literalFilters_data() { TestDb::addBackendColumn(); }
    void literalFilters()
    {
        if (!open())
            return;
        OrderSpec s;
        s.lines = {{QStringLiteral("a%b"), 1, 1, 1}, {QStringLiteral("aXXb"), 1, 1, 1}, {QStringLiteral("a_b"), 1, 1, 1},
                   {QStringLiteral("acb"), 1, 1, 1}};
        addOrder(s);
        OrderSpec quote;
        quote.customerName = QStringLiteral("O'Neil 100% 电子");
        quote.lines = {{QStringLiteral("Z1"), 1, 1, 1}};
        addOrder(quote);
        TOrder_QrySellForm f;
        widen(f);
        const auto models = [&] {
            QStringList out;
            for (int r = 0; r < f.model->rowCount(); ++r)
                out << Store::readText(f.model->value(r, QStringLiteral("pmodel")));
            return out;
        };
        f.edtProductor->setText(QStringLiteral("a%b"));
        f.Query();
        QCOMPARE(models(), QStringList{QStringLiteral("a%b")});
        f.edtProductor->setText(QStringLiteral("A_B"));
        f.Query();
        QCOMPARE(models(), QStringList{QStringLiteral("a_b")});
        f.edtProductor->clear();
        f.BuyerType->setCurrentIndex(TSellQryCriteria::ByName);
        f.edtbuyer->setText(QStringLiteral("'Neil 100%"));
        f.Query();
        QCOMPARE(models(), QStringList{QStringLiteral("Z1")});
        f.edtbuyer->setText(QStringLiteral("_"));
        f.Query();
        QCOMPARE(models(), QStringList());

        // The order number: a prefix, whatever the other filters say.
        const QString code = Store::readText(scalar(QStringLiteral("SELECT MAX(OrderCode) FROM SalesOrder")));
        f.edtordercode->setText(code.left(code.size() - 1));
        f.datetime1->setDate(QDate(2001, 1, 1));
        f.datetime2->setDate(QDate(2001, 1, 2));
        f.Query();
        QVERIFY(models().contains(QStringLiteral("Z1")));
        f.edtordercode->setText(QStringLiteral("%"));
        f.Query();
        QCOMPARE(models(), QStringList());
    }

    // The profit statistics over orders of two salesmen, three customers and
    // four days give the expected sums in all four groupings.
    void profitGroups_data() { TestDb::addBackendColumn(); }
    void profitGroups()
    {
        if (!open())
            return;
        const QDate today = QDate::currentDate();
        const auto at = [&](int daysAgo) { return QDateTime(today.addDays(-daysAgo), QTime(10, 0)); };
        struct F {
            const char *salesman;
            const char *code;
            const char *name;
            int daysAgo;
            QList<Line> lines;
        };
        const QList<F> orders{
            {"A", "C01", "华强电子", 0, {{QStringLiteral("LM358"), 3, 12, 10}, {QStringLiteral("NE555"), 1, 5, 6}}},
            {"A", "C02", "赛格电子", 1, {{QStringLiteral("LM358"), 10, 2, 1}}},
            {"B", "C01", "华强电子(新名)", 2, {{QStringLiteral("TL431"), 4, 3, 2.5}}},
            {"B", "C03", "远望谷", 3, {{QStringLiteral("NE555"), 2, 8, 6}, {QStringLiteral("LM358"), 0, 100, 1}}},
            {"", "", "", 3, {{QStringLiteral("TL431"), 1, 10, 4}}},
        };
        for (const F &o : orders) {
            OrderSpec s;
            s.salesman = QString::fromUtf8(o.salesman);
            s.customerCode = QString::fromUtf8(o.code);
            s.customerName = QString::fromUtf8(o.name);
            s.created = at(o.daysAgo);
            s.lines = o.lines;
            QVERIFY(!addOrder(s).isEmpty());
        }
        // An order outside the range counts nowhere.
        OrderSpec old;
        old.created = at(30);
        addOrder(old);

        const auto groups = [&](TProfitGrouping g) {
            TchartItemList items;
            [&] { QCOMPARE(BllSellQry().ProfitGroups(g, today.addDays(-3), today, &items), BllSellQry::ProfitError::None); }();
            QList<QPair<QString, double>> out;
            for (const TchartItem &i : items)
                out << qMakePair(i.DispTxt, i.DispValue);
            return out;
        };
        using G = QList<QPair<QString, double>>;
        // A: 3 x 2 + 1 x (-1) + 10 x 1 = 15; B: 4 x 0.5 + 2 x 2 = 6; blank salesman left out.
        QCOMPARE(groups(TProfitGrouping::BySalesman), (G{{"A", 15}, {"B", 6}}));
        // By code, labelled with the name; the blank customer labelled.
        const G byCustomer = groups(TProfitGrouping::ByCustomer);
        QCOMPARE(byCustomer.size(), 4);
        QCOMPARE(byCustomer.at(0), qMakePair(QStringLiteral("（空）"), 6.0));
        QCOMPARE(byCustomer.at(1).second, 7.0);
        QVERIFY(byCustomer.at(1).first.startsWith(QStringLiteral("华强电子")));
        QCOMPARE(byCustomer.at(2), qMakePair(QStringLiteral("赛格电子"), 10.0));
        QCOMPARE(byCustomer.at(3), qMakePair(QStringLiteral("远望谷"), 4.0));
        const auto day = [&](int ago) { return today.addDays(-ago).toString(QStringLiteral("yyyy-MM-dd")); };
        QCOMPARE(groups(TProfitGrouping::ByDay), (G{{day(3), 10}, {day(2), 2}, {day(1), 10}, {day(0), 5}}));
        QCOMPARE(groups(TProfitGrouping::ByModel), (G{{"LM358", 16}, {"NE555", 3}, {"TL431", 8}}));

        // The window: equal dates are refused; otherwise the chosen grouping
        // is drawn, one bar per group with its value in the legend.
        TOrder_QrySellForm f;
        TTee_SellMoneyForm chart;
        f.ChartForm = &chart;
        MsgRecorder rec;
        f.datetime1->setDate(today);
        f.datetime2->setDate(today);
        f.BtnCountClick();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("请选择统计的时间段")});
        f.datetime1->setDate(today.addDays(-3));
        QStringList offered;
        QList<qreal> bars;
        QStringList legend;
        QString title;
        g_handlers << [&](QDialog &d) {
            auto &c = static_cast<TChoseOptionForm &>(d);
            offered = c.Options();
            c.SelectIndex(0);
            c.btnOKClick();
        };
        g_handlers << [&](QDialog &d) {
            auto &w = static_cast<TTee_SellMoneyForm &>(d);
            title = w.chart()->title();
            for (QBarSet *s : w.Series1->barSets()) {
                bars << s->at(0);
                legend << s->label();
            }
            w.chk3D->setChecked(true);
            // A click on a legend entry hides its bar, a second one shows it.
            const QList<QLegendMarker *> markers = w.chart()->legend()->markers(w.Series1);
            QCOMPARE(markers.size(), 2);
            emit markers.at(1)->clicked();
            QVERIFY(w.ItemShown(0));
            QVERIFY(!w.ItemShown(1));
            emit markers.at(1)->clicked();
            QVERIFY(w.ItemShown(1));
        };
        f.BtnCountClick();
        QCOMPARE(offered, BllSellQry::ProfitOptions());
        QCOMPARE(title, QStringLiteral("按销售员统计"));
        QCOMPARE(bars, (QList<qreal>{15, 6}));
        QCOMPARE(legend, (QStringList{QStringLiteral("A    15.00"), QStringLiteral("B    6.00")}));
        QCOMPARE(Store::readText(scalar(QStringLiteral("SELECT COUNT(*) FROM OperationLog WHERE OperateName = ?"),
                                        {QStringLiteral("统计利润，方式：按销售员统计")}))
                     .toInt(),
                 1);
    }

    // The statement: the customer filter of any kind selects one customer's
    // shipped orders; the header comes from the customer record; several
    // customers or a blank box are refused.
    void statement_data() { TestDb::addBackendColumn(); }
    void statement()
    {
        if (!open())
            return;
        TModelcustomer c;
        c.CompanyCode = QStringLiteral("C01");
        c.CompanyName = QStringLiteral("华强电子有限公司");
        c.LinkMan = QStringLiteral("李经理");
        c.Phone = QStringLiteral("0755-1234");
        c.Fax = QStringLiteral("0755-5678");
        c.Address = QStringLiteral("深圳华强北");
        c.CustomerType = 1;
        QVERIFY(BllCustomer().AddCustomer(c));
        OrderSpec a;
        a.needPay = 100.5;
        a.payAmount = 40.25;
        addOrder(a);
        OrderSpec b;
        b.needPay = 50;
        b.customerName = QStringLiteral("华强");
        addOrder(b);
        OrderSpec notShipped;
        notShipped.salesStatus = OrderCodes::NotShipped;
        addOrder(notShipped);
        OrderSpec other;
        other.customerCode = QStringLiteral("C02");
        other.customerName = QStringLiteral("华强北电子");
        addOrder(other);

        TOrder_QrySellForm f;
        widen(f);
        MsgRecorder rec;
        TSellStatement st;
        QVERIFY(!f.PrepareStatement(&st));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("一次只能对某一个客户对帐")});

        f.edtbuyer->setText(QStringLiteral("c01"));
        QVERIFY(f.PrepareStatement(&st));
        QCOMPARE(st.lines.size(), 2);
        QCOMPARE(st.CompanyName, QStringLiteral("华强电子有限公司"));
        QCOMPARE(st.Linkman, QStringLiteral("李经理"));
        QCOMPARE(st.Address, QStringLiteral("深圳华强北"));
        QCOMPARE(st.sumNeedPay, 150.5);
        QCOMPARE(st.sumPayAmount, 40.25);
        QCOMPARE(st.sumNotPay, 110.25);
        // What the statement print gets: every order with the record's customer.
        const QList<TModelSellOrder> printed = BllSellQry::StatementOrders(st);
        QCOMPARE(printed.size(), 2);
        for (const TModelSellOrder &o : printed) {
            QCOMPARE(o.CompanyName, QStringLiteral("华强电子有限公司"));
            QCOMPARE(o.Phone, QStringLiteral("0755-1234"));
        }
        QCOMPARE(printed.at(0).NeedPay + printed.at(1).NeedPay, 150.5);

        // By name: "华强" also matches the other customer.
        f.BuyerType->setCurrentIndex(TSellQryCriteria::ByName);
        f.edtbuyer->setText(QStringLiteral("华强"));
        rec.clear();
        QVERIFY(!f.PrepareStatement(&st));
        QVERIFY(rec.texts().first().startsWith(QStringLiteral("一次只能对某一个客户对帐")));
        // By contact, by phone: every kind works.
        f.BuyerType->setCurrentIndex(TSellQryCriteria::ByLinkman);
        f.edtbuyer->setText(QStringLiteral("订单联系人"));
        QVERIFY(!f.PrepareStatement(&st));   // both customers' orders carry it
        f.BuyerType->setCurrentIndex(TSellQryCriteria::ByName);
        f.edtbuyer->setText(QStringLiteral("华强北电子"));
        QVERIFY(f.PrepareStatement(&st));
        QCOMPARE(st.CompanyCode, QStringLiteral("C02"));
        // No record: the order's own fields.
        QCOMPARE(st.CompanyName, QStringLiteral("华强北电子"));
        QCOMPARE(st.Linkman, QStringLiteral("订单联系人"));
    }

    // The window as installed: objectName and privilege keys, pending
    // buttons, the chart window, and the reminders' order listed by LoadOrder.
    void installation_data() { TestDb::addBackendColumn(); }
    void installation()
    {
        if (!open())
            return;
        InstallSalesQuery();
        auto *f = Windows::find<TOrder_QrySellForm>();
        QVERIFY(f);
        QCOMPARE(f->objectName(), QStringLiteral("Order_QrySellForm"));
        QCOMPARE(f->windowTitle(), QStringLiteral("销售单查询"));
        QVERIFY(Windows::find<TTee_SellMoneyForm>());
        for (QPushButton *b : {f->btnReturn, f->btnPairMoney, f->btnimport, f->btnrecvmoney}) {
            QVERIFY2(TOrder_QrySellForm::IsPending(b), qPrintable(b->objectName()));
            QVERIFY(!b->isEnabled());
        }
        for (const char *name : {"btndelete", "btnmodify", "btnoutput", "btnAdd", "btnimport", "btnReturn",
                                 "btnPairMoney", "btnrecvmoney", "Btnrecvbatch", "BtnFind", "BtnCount"}) {
            QObject *b = f->findChild<QObject *>(QLatin1String(name));
            QVERIFY2(b && b->property("tag").toInt() == 1, name);
        }
        // An ordinary user without the key cannot query.
        const int clerk = AccountFixture::addAccount(QStringLiteral("小李"), QStringLiteral("pw"), 0);
        TestUser::login(clerk, QStringLiteral("小李"), 0, {}, {QStringLiteral("Order_QrySellFormBtnFind")});
        f->show();
        QVERIFY(f->BtnFind->isEnabled());
        QVERIFY(!f->btndelete->isEnabled());
        QVERIFY(!f->btnReturn->isEnabled());
        f->hide();
        TestUser::login(adminId, QStringLiteral("老板"), 1);

        OrderSpec s;
        s.lines = {{QStringLiteral("LM358"), 1, 1, 1}, {QStringLiteral("NE555"), 0, 1, 1}};
        const QString g = addOrder(s);
        addOrder(OrderSpec());
        f->LoadOrder(g);
        QCOMPARE(f->model->rowCount(), 2);
        QVERIFY(f->model->hasField(QStringLiteral("needpay")));
    }

    // The composition root: "销售管理" docks the desk; its batch paste,
    // receipt and statement buttons have their work; a reminder of an order
    // lists that order there.
    void wiring()
    {
        QVERIFY(AccountFixture::openFresh(QStringLiteral("sqlite")));
        m_home = std::make_unique<TempHome>();
        TestUser::login(1, QStringLiteral("admin"), 1);
        Windows::setModalRunner(scriptedModal);
        auto main = std::make_unique<TMainForm>();
        main->nowtimer->stop();
        InstallWindows();
        auto *desk = Windows::find<TOrder_QrySellForm>();
        QVERIFY(desk);
        QVERIFY(main->HasOpener(QStringLiteral("btnsaleordermanage")));
        main->NavClick(QStringLiteral("btnsaleordermanage"));
        QVERIFY(desk->Ftab);
        for (QPushButton *b : {desk->btnimport, desk->btnrecvmoney, desk->btnPairMoney})
            QVERIFY2(desk->HasAction(b), qPrintable(b->objectName()));

        OrderSpec s;
        s.lines = {{QStringLiteral("LM358"), 1, 1, 1}, {QStringLiteral("NE555"), 2, 1, 1}};
        const QString g = addOrder(s);
        addOrder(OrderSpec());
        QVERIFY(Tnoticeform::HasOrderOpener());
        Tnoticeform notices;
        TModelReminder row;
        row.tmpguid = g;
        row.message = g;
        row.noticetype = 5;
        notices.model->setRows({row});
        QVERIFY(notices.OpenRow(0));
        QCOMPARE(desk->model->rowCount(), 2);
        QCOMPARE(Store::readText(desk->model->value(0, QStringLiteral("SalesOrderGUID"))), g);

        // "对帐" without a customer: every listed order is C01's, so the
        // statement is C01's; orders of several customers need the box.
        MsgRecorder rec;
        QVERIFY(desk->RunAction(desk->btnPairMoney));
        QVERIFY2(!rec.texts().contains(QStringLiteral("一次只能对某一个客户对帐")), qPrintable(rec.texts().join('|')));
        QCOMPARE(desk->edtbuyer->text(), QStringLiteral("C01"));
        OrderSpec other;
        other.customerCode = QStringLiteral("C02");
        other.customerName = QStringLiteral("华南电子");
        addOrder(other);
        desk->edtbuyer->clear();
        desk->Query();
        QVERIFY(desk->model->rowCount() > 2);
        rec.clear();
        QVERIFY(desk->RunAction(desk->btnPairMoney));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("一次只能对某一个客户对帐")});
        Tnoticeform::SetOrderOpener({});
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String(kWorkerFlag))
        return runWorker();
    TestSellQry tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_sellqry.moc"
