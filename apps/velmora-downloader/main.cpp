// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadlist.h"
#include "downloadmanager.h"
#include "statefile.h"
#include "transfer.h"

#include <QApplication>
#include <QCommandLineParser>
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

// Exit statuses of --quit-when-done.
const int ExitAllFinished = 0;
const int ExitSomeFailed = 1;
const int ExitUsage = 2;
const int ExitSomeUnconfirmed = 3;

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

// A whole number from min to max, or a message saying what is wrong.
bool readCount(const QCommandLineParser &parser, const QCommandLineOption &option, int min, int max,
               int *value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const QString text = parser.value(option);
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < min || number > max) {
        complain(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                     .arg(option.names().constFirst())
                     .arg(min)
                     .arg(max)
                     .arg(text));
        return false;
    }
    *value = number;
    return true;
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
                       "A URL without a scheme is taken as http, unless it names an existing "
                       "local file.\n"
                       "Without a URL it shows the saved list, or a simulated demo."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption outputDirOption(
        QStringLiteral("output-dir"),
        QStringLiteral("Save files in <dir> (default: %1).")
            .arg(QDir::toNativeSeparators(DownloadManager::defaultOutputDirectory())),
        QStringLiteral("dir"));
    const QCommandLineOption quitOption(
        QStringLiteral("quit-when-done"),
        QStringLiteral("Exit once every download has finished or failed: 0 if all finished, 1 if "
                       "any failed, 3 if the server stated no size for some, so that their "
                       "completeness cannot be known. With URLs, deals with those alone: the "
                       "saved list is neither shown nor changed."));
    const QCommandLineOption retriesOption(
        QStringLiteral("retries"),
        QStringLiteral("Retry a dropped, refused or stalled connection and HTTP 408, 429, 500, "
                       "502, 503 and 504 up to <n> times, continuing where the file ends "
                       "(default: 5)."),
        QStringLiteral("n"));
    const QCommandLineOption parallelOption(
        QStringLiteral("parallel"), QStringLiteral("Run up to <n> downloads at once (default: 4)."),
        QStringLiteral("n"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window to <file> (PNG) after a few seconds and exit."),
        QStringLiteral("file"));
    parser.addOption(outputDirOption);
    parser.addOption(quitOption);
    parser.addOption(retriesOption);
    parser.addOption(parallelOption);
    parser.addOption(screenshotOption);
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("URLs to download."),
                                 QStringLiteral("[URL...]"));
    parser.process(app);

    int retries = 5;
    int parallel = 4;
    if (!readCount(parser, retriesOption, 0, 100, &retries)
        || !readCount(parser, parallelOption, 1, 100, &parallel))
        return ExitUsage;
    if (parser.isSet(outputDirOption) && parser.value(outputDirOption).trimmed().isEmpty()) {
        complain(QStringLiteral("--output-dir needs a folder; it is empty"));
        return ExitUsage;
    }

    // Every URL is checked before anything starts, and every bad one is
    // reported.
    const QStringList arguments = parser.positionalArguments();
    bool usable = true;
    for (const QString &argument : arguments) {
        QString error;
        if (DownloaderWindow::parseUrl(argument, &error).isEmpty()) {
            complain(QStringLiteral("cannot download \"%1\": %2").arg(argument, error));
            usable = false;
        }
    }
    if (!usable)
        return ExitUsage;

    DownloaderWindow window;
    DownloadManager *manager = window.manager();
    if (parser.isSet(outputDirOption))
        window.setOutputDirectory(parser.value(outputDirOption));
    manager->setMaxRetries(retries);
    manager->setMaxActive(parallel);
    // For tests of the program itself: they need the pauses, not the wait.
    bool scaled = false;
    const double scale = qEnvironmentVariable("VELMORA_DOWNLOADER_RETRY_SCALE").toDouble(&scaled);
    if (scaled && scale >= 0)
        manager->setRetryTimeScale(scale);

    // Unfinished .part files are recorded in every run, so that any later
    // run continues them; the list itself belongs to the window.
    QString stateError;
    manager->setStateFile(StateFile::defaultPath(), &stateError);
    const bool quitWhenDone = parser.isSet(quitOption);
    const QString screenshot = parser.value(screenshotOption);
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
                        == QDir(manager->outputDirectory()).absolutePath());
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
        int status = ExitAllFinished;
        for (const Transfer *transfer : list->transfers()) {
            if (transfer->state() != Transfer::State::Finished)
                status = ExitSomeFailed;
            else if (!transfer->isConfirmed() && status == ExitAllFinished)
                status = ExitSomeUnconfirmed;
        }
        QApplication::exit(screenshotFailed ? ExitSomeFailed : status);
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
        // Without a window to look at, say what keeps a row waiting and why
        // a row did not finish, as it happens.
        for (Transfer *transfer : list->transfers()) {
            if (auto *download = qobject_cast<Download *>(transfer)) {
                QObject::connect(download, &Download::heldElsewhere, &window,
                                 [download](const QString &text) {
                                     complain(QStringLiteral("%1: %2").arg(download->name(), text));
                                 });
            }
            QObject::connect(transfer, &Transfer::done, &window, [transfer] {
                if (transfer->state() != Transfer::State::Finished
                    || transfer->statusText() != QLatin1String("Finished"))
                    complain(QStringLiteral("%1: %2").arg(transfer->name(), transfer->statusText()));
            });
        }
        QObject::connect(list, &DownloadList::allTransfersDone, &window, exitIfDone);
        // A restored list may hold nothing but finished rows.
        QTimer::singleShot(0, &window, exitIfDone);
    }

    return app.exec();
}
