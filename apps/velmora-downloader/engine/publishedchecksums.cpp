// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "publishedchecksums.h"

#include "downloadcontext.h"
#include "httpresponse.h"
#include "transferrequest.h"

#include <QRegularExpression>

namespace {

// Looks up a file's digest in the checksum list published in its folder. lookUp() queues a waiter
// under the folder's URL and starts fetch() unless a list is there or on its way; onFinished()
// stores the list or the failure, or moves on to the next list name, and answer() then runs find()
// for each waiter. m_folders holds this state between calls, so lookups of one folder share one
// request. A GNU-style line names no algorithm, so it is taken from the list's name.
Checksum::Algorithm algorithmOfList(const QString &source)
{
    return source.startsWith(QLatin1String("SHA512")) ? Checksum::Algorithm::Sha512
                                                      : Checksum::Algorithm::Sha256;
}

// coreutils' escaping of a name with a backslash or a line break in it.
QString unescaped(const QString &name)
{
    // A backslash followed by "n" becomes a line break, and before any other character it is
    // dropped and that character kept, so two backslashes give one. A lone backslash at the end
    // stays as it is.
    QString text;
    for (int i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('\\') && i + 1 < name.size()) {
            const QChar next = name.at(++i);
            text += next == QLatin1Char('n') ? QLatin1Char('\n') : next;
        } else {
            text += name.at(i);
        }
    }
    return text;
}

} // namespace

PublishedChecksums::PublishedChecksums(DownloadContext *context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

PublishedChecksums::~PublishedChecksums()
{
    // Disconnected before the release, so that no signal of a reply reaches this object while it
    // is being destroyed. Waiters still queued are dropped without a call.
    for (Folder &folder : m_folders) {
        if (folder.reply) {
            folder.reply->disconnect(this);
            folder.reply->release();
        }
    }
}

QStringList PublishedChecksums::listNames()
{
    return { QStringLiteral("SHA256SUMS"), QStringLiteral("SHA512SUMS") };
}

QUrl PublishedChecksums::folderOf(const QUrl &fileUrl)
{
    QUrl folder = fileUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveFilename);
    if (folder.path().isEmpty())
        folder.setPath(QStringLiteral("/"));
    return folder;
}

QString PublishedChecksums::fileNameOf(const QUrl &fileUrl)
{
    return fileUrl.fileName(QUrl::FullyDecoded);
}

PublishedChecksums::Lookup PublishedChecksums::find(const QByteArray &list, const QString &source,
                                                    const QString &fileName)
{
    // In the GNU pattern the first group is the backslash that marks an escaped name. The
    // character after the space, a second space or "*", is the mode mark and not part of the name.
    static const QRegularExpression bsd(
        QStringLiteral("^(SHA256|SHA512|SHA1|MD5) \\((.*)\\) = ([0-9A-Fa-f]+)$"));
    static const QRegularExpression gnu(QStringLiteral("^(\\\\?)([0-9A-Fa-f]+) [ *](.*)$"));
    Lookup lookup;
    lookup.outcome = Lookup::Outcome::NotListed;
    lookup.source = source;
    for (QByteArray line : list.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QString text = QString::fromUtf8(line);
        Checksum::Algorithm algorithm = algorithmOfList(source);
        QString name;
        QString hex;
        QRegularExpressionMatch match = bsd.match(text);
        if (match.hasMatch()) {
            // The line's own tag overrides the algorithm guessed from the list's name.
            algorithm = Checksum::algorithmFromName(match.captured(1));
            name = match.captured(2);
            hex = match.captured(3);
        } else if ((match = gnu.match(text)).hasMatch()) {
            hex = match.captured(2);
            name = match.captured(1).isEmpty() ? match.captured(3) : unescaped(match.captured(3));
        } else {
            continue;
        }
        // Lists may write "./disk.iso" for a file that the URL calls "disk.iso".
        if (name.startsWith(QLatin1String("./")))
            name = name.mid(2);
        if (name != fileName)
            continue;
        QString error;
        const Checksum checksum = Checksum::fromHex(algorithm, hex, &error);
        if (checksum.isNull()) {
            lookup.outcome = Lookup::Outcome::Unavailable;
            lookup.reason =
                tr("%1 lists %2 with an unusable digest: %3").arg(source, fileName, error);
            return lookup;
        }
        // The loop goes on after a match to find this case. The same digest listed again changes
        // nothing.
        if (lookup.outcome == Lookup::Outcome::Listed && lookup.checksum != checksum) {
            lookup.outcome = Lookup::Outcome::Conflicting;
            lookup.checksum = Checksum();
            lookup.reason = tr("%1 lists %2 twice, with two digests").arg(source, fileName);
            return lookup;
        }
        lookup.outcome = Lookup::Outcome::Listed;
        lookup.checksum = checksum;
    }
    return lookup;
}

void PublishedChecksums::lookUp(const QUrl &fileUrl, QObject *context,
                                std::function<void(const Lookup &)> done)
{
    const QString key = folderOf(fileUrl).toString(QUrl::FullyEncoded);
    // Bounded: a long list of folders keeps the lists of the last few.
    if (!m_folders.contains(key) && m_folders.size() >= MaxFolders) {
        for (auto it = m_folders.begin(); it != m_folders.end();) {
            if (it->fetched)
                it = m_folders.erase(it);
            else
                ++it;
        }
    }
    // Creates the entry on the folder's first lookup; next is 0 then, so the first list name is
    // asked for.
    Folder &folder = m_folders[key];
    folder.waiters.append({ context, fileNameOf(fileUrl), std::move(done) });
    if (folder.fetched) {
        // Captures the key, not the entry, which may be gone when the call runs. Of several queued
        // answers the first serves all the waiters and the later ones find none.
        QMetaObject::invokeMethod(
            this, [this, key] { answer(key); }, Qt::QueuedConnection);
        return;
    }
    // With a request already running, the new waiter is answered together with the others when it
    // ends.
    if (!folder.reply)
        fetch(key);
}

void PublishedChecksums::forget(const QUrl &fileUrl)
{
    const QString key = folderOf(fileUrl).toString(QUrl::FullyEncoded);
    auto it = m_folders.find(key);
    // An entry with a request under way or with waiters is kept, since erasing it would leave them
    // without an answer.
    if (it != m_folders.end() && it->fetched && it->waiters.isEmpty())
        m_folders.erase(it);
}

void PublishedChecksums::fetch(const QString &key)
{
    Folder &folder = m_folders[key];
    const QUrl url = QUrl(key).resolved(QUrl(listNames().at(folder.next)));
    RequestOptions request;
    request.url = url;
    request.maxRedirects = m_context->settings().maxRedirects;
    request.transferTimeoutMs = m_context->settings().inactivityTimeoutMs;
    TransferRequest *reply = m_context->transport()->get(request);
    folder.reply = reply;
    // Nothing is read before the end, so bytesAvailable() grows to the size of the whole list
    // received so far.
    connect(reply, &TransferRequest::readyRead, this, [this, key, reply] {
        // Never much more than the largest list in memory.
        if (reply->bytesAvailable() > MaxListBytes)
            onFinished(key, reply, true);
    });
    connect(reply, &TransferRequest::finished, this,
            [this, key, reply] { onFinished(key, reply); });
}

void PublishedChecksums::onFinished(const QString &key, TransferRequest *reply, bool tooLarge)
{
    // Both signals lead here, so they are cut first and one reply is handled only once.
    reply->disconnect(this);
    auto it = m_folders.find(key);
    // The folder no longer waits for this reply, so its result must not overwrite the entry.
    if (it == m_folders.end() || it->reply != reply) {
        reply->release();
        return;
    }
    Folder &folder = *it;
    folder.reply = nullptr;
    const QString source = listNames().at(folder.next);
    const int status = reply->status();
    const TransferError error = reply->error();
    // A status of 0 means no HTTP status came, so the error kind has to tell that the list does
    // not exist.
    const bool missing = status == 404 || status == 410
        || (status == 0 && error.kind == TransferError::Kind::NotFound);
    tooLarge = tooLarge || reply->bytesAvailable() > MaxListBytes
        || (error.kind == TransferError::Kind::Cancelled && status == 200);
    QByteArray list;
    if (!missing && !tooLarge && status < 300 && !error.isError()) {
        list.resize(int(reply->bytesAvailable()));
        // Cut to what read() returned; an error of -1 becomes 0 and gives an empty list.
        list.resize(int(qMax(qint64(0), reply->read(list.data(), list.size()))));
    }
    // Copied now, because the reply is not to be used after its release.
    const QByteArray phrase = reply->reasonPhrase();
    reply->release();
    if (missing) {
        // If SHA256SUMS is missing, next goes from 0 to 1 and SHA512SUMS is fetched, with the
        // waiters left in place. If that is missing too, next is 2 and the folder counts as having
        // no list.
        if (++folder.next < listNames().size()) {
            fetch(key);
            return;
        }
        folder.failure.outcome = Lookup::Outcome::NotPublished;
    } else if (tooLarge) {
        folder.failure.outcome = Lookup::Outcome::Unavailable;
        folder.failure.reason = tr("%1 is larger than %2 MiB").arg(source).arg(MaxListBytes >> 20);
    } else if (status >= 300) {
        folder.failure.outcome = Lookup::Outcome::Unavailable;
        folder.failure.reason =
            source + QStringLiteral(": ") + HttpResponse::statusText(status, phrase);
    } else if (error.isError()) {
        folder.failure.outcome = Lookup::Outcome::Unavailable;
        folder.failure.reason = source + QStringLiteral(": ") + error.text;
    } else {
        folder.list = list;
        // A non-empty source is what tells answer() that a list came, even one without any
        // content.
        folder.source = source;
    }
    folder.failure.source = source;
    folder.fetched = true;
    answer(key);
}

void PublishedChecksums::answer(const QString &key)
{
    auto it = m_folders.find(key);
    if (it == m_folders.end())
        return;
    // The waiters are taken out and the folder copied before any callback runs, because a callback
    // may call lookUp() or forget() and so change or erase this entry.
    const QList<Waiter> waiters = it->waiters;
    it->waiters.clear();
    const Folder folder = *it;
    for (const Waiter &waiter : waiters) {
        if (!waiter.context)
            continue;
        // A failure goes to all waiters alike, while a list is searched for each one's own file
        // name.
        waiter.done(folder.source.isEmpty() ? folder.failure
                                            : find(folder.list, folder.source, waiter.fileName));
    }
}
