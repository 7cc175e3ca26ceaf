// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statustext.h"

#include <QLatin1String>

namespace StatusText {

QString bytes(qint64 count)
{
    if (count < 1024)
        return QString::number(count) + QLatin1String(" B");

    static const char *const units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    const int lastUnit = int(sizeof units / sizeof *units) - 1;
    double value = double(count) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < lastUnit) {
        value /= 1024.0;
        ++unit;
    }
    // Decide on the rounded value, so that 9.996 KB reads "10.0 KB" and
    // 1023.999 KB reads "1.00 MB".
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
    return QString::number(value, 'f', decimals) + QLatin1Char(' ')
        + QLatin1String(units[unit]);
}

QString timeLeft(qint64 seconds)
{
    if (seconds < 0)
        return QString();
    if (seconds < 60) {
        // Steps of five seconds above ten keep the text from flickering.
        const qint64 shown = seconds < 10 ? qMax<qint64>(1, seconds) : (seconds + 4) / 5 * 5;
        if (shown < 60)
            return QStringLiteral("%1 s left").arg(shown);
        return QStringLiteral("1 min left");
    }
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min left").arg(minutes);
    if (minutes < 24 * 60) {
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        if (hours >= 10 || rest == 0)
            return QStringLiteral("%1 h left").arg(rest >= 30 && hours >= 10 ? hours + 1 : hours);
        return QStringLiteral("%1 h %2 min left").arg(hours).arg(rest);
    }
    const qint64 days = (seconds + 12 * 3600) / (24 * 3600);
    return days == 1 ? QStringLiteral("1 day left") : QStringLiteral("%1 days left").arg(days);
}

QString forRow(Transfer::State state, const QString &text, qint64 received, qint64 total,
               qint64 bytesPerSecond)
{
    const QString amount = total >= 0
        ? QStringLiteral("%1 of %2").arg(bytes(received), bytes(total))
        : QStringLiteral("%1 received").arg(bytes(received));

    switch (state) {
    case Transfer::State::Downloading: {
        QString result = amount;
        const qint64 remaining = total - received;
        if (total > 0 && remaining > 0 && bytesPerSecond > 0)
            result += QLatin1String(", ")
                + timeLeft((remaining + bytesPerSecond - 1) / bytesPerSecond);
        // Keep what the transfer says besides "Downloading", such as
        // "(resumed at ...)"; a text of another form goes after a dash.
        static const QLatin1String word("Downloading");
        if (text.startsWith(word))
            result += text.mid(word.size());
        else if (!text.isEmpty())
            result += QStringLiteral(" \u2013 ") + text;
        return result;
    }
    default:
        return text;
    }
}

} // namespace StatusText
