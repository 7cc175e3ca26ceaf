// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "savedlist.h"
#include "simulatedtransfer.h"
#include "statefile.h"
#include "statustext.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QStatusBar>
#include <QTemporaryDir>

// DownloadTableBinding: the client's download -> row mapping over a real table.
class tst_DownloadTableBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removeFinishedKeepsRemainingRowsRight();
    void simulatedRowPausesResumesAndLocksWhileFinishing();
    void retryShowsInTheRow();
    void twoRowsOfOneDownload_data();
    void twoRowsOfOneDownload();
    void windowRestoresTheSavedList_data();
    void windowRestoresTheSavedList();

private:
    static void verifyRows(MyQDownloadTable &table, DownloadTableBinding &list,
                           const QList<Transfer *> &expected);
};

void tst_DownloadTableBinding::verifyRows(MyQDownloadTable &table, DownloadTableBinding &list,
                                  const QList<Transfer *> &expected)
{
    QCOMPARE(table.rowCount(), expected.size());
    QCOMPARE(list.count(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const Transfer *transfer = expected.at(row);
        QCOMPARE(list.transferAt(row), expected.at(row));
        QCOMPARE(list.rowOf(transfer), row);
        QCOMPARE(table.GetOperation(row), transfer->isBusy() ? 0 : 1);
        QCOMPARE(table.item(row, 0)->data(Qt::CheckStateRole).toInt(),
                 int(transfer->isActive() ? Qt::Checked : Qt::Unchecked));
        QCOMPARE(table.item(row, 1)->text(), transfer->name());
        QCOMPARE(table.item(row, 3)->data(Qt::UserRole).toInt(), transfer->percent());
        if (transfer->state() == Transfer::State::Downloading) {
            // A running row tells how far it got instead of "Downloading";
            // progress reaches the text within a second.
            const QString amount = transfer->totalSize() >= 0
                ? QStringLiteral("%1 of %2").arg(StatusText::bytes(transfer->received()),
                                                 StatusText::bytes(transfer->totalSize()))
                : QStringLiteral("%1 received").arg(StatusText::bytes(transfer->received()));
            QTRY_VERIFY2(table.item(row, 5)->text().startsWith(amount),
                         qPrintable(table.item(row, 5)->text() + QStringLiteral(" / ") + amount));
        } else {
            QCOMPARE(table.item(row, 5)->text(), transfer->statusText());
        }
    }
    QCOMPARE(table.GetOperation(expected.size()), -1);
}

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
    manager.setMaxActive(10);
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
    Transfer *hanging = transfers.at(1);
    Transfer *paused = transfers.at(3);
    Transfer *failed = transfers.at(5);
    Transfer *stalled = transfers.at(6);

    QTRY_VERIFY_WITH_TIMEOUT(paused->received() > 0, 10000);
    paused->pause();
    QCOMPARE(paused->state(), Transfer::State::Paused);
    QTRY_VERIFY_WITH_TIMEOUT(transfers.at(0)->isDone() && transfers.at(2)->isDone()
                                 && transfers.at(4)->isDone() && transfers.at(7)->isDone()
                                 && failed->isDone() && stalled->received() == 1000,
                             10000);
    QCOMPARE(hanging->state(), Transfer::State::Connecting);
    QCOMPARE(failed->state(), Transfer::State::Failed);
    QCOMPARE(stalled->state(), Transfer::State::Downloading);
    verifyRows(table, list, transfers);

    QCOMPARE(list.removeFinished(), 4);
    verifyRows(table, list, { hanging, paused, failed, stalled });
    QCOMPARE(table.GetOperation(0), 0); // still locked under its new number

    // The rows still lead to their own downloads: starting row 1 resumes the
    // paused one, and its updates land in its new row.
    QSignalSpy resumed(paused, &Transfer::done);
    Q_EMIT table.itemDoubleClicked(table.item(1, 5));
    QVERIFY(resumed.wait(10000));
    QCOMPARE(paused->state(), Transfer::State::Finished);
    QCOMPARE(hanging->state(), Transfer::State::Connecting);
    QCOMPARE(failed->state(), Transfer::State::Failed);
    verifyRows(table, list, { hanging, paused, failed, stalled });

    QCOMPARE(list.removeFinished(), 1);
    verifyRows(table, list, { hanging, failed, stalled });
}

void tst_DownloadTableBinding::simulatedRowPausesResumesAndLocksWhileFinishing()
{
    MyQDownloadTable table;
    DownloadTableBinding list(&table);
    SimulatedTransfer::Plan plan;
    plan.name = QStringLiteral("demo.bin");
    plan.size = 512 * 1024;
    plan.bytesPerSecond = 512 * 1024;
    auto *transfer = new SimulatedTransfer(plan);
    list.add(transfer);
    QCOMPARE(table.item(0, 5)->text(), QStringLiteral("Waiting (simulated)"));
    transfer->start();

    QTRY_COMPARE_WITH_TIMEOUT(transfer->state(), Transfer::State::Downloading, 5000);
    QCOMPARE(table.GetOperation(0), 1);
    Q_EMIT table.itemDoubleClicked(table.item(0, 1)); // stop
    QCOMPARE(transfer->state(), Transfer::State::Paused);
    QCOMPARE(table.item(0, 5)->text(), QStringLiteral("Paused (simulated)"));
    QCOMPARE(table.item(0, 0)->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    const qint64 pausedAt = transfer->received();
    QTest::qWait(1100); // past the table's double-click guard
    QCOMPARE(transfer->received(), pausedAt);

    Q_EMIT table.itemDoubleClicked(table.item(0, 1)); // start
    QCOMPARE(transfer->state(), Transfer::State::Connecting);
    QCOMPARE(table.GetOperation(0), 0);
    QCOMPARE(table.item(0, 0)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QTRY_COMPARE_WITH_TIMEOUT(transfer->state(), Transfer::State::Finishing, 5000);
    QCOMPARE(table.GetOperation(0), 0);
    QCOMPARE(table.item(0, 3)->data(Qt::UserRole).toInt(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(transfer->state(), Transfer::State::Finished, 5000);
    QCOMPARE(table.GetOperation(0), 1);
    QCOMPARE(table.item(0, 5)->text(), QStringLiteral("Finished (simulated)"));
    QCOMPARE(table.item(0, 0)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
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
    Download *download = manager.create(server.url(QStringLiteral("/flaky/503/1/r.bin")));
    list.add(download);

    QTRY_VERIFY_WITH_TIMEOUT(download->isRetryPending(), 10000);
    QVERIFY(table.item(0, 5)->text().startsWith(QStringLiteral("Retrying in ")));
    QVERIFY2(table.item(0, 5)->text().endsWith(
                 QStringLiteral(" s (1 of 5): HTTP 503 Service Unavailable")),
             qPrintable(table.item(0, 5)->text()));
    // A row waiting to retry can be paused, and is not busy meanwhile.
    QCOMPARE(table.GetOperation(0), 1);
    QCOMPARE(table.item(0, 0)->data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTRY_COMPARE_WITH_TIMEOUT(table.item(0, 5)->text(), QStringLiteral("Finished"), 10000);
    QVERIFY(fileContents(download->filePath()) == server.body);
}

void tst_DownloadTableBinding::twoRowsOfOneDownload_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("first finishes") << QStringLiteral("finish");
    QTest::newRow("first paused, second takes over") << QStringLiteral("pause");
    QTest::newRow("first removed with its .part") << QStringLiteral("remove first");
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
    const QString out = tmp.filePath(QStringLiteral("out"));
    DownloadManager manager;
    manager.setOutputDirectory(out);
    manager.setStateFile(tmp.filePath(QStringLiteral("state.json")));
    MyQDownloadTable table;
    DownloadTableBinding list(&table);
    const QUrl url = server.url(QStringLiteral("/gate/w.bin"));
    const QString part = QDir(out).filePath(QStringLiteral("w.bin.part"));
    const qint64 half = server.body.size() / 2;

    Download *first = manager.create(url);
    list.add(first);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() == half, 10000);
    Download *second = manager.create(url);
    list.add(second);
    const QString waiting =
        QStringLiteral("Waiting: already being downloaded by another row of this window");
    QTRY_COMPARE_WITH_TIMEOUT(second->statusText(), waiting, 10000);
    QCOMPARE(table.item(1, 5)->text(), waiting);
    QCOMPARE(table.item(1, 1)->text(), QStringLiteral("w.bin"));
    // The waiting row asked for nothing and wrote nothing.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(QFileInfo(part).size(), half);

    Download *survivor = first;
    if (action == QLatin1String("finish")) {
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(first->isDone() && second->isDone(), 10000);
        QCOMPARE(first->statusText(), QStringLiteral("Finished"));
        QCOMPARE(second->statusText(),
                 QStringLiteral("Finished (completed by another row of this window)"));
        QCOMPARE(second->filePath(), first->filePath());
        QCOMPARE(server.requests.size(), 1);
    } else if (action == QLatin1String("pause")) {
        // A paused row lets go of its .part: the waiting one continues it,
        // and the first, resumed, waits in turn.
        list.toggle(0);
        QCOMPARE(first->state(), Transfer::State::Paused);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 10000);
        QCOMPARE(server.requests.last().headers.value("range"),
                 "bytes=" + QByteArray::number(half) + '-');
        list.toggle(0);
        QTRY_COMPARE_WITH_TIMEOUT(first->statusText(), waiting, 10000);
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(first->isDone() && second->isDone(), 10000);
        QCOMPARE(second->statusText(), QStringLiteral("Finished"));
        QCOMPARE(first->statusText(),
                 QStringLiteral("Finished (completed by another row of this window)"));
        QCOMPARE(server.requests.size(), 2);
        survivor = second;
    } else if (action == QLatin1String("remove first")) {
        // Its .part deleted, the waiting row starts afresh.
        QString error;
        QVERIFY2(first->discardPartial(&error), qPrintable(error));
        list.remove(first);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 10000);
        QCOMPARE(server.requests.last().headers.value("range"), QByteArray());
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(second->isDone(), 10000);
        QCOMPARE(second->statusText(), QStringLiteral("Finished"));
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
        QCOMPARE(QFileInfo(part).size(), half);
        server.releaseGate();
        QTRY_VERIFY_WITH_TIMEOUT(first->isDone(), 10000);
        QCOMPARE(first->statusText(), QStringLiteral("Finished"));
        QCOMPARE(server.requests.size(), 1);
    }
    // One file, the server's bytes.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList() << QStringLiteral("w.bin"));
    QVERIFY(fileContents(survivor->filePath()) == server.body);
}

void tst_DownloadTableBinding::windowRestoresTheSavedList_data()
{
    QTest::addColumn<bool>("damaged");

    QTest::newRow("sound") << false;
    QTest::newRow("damaged") << true;
}

void tst_DownloadTableBinding::windowRestoresTheSavedList()
{
    QFETCH(bool, damaged);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("state.json"));
    const QUrl url(QStringLiteral("http://127.0.0.1:1/old.bin"));
    if (damaged) {
        QVERIFY(writeFile(path, "{\"version\": 1, \"rows\": [{]"));
    } else {
        StateFile state(path);
        QVERIFY(
            state.setRows({ { url, tmp.path(), QStringLiteral("old.bin"),
                              QStringLiteral("Finished"), QStringLiteral("Finished"), 1000, 1000 },
                            { url, tmp.path(), QString(), QStringLiteral("Failed"),
                              QStringLiteral("Failed: HTTP 404 Not Found"), -1, 0 },
                            { url, tmp.path(), QStringLiteral("later.bin"),
                              QStringLiteral("Paused"), QStringLiteral("Paused"), 4000, 1000 } }));
    }

    DownloadManager manager;
    QString error;
    manager.setStateFile(path, &error);
    SavedList saved(&manager);
    DownloaderWindow window(&manager);
    window.setSavedList(&saved);
    QCOMPARE(error.isEmpty(), !damaged);
    const QString message = window.restoreList(error);
    MyQDownloadTable *table = window.table();
    if (damaged) {
        QVERIFY2(message.startsWith(QStringLiteral("The saved download list could not be read: ")),
                 qPrintable(message));
        QVERIFY(message.endsWith(QStringLiteral(". Starting with an empty list.")));
        QCOMPARE(window.statusBar()->currentMessage(), message);
        QCOMPARE(table->rowCount(), 0);
        return;
    }
    QVERIFY(message.isEmpty());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("old.bin"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("Finished"));
    QCOMPARE(table->item(0, 3)->data(Qt::UserRole).toInt(), 100);
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Failed: HTTP 404 Not Found"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("later.bin"));
    QCOMPARE(table->item(2, 5)->text(), QStringLiteral("Paused"));
    QCOMPARE(table->item(2, 3)->data(Qt::UserRole).toInt(), 25);
    // Nothing of these starts by itself.
    QTest::qWait(200);
    QCOMPARE(table->item(2, 5)->text(), QStringLiteral("Paused"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Failed: HTTP 404 Not Found"));
}

QTEST_MAIN(tst_DownloadTableBinding)
#include "tst_downloadtablebinding.moc"
