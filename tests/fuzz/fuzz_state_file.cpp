// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// StateFile::load(), fed any file found where the state file belongs.
// Rules: a file that is refused reads as empty, says why, and is kept
// byte for byte as "<file>.damaged"; a file that is accepted yields only
// entries the engine can use safely (an absolute "<name>.part" path, a row
// file name that stays inside its folder, sizes of -1 (unknown) or more);
// and what was accepted is what would be written: writing it and loading
// that gives the same entries (but for user names and passwords, which are
// never written: their entries are marked instead), and writing again the
// same bytes.

#include "fuzzcheck.h"
#include "statefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
QTemporaryDir *folder = nullptr;
QString path;

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// User names and passwords are never written: an entry whose URL holds
// them (a file from before that rule, or edited by hand) is written without
// them and marked instead.
bool sameUrl(const QUrl &read, bool readMarked, const QUrl &kept, bool keptMarked)
{
    const bool credentials = !read.userName().isEmpty() || !read.password().isEmpty();
    return kept == read.adjusted(QUrl::RemoveUserInfo) && keptMarked == (readMarked || credentials);
}

bool same(const StateFile::Part &a, const StateFile::Part &b)
{
    return a.partPath == b.partPath && sameUrl(a.url, a.hadCredentials, b.url, b.hadCredentials)
        && a.validator == b.validator && a.total == b.total;
}

bool same(const StateFile::Row &a, const StateFile::Row &b)
{
    return sameUrl(a.url, a.hadCredentials, b.url, b.hadCredentials) && a.directory == b.directory
        && a.fileName == b.fileName && a.state == b.state && a.statusText == b.statusText
        && a.total == b.total && a.received == b.received && a.rateLimit == b.rateLimit
        && a.hasStatus == b.hasStatus && a.status == b.status;
}

template<typename T> bool same(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!same(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

QByteArray describe(const StateFile &state)
{
    QByteArray out;
    for (const StateFile::Part &part : state.parts())
        out += "\n    part " + FuzzCheck::quoted(part.partPath) + ' '
            + FuzzCheck::quoted(part.url.toString()) + ' ' + FuzzCheck::quoted(part.validator) + ' '
            + QByteArray::number(part.total) + (part.hadCredentials ? " credentials" : "");
    for (const StateFile::Row &row : state.rows())
        out += "\n    row " + FuzzCheck::quoted(row.url.toString()) + ' '
            + FuzzCheck::quoted(row.directory) + ' ' + FuzzCheck::quoted(row.fileName) + ' '
            + FuzzCheck::quoted(row.state) + ' ' + FuzzCheck::quoted(row.statusText) + ' '
            + QByteArray::number(row.total) + ' ' + QByteArray::number(row.received)
            + (row.rateLimit > 0 ? " limit " + QByteArray::number(row.rateLimit) : QByteArray())
            + (row.hadCredentials ? " credentials" : "")
            + (row.hasStatus ? " why " + QByteArray::number(int(row.status.reason)) + ' '
                       + FuzzCheck::quoted(row.status.detail) + " http "
                       + QByteArray::number(row.status.httpStatus) + " note "
                       + QByteArray::number(int(row.status.note)) + " at "
                       + QByteArray::number(row.status.resumedAt)
                             : QByteArray());
    return out;
}

void checkEntries(const StateFile &state, const QByteArray &what)
{
    for (const StateFile::Part &part : state.parts()) {
        const QFileInfo info(part.partPath);
        FUZZ_CHECK(info.isAbsolute(), what);
        FUZZ_CHECK(info.fileName().endsWith(QLatin1String(".part"))
                       && info.fileName().size() > int(sizeof ".part") - 1,
                   what);
        FUZZ_CHECK(part.url.isValid(), what);
        FUZZ_CHECK(part.total >= -1, what);
    }
    for (const StateFile::Row &row : state.rows()) {
        FUZZ_CHECK(row.url.isValid(), what);
        FUZZ_CHECK(!row.directory.isEmpty(), what);
        // Download writes "<directory>/<file>" and "<directory>/<file>.part".
        FUZZ_CHECK(!row.fileName.contains(QLatin1Char('/')) && !row.fileName.contains(QChar())
                       && row.fileName != QLatin1String(".") && row.fileName != QLatin1String(".."),
                   what);
        FUZZ_CHECK(row.total >= -1, what);
        FUZZ_CHECK(row.received >= 0, what);
        FUZZ_CHECK(row.rateLimit >= 0, what);
        // The status values are within what the engine fills.
        const TransferStatus &status = row.status;
        FUZZ_CHECK(row.hasStatus || status == TransferStatus(), what);
        FUZZ_CHECK(status.reason <= TransferStatus::Reason::SavedText, what);
        FUZZ_CHECK(status.note <= TransferStatus::Note::Restarted, what);
        FUZZ_CHECK(status.checksum.kind <= ChecksumOutcome::Kind::Unavailable, what);
        FUZZ_CHECK(status.httpStatus >= 0 && status.httpStatus <= 999, what);
        FUZZ_CHECK(status.retry >= 0 && status.retries >= 0, what);
        FUZZ_CHECK(status.resumedAt >= -1, what);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every input is written and read several times, and the state file is
    // saved with a sync: a folder in memory when there is one.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    folder = shm.isDir() && shm.isWritable()
        ? new QTemporaryDir(QStringLiteral("/dev/shm/velmora-fuzz-XXXXXX"))
        : new QTemporaryDir;
    if (!folder->isValid())
        std::abort();
    path = folder->filePath(QStringLiteral("state.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzCheck::bytes(data, size);
    const QString damaged = path + QStringLiteral(".damaged");
    QFile::remove(damaged);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(input) != input.size())
            std::abort();
    }

    StateFile state(path);
    const bool accepted = state.load();
    const QByteArray what =
        FuzzCheck::quoted(input) + (accepted ? " accepted as" : " refused") + describe(state);
    if (!accepted) {
        FUZZ_CHECK(state.parts().isEmpty() && state.rows().isEmpty(), what);
        FUZZ_CHECK(state.errorString().startsWith(QDir::toNativeSeparators(path)
                                                  + QStringLiteral(" is damaged (")),
                   what + "\n    " + state.errorString().toUtf8());
        FUZZ_CHECK(!QFile::exists(path), what);
        FUZZ_CHECK(contents(damaged) == input, what);
        return 0;
    }
    checkEntries(state, what);

    // Written back (setRows() re-reads the file, so the parts are as loaded).
    FUZZ_CHECK(state.setRows(state.rows()), what + "\n    " + state.errorString().toUtf8());
    const QByteArray written = contents(path);
    StateFile reread(path);
    FUZZ_CHECK(reread.load(),
               what + "\n    wrote " + FuzzCheck::quoted(written) + "\n    "
                   + reread.errorString().toUtf8());
    FUZZ_CHECK(same(state.parts(), reread.parts()) && same(state.rows(), reread.rows()),
               what + "\n    wrote " + FuzzCheck::quoted(written) + "\n    which reads as"
                   + describe(reread));
    FUZZ_CHECK(reread.setRows(reread.rows()), what);
    FUZZ_CHECK(contents(path) == written,
               what + "\n    wrote " + FuzzCheck::quoted(written) + "\n    then "
                   + FuzzCheck::quoted(contents(path)));
    return 0;
}
