// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "rowactions.h"
#include "rowfilter.h"
#include "tabletestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QToolButton>

#include <memory>

// The search over the window's rows (Ctrl+F), typed as a user types it:
// rows hidden and shown, their numbers kept, the keys in the table, rows
// that come and go while a search is set.
class tst_RowFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these four by name: the first two once around the whole run, init() and
    // cleanup() around each data row too, so each row of typingFilters() gets a new window and
    // manager.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table of rows for the slot without the suffix. Qt
    // Test does not run it as a test of its own.
    void typingFilters_data();
    void typingFilters();
    void eachKeyNarrowsOrWidens();
    void escapeShowsAllRowsAgain();
    void keysInTheTableSkipHiddenRows();
    void resultsOpenOnTheFirstMatch_data();
    void resultsOpenOnTheFirstMatch();
    void deleteGoesOnToAShownRow();
    void rowsAddedWhileSearching();
    void rowsRemovedWhileSearching();
    void manyRowsComeAndGoWhileMostAreHidden();
    void pointedOutRowEndsTheSearch();
    void urlsHandedOverEndTheSearch();
    void countIsInTheLocalesNumbers_data();
    void countIsInTheLocalesNumbers();

private:
    // Adds one row to the window and returns its transfer, so that a test can rename it or read
    // its state later. The state defaults to Downloading.
    FakeTransfer *addFake(const QString &name, const QString &url,
                          Transfer::State state = Transfer::State::Downloading);
    void addFiveRows();
    // Ctrl+F, then the text typed key by key, then the short wait.
    void search(const QString &text);
    // Names of the rows in sight, from the table's own cells, so a test can check which downloads
    // are shown where removals have changed the row numbers.
    QStringList shownNames() const;
    // The text of the search count in the status bar, or an empty string while the label is absent
    // or hidden.
    QString count() const;
    // The focus widget is null while no window of the application is active, so the checks built
    // on this rely on init() having waited for the window to become active.
    QWidget *focused() const { return QApplication::focusWidget(); }

    // Members are destroyed in reverse order of declaration. The settings come first here and so
    // outlast the rest; the window comes after the manager it was given a pointer to, and goes
    // before it.
    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<MessageCapture> m_debug;
    std::unique_ptr<DownloadManager> m_manager; // outlives the window
    std::unique_ptr<DownloaderWindow> m_window;
    // These three are plain pointers taken from the current window. init() sets them again for
    // each test, and they must not be used after cleanup() has destroyed that window.
    MyQDownloadTable *m_table = nullptr;
    RowFilter *m_filter = nullptr;
    QLineEdit *m_searchField = nullptr;
    // The default locale found at the start. init() and countIsInTheLocalesNumbers() change the
    // default for the whole process, and cleanupTestCase() puts this one back.
    QLocale m_locale;
};

void tst_RowFilter::initTestCase()
{
    // The scratch settings are in place before the first window is built and stay for all the
    // tests, unlike the objects that init() makes anew.
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
    m_locale = QLocale();
}

void tst_RowFilter::cleanupTestCase()
{
    QLocale::setDefault(m_locale);
    // Qt 5 fades a line edit's clear button with an animation that has no
    // parent and deletes itself on its first tick after the button is gone.
    QTest::qWait(100);
}

void tst_RowFilter::init()
{
    // The expected texts hold grouped numbers such as "1,100", so the locale is fixed rather than
    // left to the machine. Setting it here also undoes the German locale that a row of
    // countIsInTheLocalesNumbers() leaves behind.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_debug.reset(new MessageCapture);
    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString());
    m_window.reset(new DownloaderWindow(m_manager.get()));
    m_window->setOutputDirectory(m_tmp->path());
    m_table = m_window->table();
    m_filter = m_window->rowFilter();
    // The field is found by its object name, so renaming the object in the window breaks each test
    // here at the check that follows.
    m_searchField = m_window->findChild<QLineEdit *>(QStringLiteral("searchField"));
    QVERIFY(m_searchField);
    m_window->resize(800, 400);
    m_window->show();
    // Key and focus tests need an active window: without one, focusWidget() gives null and the
    // checks in search() would fail for a reason that has nothing to do with the filter.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(!m_searchField->isVisible());
}

void tst_RowFilter::cleanup()
{
    // The window holds the manager's pointer, so it must go first. The temporary directory goes
    // last, after the objects that were told to write into it.
    m_window.reset();
    m_manager.reset();
    m_debug.reset();
    m_tmp.reset();
}

FakeTransfer *tst_RowFilter::addFake(const QString &name, const QString &url,
                                     Transfer::State state)
{
    auto *transfer = new FakeTransfer(name, 1000);
    // The link is set before the row is added, so the row has its URL from the start and a search
    // already under way can match on it at once.
    transfer->link = QUrl(url);
    m_window->binding()->add(transfer);
    // Progress and state change after the row exists, so they reach the table as they would for a
    // running download. A finished transfer gets 1000, the same number it was built with; the
    // other states stop at 100.
    transfer->progress(state == Transfer::State::Finished ? 1000 : 100);
    transfer->set(state);
    return transfer;
}

void tst_RowFilter::addFiveRows()
{
    // The five rows differ in what a search can find: "iso" in two cases of letters, an encoded
    // space in a path, a word found in a query alone, one https link among http ones, and a row
    // without a link. The row numbers 0 to 4 in the tests follow this order.
    addFake(QStringLiteral("debian-12.4.0-amd64-netinst.iso"),
            QStringLiteral("http://deb.example.org/cd/debian-12.4.0-amd64-netinst.iso"));
    addFake(QStringLiteral("notes.txt"), QStringLiteral("http://example.org/My%20Files/notes.txt"),
            Transfer::State::Paused);
    addFake(QStringLiteral("Ubuntu-24.04.ISO"),
            QStringLiteral("https://releases.example.com/ubuntu/Ubuntu-24.04.ISO"),
            Transfer::State::Finished);
    addFake(QStringLiteral("photo.jpg"), QStringLiteral("http://cdn.example.net/get?id=DEBIAN-logo"));
    // A simulated row: a name and no URL.
    addFake(QStringLiteral("demo.bin"), QString(), Transfer::State::Failed);
}

void tst_RowFilter::search(const QString &text)
{
    // The shortcut is sent to the window, not the field, because the field is hidden until the
    // shortcut shows it.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_searchField->isVisible());
    QCOMPARE(focused(), m_searchField);
    QTest::keyClicks(m_searchField, text);
    // The filter takes the text over after a short delay and without the spaces around it, so this
    // polls until it has the trimmed text. Once search() returns, the rows can be compared without
    // another wait.
    QTRY_COMPARE(m_filter->filterText(), text.trimmed());
}

QStringList tst_RowFilter::shownNames() const
{
    QStringList names;
    // The numbers from shownRows() are those of the whole table, hidden rows counted, so they can
    // be passed to cellText() as they are.
    for (const int row : shownRows(m_table))
        names << cellText(m_table, row, NameColumn);
    return names;
}

QString tst_RowFilter::count() const
{
    const QLabel *label = m_window->statusBar()->findChild<QLabel *>(QStringLiteral("searchCount"));
    // A hidden label counts as no text, so comparing with QString() checks that the count is gone
    // from sight, whatever text the label still holds.
    return label && label->isVisible() ? label->text() : QString();
}

void tst_RowFilter::typingFilters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QString>("count");
    QTest::newRow("in names, any case") << "iso" << QList<int>({ 0, 2 }) << "Showing 2 of 5";
    // Row 0 matches by its name, row 3 by "DEBIAN-logo" in its link; the name photo.jpg would not
    // match.
    QTest::newRow("in a URL's query") << "DEB" << QList<int>({ 0, 3 }) << "Showing 2 of 5";
    // The link of row 1 holds "My%20Files". It is found by "my files" because the search looks at
    // the decoded form and ignores case.
    QTest::newRow("a URL's %20 is a space") << "my files" << QList<int>({ 1 }) << "Showing 1 of 5";
    QTest::newRow("in a host") << "example.org" << QList<int>({ 0, 1 }) << "Showing 2 of 5";
    QTest::newRow("spaces around") << "  notes " << QList<int>({ 1 }) << "Showing 1 of 5";
    QTest::newRow("a row without URL") << "demo" << QList<int>({ 4 }) << "Showing 1 of 5";
    // Row 2 has the one https link. The colon matters little here, but it shows that the search
    // covers the link from its very start and not the host and path alone.
    QTest::newRow("the scheme") << "https:" << QList<int>({ 2 }) << "Showing 1 of 5";
    QTest::newRow("nothing") << "zzz" << QList<int>() << "Showing 0 of 5";
}

void tst_RowFilter::typingFilters()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, shown);
    QFETCH(QString, count);
    addFiveRows();
    // The names are noted before the search, so that the loop below can tell a hidden row from one
    // that was removed or moved.
    QStringList names;
    for (int row = 0; row < m_table->rowCount(); ++row)
        names << cellText(m_table, row, NameColumn);
    search(typed);
    QCOMPARE(shownRows(m_table), shown);
    // The local variable with the expected text hides the method of the same name, hence this->.
    QCOMPARE(this->count(), count);
    // Hidden, not removed: every row keeps its number.
    QCOMPARE(m_table->rowCount(), 5);
    for (int row = 0; row < m_table->rowCount(); ++row)
        QCOMPARE(cellText(m_table, row, NameColumn), names.at(row));
    QCOMPARE(m_window->binding()->count(), 5);
    if (typed == QLatin1String("iso"))
        QVERIFY(keepScreenshot(m_window.get(), QStringLiteral("search")));
}

void tst_RowFilter::eachKeyNarrowsOrWidens()
{
    addFiveRows();
    // Rows 0 and 4 have a "d" in their names and row 3 has one in its link. The link and name of
    // rows 1 and 2 have none.
    search(QStringLiteral("d"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 3, 4 }));
    QTest::keyClick(m_searchField, Qt::Key_E);
    // "de" finds the same rows as "d", so waiting for the rows would end before the filter had
    // run. Waiting for the filter's text makes the comparison after it count.
    QTRY_COMPARE(m_filter->filterText(), QStringLiteral("de"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 3, 4 }));
    QTest::keyClick(m_searchField, Qt::Key_B);
    QTRY_COMPARE(shownRows(m_table), QList<int>({ 0, 3 }));
    QTest::keyClick(m_searchField, Qt::Key_I);
    QTest::keyClick(m_searchField, Qt::Key_A);
    QTest::keyClick(m_searchField, Qt::Key_N);
    QTest::keyClick(m_searchField, Qt::Key_Minus);
    QTRY_COMPARE(shownRows(m_table), QList<int>({ 0, 3 }));
    // The text is now "debian-l". Row 0 goes on with "debian-12" and drops out, while row 3 has
    // "DEBIAN-logo" and stays.
    QTest::keyClick(m_searchField, Qt::Key_L);
    QTRY_COMPARE(shownRows(m_table), QList<int>({ 3 }));
    // Eight letters are in the field, "debian-l", so seven backspaces leave "d" and the rows of
    // the first step must come back.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(m_searchField, Qt::Key_Backspace);
    QTRY_COMPARE(m_filter->filterText(), QStringLiteral("d"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 3, 4 }));
    QCOMPARE(count(), QStringLiteral("Showing 3 of 5"));
    // Ctrl+F again selects what is there, and the next key replaces it.
    m_table->setFocus();
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(focused(), m_searchField);
    QTest::keyClicks(m_searchField, QStringLiteral("photo"));
    QTRY_COMPARE(shownRows(m_table), QList<int>({ 3 }));
    QCOMPARE(m_searchField->text(), QStringLiteral("photo"));
}

void tst_RowFilter::escapeShowsAllRowsAgain()
{
    addFiveRows();
    search(QStringLiteral("iso"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2 }));
    QTest::keyClick(m_searchField, Qt::Key_Escape);
    // No waiting from here on: Escape has to hide the field, empty it and show the rows before the
    // key press returns, unlike typing, which takes effect after a delay.
    QVERIFY(!m_searchField->isVisible());
    QCOMPARE(m_searchField->text(), QString());
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 1, 2, 3, 4 }));
    QCOMPARE(count(), QString());
    QCOMPARE(focused(), m_table);

    // Escape before the wait is over, and the close button.
    search(QStringLiteral("notes"));
    // The filter already works with "notes" while the field says "notesxyz". Escape has to drop
    // both the text in force and the one still waiting.
    QTest::keyClicks(m_searchField, QStringLiteral("xyz"));
    QTest::keyClick(m_searchField, Qt::Key_Escape);
    QCOMPARE(shownRows(m_table).size(), 5);
    QCOMPARE(m_filter->filterText(), QString());
    search(QStringLiteral("notes"));
    // The button goes the same way as Escape, so the same three results are checked: field hidden,
    // all rows shown, filter text empty.
    auto *close = m_window->findChild<QToolButton *>(QStringLiteral("searchCloseButton"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!m_searchField->isVisible());
    QCOMPARE(shownRows(m_table).size(), 5);
    QCOMPARE(m_filter->filterText(), QString());

    // Escape in the rows found does the same, once the field is closed
    // nothing.
    search(QStringLiteral("iso"));
    QTest::keyClick(m_searchField, Qt::Key_Return);
    QCOMPARE(focused(), m_table);
    QTest::keyClick(m_table, Qt::Key_Escape);
    QVERIFY(!m_searchField->isVisible());
    QCOMPARE(shownRows(m_table).size(), 5);
    QCOMPARE(focused(), m_table);
    // With the search closed, this Escape has nothing to end; the rows must stay as they are.
    QTest::keyClick(m_table, Qt::Key_Escape);
    QCOMPARE(shownRows(m_table).size(), 5);
}

void tst_RowFilter::keysInTheTableSkipHiddenRows()
{
    QList<FakeTransfer *> rows;
    for (int i = 0; i < 10; ++i) {
        // Even rows match "iso" and odd ones do not, neither in the name nor in the link, so each
        // shown row has a hidden neighbour that the keys must step over.
        const QString name = i % 2 == 0 ? QStringLiteral("a-%1.iso").arg(i)
                                        : QStringLiteral("b-%1.bin").arg(i);
        rows << addFake(name, QStringLiteral("http://127.0.0.1:1/") + name);
    }
    search(QStringLiteral("iso"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2, 4, 6, 8 }));
    // Enter goes to the rows found, the first one selected.
    QTest::keyClick(m_searchField, Qt::Key_Return);
    QCOMPARE(focused(), m_table);
    QTRY_COMPARE(selectedRows(m_table), QList<int>({ 0 }));
    QTest::keyClick(m_table, Qt::Key_Down);
    QCOMPARE(m_table->currentIndex().row(), 2);
    QTest::keyClick(m_table, Qt::Key_Down);
    QCOMPARE(m_table->currentIndex().row(), 4);
    // Row 9 is the last of the table but hidden, so Ctrl+End has to stop at 8.
    QTest::keyClick(m_table, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_table->currentIndex().row(), 8);
    QTest::keyClick(m_table, Qt::Key_Up);
    QCOMPARE(m_table->currentIndex().row(), 6);
    QTest::keyClick(m_table, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(m_table->currentIndex().row(), 0);
    // A selection over hidden rows keeps the shown ones alone.
    QTest::keyClick(m_table, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_table, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 2, 4 }));
    QTest::keyClick(m_table, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 2, 4, 6, 8 }));
    // So a key acts on the rows in sight, never on a hidden one.
    QTest::keyClick(m_table, Qt::Key_Space);
    // All ten began as Downloading. Space pauses the five selected rows, and an odd row found
    // paused would mean that the key had reached a hidden one.
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i)->state(),
                 i % 2 == 0 ? Transfer::State::Paused : Transfer::State::Downloading);

    // The rows shown again keep the place the keys were at.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(m_searchField, Qt::Key_Escape);
    QCOMPARE(focused(), m_table);
    // Closing the search does not widen the selection to the rows that come back. The current row
    // is still 4, where Shift+Down left it, and Down now goes to 5, which is shown again.
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 2, 4, 6, 8 }));
    QCOMPARE(m_table->currentIndex().row(), 4);
    QTest::keyClick(m_table, Qt::Key_Down);
    QCOMPARE(m_table->currentIndex().row(), 5);
}

void tst_RowFilter::resultsOpenOnTheFirstMatch_data()
{
    QTest::addColumn<bool>("currentMatches"); // the row the user was on is a match

    QTest::newRow("the current row is hidden") << false;
    QTest::newRow("the current row is the last match") << true;
}

// 200 rows, one match in ten, the user on the last row: the results are
// shown from the first match, wholly in view. Enter starts there, unless
// the row the user was on is a match: that one stays theirs.
void tst_RowFilter::resultsOpenOnTheFirstMatch()
{
    QFETCH(bool, currentMatches);

    // A low window, so that the twenty matches cannot all be in view at once; otherwise the check
    // that the last one is out of view would say nothing about scrolling.
    m_window->resize(700, 300);
    QTRY_COMPARE(m_window->height(), 300);
    for (int i = 0; i < 200; ++i) {
        // The matches are rows 3, 13 and so on up to 193. Row 199, where the user is, joins them
        // in the second case alone.
        const bool match = i % 10 == 3 || (currentMatches && i == 199);
        const QString name =
            (match ? QStringLiteral("match-%1.iso") : QStringLiteral("other-%1.bin")).arg(i);
        addFake(name, QStringLiteral("http://127.0.0.1:1/") + name);
    }
    m_table->scrollToBottom();
    leftClick(m_table, 199);
    QCOMPARE(m_table->currentIndex().row(), 199);

    search(QStringLiteral("match"));
    QCOMPARE(shownRows(m_table).first(), 3);
    // True when the name cell lies wholly inside the viewport, so a row cut off at an edge does
    // not count. A cell without a valid rectangle is out of view.
    const auto inView = [this](int row) {
        const QRect rect = m_table->visualItemRect(m_table->item(row, NameColumn));
        return rect.isValid() && m_table->viewport()->rect().contains(rect);
    };
    QTRY_VERIFY(inView(3));
    // The last match must be out of view, which shows that the list was scrolled back to the top
    // of the results and did not stay at the user's row.
    QVERIFY(!inView(currentMatches ? 199 : 193));
    QTest::keyClick(m_searchField, Qt::Key_Return);
    // Enter starts at the user's own row 199 if it matches, although the results opened at row 3,
    // and the view then has to follow to that row.
    const int start = currentMatches ? 199 : 3;
    QTRY_COMPARE(selectedRows(m_table), QList<int>({ start }));
    QTRY_VERIFY(inView(start));
}

void tst_RowFilter::deleteGoesOnToAShownRow()
{
    for (int i = 0; i < 6; ++i) {
        const QString name = i % 2 == 0 ? QStringLiteral("a-%1.iso").arg(i)
                                        : QStringLiteral("b-%1.bin").arg(i);
        addFake(name, QStringLiteral("http://127.0.0.1:1/") + name, Transfer::State::Paused);
    }
    // Of the six rows 0, 2 and 4 are shown: a-0, a-2 and a-4. Enter selects row 0, and Down skips
    // row 1 to reach row 2.
    search(QStringLiteral("iso"));
    QTest::keyClick(m_searchField, Qt::Key_Return);
    QTest::keyClick(m_table, Qt::Key_Down);
    QTRY_COMPARE(selectedRows(m_table), QList<int>({ 2 }));
    // Without a .part on disk there is nothing to ask.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(m_table->rowCount(), 5);
    QCOMPARE(shownNames(), QStringList({ QStringLiteral("a-0.iso"), QStringLiteral("a-4.iso") }));
    // The row below the one removed, had it been shown: the next shown one.
    QCOMPARE(selectedRows(m_table), QList<int>({ 3 }));
    QCOMPARE(cellText(m_table, 3, NameColumn), QStringLiteral("a-4.iso"));
    QCOMPARE(m_table->currentIndex().row(), 3);
    QTRY_COMPARE(count(), QStringLiteral("Showing 2 of 5"));
    // Again at the end of the list: the shown row above.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(shownNames(), QStringList({ QStringLiteral("a-0.iso") }));
    QCOMPARE(selectedRows(m_table), QList<int>({ 0 }));
    QTRY_COMPARE(count(), QStringLiteral("Showing 1 of 4"));
    // The last one shown: nothing is current, and a key acts on nothing.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QCOMPARE(shownNames(), QStringList());
    QCOMPARE(selectedRows(m_table), QList<int>());
    // Three hidden rows are left, all paused. The row count and the states checked below show that
    // neither Delete nor Space fell through to one of them.
    QTest::keyClick(m_table, Qt::Key_Delete);
    QTest::keyClick(m_table, Qt::Key_Space);
    QCOMPARE(m_table->rowCount(), 3);
    QTRY_COMPARE(count(), QStringLiteral("Showing 0 of 3"));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(m_window->binding()->transferAt(row)->state(), Transfer::State::Paused);
}

void tst_RowFilter::rowsAddedWhileSearching()
{
    addFiveRows();
    search(QStringLiteral("iso"));
    addFake(QStringLiteral("fedora.iso"), QStringLiteral("http://mirror.example/fedora.iso"));
    addFake(QStringLiteral("readme.md"), QStringLiteral("http://mirror.example/readme.md"));
    // A download that does not know its name yet, then learns it.
    FakeTransfer *unnamed = addFake(QStringLiteral("download"),
                                    QStringLiteral("http://mirror.example/get?id=7"));
    // The cast holds because row 2 was made by addFake(), which creates nothing but FakeTransfer
    // objects. The rename below needs that type.
    auto *ubuntu = static_cast<FakeTransfer *>(m_window->binding()->transferAt(2));
    QVERIFY(ubuntu);
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2, 5 }));
    QTRY_COMPARE(count(), QStringLiteral("Showing 3 of 8"));
    // Row 7 was hidden under its first name, and its link does not contain "iso" either. The new
    // name alone brings it into the results, with no key typed.
    unnamed->rename(QStringLiteral("arch.iso"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2, 5, 7 }));
    ubuntu->rename(QStringLiteral("noble.img"));
    // Still found by its URL.
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2, 5, 7 }));
    // The opposite of the rename of row 2: here the link does not match, so losing "iso" from the
    // name hides the row again.
    unnamed->rename(QStringLiteral("arch.img"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2, 5 }));
    QTRY_COMPARE(count(), QStringLiteral("Showing 3 of 8"));

    // Many at once, as pasted: each row is filtered as it comes.
    TestHttpServer server;
    QVERIFY(server.isListening());
    QStringList urls;
    for (int i = 0; i < 300; ++i)
        urls << server.url(QStringLiteral("/hang/paste-%1.%2").arg(i).arg(QLatin1String(i % 3 == 0 ? "iso" : "bin")))
                    .toString();
    m_window->addUrls(urls);
    // The 300 rows need not all be there when addUrls() returns, so the test waits for 8 + 300. A
    // third of them, those with i divisible by 3, end in "iso" and join the three shown before.
    QTRY_COMPARE(m_table->rowCount(), 308);
    QCOMPARE(shownRows(m_table).size(), 3 + 100);
    // The size alone could be right with the wrong rows. Link or name may match, as row 2 is now
    // called noble.img and is found by its link.
    for (const int row : shownRows(m_table))
        QVERIFY2(m_window->binding()->transferAt(row)->url().toString().contains(QLatin1String("iso"), Qt::CaseInsensitive)
                     || cellText(m_table, row, NameColumn).contains(QLatin1String("iso"), Qt::CaseInsensitive),
                 qPrintable(cellText(m_table, row, NameColumn)));
    QTRY_COMPARE(count(), QStringLiteral("Showing 103 of 308"));
    // The server is local to this function and goes before cleanup() takes the window, so the
    // downloads are paused while it still exists.
    m_window->rowActions()->pauseAllAction()->trigger();
}

void tst_RowFilter::rowsRemovedWhileSearching()
{
    addFiveRows();
    addFake(QStringLiteral("old.iso"), QStringLiteral("http://example.net/old.iso"),
            Transfer::State::Finished);
    addFake(QStringLiteral("old.txt"), QStringLiteral("http://example.net/old.txt"),
            Transfer::State::Finished);
    search(QStringLiteral("iso"));
    QCOMPARE(shownNames(), QStringList({ QStringLiteral("debian-12.4.0-amd64-netinst.iso"),
                                         QStringLiteral("Ubuntu-24.04.ISO"),
                                         QStringLiteral("old.iso") }));
    // A hidden row above shown ones goes: the shown rows move up and stay
    // shown, the hidden ones stay hidden.
    m_window->binding()->remove(m_window->binding()->transferAt(1));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 1, 4 }));
    QCOMPARE(shownNames(), QStringList({ QStringLiteral("debian-12.4.0-amd64-netinst.iso"),
                                         QStringLiteral("Ubuntu-24.04.ISO"),
                                         QStringLiteral("old.iso") }));
    QTRY_COMPARE(count(), QStringLiteral("Showing 3 of 6"));
    // Remove finished takes shown and hidden rows in one go.
    m_window->rowActions()->removeFinishedAction()->trigger();
    QCOMPARE(m_table->rowCount(), 3);
    QCOMPARE(shownNames(), QStringList({ QStringLiteral("debian-12.4.0-amd64-netinst.iso") }));
    QTRY_COMPARE(count(), QStringLiteral("Showing 1 of 3"));
    QTest::keyClick(m_searchField, Qt::Key_Escape);
    QCOMPARE(shownNames(), QStringList({ QStringLiteral("debian-12.4.0-amd64-netinst.iso"),
                                         QStringLiteral("photo.jpg"), QStringLiteral("demo.bin") }));
}

void tst_RowFilter::manyRowsComeAndGoWhileMostAreHidden()
{
    // Enough hidden rows that rows coming and going find them all shown
    // for the rest of the turn.
    const auto matching = [this] {
        QList<int> rows;
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (cellText(m_table, row, NameColumn).contains(QLatin1String("match")))
                rows << row;
        }
        return rows;
    };
    for (int i = 0; i < 1000; ++i) {
        // Matches are 50, 150 and so on up to 950, ten in all. Their numbers are even, so they are
        // paused and outlast the removal of finished rows further down; the odd rows are finished.
        const QString name = i % 100 == 50 ? QStringLiteral("match-%1.bin").arg(i)
                                           : QStringLiteral("file-%1.bin").arg(i);
        addFake(name, QStringLiteral("http://127.0.0.1:1/") + name,
                i % 2 ? Transfer::State::Finished : Transfer::State::Paused);
    }
    search(QStringLiteral("match"));
    QCOMPARE(shownRows(m_table).size(), 10);
    QTest::keyClick(m_searchField, Qt::Key_Return);
    QTest::keyClick(m_table, Qt::Key_Down);
    // Enter selects row 50, the first match, and Down goes to the next one at 150. This selection
    // is followed through the changes below.
    QTRY_COMPARE(selectedRows(m_table), QList<int>({ 150 }));

    // A hundred finished rows are added, twenty of them matches, which makes 30 shown of 1100.
    for (int i = 1000; i < 1100; ++i) {
        const QString name = i % 5 == 0 ? QStringLiteral("match-%1.bin").arg(i)
                                        : QStringLiteral("file-%1.bin").arg(i);
        addFake(name, QStringLiteral("http://127.0.0.1:1/") + name, Transfer::State::Finished);
    }
    // Nothing is painted before the search is back.
    QVERIFY(!m_table->viewport()->updatesEnabled());
    // Hiding is caught up with later in the event loop, and painting is off until then. The rows
    // can be compared once updates are enabled again; before that, shownRows() may give hidden
    // rows as shown.
    QTRY_VERIFY(m_table->viewport()->updatesEnabled());
    QCOMPARE(shownRows(m_table), matching());
    QCOMPARE(shownRows(m_table).size(), 30);
    QCOMPARE(selectedRows(m_table), QList<int>({ 150 }));
    QTRY_COMPARE(count(), QStringLiteral("Showing 30 of 1,100"));

    // Remove finished: 570 rows in one go, most of them hidden.
    m_window->rowActions()->removeFinishedAction()->trigger();
    // The 500 odd rows and the 100 added later are finished, so 1100 - 600 = 500 rows remain, with
    // the ten paused matches among them.
    QCOMPARE(m_table->rowCount(), 500);
    QTRY_VERIFY(m_table->viewport()->updatesEnabled());
    QCOMPARE(shownRows(m_table), matching());
    QCOMPARE(shownRows(m_table).size(), 10);
    QTRY_COMPARE(count(), QStringLiteral("Showing 10 of 500"));
    // The selected row stays selected, at its new number.
    QCOMPARE(selectedRows(m_table), QList<int>({ 75 }));
    QCOMPARE(cellText(m_table, 75, NameColumn), QStringLiteral("match-150.bin"));
    QTest::keyClick(m_table, Qt::Key_Down);
    QCOMPARE(cellText(m_table, m_table->currentIndex().row(), NameColumn),
             QStringLiteral("match-250.bin"));
}

void tst_RowFilter::pointedOutRowEndsTheSearch()
{
    addFiveRows();
    search(QStringLiteral("iso"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2 }));
    // Typed once more, a URL in the list is pointed out: its row must show.
    auto *urlField = m_window->findChild<QLineEdit *>(QStringLiteral("urlField"));
    QVERIFY(urlField);
    // The focus is set by hand because search() left it in the search field, and the last check
    // wants it still here once the search has ended.
    urlField->setFocus();
    QTest::keyClicks(urlField, QStringLiteral("http://example.org/My%20Files/notes.txt"));
    QTest::keyClick(urlField, Qt::Key_Return);
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Already in the list: notes.txt"));
    // Still five rows: the link belongs to row 1, which the search was hiding. It is selected
    // instead of being added a second time.
    QCOMPARE(m_table->rowCount(), 5);
    QCOMPARE(shownRows(m_table).size(), 5);
    QCOMPARE(selectedRows(m_table), QList<int>({ 1 }));
    QVERIFY(!m_searchField->isVisible());
    QCOMPARE(count(), QString());
    // The focus stays where the user typed.
    QCOMPARE(focused(), urlField);
}

// Another start hands its URLs to this window (see SingleInstance), which
// comes forward: rows that the search would hide end it, as a pasted one
// that does not match stays hidden.
void tst_RowFilter::urlsHandedOverEndTheSearch()
{
    TestHttpServer server;
    QVERIFY(server.isListening());
    addFiveRows();
    search(QStringLiteral("iso"));
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2 }));
    // addUrls() is the way of a pasted link: the new row 5 does not match, stays hidden, and the
    // search goes on.
    m_window->addUrls({ server.url(QStringLiteral("/hang/pasted.bin")).toString() });
    QCOMPARE(m_table->rowCount(), 6);
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2 }));
    QVERIFY(m_searchField->isVisible());

    // One that matches keeps the search.
    QCOMPARE(m_window->addHandedUrls({ server.url(QStringLiteral("/hang/kept.iso")).toString() }),
             1);
    // The handed link became row 6 and matches, so it is in sight without ending the search; row 5
    // stays hidden.
    QCOMPARE(shownRows(m_table), QList<int>({ 0, 2, 6 }));
    QVERIFY(m_searchField->isVisible());

    QCOMPARE(m_window->addHandedUrls({ server.url(QStringLiteral("/hang/a.bin")).toString(),
                                       server.url(QStringLiteral("/hang/b.txt")).toString() }),
             2);
    // Two links that do not match: had the search stayed, neither new row would be in sight. All
    // nine rows are shown instead, the pasted row 5 among them.
    QCOMPARE(m_table->rowCount(), 9);
    QCOMPARE(shownRows(m_table).size(), 9);
    QVERIFY(!m_searchField->isVisible());
    QCOMPARE(m_searchField->text(), QString());
    QTRY_COMPARE(count(), QString());
    m_window->rowActions()->pauseAllAction()->trigger();
}

void tst_RowFilter::countIsInTheLocalesNumbers_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("count");
    // The two rows differ in the grouping sign of 2000 alone, a comma for English and a point for
    // German.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << "Showing 3 of 2,000";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Showing 3 of 2.000";
}

void tst_RowFilter::countIsInTheLocalesNumbers()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, count);
    // The window was built by init() under the English locale. The German row passes if the count
    // is written with the default locale in force at the time of the search.
    QLocale::setDefault(locale);
    for (int i = 0; i < 2000; ++i) {
        // Below 2000, i % 700 == 5 holds for 5, 705 and 1405, which gives the three matches. They
        // are searched for in capitals, so case is ignored here too.
        const QString name = i % 700 == 5 ? QStringLiteral("match-%1.bin").arg(i)
                                          : QStringLiteral("file-%1.bin").arg(i);
        addFake(name, QStringLiteral("http://127.0.0.1:1/") + name, Transfer::State::Paused);
    }
    search(QStringLiteral("MATCH"));
    QCOMPARE(shownRows(m_table), QList<int>({ 5, 705, 1405 }));
    QCOMPARE(this->count(), count);
}

// Widgets need a QApplication, which this macro creates before it runs the tests. The .moc file
// has to be included after the class, because a class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(tst_RowFilter)
#include "tst_rowfilter.moc"
