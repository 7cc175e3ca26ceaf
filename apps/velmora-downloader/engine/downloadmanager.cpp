// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadmanager.h"

#include "download.h"
#include "netrc.h"
#include "ratelimiter.h"
#include "readthrottle.h"
#include "publishedchecksums.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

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
} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
    , m_outputDirectory(defaultOutputDirectory())
    , m_rateLimiter(std::make_shared<RateLimiter>())
    , m_netrcPath(QDir::home().filePath(QStringLiteral(".netrc")))
{
    // Syncs of different files overlap on the disk; a few at a time is
    // where more stop helping.
    m_diskThreads.setMaxThreadCount(8);
    m_network = addNetwork();
}

QNetworkAccessManager *DownloadManager::addNetwork()
{
    auto *network = new QNetworkAccessManager(this);
    connect(network, &QNetworkAccessManager::authenticationRequired, this,
            &DownloadManager::onAuthenticationRequired);
    connect(network, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &DownloadManager::onProxyAuthenticationRequired);
    if (m_hasProxyRules)
        network->setProxyFactory(new RulesProxyFactory(m_proxyRules));
    m_networks.append(network);
    m_running.append(0);
    return network;
}

QNetworkReply *DownloadManager::get(const QNetworkRequest &request)
{
    const int PerNetwork = 6; // Qt's connections per host and manager
    const int wanted = (m_maxActive * m_connectionsPerFile + PerNetwork - 1) / PerNetwork;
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

DownloadManager::~DownloadManager()
{
    // Downloads may outlive the manager (their list owns them); they must
    // not reach back into it.
    for (Download *download : std::as_const(m_downloads)) {
        if (!download)
            continue;
        // Its connections ask the manager for their settings and replies.
        download->stopSegments();
        download->m_manager = nullptr;
    }
    // Each network's kept connections end while its thread still runs, so
    // that their TLS sessions are freed rather than left behind at exit.
    for (QNetworkAccessManager *network : std::as_const(m_networks))
        network->clearConnectionCache();
}

QString DownloadManager::defaultOutputDirectory()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

void DownloadManager::setProxyRules(const ProxyRules &rules)
{
    m_hasProxyRules = true;
    m_proxyRules = rules;
    for (QNetworkAccessManager *network : std::as_const(m_networks))
        network->setProxyFactory(new RulesProxyFactory(rules));
}

qint64 DownloadManager::rateLimit() const
{
    return m_rateLimiter->rate();
}

void DownloadManager::setRateLimit(qint64 bytesPerSecond)
{
    const qint64 rate = qBound(qint64(0), bytesPerSecond, RateLimiter::MaxRate);
    if (rate == m_rateLimiter->rate())
        return;
    m_rateLimiter->setRate(rate, ReadThrottle::clockMs());
    for (Download *download : std::as_const(m_downloads)) {
        if (download)
            download->limitsChanged();
    }
    Q_EMIT rateLimitChanged(rate);
}

void DownloadManager::setTrustedAuthorities(const QList<QSslCertificate> &authorities)
{
    m_tlsConfiguration.reset(new QSslConfiguration(QSslConfiguration::defaultConfiguration()));
    m_tlsConfiguration->setCaCertificates(authorities);
}

namespace {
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

void DownloadManager::onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    const int attempt = reply->property("velmora.credentialAttempts").toInt();
    reply->setProperty("velmora.credentialAttempts", attempt + 1);
    CredentialsRequest request;
    request.url = reply->url();
    request.realm = authenticator->realm();
    // The URL's own user name and password were refused, if it had any.
    request.retry = attempt > 0 || !request.url.userName().isEmpty();
    fillCredentials(request, serverKey(request.url, request.realm), attempt, authenticator);
}

void DownloadManager::onProxyAuthenticationRequired(const QNetworkProxy &proxy,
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
    fillCredentials(request, key, attempt, authenticator);
}

bool DownloadManager::fillCredentials(const CredentialsRequest &request, const QString &key,
                                      int attempt, QAuthenticator *authenticator)
{
    if (attempt >= MaxCredentialAttempts)
        return false;
    const auto fill = [authenticator](const QString &user, const QString &password) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
        return true;
    };
    if (attempt == 0 && m_sessionCredentials.contains(key)) {
        const auto known = m_sessionCredentials.value(key);
        return fill(known.first, known.second);
    }
    if (attempt == 0 && !request.proxy && !m_netrcPath.isEmpty()) {
        if (!m_netrcRead) {
            m_netrcRead = true;
            QString warning;
            if (!Netrc::read(m_netrcPath, &m_netrc, &warning))
                Q_EMIT notice(warning);
        }
        const Netrc::Credentials found = Netrc::lookup(m_netrc, request.url.host());
        if (found.found && !found.login.isEmpty())
            return fill(found.login, found.password);
    }
    QString user;
    QString password;
    if (!m_prompt)
        return false;
    // The user may take a while to answer: no download times out meanwhile.
    QList<QPointer<Download>> waiting;
    for (Download *download : std::as_const(m_downloads)) {
        if (download && download->m_inactivity.isActive()) {
            download->m_inactivity.stop();
            waiting << download;
        }
    }
    const bool answered = m_prompt(request, &user, &password);
    for (const QPointer<Download> &download : std::as_const(waiting)) {
        if (download && download->m_reply)
            download->m_inactivity.start();
    }
    if (!answered)
        return false;
    m_sessionCredentials.insert(key, qMakePair(user, password));
    return fill(user, password);
}

bool DownloadManager::setStateFile(const QString &path, QString *error)
{
    if (path.isEmpty()) {
        m_stateFile.reset();
        return true;
    }
    m_stateFile.reset(new StateFile(path));
    if (m_stateFile->load())
        return true;
    if (error)
        *error = m_stateFile->errorString();
    return false;
}

QUrl DownloadManager::urlFromUserInput(const QString &text, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QUrl();
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refuse(QCoreApplication::translate("DownloadManager", "empty URL"));
    // QUrl's reason without the parts it appends ("; source was ...").
    const auto reasonOf = [](const QUrl &url) {
        const QString reason = url.errorString().section(QLatin1Char(';'), 0, 0).trimmed();
        return reason.isEmpty() ? QCoreApplication::translate("DownloadManager", "not a URL")
                                : reason.left(1).toLower() + reason.mid(1);
    };
    QUrl url;
    if (trimmed.contains(QLatin1String("://"))) {
        // A scheme is given: the text is taken as it is. fromUserInput()
        // would guess again and turn "http://host:99999/" into a request to
        // a host called "http".
        url = QUrl(trimmed, QUrl::TolerantMode);
        if (!url.isValid())
            return refuse(reasonOf(url));
    } else {
        url = QUrl::fromUserInput(trimmed, QDir::currentPath(), QUrl::DefaultResolution);
        if (!url.isValid())
            return refuse(reasonOf(QUrl(QStringLiteral("http://") + trimmed, QUrl::TolerantMode)));
    }
    // As the state file gives it back (encoded, read strictly): "#" inside
    // a fragment, say, comes back as "%23", and a URL that compares unequal
    // there would not find its own .part on the next run.
    url = QUrl(QString::fromUtf8(url.toEncoded()), QUrl::StrictMode);
    if (!url.isValid())
        return refuse(reasonOf(url));
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && scheme != QLatin1String("file"))
        return refuse(
            QCoreApplication::translate(
                "DownloadManager", "unsupported scheme \"%1\" (http, https and file are supported)")
                .arg(scheme));
    if (scheme != QLatin1String("file") && url.host().isEmpty())
        return refuse(QCoreApplication::translate("DownloadManager", "no host name"));
    // fromUserInput() makes "file::x" of ":x": a path relative to nothing
    // (which QDir takes for one of Qt's resources).
    const QString localPath = url.toLocalFile();
    if (scheme == QLatin1String("file")
        && (!QDir::isAbsolutePath(localPath) || localPath.startsWith(QLatin1Char(':'))))
        return refuse(
            QCoreApplication::translate("DownloadManager", "neither a URL nor an existing file"));
    return url;
}

PublishedChecksums *DownloadManager::publishedChecksums()
{
    if (!m_publishedChecksums)
        m_publishedChecksums = new PublishedChecksums(this);
    return m_publishedChecksums;
}

Download *DownloadManager::create(const QUrl &url, const QString &directory)
{
    return add(new Download(url, this, directory));
}

Download *DownloadManager::restore(const StateFile::Row &row)
{
    auto *download = new Download(row.url, this, row.directory);

    Transfer::State state = Transfer::State::Waiting;
    QString text;
    if (row.state == QLatin1String("Finished")) {
        state = Transfer::State::Finished;
        text = row.statusText;
    } else if (row.state == QLatin1String("Failed")) {
        state = Transfer::State::Failed;
        text = row.statusText;
    } else if (row.state == QLatin1String("Paused")) {
        state = Transfer::State::Paused;
    }
    // The state's bare name (SavedList keeps it by its key): said in this
    // run's language.
    if (text == row.state)
        text.clear();
    download->restore(row.fileName, state, text, row.total, row.received, row.unconfirmed);
    download->m_credentialsForgotten = row.hadCredentials && row.url.userName().isEmpty();
    download->setRateLimit(row.rateLimit);
    download->setExpectedChecksum(Checksum::parse(row.checksum));
    return add(download);
}

bool DownloadManager::isPartInUse(const QString &partPath, const Download *except) const
{
    const QString path = QFileInfo(partPath).absoluteFilePath();
    for (const Download *download : m_downloads) {
        if (download && download != except && !download->partFilePath().isEmpty()
            && QFileInfo(download->partFilePath()).absoluteFilePath() == path)
            return true;
    }
    return false;
}

Download *DownloadManager::add(Download *download)
{
    m_position.insert(download, int(m_downloads.size()));
    m_downloads.append(download);
    // A download that stops frees a slot, taken on the next turn: a look
    // over the whole list at every change of every row would make pausing
    // 10,000 rows quadratic.
    connect(download, &Transfer::changed, this, &DownloadManager::scheduleSoon);
    // Let the caller add the row before anything happens to it.
    scheduleSoon();
    return download;
}

void DownloadManager::scheduleSoon()
{
    // One turn for all the downloads added or gone in this one, not a
    // timer each: a list of 100,000 comes and goes at once.
    if (m_schedulePending)
        return;
    m_schedulePending = true;
    QTimer::singleShot(0, this, [this] {
        m_schedulePending = false;
        schedule();
    });
}

void DownloadManager::sync(Download *download, std::function<QString()> job)
{
    const quint64 id = ++m_lastSyncJob;
    for (auto it = m_syncJobs.begin(); it != m_syncJobs.end();) {
        // A download waits for one sync at most.
        if (it.value() == download)
            it = m_syncJobs.erase(it);
        else
            ++it;
    }
    m_syncJobs.insert(id, download);
    m_diskThreads.start([this, id, job] {
        const QString error = job();
        QMetaObject::invokeMethod(
            this, [this, id, error] { synced(id, error); }, Qt::QueuedConnection);
    });
}

void DownloadManager::synced(quint64 job, const QString &error)
{
    Download *download = m_syncJobs.take(job);
    if (download)
        download->finishComplete(error);
}

void DownloadManager::forget(Download *download)
{
    // A gap where it was, closed up once the gaps are many: the whole list
    // goes one download at a time when the window closes.
    for (auto it = m_syncJobs.begin(); it != m_syncJobs.end();) {
        if (it.value() == download)
            it = m_syncJobs.erase(it);
        else
            ++it;
    }
    const auto position = m_position.find(download);
    if (position == m_position.end())
        return;
    m_downloads[position.value()] = nullptr;
    m_position.erase(position);
    if (m_position.size() < m_downloads.size() / 2) {
        m_downloads.removeAll(nullptr);
        for (int i = 0; i < m_downloads.size(); ++i)
            m_position[m_downloads.at(i)] = i;
    }
    scheduleSoon();
}

void DownloadManager::schedule()
{
    // Starting a download changes its state, which calls back in here.
    if (m_scheduling) {
        m_scheduleAgain = true;
        return;
    }
    m_scheduling = true;
    do {
        m_scheduleAgain = false;
        startWaiting();
    } while (m_scheduleAgain);
    m_scheduling = false;
}

void DownloadManager::startWaiting()
{
    int active = 0;
    for (const Download *download : std::as_const(m_downloads)) {
        if (!download)
            continue;
        const Transfer::State state = download->state();
        if (state == Transfer::State::Connecting || state == Transfer::State::Downloading
            || state == Transfer::State::Finishing)
            ++active;
    }
    for (int i = 0; i < m_downloads.size() && active < m_maxActive; ++i) {
        Download *download = m_downloads.at(i);
        if (download && download->state() == Transfer::State::Waiting && !download->isOnHold()) {
            download->start();
            ++active;
        }
    }
}
