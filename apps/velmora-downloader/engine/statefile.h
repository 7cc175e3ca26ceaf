// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STATEFILE_H
#define STATEFILE_H

#include "transferstatus.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTimer;

/*
 * What the client keeps between runs, in one JSON file:
 *  - for every unfinished "<name>.part", the URL it holds, the validator
 *    (ETag or Last-Modified) and the total the server stated, so that a later
 *    run continues it only while it is the same file, and, where several
 *    connections fill it, its ranges (a record whose ranges do not make up
 *    the file is dropped; files without them still load);
 *  - the window's list of rows.
 * Every write re-reads the file under a lock file, applies this client's
 * changes and writes it back atomically (QSaveFile), so two running clients
 * do not lose each other's entries and a crash never leaves half a file. A
 * damaged file is set aside as "<file>.damaged" and reads as empty; the
 * copies of earlier damage move to "<file>.damaged.1", ".2" and so on, the
 * oldest dropped beyond KeptDamagedCopies.
 *
 * By default each change is written at once. With a write interval the
 * changes are kept in memory (where partsFor() sees them at once) and
 * written together by the event loop, at most once per interval and no later
 * than one interval after a change, and on flush() and destruction: a
 * client killed outright loses at most the last interval. Each write costs
 * a lock file and two fdatasync calls, far more than a small download.
 *
 * The file is private: mode 0600 in a folder of mode 0700, both tightened
 * when found wider. User names and passwords of URLs are never written; a
 * URL that had them is marked (hadCredentials), so that a later run knows
 * to ask for them again. Query strings are kept: a signed URL cannot be
 * continued without its query, and the file's mode keeps it as private as
 * the user's own files.
 */
class StateFile
{
public:
    struct Part
    {
        QString partPath; // absolute
        QUrl url;
        QByteArray validator;
        qint64 total = -1;
        bool hadCredentials = false; // url had a user name or password, not kept
        // Where several connections fill the .part: its ranges and how far
        // each got (SegmentPlan::encode()). Empty for a .part that holds
        // the file's first bytes, as many as its size. The file keeps the
        // validator of such a record apart ("rangesValidator"), so that a
        // client that knows no ranges starts the .part over.
        QByteArray segments = QByteArray();
        QString checksum {}; // what the file must match ("sha256=HEX"), if anything
    };
    struct Row
    {
        QUrl url;
        QString directory; // absolute
        QString fileName; // empty until the server named the file
        QString state; // Transfer::State's key, e.g. "Downloading"
        // The status as text alone, as lists of earlier versions kept it, in
        // the language of the run that wrote it ("Failed: HTTP 404 Not
        // Found"; the state's key for its bare name). Rows of this version
        // keep status instead, and here only the state's key, which an
        // earlier version reads as the state's bare name; a row restored
        // from an earlier list with no more than its text keeps that.
        QString statusText;
        qint64 total = -1;
        qint64 received = 0;
        bool hadCredentials = false; // url had a user name or password, not kept
        qint64 rateLimit = 0; // bytes per second of the row's own limit; 0: none
        QString checksum {}; // what the file must match ("sha256=HEX"), if anything
        // Finished, but no one stated its size. Lists that kept only a
        // status text say it there; the reader takes it from that.
        bool unconfirmed = false;
        // Why the row is in its state, as values; a run in any language words
        // them in its own. hasStatus is false for a row of an earlier list.
        TransferStatus status {};
        bool hasStatus = false;
    };

    // The most damaged copies kept beside the file, the newest included.
    static const int KeptDamagedCopies = 5;

    explicit StateFile(const QString &path);
    ~StateFile();
    StateFile(const StateFile &) = delete;
    StateFile &operator=(const StateFile &) = delete;

    // "<app data>/state.json", e.g. ~/.local/share/velmora-downloader/state.json.
    static QString defaultPath();
    QString path() const { return m_path; }

    // Reads the file. False when it exists but is damaged: errorString()
    // says why and where the file was moved aside, and the state is empty.
    bool load();
    // Where the damaged copy of the given age is kept: 0 for the newest,
    // "<file>.damaged", then "<file>.damaged.1" and so on.
    QString damagedCopyPath(int age) const;
    QString errorString() const { return m_error; }

    QList<Part> parts() const { return m_parts; }
    QList<Row> rows() const { return m_rows; }
    // The record of a .part holding url (compared without user name and
    // password) inside directory, if any.
    QList<Part> partsFor(const QUrl &url, const QString &directory) const;

    // Each writes the file, at once or (with a write interval) soon; false
    // (and errorString()) when a write at once fails.
    bool putPart(const Part &part);
    bool removePart(const QString &partPath);
    bool setRows(const QList<Row> &rows);

    // 0 (the default): every change is written at once.
    int writeIntervalMs() const { return m_writeIntervalMs; }
    void setWriteIntervalMs(int ms);
    // Writes what is pending now; true when that worked or nothing was.
    bool flush();
    bool hasPendingChanges() const;

    // The rows, asked for only when they are written: after rowsChanged()
    // the list is built once per write, not once per change. The source
    // must outlive the state file or be cleared.
    void setRowSource(std::function<QList<Row>()> source);
    bool rowsChanged();

    // Told the reason when a write that was put off fails.
    void setErrorHandler(std::function<void(const QString &)> handler);

private:
    struct PendingPart
    {
        bool remove = false;
        Part part;
    };
    enum class PendingRows { None, Given, FromSource };

    bool changed();
    void scheduleWrite();
    bool write();
    bool failed();
    bool read(QList<Part> *parts, QList<Row> *rows, QString *error) const;
    static void applyPart(QList<Part> *parts, const QString &partPath, const Part *part);
    // Mode 0700 for the folder and 0600 for the file, where they are wider.
    void tighten() const;

    QString m_path;
    QString m_error;
    QList<Part> m_parts;
    QList<Row> m_rows;

    int m_writeIntervalMs = 0;
    std::unique_ptr<QTimer> m_writeTimer;
    QElapsedTimer m_sinceWrite;
    QHash<QString, PendingPart> m_pendingParts; // by part path
    PendingRows m_pendingRows = PendingRows::None;
    std::function<QList<Row>()> m_rowSource;
    std::function<void(const QString &)> m_errorHandler;
};

#endif // STATEFILE_H
