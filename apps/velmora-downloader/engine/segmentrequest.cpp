// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "segmentrequest.h"

#include "units.h"

#include "downloadcontext.h"
#include "transferrequest.h"

#include <QLocale>

// Fetches one byte range over its own connection, or continues a reply handed over while running,
// and lets the body out through read() once the answer has been accepted. Headers, data, the
// reply's end, the silence timer and the throttle each have a handler, and these share m_reply,
// m_accepted and m_over. An outcome that ends the request sets m_over and calls drop() before its
// signal goes out, so late events find nothing to act on. Data flows by readyRead() to the owner,
// who calls read(), which moves m_position along.
SegmentRequest::SegmentRequest(DownloadContext *context, const QUrl &url,
                               const QByteArray &validator, qint64 total, qint64 from, qint64 to,
                               QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_validator(validator)
    , m_total(total)
    , m_from(from)
    , m_position(from)
{
    // The request a single connection sends (Download::sendRequest()), for
    // a range of the file, on a connection of its own.
    RequestOptions request;
    request.url = url;
    // HTTP ranges include their last byte while `to` is exclusive, hence the minus one: from 0 and
    // to 1000 ask for "bytes=0-999".
    request.headers = {
        { "Range", "bytes=" + QByteArray::number(from) + '-' + QByteArray::number(to - 1) },
        { "If-Range", validator },
    };
    request.ownConnection = true;
    request.maxRedirects = context->settings().maxRedirects;
    request.readBufferSize = context->settings().readBufferSize;
    m_reply = context->transport()->get(request);
    connect(m_reply.data(), &TransferRequest::headersReceived, this, &SegmentRequest::onHeaders);
    watch();
}

// The headers of this reply were judged earlier, so m_accepted starts true and onHeaders() returns
// before it compares anything. That is why m_validator and m_total can keep their defaults here.
SegmentRequest::SegmentRequest(DownloadContext *context, TransferRequest *reply, qint64 from,
                               QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_reply(reply)
    , m_from(from)
    , m_position(from)
    , m_accepted(true)
    , m_reachesEnd(true)
{
    watch();
    // What arrived before the hand-over was announced to the one before.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call is queued, so it runs after the creator has had time to connect its
            // signals; by then the request may have been aborted.
            if (m_over || !m_reply)
                return;
            // A finished reply goes to onFinished() even with bytes left, because that method
            // announces the remaining bytes itself before it reports the end.
            if (m_reply->isFinished())
                onFinished();
            else if (m_reply->bytesAvailable() > 0)
                onReadyRead();
        },
        Qt::QueuedConnection);
}

SegmentRequest::~SegmentRequest()
{
    drop();
}

void SegmentRequest::setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters,
                                 const void *owner)
{
    m_throttle.setLimiters(limiters, owner);
    // The limiters may be set more than once; the unique connection keeps one ready() from causing
    // several readyRead() signals.
    connect(&m_throttle, &ReadThrottle::ready, this, &SegmentRequest::onThrottleReady,
            Qt::UniqueConnection);
}

void SegmentRequest::onThrottleReady()
{
    if (m_over || !m_reply)
        return;
    // The reply's finished() has already been spent when onFinished() returned early for a holding
    // throttle, so the end is taken up again from here.
    if (m_reply->isFinished())
        onFinished();
    else if (m_accepted && m_reply->bytesAvailable() > 0)
        Q_EMIT readyRead();
}

void SegmentRequest::watch()
{
    connect(m_reply.data(), &TransferRequest::readyRead, this, &SegmentRequest::onReadyRead);
    connect(m_reply.data(), &TransferRequest::finished, this, &SegmentRequest::onFinished);
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, &SegmentRequest::onInactivity);
    // This stores the interval, which every later start() without an argument reuses to begin the
    // silence period anew.
    m_inactivity.start(m_context->settings().inactivityTimeoutMs);
}

void SegmentRequest::drop()
{
    m_inactivity.stop();
    m_throttle.stop();
    if (!m_reply)
        return;
    // m_reply is cleared before the release, so a handler entered meanwhile sees no reply, and a
    // second drop() stops at the check above.
    TransferRequest *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->release();
}

void SegmentRequest::abort()
{
    m_over = true;
    drop();
}

qint64 SegmentRequest::read(char *data, qint64 max)
{
    // Before acceptance nothing is handed out, so the body of an error or a redirect cannot end up
    // in the file.
    if (!m_reply || !m_accepted || max <= 0)
        return 0;
    // What the limits keep back stays in the reply, for a later turn.
    if (m_throttle.isLimited()) {
        // The limits are asked for no more than has arrived: with max 65536 and 1000 bytes
        // waiting, the request to them is 1000.
        max = m_throttle.take(qMin(max, m_reply->bytesAvailable()));
        if (max <= 0)
            return 0;
    }
    const qint64 got = m_reply->read(data, max);
    if (got <= 0)
        return 0;
    m_position += got;
    return got;
}

void SegmentRequest::onHeaders()
{
    m_inactivity.start();
    // This method is reached from the headers signal, from data and from the end of the reply, so
    // a repeated call must not accept the answer twice.
    if (m_accepted || m_over || !m_reply)
        return;
    const int status = m_reply->status();
    // A redirect that the transport follows: its headers are not the file's.
    if (status == 0 || m_reply->isFollowingRedirect())
        return;
    const QByteArray validator =
        HttpResponse::validator(m_reply->header("ETag"), m_reply->header("Last-Modified"));
    // Closes the request first and emits last; callers must return right after it, since m_reply
    // is null from then on.
    const auto end = [this](const auto &signal, const QString &text) {
        m_over = true;
        drop();
        Q_EMIT(this->*signal)(text);
    };
    if (status == 206) {
        const HttpResponse::ContentRange range =
            HttpResponse::parseContentRange(m_reply->header("Content-Range"));
        // A 206 without a validator passes, as only a contradicting one proves a change. The 200
        // branch below is stricter and compares an empty one too.
        if (!validator.isEmpty() && validator != m_validator) {
            end(&SegmentRequest::changed, tr("the file on the server changed"));
            return;
        }
        if (range.valid && range.total >= 0 && range.total != m_total) {
            end(&SegmentRequest::changed,
                tr("the file on the server changed its size from %1 to %2 bytes")
                    .arg(m_total)
                    .arg(range.total));
            return;
        }
        // Checked after version and size, so that a changed file is reported as changed and not as
        // a server with bad ranges. Only the start must match; the last byte is not compared with
        // the one asked for.
        if (!range.valid || range.first != m_from) {
            end(&SegmentRequest::unusableRanges,
                tr("the server sent another range than the one asked for"));
            return;
        }
        m_accepted = true;
        // range.last is inclusive: with a total of 1000, a last byte of 999 gives 1000 >= 1000, so
        // the body reaches the end.
        m_reachesEnd = range.last + 1 >= m_total;
        Q_EMIT accepted();
        return;
    }
    if (status == 200) {
        // If-Range tells the server to send all of the file when its
        // version is another one; a server without ranges sends it anyway.
        if (validator != m_validator) {
            end(&SegmentRequest::changed,
                validator.isEmpty() ? tr("the server no longer says which version of the file "
                                         "it sends")
                                    : tr("the file on the server changed"));
            return;
        }
        m_accepted = true;
        m_reachesEnd = true;
        // The body now begins at byte 0, whatever was asked. Had 500 been kept from the request,
        // every byte would be placed 500 too far on, so this comes before the signal.
        m_position = 0;
        m_from = 0;
        Q_EMIT wholeFile();
        return;
    }
    if (status == 416) {
        // "bytes */SIZE": of the same size, the file is there but its
        // ranges are not to be had.
        const HttpResponse::ContentRange range =
            HttpResponse::parseContentRange(m_reply->header("Content-Range"));
        if (range.valid && range.total == m_total)
            end(&SegmentRequest::unusableRanges, tr("the server refused a range of the file"));
        else
            end(&SegmentRequest::changed, tr("the file on the server is shorter than it was"));
        return;
    }
    if (status >= 300 && !m_reply->isFinished())
        return; // an error status: its body, then finished() tells
    if (status >= 300)
        onFinished();
}

void SegmentRequest::onReadyRead()
{
    m_inactivity.start();
    if (!m_accepted)
        onHeaders();
    if (m_accepted && !m_over)
        Q_EMIT readyRead();
    else if (m_reply && !m_over && !m_accepted)
        m_reply->skipAvailable(); // a redirect's or an error's body
}

void SegmentRequest::onFinished()
{
    if (m_over || !m_reply)
        return;
    // After a transport error the headers are not judged; the error itself is reported further
    // down.
    if (!m_accepted && !m_reply->error().isError())
        onHeaders();
    // onHeaders() may have ended the request, even by calling this method again for an error
    // status, and then its signal is already out.
    if (m_over || !m_reply)
        return;
    // What is left of the body goes out first.
    if (m_accepted && m_reply->bytesAvailable() > 0) {
        Q_EMIT readyRead();
        // The slot behind readyRead() may have aborted the request while reading.
        if (m_over || !m_reply)
            return;
        // Under a speed limit the rest waits its turn (onThrottleReady()).
        if (m_throttle.isHolding())
            return;
    }
    // Error and status are fetched while the reply is still held, because drop() gives it up
    // before the signal is sent.
    const TransferError error = m_reply->error();
    const int status = m_reply->status();
    QString reason;
    HttpResponse::Outcome outcome = HttpResponse::Outcome::Transient;
    qint64 retryAfter = -1;
    // For an answer that was never accepted, the HTTP status takes precedence over a transport
    // error, as it names the cause more closely. A 3xx that gets this far was not followed and
    // counts as permanent.
    if (!m_accepted && status >= 300) {
        if (status < 400) {
            reason = HttpResponse::redirectFailureText(status, m_reply->header("Location"));
            outcome = HttpResponse::Outcome::Permanent;
        } else {
            reason = HttpResponse::statusText(status, m_reply->reasonPhrase());
            outcome = HttpResponse::classifyStatus(status);
            retryAfter = HttpResponse::retryAfterMs(m_reply->header("Retry-After"),
                                                    QDateTime::currentDateTimeUtc());
        }
    } else if (error.isError()) {
        reason = error.text;
        outcome = error.outcome;
    }
    m_over = true;
    drop();
    if (reason.isEmpty())
        Q_EMIT ended();
    else
        Q_EMIT failed(reason, outcome, retryAfter);
}

void SegmentRequest::onInactivity()
{
    if (m_over)
        return;
    // Bytes that the speed limits keep back are no silence of the server's.
    if (m_throttle.isHolding()) {
        // The timer is single-shot, so it has to be started again or later silence would go
        // unnoticed.
        m_inactivity.start();
        return;
    }
    const int ms = m_inactivity.interval();
    m_over = true;
    drop();
    Q_EMIT failed(tr("timed out: no data for %1 s").arg(Units::seconds(ms)),
                  HttpResponse::Outcome::Transient, -1);
}
