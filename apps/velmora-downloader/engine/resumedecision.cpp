// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "resumedecision.h"

#include "httpresponse.h"

#include <QCoreApplication>

namespace ResumeDecision {

namespace {

Decision make(Action action, const QString &reason = QString())
{
    Decision decision;
    decision.action = action;
    decision.reason = reason;
    return decision;
}

Decision make(Action action, TransferStatus::Note note)
{
    Decision decision;
    decision.action = action;
    decision.note.note = note;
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
        Decision decision = make(Action::Complete, TransferStatus::Note::AlreadyWhole);
        decision.total = range.total;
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
        if (!range.valid || range.first != request.offset)
            return make(Action::Restart,
                        QCoreApplication::translate("ResumeDecision",
                                                    "the server resumed at the wrong place"));
        if (changed(request.validator, response.validator)
            || (request.expected >= 0 && range.total >= 0 && range.total != request.expected))
            return make(
                Action::Restart,
                QCoreApplication::translate("ResumeDecision", "the file changed on the server"));
        decision = make(Action::Append, TransferStatus::Note::ResumedAt);
        decision.note.resumedAt = request.offset;
        decision.total = range.total;
        // A 206 without a validator of its own does not unset the one the
        // part was written under.
        decision.validator = response.validator.isEmpty() ? request.validator : response.validator;
        return decision;
    }
    if (request.offset > 0) {
        // The server sent the whole file again: start the .part over.
        decision = make(Action::StartOver,
                        changed(request.validator, response.validator)
                            ? TransferStatus::Note::RestartedFileChanged
                            : TransferStatus::Note::RestartedCannotResume);
    } else if (response.status == 206) {
        // A range that covers the whole file ("bytes 0-999/1000") is the
        // file, as curl, wget and aria2 take it; any other part is not.
        const HttpResponse::ContentRange range =
            HttpResponse::parseContentRange(response.contentRange);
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
    decision.total = response.contentLength;
    decision.validator = response.validator;
    return decision;
}

} // namespace ResumeDecision
