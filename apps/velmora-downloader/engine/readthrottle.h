// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef READTHROTTLE_H
#define READTHROTTLE_H

#include "ratelimiter.h"

#include <QObject>
#include <QTimer>
#include <QVector>

#include <memory>

/*
 * One reader of a reply under speed limits: it asks its limiters (the
 * download's own, the one for all downloads) how much of what the reply
 * holds may be read now, and when that is less, waits on a timer and then
 * says ready(). What is not read stays in the reply, whose bounded buffer
 * then stops Qt reading the socket, and TCP slows the sender.
 *
 * The limiters are shared: they outlive whichever of their owners goes
 * first. A download with several replies keeps one throttle per reply.
 */
class ReadThrottle : public QObject
{
    Q_OBJECT

public:
    explicit ReadThrottle(QObject *parent = nullptr);
    ~ReadThrottle() override;

    // Each is drawn from; a null one is skipped. The throttles of one owner
    // (the replies of one download) share one part of each limiter
    // (RateLimiter::addReader()).
    void setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters,
                     const void *owner = nullptr);
    // Whether any of them limits.
    bool isLimited() const;

    // How many of the wanted bytes may be read now, taken from every
    // limiter: read them all. Less than wanted: ready() follows when more
    // may be read.
    qint64 take(qint64 wanted);
    // Bytes wait in the reply that the limits keep back.
    bool isHolding() const { return m_timer.isActive(); }
    // The reply is done with, paused or gone: nothing is waited for, and
    // what was earned goes back to the others. The next take() reads anew.
    void stop();
    // A limit changed: a reader kept back asks again at once.
    void limitsChanged();

    // The clock the limits run on: milliseconds, monotonic.
    static qint64 clockMs();

Q_SIGNALS:
    void ready();

private:
    QVector<std::shared_ptr<RateLimiter>> m_limiters;
    QVector<RateLimiter::Draw> m_draws;
    const void *m_owner = nullptr;
    QTimer m_timer;
};

#endif // READTHROTTLE_H
