// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "tls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace {

// Converts to UTC before formatting, since the suffix is fixed text: 14:30 at +02:00 reads
// "12:30:00 UTC".
QString utc(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

// A certificate's subject (or issuer) by its common name, else its
// organisation.
QString nameOf(const QSslCertificate &certificate, bool issuer = false)
{
    // The first field with an entry wins, and several entries of it are joined. An empty result
    // means that neither field is present; describe() relies on that to leave out the issuer's
    // name.
    for (const QSslCertificate::SubjectInfo field :
         { QSslCertificate::CommonName, QSslCertificate::Organization }) {
        const QStringList names =
            issuer ? certificate.issuerInfo(field) : certificate.subjectInfo(field);
        if (!names.isEmpty())
            return names.join(QLatin1String(", "));
    }
    return QString();
}

// The names a certificate is for: its alternative names, else its common name.
QString namesOf(const QSslCertificate &certificate)
{
    QStringList names;
    const auto alternatives = certificate.subjectAlternativeNames();
    // DNS names come before IP addresses, whatever their order in the certificate. The common name
    // is used only when neither kind is there.
    for (const QSsl::AlternativeNameEntryType type : { QSsl::DnsEntry, QSsl::IpAddressEntry }) {
        // A multi-map lists the names of one key newest first: reversed,
        // they read in the certificate's order.
        const QStringList ofType = alternatives.values(type);
        for (auto it = ofType.crbegin(); it != ofType.crend(); ++it)
            names << *it;
    }
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    // Duplicates go before the counting below, so that "%n other names" counts distinct names.
    names.removeDuplicates();
    if (names.isEmpty())
        return QCoreApplication::translate("Tls", "no host name at all");
    const int shown = 3;
    // The cut starts at five names, so that it never stands for a single one. Four are listed in
    // full ("a, b, c or d"); five become "a, b, c and 2 other names".
    if (names.size() > shown + 1)
        return QCoreApplication::translate("Tls", "%1 and %n other names", nullptr,
                                           int(names.size() - shown))
            .arg(names.mid(0, shown).join(QLatin1String(", ")));
    if (names.size() == 1)
        return names.first();
    return QCoreApplication::translate("Tls", "%1 or %2")
        .arg(names.mid(0, names.size() - 1).join(QLatin1String(", ")), names.last());
}

// The most telling first: a chain that leads to nobody says more than a
// date, and a date more than a name.
int rank(QSslError::SslError error)
{
    // The numbers matter only against each other: the lower one is told first. Errors that share a
    // number keep the order they were reported in, because the caller sorts stably. An error not
    // listed here goes last.
    switch (error) {
    case QSslError::NoPeerCertificate:
        return 0;
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return 1;
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        return 2;
    case QSslError::CertificateRevoked:
    case QSslError::CertificateBlacklisted:
        return 3;
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid:
        return 4;
    case QSslError::HostNameMismatch:
        return 5;
    default:
        return 6;
    }
}

} // namespace

namespace Tls {

// Turns one error into a clause without the "TLS: " prefix, which the overload for lists adds once
// in front of all of them. peer is the server's own certificate; comparing it with the one in the
// error tells whether the fault lies there or further up the chain.
QString describe(const QSslError &error, const QString &host, const QSslCertificate &peer)
{
    const QSslCertificate certificate = error.certificate();
    // "the certificate of host X", or one above it in the chain, by name.
    const bool own = certificate.isNull() || peer.isNull() || certificate == peer;
    // Where two texts are filled in, one arg() call takes both: a certificate's name is text from
    // outside, and a "%2" inside it would be replaced by a second, chained call.
    const QString whose = own
        ? QCoreApplication::translate("Tls", "the certificate of host %1").arg(host)
        : QCoreApplication::translate("Tls", "the certificate \"%1\" in the chain of host %2")
              .arg(nameOf(certificate), host);
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return QCoreApplication::translate("Tls", "%1 has expired (valid until %2)")
            .arg(whose, utc(certificate.expiryDate()));
    case QSslError::CertificateNotYetValid:
        return QCoreApplication::translate("Tls", "%1 is not valid yet (valid from %2)")
            .arg(whose, utc(certificate.effectiveDate()));
    case QSslError::SelfSignedCertificate:
        return QCoreApplication::translate("Tls", "%1 is self-signed").arg(whose);
    case QSslError::SelfSignedCertificateInChain:
        // Names the host and the authority itself instead of using `whose`: the certificate in the
        // error is the self-signed one in the chain, not necessarily the host's.
        return QCoreApplication::translate(
                   "Tls",
                   "the certificate of host %1 leads to a self-signed authority that "
                   "is not trusted (\"%2\")")
            .arg(host, nameOf(certificate));
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate: {
        // The issuer's name is taken from the certificate that could not be verified, as the
        // issuer's own certificate is what could not be found. Without a certificate or a name in
        // it, the shorter sentence is used.
        const QString issuer = certificate.isNull() ? QString() : nameOf(certificate, true);
        return issuer.isEmpty()
            ? QCoreApplication::translate("Tls", "%1 is signed by an unknown authority").arg(whose)
            : QCoreApplication::translate("Tls", "%1 is signed by an unknown authority (\"%2\")")
                  .arg(whose, issuer);
    }
    case QSslError::HostNameMismatch:
        // Lists the names the certificate does cover, so that a wrong address can be told from a
        // wrong certificate. %1 stands twice in the text, and one argument fills both.
        return QCoreApplication::translate("Tls", "the certificate of host %1 is for %2, not %1")
            .arg(host, namesOf(certificate.isNull() ? peer : certificate));
    case QSslError::CertificateRevoked:
        return QCoreApplication::translate("Tls", "%1 has been revoked").arg(whose);
    case QSslError::CertificateBlacklisted:
        return QCoreApplication::translate("Tls", "%1 is blacklisted").arg(whose);
    case QSslError::CertificateSignatureFailed:
    case QSslError::UnableToDecryptCertificateSignature:
    case QSslError::UnableToDecodeIssuerPublicKey:
        return QCoreApplication::translate("Tls", "%1 has a signature that does not verify")
            .arg(whose);
    case QSslError::InvalidNotBeforeField:
    case QSslError::InvalidNotAfterField:
        return QCoreApplication::translate("Tls", "%1 has unreadable validity dates").arg(whose);
    case QSslError::InvalidCaCertificate:
        return QCoreApplication::translate("Tls",
                                           "%1 is signed by a certificate that is not an authority")
            .arg(whose);
    case QSslError::PathLengthExceeded:
        return QCoreApplication::translate(
                   "Tls", "the chain of host %1 is longer than its authority allows")
            .arg(host);
    case QSslError::InvalidPurpose:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return QCoreApplication::translate("Tls", "%1 is not meant for a web server").arg(whose);
    case QSslError::SubjectIssuerMismatch:
    case QSslError::AuthorityIssuerSerialNumberMismatch:
        return QCoreApplication::translate(
                   "Tls", "%1 does not match the authority that is said to sign it")
            .arg(whose);
    case QSslError::NoPeerCertificate:
        return QCoreApplication::translate("Tls", "host %1 sent no certificate").arg(host);
    default:
        break;
    }
    // The library's own sentence follows a colon here, so its first letter is lowered. left() and
    // mid() also cope with an empty text.
    const QString text = error.errorString();
    return QStringLiteral("%1: %2").arg(whose, text.left(1).toLower() + text.mid(1));
}

QString describe(const QList<QSslError> &errors, const QString &host, const QSslCertificate &peer)
{
    QList<QSslError> sorted = errors;
    // Sorts a copy by rank(). For a host name mismatch (5), an expiry (4) and a self-signed
    // certificate (1), the text names the self-signed one first, then the expiry, then the
    // mismatch.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QSslError &a, const QSslError &b) {
        return rank(a.error()) < rank(b.error());
    });
    QStringList texts;
    for (const QSslError &error : std::as_const(sorted)) {
        const QString text = describe(error, host, peer);
        // Different error codes can give the same sentence: a missing local issuer and an
        // unverifiable first certificate both read as "unknown authority". Comparing the finished
        // texts keeps one of them, while the same error on two differently named certificates
        // stays as two.
        if (!texts.contains(text))
            texts << text;
    }
    // An empty error list still gives a full message, so the caller has something to show.
    if (texts.isEmpty())
        return QCoreApplication::translate("Tls", "TLS: the certificate of host %1 was refused")
            .arg(host);
    return QStringLiteral("TLS: ") + texts.join(QLatin1String("; "));
}

bool isProtocolVersionFailure(const QString &libraryText)
{
    // The match is on fragments of the TLS library's English error text, in lower case. Other
    // wordings are not recognised and count as some other failure.
    const QString text = libraryText.toLower();
    return text.contains(QLatin1String("unsupported protocol"))
        || text.contains(QLatin1String("protocol version"))
        || text.contains(QLatin1String("no protocols available"));
}

// Tests run from the most specific cause to the general one, and the first match decides. A
// non-empty oldProtocol, a name such as "TLS 1.0" in the form OldProtocolProbe reports, settles it
// whatever libraryText says.
QString describeHandshakeFailure(const QString &libraryText, const QString &host,
                                 const QString &oldProtocol)
{
    const QString text = libraryText.toLower();
    if (!oldProtocol.isEmpty() || isProtocolVersionFailure(libraryText)) {
        return oldProtocol.isEmpty()
            ? QCoreApplication::translate(
                  "Tls",
                  "TLS: the server %1 only offers a protocol older than TLS 1.2, which "
                  "is not safe")
                  .arg(host)
            : QCoreApplication::translate(
                  "Tls",
                  "TLS: the server %1 only offers %2, which is not safe; TLS 1.2 or "
                  "later is needed")
                  .arg(host, oldProtocol);
    }
    // These errors arise when the bytes that came back are not TLS records, as when a plain HTTP
    // server answers: its text is then read as a record header with an absurd version or length.
    if (text.contains(QLatin1String("wrong version number"))
        || text.contains(QLatin1String("packet length too long"))
        || text.contains(QLatin1String("record layer failure")))
        return QCoreApplication::translate(
                   "Tls", "TLS: the server %1 does not speak TLS on this port (is it http?)")
            .arg(host);
    if (text.contains(QLatin1String("no shared cipher"))
        || text.contains(QLatin1String("handshake failure")))
        return QCoreApplication::translate(
                   "Tls", "TLS: the server %1 and this client have no cipher in common")
            .arg(host);
    QString reason = libraryText.trimmed();
    // OpenSSL's "error:0A000086:SSL routines::certificate verify failed"
    // reads better as its last part.
    const int routines = reason.lastIndexOf(QLatin1String("::"));
    // Text without "::" is kept whole. If nothing follows the last "::", the reason is empty and
    // the message below goes without one.
    if (routines >= 0)
        reason = reason.mid(routines + 2);
    return reason.isEmpty()
        ? QCoreApplication::translate("Tls", "TLS: the handshake with %1 failed").arg(host)
        : QCoreApplication::translate("Tls", "TLS: the handshake with %1 failed: %2")
              .arg(host, reason);
}

// Appends to *certificates, so several files can be gathered into one list. On failure the list is
// left as it was and *error is set.
bool readCertificates(const QString &file, QList<QSslCertificate> *certificates, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("Tls", "cannot read %1: %2")
                     .arg(QDir::toNativeSeparators(file), in.errorString());
        return false;
    }
    // A bundle of many authorities is a few hundred KiB; this is no place
    // for a file of gigabytes.
    const QByteArray data = in.read(16 * 1024 * 1024);
    const QList<QSslCertificate> found = QSslCertificate::fromData(data, QSsl::Pem);
    // An empty file and one in another encoding, such as DER, both end here: only PEM is looked
    // for.
    if (found.isEmpty()) {
        *error = QCoreApplication::translate(
                     "Tls", "%1 holds no PEM certificate (\"-----BEGIN CERTIFICATE-----\")")
                     .arg(QDir::toNativeSeparators(file));
        return false;
    }
    *certificates += found;
    return true;
}

// Without either variable and without extra files, *replacesDefaults is false and the empty list
// means "keep the defaults". When it is true the list is the whole trust, even if it is empty. It
// is set before any file is read, so it says nothing about success: check the return value first.
bool trustedAuthorities(const QProcessEnvironment &environment, const QStringList &extraFiles,
                        QList<QSslCertificate> *authorities, bool *replacesDefaults, QString *error)
{
    authorities->clear();
    const QString certFile = environment.value(QStringLiteral("SSL_CERT_FILE"));
    const QString certDirs = environment.value(QStringLiteral("SSL_CERT_DIR"));
    *replacesDefaults = !certFile.isEmpty() || !certDirs.isEmpty() || !extraFiles.isEmpty();
    if (!*replacesDefaults)
        return true;

    // Collected apart from *authorities, which stays empty if a later file fails: the caller never
    // gets half a list.
    QList<QSslCertificate> trusted;
    // Extra files alone add to the system's authorities. Once either variable is set, the system's
    // are left out, and the extra files add to what the variables name.
    if (certFile.isEmpty() && certDirs.isEmpty()) {
        trusted = QSslConfiguration::systemCaCertificates();
    } else {
        // As OpenSSL reads them: a file that is missing or a folder that
        // holds nothing trusts nothing, which is not an error by itself.
        if (!certFile.isEmpty() && QFileInfo::exists(certFile)) {
            QString why;
            if (!readCertificates(certFile, &trusted, &why)) {
                *error = QStringLiteral("SSL_CERT_FILE: ") + why;
                return false;
            }
        }
        // Empty parts are skipped because QDir("") means the current folder: "/a::/b" must not
        // bring that in.
        const QStringList dirs = certDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString &dir : dirs) {
            const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Readable);
            for (const QFileInfo &entry : entries) {
                QFile in(entry.filePath());
                // Unlike a file named by itself, a file in a folder that cannot be opened or holds
                // no certificate is passed over: such folders may hold other things too.
                if (in.open(QIODevice::ReadOnly))
                    trusted += QSslCertificate::fromData(in.read(16 * 1024 * 1024), QSsl::Pem);
            }
        }
    }
    // These files were asked for by name, so one that is missing, unreadable or without a
    // certificate fails the whole call.
    for (const QString &file : extraFiles) {
        QString why;
        if (!readCertificates(file, &trusted, &why)) {
            *error = QStringLiteral("--ca-certificate: ") + why;
            return false;
        }
    }
    *authorities = trusted;
    return true;
}

// Constructing the probe starts it. It ends in finished(), sent once, after the handshake, an
// error or five seconds, whichever comes first.
OldProtocolProbe::OldProtocolProbe(const QString &host, quint16 port, const QNetworkProxy &proxy,
                                   QObject *parent)
    : QObject(parent)
    , m_socket(new QSslSocket(this))
{
    // Only to learn the version: nothing is sent, the certificate is not
    // looked at, and the connection ends once the handshake does.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Qt's default leaves out TLS 1.0 and 1.1, the versions this probe is meant to find. The
    // configuration is a copy set on this socket alone, so other connections keep their own.
    configuration.setProtocol(QSsl::AnyProtocol);
    // A certificate that fails verification would otherwise end the handshake before the version
    // is known.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // These two options go to OpenSSL itself. A system-wide OpenSSL configuration can demand a
    // higher minimum, and the usual security levels turn down the signatures and ciphers of the
    // old versions, so allowing the protocol in Qt alone may not be enough.
    configuration.setBackendConfigurationOption("MinProtocol", QByteArray("TLSv1"));
    configuration.setBackendConfigurationOption("CipherString", QByteArray("DEFAULT:@SECLEVEL=0"));
    m_socket->setSslConfiguration(configuration);
    m_socket->setProxy(proxy);
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        QString name;
        // Qt marks the enumerators for TLS 1.0 and 1.1 as deprecated; naming them here is
        // intended, so the warning is silenced for this switch only.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        switch (m_socket->sessionProtocol()) {
        case QSsl::TlsV1_0:
            name = QStringLiteral("TLS 1.0");
            break;
        case QSsl::TlsV1_1:
            name = QStringLiteral("TLS 1.1");
            break;
        // Any other version leaves the name empty: the server agreed to something that is not an
        // old protocol.
        default:
            break;
        }
        QT_WARNING_POP
        finish(name);
    });
    // Errors and the time limit report an empty name as well, so an empty name means that no old
    // protocol was found, not that the server has a newer one.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] { finish(QString()); });
    // Covers a server that accepts the connection and then stays silent. The timer is not
    // cancelled after an earlier end; finish() ignores its late call.
    QTimer::singleShot(5000, this, [this] { finish(QString()); });
    // Comes last: the configuration, the proxy and the signal handlers have to be in place before
    // the connection starts.
    m_socket->connectToHostEncrypted(host, port);
}

void OldProtocolProbe::finish(const QString &protocol)
{
    if (m_done)
        return;
    // Set before abort(), so that a signal from the closing socket that leads back here finds the
    // work done and finished() is not sent twice.
    m_done = true;
    m_socket->abort();
    Q_EMIT finished(protocol);
}

} // namespace Tls
