// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include "clientsettings.h"
#include "downloadmanager.h"
#include "ratelimiter.h"
#include "tls.h"
#include "transferlist.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <utility>

namespace {
// A message that quotes an argument (or QUrl's reason, which quotes a
// character of it): one line, and nothing a terminal would take for a
// command ("\x1b[2J"), so control characters are written as escapes.
QString shown(const QString &argument)
{
    // Built for display alone: a backslash already in the argument is copied as it is, so a typed
    // backslash and n looks the same as an escaped line feed, and the result must not be parsed
    // back into an argument.
    QString text;
    for (const QChar c : argument) {
        // Works on UTF-16 units. ESC is 0x1b, below 0x20, and is written in hex, two digits wide
        // and padded with 0, as \x1b; BEL becomes \x07. The range 0x80 to 0x9f holds the C1
        // controls, which some terminals obey as well, while 0xa0 and up, such as accented
        // letters, pass unchanged.
        const ushort u = c.unicode();
        // Line feed, carriage return and tab are tested before the general range, which would
        // otherwise catch them and write the less readable \x0a, \x0d and \x09.
        if (u == '\n')
            text += QLatin1String("\\n");
        else if (u == '\r')
            text += QLatin1String("\\r");
        else if (u == '\t')
            text += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}
} // namespace

// The options are members because the checks below ask the parser about them by object. Bounds
// that come from ClientSettings constants agree with check() by themselves; those written out in
// the text, such as 1 to 16 for --connections, have to be changed here, in describeSavedDefaults()
// and in check() together. The texts that describeSavedDefaults() can replace exist twice, so a
// change of wording belongs in both places.
CommandLine::CommandLine()
    : m_outputDirOption(
        QStringLiteral("output-dir"),
        tr("Save files in <dir> (default: %1).")
            .arg(QDir::toNativeSeparators(DownloadManager::defaultOutputDirectory())),
        //: The value names ("dir", "n", "file", "url") are shown in angle
        //: brackets in the help, and the options' texts name them so: keep
        //: them alike.
        tr("dir"))
    , m_quitOption(QStringLiteral("quit-when-done"),
                   tr("Exit once every download has finished or failed: 0 if all finished, 1 if "
                      "any failed, 3 if the server stated no size for some, so that their "
                      "completeness cannot be known, 4 if --checksum auto could not check some "
                      "(their folder's list could not be read or does not name them). With "
                      "URLs, deals with those alone: the saved list is neither shown nor "
                      "changed."))
    , m_retriesOption(QStringLiteral("retries"),
                      tr("Retry a dropped, refused or stalled connection and HTTP 408, 429, 500, "
                         "502, 503 and 504 up to <n> times, continuing where the file ends "
                         "(default: 5)."),
                      tr("n"))
    , m_parallelOption(QStringLiteral("parallel"),
                       tr("Run up to <n> downloads at once (default: 4)."), tr("n"))
    , m_connectionsOption(
          QStringLiteral("connections"),
          QCoreApplication::translate(
              "CommandLine",
              "Fetch each file over up to <n> connections at once (1 to 16; default: 1), each "
              "a range of it, where the server sends ranges and names the file's version "
              "(ETag or Last-Modified), for files of 2 MiB or more. A range that fails is "
              "retried on its own; a server that refuses ranges gets one connection."),
          tr("n"))
    , m_maxRetryWaitOption(
          QStringLiteral("max-retry-wait"),
          QCoreApplication::translate(
              "CommandLine",
              "Wait at most <n> seconds before a retry that the server asked to put off "
              "(Retry-After; 0 to %1, default: %2), then retry, which counts as one of the "
              "retries. The row, and stderr, say what is waited for and until when.")
              .arg(ClientSettings::MaxRetryWait)
              .arg(ClientSettings().maxRetryWait),
          QCoreApplication::translate("CommandLine", "n"))
    , m_lowestSpeedOption(
          QStringLiteral("lowest-speed"),
          QCoreApplication::translate(
              "CommandLine",
              "Retry a download, from what it has, that gets less than <rate> bytes per "
              "second over --lowest-speed-time, as a server that trickles a byte a second "
              "is never silent (k means KiB and M MiB; default: 1k; 0 for no bound). Not "
              "while a speed limit of yours keeps the download below it."),
          QCoreApplication::translate("CommandLine", "rate"))
    , m_lowestSpeedTimeOption(
          QStringLiteral("lowest-speed-time"),
          QCoreApplication::translate(
              "CommandLine", "Measure --lowest-speed over <n> seconds (1 to %1; default: %2).")
              .arg(ClientSettings::MaxLowestSpeedTime)
              .arg(ClientSettings().lowestSpeedTime),
          QCoreApplication::translate("CommandLine", "n"))
    , m_screenshotOption(QStringLiteral("screenshot"),
                         tr("Render the window to <file> (PNG) after a few seconds and exit."),
                         tr("file"))
    , m_demoOption(QStringLiteral("demo"),
                   QCoreApplication::translate(
                       "CommandLine",
                       "Also show six simulated rows that transfer no data and advance on a "
                       "timer, to see the window at work (they are not kept in the saved list)."))
    , m_proxyOption(QStringLiteral("proxy"),
                    tr("Send every request through the proxy <url> (http://, socks5:// or "
                       "socks5h://; port 1080 unless given) instead of the one http_proxy, "
                       "https_proxy or all_proxy names; no_proxy still applies. \"\" for "
                       "none."),
                    tr("url"))
    , m_caCertificateOption(
          QStringLiteral("ca-certificate"),
          tr("Also trust the certificate authorities in <file> (PEM, one or more) "
             "for https; may be given more than once. SSL_CERT_FILE and SSL_CERT_DIR "
             "replace the system's authorities, as in OpenSSL."),
          tr("file"))
    , m_checksumOption(
          QStringLiteral("checksum"),
          tr("Check the file of the URL that follows against <sum>, as ALGORITHM=HEX: "
             "sha256=..., sha512=..., sha1=... or md5=...; given before each URL it is "
             "for, or anywhere with a single URL. The digest is taken as the data "
             "arrives. A file that does not match is not given its name: it stays "
             "<name>.part, its row fails, and Retry downloads it again. \"auto\" checks "
             "every other download against the SHA256SUMS (or SHA512SUMS) its folder "
             "publishes, where there is one; a file the list names twice with two digests "
             "fails, and one it cannot be checked against is saved and reported (exit "
             "status 4)."),
          tr("sum"))
    , m_inputFileOption(
          { QStringLiteral("i"), QStringLiteral("input-file") },
          // Spelt out: lupdate loses the class after a brace-initialised list.
          QCoreApplication::translate(
              "CommandLine",
              "Also download the URLs in <file>, one a line, each optionally followed by "
              "white space and a checksum (\"URL  sha256=HEX\"); blank lines and lines "
              "that start with # are skipped. \"-\" reads standard input. A bad line is "
              "named with its number and nothing starts."),
          QCoreApplication::translate("CommandLine", "file"))
    , m_limitRateOption(
          QStringLiteral("limit-rate"),
          QCoreApplication::translate(
              "CommandLine",
              "Download at most <rate> bytes per second, all downloads together, shared evenly; "
              "k means KiB and M MiB, as in wget (200k, 1.5M); 0 for no limit. Overrides the "
              "speed limit of the settings for this run without changing it."),
          QCoreApplication::translate("CommandLine", "rate"))
    , m_newInstanceOption(
          QStringLiteral("new-instance"),
          QCoreApplication::translate(
              "CommandLine",
              "Open a window of its own even when one of this user is open. Without it, URLs "
              "go to the open window, which comes forward, and the program exits 0 once the "
              "window has them; not with --quit-when-done, an --output-dir other than the "
              "window's folder, or options such as --proxy or --retries: those run on their "
              "own (and beside the window, leave the saved list to it)."))
    , m_verboseOption(
          QStringLiteral("verbose"),
          QCoreApplication::translate(
              "CommandLine", "Also write debug lines on stderr, such as the table's trace of "
                             "every status it shows."))
    , m_quietOption(
          QStringList { QStringLiteral("q"), QStringLiteral("quiet") },
          QCoreApplication::translate(
              "CommandLine",
              "With --quit-when-done, stdout gets a line for each file as it is saved or "
              "fails (\"saved a.iso, 700 MiB in 12 s\", \"failed b.bin: HTTP 404 Not "
              "Found\") and a summary at the end, and on a terminal a progress line that is "
              "redrawn in place. --quiet writes none of that: errors alone, on stderr."))
    , m_daemonOption(
          QStringLiteral("daemon"),
          QCoreApplication::translate(
              "CommandLine",
              "Run without a window, driven over aria2's JSON-RPC interface (HTTP POST and "
              "WebSocket at /jsonrpc), so that aria2's front ends and client libraries can add, "
              "pause and remove downloads. Needs --rpc-secret. Files go to the output folder "
              "and folders inside it alone."))
    , m_rpcPortOption(QStringLiteral("rpc-listen-port"),
                      QCoreApplication::translate(
                          "CommandLine",
                          "With --daemon, listen on port <port> (default: 6800; 0 picks a free "
                          "one, and the program says which)."),
                      QCoreApplication::translate("CommandLine", "port"))
    , m_rpcListenAllOption(
          QStringLiteral("rpc-listen-all"),
          QCoreApplication::translate(
              "CommandLine",
              "With --daemon, listen on every network interface, not on loopback "
              "(127.0.0.1 and ::1) alone. Calls are not encrypted: over a network, put a "
              "TLS proxy in front."))
    , m_rpcSecretOption(
          QStringLiteral("rpc-secret"),
          QCoreApplication::translate(
              "CommandLine",
              "With --daemon, refuse every call that does not carry <token> (\"token:<token>\" "
              "as its first parameter, as aria2's clients send it). Required: without it any "
              "web page the user opens could drive the client."),
          QCoreApplication::translate("CommandLine", "token"))
{
    // Spelt out: lupdate loses the class after the brace-initialised list
    // above.
    m_parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine",
        "Downloads URLs (http, https, file) into a folder, one table row each.\n"
        "A URL without a scheme is taken as http, unless it names an existing "
        "local file.\n"
        "Without a URL it shows the saved list, or an empty one."));
    // Has to run before the addOption() calls: the parser stores a copy of each option, so a
    // description set on the member afterwards would not reach the help.
    describeSavedDefaults();
    m_parser.addHelpOption();
    m_parser.addVersionOption();
    // The help lists the options in the order they are added. An option that is constructed but
    // not added here is refused by the parser as unknown.
    m_parser.addOption(m_outputDirOption);
    m_parser.addOption(m_quitOption);
    m_parser.addOption(m_retriesOption);
    m_parser.addOption(m_parallelOption);
    m_parser.addOption(m_connectionsOption);
    m_parser.addOption(m_maxRetryWaitOption);
    m_parser.addOption(m_lowestSpeedOption);
    m_parser.addOption(m_lowestSpeedTimeOption);
    m_parser.addOption(m_screenshotOption);
    m_parser.addOption(m_demoOption);
    m_parser.addOption(m_proxyOption);
    m_parser.addOption(m_caCertificateOption);
    m_parser.addOption(m_limitRateOption);
    m_parser.addOption(m_checksumOption);
    m_parser.addOption(m_inputFileOption);
    m_parser.addOption(m_newInstanceOption);
    m_parser.addOption(m_verboseOption);
    m_parser.addOption(m_quietOption);
    m_parser.addOption(m_daemonOption);
    m_parser.addOption(m_rpcPortOption);
    m_parser.addOption(m_rpcListenAllOption);
    m_parser.addOption(m_rpcSecretOption);
    // This only documents the URLs in the help; the parser accepts any number of positional
    // arguments with or without it.
    m_parser.addPositionalArgument(QStringLiteral("URL"),
                                   QCoreApplication::translate("CommandLine", "URLs to download."),
                                   QStringLiteral("[URL...]"));
}

// For the real start of the program. QCommandLineParser::process() itself prints the message for
// an unknown option, or the text of --help and --version, and ends the process, so checked() is
// reached only with a command line that parsed.
std::optional<CommandLine::Options> CommandLine::process(const QCoreApplication &app)
{
    // Kept because readChecksums() walks the raw arguments again; they must be the same list the
    // parser works on, or the URLs would not be found in turn.
    m_arguments = QCoreApplication::arguments();
    m_parser.process(app);
    return checked();
}

// The counterpart of process() that never ends the process: a command line that does not parse
// gives nullopt, with the parser's reason in m_errors.
std::optional<CommandLine::Options> CommandLine::parse(const QStringList &arguments)
{
    m_arguments = arguments;
    if (!m_parser.parse(arguments)) {
        // Replaces the list rather than adding to it, since check(), which clears the messages of
        // an earlier call, is not reached on this path.
        m_errors = QStringList { m_parser.errorText() };
        return std::nullopt;
    }
    return checked();
}

// Shared end of process() and parse(). On nullopt the reasons are in m_errors; m_options may then
// be half filled and is not handed out.
std::optional<CommandLine::Options> CommandLine::checked()
{
    // Starts from the defaults, so that nothing from an earlier command line is left: the checks
    // write a value only where its option is given.
    m_options = Options();
    if (!check())
        return std::nullopt;
    // The number alone cannot tell a default from the same number typed by the user, so whether
    // the option was given is recorded beside it.
    m_options.retriesGiven = m_parser.isSet(m_retriesOption);
    m_options.parallelGiven = m_parser.isSet(m_parallelOption);
    // Comes after check(), because optionOfOwnWindow() reads verifyPublishedChecksums, which
    // readChecksums() sets on the way.
    m_options.ownWindowOption = optionOfOwnWindow();
    return m_options;
}

// Uses the parser alone and not checked(), so no certificate or input file is read and no message
// is produced. The answer is false for a command line that does not parse.
bool CommandLine::asksOnlyToPrint(const QStringList &arguments)
{
    CommandLine commandLine;
    return commandLine.m_parser.parse(arguments) && commandLine.onlyPrints();
}

// True for --quit-when-done, unless --screenshot is given too, which needs a window to render.
// Values are not checked here: "--quit-when-done --parallel 0" still answers true, and check()
// refuses it later.
bool CommandLine::asksForTerminal(const QStringList &arguments)
{
    CommandLine commandLine;
    return commandLine.m_parser.parse(arguments) && !commandLine.onlyPrints()
        && commandLine.m_parser.isSet(commandLine.m_quitOption)
        && !commandLine.m_parser.isSet(commandLine.m_screenshotOption);
}

// Looks only at whether --daemon is present. Combinations that cannot work, such as --daemon with
// --quit-when-done, still answer true here and are refused by readDaemon().
bool CommandLine::asksForDaemon(const QStringList &arguments)
{
    CommandLine commandLine;
    return commandLine.m_parser.parse(arguments) && !commandLine.onlyPrints()
        && commandLine.m_parser.isSet(commandLine.m_daemonOption);
}

// Fills the daemon part of m_options and checks it against the other options. It stops at the
// first problem, with one message, and check() then ends too, before any URL is looked at.
bool CommandLine::readDaemon()
{
    m_options.daemon = m_parser.isSet(m_daemonOption);
    if (!m_options.daemon) {
        // An --rpc option without --daemon would have no effect, so it is refused instead of being
        // ignored: "--rpc-listen-port 7000" alone gives "--rpc-listen-port needs --daemon".
        for (const QCommandLineOption *option :
             { &m_rpcPortOption, &m_rpcListenAllOption, &m_rpcSecretOption }) {
            if (m_parser.isSet(*option)) {
                m_errors << tr("--%1 needs --daemon").arg(option->names().constFirst());
                return false;
            }
        }
        return true;
    }
    // Both options end the program by themselves, one when the list is done and one after the
    // picture, which contradicts a daemon that runs until it is stopped.
    if (m_parser.isSet(m_quitOption) || m_parser.isSet(m_screenshotOption)) {
        m_errors << tr("--daemon runs until it is stopped: not with --quit-when-done or "
                       "--screenshot");
        return false;
    }
    // 0 is within the range because it asks for a free port. Without the option rpcPort keeps the
    // default it has in Options.
    if (!readCount(m_rpcPortOption, 0, 65535, &m_options.rpcPort))
        return false;
    m_options.rpcListenAll = m_parser.isSet(m_rpcListenAllOption);
    m_options.rpcSecret = m_parser.value(m_rpcSecretOption);
    // Tests the value and not whether the option was given, so "--rpc-secret=" is refused just as
    // a missing --rpc-secret is.
    if (m_options.rpcSecret.isEmpty()) {
        m_errors << tr("--daemon needs --rpc-secret: a token every call must carry");
        return false;
    }
    return true;
}

// isSet() looks at every name of an option, so the short forms -h and -v count as well.
bool CommandLine::onlyPrints() const
{
    return m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("version"));
}

// Turns the parsed options into m_options. A bad option value ends the checks at once with its
// message, while bad URLs and bad lines of input files are gathered so that the user sees them
// together. The result is true only if m_errors is still empty at the end.
bool CommandLine::check()
{
    // The return value at the end rests on this list being empty, so messages of an earlier check
    // must not remain in it.
    m_errors.clear();
    // --help and --version print and exit: nothing else is looked at, and
    // no certificate is read before there is an application to read it.
    if (onlyPrints())
        return true;
    // The chain stops at the first number that is out of range, so one message is given even if
    // several are wrong. Retries may be 0, which means no retry, while parallel and connections
    // start at 1, as with 0 nothing could run.
    if (!readCount(m_retriesOption, 0, 100, &m_options.retries)
        || !readCount(m_parallelOption, 1, 100, &m_options.parallel)
        || !readCount(m_connectionsOption, 1, 16, &m_options.connections)
        || !readCount(m_maxRetryWaitOption, 0, ClientSettings::MaxRetryWait,
                      &m_options.maxRetryWait)
        || !readCount(m_lowestSpeedTimeOption, 1, ClientSettings::MaxLowestSpeedTime,
                      &m_options.lowestSpeedTime))
        return false;
    // Without the option lowestSpeed keeps its default; an explicit 0 is a value of its own and
    // means no bound. parseRate() supplies the reason that the message quotes.
    if (m_parser.isSet(m_lowestSpeedOption)) {
        const QString text = m_parser.value(m_lowestSpeedOption);
        QString reason;
        if (!RateLimiter::parseRate(text, &m_options.lowestSpeed, &reason)) {
            m_errors << tr("--lowest-speed \"%1\": %2; give bytes per second such as 1k "
                           "(k: KiB, M: MiB), or 0 for no bound")
                            .arg(shown(text), reason);
            return false;
        }
    }
    m_options.connectionsGiven = m_parser.isSet(m_connectionsOption);
    if (m_parser.isSet(m_outputDirOption)) {
        // Stored as typed; the trimmed copy serves only the test for emptiness. An empty folder is
        // easily passed by accident, as when a shell variable in --output-dir "$DIR" is not set.
        m_options.outputDirectory = m_parser.value(m_outputDirOption);
        if (m_options.outputDirectory.trimmed().isEmpty()) {
            m_errors << tr("--output-dir needs a folder; it is empty");
            return false;
        }
    }
    if (m_parser.isSet(m_limitRateOption)) {
        const QString text = m_parser.value(m_limitRateOption);
        QString reason;
        if (!RateLimiter::parseRate(text, &m_options.rateLimit, &reason)) {
            m_errors << tr("--limit-rate \"%1\": %2; give bytes per second such as 200k or "
                           "1.5M (k: KiB, M: MiB), or 0 for no limit")
                            .arg(shown(text), reason);
            return false;
        }
    }
    // The environment comes first and --proxy is laid over it, so the option wins while the rest
    // of the rules stays. In the other order the option would be overwritten. The check after both
    // covers whichever source the proxy came from.
    m_options.proxies = ProxyRules::fromEnvironment(m_environment);
    if (m_parser.isSet(m_proxyOption))
        m_options.proxies.setProxyForAll(m_parser.value(m_proxyOption));
    QString proxyError;
    if (!m_options.proxies.check(&proxyError)) {
        m_errors << shown(proxyError);
        return false;
    }
    QString tlsError;
    // values() returns every --ca-certificate given, where value() would return the last one
    // alone.
    if (!Tls::trustedAuthorities(m_environment, m_parser.values(m_caCertificateOption),
                                 &m_options.authorities, &m_options.replacesAuthorities, &tlsError)) {
        m_errors << tlsError;
        return false;
    }
    m_options.quitWhenDone = m_parser.isSet(m_quitOption);
    m_options.newInstance = m_parser.isSet(m_newInstanceOption);
    m_options.verbose = m_parser.isSet(m_verboseOption);
    m_options.quiet = m_parser.isSet(m_quietOption);
    // Empty when the option is not given, and that is how mayHandOver() tells that no picture is
    // asked for.
    m_options.screenshot = m_parser.value(m_screenshotOption);
    m_options.demo = m_parser.isSet(m_demoOption);
    if (!readDaemon())
        return false;

    // Every URL is checked before anything starts, and every bad one is
    // reported.
    m_options.urls = m_parser.positionalArguments();
    // The loop goes on after a bad URL, and the message in m_errors is what makes check() fail in
    // the end. URLs of input files are not in the list yet; readInputFile() has them checked line
    // by line.
    for (const QString &argument : std::as_const(m_options.urls)) {
        QString error;
        // Both texts go into one arg() call, which fills the two places in a single pass. With two
        // chained calls a percent sign in the URL, as in "a%1Fb", could be taken for a place to
        // fill.
        if (DownloadManager::urlFromUserInput(argument, &error).isEmpty())
            m_errors << tr("cannot download \"%1\": %2").arg(shown(argument), shown(error));
    }
    // Must run before the input files are read: it makes one checksum entry for each URL of the
    // command line, and readInputFile() appends to both lists from there.
    if (!readChecksums())
        return false;
    // The return value is not used on purpose: each file is read even if one before it was bad,
    // and the failures are in m_errors, which decides the result. The rows of the files follow the
    // URLs of the command line, in the order the files are given.
    for (const QString &file : m_parser.values(m_inputFileOption))
        readInputFile(file);
    return m_errors.isEmpty();
}

// Pairs each --checksum with the URL after it. For "--checksum md5=X a.iso b.iso" the sum becomes
// pending, a.iso takes it as entry 0 and clears it, and b.iso gets a null checksum as entry 1,
// which means that none was given for it.
bool CommandLine::readChecksums()
{
    m_options.verifyPublishedChecksums = false;
    const QStringList positional = m_parser.positionalArguments();
    // checksums runs parallel to urls: entry i belongs to URL i, so it needs an entry for every
    // positional argument, null ones included.
    m_options.checksums.clear();
    for (int i = 0; i < positional.size(); ++i)
        m_options.checksums.append(Checksum());
    const QString name = QStringLiteral("--") + m_checksumOption.names().constFirst();
    // QCommandLineParser keeps no order between options and URLs: the
    // arguments are walked again, each URL found in turn.
    int next = 0;
    Checksum pending;
    QString pendingText;
    bool onlyUrls = false;
    // Starts at 1, since argument 0 is the program's name.
    for (int i = 1; i < m_arguments.size(); ++i) {
        const QString &argument = m_arguments.at(i);
        // After "--" the parser takes everything as a URL, even text that begins with dashes, so
        // the walk has to stop looking for options at the same point. A second "--" is an ordinary
        // argument.
        if (!onlyUrls && argument == QLatin1String("--")) {
            onlyUrls = true;
            continue;
        }
        const bool joined = argument.startsWith(name + QLatin1Char('='));
        if (!onlyUrls && (argument == name || joined)) {
            // The value is either the rest of "--checksum=md5=X" or the next argument, which ++i
            // also skips so that it is not looked at as a URL. value() gives an empty string past
            // the end, where at() would assert.
            const QString text = joined ? argument.mid(name.size() + 1) : m_arguments.value(++i);
            if (text.trimmed() == QLatin1String("auto")) {
                // "auto" is a switch for the whole run, not the checksum of one URL: it leaves
                // pending alone, can stand anywhere, and can be given along with explicit sums.
                m_options.verifyPublishedChecksums = true;
                continue;
            }
            QString error;
            const Checksum checksum = Checksum::parse(text, &error);
            if (checksum.isNull()) {
                m_errors << QCoreApplication::translate("CommandLine", "--checksum %1: %2")
                                .arg(shown(text), error);
                return false;
            }
            // A sum is still waiting for its URL, so a second one would silently replace it. Two
            // sums for one URL are refused, and pendingText lets the message name the first as it
            // was typed.
            if (!pending.isNull()) {
                m_errors << QCoreApplication::translate(
                                "CommandLine",
                                "--checksum %1 and --checksum %2 both stand before one URL")
                                .arg(shown(pendingText), shown(text));
                return false;
            }
            pending = checksum;
            pendingText = text;
            continue;
        }
        if (next < positional.size() && argument == positional.at(next)) {
            m_options.checksums[next++] = pending;
            // A checksum is used up by one URL; without this the next URL would be checked against
            // it too.
            pending = Checksum();
        }
    }
    if (pending.isNull())
        return true;
    // After the only URL, it can only be meant for that one.
    if (positional.size() == 1 && m_options.checksums.constFirst().isNull()) {
        // Entry 0 exists here, because one was made for each positional argument.
        m_options.checksums[0] = pending;
        return true;
    }
    m_errors << QCoreApplication::translate("CommandLine",
                                            "--checksum %1 is followed by no URL; it checks the "
                                            "URL after it (in an input file, write it after the "
                                            "URL on its line)")
                    .arg(shown(pendingText));
    return false;
}

// Appends the good URLs of one file, with their checksums, to m_options and a message for each bad
// line to m_errors. Good lines are appended even when others are bad; nothing starts from them,
// since any message makes check() fail.
bool CommandLine::readInputFile(const QString &name)
{
    const bool standardInput = name == QLatin1String("-");
    const QString shownName = standardInput
        ? QCoreApplication::translate("CommandLine", "(standard input)")
        : QDir::toNativeSeparators(name);
    QFile file;
    QBuffer input;
    // The loop below reads through this pointer, so a file and standard input share it. The QFile
    // stays unopened for standard input and reports no error then, which lets the error tests
    // below serve both cases.
    QIODevice *device = &file;
    bool opened = false;
    if (standardInput) {
        // Read once in the process, however often the command line is
        // checked (main() looks for --help first).
        static const QByteArray lines = [] {
            QFile in;
            return in.open(stdin, QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        input.setData(lines);
        opened = input.open(QIODevice::ReadOnly);
        device = &input;
    } else {
        // The name is used as given; shownName, with native separators, is for messages only.
        file.setFileName(name);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        m_errors << QCoreApplication::translate("CommandLine", "cannot read %1: %2")
                        .arg(shown(shownName), file.errorString());
        return false;
    }
    // Enough lines to fix a file by, without a screen of them.
    const int MaxNamedLines = 20;
    int badLines = 0;
    int number = 0;
    while (!device->atEnd()) {
        const QByteArray bytes = device->readLine();
        // Counts every line, skipped ones too, from 1, so that the number in a message is the one
        // an editor shows.
        ++number;
        // A blank line still holds its line feed, so an empty result together with an error means
        // that the read failed. Leaving the loop here keeps a device that does not reach its end
        // from being read forever; the error is reported after the loop.
        if (bytes.isEmpty() && file.error() != QFile::NoError)
            break;
        // The same reader that the list of transfers offers, so a line in a file means what it
        // means there: blank lines and comments come back as Skipped and a bad URL is told apart
        // from a bad line.
        const TransferList::Intake read = TransferList::read(QString::fromUtf8(bytes));
        if (read.outcome == TransferList::Intake::Outcome::Skipped)
            continue;
        QString text;
        if (read.outcome == TransferList::Intake::Outcome::BadLine) {
            text = read.reason;
        } else if (read.outcome == TransferList::Intake::Outcome::BadUrl) {
            text = QCoreApplication::translate("CommandLine", "cannot download \"%1\": %2")
                       .arg(shown(read.urlText), shown(read.reason));
        } else {
            // Both lists grow together, with a null checksum where the line has none. Adding to
            // one alone would shift the checksums of all later URLs.
            m_options.urls << read.urlText;
            m_options.checksums << read.checksum;
            continue;
        }
        // Bad lines beyond the limit are still counted, so the closing message can give the total:
        // with 25 bad lines, 20 are named and the last message says 25 in all.
        if (++badLines <= MaxNamedLines)
            m_errors << QStringLiteral("%1:%2: %3").arg(shown(shownName)).arg(number).arg(text);
    }
    // Covers a read that failed part of the way. The file then counts as bad even if every line
    // before that point was good, so a list cut short is not downloaded as if it were whole.
    if (file.error() != QFile::NoError) {
        m_errors << QCoreApplication::translate("CommandLine", "cannot read %1: %2")
                        .arg(shown(shownName), file.errorString());
        return false;
    }
    if (badLines > MaxNamedLines)
        m_errors << tr("%1: more bad lines after these, %2 in all")
                        .arg(shown(shownName))
                        .arg(badLines);
    return badLines == 0;
}

// Changes only the help texts, so that the defaults they state are those a run would use. It sets
// no value in m_options.
void CommandLine::describeSavedDefaults()
{
    // The built-in texts stay as they are where nothing else is saved, as
    // for the manual page, which is made with an empty configuration.
    const ClientSettings builtIn;
    const ClientSettings saved = ClientSettings::load();
    const QLocale locale;
    // Compared after cleanPath(), so that a different spelling of the same path, such as a slash
    // at the end, does not count as a saved change.
    if (QDir::cleanPath(saved.folder) != QDir::cleanPath(builtIn.folder))
        m_outputDirOption.setDescription(
            tr("Save files in <dir> (default: %1, as saved in Preferences).")
                .arg(QDir::toNativeSeparators(saved.folder)));
    // Numbers are compared with the built-in ones, not looked up as saved or not: a saved value
    // equal to the built-in one keeps the plain text.
    if (saved.retries != builtIn.retries)
        m_retriesOption.setDescription(
            tr("Retry a dropped, refused or stalled connection and HTTP 408, 429, 500, 502, 503 "
               "and 504 up to <n> times, continuing where the file ends (default: %1, as saved "
               "in Preferences).")
                .arg(locale.toString(saved.retries)));
    if (saved.parallel != builtIn.parallel)
        m_parallelOption.setDescription(
            tr("Run up to <n> downloads at once (default: %1, as saved in Preferences).")
                .arg(locale.toString(saved.parallel)));
    if (saved.connections != builtIn.connections)
        m_connectionsOption.setDescription(
            tr("Fetch each file over up to <n> connections at once (1 to 16; default: %1, as "
               "saved in Preferences), each a range of it, where the server sends ranges and "
               "names the file's version (ETag or Last-Modified), for files of 2 MiB or more. "
               "A range that fails is retried on its own; a server that refuses ranges gets "
               "one connection.")
                .arg(locale.toString(saved.connections)));
    if (saved.maxRetryWait != builtIn.maxRetryWait)
        m_maxRetryWaitOption.setDescription(
            QCoreApplication::translate(
                "CommandLine",
                "Wait at most <n> seconds before a retry that the server asked to put off "
                "(Retry-After; 0 to %1, default: %2, as saved in the settings), then retry, "
                "which counts as one of the retries. The row, and stderr, say what is waited "
                "for and until when.")
                .arg(ClientSettings::MaxRetryWait)
                .arg(locale.toString(saved.maxRetryWait)));
}

// Says whether the URLs may go to a window that is already open. It relies on ownWindowOption,
// which checked() fills in, so it is meaningful for Options that process() or parse() returned.
// "--retries 3 a.iso" gives false, as ownWindowOption is then "--retries"; "--verbose a.iso" gives
// true.
bool CommandLine::Options::mayHandOver() const
{
    if (quitWhenDone || newInstance || !screenshot.isEmpty())
        return false;
    return ownWindowOption.isEmpty();
}

// Returns the first given option that an open window could not honour, with its dashes, or an
// empty string if there is none. An option added to the program counts as one of these until it is
// listed as harmless.
QString CommandLine::optionOfOwnWindow() const
{
    // --output-dir is let through here, although it can still matter: the name alone does not tell
    // whether the folder is the window's own.
    QStringList harmless = m_outputDirOption.names();
    harmless << m_verboseOption.names() << m_quietOption.names();
    // The window checks a URL's checksum as it does a pasted line's; the
    // check of published lists is the window's own setting.
    if (!m_options.verifyPublishedChecksums)
        harmless << m_checksumOption.names() << m_inputFileOption.names();
    // Named as the help names it, however it was given.
    const QList<const QCommandLineOption *> options = {
        &m_quitOption,     &m_retriesOption,       &m_parallelOption, &m_connectionsOption,
        &m_screenshotOption, &m_proxyOption,       &m_caCertificateOption, &m_checksumOption,
        &m_inputFileOption, &m_limitRateOption,    &m_newInstanceOption, &m_maxRetryWaitOption,
        &m_lowestSpeedOption, &m_lowestSpeedTimeOption,
    };
    // The names as they were typed, without dashes and in the order given. "-i list --checksum
    // auto" gives "i" and "checksum"; with auto neither is harmless, so the first decides and the
    // result is "--input-file".
    const QStringList given = m_parser.optionNames();
    for (const QString &name : given) {
        if (harmless.contains(name))
            continue;
        // Finds the option behind a short name. names() lists the short name first where there is
        // one, so constLast() is the long one.
        for (const QCommandLineOption *option : options) {
            if (option->names().contains(name))
                return QStringLiteral("--") + option->names().constLast();
        }
        // Options that the table above does not hold, such as --demo, are returned as typed, with
        // one dash for a single letter and two otherwise. They need a window of their own just the
        // same.
        return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    return QString();
}

// A whole number from min to max, or a message saying what is wrong.
bool CommandLine::readCount(const QCommandLineOption &option, int min, int max, int *value)
{
    // Not given is no error: *value is left untouched and keeps the default the caller put there.
    if (!m_parser.isSet(option))
        return true;
    bool ok = false;
    // If the option is given more than once, the parser returns the last value: "--retries 2
    // --retries 5" means 5.
    const QString text = m_parser.value(option);
    // toInt() fails on an empty text, on "5x" or "1.5", and on a number too large for int, so all
    // of these end in the same message as a number out of range. White space around the number is
    // accepted.
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < min || number > max) {
        // The user's text is filled in last, so that a percent sign in it cannot be taken for a
        // place that a later arg() fills. "--parallel 0" gives: --parallel takes a whole number
        // from 1 to 100, not "0".
        m_errors << tr("--%1 takes a whole number from %2 to %3, not \"%4\"")
                        .arg(option.names().constFirst())
                        .arg(min)
                        .arg(max)
                        .arg(shown(text));
        return false;
    }
    *value = number;
    return true;
}
