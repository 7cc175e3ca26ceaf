// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "loopbackhttpserver.h"

#include "loopbackpattern.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The most body bytes one write sends.
constexpr qint64 writeSize = 1024 * 1024;
// Enough whole periods of the pattern that a write from any offset into the
// first period goes out in one piece.
constexpr qint64 blockPeriods = (writeSize + 2 * loopbackPatternPeriod - 1) / loopbackPatternPeriod;

// Loops because send() may take fewer bytes than asked for. Returns false on the first error other
// than an interrupted call, and by then part of the data may already have gone out.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an EPIPE error, where a
        // SIGPIPE would by default end the whole process.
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

} // namespace

LoopbackHttpServer::LoopbackHttpServer(const char *program, const LoopbackHttpOptions &options)
    : m_options(options)
{
    // Filled before any thread starts and not changed afterwards, so the connections' threads read
    // it without the mutex.
    m_block.resize(std::size_t(blockPeriods * loopbackPatternPeriod));
    for (std::size_t i = 0; i < m_block.size(); ++i)
        m_block[i] = loopbackPatternByte(qint64(i));

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 256) != 0) {
        std::perror((std::string(program) + ": cannot listen on 127.0.0.1").c_str());
        std::exit(2);
    }
    // The port was left at 0 for bind(), so the one the system chose has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last: from here on other threads use the members set above.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Set before the shutdown, since acceptLoop() checks it when accept4() fails to tell the end
    // from an error worth another try.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    // Joined before the clients are shut down, so that no new connection can join m_clients or
    // raise m_serving after that.
    m_acceptor.join();
    // The connections' threads are detached: each is ended at its next read
    // or write, also one a client still keeps open, and waited for, since
    // they use this object.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    // Waits without the mutex, which each ending thread needs to take its descriptor out of
    // m_clients.
    while (m_serving > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString LoopbackHttpServer::url(qint64 bytes, const QString &name) const
{
    // The name is put in last, so a percent sign in it is not taken for a place marker. serve()
    // reads just the number after /bytes/.
    return QStringLiteral("http://127.0.0.1:%1/bytes/%2/%3").arg(m_port).arg(bytes).arg(name);
}

QString LoopbackHttpServer::sha256(qint64 bytes)
{
    QByteArray block(int(blockPeriods * loopbackPatternPeriod), Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = loopbackPatternByte(i);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The block is whole periods long, so each chunk starts where the pattern does and the same
    // bytes serve again: 2000000 bytes are hashed as 1156608 and then 843392.
    for (qint64 offset = 0; offset < bytes;) {
        const qint64 chunk = std::min<qint64>(bytes - offset, block.size());
        hash.addData(QByteArray::fromRawData(block.constData(), int(chunk)));
        offset += chunk;
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool LoopbackHttpServer::holdsBody(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    qint64 at = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1024 * 1024);
        for (int i = 0; i < block.size(); ++i)
            if (block.at(i) != loopbackPatternByte(at + i))
                return false;
        at += block.size();
    }
    return at == size;
}

void LoopbackHttpServer::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxSending = 0;
    m_perResponse.clear();
}

int LoopbackHttpServer::maxSending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxSending;
}

std::vector<qint64> LoopbackHttpServer::perResponse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_perResponse;
}

void LoopbackHttpServer::acceptLoop()
{
    while (!m_stopping) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (m_stopping)
                return;
            continue;
        }
        // Counted before the thread exists, so the destructor cannot see 0 while a connection is
        // about to be served.
        ++m_serving;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clients.insert(client);
        }
        std::thread([this, client] {
            serve(client);
            {
                // Erased before the close: the system may give a closed descriptor's number out
                // again, and the destructor must not shut down a stranger's.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clients.erase(client);
            }
            ::close(client);
            // The last use of this object by the thread, as the destructor may finish once the
            // count is 0.
            --m_serving;
        }).detach();
    }
}

void LoopbackHttpServer::serve(int client)
{
    std::string request;
    char buffer[4096];
    bool ok = true;
    while (ok) {
        std::size_t end;
        // A head may come in several reads, and one read may bring more than a head. What follows
        // the blank line stays in request for the next round.
        while ((end = request.find("\r\n\r\n")) == std::string::npos && request.size() < 65536) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0)
                return;
            request.append(buffer, std::size_t(got));
        }
        if (end == std::string::npos)
            break;
        std::string head = request.substr(0, end);
        request.erase(0, end + 4);
        // Header names are matched in lower case, because clients may write them in any case.
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        qint64 size = 0;
        const std::size_t at = head.find("/bytes/");
        if (at != std::string::npos)
            size = std::atoll(head.c_str() + at + 7);
        qint64 from = 0;
        // Both ends of the range are inclusive. An empty body gives last = -1 and so a
        // Content-Length of 0.
        qint64 last = size - 1;
        bool ranged = false;
        const std::size_t range = head.find("\r\nrange: bytes=");
        if (m_options.ranges && range != std::string::npos) {
            const char *spec = head.c_str() + range + 15;
            char *dash = nullptr;
            from = std::strtoll(spec, &dash, 10);
            // With a size of 1000, "100-" keeps last at 999 and sends 900 bytes, while "0-499"
            // sends 500. An end past the body is cut to its last byte.
            if (dash && *dash == '-' && std::isdigit(static_cast<unsigned char>(dash[1])))
                last = std::min(last, qint64(std::strtoll(dash + 1, nullptr, 10)));
            // A start past the end, or "-500", which parses as a negative start, is answered with
            // 200 and the whole body.
            ranged = from >= 0 && from <= last;
            if (!ranged) {
                from = 0;
                last = size - 1;
            }
        }
        const bool close = !m_options.keepAlive
            || head.find("\r\nconnection: close") != std::string::npos
            || head.find(" http/1.0\r\n") != std::string::npos;

        std::string reply = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        reply += "Content-Type: application/octet-stream\r\n";
        if (m_options.ranges)
            reply += "Accept-Ranges: bytes\r\nETag: \"bench-" + std::to_string(size)
                + "\"\r\nLast-Modified: Thu, 01 Jan 2026 00:00:00 GMT\r\n";
        reply += "Content-Length: " + std::to_string(last + 1 - from) + "\r\n";
        if (ranged)
            reply += "Content-Range: bytes " + std::to_string(from) + '-' + std::to_string(last)
                + '/' + std::to_string(size) + "\r\n";
        if (close)
            reply += "Connection: close\r\n";
        reply += "\r\n";
        ok = sendBody(client, reply, from, last + 1);
        if (close)
            break;
    }
    ::shutdown(client, SHUT_WR);
    // Let the client read to the end before the socket goes.
    while (::read(client, buffer, sizeof buffer) > 0) { }
}

bool LoopbackHttpServer::sendBody(int client, const std::string &head, qint64 from, qint64 to)
{
    std::size_t index;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The slot is taken under the same lock as the push, so concurrent responses get different
        // ones, in the order they began.
        index = m_perResponse.size();
        m_perResponse.push_back(0);
        m_maxSending = std::max(m_maxSending, ++m_sending);
    }
    const auto count = [&](qint64 n) {
        // Locked even though the slot is this response's own, since another response's push_back
        // may move the vector's storage.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_perResponse[index] += n;
    };

    bool ok;
    qint64 at = from;
    if (m_options.capPerConnection > 0) {
        ok = writeAll(client, head.data(), qint64(head.size()));
        // A cap of 1000000 gives slices of 10000 bytes every 10 ms. The lower bound of 1 keeps the
        // loop advancing when the cap is below 100.
        const qint64 slice = std::max<qint64>(1, m_options.capPerConnection / 100);
        auto next = std::chrono::steady_clock::now();
        while (ok && at < to) {
            const qint64 n = std::min(slice, to - at);
            ok = writePattern(client, at, n);
            if (ok)
                count(n);
            at += n;
            // Counted from the previous deadline and not from now, so the time a write takes does
            // not lower the rate.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    } else {
        // A small body goes out with its head in one segment.
        const qint64 first = std::min<qint64>(to - at, 64 * 1024);
        std::string packet = head;
        packet.append(m_block.data() + at % loopbackPatternPeriod, std::size_t(first));
        ok = writeAll(client, packet.data(), qint64(packet.size()));
        if (ok)
            count(first);
        at += first;
        while (ok && at < to) {
            const qint64 n = std::min(to - at, writeSize);
            // Bytes are counted after a piece has gone out whole; a piece that fails midway adds
            // nothing.
            ok = writePattern(client, at, n);
            if (ok)
                count(n);
            at += n;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_sending;
    return ok;
}

bool LoopbackHttpServer::writePattern(int client, qint64 from, qint64 length)
{
    const qint64 blockSize = qint64(m_block.size());
    while (length > 0) {
        // The pattern at from equals the one at its remainder within a period: offset 100000 is
        // read at 35744. A length that reaches past the block's end, as a large slice can, takes
        // further rounds.
        const qint64 in = from % loopbackPatternPeriod;
        const qint64 n = std::min(length, blockSize - in);
        if (!writeAll(client, m_block.data() + in, n))
            return false;
        from += n;
        length -= n;
    }
    return true;
}
