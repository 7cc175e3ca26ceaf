// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef EXPECTEDCHECKSUM_H
#define EXPECTEDCHECKSUM_H

#include "checksum.h"
#include "publishedchecksums.h"
#include "transferstatus.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

/*
 * The digest a download's file must have: the user's own, else the one
 * its folder publishes (SHA256SUMS, SHA512SUMS), looked up once per start
 * when the manager verifies published checksums; and what the check of the
 * finished file found, for its row ("sha256 ok per SHA256SUMS").
 */
class ExpectedChecksum
{
public:
    void setGiven(const Checksum &checksum) { m_given = checksum; }
    Checksum given() const { return m_given; }
    // The given checksum, else the one the folder's list holds.
    Checksum effective() const;

    // Whether the folder's list is to be asked first, for url.
    bool needsLookup(const QUrl &url, bool verifyPublished) const;
    // Asks published for url's entry; then() follows once it is in, unless
    // receiver is gone, another lookup began, or wanted() says no more.
    void lookUp(PublishedChecksums *published, const QUrl &url, QObject *receiver,
                std::function<bool()> wanted, std::function<void()> then);
    // The folder's list was asked and is of no use for this file: it gives
    // two digests for it (a failure of the download), or it could not be
    // read or does not list it (a file that is saved unchecked). A folder
    // that publishes no list is neither: nothing was there to check.
    bool isConflicting() const;
    bool isUnchecked() const;
    QString lookupReason() const { return m_published.reason; }
    // A new start by the user asks the folder again.
    void lookAgain() { m_looked = false; }

    // What the check of a finished file found (Kind::None: nothing was
    // checked), set by settle().
    ChecksumOutcome outcome() const { return m_outcome; }
    void clearOutcome() { m_outcome = ChecksumOutcome(); }
    void settle(const QUrl &url) { m_outcome = outcomeOf(url); }

    // The row's reason when the file does not match; a list that was wrong
    // is fetched again for the retry.
    QString mismatch(PublishedChecksums *published, const QUrl &url, const Checksum &expected,
                     const QByteArray &digest);

private:
    ChecksumOutcome outcomeOf(const QUrl &url) const;

    Checksum m_given;
    PublishedChecksums::Lookup m_published;
    bool m_looked = false;
    quint64 m_generation = 0;
    ChecksumOutcome m_outcome;
};

#endif // EXPECTEDCHECKSUM_H
