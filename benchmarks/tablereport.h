// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TABLEREPORT_H
#define TABLEREPORT_H

#include "tableharness.h"

#include <QList>
#include <QMap>
#include <QString>

#include <vector>

// What tablebench prints: the figures of each operation beside the floor's,
// their ratio against its goal, the heap per row; and the instruction counts
// read back from callgrind's dumps.
namespace TableBench {

// Goals for the ratio table / floor, per operation and row count; 0 for
// none. Removing from the front has goals up to 20,000 rows only: every
// removal visits the lock entries of all later rows, so the whole loop grows
// with the square of the row count, and no goal was set beyond that.
double goal(Op op, int rows);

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
bool report(const std::vector<Row> &results, const QString &unit, const QString &heading);
// The Qt, style and build type the figures come from.
QString environmentLine();

// Collects the runs of one size and adds the medians of the given
// operations to the results.
class Medians
{
public:
    void add(const RunResult &result);
    void report(std::vector<Row> &results, int rows, int firstOp, int endOp) const;

private:
    std::vector<std::vector<double>> m_floorMs = std::vector<std::vector<double>>(OpCount);
    std::vector<std::vector<double>> m_tableMs = std::vector<std::vector<double>>(OpCount);
    std::vector<std::vector<double>> m_ratios = std::vector<std::vector<double>>(OpCount);
};

// The heap per row of both tables at each size.
void reportMemory(const QList<int> &sizes);

// The instruction totals of the callgrind dumps in dir, by each dump's
// trigger, "<side> <operation> <rows>".
QMap<QString, qint64> readCallgrindCounts(const QString &dir);
// The results of the sizes and the tick rows from those counts; false when
// a dump is missing.
bool callgrindRows(const QMap<QString, qint64> &counts, const QList<int> &sizes, int tickRows,
                   std::vector<Row> *results);

} // namespace TableBench

#endif // TABLEREPORT_H
