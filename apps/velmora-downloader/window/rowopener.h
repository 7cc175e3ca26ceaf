// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef ROWOPENER_H
#define ROWOPENER_H

#include <QObject>

#include <functional>

class DownloadTableBinding;
class MyQDownloadTable;
class QUrl;

/*
 * A finished row opens its file with the desktop's application for it: a
 * double-click on the row, or Enter on the current row. On any other row
 * both keep what the table and the window give them (the table's start or
 * stop on a double-click, pause or resume on Enter); the table never sees a
 * double-click on a finished row, which has nothing to start or stop.
 *
 * What cannot be opened (the file was moved or deleted, the desktop has no
 * application for it, a simulated row) is said in message(), and nothing
 * else happens.
 */
class RowOpener : public QObject
{
    Q_OBJECT

public:
    RowOpener(MyQDownloadTable *table, DownloadTableBinding *binding, QObject *parent = nullptr);

    // What opens a file URL; QDesktopServices::openUrl() unless a test puts
    // in its own. False when nothing could open it.
    using Opener = std::function<bool(const QUrl &url)>;
    void setOpener(const Opener &opener);

    // Whether the row is finished, so that a double-click or Enter opens it.
    bool opensFile(int row) const;
    // Opens the finished row's file; false, after a message, if it cannot.
    bool open(int row);

Q_SIGNALS:
    // Why a file could not be opened, for the status bar.
    void message(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MyQDownloadTable *m_table;
    DownloadTableBinding *m_binding;
    Opener m_opener;
};

#endif // ROWOPENER_H
