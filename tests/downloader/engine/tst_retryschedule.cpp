// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "retryschedule.h"

#include <QtTest>

// When a failed request is tried again, without a network or a clock.
class tst_RetrySchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mayRetry_data();
    void mayRetry();
    void pause_data();
    void pause();
    void timer_data();
    void timer();
    void texts_data();
    void texts();
};

// A retry is allowed while used is below max: with 5 allowed, 4 used leaves one and 5 used leaves
// none. A permanent failure is refused whatever the count.
void tst_RetrySchedule::mayRetry_data()
{
    QTest::addColumn<bool>("transient");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("retry");

    QTest::newRow("first transient") << true << 0 << 5 << true;
    QTest::newRow("last one left") << true << 4 << 5 << true;
    QTest::newRow("all used") << true << 5 << 5 << false;
    QTest::newRow("none allowed") << true << 0 << 0 << false;
    QTest::newRow("permanent") << false << 0 << 5 << false;
}

void tst_RetrySchedule::mayRetry()
{
    QFETCH(bool, transient);
    const auto outcome =
        transient ? HttpResponse::Outcome::Transient : HttpResponse::Outcome::Permanent;
    QFETCH(int, used);
    QFETCH(int, max);
    QFETCH(bool, retry);
    QCOMPARE(RetrySchedule::mayRetry(outcome, used, max), retry);
}

// Without a Retry-After the pause is first, doubled for each retry after the first, and at most
// 60000 ms: the fifth is 1000 * 16 = 16000.
void tst_RetrySchedule::pause_data()
{
    // Counts from 1, so the first retry waits the first pause undoubled.
    QTest::addColumn<int>("retry");
    QTest::addColumn<qint64>("first");
    // -1 means the server named no pause; 0 is a real answer and means at once.
    QTest::addColumn<qint64>("retryAfter");
    QTest::addColumn<qint64>("maxServerPause"); // -1: none
    QTest::addColumn<qint64>("pause");

    QTest::newRow("first") << 1 << 1000LL << -1LL << -1LL << 1000LL;
    QTest::newRow("second doubles") << 2 << 1000LL << -1LL << -1LL << 2000LL;
    QTest::newRow("fifth") << 5 << 1000LL << -1LL << -1LL << 16000LL;
    // 1000 * 64 would be 64000.
    QTest::newRow("capped at a minute") << 7 << 1000LL << -1LL << -1LL << 60000LL;
    // Doubling 99 times would overflow a qint64, so the cap has to hold before the number gets
    // that far.
    QTest::newRow("far beyond the cap") << 100 << 1000LL << -1LL << -1LL << 60000LL;
    QTest::newRow("huge first pause") << 1 << 3600000LL << -1LL << -1LL << 60000LL;
    QTest::newRow("no first pause") << 3 << 0LL << -1LL << -1LL << 0LL;
    // The server's 7000 replaces the 4000 that doubling would give; the two are not added.
    QTest::newRow("retry-after wins") << 3 << 1000LL << 7000LL << -1LL << 7000LL;
    QTest::newRow("retry-after zero") << 3 << 1000LL << 0LL << -1LL << 0LL;
    // The cap of a minute is for the doubled pauses only, not for the server's.
    QTest::newRow("retry-after beyond the cap") << 1 << 1000LL << 120000LL << -1LL << 120000LL;
    QTest::newRow("retry-after within the wait allowed")
        << 1 << 1000LL << 120000LL << 300000LL << 120000LL;
    QTest::newRow("a year of retry-after, cut")
        << 1 << 1000LL << 31536000000LL << 300000LL << 300000LL;
    // A limit of 0 cuts the server's 7000 to nothing and does not fall back to the doubled 2000,
    // whereas -1 sets no limit.
    QTest::newRow("no wait allowed") << 2 << 1000LL << 7000LL << 0LL << 0LL;
    QTest::newRow("the wait allowed is for the server's pauses alone")
        << 3 << 1000LL << -1LL << 0LL << 4000LL;
}

void tst_RetrySchedule::pause()
{
    QFETCH(int, retry);
    QFETCH(qint64, first);
    QFETCH(qint64, retryAfter);
    QFETCH(qint64, maxServerPause);
    QFETCH(qint64, pause);
    QCOMPARE(RetrySchedule::pauseMs(retry, first, retryAfter, maxServerPause), pause);
}

void tst_RetrySchedule::timer_data()
{
    QTest::addColumn<qint64>("pause");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("interval");

    QTest::newRow("real time") << 4000LL << 1.0 << 4000;
    // 1500 * 0.001 is 1.5; rounding down would end the wait early.
    QTest::newRow("scaled, rounded up") << 1500LL << 0.001 << 2;
    QTest::newRow("no wait at all") << 4000LL << 0.0 << 0;
    // 31536000000 ms does not fit an int, so the interval stops at the largest one instead of
    // wrapping round.
    QTest::newRow("a year of Retry-After") << 365LL * 24 * 3600 * 1000 << 1.0 << INT_MAX;
}

void tst_RetrySchedule::timer()
{
    QFETCH(qint64, pause);
    QFETCH(double, scale);
    QFETCH(int, interval);
    QCOMPARE(RetrySchedule::timerMs(pause, scale), interval);
}

// The texts are made here, while the table is filled; texts() only compares them.
void tst_RetrySchedule::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString reason = QStringLiteral("connection refused");
    QTest::newRow("failed after retries") << RetrySchedule::failureText(reason, 5)
                                          << QStringLiteral("connection refused (after 5 retries)");
    // With no retry made the reason stays as it is, without a count of 0 in brackets.
    QTest::newRow("failed at once") << RetrySchedule::failureText(reason, 0) << reason;
}

void tst_RetrySchedule::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_APPLESS_MAIN(tst_RetrySchedule)
#include "tst_retryschedule.moc"
