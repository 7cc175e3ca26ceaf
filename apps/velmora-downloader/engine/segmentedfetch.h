// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SEGMENTEDFETCH_H
#define SEGMENTEDFETCH_H

#include "httpresponse.h"
#include "ratelimiter.h"
#include "segmentplan.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include <functional>
#include <memory>

class DownloadContext;
class PartFile;
class SegmentRequest;
class TransferRequest;

/*
 * Several connections filling one .part: each fetches a range of the plan
 * (SegmentPlan) and writes it at its place, through the download's own
 * locked descriptor. A connection whose range is done takes the next one,
 * or half of the widest range still being fetched, so that all of them
 * stay busy to the end.
 *
 * A range that fails is retried on its own, after the download's pauses
 * and within its number of retries, continuing where it got to; the other
 * connections go on meanwhile. When its retries run out the whole download
 * fails (what is held stays, with its plan, for a later Retry).
 *
 * A server that sends the same file whole instead of a range gets one
 * connection: the one already reading from byte 0 to the end, if there is
 * one, else that whole answer. A file that changed on the server, or ranges
 * that start elsewhere than asked, end the fetch: the download starts over.
 */
class SegmentedFetch : public QObject
{
    Q_OBJECT

public:
    // plan and part belong to the download and outlive the fetch.
    SegmentedFetch(DownloadContext *context, const QUrl &url, const QByteArray &validator,
                   qint64 total, PartFile *part, SegmentPlan::Segments *plan,
                   QObject *parent = nullptr);
    ~SegmentedFetch() override;

    // Starts the connections. first, if given, is a running reply whose
    // body continues the first range from its held bytes to the file's end.
    void start(TransferRequest *first = nullptr);
    // Ends every connection; no signal comes after this.
    void stop();
    // The connections now fetching or waiting to retry.
    int connectionCount() const { return int(m_workers.size()); }
    // The server sent the whole file in place of a range: one connection.
    bool fellBackToOne() const { return m_single; }
    // The speed limits every connection reads under, all of them as the
    // owner's readers (SegmentRequest::setLimiters()), so that they share
    // one part of a limit; limitsChanged() when one changed.
    void setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters, const void *owner);
    void limitsChanged();

Q_SIGNALS:
    // The first bytes arrived.
    void receiving();
    // Bytes were written (SegmentPlan::held() of the plan grew, or fell,
    // when a fall-back to one connection rewrites what others held).
    void progressed();
    // A moment to record the plan: a range ended, a retry, every second.
    void checkpoint();
    // How many connections wait to retry their range now, of how many, and
    // the last reason; 0 once none does.
    void retrying(int waiting, int connections, const QString &reason);
    // Every byte of the file is in the .part.
    void finished();
    // The download cannot go on (a write failed, a range's retries ran out,
    // a permanent error).
    void failed(const QString &reason);
    // The file must be fetched again from byte 0; singleConnection: the
    // server's ranges are unusable.
    void restartNeeded(const QString &why, bool singleConnection);

private:
    struct Worker
    {
        int segment = -1;
        SegmentRequest *request = nullptr;
        int retries = 0;
        QTimer *retryTimer = nullptr; // the fetch's child, while a retry waits
    };

    // Starts connections while there are fewer than the settings'
    // connectionsPerFile and ranges to give them.
    void fill();
    void launch(Worker *worker);
    void connectRequest(Worker *worker);
    void onReadyRead(Worker *worker);
    void onEnded(Worker *worker);
    void onFailed(Worker *worker, const QString &reason, HttpResponse::Outcome outcome,
                  qint64 retryAfterMs);
    void onWholeFile(Worker *worker);
    // The worker's range is done: on to another one, or it ends.
    void moveOn(Worker *worker);
    void removeWorker(Worker *worker);
    void dropRequest(Worker *worker);
    QVector<int> busy(const Worker *except = nullptr) const;
    void end(const std::function<void()> &signal);
    void reportRetries(const QString &reason = QString());

    DownloadContext *m_context;
    QUrl m_url;
    QByteArray m_validator;
    qint64 m_total;
    PartFile *m_part;
    SegmentPlan::Segments *m_plan;
    QVector<Worker *> m_workers;
    QTimer m_checkpoint;
    bool m_single = false;
    bool m_stopped = false;
    bool m_receiving = false;
    QVector<std::shared_ptr<RateLimiter>> m_limiters;
    const void *m_limiterOwner = nullptr;
    int m_waiting = 0; // as last reported
    QString m_lastReason;
};

#endif // SEGMENTEDFETCH_H
