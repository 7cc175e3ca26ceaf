// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "simulatedtransfer.h"

#include <QCoreApplication>
#include <QtMath>

namespace {
// Plays downloads on two timers without any network. The single-shot step timer carries a row from
// Waiting through Connecting to Downloading, and later from Finishing to Finished; the repeating
// tick timer adds bytes in between. Each step replaces the step timer's handler before starting
// it, and tick() ends the run by failing or by calling finish().
const int TickMs = 200;
const int ConnectMs = 700;
const int FinishMs = 1000;

// Every row of the demo says what it is, also beside real downloads.
TransferStatus simulated(TransferStatus status = TransferStatus())
{
    status.simulated = true;
    return status;
}
} // namespace

QVector<SimulatedTransfer::Plan> SimulatedTransfer::demo()
{
    const qint64 MiB = 1024 * 1024;
    return {
        { QStringLiteral("debian-12.4.0-amd64-netinst.iso"), 628 * MiB, 38 * MiB, true, 0, -1 },
        { QStringLiteral("qt-everywhere-src-6.4.2.tar.xz"), 780 * MiB, 11 * MiB, true, 300, -1 },
        { QStringLiteral("release-notes.pdf"), 3 * MiB, 3 * MiB, true, 0, -1 },
        { QStringLiteral("nightly-build.zip"), 96 * MiB, 6 * MiB, false, 600, -1 },
        { QStringLiteral("dataset-part-07.bin"), 240 * MiB, 24 * MiB, true, 200, 18 },
        { QStringLiteral("backup-2026-12-21.tar.gz"), 1536 * MiB, 4 * MiB, true, 4000, -1 },
    };
}

SimulatedTransfer::SimulatedTransfer(const Plan &plan, QObject *parent)
    : Transfer(parent)
    , m_plan(plan)
{
    setName(plan.name);
    setTotalSize(plan.sizeKnown ? plan.size : -1);
    setState(State::Waiting, simulated());
    m_tickTimer.setInterval(TickMs);
    connect(&m_tickTimer, &QTimer::timeout, this, &SimulatedTransfer::tick);
    m_stepTimer.setSingleShot(true);
}

void SimulatedTransfer::start()
{
    // Connections add up, so the previous step's handler must go first, or one timeout would run
    // both.
    m_stepTimer.disconnect(this);
    connect(&m_stepTimer, &QTimer::timeout, this, &SimulatedTransfer::connectNow);
    m_stepTimer.start(m_plan.startDelayMs);
}

void SimulatedTransfer::connectNow()
{
    setState(State::Connecting, simulated());
    m_stepTimer.disconnect(this);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        setState(State::Downloading, simulated());
        // Restarted with each run, so that time spent paused or failed is not counted as transfer
        // time in the first tick.
        m_sinceTick.start();
        m_tickTimer.start();
    });
    m_stepTimer.start(ConnectMs);
}

void SimulatedTransfer::pause()
{
    // Connecting and Finishing cannot be paused; their pending step runs on.
    if (state() != State::Downloading && state() != State::Waiting)
        return;
    m_stepTimer.stop();
    m_tickTimer.stop();
    setState(State::Paused, simulated());
}

void SimulatedTransfer::resume()
{
    if (state() != State::Paused && state() != State::Failed)
        return;
    // m_done is kept, so the row continues from its old amount. A row paused while Waiting skips
    // the rest of its start delay.
    connectNow();
}

void SimulatedTransfer::tick()
{
    // Progress follows the measured time, not the nominal interval, so late ticks lose nothing.
    const qint64 elapsedMs = qMax<qint64>(1, m_sinceTick.restart());
    // A slow wobble around the planned speed, so the Rate column moves.
    const double wobble = 1.0 + 0.35 * qSin(++m_ticks * 0.7);
    // The factor stays between 0.65 and 1.35, so a planned 4 MiB/s moves between 2.6 and 5.4
    // MiB/s.
    const qint64 speed = qint64(double(m_plan.bytesPerSecond) * wobble);
    // Capped at the size, since the last tick would usually overshoot it.
    m_done = qMin(m_plan.size, m_done + speed * elapsedMs / 1000);
    setRate(speed);
    setReceived(m_done);

    // Compares in whole numbers without dividing: 240 MiB failing at 18 percent stops at the first
    // tick that reaches 43.2 MiB. m_failedOnce lets the resumed run pass this point.
    if (!m_failedOnce && m_plan.failAtPercent >= 0
        && m_done * 100 >= m_plan.size * m_plan.failAtPercent) {
        m_failedOnce = true;
        m_tickTimer.stop();
        setState(State::Failed, simulated(TransferStatus::failed(tr("connection reset by peer"))));
        return;
    }
    if (m_done >= m_plan.size)
        finish();
}

void SimulatedTransfer::finish()
{
    m_tickTimer.stop();
    setState(State::Finishing, simulated());
    m_stepTimer.disconnect(this);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        // A row whose size was unknown, shown as -1 until now, gets its real total just before it
        // is Finished.
        setTotalSize(m_plan.size);
        setState(State::Finished, simulated());
    });
    m_stepTimer.start(FinishMs);
}
