// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RETRYPAUSE_H
#define RETRYPAUSE_H

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

/*
 * A download's retries: how many it used since the user last started it,
 * why the last attempt failed, and the pause before the next one, which
 * runs at a time scale (tests wait 40 ms where the row says "4 s"). How
 * long each pause is, RetrySchedule says.
 */
class RetryPause : public QObject
{
    Q_OBJECT

public:
    explicit RetryPause(QObject *parent = nullptr);

    int used() const { return m_used; }
    // A new start by the user: every retry is there again.
    void resetCount() { m_used = 0; }
    QString reason() const { return m_reason; }
    // A pause the server asked for: how long it asked for (-1 for a pause
    // of the schedule's own), the pause it got, and when that ends.
    qint64 serverAskedMs() const { return m_serverAskedMs; }
    qint64 delayMs() const { return m_delayMs; }
    QDateTime until() const { return m_until; }

    // Counts one more retry and starts its pause of delayMs, which the
    // server asked for as serverAskedMs where that is >= 0.
    void start(const QString &reason, qint64 delayMs, double scale, qint64 serverAskedMs = -1);
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    // Milliseconds left of the pause, or -1 when none runs.
    qint64 remainingMs(double scale) const;

Q_SIGNALS:
    // A second of the pause went (at its scale): the row says so.
    void tick();
    // The pause is over: the next attempt may start.
    void over();

private:
    int m_used = 0;
    QString m_reason;
    qint64 m_serverAskedMs = -1;
    QDateTime m_until;
    qint64 m_delayMs = 0;
    QElapsedTimer m_clock;
    QTimer m_timer; // single-shot: the end of the pause
    QTimer m_tick;
};

#endif // RETRYPAUSE_H
