// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "readthrottle.h"

#include <QElapsedTimer>

ReadThrottle::ReadThrottle(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A twentieth of a second is the usual wait: a coarse timer would be
    // late by up to 5 %, and so would the rate.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReadThrottle::ready);
}

ReadThrottle::~ReadThrottle()
{
    stop();
}

void ReadThrottle::setLimiters(const QVector<std::shared_ptr<RateLimiter>> &limiters,
                               const void *owner)
{
    stop();
    m_owner = owner;
    m_limiters.clear();
    for (const std::shared_ptr<RateLimiter> &limiter : limiters) {
        if (limiter)
            m_limiters << limiter;
    }
}

bool ReadThrottle::isLimited() const
{
    for (const std::shared_ptr<RateLimiter> &limiter : m_limiters) {
        if (limiter->isLimited())
            return true;
    }
    return false;
}

qint64 ReadThrottle::take(qint64 wanted)
{
    if (wanted <= 0)
        return 0;
    // A reader of its limiters only while it reads: a list of 100,000
    // waiting rows has no readers, and the limiters' work stays with the
    // replies that run.
    if (m_draws.isEmpty()) {
        for (const std::shared_ptr<RateLimiter> &limiter : std::as_const(m_limiters))
            m_draws << RateLimiter::Draw { limiter.get(), limiter->addReader(m_owner) };
    }
    const qint64 allowed = RateLimiter::take(m_draws, wanted, clockMs());
    if (allowed >= wanted) {
        m_timer.stop();
        return allowed;
    }
    const qint64 rest = wanted - allowed;
    m_timer.start(int(qMax<qint64>(1, RateLimiter::waitMs(m_draws, rest))));
    return allowed;
}

void ReadThrottle::stop()
{
    m_timer.stop();
    // What it had earned goes back to the others.
    for (const RateLimiter::Draw &draw : std::as_const(m_draws))
        draw.limiter->removeReader(draw.reader);
    m_draws.clear();
}

void ReadThrottle::limitsChanged()
{
    if (m_timer.isActive())
        m_timer.start(0);
}

qint64 ReadThrottle::clockMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
