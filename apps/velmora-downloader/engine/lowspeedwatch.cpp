// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "lowspeedwatch.h"

#include "units.h"

#include <QCoreApplication>
#include <QLocale>

LowSpeedWatch::LowSpeedWatch(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &LowSpeedWatch::windowEnded);
}

void LowSpeedWatch::setSources(std::function<qint64()> bytes, std::function<bool()> exempt)
{
    m_bytes = std::move(bytes);
    m_exempt = std::move(exempt);
}

void LowSpeedWatch::start(qint64 bytesPerSecond, int windowMs)
{
    if (bytesPerSecond <= 0 || windowMs <= 0 || !m_bytes) {
        m_timer.stop();
        return;
    }
    m_limit = bytesPerSecond;
    m_windowStart = m_bytes();
    m_timer.start(windowMs);
}

bool LowSpeedWatch::isTooSlow(qint64 bytes, qint64 windowMs, qint64 bytesPerSecond)
{
    // In whole bytes: bytes / (windowMs / 1000) < bytesPerSecond.
    return bytes * 1000 < bytesPerSecond * windowMs;
}

QString LowSpeedWatch::reason(qint64 bytesPerSecond, qint64 windowMs)
{
    return QCoreApplication::translate("LowSpeedWatch", "too slow: less than %1 for %2 s")
        .arg(Units::rate(bytesPerSecond), Units::seconds(windowMs));
}

void LowSpeedWatch::windowEnded()
{
    const qint64 held = m_bytes();
    const qint64 got = held - m_windowStart;
    m_windowStart = held;
    // Fewer than before: the download started the file over, and the next
    // window is the first of it.
    if (got < 0 || (m_exempt && m_exempt()) || !isTooSlow(got, m_timer.interval(), m_limit))
        return;
    m_timer.stop();
    Q_EMIT tooSlow(reason(m_limit, m_timer.interval()));
}
