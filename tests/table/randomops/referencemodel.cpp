// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "referencemodel.h"

namespace RandomOps {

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
// from zero, done in exact integer arithmetic: 64 bits on every platform
// (32-bit Windows has no 128-bit integers). The nearest double of a qint64 is
// at most 2^63, which fits unsigned; splitting it into whole units and a
// remainder below the divisor (at most 2^30) keeps every product in range:
//   round(exact * 100 / d) = 100 * (exact / d) + (200 * (exact % d) + d) / (2 * d)
QString expectedSizeText(qint64 size)
{
    if (size < 0)
        return QStringLiteral("");
    const Unit unit = unitOf(size);
    const quint64 exact = static_cast<quint64>(static_cast<double>(size));
    const quint64 divisor = static_cast<quint64>(unit.divisor);
    const quint64 hundredths =
        exact / divisor * 100 + (exact % divisor * 200 + divisor) / (2 * divisor);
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

} // namespace RandomOps
