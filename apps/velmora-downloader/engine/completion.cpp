// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "completion.h"

#include "downloadcontext.h"
#include "filenames.h"
#include "partattributes.h"
#include "partdigest.h"

#include <QDir>

Completion::Completion(QObject *parent)
    : QObject(parent)
{
}

void Completion::start(DownloadContext *context, PartFile *part, const Checksum &expected,
                       qint64 bytes, const QByteArray &streamedDigest, const QByteArray &origin,
                       Done done)
{
    const quint64 generation = ++m_generation;
    // The digest streamed in, or else made from the file here, on the disk
    // thread with the sync: where several connections wrote the .part at
    // offsets, whose bytes never passed by in order, or a resumed .part
    // whose start could not be read. Either way before the final name.
    std::shared_ptr<Check> check;
    if (!expected.isNull()) {
        check = std::make_shared<Check>();
        check->expected = expected;
        check->bytes = bytes;
        check->digest = streamedDigest;
    }
    const auto prepare = [origin, check](PartFile *file) {
        if (check && check->digest.isEmpty()) {
            const std::unique_ptr<Digester> hash =
                PartDigest::ofFile(file, check->expected.algorithm(), check->bytes, &check->error);
            if (!hash)
                return QString();
            check->digest = hash->result();
        }
        // A file that does not match stays a .part as it is.
        if (check && !check->matched())
            return QString();
        file->removeAttribute(PartAttributes::ResumeName);
        if (!origin.isEmpty())
            file->setAttribute(PartAttributes::OriginName, origin);
        return file->sync() ? QString() : file->errorString();
    };
    auto copy = std::make_shared<PartFile>(part->duplicate());
    if (!context || !copy->isOpen()) {
        done(prepare(part), check);
        return;
    }
    // Only the main thread reads or copies the pointer; the answer goes
    // through the context, which waits for its disk jobs as it goes.
    auto self = std::make_shared<QPointer<Completion>>(this);
    context->runOnDisk([context, self, copy, prepare, check, generation, done] {
        const QString error = prepare(copy.get());
        copy->close();
        QMetaObject::invokeMethod(
            context,
            [self, error, check, generation, done] {
                Completion *completion = *self;
                if (completion && completion->m_generation == generation)
                    done(error, check);
            },
            Qt::QueuedConnection);
    });
}

PartFile::Rename Completion::rename(PartFile *part, const QDir &dir, const QString &name,
                                    QString *finalName)
{
    for (int attempt = 0;; ++attempt) {
        *finalName = FileNames::unique(dir, name);
        const PartFile::Rename renamed = part->renameTo(dir.filePath(*finalName));
        if (renamed == PartFile::Rename::Done || renamed == PartFile::Rename::Moved)
            return renamed;
        if (renamed == PartFile::Rename::Failed || attempt >= 100)
            return PartFile::Rename::Failed;
    }
}
