// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RPCSERVER_H
#define RPCSERVER_H

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;
class RpcConnection;
class RpcService;

/*
 * The remote control's listening side: JSON-RPC over HTTP POST at
 * /jsonrpc, and over a WebSocket there, which also carries the service's
 * notifications to the clients that gave the secret. Each connection is
 * bounded (RpcWire's limits), a request must be whole within
 * requestTimeoutMs() of the connection, and at most maxConnections() are
 * open at once; a peer beyond these is answered with an error and closed.
 */
class RpcServer : public QObject
{
    Q_OBJECT

public:
    // service must outlive the server.
    explicit RpcServer(RpcService *service, QObject *parent = nullptr);
    ~RpcServer() override;

    // Listens on each address at port (0: one the system picks, the same
    // for every address). An address that cannot be had is skipped (::1
    // where there is no IPv6) unless it is the first; false, with the
    // reason, when the first one fails.
    bool listen(const QList<QHostAddress> &addresses, quint16 port, QString *error);
    quint16 port() const { return m_port; }
    QList<QHostAddress> addresses() const;

    int requestTimeoutMs() const { return m_requestTimeoutMs; }
    void setRequestTimeoutMs(int ms) { m_requestTimeoutMs = ms; }
    int maxConnections() const { return m_maxConnections; }
    void setMaxConnections(int count) { m_maxConnections = count; }
    int connectionCount() const { return int(m_connections.size()); }

private:
    void accept(QTcpServer *server);
    void broadcast(const QByteArray &message);

    RpcService *m_service;
    QList<QTcpServer *> m_servers;
    QList<RpcConnection *> m_connections;
    quint16 m_port = 0;
    int m_requestTimeoutMs = 30000;
    int m_maxConnections = 64;

    friend class RpcConnection;
};

#endif // RPCSERVER_H
