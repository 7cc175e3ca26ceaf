// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rowactions.h"

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloadtablebinding.h"
#include "savedlist.h"
#include "speedlimitmenu.h"
#include "transfer.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {
// Carries out what the user asks of the selected rows or of the whole list, going through the
// table binding to pause, resume, retry and remove. Removal has two steps: removeTransfers() takes
// the rows out but keeps their transfers in m_removed, then undoRemove() puts them back or
// commitRemoval() deletes them. The commit comes from a timer, from the next such removal or from
// the destructor. updateActions() gives the actions their texts and enabled states, and showMenu()
// runs it before the row menu opens.
bool hasPartFile(const Transfer *transfer)
{
    const QString path = transfer->partFilePath();
    return transfer->state() != Transfer::State::Finished && !path.isEmpty()
        && QFileInfo::exists(path);
}

// Empty unless the transfer has finished and its file is still on disk, so a file that was moved
// or deleted later counts as nothing to open.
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
    // At most one of the two applies, since hasPartFile() is false for a finished transfer. Empty
    // means the row has nothing on disk to show.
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
    // No text here: updateActions() sets it to Pause or Resume to suit the selection.
    m_toggleAction = makeAction(&RowActions::toggleSelected);
    m_retryAction = makeAction(&RowActions::retrySelected);
    m_retryAction->setText(tr("Re&try"));
    m_retryAction->setToolTip(tr("Try the failed downloads again"));
    m_removeAction = makeAction(&RowActions::removeSelected);
    m_removeAction->setText(tr("Re&move"));
    m_removeAction->setToolTip(tr("Remove the selected rows (Delete)"));
    m_openAction = makeAction(&RowActions::openSelected);
    m_openAction->setText(tr("&Open file"));
    m_showInFolderAction = makeAction(&RowActions::showSelectedInFolder);
    m_showInFolderAction->setText(tr("Show in &folder"));
    m_copyUrlAction = makeAction(&RowActions::copySelectedUrls);
    m_copyUrlAction->setText(tr("&Copy URL"));
    m_removeFinishedAction = makeAction(&RowActions::removeFinished);
    m_removeFinishedAction->setText(tr("Remove &finished"));
    m_removeFinishedAction->setToolTip(tr("Remove the rows of finished downloads; "
                                          "their files stay"));
    m_pauseAllAction = makeAction(&RowActions::pauseAll);
    m_pauseAllAction->setText(tr("&Pause All"));
    m_pauseAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    m_pauseAllAction->setToolTip(tr("Pause every download that is not done (Ctrl+Shift+P)"));
    m_resumeAllAction = makeAction(&RowActions::resumeAll);
    m_resumeAllAction->setText(tr("&Resume All"));
    m_resumeAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    m_resumeAllAction->setToolTip(tr("Resume every paused download (Ctrl+Shift+R)"));
    m_clearFailedAction = makeAction(&RowActions::clearFailed);
    m_clearFailedAction->setText(tr("&Clear Failed"));
    m_clearFailedAction->setToolTip(tr("Remove the rows of failed downloads; "
                                       "their partial files stay"));
    m_undoAction = makeAction(&RowActions::undoRemove);
    m_undoAction->setText(tr("&Undo Remove"));
    m_undoAction->setIconText(tr("Undo"));
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_undoAction->setToolTip(tr("Bring back the rows just removed (Ctrl+Z)"));
    // Enabled by removeTransfers() and disabled again by commitRemoval() and undoRemove(), so it
    // is on only while m_removed holds something.
    m_undoAction->setEnabled(false);

    // The row menu shows the table's keys beside these two. As shortcuts,
    // not after a tab in the text, so that a screen reader reads the entry
    // as "Remove" with its key apart; they never fire as shortcuts, since
    // the table has the keys and only the row menu, no widget of the
    // window, carries the actions.
    for (const auto &[action, key] :
         { std::pair<QAction *, int>(m_toggleAction, Qt::Key_Space),
           std::pair<QAction *, int>(m_removeAction, Qt::Key_Delete) }) {
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }

    // Kept, not made with each row menu: its "Other..." asks after the
    // menu has closed.
    m_limitMenu = new SpeedLimitMenu(tr("Speed &Limit"), window);
    m_limitMenu->setObjectName(QStringLiteral("rowSpeedLimitMenu"));
    connect(m_limitMenu, &SpeedLimitMenu::chosen, this, &RowActions::limitSelected);

    // Ten seconds to undo. When they run out, commitRemoval() deletes the transfers for good; a
    // new removal restarts the time.
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(10000);
    connect(&m_undoTimer, &QTimer::timeout, this, &RowActions::commitRemoval);
}

RowActions::~RowActions()
{
    // The window goes, and the undo with it: carry out the removal, telling
    // nobody (the window's other parts may be going too).
    blockSignals(true);
    // The transfers in m_removed have left the table and wait here to be deleted, along with their
    // partial files if the user chose that.
    commitRemoval();
}

// The action belongs to the window, not to this object, while the connection ends with either of
// them. The checked flag of triggered() is dropped because the slots take no argument.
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
    // Rows are sorted into the two lists before anything is toggled, so that one press does one
    // thing. With a running, a paused and a failed row selected, the first press pauses the
    // running one and leaves the others; the second resumes all that can be resumed or retried.
    // Rows that allow neither, such as finished ones, are passed over.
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
    // toggle() does whatever suits the row's state, so the canRetry() test is what keeps a running
    // row in the selection from being paused here.
    for (const int row : selectedRows()) {
        if (m_binding->canRetry(row))
            m_binding->toggle(row);
    }
}

void RowActions::removeSelected()
{
    // Only what is selected, which the user can see: the current row alone
    // is not a target.
    if (!m_table->selectionModel()->hasSelection())
        return;
    // Guarded pointers, because the question below does not block: a transfer may be deleted while
    // the box is open, and removeTransfers() then skips its null pointer.
    QList<QPointer<Transfer>> targets;
    int partFiles = 0;
    for (Transfer *transfer : selectedTransfers()) {
        targets << transfer;
        if (hasPartFile(transfer))
            ++partFiles;
    }
    if (targets.isEmpty())
        return;
    // With no partial file there is nothing to decide, so the rows go without a question; undo
    // still covers a mistake.
    if (partFiles == 0) {
        removeTransfers(targets, false);
        return;
    }

    auto *box = new QMessageBox(QMessageBox::Question, tr("Remove downloads"),
                                targets.size() == 1
                                    ? tr("Remove \u201c%1\u201d?").arg(targets.first()->name())
                                    : tr("Remove %n downloads?", nullptr, int(targets.size())),
                                QMessageBox::NoButton, m_window);
    box->setObjectName(QStringLiteral("removePrompt"));
    box->setInformativeText(tr("What has arrived so far is in %n partial files (.part). Keep "
                               "them, or delete them?",
                               nullptr, partFiles));
    // The count picks the singular or plural form in the translation, though the text does not
    // show the number.
    QPushButton *deleteButton = box->addButton(tr("&Delete Partial Files", nullptr, partFiles),
                                               QMessageBox::DestructiveRole);
    QPushButton *keepButton =
        box->addButton(tr("&Keep Partial Files", nullptr, partFiles), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Enter keeps the files, so deleting them takes a deliberate choice. Escape cancels.
    box->setDefaultButton(keepButton);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Cancel matches neither button and leaves the rows alone. The list is captured by value
    // because this function has returned by the time a button is clicked.
    connect(box, &QMessageBox::buttonClicked, this,
            [this, targets, deleteButton, keepButton](QAbstractButton *button) {
                if (button == deleteButton)
                    removeTransfers(targets, true);
                else if (button == keepButton)
                    removeTransfers(targets, false);
            });
    // Returns at once, unlike exec(), so the box is on the heap and deletes itself on close.
    box->open();
}

void RowActions::removeTransfers(const QList<QPointer<Transfer>> &transfers,
                                       bool deleteParts)
{
    // One removal can be undone at a time: the one before is final now.
    commitRemoval();
    // The rows to take out now. m_removed gets the same transfers, but as guarded pointers, since
    // it lives on until the undo or the commit.
    QList<Transfer *> taken;
    int firstRow = -1;
    for (const QPointer<Transfer> &transfer : transfers) {
        // Rows are looked up now, not when the user was asked, as the table may have changed in
        // between. A transfer that is gone or has no row any more is skipped.
        const int row = transfer ? m_binding->rowOf(transfer) : -1;
        if (row < 0)
            continue;
        firstRow = firstRow < 0 ? row : qMin(firstRow, row);
        // Must be read before pause() below, which would make a running transfer look idle. It is
        // appended in step with m_removed, since undoRemove() matches the two lists by index.
        m_removedActive << (transfer->isActive() && !transfer->isDone());
        // Stopped first, so that nothing writes to the file any more.
        if (!transfer->isDone())
            transfer->pause();
        taken << transfer;
        m_removed << transfer;
    }
    if (taken.isEmpty())
        return;
    // Only remembered here: the partial files stay until commitRemoval(), so that an undo can go
    // on from them.
    m_removedDeleteParts = deleteParts;
    m_binding->take(taken);
    // Go on from the row that took the place of the first one removed, or
    // the last row when the removed ones were at the end.
    const int next = qMin(firstRow, m_binding->count() - 1);
    if (next >= 0) {
        const QModelIndex index = m_table->model()->index(next, 1);
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
    }
    if (m_savedList)
        m_savedList->scheduleSave();
    // Started only once the rows are out and m_removed is filled, as the timeout works on that
    // list.
    m_undoTimer.start();
    m_undoAction->setEnabled(true);
    Q_EMIT undoAvailable(true);
    const int removed = int(taken.size());
    Q_EMIT message(tr("Removed %n downloads.", nullptr, removed));
}

// Makes the pending removal final: partial files are discarded if that was asked for, and the
// transfers are deleted. Does nothing when no removal is pending, so it may be called at any time.
void RowActions::commitRemoval()
{
    m_undoTimer.stop();
    if (m_removed.isEmpty())
        return;
    // Copied and cleared before any transfer is deleted or signal sent, so that a call coming back
    // in from there finds nothing pending and cannot delete twice.
    const QList<QPointer<Transfer>> removed = m_removed;
    const bool deleteParts = m_removedDeleteParts;
    m_removed.clear();
    m_removedActive.clear();
    m_undoAction->setEnabled(false);
    QStringList kept;
    for (const QPointer<Transfer> &transfer : removed) {
        if (!transfer)
            continue;
        QString error;
        // The state is asked again, since the choice to delete was made earlier: a transfer that
        // has finished by now keeps its file. One that fails to discard is deleted all the same,
        // and its error goes into the message.
        if (deleteParts && transfer->state() != Transfer::State::Finished
            && !transfer->discardPartial(&error))
            kept << error;
        delete transfer.data();
    }
    Q_EMIT undoAvailable(false);
    if (!kept.isEmpty())
        Q_EMIT message(tr("Removed, but %1").arg(kept.join(QStringLiteral("; "))));
}

void RowActions::undoRemove()
{
    // Stopped first, so that the timeout cannot commit what is being brought back.
    m_undoTimer.stop();
    if (m_removed.isEmpty())
        return;
    const QList<QPointer<Transfer>> removed = m_removed;
    const QVector<bool> active = m_removedActive;
    m_removed.clear();
    m_removedActive.clear();
    m_undoAction->setEnabled(false);
    QList<int> rows;
    for (int i = 0; i < removed.size(); ++i) {
        // A transfer deleted in the meantime is skipped, but i still counts it, which keeps the
        // index right for the active list.
        Transfer *transfer = removed.at(i);
        if (!transfer)
            continue;
        m_binding->add(transfer);
        // Relies on add() putting the row at the end: the rows return below the others, not to
        // their old places.
        rows << m_binding->count() - 1;
        // Only what was active at removal goes on. A download the user had paused before comes
        // back paused.
        if (active.value(i))
            transfer->resume();
    }
    if (m_savedList)
        m_savedList->scheduleSave();
    // Sent after all rows are back, so that receivers see the finished list, and before
    // pointOut(), which names the new rows.
    Q_EMIT undoAvailable(false);
    Q_EMIT pointOut(rows);
    Q_EMIT message(tr("Brought back %n downloads.", nullptr, int(rows.size())));
}

void RowActions::pauseAll()
{
    for (int row = 0; row < m_binding->count(); ++row) {
        // The test matters: toggle() on a paused row would resume it.
        if (m_binding->canPause(row))
            m_binding->toggle(row);
    }
}

void RowActions::resumeAll()
{
    for (int row = 0; row < m_binding->count(); ++row) {
        // Asks canResume() alone, not canRetry() as toggleSelected() does, as this is meant for
        // paused downloads and not failed ones.
        if (m_binding->canResume(row))
            m_binding->toggle(row);
    }
}

void RowActions::clearFailed()
{
    // Collected first and removed in one go, so that a single undo brings them all back. An empty
    // list still commits the removal before it.
    QList<QPointer<Transfer>> failed;
    for (Transfer *transfer : m_binding->transfers()) {
        if (transfer->state() == Transfer::State::Failed)
            failed << transfer;
    }
    removeTransfers(failed, false);
}

void RowActions::openSelected()
{
    for (const Transfer *transfer : selectedTransfers()) {
        const QString path = finishedFile(transfer);
        // Files that are missing are skipped without a word; a message comes only when the desktop
        // refuses to open one that is there.
        if (!path.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            Q_EMIT message(tr("Cannot open %1").arg(QDir::toNativeSeparators(path)));
    }
}

void RowActions::showSelectedInFolder()
{
    // Each folder once: five files in the same folder open one window, not five.
    QStringList folders;
    for (const Transfer *transfer : selectedTransfers()) {
        const QString folder = folderOnDisk(transfer);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            Q_EMIT message(tr("Cannot open %1").arg(QDir::toNativeSeparators(folder)));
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
    // One URL a line, in row order. With no URL at all the function has returned above, so the
    // clipboard keeps what it had.
    QGuiApplication::clipboard()->setText(urls.join(QLatin1Char('\n')));
    Q_EMIT message(urls.size() == 1 ? tr("Copied %1").arg(urls.first())
                                    : tr("Copied %n URLs.", nullptr, int(urls.size())));
}

void RowActions::removeFinished()
{
    // Goes straight to the binding, not through removeTransfers(), so there is no undo for these
    // rows, and an earlier removal that can still be undone stays so.
    const int removed = m_binding->removeFinished();
    if (removed > 0 && m_savedList)
        m_savedList->scheduleSave();
    Q_EMIT message(tr("Removed %n finished downloads; their files stay.", nullptr, removed));
}

void RowActions::limitSelected(qint64 bytesPerSecond)
{
    int limited = 0;
    for (Transfer *transfer : selectedTransfers()) {
        // Only a Download has a rate limit; other kinds of transfer in the selection are passed
        // over, and so are finished ones. The message counts just those that were changed.
        auto *download = qobject_cast<Download *>(transfer);
        if (!download || download->state() == Transfer::State::Finished)
            continue;
        download->setRateLimit(bytesPerSecond);
        ++limited;
    }
    if (limited == 0)
        return;
    // The menu entry shows the limit the selected downloads share, which has just changed.
    updateActions();
    if (m_savedList)
        m_savedList->scheduleSave();
    const QString rate = SpeedLimitMenu::rateText(bytesPerSecond);
    // Zero or less is announced as having no limit of its own.
    if (bytesPerSecond > 0)
        Q_EMIT message(limited == 1
                           ? tr("The download reads at most %1 from now on.").arg(rate)
                           : tr("%n downloads read at most %1 each from now on.", "", limited)
                                 .arg(rate));
    else
        Q_EMIT message(limited == 1 ? tr("The download has no speed limit of its own now.")
                                    : tr("%n downloads have no speed limit of their own now.",
                                         "", limited));
}

// Row numbers in ascending order, each once. They hold only until rows are added or removed.
QList<int> RowActions::selectedRows() const
{
    // Read from the ranges: QItemSelectionModel::selectedRows() looks for
    // each row in every range, which is slow for a selection in many pieces
    // (Ctrl+A while a search hides every other row). Rows are selected
    // whole.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_table->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    // Without a selection the current row stands in, so the keys work on the row that has the
    // focus. A caller that must not act on it, as removeSelected(), has to test hasSelection()
    // itself.
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows << m_table->currentIndex().row();
    // Sorted first because std::unique() drops only neighbours that are equal: 5, 2, 2 becomes 2,
    // 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<Transfer *> RowActions::selectedTransfers() const
{
    QList<Transfer *> transfers;
    for (const int row : selectedRows()) {
        // A row without a transfer is left out, so the result may be shorter than selectedRows()
        // and its indexes are not row numbers.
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

    // A new menu each time, deleted when it closes. The actions and the speed limit menu outlive
    // it, as adding them does not hand over their ownership.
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
    menu->addSeparator();
    menu->addMenu(m_limitMenu);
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
        // True as soon as one selected row allows it: the slots skip the rows that do not fit, so
        // an action is useful if it has a single target.
        pause = pause || m_binding->canPause(row);
        resume = resume || m_binding->canResume(row);
        retry = retry || m_binding->canRetry(row);
        open = open || !finishedFile(transfer).isEmpty();
        folder = folder || !folderOnDisk(transfer).isEmpty();
        url = url || !transfer->url().isEmpty();
    }
    const QString space = QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText);
    // The same order as in toggleSelected(): one pausable row is enough for Pause. Resume needs
    // none of those and at least one to resume or retry. If nothing applies, it reads Pause and is
    // disabled.
    m_toggleAction->setText(pause || !(resume || retry) ? tr("&Pause") : tr("&Resume"));
    m_toggleAction->setToolTip(pause || !(resume || retry)
                                   ? tr("Pause the selected downloads (%1)").arg(space)
                                   : tr("Resume the selected downloads (%1)").arg(space));
    m_toggleAction->setEnabled(pause || resume || retry);
    m_retryAction->setEnabled(retry);
    m_removeAction->setEnabled(!rows.isEmpty() && m_binding->count() > 0);
    m_openAction->setEnabled(open);
    m_showInFolderAction->setEnabled(folder);
    m_copyUrlAction->setEnabled(url);
    // A limit applies to downloads still to come; the one shown is theirs
    // when they share it.
    bool limitable = false;
    qint64 limit = -1;
    for (const Transfer *transfer : selectedTransfers()) {
        const auto *download = qobject_cast<const Download *>(transfer);
        if (!download || download->state() == Transfer::State::Finished)
            continue;
        // The first download sets the value and any that differs turns it to -1. Limits of 100,
        // 100 give 100; 100, 200, 100 give 100, then -1, and stay at -1.
        limit = !limitable || limit == download->rateLimit() ? download->rateLimit() : -1;
        limitable = true;
    }
    m_limitMenu->menuAction()->setEnabled(limitable);
    m_limitMenu->setCurrent(limit);
    bool anyFinished = false;
    bool anyFailed = false;
    bool anyPausable = false;
    bool anyPaused = false;
    // From here on the whole list counts, not the selection, for the actions that work on all
    // rows.
    for (const Transfer *transfer : m_binding->transfers()) {
        // Rows being taken out are empty places until the last one is out,
        // and the selection may report the change meanwhile.
        if (!transfer)
            continue;
        const Transfer::State state = transfer->state();
        anyFinished = anyFinished || state == Transfer::State::Finished;
        anyFailed = anyFailed || state == Transfer::State::Failed;
        anyPaused = anyPaused || state == Transfer::State::Paused;
        // A transfer in the Finishing state is in none of these groups, so a list with nothing
        // else leaves all four actions disabled.
        anyPausable = anyPausable || state == Transfer::State::Waiting
            || state == Transfer::State::Connecting || state == Transfer::State::Downloading;
    }
    m_removeFinishedAction->setEnabled(anyFinished);
    m_clearFailedAction->setEnabled(anyFailed);
    m_pauseAllAction->setEnabled(anyPausable);
    m_resumeAllAction->setEnabled(anyPaused);
}
