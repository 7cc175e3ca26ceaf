// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TERMINALAPP_H
#define TERMINALAPP_H

#include "application.h"
#include "transferlist.h"

#include <QObject>

/*
 * The program in a terminal (--quit-when-done): the URLs of the command line,
 * or the saved list, downloaded with a line a file on stdout, and the exit
 * status of how they ended. It runs on a QCoreApplication: no display, no
 * widget and no platform plugin, so that it works over ssh, in a container
 * and on a server.
 */
class TerminalApp : public Application
{
public:
    TerminalApp();
    ~TerminalApp() override;

    int exec(QCoreApplication &app) override;

private:
    TransferList m_list { &m_manager };
    QObject m_context; // what the report and its connections hang on
};

#endif // TERMINALAPP_H
