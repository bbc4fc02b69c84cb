#pragma once
// A tiny HTTP server on 127.0.0.1 for the update tests: fixed answers per path,
// a record of the paths asked for, and paths that never answer.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

class TestHttpServer
{
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool hang = false;      // accept the request and never answer
    };

    TestHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    void set(const QString &path, const QByteArray &body, int status = 200) { routes[path] = {status, body, false}; }
    void hang(const QString &path) { routes[path] = {200, {}, true}; }

    QHash<QString, Response> routes;
    QStringList requests;       // request targets as sent, e.g. "/files/sub/a.txt"
    std::function<void(const QString &path)> onRequest;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->clear();
                const QString path = QString::fromLatin1(line.value(1));
                requests << path;
                if (onRequest)
                    onRequest(path);
                const auto it = routes.constFind(path);
                const Response r = it == routes.constEnd() ? Response{404, "not found", false} : *it;
                if (r.hang)
                    return;
                QByteArray answer = "HTTP/1.1 " + QByteArray::number(r.status)
                                    + (r.status == 200 ? " OK" : " Error") + "\r\n";
                answer += "Content-Type: application/octet-stream\r\n";
                answer += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
                answer += "Connection: close\r\n\r\n";
                answer += r.body;
                socket->write(answer);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
};
