// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloaderwindow.h"

#include "MyQDownloadTable.h"
#include "adddialog.h"
#include "clientsettings.h"
#include "columnfitter.h"
#include "credentialsdialog.h"
#include "donenotice.h"
#include "download.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "emptylisthint.h"
#include "hintlabel.h"
#include "operationbox.h"
#include "rowactions.h"
#include "rowdrag.h"
#include "rowfilter.h"
#include "rowopener.h"
#include "savedlist.h"
#include "settingsdialog.h"
#include "simulatedtransfer.h"
#include "speedlimitcontrol.h"
#include "speedlimitmenu.h"
#include "statustext.h"
#include "tablecolumns.h"
#include "urlintake.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString buttonText(const QAction *action)
{
    // Menu texts carry their key after a tab; a button shows only the text.
    return action->text().section(QLatin1Char('\t'), 0, 0);
}
} // namespace

DownloaderWindow::DownloaderWindow(DownloadManager *manager, QWidget *parent)
    : QMainWindow(parent)
    , m_table(new MyQDownloadTable(this))
    , m_binding(new DownloadTableBinding(m_table, new TransferList(manager, this), this))
    , m_manager(manager)
    , m_intake(new UrlIntake(m_binding, this))
    , m_actions(new RowActions(m_table, m_binding, this))
    , m_notice(new DoneNotice(this, m_binding))
    , m_urlField(new QLineEdit(this))
    , m_addButton(new QPushButton(tr("&Add"), this))
    , m_hint(new HintLabel(this))
{
    setWindowTitle(baseTitle());
    m_notice->setTitle(baseTitle());
    setAcceptDrops(true);

    setUpUrlField();
    setUpTable();
    fitColumns();
    layOut();
    connectParts();
    setUpDialogs();

    showHint();
    // An empty list says how to fill it: a first start has no rows.
    new EmptyListHint(m_table);
    updateTitleAndActions();

    // A first size that suits the screen: wide enough for every column where
    // there is room, never wider than the screen.
    const QRect available = screen()->availableGeometry();
    resize(qMin(960, available.width() * 9 / 10), qMin(420, available.height() * 9 / 10));
    m_urlField->setFocus();
}

void DownloaderWindow::setUpUrlField()
{
    m_urlField->setObjectName(QStringLiteral("urlField"));
    m_urlField->setPlaceholderText(tr("URL to download (http, https or file)"));
    m_urlField->setClearButtonEnabled(true);
    // Whatever is dropped on the window becomes rows, the field included.
    m_urlField->setAcceptDrops(false);
    m_urlField->installEventFilter(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setToolTip(tr("Add the URL in the field (Enter)"));
    connect(m_urlField, &QLineEdit::returnPressed, this, &DownloaderWindow::addFromField);
    connect(m_addButton, &QPushButton::clicked, this, &DownloaderWindow::addFromField);
}

void DownloaderWindow::setUpTable()
{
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
    // The table names its columns in English; the window speaks the user's
    // language, in the header as in the cells.
    m_table->ModifyHeaderLabel({ tr("Operation", "column"), tr("Name", "column"),
                                 tr("Size", "column"), tr("Progress", "column"),
                                 tr("Rate", "column"), tr("Status", "column") });
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    // After the window's own filters, so that they see the table's events
    // first: a finished row opens instead of toggling.
    new OperationBox(m_table, m_binding, this);
    m_opener = new RowOpener(m_table, m_binding, this);
    m_drag = new RowDrag(m_table, m_binding, this);
    m_filter = new RowFilter(m_table, m_binding, statusBar(), this);
}

void DownloaderWindow::fitColumns()
{
    // Room for what the columns hold, and at least the texts that must stay
    // whole (a size, a rate) where the window is narrow.
    const QFontMetrics metrics = m_table->fontMetrics();
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    const int padding = 3 * x;
    const int sizeText = metrics.horizontalAdvance(QStringLiteral("1023.99 M"));
    const int rateText = metrics.horizontalAdvance(QStringLiteral("1023 K/s"));
    const int sizeWidth = sizeText + padding;
    const int rateWidth = rateText + padding;
    const int checkWidth =
        m_table->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_table) + padding;
    QHeaderView *header = m_table->horizontalHeader();
    header->setTextElideMode(Qt::ElideRight);
    // The header's "Operation" stays readable: the column keeps the width
    // its label needs, and the label's tooltip says what the boxes do
    // (OperationBox).
    const int operationWidth = qMax(checkWidth, header->sectionSizeHint(TableColumn::Operation));
    m_columns = new ColumnFitter(m_table, TableColumn::Name, this);
    m_columns->setMinimumStretchWidth(16 * x);
    // A long name wants room before the others have all of theirs, and
    // keeps enough to be told from its neighbours until the others are
    // down to their minimums.
    m_columns->setStretchWidth(28 * x);
    m_columns->setReadableStretchWidth(22 * x);
    // Size and Rate give up their padding, never their text (the margins
    // the style draws it in fit in one x).
    m_columns->setMinimumWidths({ operationWidth, 0, sizeText + x, 8 * x, rateText + x, 18 * x });
    // Size and Rate give way first, then Progress, then the Name; the
    // Status keeps room for a failure's reason (it shortens its wording
    // before that), and the Operation label stays readable to the last.
    m_columns->setPriorities({ 4, 2, 0, 1, 0, 3 });
    m_columns->setFloorWidths({ checkWidth, 6 * x, 4 * x, 4 * x, 4 * x, 8 * x });
    m_columns->setPreferredWidths({
        operationWidth,
        0,
        sizeWidth,
        metrics.horizontalAdvance(QStringLiteral("100%")) * 3 + padding,
        rateWidth,
        metrics.horizontalAdvance(StatusText::forRow(
            { Transfer::State::Downloading, {}, 48 * 1024 * 1024, 200 * 1024 * 1024, true },
            256 * 1024))
            + padding,
    });
}

void DownloaderWindow::layOut()
{
    QPushButton *toggleButton = makeButton(m_actions->toggleAction());
    toggleButton->setObjectName(QStringLiteral("toggleButton"));
    // The button says Pause or Resume; it keeps the wider width for both.
    toggleButton->setText(tr("&Resume"));
    const int toggleWidth = toggleButton->sizeHint().width();
    toggleButton->setText(tr("&Pause"));
    toggleButton->setMinimumWidth(qMax(toggleWidth, toggleButton->sizeHint().width()));
    QPushButton *retryButton = makeButton(m_actions->retryAction());
    retryButton->setObjectName(QStringLiteral("retryButton"));
    QPushButton *removeButton = makeButton(m_actions->removeAction());
    removeButton->setObjectName(QStringLiteral("removeButton"));
    QPushButton *removeFinishedButton = makeButton(m_actions->removeFinishedAction());
    removeFinishedButton->setObjectName(QStringLiteral("removeFinishedButton"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *top = new QHBoxLayout;
    top->addWidget(m_urlField, 1);
    top->addWidget(m_addButton);
    layout->addLayout(top);
    layout->addWidget(m_filter->bar());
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
    setTabOrder(m_addButton, m_filter->field());
    setTabOrder(m_filter->field(), m_table);
    setTabOrder(m_table, toggleButton);
    setTabOrder(toggleButton, retryButton);
    setTabOrder(retryButton, removeButton);
    setTabOrder(removeButton, removeFinishedButton);

    auto *focusField = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    connect(focusField, &QShortcut::activated, this, [this] {
        m_urlField->setFocus(Qt::ShortcutFocusReason);
        m_urlField->selectAll();
    });

    // One place for each: messages on the left (the status bar's own,
    // over an empty stretch), the Undo of a removal, and the hint on the
    // right, which a message never covers.
    auto *messageArea = new QWidget(this);
    messageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(messageArea, 1);
    m_undoButton = new QToolButton(this);
    m_undoButton->setObjectName(QStringLiteral("undoButton"));
    m_undoButton->setDefaultAction(m_actions->undoAction());
    m_undoButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_undoButton->setAutoRaise(true);
    m_undoButton->setVisible(false);
    statusBar()->addPermanentWidget(m_undoButton);
    m_speedLimit = new SpeedLimitControl(m_manager, this);
    statusBar()->addPermanentWidget(m_speedLimit);
    setTabOrder(removeFinishedButton, m_speedLimit);
    statusBar()->addPermanentWidget(m_hint, 1);
    // The status bar hides its own widgets while it shows a message, and the
    // hint would then spread over the message's place: half of the bar is
    // the most it takes (see eventFilter()).
    statusBar()->installEventFilter(this);
    // A message cut at the hint's edge is whole in the tooltip.
    connect(statusBar(), &QStatusBar::messageChanged, statusBar(), &QWidget::setToolTip);

    QMenu *downloads = menuBar()->addMenu(tr("&Downloads"));
    downloads->setObjectName(QStringLiteral("downloadsMenu"));
    downloads->addAction(m_actions->pauseAllAction());
    downloads->addAction(m_actions->resumeAllAction());
    downloads->addSeparator();
    downloads->addAction(m_actions->removeFinishedAction());
    downloads->addAction(m_actions->clearFailedAction());
    downloads->addSeparator();
    downloads->addAction(m_actions->undoAction());
    downloads->addSeparator();
    downloads->addAction(m_filter->findAction());
    downloads->addSeparator();
    downloads->addMenu(m_speedLimit->limitMenu());
    downloads->addSeparator();
    // Ctrl+Q where the platform names no key of its own for Quit (Windows).
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    auto *quit = new QAction(tr("&Quit"), this);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcuts(quitKeys);
    quit->setMenuRole(QAction::QuitRole);
    quit->setToolTip(tr("Close the window and end the downloader; it asks first while "
                        "downloads are not done"));
    // The way the window's close button goes, with the same question.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    downloads->addAction(quit);
    // What applies now, not at the last update.
    connect(downloads, &QMenu::aboutToShow, this, &DownloaderWindow::updateTitleAndActions);
    // The menu's keys work wherever the focus is in the window.
    addActions(downloads->actions());
}

void DownloaderWindow::connectParts()
{
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &DownloaderWindow::updateTitleAndActions);
    connect(m_binding, &DownloadTableBinding::rowsChanged, this, &DownloaderWindow::scheduleUpdate);
    // The actions follow the selection at once: a key pressed right after a
    // click must act on what was clicked.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged,
            m_actions, &RowActions::updateActions);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged,
            m_actions, &RowActions::updateActions);

    connect(m_intake, &UrlIntake::message, this, &DownloaderWindow::showMessage);
    connect(m_intake, &UrlIntake::progress, this, [this](int done, int total) {
        m_notice->withdraw();
        statusBar()->showMessage(tr("Adding URLs: %L1 of %L2\u2026").arg(done).arg(total));
    });
    // The title follows each slice of a long paste, not each row.
    connect(m_intake, &UrlIntake::batchAdded, this, &DownloaderWindow::updateTitleAndActions);
    connect(m_actions, &RowActions::undoAvailable, m_undoButton, &QWidget::setVisible);
    connect(m_actions, &RowActions::pointOut, this, &DownloaderWindow::selectRows);
    connect(m_intake, &UrlIntake::pointOut, this, &DownloaderWindow::selectRows);
    connect(m_intake, &UrlIntake::added, this, &DownloaderWindow::scrollToRow);
    // Several new rows: the first of them is shown and selected, where the
    // user reads on from.
    connect(m_intake, &UrlIntake::addedSeveral, this,
            [this](int firstRow) { selectRows({ firstRow }); });
    connect(m_actions, &RowActions::message, this, &DownloaderWindow::showMessage);
    connect(m_opener, &RowOpener::message, this, &DownloaderWindow::showMessage);
    // A server or proxy that wants a password asks the user, who may be
    // away: the request waits meanwhile, and so do the others.
    if (m_manager) {
        m_manager->setCredentialsPrompt(
            [this](const DownloadManager::CredentialsRequest &request, QString *user,
                   QString *password) {
                return CredentialsDialog::ask(this, request, user, password);
            });
    }
}

DownloaderWindow::~DownloaderWindow()
{
    // The manager outlives the window.
    if (m_manager)
        m_manager->setCredentialsPrompt(nullptr);
    // The saved list outlives the window, which can no longer say what it
    // holds.
    if (m_savedList)
        m_savedList->setRows({});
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

void DownloaderWindow::setSavedList(SavedList *list)
{
    m_savedList = list;
    list->setList(m_binding->list());
    m_intake->setSavedList(list);
    m_actions->setSavedList(list);
    connect(list, &SavedList::saveFailed, this,
            [this](const QString &message) { statusBar()->showMessage(message); });
}

QString DownloaderWindow::restoreList(const QString &stateError)
{
    int restored = 0;
    if (m_savedList) {
        for (Download *download : m_savedList->restore()) {
            m_binding->add(download);
            ++restored;
        }
    }
    if (!stateError.isEmpty()) {
        const QString message =
            tr("The saved download list could not be read: %1. Starting with an empty "
               "list.")
                .arg(stateError);
        statusBar()->showMessage(message);
        return message;
    }
    if (restored > 0)
        statusBar()->showMessage(tr("%Ln saved downloads restored.", nullptr, restored));
    return QString();
}

void DownloaderWindow::setOutputDirectory(const QString &dir)
{
    m_manager->setOutputDirectory(dir);
    showHint();
}

QString DownloaderWindow::baseTitle() const
{
    return m_simulated ? tr("Velmora Downloader (simulated demo)") : tr("Velmora Downloader");
}

void DownloaderWindow::showHint()
{
    const QString folder =
        QDir::toNativeSeparators(QDir(m_manager->outputDirectory()).absolutePath());
    m_hint->setFullText(m_simulated ? tr("Simulated demo: these rows transfer no data. URLs added "
                                         "above are saved to %1.")
                                          .arg(folder)
                                    : tr("Saving to %1. Space or a double-click pauses and resumes "
                                         "a row; right-click or the menu key for more.")
                                          .arg(folder));
}

void DownloaderWindow::showMessage(const QString &text)
{
    m_notice->withdraw();
    statusBar()->showMessage(text, m_messageTimeoutMs);
}

void DownloaderWindow::addSimulatedDemo()
{
    m_simulated = true;
    m_notice->setTitle(baseTitle());
    showHint();

    const QVector<SimulatedTransfer::Plan> plans = SimulatedTransfer::demo();
    for (const SimulatedTransfer::Plan &plan : plans) {
        auto *transfer = new SimulatedTransfer(plan);
        m_binding->add(transfer);
        transfer->start();
    }
    updateTitleAndActions();
}

void DownloaderWindow::addFromField()
{
    if (addUrl(m_urlField->text()))
        m_urlField->clear();
}

void DownloaderWindow::scrollToRow(int row)
{
    // Each scroll costs the view a look at the pointer (an X round trip for
    // a hover under it): one per turn, however many rows came.
    m_rowToShow = row;
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QTimer::singleShot(0, this, &DownloaderWindow::scrollToPendingRow);
}

void DownloaderWindow::scrollToPendingRow()
{
    m_scrollPending = false;
    const int row = m_rowToShow;
    m_rowToShow = -1;
    if (row < 0 || row >= m_table->rowCount())
        return;
    // The view lays out rows added since its last turn later still, and
    // until then its scroll bar ends where the list ended: a scroll now
    // would stop short of the new rows. Laid out first, the row comes
    // fully into view.
    m_table->doItemsLayout();
    m_table->scrollToItem(m_table->item(row, TableColumn::Name));
}

void DownloaderWindow::selectRows(const QList<int> &rows)
{
    // Rows pointed out must be seen, whatever the search hides.
    m_filter->reveal(rows);
    QItemSelectionModel *selection = m_table->selectionModel();
    selection->clearSelection();
    bool first = true;
    for (const int row : rows) {
        const QModelIndex index = m_table->model()->index(row, TableColumn::Name);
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

bool DownloaderWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == statusBar() && event->type() == QEvent::Resize)
        m_hint->setMaximumWidth(qMax(1, static_cast<QResizeEvent *>(event)->size().width() / 2));
    if (watched == m_table) {
        if (event->type() == QEvent::KeyPress && tableKeyPressed(static_cast<QKeyEvent *>(event)))
            return true;
        // Arriving by key (Tab, a shortcut), the view makes a row current
        // but selects nothing, so nothing shows where the keys would act.
        // The view sets that row once this event is through.
        if (event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
            QTimer::singleShot(0, this, &DownloaderWindow::showCurrentRow);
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
            const QStringList lines = UrlIntake::splitLines({ QGuiApplication::clipboard()->text() });
            if (lines.size() > 1) {
                addUrls(lines);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void DownloaderWindow::showCurrentRow()
{
    if (!m_table->hasFocus())
        return;
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    if (!m_table->selectionModel()->hasSelection()) {
        m_table->selectionModel()->select(
            current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_table->scrollTo(current);
    }
    // The view tells a screen reader of its current cell when that changes,
    // not when the focus comes back to it: tell it where the keys act now.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(m_table);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    if (QAccessibleInterface *cell =
            cells ? cells->cellAt(current.row(), current.column()) : nullptr) {
        QAccessibleEvent event(m_table, QAccessible::Focus);
        event.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&event);
    }
}

void DownloaderWindow::announceSelected()
{
    const QList<Transfer *> transfers = m_actions->selectedTransfers();
    if (transfers.isEmpty())
        return;
    const QString state = OperationBox::spokenState(transfers.first());
    //: Said to a screen reader after Space: a row's name or a count, and
    //: what its box says now.
    const QString text = transfers.size() == 1
        ? tr("%1: %2").arg(transfers.first()->name(), state)
        : tr("%Ln downloads: %1", nullptr, int(transfers.size())).arg(state);
    // Through the status bar's name, which a screen reader reads out when
    // it changes; nothing shows.
    statusBar()->setAccessibleName(text);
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
        if (!event->isAutoRepeat()) {
            m_actions->toggleSelected();
            announceSelected();
        }
        return true;
    case Qt::Key_Delete:
        if (!event->isAutoRepeat())
            m_actions->removeSelected();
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
    if (current.isValid() && !m_table->selectionModel()->hasSelection())
        m_table->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    // Under the current row's name, where the eye already is.
    const QRect rect = current.isValid()
        ? m_table->visualRect(m_table->model()->index(current.row(), TableColumn::Name))
        : QRect();
    if (rect.isValid() && viewport->rect().intersects(rect))
        return viewport->mapToGlobal(QPoint(rect.left(), rect.bottom()));
    return viewport->mapToGlobal(viewport->rect().center());
}

void DownloaderWindow::pasteUrls()
{
    addUrls({ QGuiApplication::clipboard()->text() });
}

void DownloaderWindow::scheduleUpdate()
{
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void DownloaderWindow::updateTitleAndActions()
{
    m_updateTimer.stop();
    const DownloadTableBinding::Summary summary = m_binding->summary();
    const QString state = overallState(summary);
    setWindowTitle(state.isEmpty() ? baseTitle()
                                   : QStringLiteral("%1 \u2013 %2").arg(state, baseTitle()));
    m_notice->update(summary);
    m_actions->updateActions();
}

QString DownloaderWindow::overallState(const DownloadTableBinding::Summary &summary)
{
    // Nothing to tell of an empty list or one that is all done: the done
    // notice says how it ended.
    if (summary.total == 0 || summary.finished + summary.failed == summary.total)
        return QString();
    const int waiting = summary.running - summary.moving;
    QStringList parts;
    const auto count = [&parts](int n, const QString &text) {
        if (n > 0)
            parts << text;
    };
    //: The window title's counts of rows, e.g. "29 done, 2 running".
    count(summary.finished, tr("%Ln done", nullptr, summary.finished));
    count(summary.moving, tr("%Ln running", nullptr, summary.moving));
    count(waiting, tr("%Ln waiting", nullptr, waiting));
    count(summary.paused, tr("%Ln paused", nullptr, summary.paused));
    count(summary.failed, tr("%Ln failed", nullptr, summary.failed));
    QString text = parts.join(QStringLiteral(", ")) + QStringLiteral(" \u2013 ")
        + tr("%L1%", "percent of the bytes").arg(summary.percent());
    // Rows that wait with nothing running wait for a retry's pause or for
    // another program: the list is idle, not stuck.
    if (summary.moving == 0)
        text += QStringLiteral(", ") + (waiting > 0 ? tr("idle") : tr("paused", "the whole list"));
    return text;
}

void DownloaderWindow::restoreSettings()
{
    m_usesSettings = true;
    const ClientSettings::WindowState saved = ClientSettings::loadWindow();
    if (!saved.geometry.isEmpty())
        restoreGeometry(saved.geometry);
    if (saved.columnWidths.size() == TableColumn::Count) {
        QVector<int> preferred;
        for (const int width : saved.columnWidths)
            preferred << qBound(0, width, 4000);
        // The widths the user left are theirs: the Name's wish for room
        // yields to them.
        m_columns->setStretchWidth(0);
        m_columns->setPreferredWidths(preferred);
    }
}

void DownloaderWindow::saveSettings() const
{
    ClientSettings::WindowState state;
    state.geometry = saveGeometry();
    state.columnWidths = m_columns->preferredWidths();
    ClientSettings::saveWindow(state);
}

void DownloaderWindow::closeEvent(QCloseEvent *event)
{
    const DownloadTableBinding::Summary summary = m_binding->summary();
    const int running = summary.running;
    if (running > 0 && !m_quitConfirmed) {
        event->ignore();
        if (m_quitPrompt) {
            m_quitPrompt->raise();
            return;
        }
        // Rows waiting for their turn or a retry are not running: a user
        // who sees two rows move must not be told of five.
        const int moving = summary.moving;
        const int waiting = running - moving;
        QString text;
        if (waiting == 0) {
            text = tr("%n downloads are still running.", nullptr, moving);
        } else if (moving == 0) {
            text = tr("%n downloads are waiting to run.", nullptr, waiting);
        } else {
            //: The quit prompt's counts: "2 downloads running and 1 download waiting."
            text =
                tr("%1 running and %2 waiting.")
                    .arg(tr("%n downloads", nullptr, moving), tr("%n downloads", nullptr, waiting));
        }
        auto *box =
            new QMessageBox(QMessageBox::Question, tr("Quit"), text, QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("quitPrompt"));
        box->setInformativeText(m_savedList
                                    ? tr("Quit all the same? What has arrived so far is kept, and "
                                         "the downloads go on when the downloader starts again.")
                                    : tr("Quit all the same? What has arrived so far is kept."));
        QPushButton *quit = box->addButton(tr("&Quit"), QMessageBox::AcceptRole);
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
    // A paste still going in goes in whole, to be kept with the list.
    m_intake->finishAdding();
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

void DownloaderWindow::showContextMenu(const QPoint &globalPos)
{
    if (m_actions->selectedTransfers().isEmpty())
        return;
    updateTitleAndActions();
    m_actions->showMenu(globalPos);
}

QList<Transfer *> DownloaderWindow::selectedTransfers() const
{
    return m_actions->selectedTransfers();
}

bool DownloaderWindow::addUrl(const QString &text, const Checksum &checksum)
{
    return m_intake->addUrl(text, checksum);
}

int DownloaderWindow::addUrls(const QStringList &texts)
{
    return m_intake->addUrls(texts);
}

int DownloaderWindow::addHandedUrls(const QStringList &texts)
{
    const int before = m_binding->count();
    const int added = addUrls(texts);
    QList<int> rows;
    for (int row = before; row < m_binding->count(); ++row)
        rows << row;
    m_filter->reveal(rows);
    return added;
}

void DownloaderWindow::setUpDialogs()
{
    // Ctrl+, where the platform names no key of its own for Preferences.
    QList<QKeySequence> preferencesKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    if (preferencesKeys.isEmpty())
        preferencesKeys << QKeySequence(Qt::CTRL | Qt::Key_Comma);
    auto *preferences = new QAction(tr("&Preferences\u2026"), this);
    preferences->setObjectName(QStringLiteral("preferencesAction"));
    preferences->setShortcuts(preferencesKeys);
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, &DownloaderWindow::showPreferences);
    auto *addUrls = new QAction(tr("&Add URLs\u2026"), this);
    addUrls->setObjectName(QStringLiteral("addUrlsAction"));
    addUrls->setShortcut(QKeySequence::New);
    addUrls->setToolTip(tr("Add several URLs at once, into a folder of their own"));
    connect(addUrls, &QAction::triggered, this, &DownloaderWindow::showAddDialog);

    // Adding goes first among the downloads' actions; a File menu would
    // take Alt+F from "Remove finished".
    if (auto *downloads = findChild<QMenu *>(QStringLiteral("downloadsMenu"))) {
        QAction *first = downloads->actions().value(0);
        downloads->insertAction(first, addUrls);
        downloads->insertSeparator(first);
    }
    QMenu *settings = menuBar()->addMenu(tr("&Settings"));
    settings->setObjectName(QStringLiteral("settingsMenu"));
    settings->addAction(preferences);
    addAction(addUrls);
    addAction(preferences);
}

void DownloaderWindow::showPreferences()
{
    if (m_preferences) {
        m_preferences->raise();
        m_preferences->activateWindow();
        return;
    }
    auto *dialog = new SettingsDialog(m_manager, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SettingsDialog::applied, this, [this] {
        showHint();
        showMessage(tr("Preferences saved."));
    });
    m_preferences = dialog;
    dialog->open();
}

void DownloaderWindow::showAddDialog()
{
    if (m_addDialog) {
        m_addDialog->raise();
        m_addDialog->activateWindow();
        return;
    }
    auto *dialog =
        new AddDialog(QDir(m_manager->outputDirectory()).absolutePath(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AddDialog::addRequested, m_intake, &UrlIntake::addEntries);
    m_addDialog = dialog;
    dialog->open();
}
