// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef WINDOWAPP_H
#define WINDOWAPP_H

#include "application.h"

#include <memory>

class DownloaderWindow;

/*
 * The program with its window: the one window of this user, which later
 * starts hand their URLs to, and the saved list it brings back and keeps.
 * Also the window's screenshot (--screenshot), with --quit-when-done once
 * the rows are done.
 */
class WindowApp : public Application
{
public:
    WindowApp();
    ~WindowApp() override;

    // app must be a QApplication.
    int exec(QCoreApplication &app) override;

private:
    std::unique_ptr<DownloaderWindow> m_window;
};

#endif // WINDOWAPP_H
