// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "checksum.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <limits>

#ifdef VELMORA_HAVE_LIBCRYPTO
#include <openssl/evp.h>
#endif

namespace {

// Takes the ASCII digits and letters alone, whereas QChar::isDigit() would also take digits of
// other scripts. fromHex() counts on that when it converts the text to Latin-1.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A word that is meant as a checksum rather than as a URL: "name=...".
bool looksLikeChecksum(const QString &word)
{
    static const QRegularExpression field(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*="));
    return field.match(word).hasMatch();
}

} // namespace

Checksum::Checksum(Algorithm algorithm, const QByteArray &digest)
{
    // On a mismatch both members keep their defaults, so a Checksum that isn't null holds exactly
    // digestLength() bytes.
    if (algorithm != Algorithm::None && digest.size() == digestLength(algorithm)) {
        m_algorithm = algorithm;
        m_digest = digest;
    }
}

QString Checksum::algorithmName(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Md5:
        return QStringLiteral("md5");
    case Algorithm::Sha1:
        return QStringLiteral("sha1");
    case Algorithm::Sha256:
        return QStringLiteral("sha256");
    case Algorithm::Sha512:
        return QStringLiteral("sha512");
    case Algorithm::None:
        break;
    }
    return QString();
}

Checksum::Algorithm Checksum::algorithmFromName(const QString &name)
{
    // "SHA-256" as aria2 and the RFCs write it, "sha256" as coreutils do.
    QString key = name.trimmed().toLower();
    // Every hyphen goes, wherever it stands: " SHA-256 " becomes "sha256". An empty or unknown
    // name matches nothing below and gives None.
    key.remove(QLatin1Char('-'));
    for (Algorithm algorithm :
         { Algorithm::Md5, Algorithm::Sha1, Algorithm::Sha256, Algorithm::Sha512 }) {
        if (key == algorithmName(algorithm))
            return algorithm;
    }
    return Algorithm::None;
}

QStringList Checksum::algorithmNames()
{
    return { algorithmName(Algorithm::Sha256), algorithmName(Algorithm::Sha512),
             algorithmName(Algorithm::Sha1), algorithmName(Algorithm::Md5) };
}

int Checksum::digestLength(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Md5:
        return 16;
    case Algorithm::Sha1:
        return 20;
    case Algorithm::Sha256:
        return 32;
    case Algorithm::Sha512:
        return 64;
    case Algorithm::None:
        break;
    }
    return 0;
}

QCryptographicHash::Algorithm Checksum::hashAlgorithm(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Md5:
        return QCryptographicHash::Md5;
    case Algorithm::Sha1:
        return QCryptographicHash::Sha1;
    case Algorithm::Sha512:
        return QCryptographicHash::Sha512;
    case Algorithm::Sha256:
    case Algorithm::None:
        break;
    }
    // None ends up here as well. evpOf() makes the same choice, so a Digester gives the same
    // digest for None with either library.
    return QCryptographicHash::Sha256;
}

Checksum Checksum::fromHex(Algorithm algorithm, const QString &hex, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return Checksum();
    };
    const QString name = algorithmName(algorithm);
    if (algorithm == Algorithm::None)
        return refuse(tr("no checksum algorithm"));
    if (hex.isEmpty())
        return refuse(tr("the %1 checksum is empty").arg(name));
    // This has to come before the conversion, since QByteArray::fromHex() skips invalid characters
    // without a word. Positions count from 1: "12g4" is reported as "g" at position 3.
    for (int i = 0; i < hex.size(); ++i) {
        if (!isHexDigit(hex.at(i)))
            return refuse(tr("the %1 checksum has \"%2\" at position %3, not a hex digit")
                              .arg(name, hex.mid(i, 1))
                              .arg(i + 1));
    }
    // Two hex digits make a byte, so sha256 needs 2 * 32 = 64. Requiring the exact count also
    // refuses an odd number of digits.
    const int digits = 2 * digestLength(algorithm);
    if (hex.size() != digits)
        return refuse(tr("a %1 checksum has %2 hex digits, this one has %3")
                          .arg(name)
                          .arg(digits)
                          .arg(hex.size()));
    return Checksum(algorithm, QByteArray::fromHex(hex.toLatin1()));
}

Checksum Checksum::parse(const QString &text, QString *error)
{
    const QString trimmed = text.trimmed();
    // The first "=" splits the text. A later one stays in the digest part, where fromHex() refuses
    // it as not a hex digit.
    const int equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0) {
        if (error)
            *error = tr("a checksum reads ALGORITHM=HEX, such as sha256=%1, not \"%2\"")
                         .arg(QStringLiteral("3a7b…"), trimmed);
        return Checksum();
    }
    const QString name = trimmed.left(equals).trimmed();
    const Algorithm algorithm = algorithmFromName(name);
    if (algorithm == Algorithm::None) {
        if (error)
            *error = tr("unknown checksum algorithm \"%1\" (%2 are known)")
                         .arg(name, algorithmNames().join(QStringLiteral(", ")));
        return Checksum();
    }
    // Both sides of the "=" are trimmed, so "sha256 = HEX" reads the same as "sha256=HEX".
    return fromHex(algorithm, trimmed.mid(equals + 1).trimmed(), error);
}

QString Checksum::hex() const
{
    return QString::fromLatin1(m_digest.toHex());
}

QString Checksum::toString() const
{
    if (isNull())
        return QString();
    return algorithmName(m_algorithm) + QLatin1Char('=') + hex();
}

QByteArray Checksum::hashFile(const QString &path, Algorithm algorithm, qint64 length,
                              QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QByteArray();
    }
    Digester hash(algorithm);
    // A block the size the disk reads ahead anyway; the file is never held
    // in memory whole.
    QByteArray block(1 << 20, Qt::Uninitialized);
    // A negative length becomes a bound no file reaches, so the loop then ends at the end of the
    // file instead. A length of 0 reads nothing and gives the digest of empty input.
    qint64 left = length < 0 ? std::numeric_limits<qint64>::max() : length;
    while (left > 0) {
        const qint64 read = file.read(block.data(), qMin(left, qint64(block.size())));
        if (read < 0) {
            if (error)
                *error = file.errorString();
            return QByteArray();
        }
        if (read == 0)
            break;
        hash.addData(block.constData(), read);
        left -= read;
    }
    // With a length of 100 and a file of 60 bytes, left is 40 here and the message says byte 60 of
    // 100. Without a given length, stopping early is the normal end.
    if (length >= 0 && left > 0) {
        if (error)
            *error = tr("the file ends at byte %1 of %2").arg(length - left).arg(length);
        return QByteArray();
    }
    return hash.result();
}

#ifdef VELMORA_HAVE_LIBCRYPTO
namespace {
const EVP_MD *evpOf(Checksum::Algorithm algorithm)
{
    switch (algorithm) {
    case Checksum::Algorithm::Md5:
        return EVP_md5();
    case Checksum::Algorithm::Sha1:
        return EVP_sha1();
    case Checksum::Algorithm::Sha512:
        return EVP_sha512();
    case Checksum::Algorithm::Sha256:
    case Checksum::Algorithm::None:
        break;
    }
    return EVP_sha256();
}
} // namespace
#endif

Digester::Digester(Checksum::Algorithm algorithm)
    : m_algorithm(algorithm)
{
#ifdef VELMORA_HAVE_LIBCRYPTO
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    if (context && EVP_DigestInit_ex(context, evpOf(algorithm), nullptr) == 1) {
        // From here the Digester owns the context, and the destructor frees it. Either m_context
        // or m_qt is set after construction, never both; addData() and result() choose by testing
        // m_context.
        m_context = context;
        return;
    }
    // A libcrypto that refuses the algorithm (a FIPS-only one, for md5):
    // Qt's own is as right, if slower.
    EVP_MD_CTX_free(context);
#endif
    m_qt.reset(new QCryptographicHash(Checksum::hashAlgorithm(algorithm)));
}

Digester::~Digester()
{
#ifdef VELMORA_HAVE_LIBCRYPTO
    // The pointer is null when Qt does the hashing, which EVP_MD_CTX_free() accepts.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(m_context));
#endif
}

bool Digester::usesLibcrypto()
{
#ifdef VELMORA_HAVE_LIBCRYPTO
    // Tries a real SHA-256 context rather than trusting the build alone. Another algorithm may
    // still fall back to Qt.
    return Digester(Checksum::Algorithm::Sha256).m_context != nullptr;
#else
    return false;
#endif
}

void Digester::addData(const char *data, qint64 size)
{
#ifdef VELMORA_HAVE_LIBCRYPTO
    if (m_context) {
        EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(m_context), data, size_t(size));
        return;
    }
#endif
    // QCryptographicHash takes an int at a time in Qt 5, and a view in
    // Qt 6: a QByteArray over the data is both.
    while (size > 0) {
        // Pieces of at most 1 GiB fit an int: 2.5 GiB goes in as 1, 1 and 0.5 GiB. fromRawData()
        // copies nothing, so data must stay valid during the call.
        const int piece = int(qMin(size, qint64(1) << 30));
        m_qt->addData(QByteArray::fromRawData(data, piece));
        data += piece;
        size -= piece;
    }
}

QByteArray Digester::result() const
{
#ifdef VELMORA_HAVE_LIBCRYPTO
    if (m_context) {
        // On a copy, so that more can be added to this one.
        EVP_MD_CTX *copy = EVP_MD_CTX_new();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // The && chain stops at the first failure, so digest and length are read only once the
        // final step has filled them. Any failure gives an empty array.
        const bool ok = copy && EVP_MD_CTX_copy_ex(copy, static_cast<EVP_MD_CTX *>(m_context)) == 1
            && EVP_DigestFinal_ex(copy, digest, &length) == 1;
        EVP_MD_CTX_free(copy);
        return ok ? QByteArray(reinterpret_cast<const char *>(digest), int(length)) : QByteArray();
    }
#endif
    return m_qt->result();
}

// parse() doesn't make this test itself: it would return "# note" as a URL. Callers must therefore
// skip such lines first.
bool UrlLine::isSkipped(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

bool UrlLine::parse(const QString &line, UrlLine *result, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    static const QRegularExpression space(QStringLiteral("\\s"));
    QString url = line.trimmed();
    if (url.isEmpty())
        return refuse(tr("no URL"));
    Checksum checksum;
    // The line is already trimmed, so the word after the last white space is never empty, nor is
    // the text before it.
    const int split = url.lastIndexOf(space);
    if (split >= 0) {
        const QString word = url.mid(split + 1);
        if (looksLikeChecksum(word)) {
            QString reason;
            checksum = Checksum::parse(word, &reason);
            if (checksum.isNull())
                return refuse(reason);
            url = url.left(split).trimmed();
            const int before = url.lastIndexOf(space);
            if (looksLikeChecksum(url.mid(before + 1)))
                return refuse(before < 0 ? tr("a checksum without a URL")
                                         : tr("more than one checksum for one URL"));
        }
    } else if (looksLikeChecksum(url)
               && Checksum::algorithmFromName(url.section(QLatin1Char('='), 0, 0))
                   != Checksum::Algorithm::None) {
        // A lone word is refused only when its name is a known algorithm. Any other "name=value"
        // passes as the URL, for the caller to judge.
        return refuse(tr("a checksum without a URL"));
    }
    // result is written only on success, so a refused line leaves the caller's value as it was. A
    // null result merely checks the line.
    if (result) {
        result->url = url;
        result->checksum = checksum;
    }
    return true;
}
