// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "tableharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#if TABLEBENCH_HAVE_MALLINFO2
#include <malloc.h>
#endif

namespace TableBench {

namespace {
// Measures both sides of one operation in turn; which side goes first
// alternates from run to run.
class Turns
{
public:
    Turns(Meter &meter, RunResult &result, int run, const QString &sizeTag)
        : m_meter(meter)
        , m_result(result)
        , m_floorFirst(run % 2 == 0)
        , m_sizeTag(sizeTag.toLatin1())
    {
    }

    void operator()(Op op, const std::function<void()> &floorWork,
                    const std::function<void()> &tableWork)
    {
        const QByteArray tag = QByteArray(opNames[op]) + ' ' + m_sizeTag;
        Pair &pair = m_result.pairs[op];
        if (m_floorFirst) {
            pair.floor = m_meter.measure("floor " + tag, floorWork);
            pair.table = m_meter.measure("table " + tag, tableWork);
        } else {
            pair.table = m_meter.measure("table " + tag, tableWork);
            pair.floor = m_meter.measure("floor " + tag, floorWork);
        }
        QCoreApplication::processEvents();
    }

private:
    Meter &m_meter;
    RunResult &m_result;
    bool m_floorFirst;
    QByteArray m_sizeTag;
};

// Counts the paint events a widget gets, to prove that every tick painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

#if TABLEBENCH_HAVE_MALLINFO2
// Bytes the heap has handed out and not got back, as glibc's allocator
// counts them: with each block's header and rounding. Large blocks, such as
// the model's row arrays at 100,000 rows, are mapped apart from the heap and
// counted only in hblkhd; without them a table whose array crossed that
// threshold would seem to take less memory than one whose array did not.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

#endif
} // namespace

qint64 Meter::measure(const QByteArray &label, const std::function<void()> &work)
{
#if TABLEBENCH_HAVE_CALLGRIND
    if (m_callgrind) {
        CALLGRIND_ZERO_STATS;
        work();
        CALLGRIND_DUMP_STATS_AT(label.constData());
        return 0;
    }
#else
    Q_UNUSED(label)
#endif
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

RunResult runOnce(int rows, int run, Meter &meter, const QString &sizeTag)
{
    RunResult result;
    const QStringList names = downloadNames(rows);

    Tables tables;
    QCoreApplication::processEvents();
    Turns both(meter, result, run, sizeTag);

    both(
        Append, [&] { floorAppend(tables.floor, names); },
        [&] { tableAppend(tables.table, names); });
    both(
        Update, [&] { floorUpdate(tables.floor, rows, run + 1); },
        [&] { tableUpdate(tables.table, rows, run + 1); });

    // The bare table shows each visible percentage as plain text where the
    // download table paints its bar.
    prepareViewport(tables.floor);
    prepareViewport(tables.table);
    const int first = tables.floor.rowAt(0);
    for (int row = qMax(0, first); row < qMin(rows, first + ViewportRows + 1); ++row) {
        QTableWidgetItem *cell = tables.floor.item(row, 3);
        cell->setData(
            Qt::DisplayRole,
            QStringLiteral("%1%").arg(cell->data(Qt::UserRole).toInt(), 0, 10, QLatin1Char(' ')));
    }
    QImage floorImage = firstFrame(tables.floor);
    QImage tableImage = firstFrame(tables.table);
    both(
        RepaintText, [&] { paintFrames(tables.floor, floorImage); },
        [&] { paintFrames(tables.table, tableImage); });

    {
        QTableWidget bars(0, 6);
        bars.setHorizontalHeaderLabels(headerLabels());
        bars.setItemDelegate(new BareBarDelegate(&bars));
        showTable(bars);
        floorAppend(bars, names);
        floorUpdate(bars, rows, run + 1);
        prepareViewport(bars);
        QImage barsImage = firstFrame(bars);
        // Only a like-for-like comparison if both show the very same pixels.
        result.barsMatch = barsImage == tableImage;

        both(
            Repaint, [&] { paintFrames(bars, barsImage); },
            [&] { paintFrames(tables.table, tableImage); });
    }

    both(
        RemoveFront, [&] { floorRemoveFront(tables.floor, rows); },
        [&] { tableRemoveFront(tables.table, rows); });

    floorAppend(tables.floor, names);
    tableAppend(tables.table, names);
    QCoreApplication::processEvents();
    both(
        RemoveBack, [&] { floorRemoveBack(tables.floor, rows); },
        [&] { tableRemoveBack(tables.table, rows); });
    return result;
}

RunResult runTicks(int rows, int run, Meter &meter, const QString &sizeTag)
{
    RunResult result;
    const QStringList names = downloadNames(rows);

    QTableWidget bars(0, 6);
    bars.setHorizontalHeaderLabels(headerLabels());
    bars.setItemDelegate(new BareBarDelegate(&bars));
    showTable(bars);
    MyQDownloadTable table;
    showTable(table);
    floorAppend(bars, names);
    tableAppend(table, names);
    prepareViewport(bars);
    prepareViewport(table);

    PaintCounter barsPaints;
    PaintCounter tablePaints;
    bars.viewport()->installEventFilter(&barsPaints);
    table.viewport()->installEventFilter(&tablePaints);
    Turns both(meter, result, run, sizeTag);
    const int firstPass = (run + 1) * Ticks;
    both(
        UpdatePaint, [&] { floorTicks(bars, rows, firstPass); },
        [&] { tableTicks(table, rows, firstPass); });
    result.everyTickPainted = barsPaints.paints >= Ticks && tablePaints.paints >= Ticks;
    result.barsMatch = firstFrame(bars) == firstFrame(table);
    return result;
}

#if TABLEBENCH_HAVE_MALLINFO2
MemoryPerRow memoryPerRow(int rows)
{
    const QStringList names = downloadNames(rows);
    const auto perRow = [&](const std::function<void()> &append) {
        append();
        QCoreApplication::processEvents();
        const qint64 before = heapInUse();
        append();
        QCoreApplication::processEvents();
        return double(heapInUse() - before) / rows;
    };
    QTableWidget floor(0, 6);
    floor.setHorizontalHeaderLabels(headerLabels());
    MyQDownloadTable table;
    MemoryPerRow result;
    result.floor = perRow([&] { floorAppend(floor, names); });
    result.table = perRow([&] { tableAppend(table, names); });
    return result;
}
#endif

} // namespace TableBench
