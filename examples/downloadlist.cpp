// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadlist.h"

#include "MyQDownloadTable.h"
#include "transfer.h"

#include <limits>

namespace {
const int NameColumn = 1;
const int StatusColumn = 5;

QString cellText(MyQDownloadTable *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->text() : QString();
}
} // namespace

DownloadList::DownloadList(MyQDownloadTable *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    connect(table, &MyQDownloadTable::SiStartDownload, this, &DownloadList::startRequested);
    connect(table, &MyQDownloadTable::SiStopDownload, this, &DownloadList::stopRequested);
}

void DownloadList::add(Transfer *transfer)
{
    transfer->setParent(this);
    m_rows.append(transfer);
    m_table->AddNewRow(transfer->name());
    connect(transfer, &Transfer::changed, this, [this, transfer] { refresh(transfer); });
    connect(transfer, &Transfer::done, this, [this] {
        if (allDone())
            Q_EMIT allTransfersDone();
    });
    refresh(transfer);
}

void DownloadList::refresh(Transfer *transfer)
{
    const int row = rowOf(transfer);
    if (row < 0)
        return;

    if (cellText(m_table, row, NameColumn) != transfer->name())
        m_table->ModifyName(row, transfer->name());
    m_table->ModifySize(row, transfer->totalSize());
    m_table->ModifyProgress(row, transfer->percent());
    m_table->ModifyRate(row, int(qMin<qint64>(transfer->rate(), std::numeric_limits<int>::max())));
    // Every status write leaves a trace line, so write only real changes.
    if (cellText(m_table, row, StatusColumn) != transfer->statusText())
        m_table->ModifyState(row, transfer->statusText());

    // The box can only be set while the row is unlocked: set it before
    // locking and after unlocking.
    if (transfer->isBusy()) {
        m_table->ModifyOperation(row, transfer->isActive());
        m_table->LockOperation(row);
    } else {
        m_table->UnlockOperation(row);
        m_table->ModifyOperation(row, transfer->isActive());
    }
}

void DownloadList::startRequested(quint32 row)
{
    Transfer *transfer = transferAt(int(row));
    if (!transfer)
        return;
    if (transfer->state() == Transfer::State::Paused
        || transfer->state() == Transfer::State::Failed)
        transfer->resume();
    // Anything else is running already: put the box back as it was.
    refresh(transfer);
}

void DownloadList::stopRequested(quint32 row)
{
    Transfer *transfer = transferAt(int(row));
    if (!transfer)
        return;
    if (!transfer->isDone())
        transfer->pause();
    // A finished row has nothing to stop: the refresh restores its box.
    refresh(transfer);
}

int DownloadList::removeFinished()
{
    int removed = 0;
    // From the bottom up, so the rows still to visit keep their numbers.
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        Transfer *transfer = m_rows.at(row);
        if (transfer->state() != Transfer::State::Finished)
            continue;
        m_rows.remove(row);
        m_table->RemoveRow(row);
        transfer->disconnect(this);
        transfer->deleteLater();
        ++removed;
    }
    return removed;
}

bool DownloadList::allDone() const
{
    for (const Transfer *transfer : m_rows) {
        if (!transfer->isDone())
            return false;
    }
    return true;
}

bool DownloadList::allFinished() const
{
    for (const Transfer *transfer : m_rows) {
        if (transfer->state() != Transfer::State::Finished)
            return false;
    }
    return true;
}
