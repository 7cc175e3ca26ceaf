// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PARTATTRIBUTES_H
#define PARTATTRIBUTES_H

#include <QByteArray>
#include <QUrl>

// What a file carries about itself in extended attributes, where the file
// system has them:
//  - a .part, what continuing it needs (user.velmora.resume), so that it
//    can be continued even when the state file is lost;
//  - a finished file, where it came from (user.xdg.origin.url), as
//    browsers, curl --xattr and wget --xattr mark it.
// Neither ever holds a user name, a password or a query string: anyone who
// can read the file can read its attributes.
namespace PartAttributes {

extern const char ResumeName[]; // "user.velmora.resume"
extern const char OriginName[]; // "user.xdg.origin.url"

struct Resume
{
    QByteArray url; // without credentials, query and fragment
    QByteArray queryHash; // SHA-256 of the query, hex; empty without one
    QByteArray validator;
    qint64 total = -1;
    // SegmentPlan::encode() of a .part that several connections fill;
    // empty for one that holds the file's first bytes.
    QByteArray segments;
};

// A small versioned text, a "key value" line each:
//   velmora-resume 1
//   url http://example.org/x.bin
//   query-sha256 <hex>          (only for a URL with a query)
//   validator "v1"
//   total 204800
// A .part filled at offsets by several connections says so with version 2
// and a line of its ranges, which version 1's readers refuse: to them its
// size would look like the bytes it holds from the start.
//   velmora-resume 2
//   ...
//   segments 0-102400:5000 102400-204800:0
QByteArray encodeResume(const QUrl &url, const QByteArray &validator, qint64 total,
                        const QByteArray &segments = QByteArray());
// False for anything that is not such a text of these versions.
bool decodeResume(const QByteArray &text, Resume *resume);
// Whether a decoded attribute was written for url.
bool matches(const Resume &resume, const QUrl &url);

// The URL as it may be shown to anyone: no user name, password, query or
// fragment.
QByteArray originUrl(const QUrl &url);

} // namespace PartAttributes

#endif // PARTATTRIBUTES_H
