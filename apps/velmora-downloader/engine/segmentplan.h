// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SEGMENTPLAN_H
#define SEGMENTPLAN_H

#include <QByteArray>
#include <QVector>

// How one file is cut into byte ranges that several connections fetch at
// once, and how far each range has got. Plain values in, plain values out:
// the requests themselves are SegmentRequest's, the bookkeeping of one
// download SegmentedFetch's.
//
// A plan covers the whole file, from byte 0 to its end, in ranges that
// follow each other without gap or overlap; each range holds its first
// `done` bytes, written at their place in the .part. So a .part with a
// plan is not a prefix of the file, as a .part without one is: its size
// says nothing about what it holds.
namespace SegmentPlan {

struct Segment
{
    qint64 start = 0;
    qint64 end = 0; // exclusive
    qint64 done = 0; // bytes held from start on

    qint64 next() const { return start + done; }
    qint64 left() const { return end - start - done; }
    bool isComplete() const { return start + done >= end; }
    bool operator==(const Segment &other) const
    {
        return start == other.start && end == other.end && done == other.done;
    }
};
using Segments = QVector<Segment>;

// The file of `total` bytes, of which the first `held` are there already
// (or on their way, through the connection that asked first), cut into at
// most `connections` ranges of at least `minSize` bytes each: the first
// range starts at 0 and holds `held`, the rest of the file is shared out
// evenly. One range only when that leaves nothing to share.
Segments split(qint64 total, int connections, qint64 minSize, qint64 held = 0);

// A connection has nothing left to fetch: the index of a range for it, or
// -1. A range that no connection is fetching comes first (those in
// `busy` are); else the busy range with the most left is halved, and the
// upper half, appended to the plan, is the new range, as long as each half
// is at least minSize. The lower range then ends earlier: its connection
// must stop there.
int nextFor(Segments *plan, const QVector<int> &busy, qint64 minSize);

// Bytes held in all ranges together.
qint64 held(const Segments &plan);
bool isComplete(const Segments &plan);

// Whether plan describes a file of total bytes as above (sorted by start,
// or in any order: the ranges, put in order, must tile [0, total)).
bool isValid(const Segments &plan, qint64 total);

// A line of "START-END:DONE" items, separated by spaces, END exclusive,
// sorted by start: what the state file and the .part's attribute keep. A
// whole range is written together with the range after it.
QByteArray encode(const Segments &plan);
// False, leaving *plan alone, for anything that is not such a line or not
// a valid plan of a file of total bytes.
bool decode(const QByteArray &text, qint64 total, Segments *plan);

} // namespace SegmentPlan

#endif // SEGMENTPLAN_H
