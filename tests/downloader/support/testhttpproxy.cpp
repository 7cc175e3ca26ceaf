// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "testhttpproxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

// Runs a small HTTP proxy on the loopback interface that records what clients ask of it and relays
// only to 127.0.0.1. A connection's bytes are gathered until the blank line that ends the request
// head, then handed over once; from there the request is refused with 407 or 502, or a second
// socket is opened to the target and bytes are copied both ways until one side closes.
TestHttpProxy::TestHttpProxy(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpProxy::accept);
    // Port 0 lets the system pick a free port.
    m_server.listen(QHostAddress::LocalHost, 0);
}

void TestHttpProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto *head = new QByteArray;
        // The buffer outlives single reads, since a head may come in several pieces, and goes when
        // the socket does.
        connect(client, &QObject::destroyed, this, [head] { delete head; });
        connect(client, &QTcpSocket::readyRead, this, [this, client, head] {
            if (client->property("tunnel").toBool())
                return;
            *head += client->readAll();
            const int end = head->indexOf("\r\n\r\n");
            if (end >= 0)
                handle(client, head->left(end + 4), head->mid(end + 4));
        });
    }
}

void TestHttpProxy::handle(QTcpSocket *client, const QByteArray &head, const QByteArray &rest)
{
    // Set first, so that the collecting handler leaves all later bytes to the relay below.
    client->setProperty("tunnel", true);
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    const QByteArray requestLine = lines.value(0);
    QByteArray authorization;
    QByteArray forwarded;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.toLower().startsWith("proxy-authorization:"))
            authorization = line.mid(line.indexOf(':') + 1).trimmed();
        else if (!line.isEmpty() && !line.toLower().startsWith("proxy-"))
            forwarded += line + "\r\n";
    }
    // Noted before the check, so refused requests are listed too, and both lists share an index; a
    // missing header adds an empty entry.
    requestLines.append(requestLine);
    authorizations.append(authorization);
    if (!requiredAuthorization.isEmpty() && authorization != requiredAuthorization) {
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"test proxy\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }

    const QList<QByteArray> words = requestLine.split(' ');
    const bool tunnel = words.value(0) == "CONNECT";
    const QUrl target = tunnel
        ? QUrl(QStringLiteral("//") + QString::fromLatin1(words.value(1)))
        : QUrl(QString::fromLatin1(words.value(1)));
    if (words.size() != 3 || target.host() != QLatin1String("127.0.0.1")) {
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                      "Connection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    // As a child of client, origin is deleted with it.
    auto *origin = new QTcpSocket(client);
    QPointer<QTcpSocket> guard(client);
    connect(origin, &QTcpSocket::connected, this, [=] {
        if (!guard)
            return;
        if (tunnel) {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            const QByteArray path = target.path(QUrl::FullyEncoded).toLatin1()
                + (target.hasQuery() ? '?' + target.query(QUrl::FullyEncoded).toLatin1()
                                     : QByteArray());
            origin->write(words.at(0) + ' ' + path + ' ' + words.at(2) + "\r\n" + forwarded
                          + "\r\n");
        }
        // Bytes that came with the head go before those that arrived while connecting, which keeps
        // their order.
        origin->write(rest);
        origin->write(client->readAll());
    });
    connect(origin, &QTcpSocket::readyRead, this, [=] {
        if (guard)
            guard->write(origin->readAll());
    });
    connect(client, &QTcpSocket::readyRead, this, [=] {
        if (origin->state() == QAbstractSocket::ConnectedState)
            origin->write(client->readAll());
    });
    connect(origin, &QTcpSocket::disconnected, this, [=] {
        if (guard)
            guard->disconnectFromHost();
    });
    // A failed connect emits no disconnected(), so the client is let go here.
    connect(origin, &QAbstractSocket::errorOccurred, this, [=] {
        if (guard && origin->state() != QAbstractSocket::ConnectedState)
            guard->disconnectFromHost();
    });
    origin->connectToHost(QHostAddress::LocalHost, quint16(target.port(80)));
}
