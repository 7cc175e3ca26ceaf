// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SAVEDLIST_H
#define SAVEDLIST_H

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

#include "statefile.h"

class Download;
class DownloadManager;
class Transfer;
class TransferList;

/*
 * The download list kept between runs, in the manager's state file (see
 * StateFile): restore() brings its rows back as downloads, save() writes the
 * rows of the list as it is now. The list itself (its order, what is in it)
 * is a TransferList (setList()), or whatever setRows() gives.
 *
 * Progress moves many times a second, so a change of state is written a
 * little later, gathered with the others (scheduleSave()): the rows are
 * taken when the state file writes, as often as its write interval allows
 * (StateFile::setWriteIntervalMs(); at once without one). The program saves
 * once more on quit. Transfers without a URL (the simulated demo) are not
 * kept.
 */
class SavedList : public QObject
{
    Q_OBJECT

public:
    // manager must outlive this; it owns the state file.
    explicit SavedList(DownloadManager *manager, QObject *parent = nullptr);
    ~SavedList() override;

    // The rows to save, in the order shown; asked at every save. Without
    // them (the default, or once they are gone) nothing is written: an
    // empty list would lose the saved one.
    using Rows = std::function<QVector<Transfer *>()>;
    void setRows(const Rows &rows);
    // The rows of list, which must outlive this or be taken back (null).
    void setList(const TransferList *list);

    // The saved rows as downloads, as they were: unfinished ones queued
    // again, paused, finished and failed ones left as they were until the
    // user acts. The caller takes them; each is followed (see
    // saveOnStateChanges()). Empty without a state file.
    QList<Download *> restore();

    // Saves soon after transfer's state changes (not on progress alone).
    void saveOnStateChanges(Transfer *transfer);
    // Saves within the state file's write interval, gathered with other
    // changes.
    void scheduleSave();
    bool isSavePending() const;
    // Writes the list now. False, with saveFailed(), when the file cannot
    // be written; true without a state file or rows.
    bool save();

Q_SIGNALS:
    // message is for the user: "The download list could not be saved: ...".
    void saveFailed(const QString &message);

private:
    QList<StateFile::Row> rowsNow() const;
    void reportFailure(const QString &error);

    DownloadManager *m_manager;
    Rows m_rows;
};

#endif // SAVEDLIST_H
