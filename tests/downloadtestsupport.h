// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADTESTSUPPORT_H
#define DOWNLOADTESTSUPPORT_H

#include "transfer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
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

#endif // DOWNLOADTESTSUPPORT_H
