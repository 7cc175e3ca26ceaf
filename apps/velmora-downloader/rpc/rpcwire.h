// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RPCWIRE_H
#define RPCWIRE_H

#include <QByteArray>
#include <QMap>
#include <QString>

/*
 * What goes over a connection of the remote control, byte by byte and
 * without a socket: an HTTP/1.1 request (its head bounded, its body too),
 * and the frames of a WebSocket (RFC 6455) once the request asked to
 * upgrade. A peer may send anything in pieces of any size; both readers
 * take what they are given and say when a whole request or frame is in,
 * or why the peer is to be refused.
 */
namespace RpcWire {

// A head longer than this, or with more header lines, is refused (431).
constexpr int MaxHeadBytes = 16 * 1024;
constexpr int MaxHeaderLines = 100;
// A body (or a WebSocket message) larger than this is refused (413, or
// close code 1009): no call of the subset needs more.
constexpr int MaxBodyBytes = 4 * 1024 * 1024;

struct HttpRequest
{
    QByteArray method; // "POST"
    QByteArray path; // the target without its query
    QMap<QByteArray, QByteArray> headers; // lower-case names; a repeated one joined with ","
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name); }
    // Asks to become a WebSocket (Upgrade: websocket, Connection: upgrade).
    bool wantsWebSocket() const;
};

class HttpRequestReader
{
public:
    enum class Result { NeedMore, Ready, Bad };

    void append(const QByteArray &bytes);
    // Ready: *request is whole, and what followed it stays buffered (a
    // WebSocket's first frame). Bad: status() says what to answer.
    Result take(HttpRequest *request);
    int status() const { return m_status; }
    QByteArray buffered() const { return m_buffer; }

private:
    Result refuse(int status);

    QByteArray m_buffer;
    int m_status = 0;
    bool m_headDone = false;
    qint64 m_bodyLength = 0;
    HttpRequest m_request;
};

// A response with this status, these extra header lines ("Name: value"
// each, without line ends) and body; the connection closes after it.
QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body,
                        const QList<QByteArray> &extraHeaders = {});
QByteArray reasonPhrase(int status);

// The Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
QByteArray webSocketAccept(const QByteArray &key);

enum class Opcode : quint8 {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

struct Message
{
    Opcode opcode = Opcode::Text; // Text or Binary for data, else the control frame's
    QByteArray payload;
};

// The frames a client sends, joined into messages: masked, as a client's
// must be; fragments put together; control frames between fragments
// given as they come.
class WebSocketReader
{
public:
    enum class Result { NeedMore, Ready, Bad };

    void append(const QByteArray &bytes);
    Result take(Message *message);
    // Why the peer is refused, and the close code to send it.
    quint16 closeCode() const { return m_closeCode; }
    int buffered() const { return int(m_buffer.size()); }

private:
    Result refuse(quint16 code);

    QByteArray m_buffer;
    QByteArray m_fragments; // of the message being put together
    Opcode m_fragmentOpcode = Opcode::Text;
    bool m_inFragments = false;
    quint16 m_closeCode = 0;
};

// A server's frame: final, unmasked.
QByteArray webSocketFrame(Opcode opcode, const QByteArray &payload);

} // namespace RpcWire

#endif // RPCWIRE_H
