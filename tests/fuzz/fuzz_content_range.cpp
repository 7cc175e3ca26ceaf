// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// HttpResponse::parseContentRange(), fed a server's Content-Range value.
// Rules: a valid range is self-consistent (first <= last < total, or the
// "*/total" of a 416, never "*/*"), an invalid one carries no numbers; the
// verdict agrees with a plain reading of the grammar, written here apart
// from the regular expression the client uses; and a valid range, written
// out again, reads the same.

#include "fuzzcheck.h"
#include "httpresponse.h"

namespace {
using HttpResponse::ContentRange;

QByteArray describe(const ContentRange &range)
{
    return QByteArray(range.valid ? "valid " : "invalid ") + QByteArray::number(range.first) + '-'
        + QByteArray::number(range.last) + '/' + QByteArray::number(range.total);
}

bool same(const ContentRange &a, const ContentRange &b)
{
    return a.valid == b.valid && a.first == b.first && a.last == b.last && a.total == b.total;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "bytes" 1*(SP / HTAB) ( first "-" last / "*" ) "/" ( total / "*" ),
// numbers of 1 to 18 digits, around it whatever QByteArray::trimmed() drops.
ContentRange reference(const QByteArray &raw)
{
    const QByteArray v = raw.trimmed();
    int i = 0;
    const auto number = [&v, &i](qint64 *out) {
        const int start = i;
        while (i < v.size() && isDigit(v.at(i)))
            ++i;
        if (i == start || i - start > 18)
            return false;
        *out = v.mid(start, i - start).toLongLong();
        return true;
    };
    if (v.size() < 5 || v.left(5).toLower() != "bytes")
        return {};
    i = 5;
    const int blank = i;
    while (i < v.size() && (v.at(i) == ' ' || v.at(i) == '\t'))
        ++i;
    if (i == blank || i >= v.size())
        return {};
    ContentRange range;
    if (v.at(i) == '*') {
        ++i;
    } else {
        if (!number(&range.first) || i >= v.size() || v.at(i) != '-')
            return {};
        ++i;
        if (!number(&range.last))
            return {};
    }
    if (i >= v.size() || v.at(i) != '/')
        return {};
    ++i;
    if (i < v.size() && v.at(i) == '*') {
        ++i;
    } else if (!number(&range.total)) {
        return {};
    }
    if (i != v.size())
        return {};
    if (range.first < 0 && range.total < 0)
        return {};
    if (range.first >= 0
        && (range.last < range.first || (range.total >= 0 && range.last >= range.total)))
        return {};
    range.valid = true;
    return range;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value = FuzzCheck::bytes(data, size);
    const ContentRange range = HttpResponse::parseContentRange(value);
    const QByteArray what = FuzzCheck::quoted(value) + " read as " + describe(range);

    if (!range.valid) {
        FUZZ_CHECK(range.first == -1 && range.last == -1 && range.total == -1, what);
    } else if (range.first < 0) {
        FUZZ_CHECK(range.last == -1 && range.first == -1 && range.total >= 0, what);
    } else {
        FUZZ_CHECK(range.first <= range.last, what);
        FUZZ_CHECK(range.total == -1 || range.last < range.total, what);
        // The length of the part fits: last - first + 1 cannot overflow.
        FUZZ_CHECK(range.last < (qint64(1) << 62), what);
    }

    const ContentRange expected = reference(value);
    FUZZ_CHECK(same(range, expected), what + ", the grammar says " + describe(expected));

    if (range.valid) {
        const QByteArray written = "bytes "
            + (range.first < 0
                   ? QByteArray("*")
                   : QByteArray::number(range.first) + '-' + QByteArray::number(range.last))
            + '/' + (range.total < 0 ? QByteArray("*") : QByteArray::number(range.total));
        const ContentRange again = HttpResponse::parseContentRange(written);
        FUZZ_CHECK(same(again, range),
                   what + ", written as " + written + ", read as " + describe(again));
    }
    return 0;
}
