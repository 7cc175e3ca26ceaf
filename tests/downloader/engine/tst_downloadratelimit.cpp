// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Speed limits through the real engine, against the test's own server. No
// test here waits for something to be fast: each checks that a limited
// download never reads more than the limit allows (the limit times the time
// taken, and a burst), which a slow or loaded machine can only make truer.

#include "download.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "ratelimiter.h"
#include "statustext.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {
const qint64 KiB = 1024;

// The bytes a download has on disk now: what it has read, to the byte. Over
// several connections the .part is written at offsets, and its size says
// little: there it is what the row last said, a quarter of a second behind
// at most, which lets a check of the most read miss an overrun of that
// long, but never fail a download that kept to its limit.
qint64 onDisk(const Download *download)
{
    if (download->isSegmented())
        return download->received();
    const QString part = download->partFilePath();
    if (!part.isEmpty() && QFileInfo::exists(part))
        return QFileInfo(part).size();
    return download->state() == Transfer::State::Finished ? QFileInfo(download->filePath()).size()
                                                          : 0;
}
} // namespace

class tst_DownloadRateLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void limitedDownloadsReadNoMoreThanTheLimit_data();
    void limitedDownloadsReadNoMoreThanTheLimit();
    void limitForAllIsShared_data();
    void limitForAllIsShared();
    void liftingALimitLetsTheRestThrough_data();
    void liftingALimitLetsTheRestThrough();
    void loweringALimitTakesEffectAtOnce();
    void heldBackIsNotInactivity();
    void tcpSlowsTheServer();
    void pausedDownloadKeepsWhatArrived();

private:
    Download *create(const QString &path);

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_out;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    QList<Download *> m_downloads;
};

void tst_DownloadRateLimit::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_DownloadRateLimit::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_out = m_tmp->filePath(QStringLiteral("out"));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    m_manager->setInactivityTimeoutMs(10000);
    m_manager->setRetryTimeScale(0.001);
    m_manager->setNetrcFile(QString());
    m_manager->setMaxActive(8);
}

void tst_DownloadRateLimit::cleanup()
{
    qDeleteAll(m_downloads);
    m_downloads.clear();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

Download *tst_DownloadRateLimit::create(const QString &path)
{
    Download *download = m_manager->create(m_server->url(path));
    m_downloads.append(download);
    return download;
}

void tst_DownloadRateLimit::limitedDownloadsReadNoMoreThanTheLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("ownLimit"); // each download's; 0: none
    QTest::addColumn<qint64>("allLimit"); // the manager's; 0: none
    QTest::addColumn<int>("sizeKiB"); // of each file
    QTest::addColumn<int>("connections"); // per file

    QTest::newRow("own limit") << 1 << 512 * KiB << qint64(0) << 256 << 1;
    QTest::newRow("limit for all, one download") << 1 << qint64(0) << 512 * KiB << 256 << 1;
    QTest::newRow("limit for all, three downloads") << 3 << qint64(0) << 768 * KiB << 128 << 1;
    QTest::newRow("own limit under the one for all") << 2 << 256 * KiB << 4096 * KiB << 128 << 1;
    QTest::newRow("slow limit, small file") << 1 << 32 * KiB << qint64(0) << 24 << 1;
    // Each connection is a reader of the download's limit.
    QTest::newRow("own limit, four connections") << 1 << 512 * KiB << qint64(0) << 256 << 4;
    QTest::newRow("limit for all, two downloads of three connections")
        << 2 << qint64(0) << 768 * KiB << 192 << 3;
}

// The server sends at once; the limits alone pace the reads. However the
// event loop is scheduled, no download has more on disk than its limit
// allows for the time since it was created, and each file arrives whole.
void tst_DownloadRateLimit::limitedDownloadsReadNoMoreThanTheLimit()
{
    QFETCH(int, count);
    QFETCH(qint64, ownLimit);
    QFETCH(qint64, allLimit);
    QFETCH(int, sizeKiB);
    QFETCH(int, connections);

    m_manager->setConnectionsPerFile(connections);
    m_manager->setMinSegmentSize(16 * KiB);
    m_server->body = m_server->body.left(0);
    for (int i = 0; i < sizeKiB * KiB; ++i)
        m_server->body += char((i * 13 + i / 509) & 0xff);
    m_manager->setRateLimit(allLimit);
    QCOMPARE(m_manager->rateLimit(), allLimit);

    QElapsedTimer clock;
    clock.start();
    QList<Download *> downloads;
    for (int i = 0; i < count; ++i) {
        Download *download = create(QStringLiteral("/file/f%1.bin").arg(i));
        download->setRateLimit(ownLimit);
        QCOMPARE(download->rateLimit(), ownLimit);
        downloads << download;
    }
    // What each limit allows since the start: its rate for the time taken
    // (from before the first request, so generously), and two bursts (the
    // download's and the one for all).
    const auto allowed = [&clock](qint64 rate) {
        return rate * (clock.elapsed() + 1) / 1000 + 2 * RateLimiter(rate).burst();
    };
    QString overrun;
    const auto check = [&] {
        qint64 all = 0;
        for (const Download *download : std::as_const(downloads)) {
            const qint64 bytes = onDisk(download);
            all += bytes;
            if (ownLimit > 0 && bytes > allowed(ownLimit))
                overrun = QStringLiteral("%1 read %2 bytes in %3 ms under %4 B/s")
                              .arg(download->name())
                              .arg(bytes)
                              .arg(clock.elapsed())
                              .arg(ownLimit);
        }
        if (allLimit > 0 && all > allowed(allLimit))
            overrun = QStringLiteral("all read %1 bytes in %2 ms under %3 B/s")
                          .arg(all)
                          .arg(clock.elapsed())
                          .arg(allLimit);
    };
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, check);
    watch.start(5);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(downloads.begin(), downloads.end(),
                               [](const Download *d) { return d->isDone(); });
        },
        60000));
    watch.stop();
    check();
    QVERIFY2(overrun.isEmpty(), qPrintable(overrun));
    for (const Download *download : std::as_const(downloads)) {
        QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
        QVERIFY(fileContents(download->filePath()) == m_server->body);
    }
    // The connections really ran: a request for each range.
    QCOMPARE(m_server->requests.size() >= count * connections, true);
}

void tst_DownloadRateLimit::limitForAllIsShared_data()
{
    QTest::addColumn<int>("connections"); // per file, for the first download

    QTest::newRow("one connection each") << 1;
    // The second is fetched over one connection (its server sends no
    // ranges): the first's three share one download's part, not three.
    QTest::newRow("three connections beside one") << 3;
}

// Two downloads under one limit for all get about the same, however many
// connections each has: when the first is done, the other has well over
// half of its file. (Evenly to the percent is the bucket's own test,
// tst_ratelimiter.)
void tst_DownloadRateLimit::limitForAllIsShared()
{
    QFETCH(int, connections);

    m_server->body = m_server->body.left(160 * KiB);
    m_manager->setRateLimit(256 * KiB);
    m_manager->setConnectionsPerFile(connections);
    m_manager->setMinSegmentSize(16 * KiB);
    Download *first = create(QStringLiteral("/file/first.bin"));
    Download *second = create(QStringLiteral("/norange/second.bin"));
    Download *done = nullptr;
    for (Download *download : { first, second }) {
        connect(download, &Transfer::done, this, [&done, download] {
            if (!done)
                done = download;
        });
    }
    QVERIFY(QTest::qWaitFor([&] { return done != nullptr; }, 60000));
    const Download *other = done == first ? second : first;
    const qint64 otherHas = onDisk(other);
    QVERIFY2(otherHas > m_server->body.size() / 2,
             qPrintable(QStringLiteral("%1 had %2 of %3 bytes when %4 was done")
                            .arg(other->name())
                            .arg(otherHas)
                            .arg(m_server->body.size())
                            .arg(done->name())));
    QVERIFY(QTest::qWaitFor([other] { return other->isDone(); }, 60000));
    QVERIFY(fileContents(first->filePath()) == m_server->body);
    QVERIFY(fileContents(second->filePath()) == m_server->body);
    // The first really was fetched over that many connections.
    int rangesAsked = 0;
    for (const TestHttpServer::Request &request : std::as_const(m_server->requests))
        rangesAsked += request.path.startsWith("/file/") && request.headers.contains("range");
    QCOMPARE(rangesAsked >= connections - 1, true);
}

void tst_DownloadRateLimit::liftingALimitLetsTheRestThrough_data()
{
    QTest::addColumn<bool>("forAll"); // the manager's limit, or the download's own

    QTest::newRow("own limit") << false;
    QTest::newRow("limit for all") << true;
}

// 4 MiB at 16 KiB/s would take over four minutes: lifted, the rest
// arrives whole, from the same request.
void tst_DownloadRateLimit::liftingALimitLetsTheRestThrough()
{
    QFETCH(bool, forAll);

    QByteArray body;
    while (body.size() < 4 * 1024 * KiB)
        body += m_server->body;
    m_server->body = body.left(4 * 1024 * KiB);
    Download *download = create(QStringLiteral("/file/big.bin"));
    if (forAll)
        m_manager->setRateLimit(16 * KiB);
    else
        download->setRateLimit(16 * KiB);
    QVERIFY(QTest::qWaitFor([download] { return onDisk(download) > 0; }, 10000));
    QCOMPARE(download->state(), Transfer::State::Downloading);

    if (forAll)
        m_manager->setRateLimit(0);
    else
        download->setRateLimit(0);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(60000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    QCOMPARE(m_server->requests.size(), 1);
}

// A download running free is held to a new limit for all from the moment
// it is set, on the bytes it has on disk.
void tst_DownloadRateLimit::loweringALimitTakesEffectAtOnce()
{
    QByteArray body;
    while (body.size() < 8 * 1024 * KiB)
        body += m_server->body;
    m_server->body = body.left(8 * 1024 * KiB);
    // About 1.6 MiB/s from the server: a while to run.
    m_server->chunkSize = 16 * KiB;
    m_server->chunkIntervalMs = 10;
    Download *download = create(QStringLiteral("/file/big.bin"));
    QVERIFY(QTest::qWaitFor([download] { return onDisk(download) >= 64 * KiB; }, 10000));

    const qint64 limit = 64 * KiB;
    m_manager->setRateLimit(limit);
    QElapsedTimer clock;
    clock.start();
    const qint64 before = onDisk(download);
    QVERIFY(QTest::qWaitFor([&] { return onDisk(download) >= before + limit / 2; }, 30000));
    QTest::qWait(300);
    const qint64 read = onDisk(download) - before;
    const qint64 most = limit * (clock.elapsed() + 1) / 1000 + 2 * RateLimiter(limit).burst();
    QVERIFY2(read <= most,
             qPrintable(QStringLiteral("read %1 bytes in %2 ms under %3 B/s")
                            .arg(read)
                            .arg(clock.elapsed())
                            .arg(limit)));
    QCOMPARE(download->state(), Transfer::State::Downloading);
}

// A small file is in the reply's buffer, and the reply finished, long
// before a slow limit lets it all be read: no data arrives for longer than
// the inactivity timeout, yet the download is not stalled but held back.
void tst_DownloadRateLimit::heldBackIsNotInactivity()
{
    m_manager->setInactivityTimeoutMs(300);
    m_server->body = m_server->body.left(192 * KiB);
    Download *download = create(QStringLiteral("/file/small.bin"));
    download->setRateLimit(96 * KiB);
    StatusLog log(download);
    // The whole response is out of the server while most of it is still
    // to be read.
    QVERIFY(QTest::qWaitFor([this] { return m_server->bytesSent > m_server->body.size(); }, 10000));
    QCOMPARE(download->state(), Transfer::State::Downloading);
    QVERIFY(onDisk(download) < m_server->body.size());

    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(60000));
    QVERIFY2(StatusText::sentence(*download) == QLatin1String("Finished"),
             qPrintable(log.joined()));
    QCOMPARE(download->retriesUsed(), 0);
    QVERIFY2(!log.containsStart(QStringLiteral("Retrying")), qPrintable(log.joined()));
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(fileContents(download->filePath()) == m_server->body);
}

// What the limit keeps back stays in the reply's bounded buffer; the
// socket is not read, and TCP stops the server: it has sent far less than
// the file while the download is held back.
void tst_DownloadRateLimit::tcpSlowsTheServer()
{
    const qint64 size = 48 * 1024 * KiB;
    QByteArray body;
    body.reserve(int(size));
    while (body.size() < size)
        body += m_server->body;
    m_server->body = body.left(int(size));
    m_manager->setReadBufferSize(64 * KiB);
    Download *download = create(QStringLiteral("/file/huge.bin"));
    download->setRateLimit(256 * KiB);
    QVERIFY(QTest::qWaitFor([download] { return onDisk(download) >= 512 * KiB; }, 30000));
    // Let the buffers between the two fill up, as they would.
    QTest::qWait(500);
    const qint64 sent = m_server->bytesSent;
    const qint64 read = onDisk(download);
    // The reply's buffer and the system's socket buffers on both sides
    // hold what was sent and not read: a few MiB on Linux, nothing like
    // the file.
    QVERIFY2(
        sent < size / 3,
        qPrintable(
            QStringLiteral("the server sent %1 bytes while %2 were read").arg(sent).arg(read)));
    QCOMPARE(download->state(), Transfer::State::Downloading);
}

// Pausing keeps what has arrived, also what the limit had not let through
// yet, and the resume continues from there.
void tst_DownloadRateLimit::pausedDownloadKeepsWhatArrived()
{
    QByteArray body;
    while (body.size() < 2 * 1024 * KiB)
        body += m_server->body;
    m_server->body = body.left(2 * 1024 * KiB);
    Download *download = create(QStringLiteral("/file/p.bin"));
    download->setRateLimit(64 * KiB);
    QVERIFY(QTest::qWaitFor([download] { return onDisk(download) > 0; }, 10000));
    download->pause();
    QCOMPARE(download->state(), Transfer::State::Paused);
    const qint64 kept = onDisk(download);
    QCOMPARE(download->received(), kept);

    download->setRateLimit(0);
    download->resume();
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(30000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    QCOMPARE(m_server->ranges().last(), "bytes=" + QByteArray::number(kept) + '-');
}

QTEST_MAIN(tst_DownloadRateLimit)
#include "tst_downloadratelimit.moc"
