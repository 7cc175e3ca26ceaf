// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TERMINALRUN_H
#define TERMINALRUN_H

#include "downloadtestsupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <vector>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The client program on a pseudo-terminal of the given size, as a shell in
// a terminal window runs it: its stdout and stderr are the terminal
// (isatty() is true), and what it wrote there comes back as the terminal
// got it, "\n" as "\r\n". The event loop runs meanwhile, for the test's
// own server. finished is false where no pseudo-terminal can be had, with
// the reason in error.
struct TerminalRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    qint64 elapsedMs = 0;
    QString error;

    TerminalRun(const QString &program, const QStringList &arguments, const QString &home,
                int columns = 100)
    {
#ifdef Q_OS_LINUX
        // Everything the child needs is made before the fork: after it,
        // only calls that are safe in a child of a threaded process.
        std::vector<QByteArray> argvBytes { QFile::encodeName(program) };
        for (const QString &argument : arguments)
            argvBytes.push_back(argument.toLocal8Bit());
        std::vector<QByteArray> envBytes;
        const QStringList environment = clientEnvironment(home).toStringList();
        for (const QString &pair : environment)
            envBytes.push_back(pair.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &bytes : argvBytes)
            argv.push_back(bytes.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (QByteArray &bytes : envBytes)
            envp.push_back(bytes.data());
        envp.push_back(nullptr);

        winsize size {};
        size.ws_col = ushort(columns);
        size.ws_row = 24;
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            ::close(master);
            if (slave > 2)
                ::close(slave);
            ::execve(argv.front(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(slave);
        if (pid < 0) {
            ::close(master);
            error = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
            return;
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        int status = 0;
        bool ended = false;
        bool drained = false;
        while (!(ended && drained) && clock.elapsed() < 120000) {
            char buffer[4096];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) {
                output.append(buffer, int(got));
                continue;
            }
            // EIO: every end of the terminal's other side is closed.
            drained = got == 0 || (got < 0 && errno == EIO) || (ended && errno == EAGAIN);
            if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
                ended = true;
            else
                QTest::qWait(10);
        }
        elapsedMs = clock.elapsed();
        ::close(master);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        finished = true;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
        Q_UNUSED(program);
        Q_UNUSED(arguments);
        Q_UNUSED(home);
        Q_UNUSED(columns);
        error = QStringLiteral("needs Linux pseudo-terminals");
#endif
    }

    // The terminal's lines, each split where a carriage return sends the
    // cursor back to its start: what was drawn over, in order.
    QList<QStringList> redraws() const
    {
        QList<QStringList> lines;
        const QList<QByteArray> rows = output.split('\n');
        for (QByteArray row : rows) {
            if (row.endsWith('\r'))
                row.chop(1);
            QStringList drawn;
            for (const QByteArray &piece : row.split('\r'))
                drawn << QString::fromLocal8Bit(piece);
            lines << drawn;
        }
        return lines;
    }
};

#endif // TERMINALRUN_H
