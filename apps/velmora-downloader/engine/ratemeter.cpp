// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "ratemeter.h"

namespace {
const int SampleMs = 250;
const int WindowMs = 1000;
} // namespace

RateMeter::RateMeter(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(SampleMs);
    connect(&m_timer, &QTimer::timeout, this, &RateMeter::due);
}

void RateMeter::restart(qint64 bytes)
{
    m_samples = { qMakePair(qint64(0), bytes) };
    m_clock.start();
}

void RateMeter::rebase(qint64 bytes)
{
    m_samples = { qMakePair(m_clock.elapsed(), bytes) };
}

qint64 RateMeter::sample(qint64 bytes)
{
    const qint64 now = m_clock.elapsed();
    m_samples.append(qMakePair(now, bytes));
    // Keep one sample at least a window old as the baseline.
    while (m_samples.size() > 2 && now - m_samples.at(1).first >= WindowMs)
        m_samples.removeFirst();
    const auto &base = m_samples.first();
    const qint64 span = now - base.first;
    return span > 0 ? (bytes - base.second) * 1000 / span : 0;
}
