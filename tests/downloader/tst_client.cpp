// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtestsupport.h"
#include "partattributes.h"
#include "segmentplan.h"
#include "statefile.h"
#include "testhttpproxy.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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
    void longRetryAfterIsCutAndSaid();
    void savedPreferencesAreTheDefaults();
    void helpNamesTheSavedDefaults_data();
    void helpNamesTheSavedDefaults();
    void continuesWhatAnEarlierRunLeft_data();
    void continuesWhatAnEarlierRunLeft();
    void proxies_data();
    void proxies();
    void https_data();
    void https();
    void credentials_data();
    void credentials();
    void credentialsPerHostAcrossRedirects_data();
    void credentialsPerHostAcrossRedirects();
    void messagesHoldNoSecrets();
    void savedListComesBackAndGoesOn();
    void quitWhenDoneWithUrlsLeavesTheListAlone();
    void damagedStateIsReportedAndReplaced();
    void savedListSurvivesKill();
    void twoClientsOnOneDownload_data();
    void diskErrorsNameTheirCause_data();
    void diskErrorsNameTheirCause();
    void twoClientsOnOneDownload();
    void speedLimitHoldsTheProgram();
    void rangesContinueAfterKill_data();
    void rangesContinueAfterKill();
    void newOptionsTogether_data();
    void newOptionsTogether();

private:
    ClientRun run(const QStringList &arguments, const QString &workingDirectory = QString(),
                  const QProcessEnvironment &environment = QProcessEnvironment());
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

ClientRun tst_Client::run(const QStringList &arguments, const QString &workingDirectory,
                          const QProcessEnvironment &environment)
{
    return ClientRun(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, home(), workingDirectory,
                     environment);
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
    // Found by fuzz_user_url: Qt takes it for a relative local file.
    QTest::newRow("colon first") << QStringList { QStringLiteral(":4/x") }
                                 << QStringLiteral("velmora-downloader: cannot download \":4/x\": "
                                                   "neither a URL nor an existing file\n");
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
    QTest::newRow("speed limit not a rate")
        << QStringList { QStringLiteral("--limit-rate"), QStringLiteral("1x"), url }
        << QStringLiteral("velmora-downloader: --limit-rate \"1x\": not a number of bytes per "
                          "second; give bytes per second such as 200k or 1.5M (k: KiB, M: MiB), "
                          "or 0 for no limit\n");
    QTest::newRow("too many connections")
        << QStringList { QStringLiteral("--connections"), QStringLiteral("17"), url }
        << QStringLiteral(
               "velmora-downloader: --connections takes a whole number from 1 to 16, not \"17\"\n");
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
    // libcurl reports the broken framing and the download fails (whether
    // it is retried first differs between libcurl releases, hence no
    // retries here); Qt 5.15 and 6.4 end such a body as if it were whole,
    // and say nothing: the file is then unconfirmed.
    QTest::newRow("malformed chunk size")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("0"),
                         QStringLiteral("/badchunk/e.bin") }
        << -3 << 1;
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

void tst_Client::savedPreferencesAreTheDefaults()
{
    // As the Preferences dialog leaves them.
    const QString saved = m_tmp->filePath(QStringLiteral("saved"));
    const QString settingsFile =
        home() + QStringLiteral("/config/velmora-downloader/velmora-downloader.conf");
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("downloads/folder"), saved);
        settings.setValue(QStringLiteral("downloads/retries"), 0);
    }
    const QString busy = m_server->url(QStringLiteral("/status/503")).toString();
    const ClientRun first = run({ QStringLiteral("--quit-when-done"),
                                  m_server->url(QStringLiteral("/file/a.bin")).toString(), busy });
    QVERIFY(first.finished);
    QCOMPARE(first.exitCode, 1); // the busy one failed
    QCOMPARE(fileContents(saved + QStringLiteral("/a.bin")), m_server->body);
    // No retry of the busy server.
    QCOMPARE(m_server->requests.size(), 2);

    // The command line's values are this run's, and are not kept.
    const ClientRun second =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(),
              QStringLiteral("--retries"), QStringLiteral("1"),
              m_server->url(QStringLiteral("/file/b.bin")).toString(), busy });
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(fileContents(out() + QStringLiteral("/b.bin")), m_server->body);
    QVERIFY(!QFile::exists(saved + QStringLiteral("/b.bin")));
    QCOMPARE(m_server->requests.size(), 2 + 3);
    const QSettings after(settingsFile, QSettings::IniFormat);
    QCOMPARE(after.value(QStringLiteral("downloads/folder")).toString(), saved);
    QCOMPARE(after.value(QStringLiteral("downloads/retries")).toInt(), 0);
}

void tst_Client::helpNamesTheSavedDefaults_data()
{
    QTest::addColumn<QStringList>("settings"); // key=value, in the downloads group
    QTest::addColumn<QStringList>("expected"); // in the help, %T: the test's folder

    const QStringList builtIn = { QStringLiteral("downloads at once (default: 4)."),
                                  QStringLiteral("where the file ends (default: 5)."),
                                  QStringLiteral("(1 to 16; default: 1),") };
    // As the manual page is made.
    QTest::newRow("nothing saved") << QStringList() << builtIn;
    QTest::newRow("saved") << QStringList { QStringLiteral("parallel=8"),
                                            QStringLiteral("retries=0"),
                                            QStringLiteral("connections=3"),
                                            QStringLiteral("folder=%T/saved") }
                           << QStringList {
                                  QStringLiteral("downloads at once (default: 8, as saved in "
                                                 "Preferences)."),
                                  QStringLiteral("where the file ends (default: 0, as saved in "
                                                 "Preferences)."),
                                  QStringLiteral("(1 to 16; default: 3, as saved in Preferences),"),
                                  QStringLiteral("Save files in <dir> (default: %T/saved, as "
                                                 "saved in Preferences).")
                              };
    // The dialog saves every value, changed or not.
    QTest::newRow("saved as built in")
        << QStringList { QStringLiteral("parallel=4"), QStringLiteral("retries=5"),
                         QStringLiteral("connections=1") }
        << builtIn;
    // Such values are not used either.
    QTest::newRow("damaged")
        << QStringList { QStringLiteral("parallel=many"), QStringLiteral("retries=-1"),
                         QStringLiteral("connections=99") }
        << builtIn;
}

// What --help calls an option's default is what a run without it uses: the
// value saved in the Preferences where there is one of its own.
void tst_Client::helpNamesTheSavedDefaults()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, expected);
    {
        QSettings file(home() + QStringLiteral("/config/velmora-downloader/velmora-downloader.conf"),
                       QSettings::IniFormat);
        for (const QString &setting : std::as_const(settings))
            file.setValue(QStringLiteral("downloads/") + setting.section(QLatin1Char('='), 0, 0),
                          QString(setting.section(QLatin1Char('='), 1))
                              .replace(QLatin1String("%T"), m_tmp->path()));
    }
    const ClientRun help = run({ QStringLiteral("--help") });
    QVERIFY(help.finished);
    QCOMPARE(help.exitCode, 0);
    // As wrapped to the terminal's width, one line.
    const QString text = QString::fromLocal8Bit(help.output).simplified();
    for (QString line : std::as_const(expected)) {
        line.replace(QLatin1String("%T"), m_tmp->path());
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in: ") + text));
    }
    QCOMPARE(int(text.count(QStringLiteral("as saved in Preferences"))),
             int(expected.filter(QStringLiteral("as saved")).size()));
}

void tst_Client::continuesWhatAnEarlierRunLeft_data()
{
    QTest::addColumn<bool>("stateDeleted");

    QTest::newRow("from the state file") << false;
    // The .part's own attribute says what it is.
    QTest::newRow("state file deleted between the runs") << true;
}

void tst_Client::continuesWhatAnEarlierRunLeft()
{
    QFETCH(bool, stateDeleted);
    if (stateDeleted && !hasUserAttributes(out()))
        QSKIP("the temporary folder's file system has no user extended attributes");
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
    if (stateDeleted)
        QVERIFY(QFile::remove(ClientRun::statePath(home())));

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

void tst_Client::proxies_data()
{
    // "name=value|..." and options; %P is the logging proxy's URL, %A the
    // same with user "me" and password "s3cret".
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<bool>("proxyWantsPassword");

    const QString http = QStringLiteral("127.0.0.1");
    const QStringList none;
    const auto row = [](const char *name, const QString &environment, const QStringList &options,
                        const QString &host, bool viaProxy, bool password = false) {
        QTest::newRow(name) << environment << options << host << viaProxy << password;
    };
    row("nothing set", QString(), none, http, false);
    // As with curl, loopback is not exempt by itself.
    row("http_proxy, for 127.0.0.1 too", QStringLiteral("http_proxy=%P"), none, http, true);
    row("HTTP_PROXY is not read", QStringLiteral("HTTP_PROXY=%P"), none, http, false);
    row("https_proxy is not for http", QStringLiteral("https_proxy=%P"), none, http, false);
    row("all_proxy", QStringLiteral("all_proxy=%P"), none, http, true);
    row("ALL_PROXY", QStringLiteral("ALL_PROXY=%P"), none, http, true);
    row("no_proxy names the address", QStringLiteral("http_proxy=%P|no_proxy=127.0.0.1"), none,
        http, false);
    row("no_proxy *", QStringLiteral("all_proxy=%P|no_proxy=*"), none, http, false);
    row("no_proxy for another port", QStringLiteral("http_proxy=%P|no_proxy=127.0.0.1:1"), none,
        http, true);
    row("NO_PROXY names the host", QStringLiteral("http_proxy=%P|NO_PROXY=localhost"), none,
        QStringLiteral("localhost"), false);
    row("--proxy", QString(), { QStringLiteral("--proxy"), QStringLiteral("%P") }, http, true);
    row("--proxy \"\" turns http_proxy off", QStringLiteral("http_proxy=%P"),
        { QStringLiteral("--proxy"), QString() }, http, false);
    row("proxy password from its URL", QStringLiteral("http_proxy=%A"), none, http, true, true);
}

void tst_Client::proxies()
{
    QFETCH(QString, environment);
    QFETCH(QStringList, options);
    QFETCH(QString, host);
    QFETCH(bool, viaProxy);
    QFETCH(bool, proxyWantsPassword);
    if (host != QLatin1String("127.0.0.1")
        && !QHostInfo::fromName(host).addresses().contains(QHostAddress(QHostAddress::LocalHost)))
        QSKIP(qPrintable(QStringLiteral("%1 does not name 127.0.0.1 here (no /etc/hosts entry?), "
                                        "where the test server listens")
                             .arg(host)));
    TestHttpProxy proxy;
    QVERIFY(proxy.isListening());
    if (proxyWantsPassword)
        proxy.requiredAuthorization = "Basic " + QByteArray("me:s3cret").toBase64();
    const auto expand = [&proxy](QString text) {
        return text.replace(QLatin1String("%P"), proxy.url())
            .replace(QLatin1String("%A"),
                     QStringLiteral("http://me:s3cret@127.0.0.1:%1").arg(proxy.port()));
    };
    QProcessEnvironment env;
    const QStringList pairs = environment.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs)
        env.insert(pair.section(QLatin1Char('='), 0, 0), expand(pair.section(QLatin1Char('='), 1)));
    QStringList command = { QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                            out() };
    for (const QString &option : options)
        command << expand(option);
    const QString url = QStringLiteral("http://%1:%2/file/p.bin").arg(host).arg(m_server->port());
    command << url;

    const ClientRun client = run(command, QString(), env);
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 0);
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("p.bin"))) == m_server->body);
    QCOMPARE(m_server->requests.size(), 1);
    const QByteArray line = "GET " + url.toLatin1() + " HTTP/1.1";
    if (!viaProxy) {
        QCOMPARE(proxy.requestLines, QVector<QByteArray>());
    } else if (!proxyWantsPassword) {
        QCOMPARE(proxy.requestLines, QVector<QByteArray> { line });
    } else {
        // Asked without, then answered 407, then with the password.
        QCOMPARE(proxy.requestLines.last(), line);
        QCOMPARE(proxy.authorizations.last(), proxy.requiredAuthorization);
    }
}

void tst_Client::https_data()
{
    // %C is support/tls/ca.pem, %D a folder that holds a copy of it, %P the
    // logging proxy.
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QStringList>("environment"); // name=value
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error"); // what the client says; "" for success

    const QStringList trust = { QStringLiteral("--ca-certificate"), QStringLiteral("%C") };
    const QString server = QStringLiteral("server.pem");
    QTest::newRow("unknown authority")
        << server << QStringList() << QStringList()
        << QStringLiteral("TLS: the certificate of host 127.0.0.1 is signed by an unknown "
                          "authority (\"Velmora Test CA\")");
    QTest::newRow("--ca-certificate") << server << QStringList() << trust << QString();
    QTest::newRow("SSL_CERT_FILE")
        << server << QStringList { QStringLiteral("SSL_CERT_FILE=%C") } << QStringList()
        << QString();
    QTest::newRow("SSL_CERT_DIR")
        << server << QStringList { QStringLiteral("SSL_CERT_DIR=%D") } << QStringList()
        << QString();
    QTest::newRow("self-signed, even with a CA file")
        << QStringLiteral("selfsigned.pem") << QStringList() << trust
        << QStringLiteral("TLS: the certificate of host 127.0.0.1 is self-signed");
    QTest::newRow("expired") << QStringLiteral("expired.pem") << QStringList() << trust
                             << QStringLiteral("TLS: the certificate of host 127.0.0.1 has "
                                               "expired (valid until 2021-01-01 12:00:00 UTC)");
    QTest::newRow("through https_proxy")
        << server << QStringList { QStringLiteral("https_proxy=%P") } << trust << QString();
    QTest::newRow("through https_proxy, unknown authority")
        << server << QStringList { QStringLiteral("HTTPS_PROXY=%P") } << QStringList()
        << QStringLiteral("TLS: the certificate of host 127.0.0.1 is signed by an unknown "
                          "authority (\"Velmora Test CA\")");
}

void tst_Client::https()
{
    QFETCH(QString, certificate);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    QString why;
    if (!m_server->useTls(certificate, &why))
        QSKIP(qPrintable(why));
    TestHttpProxy proxy;
    QVERIFY(proxy.isListening());
    const QString ca = testTlsFile(QStringLiteral("ca.pem"));
    const QString dir = m_tmp->filePath(QStringLiteral("authorities"));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(ca, dir + QStringLiteral("/test-ca.pem")));
    const auto expand = [&](QString text) {
        return text.replace(QLatin1String("%C"), ca)
            .replace(QLatin1String("%D"), dir)
            .replace(QLatin1String("%P"), proxy.url());
    };
    QProcessEnvironment env;
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), expand(pair.section(QLatin1Char('='), 1)));
    QStringList command = { QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                            out() };
    for (const QString &option : options)
        command << expand(option);
    const QUrl url = m_server->url(QStringLiteral("/file/s.bin?signature=s3cret"));
    command << url.toString();

    const ClientRun client = run(command, QString(), env);
    QVERIFY(client.finished);
    const bool viaProxy = !environment.isEmpty()
        && environment.first().contains(QLatin1String("_proxy"), Qt::CaseInsensitive);
    QCOMPARE(proxy.requestLines.size(), viaProxy ? 1 : 0);
    if (viaProxy)
        QCOMPARE(proxy.requestLines.first(),
                 QByteArray("CONNECT 127.0.0.1:") + QByteArray::number(m_server->port())
                     + " HTTP/1.1");
    if (error.isEmpty()) {
        QCOMPARE(client.errors, QString());
        QVERIFY2(client.exitCode == 0, client.standardError.constData());
        QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("s.bin"))) == m_server->body);
        return;
    }
    QCOMPARE(client.exitCode, 1);
    QCOMPARE(client.errors, QStringLiteral("velmora-downloader: s.bin: Failed: %1\n").arg(error));
    QVERIFY(finalFilesIn(out()).isEmpty());
    QVERIFY(m_server->requests.isEmpty());
}

// A 503 with a Retry-After of a year ends the run, not after a year: each
// pause is cut to --max-retry-wait, said on stderr, and counted.
void tst_Client::longRetryAfterIsCutAndSaid()
{
    const ClientRun client =
        run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(),
              QStringLiteral("--retries"), QStringLiteral("1"), QStringLiteral("--max-retry-wait"),
              QStringLiteral("3"),
              m_server->url(QStringLiteral("/retryafter/9/31536000/y.bin")).toString() });
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 1);
    QVERIFY2(client.errors.contains(QRegularExpression(
                 QStringLiteral("^velmora-downloader: y.bin: Retrying in 3 s \\(1 of 1\\): HTTP "
                                "503 Service Unavailable; the server asked for 31536000 s "
                                "\\(Retry-After\\), cut to the 3 s allowed, until "
                                "\\d\\d:\\d\\d:\\d\\d$"),
                 QRegularExpression::MultilineOption)),
             qPrintable(client.errors));
    QVERIFY2(client.errors.contains(
                 QStringLiteral("y.bin: Failed: HTTP 503 Service Unavailable (after 1 retry)")),
             qPrintable(client.errors));
    QCOMPARE(m_server->requests.size(), 2);
}

void tst_Client::credentials_data()
{
    // %S is the server, "127.0.0.1:port".
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("netrc"); // ~/.netrc; empty: none
    QTest::addColumn<int>("netrcMode");
    QTest::addColumn<bool>("restored"); // the URL is a row of the saved list
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errors"); // %N: the path of ~/.netrc

    const QString right = QStringLiteral("http://alice:s3cret@%S/auth/file/c.bin");
    const QString bare = QStringLiteral("http://%S/auth/file/c.bin");
    const QByteArray netrc("machine 127.0.0.1 login alice password s3cret\n");
    const QString failed = QStringLiteral("velmora-downloader: c.bin: Failed: HTTP 401 Unauthorized: ");
    QTest::newRow("in the URL") << right << QByteArray() << 0600 << false << 0 << QString();
    QTest::newRow("refused")
        << QStringLiteral("http://alice:wrong@%S/auth/file/c.bin") << QByteArray()
        << 0600 << false << 1 << failed + QStringLiteral("the user name or password was refused\n");
    QTest::newRow("none anywhere")
        << bare << QByteArray() << 0600 << false << 1
        << failed
            + QStringLiteral("the server wants a user name and password; none was in the URL or "
                             "~/.netrc\n");
    QTest::newRow("~/.netrc") << bare << netrc << 0600 << false << 0 << QString();
    QTest::newRow("~/.netrc, quoted, after another machine")
        << bare
        << QByteArray("machine example.org login bob password x\n"
                      "machine 127.0.0.1\n  login \"alice\" password \"s3cret\"\n")
        << 0600 << false << 0 << QString();
    QTest::newRow("~/.netrc default")
        << bare << QByteArray("machine example.org login bob password x\ndefault login alice "
                              "password s3cret\n")
        << 0400 << false << 0 << QString();
    QTest::newRow("~/.netrc readable by others")
        << bare << netrc << 0644 << false << 1
        << QStringLiteral("velmora-downloader: %N can be read or changed by others (mode 0644); "
                          "not used: \"chmod 600 %N\" makes it private\n")
            + failed
            + QStringLiteral("the server wants a user name and password; none was in the URL or "
                             "~/.netrc\n");
    QTest::newRow("restored row that had them")
        << right << QByteArray() << 0600 << true << 1
        << failed
            + QStringLiteral("the user name and password of this URL are not kept between runs; "
                             "give the URL with them again, or put them in ~/.netrc\n");
    QTest::newRow("restored row, ~/.netrc has them")
        << right << netrc << 0600 << true << 0 << QString();
    // Interrupted: the .part and its record stay, the password does not.
    QTest::newRow("interrupted")
        << QStringLiteral("http://alice:s3cret@%S/auth/flaky/drop/1/c.bin")
        << QByteArray() << 0600 << false << 1
        << QStringLiteral("velmora-downloader: c.bin: Failed: (connection closed by the "
                          "server|incomplete: .*)\n");
}

void tst_Client::credentials()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, netrc);
    QFETCH(int, netrcMode);
    QFETCH(bool, restored);
    QFETCH(int, exitCode);
    QFETCH(QString, errors);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    const QUrl target(url.replace(QLatin1String("%S"), server));
    const QString netrcPath = QDir(home()).filePath(QStringLiteral(".netrc"));
    if (!netrc.isEmpty()) {
        QVERIFY(writeFile(netrcPath, netrc));
        QCOMPARE(::chmod(QFile::encodeName(netrcPath).constData(), mode_t(netrcMode)), 0);
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home());
    QStringList command = { QStringLiteral("--quit-when-done"), QStringLiteral("--retries"),
                            QStringLiteral("0") };
    if (restored) {
        StateFile state(ClientRun::statePath(home()));
        QVERIFY(state.setRows({ { target, out(), QString(), QStringLiteral("Downloading"),
                                  QStringLiteral("Downloading"), -1, 0 } }));
    } else {
        command << QStringLiteral("--output-dir") << out() << target.toString();
    }

    const ClientRun client = run(command, QString(), env);
    QVERIFY(client.finished);
    if (errors.contains(QLatin1String("(connection"))) {
        const QRegularExpression expected(QRegularExpression::anchoredPattern(errors));
        QVERIFY2(expected.match(client.errors).hasMatch(), qPrintable(client.errors));
    } else {
        QCOMPARE(client.errors, errors.replace(QLatin1String("%N"), netrcPath));
    }
    QCOMPARE(client.exitCode, exitCode);
    if (exitCode == 0)
        QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("c.bin"))) == m_server->body);
    // Whatever is left on disk, the password is not in it.
    const QByteArray state = fileContents(ClientRun::statePath(home()));
    QVERIFY2(!state.contains("s3cret"), state.constData());
    // A row that had them is marked, so that the next run asks again.
    if (restored && exitCode != 0)
        QVERIFY2(state.contains("\"credentials\": true"), state.constData());
}

// A redirect to another host: that host gets its own ~/.netrc lookup and
// its own count of challenges, and a refusal names it. Two servers, on
// 127.0.0.1 and on localhost, each wanting its own user.
void tst_Client::credentialsPerHostAcrossRedirects_data()
{
    QTest::addColumn<QString>("url"); // %A: the first server
    QTest::addColumn<QByteArray>("netrc");
    QTest::addColumn<int>("exitCode");

    const QByteArray first("machine 127.0.0.1 login alice password s3cret\n");
    const QByteArray second("machine localhost login bob password hunter2\n");
    const QString bare = QStringLiteral("http://%A/auth/away");
    const QString withUser = QStringLiteral("http://alice:s3cret@%A/auth/away");
    QTest::newRow("~/.netrc names both") << bare << first + second << 0;
    QTest::newRow("~/.netrc names the first alone") << bare << first << 1;
    QTest::newRow("URL for the first, ~/.netrc for the second") << withUser << second << 0;
    QTest::newRow("URL for the first, nothing for the second") << withUser << QByteArray() << 1;
}

void tst_Client::credentialsPerHostAcrossRedirects()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, netrc);
    QFETCH(int, exitCode);
    TestHttpServer second;
    QVERIFY(second.isListening());
    second.authUser = "bob";
    second.authPassword = "hunter2";
    second.body = QByteArray(70000, 'b');
    const QString secondServer = QStringLiteral("http://localhost:%1").arg(second.port());
    m_server->awayTo = (secondServer + QStringLiteral("/auth/file/c.bin")).toLatin1();
    if (!netrc.isEmpty()) {
        const QString netrcPath = QDir(home()).filePath(QStringLiteral(".netrc"));
        QVERIFY(writeFile(netrcPath, netrc));
        QCOMPARE(::chmod(QFile::encodeName(netrcPath).constData(), mode_t(0600)), 0);
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home());
    const ClientRun client = run(
        { QStringLiteral("--quit-when-done"), QStringLiteral("--retries"), QStringLiteral("0"),
          QStringLiteral("--output-dir"), out(),
          url.replace(QLatin1String("%A"), QStringLiteral("127.0.0.1:%1").arg(m_server->port())) },
        QString(), env);
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(client.errors.isEmpty(), qPrintable(client.errors));
        QCOMPARE(finalFilesIn(out()), QStringList { QStringLiteral("c.bin") });
        QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("c.bin"))) == second.body);
        return;
    }
    // The second server refused, and is the one named; nothing of the
    // file is under its name.
    QVERIFY2(client.errors.endsWith(
                 QStringLiteral(": Failed: HTTP 401 Unauthorized: %1, where a redirect led, wants "
                                "a user name and password; ~/.netrc has none for it, or they "
                                "were refused\n")
                     .arg(secondServer)),
             qPrintable(client.errors));
    QVERIFY(finalFilesIn(out()).isEmpty());
}

void tst_Client::messagesHoldNoSecrets()
{
    // No file name in the URL: until the server names one, the row is
    // called after the URL, without its user name, password and query.
    const QString url = QStringLiteral("http://alice:s3cret@127.0.0.1:%1/auth/status/404/?sig=q1")
                            .arg(m_server->port());
    const ClientRun client = run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                                   out(), url });
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 1);
    QCOMPARE(client.errors,
             QStringLiteral("velmora-downloader: http://127.0.0.1:%1/auth/status/404/: Failed: "
                            "HTTP 404 Not Found\n")
                 .arg(m_server->port()));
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

void tst_Client::twoClientsOnOneDownload_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("sameHome");

    // The first finishes; the second, which waited, finds its file done.
    QTest::newRow("first finishes, then second") << QStringLiteral("first finishes") << true;
    // The first dies; the second takes its .part over and finishes first.
    QTest::newRow("first killed, second finishes") << QStringLiteral("first killed") << true;
    QTest::newRow("second killed while waiting") << QStringLiteral("second killed") << true;
    // No shared state file: the second learns what the .part is from the
    // .part itself.
    QTest::newRow("separate homes, first finishes") << QStringLiteral("first finishes") << false;
    QTest::newRow("separate homes, first killed") << QStringLiteral("first killed") << false;
}

void tst_Client::twoClientsOnOneDownload()
{
    // Two runs of the program on one URL, folder and home, the second
    // started while the first is in the middle of the file (the server
    // holds its response there).
    QFETCH(QString, ending);
    QFETCH(bool, sameHome);
    if (!sameHome && !hasUserAttributes(out()))
        QSKIP("the temporary folder's file system has no user extended attributes");
    const QString secondHome = sameHome ? home() : m_tmp->filePath(QStringLiteral("home2"));
    const QString url = m_server->url(QStringLiteral("/gate/t.bin")).toString();
    const QStringList arguments = { QStringLiteral("--quit-when-done"),
                                    QStringLiteral("--output-dir"), out(), url };
    const QString part = QDir(out()).filePath(QStringLiteral("t.bin.part"));
    const qint64 half = m_server->body.size() / 2;

    ClientProcess first(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, home());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() == half, 30000);
    ClientProcess second(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, secondHome);
    const QString waiting =
        QStringLiteral("velmora-downloader: t.bin: Waiting: already being downloaded by another "
                       "velmora-downloader, process %1\n")
            .arg(first.pid());
    QVERIFY2(second.waitForMessage(waiting), qPrintable(second.messages()));
    // The second asked for nothing while the first holds the .part: it
    // neither resumed nor restarted the first one's open file.
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(QFileInfo(part).size(), half);

    if (ending == QLatin1String("first finishes")) {
        m_server->releaseGate();
        QCOMPARE(first.finish(), 0);
        QCOMPARE(first.messages(), QString());
        QCOMPARE(second.finish(), 0);
        QCOMPARE(second.messages(),
                 waiting
                     + QStringLiteral("velmora-downloader: t.bin: Finished (completed by another "
                                      "velmora-downloader, process %1)\n")
                           .arg(first.pid()));
        QCOMPARE(m_server->requests.size(), 1);
    } else if (ending == QLatin1String("first killed")) {
        first.kill();
        m_server->releaseGate();
        QCOMPARE(second.finish(), 0);
        QCOMPARE(second.messages(), waiting);
        // It continued where the first one's bytes end.
        QCOMPARE(m_server->requests.size(), 2);
        QCOMPARE(m_server->requests.last().headers.value("range"),
                 "bytes=" + QByteArray::number(half) + '-');
    } else {
        second.kill();
        m_server->releaseGate();
        QCOMPARE(first.finish(), 0);
        QCOMPARE(first.messages(), QString());
        QCOMPARE(m_server->requests.size(), 1);
    }
    // One file, the server's bytes, and nothing left over.
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             QStringList() << QStringLiteral("t.bin"));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("t.bin"))) == m_server->body);
    // (A killed first run's own record, in its own home, is for its next
    // run to find gone.)
    QStringList homes = { secondHome };
    if (sameHome || ending != QLatin1String("first killed"))
        homes << home();
    for (const QString &each : homes) {
        StateFile state(ClientRun::statePath(each));
        QVERIFY(state.load());
        QVERIFY(state.parts().isEmpty());
    }
}

void tst_Client::diskErrorsNameTheirCause_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // %1: the output folder

    const QString cannotWrite = QStringLiteral("t.bin: Failed: cannot write t.bin.part: ");
    QTest::newRow("read-only file system")
        << QStringLiteral("read-only") << cannotWrite + QStringLiteral("Read-only file system");
    QTest::newRow("folder without write permission")
        << QStringLiteral("no permission") << cannotWrite + QStringLiteral("Permission denied");
    QTest::newRow("a file where the folder should be")
        << QStringLiteral("file for folder")
        << QStringLiteral("t.bin: Failed: cannot create folder %1: Not a directory");
    QTest::newRow("a folder where the file should be")
        << QStringLiteral("folder for file") << cannotWrite + QStringLiteral("Is a directory");
    QTest::newRow("full disk")
        << QStringLiteral("full") << cannotWrite + QStringLiteral("No space left on device");
}

void tst_Client::diskErrorsNameTheirCause()
{
#ifdef Q_OS_LINUX
    // Each message names the error of the call that failed, in the system's
    // words, not that of some later call.
    QFETCH(QString, setup);
    QFETCH(QString, message);
    const bool root = ::geteuid() == 0;
    const QUrl url = m_server->url(QStringLiteral("/file/t.bin"));
    QString program = QStringLiteral(VELMORA_DOWNLOADER_PATH);
    QStringList arguments = { QStringLiteral("--quit-when-done") };
    QString dir = out();
    QVERIFY(QDir().mkpath(out()));
    std::unique_ptr<ScratchMount> mount;

    QString wrapper; // what runs the client where it is not run directly
    if (setup == QLatin1String("read-only") || setup == QLatin1String("full")) {
        const QString options = setup == QLatin1String("full") ? QStringLiteral("size=64k")
                                                                : QStringLiteral("ro,size=64k");
        if (root) {
            mount.reset(new ScratchMount(out(), options));
            if (!mount->isMounted())
                QSKIP(qPrintable(mount->reason()));
        } else {
            // A user namespace of its own, where the client may mount.
            arguments.prepend(program);
            arguments = QStringList { QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                      QStringLiteral("--mount"), QStringLiteral("sh"),
                                      QStringLiteral("-c"),
                                      QStringLiteral("mount -t tmpfs -o %1 tmpfs \"$0\" && exec "
                                                     "\"$@\"")
                                          .arg(options),
                                      out() }
                + arguments;
            program = wrapper = QStringLiteral("unshare");
        }
    } else if (setup == QLatin1String("no permission")) {
        QVERIFY(QFile::setPermissions(out(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::ExeOther));
        if (root) {
            // Root writes anywhere: the client runs as nobody, with a home
            // of its own.
            QVERIFY(QFile::setPermissions(m_tmp->path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ExeGroup | QFile::ExeOther));
            QVERIFY(::chown(QFile::encodeName(home()).constData(), 65534, 65534) == 0);
            arguments.prepend(program);
            arguments = QStringList { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                      QStringLiteral("--clear-groups"), QStringLiteral("--") }
                + arguments;
            program = wrapper = QStringLiteral("setpriv");
        }
    } else if (setup == QLatin1String("file for folder")) {
        QVERIFY(writeFile(QDir(out()).filePath(QStringLiteral("blocker")), "keep"));
        dir = QDir(out()).filePath(QStringLiteral("blocker/sub"));
    } else if (setup == QLatin1String("folder for file")) {
        // A row of the saved list whose .part has become a folder.
        QVERIFY(QDir().mkpath(QDir(out()).filePath(QStringLiteral("t.bin.part/inside"))));
        StateFile state(ClientRun::statePath(home()));
        QVERIFY(state.setRows({ { url, QDir(out()).absolutePath(), QStringLiteral("t.bin"),
                                  QStringLiteral("Downloading"), QStringLiteral("Downloading"), -1,
                                  0 } }));
    }
    if (setup != QLatin1String("folder for file"))
        arguments << QStringLiteral("--output-dir") << dir << url.toString();

    const ClientRun client(program, arguments, home());
    QVERIFY(client.finished);
    if (!wrapper.isEmpty() && client.errors.isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 cannot run the client here (exit status %2)")
                             .arg(wrapper)
                             .arg(client.exitCode)));
    QCOMPARE(client.errors,
             QStringLiteral("velmora-downloader: ")
                 + (message.contains(QLatin1String("%1")) ? message.arg(dir) : message)
                 + QLatin1Char('\n'));
    QCOMPARE(client.exitCode, 1);
    // Nothing under a final name, nothing changed that was there.
    if (setup == QLatin1String("file for folder"))
        QCOMPARE(fileContents(QDir(out()).filePath(QStringLiteral("blocker"))), QByteArray("keep"));
    else
        QVERIFY(finalFilesIn(out()).isEmpty());
    if (setup == QLatin1String("folder for file"))
        QVERIFY(QFileInfo(QDir(out()).filePath(QStringLiteral("t.bin.part/inside"))).isDir());
    // (A mount of the client's own namespace is gone with it.)
    if (setup == QLatin1String("full") && mount) {
        const QByteArray part = fileContents(QDir(out()).filePath(QStringLiteral("t.bin.part")));
        QVERIFY(part.size() > 0 && part.size() <= 64 * 1024);
        QVERIFY(m_server->body.startsWith(part));
    }
#else
    QSKIP("needs Linux mounts and errno texts");
#endif
}

// --limit-rate holds the program to its rate for that run, and leaves the
// limit kept in the settings alone; without it, the kept one holds. Each
// run takes at least the file's size over the rate, less the bursts: a
// check that a slow machine only makes truer.
void tst_Client::speedLimitHoldsTheProgram()
{
    const qint64 KiB = 1024;
    m_server->body = m_server->body.left(int(192 * KiB));
    const QString config = home() + QStringLiteral("/config/velmora-downloader");
    QVERIFY(QDir().mkpath(config));
    const QString settings = config + QStringLiteral("/velmora-downloader.conf");
    QVERIFY(writeFile(settings, "[downloads]\nspeedLimit=65536\n"));
    const QString url = m_server->url(QStringLiteral("/file/limited.bin")).toString();
    // At least this long, in milliseconds, at a rate: all but two bursts
    // (a tenth of a second each) at that rate.
    const auto least = [this](qint64 rate) {
        return (m_server->body.size() - 2 * rate / 10) * 1000 / rate;
    };

    QElapsedTimer clock;
    clock.start();
    ClientRun client = run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"),
                             out(), QStringLiteral("--limit-rate"), QStringLiteral("128k"), url });
    qint64 took = clock.elapsed();
    QVERIFY(client.finished);
    QCOMPARE(client.errors, QString());
    QCOMPARE(client.exitCode, 0);
    QVERIFY2(took >= least(128 * KiB),
             qPrintable(QStringLiteral("%1 ms, at least %2").arg(took).arg(least(128 * KiB))));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("limited.bin"))) == m_server->body);
    QVERIFY(fileContents(settings).contains("speedLimit=65536"));

    // The kept limit, half the rate: twice as long at least.
    QVERIFY(QFile::remove(QDir(out()).filePath(QStringLiteral("limited.bin"))));
    clock.restart();
    client = run({ QStringLiteral("--quit-when-done"), QStringLiteral("--output-dir"), out(), url });
    took = clock.elapsed();
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 0);
    QVERIFY2(took >= least(64 * KiB),
             qPrintable(QStringLiteral("%1 ms, at least %2").arg(took).arg(least(64 * KiB))));
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("limited.bin"))) == m_server->body);
}

void tst_Client::rangesContinueAfterKill_data()
{
    QTest::addColumn<int>("first"); // connections of the run that is killed
    QTest::addColumn<int>("second"); // and of the run that goes on
    QTest::addColumn<bool>("stateLost"); // the state file is deleted between them

    QTest::newRow("4, then 4") << 4 << 4 << false;
    // The saved ranges wait their turn for the connections there are.
    QTest::newRow("4, then 2") << 4 << 2 << false;
    // More connections than ranges: the widest ones are halved.
    QTest::newRow("2, then 8") << 2 << 8 << false;
    // The .part's own attribute keeps its ranges too.
    QTest::newRow("4, then 4, state file lost") << 4 << 4 << true;
}

void tst_Client::rangesContinueAfterKill()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, stateLost);
    if (stateLost && !hasUserAttributes(out()))
        QSKIP("the test folder's file system keeps no user extended attributes");
    const int MiB = 1024 * 1024;
    m_server->setBodySize(8 * MiB);
    m_server->rateCapPerConnection = MiB / 2;
    const QString url = m_server->url(QStringLiteral("/file/k.bin")).toString();
    const QString statePath = ClientRun::statePath(home());

    // Killed outright once the state file records a good part of every
    // range.
    SegmentPlan::Segments plan;
    {
        ClientProcess client(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                             { QStringLiteral("--quit-when-done"), QStringLiteral("--connections"),
                               QString::number(first), QStringLiteral("--output-dir"), out(),
                               url },
                             home());
        const auto recorded = [&] {
            StateFile state(statePath);
            if (!state.load() || state.parts().size() != 1)
                return false;
            SegmentPlan::Segments saved;
            if (!SegmentPlan::decode(state.parts().first().segments, 8 * MiB, &saved))
                return false;
            return saved.size() == first && SegmentPlan::held(saved) >= MiB;
        };
        QVERIFY2(QTest::qWaitFor(recorded, 60000), qPrintable(client.messages()));
        client.kill();
        StateFile state(statePath);
        QVERIFY(state.load());
        QCOMPARE(state.parts().size(), 1);
        QVERIFY(SegmentPlan::decode(state.parts().first().segments, 8 * MiB, &plan));
        if (stateLost) {
            PartAttributes::Resume resume;
            QVERIFY(PartAttributes::decodeResume(
                userAttribute(QDir(out()).filePath(QStringLiteral("k.bin.part")),
                              PartAttributes::ResumeName),
                &resume));
            QVERIFY(SegmentPlan::decode(resume.segments, 8 * MiB, &plan));
            QVERIFY(QFile::remove(statePath));
        }
    }
    QVERIFY(!SegmentPlan::isComplete(plan));
    const int before = int(m_server->requests.size());

    const ClientRun again = run({ QStringLiteral("--quit-when-done"),
                                  QStringLiteral("--connections"), QString::number(second),
                                  QStringLiteral("--output-dir"), out(), url });
    QVERIFY(again.finished);
    QCOMPARE(again.errors, QString());
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(finalFilesIn(out()), QStringList { QStringLiteral("k.bin") });
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("k.bin"))) == m_server->body);

    // Every unfinished range went on from where the record said, and
    // nothing started over from byte 0.
    const QList<QByteArray> asked = m_server->ranges().mid(before);
    QVERIFY(!asked.contains(QByteArray()));
    for (const SegmentPlan::Segment &segment : std::as_const(plan)) {
        if (segment.isComplete())
            continue;
        const QByteArray start = "bytes=" + QByteArray::number(segment.next()) + '-';
        QVERIFY2(std::any_of(asked.cbegin(), asked.cend(),
                             [&](const QByteArray &range) { return range.startsWith(start); }),
                 qPrintable(QStringLiteral("%1 not among %2")
                                .arg(QString::fromLatin1(start),
                                     QString::fromLatin1(asked.join(", ")))));
    }
    qint64 served = 0;
    for (int i = before; i < m_server->servedBytes.size(); ++i)
        served += m_server->servedBytes.at(i);
    QVERIFY2(served >= 8 * MiB - SegmentPlan::held(plan) && served < 8 * MiB,
             qPrintable(QStringLiteral("%1 bytes served, %2 held")
                            .arg(served)
                            .arg(SegmentPlan::held(plan))));
    StateFile state(statePath);
    QVERIFY(state.load());
    QVERIFY(state.parts().isEmpty());
}

void tst_Client::newOptionsTogether_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("report") << false;
    QTest::newRow("--quiet") << true;
}

// A speed limit, several connections and a checksum on one run, as a user
// types them: the file comes over its ranges, is checked, and a success is
// said on stdout alone (or nowhere with --quiet), with nothing at all on
// stderr, not even a warning of Qt's from before the application is made.
void tst_Client::newOptionsTogether()
{
    QFETCH(bool, quiet);
    const int MiB = 1024 * 1024;
    m_server->setBodySize(4 * MiB);
    const QByteArray digest =
        QCryptographicHash::hash(m_server->body, QCryptographicHash::Sha256).toHex();
    const QString url = m_server->url(QStringLiteral("/file/all.bin")).toString();
    QStringList arguments = { QStringLiteral("--quit-when-done"),
                              QStringLiteral("--output-dir"),
                              out(),
                              QStringLiteral("--limit-rate"),
                              QStringLiteral("64M"),
                              QStringLiteral("--connections"),
                              QStringLiteral("4"),
                              QStringLiteral("--checksum"),
                              QStringLiteral("sha256=") + QString::fromLatin1(digest),
                              url };
    if (quiet)
        arguments.prepend(QStringLiteral("--quiet"));
    const ClientRun client = run(arguments);
    QVERIFY(client.finished);
    QCOMPARE(client.exitCode, 0);
    // Less the offscreen platform's own line, which a desktop does not write.
    QString standardError = QString::fromLocal8Bit(client.standardError);
    standardError.remove(QStringLiteral("This plugin does not support propagateSizeHints()\n"));
    QCOMPARE(standardError, QString());
    QVERIFY(fileContents(QDir(out()).filePath(QStringLiteral("all.bin"))) == m_server->body);
    QVERIFY2(m_server->ranges().size() >= 4, m_server->ranges().join(", ").constData());
    const QString output = QString::fromLocal8Bit(client.output);
    if (quiet) {
        QCOMPARE(output, QString());
    } else {
        QVERIFY2(output.startsWith(QStringLiteral("saved all.bin, 4.00 MiB in "))
                     && output.contains(QStringLiteral(", sha256 ok\nDone: 1 saved; ")),
                 qPrintable(output));
    }
}

QTEST_GUILESS_MAIN(tst_Client)
#include "tst_client.moc"
