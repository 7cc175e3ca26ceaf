// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADERWINDOW_H
#define DOWNLOADERWINDOW_H

#include <QMainWindow>

class DownloadList;
class DownloadManager;
class MyQDownloadTable;
class QLineEdit;
class QUrl;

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

    // Adds a row that downloads the URL; false (and a message) if the text
    // is no URL this client can fetch.
    bool addUrl(const QString &text);

    // What the user typed: a URL, or a local path. Empty when unusable.
    static QUrl parseUrl(const QString &text);

private:
    void addFromField();
    void showHint();

    MyQDownloadTable *m_table;
    DownloadList *m_list;
    DownloadManager *m_manager;
    QLineEdit *m_urlField;
    bool m_simulated = false;
};

#endif // DOWNLOADERWINDOW_H
