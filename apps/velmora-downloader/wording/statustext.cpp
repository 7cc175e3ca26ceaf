// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statustext.h"

#include "resumedecision.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QLocale>
#include <QRegularExpression>

namespace StatusText {

namespace {

// The user's numbers without thousands separators: a figure here has four
// digits at most, and "1,023 KiB" would read as a fraction in half of Europe.
QLocale numbers()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// "45 s", "1 min", "2 h 5 min", "3 days": the time left without "left".
QString duration(qint64 seconds)
{
    if (seconds < 60) {
        // Steps of five seconds above ten keep the text from flickering.
        const qint64 shown = seconds < 10 ? qMax<qint64>(1, seconds) : (seconds + 4) / 5 * 5;
        if (shown < 60)
            return QCoreApplication::translate("StatusText", "%1 s").arg(shown);
        return QCoreApplication::translate("StatusText", "%1 min").arg(1);
    }
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QCoreApplication::translate("StatusText", "%1 min").arg(minutes);
    if (minutes < 24 * 60) {
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        if (hours >= 10 || rest == 0)
            return QCoreApplication::translate("StatusText", "%1 h")
                .arg(rest >= 30 && hours >= 10 ? hours + 1 : hours);
        return QCoreApplication::translate("StatusText", "%1 h %2 min").arg(hours).arg(rest);
    }
    const qint64 days = (seconds + 12 * 3600) / (24 * 3600);
    // Qt's plurals count in int; no download is that far from done.
    const int shownDays = int(qBound(qint64(0), days, qint64(1000000)));
    return QCoreApplication::translate("StatusText", "%n days", nullptr, shownDays);
}

} // namespace

QString bytes(qint64 count)
{
    const QLocale locale = numbers();
    if (count < 1024)
        return locale.toString(count) + QLatin1String(" B");

    static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
    const int lastUnit = int(sizeof units / sizeof *units) - 1;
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
    // The units are the IEC's symbols, the same in every language.
    return locale.toString(value, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString timeLeft(qint64 seconds)
{
    if (seconds < 0)
        return QString();
    //: The time a download still needs: "3 min left".
    return QCoreApplication::translate("StatusText", "%1 left").arg(duration(seconds));
}

namespace {

// What a transfer adds to "Downloading", in the client's units: the engine
// counts a resume's start in bytes.
QString noteOf(const QString &text)
{
    const QString word = Transfer::stateName(Transfer::State::Downloading);
    if (!text.startsWith(word))
        return text.isEmpty() ? QString() : QStringLiteral(" \u2013 ") + text;
    QString note = text.mid(word.size());
    int start = 0;
    int length = 0;
    const qint64 offset = ResumeDecision::resumedAt(note, &start, &length);
    if (offset >= 0)
        note.replace(start, length,
                     QCoreApplication::translate("StatusText", "resumed at %1").arg(bytes(offset)));
    return note;
}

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
        const QString failed = Transfer::failedText(QString());
        if (!failed.isEmpty() && reason.startsWith(failed))
            reason = reason.mid(failed.size());
        return unique({ text, plain, reason });
    }

    const QString amount = total >= 0
        ? QCoreApplication::translate("StatusText", "%1 of %2").arg(bytes(received), bytes(total))
        : QCoreApplication::translate("StatusText", "%1 received").arg(bytes(received));
    const QString shortAmount = total >= 0
        ? QStringLiteral("%1/%2").arg(bytes(received), bytes(total))
        : bytes(received);
    QString left;
    QString shortLeft;
    const qint64 remaining = total - received;
    if (total > 0 && remaining > 0 && bytesPerSecond > 0) {
        const qint64 seconds = (remaining + bytesPerSecond - 1) / bytesPerSecond;
        left = timeLeft(seconds);
        shortLeft = duration(seconds);
    }
    const QString note = withNote ? noteOf(text) : QString();

    if (left.isEmpty())
        return unique({ amount + note, amount, shortAmount });
    const QString main = amount + QStringLiteral(", ") + left;
    return unique({ main + note, main, shortAmount + QStringLiteral(", ") + shortLeft, left,
                    shortLeft });
}

QString forRow(Transfer::State state, const QString &text, qint64 received, qint64 total,
               qint64 bytesPerSecond, bool withNote)
{
    const QStringList all = forms(state, text, received, total, bytesPerSecond, withNote);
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
        { "B", QT_TRANSLATE_NOOP("StatusText", "byte"), QT_TRANSLATE_NOOP("StatusText", "bytes") },
        { "KiB", QT_TRANSLATE_NOOP("StatusText", "kibibyte"),
          QT_TRANSLATE_NOOP("StatusText", "kibibytes") },
        { "MiB", QT_TRANSLATE_NOOP("StatusText", "mebibyte"),
          QT_TRANSLATE_NOOP("StatusText", "mebibytes") },
        { "GiB", QT_TRANSLATE_NOOP("StatusText", "gibibyte"),
          QT_TRANSLATE_NOOP("StatusText", "gibibytes") },
        { "TiB", QT_TRANSLATE_NOOP("StatusText", "tebibyte"),
          QT_TRANSLATE_NOOP("StatusText", "tebibytes") },
        { "PiB", QT_TRANSLATE_NOOP("StatusText", "pebibyte"),
          QT_TRANSLATE_NOOP("StatusText", "pebibytes") },
        { "EiB", QT_TRANSLATE_NOOP("StatusText", "exbibyte"),
          QT_TRANSLATE_NOOP("StatusText", "exbibytes") },
        { "s", QT_TRANSLATE_NOOP("StatusText", "second"),
          QT_TRANSLATE_NOOP("StatusText", "seconds") },
        { "min", QT_TRANSLATE_NOOP("StatusText", "minute"),
          QT_TRANSLATE_NOOP("StatusText", "minutes") },
        { "h", QT_TRANSLATE_NOOP("StatusText", "hour"), QT_TRANSLATE_NOOP("StatusText", "hours") },
    };
    // A number, a space, a unit; "48.0 MiB/200 MiB" and "3 min" alike, in
    // the user's numbers. The units are symbols, but a translation may name
    // the times otherwise: those stay as they are shown.
    const QString point = QRegularExpression::escape(QString(QLocale().decimalPoint()));
    const QRegularExpression unit(
        QStringLiteral("(\\d+(?:%1\\d+)?) (B|KiB|MiB|GiB|TiB|PiB|EiB|s|min|h)(?![\\w])")
            .arg(point));
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = unit.globalMatch(shown);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += shown.mid(last, match.capturedStart() - last);
        const QString number = match.captured(1);
        for (const Word &word : words) {
            if (match.captured(2) == QLatin1String(word.shortForm)) {
                const char *const name = number == QLatin1String("1") ? word.one : word.many;
                result +=
                    number + QLatin1Char(' ') + QCoreApplication::translate("StatusText", name);
                break;
            }
        }
        last = match.capturedEnd();
        // "48.0 MiB/200 MiB", the short form of "48.0 MiB of 200 MiB".
        if (last < shown.size() && shown.at(last) == QLatin1Char('/')) {
            //: Read aloud between two amounts: "48 mebibytes of 200 mebibytes".
            result += QLatin1Char(' ') + QCoreApplication::translate("StatusText", "of")
                + QLatin1Char(' ');
            ++last;
        }
    }
    result += shown.mid(last);
    return result;
}

} // namespace StatusText
