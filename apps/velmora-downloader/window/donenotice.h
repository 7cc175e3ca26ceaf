// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DONENOTICE_H
#define DONENOTICE_H

#include "downloadtablebinding.h"

#include <QObject>
#include <QString>

class QMainWindow;
class QSystemTrayIcon;

/*
 * Says so when every row is done: "All 3 downloads have finished." in the
 * window's status bar, without expiry, an alert on the window, and, where
 * the desktop has a tray, a tray message whose icon brings the window back.
 * The notice holds while it is true: it goes once something runs again, or
 * when another message takes its place (withdraw()).
 */
class DoneNotice : public QObject
{
    Q_OBJECT

public:
    DoneNotice(QMainWindow *window, DownloadTableBinding *binding);

    // The window's name for the tray.
    void setTitle(const QString &title) { m_title = title; }

    bool isShown() const { return m_shown; }
    // Another message replaced the notice in the status bar.
    void withdraw() { m_shown = false; }
    // Takes the notice down once a row runs again.
    void update(const DownloadTableBinding::Summary &summary);

private:
    void announce();

    QMainWindow *m_window;
    DownloadTableBinding *m_binding;
    QSystemTrayIcon *m_tray = nullptr;
    QString m_title;
    bool m_shown = false;
};

#endif // DONENOTICE_H
