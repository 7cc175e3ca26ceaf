// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "tabletestsupport.h"

#include <QtTest>

#include <climits>
#include <memory>

namespace {

// The row must have an Operation item, since the pointer is not checked. A cell without a check
// state reads as 0, the same as Qt::Unchecked.
int checkState(const MyQDownloadTable &table, int row)
{
    return table.item(row, OperationColumn)->data(Qt::CheckStateRole).toInt();
}

// Rows are named file0, file1 and so on. The table is returned shown but perhaps not yet on
// screen, so a caller that uses the mouse has to wait for the exposed window first.
std::unique_ptr<MyQDownloadTable> newTable(int rows)
{
    std::unique_ptr<MyQDownloadTable> table(new MyQDownloadTable);
    // Swallows the trace AddNewRow() writes for each row and ends with this function, so callers
    // can start captures of their own.
    MessageCapture quiet;
    for (int i = 0; i < rows; ++i)
        table->AddNewRow(QStringLiteral("file%1").arg(i));
    table->resize(800, 300);
    table->show();
    return table;
}

} // namespace

// Most tests double-click a cell with the mouse and then check three things: which signal came
// with which row, what the check boxes show, and what was logged. The first request closes the
// guard, so a test that needs another one accepted calls reopenGuard() or waits out the second.
class tst_MyQDownloadTableToggle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toggleAnyColumn_data();
    void toggleAnyColumn();
    void toggleFromState_data();
    void toggleFromState();
    void guardTiming();
    void ignoredDoubleClicks_data();
    void ignoredDoubleClicks();
    void operationLocks();
    void firstDoubleClickAccepted_data();
    void firstDoubleClickAccepted();
    void receiverSeesAppliedState_data();
    void receiverSeesAppliedState();
    void receiverRemovesRow();
    void receiverDeletesTable();
};

// Each of the six columns is clicked once, spread over three rows, to show that the column does
// not matter and that the signal carries the row.
void tst_MyQDownloadTableToggle::toggleAnyColumn_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row 0, Operation") << 0 << int(OperationColumn);
    QTest::newRow("row 1, Name") << 1 << int(NameColumn);
    QTest::newRow("row 2, Size") << 2 << int(SizeColumn);
    QTest::newRow("row 1, Progress") << 1 << int(ProgressColumn);
    QTest::newRow("row 0, Rate") << 0 << int(RateColumn);
    QTest::newRow("row 2, Status") << 2 << int(StatusColumn);
}

void tst_MyQDownloadTableToggle::toggleAnyColumn()
{
    QFETCH(int, row);
    QFETCH(int, column);

    auto table = newTable(3);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);
    QSignalSpy start(table.get(), &MyQDownloadTable::SiStartDownload);

    // A new row is running: the first request stops it.
    realDoubleClick(*table, row, column);
    // The other signal is counted too, so a request that sent both would be noticed.
    QCOMPARE(stop.count(), 1);
    QCOMPARE(stop.at(0).at(0).value<quint32>(), quint32(row));
    QCOMPARE(start.count(), 0);
    // For row 1 the boxes must now read checked, unchecked, checked: the click changes its own row
    // and no other.
    for (int r = 0; r < 3; ++r)
        QCOMPARE(checkState(*table, r), r == row ? int(Qt::Unchecked) : int(Qt::Checked));

    // The guard is closed now.
    TableSnapshot before = snapshot(*table);
    {
        // Captures this one double-click, so exactly one refusal message is expected.
        MessageCapture capture;
        realDoubleClick(*table, row, column);
        QCOMPARE(capture.messages, QStringList { RefusedMessage });
    }
    QCOMPARE(stop.count() + start.count(), 1);
    // Compares the whole table, not just the box, with its state before the refused click.
    QCOMPARE(lines(snapshot(*table)), lines(before));

    // Opens the guard at once instead of waiting a second.
    QVERIFY(reopenGuard(table.get()));
    realDoubleClick(*table, row, column);
    QCOMPARE(start.count(), 1);
    QCOMPARE(start.at(0).at(0).value<quint32>(), quint32(row));
    QCOMPARE(stop.count(), 1);
    QCOMPARE(checkState(*table, row), int(Qt::Checked));
}

// Pairs each state with the box expected afterwards and the signal expected with it: a box that
// ends up unchecked goes with stop, one that ends up checked goes with start.
void tst_MyQDownloadTableToggle::toggleFromState_data()
{
    // The Operation cell's check-state data before the double-click; an
    // invalid variant means a cell that holds none.
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("stopRequested");

    QTest::newRow("checked") << QVariant(int(Qt::Checked)) << int(Qt::Unchecked) << true;
    QTest::newRow("unchecked") << QVariant(int(Qt::Unchecked)) << int(Qt::Checked) << false;
    // Only a checked box means running, so the box and the request agree.
    QTest::newRow("partially checked")
        << QVariant(int(Qt::PartiallyChecked)) << int(Qt::Checked) << false;
    QTest::newRow("no check state") << QVariant() << int(Qt::Checked) << false;
}

void tst_MyQDownloadTableToggle::toggleFromState()
{
    QFETCH(QVariant, state);
    QFETCH(int, after);
    QFETCH(bool, stopRequested);

    auto table = newTable(2);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    if (state.isValid()) {
        table->item(1, OperationColumn)->setData(Qt::CheckStateRole, state);
    } else {
        // A bare item holds no check state. It stays enabled, though it is not checkable by the
        // user, and the table takes ownership of it.
        auto *bare = new QTableWidgetItem;
        bare->setFlags(Qt::ItemIsEnabled);
        table->setItem(1, OperationColumn, bare);
    }
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);
    QSignalSpy start(table.get(), &MyQDownloadTable::SiStartDownload);

    // Clicks the Name cell, so the view's own handling of a clicked check box plays no part in the
    // result.
    realDoubleClick(*table, 1, NameColumn);

    QCOMPARE(checkState(*table, 1), after);
    QSignalSpy &emitted = stopRequested ? stop : start;
    QCOMPARE(emitted.count(), 1);
    QCOMPARE(emitted.at(0).at(0).value<quint32>(), quint32(1));
    // With the expected signal seen once, a sum of one means the other stayed silent.
    QCOMPARE(stop.count() + start.count(), 1);
    // The state must be stored as a plain int, whatever the cell held before, and not as a variant
    // of the enum type.
    QCOMPARE(table->item(1, OperationColumn)->data(Qt::CheckStateRole).userType(),
             int(QMetaType::Int));
}

// The one test that waits in real time: a second request within the second
// is refused, and the guard opens a second after the accepted one, however
// soon that follows the refused one. Margins allow for a loaded machine.
void tst_MyQDownloadTableToggle::guardTiming()
{
    auto table = newTable(2);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);

    realDoubleClick(*table, 0, NameColumn);
    // Started just after the accepted click, so it never shows more time than has really passed
    // since then. Waiting by it errs on the late side.
    QElapsedTimer sinceAccepted;
    sinceAccepted.start();
    QCOMPARE(stop.count(), 1);

    // Puts the refused click about 300 ms in. Had that click restarted the second, the guard would
    // stay closed until about 1300 ms and the click at 1100 ms would be refused.
    QTest::qWait(300);
    {
        MessageCapture capture;
        realDoubleClick(*table, 1, NameColumn);
        // Measured after the click. On a machine too slow for the test it fails with this reason
        // rather than with a puzzling missing message.
        QVERIFY2(sinceAccepted.elapsed() < 900, "too slow to test within the second");
        QCOMPARE(capture.messages, QStringList { RefusedMessage });
    }
    QCOMPARE(stop.count(), 1);
    QCOMPARE(checkState(*table, 1), int(Qt::Checked));

    // With 320 ms gone this waits another 780. Past 1100 ms the difference is negative, and qMax()
    // turns it into no wait.
    QTest::qWait(int(qMax(qint64(0), 1100 - sinceAccepted.elapsed())));
    {
        MessageCapture capture;
        realDoubleClick(*table, 1, NameColumn);
        // An accepted request logs nothing.
        QCOMPARE(capture.messages, QStringList());
    }
    QCOMPARE(stop.count(), 2);
    QCOMPARE(stop.at(1).at(0).value<quint32>(), quint32(1));
    QCOMPARE(checkState(*table, 1), int(Qt::Unchecked));
}

void tst_MyQDownloadTableToggle::ignoredDoubleClicks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("locked row") << QStringLiteral("locked");
    QTest::newRow("row without entry") << QStringLiteral("no entry");
    QTest::newRow("row without Operation cell") << QStringLiteral("no operation cell");
    QTest::newRow("null cell") << QStringLiteral("null");
}

// Each of these is turned away silently, leaving every row as it was, but it
// still closes the guard for the next request.
void tst_MyQDownloadTableToggle::ignoredDoubleClicks()
{
    QFETCH(QString, kind);

    auto table = newTable(2);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    // Row 2 is the base class's: it has no entry, and one cell so that a
    // double-click on it reaches the table at all.
    table->insertRow(2);
    // Its flags leave it enabled and nothing more, so a double-click does not open an editor.
    auto *orphan = new QTableWidgetItem(QStringLiteral("orphan"));
    orphan->setFlags(Qt::ItemIsEnabled);
    table->setItem(2, NameColumn, orphan);
    if (kind == QLatin1String("locked"))
        table->LockOperation(0);
    else if (kind == QLatin1String("no operation cell"))
        delete table->takeItem(0, OperationColumn);
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);
    QSignalSpy start(table.get(), &MyQDownloadTable::SiStartDownload);
    // Taken after all the setup, so that just the clicks can make a difference.
    const TableSnapshot before = snapshot(*table);

    {
        MessageCapture capture;
        // No mouse click can produce a null cell, so this case makes the request directly.
        if (kind == QLatin1String("null"))
            QVERIFY(requestToggle(table.get(), nullptr));
        else
            realDoubleClick(*table, kind == QLatin1String("no entry") ? 2 : 0, NameColumn);
        // Silent means without the refusal message too; that one belongs to a closed guard.
        QCOMPARE(capture.messages, QStringList());
    }
    QCOMPARE(lines(snapshot(*table)), lines(before));

    {
        MessageCapture capture;
        // Row 1 is an ordinary row that could be toggled, so its refusal shows that the ignored
        // request closed the guard.
        realDoubleClick(*table, 1, NameColumn);
        QCOMPARE(capture.messages, QStringList { RefusedMessage });
    }
    QCOMPARE(lines(snapshot(*table)), lines(before));
    QCOMPARE(stop.count() + start.count(), 0);

    // Only the guard was in the way.
    QVERIFY(reopenGuard(table.get()));
    realDoubleClick(*table, 1, NameColumn);
    QCOMPARE(stop.count(), 1);
    QCOMPARE(checkState(*table, 1), int(Qt::Unchecked));
}

// GetOperation() answers 1 for a row that is free, 0 for a locked one and -1 where there is no
// entry. The test walks row 0 through lock and unlock, then tries rows without an entry.
void tst_MyQDownloadTableToggle::operationLocks()
{
    auto table = newTable(2);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    // Added through the base class, so unlike the rows from AddNewRow() it has no entry.
    table->insertRow(2);
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);
    QSignalSpy start(table.get(), &MyQDownloadTable::SiStartDownload);

    QCOMPARE(table->GetOperation(0), 1);
    table->LockOperation(0);
    QCOMPARE(table->GetOperation(0), 0);
    QCOMPARE(table->GetOperation(1), 1);
    QCOMPARE(checkState(*table, 0), int(Qt::Checked));

    // While locked, neither the application nor the user changes the box.
    table->ModifyOperation(0, false);
    // Ignored because of the lock, but it still closes the guard. That is why the guard is
    // reopened before the next double-click.
    realDoubleClick(*table, 0, OperationColumn);
    QCOMPARE(checkState(*table, 0), int(Qt::Checked));
    QCOMPARE(stop.count() + start.count(), 0);

    table->UnlockOperation(0);
    // Unlocking brings back the permission alone: the change tried during the lock is not made up
    // for afterwards.
    QCOMPARE(table->GetOperation(0), 1);
    QCOMPARE(checkState(*table, 0), int(Qt::Checked));
    table->ModifyOperation(0, false);
    QCOMPARE(checkState(*table, 0), int(Qt::Unchecked));
    QVERIFY(reopenGuard(table.get()));
    // The box was just unchecked by ModifyOperation(), so this request is a start.
    realDoubleClick(*table, 0, OperationColumn);
    QCOMPARE(start.count(), 1);
    QCOMPARE(checkState(*table, 0), int(Qt::Checked));

    // Locking never makes an entry, neither for the base class's row nor
    // outside the table.
    for (const int row : { INT_MIN, -1, 2, 3, INT_MAX }) {
        // Row 2 exists without an entry and 3 is one past the last row; the others lie far outside
        // or just below 0. All must still answer -1 after both calls.
        table->LockOperation(row);
        table->UnlockOperation(row);
        QCOMPARE(table->GetOperation(row), -1);
    }
    QCOMPARE(stop.count() + start.count(), 1);
}

void tst_MyQDownloadTableToggle::firstDoubleClickAccepted_data()
{
    QTest::addColumn<bool>("threeArguments");
    QTest::newRow("one argument") << false;
    QTest::newRow("three arguments") << true;
}

// Either constructor leaves the guard open, and opening an open guard does
// not disturb the next close.
void tst_MyQDownloadTableToggle::firstDoubleClickAccepted()
{
    QFETCH(bool, threeArguments);

    std::unique_ptr<MyQDownloadTable> table(threeArguments ? new MyQDownloadTable(0, 6, nullptr)
                                                           : new MyQDownloadTable);
    // Runs for the whole test, so its first message is the trace from AddNewRow().
    MessageCapture capture;
    table->AddNewRow(QStringLiteral("a"));
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);

    // The guard is already open here. If opening it again upset its state, the second request
    // below might be let through.
    QVERIFY(reopenGuard(table.get()));
    QVERIFY(requestToggle(table.get(), table->item(0, NameColumn)));
    QCOMPARE(stop.count(), 1);
    QVERIFY(requestToggle(table.get(), table->item(0, NameColumn)));
    QCOMPARE(stop.count(), 1);
    // Skips the trace of the new row. What remains is one refusal, from the second request.
    QCOMPARE(capture.messages.mid(1), QStringList { RefusedMessage });
}

void tst_MyQDownloadTableToggle::receiverSeesAppliedState_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("stop") << true;
    QTest::newRow("start") << false;
}

// The receiver looks at the table from inside the signal: the box must already be switched, the
// row must still be unlocked, and the guard must already be closed.
void tst_MyQDownloadTableToggle::receiverSeesAppliedState()
{
    QFETCH(bool, running);

    auto table = newTable(2);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    table->ModifyOperation(1, running);

    int calls = 0;
    // Start values that neither function returns, so a receiver that was never called cannot pass
    // as a match.
    int seenState = -1;
    int seenOperation = -2;
    QStringList seenMessages;
    const auto receiver = [&](quint32 row) {
        ++calls;
        seenState = checkState(*table, int(row));
        seenOperation = table->GetOperation(int(row));
        MessageCapture capture;
        // A request from within the signal has to be refused. Were the guard closed only after the
        // signal, this would toggle the row again and call the receiver a second time.
        requestToggle(table.get(), table->item(int(row), SizeColumn));
        seenMessages = capture.messages;
    };
    connect(table.get(), &MyQDownloadTable::SiStopDownload, this, receiver);
    connect(table.get(), &MyQDownloadTable::SiStartDownload, this, receiver);

    realDoubleClick(*table, 1, RateColumn);

    QCOMPARE(calls, 1);
    QCOMPARE(seenState, running ? int(Qt::Unchecked) : int(Qt::Checked));
    QCOMPARE(seenOperation, 1);
    QCOMPARE(seenMessages, QStringList { RefusedMessage });
}

// Removing the row from inside its own signal must shift the rest correctly: the former row 2
// becomes row 1 and brings its lock along.
void tst_MyQDownloadTableToggle::receiverRemovesRow()
{
    auto table = newTable(3);
    QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    // The lock marks the last row, so its entry can be recognised after the move.
    table->LockOperation(2);
    QSignalSpy stop(table.get(), &MyQDownloadTable::SiStopDownload);
    connect(table.get(), &MyQDownloadTable::SiStopDownload, this,
            [&](quint32 row) { table->RemoveRow(int(row)); });

    realDoubleClick(*table, 1, ProgressColumn);

    QCOMPARE(stop.count(), 1);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, NameColumn)->text(), QStringLiteral("file2"));
    QCOMPARE(table->GetOperation(0), 1);
    // The 0 is the lock that moved up from row 2, and the -1 below shows that no entry was left
    // behind there.
    QCOMPARE(table->GetOperation(1), 0);
    QCOMPARE(table->GetOperation(2), -1);
}

void tst_MyQDownloadTableToggle::receiverDeletesTable()
{
    // Released because the table is to be deleted through deleteLater(); a unique_ptr would delete
    // it a second time.
    auto *table = newTable(2).release();
    QPointer<MyQDownloadTable> guard(table);
    QVERIFY(QTest::qWaitForWindowExposed(table));
    // The table is both sender and receiver, so the deletion is requested while its own
    // double-click handling is still running.
    connect(table, &MyQDownloadTable::SiStopDownload, table, &QObject::deleteLater);

    realDoubleClick(*table, 0, NameColumn);
    // Runs the event loop until the deferred deletion has happened. The raw pointer must not be
    // used after the double-click; the QPointer turns null by itself.
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(tst_MyQDownloadTableToggle)
#include "tst_myqdownloadtable_toggle.moc"
