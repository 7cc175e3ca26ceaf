// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partattributes.h"

#include "segmentplan.h"

#include <QCryptographicHash>
#include <QList>

namespace PartAttributes {

const char ResumeName[] = "user.velmora.resume";
const char OriginName[] = "user.xdg.origin.url";

namespace {
const QByteArray Magic = "velmora-resume 1";
const QByteArray SegmentedMagic = "velmora-resume 2";

QByteArray queryHash(const QUrl &url)
{
    // The query itself may hold a secret, so only its hash is kept, enough to tell two queries
    // apart. An empty result means no query at all; a URL ending in a bare "?" has one and gets
    // the hash of nothing.
    if (!url.hasQuery())
        return QByteArray();
    return QCryptographicHash::hash(url.query(QUrl::FullyEncoded).toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}
} // namespace

QByteArray originUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toEncoded();
}

QByteArray encodeResume(const QUrl &url, const QByteArray &validator, qint64 total,
                        const QByteArray &segments)
{
    // The first line depends on segments alone: given ranges, the text is version 2 and ends with
    // their line.
    QByteArray text = (segments.isEmpty() ? Magic : SegmentedMagic) + '\n';
    text += "url " + originUrl(url) + '\n';
    const QByteArray hash = queryHash(url);
    if (!hash.isEmpty())
        text += "query-sha256 " + hash + '\n';
    // A validator is one header value: it holds no line break.
    if (!validator.isEmpty() && !validator.contains('\n') && !validator.contains('\r'))
        text += "validator " + validator + '\n';
    text += "total " + QByteArray::number(total) + '\n';
    if (!segments.isEmpty())
        text += "segments " + segments + '\n';
    return text;
}

bool decodeResume(const QByteArray &text, Resume *resume)
{
    const QList<QByteArray> lines = text.split('\n');
    // The whole first line must match, so a text of version 3 is refused, not half understood. The
    // last '\n' leaves an empty item after the split, which the loop skips.
    if (lines.isEmpty() || (lines.first() != Magic && lines.first() != SegmentedMagic))
        return false;
    const bool segmented = lines.first() == SegmentedMagic;
    Resume result;
    bool haveTotal = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        // Only the first space divides, so a validator may hold spaces itself. "total 204800"
        // gives the key "total" and the value "204800"; a lone "total" has an empty value and
        // fails as a number. Of a repeated key the last one counts.
        const int space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "url") {
            result.url = value;
        } else if (key == "query-sha256") {
            result.queryHash = value;
        } else if (key == "validator") {
            result.validator = value;
        } else if (key == "total") {
            bool ok = false;
            result.total = value.toLongLong(&ok);
            if (!ok || result.total < -1)
                return false;
            haveTotal = true;
        } else if (key == "segments" && segmented) {
            result.segments = value;
        }
        // Keys of later versions of this text are skipped.
    }
    if (result.url.isEmpty() || !haveTotal)
        return false;
    // Checked after the loop, since the ranges are judged against the total, which may stand on a
    // later line. The plan is thrown away: the caller gets the text, and *resume is untouched on
    // failure.
    SegmentPlan::Segments plan;
    if (segmented && !SegmentPlan::decode(result.segments, result.total, &plan))
        return false;
    *resume = result;
    return true;
}

bool matches(const Resume &resume, const QUrl &url)
{
    // Credentials and fragment play no part, but the query does, through its hash. Two URLs
    // without a query match on two empty hashes.
    return !resume.url.isEmpty() && resume.url == originUrl(url)
        && resume.queryHash == queryHash(url);
}

} // namespace PartAttributes
