// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The texts are a download row's, and keep its translation context.

#include "expectedchecksum.h"

#include "transferrequest.h"

#include <QCoreApplication>

// Decides which digest a finished file is held to and puts the result into words for its row. A
// given checksum outranks the published list in each decision here. Without one, lookUp() stores
// the list's answer in m_published and marks it with m_looked, which the later queries read. A
// mismatch clears that mark, so the next start asks the list again.
Checksum ExpectedChecksum::effective() const
{
    if (!m_given.isNull())
        return m_given;
    // m_looked plays no part here: after lookAgain() or mismatch() a listed digest stays in effect
    // until the next reply replaces it.
    return m_published.outcome == PublishedChecksums::Lookup::Outcome::Listed ? m_published.checksum
                                                                              : Checksum();
}

bool ExpectedChecksum::needsLookup(const QUrl &url, bool verifyPublished) const
{
    // A reply of any outcome sets m_looked, so a file the list lacks is not looked up again until
    // the flag is reset.
    return verifyPublished && m_given.isNull() && !m_looked
        && (isHttpUrl(url) || url.isLocalFile());
}

void ExpectedChecksum::lookUp(PublishedChecksums *published, const QUrl &url, QObject *receiver,
                              std::function<bool()> wanted, std::function<void()> then)
{
    // Outdates earlier lookups: with two under way, the first holds 1 and m_generation is 2, so
    // its reply changes nothing and its then() never runs.
    const quint64 generation = ++m_generation;
    published->lookUp(url, receiver,
                      [this, generation, wanted = std::move(wanted),
                       then = std::move(then)](const PublishedChecksums::Lookup &lookup) {
                          // Paused, removed or started again meanwhile.
                          if (generation != m_generation || !wanted())
                              return;
                          // Both fields are set before then(), which may already ask
                          // isConflicting() or effective().
                          m_published = lookup;
                          m_looked = true;
                          then();
                      });
}

bool ExpectedChecksum::isConflicting() const
{
    return m_given.isNull() && m_looked
        && m_published.outcome == PublishedChecksums::Lookup::Outcome::Conflicting;
}

bool ExpectedChecksum::isUnchecked() const
{
    using Outcome = PublishedChecksums::Lookup::Outcome;
    return m_given.isNull() && m_looked
        && (m_published.outcome == Outcome::NotListed
            || m_published.outcome == Outcome::Unavailable);
}

ChecksumOutcome ExpectedChecksum::outcomeOf(const QUrl &url) const
{
    ChecksumOutcome outcome;
    // Nothing is compared here: Matched is true only if settle() is called after the digest was
    // found equal.
    if (!m_given.isNull()) {
        outcome.kind = ChecksumOutcome::Kind::Matched;
        outcome.algorithm = Checksum::algorithmName(m_given.algorithm());
        return outcome;
    }
    if (!m_looked)
        return outcome;
    using Outcome = PublishedChecksums::Lookup::Outcome;
    outcome.source = m_published.source;
    switch (m_published.outcome) {
    case Outcome::Listed:
        outcome.kind = ChecksumOutcome::Kind::MatchedPerList;
        outcome.algorithm = Checksum::algorithmName(m_published.checksum.algorithm());
        break;
    case Outcome::NotListed:
        outcome.kind = ChecksumOutcome::Kind::NotListed;
        outcome.fileName = PublishedChecksums::fileNameOf(url);
        break;
    case Outcome::NotPublished:
        outcome.kind = ChecksumOutcome::Kind::NotPublished;
        // The source was copied for every outcome above; with no list published there is none to
        // name.
        outcome.source.clear();
        break;
    case Outcome::Unavailable:
    case Outcome::Conflicting:
        // Either is worded "not checked: <reason>".
        outcome.kind = ChecksumOutcome::Kind::Unavailable;
        outcome.reason = m_published.reason;
        break;
    }
    return outcome;
}

QString ExpectedChecksum::mismatch(PublishedChecksums *published, const QUrl &url,
                                   const Checksum &expected, const QByteArray &digest)
{
    QString source;
    if (m_given.isNull()) {
        source =
            QCoreApplication::translate("Download", " (as %1 lists it)").arg(m_published.source);
        // The list may have been fixed by the time of the retry.
        m_looked = false;
        if (published)
            published->forget(url);
    }
    // This arg() overload fills all four places in one pass, so a "%4" within source stays plain
    // text.
    return QCoreApplication::translate("Download", "checksum mismatch: expected %1 %2%3, got %4")
        .arg(Checksum::algorithmName(expected.algorithm()), expected.hex(), source,
             QString::fromLatin1(digest.toHex()));
}
