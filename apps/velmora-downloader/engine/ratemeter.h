// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RATEMETER_H
#define RATEMETER_H

#include <QElapsedTimer>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QVector>

/*
 * A download's speed: the bytes it held at a few moments of the last
 * second, sampled every quarter of a second while it receives.
 */
class RateMeter : public QObject
{
    Q_OBJECT

public:
    explicit RateMeter(QObject *parent = nullptr);

    // A request starts with bytes held: its start is the first sample, so
    // that bytes that arrive before the first tick count towards the rate.
    void restart(qint64 bytes);
    // The bytes held fell (a fall-back to one connection fetches again what
    // others held): the rate starts afresh rather than go negative.
    void rebase(qint64 bytes);
    void start()
    {
        if (!m_timer.isActive())
            m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // Takes a sample of bytes now; the bytes per second over the last
    // second.
    qint64 sample(qint64 bytes);

Q_SIGNALS:
    // Time for sample().
    void due();

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QVector<QPair<qint64, qint64>> m_samples; // (ms, bytes) over the last second
};

#endif // RATEMETER_H
