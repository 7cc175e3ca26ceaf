// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADTABLEBINDING_H
#define DOWNLOADTABLEBINDING_H

#include "rateestimator.h"
#include "transfer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>

class MyQDownloadTable;

/*
 * Keeps a MyQDownloadTable in step with a list of transfers: one row per
 * transfer, in the same order. The table only knows row numbers, and those
 * shift whenever a row above is removed, so this list is the one place that
 * says which transfer a row belongs to.
 *
 * Besides the table's own cells it gives every row what the table leaves to
 * its application: rows that can be selected, a Status text a person can
 * read (amount, time left), a Status colour for failed and paused rows, and
 * tooltips with the whole name, the URL and where the file goes.
 */
class DownloadTableBinding : public QObject
{
    Q_OBJECT

public:
    // Counts over the whole list, for the window's title and notices.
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

    explicit DownloadTableBinding(MyQDownloadTable *table, QObject *parent = nullptr);

    // Takes ownership and appends a row for it.
    void add(Transfer *transfer);
    // Takes the transfer's row out and deletes the transfer later. It stops
    // nothing: stop a running transfer first.
    void remove(Transfer *transfer);
    // Takes the rows of transfers out and hands the transfers back to the
    // caller, who owns them from then on (to delete, or to add() again).
    // One pass however many go. It stops nothing.
    void take(const QList<Transfer *> &transfers);

    int rowOf(const Transfer *transfer) const { return m_index.value(transfer, -1); }
    // The row of the transfer whose URL is url by Transfer::isSameUrl(), or
    // -1; at the cost of a hash look-up.
    int rowOfUrl(const QUrl &url) const;
    Transfer *transferAt(int row) const { return m_rows.value(row); }
    int count() const { return m_rows.size(); }
    const QVector<Transfer *> &transfers() const { return m_rows; }

    // What a double-click on the row does, for the keyboard and the menus:
    // flips the row's Operation box and pauses or resumes its transfer. False
    // if the row is locked or does not exist.
    bool toggle(int row);

    // Whether the user may pause, resume or retry the row right now.
    bool canPause(int row) const;
    bool canResume(int row) const;
    bool canRetry(int row) const;

    // Removes the rows of all finished transfers; returns how many went.
    int removeFinished();

    bool allDone() const;
    bool allFinished() const;
    Summary summary() const;

    // Milliseconds on a monotonic clock; tests put in a clock of their own.
    using Clock = std::function<qint64()>;
    void setClock(const Clock &clock);

Q_SIGNALS:
    // Every transfer in the list is finished or failed.
    void allTransfersDone();
    // A row was added or removed, or changed what it shows.
    void rowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowState
    {
        RateEstimator rate;
        qint64 statusWrittenAt = -1;
        Transfer::State state = Transfer::State::Waiting;
        QString transferText;
        // What the transfer adds to "Downloading", and since when: said
        // for a few seconds, then the row goes back to amount and time.
        QString note;
        qint64 noteSince = -1;
        QString wholeStatus; // with the note, for the tooltip
        qint64 spokenSize = -2;
        qint64 spokenRate = -2;
    };

    void refresh(Transfer *transfer);
    void refreshRunning();
    void decorate(int row, const Transfer *transfer);
    void reindexFrom(int row);
    void startRequested(quint32 row);
    void stopRequested(quint32 row);

    MyQDownloadTable *m_table;
    QVector<Transfer *> m_rows;
    QHash<const Transfer *, RowState> m_state;
    // Row numbers and URLs of the rows, so that finding a row is not a walk
    // over all of them: the list may hold 100,000.
    QHash<const Transfer *, int> m_index;
    QHash<QUrl, const Transfer *> m_byUrl;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_tick; // brings the time left up to date while rows download
};

#endif // DOWNLOADTABLEBINDING_H
