// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "commandline.h"
#include "downloaderwindow.h"
#include "downloadlist.h"
#include "downloadmanager.h"
#include "statefile.h"
#include "transfer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for the rows to show progress, a rate and a finished row.
const int ScreenshotDelayMs = 3500;
const QSize ScreenshotSize(960, 420);

void complain(const QString &message)
{
    std::fprintf(stderr, "velmora-downloader: %s\n", qPrintable(message));
}

bool saveScreenshot(QWidget *window, const QString &file)
{
    if (window->grab().toImage().save(file, "PNG"))
        return true;
    complain(QStringLiteral("cannot write %1").arg(file));
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-downloader"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    CommandLine commandLine;
    if (!commandLine.process(app)) {
        for (const QString &error : commandLine.errors())
            complain(error);
        return CommandLine::ExitUsage;
    }
    const QStringList arguments = commandLine.urls();

    DownloadManager manager;
    commandLine.configure(&manager);
    // For tests of the program itself: they need the pauses, not the wait.
    bool scaled = false;
    const double scale = qEnvironmentVariable("VELMORA_DOWNLOADER_RETRY_SCALE").toDouble(&scaled);
    if (scaled && scale >= 0)
        manager.setRetryTimeScale(scale);

    // Unfinished .part files are recorded in every run, so that any later
    // run continues them; the list itself belongs to the window.
    QString stateError;
    manager.setStateFile(StateFile::defaultPath(), &stateError);
    // Each write of the state file costs more than a small download; at
    // most one a second, so that many small files do not wait on it, and a
    // client killed outright loses at most the last second.
    if (StateFile *state = manager.stateFile())
        state->setWriteIntervalMs(1000);

    DownloaderWindow window(&manager);
    const bool quitWhenDone = commandLine.quitWhenDone();
    const QString screenshot = commandLine.screenshot();
    const bool keepList = screenshot.isEmpty() && !(quitWhenDone && !arguments.isEmpty());
    if (keepList) {
        const QString message = window.restoreList(stateError);
        if (!message.isEmpty())
            complain(message);
        window.setKeepsList(true);
    } else if (!stateError.isEmpty()) {
        complain(
            QStringLiteral("%1; unfinished downloads of earlier runs start over").arg(stateError));
    }

    DownloadList *list = window.list();
    for (const QString &argument : arguments) {
        // A URL that the restored list is already fetching into the same
        // folder is not fetched twice.
        const QUrl url = DownloaderWindow::parseUrl(argument);
        bool present = false;
        for (const Transfer *transfer : list->transfers()) {
            present = present
                || (transfer->url() == url && !transfer->isDone()
                    && QFileInfo(transfer->filePath()).absolutePath()
                        == QDir(manager.outputDirectory()).absolutePath());
        }
        if (!present)
            window.addUrl(argument);
    }
    if (list->count() == 0 && arguments.isEmpty())
        window.addSimulatedDemo();
    window.saveList();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &DownloaderWindow::saveList);
    // A screenshot shows the window as it first opens on a desktop, whatever
    // the screen it is rendered on and whatever size the user left it at.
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
    const auto exitIfDone = [&] {
        if (!list->allDone())
            return;
        takeScreenshot();
        int status = CommandLine::ExitAllFinished;
        for (const Transfer *transfer : list->transfers()) {
            if (transfer->state() != Transfer::State::Finished)
                status = CommandLine::ExitSomeFailed;
            else if (!transfer->isConfirmed() && status == CommandLine::ExitAllFinished)
                status = CommandLine::ExitSomeUnconfirmed;
        }
        QApplication::exit(screenshotFailed ? CommandLine::ExitSomeFailed : status);
    };

    if (screenshotPending) {
        QTimer::singleShot(ScreenshotDelayMs, &window, [&] {
            takeScreenshot();
            if (quitWhenDone)
                exitIfDone();
            else
                QApplication::exit(screenshotFailed ? 1 : 0);
        });
    }
    if (quitWhenDone) {
        QObject::connect(list, &DownloadList::allTransfersDone, &window, exitIfDone);
        // A restored list may hold nothing but finished rows.
        QTimer::singleShot(0, &window, exitIfDone);
    }

    return app.exec();
}
