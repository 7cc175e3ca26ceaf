// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtablebinding.h"

#include "MyQDownloadTable.h"
#include "statustext.h"
#include "tablecolumns.h"

#include <QDir>
#include <QEvent>
#include <QPalette>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {
// Progress alone moves the Status text at most this often: every write
// leaves a trace line, and a text that changes four times a second cannot
// be read anyway. Changes of state show at once.
const qint64 StatusIntervalMs = 1000;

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
    if (size > 0)
        return int(qBound(qint64(0), received * 100 / size, qint64(100)));
    return total > 0 ? finished * 100 / total : 0;
}

DownloadTableBinding::DownloadTableBinding(MyQDownloadTable *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.elapsed(); };
    m_tick.setInterval(int(StatusIntervalMs));
    connect(&m_tick, &QTimer::timeout, this, &DownloadTableBinding::refreshRunning);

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
    const int row = rowOf(transfer);
    if (row < 0)
        return;
    m_rows.remove(row);
    m_state.remove(transfer);
    m_table->RemoveRow(row);
    transfer->disconnect(this);
    transfer->deleteLater();
    Q_EMIT rowsChanged();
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
    m_table->ModifyRate(row, downloading ? int(qMin<qint64>(transfer->rate(),
                                                            std::numeric_limits<int>::max()))
                                         : -1);

    const bool newState = state.statusWrittenAt < 0 || state.state != current
        || state.transferText != transfer->statusText();
    if (newState || now - state.statusWrittenAt >= StatusIntervalMs) {
        const QString status =
            StatusText::forRow(current, transfer->statusText(), transfer->received(),
                               transfer->totalSize(), state.rate.bytesPerSecond());
        // Every status write leaves a trace line, so write only real changes.
        if (cellText(m_table, row, TableColumn::Status) != status)
            m_table->ModifyState(row, status);
        state.statusWrittenAt = now;
        state.state = current;
        state.transferText = transfer->statusText();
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
    lines << transfer->name() << cellText(m_table, row, TableColumn::Status);
    if (!transfer->url().isEmpty()) {
        lines << QStringLiteral("URL: %1").arg(transfer->url().toDisplayString());
        if (transfer->state() == Transfer::State::Finished && !transfer->filePath().isEmpty())
            lines << QStringLiteral("File: %1").arg(QDir::toNativeSeparators(transfer->filePath()));
        else if (!transfer->partFilePath().isEmpty())
            lines << QStringLiteral("Saving to: %1")
                         .arg(QDir::toNativeSeparators(transfer->partFilePath()));
        else
            lines << QStringLiteral("Folder: %1")
                         .arg(QDir::toNativeSeparators(transfer->directory()));
    } else {
        lines << QStringLiteral("Simulated: no data is transferred");
    }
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
    return transfer->state() == Transfer::State::Waiting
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
    int removed = 0;
    // From the bottom up, so the rows still to visit keep their numbers.
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        Transfer *transfer = m_rows.at(row);
        if (transfer->state() != Transfer::State::Finished)
            continue;
        remove(transfer);
        ++removed;
    }
    return removed;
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
        } else if (transfer->isActive()) {
            ++summary.running;
        }
        if (state == Transfer::State::Finished) {
            const qint64 size = transfer->totalSize() >= 0 ? transfer->totalSize()
                                                           : transfer->received();
            summary.size += size;
            summary.received += size;
        } else if (transfer->totalSize() > 0) {
            summary.size += transfer->totalSize();
            summary.received += qMin(transfer->received(), transfer->totalSize());
        }
    }
    return summary;
}
