// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "checksum.h"
#include "download.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "savedlist.h"
#include "statefile.h"
#include "statustext.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// Each test drives a real DownloadManager against a TestHttpServer and judges the result from
// three sides: the status sentence, the files left in the output folder, and the requests the
// server recorded. init() builds fresh folders, a server and a manager for every test or data row,
// and cleanup() takes them down again. A test first sets up the server and manager, then calls
// create(), which sets the expected checksum and records the download for deletion, and then
// finish(), which runs the event loop until the download is done. Tests that play a later run of
// the program call newManager() again over the same state file.
Q_DECLARE_METATYPE(Checksum::Algorithm)

// Checksums of downloads through the real engine, against the test server:
// the digest taken while the data streams, a resumed .part read once, the
// file kept a .part when it does not match, and the lists a folder
// publishes.
class tst_DownloadChecksum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void matches_data();
    void matches();
    void mismatchStaysPartAndRetryStartsOver();
    void resumedPartIsReadOnce_data();
    void resumedPartIsReadOnce();
    void pausedAndResumedInOneRun();
    void segmentsAreCheckedFromTheDisk_data();
    void segmentsAreCheckedFromTheDisk();
    void published_data();
    void published();
    void publishedListIsFetchedOncePerFolder();
    void publishedBesideALocalFile_data();
    void publishedBesideALocalFile();
    void fixedPublishedListIsFetchedAgainOnRetry();
    void explicitChecksumWinsOverPublished();
    void savedListKeepsTheChecksum();

private:
    // With the default argument no digest is given by the caller, so any check must come from the
    // saved record or a published list.
    Download *create(const QUrl &url, const Checksum &checksum = Checksum());
    bool finish(Download *download);
    static Checksum checksumOf(const QByteArray &data,
                               Checksum::Algorithm algorithm = Checksum::Algorithm::Sha256);
    // The path stays the same for the whole test, so a second manager finds what was written for
    // the first. It lies outside m_out and does not show up among the downloaded files.
    QString statePath() const { return m_stateDir->filePath(QStringLiteral("state.json")); }
    void newManager();

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_stateDir;
    QString m_out;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    // Owns the downloads: cleanup() deletes whatever is still listed, so a test that deletes one
    // itself must take it out first.
    QList<Download *> m_downloads;
};

void tst_DownloadChecksum::initTestCase()
{
    // Points the standard locations at test folders, so that the run leaves the user's own
    // settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_DownloadChecksum::newManager()
{
    // The new manager is built before reset() destroys the old one, so both exist for a moment.
    // The tests that call this a second time have no download of the old manager left by then.
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    // Well below the 20 s that finish() waits, so that a stalled transfer can be reported by the
    // engine before the test gives up.
    m_manager->setInactivityTimeoutMs(5000);
    m_manager->setRetryTimeScale(0.001);
    m_manager->setStateFile(statePath());
    m_manager->setNetrcFile(QString());
}

void tst_DownloadChecksum::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_stateDir.reset(new QTemporaryDir);
    QVERIFY(m_stateDir->isValid());
    // Only the path is set here. A test that needs files in the folder beforehand has to create
    // it.
    m_out = m_tmp->filePath(QStringLiteral("out"));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    newManager();
}

void tst_DownloadChecksum::cleanup()
{
    // The downloads go first, while their manager and the server still exist; the folders go last,
    // after the objects that work in them. qDeleteAll() leaves the pointers in the list, hence the
    // clear().
    qDeleteAll(m_downloads);
    m_downloads.clear();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
    m_stateDir.reset();
}

Download *tst_DownloadChecksum::create(const QUrl &url, const Checksum &checksum)
{
    Download *download = m_manager->create(url);
    // Set before control returns to the test and its event loop, so the checksum is in place
    // before any reply is handled.
    download->setExpectedChecksum(checksum);
    m_downloads.append(download);
    return download;
}

bool tst_DownloadChecksum::finish(Download *download)
{
    // Done covers failure as well as success, so callers check the state or the sentence
    // afterwards. The condition is tested before any waiting: after a resume() this relies on
    // isDone() having turned false already. Returns false if 20 s pass.
    return QTest::qWaitFor([download] { return download->isDone(); }, 20000);
}

Checksum tst_DownloadChecksum::checksumOf(const QByteArray &data, Checksum::Algorithm algorithm)
{
    // Holds the raw digest bytes; tests that need the text form call hex().
    return Checksum(algorithm, QCryptographicHash::hash(data, Checksum::hashAlgorithm(algorithm)));
}

void tst_DownloadChecksum::matches_data()
{
    QTest::addColumn<Checksum::Algorithm>("algorithm");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("chunkIntervalMs");

    // Four algorithms in two pacings give eight rows, and the chunked framing row below makes
    // nine.
    for (Checksum::Algorithm algorithm : { Checksum::Algorithm::Sha256, Checksum::Algorithm::Sha512,
                                           Checksum::Algorithm::Sha1, Checksum::Algorithm::Md5 }) {
        const QByteArray name = Checksum::algorithmName(algorithm).toLatin1();
        QTest::newRow(name + " at once") << algorithm << QStringLiteral("/file/m.bin") << 0;
        // With a pause between chunks the data arrives in many pieces, so the digest has to be
        // carried from one piece to the next.
        QTest::newRow(name + " in chunks") << algorithm << QStringLiteral("/file/m.bin") << 2;
    }
    // No size stated: the checksum is what confirms the file whole.
    QTest::newRow("sha256 chunked framing")
        << Checksum::Algorithm::Sha256 << QStringLiteral("/chunked/m.bin") << 0;
}

void tst_DownloadChecksum::matches()
{
    QFETCH(Checksum::Algorithm, algorithm);
    QFETCH(QString, path);
    QFETCH(int, chunkIntervalMs);
    m_server->chunkIntervalMs = chunkIntervalMs;

    // The expected digest is taken from the very bytes the server will send, so a match is the
    // only right outcome.
    Download *download = create(m_server->url(path), checksumOf(m_server->body, algorithm));
    QVERIFY(finish(download));
    const QString ok = Checksum::algorithmName(algorithm) + QStringLiteral(" ok");
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (%1)").arg(ok));
    QCOMPARE(StatusText::checksumNote(download->status().checksum), ok);
    QVERIFY(download->isConfirmed());
    // finalFilesIn() leaves .part files out, which is why the leftover .part is checked separately
    // below.
    QCOMPARE(finalFilesIn(m_out), QStringList { QStringLiteral("m.bin") });
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    QVERIFY(!QFileInfo::exists(download->partFilePath()));
}

void tst_DownloadChecksum::mismatchStaysPartAndRetryStartsOver()
{
    const QByteArray good = m_server->body;
    QByteArray bad = good;
    // Flips one bit and keeps the size, so the length gives nothing away and only the digest can
    // tell the two bodies apart.
    bad[1000] = char(bad.at(1000) ^ 1);
    m_server->body = bad;
    const Checksum expected = checksumOf(good);

    Download *download = create(m_server->url(QStringLiteral("/file/x.iso")), expected);
    QVERIFY(finish(download));
    QCOMPARE(download->state(), Transfer::State::Failed);
    // Naming both digests shows that the reported one was computed from the bytes received, not
    // copied from the expectation.
    QCOMPARE(StatusText::sentence(*download),
             QStringLiteral("Failed: checksum mismatch: expected sha256 %1, got %2")
                 .arg(expected.hex(), checksumOf(bad).hex()));
    // Never under the final name; the bytes stay for a look.
    QVERIFY(finalFilesIn(m_out).isEmpty());
    QVERIFY(fileContents(download->partFilePath()) == bad);
    // A later run must not continue bytes that did not match: the record
    // keeps no validator, so it starts over.
    StateFile state(statePath());
    QVERIFY(state.load());
    // One record must remain for the kept .part, still carrying the expected checksum, so that the
    // next attempt is checked too.
    QCOMPARE(state.parts().size(), 1);
    QCOMPARE(state.parts().constFirst().validator, QByteArray());
    QCOMPARE(state.parts().constFirst().checksum, expected.toString());

    // The server is fixed; Retry downloads the file again, from byte 0.
    m_server->body = good;
    m_server->etag = "\"v2\"";
    // Counted before the retry, so that the comparison below shows it took exactly one request.
    const int before = int(m_server->requests.size());
    // Attached only now, so it collects the sentences of the retry. The restart notice is replaced
    // by later ones and could not be read from the final status.
    StatusLog log(download);
    download->resume();
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (sha256 ok)"));
    QVERIFY2(log.contains(QStringLiteral("Downloading (restarted: the checksum did not match)")),
             qPrintable(log.joined()));
    QCOMPARE(m_server->requests.size(), before + 1);
    // A header that was not sent reads as an empty value: no range means the whole file was asked
    // for.
    QCOMPARE(m_server->requests.last().headers.value("range"), QByteArray());
    QCOMPARE(finalFilesIn(m_out), QStringList { QStringLiteral("x.iso") });
    QVERIFY(fileContents(download->filePath()) == good);
    QVERIFY(!QFileInfo::exists(download->partFilePath()));
}

void tst_DownloadChecksum::resumedPartIsReadOnce_data()
{
    QTest::addColumn<int>("partBytes");
    QTest::addColumn<bool>("damaged");

    // Read at once, and (beyond a few MiB) on a disk thread while the
    // reply waits.
    QTest::newRow("small .part") << 64 * 1024 << false;
    // The two sizes lie on either side of the 8 MiB limit the test uses to decide whether the
    // reading notice is expected.
    QTest::newRow("large .part") << 9 * 1024 * 1024 << false;
    // The bytes already there count: a .part whose start differs from the
    // server's file fails, though every byte of this run matched.
    QTest::newRow("small .part, damaged") << 64 * 1024 << true;
    QTest::newRow("large .part, damaged") << 9 * 1024 * 1024 << true;
}

void tst_DownloadChecksum::resumedPartIsReadOnce()
{
    QFETCH(int, partBytes);
    QFETCH(bool, damaged);
    QByteArray body;
    // Leaves 300 KiB for this run to fetch: with a 64 KiB part the body is 65536 + 307200 = 372736
    // bytes.
    body.reserve(partBytes + 300 * 1024);
    // The i / 509 term keeps the pattern from repeating every 256 bytes, so data written at a
    // wrong offset changes the digest. Byte 1 is 13; byte 509 is (6617 + 1) & 0xff = 218.
    for (int i = 0; body.size() < partBytes + 300 * 1024; ++i)
        body += char((i * 13 + i / 509) & 0xff);
    m_server->body = body;
    const QUrl url = m_server->url(QStringLiteral("/file/r.bin"));

    // As an earlier run leaves it: a .part and its record.
    QVERIFY(QDir().mkpath(m_out));
    const QString part = QDir(m_out).filePath(QStringLiteral("r.bin.part"));
    QByteArray kept = body.left(partBytes);
    // Changes one bit in the middle of the kept bytes, at offset 32768 for the small part. The
    // size stays the same, so the download still resumes at the same offset.
    if (damaged)
        kept[partBytes / 2] = char(kept.at(partBytes / 2) ^ 0x40);
    QVERIFY(writeFile(part, kept));
    {
        // The scope ends the StateFile before the new manager is pointed at the same path.
        StateFile state(statePath());
        StateFile::Part record;
        record.partPath = QFileInfo(part).absoluteFilePath();
        record.url = url;
        // The validator equals the server's current ETag, so the file counts as unchanged and the
        // part may be continued.
        record.validator = m_server->etag;
        record.total = body.size();
        // The checksum kept with the .part holds without being given again.
        record.checksum = checksumOf(body).toString();
        QVERIFY(state.putPart(record));
    }
    // The manager from init() was given the state file before this record existed, so a new one
    // takes its place, as in a later run.
    newManager();

    // No checksum is passed, so the verdict below can only rest on the one in the record.
    Download *download = create(url);
    StatusLog log(download);
    QVERIFY(finish(download));
    // Read from the disk while the reply waits, and said so, where that
    // takes a while.
    QCOMPARE(log.contains(QStringLiteral("Downloading (reading the saved part for its checksum)")),
             partBytes > 8 * 1024 * 1024);
    QVERIFY2(log.contains(QStringLiteral("Downloading (resumed at %1 bytes)").arg(partBytes)),
             qPrintable(log.joined()));
    // Continued, not fetched again.
    QCOMPARE(m_server->requests.size(), 1);
    // For the small part this is "bytes=65536-", an open range from the first missing byte to the
    // end.
    QCOMPARE(m_server->requests.constFirst().headers.value("range"),
             "bytes=" + QByteArray::number(partBytes) + '-');
    if (damaged) {
        QCOMPARE(download->state(), Transfer::State::Failed);
        // Only the beginning is compared, up to the digest that was computed from the damaged
        // file.
        QVERIFY2(StatusText::sentence(*download).startsWith(
                     QStringLiteral("Failed: checksum mismatch: expected sha256 %1, got ")
                         .arg(checksumOf(body).hex())),
                 qPrintable(StatusText::sentence(*download)));
        QVERIFY(finalFilesIn(m_out).isEmpty());
        // The full size shows that the rest was fetched and appended before the check failed.
        QCOMPARE(QFileInfo(part).size(), qint64(body.size()));
        return;
    }
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (sha256 ok)"));
    QVERIFY(fileContents(download->filePath()) == body);
}

void tst_DownloadChecksum::pausedAndResumedInOneRun()
{
    // 200 KiB at 4 KiB per 20 ms: a second, time to pause twice.
    m_server->chunkSize = 4 * 1024;
    m_server->chunkIntervalMs = 20;
    Download *download =
        create(m_server->url(QStringLiteral("/file/p.bin")), checksumOf(m_server->body));
    // Both marks lie well inside the 200 KiB, so each pause meets a running transfer. The digest
    // must cover the bytes from before and after each one, with none missed or counted twice.
    for (qint64 mark : { 32 * 1024, 96 * 1024 }) {
        QTRY_VERIFY_WITH_TIMEOUT(download->received() >= mark, 10000);
        download->pause();
        // There is no wait here: pause() has to take effect before it returns.
        QCOMPARE(download->state(), Transfer::State::Paused);
        download->resume();
    }
    // The remaining data need not be slowed down once both pauses are done.
    m_server->chunkIntervalMs = 0;
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (sha256 ok)"));
    QVERIFY(fileContents(download->filePath()) == m_server->body);
    // The first request and one for each of the two resumes.
    QCOMPARE(m_server->requests.size(), 3);
}

void tst_DownloadChecksum::segmentsAreCheckedFromTheDisk_data()
{
    QTest::addColumn<bool>("matches");
    QTest::newRow("matches") << true;
    QTest::newRow("does not match") << false;
}

void tst_DownloadChecksum::segmentsAreCheckedFromTheDisk()
{
    QFETCH(bool, matches);
    // Four connections write the .part at offsets, out of order: the
    // digest is read from the finished .part before the rename.
    m_server->setBodySize(2 * 1024 * 1024);
    m_manager->setConnectionsPerFile(4);
    // Four equal shares of 2 MiB are 512 KiB each, well above this minimum, so it does not stand
    // in the way of four connections.
    m_manager->setMinSegmentSize(128 * 1024);
    QByteArray expected = m_server->body;
    // Here the expectation is altered and the server's file stays right. The difference is in the
    // last byte, so a digest that stopped short of the end would be a different one.
    if (!matches)
        expected[expected.size() - 1] = char(expected.at(expected.size() - 1) ^ 1);
    Download *download = create(m_server->url(QStringLiteral("/file/g.bin")), checksumOf(expected));
    QVERIFY(finish(download));
    // A lower bound only: the test does not fix how many requests the engine makes beyond one per
    // connection.
    QVERIFY(m_server->requests.size() >= 4);
    if (matches) {
        QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (sha256 ok)"));
        QVERIFY(fileContents(download->filePath()) == m_server->body);
        return;
    }
    QCOMPARE(StatusText::sentence(*download),
             QStringLiteral("Failed: checksum mismatch: expected sha256 %1, got %2")
                 .arg(checksumOf(expected).hex(), checksumOf(m_server->body).hex()));
    QVERIFY(finalFilesIn(m_out).isEmpty());
    QVERIFY(fileContents(download->partFilePath()) == m_server->body);

    // Retry starts over from byte 0, over several connections again, and
    // matches once the expected digest is right.
    download->setExpectedChecksum(checksumOf(m_server->body));
    const int before = int(m_server->requests.size());
    download->resume();
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (sha256 ok)"));
    // The count taken before the retry is also the index of its first request. Only that one is
    // checked for having no range, as further connections ask for their own parts.
    QCOMPARE(m_server->requests.at(before).headers.value("range"), QByteArray());
    QVERIFY(fileContents(download->filePath()) == m_server->body);
}

void tst_DownloadChecksum::published_data()
{
    QTest::addColumn<QByteArray>("listPath");
    // %0 stands for a digest of the right length that belongs to another file.
    QTest::addColumn<QByteArray>("list"); // %s is the file's sha256, %S its sha512
    QTest::addColumn<QString>("status");

    const QByteArray dir = "/file/";
    // The other file comes first, so the entry has to be found by name and not by position.
    QTest::newRow("SHA256SUMS lists it") << dir + "SHA256SUMS"
                                         << QByteArray("%0  other.iso\n%s  d.iso\n")
                                         << QStringLiteral("Finished (sha256 ok per SHA256SUMS)");
    // The asterisk marks binary mode in the sha256sum format. Neither it nor the carriage return
    // may end up in the file name.
    QTest::newRow("binary-mode line") << dir + "SHA256SUMS" << QByteArray("%s *d.iso\r\n")
                                      << QStringLiteral("Finished (sha256 ok per SHA256SUMS)");
    QTest::newRow("only SHA512SUMS") << dir + "SHA512SUMS" << QByteArray("%S  d.iso\n")
                                     << QStringLiteral("Finished (sha512 ok per SHA512SUMS)");
    // An empty path means that no list is served. A missing list is no failure: the download
    // finishes and says it was not checked.
    QTest::newRow("absent") << QByteArray() << QByteArray()
                            << QStringLiteral("Finished (not checked: no SHA256SUMS or "
                                              "SHA512SUMS in the folder)");
    // The digest is the right one but stands beside another name, and that must not count as a
    // match.
    QTest::newRow("not listed") << dir + "SHA256SUMS" << QByteArray("%s  other.iso\n")
                                << QStringLiteral(
                                       "Finished (not checked: SHA256SUMS does not list d.iso)");
    // Never held in memory beyond a bound.
    QTest::newRow("a list too large")
        << dir + "SHA256SUMS" << QByteArray(3 * 1024 * 1024, '#')
        << QStringLiteral("Finished (not checked: SHA256SUMS is larger than 2 MiB)");
    // The list is well formed and names the file, so the mismatch fails the download just as an
    // explicit checksum would.
    QTest::newRow("listed with another digest")
        << dir + "SHA256SUMS" << QByteArray("%0  d.iso\n")
        << QStringLiteral("Failed: checksum mismatch: expected sha256 %0 (as SHA256SUMS lists "
                          "it), got %s");
}

void tst_DownloadChecksum::published()
{
    QFETCH(QByteArray, listPath);
    QFETCH(QByteArray, list);
    QFETCH(QString, status);
    const QByteArray sha256 = checksumOf(m_server->body).hex().toLatin1();
    const QByteArray sha512 = checksumOf(m_server->body, Checksum::Algorithm::Sha512).hex().toLatin1();
    const QByteArray other = QByteArray(64, 'e');
    // Takes its text by value because replace() works in place. The case matters, so %s leaves %S
    // alone, and the inserted hex digits contain no percent sign that a later replacement could
    // catch.
    const auto fill = [&](QByteArray text) {
        return text.replace("%s", sha256).replace("%S", sha512).replace("%0", other);
    };
    if (!listPath.isEmpty())
        m_server->documents.insert(listPath, fill(list));
    // Switched on before the download is created; the tests that leave it alone expect no mention
    // of a list.
    m_manager->setVerifyPublishedChecksums(true);

    Download *download = create(m_server->url(QStringLiteral("/file/d.iso")));
    StatusLog log(download);
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QString::fromLatin1(fill(status.toLatin1())));
    // Expected in every row, even where only SHA512SUMS exists, as SHA256SUMS is looked for first.
    QVERIFY(log.contains(QStringLiteral("Connecting (looking for SHA256SUMS)")));
    if (download->state() == Transfer::State::Finished) {
        QCOMPARE(finalFilesIn(m_out), QStringList { QStringLiteral("d.iso") });
        QVERIFY(fileContents(download->filePath()) == m_server->body);
    } else {
        QVERIFY(finalFilesIn(m_out).isEmpty());
    }
    // SHA512SUMS only where there is no SHA256SUMS.
    QCOMPARE(m_server->requestsFor("/file/SHA256SUMS"), 1);
    // With SHA256SUMS served, even one that is too large or does not list the file, the second
    // list is not asked for. The row without any list and the SHA512SUMS row expect one request.
    QCOMPARE(m_server->requestsFor("/file/SHA512SUMS"),
             listPath.endsWith("SHA256SUMS") ? 0 : 1);
}

void tst_DownloadChecksum::publishedListIsFetchedOncePerFolder()
{
    QByteArray list;
    for (const char *name : { "a.iso", "b.iso", "c.iso" })
        list += checksumOf(m_server->body).hex().toLatin1() + "  " + name + '\n';
    m_server->documents.insert("/file/SHA256SUMS", list);
    m_manager->setVerifyPublishedChecksums(true);

    QList<Download *> downloads;
    // All are created before the first wait, so they are under way together and one fetch of the
    // list has to serve all three.
    for (const char *name : { "a.iso", "b.iso", "c.iso" })
        downloads << create(m_server->url(QStringLiteral("/file/") + QLatin1String(name)));
    // Another folder has its own list, or none.
    downloads << create(m_server->url(QStringLiteral("/norange/d.iso")));
    for (Download *download : downloads)
        QVERIFY(finish(download));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(StatusText::sentence(*downloads.at(i)),
                 QStringLiteral("Finished (sha256 ok per SHA256SUMS)"));
    QCOMPARE(StatusText::sentence(*downloads.at(3)),
             QStringLiteral("Finished (not checked: no SHA256SUMS or SHA512SUMS in the folder)"));
    // Three downloads but one request, while the other folder is asked once on its own account.
    QCOMPARE(m_server->requestsFor("/file/SHA256SUMS"), 1);
    QCOMPARE(m_server->requestsFor("/norange/SHA256SUMS"), 1);
}

void tst_DownloadChecksum::publishedBesideALocalFile_data()
{
    QTest::addColumn<QByteArray>("list"); // %s: the file's sha256; empty: none
    QTest::addColumn<QString>("status");

    QTest::newRow("listed") << QByteArray("%s  local.iso\n")
                            << QStringLiteral("Finished (sha256 ok per SHA256SUMS)");
    QTest::newRow("listed wrong") << QByteArray("%0  local.iso\n")
                                  << QStringLiteral("Failed: checksum mismatch: expected sha256 %0 "
                                                    "(as SHA256SUMS lists it), got %s");
    QTest::newRow("none") << QByteArray()
                          << QStringLiteral("Finished (not checked: no SHA256SUMS or SHA512SUMS "
                                            "in the folder)");
}

void tst_DownloadChecksum::publishedBesideALocalFile()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, status);
    const QByteArray sha256 = checksumOf(m_server->body).hex().toLatin1();
    const QByteArray other(64, 'c');
    const auto fill = [&](QByteArray text) { return text.replace("%s", sha256).replace("%0", other); };
    // A folder beside the output folder, so that the source files are not mistaken for downloaded
    // ones.
    const QString source = m_tmp->filePath(QStringLiteral("mirror"));
    QVERIFY(QDir().mkpath(source));
    QVERIFY(writeFile(QDir(source).filePath(QStringLiteral("local.iso")), m_server->body));
    // Without a list nothing is written, and the row must end as it does for a server folder that
    // has none.
    if (!list.isEmpty())
        QVERIFY(writeFile(QDir(source).filePath(QStringLiteral("SHA256SUMS")), fill(list)));
    m_manager->setVerifyPublishedChecksums(true);

    Download *download =
        create(QUrl::fromLocalFile(QDir(source).filePath(QStringLiteral("local.iso"))));
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QString::fromLatin1(fill(status.toLatin1())));
    // Holds in both directions: a failed check leaves no final file, and any other outcome leaves
    // one.
    QCOMPARE(finalFilesIn(m_out).isEmpty(), download->state() == Transfer::State::Failed);
}

void tst_DownloadChecksum::fixedPublishedListIsFetchedAgainOnRetry()
{
    // A well-formed entry for the right name whose digest does not match, so the first attempt has
    // to fail.
    m_server->documents.insert("/file/SHA256SUMS", QByteArray(64, '0') + "  e.iso\n");
    m_manager->setVerifyPublishedChecksums(true);
    Download *download = create(m_server->url(QStringLiteral("/file/e.iso")));
    QVERIFY(finish(download));
    QCOMPARE(download->state(), Transfer::State::Failed);
    QVERIFY(finalFilesIn(m_out).isEmpty());

    // Inserting under the same path replaces the first list.
    m_server->documents.insert("/file/SHA256SUMS",
                               checksumOf(m_server->body).hex().toLatin1() + "  e.iso\n");
    download->resume();
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download),
             QStringLiteral("Finished (sha256 ok per SHA256SUMS)"));
    // The list is shared between downloads, but a retry must not be judged by the copy that failed
    // it. The file itself is also fetched twice, the second time without a range.
    QCOMPARE(m_server->requestsFor("/file/SHA256SUMS"), 2);
    QCOMPARE(m_server->requestsFor("/file/e.iso"), 2);
    QCOMPARE(m_server->requests.last().headers.value("range"), QByteArray());
    QVERIFY(fileContents(download->filePath()) == m_server->body);
}

void tst_DownloadChecksum::explicitChecksumWinsOverPublished()
{
    // The published entry would fail this file, so finishing shows that it was not used.
    m_server->documents.insert("/file/SHA256SUMS", QByteArray(64, '0') + "  f.iso\n");
    m_manager->setVerifyPublishedChecksums(true);
    Download *download = create(m_server->url(QStringLiteral("/file/f.iso")),
                                checksumOf(m_server->body, Checksum::Algorithm::Md5));
    QVERIFY(finish(download));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished (md5 ok)"));
    // With a checksum given, the list is not even asked for.
    QCOMPARE(m_server->requestsFor("/file/SHA256SUMS"), 0);
}

void tst_DownloadChecksum::savedListKeepsTheChecksum()
{
    const Checksum checksum = checksumOf(m_server->body, Checksum::Algorithm::Sha1);
    // Held at the gate, so that the row is saved unfinished.
    Download *download = create(m_server->url(QStringLiteral("/gate/s.bin")), checksum);
    // Waits until the request has reached the server and its response is held, so that the pause
    // meets a download that has begun.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->heldResponses == 1, 10000);
    download->pause();
    {
        // The list ends with this scope, before the download is deleted, because its row callback
        // holds the bare pointer.
        SavedList list(m_manager.get());
        list.setRows([download] { return QVector<Transfer *> { download }; });
        QVERIFY(list.save());
    }
    // Taken off the list before the delete, or cleanup() would delete it a second time.
    m_downloads.removeAll(download);
    delete download;

    // The next run: the row comes back with its checksum, and checks it.
    newManager();
    SavedList list(m_manager.get());
    const QList<Download *> restored = list.restore();
    QCOMPARE(restored.size(), 1);
    // The restored downloads belong to the test from here on, and cleanup() deletes them.
    m_downloads << restored;
    Download *again = restored.constFirst();
    QCOMPARE(again->expectedChecksum(), checksum);
    // Opened before resuming, so that this time the response is not held.
    m_server->gateClosed = false;
    again->resume();
    QVERIFY(finish(again));
    QCOMPARE(StatusText::sentence(*again), QStringLiteral("Finished (sha1 ok)"));
    QVERIFY(fileContents(again->filePath()) == m_server->body);
}

// Runs under a QCoreApplication, which provides the event loop the waits depend on without needing
// a display.
QTEST_GUILESS_MAIN(tst_DownloadChecksum)
#include "tst_downloadchecksum.moc"
