// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOAD_H
#define DOWNLOAD_H

#include "checksum.h"
#include "completion.h"
#include "expectedchecksum.h"
#include "httpresponse.h"
#include "lowspeedwatch.h"
#include "partclaim.h"
#include "partfile.h"
#include "partrecord.h"
#include "publishedchecksums.h"
#include "ratemeter.h"
#include "retrypause.h"
#include "segmentplan.h"
#include "singlerequest.h"
#include "streamdigest.h"
#include "transfer.h"

#include <QByteArray>
#include <QDir>
#include <QPointer>
#include <QUrl>

#include <memory>

class DownloadContext;
class RateLimiter;
class SegmentedFetch;
class StateFile;
class TransferRequest;
struct TransferError;

/*
 * One real transfer of a URL into the manager's output folder. The bytes go
 * to "<name>.part", which becomes "<name>" only once everything has arrived,
 * so a file under its final name is complete; where the server stated no
 * size that cannot be known, and the row says so ("Unconfirmed: ...").
 *
 * Transient failures (a dropped, refused or reset connection, a stall,
 * HTTP 408, 429, 500, 502, 503, 504) are retried after a growing pause, or
 * the one Retry-After asks for, each time continuing from what is on disk.
 * While it waits the download is Waiting with isRetryPending() true and the
 * row reads "Retrying in 4 s (2 of 5): connection refused".
 */
class Download : public Transfer
{
    Q_OBJECT

public:
    // Into directory; the manager (DownloadManager::create()) makes each
    // download with its context.
    Download(const QUrl &url, DownloadContext *context, const QString &directory);
    ~Download() override;

    QUrl url() const override { return m_url; }
    bool credentialsNotKept() const override { return m_credentialsForgotten; }
    // The final file; empty until the name is known.
    QString filePath() const override;
    QString partFilePath() const override;
    QString directory() const override { return m_dir.absolutePath(); }

    // Retries used since the user last started the download, and the most
    // it may use (the manager's setting).
    int retriesUsed() const { return m_retry.used(); }
    int maxRetries() const;
    // Waiting for the pause before the next retry to end.
    bool isRetryPending() const { return m_retry.isActive(); }
    // Milliseconds left of that pause, or -1.
    qint64 retryRemainingMs() const;
    // Not to be started now: a retry's pause runs, or another download
    // (of this or another process) holds the .part.
    bool isOnHold() const { return m_retry.isActive() || m_claim.isWaiting(); }

    // Begins (or continues) the transfer now; the manager calls this when a
    // slot is free. Users call resume().
    void start() override;
    void pause() override;
    void resume() override;

    // Stops the download and deletes its .part file (never through a link)
    // and its saved record; a finished file is left alone. For a row the
    // user removes. Returns false, with the reason, if the file stays.
    bool discardPartial(QString *error = nullptr) override;

    // The most this download reads per second, whatever the manager's limit
    // for all downloads leaves it; 0 (the default) is none. A change applies
    // at once. Reads are held back, not data dropped: the reply's bounded
    // buffer fills and TCP slows the server.
    qint64 rateLimit() const;
    void setRateLimit(qint64 bytesPerSecond);
    // The digest the file must have, checked before it takes its final
    // name; a file that does not match stays "<name>.part", the row fails
    // ("checksum mismatch: expected ..., got ..."), and a retry downloads
    // it again from byte 0. The digest is taken while the data streams; a
    // .part of an earlier run is read once first. A null checksum checks
    // nothing, unless the manager verifies published checksums.
    void setExpectedChecksum(const Checksum &checksum) { m_checksum.setGiven(checksum); }
    Checksum expectedChecksum() const { return m_checksum.given(); }
    bool isUnchecked() const override
    {
        return state() == State::Finished && m_checksum.isUnchecked();
    }
    // Finished, and checked against a checksum (its own or the folder's
    // list) that it matched.
    bool checksumMatched() const
    {
        return state() == State::Finished && !m_checksum.effective().isNull();
    }
    // Several connections fill the .part, each its own range, written at
    // its offset (see SegmentedFetch): the .part is no prefix of the file,
    // and whatever reads all of it (a digest) reads it from the disk once
    // it is whole, before the rename.
    bool isSegmented() const { return !m_segments.isEmpty(); }
    // The connections fetching now (0 when none runs).
    int connectionCount() const;

    // The name the file is to have instead of the one the server or the
    // URL gives (a remote control's "out"): sanitized, and made unique in
    // the folder as any other. Before the first response; later, the name
    // is chosen already.
    void setChosenName(const QString &name);

    // A row brought back from the saved list, as it was.
    void restore(const QString &fileName, State state, const TransferStatus &status, qint64 total,
                 qint64 received, bool confirmed);
    // A row of the saved list whose URL had a user name or password, which
    // the state file does not keep.
    void setCredentialsForgotten(bool forgotten) { m_credentialsForgotten = forgotten; }

Q_SIGNALS:
    // The .part is held by another download, of this process or another;
    // status().holder says by whom. The download waits for it to let go.
    void heldElsewhere();

private:
    StateFile *stateFile() const;
    void takeResume(const PartRecord::Resume &resume);
    void adoptSavedPart();
    // Takes over "<name>.part" if its extended attribute says that it holds
    // this URL.
    bool adoptByAttribute(const QString &name);
    // False when someone else holds the .part: the download waits for it,
    // or was finished by it.
    bool checkPartOwner();
    void waitForOwner(const PartFile::Owner &owner);
    void sendRequest();
    void onHeadersReceived();
    void onReadyRead();
    void onFinished();
    void onInactivity();
    void onThrottleReady();
    // A limit changed: every reply kept back asks again.
    void limitsChanged();
    void onRetryTick();
    // The manager goes: the download ends its connections and lets go.
    void detach();

    // The rest of start(), once any published list is in.
    void startRequest();
    // Readies the digest for the bytes this response writes: kept when it
    // holds just the bytes before them, else made again, from the .part
    // for an append (on a disk thread when that is large; reading from the
    // reply waits meanwhile).
    void startDigest(PartFile::Mode mode);
    void digestCaughtUp();
    void failChecksum(const Checksum &expected, const QByteArray &digest);

    // Applies the final response's headers once; false when the request
    // ended (failed, retried or restarted).
    bool handleHeaders();
    // What a 401 or 407 means here: which credentials were missing or refused.
    QString authenticationHint(int status) const;
    bool openPartFile(PartFile::Mode mode);
    // All the reply holds, or (paced) what the speed limits allow now.
    bool writeAvailable(bool paced = true);
    void complete(const TransferStatus &note = TransferStatus());
    // The rest of complete(), once the .part is on the disk; syncError is
    // empty when it is.
    void finishComplete(const QString &syncError, const std::shared_ptr<Completion::Check> &check);
    // Fails the row for a handshake that failed before any certificate was
    // looked at, once a probe has asked whether the server speaks only an
    // old protocol.
    // Asks the server once more, allowing old protocols, which one it
    // offers. A connection closed in the handshake (closedEarly) that no
    // old protocol explains is the transient failure it looked like.
    void probeOldProtocol(const QUrl &url, const TransferError &error, bool closedEarly);
    // Starts again from byte 0 with a fresh request, saying why.
    void restart(const QString &why);
    // Retries a transient failure while retries are left, else fails.
    void failOrRetry(const QString &reason, HttpResponse::Outcome outcome,
                     qint64 retryAfterMs = -1);
    void fail(const QString &reason, int retriesUsed = 0);
    // The Waiting status of the retry pause that runs, leftMs of it left.
    TransferStatus retryPending(qint64 leftMs) const;
    void stopActivity();
    // The lowest speed is watched from now, while the body flows.
    void watchSpeed();
    // The user's limit for this download keeps it below the lowest speed,
    // or it reads nothing of its own accord now.
    bool isSlowOnPurpose() const;
    void dropReply();
    void recordPart();
    void forgetPart();
    QString partName() const;

    // Several connections per file (downloadsegments.cpp).
    // On the first answer of a fresh or continued single .part: splits the
    // rest of the file among connections where the server allows it, and
    // hands the reply to the first range. True when it did.
    bool startSegments(int status);
    // A .part with a plan continues every range at once; true when it
    // took over (or failed) the request.
    bool resumeSegments();
    void runSegments(TransferRequest *first);
    // Ends the connections, recording how far each range got.
    void stopSegments();

    DownloadContext *m_context; // null once the manager went
    QUrl m_url;
    QDir m_dir;
    QString m_fileName; // chosen on the first response, kept across resumes
    QString m_chosenName; // sanitized; empty: the server's or the URL's
    PartFile m_part;
    QByteArray m_buffer; // the read block when there is no manager

    qint64 m_bytes = 0; // bytes in the .part file, including this request's
    qint64 m_offset = 0; // bytes the current request asked to skip
    qint64 m_expected = -1; // the total the server stated for this file
    bool m_headersHandled = false;
    int m_restarts = 0; // restarts from zero within one attempt
    PartRecord m_record;
    TransferStatus m_note; // what "Downloading" adds, e.g. where a resume restarted
    int m_httpStatus = 0; // of the response that ends the request, if it does
    QByteArray m_validator; // ETag or Last-Modified, for If-Range
    bool m_credentialsForgotten = false;
    QPointer<QObject> m_tlsProbe; // asks which old protocol a server offers

    RetryPause m_retry;
    // While another download holds the .part.
    PartClaim m_claim;

    // The download's own limit; its one connection reads under it and
    // under the manager's.
    std::shared_ptr<RateLimiter> m_limiter;
    SingleRequest m_single;
    RateMeter m_rate;
    LowSpeedWatch m_lowSpeed;

    ExpectedChecksum m_checksum;
    StreamDigest m_digest;
    // The .part did not match: the next request starts from byte 0.
    bool m_restartFromZero = false;
    Completion m_completion;
    SegmentPlan::Segments m_segments; // empty: the .part holds the file's first bytes
    QPointer<SegmentedFetch> m_fetch;
    // The server's ranges were unusable: one connection for this download.
    bool m_singleConnection = false;
};

#endif // DOWNLOAD_H
