// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STATUSTEXT_H
#define STATUSTEXT_H

#include "transfer.h"

#include <QString>

// The texts of the Status column, built for a person to read at a glance.
namespace StatusText {

// A byte count in 1024-based units with three significant digits:
// "512 B", "4.25 KB", "48.0 MB", "200 MB", "1.50 GB".
QString bytes(qint64 count);

// "45 s left", "1 min left", "2 h 5 min left", "3 days left"; empty for a
// negative count.
QString timeLeft(qint64 seconds);

// What a row shows for a transfer in the given state. While downloading that
// is the amount so far and the time left ("48.0 MB of 200 MB, 1 min left"),
// or the bytes received when the size is unknown, followed by whatever the
// transfer adds to its "Downloading" text. Every other state shows the
// transfer's text as it is.
// bytesPerSecond < 0 means the rate is not known yet.
QString forRow(Transfer::State state, const QString &text, qint64 received, qint64 total,
               qint64 bytesPerSecond);

} // namespace StatusText

#endif // STATUSTEXT_H
