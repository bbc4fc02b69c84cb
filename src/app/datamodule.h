#pragma once
// The data module: the program's one database connection, its dialect and the
// query pool that works on it. Reached everywhere as DataModule1.
#include "dialect.h"
#include "querypool.h"
#include "settings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule1(QObject *parent = nullptr);
    ~TDataModule1() override;

    // Connects the main connection with these parameters, creates the pool on
    // it and brings the schema up to date. On failure the error text says why
    // and the module is left unconnected.
    bool Connect(const ConnParams &params, QString *error = nullptr);
    // Connects again with the last parameters when the connection was lost.
    bool Reconnect(QString *error = nullptr);
    void Disconnect();
    bool IsConnected() const;

    // Brings an older database up to the current form (run after every
    // login); on a current database it changes nothing. False when a step failed.
    bool AddReplaceModel();

    QSqlDatabase ADOConnection1() const;
    const SqlDialect &dialect() const { return *m_dialect; }
    const ConnParams &params() const { return m_params; }

    // The live query pool (null while not connected).
    TBaseDbMrg *DBOperate = nullptr;

    static QString connectionName();

    // The encryption modes of a server connection, weakest first.
    static QStringList SslModes();
    // The QPSQL driver's connect options for these parameters: the connect
    // time-out and the encryption. Empty with error set when the encryption
    // settings are unusable (an unknown mode, a certificate path that cannot
    // be passed on).
    static QString PostgresOptions(const ConnParams &params, QString *error = nullptr);
    // The FreeTDS ODBC attribute for the encryption of SQL Server connections.
    static QString FreeTdsEncryption(const ConnParams &params);
    // A sentence for the user when a connection failed because of the
    // encryption (the server insists on it, or its certificate is not
    // trusted); empty for other failures.
    static QString EncryptionHint(const ConnParams &params, const QString &driverError);

signals:
    void connected();

private:
    std::unique_ptr<SqlDialect> m_dialect;
    std::unique_ptr<TBaseDbMrg> m_pool;
    ConnParams m_params;
};

inline TDataModule1 *DataModule1 = nullptr;
