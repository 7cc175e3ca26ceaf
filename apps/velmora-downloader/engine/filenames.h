// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef FILENAMES_H
#define FILENAMES_H

#include <QByteArray>
#include <QString>

class QDir;
class QUrl;

// Turning what a server or a URL says a file is called into a name that is
// safe to create inside the output folder.
namespace FileNames {

// The name used when nothing usable is left of a candidate.
QString fallbackName();

// A single path component: no separators, no "..", no leading dot, no
// control, invisible formatting (bidirectional controls) or reserved
// characters, nothing drawn like a slash, no name that Windows reserves
// (CON, NUL, COM1, ...), not empty, of a length every common file system
// accepts.
QString sanitize(const QString &candidate);

// The file name a Content-Disposition header value carries (filename*= is
// preferred over filename=), unsanitized; empty when there is none.
QString fromContentDisposition(const QByteArray &header);

// The last segment of the URL's path, decoded and unsanitized.
QString fromUrl(const QUrl &url);

// A name in dir, derived from name, for which neither the file nor
// "<file><reservedSuffix>" exists, not even as a dangling link:
// "name.ext", "name (1).ext", ...
QString unique(const QDir &dir, const QString &name, const QString &reservedSuffix = QString());

} // namespace FileNames

#endif // FILENAMES_H
