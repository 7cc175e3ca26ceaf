// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Searches N rows of the real download window (offscreen) as a user types:
// each key of a search, then each Backspace, then Escape, and 1,000 rows
// added while the search is set; every figure is the key's handling plus the
// repaint that follows it, without the short wait the window leaves after a
// key. The floor is a plain loop over the table that hides the same rows
// with setRowHidden() alone, as a client that knows no better would.

#include "MyQDownloadTable.h"
#include "benchstats.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "rowfilter.h"
#include "transfer.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

// A row with a name and a URL that moves no data.
class BenchTransfer : public Transfer
{
public:
    BenchTransfer(int i)
        : m_url(QStringLiteral("http://mirror.example/pool/%1/file-%2.bin").arg(i % 97).arg(i))
    {
        setName(QStringLiteral("file-%1.bin").arg(i));
        setTotalSize(1000);
        setState(State::Paused);
    }
    QUrl url() const override { return m_url; }
    void start() override {}
    void pause() override {}
    void resume() override {}

private:
    QUrl m_url;
};

struct Result
{
    std::vector<double> narrowing; // one per key typed
    std::vector<double> widening; // one per Backspace
    double escapeMs = 0;
    double addMs = 0; // 1,000 rows while the search is set
    double addPlainMs = 0; // 1,000 rows without a search, before it
    double selectAllMs = 0; // Ctrl+A in the table while "7" is searched
    int shownAtEnd = 0;
    double floorMs = -1; // the first key's hiding, by a plain loop
};

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

void key(QLineEdit *field, Qt::Key code, const QString &text, RowFilter *filter)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
    filter->applyNow();
    QCoreApplication::processEvents();
}

// What the first key of the search hides, hidden by a plain loop.
double floorMs(int count, const QString &typed)
{
    MyQDownloadTable table;
    table.resize(960, 400);
    table.show();
    for (int row = 0; row < count; ++row)
        table.AddNewRow(QStringLiteral("file-%1.bin").arg(row));
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int row = 0; row < count; ++row)
        table.setRowHidden(row, !table.item(row, 1)->text().contains(typed, Qt::CaseInsensitive));
    QCoreApplication::processEvents();
    return msSince(clock);
}

Result search(int count, const QString &typed, const QString &dir, bool withFloor)
{
    Result result;
    DownloadManager manager;
    manager.setOutputDirectory(dir);
    DownloaderWindow window(&manager);
    window.resize(960, 420);
    window.show();
    for (int i = 0; i < count; ++i)
        window.binding()->add(new BenchTransfer(i));
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    for (int i = count; i < count + 1000; ++i)
        window.binding()->add(new BenchTransfer(i));
    QCoreApplication::processEvents();
    result.addPlainMs = msSince(clock);

    RowFilter *filter = window.rowFilter();
    QLineEdit *field = filter->field();
    filter->findAction()->trigger();
    QCoreApplication::processEvents();
    for (const QChar c : typed) {
        clock.start();
        key(field, Qt::Key(c.unicode()), QString(c), filter);
        result.narrowing.push_back(msSince(clock));
    }
    clock.start();
    for (int i = count + 1000; i < count + 2000; ++i)
        window.binding()->add(new BenchTransfer(i));
    QCoreApplication::processEvents();
    result.addMs = msSince(clock);
    result.shownAtEnd = filter->shownCount();
    for (int i = 0; i < typed.size(); ++i) {
        clock.start();
        key(field, Qt::Key_Backspace, QString(), filter);
        result.widening.push_back(msSince(clock));
    }
    key(field, Qt::Key_7, QStringLiteral("7"), filter);
    // Ctrl+A selects every row; the rows shown stay selected, scattered.
    MyQDownloadTable *table = window.table();
    clock.start();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(table, &selectAll);
    QCoreApplication::processEvents();
    result.selectAllMs = msSince(clock);
    filter->showBar();
    clock.start();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &escape);
    QCoreApplication::processEvents();
    result.escapeMs = msSince(clock);
    if (withFloor)
        result.floorMs = floorMs(count, typed.left(1));
    return result;
}

double largest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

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
        QStringLiteral("Times the search over the rows of the download window."));
    parser.addHelpOption();
    const QCommandLineOption countsOption(QStringLiteral("counts"),
                                          QStringLiteral("Row counts, comma-separated."),
                                          QStringLiteral("list"),
                                          QStringLiteral("2000,20000,100000"));
    const QCommandLineOption floorLimitOption(
        QStringLiteral("floor-up-to"),
        QStringLiteral("Time the plain loop up to this many rows (it is quadratic)."),
        QStringLiteral("rows"), QStringLiteral("20000"));
    const QCommandLineOption goalsOption(
        QStringLiteral("no-goals"), QStringLiteral("Print the figures only (for a smoke test)."));
    parser.addOption(countsOption);
    parser.addOption(floorLimitOption);
    parser.addOption(goalsOption);
    parser.process(app);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "searchbench: cannot create a scratch folder\n");
        return 2;
    }

    // "7" keeps about a third of the rows, each key after it a tenth.
    const QString typed = QStringLiteral("7345");
    std::printf("Searching the rows of the download window (offscreen), typing \"%s\"\n",
                qPrintable(typed));
    std::printf("floor: the first key's rows hidden by a plain setRowHidden() loop\n\n");
    std::printf("%8s %12s %12s %12s %10s %10s %12s %12s %10s %10s\n", "rows", "key med ms",
                "key max ms", "bksp max ms", "esc ms", "floor ms", "+1000 ms", "unsearched",
                "ctrl+a ms", "shown");
    QStringList goalLines;
    const int floorLimit = parser.value(floorLimitOption).toInt();
    for (const QString &item : parser.value(countsOption).split(QLatin1Char(','))) {
        const int count = item.trimmed().toInt();
        if (count <= 0)
            continue;
        const Result r = search(count, typed, dir.path(), count <= floorLimit);
        const double keyMax = qMax(largest(r.narrowing), largest(r.widening));
        std::printf("%8d %12.1f %12.1f %12.1f %10.1f %10.1f %12.1f %12.1f %10.1f %10d\n", count,
                    median(r.narrowing), largest(r.narrowing), largest(r.widening), r.escapeMs,
                    r.floorMs, r.addMs, r.addPlainMs, r.selectAllMs, r.shownAtEnd);
        std::fflush(stdout);
        if (count == 20000) {
            const bool met = keyMax < 50 && r.escapeMs < 50;
            goalLines << QStringLiteral("20000 rows, every key and Escape under 50 ms: %1 (%2 ms)")
                             .arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"))
                             .arg(qMax(keyMax, r.escapeMs), 0, 'f', 1);
        } else if (count == 100000) {
            const bool met = keyMax < 250 && r.escapeMs < 250;
            goalLines << QStringLiteral("100000 rows, every key and Escape under 250 ms: %1 (%2 ms)")
                             .arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"))
                             .arg(qMax(keyMax, r.escapeMs), 0, 'f', 1);
        }
    }
    if (!goalLines.isEmpty() && !parser.isSet(goalsOption)) {
        std::printf("\ngoals:\n");
        for (const QString &line : goalLines)
            std::printf("  %s\n", qPrintable(line));
    }
    // Qt 5 fades a line edit's clear button with an animation that has no
    // parent and deletes itself on its first tick after the button is gone.
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    return 0;
}
