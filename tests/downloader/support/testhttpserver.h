// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TESTHTTPSERVER_H
#define TESTHTTPSERVER_H

#include <QFile>
#include <QHostAddress>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QVector>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

// A test certificate or key of support/tls/ (see make-certificates.sh there).
inline QString testTlsFile(const QString &name)
{
    return QStringLiteral(VELMORA_TEST_TLS_DIR "/") + name;
}

// A QTcpServer that, once given a certificate, speaks TLS on every
// connection: QTcpServer and QSslSocket::startServerEncryption(), which
// Qt 5.15 has too (QSslServer is Qt 6.4's).
class TestTcpServer : public QTcpServer
{
public:
    bool tls = false;
    QSslConfiguration configuration;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(configuration);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

// A small HTTP/1.1 server on 127.0.0.1 for the download tests. The path
// picks the behaviour; the well-behaved ones:
//   /file/NAME        the body, with Range and If-Range support (206), an ETag
//   /norange/NAME     the body, always whole (200), Range ignored
//   /chunked/NAME     the body in chunked framing, no Content-Length
//   /status/CODE      that status with a short body
//   /cd?v=VALUE       the body with "Content-Disposition: VALUE" (raw bytes)
//   /redirect/N/NAME  302 down to /file/NAME after N hops
//   /whole206/NAME    like /file, but a request without Range gets 206 with
//                     "Content-Range: bytes 0-LAST/SIZE": all of the file
// and the hostile ones:
//   /drop/NAME        announces the body, sends a third, closes
//   /stall/NAME       announces the body, sends 1000 bytes, then nothing
//   /hang             reads the request and never answers
//   /loop             302 to itself, for ever
//   /nolocation       302 without a Location header
//   /tofile           302 to file:///etc/passwd
//   /headerflood      a status line, then header lines without end
//   /badchunk/NAME    chunked framing whose chunk-size line turns to garbage
//                     halfway through the body
//   /cutchunk/NAME    chunked framing, closed in the middle of a chunk
//   /range416/NAME    like /file, but a Range request gets 416 with
//                     "Content-Range: bytes */SIZE"
//   /wrongrange/NAME  like /file, but a 206 starts 1000 bytes before the
//                     requested offset
//   /flaky/HOW/N/NAME the first N requests of this path fail (HOW: a status
//                     such as 503, "drop" after a third of the body, "reset"
//                     with a TCP reset after a third, "stall" after 1000
//                     bytes); later ones are answered as /file/NAME
//   /retryafter/N/S/NAME  the first N requests get 503 with "Retry-After: S"
//   /part206/NAME     a request without Range gets 206 with the first half
//   /away             302 to awayTo (another server, say)
//   /auth/REST        401 (Basic, realm "velmora test") unless the request
//                     carries authUser and authPassword; with them, as /REST
//   /gate/NAME        like /file/NAME, but while the gate is closed a response
//                     stops at the middle of the body (byte body.size()/2) and
//                     goes on only when releaseGate() is called; heldResponses
//                     counts the responses held
// and, before all of these, the published checksum lists of a folder:
//   a path in `documents` is answered with its bytes (200), whatever its
//                     kind; a path ending in SUMS that is not there gets 404
//                     (a folder that publishes none)
// Bodies go out in chunks of chunkSize every chunkIntervalMs (0: at once),
// or, with rateCapPerConnection, at that many bytes a second on each
// connection, as a server or a link that limits each connection does.
// Ranges are "bytes=FROM-" or "bytes=FROM-LAST". Knobs for several
// connections per file:
//   refuseRanges      every path answers a Range with 200 and all of the body,
//                     while still saying "Accept-Ranges: bytes"
//   dropAt            the first response whose body would carry that byte of
//                     the file stops just before it and closes (once); with
//                     dropRangesOnly, the first 206 response (a 200 of the
//                     whole file carries every byte)
//   changeAfterRequests, nextBody, nextEtag
//                     once that many requests were answered, the file is
//                     another one: nextBody under nextEtag
// and what the server saw: openConnections and maxOpenConnections, and
// servedBytes, the body bytes written for each request (by its index).
// Compiled once, into velmora-test-http (support/CMakeLists.txt), which the
// benchmarks share for LoopbackHttpServer, their threaded server; both send
// the pattern of loopbackpattern.h.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // lower-case names
    };

    QByteArray body;
    QByteArray etag = "\"v1\"";
    QByteArray authUser = "alice"; // what /auth/ asks for
    QByteArray authPassword = "s3cret";
    QByteArray awayTo; // where /away redirects
    int chunkSize = 16 * 1024;
    int chunkIntervalMs = 0;
    QMap<QByteArray, QByteArray> documents; // by path, e.g. "/file/SHA256SUMS"
    QVector<Request> requests;
    QVector<int> statuses; // what each request was answered with
    bool gateClosed = true;
    int heldResponses = 0;
    // Bytes the sockets have handed to the system, heads and bodies of all
    // connections: what the server has really sent, unlike what waits in
    // its sockets' buffers.
    qint64 bytesSent = 0;

    qint64 rateCapPerConnection = 0; // bytes per second, 0: none
    bool refuseRanges = false;
    qint64 dropAt = -1;
    bool dropRangesOnly = false;
    int changeAfterRequests = -1;
    QByteArray nextBody;
    QByteArray nextEtag;
    int openConnections = 0;
    int maxOpenConnections = 0;
    QVector<qint64> servedBytes;

    // The body the server starts with (the same pattern), of another size.
    void setBodySize(int bytes);

    explicit TestHttpServer(QObject *parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    QUrl url(const QString &pathAndQuery) const;

    // Serves https with the certificate of support/tls/ by that name (and
    // the one key all of them share), from the next connection on. False,
    // with the reason, when Qt has no TLS backend here. A protocol other
    // than the default ("TLSv1", "TLSv1.1" in OpenSSL's words) makes a
    // server that offers nothing else, for clients that must refuse it.
    // Whether a client allowing nothing but protocol (e.g. "TLSv1") gets
    // through this server's handshake: the system's OpenSSL may lack old
    // protocols altogether. Empty when it does, else why not.
    QString oldProtocolUnavailable(const QByteArray &protocol);

    bool useTls(const QString &certificate, QString *why,
                const QByteArray &onlyProtocol = QByteArray())
    {
        if (!QSslSocket::supportsSsl()) {
            *why = QStringLiteral("Qt's TLS backend is not available (QSslSocket::supportsSsl() "
                                  "is false; build version: %1)")
                       .arg(QSslSocket::sslLibraryBuildVersionString());
            return false;
        }
        QFile keyFile(testTlsFile(QStringLiteral("server-key.pem")));
        const QList<QSslCertificate> chain =
            QSslCertificate::fromPath(testTlsFile(certificate), QSsl::Pem);
        if (!keyFile.open(QIODevice::ReadOnly) || chain.isEmpty()) {
            *why = QStringLiteral("cannot read the test certificate %1").arg(certificate);
            return false;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        configuration.setLocalCertificateChain(chain);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (!onlyProtocol.isEmpty()) {
            // Qt's own names for old protocols are deprecated, and the
            // system's OpenSSL settings forbid them even to a server that
            // asks for them: OpenSSL is told directly.
            configuration.setProtocol(QSsl::AnyProtocol);
            configuration.setBackendConfigurationOption("MinProtocol", onlyProtocol);
            configuration.setBackendConfigurationOption("MaxProtocol", onlyProtocol);
            configuration.setBackendConfigurationOption("CipherString",
                                                        QByteArray("DEFAULT:@SECLEVEL=0"));
        }
        m_server.configuration = configuration;
        m_server.tls = true;
        return true;
    }

    // Sends the rest of every held response; later ones are not held.
    void releaseGate();

    // The Range headers of the requests made so far, in order ("" for none).
    QList<QByteArray> ranges() const;
    // How many requests asked for path (without its query).
    int requestsFor(const QByteArray &path) const;

private:
    enum class Framing {
        Length, // Content-Length
        Chunked, // well-formed chunks
        BrokenChunks, // a chunk-size line of garbage halfway
        CutChunks, // the connection closes in the middle of a chunk
    };
    enum class Ending { Normal, Close, Reset };

    void accept();
    void read(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    static QByteArray phrase(int code);
    void redirect(QTcpSocket *socket, const QByteArray &location);

    // Sends the head and then the payload in paced chunks. announced > 0
    // promises more than the payload; Close and Reset end the connection
    // once the payload is out, the second with a TCP reset.
    void send(QTcpSocket *socket, int status, const QByteArray &reason,
              const QList<QByteArray> &extra, const QByteArray &payload, Framing framing,
              qint64 announced = 0, Ending ending = Ending::Normal);

    // length bytes of the body from `from` on, cut short where dropAt says.
    void sendPart(QTcpSocket *socket, int status, const QByteArray &reason,
                  const QList<QByteArray> &extra, qint64 from, qint64 length);

    // The body from `from` on, up to the middle; the rest waits for the gate.
    void sendHeld(QTcpSocket *socket, int status, const QByteArray &reason,
                  const QList<QByteArray> &extra, qint64 from);

    // Announces the body and sends `sent` bytes of it (1000 when 0), then
    // nothing more.
    void sendStalled(QTcpSocket *socket, int sent);

    // A header that never ends: a line every few milliseconds, for as long
    // as the client listens.
    void flood(QTcpSocket *socket);

    TestTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QMap<QString, int> m_hits;
    int m_answering = -1; // the index of the request being answered
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };
    QVector<Held> m_held;
};

#endif // TESTHTTPSERVER_H
