// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "httpresponse.h"

#include <QtTest>

#include <QTimeZone>

// The rules for reading a server's answer, without a network.
class tst_HttpResponse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contentRange_data();
    void contentRange();
    void contentLength_data();
    void contentLength();
    void validator_data();
    void validator();
    void retryAfter_data();
    void retryAfter();
    void classifyStatus_data();
    void classifyStatus();
    void texts_data();
    void texts();
};

void tst_HttpResponse::contentRange_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("total");

    QTest::newRow("whole") << QByteArray("bytes 100-199/200") << true << 100LL << 199LL << 200LL;
    QTest::newRow("unknown total") << QByteArray("bytes 0-9/*") << true << 0LL << 9LL << -1LL;
    QTest::newRow("416 total") << QByteArray("bytes */4096") << true << -1LL << -1LL << 4096LL;
    QTest::newRow("case and space") << QByteArray(" Bytes  5-5/6 ") << true << 5LL << 5LL << 6LL;
    QTest::newRow("beyond 4 GiB") << QByteArray("bytes 5000000000-5999999999/6000000000") << true
                                  << 5000000000LL << 5999999999LL << 6000000000LL;
    QTest::newRow("nothing known") << QByteArray("bytes */*") << false << -1LL << -1LL << -1LL;
    QTest::newRow("last before first")
        << QByteArray("bytes 10-5/20") << false << -1LL << -1LL << -1LL;
    QTest::newRow("last past total")
        << QByteArray("bytes 0-20/20") << false << -1LL << -1LL << -1LL;
    QTest::newRow("other unit") << QByteArray("items 0-1/2") << false << -1LL << -1LL << -1LL;
    QTest::newRow("negative") << QByteArray("bytes -1-5/6") << false << -1LL << -1LL << -1LL;
    QTest::newRow("overflowing") << QByteArray("bytes 0-1/99999999999999999999") << false << -1LL
                                 << -1LL << -1LL;
    QTest::newRow("empty") << QByteArray() << false << -1LL << -1LL << -1LL;
}

void tst_HttpResponse::contentRange()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(qint64, total);
    const HttpResponse::ContentRange range = HttpResponse::parseContentRange(value);
    QCOMPARE(range.valid, valid);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
    QCOMPARE(range.total, total);
}

void tst_HttpResponse::contentLength_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("length");

    QTest::newRow("plain") << QByteArray("204800") << 204800LL;
    QTest::newRow("after a redirect") << QByteArray("0, 204800") << 204800LL;
    QTest::newRow("large") << QByteArray("1099511627776") << 1099511627776LL;
    QTest::newRow("zero") << QByteArray("0") << 0LL;
    QTest::newRow("absent") << QByteArray() << -1LL;
    QTest::newRow("negative") << QByteArray("-5") << -1LL;
    QTest::newRow("garbage") << QByteArray("12abc") << -1LL;
    QTest::newRow("signed") << QByteArray("+12") << -1LL;
}

void tst_HttpResponse::contentLength()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, length);
    QCOMPARE(HttpResponse::contentLength(value), length);
}

void tst_HttpResponse::validator_data()
{
    QTest::addColumn<QByteArray>("etag");
    QTest::addColumn<QByteArray>("lastModified");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray date("Tue, 22 Dec 2026 08:00:00 GMT");
    QTest::newRow("strong etag") << QByteArray("\"v1\"") << date << QByteArray("\"v1\"");
    QTest::newRow("weak etag") << QByteArray("W/\"v1\"") << date << date;
    QTest::newRow("unquoted etag") << QByteArray("v1") << date << date;
    QTest::newRow("date only") << QByteArray() << date << date;
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray();
    // Found by fuzz_validator: only an entity-tag by the grammar is one, and
    // nothing that could end the If-Range line early goes back to the server.
    QTest::newRow("etag with a space") << QByteArray("\"a b\"") << date << date;
    QTest::newRow("two etags joined") << QByteArray("\"a\", \"b\"") << date << date;
    QTest::newRow("empty strong etag") << QByteArray("\"\"") << date << QByteArray("\"\"");
    QTest::newRow("line break in the date")
        << QByteArray() << QByteArray("Tue, 22 Dec 2026\r\nX-Evil: 1") << QByteArray();
    QTest::newRow("NUL in the date") << QByteArray() << QByteArray("\0\xd4", 2) << QByteArray();
    QTest::newRow("tab in the date")
        << QByteArray() << QByteArray("Tue,\t22 Dec 2026") << QByteArray("Tue,\t22 Dec 2026");
}

void tst_HttpResponse::validator()
{
    QFETCH(QByteArray, etag);
    QFETCH(QByteArray, lastModified);
    QFETCH(QByteArray, expected);
    QCOMPARE(HttpResponse::validator(etag, lastModified), expected);
}

void tst_HttpResponse::retryAfter_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("ms");

    QTest::newRow("seconds") << QByteArray("4") << 4000LL;
    QTest::newRow("zero") << QByteArray("0") << 0LL;
    QTest::newRow("IMF date") << QByteArray("Tue, 22 Dec 2026 08:00:30 GMT") << 30000LL;
    QTest::newRow("RFC 850 date") << QByteArray("Tuesday, 22-Dec-26 08:01:00 GMT") << 60000LL;
    QTest::newRow("asctime date") << QByteArray("Tue Dec 22 08:00:05 2026") << 5000LL;
    QTest::newRow("date in the past") << QByteArray("Mon, 21 Dec 2026 08:00:00 GMT") << 0LL;
    QTest::newRow("a year at most") << QByteArray("999999999") << 365LL * 24 * 3600 * 1000;
    // Found by fuzz_retry_after: a date is held to the same year.
    QTest::newRow("a date years ahead")
        << QByteArray("Fri, 31 Dec 9999 23:59:59 GMT") << 365LL * 24 * 3600 * 1000;
    QTest::newRow("an asctime date years ahead")
        << QByteArray("Tue Aug  2 18:35:54 2039") << 365LL * 24 * 3600 * 1000;
    QTest::newRow("negative") << QByteArray("-3") << -1LL;
    QTest::newRow("garbage") << QByteArray("soon") << -1LL;
    QTest::newRow("absent") << QByteArray() << -1LL;
}

void tst_HttpResponse::retryAfter()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, ms);
    const QDateTime now(QDate(2026, 12, 22), QTime(8, 0, 0), QTimeZone::utc());
    QCOMPARE(HttpResponse::retryAfterMs(value, now), ms);
}

void tst_HttpResponse::classifyStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("transient");

    for (const int status : { 408, 429, 500, 502, 503, 504 })
        QTest::addRow("%d", status) << status << true;
    for (const int status : { 400, 401, 403, 404, 405, 410, 416, 501, 505 })
        QTest::addRow("%d", status) << status << false;
}

void tst_HttpResponse::classifyStatus()
{
    QFETCH(int, status);
    QFETCH(bool, transient);
    QCOMPARE(HttpResponse::classifyStatus(status) == HttpResponse::Outcome::Transient, transient);
}

void tst_HttpResponse::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("status with phrase")
        << HttpResponse::statusText(503, "Busy") << QStringLiteral("HTTP 503 Busy");
    QTest::newRow("status without phrase")
        << HttpResponse::statusText(404, QByteArray()) << QStringLiteral("HTTP 404 Not Found");
    QTest::newRow("unknown status")
        << HttpResponse::statusText(599, QByteArray()) << QStringLiteral("HTTP 599");
    QTest::newRow("phrase with controls") << HttpResponse::statusText(500, "Oops\x1b[2J\r\nX")
                                          << QStringLiteral("HTTP 500 Oops [2J X");
    QTest::newRow("refused") << HttpResponse::errorText(QNetworkReply::ConnectionRefusedError,
                                                        QStringLiteral("x"))
                             << QStringLiteral("connection refused");
    QTest::newRow("closed") << HttpResponse::errorText(QNetworkReply::RemoteHostClosedError,
                                                       QStringLiteral("x"))
                            << QStringLiteral("connection closed by the server");
    QTest::newRow("unknown error keeps Qt's words") << HttpResponse::errorText(
        QNetworkReply::UnknownContentError, QStringLiteral("Error transferring x"))
                                                    << QStringLiteral("error transferring x");
    QTest::newRow("redirect without Location")
        << HttpResponse::redirectFailureText(302, QByteArray())
        << QStringLiteral("HTTP 302 redirect without a Location header");
    QTest::newRow("redirect to file")
        << HttpResponse::redirectFailureText(301, "file:///etc/passwd")
        << QStringLiteral("HTTP 301 redirect to file:///etc/passwd refused: only http and https "
                          "are followed");
}

void tst_HttpResponse::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_APPLESS_MAIN(tst_HttpResponse)
#include "tst_httpresponse.moc"
