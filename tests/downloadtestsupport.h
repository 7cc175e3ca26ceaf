// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADTESTSUPPORT_H
#define DOWNLOADTESTSUPPORT_H

#include "transfer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>

// The contents of a file, or "<unreadable>".
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The files in dir that carry a final name (no ".part").
inline QStringList finalFilesIn(const QString &dir)
{
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (int i = files.size() - 1; i >= 0; --i) {
        if (files.at(i).endsWith(QLatin1String(".part")))
            files.removeAt(i);
    }
    return files;
}

// Every status text a transfer shows, in order, each once in a row: what a
// user watching the row would have read.
class StatusLog : public QObject
{
public:
    explicit StatusLog(Transfer *transfer)
    {
        texts << transfer->statusText();
        connect(transfer, &Transfer::changed, this, [this, transfer] {
            if (texts.last() != transfer->statusText())
                texts << transfer->statusText();
        });
    }
    bool contains(const QString &text) const { return texts.contains(text); }
    bool containsStart(const QString &start) const
    {
        for (const QString &text : texts) {
            if (text.startsWith(start))
                return true;
        }
        return false;
    }
    QString joined() const { return texts.join(QLatin1String(" | ")); }

    QStringList texts;
};

// The client program, run to its end with its state under home (XDG
// variables), so that no test reads or writes the user's own state, and with
// the pauses between retries shortened a thousandfold. The event loop runs
// meanwhile: the test's own server answers it.
struct ClientRun
{
    int exitCode = -1;
    QString errors; // the client's own messages on stderr, without Qt's debug output
    bool finished = false;

    ClientRun(const QString &program, const QStringList &arguments, const QString &home,
              const QString &workingDirectory = QString())
    {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        const QString runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_DOWNLOAD_DIR"), home + QStringLiteral("/downloads"));
        env.insert(QStringLiteral("VELMORA_DOWNLOADER_RETRY_SCALE"), QStringLiteral("0.001"));
        client.setProcessEnvironment(env);
        if (!workingDirectory.isEmpty())
            client.setWorkingDirectory(workingDirectory);
        QSignalSpy done(&client, &QProcess::finished);
        client.start(program, arguments);
        finished = client.waitForStarted(30000) && (done.count() > 0 || done.wait(120000));
        if (!finished) {
            client.kill();
            client.waitForFinished(5000);
            return;
        }
        exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        const QStringList lines =
            QString::fromLocal8Bit(client.readAllStandardError()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("velmora-downloader: ")))
                errors += line + QLatin1Char('\n');
        }
    }

    // Where the client keeps its state file under that home.
    static QString statePath(const QString &home)
    {
        return home + QStringLiteral("/data/velmora-downloader/state.json");
    }
};

#endif // DOWNLOADTESTSUPPORT_H
