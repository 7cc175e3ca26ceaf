// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rateestimator.h"

#include <QtTest>

#include <QtMath>

#include <limits>

// The smoothed rate behind a row's "time left".
class tst_RateEstimator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void estimateWaitsForASecond();
    void estimateStaysSteadyWhileTheRateWobbles();
    void estimateFollowsALastingChange_data();
    void estimateFollowsALastingChange();
    void estimateDoesNotDependOnSampling();
    void restartStartsOver();
};

namespace {
const qint64 MiB = 1024 * 1024;
} // namespace

void tst_RateEstimator::estimateWaitsForASecond()
{
    RateEstimator estimator;
    QCOMPARE(estimator.bytesPerSecond(), qint64(-1));
    estimator.addSample(0, 0);
    estimator.addSample(500, MiB);
    QCOMPARE(estimator.bytesPerSecond(), qint64(-1));
    estimator.addSample(1000, 2 * MiB);
    QCOMPARE(estimator.bytesPerSecond(), 2 * MiB);
}

// The demo's speed: a wobble of +-35% around 2 MiB/s, sampled four times a
// second. The last second's rate swings by more than half; the estimate
// stays within a tenth once the first seconds are over.
void tst_RateEstimator::estimateStaysSteadyWhileTheRateWobbles()
{
    RateEstimator estimator;
    qint64 bytes = 0;
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = 0;
    for (int tick = 0; tick <= 240; ++tick) {
        estimator.addSample(tick * 250, bytes);
        if (tick >= 40) {
            lowest = qMin(lowest, estimator.bytesPerSecond());
            highest = qMax(highest, estimator.bytesPerSecond());
        }
        const double speed = 2.0 * MiB * (1.0 + 0.35 * qSin(tick * 0.7));
        bytes += qint64(speed / 4);
    }
    QVERIFY2(lowest > 2 * MiB * 9 / 10 && highest < 2 * MiB * 11 / 10,
             qPrintable(QStringLiteral("%1 .. %2").arg(lowest).arg(highest)));
}

void tst_RateEstimator::estimateFollowsALastingChange_data()
{
    QTest::addColumn<qint64>("newRate");
    QTest::newRow("faster") << 4 * MiB;
    QTest::newRow("slower") << MiB / 4;
    QTest::newRow("stalled") << qint64(0);
}

void tst_RateEstimator::estimateFollowsALastingChange()
{
    QFETCH(qint64, newRate);
    RateEstimator estimator;
    qint64 bytes = 0;
    qint64 ms = 0;
    for (; ms <= 30000; ms += 250, bytes += MiB / 4)
        estimator.addSample(ms, bytes);
    QCOMPARE(estimator.bytesPerSecond(), MiB);
    // Within fifteen seconds (three time constants) it is nearly there.
    for (const qint64 end = ms + 15000; ms <= end; ms += 250, bytes += newRate / 4)
        estimator.addSample(ms, bytes);
    const qint64 estimate = estimator.bytesPerSecond();
    QVERIFY2(qAbs(estimate - newRate) <= qAbs(MiB - newRate) / 10,
             qPrintable(QString::number(estimate)));
}

void tst_RateEstimator::estimateDoesNotDependOnSampling()
{
    // The same transfer seen every 200 ms and every 2 s.
    RateEstimator often;
    RateEstimator seldom;
    const auto bytesAt = [](qint64 ms) { return ms < 10000 ? ms * 1024 : 10240000 + (ms - 10000) * 3072; };
    for (qint64 ms = 0; ms <= 14000; ms += 200)
        often.addSample(ms, bytesAt(ms));
    for (qint64 ms = 0; ms <= 14000; ms += 2000)
        seldom.addSample(ms, bytesAt(ms));
    const double ratio = double(often.bytesPerSecond()) / double(seldom.bytesPerSecond());
    QVERIFY2(ratio > 0.95 && ratio < 1.05, qPrintable(QString::number(ratio)));
}

void tst_RateEstimator::restartStartsOver()
{
    RateEstimator estimator;
    for (qint64 ms = 0; ms <= 3000; ms += 250)
        estimator.addSample(ms, ms * 1000);
    QVERIFY(estimator.bytesPerSecond() > 0);
    estimator.addSample(3250, 0); // the server sent the file from the start
    QCOMPARE(estimator.bytesPerSecond(), qint64(-1));
    estimator.addSample(4250, 5000);
    QCOMPARE(estimator.bytesPerSecond(), qint64(5000));
    estimator.reset();
    QCOMPARE(estimator.bytesPerSecond(), qint64(-1));
}

QTEST_APPLESS_MAIN(tst_RateEstimator)
#include "tst_rateestimator.moc"
