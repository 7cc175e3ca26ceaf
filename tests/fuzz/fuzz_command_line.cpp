// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// CommandLine::parse(), fed a command line (the arguments separated by NUL
// bytes) and the proxy variables of an environment (arguments of the form
// "http_proxy=...", "no_proxy=..." and so on are taken as those).
// Rules: it accepts exactly when it has nothing to complain about, and each
// complaint is one line without control characters; what it accepts is usable: counts within their
// ranges, a folder that is not blank, every URL one that urlFromUserInput()
// takes, and for each of them a proxy that can be used (or none).

#include "commandline.h"
#include "downloadmanager.h"
#include "fuzzcheck.h"
#include "ratelimiter.h"

namespace {
bool isProxyVariable(const QString &argument)
{
    static const char *const names[] = { "http_proxy=", "https_proxy=", "HTTPS_PROXY=",
                                         "all_proxy=",  "ALL_PROXY=",   "no_proxy=",
                                         "NO_PROXY=" };
    for (const char *name : names) {
        if (argument.startsWith(QLatin1String(name)))
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments { QStringLiteral("velmora-downloader") };
    QProcessEnvironment environment;
    for (const QByteArray &part : FuzzCheck::bytes(data, size).split('\0')) {
        const QString argument = QString::fromUtf8(part);
        if (isProxyVariable(argument))
            environment.insert(argument.section(QLatin1Char('='), 0, 0),
                               argument.section(QLatin1Char('='), 1));
        else
            arguments << argument;
    }
    QByteArray what;
    for (const QString &argument : std::as_const(arguments))
        what += ' ' + FuzzCheck::quoted(argument);
    for (const QString &name : environment.keys())
        what += "\n    " + name.toUtf8() + '=' + FuzzCheck::quoted(environment.value(name));

    CommandLine commandLine;
    commandLine.setEnvironment(environment);
    const std::optional<CommandLine::Options> options = commandLine.parse(arguments);
    const bool accepted = options.has_value();
    const QStringList errors = commandLine.errors();
    what += "\n    " + QByteArray(accepted ? "accepted" : "refused:");
    for (const QString &error : errors)
        what += "\n    " + FuzzCheck::quoted(error);

    FUZZ_CHECK(accepted == errors.isEmpty(), what);
    for (const QString &error : errors) {
        FUZZ_CHECK(!error.isEmpty(), what);
        // QCommandLineParser's own complaints, which the program leaves to
        // QCommandLineParser::process() to print, are Qt's business.
        if (error.startsWith(QLatin1String("Unknown option"))
            || error.startsWith(QLatin1String("Missing value"))
            || error.startsWith(QLatin1String("Unexpected value")))
            continue;
        // One line, and nothing a terminal would act on.
        for (const QChar c : error)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f, what);
    }
    if (!accepted)
        return 0;

    FUZZ_CHECK(options->retries >= 0 && options->retries <= 100, what);
    FUZZ_CHECK(options->parallel >= 1 && options->parallel <= 100, what);
    FUZZ_CHECK(options->maxRetryWait >= -1 && options->maxRetryWait <= 24 * 3600, what);
    FUZZ_CHECK(options->lowestSpeed >= -1 && options->lowestSpeed <= RateLimiter::MaxRate, what);
    FUZZ_CHECK(options->lowestSpeedTime == -1
                   || (options->lowestSpeedTime >= 1 && options->lowestSpeedTime <= 3600),
               what);
    FUZZ_CHECK(options->outputDirectory.isEmpty()
                   || !options->outputDirectory.trimmed().isEmpty(),
               what);
    const ProxyRules proxies = options->proxies;
    for (const QString &text : options->urls) {
        const QUrl url = DownloadManager::urlFromUserInput(text);
        FUZZ_CHECK(url.isValid(), what);
        const QUrl proxy = proxies.proxyFor(url);
        if (proxy.isEmpty())
            continue;
        QString why;
        ProxyRules::networkProxy(proxy, &why);
        FUZZ_CHECK(why.isEmpty(),
                   what + "\n    the proxy for " + FuzzCheck::quoted(url.toString()) + " is "
                       + FuzzCheck::quoted(proxy.toString()) + ": " + why.toUtf8());
    }
    return 0;
}
