// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "resumedecision.h"

#include "httpresponse.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace ResumeDecision {

namespace {

QString describeSize(qint64 bytes)
{
    // The "Download" context and this source text are looked up again in resumedAt(), which reads
    // the number back out of the note. Change them in both places, or resumed notes stop being
    // recognised.
    return QCoreApplication::translate("Download", "%1 bytes").arg(bytes);
}

// The action picks the field the text lands in: Restart and Fail fill reason, the others fill
// note. total stays -1 and validator empty until decide() or rangeNotSatisfiable() sets them.
Decision make(Action action, const QString &reasonOrNote = QString())
{
    Decision decision;
    decision.action = action;
    if (action == Action::Restart || action == Action::Fail)
        decision.reason = reasonOrNote;
    else
        decision.note = reasonOrNote;
    return decision;
}

// A missing validator on either side proves nothing, so it counts as unchanged. Only two non-empty
// values that differ byte for byte report a new version of the file.
bool changed(const QByteArray &before, const QByteArray &now)
{
    return !before.isEmpty() && !now.isEmpty() && before != now;
}

// The server says where its file ends ("bytes */total"): a .part of
// exactly that size is the whole file already.
Decision rangeNotSatisfiable(const Request &request, const Response &response)
{
    const HttpResponse::ContentRange range = HttpResponse::parseContentRange(response.contentRange);
    if (range.valid && range.first < 0 && range.total == request.offset) {
        Decision decision =
            make(Action::Complete,
                 QLatin1String(" (")
                     + QCoreApplication::translate("ResumeDecision",
                                                   "the saved part already held the whole file")
                     + QLatin1Char(')'));
        decision.total = range.total;
        // The bytes on disk were written under the request's validator, and nothing new was
        // received, so that one is carried on.
        decision.validator = request.validator;
        return decision;
    }
    return make(Action::Restart,
                range.valid && range.total >= 0 && range.total < request.offset
                    ? QCoreApplication::translate(
                        "ResumeDecision", "the saved part was longer than the file on the server")
                    : QCoreApplication::translate("ResumeDecision",
                                                  "the server could not continue the saved part"));
}

} // namespace

// The order of the cases matters. A 416 to a ranged request is settled first, then a 206 that may
// continue the .part, then any other answer to a ranged request, and last the answers to a request
// from byte 0. Each later branch relies on the earlier ones having returned.
Decision decide(const Request &request, const Response &response)
{
    if (response.status == 416 && request.offset > 0)
        return rangeNotSatisfiable(request, response);

    Decision decision;
    if (request.offset > 0 && response.status == 206) {
        // "bytes first-last/total": only a part that starts where the file
        // ends, of the same version of the file, may be appended.
        const HttpResponse::ContentRange range =
            HttpResponse::parseContentRange(response.contentRange);
        // A body that starts elsewhere would corrupt the file: with offset 500, appending "bytes
        // 400-999/1000" would write 100 bytes twice. A Content-Range that cannot be parsed is
        // refused too, since the start is then unknown.
        if (!range.valid || range.first != request.offset)
            return make(Action::Restart,
                        QCoreApplication::translate("ResumeDecision",
                                                    "the server resumed at the wrong place"));
        // The sizes catch a change that the validators cannot show, such as a recorded total of
        // 1000 against a stated 1200 when the server sends no validator. A size of -1 on either
        // side is unknown and skips that comparison.
        if (changed(request.validator, response.validator)
            || (request.expected >= 0 && range.total >= 0 && range.total != request.expected))
            return make(
                Action::Restart,
                QCoreApplication::translate("ResumeDecision", "the file changed on the server"));
        decision = make(Action::Append,
                        QLatin1String(" (")
                            + QCoreApplication::translate("ResumeDecision", "resumed at %1")
                                  .arg(describeSize(request.offset))
                            + QLatin1Char(')'));
        // Taken from the range and not from contentLength, which for a 206 counts only the bytes
        // in this body: 600 when resuming at 400 of 1000.
        decision.total = range.total;
        // A 206 without a validator of its own does not unset the one the
        // part was written under.
        decision.validator = response.validator.isEmpty() ? request.validator : response.validator;
        return decision;
    }
    // Unlike Restart, StartOver uses the body already arriving, so no second request is needed.
    // The note differs by whether the validators prove a change; total and validator are set at
    // the end of the function.
    if (request.offset > 0) {
        // The server sent the whole file again: start the .part over.
        decision =
            make(Action::StartOver,
                 changed(request.validator, response.validator) ? QLatin1String(" (")
                         + QCoreApplication::translate("ResumeDecision",
                                                       "restarted: the file changed on the server")
                         + QLatin1Char(')')
                                                                : QLatin1String(" (")
                         + QCoreApplication::translate("ResumeDecision",
                                                       "restarted: the server cannot resume")
                         + QLatin1Char(')'));
    } else if (response.status == 206) {
        // A range that covers the whole file ("bytes 0-999/1000") is the
        // file, as curl, wget and aria2 take it; any other part is not.
        const HttpResponse::ContentRange range =
            HttpResponse::parseContentRange(response.contentRange);
        // Every condition must hold: "bytes 0-999/1000" passes with a length of 1000 or none
        // stated, but fails with a length of 600. An unknown total fails as well, because nothing
        // then shows that the last byte is the end of the file.
        const bool whole = range.valid && range.first == 0 && range.total >= 0
            && range.last == range.total - 1
            && (response.contentLength < 0 || response.contentLength == range.total);
        if (!whole)
            return make(Action::Fail,
                        QCoreApplication::translate("ResumeDecision",
                                                    "the server sent part of the file unasked"));
        decision = make(Action::Write);
        decision.total = range.total;
        decision.validator = response.validator;
        return decision;
    } else {
        decision = make(Action::Write);
    }
    // Reached by StartOver and by the Write of a response other than 206, where the body is the
    // whole file, so its length is the total, or -1 if not stated.
    decision.total = response.contentLength;
    decision.validator = response.validator;
    return decision;
}

// Finds the phrase that decide() puts in an Append note by building a pattern from the same two
// translations. The optional start and length cover the whole phrase, not just the number, and are
// left untouched when -1 is returned.
qint64 resumedAt(const QString &note, int *start, int *length)
{
    const QString outer = QCoreApplication::translate("ResumeDecision", "resumed at %1");
    const QString inner = QCoreApplication::translate("Download", "%1 bytes");
    const int o = outer.indexOf(QLatin1String("%1"));
    const int i = inner.indexOf(QLatin1String("%1"));
    if (o < 0 || i < 0)
        return -1;
    // A translation may write the number in the user's way ("%L1").
    const QString separator = QString(QLocale().groupSeparator());
    // The inner text sits where the outer "%1" was, so the English pattern is "resumed at ", the
    // digits, then " bytes". The fixed pieces are escaped so that punctuation in a translation is
    // matched literally.
    const QRegularExpression pattern(
        QRegularExpression::escape(outer.left(o) + inner.left(i)) + QStringLiteral("(\\d[\\d")
        + QRegularExpression::escape(separator) + QStringLiteral("]*)")
        + QRegularExpression::escape(inner.mid(i + 2) + outer.mid(o + 2)));
    const QRegularExpressionMatch match = pattern.match(note);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    // The group separators go first, as toLongLong() would refuse them: "1,000" becomes 1000. A
    // number too large for 64 bits clears ok and gives -1.
    const qint64 offset = match.captured(1).remove(separator).toLongLong(&ok);
    if (!ok)
        return -1;
    if (start)
        *start = match.capturedStart();
    if (length)
        *length = match.capturedLength();
    return offset;
}

} // namespace ResumeDecision
