// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef NETRC_H
#define NETRC_H

#include <QByteArray>
#include <QString>

// ~/.netrc, the file of user names and passwords that ftp, curl and wget
// share: "machine HOST login NAME password SECRET", with "default" for any
// host not named; "account" is read and ignored, "macdef" skipped to the
// next blank line; values may be quoted ("a b", with \" and \\ inside).
namespace Netrc {

struct Credentials
{
    bool found = false;
    QString login;
    QString password;
};

// The entry for host (case-insensitive; the first "machine" that matches,
// else "default"), from the file's contents.
Credentials lookup(const QByteArray &contents, const QString &host);

// Reads the file at path if it may be used: missing is fine (nothing
// found), and so is a file only its owner can read. A file of another user,
// or one that group or others may read or write, is refused as ftp and
// Python's netrc refuse it, since a password in it is then no secret:
// false, and *warning says why and what to do.
bool read(const QString &path, QByteArray *contents, QString *warning);

} // namespace Netrc

#endif // NETRC_H
