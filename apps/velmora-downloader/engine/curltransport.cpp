// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "curltransport.h"

#include "curlrequest.h"
#include "localfilerequest.h"
#include "tls.h"

#include <QNetworkProxy>
#include <QSocketNotifier>

#include <curl/curl.h>

// Both curl callbacks are static functions, so each is given this object as its data pointer and
// casts it back. curl keeps that pointer for as long as m_multi lives.
CurlTransport::CurlTransport(QObject *parent)
    : QObject(parent)
{
    // A function-local static, so curl's global setup runs once per process, on the first
    // construction, and before the first curl_multi_init().
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised)
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlTransport::onSocketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlTransport::onTimerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT names no socket: it tells curl that its timeout has passed and lets it
    // do whatever is due.
    connect(&m_timer, &QTimer::timeout, this, [this] { onActivity(CURL_SOCKET_TIMEOUT, 0); });
}

CurlTransport::~CurlTransport()
{
    // Requests are detached while m_multi is still valid, since removeHandle() needs it.
    for (CurlRequest *request : std::as_const(m_requests))
        request->detach();
    m_requests.clear();
    curl_multi_cleanup(m_multi);
    // Freed only after curl_multi_cleanup(), which may still report sockets to watch() while it
    // closes the connections it kept.
    for (const Watch &watch : std::as_const(m_watches)) {
        delete watch.read;
        delete watch.write;
    }
}

TransferRequest *CurlTransport::get(const RequestOptions &options)
{
    // A local file never reaches curl. Its request has this object as parent but is not listed in
    // m_requests.
    if (options.url.isLocalFile())
        return new LocalFileRequest(options.url, this);
    auto *request = new CurlRequest(this, this, options, m_nextId++, setupFor(options.url));
    // Listed before start(), so that request(id) can already find it during anything start() sets
    // off.
    m_requests.append(request);
    request->start();
    return request;
}

QObject *CurlTransport::probeOldProtocol(const QUrl &url, QObject *parent,
                                         std::function<void(const QString &protocol)> done)
{
    // NoProxy rather than a default-constructed proxy, which would let Qt apply the application's
    // own. It stands until setProxyRules() has been called.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (m_hasProxyRules)
        proxy = ProxyRules::networkProxy(m_proxyRules.proxyFor(url));
    auto *probe = new Tls::OldProtocolProbe(url.host(), quint16(url.port(443)), proxy, parent);
    connect(probe, &Tls::OldProtocolProbe::finished, parent,
            [probe, done = std::move(done)](const QString &protocol) {
                // deleteLater(), because the probe is still emitting the signal handled here. If
                // the caller deletes the probe earlier, the connection goes with it and done is
                // never called.
                probe->deleteLater();
                done(protocol);
            });
    return probe;
}

CurlRequestSetup CurlTransport::setupFor(const QUrl &url) const
{
    CurlRequestSetup setup;
    if (m_hasProxyRules)
        setup.proxyUrl = m_proxyRules.proxyFor(url);
    setup.authorities = m_authorities;
    // A user name in the proxy's own URL wins over remembered credentials.
    if (setup.proxyUrl.userName().isEmpty()) {
        // Given for this proxy before: sent at once, as Qt does.
        const auto given = m_proxyGiven.constFind(proxyKey(setup.proxyUrl));
        if (given != m_proxyGiven.constEnd()) {
            setup.proxyUser = given->user;
            setup.proxyPassword = given->password;
            setup.proxyScheme = given->scheme;
        }
    }
    return setup;
}

bool CurlTransport::addHandle(void *easy)
{
    return curl_multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlTransport::removeHandle(void *easy)
{
    curl_multi_remove_handle(m_multi, easy);
}

void CurlTransport::forget(CurlRequest *request)
{
    // Only the listing goes: request(id) stops finding it and the destructor will not detach it.
    m_requests.removeOne(request);
}

void CurlTransport::noteBuffered(qint64 bytes)
{
    m_largestBuffer = qMax(m_largestBuffer, bytes);
}

QByteArray CurlTransport::takeBuffer()
{
    return m_spareBuffers.isEmpty() ? QByteArray() : m_spareBuffers.takeLast();
}

// At most four buffers are kept. A fifth is not moved from, so it stays with the caller.
void CurlTransport::giveBuffer(QByteArray &&buffer)
{
    // A few, for the next requests: a new one each time would be mapped,
    // faulted in and trimmed away again for every file.
    if (m_spareBuffers.size() < 4)
        m_spareBuffers.append(std::move(buffer));
}

QString CurlTransport::proxyKey(const QUrl &proxy)
{
    // Scheme, host and port remain, so a proxy written with a user name and the same one without
    // share an entry. askCredentials() stores and setupFor() looks up by this same key.
    return proxy.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                          | QUrl::RemoveFragment);
}

CurlRequest *CurlTransport::request(quint64 id) const
{
    // Numbers are handed out in rising order and not reused, so a number kept by an old connection
    // yields null once its request is forgotten, not some newer request.
    for (CurlRequest *request : m_requests) {
        if (request->id() == id)
            return request;
    }
    return nullptr;
}

void CurlTransport::setConnectionsWanted(int connections)
{
    // This sizes curl's cache of open connections, with a floor: 1 wanted gives 4, 16 gives 16.
    // The cast matters because curl_multi_setopt() is variadic and reads a long.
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

// Proxy attempts are counted here, across requests, while a server's are counted by the request
// itself, which gets the key through retryWith(). On the first 407 for a key, attempt is 0 and 1
// is stored; on the second, attempt is 1 and the engine is told it is a retry.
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
        // The user info is dropped from what the engine sees and from the key; the retry test
        // below therefore goes back to proxyUrl().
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
    // Stored by proxy alone, without the realm, because setupFor() runs before any challenge has
    // named one.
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

// A negative timeout means curl wants no timer. Zero still goes through the event loop, so curl is
// not re-entered from its own callback. The cap of one day, 86400000 ms, keeps the value within an
// int.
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
    // Brings one direction in line with what curl wants, and leaves a notifier that is already
    // right alone. Going from CURL_POLL_IN to CURL_POLL_INOUT keeps the read notifier and adds a
    // write one; going on to CURL_POLL_OUT drops the read one.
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
    // Last, because the watch reference points into this entry.
    if (remove)
        m_watches.remove(socket);
}

void CurlTransport::onActivity(int socket, int events)
{
    int running = 0;
    // The running count is not used: finished transfers are read from curl's message queue in
    // afterCurl().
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
        // Copied before onDone(), since the message does not outlive the removal of its easy
        // handle from the multi handle.
        const CURLcode result = message->data.result;
        if (request)
            request->onDone(result);
    }
    emitPending();
}

void CurlTransport::markPending(CurlRequest *request)
{
    // A request waits in the list once, however often it is marked; its emitPending() sends what
    // has gathered by then.
    if (!m_pending.contains(request))
        m_pending.append(request);
    // Outside curl's own calls (a read() that let curl go on): soon.
    if (!m_emitQueued) {
        m_emitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before emitting, so that a request marked from a slot can queue another
                // call. If afterCurl() has emptied the list first, this one finds nothing to do.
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
        // Taken off the list before it emits, so a request marked again meanwhile is appended and
        // served by this same loop. The QPointer turns null if an earlier request's slot deleted
        // this one.
        const QPointer<CurlRequest> request = m_pending.takeFirst();
        if (request)
            request->emitPending();
    }
}
