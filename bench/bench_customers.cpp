// Partner windows at size: the time the customer window takes to list 20 000
// partners (50 000 contacts, 200 000 quotation lines) and the time to paste
// 5 000 partners in one all-or-nothing batch, on SQLite and (when
// ZELKO_TEST_PG names a server) PostgreSQL. Beside each listing: a plain
// fetch of the same partners' Customer rows by the engine (every value
// read), the natural lower bound, and the listing's ratio to it.
//
//   bench_customers [--partners N] [--runs N] [--keep]
//                                          --keep leaves the databases behind
//                                          (their names are printed)
//   bench_customers --demo [manage|edit]   shows the window with sample data
//                                          (for screenshots)
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "ui/msgbox.h"
#include "app/globals.h"
#include "app/querypool.h"
#include "app/utils.h"
#include "customers/bllcustomer.h"
#include "customers/customerbulkfrm.h"
#include "customers/customereditfrm.h"
#include "customers/customermanagefrm.h"
#include "customers/customerwindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"

namespace {

using Bench::median;
using Bench::pgAdmin;
using Bench::pgParams;

// Fills a new database with generated partners, contacts and quotation lines, then times the
// customer listing four ways for four user and right combinations: the store query, the window's
// find button, a plain engine fetch reading every value, and a pass that only steps the rows. It
// then times one quotation-detail lookup and two 5 000-row batch pastes. main parses the options,
// sets up an offscreen application and a temporary home, and runs runEngine on SQLite and then on
// a PostgreSQL database it creates and drops. runEngine points DataModule1 at its own module and
// calls login before each case. The windows and business classes read that global state.
int g_partners = 20000;
int g_contacts = 50000;
int g_quotes = 200000;
int g_runs = 3;
bool g_keep = false;

// Partners, contacts and quotation lines written straight into the tables.
bool fill(TDataModule1 &m, int partners, int contacts, int quotes)
{
    // All three tables are filled inside one transaction that commits only at the end. When an
    // insert fails, the engine's error goes to stderr and fill returns false without committing.
    QSqlDatabase db = m.ADOConnection1();
    if (!db.transaction())
        return false;
    QSqlQuery c(db), man(db), q(db);
    c.prepare(QStringLiteral("INSERT INTO Customer (CustomerGUID, CompanyName, Address, LinkMan, Phone, CompanyCode, "
                             "CustomerLevel, CustomerType, IsSecrecy, AddUserID, AddUserName, CreateTime, UpdateTime, "
                             "UpdateUserid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    man.prepare(QStringLiteral("INSERT INTO CustomerMan (CustomerContactGUID, CustomerGUID, Name, Telephone, QQ) "
                               "VALUES (?, ?, ?, ?, ?)"));
    q.prepare(QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, PQuantity, CompanyCode, Linkman, Phone, "
                             "AddUserID, AddUserName, UpdateUserID, CreateTime, QuoteType, Finished) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList guids;
    // Each partner's GUID is kept in guids so the contacts can point at it. Its CompanyCode is KH
    // plus the index padded to six digits (i = 7 gives KH000007), and the quotation lines use that
    // code as their key.
    for (int i = 0; i < partners; ++i) {
        const QString g = NewGuid();
        guids << g;
        // Values bind by position, in the column order of the insert. Every tenth partner gets
        // CustomerType 3 and the rest get 1, and every fiftieth gets IsSecrecy 1. AddUserID cycles
        // from 1 to 5, so user 2 owns the partners with i % 5 == 1, which is 4 000 of 20 000.
        const QVariantList v{g, QStringLiteral("深圳市第%1电子有限公司").arg(i), QStringLiteral("华强北路%1号").arg(i),
                             QStringLiteral("联系人%1").arg(i), QStringLiteral("0755-%1").arg(80000000 + i),
                             QStringLiteral("KH%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("诚信"),
                             i % 10 == 0 ? 3 : 1, i % 50 == 0 ? 1 : 0, 1 + i % 5, QStringLiteral("用户%1").arg(1 + i % 5),
                             now, now, 1};
        for (int k = 0; k < v.size(); ++k)
            c.bindValue(k, v.at(k));
        if (!c.exec())
            return std::fprintf(stderr, "%s\n", qPrintable(c.lastError().text())), false;
    }
    // Contacts go round the partners by index. With 50 000 contacts and 20 000 partners, partners
    // 0 to 9 999 get three contacts each and the rest get two.
    for (int i = 0; i < contacts; ++i) {
        const QVariantList v{NewGuid(), guids.at(i % partners), QStringLiteral("姓名%1").arg(i),
                             QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')), QString::number(10000 + i)};
        for (int k = 0; k < v.size(); ++k)
            man.bindValue(k, v.at(k));
        if (!man.exec())
            return std::fprintf(stderr, "%s\n", qPrintable(man.lastError().text())), false;
    }
    for (int i = 0; i < quotes; ++i) {
        // Quotation lines step through the partners with a stride of 7. With 20 000 partners,
        // which is not a multiple of 7, each partner gets 10 of the 200 000 lines; KH000007 gets
        // those with i = 1, 20 001, 40 001 and so on.
        const int p = (i * 7) % partners;
        const QVariantList v{NewGuid(), QStringLiteral("LM%1").arg(i % 5000), 100 + i % 900,
                             QStringLiteral("KH%1").arg(p, 6, 10, QLatin1Char('0')), QStringLiteral("询价人"),
                             QStringLiteral("123"), 1 + i % 5, QStringLiteral("用户%1").arg(1 + i % 5), 1, now};
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, v.at(k));
        if (!q.exec())
            return std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text())), false;
    }
    return db.commit();
}

// Sets the global current-user state that the windows and business classes read, so each case runs
// as that user with those right codes. The rights list is replaced, not added to.
void login(int id, int type, const QStringList &rights = {})
{
    CurrentUserID = id;
    CurrentUserName = QStringLiteral("用户%1").arg(id);
    CurrentUserType = type;
    DataRightList = rights;
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d partners, %d contacts, %d quotation lines\n", qPrintable(name), g_partners, g_contacts,
                g_quotes);
    // DataModule1 points at this stack module for the whole run and is cleared again at the end.
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    QElapsedTimer t;
    t.start();
    // The fill time printed below also includes the PostgreSQL vacuum.
    if (!fill(m, g_partners, g_contacts, g_quotes)) {
        std::printf("  filling failed\n");
        return;
    }
    // A settled database, as autovacuum leaves it soon after a bulk load:
    // statistics, and the visibility map that index-only scans rely on.
    if (m.DBOperate->dialect().type() == DbType::Postgres)
        QSqlQuery(m.ADOConnection1()).exec(QStringLiteral("VACUUM ANALYZE"));
    std::printf("  fill: %.1f s\n", t.elapsed() / 1000.0);

    // Called once per engine, before CustomerManageFrm and CustomerProvider are used below.
    InstallCustomerWindows();
    // kind picks the listing: 1 uses the customer window and the IN (1, 3) filter, 2 uses
    // CustomerProvider and IN (2, 3). id and type go to login, and rights become DataRightList.
    struct Case {
        const char *what;
        int kind;
        int id, type;
        QStringList rights;
    };
    const Case cases[] = {{"administrator (all)", 1, 1, 1, {}},
                          {"ordinary, own only", 1, 2, 0, {}},
                          {"ordinary with 2001", 1, 2, 0, {QStringLiteral("2001")}},
                          {"suppliers, admin", 2, 1, 1, {}}};
    // plain ms: the same rows with every value read (what a listing must do
    // at least); ratio: store / plain; steps ms: the same fetch only stepping
    // through the rows (PostgreSQL converts no value then).
    std::printf("  %-22s %6s | %9s %9s | %9s %6s | %8s\n", "listing as", "rows", "store ms", "window ms", "plain ms",
                "ratio", "steps ms");
    for (const Case &c : cases) {
        login(c.id, c.type, c.rights);
        // own limits the plain fetch to the user's own partners. It is true when the user's type
        // is not 1 and the user lacks 2001 (kind 1) or 2002 (kind 2). Only the second case adds
        // AddUserID = 2, which gives 4 000 rows by default. The administrator sees all 20 000, and
        // the suppliers listing only the 2 000 type-3 partners.
        const bool own = c.type != 1 && !c.rights.contains(c.kind == 1 ? QStringLiteral("2001") : QStringLiteral("2002"));
        // The same partners fetched straight from the table, every value read.
        const QString plainSql = QStringLiteral("SELECT * FROM Customer WHERE CustomerType IN (%1, 3)%2")
                                     .arg(c.kind)
                                     .arg(own ? QStringLiteral(" AND AddUserID = %1").arg(c.id) : QString());
        // Suppliers are listed through CustomerProvider, which has the same class as the customer
        // window.
        TCustomerManageFrm *window = c.kind == 1 ? CustomerManageFrm : CustomerProvider;
        QList<double> store, shown, engine, steps;
        int rows = 0, plainRows = 0;
        // Each run times four steps in a fixed order on one connection; the printed figures are
        // the medians over all runs.
        for (int r = 0; r < g_runs; ++r) {
            TPoolQuery qry;
            t.restart();
            // Default criteria. rows keeps the listing's count for the comparison with the plain
            // fetch.
            BllCustomer().GetViewCustomers(TCustomerCriteria(), c.kind, &qry);
            store << t.nsecsElapsed() / 1e6;
            rows = qry.recordCount();
            // The store result is closed before the window runs its own query.
            qry.close();
            t.restart();
            window->BtnFindClick();
            shown << t.nsecsElapsed() / 1e6;
            t.restart();
            QSqlQuery direct(m.ADOConnection1());
            // Forward-only lets the engine hand rows over without keeping them for going back,
            // which suits a single pass.
            direct.setForwardOnly(true);
            direct.exec(plainSql);
            int n = 0;
            QVariant last;
            const int width = direct.record().count();
            // Every column of every row is read into last so that no value is skipped. width comes
            // from the result's record.
            while (direct.next()) {
                for (int k = 0; k < width; ++k)
                    last = direct.value(k);
                ++n;
            }
            engine << t.nsecsElapsed() / 1e6;
            plainRows = n;
            t.restart();
            QSqlQuery stepping(m.ADOConnection1());
            stepping.setForwardOnly(true);
            stepping.exec(plainSql);
            // No value is read here, so this is the cost of stepping alone. Its difference to
            // plain ms is the value conversion.
            while (stepping.next())
                ;
            steps << t.nsecsElapsed() / 1e6;
        }
        // Only the last run's counts are compared, and a difference is printed, not treated as a
        // failure.
        if (plainRows != rows)
            std::printf("  (%s: the listing has %d rows, the plain fetch %d)\n", c.what, rows, plainRows);
        // ratio is the store median over the plain median, with a 0.001 ms floor so that a zero
        // time cannot divide by zero. For example, 30 ms against 12 ms prints 2.5x.
        std::printf("  %-22s %6d | %9.1f %9.1f | %9.1f %5.1fx | %8.1f\n", c.what, rows, median(store),
                    median(shown), median(engine), median(store) / qMax(0.001, median(engine)), median(steps));
    }

    // Selecting a customer with quotation lines opens the detail panel.
    login(1, 1);
    QList<double> detail;
    for (int r = 0; r < g_runs; ++r) {
        TPoolQuery qry;
        t.restart();
        // By default KH000007 has 10 quotation lines (see fill), all looked up as administrator.
        BllCustomerQuote().GetQuoteDetails(QStringLiteral("KH000007"), &qry);
        detail << t.nsecsElapsed() / 1e6;
    }
    std::printf("  quotation detail panel of one customer: %.2f ms\n", median(detail));

    // Pastes of 5 000 new partners, all or nothing; each run new codes.
    QList<double> pasted, rolledBack;
    TCustomerBulkResult ok, failed;
    // The times are medians over all runs, but only the last run's ok and failed results reach the
    // printed line.
    for (int r = 0; r < g_runs; ++r) {
        QList<TCustomerBulkRow> rows;
        for (int i = 0; i < 5000; ++i) {
            TCustomerBulkRow row;
            row.rowNumber = i + 1;
            // The run number keeps runs apart: run 0, row 42 gives GY0-00042 and run 1 gives
            // GY1-00042. No run collides with codes stored by an earlier one.
            row.value.CompanyCode = QStringLiteral("GY%1-%2").arg(r).arg(i, 5, 10, QLatin1Char('0'));
            row.value.CompanyName = QStringLiteral("供应商%1").arg(i);
            row.value.LinkMan = QStringLiteral("联系人");
            row.value.Phone = QStringLiteral("0755-1234");
            rows << row;
        }
        t.restart();
        ok = AddCustomerRows(rows, 2);
        pasted << t.nsecsElapsed() / 1e6;
        // The same rows, new codes, the last one repeating the first: nothing is stored.
        for (TCustomerBulkRow &row : rows)
            row.value.CompanyCode.replace(QStringLiteral("GY"), QStringLiteral("GZ"));
        // Changing GY to GZ gives codes that are not stored yet. The last row then repeats the
        // first row's code, so the batch fails only at its very end, after the most work.
        rows.last().value.CompanyCode = rows.first().value.CompanyCode;
        t.restart();
        failed = AddCustomerRows(rows, 2);
        rolledBack << t.nsecsElapsed() / 1e6;
    }
    std::printf("  paste 5000 rows: %.0f ms (%d stored); failing at row %d: %.0f ms, %d stored\n", median(pasted),
                ok.stored, failed.failedRow, median(rolledBack), failed.stored);
    std::fflush(stdout);
    // DataModule1 is cleared after disconnecting, since m ends with this function.
    m.Disconnect();
    DataModule1 = nullptr;
}

int demo(const QString &which)
{
    // Static, so the database directory and the module last until the program exits, beyond the
    // event loop that shows the windows.
    static QTemporaryDir dir;
    static TDataModule1 m;
    DataModule1 = &m;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("demo.db"));
    QString err;
    if (!m.Connect(p, &err)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(err));
        return 1;
    }
    // A small sample of 60 partners, 120 contacts and 300 quotation lines fills the window. fill's
    // result is not checked here.
    fill(m, 60, 120, 300);
    login(1, 1);
    InstallCustomerWindows();
    // edit opens the edit window on row 1 of the customer listing. Any other value shows the
    // manage window with row 7 selected.
    if (which == QLatin1String("edit")) {
        TPoolQuery q;
        BllCustomer().GetViewCustomers(TCustomerCriteria(), 1, &q);
        CustomerEditFrm->ModiType = 2;
        CustomerEditFrm->CustomType = 1;
        CustomerEditFrm->ClearallText();
        CustomerEditFrm->LoadCustomer(q.value(1, q.fieldIndex(QStringLiteral("CustomerGUID"))).toString());
        CustomerEditFrm->show();
    } else {
        CustomerManageFrm->resize(1260, 760);
        CustomerManageFrm->show();
        CustomerManageFrm->BtnFindClick();
        CustomerManageFrm->DBGridEh1->selectRow(7);
    }
    // The demo runs until its window is closed, and its exit code becomes main's.
    return qApp->exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments are copied before QApplication is built, because the platform variable below
    // has to be set before that.
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    // The program sets TZ when it is not set (ZelkoApplication): without it
    // every local-time conversion reads the zone file again.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Unless a platform is already chosen, measuring runs offscreen so windows can be created and
    // painted without a display. The demo keeps the normal platform so its window shows.
    if (!args.contains(QStringLiteral("--demo")) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    // --demo returns at once, so options after it are not read. --partners also rescales the other
    // tables: 8 000 partners give 20 000 contacts and 80 000 quotation lines.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--demo"))
            return demo(args.value(i + 1));
        if (args.at(i) == QLatin1String("--partners") && i + 1 < args.size()) {
            g_partners = args.at(++i).toInt();
            g_contacts = g_partners * 5 / 2;
            g_quotes = g_partners * 10;
        }
        // At least one run, so every median has a sample.
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
        if (args.at(i) == QLatin1String("--keep"))
            g_keep = true;
    }
    // Message boxes are not shown while measuring.
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    QTemporaryDir dir;
    // With --keep, the temporary directory and the SQLite file in it outlive the program.
    dir.setAutoRemove(!g_keep);
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    runEngine(QStringLiteral("SQLite"), p);
    if (g_keep)
        std::printf("kept: %s\n", qPrintable(p.file));
    if (Bench::pgConfigured()) {
        // The process id makes the name unique per run, so two benchmarks on one server never
        // share a database.
        const QString name = QStringLiteral("zelko_custbench_%1").arg(QCoreApplication::applicationPid());
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name)) {
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
            // PostgreSQL does not drop a database that still has connections, so the connection
            // registered as zelko is removed before the drop.
            QSqlDatabase::removeDatabase(QStringLiteral("zelko"));
            if (g_keep)
                std::printf("kept: PostgreSQL database %s\n", qPrintable(name));
            else
                pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        }
    }
    return 0;
}
