#include "settings.h"

#include "apppaths.h"
#include "desex.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("system/");
}

QString ConnParams::host() const
{
    QString h = server.section(QLatin1Char(','), 0, 0).trimmed();
    if (h.isEmpty() || h == QLatin1String(".") || h.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        h = QStringLiteral("127.0.0.1");
    return h;
}

int ConnParams::effectivePort() const
{
    bool ok = false;
    const int p = server.section(QLatin1Char(','), 1, 1).trimmed().toInt(&ok);
    if (ok && p > 0)
        return p;
    if (port > 0)
        return port;
    switch (type) {
    case DbType::Postgres: return 5432;
    case DbType::MSSql: return 1433;
    case DbType::SQLite: break;
    }
    return 0;
}

QString TSettingIni::defaultPath()
{
    return AppPaths::file(QStringLiteral("setting.ini"));
}

bool TSettingIni::exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool TSettingIni::createSqliteDefault(const QString &path)
{
    // A file with connection settings stays as it is; a new or empty one
    // names the embedded database.
    if (exists(path) && TSettingIni(path).hasSystemSection())
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    s.setValue(kSection + QStringLiteral("dbtype"), QStringLiteral("sqlite"));
    s.setValue(kSection + QStringLiteral("dbfile"), QStringLiteral("zelko.db"));
    s.sync();
    return s.status() == QSettings::NoError;
}

TSettingIni::TSettingIni(const QString &path)
    : m_path(path)
{
}

QString TSettingIni::value(const QString &key, const QString &defaultValue) const
{
    QSettings s(m_path, QSettings::IniFormat);
    const QVariant v = s.value(kSection + key, defaultValue);
    // An unquoted value with commas ("host,7788", as existing files hold it)
    // is read back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool TSettingIni::setValue(const QString &key, const QString &value)
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(kSection + key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool TSettingIni::hasSystemSection() const
{
    QSettings s(m_path, QSettings::IniFormat);
    s.beginGroup(kSection.chopped(1));
    return !s.childKeys().isEmpty();
}

bool TSettingIni::dbTypeKnown() const
{
    const QString t = value(QStringLiteral("dbtype")).trimmed();
    return t.isEmpty() || SqlDialect::isTypeName(t);
}

DbType TSettingIni::dbType() const { return SqlDialect::typeFromName(value(QStringLiteral("dbtype"))); }
QString TSettingIni::userName() const { return value(QStringLiteral("username"), QStringLiteral("sa")); }
QString TSettingIni::serverName() const { return value(QStringLiteral("servername"), QStringLiteral(".")); }
QString TSettingIni::database() const { return value(QStringLiteral("db"), QStringLiteral("diDovez")); }
QString TSettingIni::desKey() const { return value(QStringLiteral("deskey"), QStringLiteral("27390642")); }
QString TSettingIni::presetPassword() const { return value(QStringLiteral("conpassword"), QStringLiteral("tavik")); }
int TSettingIni::port() const { return value(QStringLiteral("port")).toInt(); }
QString TSettingIni::sslMode() const { return value(QStringLiteral("sslmode"), QStringLiteral("prefer")).trimmed(); }

QString TSettingIni::sslRootCert() const
{
    const QString f = value(QStringLiteral("sslrootcert")).trimmed();
    return f.isEmpty() ? QString() : QDir(QFileInfo(m_path).absolutePath()).absoluteFilePath(f);
}

QString TSettingIni::password() const
{
    // A missing key reads as the key text itself, which holds no whole block and
    // so deciphers to an empty password.
    const QString key = desKey();
    try {
        return DesDecryptHex(value(QStringLiteral("password"), key), key);
    } catch (...) {
        return QString();
    }
}

QString TSettingIni::dbFile() const
{
    const QString f = value(QStringLiteral("dbfile"), QStringLiteral("zelko.db"));
    return QDir(QFileInfo(m_path).absolutePath()).absoluteFilePath(f);
}

ConnParams TSettingIni::connParams() const
{
    ConnParams p;
    p.type = dbType();
    p.server = serverName();
    p.port = port();
    p.database = database();
    p.user = userName();
    p.password = password();
    p.file = dbFile();
    p.sslMode = sslMode();
    p.sslRootCert = sslRootCert();
    return p;
}

bool TSettingIni::saveConnection(const QString &user, const QString &password, const QString &server)
{
    QString cipher;
    try {
        cipher = DesEncryptHex(password, desKey());
    } catch (...) {
        return false;
    }
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(kSection + QStringLiteral("username"), user);
    s.setValue(kSection + QStringLiteral("password"), cipher);
    s.setValue(kSection + QStringLiteral("servername"), server);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool TSettingIni::saveEncryption(const QString &sslMode, const QString &sslRootCert)
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(kSection + QStringLiteral("sslmode"), sslMode);
    if (sslRootCert.trimmed().isEmpty())
        s.remove(kSection + QStringLiteral("sslrootcert"));
    else
        s.setValue(kSection + QStringLiteral("sslrootcert"), sslRootCert.trimmed());
    s.sync();
    return s.status() == QSettings::NoError;
}
