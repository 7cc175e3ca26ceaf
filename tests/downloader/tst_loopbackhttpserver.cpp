// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The benchmarks' threaded loopback server, read through Qt's own HTTP
// client: what it answers must be what the benchmarks say of it, or their
// figures compare programs fetching something else.

#include "loopbackhttpserver.h"
#include "loopbackpattern.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestLoopbackHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void bodyHelpers();

private:
    // The reply to a GET of url, finished.
    std::unique_ptr<QNetworkReply> get(const QString &url, const QByteArray &range)
    {
        // Returns once the reply has finished or 20 seconds have passed. The caller owns the reply
        // and drops it before m_network goes, as replies here are locals of the test methods.
        QNetworkRequest request { QUrl(url) };
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // QVERIFY leaves its function with a bare return, which a function returning a pointer
        // can't have, so it sits in a lambda. A timeout thus marks the test failed but still hands
        // back the unfinished reply, and the caller's own checks then run on it.
        if (!reply->isFinished())
            [&] { QVERIFY(finished.wait(20000)); }();
        return reply;
    }

    QNetworkAccessManager m_network;
};

void TestLoopbackHttpServer::answers_data()
{
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    // Where the expected body starts in the whole file, and its length; the pattern is compared
    // from that offset.
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("length");

    // A body longer than a block of the pattern, so that the wrap shows.
    const qint64 big = 3 * 1024 * 1024 + 17;
    QTest::newRow("whole, kept open")
        << true << false << qint64(0) << big << QByteArray() << 200 << qint64(0) << big;
    QTest::newRow("whole, closed") << false << false << qint64(0) << qint64(1000) << QByteArray()
                                   << 200 << qint64(0) << qint64(1000);
    QTest::newRow("empty") << true << false << qint64(0) << qint64(0) << QByteArray() << 200
                           << qint64(0) << qint64(0);
    // With ranges off, the Range header changes nothing: status 200 and all 5000 bytes.
    QTest::newRow("range ignored without ranges")
        << true << false << qint64(0) << qint64(5000) << QByteArray("bytes=100-199") << 200
        << qint64(0) << qint64(5000);
    // Both ends of a range are included, so 2200000 - 1100000 + 1 = 1100001 bytes.
    QTest::newRow("range FROM-LAST")
        << true << true << qint64(0) << big << QByteArray("bytes=1100000-2200000") << 206
        << qint64(1100000) << qint64(1100001);
    QTest::newRow("range FROM-") << false << true << qint64(0) << qint64(70000)
                                 << QByteArray("bytes=64256-") << 206 << qint64(64256)
                                 << qint64(70000 - 64256);
    // A start beyond the last byte gets the whole file with 200, not an error status.
    QTest::newRow("range past the end, whole")
        << true << true << qint64(0) << qint64(1000) << QByteArray("bytes=5000-") << 200
        << qint64(0) << qint64(1000);
    // The one row with a cap: it must leave status and bytes as they are, here 40009 - 10 + 1 =
    // 40000 of them.
    QTest::newRow("capped, ranged")
        << true << true << qint64(1024 * 1024) << qint64(100000) << QByteArray("bytes=10-40009")
        << 206 << qint64(10) << qint64(40000);
}

void TestLoopbackHttpServer::answers()
{
    QFETCH(bool, keepAlive);
    QFETCH(bool, ranges);
    QFETCH(qint64, cap);
    QFETCH(qint64, size);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, from);
    QFETCH(qint64, length);

    LoopbackHttpOptions options;
    options.keepAlive = keepAlive;
    options.ranges = ranges;
    options.capPerConnection = cap;
    LoopbackHttpServer server("tst_loopbackhttpserver", options);

    // Twice, so that a connection kept open serves a second request.
    for (int round = 0; round < 2; ++round) {
        const std::unique_ptr<QNetworkReply> reply =
            get(server.url(size, QStringLiteral("f.bin")), range);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        // The header depends on the option alone, so it is expected even where a range got a 200.
        QCOMPARE(reply->rawHeader("Accept-Ranges").isEmpty(), !ranges);
        QCOMPARE(reply->rawHeader("Connection") == "close", !keepAlive);
        const QByteArray body = reply->readAll();
        QCOMPARE(qint64(body.size()), length);
        // Byte 0 of a ranged body is byte from of the file. The length was compared first, so a
        // short body can't pass here.
        for (int i = 0; i < body.size(); ++i) {
            if (body.at(i) != loopbackPatternByte(from + i))
                QFAIL(qPrintable(QStringLiteral("byte %1 is not the pattern's").arg(from + i)));
        }
    }
    // get() waits for each reply before the next request, so two responses never overlap.
    QCOMPARE(server.maxSending(), 1);
    const std::vector<qint64> served = server.perResponse();
    QCOMPARE(served.size(), std::size_t(2));
    // Counts the body bytes sent, so a range counts as its own length and not the file's.
    QCOMPARE(served.at(0), length);
    server.reset();
    QCOMPARE(server.perResponse().size(), std::size_t(0));
}

void TestLoopbackHttpServer::bodyHelpers()
{
    LoopbackHttpOptions options;
    LoopbackHttpServer server("tst_loopbackhttpserver", options);
    const qint64 size = 2 * 1024 * 1024 + 5;
    const std::unique_ptr<QNetworkReply> reply =
        get(server.url(size, QStringLiteral("f.bin")), QByteArray());
    const QByteArray body = reply->readAll();
    QCOMPARE(qint64(body.size()), size);
    // The helper gets only the size, so its digest must match that of the bytes really received.
    QCOMPARE(
        LoopbackHttpServer::sha256(size),
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("f.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    QVERIFY(LoopbackHttpServer::holdsBody(file.fileName(), size));
    QVERIFY(!LoopbackHttpServer::holdsBody(file.fileName(), size + 1));
    // WriteOnly alone would truncate the file; ReadWrite keeps the other bytes.
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.seek(size - 1);
    // Flipping one bit always gives a different byte. The size stays right, so only a comparison
    // of the contents, up to the last byte, can refuse this file.
    file.write(QByteArray(1, char(body.back() ^ 1)));
    file.close();
    QVERIFY(!LoopbackHttpServer::holdsBody(file.fileName(), size));
}

// The network client needs an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestLoopbackHttpServer)
#include "tst_loopbackhttpserver.moc"
