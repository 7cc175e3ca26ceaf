// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef QTTRANSPORT_H
#define QTTRANSPORT_H

#include "proxyrules.h"
#include "transferrequest.h"

#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QVector>

#include <functional>
#include <memory>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;
class QNetworkRequest;

// Who asks for a user name and password: the request's server or its proxy.
struct CredentialsRequest
{
    QUrl url; // the request's, or the proxy's
    QString realm;
    bool proxy = false;
    bool retry = false; // what was given before was refused
};

/*
 * Requests on Qt's network access. Qt's HTTP stack opens at most six
 * connections to a host for each QNetworkAccessManager and queues the
 * rest, so the transport keeps one manager per six connections that may run
 * at once (setConnectionsWanted()), each request going through the least
 * busy of them: 50 downloads at once from one host run 50 connections, not
 * six.
 */
class QtTransport
    : public QObject
    , public RequestTransport
{
    Q_OBJECT

public:
    explicit QtTransport(QObject *parent = nullptr);
    ~QtTransport() override;

    TransferRequest *get(const RequestOptions &options) override;
    QObject *probeOldProtocol(const QUrl &url, QObject *parent,
                              std::function<void(const QString &protocol)> done) override;

    // The first manager; the one whose settings (the proxy) every other
    // repeats.
    QNetworkAccessManager *network() const { return m_networks.constFirst(); }
    int networkCount() const { return int(m_networks.size()); }
    void setConnectionsWanted(int connections) { m_connectionsWanted = connections; }

    void setProxyRules(const ProxyRules &rules);
    void setTrustedAuthorities(const QList<QSslCertificate> &authorities);
    bool hasTlsConfiguration() const { return bool(m_tlsConfiguration); }
    QSslConfiguration tlsConfiguration() const
    {
        return m_tlsConfiguration ? *m_tlsConfiguration : QSslConfiguration::defaultConfiguration();
    }

    // Fills a server's or a proxy's request for credentials: key names the
    // server and realm, attempt counts the requests for them (0 first).
    using Credentials = std::function<bool(const CredentialsRequest &request, const QString &key,
                                           int attempt, QString *user, QString *password)>;
    void setCredentials(Credentials credentials) { m_credentials = std::move(credentials); }

private:
    // A GET through the least busy manager.
    QNetworkReply *get(const QNetworkRequest &request);
    QNetworkAccessManager *addNetwork();
    void onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void onProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void fill(const CredentialsRequest &request, const QString &key, int attempt,
              QAuthenticator *authenticator);

    QVector<QNetworkAccessManager *> m_networks;
    QVector<int> m_running; // each one's requests not yet finished
    int m_connectionsWanted = 1;
    bool m_hasProxyRules = false;
    ProxyRules m_proxyRules;
    // Only when set: a QSslConfiguration, even an empty one, loads the TLS
    // library, some megabytes that plain http does not need.
    std::unique_ptr<QSslConfiguration> m_tlsConfiguration;
    Credentials m_credentials;
    QHash<QString, int> m_proxyAttempts;
};

#endif // QTTRANSPORT_H
