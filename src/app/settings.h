#pragma once
// setting.ini in the program folder, section "system": the connection and
// web-panel settings shared by the whole program.
#include "dialect.h"

#include <QString>
#include <QVariant>

struct ConnParams {
    DbType type = DbType::MSSql;
    QString server;        // host, optionally followed by "," and a port
    int port = 0;          // 0: the port given with the server, else the backend's default
    QString database;      // server backends
    QString user;
    QString password;      // plain text, only in memory
    QString file;          // SQLite file, absolute
    // Encryption of a server connection: "disable", "allow", "prefer",
    // "require", "verify-ca" or "verify-full" (PostgreSQL's sslmode; SQL
    // Server's encryption is derived from it).
    QString sslMode = QStringLiteral("prefer");
    QString sslRootCert;   // root certificate the server's is checked against (verify-*), absolute

    QString host() const;  // server without its port; "." means this machine
    int effectivePort() const;
};

class TSettingIni
{
public:
    static QString defaultPath();
    static bool exists(const QString &path = defaultPath());
    // Writes a setting.ini that names the embedded SQLite database, when none exists.
    static bool createSqliteDefault(const QString &path = defaultPath());

    explicit TSettingIni(const QString &path = defaultPath());

    QString value(const QString &key, const QString &defaultValue = QString()) const;
    bool setValue(const QString &key, const QString &value);

    DbType dbType() const;
    // Whether the file has a [system] section with at least one key.
    bool hasSystemSection() const;
    // The dbtype key: missing (existing installations: SQL Server) or one of
    // the accepted names ("sqlite", "postgres", "mssql").
    bool dbTypeKnown() const;
    QString userName() const;       // default "sa"
    QString password() const;       // deciphered
    QString serverName() const;     // default "."
    QString database() const;       // default "diDovez"
    QString dbFile() const;         // absolute path of the SQLite file
    int port() const;               // 0 when not set
    // Key of the password cipher; "deskey", default "27390642".
    QString desKey() const;
    // Password the connection dialog proposes; "conpassword", default "tavik".
    QString presetPassword() const;
    // Encryption of the server connection; "sslmode", default "prefer".
    QString sslMode() const;
    // "sslrootcert", relative to the program folder; empty when not set.
    QString sslRootCert() const;

    // Connection parameters from the file.
    ConnParams connParams() const;
    // What the connection dialog stores after it connected: the user as typed,
    // the password enciphered, the server.
    bool saveConnection(const QString &user, const QString &password, const QString &server);
    // The encryption chosen in the connection dialog.
    bool saveEncryption(const QString &sslMode, const QString &sslRootCert);

    QString path() const { return m_path; }

private:
    QString m_path;
};
