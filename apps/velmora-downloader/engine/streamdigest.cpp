// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "streamdigest.h"

#include "downloadcontext.h"
#include "partfile.h"

#include <QPointer>

#include <memory>

StreamDigest::StreamDigest(QObject *parent)
    : QObject(parent)
{
}

bool StreamDigest::prepare(Checksum::Algorithm algorithm, bool append, qint64 offset,
                           PartFile *part, DownloadContext *context,
                           std::function<qint64()> written)
{
    if (algorithm == Checksum::Algorithm::None) {
        m_digest.reset();
        return false;
    }
    if (!append || offset == 0) {
        m_digest.reset(algorithm);
        return false;
    }
    // A retry of this run goes on from the digest it has.
    if (m_digest.algorithm() == algorithm && !m_digest.isBehind() && m_digest.taken() == offset)
        return false;
    m_digest.reset(algorithm);
    const qint64 SmallPart = 8 * 1024 * 1024;
    auto copy =
        std::make_shared<PartFile>(offset > SmallPart && context ? part->duplicate() : PartFile());
    if (!copy->isOpen()) {
        QString error;
        std::unique_ptr<Digester> hash = PartDigest::ofFile(part, algorithm, offset, &error);
        // Unreadable now: the digest is made from the whole file at the end.
        m_digest.adopt(std::move(hash), offset);
        return false;
    }
    m_catchingUp = true;
    m_written = std::move(written);
    const quint64 generation = ++m_generation;
    // Only the main thread reads or copies the pointer.
    auto self = std::make_shared<QPointer<StreamDigest>>(this);
    auto result = std::make_shared<std::unique_ptr<Digester>>();
    context->runOnDisk([context, self, copy, result, algorithm, offset, generation] {
        *result = PartDigest::ofFile(copy.get(), algorithm, offset);
        copy->close();
        QMetaObject::invokeMethod(
            context,
            [self, result, offset, generation] {
                if (StreamDigest *digest = *self)
                    digest->adopt(generation, std::move(*result), offset);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void StreamDigest::adopt(quint64 generation, std::unique_ptr<Digester> hash, qint64 length)
{
    if (generation != m_generation || !m_catchingUp)
        return;
    m_catchingUp = false;
    // Nothing was written meanwhile (the reply waited): the digest goes on
    // from here. Else, or unreadable, it is made from the file at the end.
    if (m_written() == length)
        m_digest.adopt(std::move(hash), length);
    else
        m_digest.adopt(nullptr, length);
    Q_EMIT caughtUp();
}
