// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "curltransport.h"

#include "tls.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QLocale>
#include <QMap>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <curl/curl.h>

#ifdef VELMORA_HAVE_OPENSSL_TLS
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#endif

#include <algorithm>
#include <cstring>

namespace {

const char *const UserAgent = "velmora-downloader/1.0";

// What the engine's texts and outcomes are written for: Qt's error codes.
// curl's are told in the same words, so that a row reads the same whichever
// transport fetched it.
QNetworkReply::NetworkError networkErrorOf(CURLcode code, bool viaProxy)
{
    switch (code) {
    case CURLE_OK:
        return QNetworkReply::NoError;
    case CURLE_COULDNT_CONNECT:
        return viaProxy ? QNetworkReply::ProxyConnectionRefusedError
                        : QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
        return viaProxy ? QNetworkReply::ProxyTimeoutError : QNetworkReply::TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QNetworkReply::SslHandshakeFailedError;
    // An early end, a reset, nothing at all: the server's side went away.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_TOO_MANY_REDIRECTS:
        return QNetworkReply::TooManyRedirectsError;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_FILE_COULDNT_READ_FILE:
        return QNetworkReply::ContentNotFoundError;
    case CURLE_REMOTE_ACCESS_DENIED:
        return QNetworkReply::ContentAccessDenied;
    case CURLE_LOGIN_DENIED:
        return QNetworkReply::AuthenticationRequiredError;
    case CURLE_ABORTED_BY_CALLBACK:
        return QNetworkReply::OperationCanceledError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return QNetworkReply::ProtocolFailure;
    case CURLE_PROXY:
        return QNetworkReply::UnknownProxyError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// An HTTP error status as Qt reports it besides the status itself.
QNetworkReply::NetworkError networkErrorOf(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status >= 500 ? QNetworkReply::UnknownServerError
                             : QNetworkReply::UnknownContentError;
    }
}

TransferError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return TransferError::Kind::None;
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

TransferError errorOf(QNetworkReply::NetworkError code, const QString &libraryText)
{
    TransferError error;
    error.kind = kindOf(code);
    if (!error.isError())
        return error;
    error.libraryText = libraryText;
    error.text = HttpResponse::errorText(code, libraryText);
    error.outcome = HttpResponse::classifyError(code);
    return error;
}

// The realm of a WWW-Authenticate or Proxy-Authenticate challenge, and the
// one scheme to answer it with: Digest where offered, else Basic.
QString realmOf(const QByteArray &challenge)
{
    static const QRegularExpression realm(QStringLiteral("realm=\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    return realm.match(QString::fromLatin1(challenge)).captured(1);
}

long authSchemeOf(const QByteArray &challenge)
{
    const QByteArray lower = challenge.toLower();
    if (lower.contains("digest"))
        return long(CURLAUTH_DIGEST);
    if (lower.contains("basic"))
        return long(CURLAUTH_BASIC);
    return long(CURLAUTH_BASIC | CURLAUTH_DIGEST);
}

#ifdef VELMORA_HAVE_OPENSSL_TLS
// Qt's names for OpenSSL's verify results, which the engine's texts use.
QSslError::SslError sslErrorOf(int code)
{
    switch (code) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return QSslError::UnableToDecryptCertificateSignature;
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return QSslError::UnableToDecodeIssuerPublicKey;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QSslError::CertificateSignatureFailed;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QSslError::CertificateExpired;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return QSslError::InvalidNotBeforeField;
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return QSslError::InvalidNotAfterField;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_REVOKED:
        return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA:
        return QSslError::InvalidCaCertificate;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return QSslError::PathLengthExceeded;
    case X509_V_ERR_INVALID_PURPOSE:
        return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED:
        return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED:
        return QSslError::CertificateRejected;
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return QSslError::HostNameMismatch;
    default:
        return QSslError::UnspecifiedError;
    }
}

QByteArray derOf(X509 *certificate)
{
    const int size = i2d_X509(certificate, nullptr);
    if (size <= 0)
        return QByteArray();
    QByteArray der(size, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    i2d_X509(certificate, &out);
    return der;
}

// Where a connection's TLS context keeps its transport and the number of
// the request that opened it.
int transportIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int requestIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}
#endif

} // namespace

/*
 * One GET on an easy handle. curl's callbacks only store (headers, body,
 * certificate faults); the signals go out once curl has returned
 * (CurlTransport::emitPending()), so that whatever the engine does in its
 * slots (read, release, another request) never runs inside curl.
 */
class CurlRequest : public TransferRequest
{
public:
    CurlRequest(CurlTransport *transport, const RequestOptions &options, quint64 id);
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
    void setPeer(X509 *certificate)
    {
        if (m_peerDer.isEmpty())
            m_peerDer = derOf(certificate);
    }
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
        m_transport->markPending(this);
    }

    QPointer<CurlTransport> m_transport;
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

CurlRequest::CurlRequest(CurlTransport *transport, const RequestOptions &options, quint64 id)
    : TransferRequest(transport)
    , m_transport(transport)
    , m_options(options)
    , m_id(id)
    , m_easy(curl_easy_init())
{
    if (m_transport->m_hasProxyRules) {
        m_proxyUrl = m_transport->m_proxyRules.proxyFor(options.url);
        m_proxy = m_proxyUrl.toEncoded();
    }
    m_authorities = m_transport->m_authorities;
    if (m_proxyUrl.userName().isEmpty()) {
        // Given for this proxy before: sent at once, as Qt does.
        const auto given = m_transport->m_proxyGiven.constFind(CurlTransport::proxyKey(m_proxyUrl));
        if (given != m_transport->m_proxyGiven.constEnd()) {
            m_proxyUser = given->user;
            m_proxyPassword = given->password;
            m_proxyScheme = given->scheme;
        }
    }
    if (options.transferTimeoutMs > 0) {
        m_silence = new QTimer(this);
        m_silence->setSingleShot(true);
        m_silence->setInterval(options.transferTimeoutMs);
        connect(m_silence, &QTimer::timeout, this, [this] {
            if (m_finished || !m_easy)
                return;
            m_timedOut = true;
            curl_multi_remove_handle(m_transport->m_multi, m_easy);
            m_added = false;
            onDone(CURLE_OPERATION_TIMEDOUT);
            m_transport->emitPending();
        });
    }
    setOptions();
}

CurlRequest::~CurlRequest()
{
    detach();
}

void CurlRequest::setOptions()
{
    CURL *easy = m_easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // The fragment is the client's own; curl would send it.
    curl_easy_setopt(easy, CURLOPT_URL, m_options.url.toEncoded(QUrl::RemoveFragment).constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent);
    // The bytes of the file as the server stores them: no Content-Encoding
    // asked for, none undone (a .tar.gz stays one).
    m_headers = curl_slist_append(m_headers, "Accept-Encoding: identity");
    for (const auto &header : m_options.headers)
        m_headers = curl_slist_append(m_headers, (header.first + ": " + header.second).constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);

    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(m_options.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     m_options.url.scheme() == QLatin1String("https") ? "https" : "http,https");
    // A user name and password are for the host they were given for.
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Asked for first, as Qt does: never sent to a server that did not.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH,
                     m_proxyScheme ? m_proxyScheme : long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    if (!m_proxyUser.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, m_proxyPassword.constData());
    }
    curl_easy_setopt(easy, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));

    // "" is no proxy at all, and no_proxy "" keeps curl from reading the
    // environment's: ProxyRules has read it already.
    curl_easy_setopt(easy, CURLOPT_PROXY, m_proxy.constData());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    if (!m_authorities.isEmpty()) {
        curl_blob blob;
        blob.data = m_authorities.data();
        blob.len = size_t(m_authorities.size());
        blob.flags = CURL_BLOB_NOCOPY; // m_authorities stays as long as the handle
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char *>(nullptr));
    }
#ifdef VELMORA_HAVE_OPENSSL_TLS
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &CurlRequest::onTlsContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
#endif

    if (m_options.ownConnection) {
        // A connection of its own, not a stream beside the file's others.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    }
    if (m_options.readBufferSize > 0) {
        // No single write larger than the bound (curl's own default is
        // 16 KiB; larger reads mean fewer calls for large files).
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE,
                         long(qBound(qint64(1024), m_options.readBufferSize, qint64(64 * 1024))));
    } else {
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlRequest::onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlRequest::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

void CurlRequest::start()
{
    if (m_silence)
        m_silence->start();
    m_added = curl_multi_add_handle(m_transport->m_multi, m_easy) == CURLM_OK;
    if (!m_added) {
        onDone(CURLE_FAILED_INIT);
        markPending();
    }
}

void CurlRequest::detach()
{
    if (m_transport && !m_body.isEmpty()) {
        m_transport->giveBuffer(std::move(m_body));
        m_body = QByteArray();
        m_bodyRead = m_bodyEnd = 0;
    }
    if (!m_easy)
        return;
    if (m_added && m_transport)
        curl_multi_remove_handle(m_transport->m_multi, m_easy);
    m_added = false;
    curl_easy_cleanup(m_easy);
    m_easy = nullptr;
    curl_slist_free_all(m_headers);
    m_headers = nullptr;
    if (!m_finished) {
        m_finished = true;
        m_error = errorOf(QNetworkReply::OperationCanceledError, QString());
    }
}

void CurlRequest::release()
{
    if (m_released)
        return;
    m_released = true;
    disconnect();
    if (m_transport)
        m_transport->m_requests.removeOne(this);
    detach();
    deleteLater();
}

qint64 CurlRequest::read(char *data, qint64 max)
{
    const qint64 count = qMin(max, bytesAvailable());
    if (count <= 0)
        return 0;
    std::memcpy(data, m_body.constData() + m_bodyRead, size_t(count));
    m_bodyRead += count;
    if (m_bodyRead == m_bodyEnd)
        m_bodyRead = m_bodyEnd = 0;
    // Room again: curl reads on (and may hand over more at once).
    if (m_readPaused && m_easy && bytesAvailable() <= m_options.readBufferSize / 2) {
        m_readPaused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }
    return count;
}

void CurlRequest::skipAvailable()
{
    QByteArray sink(int(qMin<qint64>(bytesAvailable(), 64 * 1024)), Qt::Uninitialized);
    while (bytesAvailable() > 0 && !sink.isEmpty())
        read(sink.data(), sink.size());
}

QList<QSslError> CurlRequest::tlsErrors() const
{
    QList<QSslError> errors;
#ifdef VELMORA_HAVE_OPENSSL_TLS
    for (const auto &fault : m_tlsFaults)
        errors << QSslError(sslErrorOf(fault.first),
                            fault.second.isEmpty() ? QSslCertificate()
                                                   : QSslCertificate(fault.second, QSsl::Der));
#endif
    return errors;
}

QSslCertificate CurlRequest::peerCertificate() const
{
    return m_peerDer.isEmpty() ? QSslCertificate() : QSslCertificate(m_peerDer, QSsl::Der);
}

#ifdef VELMORA_HAVE_OPENSSL_TLS
void CurlRequest::addTlsFault(int code, X509 *certificate)
{
    const QByteArray der = certificate ? derOf(certificate) : QByteArray();
    const QPair<int, QByteArray> fault(code, der);
    if (!m_tlsFaults.contains(fault))
        m_tlsFaults << fault;
}

namespace {
// Each fault of the chain is noted, as Qt does, rather than only the first
// that OpenSSL meets; the host name is checked here too. Then the handshake
// ends on the chain's last check, before any request is sent.
int verifyCertificate(int preverified, X509_STORE_CTX *store)
{
    auto *ssl =
        static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    // By the transport and the request's number: a connection kept for
    // later outlives the request that opened it.
    SSL_CTX *context = ssl ? SSL_get_SSL_CTX(ssl) : nullptr;
    auto *transport = context
        ? static_cast<CurlTransport *>(SSL_CTX_get_ex_data(context, transportIndex()))
        : nullptr;
    const quint64 id =
        context ? quint64(quintptr(SSL_CTX_get_ex_data(context, requestIndex()))) : 0;
    CurlRequest *request = transport ? transport->request(id) : nullptr;
    if (!request)
        return preverified;
    X509 *certificate = X509_STORE_CTX_get_current_cert(store);
    const int depth = X509_STORE_CTX_get_error_depth(store);
    if (!preverified)
        request->addTlsFault(X509_STORE_CTX_get_error(store), certificate);
    if (depth != 0 || !preverified)
        return 1;
    request->setPeer(certificate);
    const QUrl url = request->hostUrl();
    const QByteArray host = url.host().toUtf8();
    const bool matches = QHostAddress(url.host()).isNull()
        ? X509_check_host(certificate, host.constData(), size_t(host.size()), 0, nullptr) == 1
        : X509_check_ip_asc(certificate, host.constData(), 0) == 1;
    if (!matches)
        request->addTlsFault(X509_V_ERR_HOSTNAME_MISMATCH, certificate);
    return request->hasTlsFaults() ? 0 : 1;
}
} // namespace

CURLcode CurlRequest::onTlsContext(CURL *, void *context, void *request)
{
    auto *self = static_cast<CurlRequest *>(request);
    auto *tls = static_cast<SSL_CTX *>(context);
    SSL_CTX_set_ex_data(tls, transportIndex(), self->m_transport.data());
    SSL_CTX_set_ex_data(tls, requestIndex(), reinterpret_cast<void *>(quintptr(self->m_id)));
    SSL_CTX_set_verify(tls, SSL_VERIFY_PEER, &verifyCertificate);
    return CURLE_OK;
}
#endif

QUrl CurlRequest::currentUrl() const
{
    char *url = nullptr;
    if (m_easy && curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        return QUrl::fromEncoded(QByteArray(url));
    return m_options.url;
}

size_t CurlRequest::onHeaderLine(char *data, size_t size, size_t count, void *request)
{
    return static_cast<CurlRequest *>(request)->headerLine(data, size * count);
}

size_t CurlRequest::onBody(char *data, size_t size, size_t count, void *request)
{
    return static_cast<CurlRequest *>(request)->body(data, size * count);
}

size_t CurlRequest::headerLine(const char *data, size_t size)
{
    QByteArray line(data, int(size));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new response: the one before was a redirect or a challenge
        // that curl answers itself.
        m_hop = Response();
        const QList<QByteArray> parts = line.split(' ');
        m_hop.status = parts.value(1).toInt();
        const int phrase = line.indexOf(' ', line.indexOf(' ') + 1);
        m_hop.phrase = phrase > 0 ? line.mid(phrase + 1) : QByteArray();
        m_challenge = 0;
        return size;
    }
    if (line.isEmpty()) {
        endOfHeaders();
        return m_refusedRedirect == QNetworkReply::NoError ? size : 0;
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_hop.lastName.isEmpty()) {
        QByteArray &value = m_hop.headers[m_hop.lastName];
        value += ' ' + line.trimmed();
        return size;
    }
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return size;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    auto it = m_hop.headers.find(name);
    // Repeated in one response: one value, as Qt joins them.
    if (it != m_hop.headers.end())
        it.value() += ", " + value;
    else
        m_hop.headers.insert(name, value);
    m_hop.lastName = name;
    return size;
}

void CurlRequest::endOfHeaders()
{
    if (m_hop.status >= 100 && m_hop.status < 200) {
        m_hop = Response();
        return;
    }
    m_hop.url = currentUrl();
    m_response = m_hop;
    m_encrypted = m_response.url.scheme() == QLatin1String("https");
    if (m_silence)
        m_silence->start();
    const int status = m_response.status;
    if (status >= 300 && status < 400) {
        const QByteArray location = header("Location");
        if (location.isEmpty())
            return;
        // Refused here, before curl follows, with the reason Qt gives.
        const QUrl target = m_response.url.resolved(QUrl::fromEncoded(location));
        const QString scheme = target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            m_refusedRedirect = QNetworkReply::ProtocolUnknownError;
        else if (m_encrypted && scheme == QLatin1String("http"))
            m_refusedRedirect = QNetworkReply::InsecureRedirectError;
        return;
    }
    if (status == 401 || status == 407) {
        // Answered by curl with the credentials it has (the URL's, the
        // proxy URL's), or else by the engine's: the body is not the file.
        m_challenge = status;
        const QByteArray challenge =
            header(status == 401 ? "WWW-Authenticate" : "Proxy-Authenticate");
        m_challengeRealm = realmOf(challenge);
        m_challengeScheme = authSchemeOf(challenge);
        return;
    }
    m_headersPending = true;
    markPending();
}

size_t CurlRequest::body(const char *data, size_t size)
{
    if (m_challenge)
        return size; // a challenge's page
    if (m_silence)
        m_silence->start();
    const qint64 bound = m_options.readBufferSize;
    if (bound > 0 && bytesAvailable() > 0 && bytesAvailable() + qint64(size) > bound) {
        // Full: curl stops reading the socket, and TCP slows the sender,
        // until the engine takes some (read()).
        m_readPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (m_bodyEnd + qint64(size) > m_body.size()) {
        if (m_bodyRead > 0) {
            std::memmove(m_body.data(), m_body.constData() + m_bodyRead,
                         size_t(m_bodyEnd - m_bodyRead));
            m_bodyEnd -= m_bodyRead;
            m_bodyRead = 0;
        }
        if (m_body.isEmpty() && m_transport)
            m_body = m_transport->takeBuffer();
        if (m_bodyEnd + qint64(size) > m_body.size())
            m_body.resize(int(qMax(m_bodyEnd + qint64(size), qint64(m_body.size()) * 2)));
    }
    std::memcpy(m_body.data() + m_bodyEnd, data, size);
    m_bodyEnd += qint64(size);
    m_transport->m_largestBuffer = qMax(m_transport->m_largestBuffer, bytesAvailable());
    m_dataPending = true;
    markPending();
    return size;
}

void CurlRequest::onDone(CURLcode result)
{
    if (m_silence)
        m_silence->stop();
    if (m_challenge && result == CURLE_OK && m_transport && m_transport->askCredentials(this))
        return; // sent again
    if (m_challenge) {
        // Not answered: the engine gets the 401 or 407 as it is.
        m_challenge = 0;
        m_headersPending = true;
    }
    if (m_timedOut)
        result = CURLE_OPERATION_TIMEDOUT;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    if (m_refusedRedirect != QNetworkReply::NoError) {
        error = m_refusedRedirect;
    } else if (result != CURLE_OK) {
        error = networkErrorOf(result, viaProxy());
        // A body whose chunked framing turns to garbage is a broken
        // server, not a broken connection: asking again cannot help.
        if (result == CURLE_RECV_ERROR && std::strstr(m_errorBuffer, "chunked-encoding"))
            error = QNetworkReply::ProtocolFailure;
        long connectCode = 0;
        curl_easy_getinfo(m_easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode == 407)
            error = QNetworkReply::ProxyAuthenticationRequiredError;
    } else if (m_response.status >= 300 && m_response.status < 400) {
        // Not followed: no Location (or a limit curl did not count).
        error = QNetworkReply::ProtocolUnknownError;
    } else if (m_response.status >= 400) {
        error = networkErrorOf(m_response.status);
    }
    m_error = errorOf(error, QString::fromUtf8(m_errorBuffer).trimmed());
    // Qt reports a redirect it will not follow as an unknown protocol.
    if (error == QNetworkReply::ProtocolUnknownError && m_response.status >= 300
        && m_response.status < 400)
        m_error.kind = TransferError::Kind::UnfollowableRedirect;
    if (error == QNetworkReply::SslHandshakeFailedError) {
        m_encrypted = false;
#ifdef VELMORA_HAVE_OPENSSL_TLS
        // Where OpenSSL ended the handshake before a check of ours (or
        // curl checked the name itself): its verify result.
        long verify = X509_V_OK;
        curl_easy_getinfo(m_easy, CURLINFO_SSL_VERIFYRESULT, &verify);
        if (result == CURLE_PEER_FAILED_VERIFICATION && m_tlsFaults.isEmpty())
            addTlsFault(verify == X509_V_OK ? X509_V_ERR_HOSTNAME_MISMATCH : int(verify), nullptr);
#endif
    }
    // Its connection is kept for the next request already; the handle
    // goes with the request.
    if (m_added && m_transport)
        curl_multi_remove_handle(m_transport->m_multi, m_easy);
    m_added = false;
    m_finishPending = true;
    markPending();
}

void CurlRequest::retryWith(const QString &key, const QString &user, const QString &password,
                            bool proxy)
{
    curl_multi_remove_handle(m_transport->m_multi, m_easy);
    m_added = false;
    ++m_attempts[key];
    // The same hop again (after redirects, the URL that challenged),
    // answering the scheme it asked for at once.
    const QUrl url = m_response.url.isEmpty() ? m_options.url : m_response.url;
    curl_easy_setopt(m_easy, CURLOPT_URL,
                     url.toEncoded(QUrl::RemoveFragment | QUrl::RemoveUserInfo).constData());
    if (proxy) {
        m_proxyUser = user.toUtf8();
        m_proxyPassword = password.toUtf8();
        curl_easy_setopt(m_easy, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROXYPASSWORD, m_proxyPassword.constData());
        curl_easy_setopt(m_easy, CURLOPT_PROXYAUTH, m_challengeScheme);
    } else {
        m_user = user.toUtf8();
        m_password = password.toUtf8();
        curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_password.constData());
        curl_easy_setopt(m_easy, CURLOPT_HTTPAUTH, m_challengeScheme);
    }
    m_hop = Response();
    m_challenge = 0;
    m_errorBuffer[0] = '\0';
    start();
}

void CurlRequest::emitPending()
{
    // The engine may let go of the request in any of its slots.
    const QPointer<CurlRequest> self(this);
    if (m_headersPending) {
        m_headersPending = false;
        Q_EMIT headersReceived();
        if (!self || m_released)
            return;
    }
    if (m_dataPending) {
        m_dataPending = false;
        if (bytesAvailable() > 0)
            Q_EMIT readyRead();
        if (!self || m_released)
            return;
    }
    if (m_finishPending) {
        m_finishPending = false;
        m_finished = true;
        Q_EMIT finished();
    }
}

/*
 * A file: URL, read straight from the disk as the engine asks for it. curl
 * would read the whole file within one call, the event loop standing still
 * meanwhile, and hold what the engine has not taken yet in memory.
 */
class LocalFileRequest : public TransferRequest
{
public:
    LocalFileRequest(const QUrl &url, QObject *parent)
        : TransferRequest(parent)
        , m_url(url)
        , m_file(url.toLocalFile())
    {
        // Its signals come once the caller has connected to them.
        QMetaObject::invokeMethod(
            this, [this] { open(); }, Qt::QueuedConnection);
    }

    int status() const override { return 0; }
    QByteArray reasonPhrase() const override { return QByteArray(); }
    QByteArray header(const QByteArray &name) const override
    {
        return m_headers.value(name.toLower());
    }
    QUrl url() const override { return m_url; }
    bool isFinished() const override { return m_finished; }
    qint64 bytesAvailable() const override { return m_file.isOpen() ? m_file.bytesAvailable() : 0; }
    qint64 read(char *data, qint64 max) override
    {
        return m_file.isOpen() ? m_file.read(data, max) : 0;
    }
    void skipAvailable() override
    {
        if (m_file.isOpen())
            m_file.seek(m_file.size());
    }
    TransferError error() const override { return m_error; }
    bool isEncrypted() const override { return false; }
    QList<QSslError> tlsErrors() const override { return QList<QSslError>(); }
    QSslCertificate peerCertificate() const override { return QSslCertificate(); }
    void release() override
    {
        disconnect();
        m_released = true;
        m_file.close();
        deleteLater();
    }

private:
    void open()
    {
        if (m_released)
            return;
        const QFileInfo info(m_file.fileName());
        // In Qt's words, as the engine's texts have them.
        if (info.isDir()) {
            m_error = errorOf(
                QNetworkReply::ContentOperationNotPermittedError,
                QStringLiteral("Cannot open %1: Path is a directory").arg(m_url.toString()));
        } else if (!m_file.open(QIODevice::ReadOnly)) {
            m_error = errorOf(
                info.exists() ? QNetworkReply::ContentAccessDenied
                              : QNetworkReply::ContentNotFoundError,
                QStringLiteral("Error opening %1: %2").arg(m_url.toString(), m_file.errorString()));
        } else {
            m_headers.insert("content-length", QByteArray::number(m_file.size()));
            m_headers.insert("last-modified",
                             QLocale::c()
                                 .toString(info.lastModified().toUTC(),
                                           QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                 .toLatin1());
        }
        const QPointer<LocalFileRequest> self(this);
        if (!m_error.isError()) {
            Q_EMIT headersReceived();
            if (!self || m_released)
                return;
            if (bytesAvailable() > 0)
                Q_EMIT readyRead();
            if (!self || m_released)
                return;
        }
        m_finished = true;
        Q_EMIT finished();
    }

    QUrl m_url;
    QFile m_file;
    QMap<QByteArray, QByteArray> m_headers;
    TransferError m_error;
    bool m_finished = false;
    bool m_released = false;
};

CurlTransport::CurlTransport(QObject *parent)
    : QObject(parent)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised)
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlTransport::onSocketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlTransport::onTimerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { onActivity(CURL_SOCKET_TIMEOUT, 0); });
}

CurlTransport::~CurlTransport()
{
    for (CurlRequest *request : std::as_const(m_requests))
        request->detach();
    m_requests.clear();
    curl_multi_cleanup(m_multi);
    for (const Watch &watch : std::as_const(m_watches)) {
        delete watch.read;
        delete watch.write;
    }
}

TransferRequest *CurlTransport::get(const RequestOptions &options)
{
    if (options.url.isLocalFile())
        return new LocalFileRequest(options.url, this);
    auto *request = new CurlRequest(this, options, m_nextId++);
    m_requests.append(request);
    request->start();
    return request;
}

QObject *CurlTransport::probeOldProtocol(const QUrl &url, QObject *parent,
                                         std::function<void(const QString &protocol)> done)
{
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (m_hasProxyRules)
        proxy = ProxyRules::networkProxy(m_proxyRules.proxyFor(url));
    auto *probe = new Tls::OldProtocolProbe(url.host(), quint16(url.port(443)), proxy, parent);
    connect(probe, &Tls::OldProtocolProbe::finished, parent,
            [probe, done = std::move(done)](const QString &protocol) {
                probe->deleteLater();
                done(protocol);
            });
    return probe;
}

QByteArray CurlTransport::takeBuffer()
{
    return m_spareBuffers.isEmpty() ? QByteArray() : m_spareBuffers.takeLast();
}

void CurlTransport::giveBuffer(QByteArray &&buffer)
{
    // A few, for the next requests: a new one each time would be mapped,
    // faulted in and trimmed away again for every file.
    if (m_spareBuffers.size() < 4)
        m_spareBuffers.append(std::move(buffer));
}

QString CurlTransport::proxyKey(const QUrl &proxy)
{
    return proxy.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                          | QUrl::RemoveFragment);
}

CurlRequest *CurlTransport::request(quint64 id) const
{
    for (CurlRequest *request : m_requests) {
        if (request->id() == id)
            return request;
    }
    return nullptr;
}

void CurlTransport::setConnectionsWanted(int connections)
{
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, long(qMax(connections, 4)));
}

void CurlTransport::setProxyRules(const ProxyRules &rules)
{
    m_hasProxyRules = true;
    m_proxyRules = rules;
}

void CurlTransport::setTrustedAuthorities(const QList<QSslCertificate> &authorities)
{
    QByteArray pem;
    for (const QSslCertificate &authority : authorities)
        pem += authority.toPem();
    m_authorities = pem;
}

bool CurlTransport::askCredentials(CurlRequest *request)
{
    if (!m_credentials)
        return false;
    const bool proxy = request->challengeStatus() == 407;
    CredentialsRequest asked;
    asked.realm = request->challengeRealm();
    asked.proxy = proxy;
    QString key;
    int attempt = 0;
    if (proxy) {
        asked.url = request->proxyUrl();
        asked.url.setUserInfo(QString());
        key = TransportCredentials::key(asked.url, asked.realm, true);
        attempt = m_proxyAttempts.value(key);
        m_proxyAttempts[key] = attempt + 1;
        asked.retry = attempt > 0 || !request->proxyUrl().userName().isEmpty();
    } else {
        asked.url = request->url();
        key = TransportCredentials::key(asked.url, asked.realm);
        attempt = request->attempts(key);
        // The URL's own user name and password were refused, if it had any
        // for this server: they are never sent to another.
        const QUrl &original = request->options().url;
        asked.retry = attempt > 0
                      || (!original.userName().isEmpty()
                          && TransportCredentials::key(original, asked.realm) == key);
    }
    if (attempt >= TransportCredentials::MaxAttempts)
        return false;
    QString user;
    QString password;
    // The engine may ask the user, and run an event loop meanwhile: curl
    // is not inside a call here (afterCurl()).
    if (!m_credentials(asked, key, attempt, &user, &password))
        return false;
    if (proxy)
        m_proxyGiven.insert(proxyKey(asked.url),
                            { user.toUtf8(), password.toUtf8(), request->challengeScheme() });
    request->retryWith(key, user, password, proxy);
    return true;
}

int CurlTransport::onSocketCallback(void *, int socket, int what, void *transport, void *)
{
    static_cast<CurlTransport *>(transport)->watch(socket, what);
    return 0;
}

int CurlTransport::onTimerCallback(void *, long timeoutMs, void *transport)
{
    auto *self = static_cast<CurlTransport *>(transport);
    if (timeoutMs < 0)
        self->m_timer.stop();
    else
        self->m_timer.start(int(qMin(timeoutMs, long(24 * 3600 * 1000))));
    return 0;
}

void CurlTransport::watch(int socket, int what)
{
    Watch &watch = m_watches[socket];
    const auto notifier = [this, socket](QSocketNotifier *&slot, QSocketNotifier::Type type,
                                         bool wanted, int events) {
        if (!wanted) {
            if (slot) {
                // It may be the one whose signal is being handled.
                slot->setEnabled(false);
                slot->deleteLater();
                slot = nullptr;
            }
            return;
        }
        if (!slot) {
            slot = new QSocketNotifier(qintptr(socket), type, this);
            connect(slot, &QSocketNotifier::activated, this,
                    [this, socket, events] { onActivity(socket, events); });
        }
    };
    const bool remove = what == CURL_POLL_REMOVE;
    notifier(watch.read, QSocketNotifier::Read,
             !remove && (what == CURL_POLL_IN || what == CURL_POLL_INOUT), CURL_CSELECT_IN);
    notifier(watch.write, QSocketNotifier::Write,
             !remove && (what == CURL_POLL_OUT || what == CURL_POLL_INOUT), CURL_CSELECT_OUT);
    if (remove)
        m_watches.remove(socket);
}

void CurlTransport::onActivity(int socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, curl_socket_t(socket), events, &running);
    afterCurl();
}

void CurlTransport::afterCurl()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CurlRequest *request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
        const CURLcode result = message->data.result;
        if (request)
            request->onDone(result);
    }
    emitPending();
}

void CurlTransport::markPending(CurlRequest *request)
{
    if (!m_pending.contains(request))
        m_pending.append(request);
    // Outside curl's own calls (a read() that let curl go on): soon.
    if (!m_emitQueued) {
        m_emitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_emitQueued = false;
                emitPending();
            },
            Qt::QueuedConnection);
    }
}

void CurlTransport::emitPending()
{
    // Re-entered from a slot that runs an event loop of its own (a
    // dialog): the others' signals go on meanwhile, as with Qt's replies.
    while (!m_pending.isEmpty()) {
        const QPointer<CurlRequest> request = m_pending.takeFirst();
        if (request)
            request->emitPending();
    }
}
