// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "daemonapp.h"

#include "rpcserver.h"
#include "rpcservice.h"
#include "transfer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Runs the engine without a window: saved and command-line rows go into one list, an RPC service
// works on that list, and a server listens for its clients until the application quits. The order
// of the steps matters: the list is filled before saving is connected, and the service exists
// before the server that is given its pointer. The destructor takes them down in reverse.
DaemonApp::DaemonApp() = default;

DaemonApp::~DaemonApp()
{
    // The server and the service before the list they serve.
    m_server.reset();
    m_service.reset();
    // The saved list is inherited from Application, so it outlives m_list; it is emptied while
    // m_list still exists.
    m_savedList.setRows({});
}

int DaemonApp::exec(QCoreApplication &app)
{
    // A negative status means go on; 0 or more ends the run here with that exit status.
    const int status = start(app);
    if (status >= 0)
        return status;
    // Nobody is there to answer a password dialog, as in the terminal.
    m_manager.setCredentialsPrompt(nullptr);
    restoreInto(&m_list);
    for (int i = 0; i < m_options.urls.size(); ++i)
        m_list.offer(m_options.urls.at(i), TransferList::LineKind::Alone,
                     m_options.checksums.value(i));
    if (m_keepList) {
        // Rows already in the list are connected here, later ones by the inserted handler below.
        for (Transfer *transfer : m_list.transfers())
            m_savedList.saveOnStateChanges(transfer);
        QObject::connect(&m_list, &TransferList::inserted, &m_savedList, [this](int row) {
            m_savedList.saveOnStateChanges(m_list.at(row));
            m_savedList.scheduleSave();
        });
        QObject::connect(&m_list, &TransferList::removed, &m_savedList,
                         [this] { m_savedList.scheduleSave(); });
        // The rows above were added before the handlers were connected, so they are saved once
        // here.
        m_savedList.save();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &m_savedList, &SavedList::save);
    }

    m_service.reset(new RpcService(&m_list, m_options.rpcSecret.toUtf8()));
    QObject::connect(m_service.get(), &RpcService::shutdownRequested, &app,
                     &QCoreApplication::quit);
    m_server.reset(new RpcServer(m_service.get()));
    const QList<QHostAddress> addresses = m_options.rpcListenAll
        ? QList<QHostAddress> { QHostAddress::Any }
        : QList<QHostAddress> { QHostAddress::LocalHost, QHostAddress::LocalHostIPv6 };
    QString error;
    if (!m_server->listen(addresses, quint16(m_options.rpcPort), &error)) {
        complain(error);
        return CommandLine::ExitSomeFailed;
    }
    // Where to point a client, port 0 resolved; a script reads the port
    // from it.
    QStringList where;
    for (const QHostAddress &address : m_server->addresses()) {
        where << (address.protocol() == QAbstractSocket::IPv6Protocol
                      ? QStringLiteral("[%1]").arg(address.toString())
                      : address.toString());
    }
    if (!m_options.quiet) {
        std::printf("%s\n",
                    qPrintable(QCoreApplication::translate(
                                   "Main",
                                   "Remote control (aria2 JSON-RPC at /jsonrpc) on %1, "
                                   "port %2")
                                   .arg(where.join(QStringLiteral(", ")))
                                   .arg(m_server->port())));
        // Stdout into a pipe is block-buffered, so without the flush a waiting script would not
        // see the line while the event loop runs.
        std::fflush(stdout);
    }
    return app.exec();
}
