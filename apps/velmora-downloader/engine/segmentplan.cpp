// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "segmentplan.h"

#include <QList>

#include <algorithm>

namespace SegmentPlan {

namespace {
// Ranges begin on this boundary where they can: whole pages of the disk
// cache for each connection.
const qint64 Alignment = 4096;

// The boundary is used only when it lies above floor, so a range cannot become empty or end within
// bytes already held: alignDown(10000, 5000) is 8192, but alignDown(5000, 4500) stays 5000.
qint64 alignDown(qint64 at, qint64 floor)
{
    const qint64 aligned = at - at % Alignment;
    return aligned > floor ? aligned : at;
}

// Works on a copy: workers know their range by its index, so the plan itself must keep its order.
Segments sorted(Segments plan)
{
    std::sort(plan.begin(), plan.end(),
              [](const Segment &a, const Segment &b) { return a.start < b.start; });
    return plan;
}
} // namespace

// With total 100000, 4 connections, minSize 10000 and held 20000, the rest of 80000 allows 8
// ranges, so count is 4. The even cuts at 40000, 60000 and 80000 are aligned to 36864, 57344 and
// 77824. When everything is held already, the result is one complete range.
Segments split(qint64 total, int connections, qint64 minSize, qint64 held)
{
    held = qBound(qint64(0), held, total);
    const qint64 rest = total - held;
    const qint64 size = qMax(qint64(1), minSize);
    const int count = int(qBound(qint64(1), qMin(qint64(connections), rest / size), qint64(1024)));
    Segments plan;
    qint64 from = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 to = i + 1 == count
            ? total
            : alignDown(held + rest * (i + 1) / count, from + (i == 0 ? held : 0));
        Segment segment;
        segment.start = from;
        segment.end = to;
        segment.done = i == 0 ? held : 0;
        plan.append(segment);
        from = to;
    }
    return plan;
}

// Halves what is left, not the whole range: 0 to 100000 with 20000 done has 80000 left, so the cut
// falls at 60000, aligned to 57344. The minimum is checked against the half before aligning.
int nextFor(Segments *plan, const QVector<int> &busy, qint64 minSize)
{
    for (int i = 0; i < plan->size(); ++i) {
        if (!plan->at(i).isComplete() && !busy.contains(i))
            return i;
    }
    int widest = -1;
    for (int i : busy) {
        if (i >= 0 && i < plan->size()
            && (widest < 0 || plan->at(i).left() > plan->at(widest).left()))
            widest = i;
    }
    if (widest < 0)
        return -1;
    Segment &lower = (*plan)[widest];
    const qint64 half = lower.left() / 2;
    if (half < qMax(qint64(1), minSize))
        return -1;
    const qint64 at = alignDown(lower.next() + half, lower.next());
    Segment upper;
    upper.start = at;
    upper.end = lower.end;
    lower.end = at;
    // Last, because append() may move the ranges in memory and leave lower dangling. Adding at the
    // end keeps the indexes that workers hold.
    plan->append(upper);
    return int(plan->size()) - 1;
}

qint64 held(const Segments &plan)
{
    qint64 sum = 0;
    for (const Segment &segment : plan)
        sum += segment.done;
    return sum;
}

// True for an empty plan as well.
bool isComplete(const Segments &plan)
{
    return std::all_of(plan.cbegin(), plan.cend(),
                       [](const Segment &segment) { return segment.isComplete(); });
}

bool isValid(const Segments &plan, qint64 total)
{
    if (plan.isEmpty() || total <= 0)
        return false;
    qint64 at = 0;
    // Each range must begin where the one before ended: 0-100 followed by 150-200 fails, as 150 is
    // not 100.
    for (const Segment &segment : sorted(plan)) {
        if (segment.start != at || segment.end <= segment.start || segment.done < 0
            || segment.done > segment.end - segment.start)
            return false;
        at = segment.end;
    }
    return at == total;
}

QByteArray encode(const Segments &plan)
{
    // A whole range and the one after it read back as one: the text stays
    // short however often ranges were halved.
    Segments merged;
    for (const Segment &segment : sorted(plan)) {
        // Only a complete range may take in the next, since the bytes held must stay at the front:
        // 0-100:100 and 100-200:40 become 0-200:140.
        if (!merged.isEmpty() && merged.last().isComplete() && merged.last().end == segment.start) {
            merged.last().end = segment.end;
            merged.last().done += segment.done;
        } else {
            merged.append(segment);
        }
    }
    QByteArray text;
    for (const Segment &segment : std::as_const(merged)) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(segment.start) + '-' + QByteArray::number(segment.end) + ':'
            + QByteArray::number(segment.done);
    }
    return text;
}

// Eighteen digits always fit a qint64, so the conversion cannot overflow. An empty text gives one
// empty item, which has no dash and is refused.
bool decode(const QByteArray &text, qint64 total, Segments *plan)
{
    const auto number = [](const QByteArray &digits, qint64 *value) {
        // Digits only: no sign, no space, no "0x".
        if (digits.isEmpty() || digits.size() > 18
            || !std::all_of(digits.cbegin(), digits.cend(),
                            [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        *value = digits.toLongLong();
        return true;
    };
    Segments result;
    const QList<QByteArray> items = text.split(' ');
    // A file of a thousand ranges is already far beyond any plan made here.
    if (items.size() > 1024)
        return false;
    for (const QByteArray &item : items) {
        const int dash = item.indexOf('-');
        const int colon = item.indexOf(':');
        Segment segment;
        if (dash <= 0 || colon <= dash || !number(item.left(dash), &segment.start)
            || !number(item.mid(dash + 1, colon - dash - 1), &segment.end)
            || !number(item.mid(colon + 1), &segment.done))
            return false;
        result.append(segment);
    }
    if (!isValid(result, total))
        return false;
    *plan = sorted(result);
    return true;
}

} // namespace SegmentPlan
