// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// HttpResponse::validator(), fed a server's ETag and Last-Modified values.
// The validator is kept in the state file and sent back in If-Range.
// Rules: it is the ETag exactly when that is a strong entity-tag by the
// grammar (a quoted run of visible characters without quotes), else the
// Last-Modified value; never a weak or malformed tag; and never anything
// that is not a valid header value (a control character in If-Range could
// split the request) or that the state file could not keep as it is.

#include "fuzzcheck.h"
#include "httpresponse.h"

namespace {
// opaque-tag = DQUOTE *etagc DQUOTE; etagc = %x21 / %x23-7E / obs-text
bool strongTag(const QByteArray &tag)
{
    if (tag.size() < 2 || !tag.startsWith('"') || !tag.endsWith('"'))
        return false;
    for (int i = 1; i < tag.size() - 1; ++i) {
        const uchar c = uchar(tag.at(i));
        if (!(c == 0x21 || (c >= 0x23 && c <= 0x7e) || c >= 0x80))
            return false;
    }
    return true;
}

bool fieldValue(const QByteArray &value)
{
    for (const char c : value) {
        if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte says how many of the rest are the ETag.
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzCheck::bytes(data + 1, size - 1);
    const QByteArray etag = rest.left(data[0]);
    const QByteArray lastModified = rest.mid(data[0]);
    const QByteArray validator = HttpResponse::validator(etag, lastModified);
    const QByteArray what = "ETag " + FuzzCheck::quoted(etag) + " and Last-Modified "
        + FuzzCheck::quoted(lastModified) + " gave " + FuzzCheck::quoted(validator);

    FUZZ_CHECK(fieldValue(validator), what);
    FUZZ_CHECK(validator == validator.trimmed(), what);
    if (strongTag(etag.trimmed()))
        FUZZ_CHECK(validator == etag.trimmed(), what);
    else
        FUZZ_CHECK(validator.isEmpty() || validator == lastModified.trimmed(), what);
    // The state file keeps it as Latin-1 text.
    FUZZ_CHECK(QString::fromLatin1(validator).toLatin1() == validator, what);
    return 0;
}
