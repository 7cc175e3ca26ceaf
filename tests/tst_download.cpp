// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"
#include "downloadmanager.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Download and DownloadManager against a server run by the test itself.
class tst_Download : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before a test function runs and cleanup() after it, once per data row,
    // so the rows of one test share no files, server or downloads.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the test function of the same name, which then
    // runs once per row.
    void arrivesByteExact_data();
    void arrivesByteExact();
    void pauseAndResume_data();
    void pauseAndResume();
    void failures_data();
    void failures();
    void rateFallsToZeroWhenStalled();
    void hostileContentDisposition_data();
    void hostileContentDisposition();
    void existingFileIsNotOverwritten();
    void unusableOutputFolderFailsAndTouchesNothing();
    void failedWriteFailsTheRowAndKeepsWhatIsOnDisk();

private:
    // The returned pointer stays valid until cleanup(), which deletes it; a test must not delete
    // it itself.
    Download *create(const QUrl &url);
    static QByteArray contents(const QString &path);
    // The files in the output folder that carry a final name.
    QStringList finalFiles() const;

    // The temporary folder holds the output folder and whatever a test puts beside it, and deletes
    // both when it is reset.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_out;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    QList<Download *> m_downloads;
};

// The output folder is named here but not created. Tests rely on that: one lets the download make
// it, another puts a regular file in its place. The server and its client share this thread, so a
// test has to wait through the event loop; a blocking wait would stop the server from answering.
void tst_Download::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_out = m_tmp->filePath(QStringLiteral("out"));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    m_manager->setInactivityTimeoutMs(5000);
}

// Runs after a failed check as well. The order matters: downloads go before the manager that
// created them, then the server, and the folder last, when nothing is left that could still be
// writing into it.
void tst_Download::cleanup()
{
    qDeleteAll(m_downloads);
    m_downloads.clear();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

Download *tst_Download::create(const QUrl &url)
{
    Download *download = m_manager->create(url);
    m_downloads.append(download);
    return download;
}

// A file that cannot be opened yields a marker instead of an empty array. An empty array would
// pass body.startsWith(contents(...)), so a missing part file would go unnoticed.
QByteArray tst_Download::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList tst_Download::finalFiles() const
{
    QStringList files = QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Walks backwards so that removeAt() does not shift entries still to be looked at. A folder
    // that does not exist gives an empty list.
    for (int i = files.size() - 1; i >= 0; --i) {
        if (files.at(i).endsWith(QLatin1String(".part")))
            files.removeAt(i);
    }
    return files;
}

void tst_Download::arrivesByteExact_data()
{
    // The column names and types must match the QFETCH lines in the test, which look them up by
    // name at run time.
    QTest::addColumn<QString>("source"); // a server path, or "file:" for a local file
    QTest::addColumn<int>("chunkIntervalMs");
    QTest::addColumn<QString>("name");

    QTest::newRow("http at once") << QStringLiteral("/file/a.bin") << 0 << QStringLiteral("a.bin");
    // At the default chunk size of 16 KiB the 200 KiB body takes 13 chunks, the last one half
    // full, so the client sees many separate reads.
    QTest::newRow("http in chunks")
        << QStringLiteral("/file/a.bin") << 5 << QStringLiteral("a.bin");
    // Three redirects and four requests: /redirect/3 leads to /redirect/2, then /redirect/1, then
    // /file/b.bin. The name has to come from the last URL.
    QTest::newRow("redirected") << QStringLiteral("/redirect/3/b.bin") << 0
                                << QStringLiteral("b.bin");
    QTest::newRow("local file") << QStringLiteral("file:") << 0 << QStringLiteral("source.bin");
}

void tst_Download::arrivesByteExact()
{
    QFETCH(QString, source);
    QFETCH(int, chunkIntervalMs);
    QFETCH(QString, name);
    m_server->chunkIntervalMs = chunkIntervalMs;

    QUrl url = m_server->url(source);
    // The source lies beside the output folder, not in it, so the listing below shows just the
    // copy. The server URL built above is replaced and not requested.
    if (source == QLatin1String("file:")) {
        const QString path = m_tmp->filePath(QStringLiteral("source.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_server->body);
        file.close();
        url = QUrl::fromLocalFile(path);
    }

    Download *download = create(url);
    // The spy has to be connected before the event loop runs again, and wait() counts a signal
    // that arrives while it waits. This works because done comes later, not from inside create().
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->statusText(), QStringLiteral("Finished"));
    QCOMPARE(download->name(), name);
    QCOMPARE(download->totalSize(), qint64(m_server->body.size()));
    QCOMPARE(download->percent(), 100);
    // Lists .part files too, unlike finalFiles(), so this also shows that no partial file was left
    // behind.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList() << name);
    QVERIFY(contents(download->filePath()) == m_server->body);
}

void tst_Download::pauseAndResume_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("rangeSupported");

    QTest::newRow("range") << QStringLiteral("/file/p.bin") << true;
    QTest::newRow("no range") << QStringLiteral("/norange/p.bin") << false;
}

void tst_Download::pauseAndResume()
{
    QFETCH(QString, path);
    QFETCH(bool, rangeSupported);
    // 200 KiB at 4 KiB per 20 ms: a second, time to pause.
    m_server->chunkSize = 4 * 1024;
    m_server->chunkIntervalMs = 20;

    Download *download = create(m_server->url(path));
    // 32 KiB is eight of the fifty chunks, which leaves most of the body unsent when the pause
    // comes.
    QTRY_VERIFY_WITH_TIMEOUT(download->received() >= 32 * 1024, 10000);
    QCOMPARE(download->state(), Transfer::State::Downloading);
    download->pause();
    QCOMPARE(download->state(), Transfer::State::Paused);
    // No events run between pause() and these checks, so the state, the count and the bytes on
    // disk must agree as soon as pause() returns. The count is also the offset that the second
    // request is expected to ask for.
    const qint64 kept = download->received();
    QVERIFY(kept > 0 && kept < m_server->body.size());
    QCOMPARE(QFileInfo(download->partFilePath()).size(), kept);
    QVERIFY(finalFiles().isEmpty());
    QVERIFY(m_server->body.startsWith(contents(download->partFilePath())));

    QStringList texts;
    // The text that tells a resumed transfer from a restarted one is gone by the time done
    // arrives, so each change of text is recorded on the way. Connected before resume() so as not
    // to miss the first one; repeats caused by progress updates are dropped.
    connect(download, &Transfer::changed, this, [&texts, download] {
        if (texts.isEmpty() || texts.last() != download->statusText())
            texts << download->statusText();
    });
    QSignalSpy done(download, &Transfer::done);
    download->resume();
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Finished);
    QVERIFY(contents(download->filePath()) == m_server->body);
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("p.bin"));
    QVERIFY(!QFileInfo::exists(download->filePath() + QStringLiteral(".part")));

    QCOMPARE(m_server->requests.size(), 2);
    // Offsets count from zero, so with N bytes kept the first missing byte is N and the header
    // reads "bytes=N-". It is expected in both rows, as the client learns from the answer whether
    // the server honours it.
    const QByteArray range = "bytes=" + QByteArray::number(kept) + '-';
    QCOMPARE(m_server->requests.at(1).headers.value("range"), range);
    if (rangeSupported) {
        QCOMPARE(m_server->statuses.at(1), 206);
        // The quotes belong to the ETag value. If-Range asks for the rest just when the file is
        // still the same one; /norange sends no ETag, so this is checked for /file alone.
        QCOMPARE(m_server->requests.at(1).headers.value("if-range"), QByteArray("\"v1\""));
        QVERIFY2(texts.contains(QStringLiteral("Downloading (resumed at %1 bytes)").arg(kept)),
                 qPrintable(texts.join(QLatin1Char('|'))));
    } else {
        // A 200 carries the whole body from byte 0. Appending it to the kept part would corrupt
        // the file, which the comparison with the body above would show.
        QCOMPARE(m_server->statuses.at(1), 200);
        QVERIFY2(
            texts.contains(QStringLiteral("Downloading (restarted: the server cannot resume)")),
            qPrintable(texts.join(QLatin1Char('|'))));
    }
}

void tst_Download::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // a regular expression for the whole text

    QTest::newRow("404") << QStringLiteral("/status/404")
                         << QStringLiteral("Failed: HTTP 404 Not Found");
    QTest::newRow("500") << QStringLiteral("/status/500")
                         << QStringLiteral("Failed: HTTP 500 Internal Server Error");
    // The server sends 204800 / 3 = 68266 bytes, rounded down, while Content-Length announces all
    // 204800.
    QTest::newRow("dropped mid-body") << QStringLiteral("/drop/d.bin")
                                      // Qt sees a reset or a plain early end, by timing.
                                      << QStringLiteral("Failed: (connection closed by the server|"
                                                        "incomplete: 68266 of 204800 bytes)");
    // Here the head and 1000 bytes arrive before the silence; in "no answer" not even a status
    // line does. The two read differently, and the 0.4 s in both is the 400 ms set in failures().
    QTest::newRow("stalled") << QStringLiteral("/stall/s.bin")
                             << QStringLiteral("Failed: timed out: no data for 0.4 s");
    QTest::newRow("redirect loop")
        << QStringLiteral("/loop") << QStringLiteral("Failed: too many redirects");
    QTest::newRow("no answer")
        << QStringLiteral("/hang")
        << QStringLiteral("Failed: timed out: no complete response within 0.4 s");
}

void tst_Download::failures()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    m_manager->setInactivityTimeoutMs(400);
    // One attempt: how each failure reads, not how it is retried.
    m_manager->setMaxRetries(0);

    Download *download = create(m_server->url(path));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Failed);
    // The pattern is anchored at both ends, so extra text before or after the reason fails the
    // row. Reasons are regular expressions: parentheses and dots in them are not literal.
    const QRegularExpression expected(QRegularExpression::anchoredPattern(reason));
    QVERIFY2(expected.match(download->statusText()).hasMatch(), qPrintable(download->statusText()));
    QCOMPARE(download->rate(), qint64(0));
    QVERIFY2(finalFiles().isEmpty(), qPrintable(finalFiles().join(QLatin1Char(' '))));
    // Nothing more happens to a failed download by itself.
    QTest::qWait(100);
    // The wait above runs the event loop, so a late retry or a second done signal would have been
    // counted here.
    QCOMPARE(done.count(), 1);
}

void tst_Download::rateFallsToZeroWhenStalled()
{
    // Must stay longer than the three seconds allowed below for the rate to fall. With a shorter
    // timeout the download could fail first, and the final state check would not hold.
    m_manager->setInactivityTimeoutMs(5000);
    Download *download = create(m_server->url(QStringLiteral("/stall/s.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(download->received(), qint64(1000), 5000);
    QCOMPARE(download->state(), Transfer::State::Downloading);
    QCOMPARE(download->totalSize(), qint64(m_server->body.size()));
    // Has to follow the arrival of the 1000 bytes closely, before they drop out of the average.
    QVERIFY(download->rate() > 0);
    // After a second without data the average has nothing left in it.
    QTRY_COMPARE_WITH_TIMEOUT(download->rate(), qint64(0), 3000);
    QCOMPARE(download->state(), Transfer::State::Downloading);
}

void tst_Download::hostileContentDisposition_data()
{
    QTest::addColumn<QByteArray>("header");
    // Any of these names is right. Qt 6.8 and later refuse a header value
    // with control characters outright, so the name comes from the URL
    // ("cd"); older Qt hands the value on and the sanitizer cleans it.
    QTest::addColumn<QStringList>("accepted");

    QTest::newRow("relative escape") << QByteArray("attachment; filename=\"../../etc/passwd\"")
                                     << QStringList { QStringLiteral("passwd") };
    QTest::newRow("absolute path") << QByteArray("attachment; filename=\"/etc/passwd\"")
                                   << QStringList { QStringLiteral("passwd") };
    // The name must be decoded before its folders are cut off: "..%2F..%2Fsecret.txt" becomes
    // "../../secret.txt" and then "secret.txt". Cut first, it would hold no slash to cut at.
    QTest::newRow("encoded escape")
        << QByteArray("attachment; filename*=UTF-8''..%2F..%2Fsecret.txt")
        << QStringList { QStringLiteral("secret.txt") };
    QTest::newRow("control characters")
        << QByteArray("attachment; filename=\"evil\x01\x1b[31m.txt\"")
        << QStringList { QStringLiteral("evil__[31m.txt"), QStringLiteral("cd") };
    // The header itself is plain ASCII here, so one name fits all Qt versions. Bytes 01, 1B and 0A
    // each become an underscore, while %5B is an ordinary bracket and stays.
    QTest::newRow("encoded control characters")
        << QByteArray("attachment; filename*=UTF-8''evil%01%1B%5B31m%0A.txt")
        << QStringList { QStringLiteral("evil__[31m_.txt") };
    QTest::newRow("hidden") << QByteArray("attachment; filename=\".profile\"")
                            << QStringList { QStringLiteral("profile") };
    // Nothing usable remains of "..", and the fallback is the fixed name "download", not the "cd"
    // from the URL.
    QTest::newRow("nothing left") << QByteArray("attachment; filename=\"..\"")
                                  << QStringList { QStringLiteral("download") };
}

void tst_Download::hostileContentDisposition()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, accepted);

    QUrl url = m_server->url(QStringLiteral("/cd"));
    QUrlQuery query;
    // Encoded once more for the trip through the query, so that the server's single decoding gives
    // back the exact header: "%2F" travels as "%252F" and arrives as "%2F".
    query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(header.toPercentEncoding()));
    url.setQuery(query);

    Download *download = create(url);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->statusText(), QStringLiteral("Finished"));
    const QString name = download->name();
    QVERIFY2(accepted.contains(name), qPrintable(name));
    for (const QChar c : name)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(name));
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList() << name);
    // Nothing was written beside the output folder either.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList() << QStringLiteral("out"));
    QVERIFY(contents(QDir(m_out).filePath(name)) == m_server->body);
}

void tst_Download::existingFileIsNotOverwritten()
{
    QVERIFY(QDir().mkpath(m_out));
    // Both kinds of file block a name. "a.bin" is taken outright, and "a (1).bin" is free itself
    // but its part file is not, so the download must move on to "a (2).bin".
    for (const QString &name : { QStringLiteral("a.bin"), QStringLiteral("a (1).bin.part") }) {
        QFile existing(QDir(m_out).filePath(name));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->statusText(), QStringLiteral("Finished"));
    QCOMPARE(download->name(), QStringLiteral("a (2).bin"));
    QCOMPARE(contents(QDir(m_out).filePath(QStringLiteral("a.bin"))), QByteArray("keep me"));
    QCOMPARE(contents(QDir(m_out).filePath(QStringLiteral("a (1).bin.part"))),
             QByteArray("keep me"));
    QVERIFY(contents(QDir(m_out).filePath(QStringLiteral("a (2).bin"))) == m_server->body);
}

void tst_Download::unusableOutputFolderFailsAndTouchesNothing()
{
    // A regular file where the folder should be: no user, root included,
    // can create the folder or write into it.
    QFile blocker(m_out);
    // Creating the file works because init() leaves this path unused.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Failed);
    QVERIFY2(download->statusText().startsWith(QLatin1String("Failed: cannot create folder ")),
             qPrintable(download->statusText()));
    QCOMPARE(contents(m_out), QByteArray("not a folder"));
}

void tst_Download::failedWriteFailsTheRowAndKeepsWhatIsOnDisk()
{
#ifdef Q_OS_UNIX
    QVERIFY(QDir().mkpath(m_out));
    QFile existing(QDir(m_out).filePath(QStringLiteral("a.bin")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    // A file size limit makes writes fail the way a full disk does (EFBIG
    // instead of ENOSPC), without needing a full disk.
    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Lowers the soft limit alone, which lets the process raise it again without privileges. At 64
    // KiB the 200 KiB body cannot fit. The limit applies to files, so the server's socket writes
    // go on as usual.
    limited.rlim_cur = 64 * 1024;
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead, so this has to come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // A failing check returns from the function at once. The guard restores the limit and handler
    // on that path too, so later tests in this process are not affected.
    const auto restore = qScopeGuard([&saved, oldHandler] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    });

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Failed);
    // "a.bin" exists, so the download works under "a (1).bin". The text after the colon is left
    // unchecked.
    QVERIFY2(
        download->statusText().startsWith(QLatin1String("Failed: cannot write a (1).bin.part: ")),
        qPrintable(download->statusText()));
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("a.bin"));
    QCOMPARE(contents(QDir(m_out).filePath(QStringLiteral("a.bin"))), QByteArray("keep me"));
    // What did reach the disk is a clean start of the file, for a retry.
    const QByteArray part = contents(download->partFilePath());
    QVERIFY(part.size() <= 64 * 1024);
    // An unreadable part file fails here, since the marker from contents() is no prefix of the
    // body.
    QVERIFY(m_server->body.startsWith(part));
#else
    QSKIP("needs a file size limit (setrlimit)");
#endif
}

QTEST_MAIN(tst_Download)
#include "tst_download.moc"
