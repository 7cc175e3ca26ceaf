// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// HttpResponse::contentLength(), fed a server's Content-Length value as Qt
// hands it over (values of repeated headers joined by ", ").
// Rules: the result is -1 or a length; a length is exactly the digits of
// the last value, which are all digits; and a length written out reads the
// same.

#include "fuzzcheck.h"
#include "httpresponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value = FuzzCheck::bytes(data, size);
    const qint64 length = HttpResponse::contentLength(value);
    const QByteArray what = FuzzCheck::quoted(value) + " read as " + QByteArray::number(length);
    FUZZ_CHECK(length >= -1, what);

    const QByteArray last = value.mid(value.lastIndexOf(',') + 1).trimmed();
    bool digits = !last.isEmpty() && last.size() <= 18;
    for (const char c : last)
        digits = digits && c >= '0' && c <= '9';
    FUZZ_CHECK(digits == (length >= 0), what);
    if (length >= 0) {
        FUZZ_CHECK(last.toLongLong() == length, what);
        FUZZ_CHECK(HttpResponse::contentLength(QByteArray::number(length)) == length, what);
    }
    return 0;
}
