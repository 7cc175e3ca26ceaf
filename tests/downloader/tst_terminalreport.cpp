// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "terminalreport.h"

#include <QtTest>

// The lines a run with --quit-when-done writes, as words: the program
// itself is run in tst_terminal.
class tst_TerminalReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileLines();
    // QTest pairs a _data slot with its test by name and runs the test once for each row, so the
    // two must be renamed together.
    void summary_data();
    void summary();
    void duration_data();
    void duration();
    void progressLineFitsTheTerminal_data();
    void progressLineFitsTheTerminal();
    void cells_data();
    void cells();
};

namespace {
// A qint64, so that a product such as 700 * MiB has the exact type of the qint64 columns: QTest
// refuses a plain int streamed into one of those.
const qint64 MiB = 1024 * 1024;
}

void tst_TerminalReport::fileLines()
{
    // 12000 ms is past ten seconds, so the time has no decimal. Sizes keep three digits: 700 MiB
    // here, 1.00 KiB for the 1024 bytes further down.
    QCOMPARE(TerminalReport::savedLine(QStringLiteral("debian.iso"), 700 * MiB, 12000),
             QStringLiteral("saved debian.iso, 700 MiB in 12 s"));
    // Where checks that ran on the file say how they went.
    QCOMPARE(TerminalReport::savedLine(QStringLiteral("debian.iso"), 700 * MiB, 12000,
                                       { QStringLiteral("sha256 ok") }),
             QStringLiteral("saved debian.iso, 700 MiB in 12 s, sha256 ok"));
    // A file this run did not see move (another client completed it).
    QCOMPARE(TerminalReport::savedLine(QStringLiteral("a.bin"), 1024, -1),
             QStringLiteral("saved a.bin, 1.00 KiB"));
    QCOMPARE(TerminalReport::failedLine(QStringLiteral("x.bin"),
                                        QStringLiteral("HTTP 404 Not Found")),
             QStringLiteral("failed x.bin: HTTP 404 Not Found"));
}

// Failed and unfinished files are named in the line when there are some; the saved count stays
// even at 0.
void tst_TerminalReport::summary_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("unfinished");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("line");

    // 1400 / 1024 is 1.367, shown as 1.37 GiB, and 1400 MiB over 25 s is 56.0 MiB/s: the rate has
    // its own unit, apart from the total's.
    QTest::newRow("all saved") << 3 << 0 << 0 << 1400 * MiB << qint64(25000)
                               << QStringLiteral("Done: 3 saved; 1.37 GiB in 25 s (56.0 MiB/s)");
    // 200 KiB in half a second is 400 KiB/s, so the rate has to come from the milliseconds; whole
    // seconds would be 0 here.
    QTest::newRow("some failed") << 1 << 2 << 0 << 200 * 1024LL << qint64(500)
                                 << QStringLiteral("Done: 1 saved, 2 failed; 200 KiB in 0.5 s "
                                                   "(400 KiB/s)");
    // With no bytes moved the rate is left out, though three seconds did pass.
    QTest::newRow("closed before the end")
        << 0 << 0 << 4 << qint64(0) << qint64(3000)
        << QStringLiteral("Done: 0 saved, 4 unfinished; 0 B in 3.0 s");
    // A time of 0 ms must never become a divisor; the line ends after the duration.
    QTest::newRow("nothing moved in no time")
        << 1 << 0 << 0 << qint64(0) << qint64(0) << QStringLiteral("Done: 1 saved; 0 B in 0.0 s");
}

void tst_TerminalReport::summary()
{
    QFETCH(int, saved);
    QFETCH(int, failed);
    QFETCH(int, unfinished);
    QFETCH(qint64, bytes);
    QFETCH(qint64, ms);
    QFETCH(QString, line);
    QCOMPARE(TerminalReport::summaryLine(saved, failed, unfinished, bytes, ms), line);
}

// The steps are a decimal below ten seconds, whole seconds below a minute, minutes and seconds
// below an hour, then hours and minutes with the seconds dropped.
void tst_TerminalReport::duration_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0.0 s");
    QTest::newRow("a moment") << qint64(440) << QStringLiteral("0.4 s");
    QTest::newRow("just under ten") << qint64(9940) << QStringLiteral("9.9 s");
    QTest::newRow("ten") << qint64(10000) << QStringLiteral("10 s");
    QTest::newRow("under a minute") << qint64(59499) << QStringLiteral("59 s");
    // 59500 ms rounds to 60 s, and the rounding must come before the unit is chosen, or this would
    // read "60 s". One millisecond less, in the row above, stays at 59 s.
    QTest::newRow("a minute, rounded") << qint64(59500) << QStringLiteral("1 min 0 s");
    QTest::newRow("minutes") << qint64(125000) << QStringLiteral("2 min 5 s");
    QTest::newRow("hours") << qint64(80 * 60 * 1000) << QStringLiteral("1 h 20 min");
    // No unit above the hour: 90,000,000 ms is 25 h, not a day and an hour.
    QTest::newRow("a day") << qint64(25 * 3600 * 1000LL) << QStringLiteral("25 h 0 min");
}

void tst_TerminalReport::duration()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(TerminalReport::duration(ms), text);
}

void tst_TerminalReport::progressLineFitsTheTerminal_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("total");
    // Columns of the terminal; the line may fill one fewer. The 80-column row is 79 cells: its bar
    // has 17 inside the brackets, 7 of them '=' for 45% (7.65 rounded down).
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("line"); // empty: only checked for its width and what it keeps

    const QString iso = QStringLiteral("debian.iso");
    // A bar where there is room, as wget draws it.
    QTest::newRow("80 columns")
        << iso << 45 << 700 * MiB << 80
        << QStringLiteral("debian.iso   45% [=======>         ]  315 MiB of 700 MiB  "
                          "12.3 MiB/s  30 s left");
    // Without the bar and the space before it, 20 cells, the line is 59: exactly what 60 columns
    // allow.
    QTest::newRow("no bar in 60")
        << iso << 45 << 700 * MiB << 60
        << QStringLiteral("debian.iso   45%  315 MiB of 700 MiB  12.3 MiB/s  30 s left");
    // These parts come to 39 cells, the limit for 40 columns; the amount and its gap would add 20.
    QTest::newRow("the amount goes first")
        << iso << 45 << 700 * MiB << 40 << QStringLiteral("debian.iso   45%  12.3 MiB/s  30 s left");
    // The time left would bring these 28 cells to 39, past the 31 allowed.
    QTest::newRow("then the time left") << iso << 45 << 700 * MiB << 32
                                        << QStringLiteral("debian.iso   45%  12.3 MiB/s");
    // -1 means not known: no percentage, bar, total or time left, however much room there is.
    QTest::newRow("the size not known")
        << iso << -1 << qint64(-1) << 80 << QStringLiteral("debian.iso  315 MiB  12.3 MiB/s");
    const QString long_ = QStringLiteral("a-very-long-name-of-a-file-that-would-not-fit-on-"
                                         "any-terminal-line-at-all-release-candidate-3.tar.xz");
    // Two columns a character, and accents that take none.
    const QString wide = QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb\u3068"
                                        "\u9577\u3044\u540d\u524d\u306e\u30c7\u30fc\u30bf.iso");
    const QString accents = QStringLiteral("Cafe\u0301 de\u0301ja\u0300 vu, re\u0301sume\u0301, "
                                           "nai\u0308ve, fac\u0327ade.tar.gz");
    // From 1 column, where one cell is still allowed, to 400. These rows give no exact line, so
    // the test checks what must hold at their width.
    for (const int width : { 1, 2, 5, 10, 20, 30, 40, 60, 80, 120, 200, 400 }) {
        QTest::addRow("long name, %d columns", width)
            << long_ << 99 << 700 * MiB << width << QString();
        QTest::addRow("wide name, %d columns", width)
            << wide << 50 << 700 * MiB << width << QString();
        QTest::addRow("accents, %d columns", width)
            << accents << 50 << 700 * MiB << width << QString();
        QTest::addRow("several files, %d columns", width)
            << QStringLiteral("[2/10] 3 downloading") << 3 << 700 * MiB << width << QString();
    }
}

void tst_TerminalReport::progressLineFitsTheTerminal()
{
    QFETCH(QString, label);
    QFETCH(int, percent);
    QFETCH(qint64, total);
    QFETCH(int, width);
    QFETCH(QString, line);
    TerminalReport::Progress progress;
    progress.label = label;
    progress.percent = percent;
    // This is 45% of 700 MiB, yet the rows with 99, 50 and 3 percent keep it: the line prints the
    // percentage it is given.
    progress.received = 315 * MiB;
    progress.total = total;
    progress.rate = qint64(12.3 * MiB);
    // Given, not worked out: the 385 MiB left would take about 31 s at this rate, and the line
    // says 30.
    progress.secondsLeft = total >= 0 ? 30 : -1;
    const QString shown = TerminalReport::progressLine(progress, width);
    if (!line.isEmpty())
        QCOMPARE(shown, line);
    // Never into the last column, where some terminals wrap.
    QVERIFY2(TerminalReport::cells(shown) <= qMax(1, width - 1), qPrintable(shown));
    // Never half a character (a surrogate of a pair), nor an accent alone.
    for (int i = 0; i < shown.size(); ++i) {
        // The ++i steps over the low half of a pair, so that the next round does not take it for a
        // lone one.
        if (shown.at(i).isHighSurrogate())
            QVERIFY(i + 1 < shown.size() && shown.at(++i).isLowSurrogate());
        else
            QVERIFY(!shown.at(i).isLowSurrogate());
        if (shown.at(i).category() == QChar::Mark_NonSpacing)
            QVERIFY2(i > 0 && shown.at(i - 1).isLetter(), qPrintable(shown));
    }
    QVERIFY(!shown.contains(QLatin1Char('\n')) && !shown.contains(QLatin1Char('\r')));
    // What matters most stays longest: the percentage, then the name's
    // ends.
    if (width >= 20 && percent >= 0)
        QVERIFY2(shown.contains(QStringLiteral("%1%").arg(percent)), qPrintable(shown));
    // left(4) counts QChars, not cells: four characters of the Japanese name take eight cells.
    if (width >= 40)
        QVERIFY2(shown.startsWith(label.left(4)), qPrintable(shown));
    if (width >= 120)
        QVERIFY2(shown.contains(QLatin1Char('[')) && shown.contains(QStringLiteral("MiB/s")),
                 qPrintable(shown));
}

void tst_TerminalReport::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cells");
    QTest::newRow("ASCII") << QStringLiteral("debian.iso") << 10;
    // Three characters of two cells and four of one: 3 * 2 + 4 = 10.
    QTest::newRow("Japanese") << QStringLiteral("\u65e5\u672c\u8a9e.iso") << 10;
    QTest::newRow("Hangul") << QStringLiteral("\ud55c\uae00") << 4;
    QTest::newRow("a combining accent") << QStringLiteral("Cafe\u0301") << 4;
    // Two QChars, but one character of two cells; with ".png" that makes 6.
    QTest::newRow("an emoji beyond the BMP") << QStringLiteral("\U0001F600.png") << 6;
    QTest::newRow("full-width letters") << QStringLiteral("\uff21\uff22") << 4;
    QTest::newRow("a zero-width joiner") << QStringLiteral("a\u200db") << 2;
}

void tst_TerminalReport::cells()
{
    QFETCH(QString, text);
    QFETCH(int, cells);
    QCOMPARE(TerminalReport::cells(text), cells);
}

// No GUI application is needed, since the functions under test turn values into strings.
QTEST_GUILESS_MAIN(tst_TerminalReport)
#include "tst_terminalreport.moc"
