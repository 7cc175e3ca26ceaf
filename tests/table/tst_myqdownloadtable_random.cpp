// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Model-based random test of MyQDownloadTable.
//
// A plain reference model of the table (its rows and their six cells, the
// operation map, the double-click guard, the header labels) and the real table
// receive the same random operations; after every step the whole observable
// state of both is compared: cells and their roles, flags, header labels,
// GetOperation() for every known and several unknown rows, the emitted signals
// and every debug message.
//
// The operations are generated from a seed before the run and describe rows
// symbolically ("the row at 40% of the table", "rowCount() + 1", INT_MAX), so
// any subsequence of them can be replayed; a failure is shrunk to a short
// sequence that still fails and printed with its seed.
//
// Environment:
//   VELMORAUI_SEED=<n>   run only seed n (otherwise the fixed CI seeds)
//   VELMORAUI_STEPS=<n>  steps per seed (default 1000)
//
// The generator, the reference model, the replay and the shrinker live in
// randomops/.

#include "randomops/generator.h"
#include "randomops/replay.h"

#include <QtTest>

using namespace RandomOps;

class tst_MyQDownloadRandomOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomOperations_data();
    void randomOperations();
};

void tst_MyQDownloadRandomOps::randomOperations_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("steps");

    bool ok = false;
    int steps = qEnvironmentVariableIntValue("VELMORAUI_STEPS", &ok);
    if (!ok || steps <= 0)
        steps = 1000;

    const QByteArray chosen = qgetenv("VELMORAUI_SEED");
    if (!chosen.isEmpty()) {
        const quint64 seed = chosen.toULongLong(&ok, 0);
        QVERIFY2(ok, "VELMORAUI_SEED is not a number");
        QTest::addRow("seed %llu", seed) << seed << steps;
        return;
    }
    // The CI seeds; 12 x 1000 steps by default.
    static const quint64 seeds[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20261222, 0xC0FFEE };
    for (const quint64 seed : seeds)
        QTest::addRow("seed %llu", seed) << seed << steps;
}

void tst_MyQDownloadRandomOps::randomOperations()
{
    QFETCH(quint64, seed);
    QFETCH(int, steps);

    // Named up front, so that a crash or a sanitizer report, which end the
    // process before any failure message, still says which seed it was.
    qInfo("seed %llu, %d steps", seed, steps);
    const Scenario s = scenario(seed, steps);
    QString difference;
    Coverage coverage;
    const int failed = replay(s.construction, s.ops, nullptr, &difference, &coverage);
    if (failed < 0) {
        if (qEnvironmentVariableIsSet("VELMORAUI_COVERAGE"))
            qInfo("emissions %d, refusals %d, trace lines %d, max rows %d, keys off rows %d",
                  coverage.emissions, coverage.refusals, coverage.traceLines, coverage.maxRows,
                  coverage.stepsWithKeysOffRows);
        if (steps >= 1000) {
            QVERIFY(coverage.emissions >= 10);
            QVERIFY(coverage.refusals >= 20);
            QVERIFY(coverage.maxRows >= 8);
        }
        return;
    }

    const std::vector<Op> prefix(s.ops.begin(), s.ops.begin() + failed + 1);
    const std::vector<Op> shortest = shrink(s.construction, prefix);
    QStringList calls;
    QString why;
    replay(s.construction, shortest, &calls, &why);

    QString report = QStringLiteral("seed %1 differs from the model at step %2 of %3: %4\n"
                                    "  reproduce with VELMORAUI_SEED=%1 VELMORAUI_STEPS=%5\n"
                                    "  shortest failing sequence found (%6 operations):\n"
                                    "    %7\n")
                         .arg(seed)
                         .arg(failed + 1)
                         .arg(steps)
                         .arg(difference)
                         .arg(failed + 1)
                         .arg(calls.size())
                         .arg(constructionText(s.construction));
    for (int i = 0; i < calls.size(); ++i)
        report += QStringLiteral("    %1. %2\n").arg(i + 1).arg(calls.at(i));
    report += QStringLiteral("  difference after the last one: %1").arg(why);
    QFAIL(qPrintable(report));
}

QTEST_MAIN(tst_MyQDownloadRandomOps)
#include "tst_myqdownloadtable_random.moc"
