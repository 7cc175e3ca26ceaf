// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statustext.h"
#include "units.h"

#include <QtTest>

// What a row is doing, as values, in words: the Status column's texts, the
// terminal's; the rate behind "time left" is tst_rateestimator's.
class tst_StatusText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs the slots by name: a slot ending in _data runs first and fills the table, then
    // its partner runs once per row. Renaming one without the other leaves the test with no table
    // to fetch from.
    void bytes_data();
    void bytes();
    void timeLeft_data();
    void timeLeft();
    void sentence_data();
    void sentence();
    void spokenForRow_data();
    void spokenForRow();
    void units_data();
    void units();
    void forRow_data();
    void forRow();
    void forms_data();
    void forms();
    void spoken_data();
    void spoken();
};

namespace {
// Typed as qint64 so that products such as 2 * 3900 * MiB or 3 * GiB / 2 are worked out in 64
// bits; in plain int they would overflow.
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;
const qint64 GiB = 1024 * MiB;

using Reason = TransferStatus::Reason;
using Note = TransferStatus::Note;

// For a status that is a reason alone. The detail is the variable part of its sentence: the list
// looked for in "looking for SHA256SUMS", or a saved row's whole text.
TransferStatus because(Reason reason, const QString &detail = QString())
{
    return TransferStatus::of(reason, detail);
}

// Only the resumed rows pass an offset. For the other notes it stays at -1, and their sentences
// name no position.
TransferStatus noted(Note note, const QString &detail = QString(), qint64 at = -1)
{
    TransferStatus status = TransferStatus::withNote(note, detail);
    status.resumedAt = at;
    return status;
}

// Serves both halves of a retry: RetryPending with the milliseconds still to wait, and RetryDue
// with -1, where no time is shown. retry is the attempt's number and retries the number allowed,
// so 2 and 5 read as "(2 of 5)".
TransferStatus retrying(Reason reason, int retry, int retries, qint64 leftMs, const QString &why)
{
    TransferStatus status = TransferStatus::of(reason, why);
    status.retry = retry;
    status.retries = retries;
    status.retryLeftMs = leftMs;
    return status;
}

// A pause a server's Retry-After asked for, askedMs of it, cut to pauseMs.
TransferStatus serverPause(qint64 askedMs, qint64 pauseMs, const QDateTime &until)
{
    // The time left equals the whole pause, so the row reads as it does when the pause begins. The
    // attempt is fixed at 1 of 5 because these rows vary only the pause and its end.
    TransferStatus status = retrying(Reason::RetryPending, 1, 5, pauseMs,
                                     QStringLiteral("HTTP 503 Service Unavailable"));
    // Asked and granted are kept apart, as the sentence depends on whether they differ: 7000 and
    // 7000 give "asked for this pause", while 300000 granted out of more gives "cut to the 300 s
    // allowed".
    status.serverAskedMs = askedMs;
    status.serverPauseMs = pauseMs;
    status.retryUntil = until;
    return status;
}

// Sets the count of retries made and leaves the count allowed at its default, since a failure says
// "(after 5 retries)" and not "5 of 5".
TransferStatus failedAfter(const QString &why, int retries)
{
    TransferStatus status = TransferStatus::failed(why);
    status.retry = retries;
    return status;
}

// The holder is whoever has the file: the one still downloading it under HeldElsewhere, the one
// that completed it under CompletedElsewhere. It goes into the sentence word for word.
TransferStatus held(Reason reason, const QString &holder)
{
    TransferStatus status = TransferStatus::of(reason);
    status.holder = holder;
    return status;
}

// Builds a status with neither reason nor note, so the words in brackets come from the checksum
// outcome alone. The reason here is the outcome's own text, used when the list could not be had,
// and not a TransferStatus::Reason.
TransferStatus checked(ChecksumOutcome::Kind kind, const QString &algorithm,
                       const QString &source = QString(), const QString &reason = QString())
{
    TransferStatus status;
    status.checksum.kind = kind;
    status.checksum.algorithm = algorithm;
    status.checksum.source = source;
    // One name does for all rows; of the kinds tested, only NotListed puts it into its sentence.
    status.checksum.fileName = QStringLiteral("a.iso");
    status.checksum.reason = reason;
    return status;
}

// The counts fill "retrying 1 of 4 connections", and why follows the colon. It travels as the
// status's detail, as the reason for a whole row's retry does.
TransferStatus connectionsWaiting(int waiting, int of, const QString &why)
{
    TransferStatus status = TransferStatus::of(Reason::RetryingConnections, why);
    status.waitingConnections = waiting;
    status.connections = of;
    return status;
}

// Takes the status by value and marks the copy, so it can wrap another helper's result, as in
// simulated(TransferStatus::failed(...)). With no argument it marks an empty status.
TransferStatus simulated(TransferStatus status = TransferStatus())
{
    status.simulated = true;
    return status;
}

// The defaults describe a row with nothing received, a size not known (-1) and nothing
// unconfirmed, so a test row names only what it is about. An empty {} in second place stands for a
// default status.
StatusText::Row row(Transfer::State state, const TransferStatus &status = TransferStatus(),
                    qint64 received = 0, qint64 total = -1, bool confirmed = true)
{
    // Filled by position. received and total have the same type, so swapping them would still
    // compile and only show up as wrong amounts.
    return { state, status, received, total, confirmed };
}
} // namespace

// Lets QtTest keep a Row in a table column and hand it back through QFETCH. The macro specialises
// a template of Qt's, so it stands outside the unnamed namespace and ahead of the first addColumn
// that uses the type.
Q_DECLARE_METATYPE(StatusText::Row)

// Every reason and note in the words the engine once wrote itself: a list
// saved by one version reads the same in the next.
void tst_StatusText::sentence_data()
{
    // Each row streams its values in this order and with exactly these types, which QtTest checks
    // when the test runs. That is why an empty failure is written QString() and not "".
    QTest::addColumn<StatusText::Row>("row");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("finishedNotes");

    using S = Transfer::State;
    using Kind = ChecksumOutcome::Kind;
    // Most states have no notes on finishing. A named, typed empty list keeps those rows short and
    // still matches the column.
    const QStringList none;
    QTest::newRow("waiting") << row(S::Waiting) << QStringLiteral("Waiting") << QString() << none;
    QTest::newRow("retry pending, whole seconds")
        << row(S::Waiting,
               retrying(Reason::RetryPending, 2, 5, 4000, QStringLiteral("connection refused")))
        << QStringLiteral("Retrying in 4 s (2 of 5): connection refused") << QString() << none;
    // Milliseconds are rounded up to whole seconds: 3001 ms reads as 4 s, not 3, so the wait is
    // not understated.
    QTest::newRow("retry pending, rounded up")
        << row(S::Waiting,
               retrying(Reason::RetryPending, 1, 5, 3001, QStringLiteral("connection refused")))
        << QStringLiteral("Retrying in 4 s (1 of 5): connection refused") << QString() << none;
    // Rounding up alone would give 0 for 0 ms; the text has a floor of one second until the status
    // changes to RetryDue.
    QTest::newRow("retry pending, never 0 s")
        << row(S::Waiting,
               retrying(Reason::RetryPending, 5, 5, 0, QStringLiteral("connection refused")))
        << QStringLiteral("Retrying in 1 s (5 of 5): connection refused") << QString() << none;
    // The sentence gives the clock time alone when the pause ends today and adds the date
    // otherwise. The day therefore has to come from the current date, while the fixed time keeps
    // "12:00:07" predictable.
    const QDateTime today(QDate::currentDate(), QTime(12, 0, 7));
    QTest::newRow("the server's pause")
        << row(S::Waiting, serverPause(7000, 7000, today))
        << QStringLiteral("Retrying in 7 s (1 of 5): HTTP 503 Service Unavailable; the server "
                          "asked for this pause (Retry-After), until 12:00:07")
        << QString() << none;
    // The number asked for is far beyond 32 bits, so it also checks that the value is carried in
    // 64. In seconds it is 31536000000 / 1000 = 31536000, and the pause granted is 300000 / 1000 =
    // 300.
    QTest::newRow("the server's pause, cut")
        << row(S::Waiting, serverPause(31536000000LL, 300000, today))
        << QStringLiteral("Retrying in 300 s (1 of 5): HTTP 503 Service Unavailable; the server "
                          "asked for 31536000 s (Retry-After), cut to the 300 s allowed, until "
                          "12:00:07")
        << QString() << none;
    // addDays leaves the time of day alone, so the only change in the expected text is the date
    // put before the same 12:00:07.
    const QDateTime tomorrow = today.addDays(1);
    QTest::newRow("the server's pause, until tomorrow")
        << row(S::Waiting, serverPause(7000, 7000, tomorrow))
        << QStringLiteral("Retrying in 7 s (1 of 5): HTTP 503 Service Unavailable; the server "
                          "asked for this pause (Retry-After), until %1 12:00:07")
               .arg(tomorrow.date().toString(QStringLiteral("yyyy-MM-dd")))
        << QString() << none;
    // Once the wait is over the seconds go and the count stays: "Retrying (1 of 3)" in place of
    // "Retrying in 4 s (1 of 3)".
    QTest::newRow("retry due") << row(
        S::Waiting,
        retrying(Reason::RetryDue, 1, 3, -1, QStringLiteral("HTTP 503 Service Unavailable")))
                               << QStringLiteral("Retrying (1 of 3): HTTP 503 Service Unavailable")
                               << QString() << none;
    QTest::newRow("held elsewhere")
        << row(S::Waiting,
               held(Reason::HeldElsewhere, QStringLiteral("another row of this window")))
        << QStringLiteral("Waiting: already being downloaded by another row of this window")
        << QString() << none;
    QTest::newRow("looking for checksums")
        << row(S::Connecting, because(Reason::LookingForChecksums, QStringLiteral("SHA256SUMS")))
        << QStringLiteral("Connecting (looking for SHA256SUMS)") << QString() << none;
    // Restarted takes its explanation from the detail, unlike the more specific notes below, whose
    // wording is fixed.
    QTest::newRow("connecting again")
        << row(S::Connecting,
               noted(Note::Restarted, QStringLiteral("the file on the server changed")))
        << QStringLiteral("Connecting (restarted: the file on the server changed)") << QString()
        << none;
    QTest::newRow("connections retrying")
        << row(S::Connecting, connectionsWaiting(1, 4, QStringLiteral("connection reset")))
        << QStringLiteral("Connecting (retrying 1 of 4 connections: connection reset)") << QString()
        << none;
    // The full sentence gives the offset as an exact count, "1000 bytes". The row's shorter text
    // writes the same offset as "1000 B"; forRow_data covers that form.
    QTest::newRow("resumed") << row(S::Downloading, noted(Note::ResumedAt, QString(), 1000))
                             << QStringLiteral("Downloading (resumed at 1000 bytes)") << QString()
                             << none;
    QTest::newRow("the server cannot resume")
        << row(S::Downloading, noted(Note::RestartedCannotResume))
        << QStringLiteral("Downloading (restarted: the server cannot resume)") << QString() << none;
    QTest::newRow("changed on the server")
        << row(S::Downloading, noted(Note::RestartedFileChanged))
        << QStringLiteral("Downloading (restarted: the file changed on the server)") << QString()
        << none;
    QTest::newRow("checksum did not match")
        << row(S::Downloading, noted(Note::RestartedChecksum))
        << QStringLiteral("Downloading (restarted: the checksum did not match)") << QString()
        << none;
    QTest::newRow("file URLs") << row(S::Downloading, noted(Note::RestartedFileUrl))
                               << QStringLiteral("Downloading (restarted: file URLs cannot resume)")
                               << QString() << none;
    QTest::newRow("uncheckable part")
        << row(S::Downloading, noted(Note::RestartedUncheckable))
        << QStringLiteral(
               "Downloading (restarted: the saved part cannot be checked against the server)")
        << QString() << none;
    // Among the RestartedX notes here this one needs a detail, because its sentence names the part
    // file.
    QTest::newRow("linked part")
        << row(S::Downloading, noted(Note::RestartedLinked, QStringLiteral("a.bin.part")))
        << QStringLiteral("Downloading (restarted: a.bin.part had been replaced by a link)")
        << QString() << none;
    QTest::newRow("reading the saved part")
        << row(S::Downloading, because(Reason::ReadingSavedPart))
        << QStringLiteral("Downloading (reading the saved part for its checksum)") << QString()
        << none;
    QTest::newRow("simulated") << row(S::Downloading, simulated())
                               << QStringLiteral("Downloading (simulated)") << QString() << none;
    QTest::newRow("paused") << row(S::Paused) << QStringLiteral("Paused") << QString() << none;
    QTest::newRow("finishing") << row(S::Finishing) << QStringLiteral("Finishing") << QString()
                               << none;
    QTest::newRow("finished") << row(S::Finished, {}, 10, 10) << QStringLiteral("Finished")
                              << QString() << none;
    // finishedNotes gives what stands in the brackets as an item of its own, without "Finished",
    // so a caller can use the remark apart from the state.
    QTest::newRow("already whole")
        << row(S::Finished, noted(Note::AlreadyWhole), 10, 10)
        << QStringLiteral("Finished (the saved part already held the whole file)") << QString()
        << QStringList { QStringLiteral("the saved part already held the whole file") };
    QTest::newRow("checksum given")
        << row(S::Finished, checked(Kind::Matched, QStringLiteral("sha256")), 10, 10)
        << QStringLiteral("Finished (sha256 ok)") << QString()
        << QStringList { QStringLiteral("sha256 ok") };
    QTest::newRow("checksum listed") << row(
        S::Finished,
        checked(Kind::MatchedPerList, QStringLiteral("sha256"), QStringLiteral("SHA256SUMS")), 10,
        10) << QStringLiteral("Finished (sha256 ok per SHA256SUMS)")
                                     << QString()
                                     << QStringList { QStringLiteral("sha256 ok per SHA256SUMS") };
    // The algorithm is left empty: with no entry in the list there was nothing to compare, and the
    // sentence names just the list and the file.
    QTest::newRow("not listed")
        << row(S::Finished, checked(Kind::NotListed, QString(), QStringLiteral("SHA256SUMS")), 10,
               10)
        << QStringLiteral("Finished (not checked: SHA256SUMS does not list a.iso)") << QString()
        << QStringList { QStringLiteral("not checked: SHA256SUMS does not list a.iso") };
    QTest::newRow("not published")
        << row(S::Finished, checked(Kind::NotPublished, QString()), 10, 10)
        << QStringLiteral("Finished (not checked: no SHA256SUMS or SHA512SUMS in the folder)")
        << QString()
        << QStringList { QStringLiteral("not checked: no SHA256SUMS or SHA512SUMS in the folder") };
    // Two empty strings stand in for the algorithm and the source so that the text lands in the
    // last parameter, the outcome's reason.
    QTest::newRow("list unavailable")
        << row(S::Finished,
               checked(Kind::Unavailable, QString(), QString(), QStringLiteral("timed out")), 10,
               10)
        << QStringLiteral("Finished (not checked: timed out)") << QString()
        << QStringList { QStringLiteral("not checked: timed out") };
    QTest::newRow("completed elsewhere")
        << row(S::Finished,
               held(Reason::CompletedElsewhere, QStringLiteral("another row of this window")), 10,
               10)
        << QStringLiteral("Finished (completed by another row of this window)") << QString()
        << QStringList { QStringLiteral("completed by another row of this window") };
    // confirmed set to false turns "Finished" into "Unconfirmed" and adds the bytes saved,
    // although received equals total. The note starts in lower case and leaves the byte count out.
    QTest::newRow("unconfirmed")
        << row(S::Finished, {}, 3, 3, false)
        << QStringLiteral("Unconfirmed: the server did not state the size (3 bytes saved)")
        << QString()
        << QStringList { QStringLiteral("unconfirmed: the server did not state the size") };
    // When the file is both unconfirmed and completed by someone else, the holder takes the place
    // of the clause about the server's size. One explanation is given, not two.
    QTest::newRow("unconfirmed, completed elsewhere")
        << row(S::Finished,
               held(Reason::CompletedElsewhere, QStringLiteral("velmora-downloader (process 42)")),
               3, 3, false)
        << QStringLiteral(
               "Unconfirmed: completed by velmora-downloader (process 42) (3 bytes saved)")
        << QString()
        << QStringList { QStringLiteral(
               "unconfirmed: completed by velmora-downloader (process 42)") };
    // failure() is the sentence without its "Failed: " in front.
    QTest::newRow("failed") << row(
        S::Failed, TransferStatus::failed(QStringLiteral("HTTP 404 Not Found"), 404))
                            << QStringLiteral("Failed: HTTP 404 Not Found")
                            << QStringLiteral("HTTP 404 Not Found") << none;
    // The count of retries belongs to the failure text too, not just to the sentence.
    QTest::newRow("failed after retries")
        << row(S::Failed, failedAfter(QStringLiteral("connection refused"), 5))
        << QStringLiteral("Failed: connection refused (after 5 retries)")
        << QStringLiteral("connection refused (after 5 retries)") << none;
    // "(simulated)" marks the sentence only; failure() returns the bare reason.
    QTest::newRow("failed, simulated")
        << row(S::Failed,
               simulated(TransferStatus::failed(QStringLiteral("connection reset by peer"))))
        << QStringLiteral("Failed: connection reset by peer (simulated)")
        << QStringLiteral("connection reset by peer") << none;
    // Cancelling is kept as a Failed state, yet its sentence carries no "Failed: " prefix, so
    // failure() returns the same single word.
    QTest::newRow("cancelled") << row(S::Failed, because(Reason::Cancelled))
                               << QStringLiteral("Cancelled") << QStringLiteral("Cancelled")
                               << none;
    // A row of a list that kept its text alone shows it as it was.
    QTest::newRow("saved text") << row(
        S::Failed, because(Reason::SavedText, QStringLiteral("Failed: HTTP 410 Gone")))
                                << QStringLiteral("Failed: HTTP 410 Gone")
                                << QStringLiteral("HTTP 410 Gone") << none;
    // Saved text is passed through unread. Though it has a remark in brackets, no finished note is
    // drawn from it.
    QTest::newRow("saved text of another language")
        << row(S::Finished, because(Reason::SavedText, QStringLiteral("Fertig (sha256 ok)")), 10,
               10)
        << QStringLiteral("Fertig (sha256 ok)") << QString() << none;
}

// Checks three readings of one row together, so a change to the wording of one that leaves the
// others behind shows up at once.
void tst_StatusText::sentence()
{
    QFETCH(StatusText::Row, row);
    QFETCH(QString, sentence);
    QFETCH(QString, failure);
    QFETCH(QStringList, finishedNotes);
    QCOMPARE(StatusText::sentence(row), sentence);
    QCOMPARE(StatusText::failure(row), failure);
    // A downloading row is left out of the check below because forRow opens with its amounts
    // instead of the sentence. For the others the rate passed must make no difference.
    QCOMPARE(StatusText::finishedNotes(row), finishedNotes);
    // Every state other than Downloading shows its sentence whole.
    if (row.state != Transfer::State::Downloading)
        QCOMPARE(StatusText::forRow(row, MiB), sentence);
}

// What a screen reader says for a row, built from its values as the row's
// own text is.
void tst_StatusText::spokenForRow_data()
{
    // withNote says whether the bracketed note is to be included; it is false when the note has
    // been said before. The times expected below hold for the 2 MiB/s that the test passes in.
    QTest::addColumn<StatusText::Row>("row");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<QString>("spoken");
    using S = Transfer::State;
    // 48 of 200 MiB at 2 MiB/s: 76 s, a minute.
    QTest::newRow("amount and time")
        << row(S::Downloading, {}, 48 * MiB, 200 * MiB) << true
        << QStringLiteral("48.0 mebibytes of 200 mebibytes, 1 minute left");
    // 365 MiB remain, which at 2 MiB/s is about 183 s, or 3 minutes. The note's offset is scaled
    // and spelt out like the other amounts.
    QTest::newRow("resumed")
        << row(S::Downloading, noted(Note::ResumedAt, QString(), 119 * MiB), 135 * MiB, 500 * MiB)
        << true
        << QStringLiteral(
               "135 mebibytes of 500 mebibytes, 3 minutes left (resumed at 119 mebibytes)");
    QTest::newRow("resumed, said before")
        << row(S::Downloading, noted(Note::ResumedAt, QString(), 119 * MiB), 135 * MiB, 500 * MiB)
        << false << QStringLiteral("135 mebibytes of 500 mebibytes, 3 minutes left");
    // The size is chosen to give a round time: 7800 MiB at 2 MiB/s is 3900 s, or 1 hour 5 minutes.
    // As an amount, 7800 / 1024 is 7.617, shown as 7.62.
    QTest::newRow("hours") << row(S::Downloading, {}, 0, 2 * 3900 * MiB) << true
                           << QStringLiteral("0 bytes of 7.62 gibibytes, 1 hour 5 minutes left");
    // With no total there is neither an "of" nor a time left, even though the rate is known. A
    // count of exactly one takes the singular.
    QTest::newRow("size unknown") << row(S::Downloading, {}, 1, -1) << true
                                  << QStringLiteral("1 byte received");
    // Units inside a failure's own reason are spelt out as well: "30 s" becomes "30 seconds".
    QTest::newRow("a reason's units")
        << row(S::Failed, TransferStatus::failed(QStringLiteral("timed out: no data for 30 s")))
        << true << QStringLiteral("Failed: timed out: no data for 30 seconds");
}

void tst_StatusText::spokenForRow()
{
    QFETCH(StatusText::Row, row);
    QFETCH(bool, withNote);
    QFETCH(QString, spoken);
    // Spoken text can be reached in two ways, straight from the values or by rewriting the text
    // shown. This checks the first, and the comparison after it holds the second to the same
    // words.
    QCOMPARE(StatusText::spokenForRow(row, 2 * MiB, withNote), spoken);
    // The same words as the text shown, the units spelt out.
    QCOMPARE(StatusText::spoken(StatusText::forRow(row, 2 * MiB, withNote)), spoken);
}

// The one place figures are written: rates as chosen, durations as taken.
void tst_StatusText::units_data()
{
    // The Units functions run while the table is being built, so the test itself only compares two
    // strings and a row can call whichever function it is about.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Whole multiples of a unit are written without decimals, unlike the "2.00 MiB" that an amount
    // would get.
    QTest::newRow("rate in MiB") << Units::rate(2 * MiB) << QStringLiteral("2 MiB/s");
    QTest::newRow("rate in KiB") << Units::rate(256 * KiB) << QStringLiteral("256 KiB/s");
    // A rate that is no whole multiple falls back to decimals: 1500 / 1024 = 1.4648, shown as
    // 1.46.
    QTest::newRow("rate otherwise") << Units::rate(1500) << QStringLiteral("1.46 KiB/s");
    // 204800 is exactly 200 KiB, and still it is not scaled.
    QTest::newRow("exact bytes") << Units::exactBytes(204800) << QStringLiteral("204800 bytes");
    // elapsed takes milliseconds and gets coarser as they grow: 3240 keeps a tenth, 45400 drops
    // it, 125000 is 2 min 5 s, and 3780000 is 63 minutes, written as hours and minutes.
    QTest::newRow("took a moment") << Units::elapsed(3240) << QStringLiteral("3.2 s");
    QTest::newRow("took seconds") << Units::elapsed(45400) << QStringLiteral("45 s");
    QTest::newRow("took minutes") << Units::elapsed(125000) << QStringLiteral("2 min 5 s");
    QTest::newRow("took hours") << Units::elapsed(3780000) << QStringLiteral("1 h 3 min");
    // Takes milliseconds and returns the bare number of seconds, with no unit; a fraction appears
    // only where there is one.
    QTest::newRow("a timeout") << Units::seconds(30000) << QStringLiteral("30");
    QTest::newRow("a short timeout") << Units::seconds(500) << QStringLiteral("0.5");
    // Takes seconds, where elapsed takes milliseconds: 3900 = 3600 + 300. The word "left" is not
    // part of it.
    QTest::newRow("remaining") << Units::remaining(3900) << QStringLiteral("1 h 5 min");
    QTest::newRow("remaining in words")
        << Units::spokenRemaining(3900) << QStringLiteral("1 hour 5 minutes");
}

void tst_StatusText::units()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void tst_StatusText::bytes_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    // Plain bytes have no decimals, right up to 1023.
    QTest::newRow("none") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("under a KiB") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("one KiB") << KiB << QStringLiteral("1.00 KiB");
    QTest::newRow("two decimals under ten") << qint64(4352) << QStringLiteral("4.25 KiB");
    // 10235 / 1024 = 9.995, which two decimals would turn into "10.00". The number of decimals has
    // to follow the rounded value, which gives "10.0".
    QTest::newRow("rounds up to ten") << qint64(10235) << QStringLiteral("10.0 KiB");
    QTest::newRow("one decimal under a hundred") << 48 * MiB << QStringLiteral("48.0 MiB");
    // The same edge one step up: 99.97 to one decimal would be "100.0", so it is written without
    // decimals. The product is a double, hence the cast back to the column's type.
    QTest::newRow("rounds up to a hundred") << qint64(99.97 * MiB) << QStringLiteral("100 MiB");
    QTest::newRow("none over a hundred") << 200 * MiB << QStringLiteral("200 MiB");
    // 1048575 bytes are 1023.999 KiB. Rounded that would read "1024 KiB", so the value moves on to
    // the next unit.
    QTest::newRow("just under a MiB") << MiB - 1 << QStringLiteral("1.00 MiB");
    // The multiplication comes first: 3 / 2 * GiB would divide as integers and give 1 GiB.
    QTest::newRow("gigabytes") << 3 * GiB / 2 << QStringLiteral("1.50 GiB");
    // 2^63 - 1 bytes is just short of 8 EiB and rounds up to it. The row guards against overflow
    // in the scaling and against running out of units.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("8.00 EiB");
}

void tst_StatusText::bytes()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(StatusText::bytes(count), text);
}

void tst_StatusText::timeLeft_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // A negative time means not known and gives no text at all, not a zero.
    QTest::newRow("unknown") << qint64(-1) << QString();
    QTest::newRow("nothing left still says a second") << qint64(0) << QStringLiteral("1 s left");
    QTest::newRow("seconds") << qint64(9) << QStringLiteral("9 s left");
    // Up to nine seconds are shown as they are; here 11 goes up to the next multiple of five, so
    // the text does not change with each second.
    QTest::newRow("five-second steps") << qint64(11) << QStringLiteral("15 s left");
    // 56 goes up to 60, which must then read as a minute and not as "60 s".
    QTest::newRow("steps reach a minute") << qint64(56) << QStringLiteral("1 min left");
    // Minutes go to the nearest, with halves up: 90 s is 1.5 and gives 2, while the 76 s of
    // another test gives 1.
    QTest::newRow("a minute and a half rounds up") << qint64(90) << QStringLiteral("2 min left");
    // 3599 s rounds to 60 minutes, which has to become an hour.
    QTest::newRow("just under an hour") << qint64(3599) << QStringLiteral("1 h left");
    QTest::newRow("hours and minutes") << qint64(3900) << QStringLiteral("1 h 5 min left");
    // 37800 s is 10.5 hours; from ten hours on the minutes are dropped and the hours rounded, here
    // to 11.
    QTest::newRow("ten hours and more in hours") << qint64(37800) << QStringLiteral("11 h left");
    QTest::newRow("a day") << qint64(86400) << QStringLiteral("1 day left");
    QTest::newRow("days") << qint64(3 * 86400) << QStringLiteral("3 days left");
}

void tst_StatusText::timeLeft()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(StatusText::timeLeft(seconds), text);
}

void tst_StatusText::forRow_data()
{
    QTest::addColumn<StatusText::Row>("row");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("status");

    const auto Downloading = Transfer::State::Downloading;
    // 152 MiB remain at 2.5 MiB/s: 60.8 s, so 1 min. The rate is written 5 * MiB / 2 to stay in
    // whole numbers.
    QTest::newRow("amount and time left")
        << row(Downloading, {}, 48 * MiB, 200 * MiB) << 5 * MiB / 2
        << QStringLiteral("48.0 MiB of 200 MiB, 1 min left");
    // A rate of -1 is not known yet, while 0 in the next row is a stall. Both leave the time out,
    // and the second must not end in a division by zero.
    QTest::newRow("rate not known yet") << row(Downloading, {}, 48 * MiB, 200 * MiB) << qint64(-1)
                                        << QStringLiteral("48.0 MiB of 200 MiB");
    QTest::newRow("stalled") << row(Downloading, {}, 48 * MiB, 200 * MiB) << qint64(0)
                             << QStringLiteral("48.0 MiB of 200 MiB");
    QTest::newRow("size unknown") << row(Downloading, {}, 12 * MiB, -1) << 2 * MiB
                                  << QStringLiteral("12.0 MiB received");
    // Nothing remains, so no time is given, although timeLeft(0) by itself would say "1 s left".
    QTest::newRow("all in") << row(Downloading, {}, 200 * MiB, 200 * MiB) << MiB
                            << QStringLiteral("200 MiB of 200 MiB");
    // A server may send more than it announced. The amounts are shown as they are, and the
    // negative remainder must not turn into a time.
    QTest::newRow("more than announced") << row(Downloading, {}, 201 * MiB, 200 * MiB) << MiB
                                         << QStringLiteral("201 MiB of 200 MiB");
    QTest::newRow("the transfer's note stays")
        << row(Downloading, noted(Note::ResumedAt, QString(), 1000), 48 * MiB, 200 * MiB)
        << 5 * MiB / 2 << QStringLiteral("48.0 MiB of 200 MiB, 1 min left (resumed at 1000 B)");
    // The received amount is the KiB here, with neither size nor rate known; what the sentence has
    // in brackets is still put after it.
    QTest::newRow("what the sentence adds follows")
        << row(Downloading, connectionsWaiting(1, 4, QStringLiteral("connection reset")), KiB, -1)
        << qint64(-1)
        << QStringLiteral("1.00 KiB received (retrying 1 of 4 connections: connection reset)");
    // The bar shows how far a paused row got; its text says what it waits for.
    QTest::newRow("paused part of the way")
        << row(Transfer::State::Paused, {}, 48 * MiB, 200 * MiB) << MiB << QStringLiteral("Paused");
    QTest::newRow("paused before the first byte")
        << row(Transfer::State::Paused, {}, 0, -1) << MiB << QStringLiteral("Paused");
    // Amounts and a rate are given to the rows of the states below as well, to show that their
    // text ignores them.
    QTest::newRow("failed keeps its reason") << row(
        Transfer::State::Failed, TransferStatus::failed(QStringLiteral("HTTP 404 Not Found"), 404),
        48 * MiB, 200 * MiB) << MiB << QStringLiteral("Failed: HTTP 404 Not Found");
    QTest::newRow("waiting to retry keeps its text")
        << row(Transfer::State::Waiting,
               retrying(Reason::RetryPending, 2, 5, 4000, QStringLiteral("timed out")), 48 * MiB,
               200 * MiB)
        << MiB << QStringLiteral("Retrying in 4 s (2 of 5): timed out");
    QTest::newRow("finished") << row(Transfer::State::Finished, {}, 200 * MiB, 200 * MiB) << MiB
                              << QStringLiteral("Finished");
}

void tst_StatusText::forRow()
{
    QFETCH(StatusText::Row, row);
    QFETCH(qint64, rate);
    QFETCH(QString, status);
    // Called without the third argument, so the resumed row above also fixes the default: the note
    // is included.
    QCOMPARE(StatusText::forRow(row, rate), status);
}

void tst_StatusText::forms_data()
{
    // forms lists the same status from the longest wording to the shortest, so that a narrow
    // column can take one that fits. The order is part of what is checked.
    QTest::addColumn<StatusText::Row>("row");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<QStringList>("forms");

    const auto Downloading = Transfer::State::Downloading;
    // 135 of 500 MiB at 2 MiB/s: 183 s, three minutes.
    QTest::newRow("resumed, said")
        << row(Downloading, noted(Note::ResumedAt, QString(), 124977152), 135 * MiB, 500 * MiB)
        << true
        << QStringList { QStringLiteral("135 MiB of 500 MiB, 3 min left (resumed at 119 MiB)"),
                         QStringLiteral("135 MiB of 500 MiB, 3 min left"),
                         QStringLiteral("135 MiB/500 MiB, 3 min"), QStringLiteral("3 min left"),
                         QStringLiteral("3 min") };
    // Without the note the list simply starts at the second form. The offset, 124977152 bytes, is
    // 119.19 MiB, which is why the form with the note says 119.
    QTest::newRow("resumed, said before")
        << row(Downloading, noted(Note::ResumedAt, QString(), 124977152), 135 * MiB, 500 * MiB)
        << false
        << QStringList { QStringLiteral("135 MiB of 500 MiB, 3 min left"),
                         QStringLiteral("135 MiB/500 MiB, 3 min"), QStringLiteral("3 min left"),
                         QStringLiteral("3 min") };
    // With no time to fall back on, the list ends at the amount.
    QTest::newRow("size unknown") << row(Downloading, {}, 12 * MiB, -1) << true
                                  << QStringList { QStringLiteral("12.0 MiB received"),
                                                   QStringLiteral("12.0 MiB") };
    // The retry count goes first and then "Failed: "; the reason is in all three forms, since
    // without it the row would tell the user nothing useful.
    QTest::newRow("a failure keeps its reason to the last")
        << row(Transfer::State::Failed, failedAfter(QStringLiteral("connection refused"), 5),
               48 * MiB, 200 * MiB)
        << true
        << QStringList { QStringLiteral("Failed: connection refused (after 5 retries)"),
                         QStringLiteral("Failed: connection refused"),
                         QStringLiteral("connection refused") };
    // Only the count is given up. The wait and the reason stay together in the shortest form too.
    QTest::newRow("a retry keeps its time and reason")
        << row(Transfer::State::Waiting,
               retrying(Reason::RetryPending, 2, 5, 4000, QStringLiteral("timed out")))
        << true
        << QStringList { QStringLiteral("Retrying in 4 s (2 of 5): timed out"),
                         QStringLiteral("Retrying in 4 s: timed out") };
    QTest::newRow("a plain state")
        << row(Transfer::State::Paused) << true << QStringList { QStringLiteral("Paused") };
}

void tst_StatusText::forms()
{
    QFETCH(StatusText::Row, row);
    QFETCH(bool, withNote);
    QFETCH(QStringList, forms);
    QCOMPARE(StatusText::forms(row, 2 * MiB, withNote), forms);
    // Ties the two functions together: the longest form has to be exactly the text that forRow
    // gives for the same arguments.
    QCOMPARE(StatusText::forRow(row, 2 * MiB, withNote), forms.first());
}

// spoken works on finished text and not on values, so these rows are as much about what it must
// leave alone as about what it replaces.
void tst_StatusText::spoken_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("amount and time")
        << QStringLiteral("48.0 MiB of 200 MiB, 1 min left")
        << QStringLiteral("48.0 mebibytes of 200 mebibytes, 1 minute left");
    // A slash between two amounts is read as "of".
    QTest::newRow("short form") << QStringLiteral("135 MiB/500 MiB, 3 min")
                                << QStringLiteral("135 mebibytes of 500 mebibytes, 3 minutes");
    QTest::newRow("hours and seconds") << QStringLiteral("2 h 5 min left, 45 s")
                                       << QStringLiteral("2 hours 5 minutes left, 45 seconds");
    // The singular goes with a plain 1; "1.00" takes the plural, as it is read out with its
    // decimals.
    QTest::newRow("bytes") << QStringLiteral("1 B, 1000 B, 1.00 KiB, 8.00 EiB")
                           << QStringLiteral("1 byte, 1000 bytes, 1.00 kibibytes, 8.00 exbibytes");
    // A unit counts only as a whole word after a number. "Bs" and "mins" stay, and so do the
    // slashes of a path, which join no amounts.
    QTest::newRow("words and slashes left alone")
        << QStringLiteral("Failed: HTTP 404 Not Found at /a/b (2 of 5), Bs and mins")
        << QStringLiteral("Failed: HTTP 404 Not Found at /a/b (2 of 5), Bs and mins");
}

void tst_StatusText::spoken()
{
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    QCOMPARE(StatusText::spoken(shown), spoken);
}

// With an application: the English plural forms ("1 day left") are a
// translation, installed when it starts.
QTEST_GUILESS_MAIN(tst_StatusText)
#include "tst_statustext.moc"
