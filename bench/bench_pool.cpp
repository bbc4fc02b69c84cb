// Cost of single-row reads and writes through the query pool, beside the same
// statements run directly on one prepared QSqlQuery, on an SQLite file.
#include "app/datamodule.h"
#include "app/querypool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {
// Every statement addresses one of the inserted rows by i % kRows + 1, so the IDs run from 1 to
// 1000 and i = 1000 comes back to ID 1.
constexpr int kRows = 1000;

// Converts nanoseconds per call into microseconds: 2e9 ns over 100 000 calls gives 20 us.
double perCallUs(qint64 ns, int n) { return double(ns) / n / 1000.0; }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The call count comes from the first argument and is 100 000 without one.
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    TDataModule1 dm;
    DataModule1 = &dm;
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = dir.filePath(QStringLiteral("bench.db"));
    QString err;
    if (!dm.Connect(p, &err)) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(err));
        return 1;
    }
    TBaseDbMrg &pool = *dm.DBOperate;
    QSqlDatabase db = dm.ADOConnection1();
    // Both sides write with the same durability; the figure is the call overhead.
    pool.ExecAnSql(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The 1 000 rows are inserted in one batch before any timer starts, so the setup is not
    // measured.
    pool.StartBatch();
    for (int i = 1; i <= kRows; ++i)
        pool.ExecAnSql(QStringLiteral("INSERT INTO UserPrivilege (UserID, Itemname, cnname) VALUES (?, ?, ?)"),
                       {i, QStringLiteral("MainFormbtn%1").arg(i), QString()});
    pool.CommitBatch();

    const QString readSql = QStringLiteral("SELECT Itemname FROM UserPrivilege WHERE ID = ?");
    const QString writeSql = QStringLiteral("UPDATE UserPrivilege SET cnname = ? WHERE ID = ?");
    QElapsedTimer t;
    // sum adds read lengths and affected row counts. It is printed as a checksum, so the results
    // of both sides are used.
    qint64 sum = 0;

    // Reads through the pool.
    t.start();
    for (int i = 0; i < n; ++i) {
        // Each pooled read is closed before the next call.
        TPoolQuery *q = pool.OpenDataset(readSql, {i % kRows + 1});
        sum += q->value(0).toString().size();
        q->close();
    }
    const qint64 poolRead = t.nsecsElapsed();

    // The same reads directly.
    QSqlQuery direct(db);
    // Forward-only mode, together with finish() after each row, keeps the direct query from
    // holding a result set between calls.
    direct.setForwardOnly(true);
    direct.prepare(readSql);
    t.restart();
    for (int i = 0; i < n; ++i) {
        direct.bindValue(0, i % kRows + 1);
        direct.exec();
        if (direct.next())
            sum += direct.value(0).toString().size();
        direct.finish();
    }
    const qint64 directRead = t.nsecsElapsed();

    t.restart();
    for (int i = 0; i < n; ++i)
        pool.ExecAnSql(writeSql, {QString::number(i), i % kRows + 1});
    const qint64 poolWrite = t.nsecsElapsed();

    QSqlQuery w(db);
    w.prepare(writeSql);
    t.restart();
    for (int i = 0; i < n; ++i) {
        w.bindValue(0, QString::number(i));
        w.bindValue(1, i % kRows + 1);
        w.exec();
        sum += w.numRowsAffected();
        w.finish();
    }
    const qint64 directWrite = t.nsecsElapsed();

    QTextStream out(stdout);
    out << QStringLiteral("SQLite, %1 single-row statements each (checksum %2)\n").arg(n).arg(sum);
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("work"), -8).arg(QStringLiteral("pool s"), 10)
               .arg(QStringLiteral("direct s"), 10).arg(QStringLiteral("pool/direct"), 12);
    // Prints the seconds for each side, the pool/direct ratio and the microseconds per call. A
    // negative field width left-aligns the label.
    auto line = [&](const char *what, qint64 a, qint64 b) {
        out << QStringLiteral("%1 %2 %3 %4   (%5 us vs %6 us per call)\n")
                   .arg(QLatin1String(what), -8)
                   .arg(a / 1e9, 10, 'f', 3)
                   .arg(b / 1e9, 10, 'f', 3)
                   .arg(double(a) / double(b), 12, 'f', 3)
                   .arg(perCallUs(a, n), 0, 'f', 2)
                   .arg(perCallUs(b, n), 0, 'f', 2);
    };
    line("read", poolRead, directRead);
    line("write", poolWrite, directWrite);
    return 0;
}
