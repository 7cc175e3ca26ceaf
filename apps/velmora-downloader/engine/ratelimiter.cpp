// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "ratelimiter.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// The burst: enough that a reader woken a little late loses nothing, small
// enough that a limit holds within 1 % over ten seconds.
const qint64 BurstMs = 100;
// What a waiting reader waits for: reads of about this much of its part,
// twenty a second, cheap at any rate and smooth in the Rate column.
const qint64 TurnMs = 50;
// A waiting reader asks again at least this often, whatever the rate: the
// others may have stopped waiting meanwhile, and its part grown.
const qint64 MaxWaitMs = 250;
// Amounts are in thousandths of a byte: a rate in bytes per second earns
// rate x milliseconds of them.
const qint64 Unit = 1000;
// Longer than this earns a full bucket at any rate; the bound keeps the
// product within 64 bits.
const qint64 LongestSpanMs = 60 * 1000;

qint64 units(qint64 bytes)
{
    return qBound(qint64(0), bytes, RateLimiter::MaxRate * 4) * Unit;
}
} // namespace

RateLimiter::RateLimiter(qint64 bytesPerSecond)
    : m_rate(qBound(qint64(0), bytesPerSecond, MaxRate))
{
    m_pool = full();
}

qint64 RateLimiter::full() const
{
    return m_rate > 0 ? qMax(Unit, m_rate * BurstMs) : 0;
}

qint64 RateLimiter::burst() const
{
    return full() / Unit;
}

int RateLimiter::waitingBeside(const Reader &reader) const
{
    return reader.owner ? qMax(1, m_waitingOfOwner.value(reader.owner)) : 1;
}

qint64 RateLimiter::readerCap(const Reader &reader) const
{
    return qMax(Unit, full() / qMax(1, m_waitingParties) / waitingBeside(reader));
}

void RateLimiter::capPool()
{
    qint64 credits = 0;
    for (const Reader &reader : std::as_const(m_readers))
        credits += reader.credit;
    m_pool = qBound(qint64(0), m_pool, qMax(qint64(0), full() - credits));
}

void RateLimiter::setRate(qint64 bytesPerSecond, qint64 nowMs)
{
    const qint64 rate = qBound(qint64(0), bytesPerSecond, MaxRate);
    if (rate == m_rate)
        return;
    const bool wasLimited = isLimited();
    refill(nowMs);
    m_rate = rate;
    m_lastMs = nowMs;
    if (!isLimited() || !wasLimited) {
        // Nobody waits for a bucket that is not there; a new one starts
        // with a burst.
        for (Reader &reader : m_readers) {
            reader.waiting = false;
            reader.credit = 0;
        }
        m_waiting = 0;
        m_waitingParties = 0;
        m_waitingOfOwner.clear();
        m_unshared = 0;
        m_pool = full();
        return;
    }
    for (Reader &reader : m_readers)
        reader.credit = qMin(reader.credit, readerCap(reader));
    capPool();
}

int RateLimiter::addReader(const void *owner)
{
    const int id = m_nextReader++;
    Reader reader;
    reader.owner = owner;
    m_readers.insert(id, reader);
    return id;
}

void RateLimiter::removeReader(int reader)
{
    release(reader);
    m_readers.remove(reader);
}

void RateLimiter::setWaiting(Reader &reader, bool waiting)
{
    if (reader.waiting == waiting)
        return;
    reader.waiting = waiting;
    m_waiting += waiting ? 1 : -1;
    if (!reader.owner) {
        m_waitingParties += waiting ? 1 : -1;
    } else if (waiting) {
        if (m_waitingOfOwner[reader.owner]++ == 0)
            ++m_waitingParties;
    } else if (--m_waitingOfOwner[reader.owner] == 0) {
        m_waitingOfOwner.remove(reader.owner);
        --m_waitingParties;
    }
    if (!waiting) {
        // Earned for waiting: the others' once it waits no more.
        m_pool += reader.credit;
        reader.credit = 0;
        capPool();
    }
}

void RateLimiter::release(int reader)
{
    const auto it = m_readers.find(reader);
    if (it != m_readers.end())
        setWaiting(*it, false);
}

void RateLimiter::refill(qint64 nowMs)
{
    if (m_lastMs < 0 || !isLimited()) {
        m_lastMs = nowMs;
        return;
    }
    // A clock that goes back earns nothing, and takes nothing away.
    if (nowMs <= m_lastMs)
        return;
    const qint64 earned = m_rate * qMin(nowMs - m_lastMs, LongestSpanMs);
    m_lastMs = nowMs;
    if (m_waiting == 0) {
        m_pool = qMin(full(), m_pool + earned);
        return;
    }
    // Each waiting party gets an even part, which its waiting readers
    // split. What does not divide evenly waits for the next fill: with many
    // readers and a slow rate, each fill is less than a unit each.
    m_unshared += earned;
    const qint64 part = m_unshared / qMax(1, m_waitingParties);
    for (Reader &reader : m_readers) {
        if (!reader.waiting)
            continue;
        const qint64 share = part / waitingBeside(reader);
        m_unshared -= share;
        reader.credit += share;
        const qint64 cap = readerCap(reader);
        if (reader.credit > cap) {
            m_pool += reader.credit - cap;
            reader.credit = cap;
        }
    }
    capPool();
}

qint64 RateLimiter::allowance(int reader, qint64 wanted, qint64 nowMs)
{
    if (wanted <= 0)
        return 0;
    if (!isLimited())
        return wanted;
    refill(nowMs);
    const auto it = m_readers.find(reader);
    if (it == m_readers.end())
        return 0;
    const qint64 allowed = qMin(wanted, (it->credit + m_pool) / Unit);
    setWaiting(*it, allowed < wanted);
    return allowed;
}

void RateLimiter::consume(int reader, qint64 bytes)
{
    if (bytes <= 0 || !isLimited())
        return;
    const auto it = m_readers.find(reader);
    if (it == m_readers.end())
        return;
    // The reader's own credit first: the rest of the bucket is everyone's.
    const qint64 amount = units(bytes);
    const qint64 fromCredit = qMin(it->credit, amount);
    it->credit -= fromCredit;
    m_pool = qMax(qint64(0), m_pool - (amount - fromCredit));
}

qint64 RateLimiter::waitMs(int reader, qint64 wanted) const
{
    if (!isLimited() || wanted <= 0)
        return 0;
    const auto it = m_readers.constFind(reader);
    if (it == m_readers.constEnd())
        return 0;
    // Its part of the rate, once it waits: its party's part, split with the
    // others of its owner that wait.
    int parties = m_waitingParties;
    int beside = waitingBeside(*it);
    if (!it->waiting) {
        if (!it->owner || !m_waitingOfOwner.contains(it->owner))
            ++parties;
        else
            ++beside;
    }
    const qint64 sharing = qMax(1, parties) * qint64(beside);
    const qint64 target = qMin(units(wanted), qMax(Unit, m_rate * TurnMs / sharing));
    const qint64 missing = target - (it->credit + m_pool);
    if (missing <= 0)
        return 0;
    const qint64 ms = (missing * sharing + m_rate - 1) / m_rate;
    return qBound(qint64(1), ms, MaxWaitMs);
}

qint64 RateLimiter::take(const QVector<Draw> &draws, qint64 wanted, qint64 nowMs)
{
    // Each is asked for no more than the ones before allowed, so that only
    // the limiters that hold the reader back count it as waiting.
    qint64 allowed = wanted;
    for (const Draw &draw : draws)
        allowed = draw.limiter->allowance(draw.reader, allowed, nowMs);
    for (const Draw &draw : draws)
        draw.limiter->consume(draw.reader, allowed);
    return allowed;
}

qint64 RateLimiter::waitMs(const QVector<Draw> &draws, qint64 wanted)
{
    qint64 longest = 0;
    for (const Draw &draw : draws)
        longest = qMax(longest, draw.limiter->waitMs(draw.reader, wanted));
    return longest;
}

bool RateLimiter::parseRate(const QString &text, qint64 *bytesPerSecond, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    static const QRegularExpression form(
        QStringLiteral("^(\\d+(?:\\.\\d*)?|\\.\\d+)\\s*([kKmMgG]?)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    bool ok = false;
    const double number = match.hasMatch() ? match.captured(1).toDouble(&ok) : 0.0;
    if (!ok)
        return refuse(tr("not a number of bytes per second"));
    double unit = 1;
    const QString suffix = match.captured(2).toLower();
    switch (suffix.isEmpty() ? 0 : suffix.at(0).toLatin1()) {
    case 'k':
        unit = 1024.0;
        break;
    case 'm':
        unit = 1024.0 * 1024.0;
        break;
    case 'g':
        unit = 1024.0 * 1024.0 * 1024.0;
        break;
    default:
        break;
    }
    if (number == 0) {
        *bytesPerSecond = 0;
        return true;
    }
    const double rate = std::round(number * unit);
    if (rate < 1)
        return refuse(tr("less than 1 byte per second"));
    if (!(rate <= double(MaxRate)))
        return refuse(tr("more than 1 TiB per second"));
    *bytesPerSecond = qint64(rate);
    return true;
}
