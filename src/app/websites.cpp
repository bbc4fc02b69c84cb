#include "websites.h"

#include "settings.h"

#include <QSettings>

namespace WebSites {

namespace {

QString base(const char *key)
{
    QString b = Setting(QLatin1String(key)).trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

}

QString Setting(const QString &key)
{
    QSettings s(TSettingIni().path(), QSettings::IniFormat);
    const QVariant v = s.value(QStringLiteral("web/") + key);
    if (v.isValid())
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    if (key == QLatin1String("icnet") || key == QLatin1String("icnetupload"))
        return QStringLiteral("http://www.ic.net.cn");
    if (key == QLatin1String("hqew") || key == QLatin1String("hqewupload"))
        return QStringLiteral("http://www.hqew.com");
    if (key == QLatin1String("dzsc") || key == QLatin1String("dzscupload"))
        return QStringLiteral("http://www.dzsc.com");
    if (key == QLatin1String("panelsite"))
        return QStringLiteral("icnet");
    return {};
}

QString SearchAddress(Site site, const QString &key)
{
    const QString k = QString::fromLatin1(QUrl::toPercentEncoding(key));
    switch (site) {
    case ICNet: return base("icnet") + QStringLiteral("/partsearch/") + k + QStringLiteral(".html");
    case Hqew: return base("hqew") + QStringLiteral("/ic/") + k + QStringLiteral(".html");
    case Dzsc: return base("dzsc") + QStringLiteral("/ic/sell_search.html?keyword=") + k;
    }
    return {};
}

Site PanelSite()
{
    const QString s = Setting(QStringLiteral("panelsite")).trimmed().toLower();
    if (s == QLatin1String("hqew"))
        return Hqew;
    if (s == QLatin1String("dzsc"))
        return Dzsc;
    return ICNet;
}

QUrl UploadEndpoint(Site site)
{
    static const char *const keys[] = {"icnetupload", "hqewupload", "dzscupload"};
    QUrl u(base(keys[site]), QUrl::StrictMode);
    // Only scheme, host and port count.
    if (!u.isValid() || u.host().isEmpty())
        return {};
    QUrl out;
    out.setScheme(u.scheme().toLower());
    out.setHost(u.host());
    out.setPort(u.port());
    return out;
}

QString Origin(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    QString out = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower();
    const int port = url.port();
    if (port >= 0 && port != defaultPort(scheme))
        out += QLatin1Char(':') + QString::number(port);
    return out;
}

bool OnEndpoint(const QUrl &page, const QUrl &endpoint)
{
    const QString o = Origin(endpoint);
    return !o.isEmpty() && Origin(page) == o;
}

}
