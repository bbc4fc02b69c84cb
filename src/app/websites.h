#pragma once
// The addresses of the three trading websites, all of them configuration in
// setting.ini, section "web": the part-search base addresses ("icnet",
// "hqew", "dzsc"), the stock upload endpoints ("icnetupload", "hqewupload",
// "dzscupload": scheme and host, optionally a port), the site the stock
// query's web panel searches when the search bar names none ("panelsite":
// "icnet", "hqew" or "dzsc") and the product web site ("product").
#include <QString>
#include <QUrl>

namespace WebSites {

enum Site { ICNet, Hqew, Dzsc };

// A value of the section, or its default.
QString Setting(const QString &key);

// The page the site's part search shows for the key (the key percent-encoded,
// so that '/', '?', '#' or '&' in it never change which page is asked for).
QString SearchAddress(Site site, const QString &key);

// The site the web panel of the stock query searches by default.
Site PanelSite();

// Where the site's stock upload pages are: scheme and host (and port), no path.
QUrl UploadEndpoint(Site site);

// "scheme://host[:port]" of an address, in lower case, the port only when
// it is not the scheme's default: the form a page's own location has.
QString Origin(const QUrl &url);
// Whether the page is on the endpoint (same scheme, host and port).
bool OnEndpoint(const QUrl &page, const QUrl &endpoint);

}
