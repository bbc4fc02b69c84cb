// Stock store figures on a large stock table, for SQLite and (when
// ZELKO_TEST_PG names a server) PostgreSQL:
//  - AddSimple throughput, merging into existing items and inserting new
//    ones, beside the bare statements of the same work on the engine;
//  - latency (median and 95th percentile) of exact, prefix and contains
//    part-number searches through the stock list (BllSimpleIC::QryStock)
//    beside the same statement run directly on the connection.
//
// Usage: bench_stock [--rows N] [--runs N] [--keep DIR] [--sqlite-only|--pg-only]
//   --keep DIR keeps the SQLite file in DIR and the PostgreSQL database
//   "zelko_bench_stock" between runs, and reuses them when they already hold
//   N rows (filling 1 000 000 rows takes minutes).
#include "app/datamodule.h"
#include "app/dialect.h"
#include "app/globals.h"
#include "ui/msgbox.h"
#include "app/utils.h"
#include "stock/bllsimpleic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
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

// Measures, on SQLite and optionally PostgreSQL, how fast the stock store merges and inserts items
// and how long its part-number searches take, each beside the same SQL run straight on the
// connection. Every table row is derived from its index by rowOf, so the fill, the merge lookups
// and the search terms all rebuild the same part numbers without storing them. runEngine connects,
// fills ic only when its row count differs from g_rows, then runs benchAddSimple before
// benchSearch; benchAddSimple deletes the X- rows it inserted. g_rows and g_runs are set once in
// main before any engine runs.
int g_rows = 1000000;
// Searches per kind in the first pass: g_runs through the store and g_runs on the connection,
// drawn from 2 * g_runs terms.
int g_runs = 200;
// Three base-24 letters give 24^3 = 13824 names, more than kFamilies, so family() maps each of
// 0..1999 to a distinct prefix.
constexpr int kFamilies = 2000;
const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";   // 24 letters

// Writes f in base 24, lowest digit first, as letters of kLetters; e.g. f = 25 gives digits 1, 1,
// 0, so "BBA".
QString family(int f)
{
    return QString(QLatin1Char(kLetters[f % 24])) + QLatin1Char(kLetters[(f / 24) % 24])
           + QLatin1Char(kLetters[(f / 576) % 24]);
}

// Row i: part number "FAM" + "CODE" + "nn" + suffix, e.g. "KQZ7HX2M42T":
// FAM one of 2000 three-letter families (a prefix search for a family finds
// about rows/2000 items), CODE four letters and digits shared by 100 rows of
// each million (a contains search for it finds about 100 items), nn two
// digits. Every tenth row has a replacement part number of another family.
const char kAlnum[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";   // 32 characters

// Spreads the 20 bits of v over four characters, five bits each from the lowest up, so distinct
// inputs give distinct codes; rowOf and the contains terms only pass 0..9999.
QString codeOf(int x)
{
    // A bijection of 0..2^20-1 that scatters neighbouring numbers.
    const quint32 v = (quint32(x) * 742049u + 91573u) & 0xFFFFFu;
    QString c;
    for (int k = 0; k < 4; ++k)
        c += QLatin1Char(kAlnum[(v >> (5 * k)) & 31]);
    return c;
}

// The fields of one generated stock item; replace stays a null string except on every tenth row.
struct Row {
    QString model, replace, brand, package, date, location, code;
    double quantity, cost, price;
};

// Derives every field from i alone, so the fill, benchAddSimple and benchSearch can rebuild any
// row's part number and identity fields without reading the table.
Row rowOf(int i)
{
    static const char *const brands[] = {"TI", "ST", "NXP", "ON", "ADI", "Microchip", "Infineon", "Renesas",
                                         "Toshiba", "Rohm", "Vishay", "Diodes", "Nexperia", "Maxim", "Intel",
                                         "AMD", "Xilinx", "Lattice", "Cypress", "Silicon Labs"};
    static const char *const packages[] = {"SOP8", "SOT23", "QFN32", "LQFP48", "LQFP64", "TO-220", "TO-92",
                                           "DIP8", "BGA256", "SOIC14", "TSSOP20", "QFP100", "SOD123", "0603", "0805"};
    // Consecutive rows cycle through the families, so rows i and i + 2000 share a prefix.
    const int f = i % kFamilies;
    // 7919 is prime and shares no factor with 1000000, so multiplying by it permutes the residues;
    // e.g. i = 1 gives n = 7919, so CODE = codeOf(79) and nn = "19".
    const int n = int((qint64(i) * 7919) % 1000000);   // a permutation of 0..999999
    const QString tail = codeOf(n / 100) + QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
    Row r;
    // The last character cycles T, R, N by i % 3; with i = 0 the model is "AAA" + codeOf(0) +
    // "00T".
    r.model = family(f) + tail + QLatin1Char("TRN"[i % 3]);
    // Replacement numbers use the family seven further on, wrapping at 2000, with a '-' between
    // prefix and tail.
    r.replace = i % 10 == 0 ? family((f + 7) % kFamilies) + QLatin1Char('-') + tail : QString();
    r.brand = QLatin1String(brands[i % 20]);
    r.package = QLatin1String(packages[(i / 20) % 15]);
    // Dates run from "2014" to "2023".
    r.date = QStringLiteral("20%1").arg(14 + i % 10);
    r.location = QStringLiteral("L%1").arg(i % 50);
    // Codes are zero-padded to three digits, S000 to S299.
    r.code = QStringLiteral("S%1").arg(i % 300, 3, 10, QLatin1Char('0'));
    r.quantity = i % 1000;
    r.cost = 0.01 * (i % 5000);
    r.price = 0.012 * (i % 5000);
    return r;
}


// Runs an already prepared and bound query and reports its error on stderr under the label what;
// each caller decides whether a failure stops its work.
bool execRaw(QSqlQuery &q, const QString &what)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(q.lastError().text()));
    return false;
}

// Reads the single COUNT(*) value from the dataset the pool opens and closes it; runEngine
// compares it with g_rows to decide whether to refill.
int rowCount(TBaseDbMrg &p)
{
    TPoolQuery *q = p.OpenDataset(QStringLiteral("SELECT COUNT(*) FROM ic"), QVariantList());
    const int n = q->value(0).toInt();
    q->close();
    return n;
}

// Fills ic with g_rows rows through multi-row inserts on the connection.
bool fill(TDataModule1 &m)
{
    TBaseDbMrg &p = *m.DBOperate;
    QElapsedTimer t;
    t.start();
    BllSimpleIC().CleanStock();
    QSqlDatabase db = m.ADOConnection1();
    // 200 rows of 13 placeholders each make 2600 bound values per statement.
    const int perStatement = 200;
    // One row's VALUES tuple: 11 bound columns, the engine's current time from the dialect, the
    // two bound user IDs, then five empty texts and a zero warning quantity.
    const QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1, ?, ?, '', '', '', '', '', 0)").arg(m.dialect().now());
    QStringList many;
    for (int i = 0; i < perStatement; ++i)
        many << one;
    const QString head = QStringLiteral(
        "INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, PCostPrice, PPrice, "
        "StoreLocation, CompanyCode, ReplaceModel, UpdateTime, AddUserID, UpdateUserID, Marking, PMemo, "
        "Description, Packaging, PUnit, WarnQuantity) VALUES ");
    QSqlQuery q(db);
    // The full 200-row statement is prepared once and rebound for every chunk.
    if (!q.prepare(head + many.join(QStringLiteral(", ")))) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    for (int start = 0; start < g_rows; start += perStatement) {
        // Every 50000 rows (250 statements) the open batch is committed and a new one started,
        // bounding each transaction; at start 0 only the first batch is opened.
        if (start % 50000 == 0) {
            if (start > 0 && !p.CommitBatch())
                return false;
            if (!p.StartBatch())
                return false;
            std::fprintf(stderr, "\r  filling %d / %d", start, g_rows);
        }
        // Only the last chunk can be short, when g_rows is not a multiple of 200; e.g. g_rows =
        // 10100 ends with a 100-row statement prepared here.
        const int n = qMin(perStatement, g_rows - start);
        if (n < perStatement) {
            QStringList rest;
            for (int i = 0; i < n; ++i)
                rest << one;
            q.prepare(head + rest.join(QStringLiteral(", ")));
        }
        // k numbers the placeholders across all rows of the statement, 13 per row in the column
        // order of head.
        int k = 0;
        for (int i = start; i < start + n; ++i) {
            const Row r = rowOf(i);
            // Each row gets a fresh GUID; rows without a replacement bind an empty string rather
            // than a null.
            for (const QVariant &v : {QVariant(NewGuid()), QVariant(r.model), QVariant(r.brand), QVariant(r.date),
                                      QVariant(r.package), QVariant(r.quantity), QVariant(r.cost), QVariant(r.price),
                                      QVariant(r.location), QVariant(r.code), QVariant(r.replace.isNull() ? QStringLiteral("") : r.replace),
                                      QVariant(1), QVariant(1)})
                q.bindValue(k++, v);
        }
        // A failed insert cancels the open batch so the partial chunk since the last commit is not
        // kept.
        if (!execRaw(q, QStringLiteral("insert"))) {
            p.CancelBatch();
            return false;
        }
    }
    // Commits the last batch, which holds the rows since the last multiple of 50000.
    if (!p.CommitBatch())
        return false;
    std::fprintf(stderr, "\r");
    // PostgreSQL gets fresh planner statistics for the filled table before any timed query.
    if (m.dialect().type() == DbType::Postgres)
        p.ExecAnSql(QStringLiteral("ANALYZE ic"));
    std::printf("  filled %d rows in %.1f s\n", g_rows, double(t.elapsed()) / 1000.0);
    return true;
}

// Copies the six fields lookUp below also searches on, plus prices, into a store item with the
// given quantity, credited to user 1.
TModelsimpleIC itemOf(const Row &r, double quantity)
{
    TModelsimpleIC v;
    v.PModel = r.model;
    v.PProductor = r.brand;
    v.PPackage = r.package;
    v.PProductDate = r.date;
    v.StoreLocation = r.location;
    v.CompanyCode = r.code;
    v.PQuantity = quantity;
    v.PCostPrice = r.cost;
    v.PPrice = r.price;
    v.AddUserID = 1;
    v.UpdateUserID = 1;
    return v;
}

void benchAddSimple(TDataModule1 &m)
{
    // 2000 calls per measurement; printed rates are n divided by elapsed seconds, e.g. 0.5 s gives
    // 4000 /s.
    const int n = 2000;
    BllSimpleIC ic;
    // A fixed seed picks the same rows on every run; the bare merge below continues the same
    // sequence, so it touches other rows than AddSimple did.
    QRandomGenerator rnd(42);
    QElapsedTimer t;

    // Merge: purchases and sales of existing items (no shortage: small sales).
    t.start();
    int ok = 0;
    for (int i = 0; i < n; ++i) {
        // Odd i adds one and even i takes one off an existing row picked at random.
        TModelsimpleIC v = itemOf(rowOf(rnd.bounded(g_rows)), i % 2 ? 1 : -1);
        ok += ic.AddSimple(true, v) ? 1 : 0;
    }
    const double merge = double(t.nsecsElapsed()) / 1e9;

    // Insert: new identities.
    t.restart();
    for (int i = 0; i < n; ++i) {
        Row r = rowOf(i);
        // The X-NEW- prefix gives models no filled row has; these rows are deleted at the end.
        r.model = QStringLiteral("X-NEW-") + QString::number(i);
        TModelsimpleIC v = itemOf(r, 5);
        ok += ic.AddSimple(true, v) ? 1 : 0;
    }
    const double insert = double(t.nsecsElapsed()) / 1e9;

    // The bare statements of the same two units of work, each committed.
    QSqlDatabase db = m.ADOConnection1();
    TBaseDbMrg &p = *m.DBOperate;
    QSqlQuery find(db), update(db), add(db);
    // limited(..., 1) wraps the lookup in the dialect's one-row limit; ORDER BY ICID makes the
    // match the lowest ICID when several rows share the identity.
    find.prepare(m.dialect().limited(
        QStringLiteral("SELECT ICID, ICGUID, PQuantity FROM ic WHERE PModel = ? AND PProductor = ? AND PPackage = ? "
                       "AND PProductDate = ? AND StoreLocation = ? AND CompanyCode = ? ORDER BY ICID"),
        1));
    // Adds the bound delta to the quantity, rounded to four decimals, on the row found by GUID.
    update.prepare(QStringLiteral("UPDATE ic SET PQuantity = ROUND(PQuantity + ?, 4) WHERE ICGUID = ?"));
    add.prepare(QStringLiteral("INSERT INTO ic (ICGUID, PModel, PProductor, PProductDate, PPackage, PQuantity, "
                               "StoreLocation, CompanyCode, UpdateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, %1)")
                    .arg(m.dialect().now()));
    // Binds the six identity fields in the order of find's WHERE clause and returns the GUID of
    // the first match, or a null string when none; finish() releases the result before the next
    // statement on the connection.
    auto lookUp = [&](const Row &r) {
        const QVariantList keys{r.model, r.brand, r.package, r.date, r.location, r.code};
        for (int k = 0; k < keys.size(); ++k)
            find.bindValue(k, keys.at(k));
        execRaw(find, QStringLiteral("find"));
        const QString guid = find.next() ? find.value(1).toString() : QString();
        find.finish();
        return guid;
    };
    t.restart();
    for (int i = 0; i < n; ++i) {
        // Each find-plus-update pair is started and committed as one batch, so commit cost is in
        // every item's time.
        p.StartBatch();
        const QString guid = lookUp(rowOf(rnd.bounded(g_rows)));
        update.bindValue(0, i % 2 ? 1.0 : -1.0);
        update.bindValue(1, guid);
        execRaw(update, QStringLiteral("update"));
        p.CommitBatch();
    }
    const double directMerge = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    for (int i = 0; i < n; ++i) {
        p.StartBatch();
        Row r = rowOf(i);
        r.model = QStringLiteral("X-BARE-") + QString::number(i);
        // The lookup result is ignored; it runs so the bare insert pays the same existence check.
        lookUp(r);
        // Eight values bound in add's column order; the columns add does not name take their table
        // defaults.
        const QVariantList values{NewGuid(), r.model, r.brand, r.date, r.package, 5.0, r.location, r.code};
        for (int k = 0; k < values.size(); ++k)
            add.bindValue(k, values.at(k));
        execRaw(add, QStringLiteral("insert"));
        p.CommitBatch();
    }
    const double directInsert = double(t.nsecsElapsed()) / 1e9;

    std::printf("  AddSimple merge : %6.0f /s   (bare find + update: %6.0f /s)\n", n / merge, n / directMerge);
    std::printf("  AddSimple insert: %6.0f /s   (bare find + insert: %6.0f /s)\n", n / insert, n / directInsert);
    // Both loops count successes into ok, so anything below 2 * n means some calls returned false.
    if (ok != 2 * n)
        std::printf("  !! %d of %d AddSimple calls failed\n", 2 * n - ok, 2 * n);
    // Generated part numbers never have '-' as their second character.
    p.ExecAnSql(QStringLiteral("DELETE FROM ic WHERE PModel LIKE ? ESCAPE '!'"), {QStringLiteral("X-%")});
}

// One search through the store and one through the bare connection; the
// two use different terms, so that neither runs on pages the other just read.
struct Timing {
    // Per-call times in milliseconds for the store and direct paths; hits sums the records the
    // store returned.
    QList<double> store, direct;
    qint64 hits = 0;
};

void benchSearch(TDataModule1 &m)
{
    BllSimpleIC ic;
    const SqlDialect &d = m.dialect();
    // The two part-number columns searched, passed to the dialect's match builders for the direct
    // path.
    const QStringList cols{QStringLiteral("PModel"), QStringLiteral("ReplaceModel")};
    QSqlDatabase db = m.ADOConnection1();
    using M = TStockCriteria::Match;
    struct Kind {
        const char *name;
        M match;
    };
    std::printf("  %-9s %-5s %5s | %-18s | %-18s | store/direct\n", "search", "pass", "hits", "store med / p95 ms",
                "direct med / p95 ms");
    // Each kind runs the same warm-up, first and hot passes and prints one line per pass.
    for (const Kind &k : {Kind{"exact", M::Exact}, Kind{"prefix", M::Prefix}, Kind{"contains", M::Contains}}) {
        // Reseeded per kind, so every kind draws its terms from the same sequence of row indices.
        QRandomGenerator rnd(7);
        QStringList terms;
        // 2 * g_runs terms: even indices go to the store, odd ones to the connection.
        for (int run = 0; run < 2 * g_runs; ++run) {
            const int i = rnd.bounded(g_rows);
            switch (k.match) {
            case M::Exact: terms << rowOf(i).model; break;
            case M::Prefix: terms << family(i % kFamilies); break;
            // Contains terms are codes of 0..9999, the range rowOf feeds codeOf, so each matches
            // about 100 rows per million.
            case M::Contains: terms << codeOf(rnd.bounded(10000)); break;
            }
        }
        // pq is reused: after each store query it still holds the SQL text that viaConnection
        // prepares, so viaConnection must follow at least one viaStore.
        TPoolQuery pq;
        QSqlQuery raw(db);
        raw.setForwardOnly(true);
        QString prepared;
        auto viaStore = [&](const QString &term, Timing &t) {
            TStockCriteria c;
            c.models = {term};
            c.match = k.match;
            QElapsedTimer e;
            e.start();
            if (!ic.QryStock(0, c, &pq))
                std::fprintf(stderr, "store query failed\n");
            t.store << double(e.nsecsElapsed()) / 1e6;
            // recordCount is read before close, adding the rows found to hits.
            t.hits += pq.recordCount();
            pq.close();
        };
        // The statement the store ran, with the same values, straight on the connection.
        auto viaConnection = [&](const QString &term, Timing &t) {
            SqlCond cond;
            switch (k.match) {
            // An exact search binds the term twice; only the params of this condition are used
            // below.
            case M::Exact: cond = {QString(), {term, term}}; break;
            case M::Prefix: cond = d.prefixMatch(QStringLiteral("ic"), cols, term); break;
            case M::Contains: cond = d.containsMatch(QStringLiteral("ic"), QStringLiteral("ICID"), cols, term); break;
            }
            QElapsedTimer e;
            e.start();
            // The connection re-prepares only when the store's last SQL text changed, so an
            // unchanged statement is reused as prepared.
            if (prepared != pq.sql()) {
                prepared = pq.sql();
                raw.prepare(prepared);
            }
            // Each condition parameter is converted by the dialect's bindValue and bound in the
            // order the condition lists them.
            for (int v = 0; v < cond.params.size(); ++v)
                raw.bindValue(v, d.bindValue(cond.params.at(v)));
            execRaw(raw, QStringLiteral("direct"));
            // Every field of every row is read into sink so the direct time includes fetching the
            // results.
            const int fields = raw.record().count();
            QVariant sink;
            while (raw.next())
                for (int f = 0; f < fields; ++f)
                    sink = raw.value(f);
            raw.finish();
            t.direct << double(e.nsecsElapsed()) / 1e6;
        };
        // Warm the statements up on other terms.
        Timing scratch;
        // Ten warm-up pairs on the part numbers of rows 0..9, whole for exact and the three-letter
        // family otherwise; their times go to scratch and are never reported.
        for (int i = 0; i < 10; ++i) {
            viaStore(rowOf(i).model.left(k.match == M::Exact ? 20 : 3), scratch);
            viaConnection(rowOf(i).model.left(k.match == M::Exact ? 20 : 3), scratch);
        }
        // First: each term searched for the first time (its pages mostly
        // not in any cache). Hot: 20 terms searched again and again, as the
        // parts people keep asking for, after one round to load them.
        auto report = [&](const char *pass, const Timing &t, int runs) {
            // Medians of both paths and their ratio; the ratio is 0 when the direct median is 0.
            const double sm = percentile(t.store, 0.5), dm = percentile(t.direct, 0.5);
            // The hits column is the mean number of store records per search.
            std::printf("  %-9s %-5s %5.0f | %7.2f / %7.2f  | %7.2f / %7.2f  | %5.2f\n", k.name, pass,
                        double(t.hits) / runs, sm, percentile(t.store, 0.95), dm, percentile(t.direct, 0.95),
                        dm > 0 ? sm / dm : 0.0);
        };
        Timing first;
        // Store and connection alternate on neighbouring terms, each term used once.
        for (int run = 0; run < g_runs; ++run) {
            viaStore(terms.at(2 * run), first);
            viaConnection(terms.at(2 * run + 1), first);
        }
        report("first", first, g_runs);
        // Six rounds over the first 20 term pairs; round 0 writes to scratch, so hot holds 20 * 5
        // = 100 samples per path.
        const int hotTerms = 20, rounds = 6;
        Timing hot;
        for (int round = 0; round < rounds; ++round) {
            Timing &t = round == 0 ? scratch : hot;
            for (int i = 0; i < hotTerms; ++i) {
                viaStore(terms.at(2 * i), t);
                viaConnection(terms.at(2 * i + 1), t);
            }
        }
        report("hot", hot, hotTerms * (rounds - 1));
    }
}



void runEngine(const QString &name, const ConnParams &params)
{
    std::printf("%s, %d stock rows\n", qPrintable(name), g_rows);
    TDataModule1 m;
    // The global points at this module only for the run and is cleared before m goes out of scope.
    DataModule1 = &m;
    QString err;
    if (!m.Connect(params, &err)) {
        std::printf("  cannot connect: %s\n", qPrintable(err));
        return;
    }
    // A table already holding g_rows rows, as kept by --keep, is reused without refilling.
    if (rowCount(*m.DBOperate) != g_rows && !fill(m)) {
        std::printf("  filling failed\n");
        return;
    }
    // The AddSimple bench runs first and deletes its X- rows, so the searches see the filled rows
    // with their changed quantities.
    benchAddSimple(m);
    benchSearch(m);
    m.Disconnect();
    DataModule1 = nullptr;
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Message boxes are printed to stderr and answered true, so nothing waits for a user.
    MsgBox::setHandler([](MsgBox::Kind, const QString &, const QString &text) {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    });
    QString keep;
    // PostgreSQL runs only when ZELKO_TEST_PG holds non-blank text; --sqlite-only and --pg-only
    // then switch one engine off.
    bool sqlite = true, pg = !qEnvironmentVariable("ZELKO_TEST_PG").trimmed().isEmpty();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // --rows is raised to at least 10000 and --runs to at least 10; a value that does not
        // parse reads as 0 and so takes the minimum.
        if (args.at(i) == QLatin1String("--rows") && i + 1 < args.size())
            g_rows = qMax(10000, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(10, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
        else if (args.at(i) == QLatin1String("--sqlite-only"))
            pg = false;
        else if (args.at(i) == QLatin1String("--pg-only"))
            sqlite = false;
    }
    CurrentUserID = 1;
    CurrentUserName = QStringLiteral("bench");
    CurrentUserType = 1;

    if (sqlite) {
        QTemporaryDir tmp;
        // Without --keep the file lives in tmp, which is removed when this block ends after
        // runEngine.
        const QString dir = keep.isEmpty() ? tmp.path() : keep;
        QDir().mkpath(dir);
        ConnParams p;
        p.type = DbType::SQLite;
        p.file = QDir(dir).filePath(QStringLiteral("bench_stock.db"));
        runEngine(QStringLiteral("SQLite"), p);
    }
    if (pg) {
        const QString name = QStringLiteral("zelko_bench_stock");
        // Without --keep the database starts empty; with it the CREATE fails and the kept data is
        // reused.
        if (keep.isEmpty())
            pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        pgAdmin(QStringLiteral("CREATE DATABASE ") + name);   // fails harmlessly when kept
        runEngine(QStringLiteral("PostgreSQL"), pgParams(name));
        if (keep.isEmpty())
            pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
    return 0;
}
