// The enquiry query window at size: an administrator's unfiltered "查询"
// over 200 000 enquiry lines with 300 000 quotes, to a filled grid, on SQLite
// and (when ZELKO_TEST_PG names a server) PostgreSQL. Beside it: a plain
// fetch of the same rows and columns by the engine (every value read), the
// natural bound, and the window's ratio to it; and the time until the first
// screen of rows is painted.
//
//   bench_quotes [--lines N] [--runs N]
//   bench_quotes --shot DIR     pictures of the two windows with sample data
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/utils.h"
#include "benchsupport.h"
#include "quotes/bllquoteprice.h"
#include "quotes/quotepriceqryform.h"
#include "quotes/quoteagainfrm.h"
#include "quotes/quotewindows.h"
#include "ui/windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Notes the time of the first paint of the grid with rows in it.
class FirstPaint : public QObject
{
public:
    FirstPaint(QAbstractItemView *grid, QElapsedTimer *clock)
        : m_grid(grid), m_clock(clock)
    {
        grid->viewport()->installEventFilter(this);
    }
    double ms = -1;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && ms < 0 && m_grid->model()->rowCount() > 0)
            ms = m_clock->nsecsElapsed() / 1e6;
        return false;
    }

private:
    QAbstractItemView *m_grid;
    QElapsedTimer *m_clock;
};

int g_lines = 200000;
int g_runs = 3;

// Lines and quotes written straight into the tables: every other line has
// three quotes (3/2 quotes per line on average), the rest none.
bool fill(TDataModule1 &m, int lines)
{
    QSqlDatabase db = m.ADOConnection1();
    if (!db.transaction())
        return false;
    QSqlQuery q(db), b(db);
    q.prepare(QStringLiteral("INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PProductDate, PPackage, "
                             "PQuantity, PMemo, CompanyCode, Linkman, Phone, ExpectPrice, QuotePrice, Remark, AddUserID, "
                             "AddUserName, CreateTime, UpdateUserID, UpdateTime, Finished, OrderLevel, huoqi, QuoteType) "
                             "VALUES (?, ?, 'TI', '2024+', 'SOP8', ?, '', ?, ?, ?, '0.5', '', '含税', ?, ?, ?, ?, ?, ?, "
                             "'诚信', '现货', 1)"));
    b.prepare(QStringLiteral("INSERT INTO QuoteBao (QuotePriceGUID, BaoCmpCode, BaoLinkMan, BaoPhone, QuotePrice, "
                             "AddTime, Remark, AddUserID, AddUserName) VALUES (?, 'ZELKO', ?, '0755-8888', ?, ?, '', ?, ?)"));
    const QDateTime start = QDateTime::currentDateTime().addDays(-400);
    for (int i = 0; i < lines; ++i) {
        const QString g = NewGuid();
        const int user = 1 + i % 5;
        const bool quoted = i % 2 == 0;
        const QDateTime t = start.addSecs(i * 150);
        const QVariantList v{g, QStringLiteral("LM%1").arg(i % 7000), 100 + i % 900,
                             QStringLiteral("KH%1").arg(i % 20000, 6, 10, QLatin1Char('0')),
                             QStringLiteral("询价人%1").arg(i % 300), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                             user, QStringLiteral("用户%1").arg(user), t, user, t, quoted ? 1 : 0};
        for (int k = 0; k < v.size(); ++k)
            q.bindValue(k, v.at(k));
        if (!q.exec())
            return std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text())), false;
        for (int k = 0; quoted && k < 3; ++k) {
            const QVariantList w{g, QStringLiteral("用户%1").arg(1 + k), QString::number(0.5 + k * 0.01),
                                 t.addSecs(k), 1 + k, QStringLiteral("用户%1").arg(1 + k)};
            for (int j = 0; j < w.size(); ++j)
                b.bindValue(j, w.at(j));
            if (!b.exec())
                return std::fprintf(stderr, "%s\n", qPrintable(b.lastError().text())), false;
        }
    }
    return db.commit();
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d enquiry lines, %d quotes\n", qPrintable(name), g_lines, g_lines / 2 * 3);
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
    if (m.DBOperate->dialect().type() == DbType::Postgres)
        QSqlQuery(m.ADOConnection1()).exec(QStringLiteral("VACUUM ANALYZE"));
    std::printf("  fill: %.1f s\n", t.elapsed() / 1000.0);

    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("用户1");
    CurrentUserType = 1;
    InstallQuoteWindows();
    auto *f = Windows::find<TQuotePriceQryForm>();
    f->resize(1366, 700);
    f->show();
    QCoreApplication::processEvents();

    // The same rows and columns straight from the table, every value read.
    const QString plainSql = QStringLiteral(
        "SELECT QuotePriceID, QuotePriceGUID, PModel, PQuantity, PProductor, PProductDate, PPackage, ExpectPrice, "
        "QuotePrice, CompanyCode, Linkman, Phone, Remark, OrderLevel, CreateTime, UpdateTime, AddUserID, AddUserName, "
        "UpdateUserID, Finished, huoqi, QuoteType FROM QuotePrice ORDER BY CreateTime, QuotePriceID");
    QList<double> store, query, screen, plain;
    int rows = 0, plainRows = 0;
    for (int r = 0; r < g_runs; ++r) {
        f->model->clear();
        QCoreApplication::processEvents();
        {
            TQuoteCriteria all;
            TPoolQuery qry;
            t.restart();
            BllQuotePrice().QryQuotePrice(all, &qry);
            store << t.nsecsElapsed() / 1e6;
        }
        FirstPaint painted(f->quotegrid, &t);
        t.restart();
        rows = f->Query(true);
        query << t.nsecsElapsed() / 1e6;
        if (painted.ms < 0)
            f->quotegrid->viewport()->repaint();
        screen << painted.ms;

        t.restart();
        QSqlQuery direct(m.ADOConnection1());
        direct.setForwardOnly(true);
        direct.exec(plainSql);
        int n = 0;
        QVariant last;
        const int width = direct.record().count();
        while (direct.next()) {
            for (int k = 0; k < width; ++k)
                last = direct.value(k);
            ++n;
        }
        plain << t.nsecsElapsed() / 1e6;
        plainRows = n;
    }
    if (plainRows != rows)
        std::printf("  (the window has %d rows, the plain fetch %d)\n", rows, plainRows);
    // store ms: the listing statement alone, fetched; grid ms: "查询" until
    // every row is in the grid's model; screen ms: until the first screen of
    // rows is painted; plain ms: the same rows straight from the engine.
    std::printf("  %-26s %7s | %9s %9s %9s | %9s %6s\n", "administrator, no filter", "rows", "store ms", "grid ms",
                "screen ms", "plain ms", "ratio");
    std::printf("  %-26s %7d | %9.1f %9.1f %9.1f | %9.1f %5.2fx\n", "", rows, Bench::median(store),
                Bench::median(query), Bench::median(screen), Bench::median(plain),
                Bench::median(query) / qMax(0.001, Bench::median(plain)));

    // The quotes panel of one line and a single line loaded for a reminder.
    QList<double> detail, one;
    const QString guid = f->model->text(0, QStringLiteral("QuotePriceGUID"));
    for (int r = 0; r < g_runs; ++r) {
        t.restart();
        f->quotegrid->setCurrentIndex(f->model->index(r % 2 ? 2 : 0, 1));
        f->quotegrid->setCurrentIndex(f->model->index(r % 2 ? 0 : 2, 1));
        detail << t.nsecsElapsed() / 2e6;
        t.restart();
        f->loadonequote(guid, true);
        one << t.nsecsElapsed() / 1e6;
        f->Query(true);
    }
    std::printf("  quotes panel of a line: %.2f ms; one line for a reminder: %.2f ms\n", Bench::median(detail),
                Bench::median(one));
    std::fflush(stdout);
    f->hide();
    delete f;
    m.Disconnect();
    DataModule1 = nullptr;
}

// The query window with 300 sample lines and the quote dialog, as pictures.
int shots(const QString &dir)
{
    QTemporaryDir tmp;
    TDataModule1 m;
    DataModule1 = &m;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = tmp.filePath(QStringLiteral("shot.db"));
    QString err;
    if (!m.Connect(p, &err) || !fill(m, 300))
        return 1;
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("用户1");
    CurrentUserType = 1;
    CompanyCode = QStringLiteral("ZELKO");
    CompanyTel = QStringLiteral("0755-8888");
    InstallQuoteWindows();
    auto *f = Windows::find<TQuotePriceQryForm>();
    f->resize(1366, 700);
    f->show();
    f->Query(true);
    f->quotegrid->setCurrentIndex(f->model->index(2, 1));
    QCoreApplication::processEvents();
    f->grab().save(dir + QStringLiteral("/QuotePriceQryForm.png"));
    auto *q = f->QuoteDialog();
    q->quotepriceGuid = f->model->text(2, QStringLiteral("QuotePriceGUID"));
    q->quotetype = 1;
    q->show();
    q->lblprice->setText(QStringLiteral("0.52"));
    QCoreApplication::processEvents();
    q->grab().save(dir + QStringLiteral("/QuoteAgainFrm.png"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--shot") && i + 1 < args.size())
            return shots(args.at(i + 1));
        if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            g_lines = qMax(10, args.at(++i).toInt());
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
    if (Bench::pgConfigured()) {
        const QString name = QStringLiteral("zelko_quotebench_%1").arg(QCoreApplication::applicationPid());
        if (Bench::pgAdmin(QStringLiteral("CREATE DATABASE ") + name)) {
            runEngine(QStringLiteral("PostgreSQL"), Bench::pgParams(name));
            QSqlDatabase::removeDatabase(QStringLiteral("zelko"));
            Bench::pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        }
    }
    return 0;
}
