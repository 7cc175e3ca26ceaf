// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statustext.h"

#include <QLatin1String>
#include <QRegularExpression>

namespace StatusText {

// Builds the texts of a transfer's status, from the full wording down to the shortest, and a
// version to be read aloud. forms() does the main work: it gives a downloading transfer an amount
// from bytes() and a time from timeLeft(), and cuts down the text of any other state. forRow()
// takes the first, longest form, while spoken() works the other way round and replaces the units
// in a text already built. Nothing is kept between calls except constant tables and patterns, so
// the functions can be called in any order.
QString bytes(qint64 count)
{
    if (count < 1024)
        return QString::number(count) + QLatin1String(" B");

    static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
    const int lastUnit = int(sizeof units / sizeof *units) - 1;
    // Floating point from here on: value is divided by 1024 until it is below 1024 or EiB is
    // reached.
    double value = double(count) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < lastUnit) {
        value /= 1024.0;
        ++unit;
    }
    // Decide on the rounded value, so that 9.996 KiB reads "10.0 KiB" and
    // 1023.999 KiB reads "1.00 MiB".
    const auto decimalsFor = [](double v) { return v < 10.0 ? 2 : v < 100.0 ? 1 : 0; };
    int decimals = decimalsFor(value);
    // Each pass moves to the next unit or drops a decimal, so the loop ends. 1023.999 KiB first
    // shows as "1024", becomes 0.99999 MiB with two decimals, and settles as "1.00".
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
    return QString::number(value, 'f', decimals) + QLatin1Char(' ')
        + QLatin1String(units[unit]);
}

QString timeLeft(qint64 seconds)
{
    if (seconds < 0)
        return QString();
    // Zero seconds reads "1 s left" through qMax; 11 becomes (11 + 4) / 5 * 5 = 15.
    if (seconds < 60) {
        // Steps of five seconds above ten keep the text from flickering.
        const qint64 shown = seconds < 10 ? qMax<qint64>(1, seconds) : (seconds + 4) / 5 * 5;
        // 56 to 59 seconds round up to 60, which is said as a minute instead of "60 s left".
        if (shown < 60)
            return QStringLiteral("%1 s left").arg(shown);
        return QStringLiteral("1 min left");
    }
    // Rounded to the nearest minute before the branches are chosen, so 3570 s is 60 minutes and
    // reads "1 h left", never "60 min left".
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min left").arg(minutes);
    if (minutes < 24 * 60) {
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        // From ten hours on the minutes are rounded into the hour: 10 h 29 min reads "10 h left",
        // 10 h 30 min "11 h left".
        if (hours >= 10 || rest == 0)
            return QStringLiteral("%1 h left").arg(rest >= 30 && hours >= 10 ? hours + 1 : hours);
        return QStringLiteral("%1 h %2 min left").arg(hours).arg(rest);
    }
    // Half a day rounds up: 36 hours give (129600 + 43200) / 86400 = 2 days.
    const qint64 days = (seconds + 12 * 3600) / (24 * 3600);
    return days == 1 ? QStringLiteral("1 day left") : QStringLiteral("%1 days left").arg(days);
}

namespace {

// What a transfer adds to "Downloading", in the client's units: the engine
// counts a resume's start in bytes.
QString noteOf(const QString &text)
{
    static const QLatin1String word("Downloading");
    // A text that does not start with the word is kept whole and joined by a dash.
    if (!text.startsWith(word))
        return text.isEmpty() ? QString() : QStringLiteral(" \u2013 ") + text;
    QString note = text.mid(word.size());
    static const QRegularExpression resumedAt(QStringLiteral("resumed at (\\d+) bytes"));
    const QRegularExpressionMatch match = resumedAt.match(note);
    // "Downloading (resumed at 1048576 bytes)" leaves " (resumed at 1.00 MiB)"; the rest of the
    // note is untouched.
    if (match.hasMatch())
        note.replace(match.capturedStart(), match.capturedLength(),
                     QStringLiteral("resumed at ") + bytes(match.captured(1).toLongLong()));
    return note;
}

// Drops empty and repeated forms and keeps the order, on which the choice from longest to shortest
// rests.
QStringList unique(const QStringList &list)
{
    QStringList result;
    for (const QString &item : list) {
        if (!item.isEmpty() && !result.contains(item))
            result << item;
    }
    return result;
}

// "Failed: refused (after 5 retries)" without the parenthesis.
QString withoutAsides(QString text)
{
    // The pattern takes the spaces before the parenthesis too. Of nested parentheses only the
    // innermost goes, since [^()] admits no other inside.
    static const QRegularExpression aside(QStringLiteral("\\s*\\([^()]*\\)"));
    return text.remove(aside).trimmed();
}

} // namespace

QStringList forms(Transfer::State state, const QString &text, qint64 received, qint64 total,
                  qint64 bytesPerSecond, bool withNote)
{
    if (state != Transfer::State::Downloading) {
        // The reason is what a failed or waiting row is for: the asides and
        // the state's word go first, the reason stays.
        const QString plain = withoutAsides(text);
        QString reason = plain;
        static const QLatin1String failed("Failed: ");
        if (reason.startsWith(failed))
            reason = reason.mid(failed.size());
        // Without an aside or a "Failed: " prefix the three are equal and unique() leaves one.
        return unique({ text, plain, reason });
    }

    // A negative total means the size is unknown; a total of 0 is a known size.
    const QString amount = total >= 0
        ? QStringLiteral("%1 of %2").arg(bytes(received), bytes(total))
        : QStringLiteral("%1 received").arg(bytes(received));
    const QString shortAmount = total >= 0
        ? QStringLiteral("%1/%2").arg(bytes(received), bytes(total))
        : bytes(received);
    QString left;
    const qint64 remaining = total - received;
    // All three conditions are needed: an unknown total makes remaining negative, and a rate of 0
    // would divide by zero. The division rounds up, so 100 bytes at 30 a second take 4 s.
    if (total > 0 && remaining > 0 && bytesPerSecond > 0)
        left = timeLeft((remaining + bytesPerSecond - 1) / bytesPerSecond);
    QString shortLeft = left;
    shortLeft.remove(QStringLiteral(" left"));
    const QString note = withNote ? noteOf(text) : QString();

    if (left.isEmpty())
        return unique({ amount + note, amount, shortAmount });
    const QString main = amount + QStringLiteral(", ") + left;
    // Wording is given up in this order: the note, the long amount, the amount itself, then the
    // word "left".
    return unique({ main + note, main, shortAmount + QStringLiteral(", ") + shortLeft, left,
                    shortLeft });
}

QString forRow(Transfer::State state, const QString &text, qint64 received, qint64 total,
               qint64 bytesPerSecond, bool withNote)
{
    const QStringList all = forms(state, text, received, total, bytesPerSecond, withNote);
    // The list is empty when unique() has dropped an empty text.
    return all.isEmpty() ? text : all.first();
}

QString spokenBytes(qint64 count)
{
    return spoken(bytes(count));
}

QString spoken(const QString &shown)
{
    struct Word
    {
        const char *shortForm;
        const char *one;
        const char *many;
    };
    static const Word words[] = {
        { "B", "byte", "bytes" },           { "KiB", "kibibyte", "kibibytes" },
        { "MiB", "mebibyte", "mebibytes" }, { "GiB", "gibibyte", "gibibytes" },
        { "TiB", "tebibyte", "tebibytes" }, { "PiB", "pebibyte", "pebibytes" },
        { "EiB", "exbibyte", "exbibytes" }, { "s", "second", "seconds" },
        { "min", "minute", "minutes" },     { "h", "hour", "hours" },
    };
    // A number, a space, a unit; "48.0 MiB/200 MiB" and "3 min" alike.
    static const QRegularExpression unit(
        QStringLiteral("(\\d+(?:\\.\\d+)?) (B|KiB|MiB|GiB|TiB|PiB|EiB|s|min|h)(?![\\w])"));
    // result holds the finished part; last is where the uncopied rest of shown begins.
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = unit.globalMatch(shown);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += shown.mid(last, match.capturedStart() - last);
        const QString number = match.captured(1);
        for (const Word &word : words) {
            if (match.captured(2) == QLatin1String(word.shortForm)) {
                // Compared as text: "1" takes the singular, "1.00" the plural.
                const bool one = number == QLatin1String("1");
                result += number + QLatin1Char(' ')
                    + QLatin1String(one ? word.one : word.many);
                break;
            }
        }
        last = match.capturedEnd();
        // "48.0 MiB/200 MiB", the short form of "48.0 MiB of 200 MiB".
        if (last < shown.size() && shown.at(last) == QLatin1Char('/')) {
            result += QStringLiteral(" of ");
            ++last;
        }
    }
    // Copies what follows the last unit, or the whole text if no unit was found.
    result += shown.mid(last);
    return result;
}

} // namespace StatusText
