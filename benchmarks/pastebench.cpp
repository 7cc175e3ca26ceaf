// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Pastes N URLs into the real download window (offscreen) with Ctrl+V, as a
// user does, and measures how long until every row is in the table, the
// longest time the event loop went without a turn meanwhile (a key typed
// then waits that long), and how long a key typed into the URL field 50 ms
// after the paste waited to show; then how long Pause All and Resume All
// take over every row (one turn of the event loop each, so a stall; no goal
// is set for them). The floor is the table alone: the same N
// rows appended with MyQDownloadTable::AddNewRow in one go, which is what
// any client of the table pays at the least.
//
// The URLs point at a loopback server that accepts and never answers, so the
// few downloads that start stay connecting and the figures are the window's,
// not the network's.

#include "MyQDownloadTable.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "rowactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

struct Result
{
    double shownMs = -1; // every row in the table
    double longestStallMs = 0;
    double keyLatencyMs = -1;
    double floorMs = 0;
    bool progressShown = false; // the status bar said how far the paste was
    double pauseAllMs = -1; // Pause All over every row, then Resume All
    double resumeAllMs = -1;
};

double tableAloneMs(int count)
{
    MyQDownloadTable table;
    table.resize(960, 400);
    table.show();
    QElapsedTimer clock;
    clock.start();
    for (int row = 0; row < count; ++row)
        table.AddNewRow(QStringLiteral("file-%1.bin").arg(row));
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

Result paste(int count, quint16 port, const QString &dir)
{
    Result result;
    DownloadManager manager;
    manager.setOutputDirectory(dir);
    DownloaderWindow window(&manager);
    window.resize(960, 420);
    window.show();
    QCoreApplication::processEvents();

    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("http://127.0.0.1:%1/files/file-%2.bin").arg(port).arg(i);
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    lines.clear();

    MyQDownloadTable *table = window.table();
    QLineEdit *field = window.findChild<QLineEdit *>(QStringLiteral("urlField"));
    table->setFocus();

    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    bool keyPosted = false;
    double keyPostedAt = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double gap = double(sinceTick.nsecsElapsed()) / 1e6;
        sinceTick.start();
        if (gap > result.longestStallMs)
            result.longestStallMs = gap;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (!window.statusBar()->currentMessage().isEmpty()
            && window.statusBar()->currentMessage().contains(QLatin1String(" of ")))
            result.progressShown = true;
        if (!keyPosted && now >= 50) {
            keyPosted = true;
            keyPostedAt = now;
            QCoreApplication::postEvent(
                field,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        }
        if (keyPosted && result.keyLatencyMs < 0 && field->text().contains(QLatin1Char('x')))
            result.keyLatencyMs = now - keyPostedAt;
        if (result.shownMs < 0 && table->rowCount() >= count)
            result.shownMs = now;
        if (result.shownMs >= 0 && result.keyLatencyMs >= 0)
            QCoreApplication::exit(0);
    });

    // The paste itself is a key event to the table; the event loop takes it
    // from there.
    QTimer::singleShot(0, [&] {
        clock.start();
        sinceTick.start();
        tick.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(table, &press);
    });
    QTimer::singleShot(600000, [] { QCoreApplication::exit(1); });
    QCoreApplication::exec();
    tick.stop();
    // The key posted after the paste may have waited for all of it.
    if (result.shownMs >= 0 && result.keyLatencyMs < 0 && keyPosted)
        result.keyLatencyMs = double(clock.nsecsElapsed()) / 1e6 - keyPostedAt;
    QCoreApplication::processEvents();
    QElapsedTimer actions;
    actions.start();
    window.rowActions()->pauseAllAction()->trigger();
    QCoreApplication::processEvents();
    result.pauseAllMs = double(actions.nsecsElapsed()) / 1e6;
    actions.start();
    window.rowActions()->resumeAllAction()->trigger();
    QCoreApplication::processEvents();
    result.resumeAllMs = double(actions.nsecsElapsed()) / 1e6;
    result.floorMs = tableAloneMs(count);
    return result;
}

// The table writes a trace line for each change; the window and the floor
// both make them, and neither should time the terminal.
void quietTrace(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietTrace);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times a paste of many URLs into the download window."));
    parser.addHelpOption();
    const QCommandLineOption countsOption(QStringLiteral("counts"),
                                          QStringLiteral("URL counts, comma-separated."),
                                          QStringLiteral("list"), QStringLiteral("10000,100000"));
    const QCommandLineOption goalsOption(
        QStringLiteral("no-goals"), QStringLiteral("Print the figures only (for a smoke test)."));
    parser.addOption(countsOption);
    parser.addOption(goalsOption);
    parser.process(app);

    // Accepts and never answers: the downloads that start stay connecting.
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "pastebench: cannot listen on loopback\n");
        return 2;
    }
    std::vector<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held.push_back(socket);
    });
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "pastebench: cannot create a scratch folder\n");
        return 2;
    }

    std::printf("Pasting URLs into the download window (offscreen, Ctrl+V on the table)\n");
    std::printf("floor: the same rows appended to the table alone with AddNewRow\n\n");
    std::printf("%8s %10s %10s %8s %12s %10s %9s %10s %10s\n", "URLs", "shown ms", "floor ms",
                "ratio", "stall ms", "key ms", "progress", "pause ms", "resume ms");
    bool missed = false;
    QStringList goalLines;
    for (const QString &item : parser.value(countsOption).split(QLatin1Char(','))) {
        const int count = item.trimmed().toInt();
        if (count <= 0)
            continue;
        const Result r = paste(count, silent.serverPort(), dir.path());
        std::printf("%8d %10.0f %10.0f %8.1f %12.0f %10.0f %9s %10.0f %10.0f\n", count, r.shownMs,
                    r.floorMs, r.floorMs > 0 ? r.shownMs / r.floorMs : 0.0, r.longestStallMs,
                    r.keyLatencyMs, r.progressShown ? "yes" : "no", r.pauseAllMs, r.resumeAllMs);
        std::fflush(stdout);
        if (count == 10000) {
            const bool shown = r.shownMs >= 0 && r.shownMs < 1000;
            const bool smooth = r.longestStallMs <= 100;
            goalLines << QStringLiteral("10000 URLs shown in under 1 s: %1 (%2 ms)")
                             .arg(shown ? QStringLiteral("met") : QStringLiteral("MISSED"))
                             .arg(r.shownMs, 0, 'f', 0);
            goalLines << QStringLiteral("10000 URLs, no event-loop stall over 100 ms: %1 (%2 ms)")
                             .arg(smooth ? QStringLiteral("met") : QStringLiteral("MISSED"))
                             .arg(r.longestStallMs, 0, 'f', 0);
            missed = missed || !shown || !smooth;
        } else if (count == 100000) {
            const bool shown = r.shownMs >= 0 && r.shownMs < 10000;
            goalLines << QStringLiteral("100000 URLs shown in under 10 s: %1 (%2 ms)")
                             .arg(shown ? QStringLiteral("met") : QStringLiteral("MISSED"))
                             .arg(r.shownMs, 0, 'f', 0);
            missed = missed || !shown;
        }
    }
    for (QTcpSocket *socket : held)
        delete socket;
    if (!goalLines.isEmpty() && !parser.isSet(goalsOption)) {
        std::printf("\ngoals:\n");
        for (const QString &line : goalLines)
            std::printf("  %s\n", qPrintable(line));
    }
    // A missed goal is a figure to read, not a failure of the program.
    Q_UNUSED(missed);
    // Qt 5 fades the URL field's clear button with an animation that has no
    // parent and deletes itself on its first tick after the button is gone.
    // Give the last window's animation that tick, or the leak checker
    // reports it.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    return 0;
}
