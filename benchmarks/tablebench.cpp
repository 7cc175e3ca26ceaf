// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Measures each MyQDownloadTable operation against a bare QTableWidget that
// does the same visible work by hand: the same cells with the same values,
// roles and flags, the same texts built the same way, the same trace line
// formatted, the same rows removed. The bare table is the floor; what the
// download table costs above it is its own overhead. Painting is measured
// against a bare table that hands the style the same progress-bar option,
// and an update-and-paint loop against the same; the heap each row takes is
// counted for both tables after the times.
//
// Both tables run in one process and take turns inside every run, so a
// change in the machine's load hits both sides of a ratio alike. Each figure
// is the median over the runs. With --callgrind the program re-runs itself
// under valgrind and reports instruction counts instead, which do not move
// with the load at all.

#include "MyQDownloadTable.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TABLEBENCH_HAVE_CALLGRIND 1
#else
#define TABLEBENCH_HAVE_CALLGRIND 0
#endif

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define TABLEBENCH_HAVE_MALLINFO2 1
#else
#define TABLEBENCH_HAVE_MALLINFO2 0
#endif

#ifndef TABLEBENCH_BUILD_TYPE
#define TABLEBENCH_BUILD_TYPE "unknown"
#endif

namespace {

// Repaint compares the download table's paint with a bare table whose
// minimal delegate hands the style the same progress-bar option: the bar the
// style draws is the floor, so the ratio is the delegate's own cost.
// RepaintText paints the same download table against a bare table that shows
// the percentages as plain text, which tells how much the style's bar costs
// over a line of text; it is information, not a goal.
// UpdatePaint is the loop of an application that shows its downloads: every
// tick it updates progress, size and rate of every row and lets the event
// loop repaint what changed, against a bare table with the same bars. It runs
// at one size of its own; the other operations run at every size.
enum Op { Append, Update, Repaint, RepaintText, RemoveFront, RemoveBack, UpdatePaint, OpCount };
const int SizedOpCount = UpdatePaint;

const char *const opNames[OpCount] = { "append",       "update",      "repaint",     "repaint-text",
                                       "remove-front", "remove-back", "update-paint" };

// Viewport height in rows for the repaint, and frames painted per run.
const int ViewportRows = 40;
const int RepaintFrames = 20;

// Ticks of the update-and-paint loop per run.
const int Ticks = 20;

// Goals for the ratio table / floor, per operation and row count; 0 for
// none. Removing from the front has goals up to 20,000 rows only: every
// removal visits the lock entries of all later rows, so the whole loop grows
// with the square of the row count, and no goal was set beyond that.
double goal(Op op, int rows)
{
    switch (op) {
    case Append:
        return 1.15;
    case Update:
        return 1.25;
    case Repaint:
        return 1.5;
    case RepaintText:
    case UpdatePaint:
        return 0;
    case RemoveBack:
        return 1.2;
    case RemoveFront:
        return rows <= 1000 ? 3.0 : rows <= 20000 ? 6.0 : 0;
    case OpCount:
        break;
    }
    return 0;
}

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// The floor's texts, built exactly as the download table builds them.
const qint32 KiB = 0x400;
const qint32 MiB = 0x100000;
const qint32 GiB = 0x40000000;

QString floorSizeText(qint64 size)
{
    const double value = double(size);
    const QChar space(QLatin1Char(' '));
    if (size < qint64(KiB))
        return QString(QStringLiteral("%1 B")).arg(QString::number(value, 'f', 2), 0, space);
    if (size < qint64(MiB))
        return QString(QStringLiteral("%1 K")).arg(QString::number(value / KiB, 'f', 2), 0, space);
    if (size < qint64(GiB))
        return QString(QStringLiteral("%1 M")).arg(QString::number(value / MiB, 'f', 2), 0, space);
    return QString(QStringLiteral("%1 G")).arg(QString::number(value / GiB, 'f', 2), 0, space);
}

QString floorRateText(qint64 rate)
{
    const QChar space(QLatin1Char(' '));
    QString unit;
    if (rate < qint64(KiB))
        unit = QString(QStringLiteral("%1 B")).arg(QString::number(rate, 10), 0, space);
    else if (rate < qint64(MiB))
        unit = QString(QStringLiteral("%1 K")).arg(QString::number(rate / KiB, 10), 0, space);
    else if (rate < qint64(GiB))
        unit = QString(QStringLiteral("%1 M")).arg(QString::number(rate / MiB, 10), 0, space);
    else
        unit = QString(QStringLiteral("%1 G")).arg(QString::number(rate / GiB, 10), 0, space);
    return QString(QStringLiteral("%1/s")).arg(unit);
}

QTableWidgetItem *floorCell(QTableWidget &table, int row, int column)
{
    auto *cell = new QTableWidgetItem();
    table.setItem(row, column, cell);
    cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

// One update pass writes values that differ from the previous pass, so no
// setData() call can return early on an unchanged value. Sizes and rates
// cover every unit.
int progressValue(int row, int pass)
{
    return (row * 7 + pass) % 101;
}
qint64 sizeValue(int row, int pass)
{
    return qint64(row + 1) * 123457 * (pass + 1);
}
int rateValue(int row, int pass)
{
    return (row * 9973 + pass * 131) % (8 * MiB);
}

// The least a delegate can do to show the Progress column as bars: the
// style option the download table's delegate builds, handed to the style.
// It is written out here rather than shared with the library on purpose: the
// floor must not move when the library's delegate changes, and the program
// checks that both paint the same pixels, so a change in either shows.
class BareBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.column() != 3) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.state = QStyle::State_Enabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        bar.state |= QStyle::State_Horizontal;
#endif
        bar.direction = QApplication::layoutDirection();
        bar.rect = option.rect;
        bar.fontMetrics = QFontMetrics(QApplication::font());
        bar.minimum = 0;
        bar.maximum = 100;
        bar.textAlignment = Qt::AlignCenter;
        bar.textVisible = true;
        const int value = index.data(Qt::UserRole).toInt();
        bar.progress = value;
        bar.text = QString(QStringLiteral("%1%")).arg(value, 0, 10, QLatin1Char(' '));
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
    }
};

// Without focus no table grows a current cell, which would paint a frame
// into one of the compared viewports only.
void showTable(QTableWidget &t)
{
    t.setFocusPolicy(Qt::NoFocus);
    t.resize(800, 600);
    t.show();
}

const QStringList &headerLabels()
{
    static const QStringList labels { QStringLiteral("Operation"), QStringLiteral("Name"),
                                      QStringLiteral("Size"),      QStringLiteral("Progress"),
                                      QStringLiteral("Rate"),      QStringLiteral("Status") };
    return labels;
}

struct Tables
{
    QTableWidget floor;
    MyQDownloadTable table;

    Tables()
        : floor(0, 6)
    {
        floor.setHorizontalHeaderLabels(headerLabels());
        showTable(floor);
        showTable(table);
    }
};

// A painted bar has no text for screen readers; an application gives the
// cell the bar's text, as the download table does.
QString floorPercentText(int percent)
{
    return QStringLiteral("%1%").arg(percent, 0, 10, QLatin1Char(' '));
}

void floorAppend(QTableWidget &t, const QStringList &names)
{
    const QString empty(QLatin1String(""));
    for (const QString &name : names) {
        const int row = t.rowCount();
        t.insertRow(row);
        floorCell(t, row, 1)->setData(Qt::DisplayRole, name);
        floorCell(t, row, 2)->setData(Qt::DisplayRole, floorSizeText(0));
        floorCell(t, row, 0)->setData(Qt::CheckStateRole, int(Qt::Checked));
        floorCell(t, row, 3)->setData(Qt::UserRole, 0);
        t.item(row, 3)->setData(Qt::AccessibleTextRole, floorPercentText(0));
        floorCell(t, row, 4)->setData(Qt::DisplayRole, floorRateText(0));
        QTableWidgetItem *status = floorCell(t, row, 5);
        qDebug() << "Row:" << row << " " << QString::number(quintptr(status), 16) << empty;
        status->setData(Qt::DisplayRole, empty);
    }
}

void tableAppend(MyQDownloadTable &t, const QStringList &names)
{
    for (const QString &name : names)
        t.AddNewRow(name);
}

void floorUpdate(QTableWidget &t, int rows, int pass)
{
    for (int row = 0; row < rows; ++row) {
        const int percent = progressValue(row, pass);
        t.item(row, 3)->setData(Qt::UserRole, percent);
        t.item(row, 3)->setData(Qt::AccessibleTextRole, floorPercentText(percent));
        t.item(row, 2)->setData(Qt::DisplayRole, floorSizeText(sizeValue(row, pass)));
        t.item(row, 4)->setData(Qt::DisplayRole, floorRateText(rateValue(row, pass)));
    }
}

void tableUpdate(MyQDownloadTable &t, int rows, int pass)
{
    for (int row = 0; row < rows; ++row) {
        t.ModifyProgress(row, progressValue(row, pass));
        t.ModifySize(row, sizeValue(row, pass));
        t.ModifyRate(row, rateValue(row, pass));
    }
}

// Shows about ViewportRows rows from the middle of the table, with every
// pending layout done, so that the timed frames only paint.
void prepareViewport(QTableWidget &t)
{
    const int rowHeight = t.verticalHeader()->defaultSectionSize();
    t.resize(t.width(),
             ViewportRows * rowHeight + t.horizontalHeader()->height() + 2 * t.frameWidth());
    QCoreApplication::processEvents();
    t.scrollToItem(t.item(t.rowCount() / 2, 1), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
}

QImage firstFrame(QTableWidget &t)
{
    QImage image(t.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    t.viewport()->render(&image);
    return image;
}

void paintFrames(QTableWidget &t, QImage &image)
{
    for (int frame = 0; frame < RepaintFrames; ++frame)
        t.viewport()->render(&image);
}

void floorRemoveFront(QTableWidget &t, int rows)
{
    for (int i = 0; i < rows; ++i)
        t.removeRow(0);
}

void tableRemoveFront(MyQDownloadTable &t, int rows)
{
    for (int i = 0; i < rows; ++i)
        t.RemoveRow(0);
}

void floorRemoveBack(QTableWidget &t, int rows)
{
    for (int row = rows - 1; row >= 0; --row)
        t.removeRow(row);
}

void tableRemoveBack(MyQDownloadTable &t, int rows)
{
    for (int row = rows - 1; row >= 0; --row)
        t.RemoveRow(row);
}

// Measures one side of one operation: wall time in nanoseconds, or, under
// callgrind, a dump of the instructions between the two client requests.
class Meter
{
public:
    explicit Meter(bool callgrind)
        : m_callgrind(callgrind)
    {
    }

    qint64 measure(const QByteArray &label, const std::function<void()> &work)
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

QStringList downloadNames(int rows)
{
    QStringList names;
    names.reserve(rows);
    for (int i = 0; i < rows; ++i)
        names << QStringLiteral("download-%1.bin").arg(i);
    return names;
}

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

// One run at one size: both tables from empty through every operation,
// taking turns on each one.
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

// Each tick writes values no earlier tick wrote, then lets the event loop
// paint the cells that changed, as it would between two timer events.
void floorTicks(QTableWidget &t, int rows, int firstPass)
{
    for (int tick = 0; tick < Ticks; ++tick) {
        floorUpdate(t, rows, firstPass + tick);
        QCoreApplication::processEvents();
    }
}

void tableTicks(MyQDownloadTable &t, int rows, int firstPass)
{
    for (int tick = 0; tick < Ticks; ++tick) {
        tableUpdate(t, rows, firstPass + tick);
        QCoreApplication::processEvents();
    }
}

// One run of the update-and-paint loop, against a bare table that paints
// the same bars through the minimal delegate.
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row
{
    int rows;
    Op op;
    double floor;
    double table;
    double ratio;
};

// Prints the result table; returns whether every ratio meets its goal.
// "own" is the table's own share of its figure, 1 - floor / table: what the
// table does beyond the floor's work, such as the walk through the lock
// entries when a row is removed.
bool report(const std::vector<Row> &results, const QString &unit, const QString &heading)
{
    QTextStream out(stdout);
    out << heading << "\n\n";
    out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
               .arg(QStringLiteral("rows"), 6)
               .arg(QStringLiteral("operation"), -12)
               .arg(QStringLiteral("floor ") + unit, 14)
               .arg(QStringLiteral("table ") + unit, 14)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("own"), 4)
               .arg(QStringLiteral("goal"));
    bool allMet = true;
    for (const Row &r : results) {
        const double limit = goal(r.op, r.rows);
        const bool met = limit <= 0 || r.ratio <= limit;
        allMet = allMet && met;
        const double own = r.ratio > 1 ? 1 - 1 / r.ratio : 0;
        out << QStringLiteral("%1  %2  %3  %4  %5  %6%  %7\n")
                   .arg(r.rows, 6)
                   .arg(QLatin1String(opNames[r.op]), -12)
                   .arg(r.floor, 14, 'f', 3)
                   .arg(r.table, 14, 'f', 3)
                   .arg(r.ratio, 6, 'f', 2)
                   .arg(qRound(own * 100), 3)
                   .arg(limit <= 0
                            ? QString()
                            : QStringLiteral("<= %1  %2")
                                  .arg(limit, 0, 'f', 2)
                                  .arg(met ? QStringLiteral("met") : QStringLiteral("MISSED")));
    }
    out.flush();
    return allMet;
}

QString environmentLine()
{
    return QStringLiteral("Qt %1, style %2, %3 build")
        .arg(QLatin1String(qVersion()), QApplication::style()->objectName(),
             QLatin1String(TABLEBENCH_BUILD_TYPE));
}

const int GoalMissed = 1;
const int Failed = 2;
const int BarsDiffer = 3;

bool checkBars(const RunResult &result)
{
    if (!result.barsMatch)
        fprintf(stderr, "the bare bar table painted other pixels than the download table\n");
    if (!result.everyTickPainted)
        fprintf(stderr, "a tick of the update-and-paint loop painted nothing\n");
    return result.barsMatch && result.everyTickPainted;
}

// Collects the runs of one size and adds the medians of the given
// operations to the results.
class Medians
{
public:
    void add(const RunResult &result)
    {
        for (int op = 0; op < OpCount; ++op) {
            const Pair &pair = result.pairs[op];
            m_floorMs[op].push_back(pair.floor / 1e6);
            m_tableMs[op].push_back(pair.table / 1e6);
            m_ratios[op].push_back(double(pair.table) / qMax<qint64>(1, pair.floor));
        }
    }

    void report(std::vector<Row> &results, int rows, int firstOp, int endOp) const
    {
        for (int op = firstOp; op < endOp; ++op)
            results.push_back({ rows, Op(op), median(m_floorMs[op]), median(m_tableMs[op]),
                                median(m_ratios[op]) });
    }

private:
    std::vector<std::vector<double>> m_floorMs = std::vector<std::vector<double>>(OpCount);
    std::vector<std::vector<double>> m_tableMs = std::vector<std::vector<double>>(OpCount);
    std::vector<std::vector<double>> m_ratios = std::vector<std::vector<double>>(OpCount);
};

void reportMemory(const QList<int> &sizes)
{
#if TABLEBENCH_HAVE_MALLINFO2
    QTextStream out(stdout);
    out << "\nHeap per row, counted over the second half of 2 x rows appended rows (glibc "
           "mallinfo2, block headers included)\n\n";
    out << QStringLiteral("%1  %2  %3  %4  %5\n")
               .arg(QStringLiteral("rows"), 6)
               .arg(QStringLiteral("floor B/row"), 12)
               .arg(QStringLiteral("table B/row"), 12)
               .arg(QStringLiteral("added"), 8)
               .arg(QStringLiteral("ratio"), 6);
    for (int rows : sizes) {
        const MemoryPerRow m = memoryPerRow(rows);
        out << QStringLiteral("%1  %2  %3  %4  %5\n")
                   .arg(rows, 6)
                   .arg(m.floor, 12, 'f', 1)
                   .arg(m.table, 12, 'f', 1)
                   .arg(m.table - m.floor, 8, 'f', 1)
                   .arg(m.table / m.floor, 6, 'f', 3);
    }
#else
    Q_UNUSED(sizes)
    printf("\n(heap per row: needs glibc's mallinfo2)\n");
#endif
}

// Runs every size in the current process and prints times, then the heap
// each row takes.
int runTimed(const QList<int> &sizes, int runs, int tickRows)
{
    Meter meter(false);
    // Warms caches, fonts and lazily built statics.
    if (!checkBars(runOnce(20, 0, meter, QString()))
        || !checkBars(runTicks(20, 0, meter, QString())))
        return BarsDiffer;

    std::vector<Row> results;
    for (int rows : sizes) {
        Medians medians;
        for (int run = 0; run < runs; ++run) {
            const RunResult result = runOnce(rows, run, meter, QString());
            if (!checkBars(result))
                return BarsDiffer;
            medians.add(result);
        }
        medians.report(results, rows, 0, SizedOpCount);
    }
    Medians ticks;
    for (int run = 0; run < runs; ++run) {
        const RunResult result = runTicks(tickRows, run, meter, QString());
        if (!checkBars(result))
            return BarsDiffer;
        ticks.add(result);
    }
    ticks.report(results, tickRows, UpdatePaint, UpdatePaint + 1);

    const bool met = report(results, QStringLiteral("ms"),
                            QStringLiteral("Wall time, median of %1 interleaved runs (ratio: "
                                           "median of the per-run ratios); %2")
                                .arg(runs)
                                .arg(environmentLine()));
    reportMemory(sizes);
    return met ? 0 : GoalMissed;
}

#if TABLEBENCH_HAVE_CALLGRIND
// Inside valgrind: one run per size, each side of each operation dumped
// separately.
int runUnderCallgrind(const QList<int> &sizes, int tickRows)
{
    Meter meter(true);
    if (!checkBars(runOnce(20, 0, meter, QStringLiteral("warmup")))
        || !checkBars(runTicks(20, 0, meter, QStringLiteral("warmup"))))
        return BarsDiffer;
    for (int rows : sizes) {
        if (!checkBars(runOnce(rows, 0, meter, QString::number(rows))))
            return BarsDiffer;
    }
    if (!checkBars(runTicks(tickRows, 0, meter, QString::number(tickRows))))
        return BarsDiffer;
    return 0;
}

// Starts this program under callgrind and reads its dumps back.
int runCallgrind(const QList<int> &sizes, int tickRows, const QString &valgrind)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        fprintf(stderr, "cannot create a temporary directory\n");
        return Failed;
    }
    QStringList sizeArgs;
    for (int rows : sizes)
        sizeArgs << QString::number(rows);
    const QString outFile = dir.filePath(QStringLiteral("callgrind.out"));
    QStringList args { QStringLiteral("--tool=callgrind"),
                       QStringLiteral("--quiet"),
                       QStringLiteral("--callgrind-out-file=") + outFile,
                       QCoreApplication::applicationFilePath(),
                       QStringLiteral("--inside-callgrind"),
                       QStringLiteral("--rows"),
                       sizeArgs.join(QLatin1Char(',')),
                       QStringLiteral("--tick-rows"),
                       QString::number(tickRows) };
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
    child.setProcessEnvironment(env);
    child.start(valgrind, args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        fprintf(stderr, "%s did not run the benchmark: %s\n", qPrintable(valgrind),
                qPrintable(child.errorString()));
        return Failed;
    }
    if (child.exitCode() != 0)
        return child.exitCode();

    // Each dump names its trigger, "<side> <operation> <rows>", and carries the
    // instruction total since the previous one.
    QMap<QString, qint64> counts;
    const QStringList dumps =
        QDir(dir.path()).entryList({ QStringLiteral("callgrind.out*") }, QDir::Files);
    for (const QString &name : dumps) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString label;
        qint64 total = -1;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const QByteArray trigger("desc: Trigger: Client Request: ");
            if (line.startsWith(trigger))
                label = QString::fromLatin1(line.mid(trigger.size()));
            else if (line.startsWith("summary:") || line.startsWith("totals:"))
                total = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
            if (!label.isEmpty() && total >= 0)
                break;
        }
        if (!label.isEmpty() && total >= 0)
            counts.insert(label, total);
    }

    std::vector<Row> results;
    bool complete = true;
    const auto add = [&](int rows, int op) {
        const QString tag = QLatin1String(opNames[op]) + QLatin1Char(' ') + QString::number(rows);
        const qint64 floor = counts.value(QStringLiteral("floor ") + tag, -1);
        const qint64 table = counts.value(QStringLiteral("table ") + tag, -1);
        complete = complete && floor > 0 && table > 0;
        results.push_back(
            { rows, Op(op), floor / 1e6, table / 1e6, double(table) / qMax<qint64>(1, floor) });
    };
    for (int rows : sizes) {
        for (int op = 0; op < SizedOpCount; ++op)
            add(rows, op);
    }
    add(tickRows, UpdatePaint);
    if (!complete) {
        fprintf(stderr, "some callgrind dumps are missing\n");
        return Failed;
    }
    const bool met =
        report(results, QStringLiteral("MIr"),
               QStringLiteral("Instructions executed (callgrind, millions), one run; %1")
                   .arg(environmentLine()));
    return met ? 0 : GoalMissed;
}
#endif // TABLEBENCH_HAVE_CALLGRIND

} // namespace

int main(int argc, char **argv)
{
    // Both tables format the trace line; nobody needs to read it, and writing
    // it to a terminal would swamp what is measured.
    qInstallMessageHandler(discardMessages);
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times MyQDownloadTable against a bare QTableWidget doing the same work."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(
        QStringLiteral("rows"), QStringLiteral("Comma-separated row counts."),
        QStringLiteral("list"), QStringLiteral("1000,20000,100000"));
    const QCommandLineOption tickRowsOption(QStringLiteral("tick-rows"),
                                            QStringLiteral("Rows of the update-and-paint loop."),
                                            QStringLiteral("n"), QString::number(10000));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Interleaved runs per size."),
                                        QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption checkOption(
        QStringLiteral("check"), QStringLiteral("Exit with 1 when a ratio misses its goal."));
    const QCommandLineOption callgrindOption(
        QStringLiteral("callgrind"),
        QStringLiteral("Count instructions under valgrind (one run) instead of timing."));
    const QCommandLineOption valgrindOption(QStringLiteral("valgrind"),
                                            QStringLiteral("The valgrind executable."),
                                            QStringLiteral("path"), QStringLiteral("valgrind"));
    // What --callgrind starts under valgrind.
    QCommandLineOption insideOption(QStringLiteral("inside-callgrind"));
    insideOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ rowsOption, tickRowsOption, runsOption, checkOption, callgrindOption,
                        valgrindOption, insideOption });
    parser.process(app);

    QList<int> sizes;
    for (const QString &part : parser.value(rowsOption).split(QLatin1Char(','))) {
        bool ok = false;
        const int rows = part.trimmed().toInt(&ok);
        if (!ok || rows < 1) {
            fprintf(stderr, "bad row count '%s'\n", qPrintable(part));
            return Failed;
        }
        sizes << rows;
    }
    bool runsOk = false;
    const int runs = parser.value(runsOption).toInt(&runsOk);
    if (!runsOk || runs < 1) {
        fprintf(stderr, "bad run count\n");
        return Failed;
    }
    bool tickRowsOk = false;
    const int tickRows = parser.value(tickRowsOption).toInt(&tickRowsOk);
    if (!tickRowsOk || tickRows < 1) {
        fprintf(stderr, "bad tick row count\n");
        return Failed;
    }

    int status = Failed;
    if (parser.isSet(insideOption)) {
#if TABLEBENCH_HAVE_CALLGRIND
        if (!RUNNING_ON_VALGRIND) {
            fprintf(stderr, "--inside-callgrind is for the program's own use under valgrind\n");
            return Failed;
        }
        return runUnderCallgrind(sizes, tickRows);
#endif
    } else if (parser.isSet(callgrindOption)) {
#if TABLEBENCH_HAVE_CALLGRIND
        status = runCallgrind(sizes, tickRows, parser.value(valgrindOption));
#else
        fprintf(stderr, "built without <valgrind/callgrind.h>; install valgrind and rebuild\n");
#endif
    } else {
        status = runTimed(sizes, runs, tickRows);
    }
    return status == GoalMissed && !parser.isSet(checkOption) ? 0 : status;
}
