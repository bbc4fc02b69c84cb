#pragma once
// The data module: the program's one database connection, its dialect and the
// query pool that works on it. Reached everywhere as DataModule1.
#include "dialect.h"
#include "querypool.h"
#include "settings.h"

#include <QObject>
#include <QSqlDatabase>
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

signals:
    void connected();

private:
    std::unique_ptr<SqlDialect> m_dialect;
    std::unique_ptr<TBaseDbMrg> m_pool;
    ConnParams m_params;
};

inline TDataModule1 *DataModule1 = nullptr;
