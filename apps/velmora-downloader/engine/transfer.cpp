// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "transfer.h"

#include "clienttranslations.h"

#include <QCoreApplication>

// Every application that has transfers says their plurals in English unless
// it installs another language: the texts are written in English, and its
// plural forms are a translation of their own (clienttranslations.h).
static void setUpApplication()
{
    ClientTranslations::setUpApplication();
    // Registered under the spelling the signal's parameter uses, so that a queued connection can
    // find the type by name and carry a copy.
    qRegisterMetaType<Transfer::Fields>("Transfer::Fields");
    qRegisterMetaType<TransferStatus>("TransferStatus");
}
// Qt calls the function while the application object is being constructed, so no front end has to
// call it.
Q_COREAPP_STARTUP_FUNCTION(setUpApplication)

Transfer::Transfer(QObject *parent)
    : QObject(parent)
{
}

// Rounded down: 999 of 1000 bytes is 99. An unknown size (-1) or a size of 0 gives 0 until the
// transfer is finished.
int Transfer::percent() const
{
    if (m_state == State::Finished)
        return 100;
    if (m_totalSize <= 0)
        return 0;
    return int(qBound(qint64(0), m_received * 100 / m_totalSize, qint64(100)));
}

bool Transfer::isBusy() const
{
    return m_state == State::Finishing;
}

bool Transfer::isActive() const
{
    return m_state != State::Paused && m_state != State::Failed;
}

bool Transfer::isDone() const
{
    return m_state == State::Finished || m_state == State::Failed;
}

void Transfer::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed(Field::Name);
}

void Transfer::setTotalSize(qint64 size)
{
    if (size == m_totalSize)
        return;
    m_totalSize = size;
    Q_EMIT changed(Field::Size);
}

void Transfer::setReceived(qint64 received)
{
    if (received == m_received)
        return;
    m_received = received;
    Q_EMIT changed(Field::Received);
}

void Transfer::setRate(qint64 rate)
{
    if (rate == m_rate)
        return;
    m_rate = rate;
    Q_EMIT changed(Field::Rate);
}

void Transfer::setConfirmed(bool confirmed)
{
    if (confirmed == m_confirmed)
        return;
    m_confirmed = confirmed;
    Q_EMIT changed(Field::Confirmed);
}

// A new status in the same state is announced too, but done() comes only with a change into
// Finished or Failed.
void Transfer::setState(State state, const TransferStatus &status)
{
    if (state == m_state && status == m_status)
        return;
    // Worked out before m_state is overwritten, as it needs the old state.
    const bool reachedEnd =
        state != m_state && (state == State::Finished || state == State::Failed);
    m_state = state;
    m_status = status;
    Fields fields = Field::State;
    // A transfer that is not moving has no rate.
    if (state != State::Downloading && m_rate != 0) {
        // Set directly, not through setRate(), so that one changed() covers both fields and no
        // slot sees the new state with the old rate.
        m_rate = 0;
        fields |= Field::Rate;
    }
    Q_EMIT changed(fields);
    if (reachedEnd)
        Q_EMIT done();
}

QUrl Transfer::sameUrlKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

bool Transfer::isSameUrl(const QUrl &a, const QUrl &b)
{
    return !a.isEmpty() && !b.isEmpty() && sameUrlKey(a) == sameUrlKey(b);
}

bool Transfer::discardPartial(QString *error)
{
    Q_UNUSED(error);
    return true;
}
