// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef FUZZCHECK_H
#define FUZZCHECK_H

// What every fuzz target shares: a check that stops the run with the rule
// that was broken (libFuzzer then keeps the input as a crash file), a
// readable form of hostile text, and the rules a file name must keep.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzCheck {

// Every character outside printable ASCII as \xHH or \uHHHH, so that the
// report itself cannot be garbled by what it quotes.
inline QByteArray quoted(const QString &text)
{
    QByteArray out("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u < 0x100) {
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        }
    }
    return out + '"';
}

inline QByteArray quoted(const QByteArray &bytes)
{
    return quoted(QString::fromLatin1(bytes));
}

[[noreturn]] inline void fail(const char *file, int line, const char *rule,
                              const QByteArray &details)
{
    std::fprintf(stderr, "%s:%d: broken rule: %s\n    %s\n", file, line, rule, details.constData());
    std::fflush(stderr);
    std::abort();
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// Why name may not be created as a file in the output folder, or an empty
// string when it may. Written apart from FileNames::sanitize() on purpose:
// the rules as a user would state them, not the code's own steps.
inline QByteArray unsafeName(const QString &name)
{
    if (name.isEmpty())
        return "empty";
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return "a dot name";
    if (name.startsWith(QLatin1Char('.')))
        return "hidden (leading dot)";
    if (name.contains(QLatin1String("..")))
        return "holds \"..\"";
    if (name.startsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(' '))
        || name.endsWith(QLatin1Char('.')))
        return "leading space, or trailing dot or space (Windows drops them)";
    // The client's own limit: room for " (NNN)" and ".part" within 255 bytes.
    if (name.toUtf8().size() > 200)
        return "longer than 200 bytes in UTF-8";
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const ushort u = c.unicode();
        if (u == '/' || u == '\\')
            return "a separator";
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            return "a control character";
        if (QStringLiteral("<>:\"|?*").contains(c))
            return "a character Windows reserves";
        if (c.category() == QChar::Other_Format)
            return "an invisible formatting character (bidi control, zero width)";
        if (c.isHighSurrogate()) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate())
                return "half of a surrogate pair";
            ++i;
            continue;
        }
        if (c.isLowSurrogate())
            return "half of a surrogate pair";
        // Drawn as, or made of, a slash: "a\u2215b" and "\uff0fetc" pretend
        // to be paths.
        if (u == 0x2215 || u == 0x2044 || u == 0x29f8 || u == 0x29f5)
            return "a slash look-alike";
        const QString compat = QString(c).normalized(QString::NormalizationForm_KC);
        if (compat.contains(QLatin1Char('/')) || compat.contains(QLatin1Char('\\')))
            return "a character that decomposes to a slash";
    }
    // Windows reserves device names in every folder, with any extension.
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    stem = stem.toUpper();
    static const char *const devices[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    for (const char *device : devices) {
        if (stem == QLatin1String(device))
            return "a Windows device name";
    }
    if (stem.size() == 4
        && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        const QChar digit = stem.at(3);
        if ((digit >= QLatin1Char('0') && digit <= QLatin1Char('9')) || digit == QChar(0xb9)
            || digit == QChar(0xb2) || digit == QChar(0xb3))
            return "a Windows device name";
    }
    return QByteArray();
}

} // namespace FuzzCheck

// Stops the run when a rule does not hold; details says with what.
#define FUZZ_CHECK(rule, details)                                                                  \
    do {                                                                                           \
        if (!(rule))                                                                               \
            FuzzCheck::fail(__FILE__, __LINE__, #rule, (details));                                 \
    } while (false)

// A sanitised name must be safe by every rule above.
#define FUZZ_CHECK_SAFE_NAME(name, input)                                                          \
    do {                                                                                           \
        const QByteArray why_ = FuzzCheck::unsafeName(name);                                       \
        FUZZ_CHECK(why_.isEmpty(),                                                                 \
                   "name " + FuzzCheck::quoted(name) + " is " + why_ + "; from "                   \
                       + FuzzCheck::quoted(input));                                                \
    } while (false)

#endif // FUZZCHECK_H
