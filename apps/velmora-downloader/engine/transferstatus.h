// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TRANSFERSTATUS_H
#define TRANSFERSTATUS_H

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What a checked file's digest came to, for the "(sha256 ok)" after
// Finished and the terminal's "saved" line.
struct ChecksumOutcome
{
    enum class Kind : quint8 {
        None, // nothing was to be checked
        Matched, // the checksum given with the URL matched
        MatchedPerList, // the folder's list (source) had it, and it matched
        NotListed, // source lists no fileName
        NotPublished, // the folder has none of the lists looked for
        Unavailable, // the list could not be fetched: reason
    };
    Kind kind = Kind::None;
    QString algorithm; // "sha256"
    QString source; // "SHA256SUMS"
    QString fileName; // the name the list was searched for
    QString reason;

    bool operator==(const ChecksumOutcome &o) const
    {
        return kind == o.kind && algorithm == o.algorithm && source == o.source
            && fileName == o.fileName && reason == o.reason;
    }
    bool operator!=(const ChecksumOutcome &o) const { return !(*this == o); }
};

/*
 * Why a transfer is in its state, and what it adds to it, as values the
 * engine fills: the words for them are the front ends' (StatusText, the
 * terminal's report), in the language of whoever reads them, so a list kept
 * by one run reads right in the next whatever its language.
 */
struct TransferStatus
{
    enum class Reason : quint8 {
        None, // the state says it all
        LookingForChecksums, // Connecting: the folder's checksum list (source) first
        ReadingSavedPart, // Downloading: the digest of a resumed .part is read first
        RetryingConnections, // Connecting or Downloading: some of its connections wait
        RetryPending, // Waiting: a retry's pause runs (retry of retries, retryLeftMs)
        RetryDue, // Waiting: the pause is over, a slot is awaited
        HeldElsewhere, // Waiting: holder has the .part
        CompletedElsewhere, // Finished: holder completed the .part
        Error, // Failed: detail says why
        Cancelled, // Failed: the user removed what was on disk
        SavedText, // restored from a list that kept only its text (detail)
    };
    // What a Connecting, Downloading or Finished row adds for a while.
    enum class Note : quint8 {
        None,
        ResumedAt, // continued at resumedAt
        AlreadyWhole, // the saved part already held the whole file
        RestartedFileChanged, // the file changed on the server
        RestartedCannotResume, // the server cannot resume
        RestartedChecksum, // the saved part did not match its checksum
        RestartedFileUrl, // file URLs cannot resume
        RestartedUncheckable, // the saved part cannot be checked against the server
        RestartedLinked, // noteDetail (the .part's name) had been replaced by a link
        Restarted, // noteDetail says why
    };

    Reason reason = Reason::None;
    // The cause in the engine's words ("connection refused", "HTTP 404 Not
    // Found"): of a failure, of a retry, of waiting connections.
    QString detail;
    // The HTTP status that ended the request, 0 when none did.
    int httpStatus = 0;
    // Who else holds or completed the .part: "another row of this window",
    // "velmora-downloader (process 42)".
    QString holder;
    // Retry retry of retries; retryLeftMs of its pause are left. A failure
    // that used retries keeps their count in retry.
    int retry = 0;
    int retries = 0;
    qint64 retryLeftMs = -1;
    // A pause the server asked for (Retry-After): how long it asked for,
    // the pause it got (shorter where the asked one was cut to what is
    // allowed), and when that pause ends. -1 and null for a pause of the
    // schedule's own.
    qint64 serverAskedMs = -1;
    qint64 serverPauseMs = -1;
    QDateTime retryUntil;
    // RetryingConnections: waiting of connections.
    int waitingConnections = 0;
    int connections = 0;

    Note note = Note::None;
    qint64 resumedAt = -1; // bytes, for Note::ResumedAt
    QString noteDetail;

    ChecksumOutcome checksum; // of a Finished row
    bool simulated = false; // a row of the demo, which moves no data

    bool operator==(const TransferStatus &o) const
    {
        return reason == o.reason && detail == o.detail && httpStatus == o.httpStatus
            && holder == o.holder && retry == o.retry && retries == o.retries
            && retryLeftMs == o.retryLeftMs && serverAskedMs == o.serverAskedMs
            && serverPauseMs == o.serverPauseMs && retryUntil == o.retryUntil
            && waitingConnections == o.waitingConnections && connections == o.connections
            && note == o.note && resumedAt == o.resumedAt && noteDetail == o.noteDetail
            && checksum == o.checksum && simulated == o.simulated;
    }
    bool operator!=(const TransferStatus &o) const { return !(*this == o); }

    // A status that is only a reason, or a failure with its cause.
    static TransferStatus of(Reason reason, const QString &detail = QString())
    {
        TransferStatus status;
        status.reason = reason;
        status.detail = detail;
        return status;
    }
    static TransferStatus failed(const QString &detail, int httpStatus = 0)
    {
        TransferStatus status = of(Reason::Error, detail);
        status.httpStatus = httpStatus;
        return status;
    }
    static TransferStatus withNote(Note note, const QString &noteDetail = QString())
    {
        TransferStatus status;
        status.note = note;
        status.noteDetail = noteDetail;
        return status;
    }
};

Q_DECLARE_METATYPE(TransferStatus)

#endif // TRANSFERSTATUS_H
