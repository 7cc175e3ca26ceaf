// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "simulatedtransfer.h"
#include "statustext.h"
#include "tabletestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QTemporaryDir>

#include <memory>

// DownloadTableBinding: the client's download -> row mapping over a real table.
class tst_DownloadTableBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and again before each data row, so no row,
    // file or server request carries over from one case to the next.
    void init();
    void cleanup();

    void removeFinishedKeepsRemainingRowsRight();
    void simulatedRowPausesResumesAndLocksWhileFinishing();
    void retryShowsInTheRow();
    void twoRowsOfOneDownload_data();
    void twoRowsOfOneDownload();
    void statusShowsProgressAndTimeLeft();
    void statusColoursTellFailedAndPausedApart_data();
    void statusColoursTellFailedAndPausedApart();
    void tooltipsHoldNameUrlAndPath();
    void aChangeWritesOnlyItsCells_data();
    void aChangeWritesOnlyItsCells();

private:
    // Rows of the fixture's table: a transfer moved by hand, a real download.
    FakeTransfer *addFake(const QString &name, qint64 size, Transfer::State state,
                          qint64 received = 0);
    // Serves the path from m_server and saves into m_tmp, so it needs init() to have run.
    Download *addDownload(const QString &path);

    // Members are destroyed in reverse order of declaration: the window, the manager, the server,
    // then the directory. cleanup() keeps that same order, so a new member belongs where both
    // orders still agree.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    // The table in a window of its own, whose palette a theme change sets.
    std::unique_ptr<QWidget> m_parent;
    // Owned by m_parent as a child widget. The raw pointer is valid only between init() and
    // cleanup() and must not be deleted by a test.
    MyQDownloadTable *m_table = nullptr;
    DownloadTableBinding *m_binding = nullptr;

    // Static and given its table and binding as arguments, because the tests that call it build
    // their own instead of using the fixture's.
    static void verifyRows(MyQDownloadTable &table, DownloadTableBinding &list,
                           const QList<Transfer *> &expected);
};

namespace {
// A qint64, so that sizes such as 200 * MiB are computed in 64 bits and match the qint64
// parameters they are passed to.
const qint64 MiB = 1024 * 1024;
const int NetworkTimeoutMs = 15000;
} // namespace

// A failed QVERIFY returns at once and Qt Test skips the test body, so the pointers set further
// down can still be null when cleanup() runs. Resetting an empty unique_ptr does nothing, which
// makes that harmless.
void tst_DownloadTableBinding::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    // Downloads of the fixture land in the temporary directory and disappear with it.
    m_manager->setOutputDirectory(m_tmp->path());
    m_parent.reset(new QWidget);
    m_table = new MyQDownloadTable(m_parent.get());
    m_binding = new DownloadTableBinding(m_table, m_parent.get());
}

void tst_DownloadTableBinding::cleanup()
{
    // The window goes first and takes the table with it, while the manager still exists. The
    // manager goes before the server it downloads from, and the directory last, once nothing
    // writes there any more. The two raw pointers are only cleared, not deleted.
    m_parent.reset();
    m_table = nullptr;
    m_binding = nullptr;
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

// Rows are numbered in the order of the calls: the first transfer added is row 0. A received of 10
// with a size of 1000 and Paused gives a row that stopped at 1 percent.
FakeTransfer *tst_DownloadTableBinding::addFake(const QString &name, qint64 size,
                                                Transfer::State state, qint64 received)
{
    auto *transfer = new FakeTransfer(name, size);
    // Added before its progress and state are set, so the row has to pick both up as changes and
    // not just read them once when it is created.
    m_binding->add(transfer);
    transfer->progress(received);
    transfer->set(state);
    return transfer;
}

// No start() follows, unlike with a SimulatedTransfer: the callers go straight on to wait for
// bytes.
Download *tst_DownloadTableBinding::addDownload(const QString &path)
{
    Download *download = m_manager->create(m_server->url(path));
    m_binding->add(download);
    return download;
}

// Checks the whole table against the expected transfers, in row order. A failed check marks the
// test as failed but returns only from this helper, so the caller carries on with its next line.
void tst_DownloadTableBinding::verifyRows(MyQDownloadTable &table, DownloadTableBinding &list,
                                  const QList<Transfer *> &expected)
{
    QCOMPARE(table.rowCount(), expected.size());
    QCOMPARE(list.count(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const Transfer *transfer = expected.at(row);
        // The mapping is checked both ways, row to transfer and transfer to row, since removing a
        // row shifts the numbers of those below it.
        QCOMPARE(list.transferAt(row), expected.at(row));
        QCOMPARE(list.rowOf(transfer), row);
        // A busy transfer gives 0, one that can be operated gives 1, and a row that does not exist
        // gives -1, as the last check of this function shows.
        QCOMPARE(table.GetOperation(row), transfer->isBusy() ? 0 : 1);
        QCOMPARE(table.item(row, OperationColumn)->data(Qt::CheckStateRole).toInt(),
                 int(transfer->isActive() ? Qt::Checked : Qt::Unchecked));
        QCOMPARE(table.item(row, NameColumn)->text(), transfer->name());
        // The progress cell keeps its percentage as an integer under Qt::UserRole.
        QCOMPARE(table.item(row, ProgressColumn)->data(Qt::UserRole).toInt(), transfer->percent());
        if (transfer->state() == Transfer::State::Downloading) {
            // A running row tells how far it got instead of "Downloading";
            // progress reaches the text within a second.
            const QString amount = transfer->totalSize() >= 0
                ? QStringLiteral("%1 of %2").arg(StatusText::bytes(transfer->received()),
                                                 StatusText::bytes(transfer->totalSize()))
                : QStringLiteral("%1 received").arg(StatusText::bytes(transfer->received()));
            // The amount is worked out once, before the wait, so this suits a running transfer
            // whose byte count stands still, like the one stalled at 1000 bytes. Only the start is
            // compared, because a time left may follow.
            QTRY_VERIFY2(table.item(row, StatusColumn)->text().startsWith(amount),
                         qPrintable(table.item(row, StatusColumn)->text()
                                    + QStringLiteral(" / ") + amount));
        } else {
            QCOMPARE(table.item(row, StatusColumn)->text(), StatusText::sentence(*transfer));
        }
    }
    QCOMPARE(table.GetOperation(expected.size()), -1);
}

// Eight downloads are brought into different states, then the finished ones are removed from
// between the others. Each row left must still show and control its own download under its new
// number.
void tst_DownloadTableBinding::removeFinishedKeepsRemainingRowsRight()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    TestHttpServer server;
    QVERIFY(server.isListening());
    // 200 KiB in 4 KiB steps every 10 ms: about half a second each.
    server.chunkSize = 4 * 1024;
    server.chunkIntervalMs = 10;

    DownloadManager manager;
    manager.setOutputDirectory(tmp.path());
    // More than the eight downloads, so all run at once. With fewer places, the hanging and the
    // stalled one would keep theirs and could hold up the rest.
    manager.setMaxActive(10);
    // Longer than any single 10 s wait below, so the silent connections are still Connecting and
    // Downloading when they are checked, instead of having timed out.
    manager.setInactivityTimeoutMs(30000);
    MyQDownloadTable table;
    DownloadTableBinding list(&table);

    const QStringList paths = {
        QStringLiteral("/file/f0.bin"),       QStringLiteral("/hang"),
        QStringLiteral("/file/f2.bin"),       QStringLiteral("/file/paused.bin"),
        QStringLiteral("/file/f4.bin"),       QStringLiteral("/status/404"),
        QStringLiteral("/stall/stalled.bin"), QStringLiteral("/file/f7.bin")
    };
    QList<Transfer *> transfers;
    for (const QString &path : paths) {
        Download *download = manager.create(server.url(path));
        list.add(download);
        transfers << download;
    }
    // Picked by position in paths while row and index still agree. After the removal only these
    // pointers tell which download is which.
    Transfer *hanging = transfers.at(1);
    Transfer *paused = transfers.at(3);
    Transfer *failed = transfers.at(5);
    Transfer *stalled = transfers.at(6);

    // Paused only after the first bytes and well before the last, so there is a partial download
    // to resume later.
    QTRY_VERIFY_WITH_TIMEOUT(paused->received() > 0, 10000);
    paused->pause();
    QCOMPARE(paused->state(), Transfer::State::Paused);
    // isDone() is true for the failed download too, not only for finished ones. The stalled one
    // counts as settled at 1000 bytes, where its byte count stops moving.
    QTRY_VERIFY_WITH_TIMEOUT(transfers.at(0)->isDone() && transfers.at(2)->isDone()
                                 && transfers.at(4)->isDone() && transfers.at(7)->isDone()
                                 && failed->isDone() && stalled->received() == 1000,
                             10000);
    QCOMPARE(hanging->state(), Transfer::State::Connecting);
    QCOMPARE(failed->state(), Transfer::State::Failed);
    QCOMPARE(stalled->state(), Transfer::State::Downloading);
    verifyRows(table, list, transfers);

    // Rows 0, 2, 4 and 7 finished and go. The failed one is done as well but stays, so old rows 1,
    // 3, 5 and 6 become 0, 1, 2 and 3.
    QCOMPARE(list.removeFinished(), 4);
    verifyRows(table, list, { hanging, paused, failed, stalled });
    // Still connecting under its new number, and that can be paused.
    QCOMPARE(list.rowOf(hanging), 0);
    QCOMPARE(table.item(0, StatusColumn)->text(), QStringLiteral("Connecting"));
    QCOMPARE(table.GetOperation(0), 1);

    // The rows still lead to their own downloads: starting row 1 resumes the
    // paused one, and its updates land in its new row.
    QSignalSpy resumed(paused, &Transfer::done);
    // The signal is emitted directly, in place of a mouse. The row of the item passed along
    // decides which download is started, so a stale row number would resume the wrong one.
    Q_EMIT table.itemDoubleClicked(table.item(1, StatusColumn));
    QVERIFY(resumed.wait(10000));
    QCOMPARE(paused->state(), Transfer::State::Finished);
    QCOMPARE(hanging->state(), Transfer::State::Connecting);
    QCOMPARE(failed->state(), Transfer::State::Failed);
    verifyRows(table, list, { hanging, paused, failed, stalled });

    // The resumed download has finished by now and is the only one to go, which moves the failed
    // one to row 1 and the stalled one to row 2.
    QCOMPARE(list.removeFinished(), 1);
    verifyRows(table, list, { hanging, failed, stalled });
}

void tst_DownloadTableBinding::simulatedRowPausesResumesAndLocksWhileFinishing()
{
    MyQDownloadTable table;
    DownloadTableBinding list(&table);
    SimulatedTransfer::Plan plan;
    plan.name = QStringLiteral("demo.bin");
    // 512 KiB at 512 KiB/s takes about a second, which leaves time to stop the transfer while it
    // is still Downloading.
    plan.size = 512 * 1024;
    plan.bytesPerSecond = 512 * 1024;
    auto *transfer = new SimulatedTransfer(plan);
    list.add(transfer);
    QCOMPARE(table.item(0, StatusColumn)->text(), QStringLiteral("Waiting (simulated)"));
    transfer->start();

    QTRY_COMPARE_WITH_TIMEOUT(transfer->state(), Transfer::State::Downloading, patienceMs);
    QCOMPARE(table.GetOperation(0), 1);
    // The state is compared on the next line without running the event loop, so the double-click
    // has to take effect within the emit.
    Q_EMIT table.itemDoubleClicked(table.item(0, NameColumn)); // stop
    QCOMPARE(transfer->state(), Transfer::State::Paused);
    QCOMPARE(table.item(0, StatusColumn)->text(), QStringLiteral("Paused (simulated)"));
    QCOMPARE(table.item(0, OperationColumn)->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The wait that follows also proves the pause: at the planned rate a transfer still running
    // would have added bytes in 1.1 s.
    const qint64 pausedAt = transfer->received();
    QTest::qWait(1100); // past the table's double-click guard
    QCOMPARE(transfer->received(), pausedAt);

    Q_EMIT table.itemDoubleClicked(table.item(0, NameColumn)); // start
    QCOMPARE(transfer->state(), Transfer::State::Connecting);
    QCOMPARE(table.GetOperation(0), 1); // a pause cancels the connecting
    QCOMPARE(table.item(0, OperationColumn)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QTRY_COMPARE_WITH_TIMEOUT(transfer->state(), Transfer::State::Finishing, patienceMs);
    // All bytes are in, so the bar says 100, but the row is locked until the state moves on from
    // Finishing to Finished.
    QCOMPARE(table.GetOperation(0), 0);
    QCOMPARE(table.item(0, ProgressColumn)->data(Qt::UserRole).toInt(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(transfer->state(), Transfer::State::Finished, patienceMs);
    QCOMPARE(table.GetOperation(0), 1);
    QCOMPARE(table.item(0, StatusColumn)->text(), QStringLiteral("Finished (simulated)"));
    // The check mark stays on for a finished row, while a paused row loses it.
    QCOMPARE(table.item(0, OperationColumn)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void tst_DownloadTableBinding::retryShowsInTheRow()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    TestHttpServer server;
    DownloadManager manager;
    manager.setOutputDirectory(tmp.path());
    // A pause of 4 s that lasts 0.4 s: time to read the row.
    manager.setRetryDelayMs(4000);
    manager.setRetryTimeScale(0.1);
    MyQDownloadTable table;
    DownloadTableBinding list(&table);
    // The first answer is a 503, and a later try gets the file, so the row passes through one
    // retry and then finishes.
    Download *download = manager.create(server.url(QStringLiteral("/flaky/503/1/r.bin")));
    list.add(download);

    QTRY_VERIFY_WITH_TIMEOUT(download->isRetryPending(), 10000);
    // The seconds in the middle count down, so only the fixed text before and after them is
    // compared.
    QVERIFY(table.item(0, StatusColumn)->text().startsWith(QStringLiteral("Retrying in ")));
    QVERIFY2(table.item(0, StatusColumn)->text().endsWith(
                 QStringLiteral(" s (1 of 5): HTTP 503 Service Unavailable")),
             qPrintable(table.item(0, StatusColumn)->text()));
    // A row waiting to retry can be paused, and is not busy meanwhile.
    QCOMPARE(table.GetOperation(0), 1);
    QCOMPARE(table.item(0, OperationColumn)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTRY_COMPARE_WITH_TIMEOUT(table.item(0, StatusColumn)->text(), QStringLiteral("Finished"), 10000);
    QVERIFY(fileContents(download->filePath()) == server.body);
}

void tst_DownloadTableBinding::twoRowsOfOneDownload_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("first finishes") << QStringLiteral("finish");
    QTest::newRow("first paused, second takes over") << QStringLiteral("pause");
    QTest::newRow("first removed with its .part") << QStringLiteral("remove first");
    // This action has no branch of its own: it is handled by the final else of the test, where any
    // other new name would also end up.
    QTest::newRow("waiting row removed") << QStringLiteral("remove second");
}

void tst_DownloadTableBinding::twoRowsOfOneDownload()
{
    // Two rows of one window on one URL and folder, the second added while
    // the first is in the middle of the file (the server holds it there):
    // two descriptors of one process, which the .part's lock tells apart.
    QFETCH(QString, action);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    TestHttpServer server;
    QVERIFY(server.isListening());
    // A folder of its own, apart from state.json, so that the listing at the end can demand w.bin
    // and nothing else.
    const QString out = tmp.filePath(QStringLiteral("out"));
    DownloadManager manager;
    manager.setOutputDirectory(out);
    manager.setStateFile(tmp.filePath(QStringLiteral("state.json")));
    MyQDownloadTable table;
    DownloadTableBinding list(&table);
    const QUrl url = server.url(QStringLiteral("/gate/w.bin"));
    const QString part = QDir(out).filePath(QStringLiteral("w.bin.part"));
    // The gate holds the answer at this point. With a body of 200 KiB it is 102400 bytes, and a
    // download continuing from there asks for "bytes=102400-".
    const qint64 half = server.body.size() / 2;

    Download *first = manager.create(url);
    list.add(first);
    // The second row is created only once the first has written its half, so it is certain which
    // of the two holds the .part.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() == half, 10000);
    Download *second = manager.create(url);
    list.add(second);
    const QString waiting =
        QStringLiteral("Waiting: already being downloaded by another row of this window");
    QTRY_COMPARE_WITH_TIMEOUT(StatusText::sentence(*second), waiting, 10000);
    QCOMPARE(table.item(1, StatusColumn)->text(), waiting);
    QCOMPARE(table.item(1, NameColumn)->text(), QStringLiteral("w.bin"));
    // The waiting row asked for nothing and wrote nothing.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(QFileInfo(part).size(), half);

    // The download whose file is compared with the server's bytes at the end; branches in which
    // the second one does the work change it.
    Download *survivor = first;
    if (action == QLatin1String("finish")) {
        server.releaseGate();
        // Opening the gate once completes both rows. The second takes over the first one's file
        // path without a request of its own.
        QTRY_VERIFY_WITH_TIMEOUT(first->isDone() && second->isDone(), 10000);
        QCOMPARE(StatusText::sentence(*first), QStringLiteral("Finished"));
        QCOMPARE(StatusText::sentence(*second),
                 QStringLiteral("Finished (completed by another row of this window)"));
        QCOMPARE(second->filePath(), first->filePath());
        QCOMPARE(server.requests.size(), 1);
    } else if (action == QLatin1String("pause")) {
        // A paused row lets go of its .part: the waiting one continues it,
        // and the first, resumed, waits in turn.
        list.toggle(0);
        QCOMPARE(first->state(), Transfer::State::Paused);
        // The second request is the waiting row taking over, and its range header proves that it
        // continues the half already on disk.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 10000);
        QCOMPARE(server.requests.last().headers.value("range"),
                 "bytes=" + QByteArray::number(half) + '-');
        // Holding the .part once its answer has come.
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), Transfer::State::Downloading, 10000);
        // Started again only now: any earlier, the first row could get the .part back before the
        // second holds it, and would not end up waiting.
        list.toggle(0);
        QTRY_COMPARE_WITH_TIMEOUT(StatusText::sentence(*first), waiting, 10000);
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(first->isDone() && second->isDone(), 10000);
        QCOMPARE(StatusText::sentence(*second), QStringLiteral("Finished"));
        QCOMPARE(StatusText::sentence(*first),
                 QStringLiteral("Finished (completed by another row of this window)"));
        // Still two: the first row was resumed and finished without asking the server again.
        QCOMPARE(server.requests.size(), 2);
        survivor = second;
    } else if (action == QLatin1String("remove first")) {
        // Its .part deleted, the waiting row starts afresh.
        QString error;
        // Called while the row is still in the list and its download under way; remove() comes
        // after it.
        QVERIFY2(first->discardPartial(&error), qPrintable(error));
        list.remove(first);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 10000);
        // value() returns an empty array for a header that was not sent, so this means the whole
        // file was requested.
        QCOMPARE(server.requests.last().headers.value("range"), QByteArray());
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(second->isDone(), 10000);
        QCOMPARE(StatusText::sentence(*second), QStringLiteral("Finished"));
        survivor = second;
    } else {
        // The waiting row does not own the .part: removing it deletes
        // nothing.
        QString error;
        QVERIFY(!second->discardPartial(&error));
        QCOMPARE(error,
                 QStringLiteral("w.bin.part is being downloaded by another row of this window; "
                                "left alone"));
        list.remove(second);
        // The gate is still closed, so an unchanged size shows that the refusal left the first
        // row's data alone.
        QCOMPARE(QFileInfo(part).size(), half);
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(first->isDone(), 10000);
        QCOMPARE(StatusText::sentence(*first), QStringLiteral("Finished"));
        QCOMPARE(server.requests.size(), 1);
    }
    // One file, the server's bytes.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList() << QStringLiteral("w.bin"));
    QVERIFY(fileContents(survivor->filePath()) == server.body);
}

void tst_DownloadTableBinding::statusShowsProgressAndTimeLeft()
{
    qint64 now = 0;
    // The binding reads its time from this variable, so the test moves through 24 seconds without
    // waiting for them.
    m_binding->setClock([&now] { return now; });
    FakeTransfer *known = addFake(QStringLiteral("big.iso"), 200 * MiB, Transfer::State::Downloading);
    // A size of -1 means the total is not known: the row then tells only the bytes received, and
    // its Size cell is empty.
    FakeTransfer *unknown = addFake(QStringLiteral("stream.bin"), -1, Transfer::State::Downloading);
    QCOMPARE(cellText(m_table, 0, StatusColumn), QStringLiteral("0 B of 200 MiB"));

    // 2 MiB/s on average, a quarter-second at a time, wobbling 1 to 3 MiB/s.
    qint64 received = 0;
    // 96 steps of 250 ms make 24 s, and each pair of steps adds 1 MiB, so 48 MiB arrive at 2 MiB/s
    // on average. The other 152 MiB need 76 s, shown as 1 min. At the last step's 3 MiB/s it would
    // be about 51 s.
    for (int step = 1; step <= 96; ++step) {
        now += 250;
        received += step % 2 ? MiB / 4 : 3 * MiB / 4;
        known->progress(received, step % 2 ? MiB : 3 * MiB);
        unknown->progress(received / 4, MiB);
    }
    QCOMPARE(cellText(m_table, 0, StatusColumn), QStringLiteral("48.0 MiB of 200 MiB, 1 min left"));
    // The Rate cell shows the last rate reported, not the average that the time left fits.
    QCOMPARE(cellText(m_table, 0, RateColumn), QStringLiteral("3 M/s"));
    // The second transfer got a quarter of the bytes: 48 / 4 = 12 MiB.
    QCOMPARE(cellText(m_table, 1, StatusColumn), QStringLiteral("12.0 MiB received"));
    QCOMPARE(cellText(m_table, 1, SizeColumn), QString());

    known->set(Transfer::State::Paused);
    QCOMPARE(cellText(m_table, 0, StatusColumn), QStringLiteral("Paused"));
    QCOMPARE(cellText(m_table, 0, RateColumn), QString());

    // The total becomes known only at the end, as the 12 MiB received. That fills the Size cell
    // and lets the bar reach 100.
    unknown->size(received / 4);
    unknown->set(Transfer::State::Finished);
    QCOMPARE(cellText(m_table, 1, StatusColumn), QStringLiteral("Finished"));
    QCOMPARE(cellText(m_table, 1, SizeColumn), QStringLiteral("12.00 M"));
    QCOMPARE(cellText(m_table, 1, RateColumn), QString());
    QCOMPARE(m_table->item(1, ProgressColumn)->data(Qt::UserRole).toInt(), 100);
}

// A transfer says which of its fields moved: the row's other cells are not
// written, as the table's model tells whoever watches it.
void tst_DownloadTableBinding::aChangeWritesOnlyItsCells_data()
{
    QTest::addColumn<int>("change");
    // List the columns in ascending order, because the test compares them with a sorted list.
    QTest::addColumn<QList<int>>("columns");
    enum Change { Rate, Received, ReceivedSoon, Size, Name, State, Confirmed };
    // The Name cell's tooltip says the status too.
    QTest::newRow("rate") << int(Rate) << QList<int> { RateColumn };
    QTest::newRow("bytes received")
        << int(Received) << QList<int> { NameColumn, ProgressColumn, StatusColumn };
    // The Status text follows progress once a second.
    QTest::newRow("bytes received within a second")
        << int(ReceivedSoon) << QList<int> { ProgressColumn };
    QTest::newRow("size") << int(Size)
                          << QList<int> { NameColumn, SizeColumn, ProgressColumn, StatusColumn };
    // The tooltips of Name and Status name the file.
    QTest::newRow("name") << int(Name) << QList<int> { NameColumn, StatusColumn };
    // Paused where it was: the bar stays as it is.
    QTest::newRow("state") << int(State)
                           << QList<int> { OperationColumn, NameColumn, RateColumn, StatusColumn };
    QTest::newRow("confirmed") << int(Confirmed) << QList<int> { NameColumn, StatusColumn };
}

void tst_DownloadTableBinding::aChangeWritesOnlyItsCells()
{
    QFETCH(int, change);
    QFETCH(QList<int>, columns);
    qint64 now = 0;
    m_binding->setClock([&now] { return now; });
    FakeTransfer *transfer =
        addFake(QStringLiteral("big.iso"), 200 * MiB, Transfer::State::Downloading, 10 * MiB);
    // Sets a rate of 1 MiB/s beforehand, so that cases which pass the same rate again leave the
    // Rate cell alone.
    transfer->progress(10 * MiB, MiB);
    // Puts the next change more than a second after the last one, so the Status text is due to be
    // written again.
    now += 2000;

    // Created after the setup, so only writes caused by the change under test are counted.
    QSignalSpy written(m_table->model(), &QAbstractItemModel::dataChanged);
    // The case numbers are the values of the enum Change in the _data function, from Rate = 0 to
    // Confirmed = 6. The enum is local to that function, so a new entry must be put in the same
    // place in both.
    switch (change) {
    case 0:
        transfer->progress(10 * MiB, 2 * MiB);
        break;
    case 1:
        // From 10 to 50 of 200 MiB the bar goes from 5 to 25 percent.
        transfer->progress(50 * MiB, MiB);
        break;
    case 2:
        // This first change writes the Status text and is then cleared from the spy. The next one
        // comes only 100 ms later, so just the bar may move, from 25 to 30 percent.
        transfer->progress(50 * MiB, MiB);
        now += 100;
        written.clear();
        transfer->progress(60 * MiB, MiB);
        break;
    case 3:
        // The same 10 MiB are now part of 400 MiB, so the bar moves although no byte arrived.
        transfer->size(400 * MiB);
        break;
    case 4:
        transfer->rename(QStringLiteral("bigger.iso"));
        break;
    case 5:
        transfer->set(Transfer::State::Paused);
        break;
    case 6:
        // Finishing writes cells of its own. They are cleared, so only what confirm() writes is
        // compared.
        transfer->set(Transfer::State::Finished);
        written.clear();
        now += 100;
        transfer->confirm(false);
        break;
    }
    QSet<int> seen;
    // One dataChanged can span several columns, from its first index to its second, so the span is
    // unrolled. The set absorbs cells written more than once.
    for (const QList<QVariant> &signal : std::as_const(written)) {
        const QModelIndex from = signal.at(0).toModelIndex();
        const QModelIndex to = signal.at(1).toModelIndex();
        QCOMPARE(from.row(), 0);
        for (int column = from.column(); column <= to.column(); ++column)
            seen.insert(column);
    }
    QList<int> wrote = seen.values();
    // A QSet returns its values in no particular order.
    std::sort(wrote.begin(), wrote.end());
    QCOMPARE(wrote, columns);
}

void tst_DownloadTableBinding::statusColoursTellFailedAndPausedApart_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme, switched to") << true;
}

// In the dark case the rows exist before the theme changes, so their colours have to be chosen
// again and not just picked once when a row is added.
void tst_DownloadTableBinding::statusColoursTellFailedAndPausedApart()
{
    QFETCH(bool, dark);
    addFake(QStringLiteral("failed.bin"), 1000, Transfer::State::Failed, 10);
    addFake(QStringLiteral("paused.bin"), 1000, Transfer::State::Paused, 10);
    addFake(QStringLiteral("running.bin"), 1000, Transfer::State::Downloading, 10);
    const QColor lightFailed = m_table->item(0, StatusColumn)->foreground().color();
    if (dark)
        m_parent->setPalette(darkPalette());

    const QPalette palette = m_table->palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Makes sure the palette set on the parent has reached the table; otherwise the contrasts
    // below would be measured against the wrong background.
    QCOMPARE(base, dark ? darkPalette().color(QPalette::Base) : QPalette().color(QPalette::Base));
    const QColor failed = m_table->item(0, StatusColumn)->foreground().color();
    const QColor paused = m_table->item(1, StatusColumn)->foreground().color();
    QVERIFY2(contrast(failed, base) >= 4.5, qPrintable(failed.name()));
    QVERIFY2(contrast(paused, base) >= 4.5, qPrintable(paused.name()));
    // Red for failed, a muted text colour for paused, plain text otherwise.
    QVERIFY2(failed.red() > failed.green() + 60 && failed.red() > failed.blue() + 60,
             qPrintable(failed.name()));
    // A nearly equal amount of red, green and blue makes a grey, which cannot be mistaken for the
    // red of a failed row.
    QVERIFY2(qAbs(paused.red() - paused.green()) < 20 && qAbs(paused.green() - paused.blue()) < 20,
             qPrintable(paused.name()));
    QVERIFY(contrast(paused, text) > 1.5);
    // Without a foreground of its own the cell is drawn in the palette's text colour, and so
    // follows a theme change by itself.
    QVERIFY(!m_table->item(2, StatusColumn)->data(Qt::ForegroundRole).isValid());
    if (dark)
        QVERIFY(failed != lightFailed);
    // The other cells keep the plain text colour.
    QVERIFY(!m_table->item(0, NameColumn)->data(Qt::ForegroundRole).isValid());
}

void tst_DownloadTableBinding::tooltipsHoldNameUrlAndPath()
{
    const QString name = QStringLiteral(
        "a-very-long-file-name-that-fits-no-column-of-a-narrow-window-1.2.3.tar.xz");
    // The transfer stops at 1000 bytes, so the status text cannot change between reading the cell
    // and reading the tooltip.
    Download *download = addDownload(QStringLiteral("/stall/") + name);
    QVERIFY(download);
    QTRY_COMPARE_WITH_TIMEOUT(download->received(), qint64(1000), NetworkTimeoutMs);
    // The byte count can be ahead of the Status text, which follows within a second, so the text
    // is waited for separately.
    QTRY_VERIFY(cellText(m_table, 0, StatusColumn).startsWith(QStringLiteral("1000 B of 200 KiB")));
    const QString url = m_server->url(QStringLiteral("/stall/") + name).toString();
    const QString part = QDir::toNativeSeparators(QDir(m_tmp->path()).filePath(name + QStringLiteral(".part")));
    for (const int column : { NameColumn, StatusColumn }) {
        const QStringList lines =
            plainText(m_table->item(0, column)->toolTip()).split(QLatin1Char('\n'));
        // value() gives an empty string for a line that is not there, so a tooltip that is too
        // short fails the comparison instead of reading past the end of the list.
        QCOMPARE(lines.value(0), name);
        QCOMPARE(lines.value(1), cellText(m_table, 0, StatusColumn));
        QCOMPARE(lines.value(2), QStringLiteral("URL: ") + url);
        QCOMPARE(lines.value(3), QStringLiteral("Saving to: ") + part);
    }

    // A name that looks like markup is shown as it is.
    FakeTransfer *fake = addFake(QStringLiteral("<b>bold</b>.txt"), 10, Transfer::State::Failed);
    Q_UNUSED(fake);
    // Row 1, as the real download is row 0. Were the name taken as markup, its tags would be
    // missing from the plain text.
    QCOMPARE(plainText(m_table->item(1, NameColumn)->toolTip()).split(QLatin1Char('\n')).value(0),
             QStringLiteral("<b>bold</b>.txt"));
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// below because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(tst_DownloadTableBinding)
#include "tst_downloadtablebinding.moc"
