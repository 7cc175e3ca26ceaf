// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "clientsettings.h"
#include "clienttranslations.h"
#include "commandline.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "savedlist.h"
#include "singleinstance.h"
#include "statefile.h"
#include "terminalreport.h"
#include "transfer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QSize>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {
// Long enough for the rows to show progress, a rate and a finished row.
const int ScreenshotDelayMs = 3500;
const QSize ScreenshotSize(960, 420);

void complain(const QString &message)
{
    TerminalReport::clearProgressLine();
    std::fprintf(stderr, "velmora-downloader: %s\n", qPrintable(message));
}

bool saveScreenshot(QWidget *window, const QString &file)
{
    if (window->grab().toImage().save(file, "PNG"))
        return true;
    complain(QCoreApplication::translate("Main", "cannot write %1").arg(file));
    return false;
}

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora-downloader"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_DOWNLOADER_VERSION));
}

// The user's language, for everything the program says from here on: the
// translations lie in the share folder beside the program's, installed or
// in the build tree alike.
void translate()
{
    ClientTranslations::installForUser(
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral(VELMORA_DOWNLOADER_TRANSLATIONS_DIR)));
}

// What a running window is handed: the URLs as this start understood them
// (a local file's, say, from this start's working folder).
QStringList absoluteUrls(const QStringList &arguments, const QList<Checksum> &checksums)
{
    QStringList urls;
    for (int i = 0; i < arguments.size(); ++i) {
        QString url = QString::fromUtf8(DownloadManager::urlFromUserInput(arguments.at(i)).toEncoded());
        // The window takes "URL  sha256=HEX" as it takes a pasted line.
        if (!checksums.value(i).isNull())
            url += QStringLiteral("  ") + checksums.value(i).toString();
        urls << url;
    }
    return urls;
}

QString handedOverText(const SingleInstance &instance)
{
    const QString pid = QString::number(instance.windowProcessId());
    if (instance.takenCount() == 0)
        return QCoreApplication::translate("Main",
                                           "velmora-downloader is already open (process %1).")
            .arg(pid);
    return QCoreApplication::translate("Main",
                                       "URLs handed to the open velmora-downloader (process "
                                       "%1): %2")
        .arg(pid, QLocale().toString(instance.takenCount()));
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

// --help and --version print a text and exit. They need no display, so that
// they work where there is none: over ssh, in scripts, for help2man.
bool onlyPrints(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    return commandLine.parse(arguments) && commandLine.onlyPrints();
}
} // namespace

int main(int argc, char *argv[])
{
    if (onlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        setNames();
        translate();
        CommandLine commandLine;
        commandLine.process(app); // prints, and exits
        return CommandLine::ExitUsage;
    }

    QApplication app(argc, argv);
    setNames();
    translate();
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_DOWNLOADER_APP_ID));

    CommandLine commandLine;
    if (!commandLine.process(app)) {
        for (const QString &error : commandLine.errors())
            complain(error);
        return CommandLine::ExitUsage;
    }
    installMessageFilter(commandLine.verbose());
    const QStringList arguments = commandLine.urls();

    // One window per user: a start that finds one running hands it the
    // URLs and is done, before it touches the state file or the saved list.
    // (--new-instance only looks: beside a window, the list is the window's.)
    const bool windowMode = !commandLine.quitWhenDone() && commandLine.screenshot().isEmpty();
    SingleInstance instance(windowMode ? SingleInstance::defaultSocketPath(
                                             QStringLiteral(VELMORA_DOWNLOADER_APP_ID))
                                       : QString());
    const SingleInstance::Outcome outcome = instance.start(
        commandLine.outputDirectory().isEmpty()
            ? QString()
            : QFileInfo(commandLine.outputDirectory()).absoluteFilePath(),
        absoluteUrls(arguments, commandLine.checksums()), commandLine.mayHandOver(),
        !commandLine.newInstance());
    if (!instance.message().isEmpty())
        complain(instance.message());
    if (outcome == SingleInstance::Outcome::HandedOver) {
        std::printf("%s\n", qPrintable(handedOverText(instance)));
        return CommandLine::ExitAllFinished;
    }
    // Beside a running window, the saved list is that window's.
    const bool besideWindow = outcome == SingleInstance::Outcome::OtherWindow;

    DownloadManager manager;
    // The saved preferences, and over them what the command line gives,
    // for this run only.
    ClientSettings::load().applyTo(&manager);
    commandLine.configure(&manager);
    QObject::connect(&manager, &DownloadManager::notice, &manager, complain);
    // For tests of the program itself: they need the pauses, not the wait.
    bool scaled = false;
    const double scale = qEnvironmentVariable("VELMORA_DOWNLOADER_RETRY_SCALE").toDouble(&scaled);
    if (scaled && scale >= 0)
        manager.setRetryTimeScale(scale);

    // Unfinished .part files are recorded in every run, so that any later
    // run continues them; the list of rows is kept only as decided below.
    QString stateError;
    manager.setStateFile(StateFile::defaultPath(), &stateError);
    // Each write of the state file costs more than a small download; at
    // most one a second, so that many small files do not wait on it, and a
    // client killed outright loses at most the last second.
    if (StateFile *state = manager.stateFile())
        state->setWriteIntervalMs(1000);

    // The list of rows is kept for the window, unless the run is for a
    // screenshot or for the URLs given alone.
    const bool quitWhenDone = commandLine.quitWhenDone();
    const QString screenshot = commandLine.screenshot();
    const bool keepList =
        screenshot.isEmpty() && !(quitWhenDone && !arguments.isEmpty()) && !besideWindow;
    SavedList savedList(&manager);

    DownloaderWindow window(&manager);
    // Nobody is there to answer a password dialog: a server that wants a
    // password the URL and ~/.netrc do not have fails the row, saying so.
    if (commandLine.quitWhenDone())
        manager.setCredentialsPrompt(nullptr);
    if (keepList) {
        window.setSavedList(&savedList);
        const QString message = window.restoreList(stateError);
        if (!message.isEmpty())
            complain(message);
    } else if (!stateError.isEmpty()) {
        complain(QCoreApplication::translate("Main",
                                             "%1; unfinished downloads of earlier runs start over")
                     .arg(stateError));
    }

    DownloadTableBinding *rows = window.binding();
    // A URL already in the list, restored or given twice, is pointed out
    // and not fetched again (Transfer::isSameUrl()).
    const QList<Checksum> checksums = commandLine.checksums();
    for (int i = 0; i < arguments.size(); ++i)
        window.addUrl(arguments.at(i), checksums.value(i));
    if (rows->count() == 0 && arguments.isEmpty())
        window.addSimulatedDemo();
    if (keepList) {
        savedList.save();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &savedList, &SavedList::save);
    }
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
        if (!rows->allDone())
            return;
        takeScreenshot();
        int status = CommandLine::ExitAllFinished;
        for (const Transfer *transfer : rows->transfers()) {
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
        // A line a file on stdout, and a progress line on a terminal.
        auto *report = new TerminalReport(rows, stdout, &window);
#ifdef Q_OS_UNIX
        // A reader of stdout that goes away ("| head -1") ends the report,
        // not the downloads.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        report->setQuiet(commandLine.quiet());
        // Without a window to look at, say what keeps a row waiting and why
        // a row did not finish, as it happens (once, where stdout is stderr).
        for (Transfer *transfer : rows->transfers()) {
            if (auto *download = qobject_cast<Download *>(transfer)) {
                QObject::connect(download, &Download::heldElsewhere, &window,
                                 [download](const QString &text) {
                                     complain(QStringLiteral("%1: %2").arg(download->name(), text));
                                 });
            }
            QObject::connect(transfer, &Transfer::done, &window, [transfer, report] {
                if (report->tellsFailuresOnStderr())
                    return;
                if (transfer->state() != Transfer::State::Finished
                    || transfer->statusText() != Transfer::stateName(Transfer::State::Finished))
                    complain(QStringLiteral("%1: %2").arg(transfer->name(), transfer->statusText()));
            });
        }
        QObject::connect(rows, &DownloadTableBinding::allTransfersDone, &window, exitIfDone);
        // A restored list may hold nothing but finished rows.
        QTimer::singleShot(0, &window, exitIfDone);
    }

    if (instance.isListening()) {
        QObject::connect(&instance, &SingleInstance::urlsReceived, &window,
                         [&window](const QStringList &urls) { window.addUrls(urls); });
        QObject::connect(&instance, &SingleInstance::handOverEnded, &window,
                         [&window] { bringForward(&window); });
        instance.serve([&manager](const QString &folder, QString *ownFolder) {
            *ownFolder = QFileInfo(manager.outputDirectory()).absoluteFilePath();
            return folder.isEmpty() || SingleInstance::sameFolder(folder, *ownFolder);
        });
    }

    return app.exec();
}
