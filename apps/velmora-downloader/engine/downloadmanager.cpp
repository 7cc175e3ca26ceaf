// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadmanager.h"

#include "download.h"
#include "netrc.h"
#include "publishedchecksums.h"
#include "ratelimiter.h"
#include "readthrottle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <utility>

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
    , m_outputDirectory(defaultOutputDirectory())
    , m_netrcPath(QDir::home().filePath(QStringLiteral(".netrc")))
{
    RequestTransport *transport = nullptr;
#ifdef VELMORA_HAVE_CURL
    // Qt's stays selectable, to compare the two on one machine.
    if (qgetenv("VELMORA_TRANSPORT") != "qt") {
        m_curlTransport = std::make_unique<CurlTransport>();
        transport = m_curlTransport.get();
    }
#endif
    if (!transport) {
        m_qtTransport = std::make_unique<QtTransport>();
        transport = m_qtTransport.get();
    }
    DownloadContext::Hooks hooks;
    hooks.schedule = [this] { schedule(); };
    hooks.scheduleSoon = [this] { scheduleSoon(); };
    hooks.forget = [this](Download *download) { forget(download); };
    hooks.stateFile = [this] { return m_stateFile.get(); };
    hooks.publishedChecksums = [this] { return publishedChecksums(); };
    m_context = std::make_unique<DownloadContext>(transport, std::move(hooks));
    connect(m_context.get(), &DownloadContext::serverPause, this, &DownloadManager::serverPause);
    configureTransport([this](auto &configured) {
        configured.setCredentials([this](const CredentialsRequest &request, const QString &key,
                                         int attempt, QString *user, QString *password) {
            return fillCredentials(request, key, attempt, user, password);
        });
    });
    connectionsChanged();
}

DownloadManager::~DownloadManager()
{
    // Downloads may outlive the manager (their list owns them); they end
    // their connections, which ask the context for their settings and
    // requests, and do not reach back into it.
    Q_EMIT m_context->closing();
    m_downloads.clear();
    m_position.clear();
}

QString DownloadManager::defaultOutputDirectory()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

void DownloadManager::setProxyRules(const ProxyRules &rules)
{
    configureTransport([&rules](auto &configured) { configured.setProxyRules(rules); });
}

void DownloadManager::connectionsChanged()
{
    const int connections = m_maxActive * settings().connectionsPerFile;
    configureTransport(
        [connections](auto &configured) { configured.setConnectionsWanted(connections); });
}

qint64 DownloadManager::rateLimit() const
{
    return m_context->sharedLimiter()->rate();
}

void DownloadManager::setRateLimit(qint64 bytesPerSecond)
{
    const qint64 rate = qBound(qint64(0), bytesPerSecond, RateLimiter::MaxRate);
    if (rate == m_context->sharedLimiter()->rate())
        return;
    m_context->sharedLimiter()->setRate(rate, ReadThrottle::clockMs());
    Q_EMIT m_context->limitsChanged();
    Q_EMIT rateLimitChanged(rate);
}

void DownloadManager::setTrustedAuthorities(const QList<QSslCertificate> &authorities)
{
    m_hasTrustedAuthorities = true;
    m_trustedAuthorities = authorities;
    configureTransport(
        [&authorities](auto &configured) { configured.setTrustedAuthorities(authorities); });
}

QSslConfiguration DownloadManager::tlsConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (m_hasTrustedAuthorities)
        configuration.setCaCertificates(m_trustedAuthorities);
    return configuration;
}

bool DownloadManager::fillCredentials(const CredentialsRequest &request, const QString &key,
                                      int attempt, QString *user, QString *password)
{
    const auto fill = [user, password](const QString &knownUser, const QString &knownPassword) {
        *user = knownUser;
        *password = knownPassword;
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
    if (!m_prompt)
        return false;
    // The user may take a while to answer: no download times out meanwhile.
    Q_EMIT m_context->promptStarted();
    QString given;
    QString givenPassword;
    const bool answered = m_prompt(request, &given, &givenPassword);
    Q_EMIT m_context->promptEnded();
    if (!answered)
        return false;
    m_sessionCredentials.insert(key, qMakePair(given, givenPassword));
    return fill(given, givenPassword);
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
        m_publishedChecksums = new PublishedChecksums(m_context.get(), this);
    return m_publishedChecksums;
}

Download *DownloadManager::create(const QUrl &url, const QString &directory)
{
    return add(
        new Download(url, m_context.get(), directory.isEmpty() ? m_outputDirectory : directory));
}

Download *DownloadManager::restore(const StateFile::Row &row)
{
    auto *download = new Download(row.url, m_context.get(),
                                  row.directory.isEmpty() ? m_outputDirectory : row.directory);

    Transfer::State state = Transfer::State::Waiting;
    if (row.state == QLatin1String("Finished"))
        state = Transfer::State::Finished;
    else if (row.state == QLatin1String("Failed"))
        state = Transfer::State::Failed;
    else if (row.state == QLatin1String("Paused"))
        state = Transfer::State::Paused;
    // Only a finished or failed row says again why; the others start over.
    TransferStatus status;
    if (state == Transfer::State::Finished || state == Transfer::State::Failed) {
        if (row.hasStatus)
            status = row.status;
        // A list of an earlier version kept the text alone, in the language
        // of the run that wrote it; the state's bare name (kept by its key)
        // is said in this run's.
        else if (!row.statusText.isEmpty() && row.statusText != row.state)
            status = TransferStatus::of(TransferStatus::Reason::SavedText, row.statusText);
    }
    download->restore(row.fileName, state, status, row.total, row.received, !row.unconfirmed);
    download->setCredentialsForgotten(row.hadCredentials && row.url.userName().isEmpty());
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

void DownloadManager::forget(Download *download)
{
    // A gap where it was, closed up once the gaps are many: the whole list
    // goes one download at a time when the window closes.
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
