// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "urlintake.h"

#include "downloadtablebinding.h"
#include "savedlist.h"
#include "transferlist.h"

#include <QRegularExpression>
#include <QUrl>

// Takes URLs into the download list and reports the result through signals. A single line goes
// through addUrl() at once; several lines go into m_queue, which takeSlice() works off, restarting
// a timer until the queue is used up and report() sums up the paste. The members for the paste
// live from the first slice to report(), which resets them. addEntries() bypasses the queue and
// does its work in one pass. The binding must not be null, as its list is read here.
UrlIntake::UrlIntake(DownloadTableBinding *binding, QObject *parent)
    : QObject(parent)
    , m_binding(binding)
    , m_list(binding->list())
{
    // With an interval of 0 and a single shot, a slice runs when the event loop is next reached,
    // and another follows only if takeSlice() starts the timer again.
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, [this] { takeSlice(SliceMs); });
}

QStringList UrlIntake::splitLines(const QStringList &texts)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    for (const QString &text : texts) {
        for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
            // A line of nothing but spaces survives SkipEmptyParts, so it is tested after
            // trimming.
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
    }
    return lines;
}

int UrlIntake::rowOfUrl(const QUrl &url) const
{
    return m_binding->rowOfUrl(url);
}

void UrlIntake::follow(Transfer *transfer)
{
    // Without a saved list nothing is followed. This covers later state changes; the callers ask
    // for the save of the new row themselves.
    if (m_savedList)
        m_savedList->saveOnStateChanges(transfer);
}

// Returns true when the URL has a row afterwards, whether new or already there, and false
// otherwise.
bool UrlIntake::addUrl(const QString &text, const Checksum &checksum)
{
    const TransferList::Intake intake =
        m_list->offer(text, TransferList::LineKind::Alone, checksum);
    switch (intake.outcome) {
    case TransferList::Intake::Outcome::Added:
        follow(intake.transfer);
        if (m_savedList)
            m_savedList->scheduleSave();
        Q_EMIT added(intake.row);
        return true;
    case TransferList::Intake::Outcome::Duplicate:
        Q_EMIT pointOut({ intake.row });
        Q_EMIT message(tr("Already in the list: %1").arg(intake.transfer->name()));
        return true;
    case TransferList::Intake::Outcome::BadLine:
    case TransferList::Intake::Outcome::BadUrl:
        // Both values go into one arg() call: a URL may hold "%20", which a second, chained arg()
        // could take for a place marker.
        Q_EMIT message(tr("Cannot download %1: %2").arg(text.trimmed(), intake.reason));
        return false;
    case TransferList::Intake::Outcome::Skipped:
    case TransferList::Intake::Outcome::Valid:
        break;
    }
    return false;
}

int UrlIntake::addUrls(const QStringList &texts)
{
    const QStringList lines = splitLines(texts);
    if (lines.isEmpty())
        return 0;
    const int before = m_binding->count();
    // The short way is open only while no paste is under way; otherwise a single line would
    // overtake those still queued.
    if (lines.size() == 1 && m_queue.isEmpty()) {
        addUrl(lines.first());
        return m_binding->count() - before;
    }

    // Has to be read before the lines are appended, after which the queue is never empty.
    const bool idle = m_queue.isEmpty();
    m_queue << lines;
    if (!idle)
        return 0; // the paste under way takes these in turn
    // The first slice runs before the return, so a small paste is complete and counted in the
    // result.
    takeSlice(SliceMs);
    return m_binding->count() - before;
}

void UrlIntake::finishAdding()
{
    // A negative budget switches off both limits of the loop, so the rest goes in within this
    // call.
    if (!m_queue.isEmpty())
        takeSlice(-1);
}

void UrlIntake::takeSlice(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // Counted per slice, so that rows which come or go between slices do not distort m_added.
    const int countBefore = m_binding->count();
    int taken = 0;
    while (m_next < m_queue.size()) {
        // The clock is asked every few lines: it costs more than a line.
        if (budgetMs >= 0 && taken >= SliceLines
            && (taken >= SliceMaxLines || ((taken % 64) == 0 && clock.elapsed() >= budgetMs)))
            break;
        const QString &line = m_queue.at(m_next++);
        ++taken;
        // A pasted input file: its comments are no URLs.
        const TransferList::Intake intake = m_list->offer(line);
        if (intake.isInvalid()) {
            // The reason kept is that of the first bad line, the one report() quotes beside it.
            if (m_invalid.isEmpty())
                m_firstError = intake.reason;
            m_invalid << line;
        } else if (intake.outcome == TransferList::Intake::Outcome::Duplicate) {
            // The set finds repeats quickly, the list keeps the order. Transfers are stored
            // instead of row numbers, which may have changed by the time of report().
            if (!m_knownSet.contains(intake.transfer)) {
                m_knownSet.insert(intake.transfer);
                m_known << intake.transfer;
            }
        } else if (intake.outcome == TransferList::Intake::Outcome::Added) {
            follow(intake.transfer);
            if (!m_firstAdded)
                m_firstAdded = intake.transfer;
        }
    }
    m_added += m_binding->count() - countBefore;
    // One save for the slice, however many rows it added.
    if (m_binding->count() > countBefore && m_savedList)
        m_savedList->scheduleSave();

    // m_next lines are done; the queue itself is not shortened until report(), so isAdding() stays
    // true between slices.
    if (m_next < m_queue.size()) {
        Q_EMIT progress(m_next, int(m_queue.size()));
        Q_EMIT batchAdded();
        m_slice.start();
        return;
    }
    report();
    Q_EMIT batchAdded();
}

void UrlIntake::report()
{
    const int added = m_added;
    QList<int> known;
    // A transfer that has no row any more is left out of both the count and the selection.
    for (const QPointer<Transfer> &transfer : std::as_const(m_known)) {
        const int row = m_binding->rowOf(transfer);
        if (row >= 0)
            known << row;
    }
    const QStringList invalid = m_invalid;
    const QString firstError = m_firstError;
    // Looked up before the reset below; -1 if the first new download is gone.
    const int firstRow = m_firstAdded ? m_binding->rowOf(m_firstAdded) : -1;
    m_firstAdded = nullptr;
    // The state is cleared before any signal goes out, so a slot that calls back finds no paste
    // under way and can begin another.
    m_queue.clear();
    m_next = 0;
    m_added = 0;
    m_invalid.clear();
    m_firstError.clear();
    m_known.clear();
    m_knownSet.clear();

    QStringList parts;
    if (added > 0) {
        // If the first new row is gone, the last row of the list is shown instead.
        if (added > 1 && firstRow >= 0)
            Q_EMIT addedSeveral(firstRow);
        else
            Q_EMIT this->added(firstRow >= 0 ? firstRow : m_binding->count() - 1);
        // Parts are joined by spaces, such as "Added 3 downloads. 2 were already in the list."
        parts << tr("Added %n downloads.", nullptr, added);
    } else if (!known.isEmpty()) {
        // Known rows are pointed out only if nothing was added, so the selection does not compete
        // with the new rows.
        Q_EMIT pointOut(known);
    }
    if (!known.isEmpty())
        parts << tr("%n were already in the list.", nullptr, int(known.size()));
    if (!invalid.isEmpty())
        parts << (invalid.size() == 1
                      ? tr("Cannot download %1: %2").arg(invalid.first(), firstError)
                      : tr("%n lines cannot be downloaded, such as %1: %2", nullptr,
                           int(invalid.size()))
                            .arg(invalid.first(), firstError));
    Q_EMIT message(parts.join(QLatin1Char(' ')));
}

int UrlIntake::addEntries(const QList<Entry> &entries, const QString &folder)
{
    const int before = m_binding->count();
    QList<int> known;
    // Row numbers will do here, as all entries are taken in one pass without returning to the
    // event loop.
    QSet<int> knownSet;
    for (const Entry &entry : entries) {
        const TransferList::Intake intake = m_list->offerUrl(entry.url, entry.checksum, folder);
        if (intake.outcome == TransferList::Intake::Outcome::Duplicate) {
            if (!knownSet.contains(intake.row)) {
                knownSet.insert(intake.row);
                known << intake.row;
            }
        } else if (intake.outcome == TransferList::Intake::Outcome::Added) {
            follow(intake.transfer);
        }
    }
    const int added = m_binding->count() - before;
    QStringList parts;
    if (added > 0) {
        if (m_savedList)
            m_savedList->scheduleSave();
        // New rows go to the end, so the old count is the first new row: with 5 rows before and 3
        // added, they are rows 5 to 7.
        if (added > 1)
            Q_EMIT addedSeveral(before);
        else
            Q_EMIT this->added(m_binding->count() - 1);
        parts << (added == 1 ? tr("Added 1 download.")
                             : tr("Added %n downloads.", nullptr, added));
    } else if (!known.isEmpty()) {
        Q_EMIT pointOut(known);
    }
    if (!known.isEmpty())
        parts << (added == 0 && known.size() == 1
                      ? tr("Already in the list: %1").arg(m_binding->transferAt(known.first())->name())
                  : known.size() == 1 ? tr("1 was already in the list.")
                                      : tr("%n were already in the list.", nullptr,
                                           int(known.size())));
    Q_EMIT message(parts.join(QLatin1Char(' ')));
    Q_EMIT batchAdded();
    return added;
}
