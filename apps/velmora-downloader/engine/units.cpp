// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "units.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QLocale>

namespace Units {

namespace {

// The user's numbers without thousands separators: a figure here has four
// digits at most, and "1,023 KiB" would read as a fraction in half of Europe.
QLocale numbers()
{
    // OR-ing the flag in keeps the other number options of the default locale.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// The index is the power of 1024. ByteWords below runs parallel, since byteFigure() hands out one
// index for both tables, so an entry added to one is needed in the other. The largest qint64 is
// just under 8 EiB, so no count goes past the last entry.
const char *const Symbols[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
// The macro only marks the words for extraction. word() looks them up at run time, in the same
// "StatusText" context, or they would stay untranslated.
const char *const ByteWords[][2] = {
    { QT_TRANSLATE_NOOP("StatusText", "byte"), QT_TRANSLATE_NOOP("StatusText", "bytes") },
    { QT_TRANSLATE_NOOP("StatusText", "kibibyte"), QT_TRANSLATE_NOOP("StatusText", "kibibytes") },
    { QT_TRANSLATE_NOOP("StatusText", "mebibyte"), QT_TRANSLATE_NOOP("StatusText", "mebibytes") },
    { QT_TRANSLATE_NOOP("StatusText", "gibibyte"), QT_TRANSLATE_NOOP("StatusText", "gibibytes") },
    { QT_TRANSLATE_NOOP("StatusText", "tebibyte"), QT_TRANSLATE_NOOP("StatusText", "tebibytes") },
    { QT_TRANSLATE_NOOP("StatusText", "pebibyte"), QT_TRANSLATE_NOOP("StatusText", "pebibytes") },
    { QT_TRANSLATE_NOOP("StatusText", "exbibyte"), QT_TRANSLATE_NOOP("StatusText", "exbibytes") },
};

// The figure and the index of its unit in Symbols.
QString byteFigure(qint64 count, int *unitOut)
{
    const QLocale locale = numbers();
    // Bytes are whole, so they get no decimals. Negative counts end here too and are written as
    // they are.
    if (count < 1024) {
        *unitOut = 0;
        return locale.toString(count);
    }
    const int lastUnit = int(sizeof Symbols / sizeof *Symbols) - 1;
    double value = double(count) / 1024.0;
    int unit = 1;
    while (value >= 1024.0 && unit < lastUnit) {
        value /= 1024.0;
        ++unit;
    }
    // Decide on the rounded value, so that 9.996 KiB reads "10.0 KiB" and
    // 1023.999 KiB reads "1.00 MiB".
    const auto decimalsFor = [](double v) { return v < 10.0 ? 2 : v < 100.0 ? 1 : 0; };
    int decimals = decimalsFor(value);
    // Each pass tries the figure as it would be printed and settles once unit and decimals agree
    // with it. 1048575 bytes are 1023.999 KiB, shown as 1024 with no decimals, so the unit moves
    // to MiB and the next pass settles on 1.00. 99.96 KiB is shown as 100.0, so it drops to no
    // decimals and reads 100.
    for (;;) {
        const double shown = QString::number(value, 'f', decimals).toDouble();
        if (shown >= 1024.0 && unit < lastUnit) {
            value /= 1024.0;
            ++unit;
            decimals = decimalsFor(value);
        } else if (decimalsFor(shown) < decimals) {
            decimals = decimalsFor(shown);
        } else {
            break;
        }
    }
    *unitOut = unit;
    return locale.toString(value, 'f', decimals);
}

// The singular is chosen by the written figure, not the value: "1" takes it, while "1.00" takes
// the plural, as in "1.00 mebibytes".
QString word(const char *one, const char *many, const QString &figure)
{
    return figure + QLatin1Char(' ')
        + QCoreApplication::translate("StatusText", figure == QLatin1String("1") ? one : many);
}

// The parts of remaining(): a count and its unit, one or two of them.
struct Span
{
    enum Unit { Seconds, Minutes, Hours, Days };
    qint64 first = 0;
    Unit unit = Seconds;
    qint64 minutes = -1; // after hours, or -1
};

// Both remaining() and spokenRemaining() go through here, so the written and the spoken text round
// alike.
Span spanOf(qint64 seconds)
{
    Span span;
    if (seconds < 60) {
        // Steps of five seconds above ten keep the text from flickering.
        const qint64 shown = seconds < 10 ? qMax<qint64>(1, seconds) : (seconds + 4) / 5 * 5;
        // Steps round up: 11 gives 15, and 56 to 59 give 60, which turns into one minute. Zero and
        // negative input was raised to 1 second.
        if (shown < 60)
            span.first = shown;
        else
            span = { 1, Span::Minutes, -1 };
        return span;
    }
    // To the nearest minute: 89 s is 1, 90 s is 2. From 3570 s on this gives 60 and falls through
    // to the hours.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return { minutes, Span::Minutes, -1 };
    if (minutes < 24 * 60) {
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        // From ten hours on the minutes are dropped and the hour rounded: 10 h 29 min gives 10 h,
        // 10 h 30 min gives 11 h. Below ten they are kept, unless they are 0.
        if (hours >= 10 || rest == 0)
            return { rest >= 30 && hours >= 10 ? hours + 1 : hours, Span::Hours, -1 };
        return { hours, Span::Hours, rest };
    }
    // To the nearest day: 36 hours give 2. The least that arrives here is 86370 s, which gives 1.
    const qint64 days = (seconds + 12 * 3600) / (24 * 3600);
    // Qt's plurals count in int; no download is that far from done.
    return { qBound(qint64(0), days, qint64(1000000)), Span::Days, -1 };
}

} // namespace

QString bytes(qint64 count)
{
    int unit = 0;
    const QString figure = byteFigure(count, &unit);
    // The units are the IEC's symbols, the same in every language.
    return figure + QLatin1Char(' ') + QLatin1String(Symbols[unit]);
}

QString spokenBytes(qint64 count)
{
    int unit = 0;
    const QString figure = byteFigure(count, &unit);
    return word(ByteWords[unit][0], ByteWords[unit][1], figure);
}

QString exactBytes(qint64 count)
{
    return QCoreApplication::translate("Download", "%1 bytes").arg(count);
}

QString rate(qint64 bytesPerSecond)
{
    const qint64 KiB = 1024;
    const qint64 MiB = 1024 * KiB;
    const QLocale locale;
    // Round rates as they were chosen; others to three digits, as sizes.
    if (bytesPerSecond >= MiB && bytesPerSecond % MiB == 0)
        return QCoreApplication::translate("SpeedLimitMenu", "%1 MiB/s")
            .arg(locale.toString(bytesPerSecond / MiB));
    // The upper bound keeps 1536 KiB/s out of this branch: it is a multiple of KiB, but reads
    // better as "1.50 MiB/s" through bytes() below.
    if (bytesPerSecond >= KiB && bytesPerSecond % KiB == 0 && bytesPerSecond < MiB)
        return QCoreApplication::translate("SpeedLimitMenu", "%1 KiB/s")
            .arg(locale.toString(bytesPerSecond / KiB));
    return QCoreApplication::translate("SpeedLimitMenu", "%1/s").arg(bytes(bytesPerSecond));
}

QString remaining(qint64 seconds)
{
    const Span span = spanOf(seconds);
    switch (span.unit) {
    case Span::Seconds:
        return QCoreApplication::translate("StatusText", "%1 s").arg(span.first);
    case Span::Minutes:
        return QCoreApplication::translate("StatusText", "%1 min").arg(span.first);
    case Span::Hours:
        if (span.minutes < 0)
            return QCoreApplication::translate("StatusText", "%1 h").arg(span.first);
        return QCoreApplication::translate("StatusText", "%1 h %2 min")
            .arg(span.first)
            .arg(span.minutes);
    case Span::Days:
        // %n lets the translation pick the plural form for the count. The cast to int holds
        // because spanOf() caps the days.
        return QCoreApplication::translate("StatusText", "%n days", nullptr, int(span.first));
    }
    return QString();
}

QString spokenRemaining(qint64 seconds)
{
    const Span span = spanOf(seconds);
    // Plain ASCII digits, which word() needs for its comparison with "1".
    const QString figure = QString::number(span.first);
    switch (span.unit) {
    case Span::Seconds:
        return word(QT_TRANSLATE_NOOP("StatusText", "second"),
                    QT_TRANSLATE_NOOP("StatusText", "seconds"), figure);
    case Span::Minutes:
        return word(QT_TRANSLATE_NOOP("StatusText", "minute"),
                    QT_TRANSLATE_NOOP("StatusText", "minutes"), figure);
    case Span::Hours: {
        const QString hours = word(QT_TRANSLATE_NOOP("StatusText", "hour"),
                                   QT_TRANSLATE_NOOP("StatusText", "hours"), figure);
        if (span.minutes < 0)
            return hours;
        // The minutes are 1 to 59 here, as spanOf() gives -1 when none are left over.
        return hours + QLatin1Char(' ')
            + word(QT_TRANSLATE_NOOP("StatusText", "minute"),
                   QT_TRANSLATE_NOOP("StatusText", "minutes"), QString::number(span.minutes));
    }
    // The days are already written out as a word there, with their plural.
    case Span::Days:
        return remaining(seconds);
    }
    return QString();
}

QString elapsed(qint64 ms)
{
    const QLocale locale;
    // Tenths are shown below ten seconds: 3240 ms reads "3.2 s" in English. A negative time counts
    // as 0.
    if (ms < 10000)
        return QCoreApplication::translate("TerminalReport", "%1 s", "seconds")
            .arg(locale.toString(double(qMax<qint64>(0, ms)) / 1000, 'f', 1));
    // Rounded before the unit is chosen, so 59500 ms becomes "1 min 0 s" and not "60 s".
    const qint64 seconds = (ms + 500) / 1000;
    if (seconds < 60)
        return QCoreApplication::translate("TerminalReport", "%1 s", "seconds")
            .arg(locale.toString(seconds));
    if (seconds < 3600)
        return QCoreApplication::translate("TerminalReport", "%1 min %2 s")
            .arg(locale.toString(seconds / 60), locale.toString(seconds % 60));
    // Rounding the total before it is split keeps the minutes below 60: 7199 s become 120 minutes,
    // "2 h 0 min".
    const qint64 minutes = (seconds + 30) / 60;
    return QCoreApplication::translate("TerminalReport", "%1 h %2 min")
        .arg(locale.toString(minutes / 60), locale.toString(minutes % 60));
}

QString seconds(qint64 ms)
{
    // The 'g' format counts significant digits and drops trailing zeros: 30000 ms gives "30", 1234
    // ms gives "1.23".
    return QLocale().toString(double(ms) / 1000.0, 'g', 3);
}

} // namespace Units
