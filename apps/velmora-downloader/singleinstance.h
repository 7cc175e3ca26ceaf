// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include "instanceprotocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

/*
 * One window per user: the first window listens on a local socket, and a
 * later start of the program hands its URLs and its folder to it instead of
 * opening a second window over the same saved list and .part files.
 *
 * The socket lives in the user's runtime directory (XDG_RUNTIME_DIR, mode
 * 0700), is of mode 0600 itself, and is named after the build's application
 * id and the user, so that the Qt 5 and the Qt 6 builds keep to their own
 * windows. A socket file left by a window that was killed is found dead
 * (nobody accepts on it) and replaced; a lock file beside it keeps two
 * starts at the same moment from replacing each other's. What goes over the
 * socket is InstanceProtocol; a peer that breaks it, sends more than
 * MaxPeerBytes, is silent for IdleMs, is another user or comes when
 * MaxPeers are already being served is dropped, and the window carries on.
 */
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // A peer of the window: at most this many at once, this long silent,
    // this much in all.
    static const int MaxPeers = 8;
    static const int IdleMs = 10000;
    static const qint64 MaxPeerBytes = 64 * 1024 * 1024;
    // How long a second start waits for the window's answer.
    static const int AnswerMs = 15000;

    enum class Outcome {
        Listening, // no window ran: this start is the window from now on
        HandedOver, // the running window took the URLs; this start is done
        OtherWindow, // a window runs, and this start runs beside it (message())
        Alone, // no socket could be had: this start runs as if no window ran
    };

    // socketPath empty: there is no runtime directory; start() is Alone.
    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // <runtime directory>/<appId>.<user id>.socket, or empty when Qt knows
    // no runtime directory.
    static QString defaultSocketPath(const QString &appId);
    QString socketPath() const { return m_path; }

    // Finds out whether a window runs. If one does and handOver is true,
    // gives it folder (absolute; empty for the window's own) and urls
    // (absolute) and waits for its answer; if none does, listens (unless
    // mayListen is false: Alone). Blocks for at most AnswerMs and a few
    // seconds for the lock; no event loop is needed.
    Outcome start(const QString &folder, const QStringList &urls, bool handOver,
                  bool mayListen = true);
    // The option ("--retries") that makes start() keep its URLs from a
    // running window, which fetches with its own settings: message() names
    // it. Empty (no message) where the user asked for a window of its own.
    void setOptionOfOwnWindow(const QString &option) { m_ownOption = option; }
    // What the user should be told of start()'s outcome: why it runs beside
    // the window, or why alone; empty when there is nothing to tell.
    QString message() const { return m_message; }
    // After HandedOver: how many URLs the window took, and its process id.
    int takenCount() const { return m_taken; }
    qint64 windowProcessId() const { return m_windowPid; }

    // The window's side, once it can take URLs: whether it takes them for
    // folder (empty: its own), and if not, the folder it saves to. Peers
    // that came before wait until then.
    using FolderCheck = std::function<bool(const QString &folder, QString *ownFolder)>;
    void serve(const FolderCheck &check);
    bool isListening() const;

    // Whether two folders are one: the same path once made absolute, or
    // the same folder on the disk.
    static bool sameFolder(const QString &a, const QString &b);

Q_SIGNALS:
    // Some of a start's URLs (one start's come in one or more of these).
    void urlsReceived(const QStringList &urls);
    // A start has handed over all it had (perhaps nothing): the window is
    // to come forward.
    void handOverEnded();

private:
    struct Peer;
    Outcome handOverTo(QLocalSocket *socket, const QString &folder, const QStringList &urls);
    bool listen();
    void acceptPending();
    void readPeer(Peer *peer);
    bool handleFrame(Peer *peer, const InstanceProtocol::Frame &frame);
    void dropPeer(Peer *peer);
    void finishPeer(Peer *peer);

    QString m_path;
    QString m_message;
    QString m_ownOption;
    int m_taken = 0;
    qint64 m_windowPid = 0;
    QLocalServer *m_server = nullptr;
    FolderCheck m_check;
    QList<Peer *> m_peers;
};

#endif // SINGLEINSTANCE_H
