// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PUBLISHEDCHECKSUMS_H
#define PUBLISHEDCHECKSUMS_H

#include "checksum.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class DownloadManager;
class DownloadContext;
class TransferRequest;

/*
 * The checksums a folder publishes beside its files, as Debian's mirrors
 * and most others do: SHA256SUMS, or where there is none SHA512SUMS, in the
 * coreutils format ("HASH  name", "HASH *name" for binary mode, a leading
 * "\" where the name is escaped) or the BSD one ("SHA256 (name) = HASH").
 *
 * The manager fetches a folder's list once (through its own network, proxy
 * and TLS settings) and keeps it for every file of the folder, so that 100
 * files of one folder cost one request. A list that does not match a file
 * is dropped (forget()), so that a retry fetches it again.
 */
class PublishedChecksums : public QObject
{
    Q_OBJECT

public:
    struct Lookup
    {
        enum class Outcome {
            Listed, // checksum holds the file's digest
            NotListed, // the folder publishes a list without this file
            NotPublished, // neither list is there (404 or 410)
            Unavailable, // the list could not be fetched or used; reason says why
            // The list gives the file two digests: one of them is wrong,
            // and the file may be the one that matches it. reason says so.
            Conflicting,
        };
        Outcome outcome = Outcome::NotPublished;
        Checksum checksum;
        QString source; // "SHA256SUMS"
        QString reason;
    };

    // The largest list read (Debian's are a few KiB; 2 MiB hold some
    // 20,000 lines), and the folders whose lists are kept: a bound on the
    // memory they take.
    static const qint64 MaxListBytes = 2 * 1024 * 1024;
    static const int MaxFolders = 16;

    // Fetches through context's transport and settings.
    PublishedChecksums(DownloadContext *context, QObject *parent = nullptr);
    ~PublishedChecksums() override;

    // The lists looked for, in order.
    static QStringList listNames();
    // The folder of a file's URL, whose lists are looked up: the path up to
    // its last "/", without query and fragment.
    static QUrl folderOf(const QUrl &fileUrl);
    // The name a list calls the file of fileUrl: its last path segment,
    // decoded.
    static QString fileNameOf(const QUrl &fileUrl);

    // What the list (the text of source, "SHA256SUMS") says of fileName. A
    // name listed twice with two digests is Conflicting: trusted neither way.
    static Lookup find(const QByteArray &list, const QString &source, const QString &fileName);

    // Calls done (on this thread, never before lookUp returns) with what
    // fileUrl's folder publishes for it, unless context is gone by then.
    void lookUp(const QUrl &fileUrl, QObject *context, std::function<void(const Lookup &)> done);
    // Fetches fileUrl's folder's list again at its next lookup.
    void forget(const QUrl &fileUrl);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        QString fileName;
        std::function<void(const Lookup &)> done;
    };
    struct Folder
    {
        bool fetched = false;
        Lookup failure; // NotPublished or Unavailable, when no list came
        QByteArray list;
        QString source;
        QList<Waiter> waiters;
        int next = 0; // the list to ask for next, in listNames()
        QPointer<TransferRequest> reply;
    };

    void fetch(const QString &key);
    // tooLarge: the list was cut off at MaxListBytes.
    void onFinished(const QString &key, TransferRequest *reply, bool tooLarge = false);
    void answer(const QString &key);

    DownloadContext *m_context;
    QHash<QString, Folder> m_folders;
};

#endif // PUBLISHEDCHECKSUMS_H
