// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADERWINDOW_H
#define DOWNLOADERWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include "statefile.h"

class ColumnFitter;
class DownloadList;
class DownloadManager;
class MyQDownloadTable;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QSystemTrayIcon;
class QUrl;
class Transfer;

/*
 * The client's main window: a URL field with its Add button above the
 * download table, the row buttons below it, a hint and messages at the
 * bottom. Everything works from the keyboard: Tab goes field, Add, table,
 * buttons; in the table the arrows move between rows, Space or Enter pauses
 * and resumes, Delete removes, the menu key opens the row menu, Ctrl+V adds
 * the URLs on the clipboard; Ctrl+L goes back to the field.
 *
 * The window shows the downloads of a manager it is given and does not own:
 * the program sets the manager up from its command line, and the tests from
 * their fixtures.
 */
class DownloaderWindow : public QMainWindow
{
    Q_OBJECT

public:
    // manager must outlive the window.
    explicit DownloaderWindow(DownloadManager *manager, QWidget *parent = nullptr);
    ~DownloaderWindow() override;

    MyQDownloadTable *table() const { return m_table; }
    DownloadList *list() const { return m_list; }

    // Sets the manager's output folder and names it in the hint.
    void setOutputDirectory(const QString &dir);

    // Fills the table with simulated transfers and says so in the window.
    void addSimulatedDemo();

    // Adds a row that downloads the URL, or points out the row that already
    // has it. False (and a message) if the text is no URL this client can
    // fetch; false and no message for an empty text.
    bool addUrl(const QString &text);
    // Several URLs at once, as pasted or dropped: one per line. Returns the
    // number of rows added; one message says what became of the rest.
    int addUrls(const QStringList &texts);

    // What the user typed: a URL, or a local path. Empty when unusable,
    // with the reason in *error.
    static QUrl parseUrl(const QString &text, QString *error = nullptr);

    // Brings back the rows the manager's state file holds (see
    // setKeepsList()). Empty on success, else a message for the user: a
    // damaged file gives an empty list, never a refusal to start.
    QString restoreList(const QString &stateError = QString());
    // Keeps the list in the manager's state file: written soon after any
    // row changes state (within the state file's write interval), and at
    // once by saveList(), which main() calls on quit.
    void setKeepsList(bool keep);
    bool keepsList() const { return m_keepsList; }
    void saveList();

    // The transfers of the selected rows from the top, or of the current row
    // when none is selected.
    QList<Transfer *> selectedTransfers() const;

    // Window geometry and column widths, kept across runs with QSettings.
    // Once restored, they are saved again when the window closes.
    void restoreSettings();
    void saveSettings() const;

    // How long a status message stays, in milliseconds.
    void setMessageTimeout(int ms) { m_messageTimeoutMs = ms; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QAction *makeAction(void (DownloaderWindow::*slot)());
    QPushButton *makeButton(QAction *action);
    void addFromField();
    // Saves the list soon after the transfer changes state.
    void watch(Transfer *transfer);
    void saveSoon();
    QList<StateFile::Row> savedRows() const;
    void showHint();
    QString baseTitle() const;
    void showMessage(const QString &text);

    bool tableKeyPressed(QKeyEvent *event);
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);
    void scrollToRow(int row);
    int rowOfUrl(const QUrl &url) const;
    void showContextMenu(const QPoint &globalPos);
    QPoint keyboardMenuPosition();
    void pasteUrls();

    void toggleSelected();
    void retrySelected();
    void removeSelected();
    void removeTransfers(const QList<QPointer<Transfer>> &transfers, bool deleteParts);
    void openSelected();
    void showSelectedInFolder();
    void copySelectedUrls();
    void removeFinished();

    void scheduleUpdate();
    void updateState();
    void updateActions();
    void announceDone();

    MyQDownloadTable *m_table;
    DownloadList *m_list;
    DownloadManager *m_manager;
    ColumnFitter *m_columns;
    QLineEdit *m_urlField;
    QPushButton *m_addButton;
    QLabel *m_hint;

    QAction *m_toggleAction;
    QAction *m_retryAction;
    QAction *m_removeAction;
    QAction *m_openAction;
    QAction *m_showInFolderAction;
    QAction *m_copyUrlAction;
    QAction *m_removeFinishedAction;

    QTimer m_updateTimer; // gathers many row changes into one update
    QPointer<QMessageBox> m_quitPrompt;
    QSystemTrayIcon *m_tray = nullptr;
    int m_messageTimeoutMs = 8000;
    bool m_simulated = false;
    bool m_quitConfirmed = false;
    bool m_usesSettings = false;
    bool m_doneNoticeShown = false;
    bool m_keepsList = false;
};

#endif // DOWNLOADERWINDOW_H
