// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Several connections per file: one file from a loopback server that caps
// every connection at the same rate (as many servers and links do), fetched
// by the download client over 1, 4 and 8 connections, beside aria2 with
// -x N -s N as the floor. Each run's file is checked for its size and its
// bytes, and the server counts the connections it had open at once and the
// body bytes each carried: N connections finish about N times sooner only
// where N of them really ran side by side.

#include "benchstats.h"
#include "loopbackhttpserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <csignal>
#include <unistd.h>

namespace {

// Typed as qint64 so that sizes are multiplied in 64 bits: --size 4096 gives 4294967296 bytes,
// which a 32-bit int could not hold.
const qint64 MiB = 1024 * 1024;

// Gathers all the runs of one program at one connection count. The times are kept singly for the
// median, while the other figures fold over the runs: the maxima only grow, and ok stays false
// once one run has failed.
struct Result
{
    std::vector<double> times;
    int maxSending = 0; // the most connections sending at once, over the runs
    // Shows how evenly the file was split: four equal ranges of a 64 MiB file give 16 MiB here,
    // printed as 25%, while a single response with the whole file gives 100%.
    qint64 largestShare = 0; // the most body bytes one response carried
    bool ok = true;
    // Needed beside ok, which starts out true and so cannot tell a program that passed from one
    // that was never started.
    bool ran() const { return !times.empty(); }
};

// Returns the wall time in seconds from launch to exit, so the program's own startup and shutdown
// count too. The time comes back even when the run fails; only *ok tells the two apart.
double runOnce(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, bool *ok)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    // A program that cannot be started fails here without the second wait. Once it has started,
    // the wait for its end has no time limit, since a large file under a low cap may take long.
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(-1);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("segmentbench"));
    // Writing to a socket whose peer has closed it raises SIGPIPE, which by default ends the
    // process. Ignored, the write returns an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times velmora-downloader over several connections per file against aria2 -x N -s N, "
        "on a loopback server that caps every connection."));
    parser.addHelpOption();
    const QCommandLineOption clientOption(QStringLiteral("client"),
                                          QStringLiteral("The velmora-downloader binary."),
                                          QStringLiteral("path"));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Download into a scratch folder inside "
                                                      "<dir> (default: the current folder)."),
                                       QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("The file's size in MiB (default: 64)."),
                                        QStringLiteral("MiB"), QStringLiteral("64"));
    const QCommandLineOption capOption(
        QStringLiteral("cap"),
        QStringLiteral("Each connection's cap in MiB/s (default: 16)."), QStringLiteral("MiB/s"),
        QStringLiteral("16"));
    const QCommandLineOption connectionsOption(
        QStringLiteral("connections"),
        QStringLiteral("The connection counts to time (default: 1,4,8)."), QStringLiteral("list"),
        QStringLiteral("1,4,8"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs of each (default: 3); the median "
                                                       "is shown."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions(
        { clientOption, dirOption, sizeOption, capOption, connectionsOption, runsOption });
    // Exits by itself after --help or on an unknown option. The values are still plain text
    // afterwards and are checked or clamped below.
    parser.process(app);

    const QString client = parser.value(clientOption);
    if (client.isEmpty() || !QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "segmentbench: --client must name the velmora-downloader binary\n");
        return 2;
    }
    // Text that is no number converts to 0, which is raised to 1 MiB here, so the divisions by
    // size below never meet a zero.
    const qint64 size = qMax(qint64(1), parser.value(sizeOption).toLongLong()) * MiB;
    // Fractions are kept above the minimum of 1 MiB/s: 2.5 becomes 2621440 bytes per second.
    const qint64 cap = qMax(1.0, parser.value(capOption).toDouble()) * double(MiB);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    QList<int> counts;
    // Entries outside 1 to 16, or that are no numbers, are dropped silently: "1,x,32,8" leaves 1
    // and 8. 16 is also the most that aria2 accepts for -x.
    for (const QString &item : parser.value(connectionsOption).split(QLatin1Char(','))) {
        const int n = item.trimmed().toInt();
        if (n >= 1 && n <= 16)
            counts << n;
    }
    // The Xs are replaced to make a unique name, and the destructor removes the folder with its
    // contents, also on the early returns from main().
    QTemporaryDir scratch(
        QDir(parser.value(dirOption)).filePath(QStringLiteral("segmentbench-XXXXXX")));
    if (!scratch.isValid() || counts.isEmpty()) {
        std::fprintf(stderr, "segmentbench: bad --dir or --connections\n");
        return 2;
    }
    const QString home = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Proxy settings from the caller's shell could send the loopback requests elsewhere. They are
    // removed before the two programs' environments are copied from this one.
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                              "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY", "SSL_CERT_FILE",
                              "SSL_CERT_DIR" })
        environment.remove(QString::fromLatin1(name));
    QProcessEnvironment clientEnvironment = environment;
    clientEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps the user's own settings and data out of the timing; measure() empties this folder
    // before each run, so no run inherits state from the last.
    clientEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    clientEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    clientEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), home);
    QProcessEnvironment aria2Environment = environment;
    aria2Environment.insert(QStringLiteral("HOME"), home);
    // Empty when aria2c is not in PATH; its runs are then skipped and its rows show a dash.
    const QString aria2 = QStandardPaths::findExecutable(QStringLiteral("aria2c"));

    // Every connection capped, ranges with validators, as a server that
    // limits each connection and lets a client split a file.
    LoopbackHttpOptions serving;
    serving.ranges = true;
    serving.capPerConnection = cap;
    LoopbackHttpServer server("segmentbench", serving);
    const QString out = scratch.filePath(QStringLiteral("out"));
    // Does one timed run and folds it into *result. The order matters: the folders are emptied and
    // the server is reset before the program starts, and the server's figures are read after it
    // ends, so they belong to this run alone.
    const auto measure = [&](Result *result, const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &env) {
        // A file left by the run before could be resumed, or pass the check below in place of a
        // new download.
        QDir(out).removeRecursively();
        QDir(home).removeRecursively();
        QDir().mkpath(out);
        QDir().mkpath(home);
        server.reset();
        bool ok = false;
        const double seconds = runOnce(program, arguments, env, &ok);
        const QString file = QDir(out).filePath(QStringLiteral("file.bin"));
        result->ok = result->ok && ok && LoopbackHttpServer::holdsBody(file, size);
        // Kept for a failed run too, so that its row is printed with the FAILED mark rather than
        // as a program that did not run.
        result->times.push_back(seconds);
        result->maxSending = std::max(result->maxSending, server.maxSending());
        for (qint64 bytes : server.perResponse())
            result->largestShare = std::max(result->largestShare, bytes);
    };

    // The floor is size over cap: with the defaults, 64 MiB at 16 MiB/s takes 4.00 s.
    std::printf("One file of %lld MiB on loopback, every connection capped at %.1f MiB/s "
                "(one connection's floor: %.2f s); median of %d runs\n\n",
                static_cast<long long>(size / MiB), double(cap) / double(MiB),
                double(size) / double(cap), runs);
    std::printf("%-22s %5s %9s %9s %9s %12s %6s\n", "program", "conns", "seconds", "MiB/s",
                "speed-up", "at once", "bytes");
    double base = 0;
    double aria2Base = 0;
    for (int n : counts) {
        Result velmora;
        Result aria;
        // The two programs take turns within each round, so a slow spell of the machine tends to
        // fall on both rather than on one.
        for (int r = 0; r < runs; ++r) {
            measure(&velmora, client,
                    { QStringLiteral("--quit-when-done"), QStringLiteral("--connections"),
                      QString::number(n), QStringLiteral("--output-dir"), out,
                      server.url(size, QStringLiteral("file.bin")) },
                    clientEnvironment);
            if (!aria2.isEmpty())
                // -k 1M: the client's smallest range; aria2's own is 20 MiB.
                measure(&aria, aria2,
                        { QStringLiteral("--no-conf"), QStringLiteral("--quiet"),
                          QStringLiteral("--allow-overwrite=true"),
                          QStringLiteral("--file-allocation=none"), QStringLiteral("-x"),
                          QString::number(n), QStringLiteral("-s"), QString::number(n),
                          QStringLiteral("-k"), QStringLiteral("1M"), QStringLiteral("-d"), out,
                          QStringLiteral("-o"), QStringLiteral("file.bin"),
                          server.url(size, QStringLiteral("file.bin")) },
                        aria2Environment);
        }
        // Prints one line of the table. *first holds the median of the program's first count and
        // is the base of its speed-up: 4.0 s and then 1.0 s gives 4.00x. With --connections 4,8
        // the base is therefore the run over 4 connections, not over one.
        const auto row = [&](const char *name, const Result &result, double *first) {
            if (!result.ran()) {
                std::printf("%-22s %5d %9s\n", name, n, "-");
                return;
            }
            const double t = median(result.times);
            if (*first == 0)
                *first = t;
            // The largest body one connection carried, as a share of the file.
            std::printf("%-22s %5d %9.2f %9.1f %8.2fx %12d %5.0f%%%s\n", name, n, t,
                        double(size) / double(MiB) / t, *first / t, result.maxSending,
                        100.0 * double(result.largestShare) / double(size),
                        result.ok ? "" : "  FAILED (exit status or bytes)");
        };
        // Each program has its own base, so its speed-up compares it with itself and not with the
        // other.
        row("velmora-downloader", velmora, &base);
        row(aria2.isEmpty() ? "aria2 (not installed)" : "aria2c -x N -s N", aria, &aria2Base);
        // Checked after both rows are printed, so the failing figures can be seen; the remaining
        // counts are not run. A missing aria2 is no failure.
        if (!velmora.ok || (aria.ran() && !aria.ok))
            return 1;
    }
    std::printf("\n\"at once\": the most connections the server was sending on at the same time; "
                "\"bytes\": the largest part of the file one response carried.\n");
    return 0;
}
