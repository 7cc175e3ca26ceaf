// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef BENCHLOOPBACK_H
#define BENCHLOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A listening socket on 127.0.0.1 at a port the system picks, for the
// benchmarks' own servers; a benchmark that cannot listen has nothing to
// measure, so it ends with status 2, naming itself.
inline int listenOnLoopback(const char *program, unsigned short *port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 256) != 0) {
        std::perror((std::string(program) + ": cannot listen on 127.0.0.1").c_str());
        std::exit(2);
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    *port = ntohs(address.sin_port);
    return listener;
}

// The bytes the servers send, repeated: no run of them repeats within a
// block, so that a byte in the wrong place shows in a file's digest.
inline std::vector<char> benchmarkPattern(std::size_t size)
{
    std::vector<char> pattern(size);
    for (std::size_t i = 0; i < size; ++i)
        pattern[i] = char((i * 7 + i / 251) & 0xff);
    return pattern;
}

#endif // BENCHLOOPBACK_H
