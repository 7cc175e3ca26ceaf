// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace InstanceProtocol;

namespace {
// A peer's socket reads this much at a time, so that what it holds of a
// frame not yet whole stays small.
const qint64 ReadChunk = 64 * 1024;

// Whether the peer at the other end of socket runs as this user. The
// runtime directory already keeps others out; this holds also where the
// directory is a shared one's fallback.
bool sameUser(const QLocalSocket *socket)
{
#ifdef Q_OS_LINUX
    ucred credentials {};
    socklen_t length = sizeof credentials;
    // The kernel, not the peer, supplies these credentials, so the user id cannot be made up by
    // whoever connects. A call that fails counts as another user, and acceptPending() then turns
    // the connection away.
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &length)
        != 0)
        return false;
    return credentials.uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// Used only as a part of the socket's file name: the effective user id on Unix, the same id that
// sameUser() compares, and the login name elsewhere.
QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(::geteuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}
} // namespace

// One connection being served, from acceptPending() until finishPeer() or dropPeer() frees it. The
// lambdas connected to its socket and timer hold the bare pointer, so whoever deletes a Peer must
// also cut those connections before another signal can arrive.
struct SingleInstance::Peer
{
    // Moves forward only: Hello to Taking or Refusing, then to Done. A frame of another version
    // leads straight to Done from wherever the peer is.
    enum class Stage { Hello, Taking, Refusing, Done };

    QLocalSocket *socket = nullptr;
    FrameReader reader;
    Stage stage = Stage::Hello;
    // Bytes as read from the socket, frame overhead included; readPeer() holds this against
    // MaxPeerBytes.
    qint64 received = 0;
    // URLs passed on so far, over all Urls frames; the Taken answer reports it.
    int taken = 0;
    QTimer *idle = nullptr; // a child of the socket
};

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_path(socketPath)
{
}

SingleInstance::~SingleInstance()
{
    const QList<Peer *> peers = m_peers;
    m_peers.clear();
    for (Peer *peer : peers) {
        // Closing a socket can emit disconnected, whose lambda would go back to a peer that is
        // being torn down, so the connections are cut before the socket is deleted. The idle timer
        // is the socket's child and goes with it.
        peer->socket->disconnect(this);
        delete peer->socket;
        delete peer;
    }
    // QLocalServer takes its socket file away when it closes.
    delete m_server;
}

QString SingleInstance::defaultSocketPath(const QString &appId)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    // With the id "org.example.app", user 1000 and the runtime directory /run/user/1000 this gives
    // /run/user/1000/org.example.app.1000.socket.
    return QDir(runtime).filePath(QStringLiteral("%1.%2.socket").arg(appId, userId()));
}

// Compares the paths as text first, which also works for folders that do not exist yet:
// "/data/x/../dl" and "/data/dl" are one. Only then is the disk asked, which resolves symbolic
// links.
bool SingleInstance::sameFolder(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath()))
        return true;
    const QString canonical = first.canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist. Without the first test, two
    // different missing folders would compare as equal.
    return !canonical.isEmpty() && canonical == second.canonicalFilePath();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

// Connecting is the test for a running window: an answered connection means one lives, and only a
// socket nobody answers on is removed and replaced. Except where a window answers, the lock is
// held until return, so that testing, removing and listening are one step to other starts.
SingleInstance::Outcome SingleInstance::start(const QString &folder, const QStringList &urls,
                                              bool handOver, bool mayListen)
{
    m_message.clear();
    if (m_path.isEmpty())
        return Outcome::Alone;

    // Two starts at once must not both find the socket dead and each put a
    // socket of its own in its place: the second would unlink the first's.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // The wait ends after 5 s and the start goes on even without the lock, which is why isLocked()
    // is asked before unlocking.
    lock.tryLock(5000);

    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(m_path);
    if (socket->waitForConnected(2000)) {
        // Nothing will be replaced any more, and the hand-over can wait up to AnswerMs for its
        // answer; other starts need not queue behind it.
        if (lock.isLocked())
            lock.unlock();
        if (!handOver) {
            if (!m_ownOption.isEmpty())
                m_message = tr("the running window fetches with its own settings, not with this "
                               "start's %1; this one runs on its own")
                                .arg(m_ownOption);
            return Outcome::OtherWindow;
        }
        return handOverTo(socket.get(), folder, urls);
    }
    const QLocalSocket::LocalSocketError error = socket->error();
    // These two errors mean that no window is there: either there is no socket file, or there is
    // one that nobody listens on. After any other error a live window may still own the file, so
    // it must not be removed.
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) {
        // Busy, or not ours to use: nothing is replaced.
        m_message = tr("cannot reach the running window (%1); this one runs on its own")
                        .arg(socket->errorString());
        return Outcome::OtherWindow;
    }
    // Decided before removeServer(), so that a start that may not listen leaves the socket file as
    // it found it.
    if (!mayListen)
        return Outcome::Alone;
    // Nobody accepts on it: a window that was killed left it behind.
    QLocalServer::removeServer(m_path);
    if (!listen())
        return Outcome::Alone;
    return Outcome::Listening;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Has to come before listen(), since the access mode is applied as the socket is created.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        m_message = tr("cannot listen on %1 (%2); later starts open windows of their own")
                        .arg(QDir::toNativeSeparators(m_path), m_server->errorString());
        delete m_server;
        // isListening(), acceptPending() and the destructor all go by this pointer, so it must not
        // be left pointing at the deleted server.
        m_server = nullptr;
        return false;
    }
    m_server->setMaxPendingConnections(MaxPeers);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
    return true;
}

// Builds the whole conversation first (Hello with the folder, the URLs in batches, End), sends it
// in one go and waits for a single answer. Nothing is written until each URL is known to fit, so a
// URL that is too long leaves the running window with none of them rather than with some.
SingleInstance::Outcome SingleInstance::handOverTo(QLocalSocket *socket, const QString &folder,
                                                   const QStringList &urls)
{
    QByteArray request = frame(Type::Hello, { folder });
    if (request.isEmpty()) {
        m_message = tr("the folder's name is too long to hand to the running window; this one "
                       "runs on its own");
        return Outcome::OtherWindow;
    }
    QStringList batch;
    int batchSize = 0;
    // Closes the current batch as one Urls frame. An empty batch adds no frame, so a start without
    // URLs sends just Hello and End.
    const auto flush = [&] {
        if (!batch.isEmpty())
            request += frame(Type::Urls, batch);
        batch.clear();
        batchSize = 0;
    };
    for (const QString &url : urls) {
        const int size = encodedSize(url);
        if (size > MaxPayload) {
            m_message = tr("a URL is too long to hand to the running window; this one runs on "
                           "its own");
            return Outcome::OtherWindow;
        }
        // The batch is closed before the URL that would take it over MaxPayload, and that URL
        // opens the next one. As each URL was checked to fit alone, no batch exceeds the limit.
        if (batchSize + size > MaxPayload)
            flush();
        batch << url;
        batchSize += size;
    }
    flush();
    request += frame(Type::End);
    socket->write(request);

    const auto ownWay = [this](const QString &why) {
        m_message = tr("the running window did not take the URLs (%1); this one runs on its own")
                        .arg(why);
        return Outcome::OtherWindow;
    };
    FrameReader reader;
    QElapsedTimer clock;
    clock.start();
    // Each turn first looks for a whole frame among the bytes already read and only then waits for
    // more. The waits are short, 100 ms at most, so that the deadline is looked at often;
    // waitForReadyRead() drives the socket itself without an event loop.
    while (clock.elapsed() < AnswerMs) {
        Frame answer;
        const FrameReader::Result result = reader.take(&answer);
        if (result == FrameReader::Result::Bad)
            return ownWay(reader.error());
        if (result == FrameReader::Result::Frame) {
            QStringList fields;
            const bool readable = InstanceProtocol::strings(answer.payload, &fields);
            // The version is judged before readability, because another version may lay out its
            // payload in a way that strings() cannot read. value(0) gives an empty string when
            // there are no fields, so it needs no size check.
            if (answer.version != Version || (answer.type == Type::Refused && readable
                                              && fields.value(0) == QLatin1String("version")))
                return ownWay(tr("it is another version of velmora-downloader"));
            if (!readable)
                return ownWay(tr("its answer is garbled"));
            if (answer.type == Type::Refused && fields.value(0) == QLatin1String("folder")) {
                m_message = tr("the running window saves to %1; this one runs on its own")
                                .arg(QDir::toNativeSeparators(fields.value(1)));
                return Outcome::OtherWindow;
            }
            if (answer.type == Type::Taken && fields.size() >= 2) {
                m_taken = fields.at(0).toInt();
                m_windowPid = fields.at(1).toLongLong();
                return Outcome::HandedOver;
            }
            return ownWay(tr("its answer is garbled"));
        }
        // A closed connection is a failure only once its last bytes are read: the window closes
        // right after answering, and that answer may still be waiting here.
        if (socket->state() != QLocalSocket::ConnectedState && socket->bytesAvailable() == 0)
            return ownWay(tr("it closed the connection"));
        // Writes what is left of the request as well.
        socket->waitForReadyRead(100);
        reader.append(socket->read(ReadChunk));
    }
    return ownWay(tr("no answer within %1 s").arg(QLocale().toString(AnswerMs / 1000)));
}

void SingleInstance::serve(const FolderCheck &check)
{
    m_check = check;
    // Connections that came before this call have already had their newConnection signal, and
    // acceptPending() returned then for want of m_check. No further signal would come for them, so
    // they are fetched here.
    acceptPending();
}

void SingleInstance::acceptPending()
{
    if (!m_server || !m_check)
        return; // they wait until the window can take URLs
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Turned away without an answer. The other start finds its connection closed and goes on
        // by itself.
        if (m_peers.size() >= MaxPeers || !sameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *peer = new Peer;
        peer->socket = socket;
        // The server owns the sockets it hands out; from here on they belong to this object.
        socket->setParent(this);
        // With Qt's buffer full, the rest waits in the system and the sender is slowed down,
        // instead of the data piling up in this process.
        socket->setReadBufferSize(ReadChunk);
        m_peers << peer;
        peer->idle = new QTimer(socket);
        peer->idle->setSingleShot(true);
        peer->idle->setInterval(IdleMs);
        connect(peer->idle, &QTimer::timeout, this, [this, peer] { dropPeer(peer); });
        connect(socket, &QLocalSocket::readyRead, this, [this, peer] { readPeer(peer); });
        connect(socket, &QLocalSocket::disconnected, this, [this, peer] {
            // What it sent before it went is still read.
            readPeer(peer);
            if (m_peers.contains(peer))
                dropPeer(peer);
        });
        peer->idle->start();
        // Bytes that came before readyRead was connected would otherwise lie unread until more
        // arrive.
        if (socket->bytesAvailable() > 0)
            readPeer(peer);
    }
}

// Reads all that is there and handles each whole frame in it. dropPeer() and finishPeer() delete
// the peer, so every path through them returns at once.
void SingleInstance::readPeer(Peer *peer)
{
    // The peer may be gone by now, so the pointer is only looked up in the list and not followed
    // until it is found there.
    if (!m_peers.contains(peer))
        return;
    while (peer->socket->bytesAvailable() > 0) {
        const QByteArray data = peer->socket->read(ReadChunk);
        peer->received += data.size();
        // Checked before the data reaches the reader, so the bytes that go over the limit are not
        // interpreted.
        if (peer->received > MaxPeerBytes) {
            dropPeer(peer);
            return;
        }
        peer->idle->start();
        peer->reader.append(data);
        for (;;) {
            Frame frame;
            const FrameReader::Result result = peer->reader.take(&frame);
            if (result == FrameReader::Result::NeedMore)
                break;
            if (result == FrameReader::Result::Bad || !handleFrame(peer, frame)) {
                dropPeer(peer);
                return;
            }
            if (peer->stage == Peer::Stage::Done) {
                finishPeer(peer);
                return;
            }
        }
    }
}

// False when the peer is to be dropped.
bool SingleInstance::handleFrame(Peer *peer, const Frame &frame)
{
    // Comes before the payload is decoded, so that a start of another version gets a proper
    // refusal instead of being cut off. True is returned because Done lets readPeer() close
    // through finishPeer(), which sends the answer first.
    if (frame.version != Version) {
        peer->socket->write(InstanceProtocol::frame(Type::Refused, { QStringLiteral("version") }));
        peer->stage = Peer::Stage::Done;
        return true;
    }
    QStringList fields;
    if (!InstanceProtocol::strings(frame.payload, &fields))
        return false;
    switch (peer->stage) {
    case Peer::Stage::Hello: {
        // Hello must come first and carry exactly one field, the folder. That field may be an
        // empty string, which asks for the window's own folder.
        if (frame.type != Type::Hello || fields.size() != 1)
            return false;
        QString ownFolder;
        if (m_check(fields.first(), &ownFolder)) {
            peer->stage = Peer::Stage::Taking;
        } else {
            // Answered at once; what it sends until its End is read and
            // thrown away, so that it is not cut off in the middle of
            // writing.
            peer->socket->write(
                InstanceProtocol::frame(Type::Refused, { QStringLiteral("folder"), ownFolder }));
            peer->stage = Peer::Stage::Refusing;
        }
        return true;
    }
    case Peer::Stage::Taking:
        if (frame.type == Type::Urls) {
            // Each Urls frame is passed on as it comes, so the receiver has the URLs before End.
            // If the peer is dropped midway, those already passed on stay with the window.
            peer->taken += int(fields.size());
            Q_EMIT urlsReceived(fields);
            return true;
        }
        if (frame.type == Type::End) {
            peer->socket->write(InstanceProtocol::frame(
                Type::Taken,
                { QString::number(peer->taken),
                  QString::number(QCoreApplication::applicationPid()) }));
            peer->stage = Peer::Stage::Done;
            Q_EMIT handOverEnded();
            return true;
        }
        return false;
    case Peer::Stage::Refusing:
        if (frame.type == Type::Urls)
            return true;
        if (frame.type == Type::End) {
            peer->stage = Peer::Stage::Done;
            return true;
        }
        return false;
    // Not reached through readPeer(), which finishes a peer as soon as it is Done.
    case Peer::Stage::Done:
        break;
    }
    return false;
}

void SingleInstance::finishPeer(Peer *peer)
{
    // The answer goes out before the connection closes.
    m_peers.removeOne(peer);
    QLocalSocket *socket = peer->socket;
    // Left running, the timer could fire into its lambda with the deleted peer while the socket is
    // still closing.
    delete peer->idle;
    delete peer;
    socket->disconnect(this);
    // After the cut above, this is the only thing that frees the socket. Its context is the socket
    // itself, so it does not depend on this object's connections.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Closes only after the pending bytes are written, which may be later than this return.
    socket->disconnectFromServer();
    // A socket that is already closed, as when the peer went away first, may emit no further
    // disconnected signal, so it is freed here.
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
}

void SingleInstance::dropPeer(Peer *peer)
{
    // Also the guard against a second call: a peer no longer listed has already been freed.
    if (!m_peers.removeOne(peer))
        return;
    QLocalSocket *socket = peer->socket;
    // (It may be the idle timer that is calling: it goes with the socket.)
    peer->idle->stop();
    peer->idle->disconnect(this);
    delete peer;
    // abort() emits disconnected at once. Were the lambda still connected, it would be entered
    // with the deleted peer. Unlike finishPeer(), this throws away whatever is not yet sent.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
