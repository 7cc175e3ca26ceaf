// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TERMINALREPORT_H
#define TERMINALREPORT_H

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdio>

class TransferList;
class Transfer;

/*
 * What a run with --quit-when-done tells its terminal, on stdout:
 *   saved debian.iso, 700 MiB in 12 s
 *   failed x.bin: HTTP 404 Not Found
 * a line per file as it ends, and at the end a summary:
 *   Done: 2 saved, 1 failed; 1.37 GiB in 25 s (56.1 MiB/s)
 * On a terminal, also a progress line that is redrawn in place (a carriage
 * return, no escape sequences, as wget does), at most five times a second
 * and as wide as the terminal:
 *   debian.iso  45% [=======>         ] 315 MiB of 700 MiB  12.3 MiB/s  30 s left
 * Quiet, nothing: errors still go to stderr, as wget -q has it.
 *
 * The lines are for a person and for scripts alike: one file a line,
 * the word first; the exit status says the rest.
 */
class TerminalReport : public QObject
{
    Q_OBJECT

public:
    // Redraws of the progress line, at most.
    static const int RedrawMs = 200;

    // Reports on the rows of rows, those there now and those added later.
    // Writes to out (stdout unless a test says otherwise); the progress
    // line only where out is a terminal.
    explicit TerminalReport(TransferList *rows, std::FILE *out = stdout, QObject *parent = nullptr);
    ~TerminalReport() override;

    // Nothing at all, neither lines nor progress nor summary.
    void setQuiet(bool quiet);
    bool isQuiet() const { return m_quiet; }
    bool showsProgress() const { return m_progress; }

    // Whether a failed file's line reaches the same place as stderr (both
    // are one terminal, or one file): the program then does not say it a
    // second time there.
    bool tellsFailuresOnStderr() const;

    // The summary, once; also done when the application quits.
    void finish();

    // Takes the progress line off the terminal before something else is
    // written there (the program's messages on stderr); the next redraw
    // brings it back.
    static void clearProgressLine();

    // The lines, for the tests and for whoever words them otherwise.
    // notes are added after the time, comma-separated ("sha256 ok").
    static QString savedLine(const QString &name, qint64 bytes, qint64 ms,
                             const QStringList &notes = QStringList());
    static QString failedLine(const QString &name, const QString &reason);
    static QString summaryLine(int saved, int failed, int unfinished, qint64 bytes, qint64 ms);
    // "0.4 s", "12 s", "2 min 5 s", "1 h 20 min".
    static QString duration(qint64 ms);

    struct Progress
    {
        QString label; // a file's name, or how many files are under way
        int percent = -1; // -1: not known
        qint64 received = 0;
        qint64 total = -1; // -1: not known
        qint64 rate = -1; // bytes per second; -1: not known yet
        qint64 secondsLeft = -1;
    };
    // At most width - 1 columns (a line that fills the last column would
    // wrap on some terminals, and a wrapped line cannot be drawn over);
    // what does not fit goes, the bar first, then the amount, the time
    // left and the rate; the label loses its middle.
    static QString progressLine(const Progress &progress, int width);
    // The columns text takes on a terminal: a wide (East Asian) character
    // two, a combining mark none.
    static int cells(const QString &text);

private:
    struct Tracked
    {
        qint64 receivedAtStart = 0;
        qint64 startedMs = -1; // when this run first saw it move
    };

    void track(Transfer *transfer);
    void trackNewRows();
    void changed(Transfer *transfer);
    void ended(Transfer *transfer);
    void redraw();
    Progress currentProgress() const;
    void writeLine(const QString &line);
    void writeRaw(const QByteArray &bytes);
    int terminalWidth() const;

    // What a file's line adds after its size and time: the reason a file is
    // unconfirmed, the note of one another client completed. Checks that
    // ran on the file add theirs here.
    static QStringList notesOf(const Transfer *transfer);
    static QString nameOf(const Transfer *transfer);

    TransferList *m_rows;
    std::FILE *m_out;
    bool m_quiet = false;
    bool m_progress = false;
    bool m_finished = false;
    QElapsedTimer m_clock;
    QHash<const Transfer *, Tracked> m_tracked;
    QTimer m_redraw;
    QString m_shown; // the progress line on the terminal now
};

// Lets Qt's messages through to stderr, except the debug trace lines that
// the table and other code write with qDebug() (unless verbose): they are
// for developers. Takes the progress line away before a message.
void installMessageFilter(bool verbose);

#endif // TERMINALREPORT_H
