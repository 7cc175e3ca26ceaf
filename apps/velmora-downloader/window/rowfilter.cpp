// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rowfilter.h"

#include "MyQDownloadTable.h"
#include "downloadtablebinding.h"
#include "tablecolumns.h"
#include "transfer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVector>

namespace {
// Long enough that a word typed at speed is filtered once, short enough
// not to be noticed.
const int WaitAfterKeyMs = 120;
// Below this many hidden rows a row added or removed costs Qt's header
// little, and each row is filtered as it comes.
const int ManyHidden = 256;
} // namespace

RowFilter::RowFilter(MyQDownloadTable *table, DownloadTableBinding *binding,
                     QStatusBar *statusBar, QWidget *window)
    : QObject(window)
    , m_table(table)
    , m_binding(binding)
    , m_bar(new QWidget(window))
    , m_field(new QLineEdit(m_bar))
    , m_findAction(new QAction(window))
    , m_count(new QLabel(statusBar))
{
    m_bar->setObjectName(QStringLiteral("searchBar"));
    auto *layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Search the names and URLs of the list"));
    m_field->setAccessibleName(tr("Search"));
    m_field->setToolTip(tr("Shows only the rows whose name or URL holds this text; Enter goes "
                           "to them, Escape shows all rows again"));
    m_field->setClearButtonEnabled(true);
    // The window takes dropped URLs as new rows, the field included.
    m_field->setAcceptDrops(false);
    m_field->installEventFilter(this);
    auto *close = new QToolButton(m_bar);
    close->setObjectName(QStringLiteral("searchCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(close->style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setToolTip(tr("Close the search and show all rows (Escape)"));
    close->setAccessibleName(tr("Close the search"));
    // Escape does the same from the keyboard.
    close->setFocusPolicy(Qt::NoFocus);
    // Says what the field is for, once text hides its placeholder.
    auto *label = new QLabel(tr("Search:"), m_bar);
    label->setBuddy(m_field);
    layout->addWidget(label);
    layout->addWidget(m_field, 1);
    layout->addWidget(close);
    m_bar->hide();
    connect(close, &QToolButton::clicked, this, &RowFilter::closeBar);

    m_findAction->setObjectName(QStringLiteral("findAction"));
    m_findAction->setText(tr("F&ind\u2026"));
    m_findAction->setShortcut(QKeySequence::Find);
    m_findAction->setToolTip(tr("Find rows by name or URL (%1)")
                                 .arg(QKeySequence(QKeySequence::Find)
                                          .toString(QKeySequence::NativeText)));
    window->addAction(m_findAction);
    connect(m_findAction, &QAction::triggered, this, &RowFilter::showBar);

    m_count->setObjectName(QStringLiteral("searchCount"));
    m_count->hide();
    statusBar->addPermanentWidget(m_count);

    m_wait.setSingleShot(true);
    m_wait.setInterval(WaitAfterKeyMs);
    connect(&m_wait, &QTimer::timeout, this, &RowFilter::applyNow);
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_wait.start(); });
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &RowFilter::updateCount);
    m_changesTimer.setSingleShot(true);
    m_changesTimer.setInterval(0);
    connect(&m_changesTimer, &QTimer::timeout, this, &RowFilter::endChanges);

    QAbstractItemModel *model = m_table->model();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &RowFilter::beginChanges);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &RowFilter::beginChanges);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RowFilter::rowsInserted);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RowFilter::scheduleCount);
    connect(model, &QAbstractItemModel::dataChanged, this, &RowFilter::cellsChanged);
    // Escape in the rows closes the search too.
    m_table->installEventFilter(this);
    QItemSelectionModel *selection = m_table->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) { keepSelectionShown(selected); });
    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { keepCurrentShown(); });
}

RowFilter::~RowFilter() = default;

bool RowFilter::matches(const Transfer *transfer, const QString &text)
{
    if (text.isEmpty())
        return true;
    if (transfer->name().contains(text, Qt::CaseInsensitive))
        return true;
    const QUrl url = transfer->url();
    // The URL as the row's tooltip shows it: "%20" is a space, and a
    // password is never searched.
    return !url.isEmpty() && url.toDisplayString().contains(text, Qt::CaseInsensitive);
}

bool RowFilter::rowMatches(int row) const
{
    if (const Transfer *transfer = m_binding->transferAt(row))
        return matches(transfer, m_needle);
    // A row the binding does not know (yet): its name is all there is.
    const QTableWidgetItem *name = m_table->item(row, TableColumn::Name);
    return name && name->text().contains(m_needle, Qt::CaseInsensitive);
}

void RowFilter::hideRow(int row, bool hide)
{
    m_table->setRowHidden(row, hide);
    m_hidden += hide ? 1 : -1;
}

void RowFilter::setHidden(int first, int last, bool narrowing)
{
    // A header that paints works out where each row begins at every row it
    // hides; one that does not leaves it to a single pass afterwards, so
    // that hiding most of 100,000 rows is not quadratic.
    QHeaderView *header = m_table->verticalHeader();
    const bool updates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (int row = first; row <= last; ++row) {
        const bool hidden = m_table->isRowHidden(row);
        // A longer text only hides more: a hidden row stays hidden.
        if (narrowing && hidden)
            continue;
        const bool hide = isFiltering() && !m_changing && !rowMatches(row);
        if (hide != hidden)
            hideRow(row, hide);
    }
    header->setUpdatesEnabled(updates);
}

void RowFilter::beginChanges()
{
    if (m_changing || !isFiltering() || m_hidden < ManyHidden)
        return;
    m_changing = true;
    m_scrolledTo = m_table->verticalScrollBar()->value();
    // Nothing is painted until the search is back.
    m_table->viewport()->setUpdatesEnabled(false);
    setHidden(0, m_table->rowCount() - 1, false);
    m_changesTimer.start();
}

void RowFilter::endChanges()
{
    if (!m_changing)
        return;
    m_changing = false;
    setHidden(0, m_table->rowCount() - 1, false);
    m_table->verticalScrollBar()->setValue(m_scrolledTo);
    m_table->viewport()->setUpdatesEnabled(true);
    keepSelectionShown(m_table->selectionModel()->selection());
    keepCurrentShown();
    updateCount();
}

void RowFilter::applyNow()
{
    m_wait.stop();
    const QString needle = m_field->text().trimmed();
    if (needle == m_needle)
        return;
    // Rows that came or went this turn are filtered with the rest.
    if (m_changing) {
        m_changesTimer.stop();
        m_changing = false;
        m_table->viewport()->setUpdatesEnabled(true);
    }
    const bool narrowing = !m_needle.isEmpty() && needle.contains(m_needle, Qt::CaseInsensitive);
    m_needle = needle;
    setHidden(0, m_table->rowCount() - 1, narrowing);
    if (isFiltering()) {
        // Results are read from the first match down: the view opens there,
        // and a current row the search hid hands over to that match (a
        // match the user was on stays theirs).
        keepCurrentShown(true);
        keepSelectionShown(m_table->selectionModel()->selection());
        m_table->scrollToTop();
        updateCount();
        return;
    }
    // The current row stays in sight as the rows come back.
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && !m_table->isRowHidden(current.row()))
        m_table->scrollTo(current);
    updateCount();
}

void RowFilter::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    // The binding knows the new row's transfer before the table makes the
    // row, so it is hidden before it is ever painted.
    if (isFiltering() && !m_changing)
        setHidden(first, last, false);
    scheduleCount();
}

void RowFilter::cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Progress changes many times a second and is never searched: only a
    // new name is looked at.
    if (!isFiltering() || m_changing || topLeft.parent().isValid()
        || topLeft.column() > TableColumn::Name
        || bottomRight.column() < TableColumn::Name)
        return;
    bool hid = false;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const bool hide = !rowMatches(row);
        if (hide != m_table->isRowHidden(row)) {
            hideRow(row, hide);
            hid = hid || hide;
        }
    }
    if (hid) {
        keepSelectionShown(m_table->selectionModel()->selection());
        keepCurrentShown();
    }
    scheduleCount();
}

void RowFilter::keepSelectionShown(const QItemSelection &selected)
{
    if (!isFiltering() || m_adjusting || m_changing)
        return;
    bool anyHidden = false;
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom() && !anyHidden; ++row)
            anyHidden = m_table->isRowHidden(row);
        if (anyHidden)
            break;
    }
    if (!anyHidden)
        return;
    // The selection again from the rows in sight. Taken apart into many
    // pieces, a selection costs Qt's selection model the square of their
    // number, against itself and against the selection before: built anew
    // on an empty one, it costs their number.
    const QAbstractItemModel *model = m_table->model();
    const int lastColumn = model->columnCount() - 1;
    QItemSelectionModel *selection = m_table->selectionModel();
    QVector<bool> selectedRows(m_table->rowCount(), false);
    for (const QItemSelectionRange &range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom() && row < selectedRows.size(); ++row)
            selectedRows[row] = true;
    }
    QItemSelection shown;
    int runStart = -1;
    for (int row = 0; row <= selectedRows.size(); ++row) {
        const bool take = row < selectedRows.size() && selectedRows.at(row)
            && !m_table->isRowHidden(row);
        if (take && runStart < 0) {
            runStart = row;
        } else if (!take && runStart >= 0) {
            shown.append(QItemSelectionRange(model->index(runStart, 0),
                                             model->index(row - 1, lastColumn)));
            runStart = -1;
        }
    }
    // What was meant for a hidden current row (the next row after a removal)
    // goes to the shown row that takes its place.
    const QModelIndex current = m_table->currentIndex();
    const bool currentMeant = current.isValid() && m_table->isRowHidden(current.row())
        && current.row() < selectedRows.size() && selectedRows.at(current.row());
    m_adjusting = true;
    selection->clearSelection();
    if (!shown.isEmpty())
        selection->select(shown, QItemSelectionModel::Select);
    m_adjusting = false;
    if (currentMeant && !selection->hasSelection())
        keepCurrentShown();
}

void RowFilter::keepCurrentShown(bool toFirst)
{
    if (!isFiltering() || m_adjusting || m_changing)
        return;
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid() || !m_table->isRowHidden(current.row()))
        return;
    // The nearest shown row, below first, as after a removal; or the first.
    int row = -1;
    const int rows = m_table->rowCount();
    for (int down = toFirst ? 0 : current.row() + 1; down < rows && row < 0; ++down) {
        if (!m_table->isRowHidden(down))
            row = down;
    }
    for (int up = current.row() - 1; up >= 0 && row < 0; --up) {
        if (!m_table->isRowHidden(up))
            row = up;
    }
    QItemSelectionModel *selection = m_table->selectionModel();
    m_adjusting = true;
    if (row < 0) {
        // Nothing shows: no row is for the keys to act on.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // A row that was to be selected and went into hiding hands its
        // selection on; otherwise the selection stays as it is.
        const bool select = !selection->hasSelection() && m_table->hasFocus();
        selection->setCurrentIndex(m_table->model()->index(row, current.column()),
                                   select ? QItemSelectionModel::ClearAndSelect
                                                | QItemSelectionModel::Rows
                                          : QItemSelectionModel::NoUpdate);
    }
    m_adjusting = false;
}

void RowFilter::reveal(const QList<int> &rows)
{
    if (!isFiltering())
        return;
    for (const int row : rows) {
        // Hidden, or about to be once rows added in this turn are filtered.
        if (row >= 0 && row < m_table->rowCount()
            && (m_table->isRowHidden(row) || !rowMatches(row))) {
            m_field->clear();
            applyNow();
            m_bar->hide();
            return;
        }
    }
}

void RowFilter::showBar()
{
    m_bar->show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void RowFilter::closeBar()
{
    m_field->clear();
    applyNow();
    // Back to the rows, before the field goes and the focus with it.
    if (m_field->hasFocus())
        m_table->setFocus(Qt::OtherFocusReason);
    m_bar->hide();
}

void RowFilter::goToRows()
{
    applyNow();
    if (shownCount() == 0)
        return;
    if (!m_table->currentIndex().isValid() || m_table->isRowHidden(m_table->currentIndex().row())) {
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (!m_table->isRowHidden(row)) {
                m_table->selectionModel()->setCurrentIndex(
                    m_table->model()->index(row, TableColumn::Name),
                    QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    // Arriving by key, the window shows the current row selected, and in
    // view.
    m_table->scrollTo(m_table->currentIndex());
    m_table->setFocus(Qt::OtherFocusReason);
}

int RowFilter::shownCount() const
{
    const int rows = m_table->rowCount();
    if (!isFiltering())
        return rows;
    int shown = 0;
    for (int row = 0; row < rows; ++row) {
        if (!m_table->isRowHidden(row))
            ++shown;
    }
    return shown;
}

void RowFilter::scheduleCount()
{
    if (isFiltering() && !m_changing && !m_countTimer.isActive())
        m_countTimer.start();
}

void RowFilter::updateCount()
{
    m_countTimer.stop();
    if (!isFiltering()) {
        m_count->clear();
        m_count->hide();
        return;
    }
    const int total = m_table->rowCount();
    const int shown = shownCount();
    // Rows removed took their hidden state with them.
    m_hidden = total - shown;
    m_count->setText(tr("Showing %1 of %Ln", "rows the search shows, of all rows", total)
                         .arg(QLocale().toString(shown)));
    m_count->show();
}

bool RowFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress && m_bar->isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            closeBar();
            return true;
        }
    }
    if (watched == m_field
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool leaves = key->key() == Qt::Key_Escape
            || (modifiers == Qt::NoModifier
                && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                    || key->key() == Qt::Key_Down));
        if (leaves && event->type() == QEvent::ShortcutOverride) {
            // The field's own keys, whatever else is bound to them.
            event->accept();
            return true;
        }
        if (leaves) {
            if (key->key() == Qt::Key_Escape)
                closeBar();
            else
                goToRows();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
