// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "donenotice.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QStyle>

#include <QtWidgets/qtwidgetsglobal.h>
#if QT_CONFIG(systemtrayicon)
#include <QSystemTrayIcon>
#endif

// Announces that the list has come to rest, and takes that back when it no longer holds. The
// binding's allTransfersDone signal runs announce(), which words the outcome and shows it;
// update() clears it once a summary counts a running row. Both rely on m_shown, which marks the
// status bar's message as this notice.
DoneNotice::DoneNotice(QMainWindow *window, DownloadTableBinding *binding)
    : QObject(window)
    , m_window(window)
    , m_binding(binding)
{
    connect(binding, &DownloadTableBinding::allTransfersDone, this, &DoneNotice::announce);
}

// Whoever puts another message in the status bar must call withdraw() first, or the next running
// row would clear that message too.
void DoneNotice::update(const DownloadTableBinding::Summary &summary)
{
    // "All finished" holds only while nothing runs again.
    if (m_shown && summary.running > 0) {
        m_shown = false;
        m_window->statusBar()->clearMessage();
    }
}

void DoneNotice::announce()
{
    const DownloadTableBinding::Summary summary = m_binding->summary();
    if (summary.total == 0)
        return;
    // With 3 finished and 1 failed the text is "Done: 3 finished, 1 failed."; with 3 and 0 it
    // takes the "All" form.
    QString text;
    if (summary.failed == 0)
        text = tr("All %n downloads have finished.", nullptr, summary.finished);
    else if (summary.finished == 0)
        text = tr("All %n downloads have failed.", nullptr, summary.failed);
    else
        text = tr("Done: %1 finished, %2 failed.").arg(summary.finished).arg(summary.failed);

    // No expiry: the notice stays while it is true.
    m_window->statusBar()->showMessage(text);
    m_shown = true;
    QApplication::alert(m_window);
#if QT_CONFIG(systemtrayicon)
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(m_window->style()->standardIcon(QStyle::SP_ArrowDown),
                                         this);
            m_tray->setToolTip(m_title);
            QMainWindow *window = m_window;
            connect(m_tray, &QSystemTrayIcon::activated, this, [window] {
                window->showNormal();
                window->raise();
                window->activateWindow();
            });
        }
        // The icon must be visible before showMessage(), which shows nothing for a hidden one.
        m_tray->show();
        m_tray->showMessage(m_title, text);
    }
#endif
}
