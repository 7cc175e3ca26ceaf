// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtestsupport.h"
#include "instanceprotocol.h"
#include "statefile.h"
#include "statustext.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMetaEnum>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace InstanceProtocol;

// One window per user, with real processes: a window of the program runs,
// and later starts of it hand their URLs over, or run on their own, as
// their command line says; peers that do not keep to the protocol leave
// the window as it was.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void secondStart_data();
    void secondStart();
    void socketIsPrivateAndOfThisBuild();
    void socketOfAKilledWindowIsReplaced();
    void twoStartsAtOnceMakeOneWindow();
    void hostilePeersAreDropped_data();
    void hostilePeersAreDropped();
    void silentPeersAreBounded();
    void checksumsGoWithTheUrls();

private:
    QString out() const { return m_tmp->filePath(QStringLiteral("out")); }
    QString home() const { return m_tmp->filePath(QStringLiteral("home")); }
    QString runtime() const { return home() + QStringLiteral("/runtime"); }
    // The socket file in the runtime directory, or empty.
    QString socketFile() const;
    // A window with one URL, once it has saved the file and listens; null
    // if it did not within 30 s.
    std::unique_ptr<ClientProcess> startWindow(const QString &path);
    // The names of the saved list's rows, as the window last saved it.
    QStringList savedRows() const;
    // A second start with these arguments: handed over (exit 0, and what
    // it says), or not.
    bool handsOver(const QStringList &arguments, QString *why);

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
};

void tst_SingleInstance::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir().mkpath(home()));
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
}

void tst_SingleInstance::cleanup()
{
    m_server.reset();
    m_tmp.reset();
}

QString tst_SingleInstance::socketFile() const
{
    const QStringList sockets =
        QDir(runtime()).entryList({ QStringLiteral("*.socket") }, QDir::System | QDir::Files);
    return sockets.size() == 1 ? QDir(runtime()).filePath(sockets.first()) : QString();
}

std::unique_ptr<ClientProcess> tst_SingleInstance::startWindow(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    auto window = std::make_unique<ClientProcess>(
        QStringLiteral(VELMORA_DOWNLOADER_PATH),
        QStringList { QStringLiteral("--output-dir"), out(), m_server->url(path).toString() },
        home());
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(QDir(out()).filePath(name)); }, 30000)
        || !QTest::qWaitFor([&] { return !socketFile().isEmpty(); }, 30000))
        return nullptr;
    return window;
}

QStringList tst_SingleInstance::savedRows() const
{
    StateFile state(ClientRun::statePath(home()));
    QStringList rows;
    if (!state.load())
        return rows;
    for (const StateFile::Row &row : state.rows())
        rows << row.url.fileName();
    return rows;
}

bool tst_SingleInstance::handsOver(const QStringList &arguments, QString *why)
{
    ClientProcess second(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, home());
    const int status = second.finish();
    *why = QStringLiteral("exit status %1, stdout \"%2\", messages \"%3\"")
               .arg(status)
               .arg(QString::fromLocal8Bit(second.output()), second.messages());
    return status == 0
        && second.output().startsWith("URLs handed to the open velmora-downloader (process ");
}

void tst_SingleInstance::secondStart_data()
{
    // %O the window's folder, %L a link to it, %X another folder; paths on
    // the test server. The second start always asks for /gate/b.bin, which
    // the server holds at the middle, and for the window's own a.bin.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QString>("message"); // %X: the window's folder; of a start on its own

    const QString b = QStringLiteral("/gate/b.bin");
    const QString a = QStringLiteral("/file/a.bin");
    const QString dir = QStringLiteral("--output-dir");
    QTest::newRow("the window's folder") << QStringList { dir, QStringLiteral("%O"), b, a }
                                         << true << QString();
    QTest::newRow("no folder") << QStringList { b, a } << true << QString();
    QTest::newRow("the window's folder by a link")
        << QStringList { dir, QStringLiteral("%L"), b, a } << true << QString();
    QTest::newRow("only output options")
        << QStringList { QStringLiteral("--verbose"), QStringLiteral("-q"), b } << true
        << QString();
    QTest::newRow("another folder")
        << QStringList { dir, QStringLiteral("%X"), b } << false
        << QStringLiteral("velmora-downloader: the running window saves to %1; this one runs on "
                          "its own\n");
    QTest::newRow("--quit-when-done")
        << QStringList { QStringLiteral("--quit-when-done"), dir, QStringLiteral("%X"), b }
        << false << QString();
    QTest::newRow("--new-instance")
        << QStringList { QStringLiteral("--new-instance"), dir, QStringLiteral("%O"), b } << false
        << QString();
    // Options of how to fetch are obeyed by a window of the start's own,
    // which says so, naming the option.
    QTest::newRow("--retries")
        << QStringList { QStringLiteral("--retries"), QStringLiteral("2"), dir,
                         QStringLiteral("%O"), b }
        << false
        << QStringLiteral("velmora-downloader: the running window fetches with its own "
                          "settings, not with this start's --retries; this one runs on its "
                          "own\n");
    QTest::newRow("--limit-rate")
        << QStringList { QStringLiteral("--limit-rate=0"), dir, QStringLiteral("%O"), b } << false
        << QStringLiteral("velmora-downloader: the running window fetches with its own "
                          "settings, not with this start's --limit-rate; this one runs on its "
                          "own\n");
}

void tst_SingleInstance::secondStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, handedOver);
    QFETCH(QString, message);
    const std::unique_ptr<ClientProcess> window = startWindow(QStringLiteral("/file/a.bin"));
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(savedRows(), QStringList { QStringLiteral("a.bin") }, 30000);

    const QString other = m_tmp->filePath(QStringLiteral("other"));
    const QString link = m_tmp->filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(out(), link));
    for (QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('/')))
            argument = m_server->url(argument).toString();
        argument.replace(QLatin1String("%O"), out())
            .replace(QLatin1String("%L"), link)
            .replace(QLatin1String("%X"), other);
    }
    const bool quits = arguments.contains(QStringLiteral("--quit-when-done"));
    const QString folder = arguments.contains(other) ? other : out();
    const QString part = QDir(folder).filePath(QStringLiteral("b.bin.part"));
    const qint64 half = m_server->body.size() / 2;

    ClientProcess second(QStringLiteral(VELMORA_DOWNLOADER_PATH), arguments, home());
    if (handedOver) {
        // The second is done before b.bin is: the window downloads it.
        QCOMPARE(second.finish(), 0);
        QCOMPARE(second.messages(), QString());
        const int urls = int(arguments.filter(QStringLiteral("http://")).size());
        QCOMPARE(QString::fromLocal8Bit(second.output()),
                 QStringLiteral("URLs handed to the open velmora-downloader (process %1): %2\n")
                     .arg(window->pid())
                     .arg(urls));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), half, 30000);
        // a.bin was there already: pointed out, not added again.
        QTRY_COMPARE_WITH_TIMEOUT(savedRows(),
                                  QStringList() << QStringLiteral("a.bin")
                                                << QStringLiteral("b.bin"),
                                  30000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), half, 30000);
        QVERIFY2(second.messages().isEmpty() || !message.isEmpty(), qPrintable(second.messages()));
    }
    m_server->releaseGate();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("b.bin"))),
                             30000);
    QVERIFY(fileContents(QDir(folder).filePath(QStringLiteral("b.bin"))) == m_server->body);
    QCOMPARE(m_server->heldResponses, 1);
    if (!handedOver) {
        if (quits)
            QCOMPARE(second.finish(), 0);
        if (message.contains(QLatin1String("%1")))
            QCOMPARE(second.messages(), message.arg(out()));
        else if (!message.isEmpty())
            QCOMPARE(second.messages(), message);
        // The window neither took the URL nor lost its list to the second.
        QCOMPARE(savedRows(), QStringList { QStringLiteral("a.bin") });
    }
    // The window is still there, and still takes URLs.
    QString why;
    QVERIFY2(handsOver({ m_server->url(QStringLiteral("/file/c.bin")).toString() }, &why),
             qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("c.bin"))),
                             30000);
}

void tst_SingleInstance::socketIsPrivateAndOfThisBuild()
{
    const std::unique_ptr<ClientProcess> window = startWindow(QStringLiteral("/file/a.bin"));
    QVERIFY(window);
    const QString socket = socketFile();
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(socket).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    QVERIFY2((info.st_mode & 077) == 0, qPrintable(QString::number(info.st_mode, 8)));
    // Named for the user and the build: the Qt 5 and the Qt 6 window do not
    // take each other's URLs.
#if QT_VERSION_MAJOR == 5
    const QString expected = QStringLiteral("org.velmoraui.downloader_qt5.%1.socket");
#else
    const QString expected = QStringLiteral("org.velmoraui.downloader.%1.socket");
#endif
    QCOMPARE(QFileInfo(socket).fileName(), expected.arg(::geteuid()));
}

void tst_SingleInstance::socketOfAKilledWindowIsReplaced()
{
    std::unique_ptr<ClientProcess> first = startWindow(QStringLiteral("/file/a.bin"));
    QVERIFY(first);
    const QString socket = socketFile();
    first->kill();
    QVERIFY2(QFileInfo::exists(socket), "a killed window took its socket file away");

    // The next start finds nobody there, and is the window from now on.
    const std::unique_ptr<ClientProcess> second = startWindow(QStringLiteral("/file/c.bin"));
    QVERIFY(second);
    QString why;
    QVERIFY2(handsOver({ m_server->url(QStringLiteral("/file/d.bin")).toString() }, &why),
             qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("(process %1)").arg(second->pid())), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("d.bin"))),
                             30000);
}

void tst_SingleInstance::twoStartsAtOnceMakeOneWindow()
{
    // Started together, with no window open: one becomes the window, the
    // other hands it its URL, and the socket is the window's (neither
    // replaces the other's). A few times, for the order to vary.
    for (int round = 0; round < 3; ++round) {
        const QString a = QStringLiteral("/file/a%1.bin").arg(round);
        const QString b = QStringLiteral("/file/b%1.bin").arg(round);
        ClientProcess first(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                            { QStringLiteral("--output-dir"), out(), m_server->url(a).toString() },
                            home());
        ClientProcess second(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                             { QStringLiteral("--output-dir"), out(), m_server->url(b).toString() },
                             home());
        QTRY_VERIFY_WITH_TIMEOUT(first.output().startsWith("URLs handed")
                                     || second.output().startsWith("URLs handed"),
                                 60000);
        ClientProcess &window = first.output().startsWith("URLs handed") ? second : first;
        ClientProcess &handing = &window == &first ? second : first;
        QCOMPARE(handing.finish(), 0);
        QCOMPARE(QString::fromLocal8Bit(handing.output()),
                 QStringLiteral("URLs handed to the open velmora-downloader (process %1): 1\n")
                     .arg(window.pid()));
        for (const QString &path : { a, b }) {
            const QString name = path.section(QLatin1Char('/'), -1);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(out()).filePath(name)), 30000);
        }
        // The window listens still: a third start reaches it.
        QString why;
        QVERIFY2(handsOver({ m_server->url(QStringLiteral("/file/c%1.bin").arg(round)).toString() },
                           &why),
                 qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("(process %1)").arg(window.pid())), qPrintable(why));
        window.kill();
        QVERIFY(QFile::remove(socketFile()));
    }
}

void tst_SingleInstance::hostilePeersAreDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("answer"); // 0: dropped without one; else the type that comes back
    QTest::addColumn<QString>("answerField");

    const auto head = [](quint8 version, char type, quint32 length) {
        QByteArray bytes("VMDL");
        bytes += char(version);
        bytes += type;
        bytes += char(length >> 24);
        bytes += char(length >> 16);
        bytes += char(length >> 8);
        bytes += char(length);
        return bytes;
    };
    QTest::newRow("HTTP") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << 0 << QString();
    QTest::newRow("more than a frame may hold")
        << (head(Version, 'U', MaxPayload + 1) + QByteArray(1024 * 1024, 'u')) << 0 << QString();
    QTest::newRow("URLs without a hello")
        << (frame(Type::Urls, { QStringLiteral("http://127.0.0.1:1/x.bin") }) + frame(Type::End))
        << 0 << QString();
    QTest::newRow("not UTF-8") << (head(Version, 'H', 6) + QByteArray("\0\0\0\x02\xff\xfe", 6))
                               << 0 << QString();
    QTest::newRow("half a frame, then gone")
        << frame(Type::Hello, { QStringLiteral("/x") }).left(12) << 0 << QString();
    QTest::newRow("another version") << (head(2, 'H', 0)) << int('R') << QStringLiteral("version");
    QTest::newRow("another folder")
        << (frame(Type::Hello, { QStringLiteral("/nowhere/else") })
            + frame(Type::Urls, { QStringLiteral("http://127.0.0.1:1/x.bin") }) + frame(Type::End))
        << int('R') << QStringLiteral("folder");
}

void tst_SingleInstance::hostilePeersAreDropped()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, answer);
    QFETCH(QString, answerField);
    const std::unique_ptr<ClientProcess> window = startWindow(QStringLiteral("/file/a.bin"));
    QVERIFY(window);

    QLocalSocket peer;
    peer.connectToServer(socketFile());
    QVERIFY(peer.waitForConnected(10000));
    peer.write(sent);
    QVERIFY(peer.waitForBytesWritten(10000) || peer.state() != QLocalSocket::ConnectedState);
    if (qstrcmp(QTest::currentDataTag(), "half a frame, then gone") == 0)
        peer.disconnectFromServer();

    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += peer.readAll(),
                              peer.state() == QLocalSocket::UnconnectedState),
                             30000);
    received += peer.readAll();
    if (answer == 0) {
        QCOMPARE(received, QByteArray());
    } else {
        FrameReader reader;
        reader.append(received);
        Frame reply;
        QCOMPARE(reader.take(&reply), FrameReader::Result::Frame);
        QCOMPARE(int(reply.type), answer);
        QStringList fields;
        QVERIFY(strings(reply.payload, &fields));
        QCOMPARE(fields.value(0), answerField);
        if (answerField == QLatin1String("folder"))
            QCOMPARE(fields.value(1), QFileInfo(out()).absoluteFilePath());
    }

    // The window goes on taking the URLs of a well-behaved start, also
    // while peers that say nothing hold connections open (they are dropped
    // after some seconds; that is not waited for).
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(socketFile());
        QVERIFY(silent.back()->waitForConnected(10000));
    }
    QString why;
    QVERIFY2(handsOver({ m_server->url(QStringLiteral("/file/c.bin")).toString() }, &why),
             qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("c.bin"))),
                             30000);
    // Nothing of what the peer sent became a row.
    QTRY_COMPARE_WITH_TIMEOUT(savedRows(),
                              QStringList() << QStringLiteral("a.bin") << QStringLiteral("c.bin"),
                              30000);
}

void tst_SingleInstance::silentPeersAreBounded()
{
    // Peers that connect and say nothing: eight are served at once, one
    // more is turned away at once, and the eight go after ten seconds of
    // silence. The window takes a well-behaved start's URLs after that.
    const std::unique_ptr<ClientProcess> window = startWindow(QStringLiteral("/file/a.bin"));
    QVERIFY(window);
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i < 9; ++i) {
        peers.push_back(std::make_unique<QLocalSocket>());
        peers.back()->connectToServer(socketFile());
        QVERIFY(peers.back()->waitForConnected(10000));
        // Accepted, one at a time, in order.
        QTest::qWait(50);
    }
    QTRY_COMPARE_WITH_TIMEOUT(peers.back()->state(), QLocalSocket::UnconnectedState, 30000);
    // (Well within their ten seconds.)
    for (int i = 0; i < 8; ++i)
        QCOMPARE(peers.at(size_t(i))->state(), QLocalSocket::ConnectedState);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(peers.begin(), peers.end(),
                                         [](const std::unique_ptr<QLocalSocket> &peer) {
                                             return peer->state()
                                                 == QLocalSocket::UnconnectedState;
                                         }),
                             60000);
    for (const std::unique_ptr<QLocalSocket> &peer : peers)
        QCOMPARE(peer->readAll(), QByteArray());
    QString why;
    QVERIFY2(handsOver({ m_server->url(QStringLiteral("/file/c.bin")).toString() }, &why),
             qPrintable(why));
}

void tst_SingleInstance::checksumsGoWithTheUrls()
{
    const std::unique_ptr<ClientProcess> window = startWindow(QStringLiteral("/file/a.bin"));
    QVERIFY(window);
    const QString good =
        QString::fromLatin1(QCryptographicHash::hash(m_server->body, QCryptographicHash::Sha256).toHex());
    QString wrong = good;
    wrong[0] = wrong.at(0) == QLatin1Char('f') ? QLatin1Char('e') : QLatin1Char('f');
    const QString list = m_tmp->filePath(QStringLiteral("urls.txt"));
    QVERIFY(writeFile(list, (m_server->url(QStringLiteral("/file/c.bin")).toString()
                             + QStringLiteral("  sha256=") + wrong + QLatin1Char('\n'))
                                .toUtf8()));
    // A checksum of the command line, and one of an input file's line, go
    // to the window with their URLs, which checks them.
    QString why;
    QVERIFY2(handsOver({ QStringLiteral("--checksum"), QStringLiteral("sha256=") + good,
                         m_server->url(QStringLiteral("/file/b.bin")).toString(),
                         QStringLiteral("-i"), list },
                       &why),
             qPrintable(why));
    const auto statuses = [this] {
        StateFile state(ClientRun::statePath(home()));
        QStringList texts;
        if (state.load()) {
            // The state file keeps values; this run words them.
            const QMetaEnum states = QMetaEnum::fromType<Transfer::State>();
            for (const StateFile::Row &row : state.rows()) {
                const StatusText::Row values {
                    Transfer::State(states.keyToValue(row.state.toLatin1().constData())),
                    row.status, row.received, row.total, !row.unconfirmed
                };
                texts << row.url.fileName() + QLatin1Char(' ')
                        + (row.hasStatus ? StatusText::sentence(values) : row.statusText);
            }
        }
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(
        statuses(),
        (QStringList { QStringLiteral("a.bin Finished"), QStringLiteral("b.bin Finished (sha256 ok)"),
                       QStringLiteral("c.bin Failed: checksum mismatch: expected sha256 %1, got %2")
                           .arg(wrong, good) }),
        30000);
    QVERIFY(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("c.bin.part"))));
    QVERIFY(!QFileInfo::exists(QDir(out()).filePath(QStringLiteral("c.bin"))));
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
