// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef LOOPBACKPATTERN_H
#define LOOPBACKPATTERN_H

#include <QtGlobal>

// The bytes every loopback server of the tests and the benchmarks sends:
// no short run of them repeats, so that a byte written at the wrong offset
// shows in a file's digest or in a comparison.
inline char loopbackPatternByte(qint64 offset)
{
    return char((offset * 7 + offset / 251) & 0xff);
}

// The pattern repeats every 251 * 256 bytes (7 * that is a multiple of 256,
// and offset / 251 grows by 256), so a server can send any range of an
// arbitrarily large body from one block of whole periods.
constexpr qint64 loopbackPatternPeriod = 251 * 256;

#endif // LOOPBACKPATTERN_H
