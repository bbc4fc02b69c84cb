#pragma once
// The query pool: the one object through which the stores run their SQL.
// Every statement takes a pooled query, binds its values, runs, and turns a
// database error into the error box and a neutral result, so that no caller
// needs its own error handling.
#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class SqlDialect;

// One pooled query. After an OpenDataset form it holds the whole result in
// memory (no cursor stays open on the connection); it is free again once closed.
class TPoolQuery
{
public:
    explicit TPoolQuery(const QString &name = QString());

    QString name() const { return m_name; }
    QString sql() const { return m_sql; }

    bool isOpen() const { return m_open; }
    // Closing gives the query back to the pool.
    void close();

    int recordCount() const { return m_open ? int(m_rows.size()) : 0; }
    bool isEmpty() const { return recordCount() == 0; }
    // Cursor over the fetched rows.
    void first() { m_pos = 0; }
    void next() { if (m_pos < m_rows.size()) ++m_pos; }
    bool eof() const { return !m_open || m_pos >= m_rows.size(); }
    int position() const { return int(m_pos); }
    void seek(int row) { m_pos = qBound(qsizetype(0), qsizetype(row), m_rows.size()); }

    int fieldCount() const { return m_header.count(); }
    QString fieldName(int i) const { return m_header.fieldName(i); }
    int fieldIndex(const QString &name) const { return m_header.indexOf(name); }
    const QSqlRecord &header() const { return m_header; }

    // Field of the current row by name (case-insensitive) or index; an invalid
    // QVariant when there is no current row or no such field.
    QVariant value(const QString &field) const;
    QVariant value(int index) const;
    QVariant value(int row, int index) const;
    const QList<QVariantList> &rows() const { return m_rows; }
    // Takes the rows away (for a model that keeps them); the query stays open and empty.
    QList<QVariantList> takeRows();

private:
    friend class TBaseDbMrg;
    QString m_name;
    bool m_named = false;    // asked for by name: never lent to anonymous callers
    QString m_sql;           // text of the last statement
    QSqlRecord m_header;
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
    int m_affected = 0;
    bool m_open = false;
};

// Named values for the ':name' forms.
using SqlNamedParams = QList<QPair<QString, QVariant>>;

class TBaseDbMrg
{
public:
    // Works on a connection the caller owns; does not connect.
    TBaseDbMrg(const QSqlDatabase &conn, const SqlDialect *dialect);
    ~TBaseDbMrg();
    TBaseDbMrg(const TBaseDbMrg &) = delete;
    TBaseDbMrg &operator=(const TBaseDbMrg &) = delete;

    QSqlDatabase GetConn() const { return m_conn; }
    const SqlDialect &dialect() const { return *m_dialect; }

    // Pool management. Without a name: a free query that nobody asked for by
    // name. With one: the query of that name (made on first use), open or not.
    TPoolQuery *GetAnQuery(const QString &name = QString());
    void BackToPool(TPoolQuery *query);
    // Adopts a query made elsewhere; raises ZelkoError when the pool already
    // holds TotCount queries (the query then stays the caller's).
    void AddAnOutAdo(TPoolQuery *query);
    int PoolCount() const { return int(m_pool.size()); }
    // Prepared statements kept for reuse (one per statement text).
    int PreparedCount() const { return int(m_statements.size()); }
    static constexpr int MaxPrepared = 64;
    int PoolFreeCount() const;
    int TotCount() const { return m_totCount; }

    // Statements. The plain form reports nothing and returns -1 on an error;
    // the forms with values show the error box and return -1.
    int ExecAnSql(const QString &sql);
    int ExecAnSql(const QString &sql, const QVariantList &params);
    int ExecAnSql(const QString &sql, const QString &param1, const QVariant &value1);
    int ExecNamed(const QString &sql, const SqlNamedParams &params);
    // A statement with values that reports nothing: -1 on an error (for writes
    // whose failure must not interrupt the user, such as the login heartbeat).
    int ExecQuiet(const QString &sql, const QVariantList &params);

    // Queries. Never null; after an error the query is closed and the box shown.
    TPoolQuery *OpenDataset(const QString &sql);
    TPoolQuery *OpenDataset(const QString &sql, const QVariantList &params);
    TPoolQuery *OpenDataset(const QString &sql, const QString &param1, const QVariant &value1);
    TPoolQuery *OpenDataset(const QString &sql, const QString &param1, const QString &param2,
                            const QVariant &value1, const QVariant &value2);
    TPoolQuery *OpenDataset(const QString &sql, const QString &param1, const QString &param2,
                            const QString &param3, const QVariant &value1, const QVariant &value2,
                            const QVariant &value3);
    TPoolQuery *OpenNamed(const QString &sql, const SqlNamedParams &params);
    // On the pooled query called "MyPool" + name; while somebody still holds
    // that one open, on a free anonymous query instead.
    TPoolQuery *OpenNamedDataset(const QString &name, const QString &sql, const QVariantList &params = {});
    // On a query the caller owns; false after an error (box shown).
    bool Opendataset(const QString &sql, TPoolQuery *query, const QVariantList &params = {});

    // Helpers on one table and column of the program's own schema. A table or
    // column that is not part of the schema is refused (error box, neutral result).
    int GetNextId(const QString &table, const QString &field);
    int GetLastID(const QString &table, const QString &field);
    QVariant GetSomeThing(const QString &table, const QString &getField, const QString &whereField,
                          const QVariant &value);
    bool IsExitThis(const QString &table, const QString &field, const QVariant &value);
    int DeleteSomeThing(const QString &table, const QString &field, const QVariant &value);

    // Identity value given by the last insert on this connection.
    qlonglong LastInsertId(const QString &table, const QString &column);

    // Transactions on the connection. An inner StartBatch joins the running
    // transaction; only the outermost CommitBatch commits. A CancelBatch at any
    // depth makes the whole transaction roll back.
    bool StartBatch();
    bool CommitBatch();
    void CancelBatch();
    bool InBatch() const { return m_depth > 0; }

    // Shows the error box for a database error: "异常类型<class>;message", caption "错误".
    // The box shows only the database's first line, never the statement or values.
    static void ReportError(const QString &className, const QString &message);
    static QString UserMessage(const QString &message);

private:
    bool run(TPoolQuery *q, const QString &sql, const QVariantList &params,
             const SqlNamedParams &named, bool fetch, QString *errClass, QString *errText);
    TPoolQuery *open(TPoolQuery *q, const QString &sql, const QVariantList &params,
                     const SqlNamedParams &named);
    int exec(const QString &sql, const QVariantList &params, const SqlNamedParams &named, bool report);
    QSqlQuery *prepared(const QString &sql, QString *errClass, QString *errText);
    // The box, and the whole error with its statement in the day log.
    void reportStatementError(const QString &className, const QString &message, const QString &sql);
    bool checkNames(const QString &table, const QStringList &fields);
    int maxOf(const QString &table, const QString &field);

    QSqlDatabase m_conn;
    const SqlDialect *m_dialect;
    std::vector<std::unique_ptr<TPoolQuery>> m_pool;
    // Statements with values keep their prepared form per statement text, so a
    // store alternating between statements does not prepare them again.
    struct Statement {
        QSqlQuery query;
        quint64 used = 0;
    };
    QHash<QString, Statement> m_statements;
    quint64 m_tick = 0;
    int m_name = 0;
    int m_totCount = 20;
    QRecursiveMutex m_lock;
    int m_depth = 0;
    bool m_rollbackOnly = false;
};
