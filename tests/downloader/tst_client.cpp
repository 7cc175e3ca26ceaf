// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtestsupport.h"
#include "statefile.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// The client program as a user runs it: its command line, its exit status
// and what it leaves on disk and in its state file.
class tst_Client : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void badInputIsRefusedWithItsReason_data();
    void badInputIsRefusedWithItsReason();
    void urlWithoutScheme_data();
    void urlWithoutScheme();
    void exitStatus_data();
    void exitStatus();
    void continuesWhatAnEarlierRunLeft();
    void savedListComesBackAndGoesOn();
    void quitWhenDoneWithUrlsLeavesTheListAlone();
    void damagedStateIsReportedAndReplaced();
    void savedListSurvivesKill();

private:
    ClientRun run(const QStringList &arguments, const QString &workingDirectory = QString());
    QString out() const { return m_tmp->filePath(QStringLiteral("out")); }
    QString home() const { return m_tmp->filePath(QStringLiteral("home")); }
    // Three rows as a window leaves them: finished, failed, and one that
    // was downloading when the client quit, with its .part.
    void leaveSavedList();

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
};

void tst_Client::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir().mkpath(home()));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
}

void tst_Client::cleanup()
{
    m_server.reset();
    m_tmp.reset();
}

ClientRun tst_Client::run(const QStringList &arguments, const QString &workingDirectory)
{
    return ClientRun(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, home(), workingDirectory);
}

void tst_Client::badInputIsRefusedWithItsReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString url = QStringLiteral("http://127.0.0.1:1/x.bin");
    QTest::newRow("empty output folder")
        << QStringList { QStringLiteral("--output-dir"), QString(), url }
        << QStringLiteral("velmora-downloader: --output-dir needs a folder; it is empty\n");
    QTest::newRow("port out of range")
        << QStringList { QStringLiteral("http://127.0.0.1:99999/x.bin") }
        << QStringLiteral("velmora-downloader: cannot download \"http://127.0.0.1:99999/x.bin\": "
                          "invalid port or port number out of range\n");
    QTest::newRow("port out of range, no scheme")
        << QStringList { QStringLiteral("127.0.0.1:70000/x.bin") }
        << QStringLiteral("velmora-downloader: cannot download \"127.0.0.1:70000/x.bin\": "
                          "invalid port or port number out of range\n");
    QTest::newRow("no host") << QStringList {
        QStringLiteral("http:///x.bin")
    } << QStringLiteral("velmora-downloader: cannot download \"http:///x.bin\": no host name\n");
    QTest::newRow("unsupported scheme")
        << QStringList { QStringLiteral("ftp://example.org/x.bin") }
        << QStringLiteral("velmora-downloader: cannot download \"ftp://example.org/x.bin\": "
                          "unsupported scheme \"ftp\" (http, https and file are supported)\n");
    QTest::newRow("every bad URL is named")
        << QStringList { QStringLiteral("gopher://a/b"), url, QStringLiteral("  ") }
        << QStringLiteral("velmora-downloader: cannot download \"gopher://a/b\": unsupported "
                          "scheme \"gopher\" (http, https and file are supported)\n"
                          "velmora-downloader: cannot download \"  \": empty URL\n");
    QTest::newRow("no parallel downloads")
        << QStringList { QStringLiteral("--parallel"), QStringLiteral("0"), url }
        << QStringLiteral(
               "velmora-downloader: --parallel takes a whole number from 1 to 100, not \"0\"\n");
    QTest::newRow("retries not a number")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("many"), url }
        << QStringLiteral(
               "velmora-downloader: --retries takes a whole number from 0 to 100, not \"many\"\n");
}

void tst_Client::badInputIsRefusedWithItsReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ClientRun client =
        run(QStringList { QStringLiteral("--quit-when-done") } + arguments, m_tmp->path());
    QVERIFY(client.finished);
    QCOMPARE(client.errors, message);
    QCOMPARE(client.exitCode, 2);
    // Nothing started: no request, no file, no state.
    QVERIFY(m_server->requests.isEmpty());
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList() << QStringLiteral("home"));
    QVERIFY(!QFileInfo::exists(ClientRun::statePath(home())));
}

void tst_Client::urlWithoutScheme_data()
{
    QTest::addColumn<QString>("argument"); // %1: the server's port
    QTest::addColumn<bool>("fromServer");

    QTest::newRow("host and path") << QStringLiteral("127.0.0.1:%1/file/s.bin") << true;
    QTest::newRow("existing local file") << QStringLiteral("s.bin") << false;
}

void tst_Client::urlWithoutScheme()
{
    QFETCH(QString, argument);
    QFETCH(bool, fromServer);
    // A local "s.bin" in the working folder, for the second row.
    const QString work = m_tmp->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(writeFile(QDir(work).filePath(QStringLiteral("s.bin")), m_server->body));

    const ClientRun client =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(),
              argument.contains(QLatin1String("%1")) ? argument.arg(m_server->port()) : argument },
            work);
    QVERIFY(client.finished);
    QCOMPARE(client.errors, QString());
    QCOMPARE(client.exitCode, 0);
    QCOMPARE(m_server->requests.size(), fromServer ? 1 : 0);
    QCOMPARE(finalFilesIn(out()), QStringList() << QStringLiteral("s.bin"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("s.bin"))) == m_server->body);
}

void tst_Client::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments"); // server paths; options as they are
    QTest::addColumn<int>("exitCode"); // -3: 3 or 1
    QTest::addColumn<int>("requests");

    QTest::newRow("finished after retries")
        << QStringList { QStringLiteral("/flaky/503/2/e.bin") } << 0 << 3;
    QTest::newRow("permanent error") << QStringList { QStringLiteral("/status/404") } << 1 << 1;
    QTest::newRow("retries run out")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("1"),
                         QStringLiteral("/status/503") }
        << 1 << 2;
    QTest::newRow("no retries") << QStringList { QStringLiteral("--retries"), QStringLiteral("0"),
                                                 QStringLiteral("/status/503") }
                                << 1 << 1;
    QTest::newRow("size unstated") << QStringList { QStringLiteral("/chunked/e.bin") } << 3 << 1;
    // Qt 5.15 and 6.4 end such a body as if it were whole, and say nothing:
    // the file is unconfirmed. A Qt that reports the fault makes it fail.
    QTest::newRow("malformed chunk size")
        << QStringList { QStringLiteral("/badchunk/e.bin") } << -3 << 1;
    QTest::newRow("one of two failed")
        << QStringList { QStringLiteral("/file/e.bin"), QStringLiteral("/status/403") } << 1 << 2;
    QTest::newRow("two at once, one at a time")
        << QStringList { QStringLiteral("--parallel"), QStringLiteral("1"),
                         QStringLiteral("/file/e.bin"), QStringLiteral("/file/f.bin") }
        << 0 << 2;
}

void tst_Client::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(int, requests);
    QStringList command = { QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                            out() };
    for (const QString &argument : arguments)
        command << (argument.startsWith(QLatin1Char('/')) ? m_server->url(argument).toString()
                                                          : argument);
    const ClientRun client = run(command);
    QVERIFY(client.finished);
    if (exitCode == -3)
        QVERIFY2(client.exitCode == 3 || client.exitCode == 1, qPrintable(client.errors));
    else
        QCOMPARE(client.exitCode, exitCode);
    QCOMPARE(m_server->requests.size(), requests);
    // A file under its final name is the whole body, unless the exit status
    // says that this cannot be known; then it is at least a true start.
    for (const QString &name : finalFilesIn(out())) {
        const QByteArray data = fileContents(QDir(out()).filePath(name));
        QVERIFY2(client.exitCode == 3 ? m_server->body.startsWith(data) : data == m_server->body,
                 qPrintable(name));
    }
}

void tst_Client::continuesWhatAnEarlierRunLeft()
{
    // The first run loses the connection after a third and gives up.
    const QString url = m_server->url(QStringLiteral("/flaky/drop/1/c.bin")).toString();
    const ClientRun first =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--retries"), QStringLiteral("0"),
              QStringLiteral("--output-dir"), out(), url });
    QVERIFY(first.finished);
    QCOMPARE(first.exitCode, 1);
    const QString part = QDir(out()).filePath(QStringLiteral("c.bin.part"));
    const qint64 kept = QFileInfo(part).size();
    QVERIFY(kept > 0 && kept < m_server->body.size());
    // Usually one; Qt's HTTP channel can send a request once more on its own
    // when the server closes early (see tst_download).
    const int firstRunRequests = m_server->requests.size();

    // The second run with the same URL and folder continues that .part.
    const ClientRun second =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(), url });
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(QDir(out()).entryList(QDir::Files), QStringList() << QStringLiteral("c.bin"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("c.bin"))) == m_server->body);
    QCOMPARE(m_server->requests.size(), firstRunRequests + 1);
    QCOMPARE(m_server->requests.last().headers.value("range"),
             "bytes=" + QByteArray::number(kept) + '-');
    QCOMPARE(m_server->statuses.last(), 206);
    StateFile state(ClientRun::statePath(home()));
    QVERIFY(state.load());
    QVERIFY(state.parts().isEmpty());
}

void tst_Client::leaveSavedList()
{
    QVERIFY(QDir().mkpath(out()));
    QVERIFY(writeFile(QDir(out()).filePath(QStringLiteral("done.bin")), m_server->body));
    const QString part = QDir(out()).filePath(QStringLiteral("r.bin.part"));
    QVERIFY(writeFile(part, m_server->body.left(50000)));
    const QUrl running = m_server->url(QStringLiteral("/file/r.bin"));
    const QString dir = QDir(out()).absolutePath();

    StateFile state(ClientRun::statePath(home()));
    QVERIFY(state.putPart(
        { QFileInfo(part).absoluteFilePath(), running, "\"v1\"", m_server->body.size() }));
    QVERIFY(state.setRows({
        { m_server->url(QStringLiteral("/file/done.bin")), dir, QStringLiteral("done.bin"),
          QStringLiteral("Finished"), QStringLiteral("Finished"), m_server->body.size(),
          m_server->body.size() },
        { m_server->url(QStringLiteral("/status/404")), dir, QString(), QStringLiteral("Failed"),
          QStringLiteral("Failed: HTTP 404 Not Found"), -1, 0 },
        { running, dir, QStringLiteral("r.bin"), QStringLiteral("Downloading"),
          QStringLiteral("Downloading"), m_server->body.size(), 50000 },
    }));
}

void tst_Client::savedListComesBackAndGoesOn()
{
    leaveSavedList();
    const ClientRun client = run({ QStringLiteral("--quit-when-done") });
    QVERIFY(client.finished);
    QCOMPARE(client.errors, QString());
    // The failed row stays failed.
    QCOMPARE(client.exitCode, 1);
    // Only the row that was downloading went on, from where it was.
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(m_server->requests.first().path, QByteArray("/file/r.bin"));
    QCOMPARE(m_server->requests.first().headers.value("range"), QByteArray("bytes=50000-"));
    QCOMPARE(QDir(out()).entryList(QDir::Files),
             QStringList() << QStringLiteral("done.bin") << QStringLiteral("r.bin"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("r.bin"))) == m_server->body);

    // On quit the list was written back as it ended.
    StateFile state(ClientRun::statePath(home()));
    QVERIFY(state.load());
    QStringList rows;
    for (const StateFile::Row &row : state.rows())
        rows << row.fileName + QLatin1Char(':') + row.statusText;
    QCOMPARE(rows,
             QStringList() << QStringLiteral("done.bin:Finished")
                           << QStringLiteral(":Failed: HTTP 404 Not Found")
                           << QStringLiteral("r.bin:Finished"));
    QVERIFY(state.parts().isEmpty());
}

void tst_Client::quitWhenDoneWithUrlsLeavesTheListAlone()
{
    leaveSavedList();
    const QString statePath = ClientRun::statePath(home());
    StateFile before(statePath);
    QVERIFY(before.load());

    const ClientRun client =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(),
              m_server->url(QStringLiteral("/file/other.bin")).toString() });
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 0);
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("other.bin"))) == m_server->body);
    // The saved rows and the .part of the unfinished one are untouched.
    StateFile after(statePath);
    QVERIFY(after.load());
    QCOMPARE(after.rows().size(), before.rows().size());
    for (int i = 0; i < after.rows().size(); ++i) {
        QCOMPARE(after.rows().at(i).url, before.rows().at(i).url);
        QCOMPARE(after.rows().at(i).statusText, before.rows().at(i).statusText);
    }
    QCOMPARE(after.parts().size(), 1);
    QCOMPARE(QFileInfo(QDir(out()).filePath(QStringLiteral("r.bin.part"))).size(), qint64(50000));
}

void tst_Client::damagedStateIsReportedAndReplaced()
{
    const QString statePath = ClientRun::statePath(home());
    QVERIFY(QDir().mkpath(QFileInfo(statePath).absolutePath()));
    QVERIFY(writeFile(statePath, "{ \"version\": 1, \"rows\": [ {\"url\": "));

    const ClientRun client =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(),
              m_server->url(QStringLiteral("/file/n.bin")).toString() });
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 0);
    QVERIFY2(client.errors.startsWith(QStringLiteral("velmora-downloader: %1 is damaged (")
                                          .arg(QDir::toNativeSeparators(statePath))),
             qPrintable(client.errors));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("n.bin"))) == m_server->body);
    // The damaged file is kept aside for a look, and a sound one replaces it.
    QCOMPARE(fileContents(statePath + QStringLiteral(".damaged")),
             QByteArray("{ \"version\": 1, \"rows\": [ {\"url\": "));
    StateFile state(statePath);
    QVERIFY(state.load());
}

void tst_Client::savedListSurvivesKill()
{
    // A steady stream of rows changing state, one file after another for
    // about five seconds, beside a download that hangs after 1000 bytes.
    m_server->chunkSize = 16 * 1024;
    m_server->chunkIntervalMs = 10;
    const int count = 40;
    const QString hanging = QStringLiteral("/flaky/stall/1/s.bin");
    QStringList arguments = { QStringLiteral("--output-dir"), out(), QStringLiteral("--parallel"),
                              QStringLiteral("2"), m_server->url(hanging).toString() };
    QStringList names = { QStringLiteral("s.bin") };
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("k%1.bin").arg(i);
        arguments << m_server->url(QStringLiteral("/file/") + names.last()).toString();
    }
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(home()));
    client.start(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments);
    QVERIFY(client.waitForStarted(30000));

    // When each file took its final name, as seen from outside; the client
    // is killed outright 2.5 s after the first did, while others still run.
    QElapsedTimer clock;
    clock.start();
    QMap<QString, qint64> appeared;
    while (appeared.isEmpty() || clock.elapsed() - appeared.first() < 2500) {
        QTest::qWait(20);
        for (const QString &name : finalFilesIn(out())) {
            if (!appeared.contains(name))
                appeared.insert(name, clock.elapsed());
        }
        QVERIFY2(client.state() == QProcess::Running, "the client ended before it was killed");
        QVERIFY2(clock.elapsed() < 60000, "no file finished within a minute");
    }
    const qint64 killedAt = clock.elapsed();
    client.kill();
    QVERIFY(client.waitForFinished(10000));
    QVERIFY2(appeared.size() < count, "every file was done before the kill");

    // The saved list is whole, and every file that was done more than a
    // second before the kill is saved as finished (a second more for a
    // loaded machine).
    StateFile state(ClientRun::statePath(home()));
    QVERIFY(state.load());
    QCOMPARE(state.rows().size(), count + 1);
    QMap<QString, QString> saved;
    for (const StateFile::Row &row : state.rows())
        saved.insert(row.url.fileName(), row.state);
    int checked = 0;
    for (auto it = appeared.cbegin(); it != appeared.cend(); ++it) {
        if (killedAt - it.value() < 2000)
            continue;
        QCOMPARE(saved.value(it.key()), QStringLiteral("Finished"));
        ++checked;
    }
    QVERIFY(checked > 0);
    // The hanging download's .part is recorded, so that a later run goes on
    // from it; and every file under a final name is whole.
    QStringList parts;
    for (const StateFile::Part &part : state.parts())
        parts << part.partPath;
    QVERIFY2(parts.contains(
                 QFileInfo(QDir(out()).filePath(QStringLiteral("s.bin.part"))).absoluteFilePath()),
             qPrintable(parts.join(QLatin1Char(' '))));
    for (const QString &name : finalFilesIn(out()))
        QVERIFY2(fileContents(QDir(out()).filePath(name)) == m_server->body, qPrintable(name));

    // The next run brings the list back and finishes it, continuing the
    // hanging one from its 1000 bytes. A file done in the last second
    // before the kill is fetched again, under a name of its own.
    m_server->chunkIntervalMs = 0;
    const int before = m_server->requests.size();
    const ClientRun second = run({ QStringLiteral("--quit-when-done") });
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 0);
    const QStringList files = finalFilesIn(out());
    for (const QString &name : std::as_const(names)) {
        const QString again = QFileInfo(name).completeBaseName() + QStringLiteral(" (");
        QVERIFY2(
            files.contains(name)
                || std::any_of(files.begin(), files.end(),
                               [&again](const QString &file) { return file.startsWith(again); }),
            qPrintable(name));
    }
    for (const QString &name : files)
        QVERIFY2(fileContents(QDir(out()).filePath(name)) == m_server->body, qPrintable(name));
    QList<QByteArray> ranges;
    for (int i = before; i < m_server->requests.size(); ++i) {
        if (m_server->requests.at(i).path == hanging.toLatin1())
            ranges << m_server->requests.at(i).headers.value("range");
    }
    QCOMPARE(ranges, QList<QByteArray>() << QByteArray("bytes=1000-"));
}

QTEST_GUILESS_MAIN(tst_Client)
#include "tst_client.moc"
