// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rpcserver.h"

#include "rpcservice.h"
#include "rpcwire.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace RpcWire;

namespace {
// A client that reads nothing of what it is sent is dropped before its
// notifications fill the memory.
constexpr qint64 MaxUnsent = 16 * 1024 * 1024;
// A WebSocket is pinged this often, and dropped after three times as long
// without a byte from it.
constexpr int PingIntervalMs = 60000;

// Any page may call: every call carries the secret, which is what keeps
// others out, and a web front end for aria2 is served from elsewhere.
const QList<QByteArray> crossOrigin = {
    "Access-Control-Allow-Origin: *",
};
} // namespace

// One peer, from its first byte to its close.
class RpcConnection : public QObject
{
public:
    // The connection is a child of the server, so it is destroyed with it even when accept() never
    // puts it in m_connections.
    RpcConnection(RpcServer *server, QTcpSocket *socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
    {
        // The socket came as a child of the QTcpServer; from here it lives and dies with this
        // connection.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &RpcConnection::read);
        connect(socket, &QTcpSocket::disconnected, this, &RpcConnection::close);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &RpcConnection::timedOut);
        // The deadline runs from here and read() does not restart it while the request is
        // incomplete, so sending one byte at a time buys no extra time.
        m_timer.start(server->requestTimeoutMs());
    }

    // Nothing is written once m_closing is set, which is why a last answer or Close frame has to
    // go through here before finish().
    void send(const QByteArray &bytes)
    {
        if (m_closing)
            return;
        m_socket->write(bytes);
        // abort() throws the queue away and emits disconnected, so close() may already have run
        // when send() returns. Callers that go on must look at m_closing; the object itself lives
        // on until deleteLater() takes effect.
        if (m_socket->bytesToWrite() > MaxUnsent)
            m_socket->abort();
    }

    void notify(const QByteArray &message)
    {
        // An HTTP connection gets no notifications, and a WebSocket gets them only after one of
        // its calls carried the right secret.
        if (m_webSocket && m_authorized)
            send(webSocketFrame(Opcode::Text, message));
    }

    void answerAndClose(int status, const QByteArray &contentType, const QByteArray &body,
                        QList<QByteArray> extra = {})
    {
        // Added to error answers too, since a browser otherwise hides the status and text from the
        // page that called.
        extra += crossOrigin;
        send(httpResponse(status, contentType, body, extra));
        finish();
    }

private:
    void finish()
    {
        // Set first, because disconnectFromHost() can emit disconnected at once when nothing is
        // left to write, and close() then runs inside this call.
        m_closing = true;
        m_socket->disconnectFromHost(); // after what is still to write
        // A peer that reads nothing of it is not waited for for ever.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_timer.start(m_server->requestTimeoutMs());
    }

    // Runs inside the socket's own signal, often with send() or finish() still on the stack, hence
    // deleteLater() and not delete. For a connection refused by accept() the removeAll() finds
    // nothing.
    void close()
    {
        m_closing = true;
        m_server->m_connections.removeAll(this);
        deleteLater();
    }

    // One timer serves every stage: the request's deadline, the silence before a ping, the wait
    // after it, and the time a closing peer gets to take its last bytes. The flags tell which of
    // them ran out.
    void timedOut()
    {
        if (m_closing) {
            m_socket->abort();
            return;
        }
        if (!m_webSocket) {
            answerAndClose(408, "text/plain", "The request took too long.\n");
            return;
        }
        // Second expiry with no byte in between: 60 s of silence, the ping, then 120 s more, 180 s
        // in all. Any bytes would have cleared m_pinged in readFrames().
        if (m_pinged) {
            send(webSocketFrame(Opcode::Close, closePayload(1001)));
            finish();
            return;
        }
        // Nothing came for a while: a ping, and an answer expected.
        m_pinged = true;
        send(webSocketFrame(Opcode::Ping, QByteArray()));
        m_timer.start(2 * PingIntervalMs);
    }

    // A close code travels as two bytes, high byte first: 1001 is 0x03E9, so 0x03 and then 0xE9.
    static QByteArray closePayload(quint16 code)
    {
        QByteArray payload;
        payload += char(code >> 8);
        payload += char(code & 0xff);
        return payload;
    }

    void read()
    {
        // Read even while closing, so that late bytes are taken off the socket and dropped and do
        // not pile up there.
        const QByteArray bytes = m_socket->readAll();
        if (m_closing)
            return;
        if (m_webSocket) {
            m_ws.append(bytes);
            readFrames();
            return;
        }
        m_http.append(bytes);
        HttpRequest request;
        // The reader keeps what came so far, so a request split over several readyRead signals is
        // put together here; NeedMore simply waits for the next one.
        const HttpRequestReader::Result result = m_http.take(&request);
        if (result == HttpRequestReader::Result::NeedMore)
            return;
        if (result == HttpRequestReader::Result::Bad) {
            answerAndClose(m_http.status(), "text/plain", reasonPhrase(m_http.status()) + '\n');
            return;
        }
        respond(request);
    }

    // Every way out of here except the WebSocket upgrade ends in answerAndClose(), so a connection
    // serves one HTTP request and no second one has to be looked for.
    void respond(const HttpRequest &request)
    {
        if (request.path != "/jsonrpc") {
            answerAndClose(404, "text/plain", "Not Found\n");
            return;
        }
        if (request.method == "OPTIONS") {
            // A browser asks this before a cross-origin POST with a JSON content type, and sends
            // the POST only if the answer allows it. It may remember the answer for 1728000
            // seconds, 20 days.
            answerAndClose(204, QByteArray(), QByteArray(),
                           { "Access-Control-Allow-Methods: POST, GET, OPTIONS",
                             "Access-Control-Allow-Headers: Content-Type",
                             "Access-Control-Max-Age: 1728000" });
            return;
        }
        if (request.method == "GET" && request.wantsWebSocket()) {
            const QByteArray key = request.header("sec-websocket-key");
            // RFC 6455 wants version 13 and a key that is 16 bytes before base64. The version
            // header in the refusal tells the client what to retry with.
            if (request.header("sec-websocket-version") != "13"
                || QByteArray::fromBase64(key).size() != 16) {
                answerAndClose(400, "text/plain", "Bad WebSocket handshake\n",
                               { "Sec-WebSocket-Version: 13" });
                return;
            }
            m_socket->write("HTTP/1.1 101 Switching Protocols\r\n"
                            "Upgrade: websocket\r\n"
                            "Connection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: "
                            + webSocketAccept(key) + "\r\n\r\n");
            // From now on read() hands its bytes to m_ws and not to m_http.
            m_webSocket = true;
            m_timer.start(PingIntervalMs);
            // A client may send its first frames right behind the handshake; they are then already
            // in the HTTP reader and would be lost without this handover.
            m_ws.append(m_http.buffered());
            readFrames();
            return;
        }
        if (request.method != "POST") {
            answerAndClose(405, "text/plain", "POST a JSON-RPC request, or open a WebSocket\n",
                           { "Allow: POST, GET, OPTIONS" });
            return;
        }
        // No flag is passed for the secret, as this connection closes after its answer and can
        // carry no notifications. An empty answer means that the body held only notifications.
        const QByteArray answer = m_server->m_service->handle(request.body);
        if (answer.isEmpty())
            answerAndClose(204, QByteArray(), QByteArray());
        else
            answerAndClose(200, "application/json-rpc", answer);
    }

    void readFrames()
    {
        // Any bytes count as a sign of life, not just a Pong, and even part of a frame restarts
        // the ping interval.
        m_pinged = false;
        m_timer.start(PingIntervalMs);
        // One read may bring several messages, and no further readyRead comes for those already
        // buffered, so the loop runs until the reader wants more.
        for (;;) {
            Message message;
            const WebSocketReader::Result result = m_ws.take(&message);
            if (result == WebSocketReader::Result::NeedMore)
                return;
            if (result == WebSocketReader::Result::Bad) {
                send(webSocketFrame(Opcode::Close, closePayload(m_ws.closeCode())));
                finish();
                return;
            }
            switch (message.opcode) {
            case Opcode::Text: {
                // The service raises m_authorized when a call in this message has the right
                // secret. It is never lowered again, so one such call is enough for the life of
                // the socket.
                const QByteArray answer =
                    m_server->m_service->handle(message.payload, &m_authorized);
                if (!answer.isEmpty())
                    send(webSocketFrame(Opcode::Text, answer));
                break;
            }
            case Opcode::Ping:
                send(webSocketFrame(Opcode::Pong, message.payload));
                break;
            // Nothing to do: its arrival has cleared m_pinged above.
            case Opcode::Pong:
                break;
            case Opcode::Close:
                // The peer's own close code is echoed, without the reason text that may follow it;
                // a Close without a code gets an empty one back.
                send(webSocketFrame(Opcode::Close, message.payload.left(2)));
                finish();
                return;
            default: // binary: JSON-RPC is text
                send(webSocketFrame(Opcode::Close, closePayload(1003)));
                finish();
                return;
            }
            // A send() above may have aborted the socket. The messages still buffered must then
            // not be run for a peer that is gone.
            if (m_closing)
                return;
        }
    }

    RpcServer *m_server;
    QTcpSocket *m_socket;
    QTimer m_timer;
    HttpRequestReader m_http;
    WebSocketReader m_ws;
    bool m_webSocket = false;
    bool m_authorized = false;
    bool m_pinged = false;
    // Goes from false to true once and stays: nothing more is sent, and what arrives is thrown
    // away.
    bool m_closing = false;
};

RpcServer::RpcServer(RpcService *service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    connect(service, &RpcService::notify, this, &RpcServer::broadcast);
}

RpcServer::~RpcServer()
{
    // Before the list they take themselves out of goes.
    const QList<RpcConnection *> connections = m_connections;
    m_connections.clear();
    // Connections turned away by accept() are not in this list; they go later, as children of the
    // server.
    qDeleteAll(connections);
}

bool RpcServer::listen(const QList<QHostAddress> &addresses, quint16 port, QString *error)
{
    for (const QHostAddress &address : addresses) {
        auto *server = new QTcpServer(this);
        // With port 0 the first address gets, say, 49321 from the system, and each later one is
        // then asked for 49321 as well.
        if (!server->listen(address, m_servers.isEmpty() ? port : m_port)) {
            if (m_servers.isEmpty()) {
                *error = QStringLiteral("cannot listen on %1 port %2: %3")
                             .arg(address.toString())
                             .arg(port)
                             .arg(server->errorString());
                delete server;
                return false;
            }
            delete server;
            continue;
        }
        m_port = server->serverPort();
        // The lambda remembers which server signalled, as there is one for each address.
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
        m_servers.append(server);
    }
    return !m_servers.isEmpty();
}

QList<QHostAddress> RpcServer::addresses() const
{
    QList<QHostAddress> out;
    for (const QTcpServer *server : m_servers)
        out.append(server->serverAddress());
    return out;
}

void RpcServer::accept(QTcpServer *server)
{
    // One newConnection signal can stand for several waiting peers, so the queue is emptied.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // Made before the limit is checked, so that a refused peer can be answered in the usual
        // way. It stays out of m_connections and does not count: with a limit of 64, the 65th gets
        // the 503.
        auto *connection = new RpcConnection(this, socket);
        if (m_connections.size() >= m_maxConnections) {
            connection->answerAndClose(503, "text/plain", "Too many connections\n");
            continue;
        }
        m_connections.append(connection);
    }
}

void RpcServer::broadcast(const QByteArray &message)
{
    // A copy, because notify() may abort a slow peer, whose close() takes it out of m_connections
    // in the middle of the loop. The pointer stays valid until control is back in the event loop.
    const QList<RpcConnection *> connections = m_connections;
    for (RpcConnection *connection : connections)
        connection->notify(message);
}
