// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "referencemodel.h"

namespace TableModel {

namespace {

struct Unit
{
    qint64 divisor;
    char letter;
};

Unit unitOf(qint64 count)
{
    if (count < 1024)
        return { 1, 'B' };
    if (count < 1024 * 1024)
        return { 1024, 'K' };
    if (count < 1024 * 1024 * 1024)
        return { 1024 * 1024, 'M' };
    return { 1024 * 1024 * 1024, 'G' };
}

} // namespace

// Two decimals of the count taken as the nearest double, ties rounded away
// from zero, done in exact integer arithmetic.
QString expectedSizeText(qint64 size)
{
    if (size < 0)
        return QStringLiteral("");
    const Unit unit = unitOf(size);
    const __int128 exact = static_cast<__int128>(static_cast<double>(size));
    const __int128 hundredths = (exact * 200 + unit.divisor) / (2 * unit.divisor);
    const qint64 whole = static_cast<qint64>(hundredths / 100);
    const int fraction = static_cast<int>(hundredths % 100);
    return QStringLiteral("%1.%2 %3")
        .arg(whole)
        .arg(fraction, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(unit.letter));
}

QString expectedRateText(int rate)
{
    if (rate < 0)
        return QStringLiteral("");
    const Unit unit = unitOf(rate);
    return QStringLiteral("%1 %2/s").arg(rate / unit.divisor).arg(QLatin1Char(unit.letter));
}

} // namespace TableModel
