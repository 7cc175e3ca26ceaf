// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "windowapp.h"

#include "downloaderwindow.h"
#include "downloadtablebinding.h"
#include "singleinstance.h"
#include "speedlimitcontrol.h"
#include "transferlist.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QTimer>

namespace {
// Long enough for the rows to show progress, a rate and a finished row.
const int ScreenshotDelayMs = 3500;
const QSize ScreenshotSize(960, 420);

bool saveScreenshot(QWidget *window, const QString &file)
{
    if (window->grab().toImage().save(file, "PNG"))
        return true;
    Application::complain(QCoreApplication::translate("Main", "cannot write %1").arg(file));
    return false;
}

void bringForward(QWidget *window)
{
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
    // Where the desktop keeps another application in front, the task bar
    // at least says so.
    QApplication::alert(window);
}
} // namespace

WindowApp::WindowApp() = default;

WindowApp::~WindowApp() = default;

int WindowApp::exec(QCoreApplication &app)
{
    const int status = start(app, QStringLiteral(VELMORA_DOWNLOADER_APP_ID));
    if (status >= 0)
        return status;

    m_window.reset(new DownloaderWindow(&m_manager));
    DownloaderWindow &window = *m_window;
    // The saved limit for all downloads, unless --limit-rate says otherwise
    // for this run (as applied above); the status bar says which it is.
    window.speedLimitControl()->applyAtStart(m_options.rateLimit);
    const bool quitWhenDone = m_options.quitWhenDone;
    // Nobody is there to answer a password dialog: a server that wants a
    // password the URL and ~/.netrc do not have fails the row, saying so.
    if (quitWhenDone)
        m_manager.setCredentialsPrompt(nullptr);
    if (m_keepList) {
        window.setSavedList(&m_savedList);
        const QString message = window.restoreList(m_stateError);
        if (!message.isEmpty())
            complain(message);
    } else {
        tellStateNotRead();
    }

    TransferList *rows = window.binding()->list();
    // A URL already in the list, restored or given twice, is pointed out
    // and not fetched again (Transfer::isSameUrl()).
    const QStringList arguments = m_options.urls;
    const QList<Checksum> checksums = m_options.checksums;
    for (int i = 0; i < arguments.size(); ++i)
        window.addUrl(arguments.at(i), checksums.value(i));
    if (m_options.demo)
        window.addSimulatedDemo();
    if (m_keepList) {
        m_savedList.save();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &m_savedList, &SavedList::save);
    }
    // A screenshot shows the window as it first opens on a desktop, whatever
    // the screen it is rendered on and whatever size the user left it at.
    const QString screenshot = m_options.screenshot;
    if (screenshot.isEmpty())
        window.restoreSettings();
    else
        window.resize(ScreenshotSize);
    window.show();

    bool screenshotPending = !screenshot.isEmpty();
    bool screenshotFailed = false;
    const auto takeScreenshot = [&] {
        if (!screenshotPending)
            return;
        screenshotPending = false;
        screenshotFailed = !saveScreenshot(&window, screenshot);
    };
    const auto quit = [&](int exitStatus) {
        takeScreenshot();
        QApplication::exit(screenshotFailed ? CommandLine::ExitSomeFailed : exitStatus);
    };
    if (screenshotPending) {
        QTimer::singleShot(ScreenshotDelayMs, &window, [&] {
            takeScreenshot();
            if (quitWhenDone) {
                if (rows->allDone())
                    quit(exitStatus(rows));
            } else {
                QApplication::exit(screenshotFailed ? 1 : 0);
            }
        });
    }
    if (quitWhenDone)
        reportUntilDone(rows, &window, quit);

    if (m_instance->isListening()) {
        QObject::connect(m_instance.get(), &SingleInstance::urlsReceived, &window,
                         [&window](const QStringList &urls) { window.addHandedUrls(urls); });
        QObject::connect(m_instance.get(), &SingleInstance::handOverEnded, &window,
                         [&window] { bringForward(&window); });
        m_instance->serve([this](const QString &folder, QString *ownFolder) {
            *ownFolder = QFileInfo(m_manager.outputDirectory()).absoluteFilePath();
            return folder.isEmpty() || SingleInstance::sameFolder(folder, *ownFolder);
        });
    }
    return app.exec();
}
