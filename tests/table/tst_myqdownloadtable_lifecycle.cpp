// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Tables that die at awkward moments: with the double-click guard running,
// from a receiver of their own signal, and in large numbers. Most of the
// value is in running this under AddressSanitizer with leak checking.

#include "MyQDownloadTable.h"
#include "tabletestsupport.h"

#include <QPointer>
#include <QtTest>

#include <memory>

class tst_MyQDownloadTableLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void destroyedWhileGuardRuns_data();
    void destroyedWhileGuardRuns();
    void deletedLaterFromOwnSignal_data();
    void deletedLaterFromOwnSignal();
    void manyTables();
};

// The guard's pending expiry goes with the table; the event loop must not
// deliver it to the dead table afterwards.
void tst_MyQDownloadTableLifecycle::destroyedWhileGuardRuns_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("deleted directly") << false;
    QTest::newRow("deleted with its parent") << true;
}

void tst_MyQDownloadTableLifecycle::destroyedWhileGuardRuns()
{
    QFETCH(bool, withParent);

    MessageCapture capture;
    QStringList &messages = capture.messages;
    auto parent = std::make_unique<QWidget>();
    QPointer<MyQDownloadTable> table = new MyQDownloadTable(withParent ? parent.get() : nullptr);
    table->AddNewRow(QStringLiteral("file"));
    QSignalSpy stops(table.data(), &MyQDownloadTable::SiStopDownload);

    QVERIFY(requestToggle(table, table->item(0, StatusColumn)));
    QCOMPARE(stops.count(), 1);
    // The guard is closed now, so its timer is running.
    messages.clear();
    QVERIFY(requestToggle(table, table->item(0, StatusColumn)));
    QCOMPARE(messages, QStringList { RefusedMessage });

    if (withParent)
        parent.reset();
    else
        delete table.data();
    QVERIFY(table.isNull());

    // Well past the guard's second.
    QTest::qWait(1300);
    QCOMPARE(stops.count(), 1);
}

// A receiver may drop the table from its slot with deleteLater(): the
// double-click handling must not touch it again, neither when called as a
// slot nor when the user's real double-click goes through the view.
void tst_MyQDownloadTableLifecycle::deletedLaterFromOwnSignal_data()
{
    QTest::addColumn<bool>("realMouse");
    QTest::addColumn<bool>("removeRowFirst");
    QTest::addColumn<bool>("start");

    QTest::newRow("slot, stop") << false << false << false;
    QTest::newRow("slot, start") << false << false << true;
    QTest::newRow("slot, RemoveRow then deleteLater") << false << true << false;
    QTest::newRow("mouse, stop") << true << false << false;
    QTest::newRow("mouse, start") << true << false << true;
    QTest::newRow("mouse, RemoveRow then deleteLater") << true << true << false;
}

void tst_MyQDownloadTableLifecycle::deletedLaterFromOwnSignal()
{
    QFETCH(bool, realMouse);
    QFETCH(bool, removeRowFirst);
    QFETCH(bool, start);

    MessageCapture quiet;
    QPointer<MyQDownloadTable> table = new MyQDownloadTable();
    for (int i = 0; i < 3; ++i)
        table->AddNewRow(QStringLiteral("file %1").arg(i));
    if (start)
        table->ModifyOperation(1, false);

    int received = 0;
    quint32 receivedRow = 99;
    auto receiver = [&](quint32 row) {
        ++received;
        receivedRow = row;
        if (removeRowFirst)
            table->RemoveRow(int(row));
        table->deleteLater();
    };
    connect(table.data(), &MyQDownloadTable::SiStopDownload, receiver);
    connect(table.data(), &MyQDownloadTable::SiStartDownload, receiver);

    if (realMouse) {
        table->resize(600, 300);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        realDoubleClick(*table, 1, OperationColumn);
    } else {
        QVERIFY(requestToggle(table, table->item(1, OperationColumn)));
    }
    QCOMPARE(received, 1);
    QCOMPARE(receivedRow, 1u);
    QVERIFY(!table.isNull());

    QTRY_VERIFY(table.isNull());
}

// Tables with rows, locks, headers and a closed guard, created and destroyed
// in numbers, alone and as children; the leak checker sees what is left.
void tst_MyQDownloadTableLifecycle::manyTables()
{
    MessageCapture capture;
    QStringList &messages = capture.messages;
    for (int round = 0; round < 20; ++round) {
        QWidget parent;
        for (int i = 0; i < 10; ++i) {
            auto *table =
                i % 3 == 0 ? new MyQDownloadTable(i, 7, &parent) : new MyQDownloadTable(&parent);
            for (int r = 0; r < 5; ++r)
                table->AddNewRow(QStringLiteral("row %1").arg(r));
            table->LockOperation(2);
            table->ModifyHeaderLabel({ QStringLiteral("a"), QStringLiteral("b") });
            table->RemoveRow(0);
            QVERIFY(requestToggle(table, table->item(table->rowCount() - 1, NameColumn)));
            if (i % 2)
                delete table;
        }
        auto table = std::make_unique<MyQDownloadTable>();
        table->AddNewRow(QStringLiteral("alone"));
        QVERIFY(requestToggle(table.get(), nullptr));
        table->clear();
    }
    QVERIFY(!messages.isEmpty());
}

QTEST_MAIN(tst_MyQDownloadTableLifecycle)
#include "tst_myqdownloadtable_lifecycle.moc"
