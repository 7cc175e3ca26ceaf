// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "application.h"
#include "commandline.h"
#include "downloadmanager.h"

#include <QtTest>

#include <QSslConfiguration>
#include <QTemporaryDir>

// The program's command line read as main() reads it, without starting the
// program: the values, the defaults, and the message for each bad input.
// tst_client runs the program itself for its exit status and output.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each of these slots is run by Qt Test as a test of its own, and the ones ending in _data
    // fill the table for the slot of the same name.
    void defaults();
    void valuesReachTheManager();
    void savedPreferencesStayUnlessGiven();
    void badInputIsNamed_data();
    void badInputIsNamed();
    void helpNamesEveryOption();
    void authorities_data();
    void authorities();
    void onlyPrints_data();
    void onlyPrints();
    void asksForTerminal_data();
    void asksForTerminal();
    void daemonOptions();
    void limitRate_data();
    void limitRate();
    void checksumsGoToTheirUrls_data();
    void checksumsGoToTheirUrls();
    void checksumsMayGoToTheOpenWindow_data();
    void checksumsMayGoToTheOpenWindow();
    void manyBadLinesAreCountedNotListed();

private:
    // parse() and the static asksFor... functions take the arguments as a program gets them, with
    // its name first. Without that element the first real argument would be taken for the name and
    // lost.
    static QStringList program(const QStringList &arguments)
    {
        return QStringList { QStringLiteral("velmora-downloader") } + arguments;
    }
};

void tst_CommandLine::defaults()
{
    CommandLine commandLine;
    // parse() gives an optional that holds the options if the arguments were good. Here and below,
    // a QVERIFY on it asks just whether there is a value.
    QVERIFY(commandLine.parse(program({})));
    QVERIFY(commandLine.errors().isEmpty());
    // The documented defaults. They are visible in options() even when the option was not given,
    // which is why configure() needs to know more than the value, as
    // savedPreferencesStayUnlessGiven() shows.
    QCOMPARE(commandLine.options().retries, 5);
    QCOMPARE(commandLine.options().parallel, 4);
    QCOMPARE(commandLine.options().connections, 1);
    QVERIFY(!commandLine.options().quitWhenDone);
    QVERIFY(commandLine.options().outputDirectory.isEmpty());
    QVERIFY(commandLine.options().screenshot.isEmpty());
    // No simulated rows unless asked for.
    QVERIFY(!commandLine.options().demo);
    QVERIFY(commandLine.options().urls.isEmpty());

    // Without --output-dir the manager keeps its own default folder.
    DownloadManager manager;
    // A folder that no default would yield. If configure() passed on the empty outputDirectory, or
    // put the default folder in its place, the comparison below would fail.
    manager.setOutputDirectory(QStringLiteral("/somewhere"));
    Application::configure(commandLine.options(), &manager);
    QCOMPARE(manager.outputDirectory(), QStringLiteral("/somewhere"));
    // The manager's own defaults are the same as those of the options, so these lines hold whether
    // configure() writes them or leaves them. They keep the two sets of defaults from drifting
    // apart.
    QCOMPARE(manager.maxRetries(), 5);
    QCOMPARE(manager.maxActive(), 4);
    QCOMPARE(manager.connectionsPerFile(), 1);
    // On unless asked otherwise: below 1 KiB/s for a minute.
    QCOMPARE(manager.lowSpeedLimit(), qint64(1024));
    // The manager counts in milliseconds where the options count in seconds: 60 * 1000 is a
    // minute, and 5 * 60 * 1000 in the next line is five.
    QCOMPARE(manager.lowSpeedTimeMs(), 60 * 1000);
    QCOMPARE(manager.maxServerPauseMs(), qint64(5 * 60 * 1000));
}

void tst_CommandLine::valuesReachTheManager()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CommandLine commandLine;
    // The second one has no scheme and is accepted all the same. A local address and port are
    // enough, as nothing is fetched here.
    const QStringList urls = { QStringLiteral("http://127.0.0.1:1/a.bin"),
                               QStringLiteral("example.org/b.iso") };
    // The numbers sit on the edges of their ranges: 0 for --retries, 100 for --parallel, 16 for
    // --connections. The blanks around the 0 must not make it a bad number. badInputIsNamed() has
    // the values one step outside.
    QVERIFY2(commandLine.parse(program(QStringList {
                 QStringLiteral("--output-dir"), dir.path(), QStringLiteral("--retries"),
                 QStringLiteral(" 0 "), QStringLiteral("--parallel"), QStringLiteral("100"),
                 QStringLiteral("--connections"), QStringLiteral("16"),
                 QStringLiteral("--max-retry-wait"), QStringLiteral("90"),
                 QStringLiteral("--lowest-speed"), QStringLiteral("2k"),
                 QStringLiteral("--lowest-speed-time"), QStringLiteral("30"),
                 QStringLiteral("--quit-when-done"), QStringLiteral("--screenshot"),
                 QStringLiteral("shot.png"), QStringLiteral("--demo") } + urls)),
             qPrintable(commandLine.errors().join(QLatin1Char('\n'))));
    QCOMPARE(commandLine.options().outputDirectory, dir.path());
    QCOMPARE(commandLine.options().retries, 0);
    QCOMPARE(commandLine.options().parallel, 100);
    QVERIFY(commandLine.options().quitWhenDone);
    QCOMPARE(commandLine.options().screenshot, QStringLiteral("shot.png"));
    QVERIFY(commandLine.options().demo);
    // As given: the program parses each again where it adds the row.
    QCOMPARE(commandLine.options().urls, urls);

    DownloadManager manager;
    Application::configure(commandLine.options(), &manager);
    // From here on the values are read back from the manager, which shows that configure() passes
    // on each of them and not just that parse() read them.
    QCOMPARE(manager.outputDirectory(), dir.path());
    QCOMPARE(manager.maxRetries(), 0);
    QCOMPARE(manager.maxActive(), 100);
    QCOMPARE(manager.connectionsPerFile(), 16);
    // Seconds become milliseconds on the way: 90 gives 90000, and the 30 of --lowest-speed-time
    // gives 30000. The k of "2k" is 1024, so the speed is 2048 bytes per second.
    QCOMPARE(manager.maxServerPauseMs(), qint64(90 * 1000));
    QCOMPARE(manager.lowSpeedLimit(), qint64(2048));
    QCOMPARE(manager.lowSpeedTimeMs(), 30 * 1000);
}

void tst_CommandLine::savedPreferencesStayUnlessGiven()
{
    // The program gives the manager the saved preferences first; the
    // command line changes only what it names.
    DownloadManager manager;
    // These stand in for the saved preferences. The values differ from the defaults, such as 9
    // retries against 5 and 12 downloads against 4, so a default written over one of them would
    // show.
    manager.setOutputDirectory(QStringLiteral("/saved"));
    manager.setMaxRetries(9);
    manager.setMaxActive(12);
    manager.setConnectionsPerFile(6);
    manager.setRateLimit(5000);
    manager.setVerifyPublishedChecksums(true);
    manager.setMaxServerPauseMs(7000);
    // 0 is a setting of its own, no bound on the speed, and must not be taken for "not set" and
    // replaced by the 1024 of a new manager.
    manager.setLowSpeedLimit(0);
    manager.setLowSpeedTimeMs(9000);
    CommandLine none;
    QVERIFY(none.parse(program({})));
    // No option was given, so this call must leave all nine values alone.
    Application::configure(none.options(), &manager);
    QCOMPARE(manager.outputDirectory(), QStringLiteral("/saved"));
    QCOMPARE(manager.maxRetries(), 9);
    QCOMPARE(manager.maxActive(), 12);
    QCOMPARE(manager.connectionsPerFile(), 6);
    QCOMPARE(manager.rateLimit(), qint64(5000));
    QVERIFY(manager.verifyPublishedChecksums());
    QCOMPARE(manager.maxServerPauseMs(), qint64(7000));
    QCOMPARE(manager.lowSpeedLimit(), qint64(0));
    QCOMPARE(manager.lowSpeedTimeMs(), 9000);

    // Given as the defaults are, they still count.
    CommandLine given;
    // 5 and 4 are the defaults, but the manager holds 9 and 12 at this point. If configure()
    // compared the value with the default to see whether an option was given, it would skip both
    // and the saved numbers would stay.
    QVERIFY(given.parse(program({ QStringLiteral("--retries"), QStringLiteral("5"),
                                  QStringLiteral("--parallel"), QStringLiteral("4") })));
    Application::configure(given.options(), &manager);
    QCOMPARE(manager.maxRetries(), 5);
    QCOMPARE(manager.maxActive(), 4);
    // The second configure() on the same manager still leaves alone what this command line does
    // not name.
    QCOMPARE(manager.outputDirectory(), QStringLiteral("/saved"));
}

void tst_CommandLine::badInputIsNamed_data()
{
    // The errors are compared as whole texts, so a change of wording in the program has to be made
    // here too.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("errors");

    // A good URL. It is in many of the rows so that the one thing wrong is the option under test.
    const QString url = QStringLiteral("http://127.0.0.1:1/x.bin");
    QTest::newRow("empty output folder")
        << QStringList { QStringLiteral("--output-dir"), QString(), url }
        << QStringList { QStringLiteral("--output-dir needs a folder; it is empty") };
    // Blanks alone count as empty, with the same message, and do not become a folder with a blank
    // name.
    QTest::newRow("blank output folder")
        << QStringList { QStringLiteral("--output-dir"), QStringLiteral("  "), url }
        << QStringList { QStringLiteral("--output-dir needs a folder; it is empty") };
    // The "-1" is taken as the value of --retries and not as an option of its own, so the message
    // is about the range. 0 itself is allowed; valuesReachTheManager() uses it.
    QTest::newRow("retries below range")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("-1") }
        << QStringList { QStringLiteral("--retries takes a whole number from 0 to 100, not \"-1\"") };
    // The first number above the range, since 100 is still allowed.
    QTest::newRow("retries above range")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("101") }
        << QStringList { QStringLiteral("--retries takes a whole number from 0 to 100, not \"101\"") };
    QTest::newRow("retries not a number")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("many"), url }
        << QStringList { QStringLiteral("--retries takes a whole number from 0 to 100, not \"many\"") };
    // 0 is fine for --retries but not here, as the range starts at 1: with no download allowed to
    // run, nothing would ever finish.
    QTest::newRow("no parallel downloads")
        << QStringList { QStringLiteral("--parallel"), QStringLiteral("0"), url }
        << QStringList { QStringLiteral("--parallel takes a whole number from 1 to 100, not \"0\"") };
    // A fraction is refused and not rounded to 2 or 3.
    QTest::newRow("parallel a fraction")
        << QStringList { QStringLiteral("--parallel"), QStringLiteral("2.5") }
        << QStringList { QStringLiteral("--parallel takes a whole number from 1 to 100, not \"2.5\"") };
    QTest::newRow("no connections")
        << QStringList { QStringLiteral("--connections"), QStringLiteral("0"), url }
        << QStringList { QStringLiteral("--connections takes a whole number from 1 to 16, not \"0\"") };
    // One more than the 16 that valuesReachTheManager() gives, so the two tests fix the upper end
    // from both sides.
    QTest::newRow("connections above range")
        << QStringList { QStringLiteral("--connections"), QStringLiteral("17"), url }
        << QStringList { QStringLiteral("--connections takes a whole number from 1 to 16, not \"17\"") };
    QTest::newRow("connections not a number")
        << QStringList { QStringLiteral("--connections"), QStringLiteral("max"), url }
        << QStringList { QStringLiteral("--connections takes a whole number from 1 to 16, not \"max\"") };
    // 86400 is the seconds of a day, 24 * 60 * 60; one second more is refused.
    QTest::newRow("max-retry-wait above a day")
        << QStringList { QStringLiteral("--max-retry-wait"), QStringLiteral("86401"), url }
        << QStringList { QStringLiteral(
               "--max-retry-wait takes a whole number from 0 to 86400, not \"86401\"") };
    // The counts take no unit, unlike the rates. "5m" is an error and is not read as five minutes
    // or as 5.
    QTest::newRow("max-retry-wait with a unit")
        << QStringList { QStringLiteral("--max-retry-wait"), QStringLiteral("5m"), url }
        << QStringList { QStringLiteral(
               "--max-retry-wait takes a whole number from 0 to 86400, not \"5m\"") };
    // The rates have their own message, which explains the units and the 0. --limit-rate has a
    // similar one, tested in limitRate_data().
    QTest::newRow("lowest speed not a rate")
        << QStringList { QStringLiteral("--lowest-speed"), QStringLiteral("slow"), url }
        << QStringList { QStringLiteral(
               "--lowest-speed \"slow\": not a number of bytes per second; give bytes per "
               "second such as 1k (k: KiB, M: MiB), or 0 for no bound") };
    // The bound is lifted with --lowest-speed 0, so a time of 0 has no use and the range starts at
    // 1. 3600 seconds are an hour.
    QTest::newRow("no time for the lowest speed")
        << QStringList { QStringLiteral("--lowest-speed-time"), QStringLiteral("0"), url }
        << QStringList { QStringLiteral(
               "--lowest-speed-time takes a whole number from 1 to 3600, not \"0\"") };
    // The first bad option ends the checks; the URLs are not looked at.
    QTest::newRow("first bad option only")
        << QStringList { QStringLiteral("--parallel"), QStringLiteral("0"), QStringLiteral("--retries"),
                         QStringLiteral("x"), QStringLiteral("ftp://a/b") }
        << QStringList { QStringLiteral("--retries takes a whole number from 0 to 100, not \"x\"") };
    // 65535 is the highest port. The URL is named as the user wrote it, with the reason after it.
    QTest::newRow("port out of range")
        << QStringList { QStringLiteral("http://127.0.0.1:99999/x.bin") }
        << QStringList { QStringLiteral("cannot download \"http://127.0.0.1:99999/x.bin\": "
                                        "invalid port or port number out of range") };
    // Three slashes leave the place of the host empty, so x.bin is the path and there is nothing
    // to connect to.
    QTest::newRow("no host") << QStringList { QStringLiteral("http:///x.bin") }
                             << QStringList { QStringLiteral(
                                    "cannot download \"http:///x.bin\": no host name") };
    // Unlike the options, the URLs are all looked at: the first and the last each get a message,
    // in their order, and the good one between them gets none. A URL of blanks counts as empty.
    QTest::newRow("every bad URL is named")
        << QStringList { QStringLiteral("gopher://a/b"), url, QStringLiteral("  ") }
        << QStringList { QStringLiteral("cannot download \"gopher://a/b\": unsupported scheme "
                                        "\"gopher\" (http, https and file are supported)"),
                         QStringLiteral("cannot download \"  \": empty URL") };
    // The scheme of the proxy is checked while the arguments are read, before any connection is
    // tried. The message lists the schemes that would do.
    QTest::newRow("unusable proxy")
        << QStringList { QStringLiteral("--proxy"), QStringLiteral("ftp://p:21"), url }
        << QStringList { QStringLiteral("--proxy \"ftp://p:21\": ftp proxies are not supported "
                                        "(http, socks5 and socks5h are)") };
    // An unreadable file is an error of the command line. To go on without it would show up later
    // as failed TLS connections, far from the cause.
    QTest::newRow("CA file missing")
        << QStringList { QStringLiteral("--ca-certificate"), QStringLiteral("/nonexistent/ca.pem"),
                         url }
        << QStringList { QStringLiteral("--ca-certificate: cannot read /nonexistent/ca.pem: No "
                                        "such file or directory") };
    // A file that exists and can be read but is no certificate: any text file would do, and this
    // script lies beside the test's certificates. The path is joined at compile time from adjacent
    // string literals, so VELMORA_TEST_TLS_DIR must be a literal too.
    QTest::newRow("CA file without a certificate")
        << QStringList { QStringLiteral("--ca-certificate"),
                         QStringLiteral(VELMORA_TEST_TLS_DIR "/make-certificates.sh"), url }
        << QStringList { QStringLiteral("--ca-certificate: " VELMORA_TEST_TLS_DIR
                                        "/make-certificates.sh holds no PEM certificate "
                                        "(\"-----BEGIN CERTIFICATE-----\")") };
    // Found by fuzz_command_line: a message stays one line, and a terminal
    // gets no escape sequence from it.
    QTest::newRow("line break in a URL")
        << QStringList { QStringLiteral("hrtp://h/a\nb") }
        << QStringList { QStringLiteral("cannot download \"hrtp://h/a\\nb\": unsupported scheme "
                                        "\"hrtp\" (http, https and file are supported)") };
    // The argument holds a real escape character, byte 0x1b. The expected text has a doubled
    // backslash in the source, so it holds the four visible characters \x1b in its place.
    QTest::newRow("escape sequence in a count")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("\x1b[2J") }
        << QStringList { QStringLiteral(
               "--retries takes a whole number from 0 to 100, not \"\\x1b[2J\"") };
    // With nothing before the colon there is no scheme, and no file has that name either. The
    // message names both readings that were tried.
    QTest::newRow("colon first")
        << QStringList { QStringLiteral(":4/x") }
        << QStringList { QStringLiteral("cannot download \":4/x\": neither a URL nor an existing file") };
    // This text and the next row's are those of QCommandLineParser, which gives the option's name
    // without its dashes here. They are passed on as they are, without the program's own wording.
    QTest::newRow("unknown option")
        << QStringList { QStringLiteral("--fast"), url }
        << QStringList { QStringLiteral("Unknown option 'fast'.") };
    QTest::newRow("option without its value")
        << QStringList { QStringLiteral("--parallel") }
        << QStringList { QStringLiteral("Missing value after '--parallel'.") };
    // The remote control: never without a secret, never beside the terminal.
    QTest::newRow("daemon without a secret")
        << QStringList { QStringLiteral("--daemon") }
        << QStringList { QStringLiteral("--daemon needs --rpc-secret: a token every call must carry") };
    // An option given with an empty value must count the same as one not given. Otherwise an empty
    // token would be accepted as the secret.
    QTest::newRow("daemon with an empty secret")
        << QStringList { QStringLiteral("--daemon"), QStringLiteral("--rpc-secret=") }
        << QStringList { QStringLiteral("--daemon needs --rpc-secret: a token every call must carry") };
    // An option of the remote control without the remote control is refused and not ignored, so a
    // forgotten --daemon is noticed.
    QTest::newRow("rpc option without daemon")
        << QStringList { QStringLiteral("--rpc-listen-all"), url }
        << QStringList { QStringLiteral("--rpc-listen-all needs --daemon") };
    // The two contradict each other: one runs until stopped, the other ends when the downloads do.
    // The secret is given, so that check cannot be the one that fails.
    QTest::newRow("daemon that quits")
        << QStringList { QStringLiteral("--daemon"), QStringLiteral("--rpc-secret=x"),
                         QStringLiteral("--quit-when-done") }
        << QStringList { QStringLiteral(
               "--daemon runs until it is stopped: not with --quit-when-done or --screenshot") };
    // 65536 is one above the highest port. The 0 at the lower end is allowed, and daemonOptions()
    // parses it.
    QTest::newRow("rpc port out of range")
        << QStringList { QStringLiteral("--daemon"), QStringLiteral("--rpc-secret=x"),
                         QStringLiteral("--rpc-listen-port=65536") }
        << QStringList { QStringLiteral(
               "--rpc-listen-port takes a whole number from 0 to 65535, not \"65536\"") };
}

void tst_CommandLine::badInputIsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, errors);
    CommandLine commandLine;
    // The errors are to be read after a failed parse(). The whole list is compared, so the number
    // of messages and their order count along with the text.
    QVERIFY(!commandLine.parse(program(arguments)));
    QCOMPARE(commandLine.errors(), errors);
}

void tst_CommandLine::helpNamesEveryOption()
{
    CommandLine commandLine;
    // The help text can be had without a call of parse() before it.
    const QString help = commandLine.helpText();
    // The names are written with their value's placeholder, such as "--retries <n>", so the test
    // also notices an option that loses its value or has it renamed.
    for (const char *option :
         { "--output-dir <dir>", "--quit-when-done", "--retries <n>", "--parallel <n>",
           "--screenshot <file>", "--proxy <url>", "--ca-certificate <file>",
           "--max-retry-wait <n>", "--lowest-speed <rate>", "--lowest-speed-time <n>", "--demo",
           "--help", "--version", "--daemon", "--rpc-listen-port <port>", "--rpc-listen-all",
           "--rpc-secret <token>", "[URL...]" })
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // The default folder depends on the user and the system, so it is asked for here and not
    // written out. It is shown with the separators of the platform.
    QVERIFY(help.contains(
        QDir::toNativeSeparators(DownloadManager::defaultOutputDirectory())));
}

void tst_CommandLine::authorities_data()
{
    // An empty list stands for an environment without any variable, not for the one the test
    // itself runs in.
    QTest::addColumn<QStringList>("environment"); // name=value
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<bool>("systemAuthorities"); // the system's are among them
    QTest::addColumn<bool>("testAuthority"); // support/tls/ca.pem is among them

    const QString ca = QStringLiteral(VELMORA_TEST_TLS_DIR "/ca.pem");
    const QString dir = QStringLiteral(VELMORA_TEST_TLS_DIR);
    const QStringList option = { QStringLiteral("--ca-certificate"), ca };
    // Nothing given: the options hold no authorities at all, and the choice is left to Qt. That is
    // why the system's do not count as being among them.
    QTest::newRow("Qt's defaults") << QStringList() << QStringList() << false << false << false;
    // Although the option adds, replaces is true: the program hands over a full list, the system's
    // authorities plus those of the file, and that list takes the place of Qt's default.
    QTest::newRow("--ca-certificate adds") << QStringList() << option << true << true << true;
    QTest::newRow("SSL_CERT_FILE replaces") << QStringList { QStringLiteral("SSL_CERT_FILE=") + ca }
                                            << QStringList() << true << false << true;
    // A list of folders divided by colons. The first does not exist, and this must not keep the
    // second from being read.
    QTest::newRow("SSL_CERT_DIR replaces")
        << QStringList { QStringLiteral("SSL_CERT_DIR=/nonexistent:") + dir } << QStringList()
        << true << false << true;
    // A variable that names a missing file still replaces the defaults, here with an empty list.
    // Falling back to the system's authorities would trust more than the user asked for.
    QTest::newRow("SSL_CERT_FILE missing trusts nothing")
        << QStringList { QStringLiteral("SSL_CERT_FILE=/nonexistent/ca.pem") } << QStringList()
        << true << false << false;
    // The option adds to what the variable left, which is nothing, and not to the system's
    // authorities. So the test's own is in the list and the system's are not.
    QTest::newRow("SSL_CERT_FILE and --ca-certificate")
        << QStringList { QStringLiteral("SSL_CERT_FILE=/nonexistent/ca.pem") } << option << true
        << false << true;
}

void tst_CommandLine::authorities()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, replaces);
    QFETCH(bool, systemAuthorities);
    QFETCH(bool, testAuthority);
    QProcessEnvironment env;
    // Splits at the first equals sign: section 0 is the name, and all that follows is the value,
    // even if it holds further equals signs.
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    CommandLine commandLine;
    // Must come before parse(), which reads the variables from here. It makes the rows independent
    // of any SSL_CERT_FILE set where the tests run.
    commandLine.setEnvironment(env);
    QVERIFY2(commandLine.parse(program(arguments)),
             qPrintable(commandLine.errors().join(QLatin1Char('\n'))));
    QCOMPARE(commandLine.options().replacesAuthorities, replaces);
    const QList<QSslCertificate> authorities = commandLine.options().authorities;
    const QList<QSslCertificate> test =
        QSslCertificate::fromPath(QStringLiteral(VELMORA_TEST_TLS_DIR "/ca.pem"));
    // first() needs an element, so a missing or unreadable ca.pem ends the test here with a clear
    // failure.
    QCOMPARE(test.size(), 1);
    QCOMPARE(authorities.contains(test.first()), testAuthority);
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    // A row that expects the system's authorities proves nothing where there are none, so it is
    // skipped. The rows that expect them to be absent go on.
    if (systemAuthorities && system.isEmpty())
        QSKIP("this system trusts no authority of its own");
    // Starts as false if the system has no authorities. The loop would not run then, and a start
    // of true would claim that all of them were found and fail the rows that expect false.
    bool allOfSystem = !system.isEmpty();
    for (const QSslCertificate &certificate : system)
        allOfSystem = allOfSystem && authorities.contains(certificate);
    QCOMPARE(allOfSystem, systemAuthorities);

    DownloadManager manager;
    Application::configure(commandLine.options(), &manager);
    // The manager gets a TLS configuration of its own just when the list is replaced; otherwise
    // Qt's default stays in use. The empty list of the missing SSL_CERT_FILE has to arrive as
    // well, and the comparison of the two lists covers it.
    QCOMPARE(manager.hasTlsConfiguration(), replaces);
    if (replaces)
        QCOMPARE(manager.tlsConfiguration().caCertificates(), authorities);
}

// Which command lines main() runs without a display (as a QCoreApplication).
void tst_CommandLine::onlyPrints_data()
{
    QTest::addColumn<QStringList>("arguments");
    // One expectation for two questions: what a parsed command line says of itself, and what
    // asksOnlyToPrint() says from the raw arguments. onlyPrints() compares both with this column.
    QTest::addColumn<bool>("onlyPrints");

    QTest::newRow("--version") << QStringList { QStringLiteral("--version") } << true;
    QTest::newRow("-v") << QStringList { QStringLiteral("-v") } << true;
    QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << true;
    QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << true;
    // The place of --help does not matter, and a URL beside it is not downloaded.
    QTest::newRow("--help with a URL")
        << QStringList { QStringLiteral("http://127.0.0.1:1/a"), QStringLiteral("--help") } << true;
    // Qt's own options are listed by a QApplication only.
    QTest::newRow("--help-all") << QStringList { QStringLiteral("--help-all") } << false;
    QTest::newRow("a URL") << QStringList { QStringLiteral("http://127.0.0.1:1/a") } << false;
    // Here --version is the value of --output-dir. A plain search of the arguments for the word
    // would get this wrong, so the options that take a value have to be known.
    QTest::newRow("--version as a folder's name")
        << QStringList { QStringLiteral("--output-dir"), QStringLiteral("--version") } << false;
    // Qt's -platform is not the client's option: QApplication takes it.
    QTest::newRow("-platform before --version")
        << QStringList { QStringLiteral("-platform"), QStringLiteral("offscreen"),
                         QStringLiteral("--version") }
        << false;
}

void tst_CommandLine::asksForTerminal_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Whether the run belongs in the terminal, without a window.
    QTest::addColumn<bool>("terminal");
    const QString url = QStringLiteral("http://127.0.0.1:1/a");
    QTest::newRow("a URL") << QStringList { url } << false;
    QTest::newRow("--quit-when-done") << QStringList { QStringLiteral("--quit-when-done"), url }
                                      << true;
    // The option decides this, not the URLs: without any URL the answer is the same.
    QTest::newRow("--quit-when-done alone") << QStringList { QStringLiteral("--quit-when-done") }
                                            << true;
    // Options after it do not change the answer, be it a plain switch or one with a joined value.
    QTest::newRow("--quit-when-done, options after")
        << QStringList { url, QStringLiteral("--quit-when-done"), QStringLiteral("--quiet"),
                         QStringLiteral("--retries=2") }
        << true;
    // The screenshot is of the window.
    QTest::newRow("--quit-when-done --screenshot")
        << QStringList { QStringLiteral("--quit-when-done"), QStringLiteral("--screenshot=a.png"),
                         url }
        << false;
    // Help is printed and the program ends, so there is no download to show in a terminal.
    QTest::newRow("--quit-when-done --help") << QStringList { QStringLiteral("--quit-when-done"),
                                                              QStringLiteral("--help") }
                                             << false;
    // Again an option's name in the place of a value: the folder is called --quit-when-done, and
    // the window opens as usual.
    QTest::newRow("--quit-when-done as a folder's name")
        << QStringList { QStringLiteral("--output-dir"), QStringLiteral("--quit-when-done"), url }
        << false;
    // Qt's -platform is QApplication's: the window's start, as before.
    QTest::newRow("-platform") << QStringList { QStringLiteral("-platform"),
                                                QStringLiteral("offscreen"),
                                                QStringLiteral("--quit-when-done"), url }
                               << false;
}

void tst_CommandLine::asksForTerminal()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminal);
    // Static and asked of the raw arguments, so it can be answered before any application object
    // exists.
    QCOMPARE(CommandLine::asksForTerminal(program(arguments)), terminal);
    // What the run then does agrees.
    CommandLine commandLine;
    const std::optional<CommandLine::Options> options = commandLine.parse(program(arguments));
    // Checked in one direction only. If the answer is yes, the full parse must succeed and ask for
    // the same kind of run; for a no, the parse may come out either way, so its result is not
    // looked at.
    if (terminal) {
        QVERIFY(options);
        QVERIFY(options->quitWhenDone);
        QVERIFY(options->screenshot.isEmpty());
    }
}

void tst_CommandLine::daemonOptions()
{
    const QStringList defaults = program(
        { QStringLiteral("--daemon"), QStringLiteral("--rpc-secret"), QStringLiteral("t0k") });
    // Terminal and daemon exclude each other: the same arguments must get a yes from one question
    // and a no from the other.
    QVERIFY(CommandLine::asksForDaemon(defaults));
    QVERIFY(!CommandLine::asksForTerminal(defaults));
    CommandLine commandLine;
    std::optional<CommandLine::Options> options = commandLine.parse(defaults);
    QVERIFY2(options, qPrintable(commandLine.errors().join(QLatin1Char('\n'))));
    QVERIFY(options->daemon);
    // The port when none is given. Listening for other machines is off unless --rpc-listen-all is
    // there, as the next line checks.
    QCOMPARE(options->rpcPort, 6800);
    QVERIFY(!options->rpcListenAll);
    QCOMPARE(options->rpcSecret, QStringLiteral("t0k"));
    // A daemon never hands its URLs to a window.
    QVERIFY(!options->mayHandOver());

    // The same object parses a second command line, so the values must come from these arguments
    // and not from the first. The secret is joined with an equals sign this time, which must work
    // as well.
    options = commandLine.parse(program({ QStringLiteral("--daemon"), QStringLiteral("--rpc-secret=s"),
                                          QStringLiteral("--rpc-listen-port=0"),
                                          QStringLiteral("--rpc-listen-all") }));
    QVERIFY(options);
    // 0 is a value that was given and must not be taken for "none given", which would bring back
    // 6800.
    QCOMPARE(options->rpcPort, 0);
    QVERIFY(options->rpcListenAll);
    // --help wins over --daemon: the program prints and ends, and no missing secret matters.
    QVERIFY(!CommandLine::asksForDaemon(program({ QStringLiteral("--daemon"),
                                                  QStringLiteral("--help") })));
}

void tst_CommandLine::onlyPrints()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, onlyPrints);
    CommandLine commandLine;
    // Arguments that do not parse count as "does not only print". The && also makes sure that
    // onlyPrints() is asked after a parse that succeeded.
    QCOMPARE(commandLine.parse(program(arguments)) && commandLine.onlyPrints(), onlyPrints);
    // As main() asks before there is an application.
    QCOMPARE(CommandLine::asksOnlyToPrint(program(arguments)), onlyPrints);
}

// --limit-rate as wget reads it: k is KiB, M is MiB, either case, with a
// fraction if wanted; 0 lifts the limit. Not given, the manager keeps what
// it has (the window's setting).
void tst_CommandLine::limitRate_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("rate"); // -1: not given; the manager keeps its own
    QTest::addColumn<QString>("error");

    const QString option = QStringLiteral("--limit-rate");
    // Gives the option and its value as two arguments. option is captured by reference, which is
    // fine as the lambda is used within this function only.
    const auto with = [&option](const char *value) {
        return QStringList { option, QString::fromLatin1(value) };
    };
    QTest::newRow("not given") << QStringList() << qint64(-1) << QString();
    // Without a unit the number is bytes per second.
    QTest::newRow("bytes") << with("5000") << qint64(5000) << QString();
    // 200 * 1024 is 204800 bytes per second; the capital K in the next row must give the same.
    QTest::newRow("k") << with("200k") << qint64(200 * 1024) << QString();
    QTest::newRow("K") << with("200K") << qint64(200 * 1024) << QString();
    QTest::newRow("M") << with("2M") << qint64(2 * 1024 * 1024) << QString();
    // 1.5 MiB is 1536 KiB, or 1572864 bytes. The fraction is applied before the result becomes a
    // whole number; cutting it first would give 1 MiB.
    QTest::newRow("m with a fraction") << with("1.5m") << qint64(1536 * 1024) << QString();
    QTest::newRow("as one argument")
        << QStringList { QStringLiteral("--limit-rate=64k") } << qint64(64 * 1024) << QString();
    // 0 is a limit that was given, "no limit", and has to be kept apart from the -1 of the first
    // row.
    QTest::newRow("no limit") << with("0") << qint64(0) << QString();
    // The two lists are joined, so the option is there twice: 1k and then 3k. The later one
    // counts, which gives 3072, and the repetition is no error.
    QTest::newRow("the last one given") << with("1k") + with("3k") << qint64(3 * 1024)
                                        << QString();

    // Builds the whole message from the value as it is shown and the reason. The rows differ in
    // these two parts only, so the advice on units is written once.
    const auto refused = [](const char *value, const char *reason) {
        return QStringLiteral("--limit-rate \"%1\": %2; give bytes per second such as 200k or "
                              "1.5M (k: KiB, M: MiB), or 0 for no limit")
            .arg(QString::fromLatin1(value), QString::fromLatin1(reason));
    };
    QTest::newRow("a word") << with("fast") << qint64(-1)
                            << refused("fast", "not a number of bytes per second");
    QTest::newRow("negative") << with("-1k") << qint64(-1)
                              << refused("-1k", "not a number of bytes per second");
    QTest::newRow("unknown unit") << with("5x") << qint64(-1)
                                  << refused("5x", "not a number of bytes per second");
    // "5k" alone would be good. What follows the unit is not ignored, so the whole value is
    // refused.
    QTest::newRow("per second written out") << with("5k/s") << qint64(-1)
                                            << refused("5k/s", "not a number of bytes per second");
    // An empty value is not the same as no option: it is an error and does not mean "no limit".
    QTest::newRow("empty") << with("") << qint64(-1)
                           << refused("", "not a number of bytes per second");
    // Rounded down, 0.2 would become 0 and so lift the limit, the opposite of what was asked for.
    // It has a reason of its own.
    QTest::newRow("below a byte") << with("0.2") << qint64(-1)
                                  << refused("0.2", "less than 1 byte per second");
    // 2048 GiB are 2 TiB, twice the highest rate that is taken.
    QTest::newRow("too much") << with("2048G") << qint64(-1)
                              << refused("2048G", "more than 1 TiB per second");
    // The value goes in with a real escape character and is expected back as visible text, as in
    // badInputIsNamed_data().
    QTest::newRow("escape sequence")
        << QStringList { option, QStringLiteral("\x1b[2J") } << qint64(-1)
        << refused("\\x1b[2J", "not a number of bytes per second");
    QTest::newRow("without its value") << QStringList { option } << qint64(-1)
                                       << QStringLiteral("Missing value after '--limit-rate'.");
}

void tst_CommandLine::limitRate()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, rate);
    QFETCH(QString, error);

    CommandLine commandLine;
    const bool parsed = commandLine.parse(program(arguments)).has_value();
    // A row with an error ends here: the parse must fail with this one message, and its rate
    // column is not used.
    if (!error.isEmpty()) {
        QVERIFY(!parsed);
        QCOMPARE(commandLine.errors(), QStringList { error });
        return;
    }
    QVERIFY2(parsed, qPrintable(commandLine.errors().join(QLatin1Char('\n'))));
    QCOMPARE(commandLine.options().rateLimit, rate);
    DownloadManager manager;
    // A value that no row gives, standing for the window's setting. It tells "left alone" from
    // "set".
    manager.setRateLimit(12345);
    Application::configure(commandLine.options(), &manager);
    // Just a negative rate means "not given". For the row with 0 the manager must drop its 12345
    // and have no limit.
    QCOMPARE(manager.rateLimit(), rate < 0 ? qint64(12345) : rate);
    QVERIFY(commandLine.helpText().contains(QLatin1String("--limit-rate <rate>")));
    // A limit for this run is not the open window's: such a start runs on
    // its own.
    QCOMPARE(commandLine.options().mayHandOver(), rate < 0);
}

void tst_CommandLine::checksumsGoToTheirUrls_data()
{
    // The short names keep the rows readable, and checksumsGoToTheirUrls() puts real sums and URLs
    // in their place.
    QTest::addColumn<QStringList>("arguments"); // "A", "B": sums; u1, u2, u3: URLs
    QTest::addColumn<QStringList>("checksums"); // per URL: "A", "B" or "-"
    // Whether auto was given. It is a switch for the whole run and not a sum of one URL, so it has
    // a column of its own.
    QTest::addColumn<bool>("automatic");

    const QString a = QStringLiteral("--checksum");
    QTest::newRow("before each") << QStringList { a, QStringLiteral("A"), QStringLiteral("u1"), a,
                                                  QStringLiteral("B"), QStringLiteral("u2") }
                                 << QStringList { QStringLiteral("A"), QStringLiteral("B") } << false;
    // The sum goes to u2 alone: u1 came before it, and u3 does not inherit it.
    QTest::newRow("only the next one")
        << QStringList { QStringLiteral("u1"), a, QStringLiteral("A"), QStringLiteral("u2"),
                         QStringLiteral("u3") }
        << QStringList { QStringLiteral("-"), QStringLiteral("A"), QStringLiteral("-") } << false;
    // The exception for a single URL: nothing follows the sum, but there is just one file it can
    // be meant for.
    QTest::newRow("after the only URL") << QStringList { QStringLiteral("u1"), a, QStringLiteral("A") }
                                        << QStringList { QStringLiteral("A") } << false;
    // Another option and its value between the sum and the URL do not part the two.
    QTest::newRow("joined, with other options between")
        << QStringList { QStringLiteral("--checksum=A"), QStringLiteral("--retries"),
                         QStringLiteral("3"), QStringLiteral("u1") }
        << QStringList { QStringLiteral("A") } << false;
    // auto uses up no URL, so it may stand right before another --checksum without the error for
    // two sums before one URL. u1 gets no sum of its own, and B goes to u2.
    QTest::newRow("auto anywhere, and one of its own")
        << QStringList { QStringLiteral("u1"), a, QStringLiteral("auto"), a, QStringLiteral("B"),
                         QStringLiteral("u2") }
        << QStringList { QStringLiteral("-"), QStringLiteral("B") } << true;
    // After "--" all arguments are URLs. The sum before it must still find the first of them.
    QTest::newRow("after --") << QStringList { a, QStringLiteral("A"), QStringLiteral("--"),
                                               QStringLiteral("u1") }
                              << QStringList { QStringLiteral("A") } << false;
}

void tst_CommandLine::checksumsGoToTheirUrls()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, checksums);
    QFETCH(bool, automatic);
    // Well-formed sums of the right length, 32 hex digits for md5 and 40 for sha1. They are
    // written the way Checksum::toString() gives them, since the loop further down compares the
    // two as text.
    const QString sumA = QStringLiteral("md5=") + QString(32, QLatin1Char('a'));
    const QString sumB = QStringLiteral("sha1=") + QString(40, QLatin1Char('b'));
    QStringList given;
    // Turns the short names into real arguments. Those that start with u are the URLs, as options
    // start with a dash; the rest, such as "auto" or the 3 of --retries, goes through unchanged.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("A") || argument == QLatin1String("--checksum=A"))
            given << QString(argument).replace(QLatin1String("A"), sumA);
        else if (argument == QLatin1String("B"))
            given << sumB;
        else if (argument.startsWith(QLatin1Char('u')))
            given << QStringLiteral("http://127.0.0.1:1/") + argument;
        else
            given << argument;
    }
    CommandLine commandLine;
    QVERIFY2(commandLine.parse(program(given)), qPrintable(commandLine.errors().join(QLatin1Char('\n'))));
    // The way back: each sum is turned into its short name, and a null one into "-". A sum that is
    // neither A nor B appears in full, so a failure shows what was really stored.
    QStringList found;
    for (const Checksum &checksum : commandLine.options().checksums)
        found << (checksum.isNull() ? QStringLiteral("-")
                  : checksum.toString() == sumA ? QStringLiteral("A")
                  : checksum.toString() == sumB ? QStringLiteral("B")
                                                : checksum.toString());
    QCOMPARE(found, checksums);
    // urls and checksums run side by side, and the index alone ties a sum to its URL. A URL
    // without a sum therefore needs a null entry, or all later sums would move up by one.
    QCOMPARE(commandLine.options().urls.size(), checksums.size());
    QCOMPARE(commandLine.options().verifyPublishedChecksums, automatic);
    DownloadManager manager;
    Application::configure(commandLine.options(), &manager);
    // The manager gets the switch for published lists from configure(). Without auto a new manager
    // is expected to keep it off.
    QCOMPARE(manager.verifyPublishedChecksums(), automatic);
}

void tst_CommandLine::checksumsMayGoToTheOpenWindow_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the URL
    // Whether an already open window may take over the URLs, or this start has to run on its own.
    QTest::addColumn<bool>("handOver");

    const QString sum = QStringLiteral("md5=") + QString(32, QLatin1Char('a'));
    // A sum belongs to its URL and can go along with it, so it is no reason to stay apart.
    QTest::newRow("a checksum") << QStringList { QStringLiteral("--checksum"), sum } << true;
    // "%F" stands for the path of the list, which is not known until the test has made its folder.
    QTest::newRow("an input file") << QStringList { QStringLiteral("-i"), QStringLiteral("%F") }
                                   << true;
    // The window's own setting decides that.
    QTest::newRow("auto") << QStringList { QStringLiteral("--checksum"), QStringLiteral("auto") }
                          << false;
}

void tst_CommandLine::checksumsMayGoToTheOpenWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, handOver);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("urls.txt"));
    // Written in each row, though one alone reads it. It has to be closed before parse() opens it,
    // as the text might still be in the buffer of this QFile.
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("http://127.0.0.1:1/b.iso\n");
    file.close();
    // arguments is this function's own copy from QFETCH, so the change does not touch the data
    // table. Rows without the mark stay as they are.
    arguments.replaceInStrings(QStringLiteral("%F"), list);
    CommandLine commandLine;
    QVERIFY2(commandLine.parse(program(QStringList { QStringLiteral("http://127.0.0.1:1/a.iso") }
                                       + arguments)),
             qPrintable(commandLine.errors().join(QLatin1Char('\n'))));
    QCOMPARE(commandLine.options().mayHandOver(), handOver);
}

void tst_CommandLine::manyBadLinesAreCountedNotListed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("urls.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("http://127.0.0.1:1/good.iso\n");
    for (int i = 0; i < 25; ++i)
        file.write("gopher://h/" + QByteArray::number(i) + '\n');
    file.close();
    CommandLine commandLine;
    QVERIFY(!commandLine.parse(program({ QStringLiteral("-i"), list })));
    const QStringList errors = commandLine.errors();
    // 20 messages and one that sums up. A wrong file given as the list thus cannot fill the
    // terminal.
    QCOMPARE(errors.size(), 21);
    QCOMPARE(errors.constFirst(), QStringLiteral("%1:2: cannot download \"gopher://h/0\": "
                                                 "unsupported scheme \"gopher\" (http, https and "
                                                 "file are supported)")
                                      .arg(list));
    QVERIFY(errors.at(19).startsWith(list + QStringLiteral(":21: ")));
    // 25 counts the listed ones as well. To know it, the program has to read the list to its end
    // and not stop at the twentieth bad line.
    QCOMPARE(errors.constLast(), QStringLiteral("%1: more bad lines after these, 25 in all").arg(list));
}

// No display is needed for these tests: they read options and set up managers, but open no window.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
