// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef LOWSPEEDWATCH_H
#define LOWSPEEDWATCH_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

/*
 * The lowest speed a download may keep up: fewer than bytesPerSecond on
 * average over a window of windowMs, and it is too slow (curl's
 * --speed-limit and --speed-time). A server that sends a byte a second is
 * never silent, so the watch for silence never ends it; this does.
 *
 * It sits above the transport, counting what the download holds, so that
 * it holds for every transport. A window in which the download itself
 * kept from reading (a speed limit of the user's below the bound, a digest
 * of the saved part catching up) does not count: exempt() says so at the
 * window's end, and the next window starts there.
 */
class LowSpeedWatch : public QObject
{
    Q_OBJECT

public:
    explicit LowSpeedWatch(QObject *parent = nullptr);

    // Where the bytes held come from, and whether the window that ends is
    // to be let go.
    void setSources(std::function<qint64()> bytes, std::function<bool()> exempt);

    // Watches from now, with the bytes held now; off when either bound is
    // 0. Again from now when it runs already with the same bounds.
    void start(qint64 bytesPerSecond, int windowMs);
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // Whether bytes over windowMs fall short of bytesPerSecond.
    static bool isTooSlow(qint64 bytes, qint64 windowMs, qint64 bytesPerSecond);
    // What the row says when it is: "too slow: less than 1 KiB/s for 60 s".
    static QString reason(qint64 bytesPerSecond, qint64 windowMs);

Q_SIGNALS:
    // A whole window fell short; the watch has stopped.
    void tooSlow(const QString &reason);

private:
    void windowEnded();

    std::function<qint64()> m_bytes;
    std::function<bool()> m_exempt;
    qint64 m_limit = 0;
    qint64 m_windowStart = 0; // bytes held when the window began
    QTimer m_timer;
};

#endif // LOWSPEEDWATCH_H
