// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef HTTPRESPONSE_H
#define HTTPRESPONSE_H

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QString>

// Reading what an HTTP server answered: lengths, ranges, validators, how
// long to wait before asking again, and a text for every way a request can
// go wrong. Plain values in, plain values out, so that every rule here can be
// checked without a network.
namespace HttpResponse {

// How a failed request should be treated.
enum class Outcome {
    Permanent, // asking again cannot help: 404, 403, a refused redirect, ...
    Transient, // worth retrying after a pause: 503, a reset connection, ...
};

// A Content-Range value: "bytes first-last/total", "bytes first-last/*",
// or, with 416, "bytes */total". Fields that the value lacks are -1.
struct ContentRange
{
    bool valid = false;
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};
ContentRange parseContentRange(const QByteArray &value);

// The body length a Content-Length value states, or -1. After Qt has
// followed a redirect the reply holds "0, 204800": the final response's
// value is the last one. Values that disagree otherwise are no length.
qint64 contentLength(const QByteArray &value);

// The validator that may guard a ranged request (If-Range) and tell two
// versions of a file apart: a strong ETag, else Last-Modified, else empty.
// A weak ETag may not be used to join byte ranges, and gives way to
// Last-Modified as a malformed one does; a value with control characters is
// never sent back.
QByteArray validator(const QByteArray &etag, const QByteArray &lastModified);

// Milliseconds a Retry-After value asks to wait (delay-seconds or an
// HTTP-date, read against now; a year at most), or -1 when it says nothing
// usable.
qint64 retryAfterMs(const QByteArray &value, const QDateTime &now);

// Whether a final status is worth another attempt (408, 429, 500, 502,
// 503, 504) or not (every other error status).
Outcome classifyStatus(int status);
// Whether a transport error is worth another attempt.
Outcome classifyError(QNetworkReply::NetworkError error);

// "HTTP 503 Service Unavailable"; the server's own phrase when it sent one,
// the standard one otherwise. Control characters never reach the text.
QString statusText(int status, const QByteArray &phrase);

// A short, lower-case description of a transport error, without Qt's
// generic wording where a precise one is known ("connection reset").
QString errorText(QNetworkReply::NetworkError error, const QString &qtText);

// Why a 3xx response could not be followed, from its Location value:
// none at all, or a scheme other than http and https.
QString redirectFailureText(int status, const QByteArray &location);

} // namespace HttpResponse

#endif // HTTPRESPONSE_H
