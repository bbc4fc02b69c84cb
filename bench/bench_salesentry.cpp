// The sales order window "销售单" at work: the time from a click on
// "保存并打印" to the message "保存完毕" for an order of 50 lines (checks,
// the day's number, the order built from the grid, the order store's unit of
// work with 50 stock movements and the log entry), median and 95th
// percentile over N orders, on SQLite and (when ZELKO_TEST_PG names a server)
// PostgreSQL. Beside it: the click until the window has closed, the order
// store's unit alone for the same order (with and without its stock
// movements), and the same rows written directly
// on the connection in one transaction (header, lines, relative stock
// updates by key, log entry), the natural lower bound.
//
// Usage: bench_salesentry [--runs N] [--lines N] [--items N] [--sqlite-only|--pg-only]
//        bench_salesentry --shots DIR
//   --shots DIR saves "sales-entry.png": a filled order with five lines as the
//   window first shows on the screen (run it under a window manager; the
//   picture is of the whole screen, so that the frame and its place show).
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/store.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/veledit.h"
#include "customers/bllcustomer.h"
#include "orders/bllsellorder.h"
#include "orders/ordertotals.h"
#include "sales/order_addsellform.h"
#include "sales/saleswindows.h"
#include "sales/sellentrycalc.h"
#include "stock/bllsimpleic.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "benchsupport.h"
#include "directsales.h"

namespace {

using Bench::percentile;
using Bench::pgAdmin;
using Bench::pgParams;

int g_runs = 100;
int g_lines = 50;
int g_items = 5000;

// When the last "保存完毕" was shown (nanoseconds of the run's clock).
QElapsedTimer g_clock;
qint64 g_doneAt = -1;
int g_failures = 0;

QString modelOf(int i)
{
    return QStringLiteral("SE%1X").arg(i, 6, 10, QLatin1Char('0'));
}

// g_items stock rows with plenty of pieces (no sale goes below zero).
bool fillStock(TDataModule1 &m, QStringList *guids)
{
    TBaseDbMrg &p = *m.DBOperate;
    QSqlQuery q(m.ADOConnection1());
    if (!q.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, "
                                  "PCostPrice, PPrice, StoreLocation, CompanyCode, ReplaceModel, Marking, PMemo, "
                                  "Description, Packaging, PUnit, WarnQuantity, AddUserID, UpdateUserID, UpdateTime) "
                                  "VALUES (?, ?, 'TI', '2024', 'SOP8', 1000000, 1, 2, 'A1', 'S01', '', '', '', '', '', "
                                  "'PCS', 0, 1, 1, %1)")
                       .arg(m.dialect().now()))) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    if (!p.StartBatch())
        return false;
    for (int i = 0; i < g_items; ++i) {
        const QString guid = NewGuid();
        q.bindValue(0, guid);
        q.bindValue(1, modelOf(i));
        if (!q.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            p.CancelBatch();
            return false;
        }
        *guids << guid;
    }
    if (!p.CommitBatch())
        return false;
    if (m.dialect().type() == DbType::Postgres)
        p.ExecAnSql(QStringLiteral("ANALYZE ic"));
    return true;
}

bool addCustomer()
{
    TModelcustomer c;
    c.CompanyCode = QStringLiteral("KH-0001");
    c.CompanyName = QStringLiteral("深圳市华芯电子有限公司");
    c.CustomerType = CustomerKind::Customer;
    c.LinkMan = QStringLiteral("张三");
    c.Phone = QStringLiteral("0755-83000000");
    c.Fax = QStringLiteral("0755-83000001");
    c.Address = QStringLiteral("深圳市福田区华强北路赛格广场 18 楼");
    return BllCustomer().AddCustomer(c);
}

// The lines a clerk hands over from the stock query: items first..first+n-1.
QList<TModelSellOrderDetail> linesOf(int first, int n)
{
    QList<TModelSellOrderDetail> out;
    for (int k = 0; k < n; ++k) {
        TModelSellOrderDetail d;
        d.PModel = modelOf((first + k) % g_items);
        d.PProductor = QStringLiteral("TI");
        d.PProductDate = QStringLiteral("2024");
        d.PPackage = QStringLiteral("SOP8");
        d.Punit = QStringLiteral("PCS");
        d.StoreLocation = QStringLiteral("A1");
        d.CompanyCode = QStringLiteral("S01");
        d.PRemark = QStringLiteral("现货");
        d.PQuantity = 1 + k % 5;
        d.PCostPrice = 1;
        d.PPrice = 2.5 + (k % 7) * 0.1;
        out << d;
    }
    return out;
}


// A clerk who may see and change prices and whose sales move stock.
void loginClerk()
{
    CurrentUserID = 2;
    CurrentUserName = QStringLiteral("业务员");
    CurrentUserType = 0;
    DataRightList = {DataRight::SeeCostPrice, DataRight::SeeListPrice, DataRight::SeeSalePrice,
                     DataRight::EditSalePrice};
    SellOrderSign = QStringLiteral("CK");
}

// Opens the window with the lines and the customer, as the stock query does.
TOrder_AddSellForm *openFilled(const QList<TModelSellOrderDetail> &lines)
{
    if (OpenSellOrderWithLines(QStringLiteral("KH-0001"), lines, false) != QDialog::Accepted)
        return nullptr;
    TOrder_AddSellForm *f = SellOrderForm();
    f->EdtRate->setText(QStringLiteral("13"));
    f->EdtFreight->setText(QStringLiteral("20"));
    QApplication::processEvents();
    return f;
}

void run(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d orders of %d lines entered in the window, %d stock items\n", qPrintable(name), g_runs, g_lines,
                g_items);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    loginClerk();
    QStringList stock;
    if (!fillStock(m, &stock) || !addCustomer()) {
        std::printf("  filling failed\n");
        return;
    }
    Bench::DirectSalesOrder direct(m, 1);
    QList<double> toDone, toClosed, store, bare, engine;
    int saved = 0;
    g_failures = 0;
    for (int n = 0; n < g_runs; ++n) {
        const int first = (n * g_lines) % g_items;
        const QList<TModelSellOrderDetail> lines = linesOf(first, g_lines);
        TOrder_AddSellForm *f = openFilled(lines);
        if (!f) {
            ++g_failures;
            break;
        }
        g_doneAt = -1;
        g_clock.start();
        f->BtnSubmit->click();
        toClosed << double(g_clock.nsecsElapsed()) / 1e6;
        if (g_doneAt < 0 || f->isVisible()) {
            ++g_failures;
            if (f->isVisible())
                f->hide();
            continue;
        }
        toDone << double(g_doneAt) / 1e6;
        ++saved;

        // The same order through the store alone, and written by hand.
        TModelSellOrderEx o;
        o.CompanyCode = QStringLiteral("KH-0001");
        o.CompanyName = QStringLiteral("深圳市华芯电子有限公司");
        o.OrderDate = o.SalesDate = o.Deliverdate = QDateTime::currentDateTime();
        o.recvmoneydate = QDate::currentDate().addDays(7);
        o.SalesStatus = OrderCodes::Shipped;
        o.TaxRate = 13;
        o.Stocks = lines;
        OrderTotals::recalculate(o);
        QElapsedTimer t;
        t.start();
        if (!BllSellOrder().SaveNewSellOrder(o).ok)
            ++g_failures;
        store << double(t.nsecsElapsed()) / 1e6;
        TModelSellOrderEx noMoves = o;
        noMoves.SalesOrderGUID.clear();
        for (TModelSellOrderDetail &d : noMoves.Stocks)
            d.SalesOrderDetailGUID.clear();
        t.start();
        if (!BllSellOrder().SaveNewSellOrder(noMoves, {.moveStock = false}).ok)
            ++g_failures;
        bare << double(t.nsecsElapsed()) / 1e6;
        QStringList guids;
        for (int k = 0; k < g_lines; ++k)
            guids << stock.at((first + k) % g_items);
        t.start();
        if (!direct.save(o, guids, n))
            ++g_failures;
        engine << double(t.nsecsElapsed()) / 1e6;
    }
    const auto row = [](const char *what, const QList<double> &v) {
        std::printf("  %-38s median %7.2f ms   p95 %7.2f ms\n", what, percentile(v, 0.5), percentile(v, 0.95));
    };
    row("\"保存并打印\" to \"保存完毕\"", toDone);
    row("\"保存并打印\" until the window closed", toClosed);
    row("SaveNewSellOrder of the same order", store);
    row("the same without stock movements", bare);
    row("direct statements", engine);
    std::printf("  %d orders saved through the window", saved);
    if (g_failures)
        std::printf(", %d failures", g_failures);
    std::printf("\n");
    std::fflush(stdout);
    delete SellOrderForm();
    m.Disconnect();
    DataModule1 = nullptr;
}

// A filled order with five lines, as the window first shows on the screen.
int shots(const QString &dir)
{
    QTemporaryDir tmp;
    TDataModule1 m;
    DataModule1 = &m;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = QDir(tmp.path()).filePath(QStringLiteral("shots.db"));
    QString err;
    if (!m.Connect(p, &err))
        return std::fprintf(stderr, "%s\n", qPrintable(err)), 1;
    loginClerk();
    g_items = 5;
    QStringList stock;
    if (!fillStock(m, &stock) || !addCustomer())
        return 1;
    QList<TModelSellOrderDetail> lines = linesOf(0, 5);
    const QStringList models{QStringLiteral("LM358DR2G"), QStringLiteral("NE555DR"), QStringLiteral("BU406"),
                             QStringLiteral("TL431AIDBZR"), QStringLiteral("STM32F103C8T6")};
    for (int i = 0; i < lines.size(); ++i)
        lines[i].PModel = models.at(i);
    lines[2].PModelReplace = QStringLiteral("BU406_1");
    lines[3].PQuantity = 12000;
    lines[3].PPrice = 0.1234;
    TOrder_AddSellForm *f = openFilled(lines);
    if (!f)
        return 1;
    f->EdtPayed->setText(QStringLiteral("100"));
    f->EdtOthermoney->setText(QStringLiteral("5.5"));
    f->Remark->setPlainText(QStringLiteral("月结30天，含13%增值税发票"));
    f->edtSendman->setEditText(QStringLiteral("业务员"));
    f->edtReceMoneyman->setEditText(QStringLiteral("业务员"));
    f->ExcelGrid1->SetRow(4);
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(50);
    }
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("sales-entry.png"));
    QScreen *screen = f->screen();
    const QPixmap shot = QGuiApplication::platformName() == QLatin1String("offscreen") || !screen
                             ? f->grab()
                             : screen->grabWindow(0);
    shot.save(file);
    const QRect frame = f->frameGeometry();
    std::printf("%s: window %dx%d at %d,%d on a %dx%d screen\n", qPrintable(file), frame.width(), frame.height(),
                frame.x(), frame.y(), screen ? screen->geometry().width() : 0, screen ? screen->geometry().height() : 0);
    QApplication::processEvents();
    f->hide();
    delete f;
    m.Disconnect();
    DataModule1 = nullptr;
    return 0;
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
    const bool shooting = args.contains(QLatin1String("--shots"));
    if (!shooting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    // Questions are answered yes; "保存完毕" stops the clock.
    MsgBox::setHandler([](MsgBox::Kind kind, const QString &, const QString &text) {
        if (text == QStringLiteral("保存完毕")) {
            g_doneAt = g_clock.nsecsElapsed();
        } else if (kind != MsgBox::Ask) {
            ++g_failures;
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        }
        return true;
    });
    bool sqlite = true, pg = Bench::pgConfigured();
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            g_lines = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--items") && i + 1 < args.size())
            g_items = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--sqlite-only"))
            pg = false;
        else if (args.at(i) == QLatin1String("--pg-only"))
            sqlite = false;
        else if (args.at(i) == QLatin1String("--shots") && i + 1 < args.size())
            return shots(args.at(i + 1));
    }
    g_items = qMax(g_items, g_lines);
    if (sqlite) {
        QTemporaryDir tmp;
        ConnParams p;
        p.type = DbType::SQLite;
        p.file = QDir(tmp.path()).filePath(QStringLiteral("bench_salesentry.db"));
        run(QStringLiteral("SQLite"), p);
    }
    if (pg) {
        const QString name = QStringLiteral("zelko_bench_salesentry_%1").arg(QCoreApplication::applicationPid());
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name))
            run(QStringLiteral("PostgreSQL"), pgParams(name));
        QSqlDatabase::removeDatabase(QStringLiteral("zelko"));
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
    return 0;
}
