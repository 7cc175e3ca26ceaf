// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef COMPLETION_H
#define COMPLETION_H

#include "checksum.h"
#include "partfile.h"
#include "transferstatus.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class DownloadContext;
class QDir;

/*
 * The end of a download, once every byte is in the .part: the bytes reach
 * the disk before the name says the file is whole (a crash or a power cut
 * just after the rename must not leave a final name over a file of zeros),
 * the digest is checked when one is expected, and the resume attribute
 * gives way to the origin. One sync per finished file, never one per
 * write. That and the attributes (each a write of the inode, which can take
 * a millisecond) run on a disk thread of the context, through a second
 * descriptor, while other downloads go on.
 */
class Completion : public QObject
{
    Q_OBJECT

public:
    // What the check of the digest found.
    struct Check
    {
        Checksum expected;
        qint64 bytes = 0;
        QByteArray digest; // empty until known
        QString error; // the .part could not be read
        bool matched() const { return digest == expected.digest(); }
    };
    // syncError is empty when the .part is on the disk; check is null when
    // nothing was to be checked.
    using Done = std::function<void(const QString &syncError, const std::shared_ptr<Check> &check)>;

    explicit Completion(QObject *parent = nullptr);

    // Syncs part (its first bytes bytes), checking it against expected
    // unless that is null; streamedDigest is the digest taken while the
    // data streamed, if any; origin, when not empty, is recorded with the
    // file. done comes later (on a disk thread of context), or at once
    // where there is no context or no second descriptor.
    void start(DownloadContext *context, PartFile *part, const Checksum &expected, qint64 bytes,
               const QByteArray &streamedDigest, const QByteArray &origin, Done done);
    // A started completion that is no longer wanted: done never comes.
    void cancel() { ++m_generation; }
    // A note for "Finished", kept until the completion is done.
    void setNote(const TransferStatus &note) { m_note = note; }
    TransferStatus takeNote() { return std::exchange(m_note, TransferStatus()); }

    // Renames part to name in dir, never over an existing file: a name
    // taken meanwhile gives way to the next free one (*finalName).
    static PartFile::Rename rename(PartFile *part, const QDir &dir, const QString &name,
                                   QString *finalName);

private:
    quint64 m_generation = 0;
    TransferStatus m_note;
};

#endif // COMPLETION_H
