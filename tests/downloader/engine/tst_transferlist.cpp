// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "transferlist.h"

#include <QtTest>

#include <QTemporaryDir>

#include <memory>

Q_DECLARE_METATYPE(TransferList::Intake::Outcome)

// TransferList: the download list every front end shows, and the one call
// that turns a user's line into a row of it.
class tst_TransferList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void offerALine_data();
    void offerALine();
    void aLineTypedAloneIsAUrlWhateverItStartsWith();
    void theChecksumGoesWithTheDownload();
    void aUrlGoesIntoItsFolder();
    void takeKeepsTheOrderAndForgetsTheUrls();
    void summaryAndAllDone();

private:
    // Ports nothing listens on: a row that did start would fail at once,
    // without leaving the machine.
    static QString url(const QString &path) { return QStringLiteral("http://127.0.0.1:1") + path; }
    FakeTransfer *addFake(const QString &name, Transfer::State state, qint64 size = -1,
                          qint64 received = 0)
    {
        auto *transfer = new FakeTransfer(name, size);
        transfer->link = QUrl(url(QLatin1Char('/') + name));
        transfer->progress(received);
        transfer->set(state);
        m_list->add(transfer);
        return transfer;
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<TransferList> m_list;
};

void tst_TransferList::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_manager.reset(new DownloadManager);
    m_manager->setOutputDirectory(m_tmp->path());
    m_manager->setMaxRetries(0);
    m_list.reset(new TransferList(m_manager.get()));
}

void tst_TransferList::cleanup()
{
    m_list.reset();
    m_manager.reset();
    m_tmp.reset();
}

void tst_TransferList::offerALine_data()
{
    QTest::addColumn<QStringList>("before"); // offered first, each added
    QTest::addColumn<QString>("line");
    QTest::addColumn<TransferList::Intake::Outcome>("outcome");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("reason");

    using Outcome = TransferList::Intake::Outcome;
    const QString a = url(QStringLiteral("/a.bin"));
    const QString ab = url(QStringLiteral("/a/b.bin"));
    const QStringList three = { a, url(QStringLiteral("/b.bin")), url(QStringLiteral("/c.bin")) };
    const QString hex(64, QLatin1Char('0'));

    QTest::newRow("new") << QStringList() << a << Outcome::Added << 0 << QString();
    QTest::newRow("new after others")
        << three << url(QStringLiteral("/d.bin")) << Outcome::Added << 3 << QString();
    QTest::newRow("another query")
        << QStringList { a } << a + QStringLiteral("?v=2") << Outcome::Added << 1 << QString();
    QTest::newRow("another host") << QStringList { a } << QStringLiteral("http://127.0.0.2:1/a.bin")
                                  << Outcome::Added << 1 << QString();
    QTest::newRow("same") << QStringList { a } << a << Outcome::Duplicate << 0 << QString();
    QTest::newRow("same, the middle of three")
        << three << url(QStringLiteral("/b.bin")) << Outcome::Duplicate << 1 << QString();
    QTest::newRow("same but a fragment") << QStringList { a } << a + QStringLiteral("#part2")
                                         << Outcome::Duplicate << 0 << QString();
    QTest::newRow("same but a/./b") << QStringList { ab } << url(QStringLiteral("/a/./b.bin"))
                                    << Outcome::Duplicate << 0 << QString();
    QTest::newRow("same but a/x/../b") << QStringList { ab } << url(QStringLiteral("/a/x/../b.bin"))
                                       << Outcome::Duplicate << 0 << QString();
    QTest::newRow("same, spaced and with a checksum")
        << three << QStringLiteral("  %1  sha256=%2 ").arg(url(QStringLiteral("/c.bin")), hex)
        << Outcome::Duplicate << 2 << QString();
    QTest::newRow("same, without a scheme")
        << QStringList { a } << QStringLiteral("127.0.0.1:1/a.bin") << Outcome::Duplicate << 0
        << QString();
    QTest::newRow("blank") << three << QStringLiteral(" \t ") << Outcome::Skipped << -1
                           << QString();
    QTest::newRow("comment") << three << QStringLiteral("  # ") + a << Outcome::Skipped << -1
                             << QString();
    QTest::newRow("bad checksum") << QStringList() << a + QStringLiteral(" sha256=xyz")
                                  << Outcome::BadLine << -1 << QStringLiteral("not a hex digit");
    QTest::newRow("two checksums")
        << QStringList() << QStringLiteral("%1 sha256=%2 sha256=%2").arg(a, hex) << Outcome::BadLine
        << -1 << QStringLiteral("more than one checksum for one URL");
    QTest::newRow("checksum alone")
        << QStringList() << QStringLiteral("sha256=") + hex << Outcome::BadLine << -1
        << QStringLiteral("a checksum without a URL");
    QTest::newRow("scheme not fetched")
        << QStringList() << QStringLiteral("ftp://127.0.0.1/a") << Outcome::BadUrl << -1
        << QStringLiteral("unsupported scheme \"ftp\"");
    QTest::newRow("no host") << QStringList() << QStringLiteral("http:///a.bin") << Outcome::BadUrl
                             << -1 << QStringLiteral("no host name");
    QTest::newRow("port out of range") << QStringList() << QStringLiteral("http://127.0.0.1:99999/")
                                       << Outcome::BadUrl << -1 << QStringLiteral("port");
}

void tst_TransferList::offerALine()
{
    QFETCH(QStringList, before);
    QFETCH(QString, line);
    QFETCH(TransferList::Intake::Outcome, outcome);
    QFETCH(int, row);
    QFETCH(QString, reason);

    for (const QString &earlier : before)
        QCOMPARE(m_list->offer(earlier).outcome, TransferList::Intake::Outcome::Added);
    QCOMPARE(m_list->count(), before.size());

    QSignalSpy inserted(m_list.get(), &TransferList::inserted);
    const TransferList::Intake intake = m_list->offer(line);
    QCOMPARE(intake.outcome, outcome);
    QCOMPARE(intake.row, row);
    QVERIFY2(intake.reason.contains(reason, Qt::CaseInsensitive), qPrintable(intake.reason));
    QCOMPARE(intake.isInvalid(), !reason.isEmpty());
    QCOMPARE(intake.transfer, m_list->at(row));

    const bool added = outcome == TransferList::Intake::Outcome::Added;
    QCOMPARE(m_list->count(), before.size() + (added ? 1 : 0));
    QCOMPARE(inserted.count(), added ? 1 : 0);
    if (added) {
        QCOMPARE(inserted.first().first().toInt(), row);
        auto *download = qobject_cast<Download *>(intake.transfer);
        QVERIFY(download);
        QCOMPARE(download->parent(), m_list.get());
        QCOMPARE(download->url(), intake.url);
        QCOMPARE(m_list->rowOfUrl(intake.url), row);
        // What is in the list now is found as a duplicate, however written.
        QCOMPARE(m_list->offer(line).outcome, TransferList::Intake::Outcome::Duplicate);
    }
    // read() says the same of the line, without a list.
    const TransferList::Intake read = TransferList::read(line);
    QCOMPARE(read.reason, intake.reason);
    if (added || outcome == TransferList::Intake::Outcome::Duplicate) {
        QCOMPARE(read.outcome, TransferList::Intake::Outcome::Valid);
        QCOMPARE(read.url, intake.url);
    } else {
        QCOMPARE(read.outcome, outcome);
    }
}

void tst_TransferList::aLineTypedAloneIsAUrlWhateverItStartsWith()
{
    using Outcome = TransferList::Intake::Outcome;
    const QString line = QStringLiteral("#a.bin");
    QCOMPARE(TransferList::read(line).outcome, Outcome::Skipped);
    const TransferList::Intake alone = TransferList::read(line, TransferList::LineKind::Alone);
    QVERIFY(alone.outcome != Outcome::Skipped);
    QCOMPARE(alone.urlText, line);
    QCOMPARE(TransferList::read(QStringLiteral("  "), TransferList::LineKind::Alone).outcome,
             Outcome::Skipped);
}

void tst_TransferList::theChecksumGoesWithTheDownload()
{
    const QString hex1(64, QLatin1Char('1'));
    const QString hex2(64, QLatin1Char('2'));
    const TransferList::Intake own = m_list->offer(url(QStringLiteral("/a.bin  sha256=")) + hex1);
    QCOMPARE(own.outcome, TransferList::Intake::Outcome::Added);
    QCOMPARE(qobject_cast<Download *>(own.transfer)->expectedChecksum().toString(),
             QStringLiteral("sha256=") + hex1);

    // One given beside the line wins over the line's own.
    const Checksum given = Checksum::parse(QStringLiteral("sha256=") + hex2);
    QVERIFY(!given.isNull());
    const TransferList::Intake replaced = m_list->offer(
        url(QStringLiteral("/b.bin sha256=")) + hex1, TransferList::LineKind::OfAList, given);
    QCOMPARE(qobject_cast<Download *>(replaced.transfer)->expectedChecksum().toString(),
             given.toString());
}

void tst_TransferList::aUrlGoesIntoItsFolder()
{
    const QString folder = m_tmp->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(folder));
    const QUrl a(url(QStringLiteral("/a.bin")));
    const TransferList::Intake intake = m_list->offerUrl(a, Checksum(), folder);
    QCOMPARE(intake.outcome, TransferList::Intake::Outcome::Added);
    QCOMPARE(QDir(intake.transfer->directory()), QDir(folder));
    // The same URL into another folder is still the same download.
    const TransferList::Intake again = m_list->offerUrl(a, Checksum(), m_tmp->path());
    QCOMPARE(again.outcome, TransferList::Intake::Outcome::Duplicate);
    QCOMPARE(again.transfer, intake.transfer);
    QCOMPARE(m_list->offerUrl(QUrl()).outcome, TransferList::Intake::Outcome::BadUrl);
}

void tst_TransferList::takeKeepsTheOrderAndForgetsTheUrls()
{
    QList<FakeTransfer *> rows;
    for (const char *name : { "a", "b", "c", "d", "e" })
        rows << addFake(QString::fromLatin1(name), Transfer::State::Paused);
    // Qt 5 registers lists of QObject pointers only when asked.
    qRegisterMetaType<QList<Transfer *>>();
    QSignalSpy removed(m_list.get(), &TransferList::removed);

    // Given out of order and one twice: taken in one pass.
    m_list->take({ rows.at(3), rows.at(1), rows.at(3) });
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).value<QVector<int>>(), QVector<int>({ 1, 3 }));
    QCOMPARE(removed.first().at(1).value<QList<Transfer *>>(),
             QList<Transfer *>({ rows.at(1), rows.at(3) }));

    QCOMPARE(m_list->transfers(), QVector<Transfer *>({ rows.at(0), rows.at(2), rows.at(4) }));
    for (int row = 0; row < m_list->count(); ++row) {
        QCOMPARE(m_list->rowOf(m_list->at(row)), row);
        QCOMPARE(m_list->rowOfUrl(m_list->at(row)->url()), row);
    }
    for (FakeTransfer *taken : { rows.at(1), rows.at(3) }) {
        QCOMPARE(m_list->rowOf(taken), -1);
        QCOMPARE(m_list->rowOfUrl(taken->link), -1);
        QCOMPARE(taken->parent(), nullptr);
    }
    // Taken out, its URL is new again; and what is taken no longer speaks
    // for the list.
    QSignalSpy changed(m_list.get(), &TransferList::changed);
    rows.at(1)->set(Transfer::State::Failed);
    QCOMPARE(changed.count(), 0);
    const TransferList::Intake again = m_list->offer(rows.at(3)->link.toString());
    QCOMPARE(again.outcome, TransferList::Intake::Outcome::Added);
    QCOMPARE(again.row, 3);
    delete rows.at(1);
    delete rows.at(3);

    // Nothing of the list's: nothing happens.
    FakeTransfer stranger(QStringLiteral("x"));
    m_list->take({ &stranger });
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_list->count(), 4);
    rows.at(4)->set(Transfer::State::Downloading);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<Transfer *>(), rows.at(4));
}

void tst_TransferList::summaryAndAllDone()
{
    QVERIFY(m_list->allDone());
    QCOMPARE(m_list->summary().total, 0);
    QCOMPARE(m_list->summary().percent(), 0);

    QSignalSpy allDone(m_list.get(), &TransferList::allTransfersDone);
    addFake(QStringLiteral("done"), Transfer::State::Finished, 100, 100);
    addFake(QStringLiteral("empty"), Transfer::State::Finished, 0, 0);
    FakeTransfer *failed = addFake(QStringLiteral("failed"), Transfer::State::Failed, 100, 40);
    FakeTransfer *paused = addFake(QStringLiteral("paused"), Transfer::State::Paused, 200, 50);
    FakeTransfer *waiting = addFake(QStringLiteral("waiting"), Transfer::State::Waiting);
    FakeTransfer *moving = addFake(QStringLiteral("moving"), Transfer::State::Downloading, 100, 10);

    TransferList::Summary summary = m_list->summary();
    QCOMPARE(summary.total, 6);
    QCOMPARE(summary.finished, 2);
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.paused, 1);
    QCOMPARE(summary.running, 2);
    QCOMPARE(summary.moving, 1);
    // The empty file counts as one byte, the waiting row as no size.
    QCOMPARE(summary.sized, 5);
    QCOMPARE(summary.size, 100 + 1 + 100 + 200 + 100);
    QCOMPARE(summary.received, 100 + 1 + 40 + 50 + 10);
    QCOMPARE(summary.percent(), int(201.0 / 501.0 * 5.0 / 6.0 * 100.0));
    QVERIFY(!m_list->allDone());
    QVERIFY(!m_list->allFinished());

    for (FakeTransfer *transfer : { paused, waiting, moving })
        transfer->set(Transfer::State::Failed);
    QCOMPARE(allDone.count(), 1);
    QVERIFY(m_list->allDone());
    QVERIFY(!m_list->allFinished());

    // Each retried and finished in turn: all done again each time.
    for (FakeTransfer *transfer : { failed, paused, waiting, moving }) {
        transfer->set(Transfer::State::Downloading);
        QVERIFY(!m_list->allDone());
        transfer->set(Transfer::State::Finished);
    }
    QCOMPARE(allDone.count(), 5);
    QVERIFY(m_list->allFinished());
    QCOMPARE(m_list->summary().percent(), 100);
    QCOMPARE(m_list->removeFinished(), 6);
    QCOMPARE(m_list->count(), 0);
}

QTEST_GUILESS_MAIN(tst_TransferList)
#include "tst_transferlist.moc"
