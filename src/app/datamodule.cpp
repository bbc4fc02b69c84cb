#include "datamodule.h"

#include "connection.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// ODBC connection attributes are wrapped in braces, with '}' doubled, so a
// value can never add attributes of its own.
QString odbcValue(const QString &v)
{
    QString s = v;
    s.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + s + QLatin1Char('}');
}

// A libpq connection-string value in quotes, with quotes and backslashes escaped.
QString libpqValue(const QString &v)
{
    QString s = v;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

QStringList TDataModule1::SslModes()
{
    return {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
            QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
}

QString TDataModule1::PostgresOptions(const ConnParams &p, QString *error)
{
    const QString mode = p.sslMode.trimmed().isEmpty() ? QStringLiteral("prefer") : p.sslMode.trimmed().toLower();
    if (!SslModes().contains(mode)) {
        if (error)
            *error = QStringLiteral("setting.ini 中的 sslmode“%1”不可用，可用的值：%2")
                         .arg(p.sslMode, SslModes().join(QStringLiteral("、")));
        return QString();
    }
    QString options = QStringLiteral("connect_timeout=5;sslmode=") + mode;
    if (!p.sslRootCert.isEmpty()) {
        // The driver splits its options at ";": a path with one cannot be passed on.
        if (p.sslRootCert.contains(QLatin1Char(';'))) {
            if (error)
                *error = QStringLiteral("根证书的路径不能含有分号“;”：%1").arg(p.sslRootCert);
            return QString();
        }
        options += QStringLiteral(";sslrootcert=") + libpqValue(p.sslRootCert);
    }
    return options;
}

QString TDataModule1::FreeTdsEncryption(const ConnParams &p)
{
    const QString mode = p.sslMode.trimmed().toLower();
    if (mode == QLatin1String("disable"))
        return QStringLiteral("Encryption=off");
    if (mode == QLatin1String("require") || mode.startsWith(QLatin1String("verify-")))
        return QStringLiteral("Encryption=require");
    return QStringLiteral("Encryption=request");
}

QString TDataModule1::EncryptionHint(const ConnParams &p, const QString &driverError)
{
    const QString e = driverError.toLower();
    if (e.contains(QLatin1String("no encryption")) || e.contains(QLatin1String("ssl off")))
        return QStringLiteral("服务器只接受加密连接，而“加密”设为 %1。请选 require 或 verify-full 后再连接。")
            .arg(p.sslMode);
    if (e.contains(QLatin1String("server does not support ssl")))
        return QStringLiteral("服务器没有打开加密（SSL），而“加密”设为 %1。请在服务器上打开 SSL，或选 prefer。").arg(p.sslMode);
    if (e.contains(QLatin1String("certificate verify failed")) || e.contains(QLatin1String("root certificate file"))
        || e.contains(QLatin1String("server certificate for")) || e.contains(QLatin1String("does not match host name")))
        return QStringLiteral("服务器的证书不能用所给的根证书验证（或与服务器名不符），连接已拒绝。请检查根证书文件和服务器名。");
    return QString();
}

TDataModule1::TDataModule1(QObject *parent)
    : QObject(parent), m_dialect(SqlDialect::create(DbType::SQLite))
{
}

TDataModule1::~TDataModule1()
{
    Disconnect();
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

QString TDataModule1::connectionName()
{
    return QStringLiteral("zelko");
}

QSqlDatabase TDataModule1::ADOConnection1() const
{
    return QSqlDatabase::database(connectionName(), false);
}

bool TDataModule1::IsConnected() const
{
    return DBOperate && ADOConnection1().isOpen();
}

void TDataModule1::Disconnect()
{
    DBOperate = nullptr;
    m_pool.reset();
    DbConnection::close(connectionName());
}

bool DbConnection::open(const ConnParams &p, const QString &name, QString *error)
{
    if (p.type == DbType::SQLite) {
        // A file that is not a database is never opened (SQLite would write
        // to it as soon as the schema is made).
        QFile f(p.file);
        if (f.exists() && f.size() > 0) {
            const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
            if (head != QByteArray("SQLite format 3\0", 16)) {
                if (error)
                    *error = QStringLiteral("文件不是数据库文件");
                return false;
            }
        }
    }
    const auto dialect = SqlDialect::create(p.type);
    QString err;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driver(), name);
        switch (p.type) {
        case DbType::SQLite:
            QDir().mkpath(QFileInfo(p.file).absolutePath());
            db.setDatabaseName(p.file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
            break;
        case DbType::Postgres:
            db.setHostName(p.host());
            db.setPort(p.effectivePort());
            db.setDatabaseName(p.database);
            db.setUserName(p.user);
            db.setPassword(p.password);
            db.setConnectOptions(TDataModule1::PostgresOptions(p, &err));
            break;
        case DbType::MSSql:
            db.setDatabaseName(
                QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;"
                               "TDS_Version=7.4;ClientCharset=UTF-8;%6")
                    .arg(odbcValue(p.host()), QString::number(p.effectivePort()), odbcValue(p.database),
                         odbcValue(p.user), odbcValue(p.password), TDataModule1::FreeTdsEncryption(p)));
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5"));
            break;
        }
        if (err.isEmpty() && !db.open())
            err = db.lastError().text();
    }
    if (!err.isEmpty()) {
        DbConnection::close(name);
        if (error)
            *error = err;
        return false;
    }
    return true;
}

void DbConnection::close(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool TDataModule1::Connect(const ConnParams &p, QString *error)
{
    Disconnect();
    QString err;
    if (!DbConnection::open(p, connectionName(), &err)) {
        if (error)
            *error = err;
        return false;
    }
    m_params = p;
    m_dialect = SqlDialect::create(p.type);
    m_pool = std::make_unique<TBaseDbMrg>(ADOConnection1(), m_dialect.get());
    DBOperate = m_pool.get();
    const Schema::Result r = Schema::ensure(*m_pool);
    if (!r.ok) {
        Disconnect();
        if (error)
            *error = QStringLiteral("数据库结构不能建立");
        return false;
    }
    emit connected();
    return true;
}

bool TDataModule1::Reconnect(QString *error)
{
    if (IsConnected())
        return true;
    return Connect(m_params, error);
}

bool TDataModule1::AddReplaceModel()
{
    if (!DBOperate)
        return false;
    if (!Schema::ensure(*DBOperate).ok)
        return false;
    // The account called admin is always an administrator.
    return DBOperate->ExecAnSql(QStringLiteral("UPDATE UserAccount SET UserType = ? WHERE UserName = ?"),
                                {1, QStringLiteral("admin")}) >= 0;
}
