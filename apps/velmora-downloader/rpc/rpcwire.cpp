// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rpcwire.h"

#include <QCryptographicHash>
#include <QList>

namespace RpcWire {

namespace {
// The token must come in lower case, since only the items of the list are lowered. Whole items are
// compared, so "keep-alive, Upgrade" holds "upgrade" but "upgrade-x" does not.
bool hasToken(const QByteArray &list, const QByteArray &token)
{
    for (const QByteArray &item : list.split(',')) {
        if (item.trimmed().toLower() == token)
            return true;
    }
    return false;
}

// The characters HTTP allows in a method or a header name; space, colon and control characters are
// not among them.
bool isTokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || QByteArray("!#$%&'*+-.^_`|~").contains(c);
}
} // namespace

bool HttpRequest::wantsWebSocket() const
{
    // Both headers are needed, and Connection may list other tokens beside "upgrade".
    return hasToken(header("upgrade"), "websocket") && hasToken(header("connection"), "upgrade");
}

void HttpRequestReader::append(const QByteArray &bytes)
{
    // After a refusal further bytes are dropped, so a peer that goes on sending can't make the
    // buffer grow.
    if (m_status == 0)
        m_buffer += bytes;
}

HttpRequestReader::Result HttpRequestReader::refuse(int status)
{
    // A status other than 0 is final: every later take() answers Bad at once, and append() keeps
    // nothing.
    m_status = status;
    m_buffer.clear();
    m_buffer.squeeze();
    return Result::Bad;
}

// Call again after each append(). The head is parsed once and kept in m_request, with m_headDone
// telling later calls that only the body is awaited. *request is written only on Ready.
HttpRequestReader::Result HttpRequestReader::take(HttpRequest *request)
{
    if (m_status != 0)
        return Result::Bad;
    if (!m_headDone) {
        const int end = int(m_buffer.indexOf("\r\n\r\n"));
        if (end < 0) {
            // Without this limit a head that never ends would be buffered forever.
            if (m_buffer.size() > MaxHeadBytes)
                return refuse(431);
            return Result::NeedMore;
        }
        if (end + 4 > MaxHeadBytes)
            return refuse(431);
        // Every line of the head, the last one too, ends in CRLF.
        QList<QByteArray> lines = m_buffer.left(end + 2).split('\n');
        // From here the buffer starts at the body.
        m_buffer.remove(0, end + 4);
        lines.removeLast(); // what follows the last line's LF
        // The one extra line is the request line.
        if (lines.size() > MaxHeaderLines + 1)
            return refuse(431);
        for (QByteArray &line : lines) {
            // A bare LF inside the head leaves a piece with no CR before it, and is refused rather
            // than taken as a line end.
            if (!line.endsWith('\r'))
                return refuse(400);
            line.chop(1);
        }
        const QByteArray requestLine = lines.first();
        const QList<QByteArray> parts = requestLine.split(' ');
        // Exactly two single spaces are allowed: a doubled one gives an empty fourth part and a
        // 400. The target must be a path, so "*" or a full URL is refused too.
        if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/1.") || parts.at(0).isEmpty()
            || !parts.at(1).startsWith('/'))
            return refuse(400);
        for (const char c : parts.at(0)) {
            if (!isTokenChar(c))
                return refuse(400);
        }
        m_request = HttpRequest();
        m_request.method = parts.at(0);
        const int query = int(parts.at(1).indexOf('?'));
        m_request.path = query < 0 ? parts.at(1) : parts.at(1).left(query);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const int colon = int(line.indexOf(':'));
            // Refuses both a line with no colon (-1) and one with an empty name (0).
            if (colon <= 0)
                return refuse(400);
            const QByteArray name = line.left(colon).toLower();
            // This also refuses "Host : x", as the space before the colon stays in the name.
            for (const char c : name) {
                if (!isTokenChar(c))
                    return refuse(400);
            }
            const QByteArray value = line.mid(colon + 1).trimmed();
            QByteArray &slot = m_request.headers[name];
            // Repeated headers are joined with commas. Two Content-Length headers of 5 become
            // "5,5", which the digit check below refuses.
            slot = slot.isEmpty() ? value : slot + ',' + value;
        }
        // No call needs a chunked body; a length is required for a body.
        if (m_request.headers.contains("transfer-encoding"))
            return refuse(411);
        m_bodyLength = 0;
        if (m_request.headers.contains("content-length")) {
            const QByteArray text = m_request.header("content-length");
            // Twelve digits at most always fit a qint64, and digits alone rule out the sign that
            // toLongLong() would accept.
            bool ok = !text.isEmpty() && text.size() <= 12;
            for (const char c : text)
                ok = ok && c >= '0' && c <= '9';
            if (!ok)
                return refuse(400);
            m_bodyLength = text.toLongLong();
            // Refused on the announced length, before the body is waited for.
            if (m_bodyLength > MaxBodyBytes)
                return refuse(413);
        }
        m_headDone = true;
    }
    if (m_buffer.size() < m_bodyLength)
        return Result::NeedMore;
    m_request.body = m_buffer.left(int(m_bodyLength));
    // Bytes beyond the body stay in the buffer, and the state is reset so that the next take()
    // reads them as a new head.
    m_buffer.remove(0, int(m_bodyLength));
    *request = m_request;
    m_request = HttpRequest();
    m_headDone = false;
    return Result::Ready;
}

// A status not listed here goes out with the phrase "Error", so a new one given to refuse() needs
// its own case.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body,
                        const QList<QByteArray> &extraHeaders)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    // Written for an empty body too, as 0.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    // Extra headers come as whole "Name: value" lines without their CRLF.
    for (const QByteArray &header : extraHeaders)
        out += header + "\r\n";
    return out + "\r\n" + body;
}

QByteArray webSocketAccept(const QByteArray &key)
{
    // The key is joined with the fixed GUID of the WebSocket standard, and the raw 20-byte digest,
    // not its hex form, is encoded, giving 28 characters.
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                    QCryptographicHash::Sha1)
        .toBase64();
}

void WebSocketReader::append(const QByteArray &bytes)
{
    if (m_closeCode == 0)
        m_buffer += bytes;
}

WebSocketReader::Result WebSocketReader::refuse(quint16 code)
{
    m_closeCode = code;
    m_buffer.clear();
    m_buffer.squeeze();
    m_fragments.clear();
    m_fragments.squeeze();
    return Result::Bad;
}

// Nothing leaves the buffer until a whole frame is there, so after NeedMore the next call reads
// the same frame header again from its first byte.
WebSocketReader::Result WebSocketReader::take(Message *message)
{
    // Goes round again only after a data frame that doesn't end its message.
    for (;;) {
        if (m_closeCode != 0)
            return Result::Bad;
        if (m_buffer.size() < 2)
            return Result::NeedMore;
        const auto b0 = uchar(m_buffer.at(0));
        const auto b1 = uchar(m_buffer.at(1));
        const bool fin = b0 & 0x80;
        if (b0 & 0x70)
            return refuse(1002); // no extension was agreed on
        const auto opcode = Opcode(b0 & 0x0f);
        if (!(b1 & 0x80))
            return refuse(1002); // a client's frames are masked
        quint64 length = b1 & 0x7f;
        int at = 2;
        if (length == 126) {
            if (m_buffer.size() < 4)
                return Result::NeedMore;
            // Lengths are big-endian: bytes 0x01 0x00 give 256.
            length = (quint64(uchar(m_buffer.at(2))) << 8) | uchar(m_buffer.at(3));
            at = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return Result::NeedMore;
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | uchar(m_buffer.at(i));
            at = 10;
        }
        const bool control = (b0 & 0x08) != 0;
        // Control frames can't be split and carry 125 bytes at most.
        if (control && (!fin || length > 125))
            return refuse(1002);
        if (opcode != Opcode::Continuation && opcode != Opcode::Text && opcode != Opcode::Binary
            && opcode != Opcode::Close && opcode != Opcode::Ping && opcode != Opcode::Pong)
            return refuse(1002);
        // Counts the fragments already held, so many small frames can't pass the limit together.
        // Testing length alone first keeps the sum from wrapping, and makes the narrowing casts
        // below fit.
        if (length > quint64(MaxBodyBytes)
            || quint64(m_fragments.size()) + length > quint64(MaxBodyBytes))
            return refuse(1009);
        // The 4 is the mask: a masked "Hello" needs 2 + 4 + 5 = 11 bytes.
        if (m_buffer.size() < at + 4 + qint64(length))
            return Result::NeedMore;
        const QByteArray mask = m_buffer.mid(at, 4);
        QByteArray payload = m_buffer.mid(at + 4, int(length));
        m_buffer.remove(0, at + 4 + int(length));
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = char(payload.at(i) ^ mask.at(i % 4));

        // A control frame may come between the fragments of a message; it is handed out at once
        // and leaves the collected fragments as they are.
        if (control) {
            message->opcode = opcode;
            message->payload = payload;
            return Result::Ready;
        }
        if (opcode == Opcode::Continuation) {
            if (!m_inFragments)
                return refuse(1002);
            m_fragments += payload;
        } else {
            // A new data frame can't begin while another message is unfinished.
            if (m_inFragments)
                return refuse(1002);
            m_fragmentOpcode = opcode;
            m_fragments = payload;
            m_inFragments = true;
        }
        if (!fin)
            continue;
        // The type comes from the first frame, since the later ones only say Continuation.
        message->opcode = m_fragmentOpcode;
        message->payload = m_fragments;
        m_fragments.clear();
        m_inFragments = false;
        return Result::Ready;
    }
}

QByteArray webSocketFrame(Opcode opcode, const QByteArray &payload)
{
    QByteArray out;
    // The top bit marks the frame as final, so each message goes out as a single frame. The mask
    // bit of the next byte stays clear, as a server's frames are not masked.
    out += char(0x80 | quint8(opcode));
    const qint64 length = payload.size();
    // 126 and 127 announce a longer length field, so 125 is the largest length written directly. A
    // payload of 300 bytes gives 126, 1, 44.
    if (length < 126) {
        out += char(length);
    } else if (length < 65536) {
        out += char(126);
        out += char((length >> 8) & 0xff);
        out += char(length & 0xff);
    } else {
        out += char(127);
        // Eight bytes, the highest first.
        for (int shift = 56; shift >= 0; shift -= 8)
            out += char((length >> shift) & 0xff);
    }
    return out + payload;
}

} // namespace RpcWire
