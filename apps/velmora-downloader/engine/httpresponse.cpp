// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "httpresponse.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace {

// Accepts plain ASCII digits and nothing else, so a sign, a space or a decimal point makes it
// fail. On failure *number keeps what it held, and callers must look at the result first.
bool parseNumber(const QByteArray &text, qint64 *number)
{
    // Eighteen digits reach at most 999999999999999999, which fits a qint64; nineteen might not.
    // With this limit toLongLong() below cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    *number = text.toLongLong();
    return true;
}

// DQUOTE *etagc DQUOTE, etagc being %x21 / %x23-7E / %x80-FF (RFC 9110): a
// weak tag ("W/...") or one with a space, a quote or a control character
// inside is none.
bool isStrongEntityTag(const QByteArray &tag)
{
    // The size test comes first because a lone quote would pass as both the opening and the
    // closing one. A weak tag fails here, since it starts with W.
    if (tag.size() < 2 || !tag.startsWith('"') || !tag.endsWith('"'))
        return false;
    for (int i = 1; i < tag.size() - 1; ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
        // and be refused.
        const uchar c = uchar(tag.at(i));
        // A space (0x20), a quote (0x22) and DEL (0x7f) fail all three allowances, while 0xe9
        // passes through the last one.
        if (c != 0x21 && (c < 0x23 || c > 0x7e) && c < 0x80)
            return false;
    }
    return true;
}

// Makes a server's bytes fit for one line of a message. Latin-1 gives every byte a character, so
// decoding cannot fail.
QString printable(const QByteArray &text)
{
    QString result = QString::fromLatin1(text).trimmed();
    for (QChar &c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    // Control characters have become spaces by now, and runs of them shrink to one: "Not\r\nFound"
    // reads "Not Found".
    return result.simplified();
}

// HTTP's own words, as a server sends them whatever its users speak: they
// stay English, as the server's own phrase does.
QString standardPhrase(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 408:
        return QStringLiteral("Request Timeout");
    case 410:
        return QStringLiteral("Gone");
    case 416:
        return QStringLiteral("Range Not Satisfiable");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    default:
        // Empty for a status without an entry; statusText() then shows the number alone.
        return QString();
    }
}

} // namespace

namespace HttpResponse {

// A result counts only when valid is set, which happens last, after every check. Text that does
// not match, or that contradicts itself, yields the default value with all numbers at -1.
ContentRange parseContentRange(const QByteArray &value)
{
    // Compiled once and kept, as it is static. The groups are first, last and total; each is held
    // to 18 digits so that toLongLong() cannot overflow.
    static const QRegularExpression pattern(
        QStringLiteral("^bytes[ \\t]+(?:(\\d{1,18})-(\\d{1,18})|\\*)/(\\d{1,18}|\\*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value.trimmed()));
    ContentRange range;
    if (!match.hasMatch())
        return range;
    const bool unsatisfied = match.captured(1).isEmpty();
    const bool totalKnown = match.captured(3) != QLatin1String("*");
    // "bytes */*" says nothing at all.
    if (unsatisfied && !totalKnown)
        return range;
    if (!unsatisfied) {
        range.first = match.captured(1).toLongLong();
        range.last = match.captured(2).toLongLong();
    }
    if (totalKnown)
        range.total = match.captured(3).toLongLong();
    // Positions count from 0 and last is inclusive, so "bytes 0-499/500" is the whole file and
    // "bytes 0-500/500" is refused. With an unknown total only the order of first and last can be
    // checked. A fresh object goes back so that no rejected numbers leak out.
    if (!unsatisfied
        && (range.last < range.first || (range.total >= 0 && range.last >= range.total)))
        return ContentRange();
    range.valid = true;
    return range;
}

qint64 contentLength(const QByteArray &value)
{
    if (value.trimmed().isEmpty())
        return -1;
    qint64 length = -1;
    // For "0, 204800" the text after the last comma gives 204800. Without a comma lastIndexOf() is
    // -1, and adding 1 takes the value from its start. A result of 0 is a real, empty length,
    // unlike -1.
    if (!parseNumber(value.mid(value.lastIndexOf(',') + 1).trimmed(), &length))
        return -1;
    return length;
}

QByteArray validator(const QByteArray &etag, const QByteArray &lastModified)
{
    const QByteArray tag = etag.trimmed();
    if (isStrongEntityTag(tag))
        return tag;
    // It goes back to the server in If-Range: a control character there
    // could end the header line early.
    const QByteArray date = lastModified.trimmed();
    for (const char c : date) {
        // One bad byte discards the whole date instead of being cut out, because an altered date
        // would no longer be the one the server gave. An absent date skips the loop and comes back
        // empty.
        if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f)
            return QByteArray();
    }
    return date;
}

qint64 retryAfterMs(const QByteArray &value, const QDateTime &now)
{
    // No server parks a download for more than a year, in either form.
    const qint64 longestMs = qint64(365) * 24 * 3600 * 1000;
    const QByteArray text = value.trimmed();
    qint64 seconds = 0;
    // The cap applies before the multiplication: 18 digits of seconds times 1000 would overflow.
    // "120" gives 120000.
    if (parseNumber(text, &seconds))
        return qMin(seconds, longestMs / 1000) * 1000;

    // The three date forms HTTP allows: IMF-fixdate, RFC 850 and asctime.
    // The weekday goes first: Qt would check it against the date, and an
    // RFC 850 year of two digits reads as 19xx at first.
    QString date = QString::fromLatin1(text).simplified();
    const int comma = date.indexOf(QLatin1Char(','));
    // "Sun, 06 Nov 1994 08:49:37 GMT" loses everything up to the comma; asctime's "Sun Nov  6
    // 08:49:37 1994" has none and loses its first word. simplified() has already shrunk asctime's
    // double space, which the format below relies on.
    date = comma >= 0 ? date.mid(comma + 1).trimmed() : date.section(QLatin1Char(' '), 1);
    static const QRegularExpression rfc850(
        QStringLiteral("^(\\d{2})-([A-Za-z]{3})-(\\d{2}) (.*)$"));
    const QRegularExpressionMatch old = rfc850.match(date);
    if (old.hasMatch()) {
        // RFC 9110: a year that would lie more than 50 years ahead is in the past.
        int year = 2000 + old.captured(3).toInt();
        // With now in 2026, "94" is first 2094, beyond 2076, and becomes 1994; "30" stays 2030.
        if (year > now.date().year() + 50)
            year -= 100;
        // Rewritten in the IMF-fixdate layout, so the first format below serves both forms.
        date = QStringLiteral("%1 %2 %3 %4")
                   .arg(old.captured(1), old.captured(2))
                   .arg(year)
                   .arg(old.captured(4));
    }
    static const char *const formats[] = {
        "dd MMM yyyy HH:mm:ss 'GMT'",
        "MMM d HH:mm:ss yyyy",
    };
    // Month names are English in HTTP, whatever the user's locale.
    const QLocale c = QLocale::c();
    for (const char *format : formats) {
        const QDateTime local = c.toDateTime(date, QString::fromLatin1(format));
        if (!local.isValid())
            continue;
        // The quoted 'GMT' is only matched as text and sets no zone, so the parsed date and time
        // are taken over as UTC.
        const QDateTime when(local.date(), local.time(), QTimeZone::utc());
        // A date already past gives 0, no wait at all, which differs from the -1 for an unusable
        // value.
        return qBound(qint64(0), now.msecsTo(when), longestMs);
    }
    return -1;
}

// Meant for failed requests only: any status not listed, a 200 included, comes out as Permanent.
Outcome classifyStatus(int status)
{
    switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
        return Outcome::Transient;
    default:
        return Outcome::Permanent;
    }
}

// Qt reports HTTP errors through this enum too: 503 as ServiceUnavailableError, but 429 as
// UnknownContentError, which falls to Permanent here. Where a status is known, classifyStatus() is
// the finer test.
Outcome classifyError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::UnknownServerError:
        return Outcome::Transient;
    default:
        return Outcome::Permanent;
    }
}

QString statusText(int status, const QByteArray &phrase)
{
    QString text = printable(phrase);
    // HTTP/2 carries no reason phrase, so an empty one is ordinary.
    if (text.isEmpty())
        text = standardPhrase(status);
    // The phrase goes in last, so a "%1" inside it is not taken for a place marker. Trimming
    // removes the space left when there is no phrase.
    return QStringLiteral("HTTP %1 %2").arg(status).arg(text).trimmed();
}

QString errorText(QNetworkReply::NetworkError error, const QString &qtText)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QCoreApplication::translate("HttpResponse", "connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QCoreApplication::translate("HttpResponse", "connection closed by the server");
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate("HttpResponse", "host not found");
    case QNetworkReply::TimeoutError:
        return QCoreApplication::translate("HttpResponse", "timed out");
    case QNetworkReply::OperationCanceledError:
        return QCoreApplication::translate("HttpResponse", "cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QCoreApplication::translate("HttpResponse", "TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QCoreApplication::translate("HttpResponse", "the network is not available");
    case QNetworkReply::TooManyRedirectsError:
        return QCoreApplication::translate("HttpResponse", "too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QCoreApplication::translate("HttpResponse", "redirect from https to http refused");
    case QNetworkReply::ContentNotFoundError:
        return QCoreApplication::translate("HttpResponse", "not found");
    case QNetworkReply::ContentAccessDenied:
        return QCoreApplication::translate("HttpResponse", "access denied");
    case QNetworkReply::ProtocolFailure:
        return QCoreApplication::translate("HttpResponse",
                                           "the server's response is not valid HTTP");
    case QNetworkReply::ProxyConnectionRefusedError:
        return QCoreApplication::translate("HttpResponse", "connection to the proxy refused");
    case QNetworkReply::ProxyNotFoundError:
        return QCoreApplication::translate("HttpResponse", "proxy not found");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QCoreApplication::translate("HttpResponse", "the proxy requires authentication");
    case QNetworkReply::AuthenticationRequiredError:
        return QCoreApplication::translate("HttpResponse", "the server requires authentication");
    default:
        break;
    }
    // Qt's own text, with the URL it sometimes repeats left as it is: it
    // says more than an error number would.
    const QString text = qtText.trimmed();
    // The number is the last resort, so the message is never empty.
    if (text.isEmpty())
        return QCoreApplication::translate("HttpResponse", "network error %1").arg(int(error));
    return text.left(1).toLower() + text.mid(1);
}

QString redirectFailureText(int status, const QByteArray &location)
{
    const QByteArray target = location.trimmed();
    if (target.isEmpty())
        return QCoreApplication::translate("HttpResponse",
                                           "HTTP %1 redirect without a Location header")
            .arg(status);
    const QUrl url = QUrl::fromEncoded(target);
    // An invalid QUrl encodes to nothing, so the raw target is shown, cleaned by printable().
    if (!url.isValid())
        return QCoreApplication::translate("HttpResponse", "HTTP %1 redirect to an invalid URL: %2")
            .arg(status)
            .arg(printable(target));
    // Blames the scheme without testing it: callers must come here only for a redirect that was
    // refused for that reason. The URL is inserted last, which keeps its percent escapes from
    // being read as place markers.
    return QCoreApplication::translate(
               "HttpResponse", "HTTP %1 redirect to %2 refused: only http and https are followed")
        .arg(status)
        .arg(printable(url.toEncoded()));
}

} // namespace HttpResponse
