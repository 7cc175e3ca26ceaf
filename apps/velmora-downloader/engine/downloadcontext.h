// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADCONTEXT_H
#define DOWNLOADCONTEXT_H

#include "transferstatus.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

class Download;
class PublishedChecksums;
class RateLimiter;
class RequestTransport;
class StateFile;

// The settings a download reads while it runs; the manager's setters
// change them for every download at once.
struct DownloadSettings
{
    int inactivityTimeoutMs = 30000;
    int maxRedirects = 20; // wget's and aria2's limit
    int maxRetries = 5;
    int connectionsPerFile = 1;
    qint64 minSegmentSize = 1024 * 1024;
    qint64 retryDelayMs = 1000;
    double retryTimeScale = 1.0;
    // The most a server's Retry-After holds a retry back: a server that
    // asks for a year must not hold a run for a year.
    qint64 maxServerPauseMs = 5 * 60 * 1000;
    qint64 readBufferSize = 1024 * 1024;
    // A download slower than lowSpeedLimit bytes a second over
    // lowSpeedTimeMs is retried (LowSpeedWatch); 0 either: never.
    qint64 lowSpeedLimit = 1024;
    int lowSpeedTimeMs = 60 * 1000;
    bool verifyPublishedChecksums = false;
};

/*
 * What a download (and its connections) may use of the manager that made
 * it: the settings, the one request interface, the disk threads, the read
 * budget all downloads share, the saved state, and a way to say that a slot
 * may have come free. Nothing else of the manager is in reach.
 *
 * It goes with the manager; downloads, which their list owns, may outlive
 * it: closing() tells them to let go first.
 */
class DownloadContext : public QObject
{
    Q_OBJECT

public:
    // What the manager does for its downloads.
    struct Hooks
    {
        std::function<void()> schedule; // now
        std::function<void()> scheduleSoon; // on the next turn
        std::function<void(Download *)> forget;
        std::function<StateFile *()> stateFile;
        std::function<PublishedChecksums *()> publishedChecksums;
    };

    DownloadContext(RequestTransport *transport, Hooks hooks, QObject *parent = nullptr);
    ~DownloadContext() override;

    const DownloadSettings &settings() const { return m_settings; }
    DownloadSettings &settings() { return m_settings; }
    RequestTransport *transport() const { return m_transport; }
    // The limit of all downloads together, which every read draws on.
    const std::shared_ptr<RateLimiter> &sharedLimiter() const { return m_sharedLimiter; }
    // Where a download reads its reply's data into before writing it: one
    // block, at most 1 MiB, for all of them (reads never overlap).
    QByteArray &readBlock();
    // Runs disk work (a sync, a digest of a saved part) on one of a few
    // threads, while other downloads go on.
    void runOnDisk(std::function<void()> job);

    StateFile *stateFile() const { return m_hooks.stateFile(); }
    PublishedChecksums *publishedChecksums() const { return m_hooks.publishedChecksums(); }
    void schedule() const { m_hooks.schedule(); }
    void scheduleSoon() const { m_hooks.scheduleSoon(); }
    void forget(Download *download) const { m_hooks.forget(download); }

Q_SIGNALS:
    // A speed limit changed: every read kept back asks again.
    void limitsChanged();
    // The user is being asked for a user name and password, and may take a
    // while: no download times out meanwhile.
    void promptStarted();
    void promptEnded();
    // The manager goes: downloads end their connections and let go.
    void closing();
    // A retry waits for a pause the server asked for, which may be long:
    // the user should know while no one may be looking at the row
    // (DownloadManager::serverPause()).
    void serverPause(const QString &name, const TransferStatus &status);

private:
    RequestTransport *m_transport;
    Hooks m_hooks;
    DownloadSettings m_settings;
    std::shared_ptr<RateLimiter> m_sharedLimiter;
    QByteArray m_readBlock;
    // Last, so that it goes first: its destructor waits for the jobs still
    // running.
    QThreadPool m_diskThreads;
};

#endif // DOWNLOADCONTEXT_H
