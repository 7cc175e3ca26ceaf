// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtablebinding.h"

#include "MyQDownloadTable.h"
#include "download.h"
#include "operationbox.h"
#include "speedlimitmenu.h"
#include "statuscelldelegate.h"
#include "statustext.h"
#include "tablecolumns.h"
#include "units.h"

#include <QDir>
#include <QEvent>
#include <QPalette>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Progress alone moves the Status text at most this often: every write
// leaves a trace line, and a text that changes four times a second cannot
// be read anyway. Changes of state show at once.
const qint64 StatusIntervalMs = 1000;
// How long a row says where its resume started before it says only how far
// it is and how long is left.
const qint64 NoteShownMs = 5000;

// WCAG's contrast for normal text.
const double MinimumContrast = 4.5;

QString cellText(MyQDownloadTable *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->text() : QString();
}

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor mix(const QColor &from, const QColor &to, double amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

// Both colours come from the palette's own text and base, so they read on a
// light and on a dark theme alike: a red drawn towards the text colour until
// it stands out from the base, and the text colour faded towards the base
// as far as it stays readable.
QColor failedColour(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    const QColor red(0xe0, 0x1b, 0x24);
    for (int step = 0; step <= 10; ++step) {
        const QColor candidate = mix(red, text, step / 10.0);
        if (contrast(candidate, base) >= MinimumContrast)
            return candidate;
    }
    return text;
}

QColor pausedColour(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    for (int step = 10; step > 0; --step) {
        const QColor candidate = mix(text, base, step / 20.0);
        if (contrast(candidate, base) >= MinimumContrast)
            return candidate;
    }
    return text;
}

QString tooltip(const QStringList &lines)
{
    // Rich text with every line escaped: a name such as "<b>.txt" is shown as
    // it is, and lines never wrap.
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre'>") + escaped.join(QStringLiteral("<br>"))
        + QStringLiteral("</p>");
}

void setIfChanged(QTableWidgetItem *cell, int role, const QVariant &value)
{
    if (cell && cell->data(role) != value)
        cell->setData(role, value);
}
} // namespace

DownloadTableBinding::DownloadTableBinding(MyQDownloadTable *table, QObject *parent)
    : DownloadTableBinding(table, nullptr, parent)
{
}

DownloadTableBinding::DownloadTableBinding(MyQDownloadTable *table, TransferList *list,
                                           QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_list(list ? list : new TransferList(nullptr, this))
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    m_tick.setInterval(int(StatusIntervalMs));
    connect(&m_tick, &QTimer::timeout, this, &DownloadTableBinding::refreshRunning);

    table->setItemDelegateForColumn(TableColumn::Status, new StatusCellDelegate(table));
    connect(table, &MyQDownloadTable::SiStartDownload, this, &DownloadTableBinding::startRequested);
    connect(table, &MyQDownloadTable::SiStopDownload, this, &DownloadTableBinding::stopRequested);
    table->installEventFilter(this);

    connect(m_list, &TransferList::inserted, this, &DownloadTableBinding::inserted);
    connect(m_list, &TransferList::removed, this, &DownloadTableBinding::removed);
    connect(m_list, &TransferList::changed, this, &DownloadTableBinding::refresh);
    connect(m_list, &TransferList::allTransfersDone, this,
            &DownloadTableBinding::allTransfersDone);
    for (int row = 0; row < m_list->count(); ++row)
        inserted(row);
}

void DownloadTableBinding::setClock(const Clock &clock)
{
    m_clock = clock;
}

void DownloadTableBinding::inserted(int row)
{
    Transfer *transfer = m_list->at(row);
    m_state.insert(transfer, RowState());
    m_table->AddNewRow(transfer->name());

    // The table makes its cells enabled and nothing else; rows that can be
    // selected are what lets the keyboard and the menus act on several.
    for (int column = 0; column < TableColumn::Count; ++column) {
        if (QTableWidgetItem *cell = m_table->item(row, column))
            cell->setFlags(cell->flags() | Qt::ItemIsSelectable);
    }
    refresh(transfer, Transfer::allFields());
}

void DownloadTableBinding::removed(const QVector<int> &rows, const QList<Transfer *> &transfers)
{
    // The rows by the numbers they had, until the table has caught up:
    // each becomes an empty place as it goes out of the table.
    const QVector<Transfer *> &now = m_list->transfers();
    m_removing.resize(now.size() + rows.size());
    for (int row = 0, gone = 0, kept = 0; row < m_removing.size(); ++row) {
        if (gone < rows.size() && rows.at(gone) == row)
            m_removing[row] = transfers.at(gone++);
        else
            m_removing[row] = now.at(kept++);
    }
    // From the bottom up, so that the rows still to go keep their numbers.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        m_table->RemoveRow(rows.at(i));
        m_removing[rows.at(i)] = nullptr;
        m_state.remove(transfers.at(i));
    }
    m_removing.clear();
    Q_EMIT rowsChanged();
}

void DownloadTableBinding::refresh(Transfer *transfer, Transfer::Fields fields)
{
    const int row = rowOf(transfer);
    if (row < 0)
        return;

    using Field = Transfer::Field;
    RowState &state = m_state[transfer];
    const qint64 now = m_clock();
    const Transfer::State current = transfer->state();
    const bool downloading = current == Transfer::State::Downloading;
    if (downloading)
        state.rate.addSample(now, transfer->received());
    else
        state.rate.reset();

    const bool renamed = fields.testFlag(Field::Name)
        && cellText(m_table, row, TableColumn::Name) != transfer->name();
    if (renamed)
        m_table->ModifyName(row, transfer->name());
    if (fields.testFlag(Field::Size)) {
        m_table->ModifySize(row, transfer->totalSize());
        // The table's "700.00 M" in words, for a screen reader.
        if (state.spokenSize != transfer->totalSize()) {
            state.spokenSize = transfer->totalSize();
            setIfChanged(m_table->item(row, TableColumn::Size), Qt::AccessibleTextRole,
                         state.spokenSize >= 0 ? QVariant(StatusText::spokenBytes(state.spokenSize))
                                               : QVariant());
        }
    }
    if (fields & (Field::Received | Field::Size | Field::State))
        m_table->ModifyProgress(row, transfer->percent());
    if (fields & (Field::Rate | Field::State)) {
        // A row that is not moving has no rate; a negative one empties the cell.
        const qint64 rate =
            downloading ? qMin<qint64>(transfer->rate(), std::numeric_limits<int>::max()) : -1;
        m_table->ModifyRate(row, int(rate));
        // "512 K/s" in words.
        if (state.spokenRate != rate) {
            state.spokenRate = rate;
            setIfChanged(m_table->item(row, TableColumn::Rate), Qt::AccessibleTextRole,
                         rate >= 0
                             ? QVariant(tr("%1 per second").arg(StatusText::spokenBytes(rate)))
                             : QVariant());
        }
    }

    const bool decorated =
        (fields & (Field::Received | Field::Size | Field::State | Field::Confirmed))
        && refreshStatus(row, transfer, state, now);
    if (!decorated && (renamed || fields.testFlag(Field::RateLimit)))
        decorate(row, transfer);

    if (fields.testFlag(Field::State)) {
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
    // The box is painted, not written: a screen reader hears what it means.
    setIfChanged(m_table->item(row, TableColumn::Operation), Qt::AccessibleTextRole,
                 OperationBox::spokenState(transfer));

    if (downloading && !m_tick.isActive())
        m_tick.start();
    Q_EMIT rowsChanged();
}

bool DownloadTableBinding::refreshStatus(int row, const Transfer *transfer, RowState &state,
                                         qint64 now)
{
    const StatusText::Row shown = StatusText::Row::of(*transfer);
    if (shown.state == Transfer::State::Downloading && shown.status != state.note) {
        state.note = shown.status;
        state.noteSince = now;
    }
    const bool noteFresh = state.noteSince >= 0 && now - state.noteSince < NoteShownMs;
    const bool newState = state.statusWrittenAt < 0 || state.state != shown.state
        || state.status != shown.status || state.confirmed != shown.confirmed;
    if (!newState && now - state.statusWrittenAt < StatusIntervalMs)
        return false;
    const qint64 bytesPerSecond = state.rate.bytesPerSecond();
    const QStringList forms = StatusText::forms(shown, bytesPerSecond, noteFresh);
    const QString status = forms.isEmpty() ? StatusText::sentence(shown) : forms.first();
    state.wholeStatus = StatusText::forRow(shown, bytesPerSecond, true);
    QTableWidgetItem *statusCell = m_table->item(row, TableColumn::Status);
    setIfChanged(statusCell, StatusText::FormsRole, forms);
    setIfChanged(statusCell, Qt::AccessibleTextRole,
                 StatusText::spokenForRow(shown, bytesPerSecond, noteFresh));
    // Every status write leaves a trace line, so write only real changes.
    if (cellText(m_table, row, TableColumn::Status) != status)
        m_table->ModifyState(row, status);
    state.statusWrittenAt = now;
    state.state = shown.state;
    state.status = shown.status;
    state.confirmed = shown.confirmed;
    decorate(row, transfer);
    return true;
}

void DownloadTableBinding::refreshRunning()
{
    bool anyDownloading = false;
    // A refresh may not change the list, but take a copy all the same: the
    // rows are what a receiver of rowsChanged() may act on.
    const QVector<Transfer *> rows = m_list->transfers();
    for (Transfer *transfer : rows) {
        if (transfer->state() == Transfer::State::Downloading) {
            anyDownloading = true;
            // The time left moves with the clock.
            refresh(transfer, Transfer::Field::Received);
        }
    }
    if (!anyDownloading)
        m_tick.stop();
}

void DownloadTableBinding::decorate(int row, const Transfer *transfer)
{
    QTableWidgetItem *status = m_table->item(row, TableColumn::Status);
    const QPalette palette = m_table->palette();
    QVariant foreground;
    if (transfer->state() == Transfer::State::Failed)
        foreground = QBrush(failedColour(palette));
    else if (transfer->state() == Transfer::State::Paused)
        foreground = QBrush(pausedColour(palette));
    setIfChanged(status, Qt::ForegroundRole, foreground);

    QStringList lines;
    const QString whole = m_state.value(transfer).wholeStatus;
    lines << transfer->name() << (whole.isEmpty() ? cellText(m_table, row, TableColumn::Status) : whole);
    if (!transfer->url().isEmpty()) {
        lines << tr("URL: %1").arg(transfer->url().toDisplayString());
        if (transfer->state() == Transfer::State::Finished && !transfer->filePath().isEmpty())
            lines << tr("File: %1").arg(QDir::toNativeSeparators(transfer->filePath()));
        else if (!transfer->partFilePath().isEmpty())
            lines << tr("Saving to: %1").arg(QDir::toNativeSeparators(transfer->partFilePath()));
        else
            lines << tr("Folder: %1").arg(QDir::toNativeSeparators(transfer->directory()));
    } else {
        lines << tr("Simulated: no data is transferred");
    }
    // A slow row may be slow by the user's choice: say so.
    const auto *download = qobject_cast<const Download *>(transfer);
    if (download && download->rateLimit() > 0 && transfer->state() != Transfer::State::Finished)
        lines << tr("Speed limit: %1 for this download").arg(Units::rate(download->rateLimit()));
    const QString tip = tooltip(lines);
    setIfChanged(m_table->item(row, TableColumn::Name), Qt::ToolTipRole, tip);
    setIfChanged(status, Qt::ToolTipRole, tip);
}

bool DownloadTableBinding::eventFilter(QObject *watched, QEvent *event)
{
    // The colours are drawn from the table's palette: follow a theme change.
    if (watched == m_table && event->type() == QEvent::PaletteChange) {
        for (int row = 0; row < m_list->count(); ++row)
            decorate(row, m_list->at(row));
    }
    return QObject::eventFilter(watched, event);
}

bool DownloadTableBinding::toggle(int row)
{
    // The same steps as the table's own double-click: only an unlocked row,
    // its box flipped first, then the request.
    if (m_table->GetOperation(row) != 1)
        return false;
    const QTableWidgetItem *operation = m_table->item(row, TableColumn::Operation);
    if (!operation)
        return false;
    const bool wasChecked = operation->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    m_table->ModifyOperation(row, !wasChecked);
    if (wasChecked)
        stopRequested(quint32(row));
    else
        startRequested(quint32(row));
    return true;
}

bool DownloadTableBinding::canPause(int row) const
{
    const Transfer *transfer = transferAt(row);
    if (!transfer || m_table->GetOperation(row) != 1)
        return false;
    // Waiting covers a retry's pause and a wait for another's .part, and a
    // pause cancels those as it cancels a request being set up.
    return transfer->state() == Transfer::State::Waiting
        || transfer->state() == Transfer::State::Connecting
        || transfer->state() == Transfer::State::Downloading;
}

bool DownloadTableBinding::canResume(int row) const
{
    const Transfer *transfer = transferAt(row);
    return transfer && m_table->GetOperation(row) == 1
        && transfer->state() == Transfer::State::Paused;
}

bool DownloadTableBinding::canRetry(int row) const
{
    const Transfer *transfer = transferAt(row);
    return transfer && m_table->GetOperation(row) == 1
        && transfer->state() == Transfer::State::Failed;
}

void DownloadTableBinding::startRequested(quint32 row)
{
    Transfer *transfer = transferAt(int(row));
    if (!transfer)
        return;
    if (transfer->state() == Transfer::State::Paused
        || transfer->state() == Transfer::State::Failed)
        transfer->resume();
    // Anything else is running already: put the box back as it was.
    refresh(transfer, Transfer::allFields());
}

void DownloadTableBinding::stopRequested(quint32 row)
{
    Transfer *transfer = transferAt(int(row));
    if (!transfer)
        return;
    if (!transfer->isDone())
        transfer->pause();
    // A finished row has nothing to stop: the refresh restores its box.
    refresh(transfer, Transfer::allFields());
}
