// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "savedlist.h"

#include "download.h"
#include "downloadmanager.h"
#include "statefile.h"
#include "transferlist.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>

// Turns the list's transfers into StateFile rows and hands them to the manager's state file by two
// paths. scheduleSave() only tells the file that its rows changed, and the file calls back into
// rowsNow() through the source setRows() installed; save() builds the rows at once and flushes
// them. Failures of both paths end in reportFailure(). The state file is asked of the manager at
// each use, and without one nothing is saved. restore() goes the other way and follows each
// download it makes.
SavedList::SavedList(DownloadManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

// The callbacks the state file keeps capture this, and the manager, which owns that file, outlives
// this object: they must be taken out before it goes.
SavedList::~SavedList()
{
    setRows({});
}

void SavedList::setRows(const Rows &rows)
{
    m_rows = rows;
    StateFile *state = m_manager->stateFile();
    if (!state)
        return;
    if (!m_rows) {
        state->setRowSource({});
        state->setErrorHandler({});
        return;
    }
    // Built when the file is written, not at every change.
    state->setRowSource([this] { return rowsNow(); });
    state->setErrorHandler([this](const QString &error) { reportFailure(error); });
}

void SavedList::setList(const TransferList *list)
{
    if (list)
        setRows([list] { return list->transfers(); });
    else
        setRows({});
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
    // last lives in the lambda, one copy per connection, and starts at the state of this moment: a
    // signal that names the State field but finds the state as it was saves nothing. A second call
    // for the same transfer would connect it twice.
    connect(transfer, &Transfer::changed, this,
            [this, transfer, last = transfer->state()](Transfer::Fields fields) mutable {
                if (!fields.testFlag(Transfer::Field::State) || transfer->state() == last)
                    return;
                last = transfer->state();
                scheduleSave();
            });
}

void SavedList::scheduleSave()
{
    StateFile *state = m_manager->stateFile();
    if (state && m_rows && !state->rowsChanged())
        reportFailure(state->errorString());
}

bool SavedList::isSavePending() const
{
    StateFile *state = m_manager->stateFile();
    return state && state->hasPendingChanges();
}

QList<StateFile::Row> SavedList::rowsNow() const
{
    const QMetaEnum states = QMetaEnum::fromType<Transfer::State>();
    QList<StateFile::Row> rows;
    // Calling an empty std::function throws: scheduleSave() and save() check m_rows first, and
    // setRows() installs the callback only where there are rows.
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
        // What the row is doing as values, which a run in any language words
        // in its own; a row of an earlier list that kept only its text keeps
        // that text.
        if (transfer->status().reason == TransferStatus::Reason::SavedText) {
            row.statusText = transfer->status().detail;
        } else {
            row.statusText = row.state;
            row.status = transfer->status();
            row.hasStatus = true;
        }
        row.total = transfer->totalSize();
        row.received = transfer->received();
        row.unconfirmed = transfer->state() == Transfer::State::Finished && !transfer->isConfirmed();
        // Only a Download has a rate limit and a checksum; the rows of other transfers keep the
        // defaults.
        if (const auto *download = qobject_cast<const Download *>(transfer)) {
            row.rateLimit = download->rateLimit();
            row.checksum = download->expectedChecksum().toString();
        }
        rows.append(row);
    }
    return rows;
}

bool SavedList::save()
{
    StateFile *state = m_manager->stateFile();
    if (!state || !m_rows)
        return true;
    if (state->setRows(rowsNow()) && state->flush())
        return true;
    reportFailure(state->errorString());
    return false;
}

void SavedList::reportFailure(const QString &error)
{
    Q_EMIT saveFailed(
        QCoreApplication::translate("SavedList", "The download list could not be saved: %1")
            .arg(error));
}
