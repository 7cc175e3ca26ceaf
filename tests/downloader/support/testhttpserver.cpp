// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "testhttpserver.h"

#include "loopbackpattern.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

// Answers loopback HTTP requests with good or deliberately broken downloads, one request per
// connection. accept() hooks up new sockets, read() gathers the head and logs the request, and
// respond() picks a behaviour from the first path segment. Plain replies end in send(), which
// frames and paces the payload; sendHeld(), sendStalled() and flood() write to the socket
// themselves and leave it open. Each request adds one entry to requests, servedBytes and statuses,
// so an index means the same request in all three. It all runs on the event loop, so a test must
// keep that loop turning while it waits.
TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    // Port 0 lets the system choose a free port, so several servers can run side by side; port()
    // tells which one it was.
    m_server.listen(QHostAddress::LocalHost, 0);
    setBodySize(200 * 1024);
}

void TestHttpServer::setBodySize(int bytes)
{
    body.resize(bytes);
    // The bytes depend on their index alone, so a test can work out what belongs at an offset
    // without keeping a copy. The default size is 204800 bytes.
    for (int i = 0; i < bytes; ++i)
        body[i] = loopbackPatternByte(i);
}

// The scheme follows m_server.tls at the time of the call, so ask for the URL after useTls(). The
// path is filled in last, because a percent sequence in it would otherwise be taken for a
// placeholder by a later arg().
QUrl TestHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_server.tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port())
                    .arg(pathAndQuery));
}

void TestHttpServer::releaseGate()
{
    // Opened first, so that requests read from now on go through sendPart() instead of joining
    // m_held.
    gateClosed = false;
    for (const Held &held : std::as_const(m_held)) {
        // The pointer is null when the client left and its socket was deleted while the response
        // was held.
        if (!held.socket)
            continue;
        held.socket->write(held.rest);
        // Closes only after the bytes just written have gone out, so the client gets the full
        // length it was promised.
        held.socket->disconnectFromHost();
    }
    m_held.clear();
}

QList<QByteArray> TestHttpServer::ranges() const
{
    QList<QByteArray> result;
    for (const Request &request : requests)
        result << request.headers.value("range");
    return result;
}

void TestHttpServer::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        maxOpenConnections = qMax(maxOpenConnections, ++openConnections);
        connect(socket, &QObject::destroyed, this, [this] { --openConnections; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // With the socket as receiver: read() cuts the server's own
        // connections once the request is in.
        connect(socket, &QIODevice::bytesWritten, socket,
                [this](qint64 bytes) { bytesSent += bytes; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// May run several times for one request, since a head can arrive in pieces; until the blank line
// is there, the bytes wait in m_buffers. Nothing after the head is looked at.
void TestHttpServer::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // The lines are copies, which matters because the next statement removes the entry that buffer
    // refers to. Each line still ends in a carriage return, which trimmed() takes off the header
    // values.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    m_buffers.remove(socket);
    // No second request is read from this connection, in keeping with the "Connection: close" the
    // replies carry.
    socket->disconnect(this);

    Request request;
    request.path = lines.value(0).split(' ').value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Lines without a name before the colon are skipped, and a repeated header keeps its last
        // value.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    requests.append(request);
    servedBytes.append(0);
    // send() copies this index, because a paced response may still be running when the next
    // request changes it.
    m_answering = int(requests.size()) - 1;
    // The current request is already counted: with changeAfterRequests at 2, the third request is
    // the first to get the new body. Setting it back to -1 makes the change happen once.
    if (changeAfterRequests >= 0 && requests.size() > changeAfterRequests) {
        changeAfterRequests = -1;
        body = nextBody;
        etag = nextEtag;
    }
    respond(socket, request);
}

// The order of the checks matters: documents and SUMS paths come before the kinds, so even below
// /auth/ they are answered without credentials. Kinds that do not return early, such as file,
// norange, gate and a flaky path that has used up its failures, reach the range handling at the
// end.
void TestHttpServer::respond(QTcpSocket *socket, const Request &request)
{
    const QUrl url(QString::fromLatin1(request.path));
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString kind = parts.value(0);

    const QByteArray path = url.path().toUtf8();
    if (documents.contains(path)) {
        send(socket, 200, "OK", {}, documents.value(path), Framing::Length);
        return;
    }
    if (path.endsWith("SUMS")) {
        send(socket, 404, phrase(404), {}, "no such list", Framing::Length);
        return;
    }
    if (kind == QLatin1String("auth")) {
        const QByteArray expected = "Basic " + (authUser + ':' + authPassword).toBase64();
        if (request.headers.value("authorization") != expected) {
            send(socket, 401, "Unauthorized",
                 { "WWW-Authenticate: Basic realm=\"velmora test\"" }, "who are you?",
                 Framing::Length);
            return;
        }
        Request inner = request;
        // Drops the first segment, so /auth/file/a is answered as /file/a. The query is not
        // carried over, and the log keeps the path as it was requested.
        inner.path = '/' + parts.mid(1).join(QLatin1Char('/')).toUtf8();
        respond(socket, inner);
        return;
    }
    if (kind == QLatin1String("hang")) {
        // 0 stands for no answer and keeps statuses in step with requests.
        statuses.append(0);
        return;
    }
    if (kind == QLatin1String("loop")) {
        redirect(socket, "/loop");
        return;
    }
    if (kind == QLatin1String("nolocation")) {
        send(socket, 302, "Found", {}, QByteArray(), Framing::Length);
        return;
    }
    if (kind == QLatin1String("away")) {
        redirect(socket, awayTo);
        return;
    }
    if (kind == QLatin1String("tofile")) {
        redirect(socket, "file:///etc/passwd");
        return;
    }
    if (kind == QLatin1String("headerflood")) {
        flood(socket);
        return;
    }
    if (kind == QLatin1String("redirect")) {
        // /redirect/3/a leads to /redirect/2/a, /redirect/1/a and then /file/a, three redirects in
        // all. A count of 0 or one that is not a number goes straight to /file/.
        const int hops = parts.value(1).toInt();
        redirect(socket,
                 hops > 1 ? "/redirect/" + QByteArray::number(hops - 1) + '/'
                         + parts.value(2).toUtf8()
                          : "/file/" + parts.value(2).toUtf8());
        return;
    }
    if (kind == QLatin1String("status")) {
        const int code = parts.value(1).toInt();
        send(socket, code, phrase(code), {}, "nothing here", Framing::Length);
        return;
    }
    if (kind == QLatin1String("drop")) {
        // Of the default 204800 bytes, 68266 are sent under a Content-Length of 204800.
        send(socket, 200, "OK", {}, body.left(body.size() / 3), Framing::Length, body.size(),
             Ending::Close);
        return;
    }
    if (kind == QLatin1String("stall")) {
        sendStalled(socket, 0);
        return;
    }
    if (kind == QLatin1String("chunked")) {
        send(socket, 200, "OK", {}, body, Framing::Chunked);
        return;
    }
    if (kind == QLatin1String("badchunk")) {
        send(socket, 200, "OK", {}, body, Framing::BrokenChunks);
        return;
    }
    if (kind == QLatin1String("cutchunk")) {
        send(socket, 200, "OK", {}, body, Framing::CutChunks);
        return;
    }
    if (kind == QLatin1String("flaky") || kind == QLatin1String("retryafter")) {
        // Counted per path, so that each test row has its own.
        const bool retryAfter = kind == QLatin1String("retryafter");
        // The two kinds order their segments differently: /flaky/503/2/a and /retryafter/2/1/a
        // both fail twice.
        const int failures = parts.value(retryAfter ? 1 : 2).toInt();
        // With a count of 2, hits 1 and 2 fail; hit 3 falls through to the range handling below
        // and is served like /file/.
        if (++m_hits[url.path()] <= failures) {
            const QString how = parts.value(retryAfter ? 2 : 1);
            if (kind == QLatin1String("retryafter")) {
                send(socket, 503, phrase(503), { "Retry-After: " + how.toLatin1() }, "busy",
                     Framing::Length);
            } else if (how == QLatin1String("drop") || how == QLatin1String("reset")) {
                send(socket, 200, "OK", { "ETag: " + etag, "Accept-Ranges: bytes" },
                     body.left(body.size() / 3), Framing::Length, body.size(),
                     how == QLatin1String("reset") ? Ending::Reset : Ending::Close);
            } else if (how == QLatin1String("stall")) {
                sendStalled(socket, 1000);
            } else {
                const int code = how.toInt();
                send(socket, code, phrase(code), {}, "try again", Framing::Length);
            }
            return;
        }
    }

    const QByteArray size = QByteArray::number(body.size());
    if (kind == QLatin1String("part206") || kind == QLatin1String("whole206")) {
        const bool whole = kind == QLatin1String("whole206");
        // With a Range header, whole206 goes on to the normal range handling, while part206 is not
        // in the ranged list and gets the whole body with 200.
        if (!request.headers.contains("range")) {
            // For the default body, whole206 says "bytes 0-204799/204800" and part206 "bytes
            // 0-102399/204800".
            const QByteArray sent = whole ? body : body.left(body.size() / 2);
            send(socket, 206, "Partial Content",
                 { "Content-Range: bytes 0-" + QByteArray::number(sent.size() - 1) + '/' + size,
                   "ETag: " + etag },
                 sent, Framing::Length);
            return;
        }
    }

    QList<QByteArray> extra;
    if (kind == QLatin1String("cd")) {
        extra << "Content-Disposition: "
                + QUrlQuery(url)
                      .queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded)
                      .toLatin1();
    }
    const bool gated = kind == QLatin1String("gate") && gateClosed;
    const bool ranged = kind == QLatin1String("file") || kind == QLatin1String("gate")
        || kind == QLatin1String("flaky")
        || kind == QLatin1String("retryafter") || kind == QLatin1String("range416")
        || kind == QLatin1String("wrongrange") || kind == QLatin1String("whole206");
    const QByteArray range = request.headers.value("range");
    const QByteArray ifRange = request.headers.value("if-range");
    // If-Range: a range only of the version the client names.
    const int dash = range.indexOf('-');
    // An open range ends at the last byte, and a LAST beyond the body is brought back to it. The
    // value counts only once the checks below have accepted the range.
    const qint64 last = range.endsWith('-') ? body.size() - 1
                                            : qMin(qint64(body.size() - 1),
                                                   range.mid(dash + 1).toLongLong());
    // "bytes=" is six characters long, so dash > 6 asks for at least one character of FROM. A
    // suffix range such as "bytes=-500" has its dash at 6 and gets the whole body with 200, as
    // does an If-Range naming another etag.
    if (ranged && !refuseRanges && range.startsWith("bytes=") && dash > 6
        && (ifRange.isEmpty() || ifRange == etag)) {
        qint64 from = range.mid(6, dash - 6).toLongLong();
        if (kind == QLatin1String("range416") || from >= body.size()) {
            send(socket, 416, phrase(416),
                 { "Content-Range: bytes */" + QByteArray::number(body.size()),
                   "ETag: " + etag },
                 QByteArray(), Framing::Length);
            return;
        }
        // Content-Range states the shifted start, so the reply agrees with itself but not with the
        // request: "bytes=5000-5999" is answered with 4000-5999. Starts below 1000 become 0.
        if (kind == QLatin1String("wrongrange"))
            from = qMax(qint64(0), from - 1000);
        // A held response runs to the end of the body whatever LAST was asked for, because
        // sendHeld() promises everything from its start. Otherwise a LAST before FROM yields the
        // single byte at FROM.
        const qint64 to = gated ? body.size() - 1 : qMax(from, last);
        extra << "Content-Range: bytes " + QByteArray::number(from) + '-'
                + QByteArray::number(to) + '/' + QByteArray::number(body.size());
        extra << "ETag: " + etag;
        if (gated)
            sendHeld(socket, 206, "Partial Content", extra, from);
        else
            sendPart(socket, 206, "Partial Content", extra, from, to + 1 - from);
        return;
    }
    // Also sent when refuseRanges made the server ignore the range, so the client sees support
    // announced but gets a 200.
    if (ranged)
        extra << "Accept-Ranges: bytes"
              << "ETag: " + etag;
    if (gated)
        sendHeld(socket, 200, "OK", extra, 0);
    else
        sendPart(socket, 200, "OK", extra, 0, body.size());
}

void TestHttpServer::sendPart(QTcpSocket *socket, int status, const QByteArray &reason,
                              const QList<QByteArray> &extra, qint64 from, qint64 length)
{
    // The byte must lie strictly inside the response: one that starts exactly at dropAt is not
    // cut. The idle value -1 never matches, as from is not negative.
    if (dropAt > from && dropAt < from + length && (status == 206 || !dropRangesOnly)) {
        // With from 100000, length 50000 and dropAt 120000, 20000 bytes go out under a
        // Content-Length of 50000. dropAt is cleared first, so a retry gets through.
        const qint64 cut = dropAt - from;
        dropAt = -1;
        send(socket, status, reason, extra, body.mid(int(from), int(cut)), Framing::Length,
             length, Ending::Close);
        return;
    }
    send(socket, status, reason, extra, body.mid(int(from), int(length)), Framing::Length);
}

QByteArray TestHttpServer::phrase(int code)
{
    switch (code) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Whatever";
    }
}

void TestHttpServer::redirect(QTcpSocket *socket, const QByteArray &location)
{
    send(socket, 302, "Found", { "Location: " + location }, QByteArray(), Framing::Length);
}

// The head is written at once and only the payload is paced, by a timer that belongs to the
// socket. servedBytes counts what is sent after the head, which for chunked framing includes the
// size lines.
void TestHttpServer::send(QTcpSocket *socket, int status, const QByteArray &reason,
                          const QList<QByteArray> &extra, const QByteArray &payload,
                          Framing framing, qint64 announced, Ending ending)
{
    statuses.append(status);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (framing == Framing::Length)
        head += "Content-Length: "
            + QByteArray::number(announced > 0 ? announced : payload.size()) + "\r\n";
    else
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n";
    for (const QByteArray &line : extra)
        head += line + "\r\n";
    head += "\r\n";
    socket->write(head);

    // The wire form of the payload.
    QByteArray wire;
    if (framing == Framing::Length) {
        wire = payload;
    } else {
        const int piece = 8 * 1024;
        for (int at = 0; at < payload.size(); at += piece) {
            const QByteArray data = payload.mid(at, piece);
            // Pieces start at multiples of 8192, so for the default body the first one past the
            // half starts at 106496. The chunks from there on have the garbage size line.
            if (framing == Framing::BrokenChunks && at >= payload.size() / 2) {
                wire += "zz-not-a-size\r\n" + data + "\r\n";
                continue;
            }
            wire += QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
            if (framing == Framing::CutChunks && at >= payload.size() / 2) {
                // Takes off the closing line break and half of the data: a full chunk announces
                // 8192 bytes but carries 4096.
                wire.chop(data.size() / 2 + 2);
                ending = Ending::Close;
                break;
            }
        }
        if (framing == Framing::Chunked || framing == Framing::BrokenChunks)
            wire += "0\r\n\r\n";
    }

    QPointer<QTcpSocket> guard(socket);
    auto *timer = new QTimer(socket);
    // Shared, because the direct call below and the timer use separate copies of the lambda that
    // must advance the same position.
    auto offset = std::make_shared<int>(0);
    const int answering = m_answering;
    // A cap of so many bytes a second goes out in fiftieths of it.
    const int capStep = rateCapPerConnection > 0 ? int(qMax(qint64(1), rateCapPerConnection / 50))
                                                 : 0;
    const int interval = capStep > 0 ? 20 : chunkIntervalMs;
    const auto next = [this, guard, timer, wire, offset, ending, answering, capStep] {
        if (!guard)
            return;
        // Without a cap or an interval the step is the whole payload, so the first call finishes
        // the response and the timer never starts.
        const int step = capStep > 0 ? capStep : chunkIntervalMs > 0 ? chunkSize : wire.size();
        const QByteArray piece = wire.mid(*offset, step);
        guard->write(piece);
        if (answering >= 0 && answering < servedBytes.size())
            servedBytes[answering] += piece.size();
        *offset += step;
        if (*offset < wire.size())
            return;
        timer->stop();
        if (ending == Ending::Normal) {
            // Lets the socket write out what it has buffered before it closes.
            guard->disconnectFromHost();
            return;
        }
        // Out to the client first, then cut: the body ends early.
        while (guard->bytesToWrite() > 0 && guard->waitForBytesWritten(1000)) { }
#ifdef Q_OS_UNIX
        if (ending == Ending::Reset) {
            // A zero linger time makes close() send RST instead of FIN.
            const linger hard { 1, 0 };
            ::setsockopt(int(guard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
        }
#endif
        // Closes at once, without the orderly shutdown of the normal ending; the loop above is
        // what gets the payload out first.
        guard->abort();
    };
    connect(timer, &QTimer::timeout, this, next);
    next();
    if (guard && *offset < wire.size())
        timer->start(interval);
}

void TestHttpServer::sendHeld(QTcpSocket *socket, int status, const QByteArray &reason,
                              const QList<QByteArray> &extra, qint64 from)
{
    statuses.append(status);
    ++heldResponses;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size() - from) + "\r\n";
    head += "Connection: close\r\n";
    for (const QByteArray &line : extra)
        head += line + "\r\n";
    // From 0, the default body stops at 102400. A range starting past the middle gets its head
    // alone, and its whole body waits in m_held.
    const int middle = int(qMax(from, qint64(body.size() / 2)));
    socket->write(head + "\r\n" + body.mid(int(from), middle - int(from)));
    m_held.append({ QPointer<QTcpSocket>(socket), body.mid(middle) });
}

void TestHttpServer::sendStalled(QTcpSocket *socket, int sent)
{
    statuses.append(200);
    // Nothing closes the socket here, so the client has to give up by itself. The body must be
    // longer than the bytes sent, or the response would be complete.
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nETag: " + etag
                  + "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n\r\n"
                  + body.left(sent > 0 ? sent : 1000));
}

// The blank line that would end the head is never written. The timer is a child of the socket and
// stops when the socket is deleted.
void TestHttpServer::flood(QTcpSocket *socket)
{
    statuses.append(200);
    socket->write("HTTP/1.1 200 OK\r\n");
    QPointer<QTcpSocket> guard(socket);
    auto *timer = new QTimer(socket);
    auto line = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [guard, line] {
        if (guard)
            guard->write("X-Flood-" + QByteArray::number(++*line) + ": " + QByteArray(64, 'x')
                         + "\r\n");
    });
    timer->start(5);
}

// Needs useTls() first, since the probe makes a real handshake with this server. It sends no
// request, so nothing is added to the log.
QString TestHttpServer::oldProtocolUnavailable(const QByteArray &protocol)
{
    QSslSocket client;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::AnyProtocol);
    // The question is only whether the protocol works, so the certificate must not decide the
    // outcome.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Equal minimum and maximum leave the client just this one protocol version.
    configuration.setBackendConfigurationOption("MinProtocol", protocol);
    configuration.setBackendConfigurationOption("MaxProtocol", protocol);
    configuration.setBackendConfigurationOption("CipherString", QByteArray("DEFAULT:@SECLEVEL=0"));
    client.setSslConfiguration(configuration);
    QSignalSpy encrypted(&client, &QSslSocket::encrypted);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port());
    // The wait runs the event loop, which lets the server in the same thread do its half of the
    // handshake. An error does not end it early, so a failure takes the full five seconds.
    if (encrypted.wait(5000)) {
        client.abort();
        return QString();
    }
    return QStringLiteral("%1 cannot make a %2 connection here even at security level 0, so "
                          "no server that offers only %2 can be made (%3)")
        .arg(QSslSocket::sslLibraryVersionString(), QString::fromLatin1(protocol),
             client.errorString());
}

int TestHttpServer::requestsFor(const QByteArray &path) const
{
    int count = 0;
    for (const Request &request : requests) {
        // The path is compared decoded and without its query: "/file/a%20b?x=1" counts for
        // "/file/a b". A request for /auth/file/a counts under that path, not under /file/a.
        if (QUrl(QString::fromLatin1(request.path)).path().toUtf8() == path)
            ++count;
    }
    return count;
}
