// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <optional>

#include "checksum.h"
#include "proxyrules.h"

class QCoreApplication;

/*
 * The program's command line: its options and their defaults, and the checks
 * that turn bad input into a message before anything starts. Kept apart from
 * main() so that the tests can read a command line without starting the
 * program, and so that an option is added in one place.
 *
 * Every option is checked in turn and the first bad one ends the checks;
 * every unusable URL is then named, not just the first, because a user who
 * pasted ten needs to know which of them to fix.
 */
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    // The exit statuses of the program.
    enum ExitStatus {
        ExitAllFinished = 0, // with --quit-when-done: every row finished
        ExitSomeFailed = 1, // some row failed (also QCommandLineParser's own failure)
        ExitUsage = 2, // a bad option value or URL; nothing was started
        ExitSomeUnconfirmed = 3, // all finished, but some without a stated size
        // All finished, but --checksum auto could not check some against
        // their folder's list (before 3: the check was asked for).
        ExitSomeUnchecked = 4,
    };

    CommandLine();

    // What a command line asks for: plain values, for the program to apply
    // (see Application::configure()).
    struct Options
    {
        // Empty unless --output-dir was given.
        QString outputDirectory;
        int retries = 5;
        bool retriesGiven = false;
        int parallel = 4;
        bool parallelGiven = false;
        // Connections per file (--connections), 1 unless given.
        int connections = 1;
        bool connectionsGiven = false;
        // --max-retry-wait: seconds of a server's Retry-After at most; -1
        // when not given (the saved setting applies).
        int maxRetryWait = -1;
        // --lowest-speed: bytes per second a download keeps up, 0 for no
        // bound; --lowest-speed-time: seconds it is measured over. -1 when
        // not given (the saved settings apply).
        qint64 lowestSpeed = -1;
        int lowestSpeedTime = -1;
        bool quitWhenDone = false;
        // Empty unless --screenshot was given.
        QString screenshot;
        // --demo: simulated rows beside the real ones, to show the window.
        bool demo = false;
        // The URLs as given, each checked by DownloadManager::urlFromUserInput():
        // those of the command line, then those of each --input-file.
        QStringList urls;
        // The checksum each URL of urls must match, in the same order; a null
        // one where none was given.
        QList<Checksum> checksums;
        // --checksum auto: every download without a checksum of its own is
        // checked against the list its folder publishes.
        bool verifyPublishedChecksums = false;
        // --new-instance: neither hand the URLs to a running window nor take
        // those of later starts.
        bool newInstance = false;
        // --verbose: Qt's debug lines (the table's trace) on stderr too.
        bool verbose = false;
        // --quiet: nothing on stdout, errors alone on stderr.
        bool quiet = false;
        // The authorities https servers are checked against, when they differ
        // from the system's: SSL_CERT_FILE and SSL_CERT_DIR in their place, and
        // every --ca-certificate on top.
        bool replacesAuthorities = false;
        QList<QSslCertificate> authorities;
        // The proxies of the environment, with --proxy in their place if given.
        ProxyRules proxies;
        // --limit-rate: bytes per second for all downloads together, 0 for no
        // limit; -1 when not given (the saved setting applies).
        qint64 rateLimit = -1;
        // --daemon: the engine alone, driven over the remote control (see
        // rpc/), on port rpcPort, of loopback alone unless rpcListenAll;
        // every call must carry rpcSecret, which --daemon requires.
        bool daemon = false;
        int rpcPort = 6800;
        bool rpcListenAll = false;
        QString rpcSecret;
        // The first option given that changes how files are fetched (as
        // "--retries"), for the message that says why this start does not go
        // to the window; empty if none is.
        QString ownWindowOption;

        // Whether this start may hand its URLs to a running window: nothing on
        // its command line but URLs, --output-dir (the window decides whether
        // it is its own) and what only changes the terminal's output. An
        // option that changes how files are fetched (--proxy, say) runs a
        // window of its own, so that it is obeyed.
        bool mayHandOver() const;
    };

    // Where http_proxy and the like are read from: the process's own
    // environment unless a test sets another before parse().
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }

    // As QCommandLineParser::process(): --help and --version print their text
    // and exit, and so does an unknown option (with status 1); otherwise
    // checks the values, none (see errors()) when one is unusable.
    std::optional<Options> process(const QCoreApplication &app);
    // The same checks on arguments (the program's name first), for the
    // tests: none when the parser or a check refused them.
    std::optional<Options> parse(const QStringList &arguments);
    // What the last process() or parse() found.
    const Options &options() const { return m_options; }
    // What is wrong, one line each, without the program's name.
    QStringList errors() const { return m_errors; }
    QString helpText() const { return m_parser.helpText(); }
    // After a successful parse(): --help or --version asks for a text and
    // nothing else.
    bool onlyPrints() const;
    // Whether arguments ask for --help or --version, looked at before
    // there is an application: nothing is checked or read (no certificate,
    // whose TLS backend wants an application, no input file).
    static bool asksOnlyToPrint(const QStringList &arguments);
    // Whether arguments ask for a run in the terminal alone (--quit-when-done
    // without --screenshot), looked at as asksOnlyToPrint() does: such a
    // run needs no display, and the program starts no GUI for it.
    static bool asksForTerminal(const QStringList &arguments);
    // Whether arguments ask for --daemon, looked at as asksForTerminal()
    // does: no display either.
    static bool asksForDaemon(const QStringList &arguments);

private:
    // Where the Preferences hold a value of their own, --help names it as
    // the default: it is what a run without the option uses.
    void describeSavedDefaults();
    std::optional<Options> checked();
    bool check();
    QString optionOfOwnWindow() const;
    bool readCount(const QCommandLineOption &option, int min, int max, int *value);
    // --daemon and the remote control's options, which need it.
    bool readDaemon();
    // Gives each --checksum to the URL after it (see the option's help).
    bool readChecksums();
    // Appends the URLs of an input file ("-": standard input), naming each
    // bad line.
    bool readInputFile(const QString &name);

    QCommandLineParser m_parser;
    QCommandLineOption m_outputDirOption;
    QCommandLineOption m_quitOption;
    QCommandLineOption m_retriesOption;
    QCommandLineOption m_parallelOption;
    QCommandLineOption m_connectionsOption;
    QCommandLineOption m_maxRetryWaitOption;
    QCommandLineOption m_lowestSpeedOption;
    QCommandLineOption m_lowestSpeedTimeOption;
    QCommandLineOption m_screenshotOption;
    QCommandLineOption m_demoOption;
    QCommandLineOption m_proxyOption;
    QCommandLineOption m_caCertificateOption;
    QCommandLineOption m_checksumOption;
    QCommandLineOption m_inputFileOption;
    QCommandLineOption m_limitRateOption;
    QCommandLineOption m_newInstanceOption;
    QCommandLineOption m_verboseOption;
    QCommandLineOption m_quietOption;
    QCommandLineOption m_daemonOption;
    QCommandLineOption m_rpcPortOption;
    QCommandLineOption m_rpcListenAllOption;
    QCommandLineOption m_rpcSecretOption;

    QStringList m_errors;
    Options m_options;
    QStringList m_arguments; // as given, for where each --checksum stands
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

#endif // COMMANDLINE_H
