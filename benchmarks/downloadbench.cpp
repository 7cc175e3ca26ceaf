// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The download client against curl and aria2, on a loopback server of its
// own, into a folder on disk: wall time and peak memory (the kernel's
// maximum resident set size of the finished child) for one large file, for
// several large files at once, and for many small files from one host. The
// programs run as separate processes, taking turns within every run, and
// every downloaded file is checked for its size.

#include "benchstats.h"
#include "loopbackhttpserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const qint64 MiB = 1024 * 1024;

// What run() reports about one finished child; Samples::add() folds it into the totals of a case.
struct Measurement
{
    // Wall time from just before the fork until the child has been reaped, so starting the program
    // counts too.
    double seconds = 0;
    qint64 peakBytes = 0;
    // Zero is the only value Samples::add() accepts as success, so a Measurement that was not
    // filled in counts as a failure.
    int status = -1;
};

// Runs the command to its end: wall time, the child's peak resident set
// (wait4's rusage; for curl's parallel mode and the client alike one
// process does all the work) and its exit status.
Measurement run(const QStringList &command, const QStringList &environment)
{
    // These strings own the bytes that argv points to. All of them are added before the first
    // data() is taken, because a push_back that reallocates moves the strings and would leave
    // earlier pointers dangling.
    std::vector<std::string> strings;
    for (const QString &part : command)
        strings.push_back(part.toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    // execvp() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Each entry is a whole "NAME=value" text. putenv() keeps the pointer it is given and makes no
    // copy, so the strings have to live until the exec.
    std::vector<std::string> envStrings;
    for (const QString &e : environment)
        envStrings.push_back(e.toStdString());

    // The steady clock does not jump when the system time is set, so a correction during a long
    // download cannot distort the figure.
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    // The child never leaves this block: either execvp() replaces it, or _exit(127) ends it with
    // the status shells use for a command that was not found. _exit() skips the exit handlers and
    // the stdio flush, so table text still buffered in the copied process is not printed twice.
    if (child == 0) {
        // Every program talks plain http to loopback: no proxy, and no
        // certificate bundle to read at start (the client reads one named
        // in SSL_CERT_FILE before anything else).
        for (const char *name :
             { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
               "no_proxy", "NO_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE" })
            ::unsetenv(name);
        // The additions follow the removals, so an entry for one of the names above would survive.
        // Only the child's environment changes; the next program starts from the benchmark's own
        // again.
        for (std::string &e : envStrings)
            ::putenv(e.data());
        // The programs' output would otherwise mix with the table. Their error messages are lost
        // too, so a failure shows only in the exit status and in the files on disk.
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Measurement m;
    int status = 0;
    rusage usage {};
    // A signal can interrupt the wait before the child has ended; without the retry, status and
    // usage would be read while still zero, which looks like a success.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m.peakBytes = qint64(usage.ru_maxrss) * 1024; // Linux reports KiB
    // A child ended by a signal gets 128 plus the signal's number, as in a shell: signal 9 gives
    // 137. That is never 0, so such a run counts as failed.
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

// True when the folder holds exactly count files of size bytes each. Contents are not compared
// here; the cases with a checksum leave that to the programs.
bool filesHaveSize(const QString &dir, int count, qint64 size)
{
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files);
    // The number has to be checked first: all_of() is true for an empty list, so a program that
    // wrote nothing would pass. An extra file that a program leaves beside its downloads fails the
    // check as well.
    if (files.size() != count)
        return false;
    return std::all_of(files.begin(), files.end(),
                       [size](const QFileInfo &info) { return info.size() == size; });
}

// One row of the table: what to download and which goals the client is held to. main() fills it by
// position, so the order of the fields matters, and checksum comes last so that most cases can
// omit it.
struct Case
{
    QString name;
    int count;
    // In bytes, for each file, not for the case as a whole.
    qint64 size;
    // Downloads at once, handed to each program in its own option. main() keeps it no higher than
    // count.
    int parallel;
    double memoryGoalMiB; // the client's peak, 0: none
    double memoryGoalVsAria2; // the client's peak over aria2's, 0: none
    double timeGoal; // the client's time over curl's, 0: none
    // Each program checks the file's sha256: the client while it streams,
    // aria2 with --checksum, curl followed by sha256sum.
    bool checksum = false;
};

// What one program did over the runs of a case.
struct Samples
{
    std::vector<double> times;
    // The largest peak of any run, where time() takes the median: one run that needs much memory
    // is enough to miss a memory goal.
    qint64 peak = 0;
    // Starts true, so a program that is not installed and never runs is not reported as failed;
    // ran() tells the two apart.
    bool ok = true;

    void add(const Measurement &m, bool filesOk)
    {
        // Once false it stays false: a later good run does not make up for a failed one.
        ok = ok && m.status == 0 && filesOk;
        times.push_back(m.seconds);
        peak = qMax(peak, m.peakBytes);
    }
    bool ran() const { return !times.empty(); }
    // median() sorts a copy, so the times keep the order of the runs. Times of 1.2, 1.0 and 1.5
    // give 1.2; with only the first two it is their mean, 1.1.
    double time() const { return ran() ? median(times) : 0; }
};

// One decimal and no unit, since the table's headings name it: 1572864 bytes give "1.5".
QString mib(qint64 bytes)
{
    return QString::number(double(bytes) / double(MiB), 'f', 1);
}

// Picks a larger unit only when it divides the size exactly, so the name of a case never rounds:
// 10240 gives "10 KiB", 1536 stays "1536 B", and 0 fails both tests and gives "0 B".
QString sizeText(qint64 bytes)
{
    if (bytes >= MiB && bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 B").arg(bytes);
}

// The name used in the URL for all three programs, and the one curl and aria2 are told to save
// under.
QString fileName(int i)
{
    return QStringLiteral("file%1.bin").arg(i);
}

// "2000x1024,100x10240": counts and sizes in bytes.
bool parseSmallCases(const QString &text, QList<QPair<int, qint64>> *cases)
{
    // Empty items are skipped, so a trailing comma does no harm, and an empty text succeeds with
    // no cases at all.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char('x'));
        bool countOk = false, sizeOk = false;
        // value() returns an empty string for a part that is not there, which fails to convert, so
        // "2000" without a size needs no check before this.
        const int count = parts.value(0).toInt(&countOk);
        const qint64 size = parts.value(1).toLongLong(&sizeOk);
        // A size of 0 is allowed, a count of 0 is not. "2000x1024x5" converts well in its first
        // two parts and is refused for having three. Items ahead of a bad one have already been
        // appended, so the caller must not use the list after false.
        if (parts.size() != 2 || !countOk || !sizeOk || count < 1 || size < 0)
            return false;
        cases->append(qMakePair(count, size));
    }
    return true;
}

// A dash marks a program that did not run, so that it cannot be taken for a time of 0.00.
QString seconds(const Samples &samples)
{
    return samples.ran() ? QString::number(samples.time(), 'f', 2) : QStringLiteral("-");
}

QString peak(const Samples &samples)
{
    return samples.ran() ? mib(samples.peak) : QStringLiteral("-");
}

} // namespace

// Checks the options, builds the cases, then runs each case and prints its row. The exit status is
// 2 for options or a folder it cannot work with, 1 for a missed goal under --check, and 0
// otherwise.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("downloadbench"));
    // With the signal ignored, writing to a connection that the other end has closed fails with an
    // error instead of ending the benchmark. An ignored signal stays ignored across exec, so the
    // programs started by run() inherit this.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times velmora-downloader against curl and aria2 on a loopback server, into a folder "
        "on disk. A program that is not installed is left out, and the table says so."));
    parser.addHelpOption();
    const QCommandLineOption clientOption(QStringLiteral("client"),
                                          QStringLiteral("The velmora-downloader binary."),
                                          QStringLiteral("path"));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Download into a scratch folder inside <dir> (default: the current "
                       "folder; use a disk, not a tmpfs)."),
        QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("MiB of the single file (default 1024)."),
                                        QStringLiteral("MiB"), QStringLiteral("1024"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Large files downloaded at once "
                                                        "(default 20)."),
                                         QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption eachOption(QStringLiteral("each"),
                                        QStringLiteral("MiB of each of those (default 128)."),
                                        QStringLiteral("MiB"), QStringLiteral("128"));
    const QCommandLineOption smallOption(
        QStringLiteral("small"),
        QStringLiteral("Cases of many small files from one host, as COUNTxBYTES separated by "
                       "commas (default 2000x1024,100x10240)."),
        QStringLiteral("cases"), QStringLiteral("2000x1024,100x10240"));
    const QCommandLineOption parallelOption(
        QStringLiteral("parallel"),
        QStringLiteral("Downloads at once for the small files, given to each program "
                       "(default 50)."),
        QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption casesOption(QStringLiteral("cases"),
                                         QStringLiteral("Which cases: all (default), large "
                                                        "or small."),
                                         QStringLiteral("which"), QStringLiteral("all"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs of each program (default 3)."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption closeOption(
        QStringLiteral("no-keep-alive"),
        QStringLiteral("The server closes each connection after one response."));
    const QCommandLineOption wrapOption(
        QStringLiteral("wrap"),
        QStringLiteral("Run the client under this command, split at spaces, for a profile "
                       "(e.g. \"strace -f -c -o trace.txt\"); its figures then include the "
                       "wrapper's."),
        QStringLiteral("command"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Exit 1 when a goal is missed."));
    parser.addOptions({ clientOption, dirOption, sizeOption, countOption, eachOption, smallOption,
                        parallelOption, casesOption, runsOption, closeOption, wrapOption,
                        checkOption });
    // Prints the help or an error for an unknown option and exits by itself, so the code below
    // sees only options that were parsed.
    parser.process(app);

    const QString client = parser.value(clientOption);
    if (client.isEmpty() || !QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "downloadbench: --client must name the velmora-downloader binary\n");
        return 2;
    }
    QList<QPair<int, qint64>> smallCases;
    if (!parseSmallCases(parser.value(smallOption), &smallCases)) {
        std::fprintf(stderr,
                     "downloadbench: --small takes COUNTxBYTES[,COUNTxBYTES...], not "
                     "\"%s\"\n",
                     qPrintable(parser.value(smallOption)));
        return 2;
    }
    const QString which = parser.value(casesOption);
    if (which != QLatin1String("all") && which != QLatin1String("large")
        && which != QLatin1String("small")) {
        std::fprintf(stderr, "downloadbench: --cases takes all, large or small\n");
        return 2;
    }
    // Text that is not a number converts to 0 and is raised to 1; 250 is lowered to 100. This
    // applies to the small files only, as the case of several large files downloads all of them at
    // once.
    const int parallel = qBound(1, parser.value(parallelOption).toInt(), 100);
    // An empty path means the program was not found, and that is what every later test for curl
    // and aria2 looks at.
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString aria2 = QStandardPaths::findExecutable(QStringLiteral("aria2c"));
    // At least one run, so the client always has a time and a peak to judge.
    const int runs = qMax(1, parser.value(runsOption).toInt());
    // The X's are replaced to make a name of its own, and the folder is deleted with its contents
    // when main() returns.
    QTemporaryDir scratch(
        QDir(parser.value(dirOption)).filePath(QStringLiteral("downloadbench-XXXXXX")));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "downloadbench: cannot create a folder in %s\n",
                     qPrintable(parser.value(dirOption)));
        return 2;
    }
    // The client keeps a state file, and aria2 might look for its own
    // settings: both go here, never into the user's.
    const QString home = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // Entries for run(), which puts them into the child's environment. The offscreen platform lets
    // a Qt program start without a display.
    const QStringList clientEnvironment = {
        QStringLiteral("QT_QPA_PLATFORM=offscreen"),
        QStringLiteral("XDG_DATA_HOME=") + home,
        QStringLiteral("XDG_CONFIG_HOME=") + home,
        QStringLiteral("XDG_CACHE_HOME=") + home,
    };
    const QStringList aria2Environment = { QStringLiteral("HOME=") + home };

    LoopbackHttpOptions serving;
    serving.keepAlive = !parser.isSet(closeOption);
    // One server for every program and case, so they all download under the same conditions.
    LoopbackHttpServer server("downloadbench", serving);
    QList<Case> cases;
    if (which != QLatin1String("small")) {
        // After the name: 1 file, its size in bytes, 1 download at a time, a peak of at most 64
        // MiB, no goal against aria2, and at most 1.1 times curl's time.
        cases << Case { QStringLiteral("1 file of %1 MiB").arg(parser.value(sizeOption)),
                        1,
                        parser.value(sizeOption).toLongLong() * MiB,
                        1,
                        64,
                        0,
                        1.1 };
        // The same download with its digest checked. The goals are unchanged, but curl's time now
        // includes the sha256sum that follows it.
        cases << Case { QStringLiteral("1 file of %1 MiB, sha256").arg(parser.value(sizeOption)),
                        1,
                        parser.value(sizeOption).toLongLong() * MiB,
                        1,
                        64,
                        0,
                        1.1,
                        true };
        const int count = parser.value(countOption).toInt();
        // The count is also the number of downloads at once. Only the peak of 128 MiB is a goal;
        // the ratio to curl is still printed but not judged.
        cases << Case {
            QStringLiteral("%1 x %2 MiB at once").arg(count).arg(parser.value(eachOption)),
            count,
            parser.value(eachOption).toLongLong() * MiB,
            count,
            128,
            0,
            0
        };
    }
    if (which != QLatin1String("large")) {
        for (const auto &small : std::as_const(smallCases)) {
            // The slowest cases of small files are the ones curl is fastest at.
            const double timeGoal = small.second <= 4096 ? 1.5 : 2.0;
            // With the defaults, 2000 files of 1024 bytes become "2000 x 1 KiB, 50 at once" with a
            // time goal of 1.5, and 100 files of 10240 bytes get 2.0. A case with fewer files than
            // --parallel names and uses its own count.
            cases << Case { QStringLiteral("%1 x %2, %3 at once")
                                .arg(small.first)
                                .arg(sizeText(small.second))
                                .arg(qMin(parallel, small.first)),
                            small.first,
                            small.second,
                            qMin(parallel, small.first),
                            0,
                            2.0,
                            timeGoal };
        }
    }

    std::printf("velmora-downloader against %s and %s, loopback, into %s\n",
                curl.isEmpty() ? "no curl (curl is not installed)" : "curl",
                aria2.isEmpty() ? "no aria2 (aria2c is not installed)" : "aria2",
                qPrintable(QDir::toNativeSeparators(scratch.path())));
    std::printf("%d runs each, taking turns; time: median, memory: largest peak RSS; the "
                "server %s\n\n",
                runs,
                parser.isSet(closeOption) ? "closes after each response"
                                          : "keeps connections open (HTTP/1.1 keep-alive)");
    std::printf("%-28s %9s %8s %8s %7s %10s %9s %9s  %s\n", "case", "client s", "curl s", "aria2 s",
                "x curl", "client MiB", "curl MiB", "aria2 MiB", "goals");

    bool goalsMet = true;
    // Each run of each program writes into a folder of its own. Large files
    // are deleted as soon as they are checked. Small ones stay until the
    // case is done: on an ext4 without a journal, creating a file skips
    // every inode deleted in the last few seconds, so deleting one
    // program's 2,000 files would slow the next program's creations.
    int folders = 0;
    // The folder of the current run. fresh() sets it, the commands and the size check read it, and
    // done() disposes of it, so each program's turn has to keep that order.
    QString out;
    // The number only goes up, so no folder is used twice. filesHaveSize() depends on this: files
    // from an earlier run would spoil its count.
    const auto fresh = [&out, &folders, &scratch] {
        out = scratch.filePath(QStringLiteral("out%1").arg(++folders));
        QDir().mkpath(out);
    };
    for (const Case &c : cases) {
        Samples clientRuns, curlRuns, aria2Runs;
        // Worked out before the runs, so it is not part of any program's time.
        const QString sha256 = c.checksum ? server.sha256(c.size) : QString();
        const bool keepFiles = c.size < MiB;
        QStringList written;
        // Has to come after filesHaveSize(), because for large files it deletes what that check
        // looks at.
        const auto done = [&] {
            if (keepFiles)
                written << out;
            else
                QDir(out).removeRecursively();
        };
        // The programs alternate within a run instead of each doing all its runs in a row, so a
        // machine that slows down over time affects all of them.
        for (int r = 0; r < runs; ++r) {
            fresh();
            // Without --wrap this is an empty list and the command starts with the client itself.
            // With "strace -f" the words "strace" and "-f" come first and the client becomes their
            // argument.
            QStringList command =
                parser.value(wrapOption).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            command << QStringList {
                client, QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                out,    QStringLiteral("--parallel"),       QString::number(c.parallel)
            };
            if (c.checksum)
                command << QStringLiteral("--checksum") << QStringLiteral("sha256=") + sha256;
            for (int i = 0; i < c.count; ++i)
                command << server.url(c.size, fileName(i));
            Measurement m = run(command, clientEnvironment);
            // A run is good only if the client exited with 0 and the files are right; either alone
            // is not enough.
            clientRuns.add(m, filesHaveSize(out, c.count, c.size));
            done();

            if (!curl.isEmpty()) {
                fresh();
                // -f makes curl fail on an HTTP error; otherwise it would save the error page and
                // exit with 0.
                command = QStringList { curl, QStringLiteral("-s"), QStringLiteral("-f") };
                // curl downloads one URL after another unless -Z is given, and --parallel-max then
                // sets how many run at once.
                if (c.count > 1)
                    command << QStringLiteral("-Z") << QStringLiteral("--parallel-max")
                            << QString::number(c.parallel);
                // curl matches each -o with a URL in order, so the two are added in pairs.
                for (int i = 0; i < c.count; ++i)
                    command << QStringLiteral("-o") << QDir(out).filePath(fileName(i))
                            << server.url(c.size, fileName(i));
                if (c.checksum) {
                    // curl has no checksum of its own: sha256sum reads the
                    // file after it, and the run fails on a wrong digest.
                    const QString file = QDir(out).filePath(fileName(0));
                    // The words after the script become $0 to $3: curl, the file, the URL and the
                    // digest. Passed this way, a space or quote in a path is not read as shell
                    // syntax. The && skips the check when curl fails, so the exit status is curl's
                    // on failure and sha256sum's otherwise. Only file 0 is handled, so a case with
                    // a checksum must have a count of 1.
                    command = QStringList {
                        QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("\"$0\" -s -f -o \"$1\" \"$2\" && echo \"$3  $1\" | "
                                       "sha256sum -c --status"),
                        curl, file, server.url(c.size, fileName(0)), sha256
                    };
                }
                // Nothing is added to the environment for curl; run() still removes the proxy and
                // certificate variables.
                m = run(command, {});
                curlRuns.add(m, filesHaveSize(out, c.count, c.size));
                done();
            }

            if (!aria2.isEmpty()) {
                fresh();
                // The URLs go in a list file, with the name for each.
                const QString list = scratch.filePath(QStringLiteral("aria2-input.txt"));
                // The list lies beside the run's folder and not in it, where it would be counted
                // as a downloaded file. Each run overwrites it.
                QFile input(list);
                if (input.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    // Each URL stands on its own line, and the indented line after it holds
                    // options for that URL alone.
                    for (int i = 0; i < c.count; ++i)
                        input.write(server.url(c.size, fileName(i)).toUtf8()
                                    + "\n  out=" + fileName(i).toUtf8() + '\n');
                    // Writes out what is still buffered, so that aria2 finds the whole list when
                    // it starts.
                    input.close();
                }
                // -j sets the downloads at once, -d the folder and -i the list of URLs.
                command = QStringList { aria2,
                                        QStringLiteral("--no-conf"),
                                        QStringLiteral("--quiet"),
                                        QStringLiteral("-j"),
                                        QString::number(c.parallel),
                                        QStringLiteral("-d"),
                                        out,
                                        QStringLiteral("-i"),
                                        list };
                if (c.checksum)
                    command << QStringLiteral("--checksum=sha-256=") + sha256;
                m = run(command, aria2Environment);
                aria2Runs.add(m, filesHaveSize(out, c.count, c.size));
                done();
            }
        }
        for (const QString &folder : std::as_const(written))
            QDir(folder).removeRecursively();

        // The client's median time over curl's: 2.1 s against 2.0 s is 1.05. A ratio of 0 stands
        // for "no comparison" and is tested that way below.
        const double ratio =
            curlRuns.ran() && curlRuns.time() > 0 ? clientRuns.time() / curlRuns.time() : 0;
        QStringList goals;
        // Only the client can miss a goal. A failed curl or aria2 run adds a note to the row but
        // does not change the result.
        bool met = clientRuns.ok;
        if (!clientRuns.ok)
            goals << QStringLiteral("a client download failed or a file is wrong");
        if (c.timeGoal > 0) {
            // A goal that cannot be checked leaves met as it was, so --check does not fail merely
            // because curl is absent.
            if (ratio <= 0) {
                goals << QStringLiteral("time unchecked (no curl)");
            } else {
                const bool ok = ratio <= c.timeGoal;
                met = met && ok;
                goals << QStringLiteral("time <= %1 x curl: %2")
                             .arg(c.timeGoal)
                             .arg(ok ? QStringLiteral("met") : QStringLiteral("MISSED"));
            }
        }
        if (c.memoryGoalMiB > 0) {
            // Compared in bytes, not in the rounded figure of the table: a goal of 64 allows
            // 67108864 bytes and not one more.
            const bool ok = double(clientRuns.peak) <= c.memoryGoalMiB * double(MiB);
            met = met && ok;
            goals << QStringLiteral("memory <= %1 MiB: %2")
                         .arg(c.memoryGoalMiB)
                         .arg(ok ? QStringLiteral("met") : QStringLiteral("MISSED"));
        }
        if (c.memoryGoalVsAria2 > 0) {
            if (!aria2Runs.ran()) {
                goals << QStringLiteral("memory unchecked (no aria2)");
            } else {
                // The lower bound of 1 keeps a peak of 0 from becoming a division by zero. A
                // client peak of 40 MiB against 25 MiB gives 1.60 and meets a goal of 2; 60 MiB
                // gives 2.40 and misses it.
                const double over =
                    double(clientRuns.peak) / double(qMax<qint64>(1, aria2Runs.peak));
                const bool ok = over <= c.memoryGoalVsAria2;
                met = met && ok;
                goals << QStringLiteral("memory <= %1 x aria2 (%2 x): %3")
                             .arg(c.memoryGoalVsAria2)
                             .arg(over, 0, 'f', 2)
                             .arg(ok ? QStringLiteral("met") : QStringLiteral("MISSED"));
            }
        }
        if (!curlRuns.ok)
            goals << QStringLiteral("a curl download failed");
        if (!aria2Runs.ok)
            goals << QStringLiteral("an aria2 download failed");
        goalsMet = goalsMet && met;
        // The widths are those of the heading line and have to change together with it.
        std::printf("%-28s %9s %8s %8s %7s %10s %9s %9s  %s\n", qPrintable(c.name),
                    qPrintable(seconds(clientRuns)), qPrintable(seconds(curlRuns)),
                    qPrintable(seconds(aria2Runs)),
                    ratio > 0 ? qPrintable(QString::number(ratio, 'f', 2)) : "-",
                    qPrintable(peak(clientRuns)), qPrintable(peak(curlRuns)),
                    qPrintable(peak(aria2Runs)), qPrintable(goals.join(QStringLiteral("; "))));
        // Shows each row as soon as its case is done, also when the output goes to a file or a
        // pipe, where it would otherwise wait in the buffer.
        std::fflush(stdout);
    }
    if (curl.isEmpty())
        std::printf("\ncurl is not installed: its columns are empty\n");
    if (aria2.isEmpty())
        std::printf("\naria2c is not installed (Debian package aria2): its columns are empty\n");
    // Without --check a missed goal is only printed, and the status stays 0.
    return parser.isSet(checkOption) && !goalsMet ? 1 : 0;
}
