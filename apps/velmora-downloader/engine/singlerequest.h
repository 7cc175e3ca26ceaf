// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SINGLEREQUEST_H
#define SINGLEREQUEST_H

#include "readthrottle.h"
#include "transferrequest.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class DownloadContext;
class RateLimiter;

/*
 * The request of a download over one connection: the file from a byte on,
 * read under the speed limits (what they keep back waits in the transport,
 * whose bounded buffer fills, and TCP slows the server), and watched for
 * silence. What its answer means is the download's to decide.
 */
class SingleRequest : public QObject
{
    Q_OBJECT

public:
    explicit SingleRequest(QObject *parent = nullptr);
    ~SingleRequest() override;

    // The download's own limit and the one for all; limitsChanged() when
    // one of them changed.
    void setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters, const void *owner)
    {
        m_throttle.setLimiters(limiters, owner);
    }
    void limitsChanged() { m_throttle.limitsChanged(); }

    // Asks for url from byte offset on, of the version validator names
    // (If-Range) when there is one, through context's transport; silent()
    // comes once nothing arrived for its inactivity timeout.
    void start(DownloadContext *context, const QUrl &url, qint64 offset,
               const QByteArray &validator);
    // The running request; null when none runs.
    TransferRequest *request() const { return m_request.data(); }
    // Up to max bytes of the body: paced, what the limits allow now; 0
    // when nothing may or can be read now.
    qint64 read(char *data, qint64 max, bool paced);
    // The limits keep back bytes that arrived: throttleReady() follows.
    bool isHolding() const { return m_throttle.isHolding(); }
    // Lets go of the request (to several connections, which take it over);
    // no signal comes after this.
    TransferRequest *take();
    // Ends the request.
    void drop();

    // The watch for silence: again from now (with the timeout given, or
    // the last one), or stopped while the download itself reads nothing.
    void watch(int timeoutMs = -1);
    void unwatch() { m_inactivity.stop(); }
    int timeoutMs() const { return m_inactivity.interval(); }
    // While the user is asked for credentials, and after.
    void holdWatch();
    void releaseWatch();

Q_SIGNALS:
    void headersReceived();
    void readyRead();
    void finished();
    // The limits let more be read.
    void throttleReady();
    // Nothing arrived for timeoutMs(), other than what the limits held.
    void silent();

private:
    void onInactivity();

    QPointer<TransferRequest> m_request;
    ReadThrottle m_throttle;
    QTimer m_inactivity;
    bool m_held = false;
};

#endif // SINGLEREQUEST_H
