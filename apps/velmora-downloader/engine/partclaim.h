// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PARTCLAIM_H
#define PARTCLAIM_H

#include "partfile.h"

#include <QObject>
#include <QString>
#include <QTimer>

/*
 * A download's claim on its .part against every other download, of this
 * process or another: whether someone else holds it (PartFile's lock),
 * waiting while they do, and what their letting go means. A .part that
 * vanished while another held it and whose file now has the final name was
 * completed by them: that holder renames only a .part whose size matched
 * what the server stated.
 */
class PartClaim : public QObject
{
    Q_OBJECT

public:
    // How often a waiting claim looks again.
    static const int PollMs = 500;

    enum class Check {
        Free, // nobody else holds it: the caller may open it
        Held, // another holds it: holder() says who; wait() for them
        CompletedElsewhere, // the one that held it completed the file
        Gone, // it vanished, or was finished under some other name
    };

    explicit PartClaim(QObject *parent = nullptr);

    // Whether partPath may be taken now; finalPath is the file the .part
    // becomes. The holder seen last (by wait()) tells a .part that was
    // completed from one that was deleted.
    Check check(const QString &partPath, const QString &finalPath);
    // Waits for owner to let go of partPath, looking again every PollMs.
    void wait(const PartFile::Owner &owner, const QString &partPath);
    void stop() { m_poll.stop(); }
    bool isWaiting() const { return m_poll.isActive(); }

    // What discard() did.
    enum class Discard {
        Deleted, // or there was nothing to delete
        Link, // a link there is not ours to delete, nor what it points to
        Held, // another download holds it: holder() says who
        Failed, // part's errorString() says why
    };
    // Deletes the .part at path, never through a link and never while
    // another download holds it: opened (and so locked) through part first.
    Discard discard(PartFile *part, const QString &path);

    // Who holds (or last held) the .part.
    const PartFile::Owner &holder() const { return m_holder; }
    // Takes note of a holder seen elsewhere (a lock met while opening).
    void noteHolder(const PartFile::Owner &owner) { m_holder = owner; }
    // The holder as a row names it: the name it had while it ran (a process
    // that has ended has none left), another row of this process, or the
    // other process.
    QString holderText() const;
    // Who completed the file, after check() said CompletedElsewhere.
    QString completedBy() const { return m_completedBy; }

Q_SIGNALS:
    // The holder let go: the .part may be free now.
    void released();
    // Another process holds it now.
    void holderChanged(const PartFile::Owner &owner);

private:
    void poll();

    PartFile::Owner m_holder;
    QString m_holderName;
    QString m_completedBy;
    QString m_path;
    QTimer m_poll;
};

#endif // PARTCLAIM_H
