// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADERWINDOW_H
#define DOWNLOADERWINDOW_H

#include <QMainWindow>
#include <QTimer>

class DownloadList;
class DownloadManager;
class MyQDownloadTable;
class QLineEdit;
class QUrl;
class Transfer;

// The client's main window: the download table fills it, a tool bar above
// adds URLs and clears finished rows.
class DownloaderWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DownloaderWindow(QWidget *parent = nullptr);

    MyQDownloadTable *table() const { return m_table; }
    DownloadList *list() const { return m_list; }
    DownloadManager *manager() const { return m_manager; }

    void setOutputDirectory(const QString &dir);

    // Fills the table with simulated transfers and says so in the window.
    void addSimulatedDemo();

    // Adds a row that downloads the URL; false (and a message saying why)
    // if the text is no URL this client can fetch.
    bool addUrl(const QString &text);

    // What the user typed: a URL, or a local path. Empty when unusable,
    // with the reason in *error.
    static QUrl parseUrl(const QString &text, QString *error = nullptr);

    // Brings back the rows the manager's state file holds (see
    // setKeepsList()). Empty on success, else a message for the user: a
    // damaged file gives an empty list, never a refusal to start.
    QString restoreList(const QString &stateError = QString());
    // Keeps the list in the manager's state file: written soon after any
    // row changes state, and by saveList(), which main() calls on quit.
    void setKeepsList(bool keep);
    bool keepsList() const { return m_keepsList; }
    void saveList();

private:
    void addFromField();
    // Saves the list soon after the transfer changes state.
    void watch(Transfer *transfer);
    void showHint();

    MyQDownloadTable *m_table;
    DownloadList *m_list;
    DownloadManager *m_manager;
    QLineEdit *m_urlField;
    bool m_simulated = false;
    bool m_keepsList = false;
    QTimer m_saveTimer;
};

#endif // DOWNLOADERWINDOW_H
