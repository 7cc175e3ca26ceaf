// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "rowactions.h"
#include "savedlist.h"
#include "statefile.h"
#include "statustext.h"
#include "tabletestsupport.h"
#include "testhttpproxy.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QToolButton>

#include <memory>

namespace {
// The limit for waits on real transfers from the local test server. The polling macros go on as
// soon as their condition holds, so just a failing test takes this long.
const int NetworkTimeoutMs = 15000;
} // namespace

// The client's window as its user meets it: keys, mouse, menus, what the
// rows and the title say, prompts, settings.
class tst_DownloaderWindow : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the desktop: what QDesktopServices was asked to open.
    void recordOpen(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    // QtTest runs the private slots in the order they are declared, with init() before and
    // cleanup() after each test and each of its data rows. A slot ending in _data feeds the test
    // of the same name. recordOpen() is public, which keeps it from being run as a test.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Keyboard
    void tabGoesFieldAddTableButtons();
    void arrowsMoveBetweenRows();
    void keysPauseAndResume_data();
    void keysPauseAndResume();
    void oneKeyPausesSeveralRows();
    void keysAndDoubleClickShareOnePath();
    void lockedAndFinishedRowsIgnoreKeys();
    void deleteStopsAndAsksAboutThePartFile_data();
    void deleteStopsAndAsksAboutThePartFile();
    void deleteFinishedRowKeepsFileWithoutAsking();
    void removeFinishedAboveTheSelection();
    void connectingAndRetryingRowsPause();
    void pauseAllResumeAllClearFailed();
    void keyboardFocusShowsTheSelection();
    void deleteSelectsTheNextRow();
    void undoBringsRowsAndPartBack_data();
    void undoBringsRowsAndPartBack();
    void shortcuts();

    // Mouse
    void clickOnTheBoxTogglesTheRow_data();
    void clickOnTheBoxTogglesTheRow();
    void boxClicksShareTheDoubleClickGuard();

    // Context menu
    void contextMenuOffersWhatApplies_data();
    void contextMenuOffersWhatApplies();
    void menuKeyOpensMenuAtCurrentRow_data();
    void menuKeyOpensMenuAtCurrentRow();
    void contextMenuActions();

    // Window
    void titleShowsOverallProgressAndDone();
    void closingWhileRunningAsks();
    void quitKeyAsksAsClosingDoes_data();
    void quitKeyAsksAsClosingDoes();
    void settingsKeepGeometryAndColumns();
    void restoresTheSavedList_data();
    void restoresTheSavedList();
    void restoredCountInTheUsersNumbers();

    // Adding
    void emptyAndBadInput();
    void duplicateIsPointedOut();
    void pasteAndDropAddSeveral();
    void longPasteGoesInWhileTheWindowWorks();
    void newRowsAreScrolledIntoView_data();
    void newRowsAreScrolledIntoView();
    void emptyListSaysHowToStart();
    void demoIsAskedFor();

    // Passwords
    void passwordsAreAskedFor_data();
    void passwordsAreAskedFor();

private:
    // Adds a row whose transfer does nothing by itself, so that a test decides its state and
    // progress. The tests do not delete the transfer they get back.
    FakeTransfer *addFake(const QString &name, qint64 size, Transfer::State state,
                          qint64 received = 0);
    // Adds a row for a real download from the test server. The result is null when no new row came
    // of it, so callers check it before use.
    Download *addDownload(const QString &path);
    QString message() const { return m_window->statusBar()->currentMessage(); }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // Finds the button by its object name, not by its text, which changes: the toggle button, for
    // one, reads "&Pause" for a row that can be paused.
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    // Waits for a message box with this object name to be visible, and returns null when none
    // comes in time.
    QMessageBox *waitForPrompt(const char *name);
    void selectAll();

    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    // Collects what is logged during one test. Tests look in it for RefusedMessage, by which the
    // table tells that it turned a double-click down.
    std::unique_ptr<MessageCapture> m_debug;
    std::unique_ptr<DownloadManager> m_manager; // outlives the window
    std::unique_ptr<DownloaderWindow> m_window;
    // Both point into the window and are set again by init(). Once a test has reset m_window they
    // dangle, until init() has run again.
    MyQDownloadTable *m_table = nullptr;
    QLineEdit *m_field = nullptr;
    // Filled by recordOpen() and emptied by init(). A test that opens two things clears it in
    // between, so that it can compare the whole list.
    QList<QUrl> m_opened;
};

void tst_DownloaderWindow::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
    // From here on a file: URL goes to recordOpen() and starts no program on the desktop. The slot
    // is looked up by name at run time, so renaming it breaks the tests without breaking the
    // build.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpen");
}

void tst_DownloaderWindow::cleanupTestCase()
{
    // The handler is a bare pointer to this object, so it is taken back before the object goes.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Qt 5 fades the URL field's clear button with an animation that has no
    // parent and deletes itself on its first tick after the button is gone.
    // Give the last test's animation that tick, or the leak checker reports it.
    QTest::qWait(100);
}

void tst_DownloaderWindow::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    // The capture starts before the window exists, so that messages from its construction are
    // caught as well.
    m_debug.reset(new MessageCapture);
    m_opened.clear();
    // The clipboard belongs to the whole process. Text left by one test would otherwise be pasted
    // by the next one.
    QGuiApplication::clipboard()->clear();

    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString()); // never the user's own
    m_window.reset(new DownloaderWindow(m_manager.get()));
    m_window->setOutputDirectory(m_tmp->path());
    m_table = m_window->table();
    // The field is found by its object name, and most tests type into it, so a renamed field fails
    // here at once.
    m_field = m_window->findChild<QLineEdit *>(QStringLiteral("urlField"));
    QVERIFY(m_field);
    m_window->resize(800, 400);
    m_window->show();
    // The window has to be active, not just visible: focusWidget(), shortcuts and mnemonics work
    // in the active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_DownloaderWindow::cleanup()
{
    // A test that stopped halfway may leave a menu open, and an open popup takes the keys and
    // clicks meant for the next test's window.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The reverse of init(), so the window goes before the manager it points to. Resetting an
    // empty pointer does nothing, so a test may already have destroyed its window, as
    // closingWhileRunningAsks() does.
    m_window.reset();
    m_manager.reset();
    m_debug.reset();
    m_server.reset();
    m_tmp.reset();
}

FakeTransfer *tst_DownloaderWindow::addFake(const QString &name, qint64 size,
                                            Transfer::State state, qint64 received)
{
    auto *transfer = new FakeTransfer(name, size);
    // The row comes first and the changes after, so that they reach the table the way those of a
    // running transfer do.
    m_window->binding()->add(transfer);
    // Progress is set before the state, so that a row turning Paused or Finished already has its
    // bytes at that moment.
    transfer->progress(received);
    transfer->set(state);
    return transfer;
}

Download *tst_DownloaderWindow::addDownload(const QString &path)
{
    // New rows go to the end of the list, so the count before adding is also the row number of the
    // new one: with 2 rows there, the new one is row 2.
    const int before = m_window->binding()->count();
    // Both a refused URL and one that brings no new row, such as a duplicate, end in null. Without
    // the count, transferAt() would be asked for a row that is not there.
    if (!m_window->addUrl(m_server->url(path).toString()) || m_window->binding()->count() != before + 1)
        return nullptr;
    return qobject_cast<Download *>(m_window->binding()->transferAt(before));
}

QMessageBox *tst_DownloaderWindow::waitForPrompt(const char *name)
{
    QMessageBox *box = nullptr;
    const auto visible = [&] {
        // The box is looked up again on each poll, since it may not exist yet when the waiting
        // starts.
        box = m_window->findChild<QMessageBox *>(QLatin1String(name));
        return box && box->isVisible();
    };
    return QTest::qWaitFor(visible, patienceMs) ? box : nullptr;
}

void tst_DownloaderWindow::selectAll()
{
    // The focus is given with the mouse's reason, because arriving by Tab selects a row by itself,
    // as keyboardFocusShowsTheSelection() checks. The selection then comes from Ctrl+A alone.
    m_table->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(m_table, Qt::Key_A, Qt::ControlModifier);
}

void tst_DownloaderWindow::tabGoesFieldAddTableButtons()
{
    addFake(QStringLiteral("paused.bin"), 1000, Transfer::State::Paused, 100);
    addFake(QStringLiteral("failed.bin"), 1000, Transfer::State::Failed);
    addFake(QStringLiteral("done.bin"), 1000, Transfer::State::Finished, 1000);
    // Every button enabled, so that each one takes the focus in turn.
    leftClick(m_table, 0);
    // Together the paused and the failed row enable the Pause/Resume, Retry and Remove buttons.
    // The finished row needs no selection for its button.
    leftClick(m_table, 1, NameColumn, Qt::ControlModifier);
    // The buttons catch up with the selection a little later, so the first one is polled. A
    // disabled button is skipped by Tab and would break the chain below.
    QTRY_VERIFY(button("retryButton")->isEnabled());
    QVERIFY(button("toggleButton")->isEnabled());
    QVERIFY(button("removeButton")->isEnabled());
    QVERIFY(button("removeFinishedButton")->isEnabled());

    QTest::keyClick(m_table, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(focused(), m_field);
    // The status bar's speed limit last.
    QWidget *speedLimit = m_window->findChild<QToolButton *>(QStringLiteral("speedLimitButton"));
    QVERIFY(speedLimit);
    // The order starts after the URL field and ends with it, so the last step also checks that Tab
    // wraps around.
    const QList<QWidget *> chain = { button("addButton"),    m_table,
                                     button("toggleButton"), button("retryButton"),
                                     button("removeButton"), button("removeFinishedButton"),
                                     speedLimit,             m_field };
    for (QWidget *next : chain) {
        // The key goes to whichever widget has the focus now, so each step starts where the last
        // one really ended.
        QTest::keyClick(focused(), Qt::Key_Tab);
        QVERIFY2(focused() == next, qPrintable(focused()->objectName()));
    }
    // Qt delivers Shift+Tab as its own key, Backtab, with Shift still set. One step back from the
    // field has to wrap to the last widget of the chain.
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), speedLimit);
}

void tst_DownloaderWindow::arrowsMoveBetweenRows()
{
    for (int i = 0; i < 4; ++i)
        addFake(QStringLiteral("file%1.bin").arg(i), 1000, Transfer::State::Paused, 10);
    // The click sets the current row as well as the focus, and the arrows move from the current
    // row.
    leftClick(m_table, 0);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0 }));
    QCOMPARE(focused(), m_table);

    QTest::keyClick(m_table, Qt::Key_Down);
    QCOMPARE(selectedRows(m_table), QList<int>({ 1 }));
    QTest::keyClick(m_table, Qt::Key_Down);
    QTest::keyClick(m_table, Qt::Key_Down);
    QCOMPARE(selectedRows(m_table), QList<int>({ 3 }));
    QTest::keyClick(m_table, Qt::Key_Down); // the last row stays
    QCOMPARE(selectedRows(m_table), QList<int>({ 3 }));
    // Shift keeps row 3 as the fixed end and moves the other end to row 1, which makes rows 1, 2
    // and 3.
    QTest::keyClick(m_table, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(m_table, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(selectedRows(m_table), QList<int>({ 1, 2, 3 }));
    // Ctrl moves without selecting, Ctrl+Space adds the row.
    QTest::keyClick(m_table, Qt::Key_Up, Qt::ControlModifier);
    // Without Ctrl, Space would pause or resume the selected rows. With it, the key changes the
    // selection at the current row, here row 0.
    QTest::keyClick(m_table, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 1, 2, 3 }));
    // A key without a modifier drops the extended selection again and leaves one row.
    QTest::keyClick(m_table, Qt::Key_Home);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0 }));
}

void tst_DownloaderWindow::keysPauseAndResume_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // The keypad's Enter has its own key code and comes with a modifier set, so code that looks
    // for Return alone, or for no modifiers at all, would miss it.
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter)
                                         << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void tst_DownloaderWindow::keysPauseAndResume()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // A second running row, left unselected, shows that the key acts on the selection and not on
    // the whole list.
    addFake(QStringLiteral("other.bin"), 1000, Transfer::State::Downloading, 10);
    FakeTransfer *transfer = addFake(QStringLiteral("a.bin"), 1000, Transfer::State::Downloading, 100);
    leftClick(m_table, 1);

    QTest::keyClick(m_table, Qt::Key(key), modifiers);
    QCOMPARE(transfer->state(), Transfer::State::Paused);
    QCOMPARE(checkState(m_table, 1), int(Qt::Unchecked));
    QCOMPARE(cellText(m_table, 1, StatusColumn), QStringLiteral("Paused"));
    QCOMPARE(checkState(m_table, 0), int(Qt::Checked)); // only the selected row

    // No wait: the keys do not go through the table's double-click guard.
    QTest::keyClick(m_table, Qt::Key(key), modifiers);
    QCOMPARE(transfer->state(), Transfer::State::Downloading);
    QCOMPARE(checkState(m_table, 1), int(Qt::Checked));
    // The progress was set without a speed, so the text has no time left after the sizes.
    QCOMPARE(cellText(m_table, 1, StatusColumn), QStringLiteral("100 B of 1000 B"));
    // The state alone would not show a key handled twice too often: pause, resume, pause also ends
    // paused. The counters allow one request per press.
    QCOMPARE(transfer->pauses, 1);
    QCOMPARE(transfer->resumes, 1);
    QVERIFY(!m_debug->messages.contains(RefusedMessage));
}

void tst_DownloaderWindow::oneKeyPausesSeveralRows()
{
    QList<FakeTransfer *> transfers;
    for (int i = 0; i < 3; ++i)
        transfers << addFake(QStringLiteral("run%1.bin").arg(i), 1000,
                             Transfer::State::Downloading, 10);
    // These two make the selection mixed: of five rows three run, one is paused and one has
    // failed.
    transfers << addFake(QStringLiteral("paused.bin"), 1000, Transfer::State::Paused, 10);
    transfers << addFake(QStringLiteral("failed.bin"), 1000, Transfer::State::Failed, 10);
    selectAll();
    QCOMPARE(selectedRows(m_table).size(), 5);

    // A mixed selection pauses what runs; the next press starts them all.
    QTest::keyClick(m_table, Qt::Key_Space);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(checkState(m_table, row), int(Qt::Unchecked));
        // The failed row stays failed instead of turning paused, so the check is that nothing
        // runs, not that all are paused.
        QVERIFY(transfers.at(row)->state() != Transfer::State::Downloading);
    }
    // The first press pauses and does not toggle row by row, or the paused row would have started
    // here.
    QCOMPARE(transfers.at(3)->resumes, 0);
    // Nothing in the selection runs any more, so the same key now means resume, and it takes the
    // failed row along.
    QTest::keyClick(m_table, Qt::Key_Space);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(checkState(m_table, row), int(Qt::Checked));
        QCOMPARE(transfers.at(row)->state(), Transfer::State::Downloading);
    }
}

void tst_DownloaderWindow::keysAndDoubleClickShareOnePath()
{
    FakeTransfer *transfer = addFake(QStringLiteral("a.bin"), 1000, Transfer::State::Downloading, 100);
    realDoubleClick(*m_table, 0, NameColumn);
    QCOMPARE(transfer->state(), Transfer::State::Paused);
    QCOMPARE(checkState(m_table, 0), int(Qt::Unchecked));
    // The text that the double-click led to is kept, to be compared with the one the Space key
    // leads to below.
    const QString pausedText = cellText(m_table, 0, StatusColumn);
    QCOMPARE(pausedText, QStringLiteral("Paused"));

    QTest::keyClick(m_table, Qt::Key_Space);
    QCOMPARE(transfer->state(), Transfer::State::Downloading);
    QCOMPARE(checkState(m_table, 0), int(Qt::Checked));
    QTest::keyClick(m_table, Qt::Key_Space);
    QCOMPARE(cellText(m_table, 0, StatusColumn), pausedText);
    QTest::keyClick(m_table, Qt::Key_Space);
    QCOMPARE(transfer->state(), Transfer::State::Downloading);

    // The table still refuses a second double-click within its second.
    realDoubleClick(*m_table, 0, StatusColumn);
    QCOMPARE(transfer->state(), Transfer::State::Downloading);
    QVERIFY(m_debug->messages.contains(RefusedMessage));
    // Each try is a real double-click; the first one after the guard
    // reopens pauses the row.
    QTRY_VERIFY_WITH_TIMEOUT((realDoubleClick(*m_table, 0, StatusColumn),
                              transfer->state() == Transfer::State::Paused),
                             5000);
    QCOMPARE(checkState(m_table, 0), int(Qt::Unchecked));
    // The double-click, the second Space and the last double-click paused it, and the first and
    // third Space resumed it. The refused tries in between left no trace in the counters.
    QCOMPARE(transfer->pauses, 3);
    QCOMPARE(transfer->resumes, 2);
}

void tst_DownloaderWindow::lockedAndFinishedRowsIgnoreKeys()
{
    // Finishing is the one locked state: the file is being completed.
    FakeTransfer *connecting = addFake(QStringLiteral("c.bin"), 10, Transfer::State::Finishing, 10);
    FakeTransfer *finished = addFake(QStringLiteral("f.bin"), 10, Transfer::State::Finished, 10);
    // One row is locked and the other finished. Selecting both shows that neither lets a key
    // through for the other.
    selectAll();
    QCOMPARE(m_table->GetOperation(0), 0);
    QTest::keyClick(m_table, Qt::Key_Space);
    QTest::keyClick(m_table, Qt::Key_Return);
    // The sum covers the requests of both rows, so a pause followed by a resume would show too,
    // though it leaves the state as it was.
    QCOMPARE(connecting->pauses + connecting->resumes + finished->pauses + finished->resumes, 0);
    // Both boxes stay checked though nothing is being received. Among the states tested here, the
    // paused and the failed ones clear the box.
    QCOMPARE(checkState(m_table, 0), int(Qt::Checked));
    QCOMPARE(checkState(m_table, 1), int(Qt::Checked));
    // With nothing to pause or resume in the selection, the button is off as well, so the mouse
    // offers no more than the keys do.
    QTRY_VERIFY(!button("toggleButton")->isEnabled());
    QVERIFY(!button("retryButton")->isEnabled());
}

// Each row gives the state before, the modifiers held, and then the state and the box expected
// after one click. Where both state columns are equal, the click must not reach the transfer.
void tst_DownloaderWindow::clickOnTheBoxTogglesTheRow_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("box");

    const Qt::KeyboardModifiers none;
    const int checked = int(Qt::Checked);
    const int unchecked = int(Qt::Unchecked);
    const int downloading = int(Transfer::State::Downloading);
    const int paused = int(Transfer::State::Paused);
    QTest::newRow("running pauses") << downloading << none << paused << unchecked;
    QTest::newRow("waiting pauses") << int(Transfer::State::Waiting) << none << paused << unchecked;
    QTest::newRow("paused resumes") << paused << none << downloading << checked;
    QTest::newRow("failed is tried again")
        << int(Transfer::State::Failed) << none << downloading << checked;
    // Finishing locks the row.
    QTest::newRow("locked stays") << int(Transfer::State::Finishing) << none
                                  << int(Transfer::State::Finishing) << checked;
    QTest::newRow("finished stays")
        << int(Transfer::State::Finished) << none << int(Transfer::State::Finished) << checked;
    // With Ctrl or Shift held, the click belongs to the selection, and the running transfer goes
    // on with its box checked.
    QTest::newRow("Ctrl selects") << downloading << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << downloading << checked;
    QTest::newRow("Shift selects")
        << downloading << Qt::KeyboardModifiers(Qt::ShiftModifier) << downloading << checked;
}

void tst_DownloaderWindow::clickOnTheBoxTogglesTheRow()
{
    QFETCH(int, state);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, after);
    QFETCH(int, box);
    // This row stands above the one clicked and must come out untouched, which shows that the
    // click acts on its own row.
    FakeTransfer *other =
        addFake(QStringLiteral("other.bin"), 1000, Transfer::State::Downloading, 10);
    FakeTransfer *transfer = addFake(QStringLiteral("a.bin"), 1000, Transfer::State(state), 100);
    // addFake() gave 100 of 1000 bytes, which does not fit a finished row, so the rest is filled
    // in.
    if (state == int(Transfer::State::Finished))
        transfer->progress(1000);

    leftClick(m_table, 1, OperationColumn, modifiers);
    QCOMPARE(int(transfer->state()), after);
    QCOMPARE(checkState(m_table, 1), box);
    // "running pauses" changes the state and allows one request. "locked stays" does not, and
    // allows none.
    QCOMPARE(transfer->pauses + transfer->resumes, after == state ? 0 : 1);
    QCOMPARE(other->pauses + other->resumes, 0);
    QCOMPARE(checkState(m_table, 0), int(Qt::Checked));
    // The click selects as a click anywhere on the row does.
    QVERIFY(selectedRows(m_table).contains(1));

    // What the header says of the box holds for every row.
    const QString tip = m_table->horizontalHeaderItem(OperationColumn)->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("Click the box")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("once it has finished")), qPrintable(tip));
}

void tst_DownloaderWindow::boxClicksShareTheDoubleClickGuard()
{
    FakeTransfer *a = addFake(QStringLiteral("a.bin"), 1000, Transfer::State::Downloading, 100);
    FakeTransfer *b = addFake(QStringLiteral("b.bin"), 1000, Transfer::State::Downloading, 100);

    // A double-click on the box is one request, not a pause and a resume.
    realDoubleClick(*m_table, 0, OperationColumn);
    QCOMPARE(a->state(), Transfer::State::Paused);
    QCOMPARE(checkState(m_table, 0), int(Qt::Unchecked));
    // A pause and a resume would add up to 2 and leave the row running, so the sum tells a single
    // request from a pair.
    QCOMPARE(a->pauses + a->resumes, 1);

    // Within the second, neither a click on a box nor a double-click on a
    // row is taken.
    leftClick(m_table, 1, OperationColumn);
    realDoubleClick(*m_table, 1, NameColumn);
    QCOMPARE(b->state(), Transfer::State::Downloading);
    QCOMPARE(checkState(m_table, 1), int(Qt::Checked));
    QCOMPARE(b->pauses, 0);

    // Each try a real double-click; the first one after the second is
    // taken by the table, and closes the box too.
    QTRY_VERIFY_WITH_TIMEOUT(
        (realDoubleClick(*m_table, 1, NameColumn), b->state() == Transfer::State::Paused), patienceMs);
    // The double-click that was just taken has closed the guard again, so this click on the other
    // row's box comes too early.
    leftClick(m_table, 0, OperationColumn);
    QCOMPARE(a->state(), Transfer::State::Paused);
    // Row 0 was paused at the start, and a click taken on its box would have resumed it.
    QCOMPARE(a->resumes, 0);
    // The table's own refusal is still its own.
    m_debug->messages.clear();
    // The messages were cleared just before, so a refusal found now belongs to this double-click
    // and not to the tries above.
    realDoubleClick(*m_table, 0, StatusColumn);
    QVERIFY(m_debug->messages.contains(RefusedMessage));
    QCOMPARE(a->state(), Transfer::State::Paused);
    // However many tries the loop above needed, one of them reached the transfer.
    QCOMPARE(b->pauses, 1);
}

// The choice is the button's text without its ampersand. partStays tells what is left once the
// removal can no longer be undone, since until then the part file stays in all three cases.
void tst_DownloaderWindow::deleteStopsAndAsksAboutThePartFile_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("rowStays");
    QTest::addColumn<bool>("partStays");
    QTest::newRow("keep") << QStringLiteral("Keep Partial File") << false << true;
    QTest::newRow("delete") << QStringLiteral("Delete Partial File") << false << false;
    QTest::newRow("cancel") << QStringLiteral("Cancel") << true << true;
}

void tst_DownloaderWindow::deleteStopsAndAsksAboutThePartFile()
{
    QFETCH(QString, choice);
    QFETCH(bool, rowStays);
    QFETCH(bool, partStays);
    // A QPointer turns null when its object is deleted, which is how the test sees below that the
    // removal destroyed the download.
    QPointer<Download> download = addDownload(QStringLiteral("/stall/stalled.bin"));
    QVERIFY(download);
    // This path delivers 1000 bytes and then stalls, so the download stays running for as long as
    // the test needs it.
    QTRY_COMPARE_WITH_TIMEOUT(download->received(), qint64(1000), NetworkTimeoutMs);
    const QString part = download->partFilePath();
    // Bytes that have been counted may reach the file a moment later, so the file's size is waited
    // for on its own.
    QTRY_COMPARE(QFileInfo(part).size(), qint64(1000));

    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QMessageBox *box = waitForPrompt("removePrompt");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Remove \u201cstalled.bin\u201d?"));
    QAbstractButton *answer = nullptr;
    for (QAbstractButton *candidate : box->buttons()) {
        // text() returns a copy, so taking the ampersand out for the comparison does not change
        // the button.
        if (candidate->text().remove(QLatin1Char('&')) == choice)
            answer = candidate;
    }
    QVERIFY2(answer, qPrintable(choice));
    QTest::mouseClick(answer, Qt::LeftButton);

    // The box is destroyed some time after the click, and the rows are looked at once it is gone.
    QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("removePrompt")));
    QCOMPARE(m_table->rowCount(), rowStays ? 1 : 0);
    // Whatever the choice, the .part stays while the removal can be undone.
    QCOMPARE(QFileInfo(part).size(), qint64(1000));
    if (rowStays) {
        QCOMPARE(download->state(), Transfer::State::Downloading);
        QVERIFY(!m_window->rowActions()->canUndo());
    } else {
        QVERIFY(m_window->rowActions()->canUndo());
        QCOMPARE(download->state(), Transfer::State::Paused); // stopped, not running on
        // Ends the time for undoing at once, so the test need not wait for it. This is the step
        // that deletes the download and, if asked for, its part file.
        m_window->rowActions()->commitRemoval();
        QVERIFY(download.isNull());
        QCOMPARE(QFileInfo::exists(part), partStays);
        if (partStays)
            QCOMPARE(QFileInfo(part).size(), qint64(1000));
        // The directory is either empty or holds the part file alone, so no final file and no
        // other leftover passes.
        QVERIFY(QDir(m_tmp->path()).entryList(QDir::Files).size() == (partStays ? 1 : 0));
    }
}

void tst_DownloaderWindow::deleteFinishedRowKeepsFileWithoutAsking()
{
    Download *download = addDownload(QStringLiteral("/file/done.bin"));
    QVERIFY(download);
    QTRY_COMPARE_WITH_TIMEOUT(download->state(), Transfer::State::Finished, NetworkTimeoutMs);
    // The path is taken now, because after the removal the download may no longer be there to ask.
    const QString file = download->filePath();
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_table->rowCount(), 0);
    QVERIFY(!m_window->findChild<QMessageBox *>());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The removal takes the row off the list. The file has to be there still, with all that the
    // server sent.
    QCOMPARE(saved.readAll(), m_server->body);
}

void tst_DownloaderWindow::removeFinishedAboveTheSelection()
{
    // Qt 6 reports the selection as changed when rows above it go, while
    // the list is halfway through taking them out.
    addFake(QStringLiteral("a.bin"), 10, Transfer::State::Finished, 10);
    addFake(QStringLiteral("b.bin"), 10, Transfer::State::Finished, 10);
    addFake(QStringLiteral("c.bin"), 10, Transfer::State::Paused, 5);
    addFake(QStringLiteral("d.bin"), 10, Transfer::State::Finished, 10);
    // The selected row has finished rows on both sides: rows 0 and 1 above it and row 3 below.
    leftClick(m_table, 2);
    m_window->rowActions()->removeFinishedAction()->trigger();
    QCOMPARE(m_table->rowCount(), 1);
    QCOMPARE(cellText(m_table, 0, NameColumn), QStringLiteral("c.bin"));
    // The selection follows its download from row 2 to row 0. A selection kept by row number would
    // now point past the end.
    QCOMPARE(selectedRows(m_table), QList<int>({ 0 }));
    QTRY_VERIFY(!m_window->rowActions()->removeFinishedAction()->isEnabled());
    // The action is on because the paused row is still selected, and would be off if the selection
    // had been lost on the way.
    QVERIFY(m_window->rowActions()->toggleAction()->isEnabled());
}

void tst_DownloaderWindow::shortcuts()
{
    FakeTransfer *running = addFake(QStringLiteral("run.bin"), 1000, Transfer::State::Downloading);
    FakeTransfer *failed = addFake(QStringLiteral("failed.bin"), 1000, Transfer::State::Failed);
    addFake(QStringLiteral("done.bin"), 1000, Transfer::State::Finished, 1000);

    m_field->setText(QStringLiteral("typed"));
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(focused(), m_field);
    // The old text comes up selected, so that typing replaces it.
    QCOMPARE(m_field->selectedText(), QStringLiteral("typed"));

    // The buttons' mnemonics act on the selected rows.
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::AltModifier);
    // A mnemonic reaches its button through the window, and its effect is polled for.
    QTRY_COMPARE(running->state(), Transfer::State::Paused);
    leftClick(m_table, 1);
    QTest::keyClick(m_window.get(), Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(failed->state(), Transfer::State::Downloading);
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    // The finished row goes without being selected, which leaves run.bin in row 0 and failed.bin
    // in row 1.
    QTRY_COMPARE(m_table->rowCount(), 2);
    QCOMPARE(cellText(m_table, 1, NameColumn), QStringLiteral("failed.bin"));
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::AltModifier); // Add, with an empty field
    m_field->clear();
    leftClick(m_table, 0);
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::AltModifier);
    // Row 0, run.bin, was selected and removed, so failed.bin moves up into its place.
    QTRY_COMPARE(m_table->rowCount(), 1);
    QCOMPARE(cellText(m_table, 0, NameColumn), QStringLiteral("failed.bin"));
}

void tst_DownloaderWindow::connectingAndRetryingRowsPause()
{
    // A server that never answers keeps a row connecting; a port nobody
    // listens on makes one wait for its retry, a minute away.
    m_manager->setRetryDelayMs(60000);
    // Listening for a moment gets a free port from the system. The number is read before close(),
    // after which serverPort() returns 0.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QPointer<Download> connecting = addDownload(QStringLiteral("/hang/slow.bin"));
    QVERIFY(connecting);
    QVERIFY(m_window->addUrl(QStringLiteral("http://127.0.0.1:%1/refused.bin").arg(port)));
    // The download that hangs took row 0, so the refused one is row 1.
    QPointer<Download> retrying = qobject_cast<Download *>(m_window->binding()->transferAt(1));
    QVERIFY(retrying);
    QTRY_COMPARE_WITH_TIMEOUT(connecting->state(), Transfer::State::Connecting, NetworkTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(retrying->isRetryPending(), NetworkTimeoutMs);
    QVERIFY(StatusText::sentence(*retrying).startsWith(QStringLiteral("Retrying in")));

    leftClick(m_table, 0);
    QTRY_VERIFY(button("toggleButton")->isEnabled());
    QTest::keyClick(m_table, Qt::Key_Space);
    QCOMPARE(connecting->state(), Transfer::State::Paused);
    QCOMPARE(checkState(m_table, 0), int(Qt::Unchecked));

    // The retrying row by the mouse, with the Pause button.
    leftClick(m_table, 1);
    // A row waiting for its retry has no connection, yet the button offers to pause it and not to
    // resume it.
    QTRY_COMPARE(button("toggleButton")->text(), QStringLiteral("&Pause"));
    QTRY_VERIFY(button("toggleButton")->isEnabled());
    QTest::mouseClick(button("toggleButton"), Qt::LeftButton);
    QCOMPARE(retrying->state(), Transfer::State::Paused);
    QVERIFY(!retrying->isRetryPending()); // the pause ended the wait
    QCOMPARE(checkState(m_table, 1), int(Qt::Unchecked));
    // Gives a late answer or a leftover timer the chance to start one of the rows again before the
    // states are read once more.
    QTest::qWait(100);
    QCOMPARE(retrying->state(), Transfer::State::Paused);
    QCOMPARE(connecting->state(), Transfer::State::Paused);
}

void tst_DownloaderWindow::pauseAllResumeAllClearFailed()
{
    FakeTransfer *downloading = addFake(QStringLiteral("d.bin"), 1000, Transfer::State::Downloading, 10);
    FakeTransfer *waiting = addFake(QStringLiteral("w.bin"), 1000, Transfer::State::Waiting);
    FakeTransfer *connecting = addFake(QStringLiteral("c.bin"), 1000, Transfer::State::Connecting);
    FakeTransfer *paused = addFake(QStringLiteral("p.bin"), 1000, Transfer::State::Paused);
    FakeTransfer *failed = addFake(QStringLiteral("f.bin"), 1000, Transfer::State::Failed);
    FakeTransfer *finished = addFake(QStringLiteral("done.bin"), 1000, Transfer::State::Finished, 1000);
    m_field->setFocus();
    // This is polled, as the action is switched on some time after the rows have changed.
    QTRY_VERIFY(m_window->rowActions()->pauseAllAction()->isEnabled());

    // Wherever the focus is: here in the URL field.
    QTest::keyClick(m_field, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    for (FakeTransfer *row : { downloading, waiting, connecting, paused })
        QCOMPARE(row->state(), Transfer::State::Paused);
    QCOMPARE(failed->state(), Transfer::State::Failed);
    QCOMPARE(finished->state(), Transfer::State::Finished);
    // The row that was already paused must not be asked a second time.
    QCOMPARE(paused->pauses, 0);
    // Failed rows count in the figure: 10 and 1000 bytes received, out of six rows of 1000, is
    // 1010 of 6000 or 16.8 %, shown as 16. Without the failed row it would be 1010 of 5000 and
    // read 20.
    QTRY_COMPARE(m_window->windowTitle(),
                 QStringLiteral("1 done, 4 paused, 1 failed \u2013 16%, paused \u2013 Velmora Downloader"));

    QTRY_VERIFY(m_window->rowActions()->resumeAllAction()->isEnabled());
    QTest::keyClick(m_field, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    for (FakeTransfer *row : { downloading, waiting, connecting, paused })
        QCOMPARE(row->state(), Transfer::State::Downloading);
    QCOMPARE(failed->state(), Transfer::State::Failed); // Retry is for these

    // The Downloads menu, by its keys.
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(openMenu());
    QMenu *menu = openMenu();
    // The whole menu is compared, with its order and its shortcuts. "(off)" marks a disabled
    // entry: everything that can run does, so there is nothing to resume, and nothing has been
    // removed yet that could be undone.
    QCOMPARE(
        menuEntries(menu),
        QStringList(
            { QStringLiteral("Add URLs\u2026 [Ctrl+N]"), QStringLiteral("Pause All [Ctrl+Shift+P]"),
              QStringLiteral("Resume All [Ctrl+Shift+R] (off)"), QStringLiteral("Remove finished"),
              QStringLiteral("Clear Failed"), QStringLiteral("Undo Remove [Ctrl+Z] (off)"),
              QStringLiteral("Find\u2026 [Ctrl+F]"), QStringLiteral("Speed Limit for All"),
              QStringLiteral("Quit [Ctrl+Q]") }));
    QCOMPARE(m_window->rowActions()->pauseAllAction()->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    // The letter is the entry's mnemonic, which an open menu takes without Alt. Of the six rows
    // the failed one goes.
    QTest::keyClick(menu, Qt::Key_C);
    QTRY_COMPARE(m_table->rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        QVERIFY(cellText(m_table, row, NameColumn) != QStringLiteral("f.bin"));
    // Clearing the failed rows is a removal like any other and can be taken back.
    QVERIFY(m_window->rowActions()->canUndo());
}

void tst_DownloaderWindow::keyboardFocusShowsTheSelection()
{
    // An empty table takes the focus and selects nothing; Delete does
    // nothing there.
    m_field->setFocus();
    // From the field, the first Tab reaches the Add button and the second the table, so two are
    // needed.
    QTest::keyClick(m_field, Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), m_table);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QVERIFY(!m_table->selectionModel()->hasSelection());

    addFake(QStringLiteral("a.bin"), 1000, Transfer::State::Paused);
    addFake(QStringLiteral("b.bin"), 1000, Transfer::State::Paused);
    addFake(QStringLiteral("c.bin"), 1000, Transfer::State::Paused);
    // Ctrl+L, Tab, Tab: the table, with the row the keys act on selected.
    QTest::keyClick(m_table, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(focused(), m_field);
    QTest::keyClick(m_field, Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), m_table);
    // The row is selected some time after the focus has arrived, so this is polled.
    QTRY_COMPARE(m_table->selectionModel()->selectedRows().size(), 1);
    // Which row it is does not matter here. What counts is that the selected row is the current
    // one, since the keys start from there.
    const int current = m_table->currentIndex().row();
    QVERIFY(current >= 0);
    QCOMPARE(m_table->selectionModel()->selectedRows().first().row(), current);
    QVERIFY(m_table->viewport()->rect().intersects(
        m_table->visualItemRect(m_table->item(current, NameColumn))));
    // The row to act on is painted as selected.
    QVERIFY(m_table->selectionModel()->isRowSelected(current, QModelIndex()));

    // Coming back by Shift+Tab keeps what the user selected.
    QTest::keyClick(m_table, Qt::Key_Down);
    // From row 0 the plain arrow goes to row 1, and the one with Shift then adds row 2. That the
    // selection has two rows therefore also shows that the start was row 0.
    QTest::keyClick(m_table, Qt::Key_Down, Qt::ShiftModifier);
    const QModelIndexList chosen = m_table->selectionModel()->selectedRows();
    QCOMPARE(chosen.size(), 2);
    QTest::keyClick(m_table, Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), m_table);
    // Selecting on arrival may happen later than the focus change, so pending events are run
    // first. A selection that was replaced would then be seen.
    QCoreApplication::processEvents();
    QCOMPARE(m_table->selectionModel()->selectedRows().size(), 2);
}

void tst_DownloaderWindow::deleteSelectsTheNextRow()
{
    for (const char *name : { "a.bin", "b.bin", "c.bin", "d.bin" })
        addFake(QLatin1String(name), 1000, Transfer::State::Paused);
    leftClick(m_table, 1);
    // The four rows are fakes without a part file, so Delete takes effect at once and no prompt
    // comes up.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_table->rowCount(), 3);
    // b went: c, which took its place, is selected, not a.
    QCOMPARE(m_table->selectionModel()->selectedRows().size(), 1);
    // The list is now a, c, d. The row number stays 1, and c has moved into it.
    QCOMPARE(m_table->selectionModel()->selectedRows().first().row(), 1);
    QCOMPARE(cellText(m_table, 1, NameColumn), QStringLiteral("c.bin"));
    QCOMPARE(message(), QStringLiteral("Removed 1 download."));
    // At the end, the row before.
    leftClick(m_table, 2);
    // d was the last row, so nothing moves into its place, and the selection goes up to c in row
    // 1.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_table->selectionModel()->selectedRows().first().row(), 1);
    QCOMPARE(cellText(m_table, 1, NameColumn), QStringLiteral("c.bin"));
    // Delete again and again goes down the list.
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    // After a has gone, c is selected in row 0. The second key needs no click in between and
    // empties the list.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_table->rowCount(), 0);
    // With no rows left, Delete has nothing to act on and must do no harm.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_table->rowCount(), 0);
}

void tst_DownloaderWindow::undoBringsRowsAndPartBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+Z") << QStringLiteral("key");
    QTest::newRow("the status bar's Undo") << QStringLiteral("button");
    // This row does not undo anything. The test takes its early return and checks that the removal
    // becomes final.
    QTest::newRow("not undone") << QString();
}

void tst_DownloaderWindow::undoBringsRowsAndPartBack()
{
    QFETCH(QString, how);
    QPointer<Download> download = addDownload(QStringLiteral("/stall/stalled.bin"));
    QVERIFY(download);
    // A second row, which the last case removes in turn, and beside which the row brought back has
    // to find its place.
    addFake(QStringLiteral("other.bin"), 1000, Transfer::State::Paused);
    QTRY_COMPARE_WITH_TIMEOUT(download->received(), qint64(1000), NetworkTimeoutMs);
    const QString part = download->partFilePath();
    QTRY_COMPARE(QFileInfo(part).size(), qint64(1000));
    auto *undo = m_window->findChild<QToolButton *>(QStringLiteral("undoButton"));
    QVERIFY(undo);
    // The button is there from the start but hidden until there is something to undo.
    QVERIFY(!undo->isVisible());

    // Removed with its .part, which the user asked to delete.
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_Delete);
    QMessageBox *box = waitForPrompt("removePrompt");
    QVERIFY(box);
    QAbstractButton *deletePart = nullptr;
    for (QAbstractButton *candidate : box->buttons()) {
        if (candidate->text().remove(QLatin1Char('&')) == QLatin1String("Delete Partial File"))
            deletePart = candidate;
    }
    QVERIFY(deletePart);
    // The answer that deletes the part file is the harder case: undoing has to give back a file
    // the user already agreed to lose.
    QTest::mouseClick(deletePart, Qt::LeftButton);
    QTRY_COMPARE(m_table->rowCount(), 1);
    QCOMPARE(QFileInfo(part).size(), qint64(1000)); // not yet
    QVERIFY(undo->isVisible());
    QCOMPARE(undo->text(), QStringLiteral("Undo"));

    if (how.isEmpty()) {
        // The undo's time runs out: now the .part goes, and the row for good.
        m_window->rowActions()->setUndoTimeout(50);
        // After the first removal other.bin is the selected row, so Delete hits it without a
        // click.
        QTest::keyClick(m_table, Qt::Key_Delete); // other.bin, restarting the time
        // The first removal's part file goes although the second removal has begun a time of its
        // own.
        QTRY_VERIFY(!QFileInfo::exists(part));
        QTRY_VERIFY(download.isNull());
        QTRY_VERIFY(!undo->isVisible());
        QCOMPARE(m_table->rowCount(), 0);
        return;
    }
    if (how == QLatin1String("key"))
        QTest::keyClick(m_table, Qt::Key_Z, Qt::ControlModifier);
    else
        QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(m_table->rowCount(), 2);
    // The same object is back, not a new download for the same URL: a QPointer would be null had
    // the old one been deleted.
    QVERIFY(download);
    // It was row 0 before the removal and comes back as row 1, below other.bin.
    QCOMPARE(m_window->binding()->rowOf(download), 1);
    QCOMPARE(message(), QStringLiteral("Brought back 1 download."));
    QVERIFY(!undo->isVisible());
    // It runs again, from what it had.
    QVERIFY(download->state() != Transfer::State::Paused);
    QCOMPARE(m_table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(m_table->selectionModel()->selectedRows().first().row(), 1);
    // The comparison is "at least", because the download runs again and may get more than the 1000
    // bytes it had.
    QTRY_VERIFY_WITH_TIMEOUT(download->received() >= 1000 && QFileInfo(part).size() >= 1000,
                             NetworkTimeoutMs);
    // Nothing is deleted later either.
    m_window->rowActions()->commitRemoval();
    // With nothing waiting to be removed, commitRemoval() must leave the file and the download
    // alone.
    QVERIFY(QFileInfo::exists(part));
    QVERIFY(download);
}

void tst_DownloaderWindow::contextMenuOffersWhatApplies_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("entries");
    // Each list is the whole menu in its order, with the shortcut in brackets and "(off)" after a
    // disabled entry. The row numbers match the order in which contextMenuOffersWhatApplies() adds
    // its downloads.
    QTest::newRow("finished") << 0
                              << QStringList{ QStringLiteral("Pause [Space] (off)"),
                                              QStringLiteral("Retry (off)"),
                                              QStringLiteral("Remove [Del]"),
                                              QStringLiteral("Open file"),
                                              QStringLiteral("Show in folder"),
                                              QStringLiteral("Copy URL"),
                                              QStringLiteral("Speed Limit (off)") };
    // A failed row is resumed with Space like a paused one, and has Retry as well. There is no
    // file yet that could be opened or shown.
    QTest::newRow("failed") << 1
                            << QStringList{ QStringLiteral("Resume [Space]"),
                                            QStringLiteral("Retry"),
                                            QStringLiteral("Remove [Del]"),
                                            QStringLiteral("Open file (off)"),
                                            QStringLiteral("Show in folder (off)"),
                                            QStringLiteral("Copy URL"),
                                            QStringLiteral("Speed Limit") };
    // The folder can be shown while the download still runs, but the file itself cannot be opened
    // before it is finished.
    QTest::newRow("downloading") << 2
                                 << QStringList{ QStringLiteral("Pause [Space]"),
                                                 QStringLiteral("Retry (off)"),
                                                 QStringLiteral("Remove [Del]"),
                                                 QStringLiteral("Open file (off)"),
                                                 QStringLiteral("Show in folder"),
                                                 QStringLiteral("Copy URL"),
                                                 QStringLiteral("Speed Limit") };
    // This row is a fake that was given no URL, so what needs one is off: copying it and, here,
    // the speed limit.
    QTest::newRow("paused, without a URL") << 3
                                           << QStringList{ QStringLiteral("Resume [Space]"),
                                                           QStringLiteral("Retry (off)"),
                                                           QStringLiteral("Remove [Del]"),
                                                           QStringLiteral("Open file (off)"),
                                                           QStringLiteral("Show in folder (off)"),
                                                           QStringLiteral("Copy URL (off)"),
                                                           QStringLiteral("Speed Limit (off)") };
}

void tst_DownloaderWindow::contextMenuOffersWhatApplies()
{
    QFETCH(int, row);
    QFETCH(QStringList, entries);
    Download *finished = addDownload(QStringLiteral("/file/done.bin"));
    Download *failed = addDownload(QStringLiteral("/status/404"));
    Download *stalled = addDownload(QStringLiteral("/stall/part.bin"));
    addFake(QStringLiteral("paused.bin"), 1000, Transfer::State::Paused, 10);
    QVERIFY(finished && failed && stalled);
    // All three have to reach their states first, since the entries depend on them. The third one
    // stalls after 1000 bytes and so stays running.
    QTRY_VERIFY_WITH_TIMEOUT(finished->state() == Transfer::State::Finished
                                 && failed->state() == Transfer::State::Failed
                                 && stalled->received() == 1000,
                             NetworkTimeoutMs);
    // Rows 0, 1, 2 and 3 give 3, 2, 1 and 0. The result is never the row itself, so the
    // right-click always lands outside the selection.
    leftClick(m_table, 3 - row); // some other row selected before

    rightClick(m_table, row);
    QTRY_VERIFY(openMenu());
    QCOMPARE(menuEntries(openMenu()), entries);
    // A right-click outside the selection acts on the row under the mouse.
    QCOMPARE(selectedRows(m_table), QList<int>({ row }));
    QTest::keyClick(openMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!openMenu());

    // Right-clicking the empty space below the rows opens nothing.
    const QPoint below(10, m_table->viewport()->height() - 5);
    // The event is built by hand and sent to the viewport, at a point 5 pixels above its lower
    // edge, which the four rows do not reach.
    QContextMenuEvent empty(QContextMenuEvent::Mouse, below, m_table->viewport()->mapToGlobal(below));
    QApplication::sendEvent(m_table->viewport(), &empty);
    // A menu that opened late would be up after this, so its absence is not just a matter of
    // having looked too soon.
    QCoreApplication::processEvents();
    QVERIFY(!openMenu());
}

void tst_DownloaderWindow::menuKeyOpensMenuAtCurrentRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void tst_DownloaderWindow::menuKeyOpensMenuAtCurrentRow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    for (int i = 0; i < 3; ++i)
        addFake(QStringLiteral("file%1.bin").arg(i), 1000, Transfer::State::Downloading, 10);
    addFake(QStringLiteral("paused.bin"), 1000, Transfer::State::Paused, 10);
    leftClick(m_table, 0);
    // Rows 0 and 1 are selected now, and row 1 is the current one, under which the menu has to
    // open.
    QTest::keyClick(m_table, Qt::Key_Down, Qt::ShiftModifier);

    // The selection of several rows: pausing applies to both.
    QTest::keyClick(m_table, Qt::Key(key), modifiers);
    QTRY_VERIFY(openMenu());
    QMenu *menu = openMenu();
    QCOMPARE(menuEntries(menu).first(), QStringLiteral("Pause [Space]"));
    // Under the current row, not somewhere on the screen.
    const QRect rowRect = m_table->visualRect(m_table->model()->index(1, NameColumn));
    const QPoint rowBottom = m_table->viewport()->mapToGlobal(rowRect.bottomLeft());
    // Two pixels either way are allowed between the menu's corner and the lower left corner of the
    // row.
    QVERIFY2(qAbs(menu->geometry().top() - rowBottom.y()) <= 2
                 && qAbs(menu->geometry().left() - rowBottom.x()) <= 2,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(menu->geometry().left())
                            .arg(menu->geometry().top())
                            .arg(rowBottom.x())
                            .arg(rowBottom.y())));
    // A menu opened with a key has no entry chosen yet, so Down goes to the first one, Pause, and
    // Return takes it.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!openMenu());
    QCOMPARE(checkState(m_table, 0), int(Qt::Unchecked));
    QCOMPARE(checkState(m_table, 1), int(Qt::Unchecked));
    // Row 2 runs on, as it is not selected.
    QCOMPARE(checkState(m_table, 2), int(Qt::Checked));

    // The platform's own context menu event for the menu key, too.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                            m_table->mapToGlobal(QPoint(0, 0)));
    // The event goes to the table itself with the position 0,0, which for a keyboard event tells
    // nothing about the row meant.
    QApplication::sendEvent(m_table, &event);
    QTRY_VERIFY(openMenu());
    // Both selected rows were paused by the first menu, so the same entry now offers to resume
    // them.
    QCOMPARE(menuEntries(openMenu()).first(), QStringLiteral("Resume [Space]"));
}

void tst_DownloaderWindow::contextMenuActions()
{
    Download *finished = addDownload(QStringLiteral("/file/done.bin"));
    Download *failed = addDownload(QStringLiteral("/status/404"));
    Download *stalled = addDownload(QStringLiteral("/stall/part.bin"));
    QVERIFY(finished && failed && stalled);
    QTRY_VERIFY_WITH_TIMEOUT(finished->state() == Transfer::State::Finished
                                 && failed->state() == Transfer::State::Failed
                                 && stalled->received() == 1000,
                             NetworkTimeoutMs);

    rightClick(m_table, 0);
    QTRY_VERIFY(openMenu());
    chooseMenuEntry(openMenu(), QStringLiteral("Open file"));
    // Nothing is really opened: the URL arrives in m_opened through the handler set in
    // initTestCase().
    QTRY_COMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(finished->filePath()) }));

    m_opened.clear();
    rightClick(m_table, 2);
    QTRY_VERIFY(openMenu());
    chooseMenuEntry(openMenu(), QStringLiteral("Show in folder"));
    // The stalled download has no finished file, so what is opened is the directory it saves to,
    // as an absolute path.
    QTRY_COMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(QDir(m_tmp->path()).absolutePath()) }));

    leftClick(m_table, 0);
    leftClick(m_table, 1, NameColumn, Qt::ControlModifier);
    // Row 1 is part of the selection, so the right-click keeps both rows and the entry applies to
    // the two of them. Their URLs come in row order, one per line.
    rightClick(m_table, 1);
    QTRY_VERIFY(openMenu());
    chooseMenuEntry(openMenu(), QStringLiteral("Copy URL"));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 m_server->url(QStringLiteral("/file/done.bin")).toString() + QLatin1Char('\n')
                     + m_server->url(QStringLiteral("/status/404")).toString());

    const int requests = m_server->requests.size();
    rightClick(m_table, 1);
    QTRY_VERIFY(openMenu());
    chooseMenuEntry(openMenu(), QStringLiteral("Retry"));
    // The row is in the failed state already, so waiting for that state alone would pass at once.
    // One more request at the server shows that the retry really went out.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.size(), requests + 1, NetworkTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(failed->state(), Transfer::State::Failed, NetworkTimeoutMs);

    // The finished row alone: its file stays, and nothing asks about it.
    leftClick(m_table, 0);
    rightClick(m_table, 0);
    QTRY_VERIFY(openMenu());
    chooseMenuEntry(openMenu(), QStringLiteral("Remove"));
    QTRY_COMPARE(m_table->rowCount(), 2);
    // With the finished row gone, the failed one moves up to row 0 and the stalled one to row 1.
    QCOMPARE(cellText(m_table, 0, NameColumn), failed->name());
    QCOMPARE(cellText(m_table, 1, NameColumn), QStringLiteral("part.bin"));
    QVERIFY(!m_window->findChild<QMessageBox *>());
    QVERIFY(QFileInfo::exists(QDir(m_tmp->path()).filePath(QStringLiteral("done.bin"))));
}

void tst_DownloaderWindow::titleShowsOverallProgressAndDone()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Velmora Downloader"));
    FakeTransfer *a = addFake(QStringLiteral("a"), 100, Transfer::State::Finished, 100);
    FakeTransfer *b = addFake(QStringLiteral("b"), 100, Transfer::State::Finished, 100);
    FakeTransfer *c = addFake(QStringLiteral("c"), 100, Transfer::State::Downloading, 25);
    FakeTransfer *d = addFake(QStringLiteral("d"), 100, Transfer::State::Waiting);
    FakeTransfer *e = addFake(QStringLiteral("e"), 100, Transfer::State::Paused);
    Q_UNUSED(a);
    Q_UNUSED(b);
    // Five rows of 100 bytes with 100, 100, 25, 0 and 0 received make 225 of 500, or 45 %. The
    // paused row counts in the total as well.
    QTRY_COMPARE(m_window->windowTitle(),
                 QStringLiteral("2 done, 1 running, 1 waiting, 1 paused \u2013 45% \u2013 Velmora Downloader"));

    c->progress(100);
    c->set(Transfer::State::Finished);
    d->progress(100);
    d->set(Transfer::State::Finished);
    // Nothing runs: the title says so rather than hold a stale figure.
    QTRY_COMPARE(m_window->windowTitle(),
                 QStringLiteral("4 done, 1 paused \u2013 80%, paused \u2013 Velmora Downloader"));
    // A paused row is left, so the window does not yet say that all is done.
    QCOMPARE(message(), QString());
    e->progress(100);
    e->set(Transfer::State::Finished);
    // The title drops its figures once nothing is left to do, and the outcome moves to the status
    // bar.
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Velmora Downloader"));
    QCOMPARE(message(), QStringLiteral("All 5 downloads have finished."));

    FakeTransfer *f = addFake(QStringLiteral("f"), 100, Transfer::State::Downloading);
    // Five finished rows and a new one with nothing received: 500 of 600 is 83.3, shown as 83.
    QTRY_COMPARE(m_window->windowTitle(),
                 QStringLiteral("5 done, 1 running \u2013 83% \u2013 Velmora Downloader"));
    QCOMPARE(message(), QString()); // no longer true
    f->set(Transfer::State::Failed, QStringLiteral("Failed: timed out"));
    // A failure also ends the work. The title is bare again, and the message counts both outcomes.
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Velmora Downloader"));
    QCOMPARE(message(), QStringLiteral("Done: 5 finished, 1 failed."));
}

void tst_DownloaderWindow::closingWhileRunningAsks()
{
    QPointer<Download> download = addDownload(QStringLiteral("/stall/running.bin"));
    QVERIFY(download);
    QTRY_COMPARE_WITH_TIMEOUT(download->received(), qint64(1000), NetworkTimeoutMs);
    const QString part = download->partFilePath();

    // close() returns false because the window refuses the event, and it returns before the
    // question is answered. The prompt can therefore be answered from here, without a timer.
    QVERIFY(!m_window->close());
    QMessageBox *box = waitForPrompt("quitPrompt");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("A download is still running."));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("quitPrompt")));
    QVERIFY(m_window->isVisible());
    // Cancelling has to leave the download running, not stopped and started again.
    QCOMPARE(download->state(), Transfer::State::Downloading);

    // An earlier Cancel does not count as an answer for later: the window asks again.
    QVERIFY(!m_window->close());
    box = waitForPrompt("quitPrompt");
    QVERIFY(box);
    QAbstractButton *quit = nullptr;
    for (QAbstractButton *candidate : box->buttons()) {
        if (candidate->text() == QLatin1String("&Quit"))
            quit = candidate;
    }
    QVERIFY(quit);
    QTest::mouseClick(quit, Qt::LeftButton);
    QTRY_VERIFY(!m_window->isVisible());
    // What has arrived stays on disk once the window is gone.
    m_window.reset();
    // The downloads go with the window. The pointer turning null shows that nothing keeps writing,
    // so the size checked next is final.
    QVERIFY(download.isNull());
    QCOMPARE(QFileInfo(part).size(), qint64(1000));

    // Without anything running the window just closes.
    cleanup();
    // init() is called by hand to get a fresh window within the same test, and it sets m_table and
    // m_field anew. QtTest still calls cleanup() at the end.
    init();
    addFake(QStringLiteral("paused.bin"), 1000, Transfer::State::Paused, 10);
    addFake(QStringLiteral("done.bin"), 1000, Transfer::State::Finished, 1000);
    // Paused and finished rows do not hold the window, so this time close() returns true.
    QVERIFY(m_window->close());
    QVERIFY(!m_window->findChild<QMessageBox *>());
}

void tst_DownloaderWindow::quitKeyAsksAsClosingDoes_data()
{
    // The states travel as ints and become one fake row each. A row without a question expects the
    // window to close without asking.
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("question");

    const int paused = int(Transfer::State::Paused);
    const int finished = int(Transfer::State::Finished);
    const int failed = int(Transfer::State::Failed);
    const int waiting = int(Transfer::State::Waiting);
    const int connecting = int(Transfer::State::Connecting);
    const int downloading = int(Transfer::State::Downloading);
    // None of these states has work under way that quitting would cut short.
    QTest::newRow("nothing to do") << QList<int> { paused, finished, failed } << QString();
    QTest::newRow("one running") << QList<int> { downloading, paused }
                                 << QStringLiteral("A download is still running.");
    QTest::newRow("waiting only") << QList<int> { waiting, waiting, finished }
                                  << QStringLiteral("2 downloads are waiting to run.");
    // A connecting row counts as running, so there are 2 running and 1 waiting. The paused row is
    // not mentioned.
    QTest::newRow("running and waiting")
        << QList<int> { downloading, connecting, waiting, paused }
        << QStringLiteral("2 downloads running and 1 download waiting.");
}

void tst_DownloaderWindow::quitKeyAsksAsClosingDoes()
{
    QFETCH(QList<int>, states);
    QFETCH(QString, question);
    for (int i = 0; i < states.size(); ++i)
        addFake(QStringLiteral("file%1.bin").arg(i), 1000, Transfer::State(states.at(i)), 10);

    // Where the menu has it, by the platform's own key, which is Ctrl+Q
    // also where the platform names none (the offscreen one, Windows).
    QAction *quit = m_window->findChild<QAction *>(QStringLiteral("quitAction"));
    QVERIFY(quit);
    // The loop checks nothing on a platform that names no key for quitting, which is why Ctrl+Q is
    // compared on its own below.
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Quit))
        QVERIFY(quit->shortcuts().contains(key));
    QCOMPARE(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(openMenu());
    QCOMPARE(menuEntries(openMenu()).constLast(), QStringLiteral("Quit [Ctrl+Q]"));
    QTest::keyClick(openMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!openMenu());

    // The click gives the table the focus, so that the key is tried from there first.
    leftClick(m_table, 0);
    QCOMPARE(focused(), m_table);
    QTest::keyClick(m_table, Qt::Key_Q, Qt::ControlModifier);
    if (question.isEmpty()) {
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(!m_window->findChild<QMessageBox *>());
        return;
    }
    QMessageBox *box = waitForPrompt("quitPrompt");
    QVERIFY(box);
    QCOMPARE(box->text(), question);
    // Cancel is the default: Return, like Escape, keeps the window.
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("quitPrompt")));
    QVERIFY(m_window->isVisible());
    // The prompt took the activation with it, and a key for the field needs the main window active
    // again.
    QVERIFY(reactivate(m_window.get()));

    // From the URL field as from the table; the prompt's own key quits.
    m_field->setFocus();
    QTest::keyClick(m_field, Qt::Key_Q, Qt::ControlModifier);
    // Being visible is not enough here: the Alt+Q sent next is a mnemonic and needs the prompt to
    // be the active window.
    box = waitForActiveWindow<QMessageBox>("quitPrompt");
    QVERIFY(box);
    QCOMPARE(box->text(), question);
    QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(!m_window->isVisible());
    // Quitting ends the program without changing the rows: a running fake is still in the state it
    // was given and was not paused on the way out.
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(int(m_window->binding()->transferAt(i)->state()), states.at(i));
}

void tst_DownloaderWindow::settingsKeepGeometryAndColumns()
{
    m_settings->clear();
    // The window from init() goes first, so that it has no part in what is written and read below.
    // m_table and m_field are not valid after this.
    m_window.reset();
    const QSize size(780, 330);
    int statusWidth = 0;
    int sizeWidth = 0;
    {
        // Each window has a scope of its own, so that one is gone before the next reads the
        // settings.
        DownloaderWindow first(m_manager.get());
        first.restoreSettings();
        first.resize(size);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QHeaderView *header = first.table()->horizontalHeader();
        // One column gets narrower and the other wider than by default, so widths that were not
        // restored cannot match by accident.
        statusWidth = header->sectionSize(StatusColumn) - 30;
        sizeWidth = header->sectionSize(SizeColumn) + 20;
        header->resizeSection(StatusColumn, statusWidth);
        header->resizeSection(SizeColumn, sizeWidth);
        // Closing the window is what writes the settings, and the second window is expected to
        // read them.
        QVERIFY(first.close());
    }
    {
        DownloaderWindow second(m_manager.get());
        second.restoreSettings();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.size(), size);
        QHeaderView *header = second.table()->horizontalHeader();
        QTRY_COMPARE(header->sectionSize(StatusColumn), statusWidth);
        QCOMPARE(header->sectionSize(SizeColumn), sizeWidth);
        // The window is hidden, not closed, so no close event is sent.
        second.hide();
    }
    // A window that was not asked to use the settings leaves them alone.
    {
        // This one does not call restoreSettings(), so the size of 500 by 200 that it closes with
        // must not be stored.
        DownloaderWindow third(m_manager.get());
        third.resize(500, 200);
        third.show();
        QVERIFY(QTest::qWaitForWindowExposed(&third));
        QVERIFY(third.close());
    }
    DownloaderWindow fourth(m_manager.get());
    fourth.restoreSettings();
    // The size of the first window is still there. Had the third one written its own, this would
    // read 500 by 200.
    QCOMPARE(fourth.size(), size);
}

void tst_DownloaderWindow::restoresTheSavedList_data()
{
    QTest::addColumn<bool>("damaged");

    QTest::newRow("sound") << false;
    QTest::newRow("damaged") << true;
}

void tst_DownloaderWindow::restoresTheSavedList()
{
    QFETCH(bool, damaged);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("state.json"));
    const QUrl url(QStringLiteral("http://127.0.0.1:1/old.bin"));
    if (damaged) {
        // The braces and brackets do not match, so the text is no valid JSON, though it begins
        // like a state file.
        QVERIFY(writeFile(path, "{\"version\": 1, \"rows\": [{]"));
    } else {
        StateFile state(path);
        // Three kinds of row: complete, failed with no name and an unknown size of -1, and paused
        // at 1000 of 4000 bytes.
        QVERIFY(
            state.setRows({ { url, tmp.path(), QStringLiteral("old.bin"),
                              QStringLiteral("Finished"), QStringLiteral("Finished"), 1000, 1000 },
                            { url, tmp.path(), QString(), QStringLiteral("Failed"),
                              QStringLiteral("Failed: HTTP 404 Not Found"), -1, 0 },
                            { url, tmp.path(), QStringLiteral("later.bin"),
                              QStringLiteral("Paused"), QStringLiteral("Paused"), 4000, 1000 } }));
    }

    // The test uses a manager and a window of its own. The manager is declared first and so
    // outlives the list and the window, which both hold a pointer to it.
    DownloadManager manager;
    QString error;
    manager.setStateFile(path, &error);
    SavedList saved(&manager);
    DownloaderWindow window(&manager);
    window.setSavedList(&saved);
    // An error is expected for the damaged file and for nothing else.
    QCOMPARE(error.isEmpty(), !damaged);
    const QString message = window.restoreList(error);
    MyQDownloadTable *table = window.table();
    if (damaged) {
        // Just the beginning and the end of the message are fixed. Between them stands the reason
        // the file could not be read.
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
    // The Progress column holds the percentage as a number: 1000 of 1000 gives 100 here, and 1000
    // of 4000 gives 25 in the third row.
    QCOMPARE(table->item(0, 3)->data(Qt::UserRole).toInt(), 100);
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Failed: HTTP 404 Not Found"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("later.bin"));
    QCOMPARE(table->item(2, 5)->text(), QStringLiteral("Paused"));
    QCOMPARE(table->item(2, 3)->data(Qt::UserRole).toInt(), 25);
    // Nothing of these starts by itself.
    QTest::qWait(200);
    // Had the paused row started during the wait, its text would have changed, as its URL leads to
    // nothing that could finish.
    QCOMPARE(table->item(2, 5)->text(), QStringLiteral("Paused"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("Failed: HTTP 404 Not Found"));
}

void tst_DownloaderWindow::restoredCountInTheUsersNumbers()
{
    // A count of thousands reads as the user's locale writes numbers; the
    // tests run in C, which writes none.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale belongs to the whole process. The guard puts it back however the test
    // ends, also when a check returns early.
    const auto restoreLocale = qScopeGuard([&before] { QLocale::setDefault(before); });
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("state.json"));
    QList<StateFile::Row> rows;
    // The count is above 999 so that a thousands separator has a place to go.
    for (int i = 0; i < 1234; ++i)
        rows.append({ QUrl(QStringLiteral("http://127.0.0.1:1/f%1.bin").arg(i)), tmp.path(),
                      QString(), QStringLiteral("Paused"), QStringLiteral("Paused"), 4000, 1000 });
    // The rows go to the disk through an object of its own, and the manager then reads them from
    // the file like any saved list.
    QVERIFY(StateFile(path).setRows(rows));

    DownloadManager manager;
    QString error;
    manager.setStateFile(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    SavedList saved(&manager);
    DownloaderWindow window(&manager);
    window.setSavedList(&saved);
    // The returned text is for errors and stays empty. The count of restored rows goes to the
    // status bar.
    QCOMPARE(window.restoreList(), QString());
    QCOMPARE(window.table()->rowCount(), 1234);
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("1,234 saved downloads restored."));
}

void tst_DownloaderWindow::emptyAndBadInput()
{
    // The short time lets the test see a message disappear without a long wait.
    m_window->setMessageTimeout(300);
    QLabel *hint = nullptr;
    // The hint is recognised by the start of its tooltip, and the rest of the tooltip may differ.
    for (QLabel *label : m_window->statusBar()->findChildren<QLabel *>()) {
        if (label->toolTip().startsWith(QStringLiteral("Saving to")))
            hint = label;
    }
    QVERIFY(hint);
    QVERIFY(hint->isVisible());

    m_field->setFocus();
    // An empty field and one with blanks are both ignored: no row, and no message to complain
    // about it.
    QTest::keyClick(m_field, Qt::Key_Return);
    QTest::keyClicks(m_field, QStringLiteral("   "));
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(message(), QString());
    QCOMPARE(m_table->rowCount(), 0);

    m_field->clear();
    QTest::keyClicks(m_field, QStringLiteral("ftp://example.org/x"));
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(message(), QStringLiteral("Cannot download ftp://example.org/x: unsupported scheme \"ftp\" "
                                      "(http, https and file are supported)"));
    QCOMPARE(m_field->text(), QStringLiteral("ftp://example.org/x")); // kept for correcting
    // The message has a place of its own, left of the hint, which stays,
    // and is whole in the tooltip.
    QCOMPARE(m_window->statusBar()->toolTip(), message());
    QCoreApplication::processEvents(); // the status bar lays itself out again
    QVERIFY(hint->isVisible());
    // The hint has to start at or right of a third of the bar's width, at 800 pixels from about
    // 266, so that the message has room on its left.
    QVERIFY2(hint->x() >= m_window->statusBar()->width() / 3, qPrintable(QString::number(hint->x())));
    // The message goes by itself when its time is up, and the hint is still there afterwards.
    QTRY_COMPARE(message(), QString());
    QVERIFY(hint->isVisible());
    QCOMPARE(m_table->rowCount(), 0);
}

void tst_DownloaderWindow::duplicateIsPointedOut()
{
    const QString url = m_server->url(QStringLiteral("/hang/a.bin")).toString();
    // With another row on top, the URL's row is row 1, and selecting it can be told from selecting
    // the first row by default.
    addFake(QStringLiteral("other.bin"), 10, Transfer::State::Paused);
    m_field->setFocus();
    QTest::keyClicks(m_field, url);
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(m_table->rowCount(), 2);
    QCOMPARE(m_field->text(), QString());
    // Row 0 is selected before the second try, so the selection of row 1 below is the work of the
    // duplicate.
    leftClick(m_table, 0);
    m_field->setFocus();

    // The same URL once more, with a fragment that never reaches a server.
    QTest::keyClicks(m_field, url + QStringLiteral("#part2"));
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(m_table->rowCount(), 2);
    QCOMPARE(message(), QStringLiteral("Already in the list: a.bin"));
    QCOMPARE(selectedRows(m_table), QList<int>({ 1 }));
    // A duplicate counts as dealt with, so the field is emptied, unlike after a URL that cannot be
    // downloaded.
    QCOMPARE(m_field->text(), QString());
}

void tst_DownloaderWindow::longPasteGoesInWhileTheWindowWorks()
{
    // 3,000 lines, 500 of them already in the list or repeated, and one that
    // is no URL: more than one slice of the event loop takes.
    for (int i = 0; i < 3; ++i)
        addFake(QStringLiteral("old-%1.bin").arg(i), 10, Transfer::State::Paused);
    QStringList lines;
    for (int i = 0; i < 2500; ++i)
        lines << m_server->url(QStringLiteral("/hang/f-%1.bin").arg(i)).toString();
    // The indexes 0, 5 and so on up to 2490 all repeat a line from above. The fragment makes the
    // text differ but not the download, so these are duplicates.
    for (int i = 0; i < 499; ++i)
        lines << m_server->url(QStringLiteral("/hang/f-%1.bin#again").arg(i * 5)).toString();
    lines << QStringLiteral("ftp://example.org/no");
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_V, Qt::ControlModifier);

    // Back in the event loop before it is all in, saying how far it got.
    QVERIFY2(m_table->rowCount() < 2503, qPrintable(QString::number(m_table->rowCount())));
    QVERIFY2(message().startsWith(QStringLiteral("Adding URLs: ")), qPrintable(message()));
    QVERIFY(message().endsWith(QStringLiteral(" of 3,000\u2026")));
    // Keys go on working meanwhile: the URL field takes them.
    QTest::keyClick(m_table, Qt::Key_L, Qt::ControlModifier);
    // The typing falls into the middle of the long paste and has to arrive complete.
    QTest::keyClicks(m_field, QStringLiteral("typed"));
    QCOMPARE(m_field->text(), QStringLiteral("typed"));

    // The last slice adds no row (its lines were in the list already or no
    // URL): the end is the message, which says what became of them all.
    QTRY_COMPARE(message(), QStringLiteral("Added 2500 downloads. 499 were already in the list. "
                                           "Cannot download ftp://example.org/no: unsupported "
                                           "scheme \"ftp\" (http, https and file are supported)"));
    // 3 old rows and 2500 new ones. The 499 repeated lines and the unsupported one add nothing.
    QCOMPARE(m_table->rowCount(), 2503);
    QCOMPARE(cellText(m_table, 3, NameColumn), QStringLiteral("f-0.bin"));
    // The new rows keep the order of the lines: f-0 follows the three old rows as row 3, so f-2499
    // is row 2502.
    QCOMPARE(cellText(m_table, 2502, NameColumn), QStringLiteral("f-2499.bin"));
    // Four of them connect at a time (the manager's limit), the others wait.
    QTRY_COMPARE(m_window->windowTitle(),
                 QStringLiteral("4 running, 2,496 waiting, 3 paused \u2013 0% \u2013 Velmora Downloader"));
}

void tst_DownloaderWindow::pasteAndDropAddSeveral()
{
    // The server does not answer these paths, so the rows stay as they are while the test counts
    // them.
    const auto url = [this](const char *name) {
        return m_server->url(QStringLiteral("/hang/") + QLatin1String(name)).toString();
    };

    // Several lines into the field become rows at once.
    m_field->setFocus();
    // The text mixes both kinds of line end, an empty line and blanks around the URLs. Three URLs
    // have to come out of it.
    QGuiApplication::clipboard()->setText(url("1.bin") + QStringLiteral("\r\n\n  ") + url("2.bin")
                                          + QStringLiteral("  \n") + url("3.bin") + QLatin1Char('\n'));
    QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_table->rowCount(), 3);
    QCOMPARE(cellText(m_table, 2, NameColumn), QStringLiteral("3.bin"));
    QCOMPARE(m_field->text(), QString());
    QCOMPARE(message(), QStringLiteral("Added 3 downloads."));

    // One line is pasted into the field, for the user to look at first.
    QGuiApplication::clipboard()->setText(url("4.bin"));
    // A single line takes the ordinary way of a text field and waits there for Return, so no row
    // is added.
    QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_field->text(), url("4.bin"));
    QCOMPARE(m_table->rowCount(), 3);
    // The field is emptied, so that what is left in it cannot mix with the steps that follow.
    m_field->clear();

    // In the table, Ctrl+V adds whatever is on the clipboard.
    QGuiApplication::clipboard()->setText(url("2.bin") + QLatin1Char('\n') + url("5.bin")
                                          + QStringLiteral("\nnot a url at all"));
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_V, Qt::ControlModifier);
    // Of the three lines one is new, one is in the list and one is no URL, so three rows become
    // four. The message accounts for each of them.
    QCOMPARE(m_table->rowCount(), 4);
    QCOMPARE(cellText(m_table, 3, NameColumn), QStringLiteral("5.bin"));
    QCOMPARE(message(), QStringLiteral("Added 1 download. 1 was already in the list. Cannot download "
                                       "not a url at all: invalid hostname (contains invalid "
                                       "characters)"));

    // Dropped links, as a browser drags them.
    auto *data = new QMimeData;
    data->setUrls({ QUrl(url("6.bin")), QUrl(url("7.bin")) });
    const QPoint centre = m_window->rect().center();
    // The events are built by hand and sent to the window. Entering comes first, as in a real
    // drag, where the drop follows only if the window accepted that.
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &drop);
    QVERIFY(drop.isAccepted());
    // The events only point to the data, so it is deleted after both have been handled.
    delete data;
    QCOMPARE(m_table->rowCount(), 6);
    QCOMPARE(cellText(m_table, 5, NameColumn), QStringLiteral("7.bin"));

    // Dropped text, one URL per line.
    QMimeData text;
    text.setText(url("8.bin") + QLatin1Char('\n') + url("9.bin"));
    QDragEnterEvent textEnter(centre, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &textEnter);
    QVERIFY(textEnter.isAccepted());
    QDropEvent textDrop(centre, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &textDrop);
    QVERIFY(textDrop.isAccepted());
    // The plain text took the same way as the links: two lines, two more rows.
    QCOMPARE(m_table->rowCount(), 8);
}

void tst_DownloaderWindow::newRowsAreScrolledIntoView_data()
{
    // How the URLs come: pasted with Ctrl+V in the table, dropped on the
    // window, or handed over by a second start (in chunks, as the instance
    // channel delivers them, all in one turn of the event loop).
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("count");

    for (const char *how : { "paste", "drop", "second start" }) {
        // Each way of adding is tried with one URL and with 40, as the selection is expected to
        // move only when there are several.
        QTest::addRow("%s, one URL", how) << QString::fromLatin1(how) << 1;
        QTest::addRow("%s, 40 URLs", how) << QString::fromLatin1(how) << 40;
    }
    // Several slices of a long paste, each a turn of its own.
    QTest::newRow("paste, 2500 URLs") << QStringLiteral("paste") << 2500;
}

// Below 30 rows, scrolled to the top: the new row, or the first of several,
// ends up wholly inside the viewport; several are selected from their first,
// for the keys to go on from. However many came, the view scrolls once.
void tst_DownloaderWindow::newRowsAreScrolledIntoView()
{
    QFETCH(QString, how);
    QFETCH(int, count);

    // The window is made so low that 30 rows cannot fit, which forces the view to scroll for a row
    // at the end.
    m_window->resize(600, 260);
    QTRY_COMPARE(m_window->height(), 260);
    // The prefix keeps the old and the new URLs apart, so that none of the new ones is taken for a
    // duplicate.
    const auto urls = [this](const QString &prefix, int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << m_server->url(QStringLiteral("/hang/%1-%2.bin").arg(prefix).arg(i)).toString();
        return list;
    };
    // The list has one entry, a text of 30 lines, and each line becomes a row.
    m_window->addUrls({ urls(QStringLiteral("old"), 30).join(QLatin1Char('\n')) });
    QCOMPARE(m_table->rowCount(), 30);
    // The whole cell has to be inside the viewport. A row cut off at the edge does not count as
    // shown.
    const auto inView = [this](int row) {
        const QRect rect = m_table->visualItemRect(m_table->item(row, NameColumn));
        return rect.isValid() && m_table->viewport()->rect().contains(rect);
    };
    QTRY_VERIFY(inView(0));
    // Runs what is still pending from the first batch, so that a late scroll cannot undo the jump
    // to the top or be counted below.
    QTest::qWait(0);
    m_table->scrollToTop();
    leftClick(m_table, 0);
    // This is what the test rests on: if the last old row were visible already, the new one might
    // be seen without any scrolling.
    QVERIFY(!inView(29));

    // The spy comes after the scrolling done by the test itself, so it counts the changes that
    // adding the rows causes.
    QSignalSpy scrolled(m_table->verticalScrollBar(), &QScrollBar::valueChanged);
    const QStringList added = urls(QStringLiteral("new"), count);
    if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(added.join(QLatin1Char('\n')));
        QTest::keyClick(m_table, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("drop")) {
        QMimeData data;
        QList<QUrl> links;
        for (const QString &url : added)
            links << QUrl(url);
        data.setUrls(links);
        const QPoint centre = m_window->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        // The first chunk alone, then the rest in one.
        m_window->addHandedUrls(added.mid(0, 1));
        // With one URL there is no second chunk, and the first call was the whole delivery.
        if (count > 1)
            m_window->addHandedUrls(added.mid(1));
    }
    // The 2500 rows arrive over several turns of the event loop, so the number is waited for, with
    // a limit of 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_table->rowCount(), 30 + count, 30000);
    // Rows 0 to 29 are the old ones, so this is the first new row, in which the view has to settle
    // however many follow.
    const int shown = 30;
    QTRY_VERIFY(inView(shown));
    // What the selection does after a single URL or a second start is not checked here.
    if (count > 1 && how != QLatin1String("second start")) {
        QTRY_COMPARE(m_table->currentIndex().row(), shown);
        QCOMPARE(selectedRows(m_table), QList<int>({ shown }));
    }
    // Once for the paste, not once a row (nor a slice).
    QTest::qWait(50);
    // Up to two changes of the scroll bar pass. Scrolling for each row would make far more with 40
    // or 2500 of them.
    QVERIFY2(scrolled.count() <= 2, qPrintable(QString::number(scrolled.count())));

    // A known URL scrolls to its row, from the end of the list.
    m_table->scrollToBottom();
    m_field->setFocus();
    // This builds the URL of row 0 again, so it is a duplicate. The view was at the end of the
    // list and has to come all the way back.
    QTest::keyClicks(m_field, urls(QStringLiteral("old"), 1).first());
    QTest::keyClick(m_field, Qt::Key_Return);
    QTRY_VERIFY(inView(0));
    QCOMPARE(selectedRows(m_table), QList<int>({ 0 }));
}

// A first start has no rows and says how to add one; the first row added
// takes the hint away, and an empty list again brings it back.
void tst_DownloaderWindow::emptyListSaysHowToStart()
{
    QCOMPARE(m_table->rowCount(), 0);
    QVERIFY(!m_window->windowTitle().contains(QStringLiteral("simulated")));
    // The hint is a child of the viewport, so its geometry can be compared with the viewport's own
    // rectangle further down.
    auto *hint = m_table->viewport()->findChild<QLabel *>(QStringLiteral("emptyListHint"));
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().startsWith(QStringLiteral("No downloads yet: press ")));
    // The shortcut is asked of Qt at run time, because its native name may differ between
    // platforms.
    QVERIFY(
        hint->text().contains(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)));
    QVERIFY(m_table->viewport()->rect().contains(hint->geometry()));

    // What the hint says works: the add dialog comes up with its key.
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QDialog *dialog = nullptr;
    // The dialog is looked for again on each poll, as it may come up a moment after the key.
    QVERIFY(QTest::qWaitFor(
        [&] {
            dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        },
        5000));
    // Rejecting the dialog adds nothing, so the list is still empty for the next step.
    dialog->reject();

    // Clicks and drops on the hint go to the table and the window beneath;
    // the first rows, here pasted, take it away.
    QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    m_field->setFocus();
    QGuiApplication::clipboard()->setText(
        m_server->url(QStringLiteral("/hang/a.bin")).toString() + QLatin1Char('\n')
        + m_server->url(QStringLiteral("/hang/b.bin")).toString());
    QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_table->rowCount(), 2);
    QVERIFY(!hint->isVisible());

    selectAll();
    QTest::keyClick(m_table, Qt::Key_Delete);
    QTRY_COMPARE(m_table->rowCount(), 0);
    // The hint follows the number of rows and not the first start, so deleting the last row brings
    // it back.
    QVERIFY(hint->isVisible());
}

// The simulated rows come only when asked for (--demo), and say so.
void tst_DownloaderWindow::demoIsAskedFor()
{
    m_window->addSimulatedDemo();
    // The demo's rows take the hint away like any others, and the title marks them as simulated.
    QCOMPARE(m_table->rowCount(), 6);
    QVERIFY(m_window->windowTitle().contains(QStringLiteral("(simulated demo)")));
    auto *hint = m_table->viewport()->findChild<QLabel *>(QStringLiteral("emptyListHint"));
    QVERIFY(hint);
    QVERIFY(!hint->isVisible());
}

void tst_DownloaderWindow::passwordsAreAskedFor_data()
{
    // What the user types into each dialog in turn, "user:password", or
    // "" to cancel it.
    QTest::addColumn<QStringList>("answers");
    // With a proxy, the file itself needs no password, so a row tests either the server's question
    // or the proxy's, not both.
    QTest::addColumn<bool>("proxy"); // asked by a proxy (407), not the server
    QTest::addColumn<bool>("restored"); // a row of the saved list whose URL had them
    QTest::addColumn<bool>("finished");

    QTest::newRow("answered") << QStringList { QStringLiteral("alice:s3cret") } << false << false
                              << true;
    QTest::newRow("refused, then answered")
        << QStringList { QStringLiteral("alice:wrong"), QStringLiteral("alice:s3cret") } << false
        << false << true;
    // A cancelled dialog must not come up again: one answer is given, so one dialog is expected,
    // and the download fails.
    QTest::newRow("cancelled") << QStringList { QString() } << false << false << false;
    QTest::newRow("proxy, answered") << QStringList { QStringLiteral("carol:pr0xy") } << true
                                     << false << true;
    QTest::newRow("restored row asks again")
        << QStringList { QStringLiteral("alice:s3cret") } << false << true << true;
}

void tst_DownloaderWindow::passwordsAreAskedFor()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, proxy);
    QFETCH(bool, restored);
    QFETCH(bool, finished);
    // The proxy is started for all rows but takes part only where the rules below send the
    // downloads through it.
    TestHttpProxy logging;
    QVERIFY(logging.isListening());
    if (proxy) {
        // This is what a client sends for HTTP Basic authentication: the scheme's name, then user
        // name and password joined by a colon, in Base64.
        logging.requiredAuthorization = "Basic " + QByteArray("carol:pr0xy").toBase64();
        ProxyRules rules;
        rules.setProxyForAll(logging.url());
        m_manager->setProxyRules(rules);
    }

    // The dialog runs its own event loop: it is answered from a timer,
    // with keys, as a user answers it.
    QStringList texts;
    // The copy is used up dialog by dialog, while answers stays whole for the counts and the
    // password check at the end.
    QStringList pending = answers;
    QTimer typist;
    // The function refers to local variables. The timer is declared after the lists it uses, so it
    // is gone before they are.
    connect(&typist, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // On a tick with no dialog up yet there is nothing to do, and the next one looks again.
        if (!dialog || !dialog->isVisible())
            return;
        QStringList labels;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        // Title and labels are joined into one text for each dialog. The checks after the download
        // compare it whole, so a label added, dropped or moved shows up.
        texts << dialog->windowTitle() + QLatin1String(" | ") + labels.join(QLatin1String(" | "));
        // A dialog more than the row expects is counted, and cancelled
        // rather than left open for ever.
        const QString answer = pending.isEmpty() ? QString() : pending.takeFirst();
        if (answer.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // User name, then password, in the order the dialog has them.
        const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
        // Inside this function a failed check returns from the function and not from the test, but
        // the test is marked as failed.
        QCOMPARE(fields.size(), 2);
        // The text is split at its first colon: the part before it is the user name, and all that
        // follows is the password, even if it holds more colons.
        QTest::keyClicks(fields.at(0), answer.section(QLatin1Char(':'), 0, 0));
        QTest::keyClicks(fields.at(1), answer.section(QLatin1Char(':'), 1));
        QTest::keyClick(fields.at(1), Qt::Key_Return);
    });
    typist.start(20);

    // The path decides who asks: the plain one leaves the question to the proxy, and the other one
    // makes the server ask.
    const QString via = proxy ? QStringLiteral("/file/") : QStringLiteral("/auth/file/");
    const QString statePath = m_tmp->filePath(QStringLiteral("state/state.json"));
    Download *first = nullptr;
    if (restored) {
        QUrl url = m_server->url(via + QStringLiteral("p.bin"));
        // The saved URL carries user name and password, which the restored row must still ask for.
        // The last check of the test is that the file does not hold the password.
        url.setUserInfo(QStringLiteral("alice:s3cret"));
        // A row saved while downloading starts again when it is restored, so no further step is
        // needed to get the dialog.
        QVERIFY(StateFile(statePath).setRows({ { url, m_tmp->path(), QString(),
                                                 QStringLiteral("Downloading"),
                                                 QStringLiteral("Downloading"), -1, 0 } }));
        // The file has to be written before this, so that the manager finds the row in it.
        m_manager->setStateFile(statePath);
        // Parented to the window, which uses it to the end of its destructor.
        auto *saved = new SavedList(m_manager.get(), m_window.get());
        m_window->setSavedList(saved);
        QVERIFY(m_window->restoreList(QString()).isEmpty());
        first = qobject_cast<Download *>(m_window->binding()->transferAt(0));
    } else {
        first = addDownload(via + QStringLiteral("p.bin"));
    }
    QVERIFY(first);
    // The spy is set up before the test goes back to the event loop, so that the end of the
    // download cannot be missed.
    QSignalSpy done(first, &Transfer::done);
    // The waiting runs the event loop in which the dialog comes up and the timer answers it.
    QVERIFY(done.wait(10000));
    // One dialog for each answer: fewer means that a question was not asked, and more that it was
    // asked again without need.
    QCOMPARE(texts.size(), answers.size());
    // The question names who asks, with host and port, and the realm in quotation marks. A proxy
    // is called one, so that the user does not give it the server's password.
    const QString server = proxy
        ? QStringLiteral("The proxy 127.0.0.1:%1 asks for a user name and password for "
                         "\u201ctest proxy\u201d.")
              .arg(logging.port())
        : QStringLiteral("127.0.0.1:%1 asks for a user name and password for "
                         "\u201cvelmora test\u201d.")
              .arg(m_server->port());
    const QString note =
        QStringLiteral("They are kept until the program ends, and never written to disk.");
    const QString title = proxy ? QStringLiteral("Proxy password") : QStringLiteral("Password");
    for (int i = 0; i < texts.size(); ++i) {
        // The first dialog has no such line. From the second on it tells why the user is asked
        // again.
        const QString refused = i > 0 ? QStringLiteral("\nThe last ones were refused.") : QString();
        QCOMPARE(texts.at(i), title + QLatin1String(" | ") + server + refused + QLatin1String(" | ")
                     + note + QLatin1String(" | &User name: | &Password:"));
    }
    if (!finished) {
        // The failure keeps the server's status and adds where a password was looked for.
        QCOMPARE(StatusText::sentence(*first),
                 QStringLiteral("Failed: HTTP 401 Unauthorized: the server wants a user name and "
                                "password; none was in the URL or ~/.netrc"));
        // The failed download must not leave a file that looks like a finished one.
        QVERIFY(finalFilesIn(m_tmp->path()).isEmpty());
        return;
    }
    QCOMPARE(StatusText::sentence(*first), QStringLiteral("Finished"));
    QVERIFY(fileContents(first->filePath()) == m_server->body);

    // Kept for the session: the next download from there asks nobody.
    Download *second = addDownload(via + QStringLiteral("q.bin"));
    QVERIFY(second);
    QSignalSpy secondDone(second, &Transfer::done);
    QVERIFY(secondDone.wait(10000));
    QCOMPARE(StatusText::sentence(*second), QStringLiteral("Finished"));
    // The timer still runs, so a dialog for the second download would have been recorded and
    // counted here.
    QCOMPARE(texts.size(), answers.size());
    // And not in the window's settings.
    m_window->close();
    QSettings settings(QCoreApplication::applicationName(), QCoreApplication::applicationName());
    // Reads in what the window wrote when it closed and writes out what is pending, so that the
    // file is up to date.
    settings.sync();
    // The last answer is the one that was accepted, so this is the password the program really
    // holds.
    const QByteArray password = answers.last().section(QLatin1Char(':'), 1).toUtf8();
    // The raw bytes of the file are searched, so the password would be found under whatever key it
    // was stored.
    QVERIFY(!fileContents(settings.fileName()).contains(password));
    // The saved list is checked only for the restored row, as it is the one case that uses such a
    // file.
    if (restored)
        QVERIFY(!fileContents(statePath).contains(password));
}

// Provides main() for this test program. The file included below it is generated by moc, and is
// needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_DownloaderWindow)
#include "tst_downloaderwindow.moc"
