// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// HttpResponse::retryAfterMs(), fed a server's Retry-After value.
// Rules: the result is -1 (nothing usable) or a pause from zero to a year,
// whatever the form, so that no server can park a download for longer; and
// a moment written in each of the three date forms HTTP allows (and as
// delay-seconds) reads as the pause until that moment.

#include "fuzzcheck.h"
#include "httpresponse.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cstring>

namespace {
const qint64 YearMs = qint64(365) * 24 * 3600 * 1000;

QByteArray twoDigits(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

void checkForms(const QDateTime &now, qint64 offsetSeconds)
{
    const QDateTime when = now.addSecs(offsetSeconds);
    const qint64 expected = qBound(qint64(0), offsetSeconds * 1000, YearMs);
    const QLocale c = QLocale::c();
    const QByteArray time = c.toString(when.time(), QStringLiteral("HH:mm:ss")).toLatin1();
    const QByteArray day = c.dayName(when.date().dayOfWeek(), QLocale::ShortFormat).toLatin1();
    const QByteArray month = c.monthName(when.date().month(), QLocale::ShortFormat).toLatin1();
    const QByteArray forms[] = {
        // IMF-fixdate
        day + ", " + twoDigits(when.date().day()) + ' ' + month + ' '
            + QByteArray::number(when.date().year()) + ' ' + time + " GMT",
        // RFC 850
        c.dayName(when.date().dayOfWeek(), QLocale::LongFormat).toLatin1() + ", "
            + twoDigits(when.date().day()) + '-' + month + '-' + twoDigits(when.date().year() % 100)
            + ' ' + time + " GMT",
        // asctime
        day + ' ' + month + ' ' + QByteArray::number(when.date().day()).rightJustified(2, ' ') + ' '
            + time + ' ' + QByteArray::number(when.date().year()),
    };
    for (const QByteArray &form : forms) {
        const qint64 ms = HttpResponse::retryAfterMs(form, now);
        FUZZ_CHECK(ms == expected,
                   FuzzCheck::quoted(form) + " read as " + QByteArray::number(ms) + " ms, not "
                       + QByteArray::number(expected));
    }
    if (offsetSeconds >= 0) {
        const QByteArray seconds = QByteArray::number(offsetSeconds);
        const qint64 ms = HttpResponse::retryAfterMs(seconds, now);
        FUZZ_CHECK(ms == expected, seconds + " read as " + QByteArray::number(ms) + " ms");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDateTime now(QDate(2026, 12, 22), QTime(8, 0, 0), QTimeZone::utc());
    const QByteArray value = FuzzCheck::bytes(data, size);
    const qint64 ms = HttpResponse::retryAfterMs(value, now);
    FUZZ_CHECK(ms == -1 || (ms >= 0 && ms <= YearMs),
               FuzzCheck::quoted(value) + " read as " + QByteArray::number(ms) + " ms");

    // The first eight bytes as a moment within 40 years either side of now
    // (an RFC 850 year has two digits: 50 years ahead is the limit).
    if (size >= 8) {
        qint64 raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        const qint64 span = qint64(40) * 365 * 24 * 3600;
        checkForms(now, raw % span);
    }
    return 0;
}
