// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "terminalapp.h"

#include "simulatedtransfer.h"

#include <QCoreApplication>

TerminalApp::TerminalApp() = default;

TerminalApp::~TerminalApp()
{
    m_savedList.setRows({});
}

int TerminalApp::exec(QCoreApplication &app)
{
    const int status = start(app);
    if (status >= 0)
        return status;
    // Nobody is there to answer a password dialog: a server that wants a
    // password the URL and ~/.netrc do not have fails the row, saying so.
    m_manager.setCredentialsPrompt(nullptr);
    restoreInto(&m_list);

    // A URL already in the list, restored or given twice, is not fetched
    // again (Transfer::isSameUrl()).
    const QStringList arguments = m_options.urls;
    const QList<Checksum> checksums = m_options.checksums;
    for (int i = 0; i < arguments.size(); ++i) {
        const TransferList::Intake intake =
            m_list.offer(arguments.at(i), TransferList::LineKind::Alone, checksums.value(i));
        if (intake.outcome == TransferList::Intake::Outcome::Added && m_keepList) {
            m_savedList.saveOnStateChanges(intake.transfer);
            m_savedList.scheduleSave();
        }
    }
    // As the window does.
    if (m_options.demo) {
        for (const SimulatedTransfer::Plan &plan : SimulatedTransfer::demo()) {
            auto *transfer = new SimulatedTransfer(plan);
            m_list.add(transfer);
            transfer->start();
        }
    }
    if (m_keepList) {
        m_savedList.save();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &m_savedList, &SavedList::save);
    }
    reportUntilDone(&m_list, &m_context,
                    [](int exitStatus) { QCoreApplication::exit(exitStatus); });
    return app.exec();
}
