// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef URLINTAKE_H
#define URLINTAKE_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DownloadManager;
class DownloadTableBinding;
class QUrl;
class SavedList;

/*
 * Turns what the user typed, pasted or dropped into rows: each line a URL
 * (DownloadManager::urlFromUserInput()), each new one a download of the
 * manager in a row of the binding, kept in the saved list if there is one.
 * A URL already in the list (Transfer::isSameUrl()) is pointed out instead
 * of fetched twice. What became of the input is said in one message.
 */
class UrlIntake : public QObject
{
    Q_OBJECT

public:
    UrlIntake(DownloadManager *manager, DownloadTableBinding *binding, QObject *parent = nullptr);

    void setSavedList(SavedList *list) { m_savedList = list; }

    // See DownloaderWindow::addUrl() and addUrls().
    bool addUrl(const QString &text);
    int addUrls(const QStringList &texts);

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

private:
    void addDownload(const QUrl &url);

    DownloadManager *m_manager;
    DownloadTableBinding *m_binding;
    SavedList *m_savedList = nullptr;
};

#endif // URLINTAKE_H
