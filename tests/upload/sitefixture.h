#pragma once
// The trading websites in small: fixture pages under tests/upload/data served
// on 127.0.0.1 in the order each site shows them (IC交易网: frames, upload
// link, add-stock frame with FORM1; 华强网: login, index, batch paste;
// 维库网: home, member page, upload page, "批量上传" page). "localhost" on
// the same port is another host name for the same pages; with
// redirectLocalhost its requests are sent on to 127.0.0.1.
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class SiteFixture
{
public:
    explicit SiteFixture(const QString &dataDir) : m_data(dataDir)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QString other() const { return QStringLiteral("http://localhost:%1").arg(port()); }

    // Request targets as asked for ("/main_area.htm", ...), with the host asked.
    QStringList requests;
    QStringList hosts;
    bool asked(const QString &target) const { return requests.contains(target); }
    // Requests to localhost are answered with a redirect to 127.0.0.1.
    bool redirectLocalhost = false;
    // The 华强网 batch-paste page asks for a login first (a cookie).
    bool requireLogin = true;

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray location;
        QByteArray cookie;
    };

    QByteArray page(const QString &name) const
    {
        QFile f(m_data + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            return "missing fixture " + name.toUtf8();
        return f.readAll().replace("{{OTHER}}", other().toUtf8());
    }

    Reply route(const QString &target, const QByteArray &host, const QByteArray &cookies) const
    {
        if (redirectLocalhost && host.startsWith("localhost"))
            return {302, {}, base().toUtf8() + target.toUtf8(), {}};
        const auto is = [&](const char *t) { return target == QLatin1String(t); };
        // IC交易网
        if (is("/main_area.htm"))
            return {200, page(QStringLiteral("icnet/main_area.htm")), {}, {}};
        if (is("/sales_home/menu.asp"))
            return {200, page(QStringLiteral("icnet/menu.htm")), {}, {}};
        if (is("/sales_home/welcome.asp"))
            return {200, page(QStringLiteral("icnet/welcome.htm")), {}, {}};
        if (is("/sales_home/index.asp?index=upload&directflag=3"))
            return {200, page(QStringLiteral("icnet/upload.htm")), {}, {}};
        if (is("/sales_home/stock/addnewdb.asp?index=addnewdb&directflag=3"))
            return {200, page(QStringLiteral("icnet/addnewdb.htm")), {}, {}};
        if (is("/ad.htm"))
            return {200, page(QStringLiteral("icnet/ad.htm")), {}, {}};
        // 华强网
        if (is("/Web/Hqen/Stock/BatchPaste.aspx")) {
            if (requireLogin && !cookies.contains("hqew=1"))
                return {302, {}, "/Web/Hqen/Login.aspx", {}};
            return {200, page(QStringLiteral("hqew/batchpaste.htm")), {}, {}};
        }
        if (is("/Web/Hqen/Login.aspx"))
            return {200, page(QStringLiteral("hqew/login.htm")), {}, "hqew=1; Path=/"};
        if (is("/Web/Hqen/Index.aspx"))
            return {200, page(QStringLiteral("hqew/index.htm")), {}, {}};
        // 维库网
        if (is("/"))
            return {200, page(QStringLiteral("weiku/home.htm")), {}, {}};
        if (is("/member/company/ic/"))
            return {200, page(QStringLiteral("weiku/member.htm")), {}, {}};
        if (is("/member/company/ic/ic_stock_excellent.asp"))
            return {200, page(QStringLiteral("weiku/upload.htm")), {}, {}};
        if (is("/member/company/ic/ic_stock_excellent.asp?action=batch"))
            return {200, page(QStringLiteral("weiku/batch.htm")), {}, {}};
        // The part search of the stock query's web panel.
        if (target.startsWith(QLatin1String("/partsearch/")))
            return {200, page(QStringLiteral("panel/partsearch.htm")), {}, {}};
        return {404, "<html><body>not found</body></html>", {}, {}};
    }

    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                buffer->clear();
                const QString target = QString::fromLatin1(lines.value(0).split(' ').value(1));
                QByteArray host, cookies;
                for (const QByteArray &l : lines) {
                    const QByteArray line = l.trimmed();
                    if (line.toLower().startsWith("host:"))
                        host = line.mid(5).trimmed();
                    else if (line.toLower().startsWith("cookie:"))
                        cookies = line.mid(7).trimmed();
                }
                requests << target;
                hosts << QString::fromLatin1(host);
                const Reply r = route(target, host, cookies);
                QByteArray answer = "HTTP/1.1 " + QByteArray::number(r.status)
                                    + (r.status == 200 ? " OK" : r.status == 302 ? " Found" : " Not Found") + "\r\n";
                answer += "Content-Type: text/html; charset=utf-8\r\n";
                answer += "Cache-Control: no-store\r\n";
                if (!r.location.isEmpty())
                    answer += "Location: " + r.location + "\r\n";
                if (!r.cookie.isEmpty())
                    answer += "Set-Cookie: " + r.cookie + "\r\n";
                answer += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
                answer += "Connection: close\r\n\r\n";
                answer += r.body;
                socket->write(answer);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QString m_data;
    QTcpServer m_server;
};
