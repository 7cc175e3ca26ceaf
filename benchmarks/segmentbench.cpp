// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Several connections per file: one file from a loopback server that caps
// every connection at the same rate (as many servers and links do), fetched
// by the download client over 1, 4 and 8 connections, beside aria2 with
// -x N -s N as the floor. Each run's file is checked for its size and its
// bytes, and the server counts the connections it had open at once and the
// body bytes each carried: N connections finish about N times sooner only
// where N of them really ran side by side.

#include "benchloopback.h"
#include "benchstats.h"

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
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const qint64 MiB = 1024 * 1024;

// The byte depends only on its offset in the file, so a range that starts anywhere and
// fileIsExact() agree without sharing a buffer. Multiplying by 7 alone would repeat every 256
// bytes; i / 251 shifts that, so byte 0 is 0 but byte 256 is (1792 + 1) & 0xff = 1. The whole
// pattern repeats every 251 * 256 = 64256 bytes, which does not divide 1 MiB, so a block written 1
// MiB out of place still shows.
char patternByte(qint64 i)
{
    return char((i * 7 + i / 251) & 0xff);
}

// GET /bytes/<n>/<name>: n bytes of a fixed pattern, with an ETag and
// Last-Modified, Accept-Ranges: bytes, and 206 for "bytes=A-B" or
// "bytes=A-" (If-Range is always of the one version). Every connection
// has a thread and sends at most `cap` bytes a second, in slices of a
// hundredth of a second.
class CappedServer
{
public:
    explicit CappedServer(qint64 cap)
        : m_cap(cap)
    {
        // The listener and port must be set before the thread starts, since acceptLoop() reads
        // m_listener at once.
        m_listener = listenOnLoopback("segmentbench", &m_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~CappedServer()
    {
        // The flag goes up before the socket is shut down: that wakes the blocked accept4() with
        // an error, and acceptLoop() returns only if it then finds m_stopping set. Otherwise it
        // would try again and join() would not end.
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
    }

    QString url(qint64 bytes, const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/bytes/%2/%3").arg(m_port).arg(bytes).arg(name);
    }

    // What the server saw since the last reset().
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_sending is left alone: it counts the bodies on their way now, and each sendBody()
        // takes its own count back.
        m_maxSending = 0;
        m_perResponse.clear();
    }
    int maxSending() const { return m_maxSending; }
    // A copy made under the lock, so the caller can walk it while connection threads go on
    // changing the list. There is one entry per response, in the order the bodies began.
    std::vector<qint64> perResponse()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_perResponse;
    }

private:
    void acceptLoop()
    {
        while (!m_stopping) {
            // SOCK_CLOEXEC keeps the connection out of the programs this process starts; a copy
            // held by a child would keep it open after close() here.
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (m_stopping)
                    return;
                continue;
            }
            // sendBody() sleeps to hold the rate, so each connection needs its own thread; on a
            // shared one the connections would wait for each other and never run side by side.
            std::thread([this, client] { serve(client); }).detach();
        }
    }

    // Answers the requests of one connection in turn until the client closes it, a write fails or
    // the client asked for "Connection: close". Bytes read past the end of one request stay in
    // `request` for the next round.
    void serve(int client)
    {
        std::string request;
        char buffer[4096];
        bool ok = true;
        while (ok) {
            std::size_t end;
            while ((end = request.find("\r\n\r\n")) == std::string::npos
                   && request.size() < 65536) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                // Zero is the usual end of a kept-alive connection: the client closed it after its
                // last response.
                if (got <= 0) {
                    ::close(client);
                    return;
                }
                request.append(buffer, std::size_t(got));
            }
            // Only a head of 64 KiB or more without a blank line gets here; the connection is then
            // ended without a reply.
            if (end == std::string::npos)
                break;
            std::string head = request.substr(0, end);
            request.erase(0, end + 4);
            // Header names may come in any case, so the searches below use lower case. The path is
            // lowered too, but only its digits are read.
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            qint64 size = 0;
            const std::size_t at = head.find("/bytes/");
            // 7 is the length of "/bytes/", and atoll() stops at the next slash:
            // "/bytes/67108864/file.bin" gives 67108864. Any other path leaves the size at 0 and
            // gets an empty body.
            if (at != std::string::npos)
                size = std::atoll(head.c_str() + at + 7);
            qint64 from = 0;
            // Inclusive, as in HTTP ranges; a size of 0 makes it -1, so the length last + 1 - from
            // comes out as 0.
            qint64 last = size - 1;
            bool ranged = false;
            const std::size_t range = head.find("\r\nrange: bytes=");
            if (range != std::string::npos) {
                // 15 is the length of the searched text with its line break.
                // "bytes=1048576-2097151" gives from 1048576 and last 2097151, a length of
                // 1048576; "bytes=1048576-" has no digit after the dash and keeps the file's last
                // byte. An end past the file is cut to it.
                const char *spec = head.c_str() + range + 15;
                char *dash = nullptr;
                from = std::strtoll(spec, &dash, 10);
                if (dash && *dash == '-' && std::isdigit(static_cast<unsigned char>(dash[1])))
                    last = std::min(last, std::strtoll(dash + 1, nullptr, 10));
                ranged = from >= 0 && from <= last;
            }
            const bool close = head.find("\r\nconnection: close") != std::string::npos;
            std::string reply = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
            // The ETag is made from the size alone, so every range of one file carries the same
            // one and a client can tell that its pieces belong together.
            reply += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n"
                     "ETag: \"bench-"
                + std::to_string(size)
                + "\"\r\nLast-Modified: Thu, 01 Jan 2026 00:00:00 GMT\r\nContent-Length: "
                + std::to_string(last + 1 - from) + "\r\n";
            if (ranged)
                reply += "Content-Range: bytes " + std::to_string(from) + '-'
                    + std::to_string(last) + '/' + std::to_string(size) + "\r\n";
            if (close)
                reply += "Connection: close\r\n";
            reply += "\r\n";
            ok = writeAll(client, reply.data(), qint64(reply.size()));
            // sendBody() takes an end that is one past the last byte. Only the body is paced and
            // counted; the head above goes out at once.
            if (ok)
                ok = sendBody(client, from, last + 1);
            if (close)
                break;
        }
        ::shutdown(client, SHUT_WR);
        // Reading until the client closes its side matters: close() with unread input can reset
        // the connection and lose body bytes still on their way.
        while (::read(client, buffer, sizeof buffer) > 0) { }
        ::close(client);
    }

    bool sendBody(int client, qint64 from, qint64 to)
    {
        // An index, not a reference: another connection's push_back() may move the vector's
        // storage.
        std::size_t index;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            index = m_perResponse.size();
            m_perResponse.push_back(0);
            // Counted up and compared under one lock, so no peak is missed. Four bodies that
            // overlap give 4, four sent one after another give 1.
            m_maxSending = std::max(m_maxSending, ++m_sending);
        }
        // At 16 MiB/s a slice is 16777216 / 100 = 167772 bytes. A 64 MiB body is then 400 slices
        // and 64 bytes more, which leave after 400 waits of 10 ms, 4.00 s. The minimum of 1
        // matters because an empty slice would never move `at` forward.
        const qint64 slice = std::max<qint64>(1, m_cap / 100);
        std::vector<char> data(static_cast<std::size_t>(slice));
        auto next = std::chrono::steady_clock::now();
        bool ok = true;
        for (qint64 at = from; ok && at < to;) {
            const qint64 n = std::min(slice, to - at);
            // The pattern follows the offset in the file, not in this response, so ranges fetched
            // apart fit together.
            for (qint64 i = 0; i < n; ++i)
                data[std::size_t(i)] = patternByte(at + i);
            ok = writeAll(client, data.data(), n);
            if (ok) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_perResponse[index] += n;
            }
            at += n;
            // The deadline moves on from the last deadline, not from the present time, so a late
            // wake-up shortens the next sleep instead of lowering the rate.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        // Reached after a failed write as well, so a client that hangs up does not stay counted as
        // sending.
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_sending;
        return ok;
    }

    // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error return instead of a SIGPIPE.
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

    const qint64 m_cap;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;
    std::mutex m_mutex;
    int m_sending = 0;
    int m_maxSending = 0;
    // Body bytes by response; an entry grows after each slice that was sent whole.
    std::vector<qint64> m_perResponse;
};

// Whether path holds size bytes of the server's pattern.
bool fileIsExact(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    qint64 at = 0;
    while (!file.atEnd()) {
        // Reading in blocks keeps memory use the same for any file size; `at` is the offset of the
        // block's first byte, which patternByte() needs.
        const QByteArray block = file.read(4 * MiB);
        for (int i = 0; i < block.size(); ++i) {
            if (block.at(i) != patternByte(at + i))
                return false;
        }
        at += block.size();
    }
    return at == size;
}

// What one program did at one connection count, gathered over its runs by measure() in main().
struct Result
{
    std::vector<double> times;
    int maxSending = 0; // the most connections sending at once, over the runs
    qint64 largestShare = 0; // the most body bytes one response carried
    // Once a run fails this stays false, whatever later runs do.
    bool ok = true;
    bool ran() const { return !times.empty(); }
};

// The time includes starting the program and its exit, not just the transfer. It is returned for a
// failed run too; *ok is true only for a program that started, ended normally and returned 0.
double runOnce(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, bool *ok)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Output goes to the null device so that neither a terminal nor a full pipe can slow the
    // program down.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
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
    parser.process(app);

    const QString client = parser.value(clientOption);
    if (client.isEmpty() || !QFileInfo(client).isExecutable()) {
        std::fprintf(stderr, "segmentbench: --client must name the velmora-downloader binary\n");
        return 2;
    }
    // Text that is not a number converts to 0 and so becomes 1 MiB; the cap below has the same
    // minimum, but accepts fractions such as 2.5.
    const qint64 size = qMax(qint64(1), parser.value(sizeOption).toLongLong()) * MiB;
    const qint64 cap = qMax(1.0, parser.value(capOption).toDouble()) * double(MiB);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    QList<int> counts;
    for (const QString &item : parser.value(connectionsOption).split(QLatin1Char(','))) {
        const int n = item.trimmed().toInt();
        // Other items are dropped without a message: "1,x,32,8" leaves 1 and 8. aria2 accepts at
        // most 16 for -x.
        if (n >= 1 && n <= 16)
            counts << n;
    }
    QTemporaryDir scratch(
        QDir(parser.value(dirOption)).filePath(QStringLiteral("segmentbench-XXXXXX")));
    if (!scratch.isValid() || counts.isEmpty()) {
        std::fprintf(stderr, "segmentbench: bad --dir or --connections\n");
        return 2;
    }
    const QString home = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A proxy from the user's environment could take the loopback requests, and the server would
    // then be counting the proxy's connections.
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                              "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY", "SSL_CERT_FILE",
                              "SSL_CERT_DIR" })
        environment.remove(QString::fromLatin1(name));
    QProcessEnvironment clientEnvironment = environment;
    clientEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // With its data, configuration and cache folders pointed here, the client is kept off the
    // user's own, and measure() can empty them before each run.
    clientEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    clientEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    clientEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), home);
    QProcessEnvironment aria2Environment = environment;
    aria2Environment.insert(QStringLiteral("HOME"), home);
    const QString aria2 = QStandardPaths::findExecutable(QStringLiteral("aria2c"));

    CappedServer server(cap);
    const QString out = scratch.filePath(QStringLiteral("out"));
    const auto measure = [&](Result *result, const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &env) {
        // A file or saved state left by the run before could let a program resume or skip the
        // download, so both folders start empty and the server's counts start from zero.
        QDir(out).removeRecursively();
        QDir(home).removeRecursively();
        QDir().mkpath(out);
        QDir().mkpath(home);
        server.reset();
        bool ok = false;
        const double seconds = runOnce(program, arguments, env, &ok);
        const QString file = QDir(out).filePath(QStringLiteral("file.bin"));
        // The exit status alone is not enough: a range written to the wrong place would still end
        // with 0.
        result->ok = result->ok && ok && fileIsExact(file, size);
        result->times.push_back(seconds);
        result->maxSending = std::max(result->maxSending, server.maxSending());
        for (qint64 bytes : server.perResponse())
            result->largestShare = std::max(result->largestShare, bytes);
    };

    std::printf("One file of %lld MiB on loopback, every connection capped at %.1f MiB/s "
                "(one connection's floor: %.2f s); median of %d runs\n\n",
                static_cast<long long>(size / MiB), double(cap) / double(MiB),
                double(size) / double(cap), runs);
    std::printf("%-22s %5s %9s %9s %9s %12s %6s\n", "program", "conns", "seconds", "MiB/s",
                "speed-up", "at once", "bytes");
    // Each program's median at the first count listed, which its speed-ups are measured against;
    // with "4,8" that is the time over 4 connections.
    double base = 0;
    double aria2Base = 0;
    for (int n : counts) {
        Result velmora;
        Result aria;
        // The two programs take turns within each run, so a change in the machine's load affects
        // both.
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
        const auto row = [&](const char *name, const Result &result, double *first) {
            // No times means aria2 was not found; the row is printed with a dash and leaves the
            // base unset.
            if (!result.ran()) {
                std::printf("%-22s %5d %9s\n", name, n, "-");
                return;
            }
            const double t = median(result.times);
            // Zero marks a base not yet set. With a first median of 4.10 s, a later 1.10 s prints
            // as 3.73x.
            if (*first == 0)
                *first = t;
            // The largest body one connection carried, as a share of the file.
            std::printf("%-22s %5d %9.2f %9.1f %8.2fx %12d %5.0f%%%s\n", name, n, t,
                        double(size) / double(MiB) / t, *first / t, result.maxSending,
                        100.0 * double(result.largestShare) / double(size),
                        result.ok ? "" : "  FAILED (exit status or bytes)");
        };
        row("velmora-downloader", velmora, &base);
        row(aria2.isEmpty() ? "aria2 (not installed)" : "aria2c -x N -s N", aria, &aria2Base);
        // Checked after both rows are printed, so the failed one can be seen; the remaining counts
        // are not run.
        if (!velmora.ok || (aria.ran() && !aria.ok))
            return 1;
    }
    std::printf("\n\"at once\": the most connections the server was sending on at the same time; "
                "\"bytes\": the largest part of the file one response carried.\n");
    return 0;
}
