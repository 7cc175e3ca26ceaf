// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADTABLEBINDING_H
#define DOWNLOADTABLEBINDING_H

#include "rateestimator.h"
#include "transfer.h"
#include "transferlist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>

class MyQDownloadTable;

/*
 * Keeps a MyQDownloadTable in step with a TransferList: one row per
 * transfer, in the same order. The table only knows row numbers; the list
 * says which transfer a row belongs to, and this binding only mirrors what
 * the list says has changed.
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
    using Summary = TransferList::Summary;

    // Shows list, which must outlive the binding.
    DownloadTableBinding(MyQDownloadTable *table, TransferList *list, QObject *parent = nullptr);
    // Shows a list of its own, with no manager behind it.
    explicit DownloadTableBinding(MyQDownloadTable *table, QObject *parent = nullptr);

    TransferList *list() const { return m_list; }

    // The list's own, for the window's parts that act on rows.
    void add(Transfer *transfer) { m_list->add(transfer); }
    void remove(Transfer *transfer) { m_list->remove(transfer); }
    void take(const QList<Transfer *> &transfers) { m_list->take(transfers); }
    int rowOf(const Transfer *transfer) const { return m_list->rowOf(transfer); }
    int rowOfUrl(const QUrl &url) const { return m_list->rowOfUrl(url); }
    // The transfer of the table's row. While rows go out of the table (and
    // the selection reports on rows halfway through), every row keeps its
    // number until the last is out, those gone already as empty places.
    Transfer *transferAt(int row) const
    {
        return m_removing.isEmpty() ? m_list->at(row) : m_removing.value(row);
    }
    int count() const { return m_list->count(); }
    const QVector<Transfer *> &transfers() const
    {
        return m_removing.isEmpty() ? m_list->transfers() : m_removing;
    }

    // What a double-click on the row does, for the keyboard and the menus:
    // flips the row's Operation box and pauses or resumes its transfer. False
    // if the row is locked or does not exist.
    bool toggle(int row);

    // Whether the user may pause, resume or retry the row right now.
    bool canPause(int row) const;
    bool canResume(int row) const;
    bool canRetry(int row) const;

    // Removes the rows of all finished transfers; returns how many went.
    int removeFinished() { return m_list->removeFinished(); }

    bool allDone() const { return m_list->allDone(); }
    bool allFinished() const { return m_list->allFinished(); }
    Summary summary() const { return m_list->summary(); }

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
        // What the Status cell was last written for.
        Transfer::State state = Transfer::State::Waiting;
        TransferStatus status;
        bool confirmed = true;
        // What the transfer adds to "Downloading", and since when: said
        // for a few seconds, then the row goes back to amount and time.
        TransferStatus note;
        qint64 noteSince = -1;
        QString wholeStatus; // with the note, for the tooltip
        qint64 spokenSize = -2;
        qint64 spokenRate = -2;
    };

    void inserted(int row);
    void removed(const QVector<int> &rows, const QList<Transfer *> &transfers);
    // Writes the cells of the fields that moved.
    void refresh(Transfer *transfer, Transfer::Fields fields);
    // The Status cell, unless it was written less than a moment ago for the
    // same status; true when it was written (and the row decorated).
    bool refreshStatus(int row, const Transfer *transfer, RowState &state, qint64 now);
    void refreshRunning();
    void decorate(int row, const Transfer *transfer);
    void startRequested(quint32 row);
    void stopRequested(quint32 row);

    MyQDownloadTable *m_table;
    TransferList *m_list;
    QVector<Transfer *> m_removing; // the table's rows while rows go
    QHash<const Transfer *, RowState> m_state;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    QTimer m_tick; // brings the time left up to date while rows download
};

#endif // DOWNLOADTABLEBINDING_H
