// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "curlrequest.h"

#include "curlerrors.h"

#include <QHostAddress>
#include <QRegularExpression>

#ifdef VELMORA_HAVE_OPENSSL_TLS
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#endif

#include <cstring>

using CurlErrors::errorOf;
using CurlErrors::networkErrorOf;
#ifdef VELMORA_HAVE_OPENSSL_TLS
using CurlErrors::sslErrorOf;
#endif

namespace {

const char *const UserAgent = "velmora-downloader/1.0";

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

// Where a connection's TLS context keeps its owner and the number of
// the request that opened it.
int ownerIndex()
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

CurlRequest::CurlRequest(CurlRequestOwner *owner, QObject *parent, const RequestOptions &options,
                         quint64 id, const CurlRequestSetup &setup)
    : TransferRequest(parent)
    , m_owner(owner)
    , m_ownerObject(parent)
    , m_options(options)
    , m_id(id)
    , m_easy(curl_easy_init())
    , m_proxy(setup.proxyUrl.toEncoded())
    , m_proxyUrl(setup.proxyUrl)
    , m_authorities(setup.authorities)
    , m_proxyUser(setup.proxyUser)
    , m_proxyPassword(setup.proxyPassword)
    , m_proxyScheme(setup.proxyScheme)
{
    if (options.transferTimeoutMs > 0) {
        m_silence = new QTimer(this);
        m_silence->setSingleShot(true);
        m_silence->setInterval(options.transferTimeoutMs);
        connect(m_silence, &QTimer::timeout, this, [this] {
            if (m_finished || !m_easy)
                return;
            m_timedOut = true;
            m_owner->removeHandle(m_easy);
            m_added = false;
            onDone(CURLE_OPERATION_TIMEDOUT);
            m_owner->emitPending();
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
    m_added = m_owner->addHandle(m_easy);
    if (!m_added) {
        onDone(CURLE_FAILED_INIT);
        markPending();
    }
}

void CurlRequest::detach()
{
    if (owner() && !m_body.isEmpty()) {
        owner()->giveBuffer(std::move(m_body));
        m_body = QByteArray();
        m_bodyRead = m_bodyEnd = 0;
    }
    if (!m_easy)
        return;
    if (m_added && owner())
        owner()->removeHandle(m_easy);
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
    if (owner())
        owner()->forget(this);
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
void CurlRequest::setPeer(X509 *certificate)
{
    if (m_peerDer.isEmpty())
        m_peerDer = derOf(certificate);
}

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
    auto *owner = context
        ? static_cast<CurlRequestOwner *>(SSL_CTX_get_ex_data(context, ownerIndex()))
        : nullptr;
    const quint64 id =
        context ? quint64(quintptr(SSL_CTX_get_ex_data(context, requestIndex()))) : 0;
    CurlRequest *request = owner ? owner->request(id) : nullptr;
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
    SSL_CTX_set_ex_data(tls, ownerIndex(), self->owner());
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
        if (m_body.isEmpty() && owner())
            m_body = owner()->takeBuffer();
        if (m_bodyEnd + qint64(size) > m_body.size())
            m_body.resize(int(qMax(m_bodyEnd + qint64(size), qint64(m_body.size()) * 2)));
    }
    std::memcpy(m_body.data() + m_bodyEnd, data, size);
    m_bodyEnd += qint64(size);
    m_owner->noteBuffered(bytesAvailable());
    m_dataPending = true;
    markPending();
    return size;
}

void CurlRequest::onDone(CURLcode result)
{
    if (m_silence)
        m_silence->stop();
    if (m_challenge && result == CURLE_OK && owner() && owner()->askCredentials(this))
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
    if (m_added && owner())
        owner()->removeHandle(m_easy);
    m_added = false;
    m_finishPending = true;
    markPending();
}

void CurlRequest::retryWith(const QString &key, const QString &user, const QString &password,
                            bool proxy)
{
    m_owner->removeHandle(m_easy);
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
