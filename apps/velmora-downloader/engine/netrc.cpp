// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "netrc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The file's words; a quoted word keeps its spaces. A blank line ends a
// macdef, so line ends are words too ("\n").
QStringList words(const QByteArray &contents)
{
    QStringList result;
    const QString text = QString::fromUtf8(contents);
    QString word;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        // Quotes count only at the start of a word, so ab"c keeps its quote, while "a b"c becomes
        // the one word a bc. A backslash takes the next character as it is, and a quote that is
        // never closed runs to the end of the contents.
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') && !inWord) {
            inWord = true;
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
                    ++i;
                word += text.at(i);
            }
            // inWord stays true after the closing quote, so that an empty "" still counts as a
            // word and can serve as an empty password.
            continue;
        }
        if (c.isSpace()) {
            if (inWord)
                result << word;
            word.clear();
            inWord = false;
            if (c == QLatin1Char('\n'))
                result << QStringLiteral("\n");
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord)
        result << word;
    return result;
}

} // namespace

namespace Netrc {

Credentials lookup(const QByteArray &contents, const QString &host)
{
    // One pass over the words. An entry starts at "machine" or "default", and current points to
    // the result it fills, or is null for an entry whose values are read but dropped. A "default"
    // does not end the search, since a matching "machine" further down still goes before it.
    const QStringList list = words(contents);
    Credentials machine;
    Credentials fallback;
    Credentials *current = nullptr; // the entry being read, if it is of interest
    bool inEntry = false;
    for (int i = 0; i < list.size(); ++i) {
        const QString &word = list.at(i);
        if (word == QLatin1String("\n"))
            continue;
        // Takes the word after the keyword, across line ends, and moves i onto it, so that a value
        // is never taken for a keyword: in "login machine password x" the login is "machine". At
        // the end of the list it gives an empty string.
        const auto value = [&]() {
            while (i + 1 < list.size() && list.at(i + 1) == QLatin1String("\n"))
                ++i;
            return i + 1 < list.size() ? list.at(++i) : QString();
        };
        if (word == QLatin1String("machine")) {
            if (machine.found)
                break; // the first match wins
            const QString name = value();
            inEntry = true;
            current = name.compare(host, Qt::CaseInsensitive) == 0 ? &machine : nullptr;
            if (current)
                current->found = true;
        } else if (word == QLatin1String("default")) {
            if (machine.found)
                break;
            inEntry = true;
            current = fallback.found ? nullptr : &fallback;
            if (current)
                current->found = true;
        } else if (word == QLatin1String("login") && inEntry) {
            const QString v = value();
            if (current)
                current->login = v;
        } else if (word == QLatin1String("password") && inEntry) {
            const QString v = value();
            if (current)
                current->password = v;
        } else if (word == QLatin1String("account") && inEntry) {
            // The value is dropped, but it must be consumed: an account named "password" would
            // otherwise start a password.
            value();
        } else if (word == QLatin1String("macdef")) {
            // Its body runs to the next blank line.
            value();
            // Stops on the first of two line ends in a row. For "macdef", "init", "\n", "bin",
            // "\n", "\n" that is the one after "bin". Without a blank line the macro takes all the
            // rest.
            while (i + 1 < list.size()
                   && !(list.at(i) == QLatin1String("\n") && list.at(i + 1) == QLatin1String("\n")))
                ++i;
            // A macro ends its entry: a login or password after it is ignored until the next
            // "machine" or "default".
            current = nullptr;
            inEntry = false;
        }
    }
    return machine.found ? machine : fallback;
}

bool read(const QString &path, QByteArray *contents, QString *warning)
{
    // Cleared first, so that a missing or refused file leaves no old passwords with the caller.
    contents->clear();
    QFile file(path);
    if (!file.exists())
        return true;
#ifdef Q_OS_UNIX
    struct stat info;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) == 0) {
        const QString shown = QDir::toNativeSeparators(path);
        if (info.st_uid != ::geteuid()) {
            *warning = QCoreApplication::translate("Netrc", "%1 belongs to another user; not used")
                           .arg(shown);
            return false;
        }
        // A mode of 0600 leaves no bits here and passes; 0640 leaves 0040 and is refused. stat()
        // follows links, so owner and mode are those of the file the link leads to.
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            *warning = QCoreApplication::translate(
                           "Netrc",
                           "%1 can be read or changed by others (mode %2); not used: "
                           "\"chmod 600 %1\" makes it private")
                           .arg(shown)
                           .arg(int(info.st_mode & 07777), 4, 8, QLatin1Char('0'));
            return false;
        }
    }
#endif
    if (!file.open(QIODevice::ReadOnly)) {
        *warning = QCoreApplication::translate("Netrc", "cannot read %1: %2")
                       .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *contents = file.read(1024 * 1024);
    return true;
}

} // namespace Netrc
