// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rateestimator.h"

#include <cmath>

namespace {
// Samples closer together than this are merged with the next one: the rate
// over a few milliseconds says more about buffering than about the line.
const qint64 MinimumIntervalMs = 200;
const qint64 WarmUpMs = 1000;
} // namespace

void RateEstimator::reset()
{
    *this = RateEstimator();
}

void RateEstimator::addSample(qint64 ms, qint64 bytes)
{
    if (m_lastMs < 0 || bytes < m_lastBytes || ms < m_lastMs) {
        reset();
        m_lastMs = ms;
        m_lastBytes = bytes;
        return;
    }
    const qint64 interval = ms - m_lastMs;
    if (interval < MinimumIntervalMs)
        return;

    // Each interval counts with its length, and older ones fade with the
    // time constant. Dividing by the total weight keeps the first seconds
    // a plain average instead of letting the very first interval dominate.
    const double rate = double(bytes - m_lastBytes) * 1000.0 / double(interval);
    const double fade = std::exp(-double(interval) / double(TimeConstantMs));
    m_weightedSum = fade * m_weightedSum + (1.0 - fade) * rate;
    m_weight = fade * m_weight + (1.0 - fade);
    m_spanMs += interval;
    m_lastMs = ms;
    m_lastBytes = bytes;
}

qint64 RateEstimator::bytesPerSecond() const
{
    if (m_weight <= 0.0 || m_spanMs < WarmUpMs)
        return -1;
    return qint64(m_weightedSum / m_weight + 0.5);
}
