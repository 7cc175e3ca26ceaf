// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STATUSTEXT_H
#define STATUSTEXT_H

#include "transfer.h"

#include <QString>
#include <QStringList>

#include <Qt>

// The texts of the Status column, built for a person to read at a glance.
//
// Sizes are in 1024-based units named as such (KiB, MiB, GiB): the table's
// Size column counts in 1024s too ("200.00 M" is 200 MiB), and "MB" would
// say a million bytes to anyone who reads units by the standard. The
// client's texts and the table's then agree on every figure.
namespace StatusText {

// Where the Status cell keeps its shorter forms (a QStringList, longest
// first), for the column's delegate to pick the one that fits.
constexpr int FormsRole = Qt::UserRole + 1;

// A byte count in 1024-based units with three significant digits:
// "512 B", "4.25 KiB", "48.0 MiB", "200 MiB", "1.50 GiB".
QString bytes(qint64 count);

// "45 s left", "1 min left", "2 h 5 min left", "3 days left"; empty for a
// negative count.
QString timeLeft(qint64 seconds);

// What a row shows for a transfer in the given state. While downloading that
// is the amount so far and the time left ("48.0 MiB of 200 MiB, 1 min left"),
// or the bytes received when the size is unknown, followed by whatever the
// transfer adds to its "Downloading" text, such as where a resume started
// ("(resumed at 119 MiB)"), unless withNote is false: that is said for a
// moment, not for the whole download. Every other state shows the
// transfer's text as it is.
// bytesPerSecond < 0 means the rate is not known yet.
QString forRow(Transfer::State state, const QString &text, qint64 received, qint64 total,
               qint64 bytesPerSecond, bool withNote = true);

// forRow()'s text and shorter ones, longest first, for a narrow column:
// the wording shrinks first ("of" and "left" go, then the amount), and
// what matters most stays to the last: the time left of a download, the
// reason of a failure. Only the last form is ever cut, in its middle.
QStringList forms(Transfer::State state, const QString &text, qint64 received, qint64 total,
                  qint64 bytesPerSecond, bool withNote = true);

// A client text as a screen reader should say it, the abbreviations in
// full words: "48.0 MiB of 200 MiB, 1 min left" reads "48.0 mebibytes of
// 200 mebibytes, 1 minute left".
QString spoken(const QString &shown);
// A byte count in words: "700 mebibytes".
QString spokenBytes(qint64 count);

} // namespace StatusText

#endif // STATUSTEXT_H
