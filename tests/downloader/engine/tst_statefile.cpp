// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "statefile.h"

#include <QtTest>

#include <QTemporaryDir>

#include <sys/stat.h>

// The file the client keeps between runs.
class tst_StateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roundTrip();
    void statusValuesRoundTrip_data();
    void statusValuesRoundTrip();
    void earlierListsKeepTheirTexts();
    void damaged_data();
    void damaged();
    void keepsEveryDamagedCopy();
    void keepsOnlyWhatItCanUse_data();
    void keepsOnlyWhatItCanUse();
    void findsThePartOfATypedUrl_data();
    void findsThePartOfATypedUrl();
    void twoClientsKeepEachOthersEntries();
    void changesWaitForTheIntervalAndMergeWithOthers();
    void changesReachTheDiskWithoutAFlush();
    void rowsAreBuiltOncePerWrite();
    void destructionWritesWhatIsPending();
    void isPrivate_data();
    void isPrivate();
    void credentialsAreNeverWritten();

private:
    QString path() const { return m_tmp->filePath(QStringLiteral("state/state.json")); }
    // The part paths and row URLs on disk now, as another process reads them.
    QStringList onDisk() const;
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void tst_StateFile::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
}

void tst_StateFile::roundTrip()
{
    StateFile writer(path());
    const QUrl url(QStringLiteral("http://example.org/a%20b.iso?x=1"));
    QVERIFY(writer.putPart({ QStringLiteral("/out/a b.iso.part"), url, "\"tag\"", 5000000000LL }));
    QVERIFY(writer.setRows(
        { { url, QStringLiteral("/out"), QStringLiteral("a b.iso"), QStringLiteral("Paused"),
            QStringLiteral("Paused"), 5000000000LL, 123 } }));
    QVERIFY(writer.removePart(QStringLiteral("/elsewhere.part"))); // nothing to remove

    StateFile reader(path());
    QVERIFY(reader.load());
    QCOMPARE(reader.parts().size(), 1);
    QCOMPARE(reader.parts().first().url, url);
    QCOMPARE(reader.parts().first().validator, QByteArray("\"tag\""));
    QCOMPARE(reader.parts().first().total, 5000000000LL);
    QCOMPARE(reader.partsFor(url, QStringLiteral("/out/")).size(), 1);
    QCOMPARE(reader.partsFor(url, QStringLiteral("/other")).size(), 0);
    QCOMPARE(reader.rows().size(), 1);
    QCOMPARE(reader.rows().first().fileName, QStringLiteral("a b.iso"));
    QCOMPARE(reader.rows().first().received, 123LL);
    // Written whole, never left half-written: no temporary file remains.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
             QStringList() << QStringLiteral("state.json"));
}

void tst_StateFile::statusValuesRoundTrip_data()
{
    QTest::addColumn<TransferStatus>("status");
    TransferStatus failed =
        TransferStatus::failed(QStringLiteral("HTTP 503 Service Unavailable"), 503);
    failed.retry = 3;
    failed.retries = 5;
    QTest::newRow("a failure after retries") << failed;
    TransferStatus finished = TransferStatus::withNote(TransferStatus::Note::ResumedAt);
    finished.resumedAt = 5000000000LL;
    finished.checksum.kind = ChecksumOutcome::Kind::NotListed;
    finished.checksum.source = QStringLiteral("SHA256SUMS");
    finished.checksum.fileName = QStringLiteral("a b.iso");
    QTest::newRow("resumed, not listed") << finished;
    TransferStatus elsewhere = TransferStatus::of(TransferStatus::Reason::CompletedElsewhere);
    elsewhere.holder = QStringLiteral("velmora-downloader (process 42)");
    elsewhere.note = TransferStatus::Note::Restarted;
    elsewhere.noteDetail = QStringLiteral("the file on the server changed");
    elsewhere.checksum.kind = ChecksumOutcome::Kind::Unavailable;
    elsewhere.checksum.reason = QStringLiteral("timed out");
    QTest::newRow("completed elsewhere") << elsewhere;
    QTest::newRow("cancelled") << TransferStatus::of(TransferStatus::Reason::Cancelled);
    QTest::newRow("nothing to add") << TransferStatus();
}

// What a row is doing is kept as values: they read back as they were.
void tst_StateFile::statusValuesRoundTrip()
{
    QFETCH(TransferStatus, status);
    StateFile::Row row { QUrl(QStringLiteral("http://example.org/a")),
                         QStringLiteral("/out"),
                         QStringLiteral("a"),
                         QStringLiteral("Failed"),
                         QStringLiteral("Failed"),
                         10,
                         10 };
    row.status = status;
    row.hasStatus = true;
    StateFile writer(path());
    QVERIFY(writer.setRows({ row }));
    StateFile reader(path());
    QVERIFY(reader.load());
    QCOMPARE(reader.rows().size(), 1);
    QVERIFY(reader.rows().first().hasStatus);
    QCOMPARE(reader.rows().first().status, status);
    QCOMPARE(reader.rows().first().statusText, QStringLiteral("Failed"));
}

// A list an earlier version wrote has a text where this one keeps values:
// it is read as it was, a text of "Unconfirmed" included.
void tst_StateFile::earlierListsKeepTheirTexts()
{
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QVERIFY(
        writeFile(path(),
                  "{\"version\": 1, \"rows\": ["
                  "{\"url\": \"http://h/a\", \"directory\": \"/d\", \"file\": \"a\","
                  " \"state\": \"Failed\", \"status\": \"Failed: HTTP 404 Not Found\"},"
                  "{\"url\": \"http://h/b\", \"directory\": \"/d\", \"file\": \"b\","
                  " \"state\": \"Finished\","
                  " \"status\": \"Unconfirmed: the server did not state the size (3 bytes saved)\"}"
                  "]}"));
    StateFile reader(path());
    QVERIFY(reader.load());
    QCOMPARE(reader.rows().size(), 2);
    QVERIFY(!reader.rows().at(0).hasStatus);
    QCOMPARE(reader.rows().at(0).statusText, QStringLiteral("Failed: HTTP 404 Not Found"));
    QVERIFY(!reader.rows().at(0).unconfirmed);
    QVERIFY(!reader.rows().at(1).hasStatus);
    QVERIFY(reader.rows().at(1).unconfirmed);
    // Written back as read, for the next run of either version.
    QVERIFY(reader.setRows(reader.rows()));
    StateFile again(path());
    QVERIFY(again.load());
    QCOMPARE(again.rows().at(0).statusText, QStringLiteral("Failed: HTTP 404 Not Found"));
    QVERIFY(again.rows().at(1).unconfirmed);
}

void tst_StateFile::damaged_data()
{
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("cut short") << QByteArray("{\"version\": 1, \"parts\": [");
    QTest::newRow("not JSON") << QByteArray("\x7f"
                                            "ELF\x02\x01");
    QTest::newRow("another version") << QByteArray("{\"version\": 7}");
    QTest::newRow("an array") << QByteArray("[1, 2]");
}

void tst_StateFile::damaged()
{
    QFETCH(QByteArray, contents);
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QVERIFY(writeFile(path(), contents));

    StateFile state(path());
    QVERIFY(!state.load());
    QVERIFY2(state.errorString().startsWith(QDir::toNativeSeparators(path())
                                            + QStringLiteral(" is damaged (")),
             qPrintable(state.errorString()));
    QVERIFY(state.rows().isEmpty() && state.parts().isEmpty());
    QCOMPARE(fileContents(path() + QStringLiteral(".damaged")), contents);
    // The next write starts a sound file.
    QVERIFY(state.setRows({}));
    StateFile again(path());
    QVERIFY(again.load());
}

// Each damage keeps its own copy: the newest as ".damaged", those before it
// numbered by age, none beyond the bound.
void tst_StateFile::keepsEveryDamagedCopy()
{
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    const int damages = StateFile::KeptDamagedCopies + 2;
    const auto damage = [](int i) {
        return QByteArray("{\"version\": 1, \"damage\": ") + QByteArray::number(i);
    };
    for (int i = 0; i < damages; ++i) {
        QVERIFY(writeFile(path(), damage(i)));
        StateFile state(path());
        QVERIFY(!state.load());
        QVERIFY2(state.errorString().endsWith(
                     QStringLiteral("; it is kept as ")
                     + QDir::toNativeSeparators(path() + QStringLiteral(".damaged"))),
                 qPrintable(state.errorString()));
        QVERIFY(!QFileInfo::exists(path()));
        // After the second damage, the first one's copy is still there.
        for (int age = 0; age <= qMin(i, StateFile::KeptDamagedCopies - 1); ++age)
            QCOMPARE(fileContents(state.damagedCopyPath(age)), damage(i - age));
    }
    StateFile state(path());
    QCOMPARE(state.damagedCopyPath(1), path() + QStringLiteral(".damaged.1"));
    QStringList kept = QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files);
    QStringList expected;
    for (int age = 0; age < StateFile::KeptDamagedCopies; ++age)
        expected << QFileInfo(state.damagedCopyPath(age)).fileName();
    kept.sort();
    expected.sort();
    QCOMPARE(kept, expected);
}

// Found by fuzz_state_file. A sound file with entries that the client
// cannot use, or would write back as something else: each is left out or
// read as unknown, and what is kept reads the same once written.
void tst_StateFile::keepsOnlyWhatItCanUse_data()
{
    QTest::addColumn<QByteArray>("entries"); // "parts" and "rows" members
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("total"); // of the first row or else part
    QTest::addColumn<qint64>("received"); // of the first row

    const QByteArray row = "\"url\": \"http://h/f\", \"directory\": \"/d\"";
    QTest::newRow("sound") << QByteArray("\"rows\": [{" + row + ", \"total\": 9, \"received\": 4}]")
                           << 0 << 1 << 9LL << 4LL;
    QTest::newRow("sizes too large")
        << QByteArray("\"rows\": [{" + row + ", \"total\": 1e300, \"received\": 1e300}]") << 0 << 1
        << -1LL << 0LL;
    QTest::newRow("sizes negative or fractions")
        << QByteArray("\"rows\": [{" + row + ", \"total\": -7, \"received\": 4.5}]") << 0 << 1
        << -1LL << 0LL;
    QTest::newRow("part size beyond 2^53")
        << QByteArray("\"parts\": [{\"part\": \"/d/f.part\", \"url\": \"http://h/f\", "
                      "\"total\": 1e17}]")
        << 1 << 0 << -1LL << 0LL;
    QTest::newRow("relative part")
        << QByteArray("\"parts\": [{\"part\": \"f.part\", \"url\": \"http://h/f\"}]") << 0 << 0
        << -1LL << 0LL;
    QTest::newRow("part without its suffix")
        << QByteArray("\"parts\": [{\"part\": \"/d/f.iso\", \"url\": \"http://h/f\"}, "
                      "{\"part\": \"/d/.part\", \"url\": \"http://h/f\"}]")
        << 0 << 0 << -1LL << 0LL;
    QTest::newRow("file name with a path")
        << QByteArray("\"rows\": [{" + row + ", \"file\": \"../../.bashrc\"}, {" + row
                      + ", \"file\": \"..\"}]")
        << 0 << 0 << -1LL << 0LL;
    // Several connections' .part: its ranges must make up the file.
    QTest::newRow("part with ranges")
        << QByteArray("\"parts\": [{\"part\": \"/d/f.part\", \"url\": \"http://h/f\", "
                      "\"total\": 300, \"segments\": \"0-100:100 100-300:17\"}]")
        << 1 << 0 << 300LL << 0LL;
    // Its validator apart: a client that knows no ranges finds none and
    // starts the .part over rather than continue it from its size.
    QTest::newRow("part with ranges: its validator apart")
        << QByteArray("\"parts\": [{\"part\": \"/d/f.part\", \"url\": \"http://h/f\", "
                      "\"total\": 300, \"validator\": \"\", \"rangesValidator\": \"\\\"v\\\"\", "
                      "\"segments\": \"0-300:17\"}]")
        << 1 << 0 << 300LL << 0LL;
    QTest::newRow("ranges that are not the file")
        << QByteArray("\"parts\": [{\"part\": \"/d/f.part\", \"url\": \"http://h/f\", "
                      "\"total\": 300, \"segments\": \"0-100:100 150-300:17\"}, "
                      "{\"part\": \"/d/g.part\", \"url\": \"http://h/g\", "
                      "\"total\": -1, \"segments\": \"0-100:0\"}]")
        << 0 << 0 << -1LL << 0LL;
    QTest::newRow("URL written as another")
        << QByteArray("\"rows\": [{\"url\": \"http://h/\\u00e9?q=\\ud800\", \"directory\": \"/d\", "
                      "\"total\": 1}]")
        << 0 << 1 << 1LL << 0LL;
}

void tst_StateFile::keepsOnlyWhatItCanUse()
{
    QFETCH(QByteArray, entries);
    QFETCH(int, parts);
    QFETCH(int, rows);
    QFETCH(qint64, total);
    QFETCH(qint64, received);
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QVERIFY(writeFile(path(), "{\"version\": 1, " + entries + "}"));

    StateFile state(path());
    QVERIFY2(state.load(), qPrintable(state.errorString()));
    QCOMPARE(state.parts().size(), parts);
    QCOMPARE(state.rows().size(), rows);
    if (rows > 0) {
        QCOMPARE(state.rows().first().total, total);
        QCOMPARE(state.rows().first().received, received);
    } else if (parts > 0) {
        QCOMPARE(state.parts().first().total, total);
    }

    // Written back and read again, it is the same.
    QVERIFY(state.setRows(state.rows()));
    StateFile again(path());
    QVERIFY(again.load());
    QCOMPARE(again.parts().size(), parts);
    QCOMPARE(again.rows().size(), rows);
    for (int i = 0; i < parts; ++i) {
        QCOMPARE(again.parts().at(i).partPath, state.parts().at(i).partPath);
        QCOMPARE(again.parts().at(i).url, state.parts().at(i).url);
        QCOMPARE(again.parts().at(i).total, state.parts().at(i).total);
        QCOMPARE(again.parts().at(i).segments, state.parts().at(i).segments);
        QCOMPARE(again.parts().at(i).validator, state.parts().at(i).validator);
    }
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(again.rows().at(i).url, state.rows().at(i).url);
        QCOMPARE(again.rows().at(i).total, state.rows().at(i).total);
        QCOMPARE(again.rows().at(i).received, state.rows().at(i).received);
    }
}

// Found by fuzz_user_url: a URL as typed must be the one the state file
// gives back, or the next run does not find the .part it left.
void tst_StateFile::findsThePartOfATypedUrl_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("plain") << QStringLiteral("http://example.org/a.iso");
    QTest::newRow("without a scheme") << QStringLiteral("example.org/a b.iso");
    QTest::newRow("\"#\" inside the fragment") << QStringLiteral("2?##?");
    QTest::newRow("non-ASCII host and path")
        << QStringLiteral("http://\u4f8b\u3048.jp/\u30d5\u30a1\u30a4\u30eb.txt");
    QTest::newRow("query with a space") << QStringLiteral("http://h/f?q=a b");
}

void tst_StateFile::findsThePartOfATypedUrl()
{
    QFETCH(QString, typed);
    QString error;
    const QUrl url = DownloadManager::urlFromUserInput(typed, &error);
    QVERIFY2(url.isValid(), qPrintable(error));
    StateFile writer(path());
    QVERIFY(writer.putPart({ QStringLiteral("/out/f.part"), url, "\"1\"", 10 }));

    StateFile reader(path());
    QVERIFY(reader.load());
    QCOMPARE(reader.partsFor(DownloadManager::urlFromUserInput(typed), QStringLiteral("/out")).size(),
             1);
}

void tst_StateFile::twoClientsKeepEachOthersEntries()
{
    StateFile one(path());
    StateFile two(path());
    QVERIFY(one.load() && two.load());
    const QUrl url(QStringLiteral("http://example.org/f"));
    QVERIFY(one.putPart({ QStringLiteral("/a/f.part"), url, "\"1\"", 10 }));
    // The second knew nothing of the first's entry when it loaded.
    QVERIFY(two.putPart({ QStringLiteral("/b/f.part"), url, "\"2\"", 20 }));
    QVERIFY(one.removePart(QStringLiteral("/nothing.part")));

    StateFile reader(path());
    QVERIFY(reader.load());
    QStringList parts;
    for (const StateFile::Part &part : reader.parts())
        parts << part.partPath;
    QCOMPARE(parts, QStringList() << QStringLiteral("/a/f.part") << QStringLiteral("/b/f.part"));
}

QStringList tst_StateFile::onDisk() const
{
    StateFile reader(path());
    if (!reader.load())
        return { QStringLiteral("<damaged>") };
    QStringList entries;
    for (const StateFile::Part &part : reader.parts())
        entries << part.partPath;
    for (const StateFile::Row &row : reader.rows())
        entries << row.url.toString();
    return entries;
}

void tst_StateFile::changesWaitForTheIntervalAndMergeWithOthers()
{
    const QUrl url(QStringLiteral("http://example.org/f"));
    StateFile coalescing(path());
    QVERIFY(coalescing.load());
    coalescing.setWriteIntervalMs(3600 * 1000);
    QVERIFY(coalescing.putPart({ QStringLiteral("/a/1.part"), url, "\"1\"", 10 }));
    QVERIFY(coalescing.putPart({ QStringLiteral("/a/2.part"), url, "\"2\"", 20 }));
    QVERIFY(coalescing.removePart(QStringLiteral("/a/1.part")));
    QVERIFY(coalescing.setRows({ { url, QStringLiteral("/a"), QStringLiteral("2"),
                                   QStringLiteral("Downloading"), QString(), 20, 5 } }));
    // Seen at once by this client, not yet written.
    QCOMPARE(coalescing.partsFor(url, QStringLiteral("/a")).size(), 1);
    QVERIFY(coalescing.hasPendingChanges());
    QVERIFY(!QFileInfo::exists(path()));

    // Another client writes meanwhile; neither loses the other's entries.
    StateFile other(path());
    QVERIFY(other.putPart({ QStringLiteral("/b/3.part"), url, "\"3\"", 30 }));
    QCOMPARE(onDisk(), QStringList() << QStringLiteral("/b/3.part"));
    QVERIFY(coalescing.flush());
    QVERIFY(!coalescing.hasPendingChanges());
    QCOMPARE(onDisk(),
             QStringList() << QStringLiteral("/b/3.part") << QStringLiteral("/a/2.part")
                           << url.toString());
}

void tst_StateFile::changesReachTheDiskWithoutAFlush()
{
    StateFile state(path());
    state.setWriteIntervalMs(20);
    const QUrl url(QStringLiteral("http://example.org/g"));
    QVERIFY(state.putPart({ QStringLiteral("/a/g.part"), url, "\"g\"", 1 }));
    QTRY_COMPARE(onDisk(), QStringList() << QStringLiteral("/a/g.part"));
    // A change after a write is written too, a little later.
    QVERIFY(state.removePart(QStringLiteral("/a/g.part")));
    QTRY_COMPARE(onDisk(), QStringList());
    QVERIFY(!state.hasPendingChanges());
}

void tst_StateFile::rowsAreBuiltOncePerWrite()
{
    const QUrl url(QStringLiteral("http://example.org/r"));
    int built = 0;
    StateFile state(path());
    state.setWriteIntervalMs(3600 * 1000);
    state.setRowSource([&built, url] {
        ++built;
        return QList<StateFile::Row> { { url, QStringLiteral("/r"), QStringLiteral("r"),
                                         QStringLiteral("Finished"), QStringLiteral("Finished"), 1,
                                         1 } };
    });
    for (int i = 0; i < 1000; ++i)
        QVERIFY(state.rowsChanged());
    QCOMPARE(built, 0);
    QVERIFY(state.flush());
    QCOMPARE(built, 1);
    QCOMPARE(onDisk(), QStringList() << url.toString());
    // Nothing changed since: no more writes, no more rows built.
    QVERIFY(state.flush());
    QCOMPARE(built, 1);

    // Rows still owed when the source goes are taken while it is there.
    QVERIFY(state.rowsChanged());
    state.setRowSource({});
    QCOMPARE(built, 2);
    QVERIFY(state.flush());
    QCOMPARE(onDisk(), QStringList() << url.toString());
}

void tst_StateFile::destructionWritesWhatIsPending()
{
    {
        StateFile state(path());
        state.setWriteIntervalMs(3600 * 1000);
        QVERIFY(state.putPart(
            { QStringLiteral("/a/h.part"), QUrl(QStringLiteral("http://example.org/h")), "", 1 }));
        QVERIFY(!QFileInfo::exists(path()));
    }
    QCOMPARE(onDisk(), QStringList() << QStringLiteral("/a/h.part"));
}

namespace {
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                  : -1;
}
} // namespace

void tst_StateFile::isPrivate_data()
{
    QTest::addColumn<int>("folderBefore"); // -1: neither exists yet
    QTest::addColumn<int>("fileBefore"); // -1: no file yet
    QTest::addColumn<bool>("write"); // or only load

    QTest::newRow("new") << -1 << -1 << true;
    QTest::newRow("folder 0755 without a file") << 0755 << -1 << true;
    QTest::newRow("0755 and 0644, written") << 0755 << 0644 << true;
    QTest::newRow("0777 and 0666, written") << 0777 << 0666 << true;
    QTest::newRow("0755 and 0644, only read") << 0755 << 0644 << false;
    QTest::newRow("0750 and 0640, only read") << 0750 << 0640 << false;
}

void tst_StateFile::isPrivate()
{
    QFETCH(int, folderBefore);
    QFETCH(int, fileBefore);
    QFETCH(bool, write);
    const QString dir = QFileInfo(path()).absolutePath();
    if (folderBefore >= 0) {
        QVERIFY(QDir().mkpath(dir));
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(folderBefore)), 0);
    }
    if (fileBefore >= 0) {
        QVERIFY(StateFile(path()).setRows({}));
        QCOMPARE(::chmod(QFile::encodeName(path()).constData(), mode_t(fileBefore)), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(folderBefore)), 0);
    }
    // A umask that would make both readable by everyone.
    const mode_t old = ::umask(0);
    StateFile state(path());
    QVERIFY(state.load());
    if (write)
        QVERIFY(state.putPart({ QStringLiteral("/out/a.part"), QUrl(QStringLiteral("http://h/a")),
                                "\"v\"", 10 }));
    ::umask(old);
    QCOMPARE(modeOf(dir), 0700);
    QCOMPARE(modeOf(path()), 0600);
}

void tst_StateFile::credentialsAreNeverWritten()
{
    const QUrl typed(QStringLiteral("https://alice:s3cret@example.org/a.iso?signature=q1"));
    StateFile writer(path());
    QVERIFY(writer.putPart({ QStringLiteral("/out/a.iso.part"), typed, "\"v\"", 10 }));
    QVERIFY(writer.setRows({ { typed, QStringLiteral("/out"), QStringLiteral("a.iso"),
                               QStringLiteral("Paused"), QStringLiteral("Paused"), 10, 5 } }));
    const QByteArray onDisk = fileContents(path());
    QVERIFY2(!onDisk.contains("s3cret") && !onDisk.contains("alice"), onDisk.constData());
    // Needed to continue a signed URL; the file is private instead.
    QVERIFY(onDisk.contains("signature=q1"));

    StateFile reader(path());
    QVERIFY(reader.load());
    const QUrl bare(QStringLiteral("https://example.org/a.iso?signature=q1"));
    QCOMPARE(reader.parts().value(0).url, bare);
    QVERIFY(reader.parts().value(0).hadCredentials);
    QCOMPARE(reader.rows().value(0).url, bare);
    QVERIFY(reader.rows().value(0).hadCredentials);
    // The same URL typed again, with or without them, finds its .part.
    QCOMPARE(reader.partsFor(typed, QStringLiteral("/out")).size(), 1);
    QCOMPARE(reader.partsFor(bare, QStringLiteral("/out")).size(), 1);
    // Written again, the mark stays.
    QVERIFY(reader.setRows(reader.rows()));
    StateFile again(path());
    QVERIFY(again.load());
    QVERIFY(again.rows().value(0).hadCredentials);
}

QTEST_GUILESS_MAIN(tst_StateFile)
#include "tst_statefile.moc"
