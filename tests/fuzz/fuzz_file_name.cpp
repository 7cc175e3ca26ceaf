// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// FileNames::sanitize(), fed what a server or a URL may call a file (any
// UTF-8, as Content-Disposition and decoded URL paths arrive), and
// FileNames::fromUrl() on the same bytes as a URL path.
// Rules: the result is safe by every rule of FuzzCheck::unsafeName(); a safe
// name is left as it is (sanitising twice changes nothing); and the name,
// with the longest suffix the client adds, can really be created in a
// folder, as one entry of that folder and nowhere else.

#include "filenames.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {
QTemporaryDir *folder = nullptr;

void checkCreatable(const QString &name, const QString &input)
{
    const QString entry = name + QStringLiteral(" (999).part");
    QFile file(QDir(folder->path()).filePath(entry));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::NewOnly),
               "cannot create " + FuzzCheck::quoted(entry) + ": " + file.errorString().toUtf8()
                   + "; from " + FuzzCheck::quoted(input));
    file.close();
    const QStringList entries =
        QDir(folder->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(entries == QStringList(entry),
               "created " + FuzzCheck::quoted(entries.join(QLatin1Char('|'))) + " for "
                   + FuzzCheck::quoted(entry));
    file.remove();
}

void check(const QString &input)
{
    const QString name = FileNames::sanitize(input);
    FUZZ_CHECK_SAFE_NAME(name, input);
    const QString again = FileNames::sanitize(name);
    FUZZ_CHECK(again == name,
               "sanitising " + FuzzCheck::quoted(name) + " again gives "
                   + FuzzCheck::quoted(again));
    checkCreatable(name, input);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = new QTemporaryDir;
    if (!folder->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCheck::bytes(data, size);
    check(QString::fromUtf8(bytes));

    // The same bytes as the last segment of a URL's path, percent-encoded
    // as a server's redirect might send them.
    QUrl url(QStringLiteral("http://example.org/dir/"));
    url.setPath(QStringLiteral("/dir/") + QString::fromLatin1(bytes.toPercentEncoding("/")),
                QUrl::TolerantMode);
    const QString fromUrl = FileNames::fromUrl(url);
    if (!fromUrl.isEmpty())
        check(fromUrl);
    return 0;
}
