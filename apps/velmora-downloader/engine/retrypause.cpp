// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "retrypause.h"

#include "retryschedule.h"

// Runs the wait before a retry on two timers, a single-shot one that ends it and a repeating one
// that ticks, both shortened by the time scale, while a clock started beside them tells how much
// is left.
RetryPause::RetryPause(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_tick.stop();
        Q_EMIT over();
    });
    connect(&m_tick, &QTimer::timeout, this, &RetryPause::tick);
}

void RetryPause::start(const QString &reason, qint64 delayMs, double scale, qint64 serverAskedMs)
{
    ++m_used;
    m_reason = reason;
    m_serverAskedMs = serverAskedMs;
    m_delayMs = delayMs;
    m_until = QDateTime::currentDateTime().addMSecs(delayMs);
    m_clock.start();
    m_timer.start(RetrySchedule::timerMs(m_delayMs, scale));
    m_tick.start(qMax(10, int(qMin(1000.0 * scale, 1000.0))));
}

void RetryPause::stop()
{
    m_timer.stop();
    m_tick.stop();
}

qint64 RetryPause::remainingMs(double scale) const
{
    if (!m_timer.isActive())
        return -1;
    // Real time back to pause time: at scale 0.01, 10 ms gone of a 4000 ms pause count as 1000, so
    // 3000 are left.
    const qint64 elapsed = scale > 0 ? qint64(double(m_clock.elapsed()) / scale) : 0;
    return qMax(qint64(0), m_delayMs - elapsed);
}
