// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef URLINTAKE_H
#define URLINTAKE_H

#include "checksum.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class DownloadTableBinding;
class SavedList;
class Transfer;
class TransferList;

/*
 * Turns what the user typed, pasted or dropped into rows: each line goes to
 * the download list (TransferList::offer(), which reads it, compares it
 * with the list and makes the download), each new download is kept in the
 * saved list if there is one, and a URL already in the list is pointed out
 * instead of fetched twice. What became of the input is said in one
 * message.
 *
 * A long paste goes in over several turns of the event loop, a slice of
 * some milliseconds each, so that the window repaints and takes keys while
 * 10,000 URLs become rows; each slice says how far it got (progress()) and
 * has the list saved and the title brought up to date once. Text added
 * meanwhile queues behind it, in order.
 */
class UrlIntake : public QObject
{
    Q_OBJECT

public:
    // Adds to the binding's list, whose manager makes the downloads.
    explicit UrlIntake(DownloadTableBinding *binding, QObject *parent = nullptr);

    // A URL checked by TransferList::read(), and the
    // checksum its file must have (none when null), as the add dialog
    // gives them.
    struct Entry
    {
        QUrl url;
        Checksum checksum;
    };

    void setSavedList(SavedList *list) { m_savedList = list; }

    // See DownloaderWindow::addUrl() and addUrls(). addUrls() returns the
    // rows added before it returns; a long paste goes on after that.
    bool addUrl(const QString &text, const Checksum &checksum = Checksum());
    int addUrls(const QStringList &texts);

    // The add dialog's URLs, into folder: each new one a row, each already
    // in the list pointed out, as for a paste. Returns the rows added.
    int addEntries(const QList<Entry> &entries, const QString &folder);

    // Lines still to go in, of a long paste.
    bool isAdding() const { return !m_queue.isEmpty(); }
    // Takes in what is left at once (the window is closing).
    void finishAdding();

    // The non-blank lines of texts, trimmed.
    static QStringList splitLines(const QStringList &texts);
    // The row that already has url, or -1.
    int rowOfUrl(const QUrl &url) const;

Q_SIGNALS:
    // For the status bar; an empty text clears it.
    void message(const QString &text);
    // Rows that already held what was added: to be selected and shown.
    void pointOut(const QList<int> &rows);
    // A row was added at the end: to be scrolled into view.
    void added(int row);
    // Several rows were added at once (a paste, a drop, the add dialog):
    // the first of them, to be shown and selected.
    void addedSeveral(int firstRow);
    // A long paste is under way: done of total lines are in.
    void progress(int done, int total);
    // A slice of a paste added rows, or the paste ended.
    void batchAdded();

private:
    // Lines of one slice. A small paste is a single slice, taken at once.
    // At least SliceLines, then on until SliceMs have passed, and never
    // more than SliceMaxLines, however fast the machine.
    static const int SliceLines = 400;
    static const int SliceMaxLines = 1000;
    static const int SliceMs = 12;

    // Follows an added download in the saved list.
    void follow(Transfer *transfer);
    void takeSlice(qint64 budgetMs);
    void report();

    DownloadTableBinding *m_binding;
    TransferList *m_list;
    SavedList *m_savedList = nullptr;

    // The paste under way, and what became of it so far.
    QStringList m_queue;
    int m_next = 0;
    int m_added = 0;
    QStringList m_invalid;
    QString m_firstError;
    QList<QPointer<Transfer>> m_known;
    QPointer<Transfer> m_firstAdded; // of the paste under way
    QSet<const Transfer *> m_knownSet;
    QTimer m_slice;
};

#endif // URLINTAKE_H
