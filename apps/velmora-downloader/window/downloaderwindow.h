// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADERWINDOW_H
#define DOWNLOADERWINDOW_H

#include "checksum.h"
#include "downloadtablebinding.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class ColumnFitter;
class DoneNotice;
class DownloadManager;
class DownloadTableBinding;
class QDialog;
class HintLabel;
class MyQDownloadTable;
class QKeyEvent;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QToolButton;
class QUrl;
class RowActions;
class RowDrag;
class RowFilter;
class RowOpener;
class SavedList;
class SpeedLimitControl;
class Transfer;
class UrlIntake;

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
 *
 * The window lays out and routes; the jobs are classes of their own: the
 * table binding (DownloadTableBinding), what becomes of typed, pasted and
 * dropped text (UrlIntake), the row actions and their menu (RowActions),
 * the notice when all is done (DoneNotice), the saved list of the
 * engine (SavedList), opening and dragging finished rows (RowOpener,
 * RowDrag) and the search over the rows (RowFilter, Ctrl+F).
 */
class DownloaderWindow : public QMainWindow
{
    Q_OBJECT

public:
    // manager must outlive the window.
    explicit DownloaderWindow(DownloadManager *manager, QWidget *parent = nullptr);
    ~DownloaderWindow() override;

    MyQDownloadTable *table() const { return m_table; }
    DownloadTableBinding *binding() const { return m_binding; }

    // Sets the manager's output folder and names it in the hint.
    void setOutputDirectory(const QString &dir);

    // Fills the table with simulated transfers and says so in the window.
    void addSimulatedDemo();

    // Adds a row that downloads the URL, or points out the row that already
    // has it. False (and a message) if the text is no URL this client can
    // fetch; false and no message for an empty text. The text may end in a
    // checksum ("URL  sha256=HEX"); checksum, if given, stands instead.
    bool addUrl(const QString &text, const Checksum &checksum = Checksum());
    // Several URLs at once, as pasted or dropped: one per line, each
    // perhaps with a checksum, "#" lines skipped. Returns the
    // number of rows added; one message says what became of the rest.
    int addUrls(const QStringList &texts);
    // URLs that another start of the program handed over: added as
    // pasted, and shown whatever a search hides (it ends), since the user
    // has just asked for them from elsewhere and the window comes forward
    // to show them.
    int addHandedUrls(const QStringList &texts);

    // Keeps the list in list, which must outlive the window: the list is
    // saved soon after any row changes state or goes (see SavedList), and
    // the quit prompt says that downloads go on in the next run.
    void setSavedList(SavedList *list);
    bool keepsList() const { return m_savedList != nullptr; }
    // Brings back the rows of the saved list (see setSavedList()). Empty on
    // success, else a message for the user, also shown in the window: a
    // damaged file (stateError, from DownloadManager::setStateFile()) gives
    // an empty list, never a refusal to start.
    QString restoreList(const QString &stateError = QString());

    // The transfers of the selected rows from the top, or of the current row
    // when none is selected.
    QList<Transfer *> selectedTransfers() const;
    RowActions *rowActions() const { return m_actions; }
    // The status bar's limit for all downloads together.
    SpeedLimitControl *speedLimitControl() const { return m_speedLimit; }
    // Finished rows: opening their files, dragging them out; the search.
    RowOpener *rowOpener() const { return m_opener; }
    RowDrag *rowDrag() const { return m_drag; }
    RowFilter *rowFilter() const { return m_filter; }

    // Window geometry and column widths, kept across runs in the client's
    // settings file (ClientSettings::loadWindow()).
    // Once restored, they are saved again when the window closes.
    void restoreSettings();
    void saveSettings() const;

    // The Preferences dialog (Ctrl+,) and the add dialog (Ctrl+N), opened
    // over the window, or raised when they are open already.
    void showPreferences();
    void showAddDialog();

    // How long a status message stays, in milliseconds.
    void setMessageTimeout(int ms) { m_messageTimeoutMs = ms; }

    // What the title says of the list before the program's name:
    // "29 done, 2 running, 970 waiting \u2013 3%", with ", paused" or
    // ", idle" when nothing runs; empty when there is nothing to tell.
    static QString overallState(const DownloadTableBinding::Summary &summary);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The constructor's parts, in order.
    void setUpUrlField();
    void setUpTable();
    void fitColumns();
    void layOut();
    void connectParts();
    void setUpDialogs();

    QPushButton *makeButton(QAction *action);
    void addFromField();
    void showHint();
    QString baseTitle() const;
    void showMessage(const QString &text);

    bool tableKeyPressed(QKeyEvent *event);
    void showCurrentRow();
    // Tells a screen reader what the keys did to the selected rows.
    void announceSelected();
    void selectRows(const QList<int> &rows);
    // Brings the row fully into view on the next turn of the event loop,
    // once: many calls in one turn scroll once, to the last row asked for.
    void scrollToRow(int row);
    void scrollToPendingRow();
    void showContextMenu(const QPoint &globalPos);
    QPoint keyboardMenuPosition();
    void pasteUrls();

    // The title (overall progress), the actions (what applies to the
    // selection) and the end of an "all finished" notice, after rows change:
    // scheduleUpdate() gathers many changes into one update.
    void scheduleUpdate();
    void updateTitleAndActions();

    MyQDownloadTable *m_table;
    DownloadTableBinding *m_binding;
    DownloadManager *m_manager;
    UrlIntake *m_intake;
    RowActions *m_actions;
    DoneNotice *m_notice;
    ColumnFitter *m_columns = nullptr;
    QLineEdit *m_urlField;
    QPushButton *m_addButton;
    HintLabel *m_hint;
    QToolButton *m_undoButton = nullptr;
    SpeedLimitControl *m_speedLimit = nullptr;
    SavedList *m_savedList = nullptr;
    RowOpener *m_opener = nullptr;
    RowDrag *m_drag = nullptr;
    RowFilter *m_filter = nullptr;
    QPointer<QDialog> m_preferences;
    QPointer<QDialog> m_addDialog;

    QTimer m_updateTimer; // gathers many row changes into one update
    QPointer<QMessageBox> m_quitPrompt;
    int m_messageTimeoutMs = 8000;
    bool m_simulated = false;
    int m_rowToShow = -1; // for scrollToPendingRow()
    bool m_scrollPending = false;
    bool m_quitConfirmed = false;
    bool m_usesSettings = false;
};

#endif // DOWNLOADERWINDOW_H
