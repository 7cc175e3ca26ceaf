// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partclaim.h"

#include <QCoreApplication>
#include <QFileInfo>

// Tells whether a .part is free by comparing its present lock owner with the holder remembered
// earlier. wait() stores that holder and starts a single-shot timer; a poll re-arms it while the
// same process holds the lock, else emits one signal and stays stopped until wait() is called
// again.
PartClaim::PartClaim(QObject *parent)
    : QObject(parent)
{
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &PartClaim::poll);
}

PartClaim::Check PartClaim::check(const QString &partPath, const QString &finalPath)
{
    const PartFile::Owner owner = PartFile::ownerOf(partPath);
    if (owner.locked) {
        m_holder = owner;
        return Check::Held;
    }
    Check found = Check::Free;
    // Without a holder seen earlier, a missing .part is simply Free.
    if (!owner.exists && m_holder.locked) {
        // A rename keeps device and inode, so a match means the holder's own file took the final
        // name. A failed lookup gives inode 0, which never counts.
        const QPair<quint64, quint64> named = PartFile::identity(finalPath);
        found = named.second != 0 && named == qMakePair(m_holder.device, m_holder.inode)
            ? Check::CompletedElsewhere
            : Check::Gone;
    }
    // Must precede the reset below, since holderText() reads m_holder.
    if (found == Check::CompletedElsewhere)
        m_completedBy = holderText();
    m_holder = PartFile::Owner();
    return found;
}

QString PartClaim::holderText() const
{
    if (!m_holderName.isEmpty())
        return m_holderName;
    return m_holder.isThisProcess()
        ? QCoreApplication::translate("Download", "another row of this window")
        : m_holder.describe();
}

void PartClaim::wait(const PartFile::Owner &owner, const QString &partPath)
{
    m_holder = owner;
    m_path = partPath;
    // Cleared first, or holderText() would return the previous holder's name.
    m_holderName.clear();
    m_holderName = holderText();
    m_poll.start(PollMs);
}

void PartClaim::poll()
{
    const PartFile::Owner owner = PartFile::ownerOf(m_path);
    if (!owner.locked) {
        Q_EMIT released();
        return;
    }
    // Perhaps another holder by now; say who.
    if (owner.pid != m_holder.pid)
        Q_EMIT holderChanged(owner);
    else
        m_poll.start(PollMs);
}

PartClaim::Discard PartClaim::discard(PartFile *part, const QString &path)
{
    if (PartFile::isLink(path))
        return Discard::Link;
    PartFile::Result result = PartFile::Result::Opened;
    if (QFileInfo::exists(path)) {
        result = part->open(path, PartFile::Mode::Append);
        if (result == PartFile::Result::Locked) {
            m_holder = part->owner();
            return Discard::Held;
        }
        if (result == PartFile::Result::IsLink)
            return Discard::Link;
    }
    // Unlinked while the descriptor still holds the lock, so no other download can claim it in
    // between.
    if (part->isOpen() && !part->remove())
        return Discard::Failed;
    return result == PartFile::Result::Failed ? Discard::Failed : Discard::Deleted;
}
