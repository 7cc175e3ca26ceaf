// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// DownloadManager::urlFromUserInput(), fed what a user types, pastes or
// passes on the command line (the window and main.cpp both go through it).
// Rules: either a URL or a reason, never both, never neither; a URL is
// valid, http, https or file, with a host unless it is a file; it survives
// the state file (stored encoded, read back strictly), or a row added today
// would vanish from tomorrow's list; its encoded form, given again, is the
// same URL; and the file name it suggests, sanitised, is safe.
// A relative path is a local file when it exists in the current folder:
// scripts/run-fuzzers.sh runs the target from an empty one (the rules hold
// either way; only a replay elsewhere may take the other branch).

#include "downloadmanager.h"
#include "filenames.h"
#include "fuzzcheck.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzCheck::bytes(data, size));
    QString error;
    const QUrl url = DownloadManager::urlFromUserInput(text, &error);
    const QByteArray what = FuzzCheck::quoted(text) + " gave " + FuzzCheck::quoted(url.toString())
        + " (" + FuzzCheck::quoted(error) + ')';
    FUZZ_CHECK(url.isEmpty() != error.isEmpty(), what);
    if (url.isEmpty())
        return 0;

    FUZZ_CHECK(url.isValid(), what);
    const QString scheme = url.scheme();
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https")
                   || scheme == QLatin1String("file"),
               what);
    if (scheme != QLatin1String("file"))
        FUZZ_CHECK(!url.host().isEmpty(), what);

    // How the state file keeps it.
    const QByteArray encoded = url.toEncoded();
    const QUrl stored(QString::fromUtf8(encoded), QUrl::StrictMode);
    FUZZ_CHECK(stored.isValid() && stored == url,
               what + ", kept as " + FuzzCheck::quoted(encoded) + ", read back as "
                   + FuzzCheck::quoted(stored.toString()) + " (" + stored.errorString().toUtf8()
                   + ')');

    QString againError;
    const QUrl again = DownloadManager::urlFromUserInput(QString::fromUtf8(encoded), &againError);
    FUZZ_CHECK(again == url,
               what + ", given again as " + FuzzCheck::quoted(encoded) + " gave "
                   + FuzzCheck::quoted(again.toString()) + " (" + FuzzCheck::quoted(againError)
                   + ')');

    const QString name = FileNames::fromUrl(url);
    if (!name.isEmpty())
        FUZZ_CHECK_SAFE_NAME(FileNames::sanitize(name), name);
    return 0;
}
