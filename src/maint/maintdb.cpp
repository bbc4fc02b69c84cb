/*
 * Wraps a named Qt SQL connection for maintenance work. open() closes any earlier connection,
 * opens through DbConnection, and then builds the dialect and query pool. run(), rows() and
 * scalar() keep the driver's error text in m_error for the caller. The Maint helpers turn a file
 * path into connection parameters and describe them for printing.
 */
#include "maintdb.h"

#include "app/connection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TMaintConnection::TMaintConnection(const QString &name)
    : m_name(name)
{
}

TMaintConnection::~TMaintConnection()
{
    close();
}

bool TMaintConnection::open(const ConnParams &params, QString *error, bool prepare)
{
    // Reopening first closes what this name held before.
    close();
    if (!DbConnection::open(params, m_name, error))
        return false;
    m_params = params;
    m_dialect = SqlDialect::create(params.type);
    m_pool = std::make_unique<TBaseDbMrg>(db(), m_dialect.get());
    if (prepare)
        for (const QString &sql : m_dialect->preparationSql())
            QSqlQuery(db()).exec(sql);
    return true;
}

void TMaintConnection::close()
{
    // The pool, built over db(), goes before the named connection is closed, and a null pool is
    // what isOpen() reports as closed.
    m_pool.reset();
    DbConnection::close(m_name);
}

QSqlDatabase TMaintConnection::db() const
{
    // false: only looks up the named connection, without opening it.
    return QSqlDatabase::database(m_name, false);
}

bool TMaintConnection::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db());
    // Statements without values run as they are: PostgreSQL cannot prepare
    // every statement (ANALYZE, DROP TRIGGER).
    if (values.isEmpty()) {
        if (!q.exec(sql)) {
            m_error = q.lastError().text();
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        m_error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(m_dialect->bindValue(v));
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

std::optional<QList<QVariantList>> TMaintConnection::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) {
        m_error = q.lastError().text();
        return std::nullopt;
    }
    for (const QVariant &v : values)
        q.addBindValue(m_dialect->bindValue(v));
    if (!q.exec()) {
        m_error = q.lastError().text();
        return std::nullopt;
    }
    QList<QVariantList> out;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        out << row;
    }
    // A read failure mid-stream gives nothing rather than the rows read so far.
    if (q.lastError().isValid()) {
        m_error = q.lastError().text();
        return std::nullopt;
    }
    return out;
}

QVariant TMaintConnection::scalar(const QString &sql, const QVariantList &values)
{
    // Invalid when the query failed, gave no rows or gave no columns, so callers such as refusalOn
    // test isValid().
    const auto r = rows(sql, values);
    return r && !r->isEmpty() && !r->first().isEmpty() ? r->first().first() : QVariant();
}

namespace Maint {

ConnParams connectionFromFile(const QString &path)
{
    const QFileInfo info(path);
    // The .ini suffix is matched case-insensitively; every other path is taken as an SQLite file,
    // made absolute.
    if (info.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0)
        return TSettingIni(info.absoluteFilePath()).connParams();
    ConnParams p;
    p.type = DbType::SQLite;
    p.file = info.absoluteFilePath();
    return p;
}

QString describe(const ConnParams &p)
{
    if (p.type == DbType::SQLite)
        return QStringLiteral("sqlite: ") + p.file;
    return QStringLiteral("%1: %2:%3/%4")
        .arg(SqlDialect::nameOf(p.type), p.host(), QString::number(p.effectivePort()), p.database);
}

}
