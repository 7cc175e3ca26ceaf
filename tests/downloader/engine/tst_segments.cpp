// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "checksum.h"
#include "download.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "segmentplan.h"
#include "statefile.h"
#include "statustext.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {
const int KiB = 1024;
const int MiB = 1024 * KiB;
// Each connection of the server gets this much a second: a file of 2 MiB
// takes two seconds over one connection, half a second over four.
const qint64 Cap = MiB;
} // namespace

// Several connections per file against the test server: what reaches the
// disk, what the server was asked for, and what it saw at once.
class tst_Segments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sharedOutAndByteExact_data();
    void sharedOutAndByteExact();
    void serverWithoutRanges_data();
    void serverWithoutRanges();
    void fileChangesBetweenRanges_data();
    void fileChangesBetweenRanges();
    void pauseKeepsEveryRange();
    void smallFilesKeepOneConnection();
    void managerGoesFirst();
    void checksumOfRangesIsReadFromDisk_data();
    void checksumOfRangesIsReadFromDisk();

private:
    Download *create(const QUrl &url);
    // Waits for the download's end; false (with the row's text) if it did
    // not come.
    bool finish(Download *download);
    // Requests made with a Range, and those without.
    QList<QByteArray> rangesAsked() const;
    int requestsWithoutRange() const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_out;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    QList<Download *> m_downloads;
};

void tst_Segments::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Segments::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_out = m_tmp->filePath(QStringLiteral("out"));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_server->setBodySize(2 * MiB);
    m_server->rateCapPerConnection = Cap;
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    m_manager->setInactivityTimeoutMs(10000);
    m_manager->setRetryTimeScale(0.001);
    m_manager->setStateFile(m_tmp->filePath(QStringLiteral("state.json")));
    m_manager->setNetrcFile(QString());
    m_manager->setMinSegmentSize(128 * KiB);
}

void tst_Segments::cleanup()
{
    qDeleteAll(m_downloads);
    m_downloads.clear();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

Download *tst_Segments::create(const QUrl &url)
{
    Download *download = m_manager->create(url);
    m_downloads.append(download);
    return download;
}

bool tst_Segments::finish(Download *download)
{
    return QTest::qWaitFor([download] { return download->isDone(); }, 60000);
}

QList<QByteArray> tst_Segments::rangesAsked() const
{
    QList<QByteArray> ranges = m_server->ranges();
    ranges.removeAll(QByteArray());
    return ranges;
}

int tst_Segments::requestsWithoutRange() const
{
    return int(m_server->ranges().count(QByteArray()));
}

void tst_Segments::sharedOutAndByteExact_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<qint64>("dropAt"); // -1: no connection is dropped

    // The first range comes over the first request (a plain GET), the
    // others over ranged ones; any of them may break off and is retried
    // alone, from where it got to.
    QTest::newRow("2, none dropped") << 2 << qint64(-1);
    QTest::newRow("4, none dropped") << 4 << qint64(-1);
    QTest::newRow("8, none dropped") << 8 << qint64(-1);
    QTest::newRow("4, the first dropped") << 4 << qint64(100 * KiB + 17);
    QTest::newRow("4, the second dropped") << 4 << qint64(MiB / 2 + 100 * KiB + 3);
    QTest::newRow("4, the last dropped") << 4 << qint64(2 * MiB - 5000);
    QTest::newRow("8, a middle one dropped") << 8 << qint64(MiB + 33);
}

void tst_Segments::sharedOutAndByteExact()
{
    QFETCH(int, connections);
    QFETCH(qint64, dropAt);
    m_manager->setConnectionsPerFile(connections);
    m_server->dropAt = dropAt;
    // Beyond the first range, the plain GET's answer carries the byte too,
    // but goes no further than its own range.
    m_server->dropRangesOnly = dropAt >= m_server->body.size() / connections;

    Download *download = create(m_server->url(QStringLiteral("/file/s.bin")));
    StatusLog log(download);
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    QCOMPARE(finalFilesIn(m_out), QStringList { QStringLiteral("s.bin") });

    // One plain request, whose answer went on as the first range; none
    // started the file again.
    QCOMPARE(requestsWithoutRange(), 1);
    // All connections at once, each capped: N of them finish N times
    // sooner. No connection carried much more than its share.
    // (A connection that ends its range and asks for the next may be
    // accepted in the turn before the server sees the old one close.)
    QVERIFY2(m_server->maxOpenConnections >= connections
                 && m_server->maxOpenConnections <= connections + 1,
             qPrintable(QString::number(m_server->maxOpenConnections)));
    // A connection stopped at the end of its range had a little more on
    // its way.
    const qint64 share = m_server->body.size() / connections;
    for (int i = 0; i < m_server->servedBytes.size(); ++i)
        QVERIFY2(m_server->servedBytes.at(i) <= share + share / 2,
                 qPrintable(QStringLiteral("request %1 (%2) carried %3 bytes, share %4")
                                .arg(i)
                                .arg(QString::fromLatin1(m_server->ranges().value(i)))
                                .arg(m_server->servedBytes.at(i))
                                .arg(share)));
    if (dropAt >= 0) {
        // The broken range asked again from the byte where it broke off.
        bool continued = false;
        for (const QByteArray &range : rangesAsked())
            continued = continued || range.startsWith("bytes=" + QByteArray::number(dropAt) + '-');
        QVERIFY2(continued, rangesAsked().join(", ").constData());
        // The row said so while it waited (of the connections still at work
        // then), and went on downloading.
        int said = -1;
        for (int i = 0; i < log.texts.size() && said < 0; ++i) {
            if (log.texts.at(i).startsWith(QLatin1String("Downloading (retrying 1 of ")))
                said = i;
        }
        QVERIFY2(said > 0, qPrintable(log.joined()));
        QCOMPARE(log.texts.value(said + 1), QStringLiteral("Downloading"));
    }
    // The record goes with the .part.
    StateFile state(m_tmp->filePath(QStringLiteral("state.json")));
    QVERIFY(state.load());
    QVERIFY(state.parts().isEmpty());
}

void tst_Segments::serverWithoutRanges_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refuseRanges");
    QTest::addColumn<QString>("restarted"); // why it started over on one connection, or ""

    // No Accept-Ranges (and no validator): never split.
    QTest::newRow("no Accept-Ranges") << QStringLiteral("/norange/n.bin") << false << QString();
    // It says "Accept-Ranges: bytes" and answers every range with all of
    // the file: the first connection, reading from byte 0, goes on alone.
    QTest::newRow("Accept-Ranges, then 200 to ranges")
        << QStringLiteral("/file/n.bin") << true << QString();
    // Ranges that cannot be used start the file over, on one connection.
    QTest::newRow("206 of another range")
        << QStringLiteral("/wrongrange/n.bin") << false
        << QStringLiteral("the server sent another range than the one asked for");
    QTest::newRow("416 to every range, the size unchanged")
        << QStringLiteral("/range416/n.bin") << false
        << QStringLiteral("the server refused a range of the file");
}

void tst_Segments::serverWithoutRanges()
{
    QFETCH(QString, path);
    QFETCH(bool, refuseRanges);
    QFETCH(QString, restarted);
    m_manager->setConnectionsPerFile(4);
    m_server->refuseRanges = refuseRanges;

    Download *download = create(m_server->url(path));
    StatusLog log(download);
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    if (!restarted.isEmpty()) {
        QVERIFY2(log.contains(QStringLiteral("Downloading (restarted: %1)").arg(restarted)),
                 qPrintable(log.joined()));
        // Once more from byte 0, and then no range was asked for again:
        // only the three of the first plan were.
        QCOMPARE(requestsWithoutRange(), 2);
        QVERIFY2(rangesAsked().size() <= 3, rangesAsked().join(", ").constData());
        QVERIFY(!download->isSegmented());
        return;
    }
    QCOMPARE(requestsWithoutRange(), 1);
    if (!refuseRanges) {
        QCOMPARE(m_server->requests.size(), 1);
    } else {
        // The ranges were asked for, answered whole and dropped; the first
        // connection carried the file.
        QVERIFY(!rangesAsked().isEmpty());
        QCOMPARE(m_server->servedBytes.value(0), qint64(m_server->body.size()));
        for (int status : std::as_const(m_server->statuses))
            QCOMPARE(status, 200);
    }
}

void tst_Segments::fileChangesBetweenRanges_data()
{
    QTest::addColumn<int>("newSize");

    QTest::newRow("same size") << 2 * MiB;
    QTest::newRow("longer") << 2 * MiB + 12345;
    QTest::newRow("shorter") << MiB + 999;
}

void tst_Segments::fileChangesBetweenRanges()
{
    QFETCH(int, newSize);
    m_manager->setConnectionsPerFile(4);
    // Once the first request is answered the file is another one: the
    // ranges asked with If-Range of the old version get the new one whole.
    QByteArray next(newSize, Qt::Uninitialized);
    for (int i = 0; i < newSize; ++i)
        next[i] = char((i * 13 + 5) & 0xff);
    m_server->nextBody = next;
    m_server->nextEtag = "\"v2\"";
    m_server->changeAfterRequests = 1;

    Download *download = create(m_server->url(QStringLiteral("/file/c.bin")));
    StatusLog log(download);
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == next);
    QVERIFY2(log.containsStart(QStringLiteral("Downloading (restarted: the file on the server "
                                              "changed")),
             qPrintable(log.joined()));
    // Started once more from byte 0, then shared out again.
    QCOMPARE(requestsWithoutRange(), 2);
    QCOMPARE(download->totalSize(), qint64(newSize));
}

void tst_Segments::pauseKeepsEveryRange()
{
    m_manager->setConnectionsPerFile(4);
    Download *download = create(m_server->url(QStringLiteral("/file/p.bin")));
    QVERIFY(QTest::qWaitFor([download] { return download->received() >= MiB / 2; }, 20000));
    QCOMPARE(download->connectionCount(), 4);
    download->pause();
    QCOMPARE(download->state(), Transfer::State::Paused);
    const qint64 held = download->received();

    // The record names every range and how far it got.
    StateFile state(m_tmp->filePath(QStringLiteral("state.json")));
    QVERIFY(state.load());
    QCOMPARE(state.parts().size(), 1);
    SegmentPlan::Segments plan;
    QVERIFY(SegmentPlan::decode(state.parts().first().segments, m_server->body.size(), &plan));
    QCOMPARE(SegmentPlan::held(plan), held);
    QCOMPARE(plan.size(), 4);
    QCOMPARE(state.parts().first().validator, QByteArray("\"v1\""));
    // As the file has it: no validator where a client that knows no ranges
    // looks for one, so that it starts over rather than append at the end.
    const QJsonObject record =
        QJsonDocument::fromJson(fileContents(m_tmp->filePath(QStringLiteral("state.json"))))
            .object()
            .value(QLatin1String("parts"))
            .toArray()
            .first()
            .toObject();
    QCOMPARE(record.value(QLatin1String("validator")).toString(), QString());
    QCOMPARE(record.value(QLatin1String("rangesValidator")).toString(), QStringLiteral("\"v1\""));

    const int before = int(m_server->requests.size());
    download->resume();
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    // Each range went on where it stood, none from its start.
    QList<QByteArray> expected;
    for (const SegmentPlan::Segment &segment : std::as_const(plan)) {
        if (!segment.isComplete())
            expected << "bytes=" + QByteArray::number(segment.next()) + '-'
                    + QByteArray::number(segment.end - 1);
    }
    QList<QByteArray> asked = m_server->ranges().mid(before);
    asked = asked.mid(0, expected.size());
    std::sort(asked.begin(), asked.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(asked, expected);
    qint64 served = 0;
    for (int i = before; i < m_server->servedBytes.size(); ++i)
        served += m_server->servedBytes.at(i);
    // What the ranges lacked, and little more: a range halved for a
    // connection that finished first stops with some bytes on their way.
    QVERIFY2(served >= m_server->body.size() - held && served < m_server->body.size(),
             qPrintable(QStringLiteral("%1 served, %2 held").arg(served).arg(held)));
}

void tst_Segments::smallFilesKeepOneConnection()
{
    // Twice the smallest range is the least worth sharing.
    m_manager->setConnectionsPerFile(8);
    m_manager->setMinSegmentSize(m_server->body.size());
    Download *download = create(m_server->url(QStringLiteral("/file/one.bin")));
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(!download->isSegmented());
}

void tst_Segments::managerGoesFirst()
{
    // The list owns its downloads and may outlive the manager: connections
    // that wait to retry must not reach back into it.
    m_manager->setConnectionsPerFile(4);
    m_server->dropAt = MiB + 5;
    m_server->dropRangesOnly = true;
    Download *download = create(m_server->url(QStringLiteral("/file/m.bin")));
    QVERIFY(QTest::qWaitFor([download] { return download->received() >= MiB + 5; }, 20000));
    m_manager.reset();
    QCOMPARE(download->connectionCount(), 0);
    QTest::qWait(200);
    const qint64 held = download->received();
    QVERIFY(held > 0);
    m_downloads.removeOne(download);
    delete download;
    // What it held stays in its .part.
    QVERIFY(QFileInfo(QDir(m_out).filePath(QStringLiteral("m.bin.part"))).size() > 0);
}

void tst_Segments::checksumOfRangesIsReadFromDisk_data()
{
    QTest::addColumn<bool>("right");

    QTest::newRow("right") << true;
    QTest::newRow("wrong") << false;
}

void tst_Segments::checksumOfRangesIsReadFromDisk()
{
    // No digest streams in order past ranges written at their offsets: the
    // file is read from the disk before the rename, and a range dropped on
    // the way changes nothing.
    QFETCH(bool, right);
    m_manager->setConnectionsPerFile(4);
    m_server->dropAt = MiB + 4321;
    m_server->dropRangesOnly = true;
    QByteArray digest = QCryptographicHash::hash(m_server->body, QCryptographicHash::Sha256);
    if (!right)
        digest[0] = char(digest.at(0) ^ 1);
    Download *download = create(m_server->url(QStringLiteral("/file/h.bin")));
    download->setExpectedChecksum(Checksum(Checksum::Algorithm::Sha256, digest));
    QVERIFY(finish(download));
    QVERIFY(download->isSegmented());
    if (right) {
        QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (sha256 ok)"));
        QVERIFY(fileContents(download->filePath()) == m_server->body);
        return;
    }
    QVERIFY2(
        StatusText::sentence(*download).startsWith(QStringLiteral("Failed: checksum mismatch")),
        qPrintable(StatusText::sentence(*download)));
    QCOMPARE(finalFilesIn(m_out), QStringList());
    // The data stays a .part, all of it.
    QVERIFY(fileContents(QDir(m_out).filePath(QStringLiteral("h.bin.part"))) == m_server->body);
}

QTEST_MAIN(tst_Segments)
#include "tst_segments.moc"
