// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef ROWACTIONS_H
#define ROWACTIONS_H

#include <QList>
#include <QObject>
#include <QPointer>

class DownloadTableBinding;
class MyQDownloadTable;
class QAction;
class QPoint;
class QWidget;
class SavedList;
class Transfer;

/*
 * What the user can do with the selected rows, as actions for the buttons,
 * the keys and the row menu: pause or resume, retry, remove (asking first
 * about a .part on disk), open the file, show its folder, copy the URLs, and
 * remove the finished rows. Each action is enabled only where it applies to
 * a selected row (updateActions()). Prompts and the menu are the window's
 * children, modal to it.
 */
class RowActions : public QObject
{
    Q_OBJECT

public:
    RowActions(MyQDownloadTable *table, DownloadTableBinding *binding, QWidget *window);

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

    // The row menu at globalPos; nothing without a selected row.
    void showMenu(const QPoint &globalPos);
    void updateActions();

Q_SIGNALS:
    // What an action did or could not do, for the status bar.
    void message(const QString &text);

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
};

#endif // ROWACTIONS_H
