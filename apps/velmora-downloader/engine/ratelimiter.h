// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef RATELIMITER_H
#define RATELIMITER_H

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

/*
 * A token bucket that several readers draw from: the bytes per second that a
 * download (one reader per reply) or all downloads together may read.
 *
 * It fills at rate() and holds at most burst(), a tenth of a second of the
 * rate, so that over any span no more than rate x span + burst() is handed
 * out. While readers are kept waiting, what the bucket gains is split evenly
 * among them, each holding at most its part of the burst: a reader that
 * wants less than its part takes what it wants and leaves the rest to the
 * others, and none takes the whole bucket because its turn came first.
 * Readers of one owner (the connections of one download) are one party in
 * that split and share their owner's part among them: a download fetched
 * over three connections gets what one fetched over one gets, not three
 * times as much.
 * Amounts are counted in thousandths of a byte, so that a slow rate read in
 * small steps adds up exactly.
 *
 * Nothing here looks at a clock or a timer: every call is given the time
 * (milliseconds on any monotonic clock), so that the decisions can be
 * checked at chosen instants. ReadThrottle runs it on the event loop.
 */
class RateLimiter
{
    Q_DECLARE_TR_FUNCTIONS(RateLimiter)

public:
    // Bytes per second; 0 means no limit.
    explicit RateLimiter(qint64 bytesPerSecond = 0);

    qint64 rate() const { return m_rate; }
    bool isLimited() const { return m_rate > 0; }
    // Takes effect from nowMs on; what was earned at the old rate stays,
    // up to the new burst().
    void setRate(qint64 bytesPerSecond, qint64 nowMs);
    // The most the bucket holds: a tenth of a second of the rate, at least
    // one byte. 0 without a limit.
    qint64 burst() const;

    // A new reader, to be removed when its reply goes. Readers with the same
    // owner share one part of what the bucket gains; without an owner
    // (nullptr) a reader has a part of its own.
    int addReader(const void *owner = nullptr);
    void removeReader(int reader);
    int readerCount() const { return int(m_readers.size()); }
    // Readers that asked for more than they were allowed and will ask again.
    int waitingCount() const { return m_waiting; }

    // How many of the wanted bytes the reader may read now: all of them
    // without a limit. Asking for more than is allowed makes the reader a
    // waiting one, with a part of what the bucket gains from now on.
    qint64 allowance(int reader, qint64 wanted, qint64 nowMs);
    // What the reader has read, of what allowance() allowed.
    void consume(int reader, qint64 bytes);
    // The reader stops asking for now (its reply paused, or ended): it waits
    // no longer, and its unused credit goes back to the bucket.
    void release(int reader);
    // After an allowance short of wanted: how long the reader should wait
    // before it asks again, so that it then gets about a twentieth of a
    // second of its part (or all it wants). 0 when it may read now.
    qint64 waitMs(int reader, qint64 wanted) const;

    // One reader's place in a limiter: a reply draws from its download's
    // limiter and from the one for all downloads at once.
    struct Draw
    {
        RateLimiter *limiter;
        int reader;
    };
    // The least that every limiter allows, taken from each of them.
    static qint64 take(const QVector<Draw> &draws, qint64 wanted, qint64 nowMs);
    // The longest any of them asks to wait.
    static qint64 waitMs(const QVector<Draw> &draws, qint64 wanted);

    // A rate as people and wget write it: bytes per second, with k for KiB
    // (1024) and M for MiB, also in the other case, and a fraction if
    // wanted ("500k", "2M", "1.5m"); G for GiB. 0 is no limit. False, and
    // *error says why, for anything else.
    static bool parseRate(const QString &text, qint64 *bytesPerSecond, QString *error = nullptr);
    // The largest rate accepted: 1 TiB/s.
    static constexpr qint64 MaxRate = qint64(1) << 40;

private:
    struct Reader
    {
        qint64 credit = 0; // earned while waiting, not yet read
        bool waiting = false;
        const void *owner = nullptr;
    };
    void refill(qint64 nowMs);
    void setWaiting(Reader &reader, bool waiting);
    // What the bucket holds at most, and what each waiting reader may hold.
    qint64 full() const;
    qint64 readerCap(const Reader &reader) const;
    // The waiting readers that share this one's part, itself among them
    // (1 without an owner).
    int waitingBeside(const Reader &reader) const;
    // The pool within what the bucket holds beside the readers' credit.
    void capPool();

    qint64 m_rate = 0;
    qint64 m_pool = 0; // earned while nobody waited, or left over
    qint64 m_unshared = 0; // earned for the waiting readers, less than a unit each
    qint64 m_lastMs = -1; // when the bucket last filled
    QHash<int, Reader> m_readers;
    int m_waiting = 0;
    // The parties among the waiting readers: each owner that has one waiting
    // counts once, a waiting reader without an owner once.
    int m_waitingParties = 0;
    QHash<const void *, int> m_waitingOfOwner;
    int m_nextReader = 0;
};

#endif // RATELIMITER_H
