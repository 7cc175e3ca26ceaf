// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statefile.h"

#include "segmentplan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// Loads and saves unfinished parts and window rows as JSON. Each change updates the lists in
// memory and is also noted as pending; changed() then writes at once or starts a timer. A write
// reads the file afresh under the lock, lays the pending changes over it, and replaces it in one
// step. The pending notes are cleared only once that worked, so a failed write can be repeated.
// The helpers at the top turn single values into JSON and back, and replace or reject values they
// cannot use.
const int FormatVersion = 1;

// Makes a relative path absolute from the working directory and resolves "." and ".." as text, so
// "/a/b/../c/" becomes "/a/c". Symbolic links are not followed: two routes to one folder stay
// different.
QString cleanDirectory(const QString &directory)
{
    return QDir::cleanPath(QDir(directory).absolutePath());
}

// Returns -1 for whatever is no size, a missing key included, which is also how an unknown total
// is stored. A number written as a string, "1024", gives -1 too.
qint64 readSize(const QJsonValue &value)
{
    // JSON numbers are doubles: sizes up to 2^53 bytes survive exactly.
    // Anything else (a fraction, a negative size, 1e300) is no size.
    const double size = value.isDouble() ? value.toDouble() : -1;
    // The range is checked before the cast below, because converting a double that does not fit a
    // qint64 is undefined behaviour. 1.5 is within the range but differs from its floor, so it is
    // refused.
    if (!(size >= 0 && size <= 9007199254740992.0) || size != std::floor(size))
        return -1;
    return qint64(size);
}

// The URL as it reads back from its encoded form, the form it is written
// in: a hand-edited one (a lone surrogate in a query, say) would else be
// written as another URL than the one read.
QUrl readUrl(const QJsonValue &value)
{
    // Strict mode corrects nothing: malformed text gives an invalid URL, and a missing value an
    // empty one, which is invalid too. read() drops such records by isValid().
    const QUrl url(value.toString(), QUrl::StrictMode);
    return QUrl(QString::fromUtf8(url.toEncoded()), QUrl::StrictMode);
}

bool hasCredentials(const QUrl &url)
{
    return !url.userName().isEmpty() || !url.password().isEmpty();
}

// The URL as it may be written: never with a user name or password.
QString writableUrl(const QUrl &url)
{
    return QString::fromUtf8(url.adjusted(QUrl::RemoveUserInfo).toEncoded());
}

#ifdef Q_OS_UNIX
// Takes group and other permissions away; a mode that is narrower
// already stays as it is.
void restrict(const QString &path, mode_t allowed)
{
    // lstat() looks at the link itself, while chmod() would change what it points to, so links are
    // left alone. The mask shows the bits beyond those allowed: for a folder at 0755 and allowed
    // 0700 it leaves 055, and chmod() sets 0700. At 0500 nothing is left over and the mode stays.
    // Bits are only taken away, never added.
    struct stat info;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) == 0 && !S_ISLNK(info.st_mode)
        && (info.st_mode & 07777 & ~allowed) != 0)
        ::chmod(native.constData(), info.st_mode & allowed);
}
#endif

// "<name>.part", absolute: Download continues it under "<name>".
bool isPartPath(const QString &path)
{
    // The size must exceed 5, the length of ".part", so that a name remains once the suffix is
    // gone: "a.part" passes, a bare ".part" does not.
    const QString name = QFileInfo(path).fileName();
    return QDir::isAbsolutePath(path) && name.size() > 5 && name.endsWith(QLatin1String(".part"));
}

// Download writes "<directory>/<file>" and its .part: a name that is a
// path could reach outside the folder.
// The status values by name: a list stays readable when the enums grow.
const char *const ReasonNames[] = { "none",
                                    "lookingForChecksums",
                                    "readingSavedPart",
                                    "retryingConnections",
                                    "retryPending",
                                    "retryDue",
                                    "heldElsewhere",
                                    "completedElsewhere",
                                    "error",
                                    "cancelled",
                                    "savedText" };
// The position in the table is the enumerator's number, so table and enum must keep the same
// order. The strings are what files on disk hold: a renamed one would no longer be recognised in
// them and would read as "none".
const char *const NoteNames[] = { "none",
                                  "resumedAt",
                                  "alreadyWhole",
                                  "restartedFileChanged",
                                  "restartedCannotResume",
                                  "restartedChecksum",
                                  "restartedFileUrl",
                                  "restartedUncheckable",
                                  "restartedLinked",
                                  "restarted" };
const char *const ChecksumNames[] = { "none",      "matched",      "matchedPerList",
                                      "notListed", "notPublished", "unavailable" };

// Finds the name's position and casts it to the enum: "alreadyWhole" in NoteNames is at 2 and
// becomes Note(2). A missing or unknown name becomes 0, "none", so one strange word does not cost
// the whole record.
template<typename Enum, size_t N>
Enum readName(const QJsonValue &value, const char *const (&names)[N])
{
    const QString name = value.toString();
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return Enum(i);
    }
    return Enum(0);
}

// The reverse of readName(). A value past the end of the table is written as its first name
// instead of reading beyond the array.
template<typename Enum, size_t N> QString nameOf(Enum value, const char *const (&names)[N])
{
    const size_t i = size_t(value);
    return QLatin1String(i < N ? names[i] : names[0]);
}

// Empty text is left out; reading a missing key as a string gives empty text again, so nothing is
// lost.
void insertIf(QJsonObject *o, const char *key, const QString &value)
{
    if (!value.isEmpty())
        o->insert(QLatin1String(key), value);
}

// "none" has to be the value the reader gives for a missing key: 0 for the counts, -1 for
// resumedAt. With -1 there, a resumedAt of 0 is still written as a value of its own.
void insertIf(QJsonObject *o, const char *key, qint64 value, qint64 none)
{
    if (value != none)
        o->insert(QLatin1String(key), double(value));
}

// The reason is written even when it is "none"; the other keys appear only when they say
// something. readStatus() fills in the same defaults, so a key added here needs its default there.
QJsonObject writeStatus(const TransferStatus &status)
{
    QJsonObject o;
    o.insert(QLatin1String("reason"), nameOf(status.reason, ReasonNames));
    insertIf(&o, "detail", status.detail);
    insertIf(&o, "http", status.httpStatus, 0);
    insertIf(&o, "holder", status.holder);
    insertIf(&o, "retry", status.retry, 0);
    insertIf(&o, "retries", status.retries, 0);
    if (status.note != TransferStatus::Note::None)
        o.insert(QLatin1String("note"), nameOf(status.note, NoteNames));
    insertIf(&o, "resumedAt", status.resumedAt, -1);
    insertIf(&o, "noteDetail", status.noteDetail);
    const ChecksumOutcome &checksum = status.checksum;
    if (checksum.kind != ChecksumOutcome::Kind::None) {
        QJsonObject c;
        c.insert(QLatin1String("outcome"), nameOf(checksum.kind, ChecksumNames));
        insertIf(&c, "algorithm", checksum.algorithm);
        insertIf(&c, "source", checksum.source);
        insertIf(&c, "file", checksum.fileName);
        insertIf(&c, "reason", checksum.reason);
        o.insert(QLatin1String("checksum"), c);
    }
    return o;
}

// Clamps before the conversion to int, as a larger double would not fit: 5e12 becomes 1000000000,
// and a negative or missing number 0.
int readCount(const QJsonValue &value)
{
    return int(qBound(0.0, value.toDouble(), 1e9));
}

TransferStatus readStatus(const QJsonObject &o)
{
    TransferStatus status;
    status.reason = readName<TransferStatus::Reason>(o.value(QLatin1String("reason")), ReasonNames);
    status.detail = o.value(QLatin1String("detail")).toString();
    status.httpStatus = int(qBound(0.0, o.value(QLatin1String("http")).toDouble(), 999.0));
    status.holder = o.value(QLatin1String("holder")).toString();
    status.retry = readCount(o.value(QLatin1String("retry")));
    status.retries = readCount(o.value(QLatin1String("retries")));
    status.note = readName<TransferStatus::Note>(o.value(QLatin1String("note")), NoteNames);
    status.resumedAt = qMax(qint64(-1), readSize(o.value(QLatin1String("resumedAt"))));
    status.noteDetail = o.value(QLatin1String("noteDetail")).toString();
    const QJsonObject c = o.value(QLatin1String("checksum")).toObject();
    status.checksum.kind =
        readName<ChecksumOutcome::Kind>(c.value(QLatin1String("outcome")), ChecksumNames);
    // An outcome of no known kind says nothing.
    if (status.checksum.kind == ChecksumOutcome::Kind::None)
        return status;
    status.checksum.algorithm = c.value(QLatin1String("algorithm")).toString();
    status.checksum.source = c.value(QLatin1String("source")).toString();
    status.checksum.fileName = c.value(QLatin1String("file")).toString();
    status.checksum.reason = c.value(QLatin1String("reason")).toString();
    return status;
}

// Lists written before the "unconfirmed" flag said it only in their text,
// in the language of the run that wrote them: this run's words for it, or
// the English ones.
bool unconfirmedByText(const QString &text)
{
    const QString templates[] = {
        QCoreApplication::translate("Download", "Unconfirmed: completed by %1 (%2 saved)"),
        QCoreApplication::translate("Download",
                                    "Unconfirmed: the server did not state the size (%1 saved)"),
    };
    // Compares only the words before the first placeholder, as the name or size after it differs
    // from row to row. A translation that begins with the placeholder leaves an empty start, which
    // every text would match, so it is skipped.
    for (const QString &shown : templates) {
        const QString start = shown.left(shown.indexOf(QLatin1Char('%')));
        if (!start.isEmpty() && text.startsWith(start))
            return true;
    }
    return text.startsWith(QLatin1String("Unconfirmed"));
}

// Refuses both kinds of slash on every platform, the null character, and the two names that mean
// folders. An empty name passes on purpose: a row has none until the server named its file.
bool isFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar()) && name != QLatin1String(".") && name != QLatin1String("..");
}
} // namespace

// Reads nothing yet: the lists stay empty until load() or the first write that succeeds, which
// also brings in what is on disk.
StateFile::StateFile(const QString &path)
    : m_path(path)
{
}

StateFile::~StateFile()
{
    // Pending rows may still come from the row source here, so it must be callable until the
    // destructor is done. A failure at this point is reported to no one.
    flush();
}

// Empty when the platform names no such folder. A StateFile with an empty path works in memory
// only: its writes succeed without touching the disk.
QString StateFile::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("state.json"));
}

// Fills the caller's lists and leaves the members alone, so write() can use it without disturbing
// the state in memory. A file that does not exist is an empty state, not an error.
bool StateFile::read(QList<Part> *parts, QList<Row> *rows, QString *error) const
{
    parts->clear();
    rows->clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("StateFile", "cannot read %1: %2")
                     .arg(QDir::toNativeSeparators(m_path), file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A null document means the text did not parse. Valid JSON of another shape, such as a bare
    // array, is caught by the check after it.
    if (document.isNull()) {
        *error = QCoreApplication::translate("StateFile", "%1 is damaged (%2 at byte %3)")
                     .arg(QDir::toNativeSeparators(m_path), parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QLatin1String("version")).toInt() != FormatVersion) {
        *error = QCoreApplication::translate("StateFile",
                                             "%1 is damaged (not a state file of this version)")
                     .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // Entries are judged one by one: a bad one is left out and the rest still load. As write()
    // starts from what this returns, an entry left out here is also gone from the file after the
    // next write.
    for (const QJsonValue &value : root.value(QLatin1String("parts")).toArray()) {
        const QJsonObject o = value.toObject();
        Part part;
        part.partPath = o.value(QLatin1String("part")).toString();
        part.url = readUrl(o.value(QLatin1String("url")));
        part.validator = o.value(QLatin1String("validator")).toString().toLatin1();
        part.total = readSize(o.value(QLatin1String("total")));
        part.hadCredentials = o.value(QLatin1String("credentials")).toBool();
        part.checksum = o.value(QLatin1String("checksum")).toString();
        part.segments = o.value(QLatin1String("segments")).toString().toLatin1();
        SegmentPlan::Segments plan;
        // Needs part.total, so that is read first. The decoded plan serves only as a check; the
        // record keeps the encoded bytes.
        if (!part.segments.isEmpty() && !SegmentPlan::decode(part.segments, part.total, &plan))
            continue;
        // write() leaves "validator" empty for a .part with ranges and puts the real one under
        // this key, so the value read above is replaced.
        if (!part.segments.isEmpty())
            part.validator = o.value(QLatin1String("rangesValidator")).toString().toLatin1();
        if (isPartPath(part.partPath) && part.url.isValid())
            parts->append(part);
    }
    for (const QJsonValue &value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.url = readUrl(o.value(QLatin1String("url")));
        row.directory = o.value(QLatin1String("directory")).toString();
        row.fileName = o.value(QLatin1String("file")).toString();
        row.state = o.value(QLatin1String("state")).toString();
        row.statusText = o.value(QLatin1String("status")).toString();
        row.total = readSize(o.value(QLatin1String("total")));
        // readSize() gives -1 for a missing or bad number, which would make no sense as a count of
        // bytes; it becomes 0. The same goes for the rate limit, where 0 means none.
        row.received = qMax(qint64(0), readSize(o.value(QLatin1String("received"))));
        row.hadCredentials = o.value(QLatin1String("credentials")).toBool();
        row.rateLimit = qMax(qint64(0), readSize(o.value(QLatin1String("rateLimit"))));
        row.checksum = o.value(QLatin1String("checksum")).toString();
        row.unconfirmed = o.value(QLatin1String("unconfirmed")).toBool();
        const QJsonValue status = o.value(QLatin1String("why"));
        row.hasStatus = status.isObject();
        // A row with a status object has its own "unconfirmed" flag, so the text is searched only
        // for rows without one. Once found there, the flag is written by the next write and the
        // text matters no longer.
        if (row.hasStatus)
            row.status = readStatus(status.toObject());
        else if (row.state == QLatin1String("Finished") && unconfirmedByText(row.statusText))
            row.unconfirmed = true;
        if (row.url.isValid() && !row.directory.isEmpty() && isFileName(row.fileName))
            rows->append(row);
    }
    return true;
}

// Must not run with an empty path: the folder worked out from it would be the working directory,
// whose mode would then be changed. load() checks for this, and write() returns before it gets
// here. A file that does not exist yet is passed over.
void StateFile::tighten() const
{
#ifdef Q_OS_UNIX
    restrict(QFileInfo(m_path).absolutePath(), S_IRWXU);
    restrict(m_path, S_IRUSR | S_IWUSR);
#endif
}

bool StateFile::load()
{
    m_error.clear();
    if (!m_path.isEmpty())
        tighten();
    if (read(&m_parts, &m_rows, &m_error))
        return true;
    // Keep the damaged file for whoever wants to look at it; the next
    // write starts a fresh one. Earlier copies move up a number rather than
    // go: a file damaged again soon after may have lost its reason, and the
    // first copy shows it.
    const QString aside = damagedCopyPath(0);
    // Makes room from the oldest end, since QFile::rename() does not overwrite. With 5 copies
    // kept, age 4 is removed, then 3 moves to 4, 2 to 3, 1 to 2 and 0 to 1, which frees the newest
    // name. Going upwards instead, each move would find its target taken. Ages that do not exist
    // fail to move, which does no harm.
    QFile::remove(damagedCopyPath(KeptDamagedCopies - 1));
    for (int i = KeptDamagedCopies - 2; i >= 0; --i)
        QFile::rename(damagedCopyPath(i), damagedCopyPath(i + 1));
    // If the move fails, the error keeps only the reason and promises no copy.
    if (QFile::rename(m_path, aside))
        m_error = QCoreApplication::translate("StateFile", "%1; it is kept as %2")
                      .arg(m_error, QDir::toNativeSeparators(aside));
    m_parts.clear();
    m_rows.clear();
    return false;
}

QString StateFile::damagedCopyPath(int age) const
{
    const QString newest = m_path + QStringLiteral(".damaged");
    return age == 0 ? newest : newest + QLatin1Char('.') + QString::number(age);
}

QList<StateFile::Part> StateFile::partsFor(const QUrl &url, const QString &directory) const
{
    const QString dir = cleanDirectory(directory);
    // Both sides lose user name and password before they are compared, because a record read from
    // disk has none while the URL asked for may.
    const QUrl bare = url.adjusted(QUrl::RemoveUserInfo);
    QList<Part> result;
    for (const Part &part : m_parts) {
        if (part.url.adjusted(QUrl::RemoveUserInfo) == bare
            && QFileInfo(part.partPath).absolutePath() == dir)
            result.append(part);
    }
    return result;
}

// Drops every record of the path, so duplicates collapse into one, then appends the new one, if
// given; a replaced record moves to the end. Going backwards keeps the indexes still to be visited
// valid after a removal.
void StateFile::applyPart(QList<Part> *parts, const QString &partPath, const Part *part)
{
    for (int i = parts->size() - 1; i >= 0; --i) {
        if (parts->at(i).partPath == partPath)
            parts->removeAt(i);
    }
    if (part)
        parts->append(*part);
}

// Changes the list in memory for partsFor() and notes the same change for the next write. There is
// one note per path, so the last of several changes counts: a put after a remove cancels the
// remove.
bool StateFile::putPart(const Part &part)
{
    applyPart(&m_parts, part.partPath, &part);
    PendingPart &pending = m_pendingParts[part.partPath];
    pending.remove = false;
    pending.part = part;
    return changed();
}

bool StateFile::removePart(const QString &partPath)
{
    applyPart(&m_parts, partPath, nullptr);
    // The removal must be noted even if memory held no such record: write() starts from the file,
    // and a record found there would otherwise come back.
    PendingPart &pending = m_pendingParts[partPath];
    pending.remove = true;
    pending.part = Part();
    return changed();
}

// The list given replaces the file's rows as a whole; rows, unlike parts, are not merged with
// another client's.
bool StateFile::setRows(const QList<Row> &rows)
{
    m_rows = rows;
    m_pendingRows = PendingRows::Given;
    return changed();
}

bool StateFile::rowsChanged()
{
    // Without a source there is nothing to fetch, so no write is owed and this counts as success.
    // With one, rows() shows the old list until the next write.
    if (!m_rowSource)
        return true;
    m_pendingRows = PendingRows::FromSource;
    return changed();
}

void StateFile::setRowSource(std::function<QList<Row>()> source)
{
    // Rows still owed by the old source are taken now, while it exists.
    if (m_pendingRows == PendingRows::FromSource && m_rowSource) {
        // Marked as Given afterwards, so that the next write uses this copy and does not ask the
        // new source for it.
        m_rows = m_rowSource();
        m_pendingRows = PendingRows::Given;
    }
    m_rowSource = std::move(source);
}

void StateFile::setErrorHandler(std::function<void(const QString &)> handler)
{
    m_errorHandler = std::move(handler);
}

void StateFile::setWriteIntervalMs(int ms)
{
    // A negative interval counts as 0. Going to 0 writes at once what was waiting, as no later
    // timer would be started for it.
    m_writeIntervalMs = qMax(0, ms);
    if (m_writeIntervalMs == 0)
        flush();
    else if (hasPendingChanges())
        scheduleWrite();
}

bool StateFile::hasPendingChanges() const
{
    return !m_pendingParts.isEmpty() || m_pendingRows != PendingRows::None;
}

// With an interval, true means only that the change is noted. A later failure reaches the caller
// through the error handler, not through this result.
bool StateFile::changed()
{
    m_error.clear();
    if (m_writeIntervalMs == 0)
        return write();
    scheduleWrite();
    return true;
}

void StateFile::scheduleWrite()
{
    // Created on first use, so a StateFile that writes at once needs no timer or event loop. The
    // timer is also the connection's context, so the lambda cannot run once the timer is
    // destroyed.
    if (!m_writeTimer) {
        m_writeTimer.reset(new QTimer);
        m_writeTimer->setSingleShot(true);
        QObject::connect(m_writeTimer.get(), &QTimer::timeout, m_writeTimer.get(), [this] {
            if (!write() && m_errorHandler)
                m_errorHandler(m_error);
        });
    }
    // A running timer is not restarted: with steady changes its deadline would move on forever and
    // nothing would be written.
    if (m_writeTimer->isActive())
        return;
    // Soon after the first change, and no sooner than an interval after the
    // last write: a burst of changes becomes one write.
    const qint64 since = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : m_writeIntervalMs;
    // With an interval of 2000 ms and the last write 500 ms ago, this waits 1500 ms. After 5000 ms
    // the difference is -3000, bounded to 0, so the write comes as soon as the event loop runs;
    // the same holds when nothing was written yet.
    m_writeTimer->start(
        int(qBound(qint64(0), m_writeIntervalMs - since, qint64(m_writeIntervalMs))));
}

// Takes the place of the scheduled write, so the timer stops. A failure comes back as the result
// and not through the error handler; with an interval, failed() has then started the timer again.
bool StateFile::flush()
{
    if (m_writeTimer)
        m_writeTimer->stop();
    if (!hasPendingChanges())
        return true;
    return write();
}

bool StateFile::write()
{
    if (m_writeTimer)
        m_writeTimer->stop();
    // Counted from the start of the attempt, successful or not, so that failed attempts are spaced
    // by the interval too.
    m_sinceWrite.start();
    m_error.clear();
    if (m_path.isEmpty()) {
        // Nothing can be kept on disk, so the notes are dropped; they would otherwise pile up. The
        // list of parts in memory stays.
        m_pendingParts.clear();
        m_pendingRows = PendingRows::None;
        return true;
    }
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir)) {
        m_error = QCoreApplication::translate("StateFile", "cannot create %1")
                      .arg(QDir::toNativeSeparators(dir));
        return failed();
    }
    tighten();
    // Held until this method returns, by whichever way, so that reading, merging and replacing are
    // one step for other clients. Waiting for it blocks the calling thread for up to 5 seconds. A
    // lock older than 10 seconds counts as left behind.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
        m_error = QCoreApplication::translate("StateFile", "%1 is locked by another process")
                      .arg(QDir::toNativeSeparators(m_path));
        return failed();
    }
    // Another client may have written since this one read: start from what
    // is on disk now, and apply this client's own changes to it. A damaged
    // file is replaced.
    QList<Part> parts;
    QList<Row> rows;
    QString ignored;
    if (!read(&parts, &rows, &ignored)) {
        parts.clear();
        rows.clear();
    }
    // Each path occurs once in the hash, so the order in which the changes are applied does not
    // matter.
    for (auto it = m_pendingParts.cbegin(); it != m_pendingParts.cend(); ++it)
        applyPart(&parts, it.key(), it->remove ? nullptr : &it->part);
    // With no rows pending, those just read stay, so a client that only changed a part keeps
    // another client's list. The source runs with the lock held and after the pending parts were
    // applied: it should only report rows, as a part changed from inside it would miss this write.
    if (m_pendingRows == PendingRows::FromSource && m_rowSource)
        rows = m_rowSource();
    else if (m_pendingRows != PendingRows::None)
        rows = m_rows;

    QJsonArray partArray;
    for (const Part &part : std::as_const(parts)) {
        QJsonObject o;
        o.insert(QLatin1String("part"), part.partPath);
        o.insert(QLatin1String("url"), writableUrl(part.url));
        // A client from before ranges would take the size of a .part with
        // ranges for the bytes it holds from the start; without a validator
        // it starts such a .part over instead.
        o.insert(QLatin1String(part.segments.isEmpty() ? "validator" : "rangesValidator"),
                 QString::fromLatin1(part.validator));
        if (!part.segments.isEmpty())
            o.insert(QLatin1String("validator"), QString());
        o.insert(QLatin1String("total"), double(part.total));
        // The flag has to be carried along: the URL is written without its user name, so after the
        // next read only the flag tells that there was one.
        if (part.hadCredentials || hasCredentials(part.url))
            o.insert(QLatin1String("credentials"), true);
        if (!part.checksum.isEmpty())
            o.insert(QLatin1String("checksum"), part.checksum);
        if (!part.segments.isEmpty())
            o.insert(QLatin1String("segments"), QString::fromLatin1(part.segments));
        partArray.append(o);
    }
    QJsonArray rowArray;
    for (const Row &row : std::as_const(rows)) {
        QJsonObject o;
        o.insert(QLatin1String("url"), writableUrl(row.url));
        if (row.hadCredentials || hasCredentials(row.url))
            o.insert(QLatin1String("credentials"), true);
        o.insert(QLatin1String("directory"), row.directory);
        o.insert(QLatin1String("file"), row.fileName);
        o.insert(QLatin1String("state"), row.state);
        o.insert(QLatin1String("status"), row.statusText);
        // A row from an earlier list goes back without "why", so that the next read still takes it
        // for one and relies on its text.
        if (row.hasStatus)
            o.insert(QLatin1String("why"), writeStatus(row.status));
        o.insert(QLatin1String("total"), double(row.total));
        o.insert(QLatin1String("received"), double(row.received));
        if (row.rateLimit > 0)
            o.insert(QLatin1String("rateLimit"), double(row.rateLimit));
        if (!row.checksum.isEmpty())
            o.insert(QLatin1String("checksum"), row.checksum);
        if (row.unconfirmed)
            o.insert(QLatin1String("unconfirmed"), true);
        rowArray.append(o);
    }
    QJsonObject root;
    root.insert(QLatin1String("version"), FormatVersion);
    root.insert(QLatin1String("parts"), partArray);
    root.insert(QLatin1String("rows"), rowArray);

    // Private before the first byte is written: QSaveFile would give a new
    // file the umask's mode (0644, usually) when it renames it into place.
    QSaveFile file(m_path);
    // The steps stop at the first that fails. Until commit() renames the new file into place, the
    // old one is untouched, and a QSaveFile destroyed without a commit discards what was written.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        m_error = QCoreApplication::translate("StateFile", "cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(m_path), file.errorString());
        return failed();
    }
    // Reached only after the commit. Memory takes over the merged lists, including parts another
    // client added.
    m_parts = parts;
    m_rows = rows;
    m_pendingParts.clear();
    m_pendingRows = PendingRows::None;
    return true;
}

// write() stopped the timer before it got here, so scheduleWrite() really starts a new one.
// Without an interval nothing is scheduled, and the changes wait for the next change or flush().
bool StateFile::failed()
{
    // The changes stay pending; a later write tries again.
    if (m_writeIntervalMs > 0)
        scheduleWrite();
    return false;
}
