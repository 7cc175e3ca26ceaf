// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DAEMONAPP_H
#define DAEMONAPP_H

#include "application.h"
#include "transferlist.h"

#include <memory>

class RpcServer;
class RpcService;

/*
 * The program as a service (--daemon): the engine and the saved list, as
 * the terminal has them, driven over the remote control (rpc/) instead of
 * a window, on a QCoreApplication. It runs until aria2.shutdown is called
 * or the process is stopped.
 */
class DaemonApp : public Application
{
public:
    DaemonApp();
    ~DaemonApp() override;

    int exec(QCoreApplication &app) override;

private:
    TransferList m_list { &m_manager };
    std::unique_ptr<RpcService> m_service;
    std::unique_ptr<RpcServer> m_server;
};

#endif // DAEMONAPP_H
