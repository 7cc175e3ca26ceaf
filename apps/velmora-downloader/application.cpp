// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "application.h"

#include "clientsettings.h"
#include "download.h"
#include "singleinstance.h"
#include "statefile.h"
#include "statustext.h"
#include "terminalreport.h"
#include "transfer.h"
#include "transferlist.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {
// What a running window is handed: the URLs as this start understood them
// (a local file's, say, from this start's working folder).
QStringList absoluteUrls(const QStringList &arguments, const QList<Checksum> &checksums)
{
    QStringList urls;
    for (int i = 0; i < arguments.size(); ++i) {
        QString url =
            QString::fromUtf8(DownloadManager::urlFromUserInput(arguments.at(i)).toEncoded());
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

// A finished file that has nothing to add but that its checksum matched
// ("Finished (sha256 ok)"): a success, for stdout alone, not a message.
bool finishedPlainly(const Transfer *transfer)
{
    const TransferStatus &status = transfer->status();
    using Kind = ChecksumOutcome::Kind;
    return transfer->state() == Transfer::State::Finished && transfer->isConfirmed()
        && status.reason == TransferStatus::Reason::None
        && status.note == TransferStatus::Note::None
        && (status.checksum.kind == Kind::None || status.checksum.kind == Kind::Matched
            || status.checksum.kind == Kind::MatchedPerList);
}
} // namespace

Application::Application() = default;

Application::~Application()
{
    // The rows go with the front end, before the saved list.
    m_savedList.setRows({});
}

void Application::configure(const CommandLine::Options &options, DownloadManager *manager)
{
    if (!options.outputDirectory.isEmpty())
        manager->setOutputDirectory(options.outputDirectory);
    // What is not given stays as the manager has it: the saved preferences.
    if (options.retriesGiven)
        manager->setMaxRetries(options.retries);
    if (options.parallelGiven)
        manager->setMaxActive(options.parallel);
    // Only when given: a setting of the user's stays otherwise.
    if (options.connectionsGiven)
        manager->setConnectionsPerFile(options.connections);
    if (options.maxRetryWait >= 0)
        manager->setMaxServerPauseMs(qint64(options.maxRetryWait) * 1000);
    if (options.lowestSpeed >= 0)
        manager->setLowSpeedLimit(options.lowestSpeed);
    if (options.lowestSpeedTime > 0)
        manager->setLowSpeedTimeMs(options.lowestSpeedTime * 1000);
    manager->setProxyRules(options.proxies);
    if (options.rateLimit >= 0)
        manager->setRateLimit(options.rateLimit);
    if (options.replacesAuthorities)
        manager->setTrustedAuthorities(options.authorities);
    // Only when asked: the settings' choice stands otherwise.
    if (options.verifyPublishedChecksums)
        manager->setVerifyPublishedChecksums(true);
}

void Application::complain(const QString &message)
{
    TerminalReport::clearProgressLine();
    std::fprintf(stderr, "velmora-downloader: %s\n", qPrintable(message));
}

int Application::start(const QCoreApplication &app, const QString &appId)
{
    const std::optional<CommandLine::Options> options = m_commandLine.process(app);
    if (!options) {
        for (const QString &error : m_commandLine.errors())
            complain(error);
        return CommandLine::ExitUsage;
    }
    m_options = *options;
    installMessageFilter(m_options.verbose);
    const QStringList arguments = m_options.urls;

    // One window per user: a start that finds one running hands it the
    // URLs and is done, before it touches the state file or the saved list.
    // (--new-instance only looks: beside a window, the list is the window's.)
    const bool windowMode =
        !appId.isEmpty() && !m_options.quitWhenDone && m_options.screenshot.isEmpty();
    m_instance.reset(
        new SingleInstance(windowMode ? SingleInstance::defaultSocketPath(appId) : QString()));
    if (!m_options.newInstance)
        m_instance->setOptionOfOwnWindow(m_options.ownWindowOption);
    const SingleInstance::Outcome outcome =
        m_instance->start(m_options.outputDirectory.isEmpty()
                              ? QString()
                              : QFileInfo(m_options.outputDirectory).absoluteFilePath(),
                          absoluteUrls(arguments, m_options.checksums), m_options.mayHandOver(),
                          !m_options.newInstance);
    if (!m_instance->message().isEmpty())
        complain(m_instance->message());
    if (outcome == SingleInstance::Outcome::HandedOver) {
        std::printf("%s\n", qPrintable(handedOverText(*m_instance)));
        return CommandLine::ExitAllFinished;
    }
    // Beside a running window, the saved list is that window's.
    m_besideWindow = outcome == SingleInstance::Outcome::OtherWindow;

    // The saved preferences, and over them what the command line gives,
    // for this run only.
    ClientSettings::load().applyTo(&m_manager);
    configure(m_options, &m_manager);
    QObject::connect(&m_manager, &DownloadManager::notice, &m_manager, complain);
    QObject::connect(&m_manager, &DownloadManager::serverPause, &m_manager,
                     [](const QString &name, const TransferStatus &status) {
                         StatusText::Row row;
                         row.state = Transfer::State::Waiting;
                         row.status = status;
                         complain(name + QLatin1String(": ") + StatusText::sentence(row));
                     });
    // For tests of the program itself: they need the pauses, not the wait.
    bool scaled = false;
    const double scale = qEnvironmentVariable("VELMORA_DOWNLOADER_RETRY_SCALE").toDouble(&scaled);
    if (scaled && scale >= 0)
        m_manager.setRetryTimeScale(scale);

    // Unfinished .part files are recorded in every run, so that any later
    // run continues them; the list of rows is kept only as decided below.
    m_manager.setStateFile(StateFile::defaultPath(), &m_stateError);
    // Each write of the state file costs more than a small download; at
    // most one a second, so that many small files do not wait on it, and a
    // client killed outright loses at most the last second.
    if (StateFile *state = m_manager.stateFile())
        state->setWriteIntervalMs(1000);

    // The list of rows is kept for the window, unless the run is for a
    // screenshot or for the URLs given alone.
    m_keepList = m_options.screenshot.isEmpty() && !(m_options.quitWhenDone && !arguments.isEmpty())
        && !m_besideWindow;
    return -1;
}

void Application::restoreInto(TransferList *list)
{
    if (!m_keepList) {
        tellStateNotRead();
        return;
    }
    m_savedList.setList(list);
    for (Download *download : m_savedList.restore())
        list->add(download);
    // What the window says of it in its status bar too.
    if (!m_stateError.isEmpty())
        complain(QCoreApplication::translate("DownloaderWindow",
                                             "The saved download list could not be read: %1. "
                                             "Starting with an empty list.")
                     .arg(m_stateError));
}

void Application::tellStateNotRead() const
{
    if (!m_stateError.isEmpty())
        complain(QCoreApplication::translate("Main",
                                             "%1; unfinished downloads of earlier runs start over")
                     .arg(m_stateError));
}

int Application::exitStatus(const TransferList *list)
{
    int status = CommandLine::ExitAllFinished;
    for (const Transfer *transfer : list->transfers()) {
        if (transfer->state() != Transfer::State::Finished)
            status = CommandLine::ExitSomeFailed;
        else if (transfer->isUnchecked() && status != CommandLine::ExitSomeFailed)
            status = CommandLine::ExitSomeUnchecked;
        else if (!transfer->isConfirmed() && status == CommandLine::ExitAllFinished)
            status = CommandLine::ExitSomeUnconfirmed;
    }
    return status;
}

void Application::reportUntilDone(TransferList *list, QObject *context,
                                  const std::function<void(int status)> &quit)
{
    // A line a file on stdout, and a progress line on a terminal.
    auto *report = new TerminalReport(list, stdout, context);
#ifdef Q_OS_UNIX
    // A reader of stdout that goes away ("| head -1") ends the report,
    // not the downloads.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    report->setQuiet(m_options.quiet);
    // Without a window to look at, say what keeps a row waiting and why
    // a row did not finish, as it happens (once, where stdout is stderr).
    for (Transfer *transfer : list->transfers()) {
        if (auto *download = qobject_cast<Download *>(transfer)) {
            QObject::connect(download, &Download::heldElsewhere, context, [download] {
                complain(QStringLiteral("%1: %2").arg(download->name(),
                                                      StatusText::sentence(*download)));
            });
        }
        QObject::connect(transfer, &Transfer::done, context, [transfer, report] {
            if (report->tellsFailuresOnStderr())
                return;
            if (!finishedPlainly(transfer))
                complain(QStringLiteral("%1: %2").arg(transfer->name(),
                                                      StatusText::sentence(*transfer)));
        });
    }
    const auto exitIfDone = [list, quit] {
        if (list->allDone())
            quit(exitStatus(list));
    };
    // Queued: the last row's done() is still being delivered, and its
    // line must come before the summary; on Qt 6.8 the summary (written
    // at aboutToQuit) came first otherwise.
    QObject::connect(list, &TransferList::allTransfersDone, context, exitIfDone,
                     Qt::QueuedConnection);
    // A restored list may hold nothing but finished rows.
    QTimer::singleShot(0, context, exitIfDone);
}
