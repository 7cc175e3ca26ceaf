// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TESTHTTPPROXY_H
#define TESTHTTPPROXY_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QVector>

class QTcpSocket;

// A small logging HTTP proxy on 127.0.0.1 for the client's proxy tests:
// "GET http://host:port/path" is passed on to the origin with the path
// alone, "CONNECT host:port" opens a tunnel (for https). Every request line
// and its Proxy-Authorization value are logged; with requiredAuthorization
// set, any other value gets 407. Only loopback origins are reached.
// Compiled once, into velmora-downloader-testsupport.
class TestHttpProxy : public QObject
{
    Q_OBJECT

public:
    QVector<QByteArray> requestLines; // "GET http://127.0.0.1:1234/file/a HTTP/1.1"
    QVector<QByteArray> authorizations; // the Proxy-Authorization of each, or ""
    QByteArray requiredAuthorization; // e.g. "Basic dXNlcjpwYXNz"; empty: none

    explicit TestHttpProxy(QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

private:
    void accept();
    void handle(QTcpSocket *client, const QByteArray &head, const QByteArray &rest);

    QTcpServer m_server;
};

#endif // TESTHTTPPROXY_H
