#pragma once
// A database connection of the maintenance work (copy, check, backup): a
// connection of its own, beside the program's main one, with its dialect and
// a query pool for the schema steps. Statements that must not show the error
// box (a copy reports its own failures) go through run() and rows().
#include "app/dialect.h"
#include "app/querypool.h"
#include "app/settings.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class TMaintConnection
{
public:
    explicit TMaintConnection(const QString &name);
    ~TMaintConnection();
    TMaintConnection(const TMaintConnection &) = delete;
    TMaintConnection &operator=(const TMaintConnection &) = delete;

    // prepare: run the backend's preparation statements (journal mode and
    // such), which a check of a backup copy must not do to the copy.
    bool open(const ConnParams &params, QString *error, bool prepare = true);
    void close();
    bool isOpen() const { return m_pool != nullptr; }

    QSqlDatabase db() const;
    const SqlDialect &dialect() const { return *m_dialect; }
    TBaseDbMrg &pool() { return *m_pool; }
    const ConnParams &params() const { return m_params; }

    // A statement with bound values; false (and the database's text in
    // lastError()) when it failed.
    bool run(const QString &sql, const QVariantList &values = {});
    // Every row of a query; nothing when it failed.
    std::optional<QList<QVariantList>> rows(const QString &sql, const QVariantList &values = {});
    // The first value of the first row (an invalid value when there is none or it failed).
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    QString lastError() const { return m_error; }

private:
    QString m_name;
    ConnParams m_params;
    std::unique_ptr<SqlDialect> m_dialect;
    std::unique_ptr<TBaseDbMrg> m_pool;
    QString m_error;
};

namespace Maint {
// A connection described by a file: a setting.ini-style file (section
// "system"; a relative "dbfile" is taken from the file's folder), or else an
// SQLite database file itself.
ConnParams connectionFromFile(const QString &path);
// "sqlite: /path/file.db" or "postgres: host:port/db".
QString describe(const ConnParams &params);
}
