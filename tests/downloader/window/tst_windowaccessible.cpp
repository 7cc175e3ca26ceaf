// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// The window's table as a screen reader meets it: the cells the client
// writes, walked through Qt's accessibility interfaces at the sizes people
// give the window. What is shown shortened ("700.00 M", "3 min", a Status
// cut to fit) reads in full words; the Operation box says what it does,
// what Space did is said, menu entries read without their keys, and every
// field of the dialogs has a name. Run once at scale 1 and once with
// QT_SCALE_FACTOR=2.

#include "MyQDownloadTable.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "tabletestsupport.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

class tst_WindowAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellsReadInWords_data();
    void cellsReadInWords();
    void operationBoxSaysWhatItDoes_data();
    void operationBoxSaysWhatItDoes();
    void spaceIsAnnounced();
    void rowMenuEntriesReadWithoutKeys();
    void dialogsNameEveryField_data();
    void dialogsNameEveryField();
    void screenReaderIsToldOfFocusAndSpace();

private:
    std::unique_ptr<ScratchSettings> m_settings;
};

void tst_WindowAccessible::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
}

void tst_WindowAccessible::cellsReadInWords_data()
{
    addWindowSizes();
}

void tst_WindowAccessible::cellsReadInWords()
{
    QFETCH(QSize, size);
    const qint64 MiB = 1024 * 1024;
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    qint64 now = 0;
    window.binding()->setClock([&now] { return now; });
    auto *resumed = new FakeTransfer(QStringLiteral("debian-12.4.0-amd64-DVD-1.iso"), 500 * MiB);
    auto *failed = new FakeTransfer(QStringLiteral("dataset-part-07.bin"), 700 * MiB);
    auto *paused = new FakeTransfer(QStringLiteral("notes.txt"));
    window.binding()->add(resumed);
    window.binding()->add(failed);
    window.binding()->add(paused);
    resumeHalfway(resumed, &now);
    failed->set(Transfer::State::Failed,
                QStringLiteral("Failed: connection refused (after 5 retries)"));
    paused->set(Transfer::State::Paused);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.size(), size);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window.table());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    const QStringList headers = { QStringLiteral("Operation"), QStringLiteral("Name"),
                                  QStringLiteral("Size"),      QStringLiteral("Progress"),
                                  QStringLiteral("Rate"),      QStringLiteral("Status") };
    for (int column = 0; column < headers.size(); ++column)
        QCOMPARE(table->columnDescription(column), headers.at(column));

    const auto name = [table](int row, int column) {
        QAccessibleInterface *cell = table->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
    };
    const auto checked = [table](int row) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        return cell && cell->state().checked;
    };

    // Whatever width the Status column has, it reads whole and in words.
    QCOMPARE(name(0, 1), QStringLiteral("debian-12.4.0-amd64-DVD-1.iso"));
    QCOMPARE(name(0, 2), QStringLiteral("500 mebibytes"));
    QCOMPARE(name(0, 3), QStringLiteral("27%"));
    QCOMPARE(name(0, 4), QStringLiteral("2.00 mebibytes per second"));
    QCOMPARE(name(0, 5),
             QStringLiteral("135 mebibytes of 500 mebibytes, 3 minutes left "
                            "(resumed at 119 mebibytes)"));
    QVERIFY(checked(0));
    QCOMPARE(name(1, 2), QStringLiteral("700 mebibytes"));
    QCOMPARE(name(1, 4), QString()); // not moving: no rate
    QCOMPARE(name(1, 5), QStringLiteral("Failed: connection refused (after 5 retries)"));
    QVERIFY(!checked(1));
    QCOMPARE(name(2, 2), QString()); // size not known
    QCOMPARE(name(2, 5), QStringLiteral("Paused"));
    QVERIFY(!checked(2));

    // The resume said, the reading follows the row back to amount and time.
    for (int step = 0; step < 24; ++step) {
        now += 250;
        resumed->progress(135 * MiB + step * MiB / 2, 2 * MiB);
    }
    QTRY_VERIFY(!name(0, 5).contains(QStringLiteral("resumed")));
    static const QRegularExpression amountAndTime(
        QStringLiteral("^1[45]\\d mebibytes of 500 mebibytes, 3 minutes left$"));
    QVERIFY2(amountAndTime.match(name(0, 5)).hasMatch(), qPrintable(name(0, 5)));
}

void tst_WindowAccessible::operationBoxSaysWhatItDoes_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("waiting") << int(Transfer::State::Waiting)
                             << QStringLiteral("Waiting \u2014 Space pauses");
    QTest::newRow("downloading") << int(Transfer::State::Downloading)
                                 << QStringLiteral("Running \u2014 Space pauses");
    QTest::newRow("finishing") << int(Transfer::State::Finishing)
                               << QStringLiteral("Finishing \u2014 cannot be paused now");
    QTest::newRow("paused") << int(Transfer::State::Paused)
                            << QStringLiteral("Paused \u2014 Space resumes");
    QTest::newRow("failed") << int(Transfer::State::Failed)
                            << QStringLiteral("Failed \u2014 Space tries again");
    QTest::newRow("finished") << int(Transfer::State::Finished)
                              << QStringLiteral("Finished \u2014 Enter opens the file");
}

void tst_WindowAccessible::operationBoxSaysWhatItDoes()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    auto *transfer = new FakeTransfer(QStringLiteral("a.bin"), 1000);
    window.binding()->add(transfer);
    transfer->set(Transfer::State(state));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window.table());
    QVERIFY(iface && iface->tableInterface());
    QAccessibleInterface *box = iface->tableInterface()->cellAt(0, 0);
    QVERIFY(box);
    QCOMPARE(box->text(QAccessible::Name), name);
    // The box's check state is read as well, as the table has it.
    QCOMPARE(box->state().checked, transfer->isActive());

    // The header says what the boxes are for, as its tooltip does.
    QAccessibleTableCellInterface *cell = box->tableCellInterface();
    QVERIFY(cell);
    const QList<QAccessibleInterface *> headers = cell->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->text(QAccessible::Name), QStringLiteral("Operation"));
    const QString description = headers.first()->text(QAccessible::Description);
    QVERIFY2(description.contains(QStringLiteral("press Space to pause or resume")),
             qPrintable(description));
    QCOMPARE(description, window.table()->horizontalHeaderItem(0)->toolTip());
}

void tst_WindowAccessible::spaceIsAnnounced()
{
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    auto *a = new FakeTransfer(QStringLiteral("a.bin"), 1000);
    auto *b = new FakeTransfer(QStringLiteral("b.bin"), 1000);
    window.binding()->add(a);
    window.binding()->add(b);
    a->set(Transfer::State::Downloading);
    b->set(Transfer::State::Downloading);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    MyQDownloadTable *table = window.table();
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(window.statusBar());
    QVERIFY(bar);
    const QString before = bar->text(QAccessible::Name);

    // What the key did, where a screen reader hears of it: the status bar's
    // name (Qt tells the reader of its change); nothing shows.
    leftClick(table, 0);
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(a->state(), Transfer::State::Paused);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("a.bin: Paused \u2014 Space resumes"));
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("a.bin: Running \u2014 Space pauses"));
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(bar->text(QAccessible::Name),
             QStringLiteral("2 downloads: Paused \u2014 Space resumes"));
    QVERIFY(window.statusBar()->currentMessage().isEmpty());
    QVERIFY(before != bar->text(QAccessible::Name));
}

void tst_WindowAccessible::rowMenuEntriesReadWithoutKeys()
{
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    auto *transfer = new FakeTransfer(QStringLiteral("a.bin"), 1000);
    window.binding()->add(transfer);
    transfer->set(Transfer::State::Paused);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    leftClick(window.table(), 0);
    QTest::keyClick(window.table(), Qt::Key_Menu);
    QTRY_VERIFY(openMenu() && openMenu()->isVisible());

    // Each entry by its name, the key apart, as a reader says "Remove,
    // Delete" rather than "Remove tab Del".
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(openMenu());
    QVERIFY(menu);
    QStringList names;
    QMap<QString, QString> keys;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface *entry = menu->child(i);
        if (!entry || entry->role() == QAccessible::Separator)
            continue;
        names << entry->text(QAccessible::Name);
        keys.insert(entry->text(QAccessible::Name), entry->text(QAccessible::Accelerator));
    }
    QCOMPARE(
        names,
        QStringList({ QStringLiteral("Resume"), QStringLiteral("Retry"), QStringLiteral("Remove"),
                      QStringLiteral("Open file"), QStringLiteral("Show in folder"),
                      QStringLiteral("Copy URL"), QStringLiteral("Speed Limit") }));
    QCOMPARE(keys.value(QStringLiteral("Resume")),
             QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText));
    QCOMPARE(keys.value(QStringLiteral("Remove")),
             QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText));
    // Shown as before, and the keys stay the table's: Space in the menu
    // fires no shortcut.
    QVERIFY(menuEntries(openMenu()).contains(QStringLiteral("Remove [Del]")));
    QTest::keyClick(openMenu(), Qt::Key_Space);
    QCOMPARE(transfer->state(), Transfer::State::Paused);
    QCOMPARE(transfer->resumes, 0);
    openMenu()->close();
}

void tst_WindowAccessible::dialogsNameEveryField_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("folderLabel");
    QList<QKeySequence> preferences = QKeySequence::keyBindings(QKeySequence::Preferences);
    QTest::newRow("Preferences") << (preferences.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                                           : preferences.first())
                                 << QStringLiteral("settingsDialog")
                                 << QStringLiteral("Save downloads to:");
    QTest::newRow("Add URLs") << QKeySequence(QKeySequence::New) << QStringLiteral("addDialog")
                              << QStringLiteral("Save to:");
}

void tst_WindowAccessible::dialogsNameEveryField()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, dialog);
    QFETCH(QString, folderLabel);
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keySequence(QApplication::focusWidget(), key);
    QDialog *opened = waitForActiveWindow<QDialog>(qPrintable(dialog));
    QVERIFY(opened);

    // Every field the focus lands on, the first one included, is named for
    // a screen reader; the folder's edit by its label.
    QWidget *first = QApplication::focusWidget();
    QVERIFY(first && opened->isAncestorOf(first));
    QStringList named;
    QWidget *field = first;
    do {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface);
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(),
                 qPrintable(QLatin1String(field->metaObject()->className()) + QLatin1Char(' ')
                            + field->objectName()));
        named << name;
        QTest::keyClick(field, Qt::Key_Tab);
        field = QApplication::focusWidget();
    } while (field && field != first && named.size() < 30);
    QCOMPARE(field, first);
    QVERIFY2(named.contains(folderLabel), qPrintable(named.join(QLatin1String(" | "))));
    QLineEdit *folder = opened->findChild<QLineEdit *>(QStringLiteral("folderEdit"));
    QVERIFY(folder);
    QCOMPARE(QAccessible::queryAccessibleInterface(folder)->text(QAccessible::Name), folderLabel);
    opened->reject();
}

void tst_WindowAccessible::screenReaderIsToldOfFocusAndSpace()
{
    // Qt sends events only to a screen reader's bridge: run where there is
    // one (tst_windowaccessible_atspi, on an AT-SPI bus under Xvfb, which
    // sets VELMORA_TEST_ATSPI).
    if (!qEnvironmentVariableIsSet("VELMORA_TEST_ATSPI") && !QAccessible::isActive())
        QSKIP("No screen reader's bridge is active here (an AT-SPI bus)");
    // The bridge comes up once the bus is there.
    QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, patienceMs),
             "The screen reader's bridge did not come up on the AT-SPI bus");
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    auto *a = new FakeTransfer(QStringLiteral("a.bin"), 1000);
    window.binding()->add(a);
    window.binding()->add(new FakeTransfer(QStringLiteral("b.bin"), 1000));
    a->set(Transfer::State::Downloading);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No window manager makes it active.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    MyQDownloadTable *table = window.table();
    QWidget *field = window.findChild<QWidget *>(QStringLiteral("urlField"));
    QVERIFY(field);

    // In by Tab, twice (the second time the view's current cell is the
    // same): each time the reader hears which cell the keys act on.
    for (int entry = 0; entry < 2; ++entry) {
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        AccessibleEvents events;
        QTest::keyClick(field, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);
        const auto cellTold = [&events, table] {
            for (const AccessibleEvents::Event &event : events.of(QAccessible::Focus, table)) {
                if (event.role == QAccessible::Cell && event.child >= 0
                    && (event.name == QStringLiteral("a.bin")
                        || event.name.startsWith(QStringLiteral("Running"))))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2(cellTold(), qPrintable(QString::number(entry)));
    }

    // Space said through the status bar's name, as it changes.
    AccessibleEvents events;
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(a->state(), Transfer::State::Paused);
    const QList<AccessibleEvents::Event> said =
        events.of(QAccessible::NameChanged, window.statusBar());
    QVERIFY(!said.isEmpty());
    QCOMPARE(said.last().name, QStringLiteral("a.bin: Paused \u2014 Space resumes"));
}

QTEST_MAIN(tst_WindowAccessible)
#include "tst_windowaccessible.moc"
