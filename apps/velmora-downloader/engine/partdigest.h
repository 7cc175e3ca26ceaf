// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PARTDIGEST_H
#define PARTDIGEST_H

#include "checksum.h"

#include <QByteArray>

#include <memory>

class PartFile;

/*
 * The digest of a .part, taken in as its bytes are written, so that a
 * finished file is checked without being read again. It holds the digest of
 * the bytes from 0 to taken(); bytes written anywhere else (a resumed .part
 * whose start this run did not write, segments written at offsets out of
 * order) leave it behind, and then the digest is made from the file itself
 * (ofFile()), once, before the file takes its name.
 */
class PartDigest
{
public:
    // Starts again with nothing taken in; None turns it off.
    void reset(Checksum::Algorithm algorithm = Checksum::Algorithm::None);
    Checksum::Algorithm algorithm() const { return m_algorithm; }
    // Bytes 0 to taken() are in the digest.
    qint64 taken() const { return m_taken; }
    // Bytes written at offset: taken in when they continue the digest
    // (offset == taken()), else the digest is behind until reset.
    void add(qint64 offset, const char *data, qint64 size);
    // The digest of the first length bytes made elsewhere (ofFile() on a
    // disk thread), to go on from.
    void adopt(std::unique_ptr<Digester> hash, qint64 length);
    bool isBehind() const { return m_behind; }
    // The digest of the first length bytes, if that is what it holds: not
    // behind, and taken() == length. Empty otherwise.
    QByteArray result(qint64 length) const;

    // The digest of the first length bytes of an open .part, read through
    // its descriptor in blocks, never the whole file in memory: for a
    // resumed .part (then streamed on) and for a .part written out of
    // order. Null with *error when the file cannot be read or is shorter.
    // Touches only file: safe on a disk thread with a duplicate of the
    // download's PartFile.
    static std::unique_ptr<Digester> ofFile(PartFile *file, Checksum::Algorithm algorithm,
                                            qint64 length, QString *error = nullptr);

private:
    Checksum::Algorithm m_algorithm = Checksum::Algorithm::None;
    std::unique_ptr<Digester> m_hash;
    qint64 m_taken = 0;
    bool m_behind = false;
};

#endif // PARTDIGEST_H
