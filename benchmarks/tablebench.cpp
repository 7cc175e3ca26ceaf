// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// Measures each MyQDownloadTable operation against a bare QTableWidget that
// does the same visible work by hand: the same cells with the same values,
// roles and flags, the same texts built the same way, the same trace line
// formatted, the same rows removed. The bars' accessible text is not visible
// work, so the floor has none and its cost counts as the table's. The bare
// table is the floor; what the download table costs above it is its own
// overhead. Painting is measured against a bare table that hands the style
// the same progress-bar option, and an update-and-paint loop against the
// same; the heap each row takes is counted for both tables after the times.
//
// Both tables run in one process and take turns inside every run, so a
// change in the machine's load hits both sides of a ratio alike. Each figure
// is the median over the runs. With --callgrind the program re-runs itself
// under valgrind and reports instruction counts instead, which do not move
// with the load at all.
//
// The program in parts: tableworkloads (what is measured), tableharness
// (taking turns, timing, counting the heap), tablereport (the tables printed,
// and callgrind's dumps read back); this file runs them.

#include "tableharness.h"
#include "tablereport.h"
#include "tableworkloads.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace TableBench;

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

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

    const QMap<QString, qint64> counts = readCallgrindCounts(dir.path());
    std::vector<Row> results;
    if (!callgrindRows(counts, sizes, tickRows, &results)) {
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
