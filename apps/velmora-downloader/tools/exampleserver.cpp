// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// velmora-example-server CLIENT [ARGUMENT...]
//
// What scripts/run-example.sh shows a new user: real downloads with no
// network. It serves a few generated files on 127.0.0.1, at a port the
// system picks, slowly enough that the rows show progress and rates, runs
// CLIENT with the arguments and the files' URLs after them, and stops
// serving when the client exits, with the client's exit status.
//
// The server is the benchmarks' loopback server (velmora-test-http), one
// thread per connection, so that a client paused in a debugger or a
// screenshot never keeps the others waiting.

#include "loopbackhttpserver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;

struct File
{
    qint64 size;
    const char *name;
};

// Two servers, each capping every connection, so that the rows go at two
// speeds: a small file that is done in a second and others a few seconds
// from done.
struct Server
{
    qint64 bytesPerSecond;
    std::vector<File> files;
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.constFirst().startsWith(QLatin1Char('-'))) {
        std::fputs("usage: velmora-example-server CLIENT [ARGUMENT...]\n"
                   "Serves a few generated files on 127.0.0.1 and runs CLIENT with the\n"
                   "arguments and the files' URLs; stops when CLIENT exits, with its status.\n",
                   stderr);
        return 2;
    }
    const QString client = arguments.takeFirst();

    const std::vector<Server> plan = {
        { 2 * MiB, { { 2 * MiB, "sample-2MiB.bin" }, { 16 * MiB, "sample-16MiB.bin" } } },
        { 768 * KiB, { { 4 * MiB, "sample-4MiB.bin" }, { 8 * MiB, "sample-8MiB.bin" } } },
    };
    std::vector<std::unique_ptr<LoopbackHttpServer>> servers;
    QStringList urls;
    for (const Server &server : plan) {
        LoopbackHttpOptions options;
        options.ranges = true; // a paused row resumes where it stopped
        options.capPerConnection = server.bytesPerSecond;
        servers.push_back(std::make_unique<LoopbackHttpServer>("velmora-example-server", options));
        for (const File &file : server.files)
            urls << servers.back()->url(file.size, QString::fromLatin1(file.name));
    }
    QTextStream(stdout) << "velmora-example-server: serving " << urls.size()
                        << " files on 127.0.0.1 until the client exits\n";

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(client, arguments + urls);
    if (!process.waitForStarted(-1)) {
        QTextStream(stderr) << "velmora-example-server: cannot run " << client << ": "
                            << process.errorString() << '\n';
        return 2;
    }
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
}
