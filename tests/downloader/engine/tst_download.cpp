// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "partattributes.h"
#include "statefile.h"
#include "statustext.h"
#include "testhttpserver.h"
#include "tls.h"

#include <QtTest>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

// Download and DownloadManager against a server run by the test itself.
class tst_Download : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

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
    void fullDiskSaysSo();
    void transientFailuresAreRetriedWithResume_data();
    void transientFailuresAreRetriedWithResume();
    void retriesRunOut_data();
    void retriesRunOut();
    void permanentErrorsFailAtOnce_data();
    void permanentErrorsFailAtOnce();
    void retryAfterIsHonoured();
    void longRetryAfterIsCut_data();
    void longRetryAfterIsCut();
    void tooSlowIsRetriedFromThePart();
    void lowestSpeedSparesTheUsersLimits_data();
    void lowestSpeedSparesTheUsersLimits();
    void badRangesRecover_data();
    void badRangesRecover();
    void continuesAcrossRuns_data();
    void continuesAcrossRuns();
    void unstatedSizeIsNeverCalledFinished_data();
    void unstatedSizeIsNeverCalledFinished();
    void partReplacedByLinkIsNeverWrittenThrough_data();
    void partReplacedByLinkIsNeverWrittenThrough();
    void discardPartialDeletesOnlyThePart();
    void removedWhileFinishing_data();
    void removedWhileFinishing();
    void allSlotsReachOneHost_data();
    void allSlotsReachOneHost();
    void partCarriesWhatContinuingNeeds_data();
    void partCarriesWhatContinuingNeeds();
    void finishedFileCarriesItsOrigin_data();
    void finishedFileCarriesItsOrigin();
    void fileSystemWithoutAttributes();
    void renamedOnlyWhenTheLockedFileIsWhole_data();
    void renamedOnlyWhenTheLockedFileIsWhole();
    void tlsFailuresAreNamed_data();
    void tlsFailuresAreNamed();

private:
    Download *create(const QUrl &url);
    // Starts url, waits for some bytes and pauses; the .part holds them.
    Download *startAndPause(const QUrl &url);
    // A .part with these bytes and a record in the state file, as an
    // earlier run leaves them.
    void leavePart(const QString &name, const QUrl &url, const QByteArray &data,
                   const QByteArray &validator, qint64 total);
    QString statePath() const { return m_stateDir->filePath(QStringLiteral("state.json")); }
    static QByteArray contents(const QString &path);
    // The files in the output folder that carry a final name.
    QStringList finalFiles() const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_stateDir; // apart, so that m_tmp holds only the output
    QString m_out;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    QList<Download *> m_downloads;
};

void tst_Download::initTestCase()
{
    // Nothing here may reach the user's own state.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_Download::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_stateDir.reset(new QTemporaryDir);
    QVERIFY(m_stateDir->isValid());
    m_out = m_tmp->filePath(QStringLiteral("out"));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    m_manager->setInactivityTimeoutMs(5000);
    // The pauses between retries, a thousand times shorter; the texts
    // still read in seconds.
    m_manager->setRetryTimeScale(0.001);
    m_manager->setStateFile(statePath());
    // Never the user's own.
    m_manager->setNetrcFile(QString());
}

void tst_Download::cleanup()
{
    qDeleteAll(m_downloads);
    m_downloads.clear();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
    m_stateDir.reset();
}

Download *tst_Download::create(const QUrl &url)
{
    Download *download = m_manager->create(url);
    m_downloads.append(download);
    return download;
}

QByteArray tst_Download::contents(const QString &path)
{
    return fileContents(path);
}

QStringList tst_Download::finalFiles() const
{
    return finalFilesIn(m_out);
}

Download *tst_Download::startAndPause(const QUrl &url)
{
    m_server->chunkSize = 4 * 1024;
    m_server->chunkIntervalMs = 20;
    Download *download = create(url);
    if (!QTest::qWaitFor([download] { return download->received() >= 32 * 1024; }, 10000))
        return nullptr;
    download->pause();
    m_server->chunkIntervalMs = 0;
    return download->state() == Transfer::State::Paused ? download : nullptr;
}

void tst_Download::leavePart(const QString &name, const QUrl &url, const QByteArray &data,
                             const QByteArray &validator, qint64 total)
{
    QVERIFY(QDir().mkpath(m_out));
    const QString path = QDir(m_out).filePath(name + QStringLiteral(".part"));
    QVERIFY(writeFile(path, data));
    StateFile state(statePath());
    QVERIFY(state.putPart({ QFileInfo(path).absoluteFilePath(), url, validator, total }));
    // The manager reads the file when it is set.
    m_manager->setStateFile(statePath());
}

void tst_Download::arrivesByteExact_data()
{
    QTest::addColumn<QString>("source"); // a server path, or "file:" for a local file
    QTest::addColumn<int>("chunkIntervalMs");
    QTest::addColumn<QString>("name");

    QTest::newRow("http at once") << QStringLiteral("/file/a.bin") << 0 << QStringLiteral("a.bin");
    QTest::newRow("http in chunks")
        << QStringLiteral("/file/a.bin") << 5 << QStringLiteral("a.bin");
    QTest::newRow("redirected") << QStringLiteral("/redirect/3/b.bin") << 0
                                << QStringLiteral("b.bin");
    QTest::newRow("20 redirects") << QStringLiteral("/redirect/20/b.bin") << 0
                                  << QStringLiteral("b.bin");
    // curl, wget and aria2 take it as the file.
    QTest::newRow("206 of the whole file unasked")
        << QStringLiteral("/whole206/w.bin") << 0 << QStringLiteral("w.bin");
    QTest::newRow("local file") << QStringLiteral("file:") << 0 << QStringLiteral("source.bin");
}

void tst_Download::arrivesByteExact()
{
    QFETCH(QString, source);
    QFETCH(int, chunkIntervalMs);
    QFETCH(QString, name);
    m_server->chunkIntervalMs = chunkIntervalMs;

    QUrl url = m_server->url(source);
    if (source == QLatin1String("file:")) {
        const QString path = m_tmp->filePath(QStringLiteral("source.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_server->body);
        file.close();
        url = QUrl::fromLocalFile(path);
    }

    Download *download = create(url);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QCOMPARE(download->name(), name);
    QCOMPARE(download->totalSize(), qint64(m_server->body.size()));
    QCOMPARE(download->percent(), 100);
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
    QTRY_VERIFY_WITH_TIMEOUT(download->received() >= 32 * 1024, 10000);
    QCOMPARE(download->state(), Transfer::State::Downloading);
    download->pause();
    QCOMPARE(download->state(), Transfer::State::Paused);
    const qint64 kept = download->received();
    QVERIFY(kept > 0 && kept < m_server->body.size());
    QCOMPARE(QFileInfo(download->partFilePath()).size(), kept);
    QVERIFY(finalFiles().isEmpty());
    QVERIFY(m_server->body.startsWith(contents(download->partFilePath())));

    QStringList texts;
    connect(download, &Transfer::changed, this, [&texts, download] {
        if (texts.isEmpty() || texts.last() != StatusText::sentence(*download))
            texts << StatusText::sentence(*download);
    });
    QSignalSpy done(download, &Transfer::done);
    download->resume();
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Finished);
    QVERIFY(contents(download->filePath()) == m_server->body);
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("p.bin"));
    QVERIFY(!QFileInfo::exists(download->filePath() + QStringLiteral(".part")));

    QCOMPARE(m_server->requests.size(), 2);
    const QByteArray range = "bytes=" + QByteArray::number(kept) + '-';
    QCOMPARE(m_server->requests.at(1).headers.value("range"), range);
    if (rangeSupported) {
        QCOMPARE(m_server->statuses.at(1), 206);
        QCOMPARE(m_server->requests.at(1).headers.value("if-range"), QByteArray("\"v1\""));
        QVERIFY2(texts.contains(QStringLiteral("Downloading (resumed at %1 bytes)").arg(kept)),
                 qPrintable(texts.join(QLatin1Char('|'))));
    } else {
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
    QTest::newRow("dropped mid-body") << QStringLiteral("/drop/d.bin")
                                      // Qt sees a reset or a plain early end, by timing.
                                      << QStringLiteral("Failed: (connection closed by the server|"
                                                        "incomplete: 68266 of 204800 bytes)");
    QTest::newRow("stalled") << QStringLiteral("/stall/s.bin")
                             << QStringLiteral("Failed: timed out: no data for 0.4 s");
    QTest::newRow("redirect loop")
        << QStringLiteral("/loop") << QStringLiteral("Failed: too many redirects");
    QTest::newRow("21 redirects") << QStringLiteral("/redirect/21/b.bin")
                                  << QStringLiteral("Failed: too many redirects");
    QTest::newRow("206 of half the file unasked")
        << QStringLiteral("/part206/h.bin")
        << QStringLiteral("Failed: the server sent part of the file unasked");
    QTest::newRow("no answer") << QStringLiteral(
        "/hang") << QStringLiteral("Failed: timed out: no complete response within 0.4 s");
    // Where Qt alone says "Unknown protocol specified" or nothing for a long
    // time, the row says what the server did.
    QTest::newRow("redirect to file:")
        << QStringLiteral("/tofile")
        << QRegularExpression::escape(QStringLiteral(
               "Failed: HTTP 302 redirect to file:///etc/passwd refused: only http and https "
               "are followed"));
    QTest::newRow("redirect without Location")
        << QStringLiteral("/nolocation")
        << QStringLiteral("Failed: HTTP 302 redirect without a Location header");
    QTest::newRow("header flood") << QStringLiteral(
        "/headerflood") << QStringLiteral("Failed: timed out: no complete response within 0.4 s");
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
    const QRegularExpression expected(QRegularExpression::anchoredPattern(reason));
    QVERIFY2(expected.match(StatusText::sentence(*download)).hasMatch(),
             qPrintable(StatusText::sentence(*download)));
    QCOMPARE(download->rate(), qint64(0));
    QVERIFY2(finalFiles().isEmpty(), qPrintable(finalFiles().join(QLatin1Char(' '))));
    // Nothing more happens to a failed download by itself.
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
}

void tst_Download::rateFallsToZeroWhenStalled()
{
    m_manager->setInactivityTimeoutMs(5000);
    Download *download = create(m_server->url(QStringLiteral("/stall/s.bin")));
    QTRY_COMPARE_WITH_TIMEOUT(download->received(), qint64(1000), 5000);
    QCOMPARE(download->state(), Transfer::State::Downloading);
    QCOMPARE(download->totalSize(), qint64(m_server->body.size()));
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
    QTest::newRow("encoded escape")
        << QByteArray("attachment; filename*=UTF-8''..%2F..%2Fsecret.txt")
        << QStringList { QStringLiteral("secret.txt") };
    QTest::newRow("control characters")
        << QByteArray("attachment; filename=\"evil\x01\x1b[31m.txt\"")
        << QStringList { QStringLiteral("evil__[31m.txt"), QStringLiteral("cd") };
    QTest::newRow("encoded control characters")
        << QByteArray("attachment; filename*=UTF-8''evil%01%1B%5B31m%0A.txt")
        << QStringList { QStringLiteral("evil__[31m_.txt") };
    QTest::newRow("hidden") << QByteArray("attachment; filename=\".profile\"")
                            << QStringList { QStringLiteral("profile") };
    QTest::newRow("nothing left") << QByteArray("attachment; filename=\"..\"")
                                  << QStringList { QStringLiteral("download") };
}

void tst_Download::hostileContentDisposition()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, accepted);

    QUrl url = m_server->url(QStringLiteral("/cd"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(header.toPercentEncoding()));
    url.setQuery(query);

    Download *download = create(url);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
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
    for (const QString &name : { QStringLiteral("a.bin"), QStringLiteral("a (1).bin.part") }) {
        QFile existing(QDir(m_out).filePath(name));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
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
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Failed);
    QVERIFY2(
        StatusText::sentence(*download).startsWith(QLatin1String("Failed: cannot create folder ")),
        qPrintable(StatusText::sentence(*download)));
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
    limited.rlim_cur = 64 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto restore = qScopeGuard([&saved, oldHandler] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    });

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Failed);
    // The system's own words for the error, not "Unknown error".
    QCOMPARE(StatusText::sentence(*download),
             QStringLiteral("Failed: cannot write a (1).bin.part: File too large"));
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("a.bin"));
    QCOMPARE(contents(QDir(m_out).filePath(QStringLiteral("a.bin"))), QByteArray("keep me"));
    // What did reach the disk is a clean start of the file, for a retry.
    const QByteArray part = contents(download->partFilePath());
    QVERIFY(part.size() <= 64 * 1024);
    QVERIFY(m_server->body.startsWith(part));
#else
    QSKIP("needs a file size limit (setrlimit)");
#endif
}

void tst_Download::fullDiskSaysSo()
{
#ifdef Q_OS_LINUX
    // A real full disk: a tmpfs of 64 KiB, for the 200 KiB body.
    QVERIFY(QDir().mkpath(m_out));
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_out });
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
        || mount.exitCode() != 0)
        QSKIP("cannot mount a small tmpfs here (needs root)");
    const auto unmount = qScopeGuard([this] {
        QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_out });
    });

    Download *download = create(m_server->url(QStringLiteral("/file/a.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download),
             QStringLiteral("Failed: cannot write a.bin.part: No space left on device"));
    // Waiting would not make room: no retry.
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(finalFiles().isEmpty());
    const QByteArray part = contents(download->partFilePath());
    QVERIFY(part.size() > 0 && part.size() <= 64 * 1024);
    QVERIFY(m_server->body.startsWith(part));
#else
    QSKIP("needs a Linux tmpfs");
#endif
}

void tst_Download::transientFailuresAreRetriedWithResume_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("failures");
    // The row's text during the first pause, a regular expression.
    QTest::addColumn<QString>("firstRetry");
    QTest::addColumn<bool>("resumes"); // the retry continues a partial body

    const auto status = [](int code, const char *phrase) {
        return QRegularExpression::escape(QStringLiteral("Retrying in 1 s (1 of 5): HTTP %1 %2")
                                              .arg(code)
                                              .arg(QLatin1String(phrase)));
    };
    QTest::newRow("408") << QStringLiteral("/flaky/408/1/t.bin") << 1
                         << status(408, "Request Timeout") << false;
    QTest::newRow("429") << QStringLiteral("/flaky/429/1/t.bin") << 1
                         << status(429, "Too Many Requests") << false;
    QTest::newRow("500") << QStringLiteral("/flaky/500/1/t.bin") << 1
                         << status(500, "Internal Server Error") << false;
    QTest::newRow("502") << QStringLiteral("/flaky/502/1/t.bin") << 1 << status(502, "Bad Gateway")
                         << false;
    QTest::newRow("503 three times")
        << QStringLiteral("/flaky/503/3/t.bin") << 3 << status(503, "Service Unavailable") << false;
    QTest::newRow("504") << QStringLiteral("/flaky/504/1/t.bin") << 1
                         << status(504, "Gateway Timeout") << false;
    // Qt sees an early end either as a closed connection or as a short body.
    QTest::newRow("dropped") << QStringLiteral("/flaky/drop/1/t.bin") << 1
                             << QStringLiteral("Retrying in 1 s \\(1 of 5\\): (connection closed "
                                               "by the server|incomplete: 68266 of 204800 bytes)")
                             << true;
    QTest::newRow("reset") << QStringLiteral("/flaky/reset/1/t.bin") << 1
                           << QStringLiteral("Retrying in 1 s \\(1 of 5\\): (connection closed by "
                                             "the server|incomplete: 68266 of 204800 bytes)")
                           << true;
    QTest::newRow("stalled") << QStringLiteral("/flaky/stall/1/t.bin") << 1
                             << QRegularExpression::escape(QStringLiteral(
                                    "Retrying in 1 s (1 of 5): timed out: no data for 0.4 s"))
                             << true;
}

void tst_Download::transientFailuresAreRetriedWithResume()
{
    QFETCH(QString, path);
    QFETCH(int, failures);
    QFETCH(QString, firstRetry);
    QFETCH(bool, resumes);
    m_manager->setInactivityTimeoutMs(400);

    Download *download = create(m_server->url(path));
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(20000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY(contents(download->filePath()) == m_server->body);
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("t.bin"));
    // One attempt for each failure and one that succeeds. When the server
    // closes before Qt's HTTP channel has read anything, the channel reads
    // what had arrived and also sends the request once more on its own, so the
    // server may count one request more than the client made; the answer to
    // that one reaches nobody.
    const auto attempts =
        std::count(log.texts.cbegin(), log.texts.cend(), QStringLiteral("Connecting"));
    QCOMPARE(int(attempts), failures + 1);
    QVERIFY(m_server->requests.size() >= failures + 1);

    const QRegularExpression first(QRegularExpression::anchoredPattern(firstRetry));
    QVERIFY2(std::any_of(log.texts.cbegin(), log.texts.cend(),
                         [&first](const QString &text) { return first.match(text).hasMatch(); }),
             qPrintable(log.joined()));
    // The pause grows: 1 s, 2 s, 4 s.
    if (failures == 3) {
        QVERIFY2(log.containsStart(QStringLiteral("Retrying in 2 s (2 of 5): HTTP 503")),
                 qPrintable(log.joined()));
        QVERIFY2(log.containsStart(QStringLiteral("Retrying in 4 s (3 of 5): HTTP 503")),
                 qPrintable(log.joined()));
    }
    // What was on disk is kept and continued, guarded by the validator.
    const QList<QByteArray> ranges = m_server->ranges();
    if (resumes) {
        QVERIFY2(ranges.last().startsWith("bytes=") && ranges.last() != "bytes=0-",
                 ranges.last().constData());
        QCOMPARE(m_server->requests.last().headers.value("if-range"), QByteArray("\"v1\""));
        QCOMPARE(m_server->statuses.last(), 206);
    } else {
        QVERIFY(ranges.last().isEmpty());
    }
}

void tst_Download::retriesRunOut_data()
{
    QTest::addColumn<QString>("path"); // empty: a port where nobody listens
    QTest::addColumn<QString>("reason");

    QTest::newRow("503 for ever") << QStringLiteral("/status/503")
                                  << QStringLiteral("HTTP 503 Service Unavailable");
    QTest::newRow("refused") << QString() << QStringLiteral("connection refused");
}

void tst_Download::retriesRunOut()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    m_manager->setMaxRetries(2);

    QUrl url = m_server->url(path);
    if (path.isEmpty()) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/x.bin").arg(closed.serverPort()));
    }
    Download *download = create(url);
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(20000));
    QCOMPARE(download->state(), Transfer::State::Failed);
    QCOMPARE(StatusText::sentence(*download),
             QStringLiteral("Failed: %1 (after 2 retries)").arg(reason));
    QVERIFY2(log.contains(QStringLiteral("Retrying in 1 s (1 of 2): %1").arg(reason)),
             qPrintable(log.joined()));
    QVERIFY2(log.contains(QStringLiteral("Retrying in 2 s (2 of 2): %1").arg(reason)),
             qPrintable(log.joined()));
    if (!path.isEmpty())
        QCOMPARE(m_server->requests.size(), 3);
    QCOMPARE(download->retriesUsed(), 2);
    QVERIFY(finalFiles().isEmpty());
    QTest::qWait(100);
    QCOMPARE(done.count(), 1);
}

void tst_Download::permanentErrorsFailAtOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("401") << 401
                         << QStringLiteral("Failed: HTTP 401 Unauthorized: the server wants a user "
                                           "name and password; none was in the URL or ~/.netrc");
    QTest::newRow("403") << 403 << QStringLiteral("Failed: HTTP 403 Forbidden");
    QTest::newRow("404") << 404 << QStringLiteral("Failed: HTTP 404 Not Found");
}

void tst_Download::permanentErrorsFailAtOnce()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    Download *download = create(m_server->url(QStringLiteral("/status/%1").arg(status)));
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), text);
    QVERIFY2(!log.containsStart(QStringLiteral("Retrying")), qPrintable(log.joined()));
    QCOMPARE(m_server->requests.size(), 1);
}

void tst_Download::retryAfterIsHonoured()
{
    Download *download = create(m_server->url(QStringLiteral("/retryafter/1/7/w.bin")));
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(20000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    // The server's 7 s, not the first pause of 1 s, counted down, and
    // whose pause it is, until when.
    const QRegularExpression waiting(
        QStringLiteral("^Retrying in 7 s \\(1 of 5\\): HTTP 503 Service Unavailable; the server "
                       "asked for this pause \\(Retry-After\\), until \\d\\d:\\d\\d:\\d\\d$"));
    QVERIFY2(!log.texts.filter(waiting).isEmpty(), qPrintable(log.joined()));
    QVERIFY2(!log.containsStart(QStringLiteral("Retrying in 1 s (1 of 5)"))
                 || log.containsStart(QStringLiteral("Retrying in 7 s")),
             qPrintable(log.joined()));
    QVERIFY(contents(download->filePath()) == m_server->body);
}

// A Retry-After of a year waits no longer than the manager allows; each
// such pause is one of the retries, and the run ends when they are spent.
void tst_Download::longRetryAfterIsCut_data()
{
    QTest::addColumn<int>("refusals"); // 503s before the file
    QTest::addColumn<QString>("text"); // the row's at the end

    QTest::newRow("then the file") << 1 << QStringLiteral("Finished");
    QTest::newRow("retries spent")
        << 9 << QStringLiteral("Failed: HTTP 503 Service Unavailable (after 2 retries)");
}

void tst_Download::longRetryAfterIsCut()
{
    QFETCH(int, refusals);
    QFETCH(QString, text);
    m_manager->setMaxRetries(2);
    m_manager->setMaxServerPauseMs(4000);
    QSignalSpy notices(m_manager.get(), &DownloadManager::serverPause);
    Download *download =
        create(m_server->url(QStringLiteral("/retryafter/%1/31536000/y.bin").arg(refusals)));
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(20000));
    QCOMPARE(StatusText::sentence(*download), text);
    const QString cut = QStringLiteral(
        "HTTP 503 Service Unavailable; the server asked for 31536000 s (Retry-After), cut to the "
        "4 s allowed, until ");
    QVERIFY2(log.containsStart(QStringLiteral("Retrying in 4 s (1 of 2): ") + cut),
             qPrintable(log.joined()));
    // Said where a run that no one watches tells it, once per pause.
    const int pauses = qMin(refusals, 2);
    QCOMPARE(notices.size(), pauses);
    StatusText::Row pausing;
    pausing.state = Transfer::State::Waiting;
    pausing.status = notices.first().at(1).value<TransferStatus>();
    const QString notice =
        notices.first().first().toString() + QStringLiteral(": ") + StatusText::sentence(pausing);
    QVERIFY2(notice.startsWith(QStringLiteral("y.bin: Retrying in 4 s (1 of 2): ") + cut),
             qPrintable(notice));
    QCOMPARE(m_server->requests.size(), pauses + 1);
    QCOMPARE(download->retriesUsed(), pauses);
    if (refusals == 1)
        QVERIFY(contents(download->filePath()) == m_server->body);
    else
        QVERIFY(finalFiles().isEmpty());
}

// A server that trickles is never silent: the lowest speed ends the
// request, and the retry continues from the .part. (The bound and its
// window are small here; the outcome, not the time, is checked.)
void tst_Download::tooSlowIsRetriedFromThePart()
{
    m_manager->setLowSpeedLimit(64 * 1024);
    m_manager->setLowSpeedTimeMs(300);
    m_server->chunkSize = 1024;
    m_server->chunkIntervalMs = 50;
    Download *download = create(m_server->url(QStringLiteral("/file/t.bin")));
    StatusLog log(download);
    // Once it gave up on the trickle, the server sends at once.
    connect(download, &Transfer::changed, this, [this, download] {
        if (download->isRetryPending())
            m_server->chunkIntervalMs = 0;
    });
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(20000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY2(log.containsStart(QStringLiteral(
                 "Retrying in 1 s (1 of 5): too slow: less than 64 KiB/s for 0.3 s")),
             qPrintable(log.joined()));
    QVERIFY(download->retriesUsed() >= 1);
    // The retry asked for the rest, from what the trickle had left.
    QVERIFY(m_server->requests.size() >= 2);
    const QByteArray range = m_server->requests.at(1).headers.value("range");
    QVERIFY2(range.startsWith("bytes=") && range.mid(6).split('-').first().toLongLong() > 0,
             range.constData());
    QVERIFY(contents(download->filePath()) == m_server->body);
    QVERIFY(!QFileInfo::exists(download->filePath() + QStringLiteral(".part")));
}

// A limit of the user's below the bound is the user's choice, not a slow
// server: the download is not ended for it.
void tst_Download::lowestSpeedSparesTheUsersLimits_data()
{
    QTest::addColumn<qint64>("ownLimit");
    QTest::addColumn<qint64>("allLimit");

    QTest::newRow("its own limit") << qint64(32 * 1024) << qint64(0);
    QTest::newRow("the limit for all") << qint64(0) << qint64(32 * 1024);
}

void tst_Download::lowestSpeedSparesTheUsersLimits()
{
    QFETCH(qint64, ownLimit);
    QFETCH(qint64, allLimit);
    m_manager->setLowSpeedLimit(64 * 1024);
    m_manager->setLowSpeedTimeMs(200);
    m_manager->setRateLimit(allLimit);
    m_server->body = m_server->body.left(48 * 1024);
    Download *download = create(m_server->url(QStringLiteral("/file/s.bin")));
    download->setRateLimit(ownLimit);
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(20000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY2(!log.containsStart(QStringLiteral("Retrying")), qPrintable(log.joined()));
    QCOMPARE(download->retriesUsed(), 0);
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(contents(download->filePath()) == m_server->body);
}

void tst_Download::badRangesRecover_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("partBytes"); // what the earlier run left; -1: body plus 100 bytes
    QTest::addColumn<QString>("note"); // a text the row showed on the way
    QTest::addColumn<int>("requests");

    QTest::newRow("416, part complete")
        << QStringLiteral("/range416/r.bin") << 200 * 1024
        << QStringLiteral("Finished (the saved part already held the whole file)") << 1;
    QTest::newRow("416, part too long")
        << QStringLiteral("/range416/r.bin") << -1
        << QStringLiteral("Downloading (restarted: the saved part was longer than the file on the "
                          "server)")
        << 2;
    QTest::newRow("416, part shorter")
        << QStringLiteral("/range416/r.bin") << 50 * 1024
        << QStringLiteral("Downloading (restarted: the server could not continue the saved part)")
        << 2;
    QTest::newRow("206 at the wrong offset")
        << QStringLiteral("/wrongrange/r.bin") << 50 * 1024
        << QStringLiteral("Downloading (restarted: the server resumed at the wrong place)") << 2;
}

void tst_Download::badRangesRecover()
{
    QFETCH(QString, path);
    QFETCH(int, partBytes);
    QFETCH(QString, note);
    QFETCH(int, requests);

    const QByteArray part =
        partBytes < 0 ? m_server->body + QByteArray(100, 'x') : m_server->body.left(partBytes);
    const QUrl url = m_server->url(path);
    leavePart(QStringLiteral("r.bin"), url, part, "\"v1\"", m_server->body.size());

    Download *download = create(url);
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(download->state(), Transfer::State::Finished);
    QVERIFY2(log.contains(note), qPrintable(log.joined()));
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("r.bin"));
    QVERIFY(contents(download->filePath()) == m_server->body);
    QCOMPARE(m_server->requests.size(), requests);
    QCOMPARE(m_server->requests.first().headers.value("range"),
             "bytes=" + QByteArray::number(part.size()) + '-');
    if (requests > 1)
        QVERIFY(m_server->requests.last().headers.value("range").isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(m_out).filePath(QStringLiteral("r.bin.part"))));
    StateFile state(statePath());
    QVERIFY(state.load());
    QVERIFY(state.parts().isEmpty());
}

void tst_Download::continuesAcrossRuns_data()
{
    QTest::addColumn<bool>("changedOnServer");

    QTest::newRow("same version") << false;
    QTest::newRow("changed on the server") << true;
}

void tst_Download::continuesAcrossRuns()
{
    QFETCH(bool, changedOnServer);
    const QUrl url = m_server->url(QStringLiteral("/file/k.bin"));
    Download *first = startAndPause(url);
    QVERIFY(first);
    const qint64 kept = first->received();
    // The run ends: its manager and downloads go, the .part stays.
    m_downloads.removeAll(first);
    delete first;
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    m_manager->setStateFile(statePath());
    QCOMPARE(QFileInfo(QDir(m_out).filePath(QStringLiteral("k.bin.part"))).size(), kept);

    if (changedOnServer) {
        m_server->etag = "\"v2\"";
        std::reverse(m_server->body.begin(), m_server->body.end());
    }
    Download *second = create(url);
    StatusLog log(second);
    QSignalSpy done(second, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*second), QStringLiteral("Finished"));
    // The same name: no "k (1).bin", no stale .part left behind.
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden),
             QStringList() << QStringLiteral("k.bin"));
    QVERIFY(contents(second->filePath()) == m_server->body);
    const TestHttpServer::Request last = m_server->requests.last();
    QCOMPARE(last.headers.value("range"), "bytes=" + QByteArray::number(kept) + '-');
    QCOMPARE(last.headers.value("if-range"), QByteArray("\"v1\""));
    if (changedOnServer) {
        QCOMPARE(m_server->statuses.last(), 200);
        QVERIFY2(
            log.contains(QStringLiteral("Downloading (restarted: the file changed on the server)")),
            qPrintable(log.joined()));
    } else {
        QCOMPARE(m_server->statuses.last(), 206);
        QVERIFY2(log.contains(QStringLiteral("Downloading (resumed at %1 bytes)").arg(kept)),
                 qPrintable(log.joined()));
    }
}

void tst_Download::unstatedSizeIsNeverCalledFinished_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("whole"); // the server sent the whole body, by its own framing

    QTest::newRow("chunked") << QStringLiteral("/chunked/u.bin") << true;
    QTest::newRow("malformed chunk size") << QStringLiteral("/badchunk/u.bin") << false;
    QTest::newRow("closed inside a chunk") << QStringLiteral("/cutchunk/u.bin") << false;
}

void tst_Download::unstatedSizeIsNeverCalledFinished()
{
    QFETCH(QString, path);
    QFETCH(bool, whole);
    m_manager->setMaxRetries(0);

    Download *download = create(m_server->url(path));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    // Qt ends a chunked body at a chunk-size line it cannot read as if
    // the body were complete, and says nothing: without a stated size the
    // client cannot tell, and must not claim the file is whole.
    QVERIFY2(!StatusText::sentence(*download).startsWith(QLatin1String("Finished")),
             qPrintable(StatusText::sentence(*download)));
    if (download->state() == Transfer::State::Finished) {
        QVERIFY(!download->isConfirmed());
        QCOMPARE(StatusText::sentence(*download),
                 QStringLiteral("Unconfirmed: the server did not state the size (%1 bytes saved)")
                     .arg(QFileInfo(download->filePath()).size()));
        if (whole)
            QVERIFY(contents(download->filePath()) == m_server->body);
        else
            QVERIFY(m_server->body.startsWith(contents(download->filePath())));
    } else {
        QVERIFY(!whole);
        QVERIFY2(StatusText::sentence(*download).startsWith(QLatin1String("Failed: ")),
                 qPrintable(StatusText::sentence(*download)));
        QVERIFY(finalFiles().isEmpty());
    }
}

void tst_Download::partReplacedByLinkIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("symbolic link to a file") << QStringLiteral("symlink");
    QTest::newRow("dangling symbolic link") << QStringLiteral("dangling");
    QTest::newRow("hard link") << QStringLiteral("hardlink");
}

void tst_Download::partReplacedByLinkIsNeverWrittenThrough()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    const QString victim = m_tmp->filePath(QStringLiteral("victim.txt"));
    QVERIFY(writeFile(victim, "keep me"));

    Download *download = startAndPause(m_server->url(QStringLiteral("/file/l.bin")));
    QVERIFY(download);
    const QString part = download->partFilePath();
    QVERIFY(QFile::remove(part));
    if (kind == QLatin1String("symlink"))
        QVERIFY(QFile::link(victim, part));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(m_tmp->filePath(QStringLiteral("nowhere")), part));
    else
        QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(part).constData()),
                 0);

    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    download->resume();
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY2(log.contains(
                 QStringLiteral("Downloading (restarted: l.bin.part had been replaced by a link)")),
             qPrintable(log.joined()));
    // Another name, the whole file in it, and nothing written through the link.
    QCOMPARE(download->name(), QStringLiteral("l (1).bin"));
    QVERIFY(contents(download->filePath()) == m_server->body);
    QCOMPARE(contents(victim), QByteArray("keep me"));
    QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("nowhere"))));
    QVERIFY(QFileInfo(part).isSymLink() || QFileInfo(part).exists());
#else
    QSKIP("needs POSIX links");
#endif
}

void tst_Download::discardPartialDeletesOnlyThePart()
{
    Download *download = startAndPause(m_server->url(QStringLiteral("/file/d.bin")));
    QVERIFY(download);
    const QString part = download->partFilePath();
    QVERIFY(QFileInfo::exists(part));
    StateFile before(statePath());
    QVERIFY(before.load());
    QCOMPARE(before.parts().size(), 1);

    QString error;
    QVERIFY2(download->discardPartial(&error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(part));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Cancelled"));
    StateFile after(statePath());
    QVERIFY(after.load());
    QVERIFY(after.parts().isEmpty());

    // A finished file is never deleted.
    Download *finished = create(m_server->url(QStringLiteral("/file/f.bin")));
    QSignalSpy done(finished, &Transfer::done);
    QVERIFY(done.wait(10000));
    QVERIFY(finished->discardPartial());
    QVERIFY(contents(finished->filePath()) == m_server->body);
    QCOMPARE(finished->state(), Transfer::State::Finished);
}

void tst_Download::removedWhileFinishing_data()
{
    QTest::addColumn<bool>("deleted"); // else discarded, as the window's Remove does
    QTest::addColumn<bool>("queued"); // else at once, from within the change

    QTest::newRow("discarded at once") << false << false;
    QTest::newRow("discarded while the file is synced") << false << true;
    QTest::newRow("deleted while the file is synced") << true << true;
}

void tst_Download::removedWhileFinishing()
{
    QFETCH(bool, deleted);
    QFETCH(bool, queued);
    Download *download = create(m_server->url(QStringLiteral("/file/w.bin")));
    QPointer<Download> guard(download);
    const QString part = QDir(m_out).filePath(QStringLiteral("w.bin.part"));
    bool removed = false;
    const auto remove = [this, guard, deleted] {
        if (!guard)
            return;
        if (deleted) {
            m_downloads.removeAll(guard.data());
            delete guard.data();
        } else {
            QVERIFY(guard->discardPartial());
        }
    };
    connect(download, &Transfer::changed, this, [&, download] {
        if (removed || download->state() != Transfer::State::Finishing)
            return;
        removed = true;
        // Posted now, it runs before the sync's answer comes back.
        if (queued)
            QMetaObject::invokeMethod(this, remove, Qt::QueuedConnection);
        else
            remove();
    });
    QTRY_VERIFY(removed);
    // Whatever the disk thread still had to say has arrived by now.
    QTest::qWait(200);
    QCOMPARE(finalFiles(), QStringList());
    if (deleted) {
        QVERIFY(!guard);
        // The .part stays, whole, for a later run.
        QVERIFY(contents(part) == m_server->body);
    } else {
        QCOMPARE(download->state(), Transfer::State::Failed);
        QCOMPARE(StatusText::sentence(*download), QStringLiteral("Cancelled"));
        QVERIFY(!QFileInfo::exists(part));
    }
}

void tst_Download::allSlotsReachOneHost_data()
{
    QTest::addColumn<int>("parallel");

    QTest::newRow("4") << 4;
    QTest::newRow("6, Qt's connections per host") << 6;
    QTest::newRow("7") << 7;
    QTest::newRow("20") << 20;
}

void tst_Download::allSlotsReachOneHost()
{
    // Every slot has a request at the server at once, however many: the
    // server holds each answer at the middle of the body until the gate
    // opens.
    QFETCH(int, parallel);
    m_manager->setMaxActive(parallel);
    QList<Download *> downloads;
    for (int i = 0; i < parallel + 2; ++i)
        downloads << create(m_server->url(QStringLiteral("/gate/m%1.bin").arg(i)));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->heldResponses, parallel, 10000);
    QCOMPARE(m_server->requests.size(), parallel);
    QCOMPARE(downloads.last()->state(), Transfer::State::Waiting);
    // Qt's transport: one network access manager per six of them (curl's
    // has no such limit to work around).
    if (m_manager->network())
        QVERIFY(m_manager->networkCount() >= (parallel + 5) / 6);

    m_server->releaseGate();
    for (Download *download : std::as_const(downloads)) {
        QTRY_VERIFY_WITH_TIMEOUT(download->isDone(), 10000);
        QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
        QVERIFY(contents(download->filePath()) == m_server->body);
    }
    QCOMPARE(m_server->requests.size(), parallel + 2);
}

void tst_Download::partCarriesWhatContinuingNeeds_data()
{
    QTest::addColumn<QString>("url"); // %1: the server's port
    QTest::addColumn<QString>("nextRun");

    const QString plain = QStringLiteral("http://127.0.0.1:%1/flaky/drop/1/o.bin");
    QTest::newRow("state file lost") << plain << QStringLiteral("state file lost");
    QTest::newRow("no state file kept") << plain << QStringLiteral("no state file");
    QTest::newRow("credentials and a query kept off the disk")
        << QStringLiteral("http://user:secret@127.0.0.1:%1/flaky/drop/1/o.bin?signature=abc")
        << QStringLiteral("state file lost");
    QTest::newRow("attribute of another URL") << plain << QStringLiteral("other URL");
}

void tst_Download::partCarriesWhatContinuingNeeds()
{
    // A .part that knows what it is: a run that lost the state file goes on
    // with it instead of starting "o (1).bin" beside it.
    QFETCH(QString, url);
    QFETCH(QString, nextRun);
    if (!hasUserAttributes(m_out))
        QSKIP("the temporary folder's file system has no user extended attributes");
    const QUrl source(url.arg(m_server->port()));
    m_manager->setMaxRetries(0);
    Download *first = create(source);
    QSignalSpy done(first, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(first->state(), Transfer::State::Failed);
    const QString part = QDir(m_out).filePath(QStringLiteral("o.bin.part"));
    const QByteArray kept = contents(part);
    QVERIFY(kept.size() > 0 && kept.size() < m_server->body.size());

    // What it carries, and nothing private.
    const QByteArray attribute = userAttribute(part, "user.velmora.resume");
    QByteArray expected = "velmora-resume 1\nurl http://127.0.0.1:"
        + QByteArray::number(m_server->port()) + "/flaky/drop/1/o.bin\n";
    if (source.hasQuery())
        expected += "query-sha256 "
            + QCryptographicHash::hash("signature=abc", QCryptographicHash::Sha256).toHex() + '\n';
    expected += "validator \"v1\"\ntotal " + QByteArray::number(m_server->body.size()) + '\n';
    QCOMPARE(attribute, expected);

    m_downloads.removeAll(first);
    delete first;
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_out);
    QVERIFY(QFile::remove(statePath()));
    if (nextRun != QLatin1String("no state file"))
        m_manager->setStateFile(statePath());
    if (nextRun == QLatin1String("other URL"))
        QVERIFY(setUserAttribute(
            part, "user.velmora.resume",
            PartAttributes::encodeResume(m_server->url(QStringLiteral("/file/o.bin")), "\"v1\"",
                                         m_server->body.size())));
    const int before = m_server->requests.size();
    Download *second = create(source);
    QSignalSpy secondDone(second, &Transfer::done);
    QVERIFY(secondDone.wait(10000));
    QCOMPARE(StatusText::sentence(*second), QStringLiteral("Finished"));
    if (nextRun == QLatin1String("other URL")) {
        // Not its file: left as it was, and the download goes beside it.
        QCOMPARE(finalFiles(), QStringList() << QStringLiteral("o (1).bin"));
        QVERIFY(contents(part) == kept);
        QCOMPARE(m_server->requests.last().headers.value("range"), QByteArray());
        QVERIFY(contents(QDir(m_out).filePath(QStringLiteral("o (1).bin"))) == m_server->body);
        return;
    }
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("o.bin"));
    QVERIFY(!QFileInfo::exists(part));
    // One request continued the .part. Qt's HTTP channel may also send the
    // first run's request once more by itself after the server's early
    // close, arriving here late; its answer reaches nobody.
    QStringList later;
    for (int i = before; i < m_server->requests.size(); ++i)
        later << QString::fromLatin1(m_server->requests.at(i).headers.value("range"));
    const QString resumed = QStringLiteral("bytes=%1-").arg(kept.size());
    QCOMPARE(later.count(resumed), 1);
    QVERIFY2(later.size() == 1 || (later.size() == 2 && later.contains(QString())),
             qPrintable(later.join(QLatin1String(", "))));
    QVERIFY(contents(QDir(m_out).filePath(QStringLiteral("o.bin"))) == m_server->body);
}

void tst_Download::finishedFileCarriesItsOrigin_data()
{
    QTest::addColumn<QString>("url"); // %1: the server's port

    QTest::newRow("plain") << QStringLiteral("http://127.0.0.1:%1/file/o.bin");
    QTest::newRow("user, password, query and fragment stripped")
        << QStringLiteral("http://user:secret@127.0.0.1:%1/file/o.bin?token=abc#part");
}

void tst_Download::finishedFileCarriesItsOrigin()
{
    // As browsers, curl --xattr and wget --xattr mark what they download.
    QFETCH(QString, url);
    if (!hasUserAttributes(m_out))
        QSKIP("the temporary folder's file system has no user extended attributes");
    Download *download = create(QUrl(url.arg(m_server->port())));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    const QString file = QDir(m_out).filePath(QStringLiteral("o.bin"));
    QVERIFY(contents(file) == m_server->body);
    QCOMPARE(userAttribute(file, "user.xdg.origin.url"),
             "http://127.0.0.1:" + QByteArray::number(m_server->port()) + "/file/o.bin");
    // What continuing needed is gone with the .part.
    QCOMPARE(userAttribute(file, "user.velmora.resume"), QByteArray("<none>"));
}

void tst_Download::fileSystemWithoutAttributes()
{
#ifdef Q_OS_LINUX
    // ramfs keeps no extended attributes at all: downloads, retries with
    // resume and the state file work as before.
    ScratchMount mount(m_out, QStringLiteral("mode=0755"), QStringLiteral("ramfs"));
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.reason()));
    QVERIFY(!hasUserAttributes(m_out));
    Download *download = create(m_server->url(QStringLiteral("/flaky/drop/1/o.bin")));
    StatusLog log(download);
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), QStringLiteral("Finished"));
    QVERIFY2(log.containsStart(QStringLiteral("Downloading (resumed at ")),
             qPrintable(log.joined()));
    QCOMPARE(finalFiles(), QStringList() << QStringLiteral("o.bin"));
    QVERIFY(contents(QDir(m_out).filePath(QStringLiteral("o.bin"))) == m_server->body);
#else
    QSKIP("needs Linux mounts");
#endif
}

void tst_Download::renamedOnlyWhenTheLockedFileIsWhole_data()
{
    QTest::addColumn<QString>("meddling");
    QTest::addColumn<QString>("status");

    // A program that ignores the lock writes into the .part meanwhile.
    QTest::newRow("written into by another program")
        << QStringLiteral("append")
        << QStringLiteral("Failed: g.bin.part holds 204805 bytes, not the 204800 received");
    // The name is given to another file: that one is not the download.
    QTest::newRow("replaced by another file")
        << QStringLiteral("replace") << QStringLiteral("Failed: the file g.bin.part vanished");
    QTest::newRow("moved away") << QStringLiteral("move")
                                << QStringLiteral("Failed: the file g.bin.part vanished");
}

void tst_Download::renamedOnlyWhenTheLockedFileIsWhole()
{
    // Before the rename the download checks, on its own descriptor, that
    // the file holds what it received, and that the name still is that file.
    QFETCH(QString, meddling);
    QFETCH(QString, status);
    Download *download = create(m_server->url(QStringLiteral("/gate/g.bin")));
    const QString part = QDir(m_out).filePath(QStringLiteral("g.bin.part"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() == m_server->body.size() / 2, 10000);
    if (meddling == QLatin1String("append")) {
        QFile other(part);
        QVERIFY(other.open(QIODevice::Append));
        QCOMPARE(other.write("extra"), qint64(5));
    } else {
        QVERIFY(QFile::rename(part, part + QStringLiteral(".moved")));
        if (meddling == QLatin1String("replace"))
            QVERIFY(writeFile(part, "someone else's"));
    }
    QSignalSpy done(download, &Transfer::done);
    m_server->releaseGate();
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), status);
    // Nothing under the final name; what others put there stays as it is.
    QCOMPARE(finalFiles(),
             meddling == QLatin1String("append")
                 ? QStringList()
                 : QStringList { QStringLiteral("g.bin.part.moved") });
    if (meddling == QLatin1String("replace"))
        QCOMPARE(contents(part), QByteArray("someone else's"));
}

QTEST_MAIN(tst_Download)
#include "tst_download.moc"

void tst_Download::tlsFailuresAreNamed_data()
{
    QTest::addColumn<QString>("certificate"); // of support/tls/
    QTest::addColumn<bool>("trustTestAuthority");
    QTest::addColumn<QByteArray>("onlyProtocol");
    QTest::addColumn<QString>("status"); // the row's whole text

    QTest::newRow("trusted") << QStringLiteral("server.pem") << true << QByteArray()
                             << QStringLiteral("Finished");
    QTest::newRow("self-signed")
        << QStringLiteral("selfsigned.pem") << false << QByteArray()
        << QStringLiteral("Failed: TLS: the certificate of host 127.0.0.1 is self-signed");
    QTest::newRow("unknown authority")
        << QStringLiteral("server.pem") << false << QByteArray()
        << QStringLiteral("Failed: TLS: the certificate of host 127.0.0.1 is signed by an unknown "
                          "authority (\"Velmora Test CA\")");
    QTest::newRow("expired") << QStringLiteral("expired.pem") << true << QByteArray()
                             << QStringLiteral("Failed: TLS: the certificate of host 127.0.0.1 "
                                               "has expired (valid until 2021-01-01 12:00:00 UTC)");
    QTest::newRow("expired, unknown authority")
        << QStringLiteral("expired.pem") << false << QByteArray()
        << QStringLiteral("Failed: TLS: the certificate of host 127.0.0.1 is signed by an unknown "
                          "authority (\"Velmora Test CA\"); the certificate of host 127.0.0.1 "
                          "has expired (valid until 2021-01-01 12:00:00 UTC)");
    QTest::newRow("not yet valid")
        << QStringLiteral("notyetvalid.pem") << true << QByteArray()
        << QStringLiteral("Failed: TLS: the certificate of host 127.0.0.1 is not valid yet "
                          "(valid from 2100-01-01 00:00:00 UTC)");
    QTest::newRow("another host") << QStringLiteral("wronghost.pem") << true << QByteArray()
                                  << QStringLiteral(
                                         "Failed: TLS: the certificate of host 127.0.0.1 is for "
                                         "files.example.org or www.example.org, not 127.0.0.1");
    QTest::newRow("TLS 1.0 only")
        << QStringLiteral("server.pem") << true << QByteArray("TLSv1")
        << QStringLiteral("Failed: TLS: the server 127.0.0.1 only offers TLS 1.0, which is not "
                          "safe; TLS 1.2 or later is needed");
    QTest::newRow("TLS 1.1 only")
        << QStringLiteral("server.pem") << true << QByteArray("TLSv1.1")
        << QStringLiteral("Failed: TLS: the server 127.0.0.1 only offers TLS 1.1, which is not "
                          "safe; TLS 1.2 or later is needed");
}

void tst_Download::tlsFailuresAreNamed()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trustTestAuthority);
    QFETCH(QByteArray, onlyProtocol);
    QFETCH(QString, status);
    QString why;
    if (!m_server->useTls(certificate, &why, onlyProtocol))
        QSKIP(qPrintable(why));
    if (!onlyProtocol.isEmpty()) {
        // Some systems' TLS library (Debian 13's OpenSSL) will not speak
        // TLS 1.0 or 1.1 at all, even when asked to by name: then no server
        // here can offer only that, and no client can find out that it does.
        why = m_server->oldProtocolUnavailable(onlyProtocol);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }
    if (trustTestAuthority) {
        QList<QSslCertificate> authorities;
        bool replaces = false;
        QVERIFY(Tls::trustedAuthorities(QProcessEnvironment(),
                                        { testTlsFile(QStringLiteral("ca.pem")) }, &authorities,
                                        &replaces, &why));
        m_manager->setTrustedAuthorities(authorities);
    }
    m_manager->setMaxRetries(3);

    Download *download = create(m_server->url(QStringLiteral("/file/t.bin")));
    QSignalSpy done(download, &Transfer::done);
    QVERIFY(done.wait(10000));
    QCOMPARE(StatusText::sentence(*download), status);
    if (download->state() == Transfer::State::Finished) {
        QVERIFY(contents(download->filePath()) == m_server->body);
        return;
    }
    // Not retried, and nothing of it on disk.
    QVERIFY(finalFiles().isEmpty());
    QVERIFY(m_server->requests.isEmpty());
}
