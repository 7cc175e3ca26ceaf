// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TABLEHARNESS_H
#define TABLEHARNESS_H

#include "tableworkloads.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TABLEBENCH_HAVE_CALLGRIND 1
#else
#define TABLEBENCH_HAVE_CALLGRIND 0
#endif

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#define TABLEBENCH_HAVE_MALLINFO2 1
#else
#define TABLEBENCH_HAVE_MALLINFO2 0
#endif

// How tablebench measures: both tables take turns inside every run, each
// side timed (or counted under callgrind) on its own, and the heap each row
// takes counted through glibc.
namespace TableBench {

// Measures one side of one operation: wall time in nanoseconds, or, under
// callgrind, a dump of the instructions between the two client requests.
class Meter
{
public:
    explicit Meter(bool callgrind)
        : m_callgrind(callgrind)
    {
    }

    qint64 measure(const QByteArray &label, const std::function<void()> &work);

private:
    bool m_callgrind;
};

struct Pair
{
    qint64 floor = 0;
    qint64 table = 0;
};

struct RunResult
{
    std::vector<Pair> pairs = std::vector<Pair>(OpCount);
    bool barsMatch = false;
    bool everyTickPainted = true;
};

// One run at one size: both tables from empty through every operation,
// taking turns on each one.
RunResult runOnce(int rows, int run, Meter &meter, const QString &sizeTag);
// One run of the update-and-paint loop, against a bare table that paints
// the same bars through the minimal delegate.
RunResult runTicks(int rows, int run, Meter &meter, const QString &sizeTag);

#if TABLEBENCH_HAVE_MALLINFO2
struct MemoryPerRow
{
    double floor;
    double table;
};

// The heap each row takes, per table: a table first gets `rows` rows, which
// brings the allocator's caches of small blocks into their steady state, and
// then `rows` rows more, which are counted. (Counted from an empty table,
// whichever side went first would be charged for the small blocks that the
// allocator keeps cached after the first rows' temporary strings are freed.)
// Neither table is shown, so no paint fills the font caches on one side only.
MemoryPerRow memoryPerRow(int rows);
#endif

} // namespace TableBench

#endif // TABLEHARNESS_H
