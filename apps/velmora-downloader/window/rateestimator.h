// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RATEESTIMATOR_H
#define RATEESTIMATOR_H

#include <QtGlobal>

/*
 * A steady download rate for "time left": an exponentially weighted average
 * of the rate between samples, with a time constant of a few seconds, so a
 * connection whose speed wobbles from second to second gives an estimate that
 * does not. It follows a lasting change within a few seconds, also a stall.
 */
class RateEstimator
{
public:
    // Forgets everything; the next sample starts a new estimate.
    void reset();

    // The bytes received so far at a point in time (milliseconds on any
    // monotonic clock). A count that goes down (the transfer restarted) or a
    // clock that goes back starts over.
    void addSample(qint64 ms, qint64 bytes);

    // Bytes per second, or -1 until about a second of samples is in.
    qint64 bytesPerSecond() const;

    static const int TimeConstantMs = 5000;

private:
    qint64 m_lastMs = -1;
    qint64 m_lastBytes = 0;
    qint64 m_spanMs = 0;
    double m_weightedSum = 0.0;
    double m_weight = 0.0;
};

#endif // RATEESTIMATOR_H
