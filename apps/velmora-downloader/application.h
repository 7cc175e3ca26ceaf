// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef APPLICATION_H
#define APPLICATION_H

#include "commandline.h"
#include "downloadmanager.h"
#include "savedlist.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCoreApplication;
class QObject;
class SingleInstance;
class TransferList;

/*
 * What every front end of the program shares, in the order a run needs it:
 * the command line read and checked, the look for a window of this user
 * that takes the URLs instead, the manager with the saved settings and the
 * command line over them, the state file, and whether the list of rows is
 * kept. A front end (the window, the terminal) starts it, then shows a
 * TransferList of its own.
 */
class Application
{
public:
    Application();
    virtual ~Application();

    // Runs the front end on app; returns the program's exit status.
    virtual int exec(QCoreApplication &app) = 0;

    // A message for the user on stderr, after the progress line is taken
    // off the terminal.
    static void complain(const QString &message);

    // Gives the manager the folder, retries, parallel downloads,
    // connections per file, proxies and speed limit a command line asks
    // for; what it does not give, the manager keeps (the saved settings).
    static void configure(const CommandLine::Options &options, DownloadManager *manager);

protected:
    // Everything up to the front end's own part: -1 to go on, or the exit
    // status when the run ends here (a bad command line, URLs handed to a
    // window). The window gives its application id: a window run then
    // takes the URLs of later starts on the socket named after it.
    int start(const QCoreApplication &app, const QString &appId = QString());

    // The rows of the saved list into list, when the list is kept; says
    // what the user must know of a state file that could not be read.
    void restoreInto(TransferList *list);
    // Without the list kept: that .part files of earlier runs are not
    // continued when the state file could not be read.
    void tellStateNotRead() const;

    // --quit-when-done: a line a file on stdout and the program's messages
    // on stderr, until every row of list is done; then quit(status), the
    // status the rows give.
    void reportUntilDone(TransferList *list, QObject *context,
                         const std::function<void(int status)> &quit);
    // The exit status of a list that is done.
    static int exitStatus(const TransferList *list);

    CommandLine m_commandLine;
    CommandLine::Options m_options; // what the command line asked for
    DownloadManager m_manager;
    SavedList m_savedList { &m_manager };
    std::unique_ptr<SingleInstance> m_instance;
    QString m_stateError;
    bool m_besideWindow = false;
    bool m_keepList = false;
};

#endif // APPLICATION_H
