// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partdigest.h"

#include "partfile.h"

#include <QCoreApplication>

void PartDigest::reset(Checksum::Algorithm algorithm)
{
    m_algorithm = algorithm;
    // A null m_hash is the switched-off state: add() then ignores its bytes and result() stays
    // empty.
    m_hash.reset(algorithm == Checksum::Algorithm::None ? nullptr : new Digester(algorithm));
    m_taken = 0;
    m_behind = false;
}

void PartDigest::add(qint64 offset, const char *data, qint64 size)
{
    if (!m_hash || m_behind || size <= 0)
        return;
    // With 100 bytes taken, a write at 100 continues the digest and one at 200 leaves it behind.
    // That is final: even a later write at 100 is ignored, until reset() or adopt().
    if (offset != m_taken) {
        m_behind = true;
        return;
    }
    m_hash->addData(data, size);
    m_taken += size;
}

void PartDigest::adopt(std::unique_ptr<Digester> hash, qint64 length)
{
    // Null is what ofFile() returns on failure. Otherwise length must be the number of bytes in
    // hash, as the next add() has to start there.
    if (!hash) {
        m_behind = true;
        return;
    }
    m_hash = std::move(hash);
    m_taken = length;
    m_behind = false;
}

QByteArray PartDigest::result(qint64 length) const
{
    if (!m_hash || m_behind || m_taken != length)
        return QByteArray();
    return m_hash->result();
}

std::unique_ptr<Digester> PartDigest::ofFile(PartFile *file, Checksum::Algorithm algorithm,
                                             qint64 length, QString *error)
{
    std::unique_ptr<Digester> hash(new Digester(algorithm));
    // A block the size the disk reads ahead anyway.
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < length) {
        const qint64 read =
            file->readAt(offset, block.data(), qMin(length - offset, qint64(block.size())));
        if (read < 0) {
            if (error)
                *error = file->errorString();
            return nullptr;
        }
        // Nothing read before length means a shorter file; without this test the loop would never
        // end. A short read is fine, since offset moves by what was read.
        if (read == 0) {
            if (error)
                *error = QCoreApplication::translate("PartDigest", "the file ends at byte %1 of %2")
                             .arg(offset)
                             .arg(length);
            return nullptr;
        }
        hash->addData(block.constData(), read);
        offset += read;
    }
    return hash;
}
