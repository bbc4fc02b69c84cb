// Purchase paste figures for SQLite and (when ZELKO_TEST_PG names a server)
// PostgreSQL: 2 000 pasted purchase rows making 500 orders of four lines,
// pasted into "批量添加入库单" and saved with stock added, as the user does
// it (paste, "保存", one transaction through the order store's units). The
// time is split into the paste into the grid, the grouping and the save, and
// shown beside the same rows inserted directly on the connection in one
// transaction (headers, lines, relative stock updates, log entries).
//
// Usage: bench_purchase [--orders N] [--lines N] [--runs N] [--sqlite-only|--pg-only] [--shots DIR]
//   --shots DIR saves pictures of the purchase list and of the purchase
//   entry with lines (run it under a display, e.g. xvfb-run).
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/veledit.h"
#include "orders/bllinstockorder.h"
#include "purchase/orderaddstockform.h"
#include "purchase/orderpasteforms.h"
#include "purchase/orderqrystockform.h"
#include "purchase/purchasecalc.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "benchsupport.h"

namespace {

using Bench::median;
using Bench::pgAdmin;
using Bench::pgParams;

// The defaults give 500 orders × 4 lines = 2 000 pasted rows. main raises values below 2 orders, 1
// line or 1 run to those minimums.
int g_orders = 500;
int g_lines = 4;
int g_runs = 3;
// When this is empty, no pictures are taken.
QString g_shots;

QString modelOf(int i)
{
    // The number is zero-padded to six digits, so part 6 becomes "PM000006X".
    return QStringLiteral("PM%1X").arg(i, 6, 10, QLatin1Char('0'));
}

// The pasted text of one run: g_orders numbers, g_lines rows each; every
// run uses its own numbers and half of the parts are in stock already.
QString pasteText(int run)
{
    QStringList lines;
    for (int o = 0; o < g_orders; ++o) {
        // One code per order; for example, run 0 and order 1 give "RKB0-00001". Each run has its
        // own prefix, so runs never reuse order codes.
        const QString code = QStringLiteral("RKB%1-%2").arg(run).arg(o, 5, 10, QLatin1Char('0'));
        for (int l = 0; l < g_lines; ++l) {
            // Every row gets its own part index, from 0 to g_orders × g_lines − 1; with 4 lines,
            // the rows of order 1 use parts 4 to 7.
            const int part = (o * g_lines + l) % (g_orders * g_lines);
            // Sixteen tab-separated fields in the paste's column order. The supplier code cycles
            // through S0 to S49, one per order.
            lines << QStringList{QStringLiteral("2024-05-17"), code, QStringLiteral("S%1").arg(o % 50),
                                 QStringLiteral("供应商%1").arg(o % 50), modelOf(part), QStringLiteral("TI"),
                                 QStringLiteral("SOP8"), QStringLiteral("2024"), QString::number(10 + l),
                                 QStringLiteral("1.25"), QStringLiteral("2.5"), QString(), QStringLiteral("A1"),
                                 QString(), QString(), QStringLiteral("采购甲")}
                         .join(QLatin1Char('\t'));
        }
    }
    // Rows are joined with CRLF and have no trailing line break.
    return lines.join(QStringLiteral("\r\n"));
}

// Half of the parts in stock (the others are new stock rows).
bool fillStock(TDataModule1 &m)
{
    QSqlQuery q(m.ADOConnection1());
    if (!q.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, "
                                  "PCostPrice, PPrice, StoreLocation, CompanyCode, ReplaceModel, Marking, PMemo, "
                                  "Description, Packaging, PUnit, WarnQuantity, AddUserID, UpdateUserID, UpdateTime) "
                                  "VALUES (?, ?, 'TI', '2024', 'SOP8', 100, 1, 2, 'A1', ?, '', '', '', '', '', '', 0, "
                                  "1, 1, %1)")
                       .arg(m.dialect().now())))
        return false;
    if (!m.DBOperate->StartBatch())
        return false;
    // Only even part indices get a stock row, which is half of all parts. The supplier code is
    // worked out as in pasteText: with 4 lines, part 6 belongs to order 1 and gets S1, so the
    // pasted row for part 6 matches it, while part 7 has no row.
    for (int i = 0; i < g_orders * g_lines; i += 2) {
        q.bindValue(0, NewGuid());
        q.bindValue(1, modelOf(i));
        q.bindValue(2, QStringLiteral("S%1").arg((i / g_lines) % 50));
        if (!q.exec())
            return false;
    }
    // All the stock inserts are committed in one transaction.
    return m.DBOperate->CommitBatch();
}

// The same orders written by plain statements in one transaction.
double directSave(TDataModule1 &m, const QList<TModelInstockEx> &orders)
{
    QSqlDatabase db = m.ADOConnection1();
    QSqlQuery head(db), line(db), stock(db), insertStock(db), log(db);
    // All five statements are prepared before the timer starts, so only binding and running them
    // is measured.
    head.prepare(QStringLiteral("INSERT INTO InStockOrder (InStockGUID, OrderCode, CompanyCode, CompanyName, InStockDate, "
                                "BuyerUserName, PayStatus, PayCurrency, PayMethod, PayAmount, CreateTime, AddUserID, "
                                "AddUserName, UpdateTime, UpdateUserID) VALUES (?, ?, ?, ?, ?, ?, 2, 1, 1, 0, ?, 1, 'bench', ?, 1)"));
    line.prepare(QStringLiteral("INSERT INTO InStockOrderDetail (InStockDetailGUID, PModel, PProductor, PProductDate, "
                                "PPackage, PQuantity, PCostPrice, PPrice, StoreLocation, CompanyCode, PayAmount, "
                                "PayTaxAmount, InStockGUID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Stock is raised by the full key of model, maker, package, date, location and supplier, and
    // the result is rounded to 4 places.
    stock.prepare(QStringLiteral("UPDATE ic SET PQuantity = ROUND(PQuantity + ?, 4) WHERE PModel = ? AND PProductor = ? "
                                 "AND PPackage = ? AND PProductDate = ? AND StoreLocation = ? AND CompanyCode = ?"));
    insertStock.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, "
                                       "StoreLocation, CompanyCode, UpdateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    log.prepare(QStringLiteral("INSERT INTO OperationLog (LogGUID, UserID, UserName, CreateTime, OperateName) "
                               "VALUES (?, 1, 'bench', ?, ?)"));
    QElapsedTimer t;
    t.start();
    m.DBOperate->StartBatch();
    const QDateTime now = QDateTime::currentDateTime();
    for (const TModelInstockEx &o : orders) {
        const QString guid = NewGuid();
        head.addBindValue(guid);
        // The "D" suffix gives these headers order codes that differ from the ones the form's save
        // has just written for the same orders.
        head.addBindValue(o.OrderCode + QStringLiteral("D"));
        head.addBindValue(o.CompanyCode);
        head.addBindValue(o.CompanyName);
        head.addBindValue(o.InStockDate);
        head.addBindValue(o.BuyerUserName);
        head.addBindValue(now);
        head.addBindValue(now);
        head.exec();
        for (const TModelInstockOrderDetail &d : o.Stocks) {
            // addBindValue binds by position, so each list must follow the order of the ? marks in
            // its statement.
            for (const QVariant &v : QVariantList{NewGuid(), d.PModel, d.PProductor, d.PProductDate, d.PPackage,
                                                  d.PQuantity, d.PCostPrice, d.PPrice, d.StoreLocation, o.CompanyCode,
                                                  d.PayAmount, d.PayTaxAmount, guid})
                line.addBindValue(v);
            line.exec();
            for (const QVariant &v : QVariantList{d.PQuantity, d.PModel, d.PProductor, d.PPackage, d.PProductDate,
                                                  d.StoreLocation, o.CompanyCode})
                stock.addBindValue(v);
            stock.exec();
            // When no stock row matches the key, a new one is inserted with the received quantity;
            // this happens for the half of the parts that fillStock left out.
            if (stock.numRowsAffected() == 0) {
                for (const QVariant &v : QVariantList{NewGuid(), d.PModel, d.PProductor, d.PProductDate, d.PPackage,
                                                      d.PQuantity, d.StoreLocation, o.CompanyCode, now})
                    insertStock.addBindValue(v);
                insertStock.exec();
            }
        }
        log.addBindValue(NewGuid());
        log.addBindValue(now);
        log.addBindValue(QStringLiteral("新增入库单完成") + o.OrderCode);
        log.exec();
    }
    m.DBOperate->CancelBatch();     // the figures only: nothing of it stays
    return double(t.nsecsElapsed()) / 1e6;
}

// Opens the purchase list and entry forms, registers them, saves a picture of each under g_shots
// and then deletes both.
void shots(TDataModule1 &)
{
    QDir().mkpath(g_shots);
    auto *list = new TOrder_QrystockForm;
    auto *entry = new TOrder_addStockForm;
    list->EntryForm = entry;
    Windows::add(list);
    Windows::add(entry);
    list->resize(1366, 700);
    list->show();
    QApplication::processEvents();
    // The first row is selected so that the list picture shows a selection.
    list->DBGridEh1->selectRow(0);
    QApplication::processEvents();
    list->grab().save(QDir(g_shots).filePath(QStringLiteral("purchase-list.png")));
    // "RKB0-00001" is order 1 of run 0, which the first run saved, so the entry form opens with
    // its lines.
    const QString guid = BllInStockOrder().GetOrderByCode(QStringLiteral("RKB0-00001")).InStockGUID;
    entry->PrepareChange(guid);
    entry->EdtRate->setText(QStringLiteral("13"));
    entry->EdtReceiver->setText(QStringLiteral("仓库王"));
    entry->show();
    QApplication::processEvents();
    entry->grab().save(QDir(g_shots).filePath(QStringLiteral("purchase-entry.png")));
    entry->hide();
    list->hide();
    delete list;
    delete entry;
    std::printf("  pictures in %s\n", qPrintable(g_shots));
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d pasted rows, %d orders of %d lines, stock added, %d runs\n", qPrintable(name),
                g_orders * g_lines, g_orders, g_lines, g_runs);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    if (!fillStock(m)) {
        std::printf("  filling failed\n");
        return;
    }
    QList<double> paste, group, save, total, direct;
    int failed = 0;
    // Each run pastes, groups and saves, and then writes the same orders directly for comparison.
    for (int run = 0; run < g_runs; ++run) {
        const QString text = pasteText(run);
        // Each run uses a fresh paste form.
        TOrderinstockpasteForm f;
        f.show();
        QElapsedTimer t;
        t.start();
        f.PasteText(text);
        paste << double(t.nsecsElapsed()) / 1e6;
        // The grouping alone (the save does it again).
        QElapsedTimer g;
        g.start();
        QList<TModelInstockEx> orders;
        PurchaseCalc::Paste::Fault fault;
        // The grouping runs here on its own, both for its time and to produce the orders that
        // directSave writes; the fault detail is not looked at.
        PurchaseCalc::Paste::groupInStock(f.Rows(), {}, &orders, &fault);
        group << double(g.nsecsElapsed()) / 1e6;
        // The stock option is checked before saving, so the save also adds stock.
        f.chkStock->setChecked(true);
        QElapsedTimer s;
        s.start();
        f.btnSaveClick();
        save << double(s.nsecsElapsed()) / 1e6;
        // t has run since before the paste, so it covers the paste, the grouping and the save;
        // subtracting the separate grouping time leaves the time a user sees for paste plus save.
        total << double(t.nsecsElapsed()) / 1e6 - group.last();
        // A run counts as failed when the form is still visible after the save click.
        if (f.isVisible())
            ++failed;
        direct << directSave(m, orders);
    }
    std::printf("  paste into the grid    median %8.1f ms\n", median(paste));
    std::printf("  group into orders      median %8.1f ms\n", median(group));
    std::printf("  save (group + store)   median %8.1f ms\n", median(save));
    std::printf("  paste and save         median %8.1f ms   (goal < 5000 ms)\n", median(total));
    // The ratio of the store median to the direct median, or 0 when the direct median is 0.
    std::printf("  direct statements      median %8.1f ms   store / direct %.2f x\n", median(direct),
                median(direct) > 0 ? median(save) / median(direct) : 0.0);
    if (failed)
        std::printf("  %d runs failed\n", failed);
    // The pictures show this engine's data and are taken only when --shots was given.
    if (!g_shots.isEmpty())
        shots(m);
    m.Disconnect();
    DataModule1 = nullptr;
    std::fflush(stdout);
}

}

int main(int argc, char *argv[])
{
    // The program sets TZ when it is not set (ZelkoApplication): without it
    // every local-time conversion reads the zone file again.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // Answers true to every box so nothing waits for a user. Ask boxes and messages that start
    // with the given prefix are not printed.
    MsgBox::setHandler([](MsgBox::Kind kind, const QString &, const QString &text) {
        if (kind != MsgBox::Ask && !text.startsWith(QStringLiteral("成功保存了")))
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    bool sqlite = true, pg = !qEnvironmentVariable("ZELKO_TEST_PG").trimmed().isEmpty();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--orders") && i + 1 < args.size())
            g_orders = qMax(2, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            g_lines = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--shots") && i + 1 < args.size())
            g_shots = args.at(++i);
        else if (args.at(i) == QLatin1String("--sqlite-only"))
            pg = false;
        else if (args.at(i) == QLatin1String("--pg-only"))
            sqlite = false;
    }
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("bench");
    CurrentUserType = 1;
    // AppPaths points at a temporary home directory, which is removed when main returns.
    QTemporaryDir home;
    AppPaths::setHome(home.path());

    if (sqlite) {
        QTemporaryDir tmp;
        ConnParams p;
        p.type = DbType::SQLite;
        p.file = QDir(tmp.path()).filePath(QStringLiteral("bench_purchase.db"));
        runEngine(QStringLiteral("SQLite"), p);
    }
    if (pg) {
        const QString name = QStringLiteral("zelko_bench_purchase");
        // The benchmark database is dropped before it is created, so a leftover copy cannot make
        // CREATE fail, and it is dropped again afterwards.
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name))
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
    return 0;
}
