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

int DownloadTableBinding::Summary::percent() const
{
    if (total <= 0 || size <= 0)
        return 0;
    const double share = double(received) / double(size) * double(sized) / double(total);
    return int(qBound(0.0, share * 100.0, 100.0));
}

DownloadTableBinding::DownloadTableBinding(MyQDownloadTable *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    m_tick.setInterval(int(StatusIntervalMs));
    connect(&m_tick, &QTimer::timeout, this, &DownloadTableBinding::refreshRunning);

    table->setItemDelegateForColumn(TableColumn::Status, new StatusCellDelegate(table));
    connect(table, &MyQDownloadTable::SiStartDownload, this, &DownloadTableBinding::startRequested);
    connect(table, &MyQDownloadTable::SiStopDownload, this, &DownloadTableBinding::stopRequested);
    table->installEventFilter(this);
}

void DownloadTableBinding::setClock(const Clock &clock)
{
    m_clock = clock;
}

void DownloadTableBinding::add(Transfer *transfer)
{
    transfer->setParent(this);
    m_rows.append(transfer);
    m_index.insert(transfer, m_rows.size() - 1);
    if (!transfer->url().isEmpty())
        m_byUrl.insert(Transfer::sameUrlKey(transfer->url()), transfer);
    m_state.insert(transfer, RowState());
    m_table->AddNewRow(transfer->name());

    // The table makes its cells enabled and nothing else; rows that can be
    // selected are what lets the keyboard and the menus act on several.
    const int row = m_rows.size() - 1;
    for (int column = 0; column < TableColumn::Count; ++column) {
        if (QTableWidgetItem *cell = m_table->item(row, column))
            cell->setFlags(cell->flags() | Qt::ItemIsSelectable);
    }

    connect(transfer, &Transfer::changed, this, [this, transfer] { refresh(transfer); });
    connect(transfer, &Transfer::done, this, [this] {
        if (allDone())
            Q_EMIT allTransfersDone();
    });
    refresh(transfer);
}

void DownloadTableBinding::remove(Transfer *transfer)
{
    if (rowOf(transfer) < 0)
        return;
    take({ transfer });
    transfer->deleteLater();
}

void DownloadTableBinding::take(const QList<Transfer *> &transfers)
{
    QVector<int> rows;
    for (Transfer *transfer : transfers) {
        const int row = rowOf(transfer);
        if (row >= 0)
            rows << row;
    }
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, so that the rows still to go keep their numbers.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        Transfer *transfer = m_rows.at(*it);
        m_table->RemoveRow(*it);
        m_state.remove(transfer);
        m_index.remove(transfer);
        const auto byUrl = m_byUrl.find(Transfer::sameUrlKey(transfer->url()));
        if (byUrl != m_byUrl.end() && byUrl.value() == transfer)
            m_byUrl.erase(byUrl);
        transfer->disconnect(this);
        transfer->setParent(nullptr);
        m_rows[*it] = nullptr;
    }
    m_rows.removeAll(nullptr);
    reindexFrom(rows.first());
    Q_EMIT rowsChanged();
}

void DownloadTableBinding::reindexFrom(int row)
{
    for (int i = row; i < m_rows.size(); ++i)
        m_index[m_rows.at(i)] = i;
}

int DownloadTableBinding::rowOfUrl(const QUrl &url) const
{
    if (url.isEmpty())
        return -1;
    return rowOf(m_byUrl.value(Transfer::sameUrlKey(url)));
}

void DownloadTableBinding::refresh(Transfer *transfer)
{
    const int row = rowOf(transfer);
    if (row < 0)
        return;

    RowState &state = m_state[transfer];
    const qint64 now = m_clock();
    const Transfer::State current = transfer->state();
    const bool downloading = current == Transfer::State::Downloading;
    if (downloading)
        state.rate.addSample(now, transfer->received());
    else
        state.rate.reset();

    const bool renamed = cellText(m_table, row, TableColumn::Name) != transfer->name();
    if (renamed)
        m_table->ModifyName(row, transfer->name());
    m_table->ModifySize(row, transfer->totalSize());
    m_table->ModifyProgress(row, transfer->percent());
    // A row that is not moving has no rate; a negative one empties the cell.
    const qint64 rate = downloading ? qMin<qint64>(transfer->rate(), std::numeric_limits<int>::max())
                                    : -1;
    m_table->ModifyRate(row, int(rate));
    // The table's "700.00 M" and "512 K/s" in words, for a screen reader.
    if (state.spokenSize != transfer->totalSize()) {
        state.spokenSize = transfer->totalSize();
        setIfChanged(m_table->item(row, TableColumn::Size), Qt::AccessibleTextRole,
                     state.spokenSize >= 0 ? QVariant(StatusText::spokenBytes(state.spokenSize))
                                           : QVariant());
    }
    if (state.spokenRate != rate) {
        state.spokenRate = rate;
        setIfChanged(m_table->item(row, TableColumn::Rate), Qt::AccessibleTextRole,
                     rate >= 0 ? QVariant(tr("%1 per second").arg(StatusText::spokenBytes(rate)))
                               : QVariant());
    }

    const QString transferText = transfer->statusText();
    if (downloading) {
        const QString word = Transfer::stateName(Transfer::State::Downloading);
        const QString note = transferText.startsWith(word) ? transferText.mid(word.size())
                                                           : transferText;
        if (note != state.note) {
            state.note = note;
            state.noteSince = now;
        }
    }
    const bool noteFresh = state.noteSince >= 0 && now - state.noteSince < NoteShownMs;
    const bool newState = state.statusWrittenAt < 0 || state.state != current
        || state.transferText != transferText;
    if (newState || now - state.statusWrittenAt >= StatusIntervalMs) {
        const qint64 bytesPerSecond = state.rate.bytesPerSecond();
        const QStringList forms =
            StatusText::forms(current, transferText, transfer->received(),
                              transfer->totalSize(), bytesPerSecond, noteFresh);
        const QString status = forms.value(0, transferText);
        state.wholeStatus = StatusText::forRow(current, transferText, transfer->received(),
                                               transfer->totalSize(), bytesPerSecond, true);
        QTableWidgetItem *statusCell = m_table->item(row, TableColumn::Status);
        setIfChanged(statusCell, StatusText::FormsRole, forms);
        setIfChanged(statusCell, Qt::AccessibleTextRole, StatusText::spoken(status));
        // Every status write leaves a trace line, so write only real changes.
        if (cellText(m_table, row, TableColumn::Status) != status)
            m_table->ModifyState(row, status);
        state.statusWrittenAt = now;
        state.state = current;
        state.transferText = transferText;
        decorate(row, transfer);
    } else if (renamed) {
        decorate(row, transfer);
    }

    // The box can only be set while the row is unlocked: set it before
    // locking and after unlocking.
    if (transfer->isBusy()) {
        m_table->ModifyOperation(row, transfer->isActive());
        m_table->LockOperation(row);
    } else {
        m_table->UnlockOperation(row);
        m_table->ModifyOperation(row, transfer->isActive());
    }
    // The box is painted, not written: a screen reader hears what it means.
    setIfChanged(m_table->item(row, TableColumn::Operation), Qt::AccessibleTextRole,
                 OperationBox::spokenState(transfer));

    if (downloading && !m_tick.isActive())
        m_tick.start();
    Q_EMIT rowsChanged();
}

void DownloadTableBinding::refreshRunning()
{
    bool anyDownloading = false;
    // A refresh may not change the list, but take a copy all the same: the
    // rows are what a receiver of rowsChanged() may act on.
    const QVector<Transfer *> rows = m_rows;
    for (Transfer *transfer : rows) {
        if (transfer->state() == Transfer::State::Downloading) {
            anyDownloading = true;
            refresh(transfer);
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
        lines << tr("Speed limit: %1 for this download")
                     .arg(SpeedLimitMenu::rateText(download->rateLimit()));
    const QString tip = tooltip(lines);
    setIfChanged(m_table->item(row, TableColumn::Name), Qt::ToolTipRole, tip);
    setIfChanged(status, Qt::ToolTipRole, tip);
}

bool DownloadTableBinding::eventFilter(QObject *watched, QEvent *event)
{
    // The colours are drawn from the table's palette: follow a theme change.
    if (watched == m_table && event->type() == QEvent::PaletteChange) {
        for (int row = 0; row < m_rows.size(); ++row)
            decorate(row, m_rows.at(row));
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
    refresh(transfer);
}

void DownloadTableBinding::stopRequested(quint32 row)
{
    Transfer *transfer = transferAt(int(row));
    if (!transfer)
        return;
    if (!transfer->isDone())
        transfer->pause();
    // A finished row has nothing to stop: the refresh restores its box.
    refresh(transfer);
}

int DownloadTableBinding::removeFinished()
{
    QList<Transfer *> finished;
    for (Transfer *transfer : std::as_const(m_rows)) {
        if (transfer->state() == Transfer::State::Finished)
            finished << transfer;
    }
    take(finished);
    for (Transfer *transfer : std::as_const(finished))
        transfer->deleteLater();
    return int(finished.size());
}

bool DownloadTableBinding::allDone() const
{
    for (const Transfer *transfer : m_rows) {
        if (!transfer->isDone())
            return false;
    }
    return true;
}

bool DownloadTableBinding::allFinished() const
{
    for (const Transfer *transfer : m_rows) {
        if (transfer->state() != Transfer::State::Finished)
            return false;
    }
    return true;
}

DownloadTableBinding::Summary DownloadTableBinding::summary() const
{
    Summary summary;
    for (const Transfer *transfer : m_rows) {
        ++summary.total;
        const Transfer::State state = transfer->state();
        if (state == Transfer::State::Finished) {
            ++summary.finished;
        } else if (state == Transfer::State::Failed) {
            ++summary.failed;
        } else if (state == Transfer::State::Paused) {
            ++summary.paused;
        } else if (transfer->isActive()) {
            ++summary.running;
            if (state != Transfer::State::Waiting)
                ++summary.moving;
        }
        if (state == Transfer::State::Finished) {
            const qint64 size = transfer->totalSize() >= 0 ? transfer->totalSize()
                                                           : transfer->received();
            // An empty file is as finished as any.
            summary.size += qMax<qint64>(size, 1);
            summary.received += qMax<qint64>(size, 1);
            ++summary.sized;
        } else if (transfer->totalSize() > 0) {
            summary.size += transfer->totalSize();
            summary.received += qMin(transfer->received(), transfer->totalSize());
            ++summary.sized;
        }
    }
    return summary;
}
