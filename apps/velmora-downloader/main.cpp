// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "clienttranslations.h"
#include "commandline.h"
#include "daemonapp.h"
#include "terminalapp.h"
#include "windowapp.h"

#include <QApplication>
#include <QDir>

namespace {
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
} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // --help and --version print a text and exit. They need no display, so
    // that they work where there is none: over ssh, in scripts, for help2man.
    if (CommandLine::asksOnlyToPrint(arguments)) {
        QCoreApplication app(argc, argv);
        setNames();
        translate();
        CommandLine commandLine;
        commandLine.process(app); // prints, and exits
        return CommandLine::ExitUsage;
    }
    // Nor does the daemon, driven over the network alone.
    if (CommandLine::asksForDaemon(arguments)) {
        QCoreApplication app(argc, argv);
        setNames();
        translate();
        DaemonApp daemon;
        return daemon.exec(app);
    }
    // Nor does the terminal: no GUI application is made for it, so that no
    // platform plugin is loaded and no display looked for.
    if (CommandLine::asksForTerminal(arguments)) {
        QCoreApplication app(argc, argv);
        setNames();
        translate();
        TerminalApp terminal;
        return terminal.exec(app);
    }

    QApplication app(argc, argv);
    setNames();
    translate();
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_DOWNLOADER_APP_ID));
    WindowApp window;
    return window.exec(app);
}
