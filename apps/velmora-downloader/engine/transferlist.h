// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TRANSFERLIST_H
#define TRANSFERLIST_H

#include "checksum.h"
#include "transfer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

class Download;
class DownloadManager;

/*
 * The download list: the transfers in the order the user added them, and
 * the one place that knows which URL is in it already. Every front end (the
 * window, the terminal, a later start handing its URLs over) shows this list
 * and puts what the user gives it through offer(), so that a URL is checked
 * and compared by the same rules wherever it was typed; each front end words
 * the outcome for itself.
 *
 * Row numbers shift whenever a row above goes, so the list keeps an index
 * of them and one of the URLs: it may hold 100,000 transfers, and finding
 * one is a hash look-up, not a walk.
 */
class TransferList : public QObject
{
    Q_OBJECT

public:
    // Counts over the whole list, for a window's title and a terminal's
    // summary.
    struct Summary
    {
        int total = 0;
        int finished = 0;
        int failed = 0;
        int running = 0; // waiting, connecting, downloading or finishing
        int moving = 0; // of those, connecting, downloading or finishing
        int paused = 0;
        qint64 received = 0; // over the rows whose size is known
        qint64 size = 0;
        int sized = 0; // the rows whose size is known, finished ones included
        // How far the whole list is: the bytes of the rows whose size is
        // known, weighed by their share of the rows (a row whose size is
        // not known yet counts as not started), so that 29 finished rows of
        // 1001 read 3%, not 100%.
        int percent() const;
    };

    // What became of a line (or a URL) given to the list.
    struct Intake
    {
        enum class Outcome {
            Added, // a new download, in row
            Duplicate, // row has the same URL already (Transfer::isSameUrl())
            Skipped, // a blank line or a comment ("#" first): nothing was meant
            BadLine, // no URL and checksum can be read from it; see reason
            BadUrl, // urlText is no URL this client fetches; see reason
            Valid, // read() alone: a URL to fetch, not offered to any list
        };
        Outcome outcome = Outcome::Skipped;
        QString urlText; // the line's URL as written
        QUrl url; // as this client understands it, when it is one
        Checksum checksum; // the one the file must match; null for none
        QString reason; // why it is no URL, in the user's language
        int row = -1; // Added and Duplicate
        Transfer *transfer = nullptr; // Added and Duplicate

        bool isInvalid() const { return outcome == Outcome::BadLine || outcome == Outcome::BadUrl; }
    };

    // New downloads come from manager, which must outlive the list; without
    // one, the list only holds what it is given.
    explicit TransferList(DownloadManager *manager = nullptr, QObject *parent = nullptr);
    ~TransferList() override;

    DownloadManager *manager() const { return m_manager; }

    enum class LineKind {
        OfAList, // of a paste or an input file: "#" starts a comment
        Alone, // typed on its own: meant as a URL, whatever it starts with
    };

    // A user's line read and checked, without a list: a URL
    // (DownloadManager::urlFromUserInput()), perhaps followed by the
    // checksum its file must match ("URL  sha256=HEX", see UrlLine).
    static Intake read(const QString &line, LineKind kind = LineKind::OfAList);

    // A user's line as a download at the end of the list: read(), then
    // compared with every URL in the list, then made by the manager into
    // directory (the manager's folder when empty). A checksum that is not
    // null replaces the line's own.
    Intake offer(const QString &line, LineKind kind = LineKind::OfAList,
                 const Checksum &checksum = Checksum(), const QString &directory = QString());
    // The same for a URL read() already checked.
    Intake offerUrl(const QUrl &url, const Checksum &checksum = Checksum(),
                    const QString &directory = QString());

    // Takes ownership and appends it.
    void add(Transfer *transfer);
    // Takes the transfer out and deletes it later. It stops nothing: stop a
    // running transfer first.
    void remove(Transfer *transfer);
    // Takes transfers out and hands them back to the caller, who owns them
    // from then on (to delete, or to add() again). One pass however many
    // go. It stops nothing.
    void take(const QList<Transfer *> &transfers);
    // Removes the finished transfers and deletes them later; returns how
    // many went.
    int removeFinished();

    int rowOf(const Transfer *transfer) const { return m_index.value(transfer, -1); }
    // The row of the transfer whose URL is url by Transfer::isSameUrl(), or
    // -1.
    int rowOfUrl(const QUrl &url) const;
    Transfer *at(int row) const { return m_rows.value(row); }
    int count() const { return int(m_rows.size()); }
    const QVector<Transfer *> &transfers() const { return m_rows; }

    // Every transfer is finished or failed (true for an empty list).
    bool allDone() const;
    bool allFinished() const;
    Summary summary() const;

Q_SIGNALS:
    // A transfer was appended, at row.
    void inserted(int row);
    // transfers went out of the list, from rows (ascending, the numbers
    // they had); the rows below them have moved up.
    void removed(const QVector<int> &rows, const QList<Transfer *> &transfers);
    // transfer changed what it shows: the fields that moved.
    void changed(Transfer *transfer, Transfer::Fields fields);
    // Every transfer in the list is finished or failed.
    void allTransfersDone();

private:
    Intake create(Intake intake, const QString &directory);
    void reindexFrom(int row);

    DownloadManager *m_manager;
    QVector<Transfer *> m_rows;
    QHash<const Transfer *, int> m_index;
    // By Transfer::sameUrlKey().
    QHash<QUrl, const Transfer *> m_byUrl;
};

#endif // TRANSFERLIST_H
