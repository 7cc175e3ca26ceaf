// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The download client against curl, on a loopback server of its own, into
// a folder on disk: wall time and peak memory (the kernel's maximum resident
// set size of the finished child) for one large file and for many files at
// once. Both programs run as separate processes, taking turns within every
// run, and every downloaded file is checked for its size.

#include "benchstats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const qint64 MiB = 1024 * 1024;

// A minimal HTTP/1.1 server: GET /bytes/<n>/<name> answers n bytes of a
// fixed pattern with a Content-Length, then closes. Each connection has a
// thread, so that it is never the slower side.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_pattern.resize(std::size_t(MiB));
        for (std::size_t i = 0; i < m_pattern.size(); ++i)
            m_pattern[i] = char((i * 7 + i / 251) & 0xff);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 64) != 0) {
            std::perror("downloadbench: cannot listen on 127.0.0.1");
            std::exit(2);
        }
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
    }

    QString url(qint64 bytes, const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/bytes/%2/%3").arg(m_port).arg(bytes).arg(name);
    }

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (m_stopping)
                    return;
                continue;
            }
            std::thread([this, client] { serve(client); }).detach();
        }
    }

    void serve(int client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(client);
                return;
            }
            request.append(buffer, std::size_t(got));
        }
        qint64 size = 0;
        const std::size_t at = request.find("/bytes/");
        if (at != std::string::npos)
            size = std::atoll(request.c_str() + at + 7);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Content-Length: "
            + std::to_string(size) + "\r\nConnection: close\r\n\r\n";
        bool ok = writeAll(client, head.data(), qint64(head.size()));
        qint64 offset = 0;
        while (ok && offset < size) {
            const qint64 chunk = std::min<qint64>(size - offset, qint64(m_pattern.size()));
            ok = writeAll(client, m_pattern.data(), chunk);
            offset += chunk;
        }
        ::shutdown(client, SHUT_WR);
        // Let the client read to the end before the socket goes.
        while (::read(client, buffer, sizeof buffer) > 0) { }
        ::close(client);
    }

    static bool writeAll(int fd, const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t written = ::send(fd, data, std::size_t(size), MSG_NOSIGNAL);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    std::vector<char> m_pattern;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;
};

struct Measurement
{
    double seconds = 0;
    qint64 peakBytes = 0;
    int status = -1;
};

// Runs the command to its end: wall time, the child's peak resident set
// (wait4's rusage; for curl's parallel mode and the client alike one
// process does all the work) and its exit status.
Measurement run(const QStringList &command, const QStringList &environment)
{
    std::vector<std::string> strings;
    for (const QString &part : command)
        strings.push_back(part.toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const QString &e : environment)
        envStrings.push_back(e.toStdString());

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        for (std::string &e : envStrings)
            ::putenv(e.data());
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Measurement m;
    int status = 0;
    rusage usage {};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m.peakBytes = qint64(usage.ru_maxrss) * 1024; // Linux reports KiB
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

bool filesHaveSize(const QString &dir, int count, qint64 size)
{
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files);
    if (files.size() != count)
        return false;
    return std::all_of(files.begin(), files.end(),
                       [size](const QFileInfo &info) { return info.size() == size; });
}

struct Case
{
    QString name;
    int count;
    qint64 size;
    double memoryGoalMiB;
    double timeGoal; // client / curl, 0: none
};

struct Result
{
    std::vector<double> clientTimes, curlTimes;
    qint64 clientPeak = 0, curlPeak = 0;
    bool ok = true;
};

QString mib(qint64 bytes)
{
    return QString::number(double(bytes) / double(MiB), 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("downloadbench"));
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times velmora-downloader against curl on a loopback server, into a folder on disk."));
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
                                         QStringLiteral("Files downloaded at once (default 20)."),
                                         QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption eachOption(QStringLiteral("each"),
                                        QStringLiteral("MiB of each of those (default 128)."),
                                        QStringLiteral("MiB"), QStringLiteral("128"));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs of each program (default 3)."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Exit 1 when a goal is missed."));
    parser.addOptions(
        { clientOption, dirOption, sizeOption, countOption, eachOption, runsOption, checkOption });
    parser.process(app);

    const QString client = parser.value(clientOption);
    if (client.isEmpty() || !QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "downloadbench: --client must name the velmora-downloader binary\n");
        return 2;
    }
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const int runs = qMax(1, parser.value(runsOption).toInt());
    QTemporaryDir scratch(
        QDir(parser.value(dirOption)).filePath(QStringLiteral("downloadbench-XXXXXX")));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "downloadbench: cannot create a folder in %s\n",
                     qPrintable(parser.value(dirOption)));
        return 2;
    }
    // The client keeps a state file; it goes here, never into the user's.
    const QString home = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QStringList clientEnvironment = {
        QStringLiteral("QT_QPA_PLATFORM=offscreen"),
        QStringLiteral("XDG_DATA_HOME=") + home,
        QStringLiteral("XDG_CONFIG_HOME=") + home,
        QStringLiteral("XDG_CACHE_HOME=") + home,
    };

    LoopbackServer server;
    const QList<Case> cases = {
        { QStringLiteral("1 file of %1 MiB").arg(parser.value(sizeOption)), 1,
          parser.value(sizeOption).toLongLong() * MiB, 64, 1.1 },
        { QStringLiteral("%1 files of %2 MiB at once")
              .arg(parser.value(countOption), parser.value(eachOption)),
          parser.value(countOption).toInt(), parser.value(eachOption).toLongLong() * MiB, 128, 0 },
    };

    std::printf("velmora-downloader against %s, loopback, into %s\n",
                curl.isEmpty() ? "nothing (curl is not installed)" : "curl",
                qPrintable(QDir::toNativeSeparators(scratch.path())));
    std::printf("%d runs each, taking turns; time: median, memory: largest peak RSS\n\n", runs);
    std::printf("%-28s %10s %10s %7s %12s %12s %10s\n", "case", "client s", "curl s", "ratio",
                "client MiB", "curl MiB", "goal MiB");

    bool goalsMet = true;
    for (const Case &c : cases) {
        Result result;
        const QString out = scratch.filePath(QStringLiteral("out"));
        for (int r = 0; r < runs; ++r) {
            // The client.
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            QStringList command = {
                client, QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                out,    QStringLiteral("--parallel"),       QString::number(c.count)
            };
            for (int i = 0; i < c.count; ++i)
                command << server.url(c.size, QStringLiteral("file%1.bin").arg(i));
            Measurement m = run(command, clientEnvironment);
            result.ok = result.ok && m.status == 0 && filesHaveSize(out, c.count, c.size);
            result.clientTimes.push_back(m.seconds);
            result.clientPeak = qMax(result.clientPeak, m.peakBytes);

            if (curl.isEmpty())
                continue;
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            command = QStringList { curl, QStringLiteral("-s"), QStringLiteral("-f") };
            if (c.count > 1)
                command << QStringLiteral("-Z") << QStringLiteral("--parallel-max")
                        << QString::number(c.count);
            for (int i = 0; i < c.count; ++i)
                command << QStringLiteral("-o")
                        << QDir(out).filePath(QStringLiteral("file%1.bin").arg(i))
                        << server.url(c.size, QStringLiteral("file%1.bin").arg(i));
            m = run(command, {});
            result.ok = result.ok && m.status == 0 && filesHaveSize(out, c.count, c.size);
            result.curlTimes.push_back(m.seconds);
            result.curlPeak = qMax(result.curlPeak, m.peakBytes);
        }
        QDir(out).removeRecursively();

        const double clientTime = median(result.clientTimes);
        const double curlTime = result.curlTimes.empty() ? 0 : median(result.curlTimes);
        const double ratio = curlTime > 0 ? clientTime / curlTime : 0;
        const bool memoryMet = double(result.clientPeak) <= c.memoryGoalMiB * double(MiB);
        const bool timeMet = c.timeGoal <= 0 || curlTime <= 0 || ratio <= c.timeGoal;
        goalsMet = goalsMet && result.ok && memoryMet && timeMet;
        std::printf("%-28s %10.2f %10s %7s %12s %12s %10.0f%s%s\n", qPrintable(c.name), clientTime,
                    curlTime > 0 ? qPrintable(QString::number(curlTime, 'f', 2)) : "-",
                    ratio > 0 ? qPrintable(QString::number(ratio, 'f', 2)) : "-",
                    qPrintable(mib(result.clientPeak)),
                    result.curlPeak > 0 ? qPrintable(mib(result.curlPeak)) : "-", c.memoryGoalMiB,
                    memoryMet && timeMet ? "" : "  (goal missed)",
                    result.ok ? "" : "  (a download failed or a file is wrong)");
        std::fflush(stdout);
    }
    std::printf("\ngoals: peak memory as listed; time at most 1.1 x curl's for the single file\n");
    return parser.isSet(checkOption) && !goalsMet ? 1 : 0;
}
