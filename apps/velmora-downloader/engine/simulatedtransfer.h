// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SIMULATEDTRANSFER_H
#define SIMULATEDTRANSFER_H

#include "transfer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVector>

/*
 * A transfer that only pretends: it advances on a timer at a wobbling speed,
 * so the demo shows every state of a row without touching the network.
 */
class SimulatedTransfer : public Transfer
{
    Q_OBJECT

public:
    struct Plan
    {
        QString name;
        qint64 size = 0; // the real size; see sizeKnown
        qint64 bytesPerSecond = 0;
        bool sizeKnown = true; // false: the size shows only once finished
        int startDelayMs = 0; // time spent Waiting
        int failAtPercent = -1; // fail once, on the first run, at this point
    };

    explicit SimulatedTransfer(const Plan &plan, QObject *parent = nullptr);

    // The rows of the demo, shown when there is nothing else to show.
    static QVector<Plan> demo();

    void start() override;
    void pause() override;
    void resume() override;

private:
    void connectNow();
    void tick();
    void finish();

    Plan m_plan;
    qint64 m_done = 0;
    bool m_failedOnce = false;
    int m_ticks = 0;
    QTimer m_tickTimer;
    QTimer m_stepTimer; // single-shot: the next state change
    QElapsedTimer m_sinceTick;
};

#endif // SIMULATEDTRANSFER_H
