#pragma once
// What the benchmarks share: the PostgreSQL server named by ZELKO_TEST_PG,
// statements on its maintenance database, and medians and percentiles.
#include "app/settings.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace Bench {

// Connection values of a database on the server named by ZELKO_TEST_PG
// ("host=... port=... user=... password=...").
inline ConnParams pgParams(const QString &database)
{
    ConnParams p;
    p.type = DbType::Postgres;
    p.server = QStringLiteral("127.0.0.1");
    p.user = QStringLiteral("postgres");
    const QString spec = qEnvironmentVariable("ZELKO_TEST_PG").trimmed();
    for (const QString &part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) p.server = value;
        else if (key == QLatin1String("port")) p.port = value.toInt();
        else if (key == QLatin1String("user")) p.user = value;
        else if (key == QLatin1String("password")) p.password = value;
    }
    p.database = database;
    return p;
}

inline bool pgConfigured()
{
    return !qEnvironmentVariable("ZELKO_TEST_PG").trimmed().isEmpty();
}

// Runs a statement on the server's "postgres" database (CREATE/DROP DATABASE).
inline bool pgAdmin(const QString &sql)
{
    const ConnParams p = pgParams(QStringLiteral("postgres"));
    const QString name = QStringLiteral("bench_admin");
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(p.host());
        db.setPort(p.effectivePort());
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        ok = db.open() && QSqlQuery(db).exec(sql);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The value below which the share p (0..1) of the figures lie.
inline double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5)));
}

inline double median(const QList<double> &v)
{
    return percentile(v, 0.5);
}

}
