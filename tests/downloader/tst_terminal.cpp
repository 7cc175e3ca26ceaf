// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtestsupport.h"
#include "terminalrun.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

// The program with --quit-when-done, as a script or a person at a terminal
// sees it: a line a file and a summary on stdout, a progress line on a
// terminal, the exit status, and Qt's debug lines only when asked for.
class tst_Terminal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aLineAFileAndASummary_data();
    void aLineAFileAndASummary();
    void quietSaysOnlyErrors();
    void debugLinesOnlyWhenVerbose_data();
    void debugLinesOnlyWhenVerbose();
    void aFailureIsToldOnceWhereStdoutIsStderr();
    void progressIsRedrawnInPlaceOnATerminal();
    void aReaderThatGoesAwayEndsNoDownload();
    void theReasonAloneInAnotherLanguage();
    void noDisplayIsNeeded_data();
    void noDisplayIsNeeded();

private:
    QString out() const { return m_tmp->filePath(QStringLiteral("out")); }
    QString home() const { return m_tmp->filePath(QStringLiteral("home")); }
    // The command line of a run: paths on the test server become its URLs.
    QStringList command(const QStringList &arguments) const;

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
};

namespace {
// The times and rates of a line, which vary from run to run, as T and R.
QString withoutTimes(const QString &text)
{
    QString result = text;
    static const QRegularExpression time(
        QStringLiteral(" in (\\d+(\\.\\d)? s|\\d+ min \\d+ s)"));
    static const QRegularExpression rate(QStringLiteral(" \\([^()]*/s\\)"));
    result.replace(time, QStringLiteral(" in T"));
    result.replace(rate, QStringLiteral(" (R/s)"));
    return result;
}

QStringList linesOf(const QByteArray &output)
{
    return withoutTimes(QString::fromLocal8Bit(output)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

void tst_Terminal::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir().mkpath(home()));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
}

void tst_Terminal::cleanup()
{
    m_server.reset();
    m_tmp.reset();
}

QStringList tst_Terminal::command(const QStringList &arguments) const
{
    QStringList result = { QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                           out() };
    for (const QString &argument : arguments)
        result << (argument.startsWith(QLatin1Char('/')) ? m_server->url(argument).toString()
                                                         : argument);
    return result;
}

void tst_Terminal::aLineAFileAndASummary_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");

    // One at a time, so that the lines come in the order of the rows.
    const QString one = QStringLiteral("--parallel=1");
    QTest::newRow("saved") << QStringList { QStringLiteral("/file/e.bin") }
                           << QStringList { QStringLiteral("saved e.bin, 200 KiB in T"),
                                            QStringLiteral("Done: 1 saved; 200 KiB in T (R/s)") }
                           << 0;
    QTest::newRow("saved and failed")
        << QStringList { one, QStringLiteral("/file/e.bin"), QStringLiteral("/status/404"),
                         QStringLiteral("/file/f.bin") }
        << QStringList { QStringLiteral("saved e.bin, 200 KiB in T"),
                         QStringLiteral("failed 404: HTTP 404 Not Found"),
                         QStringLiteral("saved f.bin, 200 KiB in T"),
                         QStringLiteral("Done: 2 saved, 1 failed; 400 KiB in T (R/s)") }
        << 1;
    QTest::newRow("retries run out")
        << QStringList { QStringLiteral("--retries=2"), QStringLiteral("/status/503") }
        << QStringList { QStringLiteral("failed 503: HTTP 503 Service Unavailable (after 2 "
                                        "retries)"),
                         QStringLiteral("Done: 0 saved, 1 failed; 0 B in T") }
        << 1;
    QTest::newRow("size unstated")
        << QStringList { QStringLiteral("/chunked/e.bin") }
        << QStringList { QStringLiteral("saved e.bin, 200 KiB in T, unconfirmed: the server did "
                                        "not state the size"),
                         QStringLiteral("Done: 1 saved; 200 KiB in T (R/s)") }
        << 3;
}

void tst_Terminal::aLineAFileAndASummary()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    const ClientRun client(QStringLiteral(VELMORA_DOWNLOADER_PATH), command(arguments), home());
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, exitCode);
    QCOMPARE(linesOf(client.output), lines);
    // Not a terminal: no progress line, and nothing drawn over.
    QVERIFY(!client.output.contains('\r'));
}

void tst_Terminal::quietSaysOnlyErrors()
{
    const ClientRun client(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                           command({ QStringLiteral("--quiet"), QStringLiteral("/file/e.bin"),
                                     QStringLiteral("/status/404") }),
                           home());
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 1);
    QCOMPARE(client.output, QByteArray());
    QCOMPARE(client.errors, QStringLiteral("velmora-downloader: 404: Failed: HTTP 404 Not Found\n"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("e.bin"))) == m_server->body);
}

void tst_Terminal::debugLinesOnlyWhenVerbose_data()
{
    QTest::addColumn<bool>("window"); // --screenshot: the window, whose table writes a trace
    QTest::addColumn<bool>("verbose");
    QTest::newRow("default") << false << false;
    QTest::newRow("--verbose") << false << true;
    QTest::newRow("window, default") << true << false;
    QTest::newRow("window, --verbose") << true << true;
}

void tst_Terminal::debugLinesOnlyWhenVerbose()
{
    QFETCH(bool, window);
    QFETCH(bool, verbose);
    QStringList arguments = { QStringLiteral("/file/e.bin") };
    if (verbose)
        arguments.prepend(QStringLiteral("--verbose"));
    if (window)
        arguments << QStringLiteral("--screenshot=") + m_tmp->filePath(QStringLiteral("shot.png"));
    const ClientRun client(QStringLiteral(VELMORA_DOWNLOADER_PATH), command(arguments), home());
    QVERIFY(client.finished);
    QVERIFY2(client.exitCode == 0, client.standardError.constData());
    // The table's trace of the statuses it shows: "Row: 0   "55d0..." "Finished"".
    // The terminal alone has no table, and so no trace either way.
    static const QRegularExpression trace(
        QStringLiteral("^Row: 0 +\"[0-9a-f]+\" \"Finished\"$"),
        QRegularExpression::MultilineOption);
    const QString errors = QString::fromLocal8Bit(client.standardError);
    QCOMPARE(trace.match(errors).hasMatch(), window && verbose);
    QCOMPARE(errors.contains(QLatin1String("Row: ")), window && verbose);
    // Either way, stdout is the report alone.
    QCOMPARE(linesOf(client.output).size(), 2);
}

void tst_Terminal::aFailureIsToldOnceWhereStdoutIsStderr()
{
    // As in "2>&1 | tee log": one stream, so the failure is said once, in
    // the report's words.
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(home()));
    client.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy done(&client, &QProcess::finished);
    client.start(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                 command({ QStringLiteral("/status/404") }));
    QVERIFY(client.waitForStarted(30000));
    QVERIFY(done.count() > 0 || done.wait(120000));
    QCOMPARE(client.exitCode(), 1);
    const QString output = QString::fromLocal8Bit(client.readAll());
    QCOMPARE(output.count(QStringLiteral("HTTP 404 Not Found")), 1);
    QVERIFY2(output.contains(QStringLiteral("\nfailed 404: HTTP 404 Not Found\n"))
                 || output.startsWith(QStringLiteral("failed 404: HTTP 404 Not Found\n")),
             qPrintable(output));
}

void tst_Terminal::progressIsRedrawnInPlaceOnATerminal()
{
    // A download of a second or two, so that the line is drawn several
    // times; two files, so that a file's line comes between redraws.
    m_server->chunkSize = 8 * 1024;
    m_server->chunkIntervalMs = 40;
    const int columns = 72;
    const TerminalRun run(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                          command({ QStringLiteral("--parallel=1"), QStringLiteral("/file/e.bin"),
                                    QStringLiteral("/file/f.bin") }),
                          home(), columns);
    if (!run.error.isEmpty())
        QSKIP(qPrintable(run.error));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);

    // Each terminal line, as drawn over and over: the progress lines,
    // then (after the line is blanked) what stays.
    int redraws = 0;
    QStringList kept;
    for (const QStringList &drawn : run.redraws()) {
        for (int i = 0; i < drawn.size(); ++i) {
            const QString &piece = drawn.at(i);
            if (piece.contains(QLatin1Char('%')) && piece.contains(QLatin1String(" of "))) {
                ++redraws;
                QVERIFY2(piece.size() <= columns - 1, qPrintable(piece));
                QVERIFY2(piece.startsWith(QLatin1String("[0/2] e.bin"))
                             || piece.startsWith(QLatin1String("[1/2] f.bin")),
                         qPrintable(piece));
            } else if (i == drawn.size() - 1 && !piece.trimmed().isEmpty()) {
                kept << withoutTimes(piece);
            }
        }
    }
    // Drawn in place over and over, and no more than five times a second
    // (and once after each file's line).
    QVERIFY2(redraws >= 3, qPrintable(QString::fromLocal8Bit(run.output)));
    QVERIFY2(redraws <= run.elapsedMs / 190 + 4,
             qPrintable(QStringLiteral("%1 redraws in %2 ms").arg(redraws).arg(run.elapsedMs)));
    // What stays on the terminal is the report, each line whole.
    QCOMPARE(kept.filter(QRegularExpression(QStringLiteral("^(saved|Done)"))),
             QStringList() << QStringLiteral("saved e.bin, 200 KiB in T")
                           << QStringLiteral("saved f.bin, 200 KiB in T")
                           << QStringLiteral("Done: 2 saved; 400 KiB in T (R/s)"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("f.bin"))) == m_server->body);
}

void tst_Terminal::aReaderThatGoesAwayEndsNoDownload()
{
    // As "velmora-downloader ... | true": stdout's reader is gone before
    // the first line, and the downloads go on to the end. Local files, so
    // that no socket of Qt's has turned SIGPIPE off before the first line,
    // and SIGPIPE as a shell leaves it (this test's own process ignores it).
    const QString source = m_tmp->filePath(QStringLiteral("source"));
    QVERIFY(QDir().mkpath(source));
    QStringList arguments = { QStringLiteral("-c"),
                              QStringLiteral("\"$@\" | true; exit ${PIPESTATUS[0]}"),
                              QStringLiteral("bash"), QStringLiteral("env"),
                              QStringLiteral("--default-signal=PIPE"),
                              QStringLiteral(VELMORA_DOWNLOADER_PATH) };
    arguments << command({ QStringLiteral("--parallel=1") });
    for (const char *name : { "e.bin", "f.bin", "g.bin" }) {
        const QString file = QDir(source).filePath(QString::fromLatin1(name));
        QVERIFY(writeFile(file, m_server->body));
        arguments << QUrl::fromLocalFile(file).toString();
    }
    QProcess client;
    client.setProcessEnvironment(clientEnvironment(home()));
    QSignalSpy done(&client, &QProcess::finished);
    client.start(QStringLiteral("bash"), arguments);
    QVERIFY(client.waitForStarted(30000));
    QVERIFY(done.count() > 0 || done.wait(120000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QCOMPARE(finalFilesIn(out()),
             QStringList() << QStringLiteral("e.bin") << QStringLiteral("f.bin")
                           << QStringLiteral("g.bin"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("g.bin"))) == m_server->body);
}

void tst_Terminal::theReasonAloneInAnotherLanguage()
{
    // The report takes the state's word off a status in the user's
    // language too, not only off the English one.
    QProcessEnvironment german;
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    const ClientRun client(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                           command({ QStringLiteral("/status/404") }), home(), QString(), german);
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 1);
    const QStringList lines = linesOf(client.output);
    if (lines.value(1).startsWith(QLatin1String("Done:")))
        QSKIP("this build has no German translation");
    QCOMPARE(lines.value(0), QStringLiteral("404 fehlgeschlagen: HTTP 404 Not Found"));
}

void tst_Terminal::noDisplayIsNeeded_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: not set
    // As on a server or over ssh: nothing says where a window would go.
    QTest::newRow("no display") << QString();
    // A GUI application would have to load this plugin, and abort.
    QTest::newRow("no such platform plugin") << QStringLiteral("velmora-no-such-platform");
}

void tst_Terminal::noDisplayIsNeeded()
{
    QFETCH(QString, platform);
    QProcessEnvironment environment = clientEnvironment(home());
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Qt names every plugin folder it looks in.
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    QProcess client;
    client.setProcessEnvironment(environment);
    QSignalSpy done(&client, &QProcess::finished);
    client.start(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                 command({ QStringLiteral("--verbose"), QStringLiteral("/file/e.bin"),
                           QStringLiteral("/file/f.bin") }));
    QVERIFY(client.waitForStarted(30000));
    QVERIFY(done.count() > 0 || done.wait(120000));
    const QString errors = QString::fromLocal8Bit(client.readAllStandardError());
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QVERIFY2(client.exitCode() == 0, qPrintable(errors));
    for (const char *name : { "e.bin", "f.bin" })
        QVERIFY(fileContents(QDir(out()).filePath(QString::fromLatin1(name))) == m_server->body);
    QCOMPARE(linesOf(client.readAllStandardOutput()).size(), 3);
    // The plugin loader never looked for a platform plugin. (Whether it
    // speaks at all depends on the transport: Qt's network access loads its
    // TLS backends, libcurl's loads no plugin. A GUI application would have
    // aborted on either row before this.)
    QVERIFY2(!errors.contains(QLatin1String("/platforms")), qPrintable(errors));
}

QTEST_GUILESS_MAIN(tst_Terminal)
#include "tst_terminal.moc"
