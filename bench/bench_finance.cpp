// The receipts list at size: the time the receipt list window takes to open
// over 100 000 receipts (amounts stored as text, read back as numbers,
// listed with their sum), on SQLite and (when ZELKO_TEST_PG names a server)
// PostgreSQL, beside a plain fetch of the same rows and columns by the
// engine, the natural lower bound. Goal: within 2 x the plain fetch.
//
//   bench_finance [--receipts N] [--runs N]
//   bench_finance --demo balance|entry|receipt [--shot FILE]
//                          shows the balance list with a few rows, the balance
//                          entry or the receipt window (for screenshots)
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "finance/bllbalance.h"
#include "finance/bllrecvmm.h"
#include "finance/balancemmfrm.h"
#include "finance/balanceqryfrm.h"
#include "finance/recvmmfrm.h"
#include "controls/vellabeledit.h"
#include <QLineEdit>
#include "finance/recvqryfrm.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <cstdio>

#include "benchsupport.h"

namespace {

using Bench::median;
using Bench::percentile;
using Bench::pgAdmin;
using Bench::pgParams;

// Fills a new database with generated receipts, then times the receipt list window. It measures
// opening the window, querying again in the open window, the store query with the window's
// criteria, and a plain fetch of the same twelve columns, each as a median over the runs. main
// sets an offscreen platform and a temporary home, and runs runEngine on SQLite and then, when
// ZELKO_TEST_PG is not blank, on a PostgreSQL database it creates and drops. runEngine points
// DataModule1 at its own module and logs in user 1 as administrator before any window is made.
// demo instead stores six balance entries and shows one of three finance windows, optionally
// saving a screenshot.
int g_receipts = 100000;
int g_runs = 5;




// Receipts written straight into the table over the last 29 days, amounts
// as text the way every workstation writes them (a tenth of 100 000 or more).
bool fill(TDataModule1 &m, int receipts)
{
    QSqlDatabase db = m.ADOConnection1();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO recvmm (Customer, OrderCode, TotalAmount, Recved, RecvMM, Userid, Username, "
                             "remark, CreateTime, PayMethod, paycurrency) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList methods{QStringLiteral("现金"), QStringLiteral("银行转帐"), QStringLiteral("支票")};
    for (int i = 0; i < receipts; ++i) {
        // Every tenth receipt totals 100 000 or more (i = 10 gives 100 032.5), and the rest cycle
        // from 100 to 1 564 (i = 3 gives 104.5). Half counts as received, and the other half goes
        // in RecvMM.
        const double total = i % 10 == 0 ? 100000 + i * 3.25 : 100 + (i % 977) * 1.5;
        const double got = total / 2;
        // Amounts are stored as BllRecvmm::AmountText writes them, so the window has to turn text
        // back into numbers. CreateTime steps back from now by i * 29 * 86 400 / receipts seconds.
        // It is computed in qint64 because 99 999 * 29 * 86 400 exceeds int. Receipt 0 is dated
        // now and the last one nearly 29 days back.
        const QVariantList v{QStringLiteral("深圳市第%1电子有限公司").arg(i % 3000),
                             QStringLiteral("CK%1%2").arg(20240101 + i % 28).arg(i, 5, 10, QLatin1Char('0')),
                             BllRecvmm::AmountText(total), BllRecvmm::AmountText(got),
                             BllRecvmm::AmountText(total - got), 1 + i % 5, QStringLiteral("用户%1").arg(1 + i % 5),
                             i % 4 == 0 ? QStringLiteral("批量收款") : QString(),
                             now.addSecs(-qint64(i) * 29 * 86400 / receipts), methods.at(i % 3),
                             QStringLiteral("人民币")};
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, v.at(k));
        if (!q.exec())
            return std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text())), false;
    }
    return db.commit();
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d receipts\n", qPrintable(name), g_receipts);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    QElapsedTimer t;
    t.start();
    if (!fill(m, g_receipts)) {
        std::printf("  filling failed\n");
        return;
    }
    // ANALYZE gives the planner statistics for the freshly loaded table, and the fill time printed
    // next includes it.
    if (m.DBOperate->dialect().type() == DbType::Postgres)
        QSqlQuery(m.ADOConnection1()).exec(QStringLiteral("ANALYZE"));
    std::printf("  fill: %.1f s\n", t.elapsed() / 1000.0);

    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("用户1");
    CurrentUserType = 1;
    // The window opened anew each run: it shows the last 30 days, that is
    // every receipt, with their sum; the one before is freed untimed.
    QList<double> store, window, again, engine;
    int rows = 0, shown = 0;
    QString sum;
    for (int r = 0; r < g_runs; ++r) {
        // A new window is made each run. The previous run's window was freed by form.reset,
        // outside the timings.
        auto form = std::make_unique<TRecvQryFrm>();
        form->resize(1200, 700);
        t.restart();
        form->show();
        // repaint paints the grid now instead of at a later event, so painting the visible rows
        // falls inside the timed open.
        form->DBGridEh1->viewport()->repaint();
        window << t.nsecsElapsed() / 1e6;
        shown = form->model->rowCount();
        // The sum is read from the footer of the RecvMM column. Only the last run's sum and row
        // count are printed.
        sum = form->FooterText(form->ColumnOf(QStringLiteral("RecvMM")));
        // "查询" again in the open window (the rows shown before are freed too).
        t.restart();
        form->Query();
        form->DBGridEh1->viewport()->repaint();
        again << t.nsecsElapsed() / 1e6;

        TPoolQuery qry;
        t.restart();
        // The store query gets the open window's own criteria, so it selects the rows the window
        // shows.
        BllRecvmm().QryRecv(form->Criteria(), &qry);
        store << t.nsecsElapsed() / 1e6;
        rows = qry.recordCount();
        // The window is freed untimed before the plain fetch, and the store result is closed after
        // it.
        form.reset();
        qry.close();

        t.restart();
        QSqlQuery direct(m.ADOConnection1());
        direct.setForwardOnly(true);
        direct.exec(QStringLiteral("SELECT ID, Customer, OrderCode, TotalAmount, Recved, RecvMM, Userid, Username, "
                                   "remark, CreateTime, PayMethod, paycurrency FROM recvmm"));
        int n = 0;
        while (direct.next()) {
            // The loop reads all 12 selected columns, each once, so the engine converts every
            // value.
            for (int c = 0; c < 12; ++c)
                direct.value(c);
            ++n;
        }
        engine << t.nsecsElapsed() / 1e6;
    }
    const double plain = median(engine);
    std::printf("  %8s | %10s %12s %11s | %14s | %12s\n", "rows", "store ms", "open ms", "re-query ms", "plain fetch ms",
                "open / plain");
    // The ratio is the open median over the plain-fetch median, or 0 when the plain fetch took no
    // time. For example, 180 ms against 90 ms prints 2.00.
    std::printf("  %8d | %10.1f %12.1f %11.1f | %14.1f | %12.2f\n", rows, median(store), median(window), median(again),
                plain, plain > 0 ? median(window) / plain : 0.0);
    std::printf("  sum of the receipts in the footer: %s (rows shown: %d)\n", qPrintable(sum), shown);
    std::fflush(stdout);
    m.Disconnect();
    DataModule1 = nullptr;
}

int demo(const QString &which, const QString &shot)
{
    QTemporaryDir dir;
    TDataModule1 m;
    DataModule1 = &m;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("demo.db"));
    QString err;
    if (!m.Connect(p, &err)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(err));
        return 1;
    }
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("财务");
    CurrentUserType = 1;
    const char *places[] = {"招商银行", "现金柜", "工商银行", "支付宝", "招商银行", "现金柜"};
    // The running balance starts at 52 000 and each entry adds Recv minus Pay, so the first entry
    // shows 52 000 + 12 000 - 4 200 = 59 800.
    double balance = 52000;
    for (int i = 0; i < 6; ++i) {
        TModelBalance b;
        // The entries fall on the last six days, from five days ago through today.
        b.TradeDate = QDate::currentDate().addDays(-5 + i).startOfDay();
        b.TradeAddress = QString::fromUtf8(places[i]);
        b.Recv = 12000 + 350.5 * i;
        b.Pay = 4200 + 1299.9 * i;
        balance += b.Recv - b.Pay;
        b.Balance = balance;
        b.Username = i % 2 ? QStringLiteral("出纳") : QStringLiteral("财务");
        b.remark = QStringLiteral("第%1笔往来").arg(i + 1);
        BllBalance().AddBalance(b);
    }
    // All three windows are created, and which picks the one shown. Any value other than entry or
    // receipt shows the balance list with row 2 selected.
    TBalanceQryFrm form;
    TbalancemmFrm entry;
    TrecvmmFrm receipt;
    if (which == QLatin1String("entry")) {
        entry.show();
        entry.edtaddress->setText(QStringLiteral("招商银行"));
        entry.edtrecv->setText(QStringLiteral("12000"));
    } else if (which == QLatin1String("receipt")) {
        TModelRecvmm order;
        order.Customer = QStringLiteral("深圳市华强电子有限公司");
        order.OrderCode = QStringLiteral("CK202412130001");
        order.TotalAmount = 158000;
        order.Recved = 8000;
        receipt.SetOrder(order);
        receipt.show();
    } else {
        form.resize(1280, 600);
        form.show();
        form.DBGridEh1->selectRow(2);
    }
    if (!shot.isEmpty()) {
        // After 1.5 s the whole primary screen (window id 0) is saved to the file and the program
        // quits. Without --shot it runs until closed.
        QTimer::singleShot(1500, [shot] {
            QScreen *s = QGuiApplication::primaryScreen();
            s->grabWindow(0).save(shot);
            qApp->quit();
        });
    }
    const int result = qApp->exec();
    // After the event loop ends, the module disconnects and DataModule1 is cleared, because m is
    // local.
    m.Disconnect();
    DataModule1 = nullptr;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    // The offscreen platform is used only when measuring and only if no platform is chosen. It has
    // to be set before QApplication is built.
    if (!args.contains(QStringLiteral("--demo")) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    QString shot;
    // --shot is found in a loop of its own, because the next loop returns at --demo and would miss
    // a --shot placed after it.
    for (int i = 0; i < args.size(); ++i)
        if (args.at(i) == QLatin1String("--shot"))
            shot = args.value(i + 1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--demo"))
            return demo(args.value(i + 1), shot);
        // Both values are held at 1 or more.
        if (args.at(i) == QLatin1String("--receipts") && i + 1 < args.size())
            g_receipts = qMax(1, args.at(++i).toInt());
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
    }
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    QTemporaryDir dir;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    runEngine(QStringLiteral("SQLite"), p);
    // A blank or whitespace-only ZELKO_TEST_PG skips PostgreSQL.
    if (!qEnvironmentVariable("ZELKO_TEST_PG").trimmed().isEmpty()) {
        const QString name = QStringLiteral("zelko_finbench_%1").arg(QCoreApplication::applicationPid());
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name)) {
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
            // PostgreSQL does not drop a database that still has connections, so the connection
            // registered as zelko is removed first.
            QSqlDatabase::removeDatabase(QStringLiteral("zelko"));
            pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        }
    }
    return 0;
}
