// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Leaves room for " (NNN)" and ".part" within the 255 bytes that ext4, NTFS
// and most others allow for one name.
const int MaxNameBytes = 200;

bool isUnsafe(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
        return true;
    // Invisible formatting: the bidirectional controls (U+202A-U+202E,
    // U+2066-U+2069, U+200E, U+200F, U+061C) make "exe.txt" show as
    // "txt.exe"; zero-width characters hide what a name really is.
    if (c.category() == QChar::Other_Format)
        return true;
    // Characters drawn like "/" or "\": a name may not pretend to be a path.
    switch (u) {
    case 0x0338: // combining long solidus overlay
    case 0x1735: // Philippine single punctuation
    case 0x2044: // fraction slash
    case 0x2215: // division slash
    case 0x2216: // set minus
    case 0x2571: // box drawings light diagonal upper right to lower left
    case 0x2572: // box drawings light diagonal upper left to lower right
    case 0x29F5: // reverse solidus operator
    case 0x29F8: // big solidus
    case 0x29F9: // big reverse solidus
    case 0xFE68: // small reverse solidus
    case 0xFF0F: // fullwidth solidus
    case 0xFF3C: // fullwidth reverse solidus
        return true;
    default:
        break;
    }
    // And those drawn with one inside: "\u2100" (a/c) and "\u2105" (c/o)
    // decompose to a slash.
    if (c.decompositionTag() != QChar::NoDecomposition) {
        const QString compat = QString(c).normalized(QString::NormalizationForm_KC);
        if (compat.contains(QLatin1Char('/')) || compat.contains(QLatin1Char('\\')))
            return true;
    }
    // Reserved on Windows and awkward in shells everywhere.
    return QStringLiteral("<>:\"|?*").contains(c);
}

// Device names that Windows reserves in every folder, with any extension:
// "NUL.txt" or "com1.tar.gz" cannot be created there.
bool isReservedOnWindows(const QString &name)
{
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") || stem == QLatin1String("AUX")
        || stem == QLatin1String("NUL") || stem == QLatin1String("CONIN$")
        || stem == QLatin1String("CONOUT$"))
        return true;
    if (stem.size() == 4
        && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        const QChar digit = stem.at(3);
        // Windows counts the superscript digits 1, 2 and 3 as well.
        return (digit >= QLatin1Char('0') && digit <= QLatin1Char('9')) || digit == QChar(0x00b9)
            || digit == QChar(0x00b2) || digit == QChar(0x00b3);
    }
    return false;
}

// Whether anything, a dangling link included, already has this name.
bool occupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Splits "archive.tar.gz" into "archive" and ".tar.gz", "a.b.txt" into
// "a.b" and ".txt", "README" into "README" and "".
void splitSuffix(const QString &name, QString *base, QString *suffix)
{
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const int tar = name.lastIndexOf(QLatin1String(".tar."), -1, Qt::CaseInsensitive);
        if (tar > 0 && tar + 5 < name.size() && name.indexOf(QLatin1Char('.'), tar + 5) < 0)
            dot = tar;
    }
    if (dot <= 0) {
        *base = name;
        suffix->clear();
        return;
    }
    *base = name.left(dot);
    *suffix = name.mid(dot);
}

// No "..": a run of dots shrinks to one. No hidden files; trailing dots and
// spaces vanish on Windows.
void tidyDots(QString *name)
{
    // Until nothing changes: chopping a dot can uncover white space that
    // trimmed() would take ("x\u00a0 ."), and a name must come out of a
    // second sanitising unchanged.
    QString before;
    do {
        before = *name;
        while (name->contains(QLatin1String("..")))
            name->replace(QLatin1String(".."), QLatin1String("."));
        *name = name->trimmed();
        while (name->startsWith(QLatin1Char('.')) || name->startsWith(QLatin1Char(' ')))
            name->remove(0, 1);
        while (name->endsWith(QLatin1Char('.')) || name->endsWith(QLatin1Char(' ')))
            name->chop(1);
    } while (*name != before);
}

QString truncateUtf8(const QString &text, int maxBytes)
{
    QString result = text;
    while (result.toUtf8().size() > maxBytes) {
        result.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!result.isEmpty() && result.at(result.size() - 1).isHighSurrogate())
            result.chop(1);
    }
    return result;
}

// Unquotes a quoted-string (RFC 9110): backslash escapes the next character.
QByteArray unquote(const QByteArray &value)
{
    if (value.size() < 2 || !value.startsWith('"'))
        return value;
    QByteArray out;
    for (int i = 1; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"')
            break;
        if (c == '\\' && i + 1 < value.size())
            out += value.at(++i);
        else
            out += c;
    }
    return out;
}

// The parameters of a header value, split at the semicolons that are not
// inside quotes; names are lower-cased.
QList<QPair<QByteArray, QByteArray>> parameters(const QByteArray &header)
{
    QList<QPair<QByteArray, QByteArray>> result;
    QByteArray current;
    bool quoted = false;
    const auto flush = [&result, &current] {
        const int eq = current.indexOf('=');
        if (eq > 0)
            result.append(
                qMakePair(current.left(eq).trimmed().toLower(), current.mid(eq + 1).trimmed()));
        current.clear();
    };
    for (int i = 0; i < header.size(); ++i) {
        const char c = header.at(i);
        if (quoted && c == '\\' && i + 1 < header.size()) {
            current += c;
            current += header.at(++i);
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted)
            flush();
        else
            current += c;
    }
    flush();
    return result;
}

} // namespace

namespace FileNames {

QString fallbackName()
{
    return QStringLiteral("download");
}

QString sanitize(const QString &candidate)
{
    // Whatever a separator divides, only the last part can be a file name:
    // "../../etc/passwd" and "/etc/passwd" both become "passwd".
    QString name = candidate;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);

    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name)
        cleaned += isUnsafe(c) ? QChar(QLatin1Char('_')) : c;

    tidyDots(&cleaned);

    // A reserved name gets a "_" in front below: room for it.
    const int maxBytes = isReservedOnWindows(cleaned) ? MaxNameBytes - 1 : MaxNameBytes;
    if (cleaned.toUtf8().size() > maxBytes) {
        QString base, suffix;
        splitSuffix(cleaned, &base, &suffix);
        if (suffix.toUtf8().size() > MaxNameBytes / 4)
            suffix.clear();
        // The cut may leave a space or a dot at the end of the base, and so
        // a trailing one or "..": tidy again.
        cleaned = truncateUtf8(base, maxBytes - suffix.toUtf8().size()) + suffix;
        tidyDots(&cleaned);
    }

    if (cleaned.isEmpty() || cleaned.startsWith(QLatin1Char('.')))
        return fallbackName();
    if (isReservedOnWindows(cleaned))
        cleaned.prepend(QLatin1Char('_'));
    return cleaned;
}

QString fromContentDisposition(const QByteArray &header)
{
    QString plain;
    for (const auto &param : parameters(header)) {
        if (param.first == "filename*") {
            // RFC 8187: charset'language'percent-encoded
            const QByteArray value = param.second;
            const int first = value.indexOf('\'');
            const int second = first < 0 ? -1 : value.indexOf('\'', first + 1);
            if (second < 0)
                continue;
            const QByteArray charset = value.left(first).toLower();
            const QByteArray decoded = QByteArray::fromPercentEncoding(value.mid(second + 1));
            if (charset == "utf-8")
                return QString::fromUtf8(decoded);
            if (charset == "iso-8859-1")
                return QString::fromLatin1(decoded);
        } else if (param.first == "filename" && plain.isEmpty()) {
            plain = QString::fromUtf8(unquote(param.second));
        }
    }
    return plain;
}

QString fromUrl(const QUrl &url)
{
    return url.fileName(QUrl::FullyDecoded);
}

QString unique(const QDir &dir, const QString &name, const QString &reservedSuffix)
{
    const auto taken = [&dir, &reservedSuffix](const QString &candidate) {
        return occupied(dir.filePath(candidate))
            || (!reservedSuffix.isEmpty() && occupied(dir.filePath(candidate + reservedSuffix)));
    };
    if (!taken(name))
        return name;
    QString base, suffix;
    splitSuffix(name, &base, &suffix);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace FileNames
