// The sales desk at size: the time "销售单查询" takes to list 200 000 order
// lines as an administrator (every line of the period, with the footer sums),
// beside a plain fetch of the same rows and columns by the engine (the
// natural lower bound; goal: within 2 x), and the profit statistics over the
// same lines in each of the four groupings (summed in the database; goal:
// under 300 ms). SQLite, and PostgreSQL when ZELKO_TEST_PG names a server.
//
//   bench_salesquery [--lines N] [--runs N]
//   bench_salesquery --demo list|chart|chart3d [--shot FILE]
//                          shows the list or the profit chart of a few
//                          orders (for screenshots)
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "orders/bllsellorder.h"
#include "sales/bllsellqry.h"
#include "sales/orderqrysellform.h"
#include "sales/teesellmoneyform.h"

#include <QCheckBox>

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
#include <QUuid>
#include <cstdio>
#include <ctime>
#include <memory>

#include "benchsupport.h"

namespace {

using Bench::median;
using Bench::pgAdmin;
using Bench::pgParams;

// At the defaults, 200 000 lines of four each make 50 000 orders, and each grouping and the list
// are timed five times.
int g_lines = 200000;
int g_runs = 5;
constexpr int kLinesPerOrder = 4;
// Orders are spread backwards from now over this many days; the query period below reaches one day
// further so the oldest order is inside it.
constexpr int kDays = 60;

// Random key in the braced upper-case text form, used for both order headers and lines.
QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Orders of four lines each, written straight into the tables over the last
// kDays days by five salesmen for 3 000 customers.
bool fill(TDataModule1 &m, int lines)
{
    // All inserts go through one transaction, so the whole fill commits at once instead of row by
    // row.
    QSqlDatabase db = m.ADOConnection1();
    const SqlDialect &d = m.DBOperate->dialect();
    if (!db.transaction())
        return false;
    QSqlQuery h(db), l(db);
    h.prepare(QStringLiteral(
        "INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyCode, CompanyName, Linkman, Phone, Fax, Address, "
        "OrderDate, SalesStatus, SalesDate, ReleaseMethod, SalesUserID, SalesUserName, SalePart, Deliverdate, "
        "DepositAmount, PayStatus, PayCurrency, PayMethod, PayAmount, NeedPay, TaxRate, Deliveryman, CarriageAmount, "
        "OthersAmount, ReceMoneyman, Remark, DataFrom, CreateTime, AddUserID, AddUserName, UpdateUserID, UpdateTime, "
        "recvmoneydate, WithoutStock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    l.prepare(QStringLiteral(
        "INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, PModelReplace, PProductor, PProductDate, PPackage, "
        "Punit, PQuantity, PCostPrice, PPrice, StoreLocation, CompanyCode, PaymentAmount, PaymentTaxAmount, PRemark, "
        "SalesOrderGUID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime now = QDateTime::currentDateTime();
    // Ceiling division, e.g. 200 000 lines give 50 000 orders, and 10 lines give 3 orders whose
    // last has only 2 lines.
    const int orders = (lines + kLinesPerOrder - 1) / kLinesPerOrder;
    // Binds the values in order through the dialect's conversion and runs the statement; an engine
    // error is printed and returns false, which ends the fill.
    const auto bind = [&](QSqlQuery &q, const QVariantList &v) {
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, d.bindValue(v.at(k)));
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    };
    int written = 0;
    for (int o = 0; o < orders; ++o) {
        const QString guid = newGuid();
        // Order o is placed o·60·86400/orders seconds before now, so orders are even over the
        // period; with 50 000 orders, order 25 000 lies 30 days back. The qint64 cast keeps o·5
        // 184 000 from overflowing int.
        const QDateTime created = now.addSecs(-qint64(o) * kDays * 86400 / orders);
        // Customers, salesmen (o % 5) and statuses cycle independently of one another.
        const int customer = o % 3000;
        // NeedPay runs from 1000 to 1000 + 96·10.5 = 2008.
        const double need = 1000 + (o % 97) * 10.5;
        // Pay status cycles 1, 2, 3; the paid amount is the full need for 1, half for 3 and zero
        // for 2.
        const int status = o % 3 == 0 ? 1 : (o % 3 == 1 ? 2 : 3);
        // The columns follow the header statement's order; the order code is "CK" with the order
        // index padded to ten digits, and SalesStatus alternates 1 and 2.
        if (!bind(h, {guid, QStringLiteral("CK%1").arg(o, 10, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(customer),
                      QStringLiteral("深圳市第%1电子有限公司").arg(customer), QStringLiteral("联系人"),
                      QStringLiteral("0755-8888"), QString(), QStringLiteral("华强北"), created, 1 + o % 2, created,
                      QStringLiteral("销售送货"), 0, QStringLiteral("销售%1").arg(o % 5), QString(), created, 0.0,
                      status, 1, 1 + o % 4, status == 1 ? need : (status == 3 ? need / 2 : 0.0), need, 0.0, QString(),
                      0.0, 0.0, QString(), QString(), 1, created, 1, QStringLiteral("老板"), 1, created,
                      created.addDays(7), 0}))
            return false;
        // The written counter stops the last order early, so exactly the requested number of lines
        // is written.
        for (int k = 0; k < kLinesPerOrder && written < lines; ++k, ++written) {
            // Lines cycle through 5000 models; the price is 2.5 to 3.4 by part % 10, quantity 1 +
            // k, and both amount columns hold (1 + k) · 2.5.
            const int part = (o * kLinesPerOrder + k) % 5000;
            if (!bind(l, {newGuid(), QStringLiteral("LM%1").arg(part), QString(), QStringLiteral("TI"),
                          QStringLiteral("2024"), QStringLiteral("SOP8"), QStringLiteral("PCS"), 1.0 + k, 1.25,
                          2.5 + (part % 10) * 0.1, QStringLiteral("A1"), QStringLiteral("S01"), (1.0 + k) * 2.5,
                          (1.0 + k) * 2.5, QString(), guid}))
                return false;
        }
    }
    return db.commit();
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d order lines\n", qPrintable(name), g_lines);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    QElapsedTimer t;
    t.start();
    if (!fill(m, g_lines)) {
        std::printf("  filling failed\n");
        return;
    }
    // Refreshes the planner's statistics after the bulk load; its result is not checked.
    QSqlQuery(m.ADOConnection1()).exec(QStringLiteral("ANALYZE"));
    std::printf("  fill: %.1f s\n", t.elapsed() / 1000.0);

    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("老板");
    CurrentUserType = 1;
    QList<double> window, store, engine;
    int rows = 0, shown = 0;
    QString sum;
    // Today minus 61 days keeps the order written 60 days before now inside the period.
    const QDate from = QDate::currentDate().addDays(-kDays - 1), to = QDate::currentDate();
    for (int r = 0; r < g_runs; ++r) {
        // A fresh, shown and sized form each run, so the repaint below draws real grid rows.
        auto form = std::make_unique<TOrder_QrySellForm>();
        form->resize(1300, 700);
        form->show();
        form->datetime1->setDate(from);
        form->datetime2->setDate(to);
        // The list time covers Query plus one synchronous repaint of the grid's viewport.
        t.restart();
        form->Query();
        form->DBGridEh1->viewport()->repaint();
        window << t.nsecsElapsed() / 1e6;
        shown = form->model->rowCount();
        sum = form->FooterText(form->ColumnOf(QStringLiteral("paymenttaxamount")));

        TPoolQuery qry;
        t.restart();
        // The store's own query with the form's criteria, timed without any window work.
        BllSellQry().Query(form->Criteria(), &qry);
        store << t.nsecsElapsed() / 1e6;
        rows = qry.recordCount();
        QVariantList params;
        // Yields the same SQL and parameters the store runs, so the plain fetch reads identical
        // rows and columns.
        const QString sql = BllSellQry::ListSql(m.DBOperate->dialect(), form->Criteria(), &params);
        form.reset();
        qry.close();

        t.restart();
        QSqlQuery direct(m.ADOConnection1());
        // Forward-only and every column value read: the engine's cost with no model or view, the
        // lower bound the list is compared to.
        direct.setForwardOnly(true);
        direct.prepare(sql);
        for (int k = 0; k < params.size(); ++k)
            direct.bindValue(k, m.DBOperate->dialect().bindValue(params.at(k)));
        direct.exec();
        const int columns = direct.record().count();
        int n = 0;
        while (direct.next()) {
            for (int c = 0; c < columns; ++c)
                direct.value(c);
            ++n;
        }
        engine << t.nsecsElapsed() / 1e6;
        // A row-count mismatch is only reported; it does not stop the runs.
        if (n != rows)
            std::printf("  plain fetch gave %d rows, the store %d\n", n, rows);
    }
    // The ratio is printed as 0 when the plain fetch took no measurable time.
    const double plain = median(engine);
    std::printf("  %8s | %10s %12s | %14s | %12s\n", "rows", "store ms", "list ms", "plain fetch ms", "list / plain");
    std::printf("  %8d | %10.1f %12.1f | %14.1f | %12.2f\n", rows, median(store), median(window), plain,
                plain > 0 ? median(window) / plain : 0.0);
    std::printf("  含税金额 in the footer: %s (rows shown: %d)\n", qPrintable(sum), shown);

    // The index g doubles as the grouping value, so this list and TProfitGrouping are taken to be
    // in the same order.
    const QStringList options = BllSellQry::ProfitOptions();
    for (int g = 0; g < options.size(); ++g) {
        QList<double> times, cpu;
        int groups = 0;
        for (int r = 0; r < g_runs; ++r) {
            TchartItemList items;
            // Both wall time and this process's processor time are taken for each run; the group
            // count kept is the last run's.
            const std::clock_t c0 = std::clock();
            t.restart();
            BllSellQry().ProfitGroups(TProfitGrouping(g), from, to, &items);
            times << t.nsecsElapsed() / 1e6;
            cpu << double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
            groups = int(items.size());
        }
        // On a busy machine the wall time says little; the processor time of
        // this process is the engine's own work on SQLite (on a server it is
        // only the client's share).
        std::printf("  statistics %s: %6d groups, %8.1f ms (this process's processor time %.1f ms)\n",
                    qPrintable(options.at(g)), groups, median(times), median(cpu));
    }
    std::fflush(stdout);
    m.Disconnect();
    DataModule1 = nullptr;
}

// Builds a small SQLite database of 24 two-line orders, then shows the list or the profit chart
// and runs the event loop until the windows close or the shot is taken.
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
    CurrentUserName = QStringLiteral("老板");
    CurrentUserType = 1;
    const char *salesmen[] = {"张三", "李四", "王五", "赵六"};
    const char *customers[] = {"华强电子", "赛格电子", "远望谷科技", "中电港"};
    const char *parts[] = {"LM358DR", "NE555P", "TL431AIDBZR", "STM32F103C8T6", "AMS1117-3.3"};
    // Customer and salesman follow i % 4; e.g. order 5 goes to 赛格电子 by 李四, created 5 days ago,
    // money due yesterday (5 % 5 − 1 = −1).
    for (int i = 0; i < 24; ++i) {
        TModelSellOrderEx o;
        o.CompanyCode = QStringLiteral("C%1").arg(i % 4 + 1, 2, 10, QLatin1Char('0'));
        o.CompanyName = QString::fromUtf8(customers[i % 4]);
        o.SalesUserName = QString::fromUtf8(salesmen[i % 4]);
        o.SalesStatus = 1 + i % 2;
        o.CreateTime = QDateTime::currentDateTime().addDays(-(i % 6));
        o.recvmoneydate = QDate::currentDate().addDays(i % 5 - 1);
        o.PayStatus = 1 + i % 3;
        o.PayMethod = 1 + i % 4;
        for (int k = 0; k < 2; ++k) {
            TModelSellOrderDetail d;
            d.PModel = QString::fromUtf8(parts[(i + k) % 5]);
            d.PProductor = QStringLiteral("TI");
            d.PPackage = QStringLiteral("SOP8");
            d.PProductDate = QStringLiteral("2024");
            // E.g. i = 0, k = 0: 100 pieces at 1.2 give 120, and 135.6 with tax; NeedPay sums both
            // lines' taxed amounts.
            d.PQuantity = 100 * (1 + (i + k) % 7);
            d.PCostPrice = 0.8 + (i % 3) * 0.1;
            d.PPrice = 1.2 + ((i + k) % 4) * 0.15;
            d.PaymentAmount = d.PQuantity * d.PPrice;
            d.PaymentTaxAmount = d.PaymentAmount * 1.13;
            o.Stocks << d;
            o.NeedPay += d.PaymentTaxAmount;
        }
        TOrderSaveOptions opt;
        // No stock rows exist in this database, so the orders are saved without stock movements;
        // the save result is not checked.
        opt.moveStock = false;
        BllSellOrder().SaveNewSellOrder(o, opt);
    }
    TOrder_QrySellForm list;
    TTee_SellMoneyForm chart;
    if (which.startsWith(QLatin1String("chart"))) {
        TchartItemList items;
        // Seven days back covers every order, as creation dates reach at most five days back.
        BllSellQry().ProfitGroups(TProfitGrouping::BySalesman, QDate::currentDate().addDays(-7), QDate::currentDate(),
                                  &items);
        chart.title = BllSellQry::ProfitOptions().at(0);
        chart.DispItems(items);
        chart.chk3D->setChecked(which == QLatin1String("chart3d"));
        chart.show();
    } else {
        list.resize(1340, 640);
        list.show();
        list.Query();
        list.DBGridEh1->selectRow(1);
    }
    if (!shot.isEmpty()) {
        // After 1.5 s the whole primary screen is saved and the loop ends; without --shot the
        // window stays until closed.
        QTimer::singleShot(1500, [shot] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            qApp->quit();
        });
    }
    const int result = qApp->exec();
    m.Disconnect();
    DataModule1 = nullptr;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The benchmark runs offscreen unless --demo is given or a platform is already set.
    if (!args.contains(QStringLiteral("--demo")) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Application files go to a temporary home that is removed when main returns.
    AppPaths::setHome(home.path());
    QString shot;
    // --shot is read in its own pass so it may stand before or after --demo.
    for (int i = 0; i < args.size(); ++i)
        if (args.at(i) == QLatin1String("--shot"))
            shot = args.value(i + 1);
    for (int i = 0; i < args.size(); ++i) {
        // --demo returns at once, so options after it are ignored and the box handler below is not
        // installed; a missing mode shows the list.
        if (args.at(i) == QLatin1String("--demo"))
            return demo(args.value(i + 1), shot);
        if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            g_lines = qMax(1, args.at(++i).toInt());
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
    }
    // Every message box is printed and answered yes, so no dialog can block a run.
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    QTemporaryDir dir;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    runEngine(QStringLiteral("SQLite"), p);
    if (Bench::pgConfigured()) {
        const QString name = QStringLiteral("zelko_salesbench_%1").arg(QCoreApplication::applicationPid());
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name)) {
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
            // PostgreSQL refuses to drop a database that still has sessions, so the "zelko"
            // connection is removed first; the drop runs only when the create succeeded.
            QSqlDatabase::removeDatabase(QStringLiteral("zelko"));
            pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        }
    }
    return 0;
}
