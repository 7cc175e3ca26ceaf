// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SEGMENTREQUEST_H
#define SEGMENTREQUEST_H

#include "httpresponse.h"
#include "readthrottle.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class DownloadContext;
class TransferRequest;

/*
 * One connection's request for a range of a file that several connections
 * fetch at once: "Range: bytes=FROM-LAST" with "If-Range: <validator>", so
 * that the server sends the range only of the version every other range
 * came from, and the whole file otherwise.
 *
 * Before any byte is handed on, the answer is checked: a 206 must start
 * where it was asked to and state the same total and, if it names one, the
 * same validator. What else can come is reported as what it means: the file
 * changed, the server sends the whole file in place of ranges, or a failure
 * (transient or not, as for a single connection).
 *
 * It can also take over a reply that is already running (the download's
 * first request), whose body is the file from a known byte to its end.
 */
class SegmentRequest : public QObject
{
    Q_OBJECT

public:
    // Asks for [from, to) of url.
    SegmentRequest(DownloadContext *context, const QUrl &url, const QByteArray &validator,
                   qint64 total, qint64 from, qint64 to, QObject *parent = nullptr);
    // Takes over reply, whose headers were accepted already and whose body
    // is the file from `from` to its end.
    SegmentRequest(DownloadContext *context, TransferRequest *reply, qint64 from,
                   QObject *parent = nullptr);
    // Aborts the request if it still runs.
    ~SegmentRequest() override;

    // The file offset of the next byte read() hands out.
    qint64 position() const { return m_position; }
    // Whether the body goes on to the file's end (so that this one request
    // could fetch everything from position() on).
    bool reachesEnd() const { return m_reachesEnd; }
    bool isAccepted() const { return m_accepted; }
    // Reads what has arrived of the body, at most max bytes; 0 when nothing
    // is there now.
    qint64 read(char *data, qint64 max);
    // Drops the connection: no signal comes after this.
    void abort();
    // The speed limits read() keeps to (the download's own, the one for
    // all): what they keep back waits in the reply, and readyRead() comes
    // again when more may be read.
    void setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters, const void *owner);
    void limitsChanged() { m_throttle.limitsChanged(); }

Q_SIGNALS:
    // The answer fits: data follows.
    void accepted();
    // Data to read().
    void readyRead();
    // The server sent the same version of the file whole, from byte 0
    // (position() is 0 now): it does not send ranges of it (any longer).
    void wholeFile();
    // What the server has now is another file than the ranges held so far.
    void changed(const QString &why);
    // The server's ranges cannot be used (they start elsewhere than asked).
    void unusableRanges(const QString &why);
    // The request ended: the body is over (ended), or it failed.
    void ended();
    void failed(const QString &reason, HttpResponse::Outcome outcome, qint64 retryAfterMs);

private:
    void watch();
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void onInactivity();
    void onThrottleReady();
    void drop();

    DownloadContext *m_context;
    QPointer<TransferRequest> m_reply;
    QByteArray m_validator;
    qint64 m_total = -1;
    qint64 m_from = 0;
    qint64 m_position = 0;
    bool m_accepted = false;
    bool m_reachesEnd = false;
    bool m_over = false; // a signal that ends the request was sent
    QTimer m_inactivity;
    ReadThrottle m_throttle;
};

#endif // SEGMENTREQUEST_H
