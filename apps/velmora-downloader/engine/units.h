// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef UNITS_H
#define UNITS_H

#include <QString>

// Sizes, rates and durations as the client writes them for a person, in
// the user's locale: the one place that says how a figure reads, for the
// status texts, the terminal, the speed limits and the engine's reasons.
// (The library's own table cells count in their own way.)
//
// Sizes are in 1024-based units named as such (KiB, MiB, GiB): the table's
// Size column counts in 1024s too ("200.00 M" is 200 MiB), and "MB" would
// say a million bytes to anyone who reads units by the standard.
namespace Units {

// A byte count in 1024-based units with three significant digits:
// "512 B", "4.25 KiB", "48.0 MiB", "200 MiB", "1.50 GiB".
QString bytes(qint64 count);
// The same in words, for a screen reader: "48.0 mebibytes".
QString spokenBytes(qint64 count);
// An exact count: "204800 bytes".
QString exactBytes(qint64 count);
// A rate as chosen: "1 MiB/s", "256 KiB/s", else bytes() per second.
QString rate(qint64 bytesPerSecond);

// How long something still takes, rounded so that it does not flicker:
// "45 s", "1 min", "2 h 5 min", "3 days".
QString remaining(qint64 seconds);
// The same in words: "2 hours 5 minutes".
QString spokenRemaining(qint64 seconds);
// How long something took: "3.2 s", "45 s", "2 min 5 s", "1 h 3 min".
QString elapsed(qint64 ms);
// A timeout's seconds, to three digits: "30", "0.5".
QString seconds(qint64 ms);

} // namespace Units

#endif // UNITS_H
