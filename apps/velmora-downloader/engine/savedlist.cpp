// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "savedlist.h"

#include "download.h"
#include "downloadmanager.h"
#include "statefile.h"

#include <QFileInfo>
#include <QMetaEnum>

namespace {
// Long enough to gather the changes of a burst, short enough that a crash
// loses little.
const int SaveDelayMs = 500;
} // namespace

SavedList::SavedList(DownloadManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &SavedList::save);
}

SavedList::~SavedList() = default;

void SavedList::setRows(const Rows &rows)
{
    m_rows = rows;
}

QList<Download *> SavedList::restore()
{
    QList<Download *> downloads;
    StateFile *state = m_manager->stateFile();
    if (!state)
        return downloads;
    for (const StateFile::Row &row : state->rows()) {
        Download *download = m_manager->restore(row);
        saveOnStateChanges(download);
        downloads << download;
    }
    return downloads;
}

void SavedList::saveOnStateChanges(Transfer *transfer)
{
    connect(transfer, &Transfer::changed, this,
            [this, transfer, last = transfer->state()]() mutable {
                if (transfer->state() == last)
                    return;
                last = transfer->state();
                m_saveTimer.start();
            });
}

void SavedList::scheduleSave()
{
    m_saveTimer.start();
}

bool SavedList::save()
{
    m_saveTimer.stop();
    StateFile *state = m_manager->stateFile();
    if (!state || !m_rows)
        return true;
    const QMetaEnum states = QMetaEnum::fromType<Transfer::State>();
    QList<StateFile::Row> rows;
    const QVector<Transfer *> transfers = m_rows();
    for (const Transfer *transfer : transfers) {
        if (transfer->url().isEmpty())
            continue; // the simulated demo is not kept
        StateFile::Row row;
        row.url = transfer->url();
        row.hadCredentials = transfer->credentialsNotKept();
        row.directory = transfer->directory();
        row.fileName = QFileInfo(transfer->filePath()).fileName();
        row.state = QString::fromLatin1(states.valueToKey(int(transfer->state())));
        row.statusText = transfer->statusText();
        row.total = transfer->totalSize();
        row.received = transfer->received();
        rows.append(row);
    }
    if (state->setRows(rows))
        return true;
    Q_EMIT saveFailed(
        QStringLiteral("The download list could not be saved: %1").arg(state->errorString()));
    return false;
}
