// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TRANSFER_H
#define TRANSFER_H

#include "transferstatus.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QUrl>

/*
 * One entry of the download list: whatever moves the bytes (a network
 * request or the simulated demo) keeps these fields current and announces
 * every change through changed(), saying which fields moved. What a row is
 * doing is values (state(), status()); the front ends word them.
 */
class Transfer : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Waiting, // queued, nothing requested yet
        Connecting, // a request is being set up; a pause cancels it
        Downloading, // bytes are arriving
        Paused, // stopped by the user, can be resumed
        Finishing, // all bytes are in, the file is being completed; locked
        Finished,
        Failed,
    };
    Q_ENUM(State)

    // What changed() says moved.
    enum class Field {
        Name = 0x1,
        Size = 0x2, // totalSize()
        Received = 0x4,
        Rate = 0x8,
        State = 0x10, // state() and status()
        Confirmed = 0x20,
        RateLimit = 0x40, // a Download's own speed limit
    };
    Q_DECLARE_FLAGS(Fields, Field)
    Q_FLAG(Fields)
    static Fields allFields() { return Fields(QFlag(0x7f)); }

    explicit Transfer(QObject *parent = nullptr);

    QString name() const { return m_name; }
    // -1 while the size is not known.
    qint64 totalSize() const { return m_totalSize; }
    qint64 received() const { return m_received; }
    // Bytes per second, averaged over about the last second.
    qint64 rate() const { return m_rate; }
    State state() const { return m_state; }
    // Why it is in its state, and what it adds to it.
    const TransferStatus &status() const { return m_status; }

    int percent() const;
    // All bytes are in and the file is being completed: the user may not
    // start or stop. (A row that is connecting can be paused: that cancels
    // the request.)
    bool isBusy() const;
    // Started from the user's point of view (what the Operation box shows).
    bool isActive() const;
    // Finished or failed: nothing more will happen without the user.
    bool isDone() const;
    // False for a finished transfer whose completeness cannot be known
    // because the source stated no size; its status says so.
    bool isConfirmed() const { return m_confirmed; }

    // What is transferred and where it goes; empty where that does not
    // apply (the simulated demo) or is not known yet. A transfer without a
    // URL moves no real data: it is neither kept between runs nor a
    // duplicate of anything.
    virtual QUrl url() const { return QUrl(); }
    // The URL had a user name or password that the saved list does not
    // keep: they are asked for again (see StateFile).
    virtual bool credentialsNotKept() const { return false; }
    // Finished, but the check of its folder's checksum list that was asked
    // for could not be made (the list could not be read, or does not name
    // the file); its status text says why.
    virtual bool isUnchecked() const { return false; }
    virtual QString filePath() const { return QString(); }
    virtual QString partFilePath() const { return QString(); }
    // The folder the file goes to (absolute).
    virtual QString directory() const { return QString(); }

    // Whether two URLs name the same download, the one rule for "already in
    // the list": the fragment never reaches the server, and "a/./b" is "a/b".
    static bool isSameUrl(const QUrl &a, const QUrl &b);
    // The form of url under which that rule compares, for a hash of the
    // list's URLs: isSameUrl(a, b) is sameUrlKey(a) == sameUrlKey(b) for
    // URLs that are not empty.
    static QUrl sameUrlKey(const QUrl &url);

    virtual void start() = 0;
    virtual void pause() = 0;
    // Continues a paused transfer, or retries a failed one.
    virtual void resume() = 0;
    // Stops the transfer and deletes what it has on disk short of a finished
    // file, for a row the user removes. False, with the reason, if something
    // stays. Nothing to delete by default.
    virtual bool discardPartial(QString *error = nullptr);

Q_SIGNALS:
    void changed(Transfer::Fields fields);
    // Emitted once each time the transfer reaches Finished or Failed.
    void done();

protected:
    void setName(const QString &name);
    void setTotalSize(qint64 size);
    void setReceived(qint64 received);
    void setRate(qint64 rate);
    void setConfirmed(bool confirmed);
    void setState(State state, const TransferStatus &status = TransferStatus());
    // For a subclass's own fields.
    void notify(Fields fields) { Q_EMIT changed(fields); }

private:
    QString m_name;
    qint64 m_totalSize = -1;
    qint64 m_received = 0;
    qint64 m_rate = 0;
    State m_state = State::Waiting;
    bool m_confirmed = true;
    TransferStatus m_status;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Transfer::Fields)

#endif // TRANSFER_H
