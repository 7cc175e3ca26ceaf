// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statustext.h"

#include <QtTest>

// The Status column's texts; the rate behind "time left" is tst_rateestimator's.
class tst_StatusText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each slot with the _data slot of the same name: the _data slot runs first and
    // fills the table, then the test slot runs once per row. Renaming one of a pair without the
    // other breaks the link, and QFETCH then finds no data.
    void bytes_data();
    void bytes();
    void timeLeft_data();
    void timeLeft();
    void forRow_data();
    void forRow();
    void forms_data();
    void forms();
    void spoken_data();
    void spoken();
};

namespace {
// Typed qint64 so that products stay 64-bit (3 * GiB is past the range of int) and match the
// qint64 columns they are streamed into.
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;
const qint64 GiB = 1024 * MiB;
} // namespace

// The number of decimals is chosen after rounding, not before, so a value never shows more than
// three significant digits above 1 KiB. The rows sit on the edges where rounding moves a value
// into the next form.
void tst_StatusText::bytes_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    // The cast matters: Qt Test wants the streamed type to be exactly the column's, and a bare 0
    // is an int.
    QTest::newRow("none") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("under a KiB") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("one KiB") << KiB << QStringLiteral("1.00 KiB");
    QTest::newRow("two decimals under ten") << qint64(4352) << QStringLiteral("4.25 KiB");
    // 10235 / 1024 is 9.9951, which two decimals would turn into 10.00, so the text moves on to
    // one decimal. One byte less is 9.994 and would still read 9.99.
    QTest::newRow("rounds up to ten") << qint64(10235) << QStringLiteral("10.0 KiB");
    QTest::newRow("one decimal under a hundred") << 48 * MiB << QStringLiteral("48.0 MiB");
    // One decimal would give 100.0, so the decimal goes as it does for a true hundred.
    QTest::newRow("rounds up to a hundred") << qint64(99.97 * MiB) << QStringLiteral("100 MiB");
    QTest::newRow("none over a hundred") << 200 * MiB << QStringLiteral("200 MiB");
    // This is 1023.999 KiB, which would round to 1024 KiB; the text takes the next unit instead.
    QTest::newRow("just under a MiB") << MiB - 1 << QStringLiteral("1.00 MiB");
    // Multiplied before it is divided: 3 / 2 on its own would be 1 in whole numbers.
    QTest::newRow("gigabytes") << 3 * GiB / 2 << QStringLiteral("1.50 GiB");
    // The maximum is one byte short of 8 EiB, so the units must reach that far and the rounding
    // must not overflow.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("8.00 EiB");
}

void tst_StatusText::bytes()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(StatusText::bytes(count), text);
}

// Seconds are rounded up, in steps of five once past the first few, while minutes and hours go to
// the nearest, halves up. Each unit hands over to the next when the rounded value reaches it.
void tst_StatusText::timeLeft_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // A negative count stands for an unknown time and gives an empty text, not a zero.
    QTest::newRow("unknown") << qint64(-1) << QString();
    QTest::newRow("nothing left still says a second") << qint64(0) << QStringLiteral("1 s left");
    QTest::newRow("seconds") << qint64(9) << QStringLiteral("9 s left");
    // Up to the next multiple of five: the nearest one would be 10.
    QTest::newRow("five-second steps") << qint64(11) << QStringLiteral("15 s left");
    // 56 goes up to 60, which is told as a minute and not as 60 s.
    QTest::newRow("steps reach a minute") << qint64(56) << QStringLiteral("1 min left");
    QTest::newRow("a minute and a half rounds up") << qint64(90) << QStringLiteral("2 min left");
    // 3599 s is 59.98 minutes, rounded to 60 and so told as an hour, not as 60 min.
    QTest::newRow("just under an hour") << qint64(3599) << QStringLiteral("1 h left");
    QTest::newRow("hours and minutes") << qint64(3900) << QStringLiteral("1 h 5 min left");
    // 37800 s is 10.5 hours; the minutes are dropped and the half rounds up.
    QTest::newRow("ten hours and more in hours") << qint64(37800) << QStringLiteral("11 h left");
    QTest::newRow("a day") << qint64(86400) << QStringLiteral("1 day left");
    QTest::newRow("days") << qint64(3 * 86400) << QStringLiteral("3 days left");
}

void tst_StatusText::timeLeft()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(StatusText::timeLeft(seconds), text);
}

void tst_StatusText::forRow_data()
{
    QTest::addColumn<Transfer::State>("state");
    QTest::addColumn<QString>("transferText");
    QTest::addColumn<qint64>("received");
    // -1 for total or rate means not known; a rate of 0 is known, but gives no time either.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("status");

    const auto Downloading = Transfer::State::Downloading;
    const QString downloading = QStringLiteral("Downloading");
    // 152 MiB are left at 2.5 MiB/s, about 61 s, which is one minute to the nearest.
    QTest::newRow("amount and time left")
        << Downloading << downloading << 48 * MiB << 200 * MiB << 5 * MiB / 2
        << QStringLiteral("48.0 MiB of 200 MiB, 1 min left");
    QTest::newRow("rate not known yet") << Downloading << downloading << 48 * MiB << 200 * MiB
                                        << qint64(-1) << QStringLiteral("48.0 MiB of 200 MiB");
    QTest::newRow("stalled") << Downloading << downloading << 48 * MiB << 200 * MiB << qint64(0)
                             << QStringLiteral("48.0 MiB of 200 MiB");
    QTest::newRow("size unknown") << Downloading << downloading << 12 * MiB << qint64(-1)
                                  << 2 * MiB << QStringLiteral("12.0 MiB received");
    // Nothing is left, so no time is added, although timeLeft(0) by itself says "1 s left".
    QTest::newRow("all in") << Downloading << downloading << 200 * MiB << 200 * MiB << MiB
                            << QStringLiteral("200 MiB of 200 MiB");
    // What is left would be negative here; the amounts are shown as they are and the time is left
    // out.
    QTest::newRow("more than announced") << Downloading << downloading << 201 * MiB << 200 * MiB
                                         << MiB << QStringLiteral("201 MiB of 200 MiB");
    // The note in brackets moves behind the time, and its byte count is rewritten in the units of
    // the rest. Called without withNote, as here, forRow keeps the note.
    QTest::newRow("the transfer's note stays")
        << Downloading << QStringLiteral("Downloading (resumed at 1000 bytes)") << 48 * MiB
        << 200 * MiB << 5 * MiB / 2
        << QStringLiteral("48.0 MiB of 200 MiB, 1 min left (resumed at 1000 B)");
    QTest::newRow("a text of another form follows")
        << Downloading << QStringLiteral("Mirror 2") << KiB << qint64(-1) << qint64(-1)
        << QStringLiteral("1.00 KiB received \u2013 Mirror 2");
    // The bar shows how far a paused row got; its text says what it waits for.
    QTest::newRow("paused part of the way")
        << Transfer::State::Paused << QStringLiteral("Paused") << 48 * MiB << 200 * MiB << MiB
        << QStringLiteral("Paused");
    QTest::newRow("paused before the first byte")
        << Transfer::State::Paused << QStringLiteral("Paused") << qint64(0) << qint64(-1) << MiB
        << QStringLiteral("Paused");
    // Amounts and a rate are given here as well, to show that they do not get into the text of a
    // row that is not downloading.
    QTest::newRow("failed keeps its reason")
        << Transfer::State::Failed << QStringLiteral("Failed: HTTP 404 Not Found") << 48 * MiB
        << 200 * MiB << MiB << QStringLiteral("Failed: HTTP 404 Not Found");
    QTest::newRow("waiting to retry keeps its text")
        << Transfer::State::Waiting << QStringLiteral("Retrying in 4 s (2 of 5): timed out")
        << 48 * MiB << 200 * MiB << MiB << QStringLiteral("Retrying in 4 s (2 of 5): timed out");
    QTest::newRow("finished") << Transfer::State::Finished << QStringLiteral("Finished")
                              << 200 * MiB << 200 * MiB << MiB << QStringLiteral("Finished");
}

void tst_StatusText::forRow()
{
    QFETCH(Transfer::State, state);
    QFETCH(QString, transferText);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(qint64, rate);
    QFETCH(QString, status);
    QCOMPARE(StatusText::forRow(state, transferText, received, total, rate), status);
}

// The forms run from the fullest to the shortest, so the order within each list is part of what is
// tested.
void tst_StatusText::forms_data()
{
    QTest::addColumn<Transfer::State>("state");
    QTest::addColumn<QString>("transferText");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<QStringList>("forms");

    const auto Downloading = Transfer::State::Downloading;
    // 135 of 500 MiB at 2 MiB/s: 183 s, three minutes.
    QTest::newRow("resumed, said")
        << Downloading << QStringLiteral("Downloading (resumed at 124977152 bytes)") << 135 * MiB
        << 500 * MiB << true
        << QStringList { QStringLiteral("135 MiB of 500 MiB, 3 min left (resumed at 119 MiB)"),
                         QStringLiteral("135 MiB of 500 MiB, 3 min left"),
                         QStringLiteral("135 MiB/500 MiB, 3 min"), QStringLiteral("3 min left"),
                         QStringLiteral("3 min") };
    // Same input as the row above but for withNote: only the form with the note falls away, the
    // others keep their order.
    QTest::newRow("resumed, said before")
        << Downloading << QStringLiteral("Downloading (resumed at 124977152 bytes)") << 135 * MiB
        << 500 * MiB << false
        << QStringList { QStringLiteral("135 MiB of 500 MiB, 3 min left"),
                         QStringLiteral("135 MiB/500 MiB, 3 min"), QStringLiteral("3 min left"),
                         QStringLiteral("3 min") };
    // Without a total there is no time left, so the shorter form can only drop the word
    // "received".
    QTest::newRow("size unknown")
        << Downloading << QStringLiteral("Downloading") << 12 * MiB << qint64(-1) << true
        << QStringList { QStringLiteral("12.0 MiB received"), QStringLiteral("12.0 MiB") };
    // The bracketed part goes first, then the "Failed: " in front; the reason itself is in every
    // form.
    QTest::newRow("a failure keeps its reason to the last")
        << Transfer::State::Failed
        << QStringLiteral("Failed: connection refused (after 5 retries)") << 48 * MiB
        << 200 * MiB << true
        << QStringList { QStringLiteral("Failed: connection refused (after 5 retries)"),
                         QStringLiteral("Failed: connection refused"),
                         QStringLiteral("connection refused") };
    QTest::newRow("a retry keeps its time and reason")
        << Transfer::State::Waiting << QStringLiteral("Retrying in 4 s (2 of 5): timed out")
        << qint64(0) << qint64(-1) << true
        << QStringList { QStringLiteral("Retrying in 4 s (2 of 5): timed out"),
                         QStringLiteral("Retrying in 4 s: timed out") };
    QTest::newRow("a plain state") << Transfer::State::Paused << QStringLiteral("Paused")
                                   << qint64(0) << qint64(-1) << true
                                   << QStringList { QStringLiteral("Paused") };
}

void tst_StatusText::forms()
{
    QFETCH(Transfer::State, state);
    QFETCH(QString, transferText);
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(bool, withNote);
    QFETCH(QStringList, forms);
    QCOMPARE(StatusText::forms(state, transferText, received, total, 2 * MiB, withNote), forms);
    // forRow must agree with the fullest form. first() needs a list that is not empty, so every
    // row has to expect at least one form.
    QCOMPARE(StatusText::forRow(state, transferText, received, total, 2 * MiB, withNote),
             forms.first());
}

void tst_StatusText::spoken_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("amount and time")
        << QStringLiteral("48.0 MiB of 200 MiB, 1 min left")
        << QStringLiteral("48.0 mebibytes of 200 mebibytes, 1 minute left");
    // A slash between two amounts is read as "of".
    QTest::newRow("short form") << QStringLiteral("135 MiB/500 MiB, 3 min")
                                << QStringLiteral("135 mebibytes of 500 mebibytes, 3 minutes");
    QTest::newRow("hours and seconds") << QStringLiteral("2 h 5 min left, 45 s")
                                       << QStringLiteral("2 hours 5 minutes left, 45 seconds");
    // Only a bare 1 takes the singular: "1.00" is followed by a plural.
    QTest::newRow("bytes") << QStringLiteral("1 B, 1000 B, 1.00 KiB, 8.00 EiB")
                           << QStringLiteral("1 byte, 1000 bytes, 1.00 kibibytes, 8.00 exbibytes");
    // A unit counts only as a whole word after a number, and a slash only between amounts, so a
    // path, "Bs" and "mins" come through unchanged.
    QTest::newRow("words and slashes left alone")
        << QStringLiteral("Failed: HTTP 404 Not Found at /a/b (2 of 5), Bs and mins")
        << QStringLiteral("Failed: HTTP 404 Not Found at /a/b (2 of 5), Bs and mins");
}

void tst_StatusText::spoken()
{
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    QCOMPARE(StatusText::spoken(shown), spoken);
}

// With an application: the English plural forms ("1 day left") are a
// translation, installed when it starts.
QTEST_GUILESS_MAIN(tst_StatusText)
#include "tst_statustext.moc"
