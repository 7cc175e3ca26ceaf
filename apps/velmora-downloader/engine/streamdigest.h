// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STREAMDIGEST_H
#define STREAMDIGEST_H

#include "checksum.h"
#include "partdigest.h"

#include <QObject>

#include <functional>

class DownloadContext;
class PartFile;

/*
 * A download's digest while its bytes stream into the .part (PartDigest),
 * and its catching up with a resumed .part: a few MiB of it are read at
 * once, more on a disk thread of the context, as the sync is, while other
 * downloads go on. Meanwhile the download reads nothing from its reply
 * (whose buffer fills, and TCP slows the sender).
 */
class StreamDigest : public QObject
{
    Q_OBJECT

public:
    explicit StreamDigest(QObject *parent = nullptr);

    // Readies the digest for a response that writes from offset on: kept
    // when it holds just the bytes before them, else made again, from part
    // for an append. True when that reading goes on on a disk thread:
    // caughtUp() follows. written() tells, then, how far the .part got
    // meanwhile; the digest goes on only if it did not move.
    bool prepare(Checksum::Algorithm algorithm, bool append, qint64 offset, PartFile *part,
                 DownloadContext *context, std::function<qint64()> written);
    // Bytes that reach the .part out of order (several connections): the
    // digest is made from the file at the end.
    void off() { m_digest.reset(); }
    // A new request: whatever is being read for the last one is dropped.
    void cancel()
    {
        m_catchingUp = false;
        ++m_generation;
    }
    bool isCatchingUp() const { return m_catchingUp; }

    void add(qint64 offset, const char *data, qint64 size) { m_digest.add(offset, data, size); }
    Checksum::Algorithm algorithm() const { return m_digest.algorithm(); }
    // The digest of the first length bytes, if that is what it holds.
    QByteArray result(qint64 length) const { return m_digest.result(length); }

Q_SIGNALS:
    void caughtUp();

private:
    void adopt(quint64 generation, std::unique_ptr<Digester> hash, qint64 length);

    PartDigest m_digest;
    bool m_catchingUp = false;
    quint64 m_generation = 0;
    std::function<qint64()> m_written;
};

#endif // STREAMDIGEST_H
