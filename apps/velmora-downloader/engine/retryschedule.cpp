// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "retryschedule.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace RetrySchedule {

bool mayRetry(HttpResponse::Outcome outcome, int used, int max)
{
    return outcome == HttpResponse::Outcome::Transient && used < max;
}

qint64 pauseMs(int retry, qint64 firstPauseMs, qint64 retryAfterMs, qint64 maxServerPauseMs)
{
    if (retryAfterMs >= 0)
        return maxServerPauseMs >= 0 ? qMin(retryAfterMs, maxServerPauseMs) : retryAfterMs;
    const qint64 first = qMax(qint64(0), firstPauseMs);
    // Beyond 2^20 times the first pause the cap has long been reached, and
    // the shift stays far from overflowing.
    const int doublings = qBound(0, retry - 1, 20);
    return qMin(MaxPauseMs, first << doublings);
}

int timerMs(qint64 pauseMs, double scale)
{
    const double real = std::ceil(double(qMax(qint64(0), pauseMs)) * qMax(0.0, scale));
    // The limit is applied while the value is still a double, because converting one beyond int's
    // range is undefined.
    return int(qMin(real, double(std::numeric_limits<int>::max())));
}

QString failureText(const QString &reason, int used)
{
    return used > 0
        ? QCoreApplication::translate("RetrySchedule", "%1 (after %n retries)", nullptr, used)
              .arg(reason)
        : reason;
}

} // namespace RetrySchedule
