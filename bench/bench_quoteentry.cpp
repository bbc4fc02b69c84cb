// Enquiry entry at size: the time "记录客户询报价" takes to store 5 000 pasted
// enquiry lines (half of them quoted at once), without and with hand-over to
// a colleague (one notice per line), on SQLite and (when ZELKO_TEST_PG names a
// server) PostgreSQL. Beside it: the same rows inserted by the engine directly
// in one transaction with prepared statements, the natural lower bound.
//
//   bench_quoteentry [--lines N] [--runs N]
//   bench_quoteentry --shots DIR    saves pictures of the four windows (layout checks)
#include "ui/windows.h"
#include "app/apppaths.h"
#include "app/datamodule.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/querypool.h"
#include "app/utils.h"
#include "controls/excelgrid.h"
#include "quotes/quoteentryfrm.h"
#include "quotes/quotefileforms.h"
#include "quotes/quotewindows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "benchsupport.h"

namespace {

using Bench::median;
using Bench::percentile;
using Bench::pgAdmin;
using Bench::pgParams;

int g_lines = 5000;
int g_runs = 3;




// What a user pastes: part number, quantity, brand, package, date code,
// expected price, quote (every second line), remark, delivery, grade.
QString pastedText(int lines, int run)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("LM%1-%2\t%3\tTI\tSOP8\t2024\t0.8\t%4\t含税\t现货\t高\r\n")
                    .arg(run)
                    .arg(i)
                    .arg(100 + i % 900)
                    .arg(i % 2 ? QStringLiteral("0.75") : QString());
    return text;
}

int countLines(TDataModule1 &m)
{
    QSqlQuery q(m.ADOConnection1());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM QuotePrice")) && q.next() ? q.value(0).toInt() : -1;
}

// The same rows straight into the tables, one transaction, prepared statements.
double engineInsert(TDataModule1 &m, int lines, int run)
{
    QElapsedTimer t;
    t.start();
    QSqlDatabase db = m.ADOConnection1();
    if (!db.transaction())
        return -1;
    QSqlQuery line(db), quote(db);
    line.prepare(QStringLiteral(
        "INSERT INTO QuotePrice (QuotePriceGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PMemo, "
        "CompanyCode, Linkman, Phone, ExpectPrice, QuotePrice, Remark, AddUserID, AddUserName, CreateTime, "
        "UpdateUserID, UpdateTime, Finished, OrderLevel, huoqi, QuoteType) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    quote.prepare(QStringLiteral("INSERT INTO QuoteBao (QuotePriceGUID, BaoCmpCode, BaoLinkMan, BaoPhone, QuotePrice, "
                                 "AddTime, Remark, AddUserID, AddUserName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime now = QDateTime::currentDateTime();
    const QVariant when = m.DBOperate->dialect().bindValue(now);
    for (int i = 0; i < lines; ++i) {
        const QString g = NewGuid();
        const bool quoted = i % 2;
        const QVariantList v{g, QStringLiteral("EN%1-%2").arg(run).arg(i), QStringLiteral("TI"), QStringLiteral("2024"),
                             QStringLiteral("SOP8"), 100 + i % 900, QString(), QStringLiteral("KH-1"),
                             QStringLiteral("张三"), QStringLiteral("0755-1"), QStringLiteral("0.8"),
                             quoted ? QStringLiteral("0.75") : QString(), QStringLiteral("含税"), 1,
                             QStringLiteral("用户1"), when, 1, when, quoted ? 1 : 0, QStringLiteral("高"),
                             QStringLiteral("现货"), 1};
        for (int k = 0; k < v.size(); ++k)
            line.bindValue(k, v.at(k));
        if (!line.exec())
            return std::fprintf(stderr, "%s\n", qPrintable(line.lastError().text())), db.rollback(), -1;
        if (quoted) {
            const QVariantList b{g, QStringLiteral("ZELKO"), QStringLiteral("用户1"), QStringLiteral("0755-8"),
                                 QStringLiteral("0.75"), when, QStringLiteral("含税"), 1, QStringLiteral("用户1")};
            for (int k = 0; k < b.size(); ++k)
                quote.bindValue(k, b.at(k));
            if (!quote.exec())
                return std::fprintf(stderr, "%s\n", qPrintable(quote.lastError().text())), db.rollback(), -1;
        }
    }
    return db.commit() ? t.nsecsElapsed() / 1e6 : -1;
}

void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s: %d pasted enquiry lines per save, half of them quoted\n", qPrintable(name), g_lines);
    TDataModule1 m;
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("用户1");
    CurrentUserType = 1;
    CompanyCode = QStringLiteral("ZELKO");
    CompanyTel = QStringLiteral("0755-8");
    QSqlQuery(m.ADOConnection1())
        .exec(QStringLiteral("INSERT INTO UserAccount (UserName, UserType, AccountStatus) VALUES ('同事', 0, 1)"));

    InstallQuoteWindows();
    TQuotePriceInputFrm *f = Windows::find<TQuotePriceInputFrm>();
    if (!f) {
        std::printf("  no entry window\n");
        return;
    }
    std::printf("  %-26s | %10s %12s %10s | %10s\n", "save", "paste ms", "save ms", "stored", "engine ms");
    int run = 0;
    for (const bool handOver : {false, true}) {
        QList<double> paste, save, engine;
        int stored = 0;
        for (int r = 0; r < g_runs; ++r, ++run) {
            f->show();      // fills the colleague box
            f->edtcode->setText(QStringLiteral("KH-1"));
            f->lbllinkman->setText(QStringLiteral("张三"));
            f->lbltel->setText(QStringLiteral("0755-1"));
            f->cbbWho->setCurrentIndex(handOver ? 1 : 0);
            const QString text = pastedText(g_lines, run);
            QElapsedTimer t;
            t.start();
            f->ExcelGrid1->SetRowCount(g_lines);
            f->ExcelGrid1->SetCol(0);
            f->ExcelGrid1->SetRow(0);
            f->ExcelGrid1->PasteText(text);
            paste << t.nsecsElapsed() / 1e6;
            const int before = countLines(m);
            t.restart();
            f->btnsaveClick();
            save << t.nsecsElapsed() / 1e6;
            stored = countLines(m) - before;
            engine << engineInsert(m, g_lines, run);
        }
        std::printf("  %-26s | %10.1f %12.1f %10d | %10.1f\n",
                    handOver ? "with hand-over (notices)" : "without hand-over", median(paste), median(save), stored,
                    median(engine));
    }
    DataModule1 = nullptr;
}

// Pictures of the windows as they first show, with a few sample lines.
int shots(const QString &dir)
{
    QTemporaryDir db;
    TDataModule1 m;
    DataModule1 = &m;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = db.filePath(QStringLiteral("shots.db"));
    QString err;
    if (!m.Connect(p, &err))
        return std::fprintf(stderr, "%s\n", qPrintable(err)), 1;
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("admin");
    CurrentUserType = 1;
    InstallQuoteWindows();
    auto *input = Windows::find<TQuotePriceInputFrm>();
    input->edtcode->setText(QStringLiteral("KH-0001"));
    input->lbllinkman->setText(QStringLiteral("张三"));
    input->lbltel->setText(QStringLiteral("0755-83000000"));
    for (int i = 0; i < 3; ++i)
        input->AddGridRow({QStringLiteral("LM358DR%1").arg(i), QStringLiteral("1000"), QStringLiteral("TI"),
                           QStringLiteral("SOP8"), QStringLiteral("2024+"), QStringLiteral("0.8"), QStringLiteral("0.75"),
                           QStringLiteral("含税"), QStringLiteral("现货"), QStringLiteral("高")});
    QList<QWidget *> windows{input, Windows::find<TquotemypriceFrm>(), Windows::find<TQuotePriceImportForm>(),
                             Windows::find<TQuotePriceOutputForm>(), Windows::find<TQuoteIOChoiceForm>()};
    for (QWidget *w : windows) {
        w->show();
        QApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + w->objectName() + QStringLiteral(".png"));
        std::printf("%s %dx%d\n", qPrintable(w->objectName()), w->frameGeometry().width(), w->frameGeometry().height());
        w->hide();
    }
    input->ExcelGrid1->SetRowCount(0);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--lines") && i + 1 < args.size())
            g_lines = qMax(1, args.at(++i).toInt());
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
        if (args.at(i) == QLatin1String("--shots") && i + 1 < args.size())
            return shots(args.at(i + 1));
    }
    // The confirmation is answered yes; the totals are printed, not shown.
    MsgBox::setHandler([](MsgBox::Kind kind, const QString &, const QString &text) {
        if (kind != MsgBox::Ask && !text.startsWith(QStringLiteral("记录总数")))
            std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    QTemporaryDir dir;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    runEngine(QStringLiteral("SQLite"), p);
    if (!qEnvironmentVariable("ZELKO_TEST_PG").trimmed().isEmpty()) {
        const QString name = QStringLiteral("zelko_quotebench_%1").arg(QCoreApplication::applicationPid());
        if (pgAdmin(QStringLiteral("CREATE DATABASE ") + name)) {
            runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
            QSqlDatabase::removeDatabase(QStringLiteral("zelko"));
            pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        }
    }
    return 0;
}
