// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SPEEDLIMITCONTROL_H
#define SPEEDLIMITCONTROL_H

#include <QPointer>
#include <QToolButton>

class DownloadManager;
class SpeedLimitMenu;

/*
 * The status bar's "Speed limit: none" button: the limit for all downloads
 * together, chosen from its menu (also the Downloads menu's Speed Limit
 * entry), by mouse or by Tab and Space. A limit chosen here is kept in the
 * settings (downloads/speedLimit, bytes per second, 0 for none) for later
 * runs; one given on the command line (--limit-rate) holds for its run
 * alone and leaves the saved one as it was.
 */
class SpeedLimitControl : public QToolButton
{
    Q_OBJECT

public:
    // manager may be null: the button then changes nothing.
    explicit SpeedLimitControl(DownloadManager *manager, QWidget *parent = nullptr);

    SpeedLimitMenu *limitMenu() const { return m_menu; }

    // The limit of the settings; 0 when none is kept, or a bad one.
    static qint64 savedLimit();
    static void saveLimit(qint64 bytesPerSecond);

    // For the start of a run: the command line's limit when it gave one
    // (0 or more), else the saved limit, becomes the manager's.
    void applyAtStart(qint64 commandLineLimit);

private:
    void choose(qint64 bytesPerSecond);
    void showLimit();

    QPointer<DownloadManager> m_manager;
    SpeedLimitMenu *m_menu;
    bool m_fromCommandLine = false;
};

#endif // SPEEDLIMITCONTROL_H
