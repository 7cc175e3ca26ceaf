// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "downloaderwindow.h"
#include "downloadlist.h"
#include "downloadmanager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for the rows to show progress, a rate and a finished row.
const int ScreenshotDelayMs = 3500;

// Draws the widget as it looks now and writes it as PNG whatever the suffix of the file name. A
// failed write is reported on stderr and returned as false, which the callers turn into exit
// status 1.
bool saveScreenshot(QWidget *window, const QString &file)
{
    if (window->grab().toImage().save(file, "PNG"))
        return true;
    std::fprintf(stderr, "velmora-downloader: cannot write %s\n", qPrintable(file));
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-downloader"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Downloads URLs (http, https, file) into a folder, one table row each.\n"
                       "Without a URL it shows a simulated demo."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption outputDirOption(
        QStringLiteral("output-dir"),
        QStringLiteral("Save files in <dir> (default: %1).")
            .arg(QDir::toNativeSeparators(DownloadManager::defaultOutputDirectory())),
        QStringLiteral("dir"));
    const QCommandLineOption quitOption(
        QStringLiteral("quit-when-done"),
        QStringLiteral("Exit once every download has finished or failed; the exit status is 0 "
                       "only if all finished."));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window to <file> (PNG) after a few seconds and exit."),
        QStringLiteral("file"));
    parser.addOption(outputDirOption);
    parser.addOption(quitOption);
    parser.addOption(screenshotOption);
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("URLs to download."),
                                 QStringLiteral("[URL...]"));
    // Exits the program itself on --help, --version or a wrong option, so nothing below runs then.
    // The name, version and options must therefore be set before this call.
    parser.process(app);

    DownloaderWindow window;
    if (parser.isSet(outputDirOption))
        window.setOutputDirectory(parser.value(outputDirOption));

    const QStringList urls = parser.positionalArguments();
    if (urls.isEmpty()) {
        window.addSimulatedDemo();
    } else {
        for (const QString &url : urls) {
            // The first rejected URL ends the program with status 2, before the window is shown or
            // the event loop starts, even if earlier URLs were accepted.
            if (!window.addUrl(url)) {
                std::fprintf(stderr, "velmora-downloader: not an http, https or file URL: %s\n",
                             qPrintable(url));
                return 2;
            }
        }
    }
    window.show();

    const bool quitWhenDone = parser.isSet(quitOption);
    // Empty when the option is absent, so an empty file name means that no screenshot is wanted.
    const QString screenshot = parser.value(screenshotOption);
    bool screenshotPending = !screenshot.isEmpty();
    bool screenshotFailed = false;
    DownloadList *list = window.list();

    // Both the timer and the end of the last transfer may ask for the picture; clearing the flag
    // first lets only one of them take it. The lambdas use main()'s locals by reference, which
    // works because those outlive app.exec().
    const auto takeScreenshot = [&] {
        if (!screenshotPending)
            return;
        screenshotPending = false;
        screenshotFailed = !saveScreenshot(&window, screenshot);
    };
    // Checks allDone() itself because the timer also calls it, possibly while transfers still run.
    // With two transfers, one finished and one failed, allDone() holds but allFinished() does not,
    // so the status is 1.
    const auto exitIfDone = [&] {
        if (!list->allDone())
            return;
        // Transfers can be done before the timer fires; without this call the program would then
        // exit with no picture written.
        takeScreenshot();
        QApplication::exit(screenshotFailed || !list->allFinished() ? 1 : 0);
    };

    if (screenshotPending) {
        // With --quit-when-done the timer only takes the picture if transfers are still running,
        // and the signal connected below ends the program later. Without that option the timer
        // ends it.
        QTimer::singleShot(ScreenshotDelayMs, &window, [&] {
            takeScreenshot();
            if (quitWhenDone)
                exitIfDone();
            else
                QApplication::exit(screenshotFailed ? 1 : 0);
        });
    }
    if (quitWhenDone)
        QObject::connect(list, &DownloadList::allTransfersDone, &window, exitIfDone);

    return app.exec();
}
