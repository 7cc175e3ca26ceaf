// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rowactions.h"

#include "MyQDownloadTable.h"
#include "downloadtablebinding.h"
#include "savedlist.h"
#include "transfer.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {
bool hasPartFile(const Transfer *transfer)
{
    const QString path = transfer->partFilePath();
    return transfer->state() != Transfer::State::Finished && !path.isEmpty()
        && QFileInfo::exists(path);
}

QString finishedFile(const Transfer *transfer)
{
    if (transfer->state() != Transfer::State::Finished)
        return QString();
    const QString path = transfer->filePath();
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

// The folder that holds what the row has on disk: the file, or its .part.
QString folderOnDisk(const Transfer *transfer)
{
    QString path = finishedFile(transfer);
    if (path.isEmpty() && hasPartFile(transfer))
        path = transfer->partFilePath();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}
} // namespace

RowActions::RowActions(MyQDownloadTable *table, DownloadTableBinding *binding, QWidget *window)
    : QObject(window)
    , m_table(table)
    , m_binding(binding)
    , m_window(window)
{
    m_toggleAction = makeAction(&RowActions::toggleSelected);
    m_retryAction = makeAction(&RowActions::retrySelected);
    m_retryAction->setText(QStringLiteral("Re&try"));
    m_retryAction->setToolTip(QStringLiteral("Try the failed downloads again"));
    m_removeAction = makeAction(&RowActions::removeSelected);
    m_removeAction->setText(QStringLiteral("Re&move\tDel"));
    m_removeAction->setToolTip(QStringLiteral("Remove the selected rows (Delete)"));
    m_openAction = makeAction(&RowActions::openSelected);
    m_openAction->setText(QStringLiteral("&Open file"));
    m_showInFolderAction = makeAction(&RowActions::showSelectedInFolder);
    m_showInFolderAction->setText(QStringLiteral("Show in &folder"));
    m_copyUrlAction = makeAction(&RowActions::copySelectedUrls);
    m_copyUrlAction->setText(QStringLiteral("&Copy URL"));
    m_removeFinishedAction = makeAction(&RowActions::removeFinished);
    m_removeFinishedAction->setText(QStringLiteral("Remove &finished"));
    m_removeFinishedAction->setToolTip(QStringLiteral("Remove the rows of finished downloads; "
                                                      "their files stay"));
}

QAction *RowActions::makeAction(void (RowActions::*slot)())
{
    auto *action = new QAction(m_window);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void RowActions::toggleSelected()
{
    // A mixed selection is paused first; resuming is the second press, as
    // with a double-click on a running row.
    QList<int> pausable;
    QList<int> startable;
    for (const int row : selectedRows()) {
        if (m_binding->canPause(row))
            pausable << row;
        else if (m_binding->canResume(row) || m_binding->canRetry(row))
            startable << row;
    }
    for (const int row : pausable.isEmpty() ? startable : pausable)
        m_binding->toggle(row);
}

void RowActions::retrySelected()
{
    for (const int row : selectedRows()) {
        if (m_binding->canRetry(row))
            m_binding->toggle(row);
    }
}

void RowActions::removeSelected()
{
    QList<QPointer<Transfer>> targets;
    int partFiles = 0;
    for (Transfer *transfer : selectedTransfers()) {
        targets << transfer;
        if (hasPartFile(transfer))
            ++partFiles;
    }
    if (targets.isEmpty())
        return;
    if (partFiles == 0) {
        removeTransfers(targets, false);
        return;
    }

    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Remove downloads"),
                                targets.size() == 1
                                    ? QStringLiteral("Remove \u201c%1\u201d?").arg(targets.first()->name())
                                    : QStringLiteral("Remove %1 downloads?").arg(targets.size()),
                                QMessageBox::NoButton, m_window);
    box->setObjectName(QStringLiteral("removePrompt"));
    box->setInformativeText(partFiles == 1
                                ? QStringLiteral("What has arrived so far is in a partial file "
                                                 "(.part). Keep it, or delete it?")
                                : QStringLiteral("What has arrived so far is in %1 partial files "
                                                 "(.part). Keep them, or delete them?")
                                      .arg(partFiles));
    QPushButton *deleteButton = box->addButton(
        partFiles == 1 ? QStringLiteral("&Delete Partial File") : QStringLiteral("&Delete Partial Files"),
        QMessageBox::DestructiveRole);
    QPushButton *keepButton = box->addButton(
        partFiles == 1 ? QStringLiteral("&Keep Partial File") : QStringLiteral("&Keep Partial Files"),
        QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(keepButton);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this,
            [this, targets, deleteButton, keepButton](QAbstractButton *button) {
                if (button == deleteButton)
                    removeTransfers(targets, true);
                else if (button == keepButton)
                    removeTransfers(targets, false);
            });
    box->open();
}

void RowActions::removeTransfers(const QList<QPointer<Transfer>> &transfers,
                                       bool deleteParts)
{
    int removed = 0;
    QStringList kept;
    for (const QPointer<Transfer> &transfer : transfers) {
        if (!transfer)
            continue;
        // Stopped first, so that nothing writes to the file any more.
        if (!transfer->isDone())
            transfer->pause();
        QString error;
        if (deleteParts && transfer->state() != Transfer::State::Finished
            && !transfer->discardPartial(&error))
            kept << error;
        m_binding->remove(transfer);
        ++removed;
    }
    // Go on from the row that took the place of the removed ones.
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid())
        m_table->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    if (removed > 0 && m_savedList)
        m_savedList->scheduleSave();
    if (!kept.isEmpty())
        Q_EMIT message(QStringLiteral("Removed, but %1").arg(kept.join(QStringLiteral("; "))));
    else
        Q_EMIT message(removed == 1 ? QStringLiteral("Removed 1 download.")
                                 : QStringLiteral("Removed %1 downloads.").arg(removed));
}

void RowActions::openSelected()
{
    for (const Transfer *transfer : selectedTransfers()) {
        const QString path = finishedFile(transfer);
        if (!path.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            Q_EMIT message(QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(path)));
    }
}

void RowActions::showSelectedInFolder()
{
    QStringList folders;
    for (const Transfer *transfer : selectedTransfers()) {
        const QString folder = folderOnDisk(transfer);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            Q_EMIT message(QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(folder)));
    }
}

void RowActions::copySelectedUrls()
{
    QStringList urls;
    for (const Transfer *transfer : selectedTransfers()) {
        if (!transfer->url().isEmpty())
            urls << transfer->url().toString();
    }
    if (urls.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(urls.join(QLatin1Char('\n')));
    Q_EMIT message(urls.size() == 1 ? QStringLiteral("Copied %1").arg(urls.first())
                                 : QStringLiteral("Copied %1 URLs.").arg(urls.size()));
}

void RowActions::removeFinished()
{
    const int removed = m_binding->removeFinished();
    if (removed > 0 && m_savedList)
        m_savedList->scheduleSave();
    Q_EMIT message(removed == 1 ? QStringLiteral("Removed 1 finished download; its file stays.")
                             : QStringLiteral("Removed %1 finished downloads; their files stay.")
                                   .arg(removed));
}

QList<int> RowActions::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows << m_table->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<Transfer *> RowActions::selectedTransfers() const
{
    QList<Transfer *> transfers;
    for (const int row : selectedRows()) {
        if (Transfer *transfer = m_binding->transferAt(row))
            transfers << transfer;
    }
    return transfers;
}

void RowActions::showMenu(const QPoint &globalPos)
{
    if (selectedTransfers().isEmpty())
        return;
    updateActions();

    auto *menu = new QMenu(m_window);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_toggleAction);
    menu->addAction(m_retryAction);
    menu->addAction(m_removeAction);
    menu->addSeparator();
    menu->addAction(m_openAction);
    menu->addAction(m_showInFolderAction);
    menu->addSeparator();
    menu->addAction(m_copyUrlAction);
    menu->popup(globalPos);
}

void RowActions::updateActions()
{
    bool pause = false;
    bool resume = false;
    bool retry = false;
    bool open = false;
    bool folder = false;
    bool url = false;
    const QList<int> rows = selectedRows();
    for (const int row : rows) {
        const Transfer *transfer = m_binding->transferAt(row);
        if (!transfer)
            continue;
        pause = pause || m_binding->canPause(row);
        resume = resume || m_binding->canResume(row);
        retry = retry || m_binding->canRetry(row);
        open = open || !finishedFile(transfer).isEmpty();
        folder = folder || !folderOnDisk(transfer).isEmpty();
        url = url || !transfer->url().isEmpty();
    }
    m_toggleAction->setText(pause || !(resume || retry) ? QStringLiteral("&Pause\tSpace")
                                                        : QStringLiteral("&Resume\tSpace"));
    m_toggleAction->setToolTip(pause || !(resume || retry)
                                   ? QStringLiteral("Pause the selected downloads (Space)")
                                   : QStringLiteral("Resume the selected downloads (Space)"));
    m_toggleAction->setEnabled(pause || resume || retry);
    m_retryAction->setEnabled(retry);
    m_removeAction->setEnabled(!rows.isEmpty() && m_binding->count() > 0);
    m_openAction->setEnabled(open);
    m_showInFolderAction->setEnabled(folder);
    m_copyUrlAction->setEnabled(url);
    bool anyFinished = false;
    for (const Transfer *transfer : m_binding->transfers())
        anyFinished = anyFinished || transfer->state() == Transfer::State::Finished;
    m_removeFinishedAction->setEnabled(anyFinished);
}
