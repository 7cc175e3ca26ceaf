// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "tls.h"

#include <QtTest>

// The texts for TLS failures that need no server: what the TLS library
// said, and errors without a certificate. tst_download and tst_client
// meet the certificate errors through a TLS test server.
class tst_Tls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handshakeFailures_data();
    void handshakeFailures();
    void errorsWithoutACertificate_data();
    void errorsWithoutACertificate();
};

void tst_Tls::handshakeFailures_data()
{
    QTest::addColumn<QString>("libraryText");
    QTest::addColumn<QString>("oldProtocol");
    QTest::addColumn<QString>("text");

    QTest::newRow("probe found TLS 1.0, Qt 5's text")
        << QStringLiteral("SSL handshake failed") << QStringLiteral("TLS 1.0")
        << QStringLiteral("TLS: the server h only offers TLS 1.0, which is not safe; TLS 1.2 or "
                          "later is needed");
    QTest::newRow("OpenSSL: unsupported protocol, no probe")
        << QStringLiteral("error:0A000102:SSL routines::unsupported protocol") << QString()
        << QStringLiteral("TLS: the server h only offers a protocol older than TLS 1.2, which is "
                          "not safe");
    QTest::newRow("not TLS at all")
        << QStringLiteral("error:0A00010B:SSL routines::wrong version number") << QString()
        << QStringLiteral("TLS: the server h does not speak TLS on this port (is it http?)");
    QTest::newRow("no cipher in common")
        << QStringLiteral("error:0A000410:SSL routines::sslv3 alert handshake failure")
        << QString()
        << QStringLiteral("TLS: the server h and this client have no cipher in common");
    QTest::newRow("anything else, OpenSSL's last part")
        << QStringLiteral("error:0A000126:SSL routines::unexpected eof while reading")
        << QString()
        << QStringLiteral("TLS: the handshake with h failed: unexpected eof while reading");
    QTest::newRow("nothing said") << QString() << QString()
                                  << QStringLiteral("TLS: the handshake with h failed");
}

void tst_Tls::handshakeFailures()
{
    QFETCH(QString, libraryText);
    QFETCH(QString, oldProtocol);
    QFETCH(QString, text);
    QCOMPARE(Tls::describeHandshakeFailure(libraryText, QStringLiteral("h"), oldProtocol), text);
}

void tst_Tls::errorsWithoutACertificate_data()
{
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<QString>("text");

    QTest::newRow("no certificate")
        << QList<int> { int(QSslError::NoPeerCertificate) }
        << QStringLiteral("TLS: host h sent no certificate");
    QTest::newRow("most telling first, each once")
        << QList<int> { int(QSslError::HostNameMismatch), int(QSslError::SelfSignedCertificate),
                        int(QSslError::SelfSignedCertificate) }
        << QStringLiteral("TLS: the certificate of host h is self-signed; the certificate of "
                          "host h is for no host name at all, not h");
    QTest::newRow("revoked") << QList<int> { int(QSslError::CertificateRevoked) }
                             << QStringLiteral("TLS: the certificate of host h has been revoked");
    QTest::newRow("none") << QList<int>()
                          << QStringLiteral("TLS: the certificate of host h was refused");
}

void tst_Tls::errorsWithoutACertificate()
{
    QFETCH(QList<int>, errors);
    QFETCH(QString, text);
    QList<QSslError> list;
    for (const int error : errors)
        list << QSslError(QSslError::SslError(error));
    QCOMPARE(Tls::describe(list, QStringLiteral("h")), text);
}

QTEST_GUILESS_MAIN(tst_Tls)
#include "tst_tls.moc"
