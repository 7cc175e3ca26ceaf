// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STATUSTEXT_H
#define STATUSTEXT_H

#include "transfer.h"
#include "transferstatus.h"

#include <QString>
#include <QStringList>

#include <Qt>

// The words for what a transfer is doing (Transfer::state() and status()),
// built for a person to read at a glance, in the reader's language: the
// Status column, its tooltip, the terminal's lines. Sizes and times are
// Units'.
namespace StatusText {

// Where the Status cell keeps its shorter forms (a QStringList, longest
// first), for the column's delegate to pick the one that fits.
constexpr int FormsRole = Qt::UserRole + 1;

// What a row is doing, as the engine keeps it.
struct Row
{
    Transfer::State state = Transfer::State::Waiting;
    TransferStatus status;
    qint64 received = 0;
    qint64 total = -1;
    bool confirmed = true;

    static Row of(const Transfer &transfer);
};

// The state's bare word: "Waiting", "Paused".
QString stateName(Transfer::State state);

// The transfer's whole status: "Downloading (resumed at 1000 bytes)",
// "Retrying in 4 s (2 of 5): connection refused", "Failed: HTTP 404 Not
// Found", "Unconfirmed: the server did not state the size (3 bytes saved)".
QString sentence(const Row &row);
QString sentence(const Transfer &transfer);

// Why a failed row failed, without "Failed: ": "HTTP 404 Not Found".
QString failure(const Row &row);
// What a finished row adds to "Finished", each on its own: "completed by
// another row of this window", "sha256 ok", "unconfirmed: the server did
// not state the size".
QStringList finishedNotes(const Row &row);
// What the check of a finished file found: "sha256 ok", "sha256 ok per
// SHA256SUMS", "not checked: no SHA256SUMS or MD5SUMS in the folder";
// empty when nothing was checked.
QString checksumNote(const ChecksumOutcome &outcome);

// What a Connecting, Downloading or Finished row adds, as its sentence
// says it: " (resumed at 1000 bytes)"; empty for none.
QString note(const TransferStatus &status);

// A byte count, as Units::bytes() (kept here for the window's callers).
QString bytes(qint64 count);

// "45 s left", "1 min left", "2 h 5 min left", "3 days left"; empty for a
// negative count.
QString timeLeft(qint64 seconds);

// What a row shows. While downloading that is the amount so far and the
// time left ("48.0 MiB of 200 MiB, 1 min left"), or the bytes received when
// the size is unknown, followed by what the transfer adds, such as where a
// resume started ("(resumed at 119 MiB)"), unless withNote is false: that
// is said for a moment, not for the whole download. Every other state shows
// sentence(). bytesPerSecond < 0 means the rate is not known yet.
QString forRow(const Row &row, qint64 bytesPerSecond, bool withNote = true);

// forRow()'s text and shorter ones, longest first, for a narrow column:
// the wording shrinks first ("of" and "left" go, then the amount), and
// what matters most stays to the last: the time left of a download, the
// reason of a failure. Only the last form is ever cut, in its middle.
QStringList forms(const Row &row, qint64 bytesPerSecond, bool withNote = true);

// forRow()'s text as a screen reader should say it, the units in words:
// "48.0 mebibytes of 200 mebibytes, 1 minute left".
QString spokenForRow(const Row &row, qint64 bytesPerSecond, bool withNote = true);

// A client text as a screen reader should say it, the abbreviations in
// full words: "48.0 MiB of 200 MiB, 1 min left" reads "48.0 mebibytes of
// 200 mebibytes, 1 minute left". For texts that come as text (an engine's
// reason); rows have spokenForRow().
QString spoken(const QString &shown);
// A byte count in words: "700 mebibytes".
QString spokenBytes(qint64 count);

} // namespace StatusText

#endif // STATUSTEXT_H
