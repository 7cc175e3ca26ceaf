// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "qttransport.h"

#include "tls.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
class RulesProxyFactory : public QNetworkProxyFactory
{
public:
    explicit RulesProxyFactory(const ProxyRules &rules)
        : m_rules(rules)
    {
    }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        // The program refuses an unusable proxy (ProxyRules::check())
        // before any request is made.
        return { ProxyRules::networkProxy(m_rules.proxyFor(query.url())) };
    }

private:
    ProxyRules m_rules;
};

TransferError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return TransferError::Kind::None;
    // Qt reports a redirect it will not follow (no Location, or a scheme
    // other than http and https) as an unknown protocol.
    case QNetworkReply::ProtocolUnknownError:
        return TransferError::Kind::UnfollowableRedirect;
    case QNetworkReply::SslHandshakeFailedError:
        return TransferError::Kind::TlsHandshake;
    case QNetworkReply::RemoteHostClosedError:
        return TransferError::Kind::ClosedByPeer;
    case QNetworkReply::ContentNotFoundError:
        return TransferError::Kind::NotFound;
    case QNetworkReply::OperationCanceledError:
        return TransferError::Kind::Cancelled;
    default:
        return TransferError::Kind::Other;
    }
}

// A QNetworkReply as a TransferRequest. It is the reply's child, so that it
// goes when the reply does (with its manager, say).
class QtTransferRequest : public TransferRequest
{
public:
    explicit QtTransferRequest(QNetworkReply *reply)
        : TransferRequest(reply)
        , m_reply(reply)
    {
        connect(reply, &QNetworkReply::encrypted, this, [this] { m_encrypted = true; });
        // Never ignored: the reply fails with SslHandshakeFailedError, and
        // the row names each cause.
        connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
            m_tlsErrors = errors;
            m_tlsPeer = { m_reply->sslConfiguration().peerCertificate() };
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &TransferRequest::headersReceived);
        connect(reply, &QIODevice::readyRead, this, &TransferRequest::readyRead);
        connect(reply, &QNetworkReply::finished, this, &TransferRequest::finished);
    }

    int status() const override
    {
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QByteArray reasonPhrase() const override
    {
        return m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    }
    QByteArray header(const QByteArray &name) const override { return m_reply->rawHeader(name); }
    QUrl url() const override { return m_reply->url(); }
    bool isFinished() const override { return m_reply->isFinished(); }
    qint64 bytesAvailable() const override { return m_reply->bytesAvailable(); }
    qint64 read(char *data, qint64 max) override { return m_reply->read(data, max); }
    void skipAvailable() override { m_reply->readAll(); }
    TransferError error() const override
    {
        TransferError error;
        const QNetworkReply::NetworkError code = m_reply->error();
        error.kind = kindOf(code);
        if (!error.isError())
            return error;
        error.libraryText = m_reply->errorString();
        error.text = HttpResponse::errorText(code, error.libraryText);
        error.outcome = HttpResponse::classifyError(code);
        return error;
    }
    bool isEncrypted() const override { return m_encrypted; }
    QList<QSslError> tlsErrors() const override { return m_tlsErrors; }
    QSslCertificate peerCertificate() const override { return m_tlsPeer.value(0); }

    void release() override
    {
        QNetworkReply *reply = m_reply;
        disconnect();
        reply->disconnect(this);
        // A reply that carries an error status fails on its own a moment
        // later; aborting it first makes Qt report two errors for it.
        if (reply->isRunning() && (status() >= 400 || reply->error() != QNetworkReply::NoError)) {
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return;
        }
        reply->abort();
        reply->deleteLater();
    }

private:
    QNetworkReply *m_reply;
    bool m_encrypted = false;
    QList<QSslError> m_tlsErrors;
    // Empty or one: a QSslCertificate, even a null one, loads the TLS
    // library, some megabytes that a plain http download does not need.
    QList<QSslCertificate> m_tlsPeer;
};

// Asking more often than this for one request means the user cannot
// answer it; the request fails with 401 (407) then.
const int MaxCredentialAttempts = 3;

QString serverKey(const QUrl &url, const QString &realm)
{
    return QStringLiteral("%1://%2:%3 %4")
        .arg(url.scheme(), url.host())
        .arg(url.port(url.scheme() == QLatin1String("https") ? 443 : 80))
        .arg(realm);
}
} // namespace

QtTransport::QtTransport(QObject *parent)
    : QObject(parent)
{
    addNetwork();
}

QtTransport::~QtTransport()
{
    // Each network's kept connections end while its thread still runs, so
    // that their TLS sessions are freed rather than left behind at exit.
    for (QNetworkAccessManager *network : std::as_const(m_networks))
        network->clearConnectionCache();
}

QNetworkAccessManager *QtTransport::addNetwork()
{
    auto *network = new QNetworkAccessManager(this);
    connect(network, &QNetworkAccessManager::authenticationRequired, this,
            &QtTransport::onAuthenticationRequired);
    connect(network, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &QtTransport::onProxyAuthenticationRequired);
    if (m_hasProxyRules)
        network->setProxyFactory(new RulesProxyFactory(m_proxyRules));
    m_networks.append(network);
    m_running.append(0);
    return network;
}

QNetworkReply *QtTransport::get(const QNetworkRequest &request)
{
    const int PerNetwork = 6; // Qt's connections per host and manager
    const int wanted = (m_connectionsWanted + PerNetwork - 1) / PerNetwork;
    while (m_networks.size() < wanted)
        addNetwork();
    int chosen = 0;
    for (int i = 1; i < qMin(wanted, int(m_networks.size())); ++i) {
        if (m_running.at(i) < m_running.at(chosen))
            chosen = i;
    }
    QNetworkReply *reply = m_networks.at(chosen)->get(request);
    ++m_running[chosen];
    // Once, whether it ends, fails or is aborted.
    connect(reply, &QNetworkReply::finished, this, [this, chosen] { --m_running[chosen]; });
    return reply;
}

TransferRequest *QtTransport::get(const RequestOptions &options)
{
    QNetworkRequest request(options.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(options.maxRedirects);
    // The bytes of the file as the server stores them: left to itself Qt
    // asks for gzip and unpacks it, which would turn a .tar.gz served with
    // Content-Encoding: gzip into a .tar, and break sizes and ranges.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("velmora-downloader/1.0"));
    for (const auto &header : options.headers)
        request.setRawHeader(header.first, header.second);
    if (options.ownConnection)
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (options.transferTimeoutMs > 0)
        request.setTransferTimeout(options.transferTimeoutMs);
    if (m_tlsConfiguration)
        request.setSslConfiguration(*m_tlsConfiguration);
    QNetworkReply *reply = get(request);
    // Without a bound Qt's network thread hands everything it can read to
    // this thread at once: memory then grows with the gap between network
    // and disk speed. With it, a slow disk stops the reading, and TCP's own
    // flow control slows the sender.
    reply->setReadBufferSize(options.readBufferSize);
    return new QtTransferRequest(reply);
}

QObject *QtTransport::probeOldProtocol(const QUrl &url, QObject *parent,
                                       std::function<void(const QString &protocol)> done)
{
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (QNetworkProxyFactory *factory = network()->proxyFactory())
        proxy = factory->queryProxy(QNetworkProxyQuery(url)).value(0, proxy);
    auto *probe = new Tls::OldProtocolProbe(url.host(), quint16(url.port(443)), proxy, parent);
    connect(probe, &Tls::OldProtocolProbe::finished, parent,
            [probe, done = std::move(done)](const QString &protocol) {
                probe->deleteLater();
                done(protocol);
            });
    return probe;
}

void QtTransport::setProxyRules(const ProxyRules &rules)
{
    m_hasProxyRules = true;
    m_proxyRules = rules;
    for (QNetworkAccessManager *network : std::as_const(m_networks))
        network->setProxyFactory(new RulesProxyFactory(rules));
}

void QtTransport::setTrustedAuthorities(const QList<QSslCertificate> &authorities)
{
    m_tlsConfiguration.reset(new QSslConfiguration(QSslConfiguration::defaultConfiguration()));
    m_tlsConfiguration->setCaCertificates(authorities);
}

void QtTransport::onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    CredentialsRequest request;
    request.url = reply->url();
    request.realm = authenticator->realm();
    // Counted per server and realm: a redirect to another host starts its
    // own count, so that it too gets its ~/.netrc entry first.
    const QString key = serverKey(request.url, request.realm);
    const QByteArray counter = "velmora.credentialAttempts " + key.toUtf8();
    const int attempt = reply->property(counter.constData()).toInt();
    reply->setProperty(counter.constData(), attempt + 1);
    // The URL's own user name and password were refused, if it had any.
    request.retry = attempt > 0 || !request.url.userName().isEmpty();
    fill(request, key, attempt, authenticator);
}

void QtTransport::onProxyAuthenticationRequired(const QNetworkProxy &proxy,
                                                QAuthenticator *authenticator)
{
    CredentialsRequest request;
    request.url.setScheme(QStringLiteral("http"));
    request.url.setHost(proxy.hostName());
    request.url.setPort(proxy.port());
    request.realm = authenticator->realm();
    request.proxy = true;
    const QString key = QStringLiteral("proxy ") + serverKey(request.url, request.realm);
    const int attempt = m_proxyAttempts.value(key);
    m_proxyAttempts[key] = attempt + 1;
    request.retry = attempt > 0 || !proxy.user().isEmpty();
    fill(request, key, attempt, authenticator);
}

void QtTransport::fill(const CredentialsRequest &request, const QString &key, int attempt,
                       QAuthenticator *authenticator)
{
    if (attempt >= MaxCredentialAttempts || !m_credentials)
        return;
    QString user;
    QString password;
    if (!m_credentials(request, key, attempt, &user, &password))
        return;
    authenticator->setUser(user);
    authenticator->setPassword(password);
}
