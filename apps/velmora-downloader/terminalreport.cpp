// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "terminalreport.h"

#include "statustext.h"
#include "transfer.h"
#include "transferlist.h"
#include "units.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>
#include <QVector>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// The report whose progress line is on the terminal, for the message
// handler and the program's messages to take it away first.
TerminalReport *shownReport = nullptr;

bool isTerminal(std::FILE *file)
{
#ifdef Q_OS_UNIX
    return ::isatty(::fileno(file)) == 1;
#else
    Q_UNUSED(file);
    return false;
#endif
}

// The columns a character takes on a terminal: none for a combining mark,
// two for the wide characters of East Asian scripts and for emoji, one for
// the rest. Of its own rather than wcwidth(), so that it does not hang on
// the C library's idea of the locale.
int cellsOf(uint c)
{
    if (c == 0x200b || c == 0x200d || c == 0xfeff)
        return 0;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
        || category == QChar::Other_Format)
        return 0;
    // The zero-width test has to come first: U+302A, a combining tone mark, lies inside the range
    // from 0x2e80 to 0x303e and would otherwise count as two columns.
    const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0x303e)
        || (c >= 0x3041 && c <= 0x33ff) || (c >= 0x3400 && c <= 0x4dbf)
        || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xa000 && c <= 0xa4cf)
        || (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff)
        || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60)
        || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f)
        || (c >= 0x1f900 && c <= 0x1f9ff) || (c >= 0x20000 && c <= 0x3fffd);
    return wide ? 2 : 1;
}

// At most width columns of text, its middle given up for dots if need be.
QString elided(const QString &text, int width)
{
    if (TerminalReport::cells(text) <= width)
        return text;
    // Works on whole code points rather than UTF-16 units, so that the cut cannot fall inside a
    // surrogate pair.
    const QVector<uint> points = text.toUcs4();
    // Dots a terminal in any encoding shows.
    const QString dots = width >= 3 ? QStringLiteral("...") : QString();
    const int room = qMax(0, width - int(dots.size()));
    // The head gets the odd column. For width 10 the dots take 3 and leave room for 7: 4 columns
    // of head and 3 of tail. For width 2 there are no dots, and each side gets 1.
    const int headRoom = room - room / 2;
    int used = 0;
    int head = 0;
    // A combining mark adds 0 columns, so the marks of the last letter that fits are still taken
    // along with it. A wide character that would go over the limit ends the loop, which can leave
    // the result a column short, but not too long.
    while (head < points.size() && used + cellsOf(points.at(head)) <= headRoom)
        used += cellsOf(points.at(head++));
    int tail = int(points.size());
    used = 0;
    // Counts back from the end and stops at head, so that no character is shown on both sides of
    // the dots.
    while (tail > head && used + cellsOf(points.at(tail - 1)) <= room / 2)
        used += cellsOf(points.at(--tail));
    // Not an accent without its letter.
    while (tail < points.size() && cellsOf(points.at(tail)) == 0)
        ++tail;
    const auto slice = [&points](int from, int to) {
        QString part;
        for (int i = from; i < to; ++i) {
            const uint c = points.at(i);
            // Code points above U+FFFF do not fit in one QChar and are put back as their two
            // surrogates.
            if (QChar::requiresSurrogates(c)) {
                part += QChar(QChar::highSurrogate(c));
                part += QChar(QChar::lowSurrogate(c));
            } else {
                part += QChar(char16_t(c));
            }
        }
        return part;
    };
    return slice(0, head) + dots + slice(tail, int(points.size()));
}

QString joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts) {
        // Empty parts leave no separator behind. progressLine() relies on this: it drops a part by
        // clearing its string.
        if (!part.isEmpty())
            present << part;
    }
    return present.join(QLatin1String("  "));
}

QString bar(int percent, int width)
{
    // width includes the two brackets and has to be at least 2, or the bounds below would be the
    // wrong way round; progressLine() asks for 12 or more. For 45 percent and width 19, inner is
    // 17 and filled is 765 / 100 = 7: seven "=", one ">" and nine spaces.
    const int inner = width - 2;
    const int filled = qBound(0, inner * percent / 100, inner);
    QString text(inner, QLatin1Char(' '));
    for (int i = 0; i < filled; ++i)
        text[i] = QLatin1Char('=');
    // The arrow head stands in the first unfilled cell, so an empty bar and a full one have none.
    // At full there would be no cell for it.
    if (filled < inner && filled > 0)
        text[filled] = QLatin1Char('>');
    return QLatin1Char('[') + text + QLatin1Char(']');
}

QtMessageHandler previousHandler = nullptr;
bool verboseMessages = false;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The default category's debug lines are traces (the table writes one
    // for every status it shows); categories of their own are switched by
    // QT_LOGGING_RULES as usual.
    if (!verboseMessages && type == QtDebugMsg && context.category
        && qstrcmp(context.category, "default") == 0)
        return;
    // Messages may go to the same terminal as the progress line and would be appended to it.
    // Messages that were filtered out above leave the line alone.
    TerminalReport::clearProgressLine();
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void installMessageFilter(bool verbose)
{
    verboseMessages = verbose;
    // On a second call the handler that comes back is filterMessage itself. Keeping it as
    // previousHandler would make the filter call itself without end, so the one saved first stays.
    const QtMessageHandler previous = qInstallMessageHandler(filterMessage);
    if (previous != filterMessage)
        previousHandler = previous;
}

TerminalReport::TerminalReport(TransferList *rows, std::FILE *out, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_out(out)
    , m_progress(isTerminal(out))
{
    // Started before any row is tracked, as the start times of the rows are readings of this clock
    // and the summary gives its whole run.
    m_clock.start();
    for (Transfer *transfer : rows->transfers())
        track(transfer);
    connect(rows, &TransferList::inserted, this, &TerminalReport::trackNewRows);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TerminalReport::finish);
    m_redraw.setInterval(RedrawMs);
    connect(&m_redraw, &QTimer::timeout, this, &TerminalReport::redraw);
    if (m_progress)
        m_redraw.start();
}

TerminalReport::~TerminalReport()
{
    // Also resets shownReport, through which filterMessage() would otherwise reach a destroyed
    // report. The erasing writes to m_out, so that stream has to outlive the report.
    if (shownReport == this)
        clearProgressLine();
}

void TerminalReport::setQuiet(bool quiet)
{
    m_quiet = quiet;
    // Asks about the terminal again instead of only clearing the flag, so that setQuiet(false)
    // brings the progress line back where there can be one.
    m_progress = !quiet && isTerminal(m_out);
    if (m_progress) {
        m_redraw.start();
    } else {
        m_redraw.stop();
        if (shownReport == this)
            clearProgressLine();
    }
}

bool TerminalReport::tellsFailuresOnStderr() const
{
    if (m_quiet)
        return false;
#ifdef Q_OS_UNIX
    struct stat out {};
    struct stat err {};
    if (::fstat(::fileno(m_out), &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0)
        return false;
    // The same device and inode mean the same open target, whatever path or redirection led there.
    // If either descriptor cannot be examined, the answer above is false and the failure is told
    // twice rather than not at all.
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
#else
    return false;
#endif
}

void TerminalReport::track(Transfer *transfer)
{
    Tracked tracked;
    tracked.receivedAtStart = transfer->received();
    // A row already under way gets the clock's zero, the start of the report, as its start time.
    // The default of -1 would mean that it has not been seen moving.
    if (transfer->isActive() && !transfer->isDone()
        && transfer->state() != Transfer::State::Waiting)
        tracked.startedMs = 0;
    m_tracked.insert(transfer, tracked);
    connect(transfer, &Transfer::changed, this, [this, transfer] { changed(transfer); });
    connect(transfer, &Transfer::done, this, [this, transfer] { ended(transfer); });
    // The hash is keyed by address, so an entry left behind could be taken for that of a later
    // transfer allocated at the same place. The pointer serves as a key here and is not
    // dereferenced.
    connect(transfer, &QObject::destroyed, this,
            [this, transfer] { m_tracked.remove(transfer); });
}

void TerminalReport::trackNewRows()
{
    // Rows are added at the end: the new ones are the last that are not
    // known yet.
    const QVector<Transfer *> &rows = m_rows->transfers();
    for (int i = int(rows.size()) - 1; i >= 0 && !m_tracked.contains(rows.at(i)); --i)
        track(rows.at(i));
}

void TerminalReport::changed(Transfer *transfer)
{
    const auto it = m_tracked.find(transfer);
    // The first movement sets the time and later changes leave it alone, so connecting counts
    // towards the duration. ended() puts -1 back, which lets a retry be timed afresh.
    if (it == m_tracked.end() || it->startedMs >= 0)
        return;
    switch (transfer->state()) {
    case Transfer::State::Connecting:
    case Transfer::State::Downloading:
    case Transfer::State::Finishing:
        it->startedMs = m_clock.elapsed();
        break;
    default:
        break;
    }
}

void TerminalReport::ended(Transfer *transfer)
{
    const auto it = m_tracked.find(transfer);
    if (it == m_tracked.end() || m_quiet)
        return;
    // A failed row that is retried and ends again says so again.
    const qint64 took = it->startedMs >= 0 ? m_clock.elapsed() - it->startedMs : -1;
    it->startedMs = -1;
    if (transfer->state() == Transfer::State::Finished) {
        writeLine(savedLine(nameOf(transfer), transfer->received(), took, notesOf(transfer)));
    } else {
        // The reason without "Failed: ".
        const StatusText::Row row = StatusText::Row::of(*transfer);
        const QString reason = StatusText::failure(row);
        // Where the status yields no failure reason, its full sentence stands in, so that the line
        // does not end after the colon.
        writeLine(
            failedLine(nameOf(transfer), reason.isEmpty() ? StatusText::sentence(row) : reason));
    }
}

void TerminalReport::finish()
{
    if (m_finished)
        return;
    // Set before the summary is written: writeLine() ends with redraw(), which returns at once
    // when this is set. Otherwise, with files unfinished, a new progress line would appear below
    // the summary.
    m_finished = true;
    m_redraw.stop();
    if (shownReport == this)
        clearProgressLine();
    if (m_quiet)
        return;
    int saved = 0;
    int failed = 0;
    int unfinished = 0;
    qint64 bytes = 0;
    for (const Transfer *transfer : m_rows->transfers()) {
        if (transfer->state() == Transfer::State::Finished)
            ++saved;
        else if (transfer->state() == Transfer::State::Failed)
            ++failed;
        else
            ++unfinished;
        // Counts what this run fetched: a row that had 300 MiB when it was first tracked and now
        // has 700 MiB adds 400 MiB. One that now has less than at the start adds 0 rather than
        // taking away from the others.
        const auto it = m_tracked.constFind(transfer);
        if (it != m_tracked.constEnd())
            bytes += qMax<qint64>(0, transfer->received() - it->receivedAtStart);
    }
    writeLine(summaryLine(saved, failed, unfinished, bytes, m_clock.elapsed()));
}

TerminalReport::Progress TerminalReport::currentProgress() const
{
    Progress progress;
    const QVector<Transfer *> &rows = m_rows->transfers();
    int moving = 0;
    int done = 0;
    bool allSized = true;
    qint64 total = 0;
    const Transfer *single = nullptr;
    const Transfer *next = nullptr; // the first not done, when none moves
    for (const Transfer *transfer : rows) {
        progress.received += transfer->received();
        // A negative size means not known. One such row is enough to leave the total, and with it
        // the time left, unknown, since a sum of the others would be too small.
        if (transfer->totalSize() >= 0)
            total += transfer->totalSize();
        else
            allSized = false;
        if (transfer->isDone()) {
            ++done;
            continue;
        }
        if (!next)
            next = transfer;
        switch (transfer->state()) {
        case Transfer::State::Connecting:
        case Transfer::State::Downloading:
        case Transfer::State::Finishing:
            ++moving;
            single = transfer;
            // The rate starts at -1 for unknown and is raised to 0 before adding. Two files at 500
            // and 300 bytes per second give 800, not 799.
            progress.rate = qMax<qint64>(0, progress.rate) + transfer->rate();
            break;
        default:
            break;
        }
    }
    const TransferList::Summary summary = m_rows->summary();
    progress.percent = summary.total > 0 ? summary.percent() : -1;
    if (allSized) {
        progress.total = total;
        // Rounds up, so that the time does not read 0 while bytes are missing: 1000 bytes left at
        // 300 per second give 1299 / 300 = 4 seconds.
        if (progress.rate > 0)
            progress.secondsLeft = (total - progress.received + progress.rate - 1) / progress.rate;
    }
    // Nothing known of the rate before the first bytes.
    if (progress.received == 0 && progress.rate == 0)
        progress.rate = -1;
    // single holds the last moving row seen, so it names the right file just when exactly one
    // moves. With none moving, the first row not done is named.
    const QString what = moving == 1 ? nameOf(single)
        : moving == 0 && next        ? nameOf(next)
                                     : tr("%n downloading", "files downloading at the moment", moving);
    if (rows.size() == 1)
        progress.label = what;
    else
        progress.label = tr("[%1/%2] %3", "[files done/files in all] name")
                             .arg(QLocale().toString(done), QLocale().toString(int(rows.size())),
                                  what);
    return progress;
}

void TerminalReport::redraw()
{
    // Nothing to show between the last file's line and the summary.
    if (!m_progress || m_finished || m_rows->count() == 0 || m_rows->allDone())
        return;
    const QString line = progressLine(currentProgress(), terminalWidth());
    if (line == m_shown && shownReport == this)
        return;
    // Spaces over what is left of a longer line before.
    const int shownLength = shownReport == this ? cells(m_shown) : 0;
    // Measured in columns, not characters, as a wide character covers two. Going from a line of 60
    // columns to one of 52 appends 8 spaces; without them the end of the old line would stay
    // visible.
    const QString padding(qMax(0, shownLength - cells(line)), QLatin1Char(' '));
    writeRaw('\r' + (line + padding).toLocal8Bit());
    m_shown = line;
    shownReport = this;
}

void TerminalReport::clearProgressLine()
{
    TerminalReport *report = shownReport;
    if (!report)
        return;
    // Forgotten before anything is written, so that a call made meanwhile finds nothing to clear.
    shownReport = nullptr;
    // The blanks cover the columns the line took, which is why m_shown is emptied after this. The
    // last carriage return puts the cursor at the start of the line for whatever is written next.
    const QByteArray blank(cells(report->m_shown), ' ');
    report->writeRaw('\r' + blank + '\r');
    report->m_shown.clear();
}

void TerminalReport::writeLine(const QString &line)
{
    if (shownReport == this)
        clearProgressLine();
    writeRaw((line + QLatin1Char('\n')).toLocal8Bit());
    // Drawn again at once rather than a moment later, so that it does not
    // blink.
    redraw();
}

void TerminalReport::writeRaw(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    // The progress line has no line end, so a line-buffered stream would hold it back. Flushing
    // also keeps the order right against messages on stderr.
    std::fflush(m_out);
}

int TerminalReport::terminalWidth() const
{
#ifdef Q_OS_UNIX
    winsize size {};
    // Asked anew at each redraw, so a resized terminal is followed. A width of 0 counts as not
    // known and falls through to COLUMNS, then to 80.
    if (::ioctl(::fileno(m_out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

QString TerminalReport::nameOf(const Transfer *transfer)
{
    if (!transfer->name().isEmpty())
        return transfer->name();
    const QUrl url = transfer->url();
    if (!url.fileName().isEmpty())
        return url.fileName();
    // Reached when neither the transfer nor the URL's path gives a file name. User name and
    // password are removed, as this text ends up on the terminal and in redirected output.
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

QStringList TerminalReport::notesOf(const Transfer *transfer)
{
    // "completed by another velmora-downloader, process 42", "sha256 ok",
    // "unconfirmed: the server did not state the size".
    return StatusText::finishedNotes(StatusText::Row::of(*transfer));
}

QString TerminalReport::savedLine(const QString &name, qint64 bytes, qint64 ms,
                                  const QStringList &notes)
{
    QString line = ms >= 0 ? tr("saved %1, %2 in %3", "file name, size, time")
                                 .arg(name, StatusText::bytes(bytes), duration(ms))
                           : tr("saved %1, %2", "file name, size").arg(name, StatusText::bytes(bytes));
    for (const QString &note : notes)
        line += tr(", %1", "a note after a saved file's line").arg(note);
    return line;
}

QString TerminalReport::failedLine(const QString &name, const QString &reason)
{
    return tr("failed %1: %2", "file name, reason").arg(name, reason);
}

QString TerminalReport::summaryLine(int saved, int failed, int unfinished, qint64 bytes, qint64 ms)
{
    QString counts = tr("%n saved", "files", saved);
    if (failed > 0)
        counts += tr(", %n failed", "files", failed);
    if (unfinished > 0)
        counts += tr(", %n unfinished", "files", unfinished);
    QString line = tr("Done: %1; %2 in %3", "counts, bytes, time")
                       .arg(counts, StatusText::bytes(bytes), duration(ms));
    // Needs a time above 0 to divide by. Multiplying first keeps the milliseconds in the result:
    // 5000000 bytes in 2500 ms give 2000000 a second.
    if (ms > 0 && bytes > 0)
        line += tr(" (%1/s)", "average rate").arg(StatusText::bytes(bytes * 1000 / ms));
    return line;
}

QString TerminalReport::duration(qint64 ms)
{
    return Units::elapsed(ms);
}

int TerminalReport::cells(const QString &text)
{
    int count = 0;
    for (const uint c : text.toUcs4())
        count += cellsOf(c);
    return count;
}

QString TerminalReport::progressLine(const Progress &progress, int width)
{
    const int max = qMax(1, width - 1);
    const QLocale locale;
    // Padded to four columns, the width of "100%", so that the bar does not shift sideways as the
    // number gains digits.
    const QString percent = progress.percent >= 0
        ? tr("%1%", "percent").arg(locale.toString(progress.percent)).rightJustified(4)
        : QString();
    QString amount = progress.total >= 0
        ? tr("%1 of %2", "bytes received of bytes in all")
              .arg(StatusText::bytes(progress.received), StatusText::bytes(progress.total))
        : StatusText::bytes(progress.received);
    QString rate = progress.rate >= 0
        ? tr("%1/s", "rate").arg(StatusText::bytes(progress.rate))
        : QString();
    QString left = StatusText::timeLeft(progress.secondsLeft);
    const QString &label = progress.label;
    const int labelCells = cells(label);
    // A label is shortened to 12 columns before a figure is dropped for it; a shorter label is
    // kept whole.
    const int labelMin = qMin(labelCells, 12);
    const int barMin = 12;

    // What goes first when the line is too wide: the bar, then the amount,
    // the time left, the rate.
    QString *optional[] = { &amount, &left, &rate };
    // At most four passes: as they are, then without the amount, the time left and the rate in
    // turn. The array above holds this order of dropping, which differs from the order on the
    // line. The bar is tried again in each pass, since a dropped figure may have made room for it.
    for (int dropped = 0;; ++dropped) {
        const QString rest = joined({ percent, amount, rate, left });
        const int restSize = cells(rest);
        const int gap = label.isEmpty() || rest.isEmpty() ? 0 : 2;
        if (progress.percent >= 0) {
            // A bar where the label fits whole beside it, or a third of the
            // line; the bar takes the room that is left, up to 42.
            for (const int labelWidth : { labelCells, qMax(labelMin, max / 3) }) {
                const int shownLabel = qMin(labelWidth, labelCells);
                // The last 1 is the space between percentage and bar. On 80 columns max is 79; a
                // label of 10, a gap of 2 and figures of 47 columns leave 19, enough for a bar. At
                // 12 or more the bar is drawn, so the whole line is at most max wide.
                const int room = max - shownLabel - gap - restSize - 1;
                if (room >= barMin) {
                    const QString barText = bar(progress.percent, qMin(room, 42));
                    QString line = elided(label, shownLabel) + QString(gap, QLatin1Char(' '))
                        + percent + QLatin1Char(' ') + barText;
                    const QString after = joined({ amount, rate, left });
                    if (!after.isEmpty())
                        line += QLatin1String("  ") + after;
                    return line;
                }
            }
        }
        // Without a bar the label may have all the room the figures leave. On 40 columns, figures
        // of 47 do not fit; without the amount they take 27, and 10 + 2 + 27 is just the 39
        // allowed.
        if (labelMin + gap + restSize <= max)
            return elided(label, max - gap - restSize) + QString(gap, QLatin1Char(' ')) + rest;
        // Nothing is left to drop, so label and percentage are cut as one text. This return also
        // keeps the index below within the three entries of optional.
        if (dropped == 3)
            return elided(joined({ label, percent }), max);
        optional[dropped]->clear();
    }
}
