// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include <QtTest>

#ifdef VELMORA_HAVE_CURL
#include "curltransport.h"
#include "testhttpserver.h"
#include "tls.h"

// What libcurl would do on its own and the transport sets otherwise: how
// much of a body it holds, which redirects it follows, where credentials
// go. tst_download and tst_client meet it through the engine.
class tst_CurlTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void bodyIsHeldWithinTheBound();
    void redirectsAreRefused_data();
    void redirectsAreRefused();
    void credentialsStayWithTheirHost();

private:
    // Runs request until it finishes, reading everything on the way.
    QByteArray fetch(TransferRequest *request);

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestHttpServer> m_other;
    std::unique_ptr<CurlTransport> m_transport;
};

void tst_CurlTransport::init()
{
    m_server = std::make_unique<TestHttpServer>();
    m_other = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->isListening() && m_other->isListening());
    m_transport = std::make_unique<CurlTransport>();
}

void tst_CurlTransport::cleanup()
{
    m_transport.reset();
    m_other.reset();
    m_server.reset();
}

QByteArray tst_CurlTransport::fetch(TransferRequest *request)
{
    QByteArray body;
    const auto drain = [&] {
        char block[8192];
        qint64 got;
        while ((got = request->read(block, sizeof block)) > 0)
            body.append(block, int(got));
    };
    connect(request, &TransferRequest::readyRead, this, drain);
    QSignalSpy finished(request, &TransferRequest::finished);
    // What came before: a full buffer brings no further signal.
    drain();
    if (!finished.wait(20000))
        return QByteArray("(not finished)");
    drain();
    return body;
}

void tst_CurlTransport::bodyIsHeldWithinTheBound()
{
    // Nothing is read for a while: the transport must stop taking bytes
    // at the bound, not hold the whole body; then it all arrives, in order.
    m_server->setBodySize(8 * 1024 * 1024);
    const qint64 bound = 64 * 1024;
    RequestOptions options;
    options.url = m_server->url(QStringLiteral("/file/big.bin"));
    options.readBufferSize = bound;
    TransferRequest *request = m_transport->get(options);
    QTRY_VERIFY_WITH_TIMEOUT(request->bytesAvailable() > 0, 10000);
    QTest::qWait(300);
    QVERIFY2(request->bytesAvailable() <= bound,
             qPrintable(QString::number(request->bytesAvailable())));
    QVERIFY(!request->isFinished());

    const QByteArray got = fetch(request);
    QCOMPARE(got.size(), m_server->body.size());
    QVERIFY(got == m_server->body);
    QCOMPARE(request->error().kind, TransferError::Kind::None);
    QCOMPARE(request->status(), 200);
    QVERIFY2(m_transport->largestBuffer() <= bound,
             qPrintable(QString::number(m_transport->largestBuffer())));
    request->release();
}

void tst_CurlTransport::redirectsAreRefused_data()
{
    QTest::addColumn<QByteArray>("target"); // %O: the other server
    QTest::addColumn<bool>("tls"); // the first server speaks https
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // the error's; "" where the engine words it

    const int unfollowable = int(TransferError::Kind::UnfollowableRedirect);
    QTest::newRow("file:") << QByteArray("file:///etc/passwd") << false << unfollowable
                           << QString();
    QTest::newRow("ftp:") << QByteArray("ftp://%O/file/x.bin") << false << unfollowable
                          << QString();
    QTest::newRow("https down to http")
        << QByteArray("http://%O/file/x.bin") << true << int(TransferError::Kind::Other)
        << QStringLiteral("redirect from https to http refused");
}

void tst_CurlTransport::redirectsAreRefused()
{
    QFETCH(QByteArray, target);
    QFETCH(bool, tls);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QString why;
    if (tls) {
        if (!m_server->useTls(QStringLiteral("server.pem"), &why))
            QSKIP(qPrintable(why));
        QList<QSslCertificate> authorities;
        QVERIFY(Tls::readCertificates(testTlsFile(QStringLiteral("ca.pem")), &authorities, &why));
        m_transport->setTrustedAuthorities(authorities);
    }
    m_server->redirectTarget =
        target.replace("%O", "127.0.0.1:" + QByteArray::number(m_other->port()));
    RequestOptions options;
    options.url = m_server->url(QStringLiteral("/elsewhere"));
    TransferRequest *request = m_transport->get(options);
    fetch(request);
    QCOMPARE(int(request->error().kind), kind);
    if (!text.isEmpty())
        QCOMPARE(request->error().text, text);
    QCOMPARE(request->error().outcome, HttpResponse::Outcome::Permanent);
    // The redirect itself, for the engine's text.
    QCOMPARE(request->status(), 302);
    QCOMPARE(request->header("Location"), m_server->redirectTarget);
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(m_other->requests.isEmpty());
    request->release();
}

void tst_CurlTransport::credentialsStayWithTheirHost()
{
    // The first server wants them and has them (from the URL); the one it
    // redirects to, on another port, is asked without, and the engine is
    // asked for its own.
    m_server->redirectTarget =
        "http://127.0.0.1:" + QByteArray::number(m_other->port()) + "/auth/file/c.bin";
    QList<CredentialsRequest> asked;
    m_transport->setCredentials(
        [&](const CredentialsRequest &request, const QString &, int, QString *, QString *) {
            asked << request;
            return false;
        });
    QUrl url = m_server->url(QStringLiteral("/auth/elsewhere"));
    url.setUserInfo(QStringLiteral("alice:s3cret"));
    RequestOptions options;
    options.url = url;
    TransferRequest *request = m_transport->get(options);
    fetch(request);

    QVERIFY(!m_server->requests.isEmpty());
    QCOMPARE(m_server->requests.last().headers.value("authorization"),
             "Basic " + QByteArray("alice:s3cret").toBase64());
    QCOMPARE(m_server->statuses.last(), 302);
    QCOMPARE(m_other->requests.size(), 1);
    QVERIFY(!m_other->requests.first().headers.contains("authorization"));
    QCOMPARE(request->status(), 401);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().url.port(), int(m_other->port()));
    QCOMPARE(asked.first().realm, QStringLiteral("velmora test"));
    QVERIFY(!asked.first().proxy);
    request->release();
}

#else
// A build without libcurl fetches over Qt's network access only.
class tst_CurlTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noLibcurl() { QSKIP("this build has no libcurl"); }
};
#endif

QTEST_GUILESS_MAIN(tst_CurlTransport)
#include "tst_curltransport.moc"
