// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef LOOPBACKHTTPSERVER_H
#define LOOPBACKHTTPSERVER_H

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// How a LoopbackHttpServer answers.
struct LoopbackHttpOptions
{
    // Requests are answered one after another on a connection as long as
    // the client keeps it open (HTTP/1.1's default), as most servers do;
    // false closes each connection after one response.
    bool keepAlive = true;
    // "Accept-Ranges: bytes", an ETag and a Last-Modified, and 206 for
    // "bytes=FROM-" or "bytes=FROM-LAST" (If-Range always names the one
    // version); false answers every request with 200 and the whole body,
    // and a client sees no way to split or resume it.
    bool ranges = false;
    // At most this many bytes a second on each connection, in slices of a
    // hundredth of a second, as a server or a link that limits each
    // connection does; 0: as fast as the client reads.
    qint64 capPerConnection = 0;
};

// The loopback server of the benchmarks, which time other programs (the
// client, curl, aria2) in child processes: GET /bytes/N/NAME answers N bytes
// of the loopback pattern (loopbackpattern.h) with a Content-Length. Unlike
// TestHttpServer, which scripts hostile answers on a test's own event loop,
// it runs on threads of its own, one per connection, so that it is never the
// slower side of a measurement and the benchmark may block waiting for its
// children. Linux only, as the benchmarks that use it.
class LoopbackHttpServer
{
public:
    // Listens on 127.0.0.1 at a port the system picks; a benchmark that
    // cannot listen has nothing to measure, so it ends with status 2,
    // naming program.
    LoopbackHttpServer(const char *program, const LoopbackHttpOptions &options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    quint16 port() const { return m_port; }
    QString url(qint64 bytes, const QString &name) const;

    // The sha256 of a body of that many bytes, as hex.
    static QString sha256(qint64 bytes);
    // Whether the file at path holds exactly a body of size bytes.
    static bool holdsBody(const QString &path, qint64 size);

    // What the server saw since the last reset(): the most responses that
    // were sending at once, and the body bytes written for each response.
    void reset();
    int maxSending() const;
    std::vector<qint64> perResponse() const;

private:
    void acceptLoop();
    // Answers the requests of one connection; the caller closes it.
    void serve(int client);
    bool sendBody(int client, const std::string &head, qint64 from, qint64 to);
    bool writePattern(int client, qint64 from, qint64 length);

    const LoopbackHttpOptions m_options;
    std::vector<char> m_block; // whole periods of the pattern
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_serving { 0 };
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    int m_sending = 0;
    int m_maxSending = 0;
    std::vector<qint64> m_perResponse;
    std::set<int> m_clients; // the open connections' descriptors
};

#endif // LOOPBACKHTTPSERVER_H
