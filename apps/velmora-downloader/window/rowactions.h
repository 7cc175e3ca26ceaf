// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef ROWACTIONS_H
#define ROWACTIONS_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

class DownloadTableBinding;
class MyQDownloadTable;
class QAction;
class QPoint;
class QWidget;
class SavedList;
class SpeedLimitMenu;
class Transfer;

/*
 * What the user can do with the selected rows, as actions for the buttons,
 * the keys and the row menu: pause or resume, retry, remove (asking first
 * about a .part on disk), open the file, show its folder, copy the URLs, and
 * remove the finished rows. Each action is enabled only where it applies to
 * a selected row (updateActions()). Prompts and the menu are the window's
 * children, modal to it. Besides those, what applies to the whole list:
 * pause all, resume all, clear the failed rows.
 *
 * A removal can be undone for a while (undoAction()): the rows wait aside,
 * paused, and come back as they were, at the end of the list. A .part the
 * user chose to delete is deleted only once the undo is over (or the window
 * goes), so that an undo never finds it gone.
 */
class RowActions : public QObject
{
    Q_OBJECT

public:
    RowActions(MyQDownloadTable *table, DownloadTableBinding *binding, QWidget *window);
    ~RowActions() override;

    // Removed rows are dropped from the saved list soon.
    void setSavedList(SavedList *list) { m_savedList = list; }

    // The toggle's text says Pause or Resume, for what the selection allows.
    QAction *toggleAction() const { return m_toggleAction; }
    QAction *retryAction() const { return m_retryAction; }
    QAction *removeAction() const { return m_removeAction; }
    QAction *openAction() const { return m_openAction; }
    QAction *showInFolderAction() const { return m_showInFolderAction; }
    QAction *copyUrlAction() const { return m_copyUrlAction; }
    QAction *removeFinishedAction() const { return m_removeFinishedAction; }
    QAction *pauseAllAction() const { return m_pauseAllAction; }
    QAction *resumeAllAction() const { return m_resumeAllAction; }
    QAction *clearFailedAction() const { return m_clearFailedAction; }
    QAction *undoAction() const { return m_undoAction; }
    // The row menu's Speed Limit: the selected downloads' own limit.
    SpeedLimitMenu *limitMenu() const { return m_limitMenu; }

    // How long a removal can be undone, in milliseconds.
    void setUndoTimeout(int ms) { m_undoTimer.setInterval(ms); }
    bool canUndo() const { return !m_removed.isEmpty(); }

    // The selected rows from the top, or the current row when none is
    // selected; and their transfers.
    QList<int> selectedRows() const;
    QList<Transfer *> selectedTransfers() const;

    // A mixed selection is paused first; resuming is the second press, as
    // with a double-click on a running row.
    void toggleSelected();
    void retrySelected();
    void removeSelected();
    void openSelected();
    void showSelectedInFolder();
    void copySelectedUrls();
    void removeFinished();
    void pauseAll();
    void resumeAll();
    void clearFailed();
    // Brings back the rows of the last removal, running again if they ran.
    void undoRemove();
    // Ends the undo of the last removal: what was to be deleted goes now.
    void commitRemoval();
    // The selected downloads that are not finished read at most this many
    // bytes per second each from now on; 0 lifts their limit.
    void limitSelected(qint64 bytesPerSecond);

    // The row menu at globalPos; nothing without a selected row.
    void showMenu(const QPoint &globalPos);
    void updateActions();

Q_SIGNALS:
    // What an action did or could not do, for the status bar.
    void message(const QString &text);
    // The last removal can be undone, or no longer.
    void undoAvailable(bool available);
    // Rows to be selected and shown (those an undo brought back).
    void pointOut(const QList<int> &rows);

private:
    QAction *makeAction(void (RowActions::*slot)());
    void removeTransfers(const QList<QPointer<Transfer>> &transfers, bool deleteParts);

    MyQDownloadTable *m_table;
    DownloadTableBinding *m_binding;
    QWidget *m_window;
    SavedList *m_savedList = nullptr;

    QAction *m_toggleAction;
    QAction *m_retryAction;
    QAction *m_removeAction;
    QAction *m_openAction;
    QAction *m_showInFolderAction;
    QAction *m_copyUrlAction;
    QAction *m_removeFinishedAction;
    QAction *m_pauseAllAction;
    QAction *m_resumeAllAction;
    QAction *m_clearFailedAction;
    QAction *m_undoAction;
    SpeedLimitMenu *m_limitMenu;

    // The last removal, while it can be undone.
    QList<QPointer<Transfer>> m_removed;
    QVector<bool> m_removedActive;
    bool m_removedDeleteParts = false;
    QTimer m_undoTimer;
};

#endif // ROWACTIONS_H
