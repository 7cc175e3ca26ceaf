// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statustext.h"

#include "publishedchecksums.h"
#include "units.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLatin1String>
#include <QLocale>

// The words keep the translation contexts they were first written under
// (Transfer, Download, RetrySchedule, ResumeDecision), so that every
// translation of them still applies.
namespace StatusText {

namespace {

// Words the status of a transfer in the user's language, for showing and for reading aloud.
// Row::of() takes one reading of a transfer, and the other functions work from that Row.
// sentence() gives the full text by way of plainSentence(); forms() shortens it, or for a
// downloading row builds amount and time left in downloadingForms(). spokenForRow() yields the
// same in words, either built that way or put through spoken(). failure() and finishedNotes() give
// parts of the text alone, and rely on where the sentences put their parentheses.
QString inParentheses(const QString &text)
{
    return QLatin1String(" (") + text + QLatin1Char(')');
}

// What a Connecting, Downloading or Finished row adds; the resume's start in
// exact bytes (the row says it in its units: rowNote()).
QString noteText(const TransferStatus &status)
{
    using Note = TransferStatus::Note;
    // Each note begins with a space and stands in parentheses, so it can be appended to a state's
    // name as it is; finishedNotes() strips exactly that frame.
    switch (status.note) {
    case Note::None:
        return QString();
    case Note::ResumedAt:
        return inParentheses(
            QCoreApplication::translate("ResumeDecision", "resumed at %1").arg(Units::exactBytes(status.resumedAt)));
    case Note::AlreadyWhole:
        return inParentheses(QCoreApplication::translate("ResumeDecision", "the saved part already held the whole file"));
    case Note::RestartedFileChanged:
        return inParentheses(QCoreApplication::translate("ResumeDecision", "restarted: the file changed on the server"));
    case Note::RestartedCannotResume:
        return inParentheses(QCoreApplication::translate("ResumeDecision", "restarted: the server cannot resume"));
    case Note::RestartedChecksum:
        // Here the space and the parentheses are part of the translated text, so inParentheses()
        // would double them.
        return QCoreApplication::translate("Download", " (restarted: the checksum did not match)");
    case Note::RestartedFileUrl:
        return inParentheses(QCoreApplication::translate("Download", "restarted: file URLs cannot resume"));
    case Note::RestartedUncheckable:
        return inParentheses(
            QCoreApplication::translate("Download", "restarted: the saved part cannot be checked against the server"));
    case Note::RestartedLinked:
        return inParentheses(
            QCoreApplication::translate("Download", "restarted: %1 had been replaced by a link").arg(status.noteDetail));
    case Note::Restarted:
        return inParentheses(QCoreApplication::translate("Download", "restarted: %1").arg(status.noteDetail));
    }
    // Reached only by a value that is none of the enumerators.
    return QString();
}

QString retryingConnections(Transfer::State state, const TransferStatus &status)
{
    // The counts are turned into strings first, so that one arg() call fills all three markers and
    // a "%" in the detail is left alone.
    const QLocale locale;
    return (state == Transfer::State::Connecting
                ? QCoreApplication::translate("Download", "Connecting (retrying %1 of %2 connections: %3)")
                : QCoreApplication::translate("Download", "Downloading (retrying %1 of %2 connections: %3)"))
        .arg(locale.toString(status.waitingConnections), locale.toString(status.connections),
             status.detail);
}

QString unconfirmed(const Row &row)
{
    // The saved bytes come last, in parentheses: finishedNotes() removes the last parenthesis to
    // get the reason alone.
    const QString saved = Units::exactBytes(row.received);
    if (row.status.reason == TransferStatus::Reason::CompletedElsewhere)
        return QCoreApplication::translate("Download", "Unconfirmed: completed by %1 (%2 saved)")
            .arg(row.status.holder, saved);
    return QCoreApplication::translate("Download", "Unconfirmed: the server did not state the size (%1 saved)").arg(saved);
}

QString checkedNote(const ChecksumOutcome &outcome)
{
    const QString note = checksumNote(outcome);
    // An empty note must yield an empty text, or a finished row without a checksum would end in "
    // ()".
    return note.isEmpty()
        ? QString()
        : QCoreApplication::translate("Download", " (%1)", "what the checksum check found, after Finished").arg(note);
}

// What follows the reason of a pause the server asked for: how long it
// asked for where that was cut, and the time the pause ends, the date too
// when that is not today.
QString serverPauseNote(const TransferStatus &status)
{
    // A negative value means that the server asked for no pause.
    if (status.serverAskedMs < 0)
        return QString();
    // Rounds up: 1500 ms give (1500 + 999) / 1000 = 2 s.
    const auto seconds = [](qint64 ms) { return (ms + 999) / 1000; };
    const QDateTime until = status.retryUntil;
    const QString when = until.toString(until.date() == QDate::currentDate()
                                            ? QStringLiteral("HH:mm:ss")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Asked for 120000 ms and given 60000, the row says 120 s, cut to the 60 s allowed. Otherwise
    // the pause is as asked and its length is not repeated.
    if (status.serverAskedMs > status.serverPauseMs)
        return QCoreApplication::translate(
                   "RetrySchedule",
                   "; the server asked for %1 s (Retry-After), cut to the %2 s allowed, until %3")
            .arg(seconds(status.serverAskedMs))
            .arg(seconds(status.serverPauseMs))
            .arg(when);
    return QCoreApplication::translate("RetrySchedule",
                                       "; the server asked for this pause (Retry-After), until %1")
        .arg(when);
}

// The sentence before " (simulated)".
QString plainSentence(const Row &row)
{
    using Reason = TransferStatus::Reason;
    using State = Transfer::State;
    const TransferStatus &status = row.status;
    // Cases that end in break, and reasons not tested for in their state, fall through to the bare
    // state name at the end.
    switch (row.state) {
    case State::Waiting:
        if (status.reason == Reason::RetryPending) {
            // Whole seconds rounded up: the row never reads "in 0 s" while it waits.
            const qint64 secondsLeft = qMax(qint64(1), (status.retryLeftMs + 999) / 1000);
            // The detail goes in last: its text comes from elsewhere, and a "%2" in it would be
            // filled by a later arg().
            return QCoreApplication::translate("RetrySchedule", "Retrying in %1 s (%2 of %3): %4")
                .arg(secondsLeft)
                .arg(status.retry)
                .arg(status.retries)
                .arg(status.detail + serverPauseNote(status));
        }
        // The wait is over but the state is still Waiting, so the retry is named without a
        // countdown.
        if (status.reason == Reason::RetryDue)
            return QCoreApplication::translate("Download", "Retrying (%1 of %2): %3")
                .arg(status.retry)
                .arg(status.retries)
                .arg(status.detail);
        if (status.reason == Reason::HeldElsewhere)
            return QCoreApplication::translate("Download", "Waiting: already being downloaded by %1").arg(status.holder);
        break;
    case State::Connecting:
        if (status.reason == Reason::LookingForChecksums)
            return QCoreApplication::translate("Download", "Connecting (looking for %1)").arg(status.detail);
        if (status.reason == Reason::RetryingConnections)
            return retryingConnections(row.state, status);
        // Reached when no reason replaces the sentence; an empty note leaves just "Connecting".
        return stateName(row.state) + noteText(status);
    case State::Downloading:
        if (status.reason == Reason::ReadingSavedPart)
            return QCoreApplication::translate("Download", "Downloading (reading the saved part for its checksum)");
        if (status.reason == Reason::RetryingConnections)
            return retryingConnections(row.state, status);
        return stateName(row.state) + noteText(status);
    case State::Paused:
    case State::Finishing:
        break;
    case State::Finished:
        // Tested before CompletedElsewhere, since an unconfirmed row can have that reason too and
        // unconfirmed() words it differently.
        if (!row.confirmed)
            return unconfirmed(row) + checkedNote(status.checksum);
        if (status.reason == Reason::CompletedElsewhere)
            return QCoreApplication::translate("Download", "Finished (completed by %1)").arg(status.holder);
        return stateName(row.state) + noteText(status) + checkedNote(status.checksum);
    case State::Failed:
        if (status.reason == Reason::Cancelled)
            return QCoreApplication::translate("Download", "Cancelled");
        // failure() supplies the reason with its retries, so the sentence and the reason shown
        // alone cannot drift apart.
        if (status.reason == Reason::Error)
            //: A failed row's status: the reason follows the colon.
            return QCoreApplication::translate("Transfer", "Failed: %1").arg(failure(row));
        break;
    }
    // Also the answer for Paused, Finishing and a Waiting row without a special reason.
    return stateName(row.state);
}

// Keeps the first of equal forms and the order of the list; empty ones go, so a caller may pass
// forms that do not apply.
QStringList unique(const QStringList &list)
{
    QStringList result;
    for (const QString &item : list) {
        if (!item.isEmpty() && !result.contains(item))
            result << item;
    }
    return result;
}

// "Failed: refused (after 5 retries)" without the parenthesis: every
// "(...)" that holds no other, with the spaces before it.
QString withoutAsides(const QString &text)
{
    // result collects what is kept; i is the next character of text to read.
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(')) {
            // Looks for the end of this parenthesis and stops early at another "(", which means
            // that this one holds a further one.
            int j = i + 1;
            while (j < text.size() && text.at(j) != QLatin1Char(')')
                   && text.at(j) != QLatin1Char('('))
                ++j;
            if (j < text.size() && text.at(j) == QLatin1Char(')')) {
                // Removes the spaces already copied before the parenthesis, so "refused (after 5
                // retries): x" becomes "refused: x".
                while (!result.isEmpty() && result.back().isSpace())
                    result.chop(1);
                i = j + 1;
                continue;
            }
        }
        // An outer or unclosed "(" is copied like any other character: "a (b (c))" becomes "a
        // (b)".
        result += c;
        ++i;
    }
    return result.trimmed();
}

bool downloadingWithAmount(const Row &row)
{
    // SavedText rows have only the text kept from an earlier run, so they are shown by their
    // sentence and not by amounts.
    return row.state == Transfer::State::Downloading
        && row.status.reason != TransferStatus::Reason::SavedText;
}

// What a downloading row adds after its amount: the sentence's note, the
// resume's start in the row's units.
QString rowNote(const Row &row, bool spokenUnits)
{
    using Reason = TransferStatus::Reason;
    const TransferStatus &status = row.status;
    QString note;
    // For these reasons plainSentence() builds one whole translated sentence, so the note is what
    // remains after the state's name: " (retrying 1 of 4 connections: ...)".
    if (status.reason == Reason::ReadingSavedPart || status.reason == Reason::RetryingConnections) {
        const QString whole = plainSentence(row);
        const QString word = stateName(Transfer::State::Downloading);
        // A language whose sentence puts the state elsewhere says it after a dash.
        note = whole.startsWith(word) ? whole.mid(word.size()) : QStringLiteral(" \u2013 ") + whole;
    } else if (status.note == TransferStatus::Note::ResumedAt) {
        // Built here instead of by noteText(), which gives exact bytes; the row uses the rounded
        // units of its amount.
        note = inParentheses(QCoreApplication::translate("StatusText", "resumed at %1")
                                 .arg(spokenUnits ? Units::spokenBytes(status.resumedAt)
                                                  : Units::bytes(status.resumedAt)));
    } else {
        note = noteText(status);
    }
    // Applies to an empty note as well, which then becomes " (simulated)".
    if (status.simulated)
        note = QCoreApplication::translate("SimulatedTransfer", "%1 (simulated)").arg(note);
    // The resume's start has been put in words above; other notes may still contain short units,
    // which spoken() replaces.
    return spokenUnits && status.note != TransferStatus::Note::ResumedAt ? spoken(note) : note;
}

// The forms of a downloading row, in symbols or in words.
QStringList downloadingForms(const Row &row, qint64 bytesPerSecond, bool withNote, bool inWords)
{
    // The one place where the two wordings of an amount part, so both keep the same structure.
    const auto size = [inWords](qint64 count) {
        return inWords ? Units::spokenBytes(count) : Units::bytes(count);
    };
    const qint64 received = row.received;
    const qint64 total = row.total;
    // A negative total stands for an unknown size, and then only the received bytes are named.
    const QString amount = total >= 0
        ? QCoreApplication::translate("StatusText", "%1 of %2").arg(size(received), size(total))
        : QCoreApplication::translate("StatusText", "%1 received").arg(size(received));
    const QString shortAmount =
        total >= 0 ? QStringLiteral("%1/%2").arg(size(received), size(total)) : size(received);
    QString left;
    QString shortLeft;
    const qint64 remaining = total - received;
    // Without a known size, bytes still to come and a positive rate there is no time to state; the
    // last condition also prevents a division by zero.
    if (total > 0 && remaining > 0 && bytesPerSecond > 0) {
        // Rounds up: 1000 bytes at 300 a second give 1299 / 300 = 4 s.
        const qint64 seconds = (remaining + bytesPerSecond - 1) / bytesPerSecond;
        // The bare time is made first and then wrapped in "%1 left", so nothing has to be cut out
        // of a translated text.
        shortLeft = inWords ? Units::spokenRemaining(seconds) : Units::remaining(seconds);
        //: The time a download still needs: "3 min left".
        left = QCoreApplication::translate("StatusText", "%1 left").arg(shortLeft);
    }
    const QString note = withNote ? rowNote(row, inWords) : QString();

    // A missing time must be handled apart, or the forms would end in a comma with nothing after
    // it.
    if (left.isEmpty())
        return unique({ amount + note, amount, shortAmount });
    const QString main = amount + QStringLiteral(", ") + left;
    // From the most wording to the least. The time left outlasts the amount, and unique() keeps
    // this order, on which forRow() relies when it takes the first.
    return unique(
        { main + note, main, shortAmount + QStringLiteral(", ") + shortLeft, left, shortLeft });
}

} // namespace

Row Row::of(const Transfer &transfer)
{
    // The values are read together, once; a text made from the Row later does not follow the
    // transfer until a new Row is taken.
    Row row;
    row.state = transfer.state();
    row.status = transfer.status();
    row.received = transfer.received();
    row.total = transfer.totalSize();
    row.confirmed = transfer.isConfirmed();
    return row;
}

// rowNote() compares this name with the start of a sentence, so the translation of "Downloading"
// should match the one used in the longer sentences; where it does not, the dash form is used.
QString stateName(Transfer::State state)
{
    switch (state) {
    case Transfer::State::Waiting:
        return QCoreApplication::translate("Transfer", "Waiting");
    case Transfer::State::Connecting:
        return QCoreApplication::translate("Transfer", "Connecting");
    case Transfer::State::Downloading:
        return QCoreApplication::translate("Transfer", "Downloading");
    case Transfer::State::Paused:
        return QCoreApplication::translate("Transfer", "Paused");
    case Transfer::State::Finishing:
        return QCoreApplication::translate("Transfer", "Finishing");
    case Transfer::State::Finished:
        return QCoreApplication::translate("Transfer", "Finished");
    case Transfer::State::Failed:
        return QCoreApplication::translate("Transfer", "Failed");
    }
    return QString();
}

QString sentence(const Row &row)
{
    // A saved text is already complete and comes first: plainSentence() has no case for it and
    // would give the bare state name.
    if (row.status.reason == TransferStatus::Reason::SavedText)
        return row.status.detail;
    const QString text = plainSentence(row);
    if (!row.status.simulated)
        return text;
    //: A row of the demo, which moves no data: "Downloading (simulated)".
    return QCoreApplication::translate("SimulatedTransfer", "%1 (simulated)").arg(text);
}

QString sentence(const Transfer &transfer)
{
    return sentence(Row::of(transfer));
}

QString failure(const Row &row)
{
    const TransferStatus &status = row.status;
    // Callers may pass a row in any state; an empty text means that there is no failure to
    // explain.
    if (row.state != Transfer::State::Failed)
        return QString();
    if (status.reason == TransferStatus::Reason::SavedText) {
        // A list of an earlier run kept the text alone, in its language.
        const QString failed = QCoreApplication::translate("Transfer", "Failed: %1").arg(QString());
        // If the translated prefix does not match, as after a change of language, the whole text
        // is returned instead of a wrong cut.
        return !failed.isEmpty() && status.detail.startsWith(failed)
            ? status.detail.mid(failed.size())
            : status.detail;
    }
    if (status.reason == TransferStatus::Reason::Cancelled)
        return QCoreApplication::translate("Download", "Cancelled");
    // A failed row with any other reason has no explanation; forms() does not ask for one then.
    if (status.reason != TransferStatus::Reason::Error)
        return QString();
    // Gives "refused (after 5 retries)". The parenthesis is an aside that withoutAsides() can drop
    // in a narrow column.
    if (status.retry > 0)
        return QCoreApplication::translate("RetrySchedule", "%1 (after %n retries)", nullptr, status.retry)
            .arg(status.detail);
    return status.detail;
}

QStringList finishedNotes(const Row &row)
{
    QStringList notes;
    const TransferStatus &status = row.status;
    // A saved text cannot be taken apart into notes, so the list stays empty for it.
    if (row.state != Transfer::State::Finished
        || status.reason == TransferStatus::Reason::SavedText)
        return notes;
    if (!row.confirmed) {
        // Without its last parenthesis ("(3 bytes saved)"): a holder's own stays.
        QString reason = unconfirmed(row);
        // "Unconfirmed: the server did not state the size (3 bytes saved)" is cut at its last "(",
        // leaving the reason.
        const int open = reason.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && reason.endsWith(QLatin1Char(')')))
            reason = reason.left(open).trimmed();
        // The note gets a small first letter, like the others in the list; the test guards at(0)
        // against an empty text.
        if (!reason.isEmpty())
            reason[0] = reason.at(0).toLower();
        notes << reason;
    } else if (status.reason == TransferStatus::Reason::CompletedElsewhere) {
        // "Finished (completed by ...)": what the translation puts in its
        // parenthesis, else all of it.
        const QString whole = QCoreApplication::translate("Download", "Finished (completed by %1)").arg(status.holder);
        // The first "(" is taken here, unlike above, because the holder's name may contain one
        // itself. For "Finished (completed by X)" open is 9 and the size 25, so mid(10, 14) gives
        // "completed by X".
        const int open = whole.indexOf(QLatin1Char('('));
        notes << (open >= 0 && whole.endsWith(QLatin1Char(')'))
                      ? whole.mid(open + 1, whole.size() - open - 2)
                      : whole);
    }
    const QString note = noteText(status);
    // " (abc)" has 6 characters, and mid(2, 3) leaves "abc". A translation without that frame adds
    // no note.
    if (note.startsWith(QLatin1String(" (")) && note.endsWith(QLatin1Char(')')))
        notes << note.mid(2, note.size() - 3);
    const QString checked = checksumNote(status.checksum);
    if (!checked.isEmpty())
        notes << checked;
    return notes;
}

QString checksumNote(const ChecksumOutcome &outcome)
{
    using Kind = ChecksumOutcome::Kind;
    // The notes come without parentheses, so checkedNote() can wrap them and finishedNotes() can
    // list them. Both take an empty text to mean that there is nothing to say.
    switch (outcome.kind) {
    case Kind::None:
        return QString();
    case Kind::Matched:
        return QCoreApplication::translate("Download", "%1 ok").arg(outcome.algorithm);
    case Kind::MatchedPerList:
        return QCoreApplication::translate("Download", "%1 ok per %2").arg(outcome.algorithm, outcome.source);
    case Kind::NotListed:
        return QCoreApplication::translate("Download", "not checked: %1 does not list %2")
            .arg(outcome.source, outcome.fileName);
    case Kind::NotPublished:
        // Every list looked for: "SHA256SUMS or MD5SUMS".
        return QCoreApplication::translate("Download", "not checked: no %1 in the folder")
            .arg(PublishedChecksums::listNames().join(QCoreApplication::translate("Download", " or ")));
    case Kind::Unavailable:
        return QCoreApplication::translate("Download", "not checked: %1").arg(outcome.reason);
    }
    return QString();
}

// Gives callers outside this namespace the same note that sentence() appends, with its leading
// space and parentheses, or an empty text.
QString note(const TransferStatus &status)
{
    return noteText(status);
}

QString bytes(qint64 count)
{
    return Units::bytes(count);
}

QString timeLeft(qint64 seconds)
{
    // Tested before Units::remaining(), so a negative time gives an empty text and not a bare
    // "left".
    if (seconds < 0)
        return QString();
    //: The time a download still needs: "3 min left".
    return QCoreApplication::translate("StatusText", "%1 left").arg(Units::remaining(seconds));
}

QStringList forms(const Row &row, qint64 bytesPerSecond, bool withNote)
{
    if (downloadingWithAmount(row))
        return downloadingForms(row, bytesPerSecond, withNote, false);
    // The reason is what a failed or waiting row is for: the asides and
    // the state's word go first, the reason stays.
    const QString text = sentence(row);
    const QString plain = withoutAsides(text);
    // Cancelled is left out: its sentence has no "Failed:" in front, so the plain form is already
    // the shortest.
    const bool failed = row.state == Transfer::State::Failed
        && (row.status.reason == TransferStatus::Reason::Error
            || row.status.reason == TransferStatus::Reason::SavedText);
    // "Failed: refused (after 5 retries)" is followed by "Failed: refused" and "refused". A plain
    // "Paused" gives three equal forms, of which one stays.
    return unique({ text, plain, failed ? withoutAsides(failure(row)) : plain });
}

QString forRow(const Row &row, qint64 bytesPerSecond, bool withNote)
{
    const QStringList all = forms(row, bytesPerSecond, withNote);
    // The list is empty only when the sentence is, so the row then shows an empty text.
    return all.isEmpty() ? sentence(row) : all.first();
}

QString spokenForRow(const Row &row, qint64 bytesPerSecond, bool withNote)
{
    // Built in words from the numbers, not read back from the shown text, so it does not depend on
    // how a translation writes units. value(0) gives an empty string for an empty list.
    if (downloadingWithAmount(row))
        return downloadingForms(row, bytesPerSecond, withNote, true).value(0);
    return spoken(forRow(row, bytesPerSecond, withNote));
}

QString spokenBytes(qint64 count)
{
    return Units::spokenBytes(count);
}

QString spoken(const QString &shown)
{
    // Pairs a unit as shown with its singular and plural names.
    struct Word
    {
        const char *shortForm;
        const char *one;
        const char *many;
    };
    // The names are only marked for translation here and translated when used, so the static table
    // holds the same text whatever the language. The short forms are compared untranslated.
    static const Word words[] = {
        { "B", QT_TRANSLATE_NOOP("StatusText", "byte"), QT_TRANSLATE_NOOP("StatusText", "bytes") },
        { "KiB", QT_TRANSLATE_NOOP("StatusText", "kibibyte"),
          QT_TRANSLATE_NOOP("StatusText", "kibibytes") },
        { "MiB", QT_TRANSLATE_NOOP("StatusText", "mebibyte"),
          QT_TRANSLATE_NOOP("StatusText", "mebibytes") },
        { "GiB", QT_TRANSLATE_NOOP("StatusText", "gibibyte"),
          QT_TRANSLATE_NOOP("StatusText", "gibibytes") },
        { "TiB", QT_TRANSLATE_NOOP("StatusText", "tebibyte"),
          QT_TRANSLATE_NOOP("StatusText", "tebibytes") },
        { "PiB", QT_TRANSLATE_NOOP("StatusText", "pebibyte"),
          QT_TRANSLATE_NOOP("StatusText", "pebibytes") },
        { "EiB", QT_TRANSLATE_NOOP("StatusText", "exbibyte"),
          QT_TRANSLATE_NOOP("StatusText", "exbibytes") },
        { "s", QT_TRANSLATE_NOOP("StatusText", "second"),
          QT_TRANSLATE_NOOP("StatusText", "seconds") },
        { "min", QT_TRANSLATE_NOOP("StatusText", "minute"),
          QT_TRANSLATE_NOOP("StatusText", "minutes") },
        { "h", QT_TRANSLATE_NOOP("StatusText", "hour"), QT_TRANSLATE_NOOP("StatusText", "hours") },
    };
    // A number, a space, a unit that no letter or digit follows; "48.0
    // MiB/200 MiB" and "3 min" alike, in the user's numbers. A translation
    // may name the times otherwise: those stay as they are shown. Read by
    // hand: this runs for every change of a row.
    const QChar point = QString(QLocale().decimalPoint()).at(0);
    // Checks the bounds itself, so it may be asked about a position past the end, such as end + 1
    // below.
    const auto isDigit = [&shown](int at) { return at < shown.size() && shown.at(at).isDigit(); };
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    QString result;
    // Everything before last has been handled; unmatched text stays uncopied until the next match
    // or the end.
    int last = 0;
    int i = 0;
    while (i < shown.size()) {
        if (!isDigit(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (isDigit(end))
            ++end;
        // The decimal point belongs to the number only if a digit follows, so the full stop in
        // "took 5." does not.
        if (end < shown.size() && shown.at(end) == point && isDigit(end + 1)) {
            end += 1;
            while (isDigit(end))
                ++end;
        }
        const Word *found = nullptr;
        int unitEnd = end + 1;
        if (end < shown.size() && shown.at(end) == QLatin1Char(' ')) {
            // Takes the whole word after the space, so "5 sets" is compared as "sets" and not
            // mistaken for "5 s".
            while (unitEnd < shown.size() && isWordChar(shown.at(unitEnd)))
                ++unitEnd;
            const QStringView unit = QStringView(shown).mid(end + 1, unitEnd - end - 1);
            for (const Word &word : words) {
                if (unit == QLatin1String(word.shortForm)) {
                    found = &word;
                    break;
                }
            }
        }
        if (!found) {
            // Moves on by one character without copying: last is unchanged, so the skipped text is
            // added with the next match or by the final mid().
            ++i;
            continue;
        }
        const QString number = shown.mid(i, end - i);
        result += shown.mid(last, i - last);
        // Compared as text, so "1 min" takes the singular and "1.00 GiB" the plural.
        const char *const name = number == QLatin1String("1") ? found->one : found->many;
        result += number + QLatin1Char(' ') + QCoreApplication::translate("StatusText", name);
        last = unitEnd;
        // "48.0 MiB/200 MiB", the short form of "48.0 MiB of 200 MiB".
        if (last < shown.size() && shown.at(last) == QLatin1Char('/')) {
            //: Read aloud between two amounts: "48 mebibytes of 200 mebibytes".
            result += QLatin1Char(' ') + QCoreApplication::translate("StatusText", "of")
                + QLatin1Char(' ');
            ++last;
        }
        // Goes on after the unit and the slash: "48.0 MiB/200 MiB, 3 min" becomes "48.0 mebibytes
        // of 200 mebibytes, 3 minutes".
        i = last;
    }
    // Adds the rest; a text without any known unit comes back unchanged, since last is still 0.
    result += shown.mid(last);
    return result;
}

} // namespace StatusText
