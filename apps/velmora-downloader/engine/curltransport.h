// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CURLTRANSPORT_H
#define CURLTRANSPORT_H

#include "curlrequestowner.h"
#include "proxyrules.h"
#include "transferrequest.h"
#include "transportcredentials.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QVector>

#include <functional>

class CurlRequest;
class QSocketNotifier;

/*
 * Requests on libcurl's multi interface, driven from the thread's Qt event
 * loop: curl says which sockets to watch (a QSocketNotifier each way) and
 * when to call back (one single-shot QTimer), and does the rest without a
 * thread of its own. One multi handle holds every request, an easy handle
 * each, so that connections to a host are kept and reused across
 * downloads, and HTTP/2 streams share one where the server offers it.
 *
 * What curl would do differently from the engine's rules is set on every
 * request: redirects only to http and https and never from https down to
 * http, at most RequestOptions::maxRedirects of them; the bytes as stored
 * (Accept-Encoding: identity, nothing decoded); no credentials for another
 * host after a redirect; proxies only as ProxyRules say (the environment's
 * are ProxyRules' to read, not curl's); no .netrc of curl's (the engine
 * reads it, refusing a readable one). A 401 or 407 is asked of the engine
 * (setCredentials()) and the request sent again with what it gives.
 *
 * The manager uses this transport unless VELMORA_TRANSPORT=qt is set in the
 * environment (see DownloadManager).
 */
class CurlTransport
    : public QObject
    , public RequestTransport
    , private CurlRequestOwner
{
    Q_OBJECT

public:
    explicit CurlTransport(QObject *parent = nullptr);
    ~CurlTransport() override;

    TransferRequest *get(const RequestOptions &options) override;
    QObject *probeOldProtocol(const QUrl &url, QObject *parent,
                              std::function<void(const QString &protocol)> done) override;

    // How many connections may run at once: as many are kept open between
    // requests.
    void setConnectionsWanted(int connections);
    void setProxyRules(const ProxyRules &rules);
    void setTrustedAuthorities(const QList<QSslCertificate> &authorities);
    void setCredentials(TransportCredentials::Fill credentials)
    {
        m_credentials = std::move(credentials);
    }

    // The running request of that number, or null (for the TLS checks,
    // which know a connection by the request that opened it).
    CurlRequest *request(quint64 id) const override;

    // The largest body buffer any request has held, for tests of the
    // bound (RequestOptions::readBufferSize).
    qint64 largestBuffer() const { return m_largestBuffer; }

private:
    // CurlRequestOwner: what its requests may ask of it.
    bool addHandle(void *easy) override;
    void removeHandle(void *easy) override;
    QByteArray takeBuffer() override;
    void giveBuffer(QByteArray &&buffer) override;
    void noteBuffered(qint64 bytes) override;
    void markPending(CurlRequest *request) override;
    void emitPending() override;
    bool askCredentials(CurlRequest *request) override;
    void forget(CurlRequest *request) override;

    CurlRequestSetup setupFor(const QUrl &url) const;

    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocketCallback(void *easy, int socket, int what, void *transport, void *);
    static int onTimerCallback(void *multi, long timeoutMs, void *transport);
    void watch(int socket, int what);
    void onActivity(int socket, int events);
    // After curl has run: the finished requests, then the signals waiting.
    void afterCurl();

    void *m_multi = nullptr;
    QTimer m_timer;
    QHash<int, Watch> m_watches;
    QVector<QPointer<CurlRequest>> m_pending;
    bool m_emitQueued = false;
    QVector<CurlRequest *> m_requests; // not yet released
    quint64 m_nextId = 1;
    bool m_hasProxyRules = false;
    ProxyRules m_proxyRules;
    // PEM, shared by the requests that use it: empty for the system's own.
    QByteArray m_authorities;
    TransportCredentials::Fill m_credentials;
    QHash<QString, int> m_proxyAttempts;
    // What the engine gave for each proxy: every later request through it
    // sends them at once, as Qt's network access does.
    struct Given
    {
        QByteArray user;
        QByteArray password;
        long scheme = 0;
    };
    QHash<QString, Given> m_proxyGiven;
    // Body buffers of requests that ended, for the next ones.
    QVector<QByteArray> m_spareBuffers;
    static QString proxyKey(const QUrl &proxy);
    qint64 m_largestBuffer = 0;
};

#endif // CURLTRANSPORT_H
