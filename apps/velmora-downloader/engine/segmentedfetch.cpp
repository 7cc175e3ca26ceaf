// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "segmentedfetch.h"

#include "downloadcontext.h"
#include "partfile.h"
#include "retryschedule.h"
#include "segmentrequest.h"

#include <QFileInfo>

namespace {
// How often the plan is recorded while bytes come in: a client killed
// outright fetches at most this much of every range again.
const int CheckpointMs = 1000;
} // namespace

// part and plan are kept as pointers and not deleted here: the fetch writes into the part file and
// updates the caller's plan in place, so both must stay valid until it has stopped.
SegmentedFetch::SegmentedFetch(DownloadContext *context, const QUrl &url,
                               const QByteArray &validator, qint64 total, PartFile *part,
                               SegmentPlan::Segments *plan, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_url(url)
    , m_validator(validator)
    , m_total(total)
    , m_part(part)
    , m_plan(plan)
{
    m_checkpoint.setInterval(CheckpointMs);
    connect(&m_checkpoint, &QTimer::timeout, this, &SegmentedFetch::checkpoint);
}

SegmentedFetch::~SegmentedFetch()
{
    stop();
}

// first, where given, is a request already under way: it serves the range that starts at byte 0,
// and fill() opens connections for others. m_receiving is then set without a signal, so
// receiving() is not emitted for it.
void SegmentedFetch::start(TransferRequest *first)
{
    m_checkpoint.start();
    if (first) {
        auto *worker = new Worker;
        for (int i = 0; i < m_plan->size(); ++i) {
            if (m_plan->at(i).start == 0)
                worker->segment = i;
        }
        worker->request =
            new SegmentRequest(m_context, first, m_plan->at(worker->segment).next(), this);
        worker->request->setLimiters(m_limiters, m_limiterOwner);
        m_workers.append(worker);
        connectRequest(worker);
        m_receiving = true;
    }
    fill();
    if (m_workers.isEmpty()) {
        // A plan with nothing left (a run that ended just before the
        // rename): done, once the caller is back.
        QTimer::singleShot(0, this, [this] {
            // The caller may have stopped the fetch before the event loop came round to this.
            if (!m_stopped && SegmentPlan::isComplete(*m_plan))
                end([this] { Q_EMIT finished(); });
        });
    }
}

// Only stored here and handed to each request as it is made: requests that already run keep what
// they were given, so this belongs before start().
void SegmentedFetch::setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters,
                                 const void *owner)
{
    m_limiters = limiters;
    m_limiterOwner = owner;
}

void SegmentedFetch::limitsChanged()
{
    for (Worker *worker : std::as_const(m_workers)) {
        if (worker->request)
            worker->request->limitsChanged();
    }
}

// Adds workers up to the configured number, at least one, or until nextFor() has no range to give.
// Each enters m_workers before the next turn, so that busy() reports its range as taken.
void SegmentedFetch::fill()
{
    if (m_single || m_stopped)
        return;
    const int connections = qMax(1, m_context->settings().connectionsPerFile);
    while (m_workers.size() < connections) {
        const int next = SegmentPlan::nextFor(m_plan, busy(), m_context->settings().minSegmentSize);
        if (next < 0)
            return;
        auto *worker = new Worker;
        worker->segment = next;
        m_workers.append(worker);
        launch(worker);
    }
}

// A worker in its retry pause has no request but still counts, which keeps others off its range.
// except is the worker that is about to change ranges.
QVector<int> SegmentedFetch::busy(const Worker *except) const
{
    QVector<int> taken;
    for (const Worker *worker : m_workers) {
        if (worker != except)
            taken << worker->segment;
    }
    return taken;
}

void SegmentedFetch::launch(Worker *worker)
{
    const SegmentPlan::Segment &segment = m_plan->at(worker->segment);
    // Asks from next(), not from the start: a range from 1000 to 2000 with 300 bytes done is asked
    // for from byte 1300.
    worker->request = new SegmentRequest(m_context, m_url, m_validator, m_total, segment.next(),
                                         segment.end, this);
    worker->request->setLimiters(m_limiters, m_limiterOwner);
    connectRequest(worker);
}

void SegmentedFetch::connectRequest(Worker *worker)
{
    SegmentRequest *request = worker->request;
    connect(request, &SegmentRequest::accepted, this, [this] {
        if (!m_receiving) {
            m_receiving = true;
            Q_EMIT receiving();
        }
    });
    connect(request, &SegmentRequest::readyRead, this, [this, worker] { onReadyRead(worker); });
    connect(request, &SegmentRequest::wholeFile, this, [this, worker] { onWholeFile(worker); });
    connect(request, &SegmentRequest::changed, this,
            [this](const QString &why) { end([this, why] { Q_EMIT restartNeeded(why, false); }); });
    connect(request, &SegmentRequest::unusableRanges, this,
            [this](const QString &why) { end([this, why] { Q_EMIT restartNeeded(why, true); }); });
    connect(request, &SegmentRequest::ended, this, [this, worker] { onEnded(worker); });
    connect(
        request, &SegmentRequest::failed, this,
        [this, worker](const QString &reason, HttpResponse::Outcome outcome, qint64 retryAfterMs) {
            onFailed(worker, reason, outcome, retryAfterMs);
        });
}

void SegmentedFetch::onReadyRead(Worker *worker)
{
    if (m_stopped || !worker->request)
        return;
    // Reads happen on this thread one at a time: all connections of all
    // downloads share the context's block. Each read here is one reply's
    // draw on the bytes the download may take now.
    QByteArray &block = m_context->readBlock();
    SegmentRequest *request = worker->request;
    for (;;) {
        // Looked up anew on each turn, since slots of progressed() run in between and may touch
        // the plan.
        SegmentPlan::Segment &segment = (*m_plan)[worker->segment];
        const qint64 room = segment.left();
        // Bytes are written only while the reply stands exactly where the range continues. room
        // keeps the read inside the range: with 300 bytes left, at most 300 are taken, however
        // large the block is.
        if (room <= 0 || request->position() != segment.next())
            break;
        const qint64 got = request->read(block.data(), qMin(qint64(block.size()), room));
        if (got <= 0)
            break;
        if (!m_part->writeAt(segment.next(), block.constData(), got)) {
            const QString text =
                tr("cannot write %1: %2")
                    .arg(QFileInfo(m_part->path()).fileName(), m_part->errorString());
            end([this, text] { Q_EMIT failed(text); });
            return;
        }
        // Counted only after the write succeeded, so that the plan does not claim bytes the part
        // file did not take.
        segment.done += got;
        Q_EMIT progressed();
        // A slot of progressed() may have called stop(), which deletes worker: nothing of it may
        // be touched after that.
        if (m_stopped)
            return;
    }
    if (m_plan->at(worker->segment).isComplete())
        moveOn(worker);
}

// Follows a completed range: the worker's connection is closed, and it takes another range, ends
// the whole fetch if this was the last one open, or is removed while the others go on.
void SegmentedFetch::moveOn(Worker *worker)
{
    dropRequest(worker);
    if (SegmentPlan::isComplete(*m_plan)) {
        end([this] { Q_EMIT finished(); });
        return;
    }
    Q_EMIT checkpoint();
    if (m_stopped)
        return;
    const int next = m_single
        ? -1
        : SegmentPlan::nextFor(m_plan, busy(worker), m_context->settings().minSegmentSize);
    if (next < 0) {
        removeWorker(worker);
        return;
    }
    worker->segment = next;
    // Retries are counted per range, so a new one has all of them again.
    worker->retries = 0;
    launch(worker);
}

void SegmentedFetch::onEnded(Worker *worker)
{
    if (m_stopped)
        return;
    const SegmentPlan::Segment &segment = m_plan->at(worker->segment);
    if (segment.isComplete()) {
        moveOn(worker);
        return;
    }
    // Transient with -1 means a retry after the schedule's own pause. end lies one past the last
    // byte, so a range with start 0 and end 1000 reads "0 to 999".
    onFailed(worker,
             tr("incomplete: the connection ended at byte %1 of the range %2 to %3")
                 .arg(segment.next())
                 .arg(segment.start)
                 .arg(segment.end - 1),
             HttpResponse::Outcome::Transient, -1);
}

void SegmentedFetch::onFailed(Worker *worker, const QString &reason, HttpResponse::Outcome outcome,
                              qint64 retryAfterMs)
{
    if (m_stopped)
        return;
    dropRequest(worker);
    // With maxRetries 3, the first three failures of a range are retried and the fourth ends the
    // whole fetch, not just this connection. A permanent failure ends it at once, and its text
    // leaves out the retry count.
    if (!RetrySchedule::mayRetry(outcome, worker->retries, m_context->settings().maxRetries)) {
        const QString text = outcome == HttpResponse::Outcome::Permanent
            ? reason
            : RetrySchedule::failureText(reason, worker->retries);
        end([this, text] { Q_EMIT failed(text); });
        return;
    }
    // This range alone waits and asks again from where it got to; the
    // other connections go on.
    ++worker->retries;
    Q_EMIT checkpoint();
    if (m_stopped)
        return;
    // retries was raised above, so the first pause is retryDelayMs itself: 2000 gives 2000, 4000,
    // 8000 and so on up to MaxPauseMs. A pause the server asked for is taken uncut, as no maximum
    // is passed.
    const qint64 pause =
        RetrySchedule::pauseMs(worker->retries, m_context->settings().retryDelayMs, retryAfterMs);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    worker->retryTimer = timer;
    connect(timer, &QTimer::timeout, this, [this, worker, timer] {
        timer->deleteLater();
        worker->retryTimer = nullptr;
        launch(worker);
        reportRetries();
    });
    timer->start(RetrySchedule::timerMs(pause, m_context->settings().retryTimeScale));
    reportRetries(reason);
}

void SegmentedFetch::reportRetries(const QString &reason)
{
    int waiting = 0;
    for (const Worker *worker : std::as_const(m_workers)) {
        if (worker->retryTimer)
            ++waiting;
    }
    if (!reason.isEmpty())
        m_lastReason = reason;
    // Speaks up for a new failure or a changed number of waiting workers. A launch after a pause
    // thus reports the lower number, with the last reason kept.
    if (m_stopped || (waiting == m_waiting && reason.isEmpty()))
        return;
    m_waiting = waiting;
    Q_EMIT retrying(waiting, int(m_workers.size()), m_lastReason);
}

void SegmentedFetch::onWholeFile(Worker *worker)
{
    if (m_stopped)
        return;
    // The server sends this file whole, not in ranges: one connection
    // from here on. Another one that reads from byte 0 to the end already
    // keeps what it has; else this answer is the file from byte 0. Bytes
    // that others held are written again, from the same version.
    Worker *keeper = worker;
    for (Worker *other : std::as_const(m_workers)) {
        if (other != worker && other->request && other->request->isAccepted()
            && other->request->reachesEnd() && m_plan->at(other->segment).start == 0)
            keeper = other;
    }
    SegmentPlan::Segment whole;
    whole.end = m_total;
    // With 400 bytes done by an earlier connection from byte 0, the new single range goes on at
    // 400; where this answer is kept, it starts again at 0.
    whole.done = keeper == worker ? 0 : m_plan->at(keeper->segment).done;
    // A copy, because removeWorker() takes entries out of m_workers during the loop.
    const QVector<Worker *> workers = m_workers;
    for (Worker *other : workers) {
        if (other != keeper)
            removeWorker(other);
    }
    *m_plan = { whole };
    // The plan now has one entry, so the keeper's old index must be replaced before a signal or a
    // read uses it.
    keeper->segment = 0;
    m_single = true;
    reportRetries();
    Q_EMIT progressed();
    Q_EMIT checkpoint();
    if (m_stopped)
        return;
    if (!m_receiving) {
        m_receiving = true;
        Q_EMIT receiving();
    }
    // Reads what this reply may already hold under the new plan; an earlier keeper goes on with
    // its own readyRead().
    if (keeper == worker && !m_stopped)
        onReadyRead(keeper);
}

void SegmentedFetch::dropRequest(Worker *worker)
{
    if (worker->retryTimer) {
        // The timeout lambda holds the worker, which removeWorker() deletes next: the timer must
        // not reach it any more.
        worker->retryTimer->disconnect(this);
        worker->retryTimer->stop();
        worker->retryTimer->deleteLater();
        worker->retryTimer = nullptr;
    }
    if (!worker->request)
        return;
    // Perhaps in one of its own signals: it goes once that is over.
    worker->request->disconnect(this);
    // Disconnected before the abort, so that no signal of the abort comes back here as a failure
    // or an end of the range.
    worker->request->abort();
    worker->request->deleteLater();
    worker->request = nullptr;
}

void SegmentedFetch::removeWorker(Worker *worker)
{
    dropRequest(worker);
    m_workers.removeOne(worker);
    delete worker;
}

// Final: m_stopped is not cleared again, and handlers that come later return on it. Workers have
// no parent to delete them, so each is removed here.
void SegmentedFetch::stop()
{
    m_stopped = true;
    m_checkpoint.stop();
    const QVector<Worker *> workers = m_workers;
    for (Worker *worker : workers)
        removeWorker(worker);
}

// Stops first and signals last, so that slots find no connection running. The workers are deleted
// by then: callers pass texts by copy and return without touching their worker.
void SegmentedFetch::end(const std::function<void()> &signal)
{
    stop();
    signal();
}
