// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CURLREQUEST_H
#define CURLREQUEST_H

#include "curlrequestowner.h"
#include "transferrequest.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include <curl/curl.h>

#ifdef VELMORA_HAVE_OPENSSL_TLS
#include <openssl/x509.h>
#endif

/*
 * One GET on an easy handle. curl's callbacks only store (headers, body,
 * certificate faults); the signals go out once curl has returned
 * (CurlRequestOwner::emitPending()), so that whatever the engine does in its
 * slots (read, release, another request) never runs inside curl.
 */
class CurlRequest : public TransferRequest
{
public:
    // The owner is the request's parent as well.
    CurlRequest(CurlRequestOwner *owner, QObject *parent, const RequestOptions &options, quint64 id,
                const CurlRequestSetup &setup);
    ~CurlRequest() override;

    int status() const override { return m_response.status; }
    QByteArray reasonPhrase() const override { return m_response.phrase; }
    QByteArray header(const QByteArray &name) const override
    {
        return m_response.headers.value(name.toLower());
    }
    QUrl url() const override { return m_response.url.isEmpty() ? m_options.url : m_response.url; }
    bool isFinished() const override { return m_finished; }
    qint64 bytesAvailable() const override { return m_bodyEnd - m_bodyRead; }
    qint64 read(char *data, qint64 max) override;
    void skipAvailable() override;
    TransferError error() const override { return m_error; }
    bool isEncrypted() const override { return m_encrypted; }
    QList<QSslError> tlsErrors() const override;
    QSslCertificate peerCertificate() const override;
    void release() override;

    void start();
    // The transport goes: the request ends, cancelled, without a signal.
    void detach();
    void onDone(CURLcode result);
    // Sends the request again with credentials, after a 401 or 407.
    void retryWith(const QString &key, const QString &user, const QString &password, bool proxy);
    void emitPending();

    quint64 id() const { return m_id; }
    CURL *easy() const { return m_easy; }
    const RequestOptions &options() const { return m_options; }
    bool viaProxy() const { return !m_proxy.isEmpty(); }
    QUrl proxyUrl() const { return m_proxyUrl; }
    int challengeStatus() const { return m_challenge; }
    QString challengeRealm() const { return m_challengeRealm; }
    // Counted per server and realm: a redirect to another host starts its
    // own count, so that it too gets its ~/.netrc entry first.
    int attempts(const QString &key) const { return m_attempts.value(key); }
    long challengeScheme() const { return m_challengeScheme; }

#ifdef VELMORA_HAVE_OPENSSL_TLS
    // What OpenSSL found wrong with the server's chain, and the chain's
    // first certificate, as DER (QSslCertificate loads Qt's TLS backend).
    void addTlsFault(int code, X509 *certificate);
    void setPeer(X509 *certificate);
    bool hasTlsFaults() const
    {
        return !m_tlsFaults.isEmpty();
    }
#endif
    // The URL whose host the certificate must name: the current one.
    QUrl hostUrl() const
    {
        return currentUrl();
    }

private:
    struct Response
    {
        int status = 0;
        QByteArray phrase;
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray lastName;
        QUrl url;
    };

    static size_t onHeaderLine(char *data, size_t size, size_t count, void *request);
    static size_t onBody(char *data, size_t size, size_t count, void *request);
#ifdef VELMORA_HAVE_OPENSSL_TLS
    static CURLcode onTlsContext(CURL *, void *context, void *request);
#endif
    size_t headerLine(const char *data, size_t size);
    size_t body(const char *data, size_t size);
    void endOfHeaders();
    void setOptions();
    QUrl currentUrl() const;
    void markPending()
    {
        m_owner->markPending(this);
    }
    // Null once the owner has gone.
    CurlRequestOwner *owner() const
    {
        return m_ownerObject ? m_owner : nullptr;
    }

    CurlRequestOwner *m_owner;
    QPointer<QObject> m_ownerObject;
    RequestOptions m_options;
    quint64 m_id;
    CURL *m_easy = nullptr;
    curl_slist *m_headers = nullptr;
    bool m_added = false;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_proxy;
    QUrl m_proxyUrl;
    QByteArray m_authorities;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_proxyUser;
    QByteArray m_proxyPassword;
    long m_proxyScheme = 0;

    Response m_hop; // the response whose headers are coming in
    Response m_response; // the latest complete one
    // A 401 or 407 that may be answered with credentials: neither its
    // headers nor its body go to the engine until that is decided.
    int m_challenge = 0;
    QString m_challengeRealm;
    long m_challengeScheme = 0;
    QHash<QString, int> m_attempts;
    // A redirect refused before curl would follow it.
    QNetworkReply::NetworkError m_refusedRedirect = QNetworkReply::NoError;

    // The body's bytes from m_bodyRead to m_bodyEnd. It keeps its size
    // while the request lasts: freed and taken again for every chunk, a
    // large buffer costs the system a mapping and its page faults each time.
    QByteArray m_body;
    qint64 m_bodyRead = 0;
    qint64 m_bodyEnd = 0;
    bool m_readPaused = false;
    QTimer *m_silence = nullptr; // RequestOptions::transferTimeoutMs
    bool m_timedOut = false;

    bool m_headersPending = false;
    bool m_dataPending = false;
    bool m_finishPending = false;
    bool m_finished = false;
    bool m_released = false;
    TransferError m_error;
    bool m_encrypted = false;
#ifdef VELMORA_HAVE_OPENSSL_TLS
    QVector<QPair<int, QByteArray>> m_tlsFaults;
#endif
    QByteArray m_peerDer;
};

#endif // CURLREQUEST_H
