// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RETRYSCHEDULE_H
#define RETRYSCHEDULE_H

#include "httpresponse.h"

#include <QString>

// When a failed request is tried again.
// Plain values in, plain values out: Download keeps the timers.
namespace RetrySchedule {

// The longest pause between two attempts that the schedule itself makes;
// a server's Retry-After may ask for more.
constexpr qint64 MaxPauseMs = 60 * 1000;

// Whether a failure of this kind may be tried again after `used` of `max`
// retries.
bool mayRetry(HttpResponse::Outcome outcome, int used, int max);

// The pause before retry number `retry` (1 for the first): firstPauseMs,
// doubling with each further one up to MaxPauseMs, unless the server asked
// for a pause of its own (retryAfterMs >= 0), which is cut to
// maxServerPauseMs where that is given (>= 0).
qint64 pauseMs(int retry, qint64 firstPauseMs, qint64 retryAfterMs = -1,
               qint64 maxServerPauseMs = -1);

// The timer interval for a pause of pauseMs at the given time scale (real
// milliseconds per pause millisecond), within what a QTimer takes.
int timerMs(qint64 pauseMs, double scale);

// What a row that fails for good says: the reason, and how many retries
// were spent on it.
QString failureText(const QString &reason, int used);

} // namespace RetrySchedule

#endif // RETRYSCHEDULE_H
