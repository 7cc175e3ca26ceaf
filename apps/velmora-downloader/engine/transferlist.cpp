// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "transferlist.h"

#include "download.h"
#include "downloadmanager.h"
#include "transfer.h"

#include <algorithm>

// Turns the user's lines and URLs into rows of an ordered list and keeps its look-ups, signals and
// totals in step. A line goes through read() and then create(), which either reports the row that
// has the URL already or lets the manager make a download and appends it with add(). m_rows holds
// the order, while m_index and m_byUrl lead back to it from a transfer or a URL key, so add() and
// take() must change them together. Every removal goes through take(); remove() and
// removeFinished() then delete what went out.
int TransferList::Summary::percent() const
{
    if (total <= 0 || size <= 0)
        return 0;
    // One row at 50 of 100 bytes beside one of unknown size: 0.5 * 1 / 2, which is 25%. In
    // floating point the products cannot overflow as byte counts could.
    const double share = double(received) / double(size) * double(sized) / double(total);
    return int(qBound(0.0, share * 100.0, 100.0));
}

TransferList::TransferList(DownloadManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

TransferList::~TransferList() = default;

TransferList::Intake TransferList::read(const QString &line, LineKind kind)
{
    Intake intake;
    // The outcome is still its default, Skipped. A line typed alone is skipped only when blank.
    if (line.trimmed().isEmpty() || (kind == LineKind::OfAList && UrlLine::isSkipped(line)))
        return intake;
    UrlLine parsed;
    if (!UrlLine::parse(line.trimmed(), &parsed, &intake.reason)) {
        intake.outcome = Intake::Outcome::BadLine;
        return intake;
    }
    intake.urlText = parsed.url;
    intake.checksum = parsed.checksum;
    intake.url = DownloadManager::urlFromUserInput(parsed.url, &intake.reason);
    // An empty URL is how a refusal shows; its reason has been filled in by the call above.
    intake.outcome = intake.url.isEmpty() ? Intake::Outcome::BadUrl : Intake::Outcome::Valid;
    return intake;
}

TransferList::Intake TransferList::offer(const QString &line, LineKind kind,
                                         const Checksum &checksum, const QString &directory)
{
    Intake intake = read(line, kind);
    if (intake.outcome != Intake::Outcome::Valid)
        return intake;
    if (!checksum.isNull())
        intake.checksum = checksum;
    return create(intake, directory);
}

TransferList::Intake TransferList::offerUrl(const QUrl &url, const Checksum &checksum,
                                            const QString &directory)
{
    Intake intake;
    intake.urlText = url.toString();
    intake.url = url;
    intake.checksum = checksum;
    if (url.isEmpty()) {
        // What urlFromUserInput() says of nothing.
        DownloadManager::urlFromUserInput(QString(), &intake.reason);
        intake.outcome = Intake::Outcome::BadUrl;
        return intake;
    }
    return create(intake, directory);
}

TransferList::Intake TransferList::create(Intake intake, const QString &directory)
{
    // A duplicate leaves the row it meets as it is: the checksum and directory given now are not
    // applied to it.
    const int existing = rowOfUrl(intake.url);
    if (existing >= 0) {
        intake.outcome = Intake::Outcome::Duplicate;
        intake.row = existing;
        intake.transfer = at(existing);
        return intake;
    }
    Q_ASSERT(m_manager);
    Download *download = m_manager->create(intake.url, directory);
    // Set before add(), so that whoever hears inserted() finds the checksum in place.
    download->setExpectedChecksum(intake.checksum);
    add(download);
    intake.outcome = Intake::Outcome::Added;
    intake.row = count() - 1;
    intake.transfer = download;
    return intake;
}

void TransferList::add(Transfer *transfer)
{
    transfer->setParent(this);
    m_rows.append(transfer);
    const int row = count() - 1;
    m_index.insert(transfer, row);
    // A transfer without a URL gets no entry, so it is never found as a duplicate. A second
    // transfer with the same key takes the entry over.
    if (!transfer->url().isEmpty())
        m_byUrl.insert(Transfer::sameUrlKey(transfer->url()), transfer);
    connect(transfer, &Transfer::changed, this,
            [this, transfer](Transfer::Fields fields) { Q_EMIT changed(transfer, fields); });
    // With three rows the signal comes when the last of them ends, and again if a failed row is
    // retried and ends once more.
    connect(transfer, &Transfer::done, this, [this] {
        if (allDone())
            Q_EMIT allTransfersDone();
    });
    Q_EMIT inserted(row);
}

void TransferList::remove(Transfer *transfer)
{
    // A transfer that is not in this list is left alone, not deleted.
    if (rowOf(transfer) < 0)
        return;
    take({ transfer });
    transfer->deleteLater();
}

void TransferList::take(const QList<Transfer *> &transfers)
{
    QVector<int> rows;
    for (Transfer *transfer : transfers) {
        const int row = rowOf(transfer);
        if (row >= 0)
            rows << row;
    }
    if (rows.isEmpty())
        return;
    // Rows 4, 1, 4 become 1, 4: removed() promises ascending rows, and reindexFrom() below needs
    // the lowest one first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<Transfer *> taken;
    taken.reserve(rows.size());
    for (const int row : std::as_const(rows)) {
        Transfer *transfer = m_rows.at(row);
        taken << transfer;
        m_index.remove(transfer);
        // The entry may belong to another transfer with the same URL; only this one's own is
        // erased.
        const auto byUrl = m_byUrl.find(Transfer::sameUrlKey(transfer->url()));
        if (byUrl != m_byUrl.end() && byUrl.value() == transfer)
            m_byUrl.erase(byUrl);
        transfer->disconnect(this);
        transfer->setParent(nullptr);
        // Only blanked here, so that the row numbers still to come in this loop stay right; the
        // gaps are closed in one pass afterwards.
        m_rows[row] = nullptr;
    }
    m_rows.removeAll(nullptr);
    // Rows above the first one taken kept their numbers. This comes before removed(), whose slots
    // may look rows up.
    reindexFrom(rows.first());
    Q_EMIT removed(rows, taken);
}

int TransferList::removeFinished()
{
    QList<Transfer *> finished;
    for (Transfer *transfer : std::as_const(m_rows)) {
        if (transfer->state() == Transfer::State::Finished)
            finished << transfer;
    }
    take(finished);
    // Deleted later, not at once, as are the rows of remove(): the pointers handed out with
    // removed() stay valid until control returns to the event loop.
    for (Transfer *transfer : std::as_const(finished))
        transfer->deleteLater();
    return int(finished.size());
}

void TransferList::reindexFrom(int row)
{
    for (int i = row; i < m_rows.size(); ++i)
        m_index[m_rows.at(i)] = i;
}

int TransferList::rowOfUrl(const QUrl &url) const
{
    if (url.isEmpty())
        return -1;
    // An unknown key yields a null transfer, which has no row, hence -1.
    return rowOf(m_byUrl.value(Transfer::sameUrlKey(url)));
}

bool TransferList::allDone() const
{
    return std::all_of(m_rows.cbegin(), m_rows.cend(),
                       [](const Transfer *transfer) { return transfer->isDone(); });
}

// Stricter than allDone(): one failed row makes it false. An empty list gives true here as well.
bool TransferList::allFinished() const
{
    return std::all_of(m_rows.cbegin(), m_rows.cend(), [](const Transfer *transfer) {
        return transfer->state() == Transfer::State::Finished;
    });
}

TransferList::Summary TransferList::summary() const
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
            // isActive() holds for a finished transfer too, so this branch relies on Finished
            // having been tested first.
            ++summary.running;
            if (state != Transfer::State::Waiting)
                ++summary.moving;
        }
        if (state == Transfer::State::Finished) {
            // Without a stated size, the bytes that arrived are the size.
            const qint64 size =
                transfer->totalSize() >= 0 ? transfer->totalSize() : transfer->received();
            // An empty file is as finished as any.
            summary.size += qMax<qint64>(size, 1);
            summary.received += qMax<qint64>(size, 1);
            ++summary.sized;
        } else if (transfer->totalSize() > 0) {
            summary.size += transfer->totalSize();
            // Capped, so that a row with 120 of 100 bytes does not make up for bytes another row
            // still lacks.
            summary.received += qMin(transfer->received(), transfer->totalSize());
            ++summary.sized;
        }
    }
    return summary;
}
