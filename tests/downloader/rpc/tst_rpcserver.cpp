// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "rpcserver.h"
#include "rpcservice.h"
#include "testhttpserver.h"
#include "transfer.h"
#include "transferlist.h"

#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace {
// Shared by the service under test, token(), and the two programs started at the end. Two rows of
// refusedCalls_data are near misses of it, one wrong in the last letter and one cut at the dash,
// so a new value here needs new rows there.
const QByteArray secret = "s3cret-t0ken";

// addUri's first parameter: one URI (a list of one, which a braced list
// would take for a copy of the list).
QJsonValue uris(const QUrl &url)
{
    // Callers put this inside their own braces, so the parameters become a list whose first entry
    // is itself a list, [["url"]], before call() puts the token in front.
    return QJsonValue(QJsonArray { url.toString() });
}

// Reads what comes on socket into buffer, the event loop running for the
// server meanwhile; false when nothing more came.
bool readMore(QTcpSocket *socket, QByteArray *buffer)
{
    // Bytes that have already arrived are taken at once: readyRead is not emitted again for them,
    // and waiting would cost the full ten seconds.
    if (socket->bytesAvailable() == 0) {
        QSignalSpy ready(socket, &QTcpSocket::readyRead);
        // The server lives in this same thread, so the wait has to spin the event loop. The
        // socket's own waitForReadyRead() would not run the server's slots, and no answer could
        // come.
        if (!ready.wait(10000) && socket->bytesAvailable() == 0)
            return false;
    }
    *buffer += socket->readAll();
    // Appends rather than replaces, since a head or a frame may arrive in pieces. Callers loop
    // until their buffer holds enough.
    return true;
}

// Shared by the WebSocket client and by the tests that write raw HTTP, which need a plain socket.
bool connectTo(QTcpSocket *socket, quint16 port)
{
    QSignalSpy connected(socket, &QTcpSocket::connected);
    socket->connectToHost(QHostAddress::LocalHost, port);
    // wait() counts just the signals emitted while it runs, so the state is checked too, for a
    // connection made before the wait began.
    return connected.wait(10000) || socket->state() == QAbstractSocket::ConnectedState;
}

// The form in which aria2 takes its secret: the first positional parameter, a string with the
// prefix "token:".
QJsonValue token()
{
    return QStringLiteral("token:") + QString::fromLatin1(secret);
}

// A WebSocket client of its own, as RFC 6455 describes one: the handshake
// and masked frames out, the server's unmasked frames in.
class WebSocketClient
{
public:
    // True only when the server switched protocols and gave the accept value that belongs to the
    // fixed key sent here. Must succeed before send() or next() is used.
    bool open(quint16 port)
    {
        if (!connectTo(&m_socket, port))
            return false;
        // The example key of RFC 6455, section 1.3, and its answer there.
        m_socket.write("GET /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                       "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                       "Sec-WebSocket-Version: 13\r\n\r\n");
        // The head may come in several reads, so reading goes on until the blank line that ends
        // it.
        while (!m_buffer.contains("\r\n\r\n")) {
            if (!readMore(&m_socket, &m_buffer))
                return false;
        }
        const int end = int(m_buffer.indexOf("\r\n\r\n"));
        const QByteArray head = m_buffer.left(end);
        // Drops the head and its four closing bytes but keeps what follows: the server may send
        // its first frame along with the head, and takeFrame() expects the buffer to begin at a
        // frame.
        m_buffer.remove(0, end + 4);
        return head.startsWith("HTTP/1.1 101 ")
            && head.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    }

    // Sends one JSON message as a single masked text frame. The frame is built in wire order:
    // opcode, length, mask, payload.
    void send(const QJsonObject &message)
    {
        const QByteArray payload = QJsonDocument(message).toJson(QJsonDocument::Compact);
        QByteArray frame;
        // 0x81 is the final-fragment bit 0x80 with opcode 1, text: the message is whole in this
        // one frame.
        frame += char(0x81);
        // Any four bytes serve, as the mask travels in the frame. None of them may be zero here,
        // because the QByteArray is made from a C string and would end there.
        const QByteArray mask = "\x12\x34\x56\x78";
        // Lengths up to 125 fit in the second byte beside the mask bit 0x80: a payload of 100
        // bytes gives 0x80 | 0x64 = 0xe4.
        if (payload.size() < 126) {
            frame += char(0x80 | payload.size());
        } else {
            // From 126 on, the marker 126 announces two length bytes, high byte first: 300 bytes
            // give 0xfe 0x01 0x2c. The 64-bit form is not written, so a message has to stay below
            // 65536 bytes.
            frame += char(0x80 | 126);
            frame += char(payload.size() >> 8);
            frame += char(payload.size() & 0xff);
        }
        frame += mask;
        // The four mask bytes repeat over the payload. An opening brace, 0x7b, goes out as 0x7b ^
        // 0x12 = 0x69, and the fifth byte meets 0x12 again.
        for (int i = 0; i < payload.size(); ++i)
            frame += char(payload.at(i) ^ mask.at(i % 4));
        m_socket.write(frame);
    }

    // The next text message, or an empty object when none came in time.
    QJsonObject next()
    {
        // Buffered frames are used up before the socket is read again, since one read can bring
        // several. With two notifications in the buffer, the second call returns without waiting.
        for (;;) {
            QByteArray payload;
            if (takeFrame(&payload))
                return QJsonDocument::fromJson(payload).object();
            if (!readMore(&m_socket, &m_buffer))
                return QJsonObject();
        }
    }

private:
    // Moves the next text frame's payload out of m_buffer. When a frame is incomplete it returns
    // false and leaves that frame in the buffer, so the next try parses it again from its first
    // byte.
    bool takeFrame(QByteArray *payload)
    {
        for (;;) {
            if (m_buffer.size() < 2)
                return false;
            // The low four bits are the opcode. The final-fragment bit is not looked at, so a text
            // frame is taken for a whole message.
            const int opcode = uchar(m_buffer.at(0)) & 0x0f;
            // The low seven bits hold the length itself up to 125, or one of the markers 126 and
            // 127 for a longer length field. at is where the payload begins: 2, 4 or 10.
            qint64 length = uchar(m_buffer.at(1)) & 0x7f;
            int at = 2;
            if (length == 126) {
                if (m_buffer.size() < 4)
                    return false;
                // The bytes 0x01 0x2c give 256 + 44 = 300. Without uchar, a byte of 0x80 or more
                // could be negative where char is signed, and would spoil the upper bits.
                length = (uchar(m_buffer.at(2)) << 8) | uchar(m_buffer.at(3));
                at = 4;
            } else if (length == 127) {
                if (m_buffer.size() < 10)
                    return false;
                // The 127 held the marker and not a length, so it is cleared before the eight
                // bytes are shifted in, high byte first.
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = (length << 8) | uchar(m_buffer.at(i));
                at = 10;
            }
            // The header is complete but the payload is not: nothing has been removed yet, so the
            // caller can read more and come back.
            if (m_buffer.size() < at + length)
                return false;
            *payload = m_buffer.mid(at, int(length));
            m_buffer.remove(0, at + int(length));
            // Other frames, such as a ping or a close, are dropped without an answer, and the loop
            // goes on to whatever follows them in the buffer.
            if (opcode == 1)
                return true;
        }
    }

    QTcpSocket m_socket;
    // Bytes received and not yet used. After open() it begins at a frame boundary, which
    // takeFrame() keeps by removing whole frames.
    QByteArray m_buffer;
};
} // namespace

// The remote control as aria2's clients meet it: a real HTTP client and a
// WebSocket on loopback, against the service over a real download list,
// fetching from the loopback test server.
class tst_RpcServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a row of
    // refusedCalls() starts with an empty list and a new server.
    void init();
    void cleanup();

    void addUriDownloadsTheFileAndTellsOverWebSocket();
    void pauseUnpauseAndRemove();
    void outNamesTheFileInsideTheFolder();
    void refusedCalls_data();
    void refusedCalls();
    void refusedRequests_data();
    void refusedRequests();
    void aSlowClientIsAnsweredAndClosed();
    void batchesAndMulticall();
    void globalOptions();
    void aria2ClientLibraryDrivesIt();
    void theProgramRunsAsADaemon();

private:
    // One call over HTTP POST; the whole answer.
    // To the test's server, or to the program's on port.
    QJsonObject post(const QByteArray &body, quint16 port = 0);
    // params is taken by value because the token is put in front of it. withToken is false for
    // calls that must go without one or carry it further in.
    QJsonObject call(const QString &method, QJsonArray params = {}, bool withToken = true,
                     quint16 port = 0);
    // For calls that should succeed. Where an error is the expected answer, the tests use call()
    // and read the code.
    QJsonValue result(const QString &method, const QJsonArray &params = {});
    // Empty when the call fails, so it can be polled with QTRY_COMPARE until the wanted status
    // appears.
    QString statusOf(const QString &gid);

    // Declared in the order in which they are built, so that even without cleanup() the
    // destructors would run in reverse, from the server down to the folder.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // A folder inside the temporary one and not the temporary one itself, so that refusedCalls()
    // can look beside it for what should not have been created.
    QString m_out;
    std::unique_ptr<TestHttpServer> m_http;
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<TransferList> m_list;
    std::unique_ptr<RpcService> m_service;
    std::unique_ptr<RpcServer> m_server;
    // Kept from test to test, while the objects above are made anew.
    QNetworkAccessManager m_network;
};

// Builds the chain from the bottom up: the manager goes to the list, the list to the service, the
// service to the server, as plain pointers. The unique_ptrs here stay the owners.
void tst_RpcServer::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_out = m_tmp->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_out));
    m_http.reset(new TestHttpServer);
    QVERIFY(m_http->isListening());
    // 300 KiB, or 307200 bytes. The tests compare with m_http->body and its size rather than with
    // this number.
    m_http->setBodySize(300 * 1024);
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    m_manager->setMaxRetries(0);
    m_list.reset(new TransferList(m_manager.get()));
    m_service.reset(new RpcService(m_list.get(), secret));
    m_server.reset(new RpcServer(m_service.get()));
    QString error;
    // Port 0 lets the system choose a free one, so test programs can run side by side. The tests
    // read the chosen port back from m_server->port().
    QVERIFY2(m_server->listen({ QHostAddress::LocalHost }, 0, &error), qPrintable(error));
}

// The reverse of init(): what was given a pointer goes before the object it points to. The
// temporary folder goes last, as its destructor deletes the files in it.
void tst_RpcServer::cleanup()
{
    m_server.reset();
    m_service.reset();
    m_list.reset();
    m_manager.reset();
    m_http.reset();
    m_tmp.reset();
}

// Gives an empty object when the answer is no JSON object. The answer to a batch is an array,
// which is why batchesAndMulticall() posts its request itself.
QJsonObject tst_RpcServer::post(const QByteArray &body, quint16 port)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/jsonrpc").arg(port ? port : m_server->port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The caller of post() owns a QNetworkReply, so it is held here and deleted on both ways out,
    // including the timeout.
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The object returned after ten seconds has neither "result" nor "error", so a caller's check
    // on either of them fails, and a printed answer names the timeout.
    if (!finished.wait(10000))
        return QJsonObject { { QStringLiteral("timeout"), true } };
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// Wraps the method in a JSON-RPC 2.0 request with the fixed id "t". With the token, params of
// [gid] go out as ["token:...", gid].
QJsonObject tst_RpcServer::call(const QString &method, QJsonArray params, bool withToken,
                                quint16 port)
{
    if (withToken)
        params.prepend(token());
    const QJsonObject request { { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                                { QStringLiteral("id"), QStringLiteral("t") },
                                { QStringLiteral("method"), method },
                                { QStringLiteral("params"), params } };
    return post(QJsonDocument(request).toJson(QJsonDocument::Compact), port);
}

// An error is logged and an undefined value returned. Converted by the caller it becomes an empty
// string or array, so the comparison fails with the server's message just above it in the log.
QJsonValue tst_RpcServer::result(const QString &method, const QJsonArray &params)
{
    const QJsonObject answer = call(method, params);
    if (answer.contains(QLatin1String("error")))
        qWarning("%s: %s", qPrintable(method),
                 QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
    return answer.value(QLatin1String("result"));
}

// Asks for the one key "status", the second parameter of tellStatus being the list of keys wanted.
QString tst_RpcServer::statusOf(const QString &gid)
{
    return result(QStringLiteral("aria2.tellStatus"),
                  { gid, QJsonArray { QStringLiteral("status") } })
        .toObject()
        .value(QLatin1String("status"))
        .toString();
}

void tst_RpcServer::addUriDownloadsTheFileAndTellsOverWebSocket()
{
    WebSocketClient socket;
    QVERIFY(socket.open(m_server->port()));
    // Notifications go to a client once it has given the secret.
    socket.send({ { QStringLiteral("jsonrpc"), QStringLiteral("2.0") },
                  { QStringLiteral("id"), 1 },
                  { QStringLiteral("method"), QStringLiteral("aria2.getVersion") },
                  { QStringLiteral("params"), QJsonArray { token() } } });
    // The answer is awaited before anything is added. addUri goes over another connection, so
    // without this the start could be announced before the server has read the secret here, and
    // the event would be lost.
    const QJsonObject version = socket.next();
    QCOMPARE(version.value(QLatin1String("id")).toInt(), 1);
    QVERIFY(version.value(QLatin1String("result")).toObject().contains(QLatin1String("version")));

    const QString gid = result(QStringLiteral("aria2.addUri"),
                               { uris(m_http->url(QStringLiteral("/file/data.bin"))) })
                            .toString();
    // A GID is 16 lowercase hexadecimal digits, sent as a string.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(gid).hasMatch(),
             qPrintable(gid));

    QStringList events;
    // Collects notifications until the one for completion, whatever comes between. An empty
    // message means that nothing came in time and ends the test with the events seen so far.
    while (!events.contains(QLatin1String("aria2.onDownloadComplete"))) {
        const QJsonObject message = socket.next();
        QVERIFY2(!message.isEmpty(), qPrintable(events.join(QLatin1Char(' '))));
        QCOMPARE(message.value(QLatin1String("params"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QLatin1String("gid")),
                 QJsonValue(gid));
        events << message.value(QLatin1String("method")).toString();
    }
    QCOMPARE(events.first(), QStringLiteral("aria2.onDownloadStart"));

    const QJsonObject status = result(QStringLiteral("aria2.tellStatus"), { gid }).toObject();
    QCOMPARE(status.value(QLatin1String("status")).toString(), QStringLiteral("complete"));
    // aria2 sends its numbers as strings, so the size is compared as text, "307200" for the body
    // set in init().
    const QString size = QString::number(m_http->body.size());
    QCOMPARE(status.value(QLatin1String("totalLength")).toString(), size);
    QCOMPARE(status.value(QLatin1String("completedLength")).toString(), size);
    const QString path = status.value(QLatin1String("files"))
                             .toArray()
                             .first()
                             .toObject()
                             .value(QLatin1String("path"))
                             .toString();
    QCOMPARE(path, QDir(m_out).filePath(QStringLiteral("data.bin")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == m_http->body);

    // A finished download is a stopped one, until its result is removed.
    const QJsonArray stopped =
        result(QStringLiteral("aria2.tellStopped"), { 0, 10, QJsonArray { QStringLiteral("gid") } })
            .toArray();
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.first().toObject().value(QLatin1String("gid")).toString(), gid);
    // Forgets the entry and not the file: the list must be empty, the GID unknown to tellStatus,
    // and the download still on disk.
    QCOMPARE(result(QStringLiteral("aria2.removeDownloadResult"), { gid }).toString(),
             QStringLiteral("OK"));
    QCOMPARE(m_list->count(), 0);
    // Goes through call() because the error is wanted here. Code 1 is aria2's general error,
    // unlike the negative codes of JSON-RPC itself.
    QCOMPARE(call(QStringLiteral("aria2.tellStatus"), { gid })
                 .value(QLatin1String("error"))
                 .toObject()
                 .value(QLatin1String("code"))
                 .toInt(),
             1);
    QVERIFY(QFile::exists(path)); // the file stays
}

void tst_RpcServer::pauseUnpauseAndRemove()
{
    // The response stops at the middle of the file until the gate opens.
    const QString gid = result(QStringLiteral("aria2.addUri"),
                               { uris(m_http->url(QStringLiteral("/gate/held.bin"))) })
                            .toString();
    QVERIFY(!gid.isEmpty());
    // The held response shows that the transfer is halfway and will not finish by itself, so the
    // pause below cannot come too late.
    QTRY_COMPARE_WITH_TIMEOUT(m_http->heldResponses, 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(gid), QStringLiteral("active"), 10000);
    const QJsonArray active = result(QStringLiteral("aria2.tellActive")).toArray();
    QCOMPARE(active.size(), 1);

    QCOMPARE(result(QStringLiteral("aria2.pause"), { gid }).toString(), gid);
    QCOMPARE(statusOf(gid), QStringLiteral("paused"));
    // aria2 counts paused downloads among the waiting ones. The parameters are an offset and a
    // number of entries.
    const QJsonArray waiting = result(QStringLiteral("aria2.tellWaiting"), { 0, 5 }).toArray();
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting.first().toObject().value(QLatin1String("status")).toString(),
             QStringLiteral("paused"));
    // Paused twice is refused, as aria2 refuses it.
    QCOMPARE(call(QStringLiteral("aria2.pause"), { gid })
                 .value(QLatin1String("error"))
                 .toObject()
                 .value(QLatin1String("code"))
                 .toInt(),
             1);

    QCOMPARE(result(QStringLiteral("aria2.unpause"), { gid }).toString(), gid);
    // Going on takes a second request, which the gate holds again. The count is of both, so it
    // rises from 1 to 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_http->heldResponses, 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(gid), QStringLiteral("active"), 10000);
    // The path has to be fetched before the removal, since the list has no entry 0 afterwards.
    const QString part = m_list->at(0)->partFilePath();
    QVERIFY(QFile::exists(part));

    QCOMPARE(result(QStringLiteral("aria2.remove"), { gid }).toString(), gid);
    // The transfer leaves the list and its partial file goes, but the service still knows the GID,
    // reports it as "removed" and counts it as stopped until its result is removed.
    QCOMPARE(m_list->count(), 0);
    QCOMPARE(statusOf(gid), QStringLiteral("removed"));
    QVERIFY(!QFile::exists(part));
    QCOMPARE(result(QStringLiteral("aria2.tellStopped"), { 0, 10 }).toArray().size(), 1);
    const QJsonObject stat = result(QStringLiteral("aria2.getGlobalStat")).toObject();
    QCOMPARE(stat.value(QLatin1String("numActive")).toString(), QStringLiteral("0"));
    QCOMPARE(stat.value(QLatin1String("numStopped")).toString(), QStringLiteral("1"));
    QCOMPARE(result(QStringLiteral("aria2.removeDownloadResult"), { gid }).toString(),
             QStringLiteral("OK"));
    QCOMPARE(result(QStringLiteral("aria2.tellStopped"), { 0, 10 }).toArray().size(), 0);
    // Opened only now, so that the file could not complete during the checks above.
    m_http->releaseGate();
}

void tst_RpcServer::outNamesTheFileInsideTheFolder()
{
    // "sub/inner" is relative to the output folder and does not exist yet, as init() makes just
    // the folder above it. The name in "out" takes the place of the one in the URL.
    const QString gid =
        result(QStringLiteral("aria2.addUri"),
               { uris(m_http->url(QStringLiteral("/file/server-name.bin"))),
                 QJsonObject { { QStringLiteral("dir"), QStringLiteral("sub/inner") },
                               { QStringLiteral("out"), QStringLiteral("chosen.bin") } } })
            .toString();
    QVERIFY(!gid.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(gid), QStringLiteral("complete"), 10000);
    const QString path = QDir(m_out).filePath(QStringLiteral("sub/inner/chosen.bin"));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QVERIFY(file.readAll() == m_http->body);
    // The output folder itself, named absolutely, as aria2's web front ends
    // send it back from getGlobalOption.
    const QString again = result(QStringLiteral("aria2.addUri"),
                                 { uris(m_http->url(QStringLiteral("/file/second.bin"))),
                                   QJsonObject { { QStringLiteral("dir"), m_out } } })
                              .toString();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(again), QStringLiteral("complete"), 10000);
    QVERIFY(QFile::exists(QDir(m_out).filePath(QStringLiteral("second.bin"))));
}

// Runs before init(), when there is no HTTP server or temporary folder yet. The rows therefore
// hold placeholders, which refusedCalls() fills in.
void tst_RpcServer::refusedCalls_data()
{
    QTest::addColumn<QByteArray>("body"); // %TOKEN% is the right token, %URL% a file's URL
    QTest::addColumn<int>("code");

    // The codes are those of JSON-RPC 2.0: -32700 for bad JSON, -32600 for an invalid request,
    // -32601 for an unknown method, -32602 for wrong parameters. A 1 is aria2's own error, for a
    // call that is well formed but refused.
    QTest::newRow("not JSON") << QByteArray("{\"jsonrpc\":\"2.0\",") << -32700;
    QTest::newRow("empty body") << QByteArray() << -32700;
    QTest::newRow("empty batch") << QByteArray("[]") << -32600;
    QTest::newRow("method not a string")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":5}") << -32600;
    QTest::newRow("wrong version")
        << QByteArray("{\"jsonrpc\":\"1.0\",\"id\":1,\"method\":\"aria2.getVersion\"}") << -32600;
    QTest::newRow("unknown method")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addTorrent\","
                      "\"params\":[\"%TOKEN%\"]}")
        << -32601;
    // No token is given here either, yet the code is not 1: the shape of the parameters is judged
    // before the secret.
    QTest::newRow("named params") << QByteArray(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.getVersion\","
        "\"params\":{\"a\":1}}") << -32602;
    QTest::newRow("no token") << QByteArray(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.getVersion\"}")
                              << 1;
    // This row and the next expect the whole secret to be compared: neither a wrong last letter
    // nor a correct beginning will do.
    QTest::newRow("wrong token") << QByteArray(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.getVersion\","
        "\"params\":[\"token:s3cret-t0kem\"]}")
                                 << 1;
    QTest::newRow("token's prefix")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.getVersion\","
                      "\"params\":[\"token:s3cret\"]}")
        << 1;
    // The URL stands alone where a list is due, so this is a wrong parameter, whereas the local
    // files further down have the right shape and are refused for their value.
    QTest::newRow("addUri of a string")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addUri\","
                      "\"params\":[\"%TOKEN%\",\"%URL%\"]}")
        << -32602;
    QTest::newRow("addUri of nothing")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addUri\","
                      "\"params\":[\"%TOKEN%\",[]]}")
        << -32602;
    QTest::newRow("options not an object")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addUri\","
                      "\"params\":[\"%TOKEN%\",[\"%URL%\"],[1]]}")
        << -32602;
    QTest::newRow("tellStatus of no GID")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.tellStatus\","
                      "\"params\":[\"%TOKEN%\",\"xyz\"]}")
        << -32602;
    QTest::newRow("tellStatus of an unknown GID")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.tellStatus\","
                      "\"params\":[\"%TOKEN%\",\"00000000000000ff\"]}")
        << 1;
    QTest::newRow("tellWaiting, offset a string")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.tellWaiting\","
                      "\"params\":[\"%TOKEN%\",\"0\",10]}")
        << -32602;
    QTest::newRow("tellWaiting, count a fraction")
        << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.tellWaiting\","
                      "\"params\":[\"%TOKEN%\",0,1.5]}")
        << -32602;
    QTest::newRow("a local file") << QByteArray(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addUri\","
        "\"params\":[\"%TOKEN%\",[\"file:///etc/passwd\"]]}")
                                  << 1;
    QTest::newRow("a local path") << QByteArray(
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addUri\","
        "\"params\":[\"%TOKEN%\",[\"/etc/passwd\"]]}")
                                  << 1;
    // Nothing lands outside the output folder.
    const QByteArray withOptions = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.addUri\","
                                   "\"params\":[\"%TOKEN%\",[\"%URL%\"],%OPTIONS%]}";
    // Works on a copy, as the template serves all the rows below. replace() returns a reference to
    // that local copy, and the lambda's deduced return type turns it into a value.
    const auto options = [&](const QByteArray &json) {
        QByteArray body = withOptions;
        return body.replace("%OPTIONS%", json);
    };
    QTest::newRow("dir elsewhere") << options("{\"dir\":\"/tmp\"}") << 1;
    QTest::newRow("dir up") << options("{\"dir\":\"..\"}") << 1;
    // Cleaned, this is "../b", a folder beside the output folder, which is why refusedCalls()
    // looks for "b" in the temporary folder.
    QTest::newRow("dir down and up") << options("{\"dir\":\"a/../../b\"}") << 1;
    // With an output folder ".../out" this asks for ".../out-other". A bare comparison of the
    // leading characters would take it for a path inside.
    QTest::newRow("dir beside, by its name") << options("{\"dir\":\"%OUT%-other\"}") << 1;
    // The link is made in refusedCalls() and points to the temporary folder. By its text the path
    // lies inside the output folder, but on disk it is "x" beside it.
    QTest::newRow("dir through a link") << options("{\"dir\":\"link/x\"}") << 1;
    // "afile" is a plain file made in refusedCalls(), so no folder can be created below it.
    QTest::newRow("dir of a file") << options("{\"dir\":\"afile/x\"}") << 1;
    QTest::newRow("out up") << options("{\"out\":\"../x.bin\"}") << 1;
    QTest::newRow("out a path") << options("{\"out\":\"a/b.bin\"}") << 1;
    QTest::newRow("out absolute") << options("{\"out\":\"/tmp/x.bin\"}") << 1;
    // A value of the wrong type counts as a wrong parameter, while the next row's string has the
    // right type but "zz" is not hexadecimal.
    QTest::newRow("option a number") << options("{\"out\":5}") << -32602;
    QTest::newRow("bad checksum") << options("{\"checksum\":\"sha-256=zz\"}") << 1;
}

void tst_RpcServer::refusedCalls()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    // The first argument is the target, the second the link's own name. Link and file are made for
    // every row, though just the two rows naming them use them.
    QVERIFY(QFile::link(m_tmp->path(), QDir(m_out).filePath(QStringLiteral("link"))));
    QFile afile(QDir(m_out).filePath(QStringLiteral("afile")));
    QVERIFY(afile.open(QIODevice::WriteOnly));
    afile.close();
    // Each placeholder that a row lacks is simply not found, so the same three replacements suit
    // all rows.
    body.replace("%TOKEN%", "token:" + secret);
    body.replace("%URL%", m_http->url(QStringLiteral("/file/x.bin")).toEncoded());
    body.replace("%OUT%", m_out.toUtf8());

    const QJsonObject answer = post(body);
    QCOMPARE(answer.value(QLatin1String("jsonrpc")).toString(), QStringLiteral("2.0"));
    QCOMPARE(answer.value(QLatin1String("error")).toObject().value(QLatin1String("code")).toInt(),
             code);
    QVERIFY(!answer.value(QLatin1String("error"))
                 .toObject()
                 .value(QLatin1String("message"))
                 .toString()
                 .isEmpty());
    // Nothing was added, and no folder made elsewhere.
    QCOMPARE(m_list->count(), 0);
    // Where "a/../../b" and "link/x" would have ended up, had they been followed.
    QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("b"))));
    QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("x"))));
    // The server still answers.
    QVERIFY(result(QStringLiteral("aria2.getVersion")).isObject());
}

// Raw bytes, because QNetworkAccessManager would not send most of these requests as they stand.
void tst_RpcServer::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");

    QTest::newRow("another path") << QByteArray("POST /rpc HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}")
                                  << QByteArray("HTTP/1.1 404 Not Found");
    QTest::newRow("GET without upgrade") << QByteArray("GET /jsonrpc HTTP/1.1\r\n\r\n")
                                         << QByteArray("HTTP/1.1 405 Method Not Allowed");
    // Five million bytes are announced and one is sent, so the refusal must come from the
    // announced length alone, without waiting for the body.
    QTest::newRow("a body too large")
        << QByteArray("POST /jsonrpc HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n{")
        << QByteArray("HTTP/1.1 413 Payload Too Large");
    QTest::newRow("chunked") << QByteArray("POST /jsonrpc HTTP/1.1\r\nTransfer-Encoding: "
                                           "chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n")
                             << QByteArray("HTTP/1.1 411 Length Required");
    QTest::newRow("a length that is no number")
        << QByteArray("POST /jsonrpc HTTP/1.1\r\nContent-Length: -1\r\n\r\n")
        << QByteArray("HTTP/1.1 400 Bad Request");
    // About 53 kB of header lines without the blank line that would end the head, so the server
    // has to give up while the head is still incomplete.
    QByteArray flood = "POST /jsonrpc HTTP/1.1\r\n";
    for (int i = 0; i < 2000; ++i)
        flood += "X-Filler-" + QByteArray::number(i) + ": 0123456789\r\n";
    QTest::newRow("a head too large")
        << flood << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
    // There is no request line to be found in these bytes, but the blank line at the end makes the
    // head complete, so the server has something to judge at once.
    QTest::newRow("not HTTP") << QByteArray("\x16\x03\x01\x02\x01\x01\x01\x01\xfc\r\n\r\n")
                              << QByteArray("HTTP/1.1 400 Bad Request");
    // Everything but the version fits a WebSocket handshake; RFC 6455 has version 13.
    QTest::newRow("bad WebSocket version")
        << QByteArray("GET /jsonrpc HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                      "Sec-WebSocket-Version: 8\r\n\r\n")
        << QByteArray("HTTP/1.1 400 Bad Request");
}

void tst_RpcServer::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QTcpSocket socket;
    QVERIFY(connectTo(&socket, m_server->port()));
    socket.write(request);
    QByteArray answer;
    // Reads just to the end of the status line, or until readMore() gets nothing more.
    while (!answer.contains("\r\n") && readMore(&socket, &answer)) { }
    QCOMPARE(answer.left(answer.indexOf("\r\n")), statusLine);
    // And the connection is closed after it.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    // The server's own view of the same close. It may be updated a little later than the client's,
    // hence the retries.
    QTRY_COMPARE(m_server->connectionCount(), 0);
}

void tst_RpcServer::aSlowClientIsAnsweredAndClosed()
{
    // Half a request, and then nothing: the server does not wait for ever.
    m_server->setRequestTimeoutMs(100);
    QTcpSocket socket;
    QVERIFY(connectTo(&socket, m_server->port()));
    // 100 bytes of body are announced and 10 are sent.
    socket.write("POST /jsonrpc HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"jsonrpc\"");
    QByteArray answer;
    while (!answer.contains("\r\n") && readMore(&socket, &answer)) { }
    QCOMPARE(answer.left(answer.indexOf("\r\n")), QByteArray("HTTP/1.1 408 Request Timeout"));
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    QTRY_COMPARE(m_server->connectionCount(), 0);
}

void tst_RpcServer::batchesAndMulticall()
{
    // A batch: each call answered, by its id; the notification not at all.
    const QByteArray tokenJson = "\"token:" + secret + "\"";
    // Four entries: a proper call, a notification without an id, an unknown method, and a number
    // where a request should be.
    const QByteArray batch = "[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"aria2.getGlobalStat\","
                             "\"params\":["
        + tokenJson
        + "]},"
          "{\"jsonrpc\":\"2.0\",\"method\":\"aria2.getVersion\",\"params\":["
        + tokenJson
        + "]},"
          "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"aria2.nothing\",\"params\":[]},"
          "7]";
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/jsonrpc").arg(m_server->port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, batch));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    const QJsonArray answers = QJsonDocument::fromJson(reply->readAll()).array();
    // Three answers to four entries, since the notification gets none. The others keep the order
    // of the batch.
    QCOMPARE(answers.size(), 3);
    QCOMPARE(answers.at(0).toObject().value(QLatin1String("id")).toInt(), 1);
    QVERIFY(answers.at(0).toObject().value(QLatin1String("result")).isObject());
    // This entry had no token, and yet the code is the one for an unknown method: the name is
    // looked up before the secret is checked.
    QCOMPARE(answers.at(1)
                 .toObject()
                 .value(QLatin1String("error"))
                 .toObject()
                 .value(QLatin1String("code"))
                 .toInt(),
             -32601);
    // The bare 7 is no request object. It spoils its own entry and not the batch.
    QCOMPARE(answers.at(2)
                 .toObject()
                 .value(QLatin1String("error"))
                 .toObject()
                 .value(QLatin1String("code"))
                 .toInt(),
             -32600);

    // system.multicall: a result in an array each, an error as an object;
    // the inner calls carry their own token.
    const QJsonArray results =
        call(QStringLiteral("system.multicall"),
             { QJsonValue(QJsonArray {
                 QJsonObject { { QStringLiteral("methodName"), QStringLiteral("aria2.getVersion") },
                               { QStringLiteral("params"), QJsonArray { token() } } },
                 QJsonObject {
                     { QStringLiteral("methodName"), QStringLiteral("aria2.getVersion") } },
                 QJsonObject {
                     { QStringLiteral("methodName"), QStringLiteral("system.multicall") },
                     { QStringLiteral("params"), QJsonArray { QJsonValue(QJsonArray {}) } } },
             }) },
             false)
            .value(QLatin1String("result"))
            .toArray();
    // The outer call goes without a token. The first inner call brings its own and succeeds, the
    // second has none and is refused, the third is a multicall inside a multicall and is refused
    // too.
    QCOMPARE(results.size(), 3);
    // A success is wrapped in an array of one, which tells it from an error object at the same
    // place.
    QVERIFY(results.at(0).toArray().first().toObject().contains(QLatin1String("version")));
    QCOMPARE(results.at(1).toObject().value(QLatin1String("code")).toInt(), 1);
    QCOMPARE(results.at(2).toObject().value(QLatin1String("code")).toInt(), 1);

    // The list of methods needs no token, as in aria2.
    const QJsonArray methods = call(QStringLiteral("system.listMethods"), {}, false)
                                   .value(QLatin1String("result"))
                                   .toArray();
    // Checks that these are among the names returned, not that there are no others. A missing one
    // is printed as the failure message.
    for (const char *method :
         { "aria2.addUri", "aria2.tellStatus", "aria2.tellActive", "aria2.tellWaiting",
           "aria2.tellStopped", "aria2.pause", "aria2.unpause", "aria2.remove",
           "aria2.removeDownloadResult", "aria2.getGlobalStat", "aria2.changeGlobalOption",
           "aria2.getVersion", "system.multicall", "system.listMethods" })
        QVERIFY2(methods.contains(QJsonValue(QLatin1String(method))), method);
}

void tst_RpcServer::globalOptions()
{
    QCOMPARE(result(QStringLiteral("aria2.changeGlobalOption"),
                    { QJsonObject {
                        { QStringLiteral("max-overall-download-limit"), QStringLiteral("1M") } } })
                 .toString(),
             QStringLiteral("OK"));
    // The suffix counts in 1024s: "1M" is 1024 * 1024 = 1048576 bytes per second, and
    // getGlobalOption gives it back as plain digits.
    QCOMPARE(m_manager->rateLimit(), qint64(1024 * 1024));
    const QJsonObject options = result(QStringLiteral("aria2.getGlobalOption")).toObject();
    QCOMPARE(options.value(QLatin1String("max-overall-download-limit")).toString(),
             QStringLiteral("1048576"));
    QCOMPARE(options.value(QLatin1String("dir")).toString(), m_out);
    // An option that is not supported changes nothing, not even the others.
    const QJsonObject refused =
        call(QStringLiteral("aria2.changeGlobalOption"),
             { QJsonObject { { QStringLiteral("max-overall-download-limit"), QStringLiteral("0") },
                             { QStringLiteral("bt-max-peers"), QStringLiteral("5") } } });
    QCOMPARE(refused.value(QLatin1String("error")).toObject().value(QLatin1String("code")).toInt(),
             1);
    // The refused call also asked for a limit of "0". Finding the old limit shows that no option
    // was applied before the unsupported one was refused.
    QCOMPARE(m_manager->rateLimit(), qint64(1024 * 1024));
    QCOMPARE(result(QStringLiteral("aria2.changeGlobalOption"),
                    { QJsonObject {
                        { QStringLiteral("max-overall-download-limit"), QStringLiteral("0") } } })
                 .toString(),
             QStringLiteral("OK"));
    // Zero lifts the limit, in the manager as in aria2.
    QCOMPARE(m_manager->rateLimit(), qint64(0));
}

void tst_RpcServer::aria2ClientLibraryDrivesIt()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        QSKIP("node is not installed: the npm client's test needs it");
    const QDir here(QStringLiteral(VELMORA_RPC_TEST_DIR));
    if (!QFileInfo::exists(here.filePath(QStringLiteral("npm/node_modules/aria2/package.json"))))
        QSKIP("the npm package aria2 is not installed: run scripts/install-npm-deps.sh");

    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    QSignalSpy finished(&client, &QProcess::finished);
    // The script takes its arguments by position: port, secret, a URL that completes, and a URL
    // held at the gate.
    client.start(node,
                 { here.filePath(QStringLiteral("aria2client.js")),
                   QString::number(m_server->port()), QString::fromLatin1(secret),
                   m_http->url(QStringLiteral("/file/npm.bin")).toString(),
                   m_http->url(QStringLiteral("/gate/npm-held.bin")).toString() });
    // The client talks to servers living in this process, so the wait has to run the event loop;
    // waitForFinished() would leave them unable to answer.
    QVERIFY(finished.wait(60000));
    const QByteArray errors = client.readAllStandardError();
    // The script's error output becomes the failure message, so it has been read before this
    // check.
    QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
             errors.constData());
    // The file the client library saw complete, byte-exact where it was told.
    const QString path = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    // The name is not among the arguments, where the URL ends in "npm.bin", so it is the script
    // that asks for it.
    QCOMPARE(path, QDir(m_out).filePath(QStringLiteral("from-npm.bin")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == m_http->body);
    m_http->releaseGate();
}

void tst_RpcServer::theProgramRunsAsADaemon()
{
    // The program itself, with a home of its own: the URL of its command
    // line downloaded, driven over the port it names, stopped by a call.
    const QString home = m_tmp->filePath(QStringLiteral("home"));
    const QString out = m_tmp->filePath(QStringLiteral("daemon-out"));
    QProcess daemon;
    daemon.setProcessEnvironment(clientEnvironment(home));
    daemon.setProcessChannelMode(QProcess::SeparateChannels);
    QSignalSpy finished(&daemon, &QProcess::finished);
    // Port 0 again leaves the choice to the system, so the port has to be learned from what the
    // program prints.
    daemon.start(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                 { QStringLiteral("--daemon"), QStringLiteral("--rpc-listen-port=0"),
                   QStringLiteral("--rpc-secret"), QString::fromLatin1(secret),
                   QStringLiteral("--output-dir"), out,
                   m_http->url(QStringLiteral("/file/given.bin")).toString() });
    QVERIFY(daemon.waitForStarted(30000));
    QByteArray said;
    // The IPv6 loopback is optional, as not every machine has it. It forms the first group, so the
    // port is the second whether or not it is there.
    const QRegularExpression where(QStringLiteral("on 127\\.0\\.0\\.1(, \\[::1\\])?, port (\\d+)"));
    QRegularExpressionMatch match;
    // The line may come in pieces, so output is gathered in said and the whole of it matched again
    // after each read.
    while (!(match = where.match(QString::fromUtf8(said))).hasMatch()) {
        QSignalSpy ready(&daemon, &QProcess::readyReadStandardOutput);
        // Also stops when the program has ended, with its error output as the message. The spy
        // above exists before bytesAvailable() is asked, so output arriving in between is not
        // missed.
        QVERIFY2(daemon.state() == QProcess::Running
                     && (daemon.bytesAvailable() || ready.wait(30000)),
                 daemon.readAllStandardError().constData());
        said += daemon.readAllStandardOutput();
    }
    const auto port = quint16(match.captured(2).toUInt());

    // Asked anew at each poll. While the download is running, or if the call fails, the array is
    // empty and the polling goes on.
    const auto stopped = [&] {
        return call(QStringLiteral("aria2.tellStopped"), { 0, 10 }, true, port)
            .value(QLatin1String("result"))
            .toArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(stopped().size(), 1, 30000);
    const QJsonObject status = stopped().first().toObject();
    QCOMPARE(status.value(QLatin1String("status")).toString(), QStringLiteral("complete"));
    QFile file(QDir(out).filePath(QStringLiteral("given.bin")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == m_http->body);
    // Without a token the answer is error 1, so the secret from the command line is in force.
    QCOMPARE(call(QStringLiteral("aria2.getVersion"), {}, false, port)
                 .value(QLatin1String("error"))
                 .toObject()
                 .value(QLatin1String("code"))
                 .toInt(),
             1);

    QCOMPARE(call(QStringLiteral("aria2.shutdown"), {}, true, port)
                 .value(QLatin1String("result"))
                 .toString(),
             QStringLiteral("OK"));
    // The program may have ended while call() was still running the event loop. wait() would not
    // count that signal, so the ones already recorded are looked at first.
    QVERIFY(finished.count() > 0 || finished.wait(30000));
    // A crash would show here, and a shutdown that reports failure in the exit code below.
    QCOMPARE(daemon.exitStatus(), QProcess::NormalExit);
    QCOMPARE(daemon.exitCode(), 0);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_RpcServer)
#include "tst_rpcserver.moc"
