// The stock query window on a large stock table (SQLite):
//  - time from "查询" to a filled grid (search, model filled, proxy and
//    footer updated, the grid's layout done) for a prefix search that finds
//    50 rows and a contains search that finds 5 000 rows, beside the same
//    store query alone;
//  - time of a client-side filter (text and number) over 20 000 result rows.
//
// Usage: bench_stockquery [--rows N] [--runs N] [--keep DIR]
//        bench_stockquery --demo [SECONDS]   (shows the window on a small
//        stock list with a result, an open detail panel and the footer)
//   --keep DIR keeps the SQLite file in DIR and reuses it when it already
//   holds N rows (filling 1 000 000 rows with the search indexes takes minutes).
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/settings.h"
#include "stock/bllsimpleic.h"
#include "stock/stockqryform.h"
#include "stock/stockqrymodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QCheckBox>

#include <algorithm>
#include <cstdio>

namespace {

// Measures, on an SQLite file, how long the stock query form takes from its search button to a
// laid-out grid, beside the store query alone, and how long its client-side filters take over
// 20000 rows put straight into its model. fill writes g_rows - 50 ordinary rows from modelOf and
// 50 rows "ZQ50-00" to "ZQ50-49". main reuses a kept file whose row count matches, runs both
// searches and the filter bench on one shown form, then deletes the history and log rows. --demo
// instead fills a small list and shows the form for a set time.
int g_rows = 1000000;
int g_runs = 20;
constexpr int kPrefixRows = 50;     // "ZQ50-nn"
constexpr int kContainsEvery = 200; // every 200th row carries "X5K": 5 000 per million

// Row i (of the ordinary rows): "M" + six digits + "-" + a tag; the tag is
// "X5K" on every 200th row, else "Q" + two digits.
QString modelOf(int i)
{
    // With 1000000 rows the 999950 ordinary indices include 5000 multiples of 200 (0 to 999800),
    // hence 5000 X5K rows; other tags are Q00..Q96 from i % 97.
    const QString tag = i % kContainsEvery == 0 ? QStringLiteral("X5K")
                                                : QStringLiteral("Q%1").arg(i % 97, 2, 10, QLatin1Char('0'));
    // Example: i = 400 gives "M000400-X5K" and i = 401 gives "M000401-Q13", since 401 % 97 = 13.
    return QStringLiteral("M%1-").arg(i, 6, 10, QLatin1Char('0')) + tag;
}

// Reads the COUNT(*) of ic from the pooled dataset and closes it; main refills only on a mismatch.
int rowCount(TBaseDbMrg &p)
{
    TPoolQuery *q = p.OpenDataset(QStringLiteral("SELECT COUNT(*) FROM ic"), QVariantList());
    const int n = q->value(0).toInt();
    q->close();
    return n;
}

bool fill(TDataModule1 &m)
{
    TBaseDbMrg &p = *m.DBOperate;
    BllSimpleIC().CleanStock();
    QSqlDatabase db = m.ADOConnection1();
    const int per = 200;
    // Each row binds four values (GUID, model, brand, quantity); the rest are fixed, with the
    // engine's current time from the dialect.
    const QString one = QStringLiteral("(?, ?, ?, '2024', 'SOP8', ?, 1.25, 2.5, 'A1', 'S01', '', %1, 1, 1, '', '', "
                                       "'', '', '', 0)")
                            .arg(m.dialect().now());
    const QString head = QStringLiteral(
        "INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, PPrice, "
        "StoreLocation, CompanyCode, ReplaceModel, UpdateTime, AddUserID, UpdateUserID, Marking, PMemo, "
        "Description, Packaging, PUnit, WarnQuantity) VALUES ");
    QElapsedTimer t;
    t.start();
    // Indices from ordinary up to g_rows - 1 become the 50 prefix rows.
    const int ordinary = g_rows - kPrefixRows;
    for (int start = 0; start < g_rows; start += per) {
        // Batches are committed every 50000 rows, 250 statements of 200 rows.
        if (start % 50000 == 0) {
            if (start > 0 && !p.CommitBatch())
                return false;
            if (!p.StartBatch())
                return false;
            std::fprintf(stderr, "\r  filling %d / %d", start, g_rows);
        }
        const int n = qMin(per, g_rows - start);
        QStringList values;
        for (int k = 0; k < n; ++k)
            values << one;
        // A statement is prepared per chunk with exactly n row tuples, so the last, shorter chunk
        // needs no special case.
        QSqlQuery q(db);
        if (!q.prepare(head + values.join(QStringLiteral(", ")))) {
            std::fprintf(stderr, "prepare: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const int i = start + k;
            const QString model = i < ordinary ? modelOf(i)
                                               : QStringLiteral("ZQ50-%1").arg(i - ordinary, 2, 10, QLatin1Char('0'));
            // A fixed GUID: i zero-padded to 36 digits in braces, unique per row and the same on
            // every fill.
            q.bindValue(v++, QStringLiteral("{%1}").arg(i, 36, 10, QLatin1Char('0')));
            q.bindValue(v++, model);
            static const char *const brands[] = {"TI", "ST", "NXP", "ON", "ADI"};
            q.bindValue(v++, QLatin1String(brands[i % 5]));
            // Quantities run 1..1000, never zero.
            q.bindValue(v++, double(1 + i % 1000));
        }
        if (!q.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            p.CancelBatch();
            return false;
        }
    }
    // The final commit covers the rows after the last multiple of 50000; its result is returned
    // after the progress line.
    const bool ok = p.CommitBatch();
    std::fprintf(stderr, "\r  filled %d rows in %.0f s\n", g_rows, t.elapsed() / 1000.0);
    return ok;
}

// Takes the element at size / 2 of a sorted copy, the upper middle for even sizes: {1, 2, 3, 4}
// gives 3; an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}
// Largest sample, or 0 for none.
double worst(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

void benchSearch(TStockQryForm &f, const char *name, const QString &key, TStockCriteria::Match match)
{
    // The key and match buttons stay set for all runs; only the prefix and contains radio buttons
    // are touched.
    f.KeyMemo->setPlainText(key);
    f.rbKeyword->setChecked(match == TStockCriteria::Match::Prefix);
    f.rbContains->setChecked(match == TStockCriteria::Match::Contains);
    QList<double> window, store;
    int rows = 0;
    // Each run times the click, an immediate items layout and the pending events, so the figure
    // includes what the grid does after the model is filled.
    for (int run = 0; run < g_runs + 2; ++run) {
        QElapsedTimer t;
        t.start();
        f.QryBtnClick();
        f.DBGrid1->doItemsLayout();
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        // rows keeps the proxy row count of the last run for the printout.
        rows = f.proxy->rowCount();

        TPoolQuery q;
        QElapsedTimer s;
        s.start();
        // BuildCriteria reads the same form settings, so the store query alone runs the search the
        // click just ran.
        BllSimpleIC().QryStock(0, f.BuildCriteria(), &q);
        const double sm = s.nsecsElapsed() / 1e6;
        q.close();
        if (run >= 2) {   // two warm-up runs
            window << ms;
            store << sm;
        }
    }
    std::printf("  %-26s rows %5d | window median %7.2f ms, max %7.2f | store query alone %7.2f ms\n", name, rows,
                median(window), worst(window), median(store));
}

void benchFilter(TStockQryForm &f)
{
    // 20 000 result rows, filtered without the database.
    QList<TStockQryRow> rows;
    rows.reserve(20000);
    // Synthetic rows with models from modelOf, five brands by i % 5, quantities 1..1000 and rising
    // prices, set into the model with no database access.
    for (int i = 0; i < 20000; ++i) {
        TStockQryRow r;
        r.ic.PModel = modelOf(i);
        static const char *const brands[] = {"TI", "ST", "NXP", "ON", "ADI"};
        r.ic.PProductor = QLatin1String(brands[i % 5]);
        r.ic.PQuantity = 1 + i % 1000;
        r.ic.PPrice = 0.01 * i;
        rows << r;
    }
    // Replaces the model's rows; the filters below act on the proxy over them.
    f.model->setRows(rows);
    QList<double> text, number, clear;
    for (int run = 0; run < g_runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Each filter is timed from setting its controls to an immediate layout, so only work
        // those calls do synchronously is counted.
        f.cbbFilterField->setCurrentIndex(0);
        f.edtFilter->setText(QStringLiteral("n"));
        f.DBGrid1->doItemsLayout();
        text << t.nsecsElapsed() / 1e6;
        const int shownText = f.proxy->rowCount();
        t.restart();
        f.edtFilter->clear();
        f.DBGrid1->doItemsLayout();
        clear << t.nsecsElapsed() / 1e6;
        t.restart();
        // Number field index 2 with 500, the case the first-run printout labels as quantity >=
        // 500.
        f.cbbNumField->setCurrentIndex(2);
        f.edtNum->setText(QStringLiteral("500"));
        f.DBGrid1->doItemsLayout();
        number << t.nsecsElapsed() / 1e6;
        const int shownNumber = f.proxy->rowCount();
        // The number filter is cleared untimed so the next run's text filter starts from all rows.
        f.edtNum->clear();
        // Kept row counts are printed once, from the first run.
        if (run == 0)
            std::printf("  client filter over 20000 rows: brand \"n\" keeps %d, 数量 >= 500 keeps %d\n", shownText,
                        shownNumber);
    }
    std::printf("  text filter    median %6.2f ms, max %6.2f\n", median(text), worst(text));
    std::printf("  number filter  median %6.2f ms, max %6.2f\n", median(number), worst(number));
    std::printf("  filter removed median %6.2f ms, max %6.2f\n", median(clear), worst(clear));
}

// A small stock list with sales lines and quotations, shown in the window.
int demo(int seconds)
{
    // Settings and the database go into a temporary directory removed when demo returns.
    QTemporaryDir tmp;
    AppPaths::setHome(tmp.path());
    TSettingIni().setValue(QStringLiteral("HideWeb"), QStringLiteral("1"));
    ConnParams params;
    params.type = DbType::SQLite;
    params.file = QDir(tmp.path()).filePath(QStringLiteral("demo.db"));
    TDataModule1 m;
    DataModule1 = &m;
    if (!m.Connect(params))
        return 1;
    TBaseDbMrg &p = *m.DBOperate;
    static const char *const models[] = {"LM358DR", "LM358N", "LM317T", "LM393DR", "LM2596S-5.0", "LM1117-3.3",
                                         "LM324N", "LM7805", "LM358DR", "LM358DR"};
    static const char *const brands[] = {"TI", "ST", "ON", "TI", "TI", "AMS", "ST", "Fairchild", "NXP", "TI"};
    static const char *const packages[] = {"SOP8", "DIP8", "TO-220", "SOP8", "TO-263", "SOT223", "DIP14", "TO-220",
                                           "SOP8", "SOP8"};
    // Ten items through AddSimple: three share the model LM358DR (dates 2018+, 2020+, 2021+), item
    // 3 has a negative quantity and item 6 a warning quantity above its 8750 in stock.
    for (int i = 0; i < 10; ++i) {
        TModelsimpleIC v;
        v.PModel = QString::fromLatin1(models[i]);
        v.PProductor = QString::fromLatin1(brands[i]);
        v.PPackage = QString::fromLatin1(packages[i]);
        v.PProductDate = QStringLiteral("20%1+").arg(18 + i % 6);
        v.PQuantity = i == 3 ? -200 : (i + 1) * 1250;
        v.WarnQuantity = i == 6 ? 20000 : 0;
        v.PCostPrice = 0.35 + i * 0.1;
        v.PPrice = 0.5 + i * 0.12;
        v.Packaging = i % 2 ? QStringLiteral("管装") : QStringLiteral("卷带");
        v.StoreLocation = QStringLiteral("A%1").arg(i % 3 + 1);
        v.CompanyCode = QStringLiteral("GYS%1").arg(101 + i % 4);
        v.PMemo = i == 0 ? QStringLiteral("原装现货") : QString();
        v.Punit = QStringLiteral("PCS");
        v.AddUserID = v.UpdateUserID = 1;
        BllSimpleIC().AddSimple(false, v);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Four sales orders three days apart, each with one line matching item 0's model, brand,
    // package and date.
    for (int k = 0; k < 4; ++k) {
        const QString so = QStringLiteral("{00000000-0000-0000-0000-00000000000%1}").arg(k);
        p.ExecAnSql(QStringLiteral("INSERT INTO SalesOrder (SalesOrderGUID, OrderCode, CompanyCode, CompanyName, "
                                   "SalesUserName, CreateTime, AddUserID, AddUserName) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                    {so, QStringLiteral("CK2026120%1000%2").arg(k + 1).arg(k + 1), QStringLiteral("KH00%1").arg(k + 1),
                     QStringLiteral("深圳市华创电子有限公司"), QStringLiteral("张三"), now.addDays(-k * 3),
                     QStringLiteral("admin")});
        p.ExecAnSql(QStringLiteral("INSERT INTO SalesOrderDetail (SalesOrderDetailGUID, PModel, PProductor, PPackage, "
                                   "PProductDate, PQuantity, PPrice, SalesOrderGUID) VALUES (?, 'LM358DR', 'TI', 'SOP8', "
                                   "'2018+', ?, ?, ?)"),
                    {QStringLiteral("{10000000-0000-0000-0000-00000000000%1}").arg(k), 500 * (k + 1), 0.62 + k * 0.01,
                     so});
    }
    // Three quotations for the same item, each with one offer in QuoteBao keyed by the quotation
    // GUID.
    for (int k = 0; k < 3; ++k) {
        const QString g = QStringLiteral("{20000000-0000-0000-0000-00000000000%1}").arg(k);
        p.ExecAnSql(QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PPackage, PProductDate, "
                                   "PQuantity, ExpectPrice, CompanyCode, Linkman, Phone, AddUserID, AddUserName, "
                                   "CreateTime) VALUES (?, 'LM358DR', 'TI', 'SOP8', '2018+', ?, ?, ?, ?, ?, 1, 'admin', ?)"),
                    {g, 1000 * (k + 1), QStringLiteral("0.5%1").arg(k), QStringLiteral("KH01%1").arg(k),
                     QStringLiteral("李四"), QStringLiteral("0755-8888000%1").arg(k), now.addDays(-k)});
        p.ExecAnSql(QStringLiteral("INSERT INTO QuoteBao (QuotePriceGUID, BaoCmpCode, BaoLinkMan, QuotePrice, AddTime, "
                                   "Remark, AddUserID, AddUserName) VALUES (?, 'GYS101', '王五', ?, ?, '含税', 1, 'admin')"),
                    {g, QStringLiteral("0.6%1").arg(k), now.addDays(-k)});
    }
    int code = 0;
    {
        TStockQryForm f;
        f.resize(1270, 780);
        f.show();
        f.KeyMemo->setPlainText(QStringLiteral("LM3\nLM2"));
        f.chkNoZero->setChecked(false);
        f.QryBtnClick();
        f.DBGrid1->sortByColumn(TStockQryModel::ColPModel, Qt::AscendingOrder);
        // Opens the detail panel of the first row, in model order, that the model marks
        // expandable; the proxy row is mapped back to its source row for ExpandRow.
        for (int r = 0; r < f.proxy->rowCount(); ++r)
            if (f.proxy->index(r, 0).data(TStockQryModel::ExpandableRole).toBool()) {
                f.DBGrid1->selectRow(r);
                f.ExpandRow(f.proxy->sourceRow(r));
                break;
            }
        // Quits the event loop after the given seconds; the inner block destroys the form before
        // Disconnect.
        QTimer::singleShot(seconds * 1000, &f, [] { QApplication::quit(); });
        code = QApplication::exec();
    }
    m.Disconnect();
    DataModule1 = nullptr;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    QString keep;
    const QStringList args = app.arguments();
    // --demo is recognised only as the first argument; its optional seconds default to 8 and are
    // at least 1.
    if (args.size() > 1 && args.at(1) == QLatin1String("--demo")) {
        CurrentUserID = 1;
        CurrentUserName = QStringLiteral("admin");
        CurrentUserType = 1;
        return demo(args.size() > 2 ? qMax(1, args.at(2).toInt()) : 8);
    }
    // --rows is at least 10000 and --runs at least 3; unparsed numbers read as 0 and take those
    // minimums.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            g_rows = qMax(10000, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(3, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
    }
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("bench");
    CurrentUserType = 1;

    QTemporaryDir tmp;
    const QString dir = keep.isEmpty() ? tmp.path() : keep;
    QDir().mkpath(dir);
    // The home directory is the data directory too, so with --keep the settings stay beside the
    // kept file.
    AppPaths::setHome(dir);
    ConnParams params;
    params.type = DbType::SQLite;
    params.file = QDir(dir).filePath(QStringLiteral("bench_stockquery.db"));

    std::printf("SQLite, %d stock rows\n", g_rows);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return 1;
    }
    if (rowCount(*m.DBOperate) != g_rows && !fill(m)) {
        std::printf("  filling failed\n");
        return 1;
    }
    {
        // One form serves all three benches in order; the filter bench replaces the search results
        // in its model.
        TStockQryForm f;
        f.resize(1200, 700);
        f.show();
        QApplication::processEvents();
        benchSearch(f, "prefix \"ZQ50\" (goal 100)", QStringLiteral("ZQ50"), TStockCriteria::Match::Prefix);
        benchSearch(f, "contains \"X5K\" (goal 300)", QStringLiteral("X5K"), TStockCriteria::Match::Contains);
        benchFilter(f);
        // The searches wrote history rows; leave the table as it was.
        m.DBOperate->ExecAnSql(QStringLiteral("DELETE FROM ICHistory"));
        m.DBOperate->ExecAnSql(QStringLiteral("DELETE FROM OperationLog"));
    }
    m.Disconnect();
    DataModule1 = nullptr;
    return 0;
}
