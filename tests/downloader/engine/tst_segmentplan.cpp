// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "segmentplan.h"

#include <QtTest>

using SegmentPlan::Segment;
using SegmentPlan::Segments;

// Lets a whole plan be a column of a test table, which QtTest stores by its metatype.
Q_DECLARE_METATYPE(SegmentPlan::Segments)

namespace {
// Typed qint64 so that products such as 4 * MiB match the qint64 columns; an int product would
// fail QtTest's type check.
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;

// "0-4096:10 4096-8192:0", as the state file keeps it: short to write in a
// table, and what a failure prints.
Segments plan(const char *text)
{
    Segments result;
    // Does no checking, as the tables hold well-formed text; bad input belongs to decode(). In
    // "0-4096:10" the dash is at 1 and the colon at 6, so the end is the 4 characters from index
    // 2.
    for (const QByteArray &item : QByteArray(text).split(' ')) {
        const int dash = item.indexOf('-');
        const int colon = item.indexOf(':');
        Segment segment;
        segment.start = item.left(dash).toLongLong();
        segment.end = item.mid(dash + 1, colon - dash - 1).toLongLong();
        segment.done = item.mid(colon + 1).toLongLong();
        result << segment;
    }
    return result;
}

// In the order given, not sorted: what nextFor() appended stays last.
QByteArray written(const Segments &segments)
{
    // Unlike SegmentPlan::encode() this neither sorts nor joins ranges, so a test sees the plan
    // exactly as it stands.
    QByteArray text;
    for (const Segment &segment : segments)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(segment.start) + '-'
            + QByteArray::number(segment.end) + ':' + QByteArray::number(segment.done);
    return text;
}
} // namespace

// Cutting a file into ranges, handing idle connections work, and the text
// the state file keeps: the plans themselves, without a network.
class tst_SegmentPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void nextFor_data();
    void nextFor();
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void roundTrip();
};

// held is the number of bytes already on disk from the start of the file. Expected texts read
// start-end:done, where the end is exclusive and done counts from the start of its own range.
void tst_SegmentPlan::split_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("connections");
    QTest::addColumn<qint64>("minSize");
    QTest::addColumn<qint64>("held");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("even, four") << 4 * MiB << 4 << MiB << qint64(0)
                                << QByteArray("0-1048576:0 1048576-2097152:0 2097152-3145728:0 "
                                              "3145728-4194304:0");
    // Eight connections would get less than 1 MiB each, so there are three ranges, and the last
    // one takes the 5 spare bytes.
    QTest::newRow("fewer ranges than connections: each at least minSize")
        << 3 * MiB + 5 << 8 << MiB << qint64(0)
        << QByteArray("0-1048576:0 1048576-2097152:0 2097152-3145733:0");
    QTest::newRow("too small to share: one range")
        << MiB << 4 << MiB << qint64(0) << QByteArray("0-1048576:0");
    QTest::newRow("one connection")
        << 8 * MiB << 1 << MiB << qint64(0) << QByteArray("0-8388608:0");
    // 10000000 / 3 is 3333333, which rounds down to 813 * 4096 = 3330048. The second boundary,
    // near 6666666, becomes 1627 * 4096 = 6664192.
    QTest::newRow("odd size: boundaries on pages, the last range takes the rest")
        << qint64(10000000) << 3 << MiB << qint64(0)
        << QByteArray("0-3330048:0 3330048-6664192:0 6664192-10000000:0");
    // A .part continued at 1 MiB (or the first connection's bytes so far):
    // what is left is shared, the first range keeps what it holds.
    QTest::newRow("resumed single part: the rest is shared")
        << 5 * MiB << 2 << MiB << MiB << QByteArray("0-3145728:1048576 3145728-5242880:0");
    // One byte less than 1 MiB is left, too little for two ranges of minSize.
    QTest::newRow("resumed nearly whole: one range")
        << 5 * MiB << 4 << MiB << 4 * MiB + 1 << QByteArray("0-5242880:4194305");
    QTest::newRow("held beyond the end is the end")
        << 2 * MiB << 2 << MiB << 3 * MiB << QByteArray("0-2097152:2097152");
    // The expected text is split() itself with a minSize of 1: a minSize of 1 MiB must change
    // nothing where 16 ranges of 1 MiB just fit.
    QTest::newRow("sixteen") << 16 * MiB << 16 << MiB << qint64(0)
                             << written(SegmentPlan::split(16 * MiB, 16, 1, 0));
}

void tst_SegmentPlan::split()
{
    QFETCH(qint64, total);
    QFETCH(int, connections);
    QFETCH(qint64, minSize);
    QFETCH(qint64, held);
    QFETCH(QByteArray, expected);

    const Segments segments = SegmentPlan::split(total, connections, minSize, held);
    QCOMPARE(written(segments), expected);
    QVERIFY(SegmentPlan::isValid(segments, total));
    // The bytes on disk are neither lost nor invented by the cut. A held value past the end counts
    // as the whole file: 3 MiB of 2 MiB gives 2 MiB.
    QCOMPARE(SegmentPlan::held(segments), qBound(qint64(0), held, total));
    QVERIFY(segments.size() <= connections);
}

// busy lists the indexes that connections are working on. nextFor() returns the index of the range
// to take, or -1 if there is nothing worth taking. When it halves a range it changes the plan and
// appends the second half, whose index it returns.
void tst_SegmentPlan::nextFor_data()
{
    QTest::addColumn<Segments>("before");
    QTest::addColumn<QVector<int>>("busy");
    QTest::addColumn<qint64>("minSize");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QByteArray>("after");

    // After a restart every range is idle: each connection takes the next
    // unfinished one, finished ones are skipped.
    QTest::newRow("an idle unfinished range first")
        << plan("0-100:100 100-200:5 200-300:0") << QVector<int>() << qint64(10) << 1
        << QByteArray("0-100:100 100-200:5 200-300:0");
    QTest::newRow("the next idle one")
        << plan("0-100:100 100-200:5 200-300:0") << QVector<int> { 1 } << qint64(10) << 2
        << QByteArray("0-100:100 100-200:5 200-300:0");
    // Nothing idle: the busy range with most left is halved, its
    // connection stops at the new end.
    QTest::newRow("halves the widest busy range")
        << plan("0-10000:10000 10000-20000:1000 20000-100000:0") << QVector<int> { 1, 2 }
        << qint64(1000) << 3
        << QByteArray("0-10000:10000 10000-20000:1000 20000-57344:0 57344-100000:0");
    // Only the missing bytes are shared: the middle of 60000 and 100000 is 80000, rounded down to
    // 19 * 4096 = 77824. Halving from the start would cut at about 50000, inside what is already
    // held.
    QTest::newRow("halves on the held end, not the start")
        << plan("0-100000:60000") << QVector<int> { 0 } << qint64(1000) << 1
        << QByteArray("0-77824:60000 77824-100000:0");
    // 1000 bytes are left, so a half would be 500. The plan has to stay untouched when the answer
    // is -1.
    QTest::newRow("a half below minSize is not worth a connection")
        << plan("0-100000:99000") << QVector<int> { 0 } << qint64(1000) << -1
        << QByteArray("0-100000:99000");
    QTest::newRow("all done") << plan("0-100:100 100-200:100") << QVector<int>() << qint64(1) << -1
                              << QByteArray("0-100:100 100-200:100");
    // More ranges saved than connections now: those beyond wait their turn.
    QTest::newRow("fewer connections than ranges: the rest waits")
        << plan("0-100:0 100-200:0 200-300:0") << QVector<int> { 0, 1, 2 } << qint64(60) << -1
        << QByteArray("0-100:0 100-200:0 200-300:0");
}

void tst_SegmentPlan::nextFor()
{
    QFETCH(Segments, before);
    QFETCH(QVector<int>, busy);
    QFETCH(qint64, minSize);
    QFETCH(int, expected);
    QFETCH(QByteArray, after);

    // nextFor() works in place, so the table's plan is copied and kept for the comparison below.
    Segments segments = before;
    // The largest end is the size of the file, whatever order the ranges are in.
    qint64 total = 0;
    for (const Segment &segment : before)
        total = qMax(total, segment.end);
    QCOMPARE(SegmentPlan::nextFor(&segments, busy, minSize), expected);
    QCOMPARE(written(segments), after);
    QVERIFY(SegmentPlan::isValid(segments, total));
    // Halving moves only bytes still to be fetched, so the sum of what is held must not change.
    QCOMPARE(SegmentPlan::held(segments), SegmentPlan::held(before));
}

// A text is accepted only if its ranges cover 0 to total without gap or overlap, none is empty,
// and each done lies between 0 and the range's length. Their order is free; the result is sorted
// by start.
void tst_SegmentPlan::decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("sorted");

    QTest::newRow("as written") << QByteArray("0-100:10 100-300:200") << qint64(300) << true
                                << QByteArray("0-100:10 100-300:200");
    QTest::newRow("any order") << QByteArray("100-300:0 0-100:100") << qint64(300) << true
                               << QByteArray("0-100:100 100-300:0");
    QTest::newRow("one range") << QByteArray("0-5:0") << qint64(5) << true << QByteArray("0-5:0");
    QTest::newRow("a gap") << QByteArray("0-100:0 150-300:0") << qint64(300) << false
                           << QByteArray();
    QTest::newRow("an overlap") << QByteArray("0-150:0 100-300:0") << qint64(300) << false
                                << QByteArray();
    QTest::newRow("short of the file")
        << QByteArray("0-100:0") << qint64(300) << false << QByteArray();
    QTest::newRow("beyond the file")
        << QByteArray("0-400:0") << qint64(300) << false << QByteArray();
    QTest::newRow("more held than the range")
        << QByteArray("0-100:101 100-300:0") << qint64(300) << false << QByteArray();
    QTest::newRow("negative") << QByteArray("0-100:-1 100-300:0") << qint64(300) << false
                              << QByteArray();
    QTest::newRow("empty range") << QByteArray("0-0:0 0-300:0") << qint64(300) << false
                                 << QByteArray();
    // 1e2 would be 100 as a floating-point number and make a valid plan, so only plain digits may
    // count; the hex row below checks the same for 0x64.
    QTest::newRow("not numbers") << QByteArray("0-1e2:0 100-300:0") << qint64(300) << false
                                 << QByteArray();
    QTest::newRow("hex") << QByteArray("0-0x64:0 100-300:0") << qint64(300) << false
                         << QByteArray();
    // Splitting at single spaces gives an empty item between the two, and that is not a range.
    QTest::newRow("doubled space")
        << QByteArray("0-100:0  100-300:0") << qint64(300) << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << qint64(300) << false << QByteArray();
    QTest::newRow("unknown size") << QByteArray("0-100:0") << qint64(-1) << false << QByteArray();
    // The number is too large for a qint64, so its conversion has to be noticed as failed rather
    // than used as a value.
    QTest::newRow("overflowing number")
        << QByteArray("0-99999999999999999999:0") << qint64(300) << false << QByteArray();
}

void tst_SegmentPlan::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, total);
    QFETCH(bool, valid);
    QFETCH(QByteArray, sorted);

    // A recognisable plan put in beforehand: a refused text must leave the caller's segments as
    // they were, which the last check reads back.
    Segments segments = plan("0-1:1");
    QCOMPARE(SegmentPlan::decode(text, total, &segments), valid);
    QCOMPARE(written(segments), valid ? sorted : QByteArray("0-1:1"));
}

void tst_SegmentPlan::encode_data()
{
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("sorted") << plan("100-300:7 0-100:3") << QByteArray("0-100:3 100-300:7");
    // However often ranges were halved, whole ones join the next.
    QTest::newRow("a whole range joins the next")
        << plan("0-100:100 100-200:50 200-300:0") << QByteArray("0-200:150 200-300:0");
    // The ranges are sorted before they are joined; in the order given, 0-100 and 200-300 do not
    // touch.
    QTest::newRow("whole ranges join up")
        << plan("0-100:100 200-300:100 100-200:100") << QByteArray("0-300:300");
    // Byte 99 is missing. A joined 0-300:299 would claim that byte and report the last one missing
    // instead.
    QTest::newRow("an unfinished range does not")
        << plan("0-100:99 100-300:200") << QByteArray("0-100:99 100-300:200");
}

void tst_SegmentPlan::encode()
{
    QFETCH(Segments, segments);
    QFETCH(QByteArray, text);
    QCOMPARE(SegmentPlan::encode(segments), text);
    Segments back;
    // Each row's plan covers 0 to 300, so that total fits all of them.
    QVERIFY(SegmentPlan::decode(text, 300, &back));
    // Joining may leave fewer ranges than went in, so the held bytes are compared and not the
    // lists.
    QCOMPARE(SegmentPlan::held(back), SegmentPlan::held(segments));
}

void tst_SegmentPlan::roundTrip()
{
    // Whatever the plans go through, what is written reads back the same.
    Segments segments = SegmentPlan::split(7 * MiB + 3, 3, MiB, 123);
    // 7 MiB over three connections gives three ranges, and all of them count as taken from the
    // start, so nextFor() has to halve.
    QVector<int> busy { 0, 1, 2 };
    for (int round = 0; round < 6; ++round) {
        // Lets one range advance in each round, by 1 KiB in the first and 6 KiB in the last. The
        // minimum keeps done within the range's length, which decode() insists on.
        segments[round % segments.size()].done =
            qMin(segments[round % segments.size()].end - segments[round % segments.size()].start,
                 qint64(KiB * (round + 1)));
        const int next = SegmentPlan::nextFor(&segments, busy, 64 * KiB);
        // The new half is marked busy at once; otherwise the next round would get it back as an
        // idle range and nothing more would be halved.
        if (next >= 0)
            busy << next;
        Segments back;
        QVERIFY(SegmentPlan::decode(SegmentPlan::encode(segments), 7 * MiB + 3, &back));
        // Texts are compared because decode() returns the ranges sorted, while segments keeps the
        // appended halves at its end.
        QCOMPARE(SegmentPlan::encode(back), SegmentPlan::encode(segments));
        QCOMPARE(SegmentPlan::held(back), SegmentPlan::held(segments));
    }
}

QTEST_GUILESS_MAIN(tst_SegmentPlan)
#include "tst_segmentplan.moc"
