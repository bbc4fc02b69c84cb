// Stock paste-in figures for SQLite and (when ZELKO_TEST_PG names a server)
// PostgreSQL: 5 000 pasted lines saved in "库存编辑" mode 0 as the user does
// it (paste, "保存", one transaction in which every line is merged into the
// item of the same identity or inserted). Half of the lines meet an item that
// is in stock already. Shown beside the same lines inserted directly on the
// connection in one transaction.
//
// Usage: bench_stockpaste [--lines N] [--runs N] [--sqlite-only|--pg-only]
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "controls/gridtext.h"
#include "stock/stockmaintforms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

#include "benchsupport.h"

namespace {

using Bench::median;
using Bench::pgAdmin;
using Bench::pgParams;

// Times pasting g_lines generated lines into the stock edit form's grid and saving them, and
// compares the save with the same number of plain inserts in one rolled-back transaction.
// fillStock first inserts the even-numbered lines' items, so in every run half the pasted lines
// match stock and half are new. Each run builds a fresh form, and the printout gives the median
// over the runs for each of the three timings.
int g_lines = 5000;
int g_runs = 3;

// Zero-padded to six digits: i = 4 gives "SP000004" in every run, i = 5 in run 2 gives
// "SP000005R2".
QString modelOf(int run, int i)
{
    // Even lines meet the items of the first fill, odd ones are new each run.
    return i % 2 == 0 ? QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0'))
                      : QStringLiteral("SP%1R%2").arg(i, 6, 10, QLatin1Char('0')).arg(run);
}

// Builds 14 columns per line in the order the grid takes them and joins them into one text;
// quantities run 1..50 by i % 50 + 1.
QString pasteText(int run)
{
    QList<QStringList> lines;
    for (int i = 0; i < g_lines; ++i)
        lines << QStringList{modelOf(run, i), QStringLiteral("TI"), QStringLiteral("SOP8"), QString::number(i % 50 + 1),
                             QStringLiteral("2024"), QStringLiteral("盘装"), QStringLiteral("1.25"),
                             QStringLiteral("2.5"), QStringLiteral("个"), QStringLiteral("A1"), QString(),
                             QStringLiteral("备注"), QString(), QStringLiteral("S01")};
    return GridText::Join(lines);
}

// Inserts one item per even i with the run-0 model, which equals the even models of every later
// run; with 5000 lines that is 2500 rows in one transaction.
bool fillStock(TDataModule1 &m)
{
    QSqlDatabase db = m.ADOConnection1();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, "
                             "PPrice, StoreLocation, Marking, PMemo, Description, Packaging, CompanyCode, AddUserID, "
                             "UpdateUserID, PUnit, WarnQuantity, UpdateTime, ReplaceModel, StockType, CompanyID) "
                             "VALUES (?, ?, 'TI', '2024', 'SOP8', 10, 1, 2, 'A1', '', '', '', '盘装', 'S01', 1, 1, "
                             "'个', 0, CURRENT_TIMESTAMP, '', 0, 0)"));
    for (int i = 0; i < g_lines; i += 2) {
        q.addBindValue(NewGuid());
        q.addBindValue(modelOf(0, i));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

// Inserts g_lines rows with models no paste uses, then rolls back, so the table is unchanged for
// the next run and the time covers the transaction, the inserts and the rollback.
double directSave(TDataModule1 &m, int run)
{
    QElapsedTimer t;
    t.start();
    QSqlDatabase db = m.ADOConnection1();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, "
                             "PPrice, StoreLocation, Marking, PMemo, Description, Packaging, CompanyCode, AddUserID, "
                             "UpdateUserID, PUnit, WarnQuantity, UpdateTime, ReplaceModel, StockType, CompanyID) "
                             "VALUES (?, ?, 'TI', '2024', 'SOP8', 10, 1.25, 2.5, 'A1', '', '备注', '', '盘装', 'S01', "
                             "1, 1, '个', 0, CURRENT_TIMESTAMP, '', 0, 0)"));
    for (int i = 0; i < g_lines; ++i) {
        q.addBindValue(NewGuid());
        // The run number keeps the models distinct between runs.
        q.addBindValue(QStringLiteral("DIRECT%1R%2").arg(i).arg(run));
        q.exec();
    }
    db.rollback();
    return double(t.nsecsElapsed()) / 1e6;
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d pasted lines (half merged into stock), %d runs\n", qPrintable(name), g_lines, g_runs);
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
    QList<double> paste, save, direct;
    int failed = 0;
    // A new form per run starts from an empty grid; the cursor is set to the first cell so the
    // paste fills from row 0, column 0.
    for (int run = 1; run <= g_runs; ++run) {
        const QString text = pasteText(run);
        TStockTypeInputForm f;
        f.StartNew();
        f.show();
        QElapsedTimer t;
        // The paste timer covers only moving the cursor and PasteText.
        t.start();
        f.ExcelGrid1->SetRow(0);
        f.ExcelGrid1->SetCol(0);
        f.PasteText(text);
        paste << double(t.nsecsElapsed()) / 1e6;
        QElapsedTimer s;
        s.start();
        f.SaveBtnClick();
        save << double(s.nsecsElapsed()) / 1e6;
        // A run counts as failed when the form's savedCount differs from g_lines.
        if (f.savedCount != g_lines)
            ++failed;
        // The direct inserts run after the save, on the same connection.
        direct << directSave(m, run);
    }
    std::printf("  paste into the grid    median %8.1f ms\n", median(paste));
    std::printf("  save (one transaction) median %8.1f ms   (goal < 5000 ms)\n", median(save));
    std::printf("  direct inserts         median %8.1f ms   save / direct %.1f x\n", median(direct),
                median(direct) > 0 ? median(save) / median(direct) : 0.0);
    if (failed)
        std::printf("  %d runs failed\n", failed);
    m.Disconnect();
    DataModule1 = nullptr;
    std::fflush(stdout);
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Only errors and warnings are printed; every box is answered true so no dialog waits.
    MsgBox::setHandler([](MsgBox::Kind kind, const QString &, const QString &text) {
        if (kind == MsgBox::Error || kind == MsgBox::Warn)
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    bool sqlite = true, pg = Bench::pgConfigured();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // --lines is at least 2 and --runs at least 1; unparsed values read as 0 and take those
        // minimums.
        if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            g_lines = qMax(2, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--sqlite-only"))
            pg = false;
        else if (args.at(i) == QLatin1String("--pg-only"))
            sqlite = false;
    }
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("bench");
    CurrentUserType = 1;
    // The application home points at a temporary directory for the whole run.
    QTemporaryDir home;
    AppPaths::setHome(home.path());

    if (sqlite) {
        QTemporaryDir tmp;
        ConnParams p;
        p.type = DbType::SQLite;
        p.file = QDir(tmp.path()).filePath(QStringLiteral("bench_stockpaste.db"));
        runEngine(QStringLiteral("SQLite"), p);
    }
    if (pg) {
        const QString name = QStringLiteral("zelko_bench_stockpaste");
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        // The engine runs only if the database could be created; it is dropped afterwards either
        // way.
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name))
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
        pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
    return 0;
}
