// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "tablereport.h"

#include "benchstats.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTextStream>

#include <cstdio>

#ifndef TABLEBENCH_BUILD_TYPE
// Turns raw measurements into rows of floor, table and ratio and prints them against the limits
// from goal(). Timed runs come in through Medians, which gathers every run of a size and then
// appends one Row per operation. Callgrind runs come in as dump files, which are first read into a
// map by label and then turned into the same kind of Row. Both paths divide by 1e6, giving
// milliseconds or millions of instructions, so report() can print either one. Heap figures go
// straight to the output and have no limit to meet.
#define TABLEBENCH_BUILD_TYPE "unknown"
#endif

namespace TableBench {

double goal(Op op, int rows)
{
    // There is no default case, so a compiler that checks enum switches can point out an operation
    // added without a goal.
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
        // 1,000 rows get 3.0, 1,001 to 20,000 get 6.0, and anything above gets 0, which report()
        // takes as no goal.
        return rows <= 1000 ? 3.0 : rows <= 20000 ? 6.0 : 0;
    case OpCount:
        break;
    }
    return 0;
}

bool report(const std::vector<Row> &results, const QString &unit, const QString &heading)
{
    QTextStream out(stdout);
    out << heading << "\n\n";
    // A negative width aligns to the left; 12 characters just hold "remove-front". The widths here
    // must match those of the rows below, where "own" takes three digits and a percent sign.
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
        // The unrounded ratio is compared, so 1.254 prints as 1.25 and still misses a limit of
        // 1.25.
        const bool met = limit <= 0 || r.ratio <= limit;
        allMet = allMet && met;
        // A ratio of 1.25 gives 1 - 0.8, printed as 20%. A table no slower than the floor gets 0
        // instead of a negative share.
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

void Medians::add(const RunResult &result)
{
    for (int op = 0; op < OpCount; ++op) {
        // Operations the run did not measure still hold zeros here, so report() must only be asked
        // for the range that was run.
        const Pair &pair = result.pairs[op];
        m_floorMs[op].push_back(pair.floor / 1e6);
        m_tableMs[op].push_back(pair.table / 1e6);
        // The ratio is taken within each run, so its median can differ from the ratio of the two
        // medians: runs of 10/12, 20/20 and 30/45 give 1.20, though both medians are 20. The lower
        // bound of 1 avoids a division by zero.
        m_ratios[op].push_back(double(pair.table) / qMax<qint64>(1, pair.floor));
    }
}

void Medians::report(std::vector<Row> &results, int rows, int firstOp, int endOp) const
{
    for (int op = firstOp; op < endOp; ++op)
        results.push_back({ rows, Op(op), median(m_floorMs[op]), median(m_tableMs[op]),
                            median(m_ratios[op]) });
}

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


QMap<QString, qint64> readCallgrindCounts(const QString &dirPath)
{
    const QDir dir(dirPath);
    // Each dump carries the instruction total since the previous one.
    QMap<QString, qint64> counts;
    const QStringList dumps =
        dir.entryList({ QStringLiteral("callgrind.out*") }, QDir::Files);
    for (const QString &name : dumps) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString label;
        // -1 means no total seen yet, since 0 could be a real total.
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
        // A dump that no client request triggered has no label and is left out.
        if (!label.isEmpty() && total >= 0)
            counts.insert(label, total);
    }

    return counts;
}

bool callgrindRows(const QMap<QString, qint64> &counts, const QList<int> &sizes, int tickRows,
                   std::vector<Row> *results)
{
    bool complete = true;
    const auto add = [&](int rows, int op) {
        // This must spell the label as Turns does, so the size tag given to the runs has to be the
        // plain row count, as in "floor append 1000".
        const QString tag = QLatin1String(opNames[op]) + QLatin1Char(' ') + QString::number(rows);
        const qint64 floor = counts.value(QStringLiteral("floor ") + tag, -1);
        const qint64 table = counts.value(QStringLiteral("table ") + tag, -1);
        // A missing label reads as -1 and fails here, as does a count of 0. The row is added all
        // the same, so the caller has to look at the return value before relying on the results.
        complete = complete && floor > 0 && table > 0;
        results->push_back(
            { rows, Op(op), floor / 1e6, table / 1e6, double(table) / qMax<qint64>(1, floor) });
    };
    for (int rows : sizes) {
        for (int op = 0; op < SizedOpCount; ++op)
            add(rows, op);
    }
    add(tickRows, UpdatePaint);
    return complete;
}

} // namespace TableBench
