#include "querypool.h"

#include "debuglog.h"
#include "dialect.h"
#include "schemadef.h"
#include "store.h"
#include "usernotice.h"
#include "zelkoerror.h"

#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>

namespace {

QString errorClassOf(const QSqlError &e)
{
    switch (e.type()) {
    case QSqlError::ConnectionError: return QStringLiteral("ConnectionError");
    case QSqlError::StatementError: return QStringLiteral("StatementError");
    case QSqlError::TransactionError: return QStringLiteral("TransactionError");
    case QSqlError::NoError:
    case QSqlError::UnknownError: break;
    }
    return QStringLiteral("UnknownError");
}

QString errorTextOf(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (t.isEmpty())
        return d;
    if (!d.isEmpty() && !t.contains(d))
        t = d + QStringLiteral(": ") + t;
    return t;
}

// Every text reaches the database through the store boundary's sanitiser:
// no NUL or other control characters, no lone surrogates. Stored texts and
// search patterns are cleaned alike, so a search finds what was stored.
QVariant cleanValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? QVariant(Store::clean(v.toString())) : v;
}

} // namespace

// ------------------------------------------------------------------ TPoolQuery

TPoolQuery::TPoolQuery(const QString &name)
    : m_name(name)
{
}

void TPoolQuery::close()
{
    m_open = false;
    m_rows.clear();
    m_pos = 0;
}

QVariant TPoolQuery::value(const QString &field) const
{
    return value(m_header.indexOf(field));
}

QVariant TPoolQuery::value(int index) const
{
    return value(int(m_pos), index);
}

QVariant TPoolQuery::value(int row, int index) const
{
    if (!m_open || row < 0 || row >= m_rows.size() || index < 0)
        return {};
    const QVariantList &r = m_rows.at(row);
    return index < r.size() ? r.at(index) : QVariant();
}

QList<QVariantList> TPoolQuery::takeRows()
{
    m_pos = 0;
    return std::exchange(m_rows, {});
}

// ------------------------------------------------------------------ TBaseDbMrg

TBaseDbMrg::TBaseDbMrg(const QSqlDatabase &conn, const SqlDialect *dialect)
    : m_conn(conn), m_dialect(dialect)
{
}

TBaseDbMrg::~TBaseDbMrg()
{
    if (m_depth > 0 && m_conn.isOpen())
        m_dialect->rollback(m_conn);
}

QString TBaseDbMrg::UserMessage(const QString &message)
{
    // What the database said, without the statement, its values or the
    // driver's detail lines (PostgreSQL adds "LINE 1: <statement>", "DETAIL:
    // Key (...)=(value)" and the like): those go to the day log only.
    QString first = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    for (const char *cut : {" LINE ", " DETAIL:", " HINT:", " QUERY:", " CONTEXT:"}) {
        const qsizetype at = first.indexOf(QLatin1String(cut));
        if (at > 0)
            first.truncate(at);
    }
    if (first.startsWith(QLatin1String("ERROR:")))
        first = first.mid(6).trimmed();
    return first;
}

void TBaseDbMrg::ReportError(const QString &className, const QString &message)
{
    UserNotice::error(QStringLiteral("异常类型<") + className + QStringLiteral(">;") + UserMessage(message));
}

void TBaseDbMrg::reportStatementError(const QString &className, const QString &message, const QString &sql)
{
    ExceptionLog::Log(QStringLiteral("数据库错误<") + className + QStringLiteral(">;") + message
                      + QStringLiteral(";SQL:") + sql);
    ReportError(className, message);
}

TPoolQuery *TBaseDbMrg::GetAnQuery(const QString &name)
{
    if (name.isEmpty()) {
        for (auto &q : m_pool) {
            if (!q->m_named && !q->isOpen()) {
                q->close();
                q->m_sql.clear();
                return q.get();
            }
        }
        ++m_name;
        m_pool.push_back(std::make_unique<TPoolQuery>(QStringLiteral("MyPool") + QString::number(m_name)));
        return m_pool.back().get();
    }
    const QString full = QStringLiteral("MyPool") + name;
    for (auto &q : m_pool)
        if (q->m_name == full)
            return q.get();
    m_pool.push_back(std::make_unique<TPoolQuery>(full));
    m_pool.back()->m_named = true;
    return m_pool.back().get();
}

void TBaseDbMrg::BackToPool(TPoolQuery *query)
{
    if (query)
        query->close();
}

void TBaseDbMrg::AddAnOutAdo(TPoolQuery *query)
{
    if (!query)
        return;
    query->close();
    if (PoolCount() + 1 > m_totCount)
        throw ZelkoError(QStringLiteral("已经达到最大限度不允许在添加新的QUERY"));
    m_pool.push_back(std::unique_ptr<TPoolQuery>(query));
}

int TBaseDbMrg::PoolFreeCount() const
{
    int n = 0;
    for (const auto &q : m_pool)
        if (q->recordCount() == 0)
            ++n;
    return n;
}

QSqlQuery *TBaseDbMrg::prepared(const QString &sql, QString *errClass, QString *errText)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        if (m_statements.size() >= MaxPrepared) {
            // The statement used longest ago makes room.
            auto oldest = m_statements.begin();
            for (auto i = m_statements.begin(); i != m_statements.end(); ++i)
                if (i->used < oldest->used)
                    oldest = i;
            m_statements.erase(oldest);
        }
        QSqlQuery query(m_conn);
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            *errClass = errorClassOf(query.lastError());
            *errText = errorTextOf(query.lastError());
            return nullptr;
        }
        it = m_statements.insert(sql, Statement{std::move(query), 0});
    }
    it->used = ++m_tick;
    return &it->query;
}

bool TBaseDbMrg::run(TPoolQuery *q, const QString &sql, const QVariantList &params,
                     const SqlNamedParams &named, bool fetch, QString *errClass, QString *errText)
{
    q->close();
    q->m_sql = sql;
    QSqlQuery plain;
    QSqlQuery *query;
    bool ok;
    if (params.isEmpty() && named.isEmpty()) {
        // Without values the text runs as it is: no placeholder parsing (a
        // colon in the text stays a colon), and statements that cannot be
        // prepared on every backend (DDL) work too.
        plain = QSqlQuery(m_conn);
        plain.setForwardOnly(true);
        query = &plain;
        ok = plain.exec(sql);
    } else {
        query = prepared(sql, errClass, errText);
        if (!query)
            return false;
        for (int i = 0; i < params.size(); ++i)
            query->bindValue(i, m_dialect->bindValue(cleanValue(params.at(i))));
        for (const auto &p : named) {
            const QString key = p.first.startsWith(QLatin1Char(':')) ? p.first : QLatin1Char(':') + p.first;
            query->bindValue(key, m_dialect->bindValue(cleanValue(p.second)));
        }
        ok = query->exec();
    }
    auto fail = [&] {
        *errClass = errorClassOf(query->lastError());
        *errText = errorTextOf(query->lastError());
        query->finish();
        // Some drivers cannot run a failed prepared statement again.
        if (query != &plain)
            m_statements.remove(sql);
        return false;
    };
    if (!ok)
        return fail();
    if (fetch) {
        q->m_header = query->record();
        const int n = q->m_header.count();
        while (query->next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(query->value(i));
            q->m_rows.append(std::move(row));
        }
        if (query->lastError().isValid()) {
            q->m_rows.clear();
            return fail();
        }
        q->m_pos = 0;
        q->m_open = true;
    } else {
        q->m_affected = query->numRowsAffected();
    }
    query->finish();
    return true;
}

TPoolQuery *TBaseDbMrg::open(TPoolQuery *q, const QString &sql, const QVariantList &params,
                             const SqlNamedParams &named)
{
    if (!m_conn.isOpen())
        m_conn.open();
    QString cls, text;
    if (!run(q, sql, params, named, true, &cls, &text)) {
        q->close();
        reportStatementError(cls, text, sql);
    }
    return q;
}

TPoolQuery *TBaseDbMrg::OpenDataset(const QString &sql)
{
    QMutexLocker lock(&m_lock);
    return open(GetAnQuery(), sql, {}, {});
}

TPoolQuery *TBaseDbMrg::OpenDataset(const QString &sql, const QVariantList &params)
{
    QMutexLocker lock(&m_lock);
    return open(GetAnQuery(), sql, params, {});
}

TPoolQuery *TBaseDbMrg::OpenDataset(const QString &sql, const QString &param1, const QVariant &value1)
{
    return open(GetAnQuery(), sql, {}, {{param1, value1}});
}

TPoolQuery *TBaseDbMrg::OpenDataset(const QString &sql, const QString &param1, const QString &param2,
                                    const QVariant &value1, const QVariant &value2)
{
    return open(GetAnQuery(), sql, {}, {{param1, value1}, {param2, value2}});
}

TPoolQuery *TBaseDbMrg::OpenDataset(const QString &sql, const QString &param1, const QString &param2,
                                    const QString &param3, const QVariant &value1, const QVariant &value2,
                                    const QVariant &value3)
{
    return open(GetAnQuery(), sql, {}, {{param1, value1}, {param2, value2}, {param3, value3}});
}

TPoolQuery *TBaseDbMrg::OpenNamed(const QString &sql, const SqlNamedParams &params)
{
    return open(GetAnQuery(), sql, {}, params);
}

TPoolQuery *TBaseDbMrg::OpenNamedDataset(const QString &name, const QString &sql, const QVariantList &params)
{
    QMutexLocker lock(&m_lock);
    TPoolQuery *q = GetAnQuery(name);
    // Somebody still reads the rows of the named query: they stay theirs.
    if (q->isOpen())
        q = GetAnQuery();
    return open(q, sql, params, {});
}

bool TBaseDbMrg::Opendataset(const QString &sql, TPoolQuery *query, const QVariantList &params)
{
    if (!query)
        return false;
    open(query, sql, params, {});
    return query->isOpen();
}

int TBaseDbMrg::exec(const QString &sql, const QVariantList &params, const SqlNamedParams &named, bool report)
{
    TPoolQuery *q = GetAnQuery();
    QString cls, text;
    int result = -1;
    if (run(q, sql, params, named, false, &cls, &text))
        result = q->m_affected;
    else if (report)
        reportStatementError(cls, text, sql);
    q->close();
    return result;
}

int TBaseDbMrg::ExecAnSql(const QString &sql)
{
    QMutexLocker lock(&m_lock);
    return exec(sql, {}, {}, false);
}

int TBaseDbMrg::ExecAnSql(const QString &sql, const QVariantList &params)
{
    QMutexLocker lock(&m_lock);
    return exec(sql, params, {}, true);
}

int TBaseDbMrg::ExecAnSql(const QString &sql, const QString &param1, const QVariant &value1)
{
    return exec(sql, {}, {{param1, value1}}, true);
}

int TBaseDbMrg::ExecQuiet(const QString &sql, const QVariantList &params)
{
    QMutexLocker lock(&m_lock);
    return exec(sql, params, {}, false);
}

int TBaseDbMrg::ExecNamed(const QString &sql, const SqlNamedParams &params)
{
    return exec(sql, {}, params, true);
}

bool TBaseDbMrg::checkNames(const QString &table, const QStringList &fields)
{
    const TableDef *t = Schema::table(table);
    QString bad;
    if (!t)
        bad = table;
    else
        for (const QString &f : fields)
            if (!t->column(f)) {
                bad = table + QLatin1Char('.') + f;
                break;
            }
    if (bad.isEmpty())
        return true;
    ReportError(QStringLiteral("EInvalidName"), QStringLiteral("未知的表或字段: ") + bad);
    return false;
}

int TBaseDbMrg::maxOf(const QString &table, const QString &field)
{
    if (!checkNames(table, {field}))
        return 0;
    TPoolQuery *q = OpenDataset(QStringLiteral("SELECT MAX(%1) AS MyMax FROM %2").arg(field, table),
                                QVariantList());
    int result = 0;
    if (q->isOpen() && q->recordCount() > 0) {
        const qlonglong v = q->value(0).toLongLong();
        result = v > 0 ? int(v) : 0;
    }
    q->close();
    return result;
}

int TBaseDbMrg::GetNextId(const QString &table, const QString &field)
{
    return maxOf(table, field) + 1;
}

int TBaseDbMrg::GetLastID(const QString &table, const QString &field)
{
    QMutexLocker lock(&m_lock);
    return maxOf(table, field);
}

QVariant TBaseDbMrg::GetSomeThing(const QString &table, const QString &getField, const QString &whereField,
                                  const QVariant &value)
{
    if (!checkNames(table, {getField, whereField}))
        return {};
    TPoolQuery *q = OpenDataset(
        m_dialect->limited(QStringLiteral("SELECT %1 AS MyGetField FROM %2 WHERE %3 = ?")
                               .arg(getField, table, whereField), 1),
        QVariantList{value});
    QVariant result;
    if (q->isOpen() && q->recordCount() > 0)
        result = q->value(0);
    q->close();
    return result;
}

bool TBaseDbMrg::IsExitThis(const QString &table, const QString &field, const QVariant &value)
{
    if (!checkNames(table, {field}))
        return false;
    TPoolQuery *q = OpenDataset(
        QStringLiteral("SELECT COUNT(%1) AS MyCount FROM %2 WHERE %1 = ?").arg(field, table),
        QVariantList{value});
    const bool found = q->isOpen() && q->recordCount() > 0 && q->value(0).toLongLong() > 0;
    q->close();
    return found;
}

int TBaseDbMrg::DeleteSomeThing(const QString &table, const QString &field, const QVariant &value)
{
    if (!checkNames(table, {field}))
        return -1;
    return ExecAnSql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, field), QVariantList{value});
}

qlonglong TBaseDbMrg::LastInsertId(const QString &table, const QString &column)
{
    TPoolQuery *q = OpenDataset(m_dialect->lastIdentitySql(table, column), QVariantList());
    const qlonglong id = (q->isOpen() && q->recordCount() > 0) ? q->value(0).toLongLong() : 0;
    q->close();
    return id;
}

bool TBaseDbMrg::StartBatch()
{
    if (m_depth > 0) {
        ++m_depth;
        return true;
    }
    if (!m_dialect->begin(m_conn)) {
        ReportError(errorClassOf(m_conn.lastError()), errorTextOf(m_conn.lastError()));
        return false;
    }
    m_depth = 1;
    m_rollbackOnly = false;
    return true;
}

bool TBaseDbMrg::CommitBatch()
{
    if (m_depth <= 0)
        return false;
    if (--m_depth > 0)
        return !m_rollbackOnly;
    if (m_rollbackOnly) {
        m_dialect->rollback(m_conn);
        m_rollbackOnly = false;
        return false;
    }
    if (!m_dialect->commit(m_conn)) {
        ReportError(errorClassOf(m_conn.lastError()), errorTextOf(m_conn.lastError()));
        m_dialect->rollback(m_conn);
        return false;
    }
    return true;
}

void TBaseDbMrg::CancelBatch()
{
    if (m_depth <= 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    m_dialect->rollback(m_conn);
}
