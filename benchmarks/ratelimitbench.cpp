// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// How closely velmora-downloader's --limit-rate holds, on a loopback server
// that would go far faster: the rate at which the files grow on disk over a
// window of seconds, from the first byte on, for one download and for many
// under one limit for all of them, beside the limit. curl and wget (their
// --limit-rate, one per transfer: for many downloads each gets its part of
// the limit) and aria2 (--max-overall-download-limit, a limit for all like
// the client's) are the floor, each where it is installed. The goal: within
// 5 % of the limit over 10 s.

#include "loopbackhttpserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;

// The bytes of every file in dir (a program's own bookkeeping files left
// out), by name. Files written at offsets by several connections are sparse
// until they are whole: allocated says to count what the disk holds of them
// (in 4 KiB blocks) instead of their size.
bool allocated = false;

// Looks at the top level of the folder only, without going into subfolders. measure calls it every
// few milliseconds and compares two of its results by key, so a file must keep its key for the
// whole window.
QMap<QString, qint64> sizesIn(const QString &dir)
{
    QMap<QString, qint64> sizes;
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().endsWith(QLatin1String(".aria2")))
            continue;
        QString name = info.fileName();
        // A download that is renamed from "f0.bin.part" to "f0.bin" between two samples keeps the
        // key "f0.bin". Otherwise it would look like a new file that had started from nothing.
        if (name.endsWith(QLatin1String(".part")))
            name.chop(5);
        qint64 bytes = info.size();
        struct stat status
        {
        };
        // st_blocks counts units of 512 bytes, whatever the block size of the file system. The
        // smaller value wins because the last block is seldom full: a whole file of 10000 bytes
        // may hold 12288 on disk and still counts as 10000.
        if (allocated && ::stat(QFile::encodeName(info.filePath()).constData(), &status) == 0)
            bytes = qMin(bytes, qint64(status.st_blocks) * 512);
        // Added rather than assigned, as a file and its ".part" sibling share one key.
        sizes[name] += bytes;
    }
    return sizes;
}

// Gives 0 both for an empty folder and for files that are still empty, and measure takes either as
// no first byte yet.
qint64 total(const QMap<QString, qint64> &sizes)
{
    qint64 sum = 0;
    for (const qint64 size : sizes)
        sum += size;
    return sum;
}

// The rates mean something only when ran is true. Otherwise cell prints failure in their place, so
// each path that leaves ran false should set a text.
struct Result
{
    bool ran = false;
    QString failure; // why there is no figure
    double rate = 0; // bytes per second, all downloads together
    double slowest = 0; // of one download
    double fastest = 0;
};

// Runs the commands (one program, or one process per file) until the
// window is over: from the first byte on disk, `seconds` on, what all files
// gained, and each one.
Result measure(const QList<QStringList> &commands, const QString &dir,
               const QStringList &environment, int files, double seconds)
{
    Result result;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With a proxy set in the user's environment, a program might send its loopback requests
    // there, and the figure would include the proxy.
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                              "ALL_PROXY", "no_proxy", "NO_PROXY" })
        env.remove(QString::fromLatin1(name));
    // Splits at the first equals sign only, so a value may contain more of them: "A=b=c" sets A to
    // "b=c".
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &command : commands) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        // Nothing here reads the programs' output. Left on a pipe, it could fill the pipe and
        // stall the program in the middle of the window.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // The curl and wget commands name their files without a folder, so this is what puts them
        // where sizesIn looks.
        process->setWorkingDirectory(dir);
        process->start(command.first(), command.mid(1));
        // On this early return the programs already started are killed by the QProcess destructors
        // when the vector goes.
        if (!process->waitForStarted(10000)) {
            result.failure = QStringLiteral("did not start");
            return result;
        }
        processes.push_back(std::move(process));
    }
    const auto running = [&processes] {
        return std::any_of(processes.begin(), processes.end(), [](const auto &process) {
            return process->state() != QProcess::NotRunning;
        });
    };
    QElapsedTimer clock;
    clock.start();
    // The sample at the first byte is the baseline: what was on disk by then is subtracted, so
    // start-up and connecting do not count towards the rate.
    QMap<QString, qint64> first;
    qint64 firstAt = -1;
    QMap<QString, qint64> last;
    qint64 lastAt = -1;
    const qint64 windowMs = qint64(seconds * 1000);
    // Allows 30 s beyond the window for the first byte to arrive. For a window of 10 s the loop
    // gives up at 40 s, so a download that begins later than about 30 s gets no figure.
    while (clock.elapsed() < windowMs + 30000) {
        // Sampling this often keeps both ends of the window close to their true moments. The times
        // are recorded too, so a late sample stretches the span and does not distort the rate.
        QThread::msleep(5);
        const qint64 now = clock.elapsed();
        const QMap<QString, qint64> sizes = sizesIn(dir);
        if (firstAt < 0) {
            if (total(sizes) > 0) {
                first = sizes;
                firstAt = now;
            }
        } else if (now - firstAt >= windowMs) {
            last = sizes;
            lastAt = now;
            break;
        }
        if (!running())
            break;
    }
    // The files are made larger than the window needs, so the programs are normally still at work
    // here. Waiting for each one to end matters because the caller deletes the folder next.
    for (const auto &process : processes) {
        process->kill();
        process->waitForFinished(10000);
    }
    // lastAt is set only by a sample taken a full window after the first byte, so a shorter
    // stretch is not turned into a rate.
    if (lastAt < 0) {
        result.failure = firstAt < 0 ? QStringLiteral("wrote nothing")
                                     : QStringLiteral("ended within the window");
        return result;
    }
    // The measured time, not the nominal window: a last sample at 10.004 s after the first divides
    // by 10.004, not by 10. The window is at least half a second, so this cannot be zero.
    const double span = double(lastAt - firstAt) / 1000.0;
    result.ran = true;
    result.rate = double(total(last) - total(first)) / span;
    // Minus one stands for no file looked at yet, so that the first file's rate is taken as it is
    // and a real rate of 0 can still be the slowest.
    result.slowest = -1;
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        // value() gives 0 for a file that was not there at the first byte, so all it holds now
        // counts as gained in the window.
        const double rate = double(it.value() - first.value(it.key())) / span;
        result.slowest = result.slowest < 0 ? rate : std::min(result.slowest, rate);
        result.fastest = std::max(result.fastest, rate);
    }
    // A download that wrote nothing in the window has no file yet.
    if (last.size() < files)
        result.slowest = 0;
    return result;
}

// The unit changes at exactly 1 MiB/s: 1048576 gives "1.00 MiB/s" and 524288 gives "512.0 KiB/s".
QString rateText(double bytesPerSecond)
{
    if (bytesPerSecond >= MiB)
        return QStringLiteral("%1 MiB/s").arg(bytesPerSecond / MiB, 0, 'f', 2);
    return QStringLiteral("%1 KiB/s").arg(bytesPerSecond / KiB, 0, 'f', 1);
}

// "1.00 MiB/s (100.3 %)", and for several files the spread of each one's
// rate over its even part.
QString cell(const Result &result, double limit, int files)
{
    if (!result.ran)
        return result.failure;
    QString text = QStringLiteral("%1 (%2 %)")
                       .arg(rateText(result.rate))
                       .arg(100.0 * result.rate / limit, 0, 'f', 1);
    // A download's even part is limit / files, so its share is rate * files / limit. With 1 MiB/s
    // over 20 files the even part is about 52429 bytes/s, and a file at 47186 shows as 90 %.
    if (files > 1)
        text += QStringLiteral(", each %1-%2 %")
                    .arg(100.0 * result.slowest * files / limit, 0, 'f', 0)
                    .arg(100.0 * result.fastest * files / limit, 0, 'f', 0);
    return text;
}

// Reads a number with an optional k or m in either case, in powers of 1024: "256k" gives 262144,
// "1.5M" gives 1572864, and a bare number is bytes per second. *rate is written on failure as
// well, so the caller must look at the return value first.
bool parseRate(const QString &text, qint64 *rate)
{
    QString number = text.trimmed();
    qint64 unit = 1;
    if (number.endsWith(QLatin1Char('k'), Qt::CaseInsensitive))
        unit = KiB;
    else if (number.endsWith(QLatin1Char('m'), Qt::CaseInsensitive))
        unit = MiB;
    if (unit > 1)
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    *rate = qint64(value * double(unit));
    // Refuses text that is no number, zero, negative values, and fractions that truncate to zero,
    // such as "0.5". A rate of zero would later be a divisor in cell.
    return ok && *rate > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ratelimitbench"));
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "How closely velmora-downloader --limit-rate holds on a loopback server, beside curl, "
        "wget and aria2 where installed."));
    parser.addHelpOption();
    const QCommandLineOption clientOption(QStringLiteral("client"),
                                          QStringLiteral("The velmora-downloader binary."),
                                          QStringLiteral("path"));
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Download into a scratch folder inside "
                                                      "<dir> (default: the current folder)."),
                                       QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption ratesOption(QStringLiteral("rates"),
                                         QStringLiteral("Limits for all downloads together, as "
                                                        "--limit-rate takes them (default "
                                                        "1M,10M)."),
                                         QStringLiteral("list"), QStringLiteral("1M,10M"));
    const QCommandLineOption countsOption(QStringLiteral("counts"),
                                          QStringLiteral("Downloads at once (default 1,20)."),
                                          QStringLiteral("list"), QStringLiteral("1,20"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
                                           QStringLiteral("The window measured (default 10)."),
                                           QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption connectionsOption(
        QStringLiteral("connections"),
        QStringLiteral("Connections per file for the client (default 1): each is a reader of "
                       "the limit."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption clientOnlyOption(QStringLiteral("client-only"),
                                              QStringLiteral("Leave curl, wget and aria2 out."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"), QStringLiteral("Exit 1 when the client misses the 5 % goal."));
    parser.addOptions({ clientOption, dirOption, ratesOption, countsOption, secondsOption,
                        connectionsOption, clientOnlyOption, checkOption });
    parser.process(app);

    // Absolute: each program runs in its own scratch folder.
    const QString client = QFileInfo(parser.value(clientOption)).absoluteFilePath();
    if (client.isEmpty() || !QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "ratelimitbench: --client must name the velmora-downloader binary\n");
        return 2;
    }
    QList<qint64> rates;
    for (const QString &text : parser.value(ratesOption).split(QLatin1Char(','))) {
        qint64 rate = 0;
        if (!parseRate(text, &rate)) {
            std::fprintf(stderr, "ratelimitbench: --rates takes rates such as 1M,256k\n");
            return 2;
        }
        rates << rate;
    }
    QList<int> counts;
    for (const QString &text : parser.value(countsOption).split(QLatin1Char(','))) {
        const int count = text.toInt();
        if (count < 1 || count > 100) {
            std::fprintf(stderr, "ratelimitbench: --counts takes numbers from 1 to 100\n");
            return 2;
        }
        counts << count;
    }
    const double seconds = qMax(0.5, parser.value(secondsOption).toDouble());
    const int connections = qBound(1, parser.value(connectionsOption).toInt(), 16);
    allocated = connections > 1;
    const bool peers = !parser.isSet(clientOnlyOption);
    const QString curl = peers ? QStandardPaths::findExecutable(QStringLiteral("curl")) : QString();
    const QString wget = peers ? QStandardPaths::findExecutable(QStringLiteral("wget")) : QString();
    const QString aria2 =
        peers ? QStandardPaths::findExecutable(QStringLiteral("aria2c")) : QString();
    QTemporaryDir scratch(
        QDir(parser.value(dirOption)).filePath(QStringLiteral("ratelimitbench-XXXXXX")));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "ratelimitbench: cannot create a folder in %s\n",
                     qPrintable(parser.value(dirOption)));
        return 2;
    }
    // Ranges too, for a client with several connections per file; a
    // connection for each download, as fast as the client reads, so that the
    // server is never what holds a download back.
    LoopbackHttpOptions serving;
    serving.keepAlive = false;
    serving.ranges = true;
    LoopbackHttpServer server("ratelimitbench", serving);
    // The client's state and settings in the scratch folder, never the
    // user's own; no display.
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QStringList clientEnvironment = {
        QStringLiteral("QT_QPA_PLATFORM=offscreen"),
        QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
        QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
        QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache"),
    };

    std::printf("Speed limits on loopback: the rate the files grow on disk over %.0f s from the "
                "first byte, all downloads together (and each one's share of its even part)\n\n",
                seconds);
    const auto header = [peers](const QString &path, const char *name, const char *kind) {
        if (!peers)
            return QStringLiteral("%1 (left out)").arg(QLatin1String(name));
        return path.isEmpty()
            ? QStringLiteral("%1 (not installed)").arg(QLatin1String(name))
            : QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(kind));
    };
    std::printf("%-12s %-12s %-36s %-36s %-36s %-36s\n", "downloads", "limit", "velmora-downloader",
                qPrintable(header(curl, "curl", "per transfer")),
                qPrintable(header(wget, "wget", "per transfer")),
                qPrintable(header(aria2, "aria2", "overall")));
    bool missed = false;
    int run = 0;
    for (const int count : counts) {
        for (const qint64 rate : rates) {
            // Large enough that none ends within the window, however the
            // limit is shared.
            const qint64 size = qMax(MiB, qint64(double(rate) / count * (seconds + 10) * 2));
            QStringList urls;
            for (int i = 0; i < count; ++i)
                urls << server.url(size, QStringLiteral("f%1.bin").arg(i));
            const auto folder = [&scratch, &run](const char *program) {
                const QString dir = scratch.filePath(
                    QStringLiteral("%1-%2").arg(QLatin1String(program)).arg(++run));
                QDir().mkpath(dir);
                return dir;
            };
            const auto clean = [](const QString &dir) { QDir(dir).removeRecursively(); };

            QString dir = folder("velmora");
            const Result ours = measure(
                { QStringList { client, QStringLiteral("--quit-when-done"),
                                QStringLiteral("--parallel"), QString::number(count),
                                QStringLiteral("--output-dir"), dir, QStringLiteral("--limit-rate"),
                                QString::number(rate), QStringLiteral("--connections"),
                                QString::number(connections) }
                  + urls },
                dir, clientEnvironment, count, seconds);
            clean(dir);
            missed = missed || !ours.ran || qAbs(ours.rate - double(rate)) > 0.05 * double(rate);

            // curl and wget limit each transfer: one process per file, each
            // with its even part of the limit. (curl's --parallel mode
            // reads a few MiB at once and then waits, which says little of
            // a limit over seconds.)
            const qint64 each = rate / count;
            const auto perFile = [&urls, count](const QStringList &start, const char *output) {
                QList<QStringList> commands;
                for (int i = 0; i < count; ++i)
                    commands << start
                            + QStringList { QString::fromLatin1(output),
                                            QStringLiteral("f%1.bin").arg(i), urls.at(i) };
                return commands;
            };
            Result curlResult;
            curlResult.failure = QStringLiteral("-");
            if (!curl.isEmpty()) {
                dir = folder("curl");
                curlResult =
                    measure(perFile({ curl, QStringLiteral("-s"), QStringLiteral("--limit-rate"),
                                      QString::number(each) },
                                    "-o"),
                            dir, {}, count, seconds);
                clean(dir);
            }
            Result wgetResult;
            wgetResult.failure = QStringLiteral("-");
            if (!wget.isEmpty()) {
                dir = folder("wget");
                wgetResult = measure(perFile({ wget, QStringLiteral("-q"),
                                               QStringLiteral("--limit-rate=%1").arg(each) },
                                             "-O"),
                                     dir, {}, count, seconds);
                clean(dir);
            }
            Result aria2Result;
            aria2Result.failure = QStringLiteral("-");
            if (!aria2.isEmpty()) {
                dir = folder("aria2");
                aria2Result = measure(
                    { QStringList { aria2, QStringLiteral("-q"), QStringLiteral("-Z"),
                                    QStringLiteral("-x1"), QStringLiteral("-s1"),
                                    QStringLiteral("-j%1").arg(count),
                                    QStringLiteral("--file-allocation=none"),
                                    // Written as it comes, not a
                                    // MiB at a time.
                                    QStringLiteral("--disk-cache=0"),
                                    QStringLiteral("--max-overall-download-limit=%1").arg(rate),
                                    QStringLiteral("-d"), dir }
                      + urls },
                    dir, {}, count, seconds);
                clean(dir);
            }
            std::printf("%-12d %-12s %-36s %-36s %-36s %-36s\n", count,
                        qPrintable(rateText(double(rate))),
                        qPrintable(cell(ours, double(rate), count)),
                        qPrintable(cell(curlResult, double(rate), count)),
                        qPrintable(cell(wgetResult, double(rate), count)),
                        qPrintable(cell(aria2Result, double(rate), count)));
            std::fflush(stdout);
        }
    }
    std::printf("\nGoal: the client within 5 %% of the limit: %s\n", missed ? "missed" : "met");
    return parser.isSet(checkOption) && missed ? 1 : 0;
}
