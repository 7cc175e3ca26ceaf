// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloaderwindow.h"

#include "MyQDownloadTable.h"
#include "columnfitter.h"
#include "download.h"
#include "downloadlist.h"
#include "downloadmanager.h"
#include "simulatedtransfer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <QtWidgets/qtwidgetsglobal.h>
#if QT_CONFIG(systemtrayicon)
#include <QSystemTrayIcon>
#endif

#include <algorithm>

namespace {
const int NameColumn = 1;
const int ColumnCount = 6;

// The settings go to <config>/velmora-downloader/velmora-downloader.conf,
// named by the application alone: an organization name would move the state
// file as well.
const char SettingsGroup[] = "window";
const char GeometryKey[] = "geometry";
const char ColumnWidthsKey[] = "columnWidths";

// A label for the status bar that never widens the window: a text too long
// for it is cut with an ellipsis, and the whole text is its tooltip.
class HintLabel : public QLabel
{
public:
    explicit HintLabel(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setFullText(const QString &text)
    {
        m_text = text;
        setToolTip(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        setText(fontMetrics().elidedText(m_text, Qt::ElideRight, qMax(0, contentsRect().width())));
    }

    QString m_text;
};

QString buttonText(const QAction *action)
{
    // Menu texts carry their key after a tab; a button shows only the text.
    return action->text().section(QLatin1Char('\t'), 0, 0);
}

bool sameUrl(const QUrl &a, const QUrl &b)
{
    // The fragment never reaches the server, and "a/./b" is "a/b".
    const QUrl::FormattingOptions same = QUrl::RemoveFragment | QUrl::NormalizePathSegments;
    return a.adjusted(same) == b.adjusted(same);
}

QStringList splitLines(const QStringList &texts)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    for (const QString &text : texts) {
        for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
    }
    return lines;
}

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

DownloaderWindow::DownloaderWindow(DownloadManager *manager, QWidget *parent)
    : QMainWindow(parent)
    , m_table(new MyQDownloadTable(this))
    , m_list(new DownloadList(m_table, this))
    , m_manager(manager)
    , m_urlField(new QLineEdit(this))
    , m_addButton(new QPushButton(QStringLiteral("&Add"), this))
    , m_hint(new HintLabel(this))
{
    setWindowTitle(baseTitle());
    setAcceptDrops(true);

    m_urlField->setObjectName(QStringLiteral("urlField"));
    m_urlField->setPlaceholderText(QStringLiteral("URL to download (http, https or file)"));
    m_urlField->setClearButtonEnabled(true);
    // Whatever is dropped on the window becomes rows, the field included.
    m_urlField->setAcceptDrops(false);
    m_urlField->installEventFilter(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setToolTip(QStringLiteral("Add the URL in the field (Enter)"));
    connect(m_urlField, &QLineEdit::returnPressed, this, &DownloaderWindow::addFromField);
    connect(m_addButton, &QPushButton::clicked, this, &DownloaderWindow::addFromField);

    // The table makes its cells enabled only; the list makes its rows
    // selectable, and they are selected as whole rows, several at a time.
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the table for the buttons instead of walking its cells.
    m_table->setTabKeyNavigation(false);
    // One line per row; a long name loses its middle, not its extension.
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setObjectName(QStringLiteral("downloadTable"));
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);

    // Room for what the columns hold, and at least the texts that must stay
    // whole (a size, a rate) where the window is narrow.
    const QFontMetrics metrics = m_table->fontMetrics();
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    const int padding = 3 * x;
    const int sizeWidth = metrics.horizontalAdvance(QStringLiteral("1023.99 M")) + padding;
    const int rateWidth = metrics.horizontalAdvance(QStringLiteral("1023 K/s")) + padding;
    const int checkWidth =
        m_table->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_table) + padding;
    m_table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_columns = new ColumnFitter(m_table, NameColumn, this);
    m_columns->setMinimumStretchWidth(12 * x);
    m_columns->setMinimumWidths({ checkWidth, 0, sizeWidth, 8 * x, rateWidth, 16 * x });
    m_columns->setPreferredWidths({
        metrics.horizontalAdvance(QStringLiteral("Operation")) + padding,
        0,
        sizeWidth,
        metrics.horizontalAdvance(QStringLiteral("100%")) * 3 + padding,
        rateWidth,
        metrics.horizontalAdvance(QStringLiteral("48.0 MB of 200 MB, 10 min left (resumed)")) + padding,
    });

    m_toggleAction = makeAction(&DownloaderWindow::toggleSelected);
    m_retryAction = makeAction(&DownloaderWindow::retrySelected);
    m_retryAction->setText(QStringLiteral("Re&try"));
    m_retryAction->setToolTip(QStringLiteral("Try the failed downloads again"));
    m_removeAction = makeAction(&DownloaderWindow::removeSelected);
    m_removeAction->setText(QStringLiteral("Re&move\tDel"));
    m_removeAction->setToolTip(QStringLiteral("Remove the selected rows (Delete)"));
    m_openAction = makeAction(&DownloaderWindow::openSelected);
    m_openAction->setText(QStringLiteral("&Open file"));
    m_showInFolderAction = makeAction(&DownloaderWindow::showSelectedInFolder);
    m_showInFolderAction->setText(QStringLiteral("Show in &folder"));
    m_copyUrlAction = makeAction(&DownloaderWindow::copySelectedUrls);
    m_copyUrlAction->setText(QStringLiteral("&Copy URL"));
    m_removeFinishedAction = makeAction(&DownloaderWindow::removeFinished);
    m_removeFinishedAction->setText(QStringLiteral("Remove &finished"));
    m_removeFinishedAction->setToolTip(QStringLiteral("Remove the rows of finished downloads; "
                                                      "their files stay"));

    QPushButton *toggleButton = makeButton(m_toggleAction);
    toggleButton->setObjectName(QStringLiteral("toggleButton"));
    // The button says Pause or Resume; it keeps the wider width for both.
    toggleButton->setText(QStringLiteral("&Resume"));
    const int toggleWidth = toggleButton->sizeHint().width();
    toggleButton->setText(QStringLiteral("&Pause"));
    toggleButton->setMinimumWidth(qMax(toggleWidth, toggleButton->sizeHint().width()));
    QPushButton *retryButton = makeButton(m_retryAction);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    QPushButton *removeButton = makeButton(m_removeAction);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    QPushButton *removeFinishedButton = makeButton(m_removeFinishedAction);
    removeFinishedButton->setObjectName(QStringLiteral("removeFinishedButton"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *top = new QHBoxLayout;
    top->addWidget(m_urlField, 1);
    top->addWidget(m_addButton);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(toggleButton);
    buttons->addWidget(retryButton);
    buttons->addWidget(removeButton);
    buttons->addStretch(1);
    buttons->addWidget(removeFinishedButton);
    layout->addLayout(buttons);
    setCentralWidget(central);

    setTabOrder(m_urlField, m_addButton);
    setTabOrder(m_addButton, m_table);
    setTabOrder(m_table, toggleButton);
    setTabOrder(toggleButton, retryButton);
    setTabOrder(retryButton, removeButton);
    setTabOrder(removeButton, removeFinishedButton);

    auto *focusField = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    connect(focusField, &QShortcut::activated, this, [this] {
        m_urlField->setFocus(Qt::ShortcutFocusReason);
        m_urlField->selectAll();
    });

    statusBar()->addWidget(m_hint, 1);

    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &DownloaderWindow::updateState);
    connect(m_list, &DownloadList::rowsChanged, this, &DownloaderWindow::scheduleUpdate);
    connect(m_list, &DownloadList::allTransfersDone, this, &DownloaderWindow::announceDone);
    // The actions follow the selection at once: a key pressed right after a
    // click must act on what was clicked.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DownloaderWindow::updateActions);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DownloaderWindow::updateActions);

    showHint();
    updateState();

    // A first size that suits the screen: wide enough for every column where
    // there is room, never wider than the screen.
    const QRect available = screen()->availableGeometry();
    resize(qMin(960, available.width() * 9 / 10), qMin(420, available.height() * 9 / 10));
    m_urlField->setFocus();
}

DownloaderWindow::~DownloaderWindow()
{
    setKeepsList(false);
}

QAction *DownloaderWindow::makeAction(void (DownloaderWindow::*slot)())
{
    auto *action = new QAction(this);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QPushButton *DownloaderWindow::makeButton(QAction *action)
{
    auto *button = new QPushButton(buttonText(action), this);
    const auto follow = [button, action] {
        button->setText(buttonText(action));
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->toolTip());
    };
    follow();
    connect(action, &QAction::changed, button, follow);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

QString DownloaderWindow::restoreList(const QString &stateError)
{
    StateFile *state = m_manager->stateFile();
    if (!state)
        return stateError;
    int restored = 0;
    for (const StateFile::Row &row : state->rows()) {
        Download *download = m_manager->restore(row);
        m_list->add(download);
        watch(download);
        ++restored;
    }
    if (!stateError.isEmpty()) {
        const QString message =
            QStringLiteral("The saved download list could not be read: %1. Starting with an empty "
                           "list.")
                .arg(stateError);
        statusBar()->showMessage(message);
        return message;
    }
    if (restored > 0)
        statusBar()->showMessage(QStringLiteral("%1 saved downloads restored.").arg(restored));
    return QString();
}

void DownloaderWindow::setKeepsList(bool keep)
{
    m_keepsList = keep;
    StateFile *state = m_manager->stateFile();
    if (!state)
        return;
    if (!keep) {
        state->setRowSource({});
        state->setErrorHandler({});
        return;
    }
    // The rows are built when the file is written, not at every change.
    state->setRowSource([this] { return savedRows(); });
    state->setErrorHandler([this](const QString &error) {
        statusBar()->showMessage(
            QStringLiteral("The download list could not be saved: %1").arg(error));
    });
}

void DownloaderWindow::saveSoon()
{
    StateFile *state = m_manager->stateFile();
    if (m_keepsList && state)
        state->rowsChanged();
}

void DownloaderWindow::saveList()
{
    StateFile *state = m_manager->stateFile();
    if (!m_keepsList || !state)
        return;
    if (!state->setRows(savedRows()) || !state->flush())
        statusBar()->showMessage(
            QStringLiteral("The download list could not be saved: %1").arg(state->errorString()));
}

QList<StateFile::Row> DownloaderWindow::savedRows() const
{
    const QMetaEnum states = QMetaEnum::fromType<Transfer::State>();
    QList<StateFile::Row> rows;
    for (Transfer *transfer : m_list->transfers()) {
        const auto *download = qobject_cast<Download *>(transfer);
        if (!download)
            continue; // the simulated demo is not kept
        StateFile::Row row;
        row.url = download->url();
        row.directory = download->directory();
        row.fileName = QFileInfo(download->filePath()).fileName();
        row.state = QString::fromLatin1(states.valueToKey(int(download->state())));
        row.statusText = download->statusText();
        row.total = download->totalSize();
        row.received = download->received();
        rows.append(row);
    }
    return rows;
}

void DownloaderWindow::setOutputDirectory(const QString &dir)
{
    m_manager->setOutputDirectory(dir);
    showHint();
}

QString DownloaderWindow::baseTitle() const
{
    return m_simulated ? QStringLiteral("Velmora Downloader (simulated demo)")
                       : QStringLiteral("Velmora Downloader");
}

void DownloaderWindow::showHint()
{
    const QString folder =
        QDir::toNativeSeparators(QDir(m_manager->outputDirectory()).absolutePath());
    static_cast<HintLabel *>(m_hint)->setFullText(
        m_simulated ? QStringLiteral("Simulated demo: these rows transfer no data. URLs added "
                                     "above are saved to %1.")
                          .arg(folder)
                    : QStringLiteral("Saving to %1. Space or a double-click pauses and resumes "
                                     "a row; right-click or the menu key for more.")
                          .arg(folder));
}

void DownloaderWindow::showMessage(const QString &text)
{
    m_doneNoticeShown = false;
    statusBar()->showMessage(text, m_messageTimeoutMs);
}

void DownloaderWindow::addSimulatedDemo()
{
    m_simulated = true;
    showHint();

    const qint64 MiB = 1024 * 1024;
    const SimulatedTransfer::Plan plans[] = {
        { QStringLiteral("debian-12.4.0-amd64-netinst.iso"), 628 * MiB, 38 * MiB, true, 0, -1 },
        { QStringLiteral("qt-everywhere-src-6.4.2.tar.xz"), 780 * MiB, 11 * MiB, true, 300, -1 },
        { QStringLiteral("release-notes.pdf"), 3 * MiB, 3 * MiB, true, 0, -1 },
        { QStringLiteral("nightly-build.zip"), 96 * MiB, 6 * MiB, false, 600, -1 },
        { QStringLiteral("dataset-part-07.bin"), 240 * MiB, 24 * MiB, true, 200, 18 },
        { QStringLiteral("backup-2026-12-21.tar.gz"), 1536 * MiB, 4 * MiB, true, 4000, -1 },
    };
    for (const SimulatedTransfer::Plan &plan : plans) {
        auto *transfer = new SimulatedTransfer(plan);
        m_list->add(transfer);
        transfer->start();
    }
    updateState();
}

QUrl DownloaderWindow::parseUrl(const QString &text, QString *error)
{
    return DownloadManager::urlFromUserInput(text, error);
}

int DownloaderWindow::rowOfUrl(const QUrl &url) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        const QUrl known = m_list->transferAt(row)->url();
        if (!known.isEmpty() && sameUrl(known, url))
            return row;
    }
    return -1;
}

bool DownloaderWindow::addUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QString error;
    const QUrl url = parseUrl(trimmed, &error);
    if (url.isEmpty()) {
        showMessage(QStringLiteral("Cannot download %1: %2").arg(trimmed, error));
        return false;
    }
    const int existing = rowOfUrl(url);
    if (existing >= 0) {
        selectRows({ existing });
        showMessage(QStringLiteral("Already in the list: %1")
                        .arg(m_list->transferAt(existing)->name()));
        return true;
    }
    Download *download = m_manager->create(url);
    m_list->add(download);
    watch(download);
    scrollToRow(m_list->count() - 1);
    return true;
}

int DownloaderWindow::addUrls(const QStringList &texts)
{
    const QStringList lines = splitLines(texts);
    const int before = m_list->count();
    if (lines.size() <= 1) {
        if (!lines.isEmpty())
            addUrl(lines.first());
        return m_list->count() - before;
    }

    QStringList invalid;
    QString firstError;
    QList<int> known;
    for (const QString &line : lines) {
        QString error;
        const QUrl url = parseUrl(line, &error);
        if (url.isEmpty()) {
            if (invalid.isEmpty())
                firstError = error;
            invalid << line;
            continue;
        }
        const int existing = rowOfUrl(url);
        if (existing >= 0) {
            if (!known.contains(existing))
                known << existing;
            continue;
        }
        Download *download = m_manager->create(url);
        m_list->add(download);
        watch(download);
    }
    const int added = m_list->count() - before;

    QStringList parts;
    if (added > 0) {
        scrollToRow(m_list->count() - 1);
        parts << (added == 1 ? QStringLiteral("Added 1 download.")
                             : QStringLiteral("Added %1 downloads.").arg(added));
    } else if (!known.isEmpty()) {
        selectRows(known);
    }
    if (!known.isEmpty())
        parts << (known.size() == 1 ? QStringLiteral("1 was already in the list.")
                                    : QStringLiteral("%1 were already in the list.").arg(known.size()));
    if (!invalid.isEmpty())
        parts << (invalid.size() == 1
                      ? QStringLiteral("Cannot download %1: %2").arg(invalid.first(), firstError)
                      : QStringLiteral("%1 lines cannot be downloaded, such as %2: %3")
                            .arg(invalid.size())
                            .arg(invalid.first(), firstError));
    showMessage(parts.join(QLatin1Char(' ')));
    return added;
}

void DownloaderWindow::watch(Transfer *transfer)
{
    connect(transfer, &Transfer::changed, this,
            [this, transfer, last = transfer->state()]() mutable {
                if (transfer->state() == last || !m_keepsList)
                    return;
                last = transfer->state();
                saveSoon();
            });
}

void DownloaderWindow::addFromField()
{
    if (addUrl(m_urlField->text()))
        m_urlField->clear();
}

void DownloaderWindow::scrollToRow(int row)
{
    // The new row's place is known only once the view has laid out its rows
    // again, which it does on its next turn.
    QPointer<MyQDownloadTable> table(m_table);
    QTimer::singleShot(0, this, [table, row] {
        if (table && row < table->rowCount())
            table->scrollToItem(table->item(row, NameColumn));
    });
}

void DownloaderWindow::selectRows(const QList<int> &rows)
{
    QItemSelectionModel *selection = m_table->selectionModel();
    selection->clearSelection();
    bool first = true;
    for (const int row : rows) {
        const QModelIndex index = m_table->model()->index(row, NameColumn);
        if (!index.isValid())
            continue;
        if (first)
            selection->setCurrentIndex(index, QItemSelectionModel::Select
                                                  | QItemSelectionModel::Rows);
        else
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
    if (!rows.isEmpty())
        scrollToRow(rows.first());
}

QList<int> DownloaderWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_table->currentIndex().isValid())
        rows << m_table->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<Transfer *> DownloaderWindow::selectedTransfers() const
{
    QList<Transfer *> transfers;
    for (const int row : selectedRows()) {
        if (Transfer *transfer = m_list->transferAt(row))
            transfers << transfer;
    }
    return transfers;
}

bool DownloaderWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table) {
        if (event->type() == QEvent::KeyPress && tableKeyPressed(static_cast<QKeyEvent *>(event)))
            return true;
        // From the menu key on platforms that turn it into a context menu
        // event; the mouse's arrive at the viewport.
        if (event->type() == QEvent::ContextMenu) {
            showContextMenu(keyboardMenuPosition());
            return true;
        }
    } else if (watched == m_table->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const QModelIndex index = m_table->indexAt(menuEvent->pos());
        if (index.isValid()) {
            // A click on a row outside the selection acts on that row alone.
            if (!m_table->selectionModel()->isRowSelected(index.row(), QModelIndex()))
                m_table->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            showContextMenu(menuEvent->globalPos());
        }
        return true;
    } else if (watched == m_urlField && event->type() == QEvent::KeyPress) {
        // Several lines cannot go into the field: they become rows at once.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            const QStringList lines = splitLines({ QGuiApplication::clipboard()->text() });
            if (lines.size() > 1) {
                addUrls(lines);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool DownloaderWindow::tableKeyPressed(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteUrls();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        showContextMenu(keyboardMenuPosition());
        return true;
    }
    // With a modifier the keys keep their meaning in the view: Ctrl+Space
    // toggles a row's selection, Shift+arrows extend it.
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key would pause and resume over and over.
        if (!event->isAutoRepeat())
            toggleSelected();
        return true;
    case Qt::Key_Delete:
        if (!event->isAutoRepeat())
            removeSelected();
        return true;
    case Qt::Key_Menu:
        showContextMenu(keyboardMenuPosition());
        return true;
    default:
        return false;
    }
}

QPoint DownloaderWindow::keyboardMenuPosition()
{
    QWidget *viewport = m_table->viewport();
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && m_table->selectionModel()->selectedRows().isEmpty())
        m_table->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    // Under the current row's name, where the eye already is.
    const QRect rect = current.isValid()
        ? m_table->visualRect(m_table->model()->index(current.row(), NameColumn))
        : QRect();
    if (rect.isValid() && viewport->rect().intersects(rect))
        return viewport->mapToGlobal(QPoint(rect.left(), rect.bottom()));
    return viewport->mapToGlobal(viewport->rect().center());
}

void DownloaderWindow::showContextMenu(const QPoint &globalPos)
{
    if (selectedTransfers().isEmpty())
        return;
    updateState();

    auto *menu = new QMenu(this);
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

void DownloaderWindow::pasteUrls()
{
    addUrls({ QGuiApplication::clipboard()->text() });
}

void DownloaderWindow::toggleSelected()
{
    // A mixed selection is paused first; resuming is the second press, as
    // with a double-click on a running row.
    QList<int> pausable;
    QList<int> startable;
    for (const int row : selectedRows()) {
        if (m_list->canPause(row))
            pausable << row;
        else if (m_list->canResume(row) || m_list->canRetry(row))
            startable << row;
    }
    for (const int row : pausable.isEmpty() ? startable : pausable)
        m_list->toggle(row);
}

void DownloaderWindow::retrySelected()
{
    for (const int row : selectedRows()) {
        if (m_list->canRetry(row))
            m_list->toggle(row);
    }
}

void DownloaderWindow::removeSelected()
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
                                QMessageBox::NoButton, this);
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

void DownloaderWindow::removeTransfers(const QList<QPointer<Transfer>> &transfers,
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
        if (deleteParts && transfer->state() != Transfer::State::Finished) {
            auto *download = qobject_cast<Download *>(transfer.data());
            QString error;
            if (download && !download->discardPartial(&error))
                kept << error;
        }
        m_list->remove(transfer);
        ++removed;
    }
    // Go on from the row that took the place of the removed ones.
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid())
        m_table->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    if (removed > 0)
        saveSoon();
    if (!kept.isEmpty())
        showMessage(QStringLiteral("Removed, but %1").arg(kept.join(QStringLiteral("; "))));
    else
        showMessage(removed == 1 ? QStringLiteral("Removed 1 download.")
                                 : QStringLiteral("Removed %1 downloads.").arg(removed));
}

void DownloaderWindow::openSelected()
{
    for (const Transfer *transfer : selectedTransfers()) {
        const QString path = finishedFile(transfer);
        if (!path.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            showMessage(QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(path)));
    }
}

void DownloaderWindow::showSelectedInFolder()
{
    QStringList folders;
    for (const Transfer *transfer : selectedTransfers()) {
        const QString folder = folderOnDisk(transfer);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            showMessage(QStringLiteral("Cannot open %1").arg(QDir::toNativeSeparators(folder)));
    }
}

void DownloaderWindow::copySelectedUrls()
{
    QStringList urls;
    for (const Transfer *transfer : selectedTransfers()) {
        if (!transfer->url().isEmpty())
            urls << transfer->url().toString();
    }
    if (urls.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(urls.join(QLatin1Char('\n')));
    showMessage(urls.size() == 1 ? QStringLiteral("Copied %1").arg(urls.first())
                                 : QStringLiteral("Copied %1 URLs.").arg(urls.size()));
}

void DownloaderWindow::removeFinished()
{
    const int removed = m_list->removeFinished();
    if (removed > 0)
        saveSoon();
    showMessage(removed == 1 ? QStringLiteral("Removed 1 finished download; its file stays.")
                             : QStringLiteral("Removed %1 finished downloads; their files stay.")
                                   .arg(removed));
}

void DownloaderWindow::scheduleUpdate()
{
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void DownloaderWindow::updateState()
{
    m_updateTimer.stop();
    const DownloadList::Summary summary = m_list->summary();
    if (summary.total > 0 && summary.finished + summary.failed < summary.total)
        setWindowTitle(QStringLiteral("%1 of %2, %3% \u2013 %4")
                           .arg(summary.finished)
                           .arg(summary.total)
                           .arg(summary.percent())
                           .arg(baseTitle()));
    else
        setWindowTitle(baseTitle());
    // "All finished" holds only while nothing runs again.
    if (m_doneNoticeShown && summary.running > 0) {
        m_doneNoticeShown = false;
        statusBar()->clearMessage();
    }
    updateActions();
}

void DownloaderWindow::updateActions()
{
    bool pause = false;
    bool resume = false;
    bool retry = false;
    bool open = false;
    bool folder = false;
    bool url = false;
    const QList<int> rows = selectedRows();
    for (const int row : rows) {
        const Transfer *transfer = m_list->transferAt(row);
        if (!transfer)
            continue;
        pause = pause || m_list->canPause(row);
        resume = resume || m_list->canResume(row);
        retry = retry || m_list->canRetry(row);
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
    m_removeAction->setEnabled(!rows.isEmpty() && m_list->count() > 0);
    m_openAction->setEnabled(open);
    m_showInFolderAction->setEnabled(folder);
    m_copyUrlAction->setEnabled(url);
    bool anyFinished = false;
    for (const Transfer *transfer : m_list->transfers())
        anyFinished = anyFinished || transfer->state() == Transfer::State::Finished;
    m_removeFinishedAction->setEnabled(anyFinished);
}

void DownloaderWindow::announceDone()
{
    const DownloadList::Summary summary = m_list->summary();
    if (summary.total == 0)
        return;
    QString text;
    if (summary.failed == 0)
        text = summary.finished == 1 ? QStringLiteral("The download has finished.")
                                     : QStringLiteral("All %1 downloads have finished.")
                                           .arg(summary.finished);
    else if (summary.finished == 0)
        text = summary.failed == 1 ? QStringLiteral("The download has failed.")
                                   : QStringLiteral("All %1 downloads have failed.")
                                         .arg(summary.failed);
    else
        text = QStringLiteral("Done: %1 finished, %2 failed.")
                   .arg(summary.finished)
                   .arg(summary.failed);

    // No expiry: the notice stays while it is true.
    statusBar()->showMessage(text);
    m_doneNoticeShown = true;
    QApplication::alert(this);
#if QT_CONFIG(systemtrayicon)
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ArrowDown), this);
            m_tray->setToolTip(baseTitle());
            connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
                showNormal();
                raise();
                activateWindow();
            });
        }
        m_tray->show();
        m_tray->showMessage(baseTitle(), text);
    }
#endif
}

void DownloaderWindow::restoreSettings()
{
    m_usesSettings = true;
    QSettings settings(QCoreApplication::applicationName(), QCoreApplication::applicationName());
    settings.beginGroup(QLatin1String(SettingsGroup));
    const QByteArray geometry = settings.value(QLatin1String(GeometryKey)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QVariantList widths = settings.value(QLatin1String(ColumnWidthsKey)).toList();
    if (widths.size() == ColumnCount) {
        QVector<int> preferred;
        for (const QVariant &width : widths)
            preferred << qBound(0, width.toInt(), 4000);
        m_columns->setPreferredWidths(preferred);
    }
}

void DownloaderWindow::saveSettings() const
{
    QSettings settings(QCoreApplication::applicationName(), QCoreApplication::applicationName());
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(QLatin1String(GeometryKey), saveGeometry());
    QVariantList widths;
    for (const int width : m_columns->preferredWidths())
        widths << width;
    settings.setValue(QLatin1String(ColumnWidthsKey), widths);
}

void DownloaderWindow::closeEvent(QCloseEvent *event)
{
    const int running = m_list->summary().running;
    if (running > 0 && !m_quitConfirmed) {
        event->ignore();
        if (m_quitPrompt) {
            m_quitPrompt->raise();
            return;
        }
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Quit"),
                                    running == 1
                                        ? QStringLiteral("A download is still running.")
                                        : QStringLiteral("%1 downloads are still running.").arg(running),
                                    QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("quitPrompt"));
        box->setInformativeText(
            m_keepsList ? QStringLiteral("Quit all the same? What has arrived so far is kept, and "
                                         "the downloads go on when the downloader starts again.")
                        : QStringLiteral("Quit all the same? What has arrived so far is kept."));
        QPushButton *quit = box->addButton(QStringLiteral("&Quit"), QMessageBox::AcceptRole);
        box->addButton(QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Cancel);
        box->setEscapeButton(QMessageBox::Cancel);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        connect(box, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton *button) {
            if (button != quit)
                return;
            m_quitConfirmed = true;
            // Closed like any window, so the application ends as it always
            // does once its last window is gone.
            QTimer::singleShot(0, this, &QWidget::close);
        });
        m_quitPrompt = box;
        box->open();
        return;
    }
    if (m_usesSettings)
        saveSettings();
    event->accept();
}

void DownloaderWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DownloaderWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DownloaderWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    QStringList texts;
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls())
            texts << url.toString();
    } else if (data->hasText()) {
        texts << data->text();
    }
    if (texts.isEmpty())
        return;
    event->acceptProposedAction();
    addUrls(texts);
}
