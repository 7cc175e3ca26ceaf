// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CHECKSUM_H
#define CHECKSUM_H

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <memory>

/*
 * The digest a downloaded file is expected to have: an algorithm and the
 * digest's bytes. Written by users as "sha256=HEX" (also sha512, sha1 and
 * md5; the name in any case, "sha-256" too; the digest in either case).
 * A null Checksum expects nothing.
 */
class Checksum
{
    Q_DECLARE_TR_FUNCTIONS(Checksum)

public:
    enum class Algorithm { None, Md5, Sha1, Sha256, Sha512 };

    Checksum() = default;
    // digest is the raw bytes, not hex; a digest of the wrong length for
    // the algorithm makes a null Checksum.
    Checksum(Algorithm algorithm, const QByteArray &digest);

    // "sha256=HEX". A null Checksum and *error on anything else: an unknown
    // algorithm, a digest that is not hex or not as long as the algorithm's.
    static Checksum parse(const QString &text, QString *error = nullptr);
    // The checksum of an algorithm with a hex digest ("HASH  name" lines of
    // SHA256SUMS), with parse()'s errors.
    static Checksum fromHex(Algorithm algorithm, const QString &hex, QString *error = nullptr);

    bool isNull() const { return m_algorithm == Algorithm::None; }
    Algorithm algorithm() const { return m_algorithm; }
    QByteArray digest() const { return m_digest; }
    // The digest in lower-case hex.
    QString hex() const;
    // "sha256=hex", as parse() takes it; empty for a null Checksum.
    QString toString() const;

    // "sha256"; empty for None.
    static QString algorithmName(Algorithm algorithm);
    // The algorithm a name stands for ("SHA-256", "sha256"), or None.
    static Algorithm algorithmFromName(const QString &name);
    // The digest's length in bytes (32 for sha256); 0 for None.
    static int digestLength(Algorithm algorithm);
    static QCryptographicHash::Algorithm hashAlgorithm(Algorithm algorithm);
    // The names parse() knows, strongest first.
    static QStringList algorithmNames();

    // The digest of the first `length` bytes of a file (all of it for -1),
    // read in blocks, without holding it in memory. An empty QByteArray and
    // *error if it cannot be read or is shorter than length.
    static QByteArray hashFile(const QString &path, Algorithm algorithm, qint64 length = -1,
                               QString *error = nullptr);

    bool operator==(const Checksum &other) const
    {
        return m_algorithm == other.m_algorithm && m_digest == other.m_digest;
    }
    bool operator!=(const Checksum &other) const { return !(*this == other); }

private:
    Algorithm m_algorithm = Algorithm::None;
    QByteArray m_digest;
};

/*
 * A running digest of one algorithm. OpenSSL's libcrypto computes it where
 * the build has it: several times faster than QCryptographicHash's SHA-256
 * (1.6 GB/s against 170 MB/s on a CPU with SHA instructions), which matters
 * for a digest taken while a download streams. Qt's otherwise.
 */
class Digester
{
public:
    explicit Digester(Checksum::Algorithm algorithm);
    ~Digester();
    Digester(const Digester &) = delete;
    Digester &operator=(const Digester &) = delete;

    Checksum::Algorithm algorithm() const { return m_algorithm; }
    void addData(const char *data, qint64 size);
    // The digest of what was added so far; more may be added after.
    QByteArray result() const;
    // Whether OpenSSL computes it (for the figures of a benchmark).
    static bool usesLibcrypto();

private:
    Checksum::Algorithm m_algorithm;
    void *m_context = nullptr; // libcrypto's EVP_MD_CTX
    std::unique_ptr<QCryptographicHash> m_qt;
};

/*
 * A line of pasted text, of the add dialog or of an input file: a URL,
 * optionally followed by white space and a checksum ("URL  sha256=HEX").
 * The URL is left as text, for DownloadManager::urlFromUserInput() to judge.
 */
struct UrlLine
{
    Q_DECLARE_TR_FUNCTIONS(UrlLine)

public:
    QString url;
    Checksum checksum;

    // A blank line, or a comment: "#" first after any white space.
    static bool isSkipped(const QString &line);
    // The URL and checksum of a line. The last word is a checksum when it
    // reads "name=..." with a name of letters, digits and "-" (a URL has a
    // ":" or "/" or "." before any "="); a bad one is an error rather than
    // part of the URL, so that a mistyped digest is never dropped quietly.
    // False and *error for a bad checksum, two checksums or no URL.
    static bool parse(const QString &line, UrlLine *result, QString *error = nullptr);
};

#endif // CHECKSUM_H
