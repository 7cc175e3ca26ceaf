// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The token bucket's decisions at chosen instants: no clock, no timer.

#include "ratelimiter.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

// Readers that each want `demand` bytes per second (the network's speed;
// -1: as much as they are given), asking as ReadThrottle does: read what is
// allowed, and when that is short, ask again after waitMs(). Returns what
// each read in durationMs. owners, where given, says whose each reader is
// (0: nobody's), as the connections of one download are that download's.
QVector<qint64> simulate(RateLimiter *limiter, const QVector<qint64> &demand, qint64 durationMs,
                         const QVector<int> &owners = {})
{
    struct Sim
    {
        int id;
        qint64 buffered = 0; // bytes waiting in the reply
        qint64 demand;
        qint64 next = 0; // when it asks next
        qint64 lastFill = 0;
        qint64 read = 0;
    };
    const qint64 bufferSize = 1024 * 1024;
    QVector<Sim> sims;
    for (int i = 0; i < demand.size(); ++i) {
        const auto owner = reinterpret_cast<const void *>(quintptr(owners.value(i)));
        sims.append(Sim { limiter->addReader(owner), 0, demand.at(i) });
    }
    for (;;) {
        // The reader whose turn comes first.
        auto it = std::min_element(sims.begin(), sims.end(),
                                   [](const Sim &a, const Sim &b) { return a.next < b.next; });
        const qint64 now = it->next;
        if (now >= durationMs)
            break;
        // The network fills the reply's buffer meanwhile.
        const qint64 arrived =
            it->demand < 0 ? bufferSize : it->demand * (now - it->lastFill) / 1000;
        it->buffered = qMin(bufferSize, it->buffered + arrived);
        it->lastFill = now;
        const qint64 wanted = it->buffered;
        const qint64 allowed = limiter->allowance(it->id, wanted, now);
        limiter->consume(it->id, allowed);
        it->buffered -= allowed;
        it->read += allowed;
        // Kept back: as long as it is told; else when the network has more
        // (a readyRead about every 10 ms).
        it->next = now
            + (allowed < wanted ? qMax<qint64>(1, limiter->waitMs(it->id, wanted - allowed)) : 10);
    }
    QVector<qint64> read;
    for (const Sim &sim : sims)
        read << sim.read;
    return read;
}

// "0 0 500=100; wait 0 400=50" as its steps.
QStringList steps(const char *script)
{
    return QString::fromLatin1(script).split(QStringLiteral("; "));
}

qint64 sum(const QVector<qint64> &values)
{
    return std::accumulate(values.begin(), values.end(), qint64(0));
}

} // namespace

class tst_RateLimiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisions_data();
    void decisions();
    void holdsTheLimit_data();
    void holdsTheLimit();
    void sharesFairly_data();
    void sharesFairly();
    void changesWhileReading();
    void twoLimitsTogether_data();
    void twoLimitsTogether();
    void releaseGivesBack();
    void parseRate_data();
    void parseRate();
};

// A script of asks: "time reader wanted=allowed", and "wait reader
// wanted=ms" for what waitMs() answers then.
void tst_RateLimiter::decisions_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<int>("readers");
    QTest::addColumn<QStringList>("script");

    // 1000 B/s: a burst of 100 bytes, then 50 bytes per 50 ms.
    QTest::newRow("one reader")
        << qint64(1000) << 1
        << steps(
               "0 0 500=100; 0 0 400=0; wait 0 400=50; 50 0 400=50; 60 0 350=10; 1060 0 5000=100");
    QTest::newRow("no limit") << qint64(0) << 2
                              << steps("0 0 5000000=5000000; 0 1 7=7; wait 0 9=0");
    // Two waiting readers split what the bucket earns; the first to ask
    // had the burst.
    QTest::newRow("two readers") << qint64(1000) << 2
                                 << steps("0 0 500=100; 0 1 500=0; wait 1 500=50; 100 1 500=50; "
                                          "100 0 500=50; 300 0 500=50; 300 1 500=50");
    // A reader that wants little takes it and waits for nobody; the one
    // that wants more gets the rest.
    QTest::newRow("one wants little")
        << qint64(1000) << 2
        << steps("0 0 1000=100; 100 1 10=0; 200 0 1000=50; 200 1 10=10; 300 0 1000=100");
    // A clock that goes back earns nothing and takes nothing away.
    QTest::newRow("clock goes back")
        << qint64(1000) << 1 << steps("1000 0 200=100; 500 0 200=0; 1100 0 200=100");
    // One byte a second: whole bytes, never a fraction handed out.
    QTest::newRow("one byte a second")
        << qint64(1) << 1
        << steps("0 0 10=1; 500 0 10=0; wait 0 10=250; 1000 0 10=1; 1999 0 10=0; 2000 0 10=1");
}

void tst_RateLimiter::decisions()
{
    QFETCH(qint64, rate);
    QFETCH(int, readers);
    QFETCH(QStringList, script);

    RateLimiter limiter(rate);
    QVector<int> ids;
    for (int i = 0; i < readers; ++i)
        ids << limiter.addReader();
    for (const QString &line : script) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QStringList ask = parts.at(2).split(QLatin1Char('='));
        const int reader = ids.at(parts.at(1).toInt());
        const qint64 wanted = ask.at(0).toLongLong();
        const qint64 expected = ask.at(1).toLongLong();
        if (parts.at(0) == QLatin1String("wait")) {
            QCOMPARE(limiter.waitMs(reader, wanted), expected);
            continue;
        }
        const qint64 allowed = limiter.allowance(reader, wanted, parts.at(0).toLongLong());
        QVERIFY2(allowed == expected,
                 qPrintable(QStringLiteral("%1: allowed %2").arg(line).arg(allowed)));
        limiter.consume(reader, allowed);
    }
}

void tst_RateLimiter::holdsTheLimit_data()
{
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QVector<qint64>>("demand");

    QTest::newRow("1 reader, 1 MiB/s") << qint64(1 << 20) << QVector<qint64> { -1 };
    QTest::newRow("1 reader, 10 KiB/s") << qint64(10 << 10) << QVector<qint64> { -1 };
    QTest::newRow("1 reader, 100 MiB/s") << qint64(100 << 20) << QVector<qint64> { -1 };
    QTest::newRow("20 readers, 1 MiB/s") << qint64(1 << 20) << QVector<qint64>(20, -1);
    QTest::newRow("20 readers, 7 B/s") << qint64(7) << QVector<qint64>(20, -1);
    QTest::newRow("3 fast, 2 slow")
        << qint64(1 << 20) << QVector<qint64> { -1, -1, -1, 50000, 20000 };
}

// Over 10 s, what all readers read together is the limit, less a few
// milliseconds' worth at most and no more than the limit and a burst.
void tst_RateLimiter::holdsTheLimit()
{
    QFETCH(qint64, rate);
    QFETCH(QVector<qint64>, demand);

    RateLimiter limiter(rate);
    const qint64 durationMs = 10000;
    const qint64 read = sum(simulate(&limiter, demand, durationMs));
    const qint64 most = rate * durationMs / 1000 + limiter.burst();
    QVERIFY2(read <= most, qPrintable(QStringLiteral("read %1, at most %2").arg(read).arg(most)));
    // Within 1 % of the limit (a reader asks at most a millisecond late
    // here), less a byte each that may not be whole yet: the limit is not
    // undershot either.
    const qint64 least = rate * durationMs / 1000 * 99 / 100 - demand.size();
    QVERIFY2(read >= least,
             qPrintable(QStringLiteral("read %1, at least %2").arg(read).arg(least)));
}

void tst_RateLimiter::sharesFairly_data()
{
    QTest::addColumn<QVector<qint64>>("demand");
    QTest::addColumn<QVector<qint64>>("expectedPerSecond"); // -1: an even part of the rest
    QTest::addColumn<QVector<int>>("owners"); // whose each reader is; none: nobody's

    const qint64 rate = 1 << 20;
    QTest::newRow("2 readers") << QVector<qint64> { -1, -1 } << QVector<qint64> { -1, -1 }
                               << QVector<int>();
    QTest::newRow("20 readers") << QVector<qint64>(20, -1) << QVector<qint64>(20, -1)
                                << QVector<int>();
    // Readers slower than their part keep their own speed; the rest is
    // shared by the others.
    QTest::newRow("2 slow, 2 fast") << QVector<qint64> { 100000, -1, 50000, -1 }
                                    << QVector<qint64> { 100000, -1, 50000, -1 } << QVector<int>();
    // A download over three connections beside one over one: half each,
    // the first's half split among its connections.
    QTest::newRow("3 connections beside 1")
        << QVector<qint64>(4, -1) << QVector<qint64> { rate / 6, rate / 6, rate / 6, rate / 2 }
        << QVector<int> { 1, 1, 1, 2 };
    // Two of one owner, two of nobody's: three parts.
    QTest::newRow("2 connections beside 2 alone")
        << QVector<qint64>(4, -1) << QVector<qint64> { rate / 6, rate / 6, rate / 3, rate / 3 }
        << QVector<int> { 7, 7, 0, 0 };
    // A connection that wants little leaves the rest of its owner's part to
    // the owner's other one.
    QTest::newRow("a slow connection of two")
        << QVector<qint64> { 50000, -1, -1 }
        << QVector<qint64> { 50000, rate / 2 - 50000, rate / 2 } << QVector<int> { 1, 1, 2 };
}

void tst_RateLimiter::sharesFairly()
{
    QFETCH(QVector<qint64>, demand);
    QFETCH(QVector<qint64>, expectedPerSecond);
    QFETCH(QVector<int>, owners);

    const qint64 rate = 1 << 20;
    RateLimiter limiter(rate);
    const qint64 seconds = 10;
    const QVector<qint64> read = simulate(&limiter, demand, seconds * 1000, owners);
    qint64 fixed = 0;
    int even = 0;
    for (const qint64 e : expectedPerSecond) {
        if (e < 0)
            ++even;
        else
            fixed += e;
    }
    const qint64 part = even > 0 ? (rate - fixed) / even : 0;
    for (int i = 0; i < read.size(); ++i) {
        const qint64 expected =
            (expectedPerSecond.at(i) < 0 ? part : expectedPerSecond.at(i)) * seconds;
        // Within 2 %, and the first burst, which goes to whoever asks
        // first: no reader gets ahead because its turn comes first.
        QVERIFY2(qAbs(read.at(i) - expected) <= expected / 50 + limiter.burst(),
                 qPrintable(QStringLiteral("reader %1 read %2, not about %3")
                                .arg(i)
                                .arg(read.at(i))
                                .arg(expected)));
    }
}

void tst_RateLimiter::changesWhileReading()
{
    RateLimiter limiter;
    const int reader = limiter.addReader();
    QCOMPARE(limiter.allowance(reader, 1 << 20, 0), qint64(1 << 20));

    // Limited from nothing: one burst, then the rate.
    limiter.setRate(10000, 1000);
    QCOMPARE(limiter.burst(), qint64(1000));
    QCOMPARE(limiter.allowance(reader, 5000, 1000), qint64(1000));
    limiter.consume(reader, 1000);
    QCOMPARE(limiter.allowance(reader, 5000, 1100), qint64(1000));
    limiter.consume(reader, 1000);

    // Lowered: what was earned is capped by the smaller burst.
    QCOMPARE(limiter.allowance(reader, 5000, 1200), qint64(1000));
    limiter.setRate(1000, 1200);
    QCOMPARE(limiter.allowance(reader, 5000, 1200), qint64(100));
    limiter.consume(reader, 100);
    QCOMPARE(limiter.allowance(reader, 5000, 1300), qint64(100));
    limiter.consume(reader, 100);

    // Lifted: everything at once, and nobody waits any more.
    limiter.setRate(0, 1300);
    QCOMPARE(limiter.waitingCount(), 0);
    QCOMPARE(limiter.allowance(reader, 5000, 1300), qint64(5000));
    QCOMPARE(limiter.waitMs(reader, 5000), qint64(0));
}

void tst_RateLimiter::twoLimitsTogether_data()
{
    QTest::addColumn<qint64>("ownRate");
    QTest::addColumn<qint64>("allRate");
    QTest::addColumn<qint64>("expectedOwn"); // bytes read by the limited download in 10 s
    QTest::addColumn<qint64>("expectedOther");

    // The download's own limit is the smaller: the other has the rest.
    QTest::newRow("own limit binds")
        << qint64(100000) << qint64(1000000) << qint64(1000000) << qint64(9000000);
    // The limit for all is the smaller: both share it evenly.
    QTest::newRow("limit for all binds")
        << qint64(800000) << qint64(1000000) << qint64(5000000) << qint64(5000000);
    QTest::newRow("own limit alone")
        << qint64(100000) << qint64(0) << qint64(1000000) << qint64(-1);
}

// Two downloads, one with a limit of its own, both under the one for all:
// each reader draws from every limiter it is under.
void tst_RateLimiter::twoLimitsTogether()
{
    QFETCH(qint64, ownRate);
    QFETCH(qint64, allRate);
    QFETCH(qint64, expectedOwn);
    QFETCH(qint64, expectedOther);

    RateLimiter own(ownRate);
    RateLimiter other;
    RateLimiter all(allRate);
    const QVector<RateLimiter::Draw> limited { { &own, own.addReader() },
                                               { &all, all.addReader() } };
    const QVector<RateLimiter::Draw> free { { &other, other.addReader() },
                                            { &all, all.addReader() } };
    qint64 readOwn = 0;
    qint64 readOther = 0;
    qint64 nextOwn = 0;
    qint64 nextOther = 0;
    const qint64 chunk = 1 << 20;
    while (qMin(nextOwn, nextOther) < 10000) {
        if (nextOwn <= nextOther) {
            const qint64 allowed = RateLimiter::take(limited, chunk, nextOwn);
            readOwn += allowed;
            nextOwn += qMax<qint64>(1, RateLimiter::waitMs(limited, chunk - allowed));
        } else {
            const qint64 allowed = RateLimiter::take(free, chunk, nextOther);
            readOther += allowed;
            nextOther +=
                allowed < chunk ? qMax<qint64>(1, RateLimiter::waitMs(free, chunk - allowed)) : 10;
        }
    }
    QVERIFY2(qAbs(readOwn - expectedOwn) <= expectedOwn / 50,
             qPrintable(QStringLiteral("read %1, not about %2").arg(readOwn).arg(expectedOwn)));
    if (expectedOther >= 0)
        QVERIFY2(qAbs(readOther - expectedOther) <= expectedOther / 50,
                 qPrintable(QStringLiteral("the other read %1, not about %2")
                                .arg(readOther)
                                .arg(expectedOther)));
    else
        QVERIFY(readOther >= 999 * chunk); // unlimited: every ask in full
}

// A reader that stops (its download paused) leaves what it had earned to
// the others, and they no longer share with it.
void tst_RateLimiter::releaseGivesBack()
{
    RateLimiter limiter(1000);
    const int a = limiter.addReader();
    const int b = limiter.addReader();
    limiter.consume(a, limiter.allowance(a, 1000, 0));
    QCOMPARE(limiter.allowance(b, 1000, 0), qint64(0));
    QCOMPARE(limiter.waitingCount(), 2);
    // 100 ms: 50 bytes each.
    QCOMPARE(limiter.allowance(a, 1000, 100), qint64(50));
    limiter.release(b);
    QCOMPARE(limiter.waitingCount(), 1);
    QCOMPARE(limiter.allowance(a, 1000, 100), qint64(100));
    limiter.consume(a, 100);
    // From now on a alone earns.
    QCOMPARE(limiter.allowance(a, 1000, 150), qint64(50));
    limiter.removeReader(a);
    QCOMPARE(limiter.readerCount(), 1);
    QCOMPARE(limiter.waitingCount(), 0);
}

void tst_RateLimiter::parseRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bytes") << QStringLiteral("100") << true << qint64(100) << QString();
    QTest::newRow("k") << QStringLiteral("500k") << true << qint64(500 * 1024) << QString();
    QTest::newRow("K") << QStringLiteral("20K") << true << qint64(20 * 1024) << QString();
    QTest::newRow("M") << QStringLiteral("2M") << true << qint64(2 << 20) << QString();
    QTest::newRow("m") << QStringLiteral("1.5m") << true << qint64(3 << 19) << QString();
    QTest::newRow("G") << QStringLiteral("1G") << true << qint64(1 << 30) << QString();
    QTest::newRow("fraction of k") << QStringLiteral("0.5k") << true << qint64(512) << QString();
    QTest::newRow("spaces") << QStringLiteral(" 64 k ") << true << qint64(64 * 1024) << QString();
    QTest::newRow("zero: none") << QStringLiteral("0") << true << qint64(0) << QString();
    QTest::newRow("zero k: none") << QStringLiteral("0k") << true << qint64(0) << QString();
    QTest::newRow("leading dot") << QStringLiteral(".5M") << true << qint64(1 << 19) << QString();
    QTest::newRow("most") << QStringLiteral("1024G") << true << RateLimiter::MaxRate << QString();

    const QString notRate = QStringLiteral("not a number of bytes per second");
    QTest::newRow("empty") << QStringLiteral("") << false << qint64(0) << notRate;
    QTest::newRow("word") << QStringLiteral("fast") << false << qint64(0) << notRate;
    QTest::newRow("negative") << QStringLiteral("-5k") << false << qint64(0) << notRate;
    QTest::newRow("unknown unit") << QStringLiteral("5x") << false << qint64(0) << notRate;
    QTest::newRow("two units") << QStringLiteral("5kk") << false << qint64(0) << notRate;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false << qint64(0) << notRate;
    QTest::newRow("two dots") << QStringLiteral("1.5.2") << false << qint64(0) << notRate;
    QTest::newRow("unit alone") << QStringLiteral("k") << false << qint64(0) << notRate;
    QTest::newRow("per second") << QStringLiteral("5k/s") << false << qint64(0) << notRate;
    QTest::newRow("comma") << QStringLiteral("1,5M") << false << qint64(0) << notRate;
    QTest::newRow("below a byte") << QStringLiteral("0.4") << false << qint64(0)
                                  << QStringLiteral("less than 1 byte per second");
    QTest::newRow("too much") << QStringLiteral("1025G") << false << qint64(0)
                              << QStringLiteral("more than 1 TiB per second");
    QTest::newRow("overflow") << QStringLiteral("99999999999999999999999") << false << qint64(0)
                              << QStringLiteral("more than 1 TiB per second");
}

void tst_RateLimiter::parseRate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, expected);
    QFETCH(QString, reason);

    qint64 rate = -1;
    QString error;
    QCOMPARE(RateLimiter::parseRate(text, &rate, &error), valid);
    if (valid) {
        QCOMPARE(rate, expected);
        QVERIFY(error.isEmpty());
    } else {
        QCOMPARE(rate, qint64(-1));
        QCOMPARE(error, reason);
    }
}

QTEST_APPLESS_MAIN(tst_RateLimiter)
#include "tst_ratelimiter.moc"
