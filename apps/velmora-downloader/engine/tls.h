// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TLS_H
#define TLS_H

#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QStringList>

// What https needs beyond Qt's defaults: a message for every way a server's
// certificate or handshake can fail, as precise as curl's, and the
// authorities to trust. No error is ever ignored: there is no option to.
namespace Tls {

// "TLS: the certificate of host example.org has expired (valid until
// 2021-01-01 12:00:00 UTC)". peer is the server's own certificate, so that
// a fault further up the chain is told apart from one of the server's. Of
// several errors the most telling comes first, the others follow.
QString describe(const QList<QSslError> &errors, const QString &host,
                 const QSslCertificate &peer = QSslCertificate());
QString describe(const QSslError &error, const QString &host,
                 const QSslCertificate &peer = QSslCertificate());

// A handshake that failed before any certificate was looked at, from the
// TLS library's own text: an old protocol, no common cipher, not TLS at
// all. oldProtocol is what OldProtocolProbe found ("TLS 1.0"), if anything:
// Qt 5 reports every handshake failure as "SSL handshake failed".
QString describeHandshakeFailure(const QString &libraryText, const QString &host,
                                 const QString &oldProtocol = QString());
// Whether a handshake failure is the server offering only protocol
// versions this client refuses (anything before TLS 1.2).
bool isProtocolVersionFailure(const QString &libraryText);

// The certificates in a PEM file (one or more), or false with *error.
bool readCertificates(const QString &file, QList<QSslCertificate> *certificates, QString *error);

// The authorities to trust, as OpenSSL-based tools choose them: the system's
// own, unless SSL_CERT_FILE or SSL_CERT_DIR (a list separated by ':') is
// set, in which case those replace them; then the extra files
// (--ca-certificate) on top. *replacesDefaults is false, and the list
// empty, when nothing differs from Qt's defaults, so that these stay as
// they are (and load on demand). False with *error when a file is
// unusable.
bool trustedAuthorities(const QProcessEnvironment &environment, const QStringList &extraFiles,
                        QList<QSslCertificate> *authorities, bool *replacesDefaults,
                        QString *error);

// Asks a server that refused every protocol this client offers which old
// one it speaks, so that the row can name it: one handshake allowing TLS 1.0
// and 1.1, ended as soon as it is done, with nothing sent.
class OldProtocolProbe : public QObject
{
    Q_OBJECT

public:
    OldProtocolProbe(const QString &host, quint16 port, const QNetworkProxy &proxy,
                     QObject *parent = nullptr);

Q_SIGNALS:
    // "TLS 1.0", "TLS 1.1", or "" when the server could not be asked;
    // emitted once.
    void finished(const QString &protocol);

private:
    void finish(const QString &protocol);
    QSslSocket *m_socket;
    bool m_done = false;
};

} // namespace Tls

#endif // TLS_H
