// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADMANAGER_H
#define DOWNLOADMANAGER_H

#include <QHash>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

#include "proxyrules.h"
#include "statefile.h"

class Download;
class PublishedChecksums;
class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

/*
 * Owns the network access and the settings every download shares, and runs
 * at most maxActive() downloads at a time; the others wait in order.
 */
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    // The first of the manager's network access managers; the one whose
    // settings (the proxy) every other repeats.
    QNetworkAccessManager *network() const { return m_network; }
    // Sends a GET through the least busy of them. Qt's HTTP stack opens at
    // most six connections to a host for each manager and queues the rest,
    // so the manager keeps one per six connections its maxActive() slots
    // may use (connectionsPerFile() each): 50 downloads at once from one
    // host run 50 connections, not six.
    QNetworkReply *get(const QNetworkRequest &request);
    // How many it keeps now.
    int networkCount() const { return int(m_networks.size()); }

    QString outputDirectory() const { return m_outputDirectory; }
    void setOutputDirectory(const QString &dir) { m_outputDirectory = dir; }
    static QString defaultOutputDirectory();

    // What a user typed or passed on the command line, as a URL this
    // client can fetch: an existing local path is a file, anything else
    // without a scheme is http (QUrl::fromUserInput's rule). An invalid
    // URL, with the reason in *error, when it is none.
    static QUrl urlFromUserInput(const QString &text, QString *error = nullptr);

    // A download that receives nothing for this long fails.
    int inactivityTimeoutMs() const { return m_inactivityTimeoutMs; }
    void setInactivityTimeoutMs(int ms) { m_inactivityTimeoutMs = ms; }

    int maxRedirects() const { return m_maxRedirects; }
    void setMaxRedirects(int count) { m_maxRedirects = count; }

    // Which proxy each request goes through; none by default. The program
    // passes ProxyRules::fromEnvironment() and its --proxy.
    void setProxyRules(const ProxyRules &rules);

    // The authorities https servers are checked against, in place of Qt's
    // defaults (the system's); see Tls::trustedAuthorities().
    void setTrustedAuthorities(const QList<QSslCertificate> &authorities);
    // The TLS settings for every request, when they differ from Qt's.
    bool hasTlsConfiguration() const { return bool(m_tlsConfiguration); }
    QSslConfiguration tlsConfiguration() const
    {
        return m_tlsConfiguration ? *m_tlsConfiguration : QSslConfiguration::defaultConfiguration();
    }

    // A server (or proxy) that wants a user name and password gets, in turn:
    // those of the URL (Qt's own doing), those given earlier in this
    // session for the same server and realm, those of the netrc file, and
    // what the prompt returns (the window's dialog). None of these is ever
    // written to disk.
    struct CredentialsRequest
    {
        QUrl url; // the request's, or the proxy's
        QString realm;
        bool proxy = false;
        bool retry = false; // what was given before was refused
    };
    using CredentialsPrompt =
        std::function<bool(const CredentialsRequest &request, QString *user, QString *password)>;
    void setCredentialsPrompt(CredentialsPrompt prompt) { m_prompt = std::move(prompt); }
    // "~/.netrc" by default; empty: none.
    void setNetrcFile(const QString &path) { m_netrcPath = path; }
    QString netrcFile() const { return m_netrcPath; }

    int maxActive() const { return m_maxActive; }
    void setMaxActive(int count) { m_maxActive = qMax(1, count); }

    // How many connections one file may be fetched over at once (1 to
    // 16; 1 by default). More than one is used only where the server sends
    // ranges of the file and names its version (ETag or Last-Modified), and
    // for files of at least twice minSegmentSize(); see SegmentedFetch.
    int connectionsPerFile() const { return m_connectionsPerFile; }
    void setConnectionsPerFile(int count) { m_connectionsPerFile = qBound(1, count, 16); }
    // The smallest range worth a connection of its own (1 MiB by default).
    qint64 minSegmentSize() const { return m_minSegmentSize; }
    void setMinSegmentSize(qint64 bytes) { m_minSegmentSize = qMax(qint64(1), bytes); }

    // How often a transient failure is retried before the row fails.
    int maxRetries() const { return m_maxRetries; }
    void setMaxRetries(int count) { m_maxRetries = qMax(0, count); }
    // The first pause before a retry; each further one doubles, up to a
    // minute. Retry-After replaces it.
    qint64 retryDelayMs() const { return m_retryDelayMs; }
    void setRetryDelayMs(qint64 ms) { m_retryDelayMs = qMax(qint64(0), ms); }
    // Real time per second of pause, 1.0 by default: the texts still say
    // "Retrying in 4 s" while a test waits 40 ms at 0.01.
    double retryTimeScale() const { return m_retryTimeScale; }
    void setRetryTimeScale(double scale) { m_retryTimeScale = qMax(0.0, scale); }

    // The most all downloads together may read, in bytes a second; 0 for
    // no limit.
    qint64 rateLimit() const { return m_rateLimit; }
    void setRateLimit(qint64 bytesPerSecond) { m_rateLimit = qMax(qint64(0), bytesPerSecond); }
    // Whether a download is checked against the SHA256SUMS published
    // beside it.
    bool verifyPublishedChecksums() const { return m_verifyPublishedChecksums; }
    void setVerifyPublishedChecksums(bool verify) { m_verifyPublishedChecksums = verify; }

    // The most a reply buffers before Qt stops reading from the socket.
    qint64 readBufferSize() const { return m_readBufferSize; }
    void setReadBufferSize(qint64 bytes) { m_readBufferSize = qMax(qint64(4096), bytes); }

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

private:
    friend class Download;
    friend class SegmentedFetch;
    void onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void onProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    bool fillCredentials(const CredentialsRequest &request, const QString &key, int attempt,
                         QAuthenticator *authenticator);
    void forget(Download *download);
    // Runs the disk work of a finished download (its sync) on a disk
    // thread, then hands the outcome (an error, or empty) back to the
    // download on this thread, if it is still there.
    void sync(Download *download, std::function<QString()> job);
    void synced(quint64 job, const QString &error);
    // Where a download reads its reply's data into before writing it: one
    // block, at most 1 MiB, for all of them (reads never overlap).
    QByteArray &readBlock()
    {
        if (m_readBlock.isEmpty())
            m_readBlock.resize(int(qMin<qint64>(m_readBufferSize, 1024 * 1024)));
        return m_readBlock;
    }
    void startWaiting();
    Download *add(Download *download);
    void scheduleSoon();

    QNetworkAccessManager *addNetwork();

    QNetworkAccessManager *m_network = nullptr;
    QVector<QNetworkAccessManager *> m_networks; // m_network first
    QVector<int> m_running; // each one's requests not yet finished
    bool m_hasProxyRules = false;
    ProxyRules m_proxyRules;
    QString m_outputDirectory;
    int m_inactivityTimeoutMs = 30000;
    int m_maxRedirects = 20; // wget's and aria2's limit
    int m_maxActive = 4;
    int m_maxRetries = 5;
    int m_connectionsPerFile = 1;
    qint64 m_minSegmentSize = 1024 * 1024;
    qint64 m_retryDelayMs = 1000;
    double m_retryTimeScale = 1.0;
    qint64 m_readBufferSize = 1024 * 1024;
    qint64 m_rateLimit = 0;
    bool m_verifyPublishedChecksums = false;
    CredentialsPrompt m_prompt;
    QString m_netrcPath;
    bool m_netrcRead = false;
    QByteArray m_netrc;
    // Given in this session, by "scheme://host:port realm".
    QHash<QString, QPair<QString, QString>> m_sessionCredentials;
    QHash<QString, int> m_proxyAttempts;
    // Only when set: a QSslConfiguration, even an empty one, loads the TLS
    // library, some megabytes that plain http does not need.
    std::unique_ptr<QSslConfiguration> m_tlsConfiguration;
    std::unique_ptr<StateFile> m_stateFile;
    QList<Download *> m_downloads; // in order; null where one was forgotten
    QHash<const Download *, int> m_position; // in m_downloads
    bool m_scheduling = false;
    bool m_scheduleAgain = false;
    bool m_schedulePending = false;
    QByteArray m_readBlock;
    PublishedChecksums *m_publishedChecksums = nullptr; // a child, made when first needed
    QHash<quint64, Download *> m_syncJobs;
    quint64 m_lastSyncJob = 0;
    // Last, so that it goes first: its destructor waits for the syncs
    // still running, while the manager can still take their answers.
    QThreadPool m_diskThreads;
};

#endif // DOWNLOADMANAGER_H
