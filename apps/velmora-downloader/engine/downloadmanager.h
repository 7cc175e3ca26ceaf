// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADMANAGER_H
#define DOWNLOADMANAGER_H

#include "transferstatus.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

#include "downloadcontext.h"
#include "proxyrules.h"
#include "qttransport.h"
#include "statefile.h"
#ifdef VELMORA_HAVE_CURL
#include "curltransport.h"
#endif

class Download;
class PublishedChecksums;
class QNetworkAccessManager;

/*
 * Owns the network access and the settings every download shares, and runs
 * at most maxActive() downloads at a time; the others wait in order. Each
 * download sees only its DownloadContext; requests go through one
 * RequestTransport: CurlTransport (libcurl's multi interface) where the
 * build has it, QtTransport (Qt's network access) where it has not or the
 * environment says VELMORA_TRANSPORT=qt.
 */
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    // Which transport the requests go through: "curl" or "qt".
    QString transportName() const
    {
        return m_qtTransport ? QStringLiteral("qt") : QStringLiteral("curl");
    }
    // On Qt's transport, the first of the manager's network access
    // managers, the one whose settings (the proxy) every other repeats;
    // null on curl's.
    QNetworkAccessManager *network() const
    {
        return m_qtTransport ? m_qtTransport->network() : nullptr;
    }
    // How many it keeps now: one per six connections its maxActive() slots
    // may use (connectionsPerFile() each); see QtTransport. 0 on curl's.
    int networkCount() const { return m_qtTransport ? m_qtTransport->networkCount() : 0; }

    QString outputDirectory() const { return m_outputDirectory; }
    void setOutputDirectory(const QString &dir) { m_outputDirectory = dir; }
    static QString defaultOutputDirectory();

    // What a user typed or passed on the command line, as a URL this
    // client can fetch: an existing local path is a file, anything else
    // without a scheme is http (QUrl::fromUserInput's rule). An invalid
    // URL, with the reason in *error, when it is none.
    static QUrl urlFromUserInput(const QString &text, QString *error = nullptr);

    // A download that receives nothing for this long fails.
    int inactivityTimeoutMs() const { return settings().inactivityTimeoutMs; }
    void setInactivityTimeoutMs(int ms) { m_context->settings().inactivityTimeoutMs = ms; }

    int maxRedirects() const { return settings().maxRedirects; }
    void setMaxRedirects(int count) { m_context->settings().maxRedirects = count; }

    // Which proxy each request goes through; none by default. The program
    // passes ProxyRules::fromEnvironment() and its --proxy.
    void setProxyRules(const ProxyRules &rules);

    // The authorities https servers are checked against, in place of Qt's
    // defaults (the system's); see Tls::trustedAuthorities().
    void setTrustedAuthorities(const QList<QSslCertificate> &authorities);
    // The TLS settings for every request, when they differ from Qt's.
    bool hasTlsConfiguration() const { return m_hasTrustedAuthorities; }
    QSslConfiguration tlsConfiguration() const;

    // A server (or proxy) that wants a user name and password gets, in turn:
    // those of the URL (Qt's own doing), those given earlier in this
    // session for the same server and realm, those of the netrc file, and
    // what the prompt returns (the window's dialog). None of these is ever
    // written to disk.
    using CredentialsRequest = ::CredentialsRequest;
    using CredentialsPrompt =
        std::function<bool(const CredentialsRequest &request, QString *user, QString *password)>;
    void setCredentialsPrompt(CredentialsPrompt prompt) { m_prompt = std::move(prompt); }
    // "~/.netrc" by default; empty: none.
    void setNetrcFile(const QString &path) { m_netrcPath = path; }
    QString netrcFile() const { return m_netrcPath; }

    int maxActive() const { return m_maxActive; }
    void setMaxActive(int count)
    {
        m_maxActive = qMax(1, count);
        connectionsChanged();
    }

    // How many connections one file may be fetched over at once (1 to
    // 16; 1 by default). More than one is used only where the server sends
    // ranges of the file and names its version (ETag or Last-Modified), and
    // for files of at least twice minSegmentSize(); see SegmentedFetch.
    int connectionsPerFile() const { return settings().connectionsPerFile; }
    void setConnectionsPerFile(int count)
    {
        m_context->settings().connectionsPerFile = qBound(1, count, 16);
        connectionsChanged();
    }
    // The smallest range worth a connection of its own (1 MiB by default).
    qint64 minSegmentSize() const { return settings().minSegmentSize; }
    void setMinSegmentSize(qint64 bytes)
    {
        m_context->settings().minSegmentSize = qMax(qint64(1), bytes);
    }

    // How often a transient failure is retried before the row fails.
    int maxRetries() const { return settings().maxRetries; }
    void setMaxRetries(int count) { m_context->settings().maxRetries = qMax(0, count); }
    // The first pause before a retry; each further one doubles, up to a
    // minute. Retry-After replaces it.
    qint64 retryDelayMs() const { return settings().retryDelayMs; }
    void setRetryDelayMs(qint64 ms) { m_context->settings().retryDelayMs = qMax(qint64(0), ms); }
    // The longest pause a server's Retry-After gets (5 minutes by default);
    // a longer one is cut to it, and the row says so.
    qint64 maxServerPauseMs() const { return settings().maxServerPauseMs; }
    void setMaxServerPauseMs(qint64 ms)
    {
        m_context->settings().maxServerPauseMs = qMax(qint64(0), ms);
    }
    // Real time per second of pause, 1.0 by default: the texts still say
    // "Retrying in 4 s" while a test waits 40 ms at 0.01.
    double retryTimeScale() const { return settings().retryTimeScale; }
    void setRetryTimeScale(double scale)
    {
        m_context->settings().retryTimeScale = qMax(0.0, scale);
    }

    // The most all downloads together read per second, shared evenly among
    // those that would read more; 0 (the default) is no limit. A change
    // applies at once, to running downloads too. Each download may have a
    // limit of its own besides (Download::setRateLimit()).
    qint64 rateLimit() const;
    void setRateLimit(qint64 bytesPerSecond);
    // The lowest speed: a download that gets fewer than lowSpeedLimit()
    // bytes a second on average over lowSpeedTimeMs() is a transient
    // failure, retried from its .part; 1 KiB/s over a minute by default, 0
    // either for no bound. Not while a speed limit of the user's for it is
    // below the bound.
    qint64 lowSpeedLimit() const { return settings().lowSpeedLimit; }
    void setLowSpeedLimit(qint64 bytesPerSecond)
    {
        m_context->settings().lowSpeedLimit = qMax(qint64(0), bytesPerSecond);
    }
    int lowSpeedTimeMs() const { return settings().lowSpeedTimeMs; }
    void setLowSpeedTimeMs(int ms) { m_context->settings().lowSpeedTimeMs = qMax(0, ms); }
    // Whether a download is checked against the SHA256SUMS published
    // beside it.
    bool verifyPublishedChecksums() const { return settings().verifyPublishedChecksums; }
    void setVerifyPublishedChecksums(bool verify)
    {
        m_context->settings().verifyPublishedChecksums = verify;
    }

    // The most a reply buffers before Qt stops reading from the socket.
    qint64 readBufferSize() const { return settings().readBufferSize; }
    void setReadBufferSize(qint64 bytes)
    {
        m_context->settings().readBufferSize = qMax(qint64(4096), bytes);
    }

    // The folders' lists of checksums (verifyPublishedChecksums(): for
    // downloads without a checksum of their own, SHA256SUMS or SHA512SUMS),
    // fetched once each.
    PublishedChecksums *publishedChecksums();

    // Where unfinished .part files are recorded, so that a later run
    // continues them; none (the default) keeps nothing between runs.
    // The manager owns the state file. False when the file was damaged:
    // *error says so, and the state starts empty.
    bool setStateFile(const QString &path, QString *error = nullptr);
    StateFile *stateFile() const { return m_stateFile.get(); }

    // A new download, queued as Waiting; the caller owns it (the window's
    // table binding takes it). It starts when a slot is free. If an earlier run left a
    // .part of this URL in the output folder, the download continues it.
    // Into directory instead, when one is given.
    Download *create(const QUrl &url, const QString &directory = QString());
    // A row of the saved list, as it was: unfinished rows are queued again,
    // finished and failed ones stay so until the user acts.
    Download *restore(const StateFile::Row &row);
    // Whether another download of this manager writes to partPath.
    bool isPartInUse(const QString &partPath, const Download *except) const;

    // Starts waiting downloads while slots are free.
    void schedule();

Q_SIGNALS:
    // Something the user should know that belongs to no row, such as a
    // netrc file that is not private; the program prints it.
    void notice(const QString &text);
    // The download called name may wait a long time (a server's
    // Retry-After): status says how long and until when, and the program
    // prints it, for a run that no one watches.
    void serverPause(const QString &name, const TransferStatus &status);
    // setRateLimit() changed the limit for all downloads.
    void rateLimitChanged(qint64 bytesPerSecond);

private:
    const DownloadSettings &settings() const { return m_context->settings(); }
    bool fillCredentials(const CredentialsRequest &request, const QString &key, int attempt,
                         QString *user, QString *password);
    void forget(Download *download);
    void startWaiting();
    Download *add(Download *download);
    void scheduleSoon();
    void connectionsChanged();
    // Calls configure with the transport in use, whichever it is.
    template<typename Configure> void configureTransport(Configure configure)
    {
        if (m_qtTransport)
            configure(*m_qtTransport);
#ifdef VELMORA_HAVE_CURL
        if (m_curlTransport)
            configure(*m_curlTransport);
#endif
    }

    QString m_outputDirectory;
    int m_maxActive = 4;
    CredentialsPrompt m_prompt;
    QString m_netrcPath;
    bool m_netrcRead = false;
    QByteArray m_netrc;
    // Given in this session, by "scheme://host:port realm".
    QHash<QString, QPair<QString, QString>> m_sessionCredentials;
    std::unique_ptr<StateFile> m_stateFile;
    QList<Download *> m_downloads; // in order; null where one was forgotten
    QHash<const Download *, int> m_position; // in m_downloads
    bool m_scheduling = false;
    bool m_scheduleAgain = false;
    bool m_schedulePending = false;
    PublishedChecksums *m_publishedChecksums = nullptr; // a child, made when first needed
    bool m_hasTrustedAuthorities = false;
    QList<QSslCertificate> m_trustedAuthorities;
    // One of these, the other null.
    std::unique_ptr<QtTransport> m_qtTransport;
#ifdef VELMORA_HAVE_CURL
    std::unique_ptr<CurlTransport> m_curlTransport;
#endif
    // After the transport, so that it goes first (and with it the disk
    // threads, whose destructor waits for the jobs still running).
    std::unique_ptr<DownloadContext> m_context;
};

#endif // DOWNLOADMANAGER_H
