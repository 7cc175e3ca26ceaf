// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Speed limits in the window, as a user sets them: a row's own limit from
// its menu, the limit for all from the status bar and the Downloads menu,
// by keys and mouse; what the rows and the button then say, and what the
// settings keep.

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "rowactions.h"
#include "settingsdialog.h"
#include "speedlimitcontrol.h"
#include "speedlimitmenu.h"
#include "tablecolumns.h"
#include "tabletestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>

#include <memory>

namespace {
const int NetworkTimeoutMs = 15000;
const qint64 KiB = 1024;
const qint64 MiB = 1024 * KiB;

// The kept limit for all, as the settings file has it.
QVariant savedSetting()
{
    QSettings settings(QCoreApplication::applicationName(), QCoreApplication::applicationName());
    return settings.value(QStringLiteral("downloads/speedLimit"));
}
} // namespace

class tst_SpeedLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowMenuSetsTheRowsOwnLimit();
    void otherLimitIsTypedAndChecked();
    void severalRowsAtOnce();
    void statusBarSetsTheLimitForAll_data();
    void statusBarSetsTheLimitForAll();
    void commandLineHoldsForItsRunAlone();
    void statusBarAndPreferencesAgree();
    void preferencesReplaceTheCommandLinesLimit_data();
    void preferencesReplaceTheCommandLinesLimit();

private:
    Download *addDownload(const QString &path);
    QToolButton *speedButton() const
    {
        return m_window->findChild<QToolButton *>(QStringLiteral("speedLimitButton"));
    }
    QString rowTip(int row) const
    {
        return plainText(m_table->item(row, TableColumn::Name)->toolTip());
    }
    // Opens the row menu of row by a right-click and its Speed Limit
    // submenu by keys.
    QMenu *openRowLimitMenu(int row);
    SpeedLimitDialog *waitForDialog();

    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<DownloaderWindow> m_window;
    MyQDownloadTable *m_table = nullptr;
};

void tst_SpeedLimits::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
}

void tst_SpeedLimits::init()
{
    m_settings->clear();
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString());
    m_window.reset(new DownloaderWindow(m_manager.get()));
    m_window->setOutputDirectory(m_tmp->path());
    m_table = m_window->table();
    m_window->resize(900, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_SpeedLimits::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_window.reset();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

Download *tst_SpeedLimits::addDownload(const QString &path)
{
    const int before = m_window->binding()->count();
    if (!m_window->addUrl(m_server->url(path).toString())
        || m_window->binding()->count() != before + 1)
        return nullptr;
    return qobject_cast<Download *>(m_window->binding()->transferAt(before));
}

QMenu *tst_SpeedLimits::openRowLimitMenu(int row)
{
    rightClick(m_table, row);
    if (!QTest::qWaitFor([] { return openMenu() != nullptr; }, patienceMs))
        return nullptr;
    QMenu *rowMenu = openMenu();
    chooseMenuEntry(rowMenu, QStringLiteral("Speed Limit"));
    if (!QTest::qWaitFor([rowMenu] { return openMenu() && openMenu() != rowMenu; }, patienceMs))
        return nullptr;
    return openMenu();
}

SpeedLimitDialog *tst_SpeedLimits::waitForDialog()
{
    SpeedLimitDialog *dialog = nullptr;
    const auto visible = [&] {
        dialog = m_window->findChild<SpeedLimitDialog *>();
        return dialog && dialog->isVisible();
    };
    return QTest::qWaitFor(visible, patienceMs) ? dialog : nullptr;
}

// A row that is downloading gets a limit of its own from its menu: the
// engine holds it to that, the row's tooltip says so, and the menu shows it
// checked the next time.
void tst_SpeedLimits::rowMenuSetsTheRowsOwnLimit()
{
    Download *stalled = addDownload(QStringLiteral("/stall/slow.bin"));
    QVERIFY(stalled);
    QTRY_VERIFY_WITH_TIMEOUT(stalled->received() == 1000, NetworkTimeoutMs);

    QMenu *limits = openRowLimitMenu(0);
    QVERIFY(limits);
    QCOMPARE(menuEntries(limits),
             QStringList({ QStringLiteral("No limit"), QStringLiteral("64 KiB/s"),
                           QStringLiteral("256 KiB/s"), QStringLiteral("1 MiB/s"),
                           QStringLiteral("4 MiB/s"), QStringLiteral("16 MiB/s"),
                           QStringLiteral("Other…") }));
    QVERIFY(menuAction(limits, QStringLiteral("No limit"))->isChecked());
    chooseMenuEntry(limits, QStringLiteral("256 KiB/s"));
    QTRY_VERIFY(!openMenu());
    QCOMPARE(stalled->rateLimit(), 256 * KiB);
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("The download reads at most 256 KiB/s from now on."));
    QTRY_VERIFY2(rowTip(0).contains(QStringLiteral("Speed limit: 256 KiB/s for this download")),
                 qPrintable(rowTip(0)));
    // The limit for all is another matter.
    QCOMPARE(m_manager->rateLimit(), qint64(0));

    limits = openRowLimitMenu(0);
    QVERIFY(limits);
    QVERIFY(menuAction(limits, QStringLiteral("256 KiB/s"))->isChecked());
    QVERIFY(!menuAction(limits, QStringLiteral("No limit"))->isChecked());
    chooseMenuEntry(limits, QStringLiteral("No limit"));
    QTRY_VERIFY(!openMenu());
    QCOMPARE(stalled->rateLimit(), qint64(0));
    QTRY_VERIFY2(!rowTip(0).contains(QStringLiteral("Speed limit")), qPrintable(rowTip(0)));
}

// "Other..." asks for a rate as the command line takes it: OK waits for a
// rate, the line below says what the text means or what is wrong with it,
// and Cancel changes nothing.
void tst_SpeedLimits::otherLimitIsTypedAndChecked()
{
    Download *stalled = addDownload(QStringLiteral("/stall/slow.bin"));
    QVERIFY(stalled);
    QTRY_VERIFY_WITH_TIMEOUT(stalled->received() == 1000, NetworkTimeoutMs);

    QMenu *limits = openRowLimitMenu(0);
    QVERIFY(limits);
    chooseMenuEntry(limits, QStringLiteral("Other"));
    SpeedLimitDialog *dialog = waitForDialog();
    QVERIFY(dialog);
    QLineEdit *field = dialog->field();
    auto *meaning = dialog->findChild<QLabel *>(QStringLiteral("speedLimitMeaning"));
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("fast"));
    QCOMPARE(meaning->text(), QStringLiteral("Not a number of bytes per second."));
    QVERIFY(!ok->isEnabled());
    // Enter does nothing while the text is no rate.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(dialog->isVisible());

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1.5M"));
    QCOMPARE(meaning->text(), QStringLiteral("At most 1.50 MiB/s."));
    QVERIFY(ok->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!m_window->findChild<SpeedLimitDialog *>());
    QCOMPARE(stalled->rateLimit(), 1536 * KiB);
    QTRY_VERIFY2(rowTip(0).contains(QStringLiteral("Speed limit: 1.50 MiB/s for this download")),
                 qPrintable(rowTip(0)));

    // Shown as chosen, and offered again as it was typed.
    limits = openRowLimitMenu(0);
    QVERIFY(limits);
    QAction *other = menuAction(limits, QStringLiteral("Other"));
    QCOMPARE(other->text(), QStringLiteral("&Other (1.50 MiB/s)…"));
    QVERIFY(other->isChecked());
    chooseMenuEntry(limits, QStringLiteral("Other"));
    dialog = waitForDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->field()->text(), QStringLiteral("1536k"));
    QTest::keyClicks(dialog->field(), QStringLiteral("0"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("speedLimitMeaning"))->text(),
             QStringLiteral("No limit."));
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->findChild<SpeedLimitDialog *>());
    QCOMPARE(stalled->rateLimit(), 1536 * KiB);
}

// With several rows selected the limit goes to each that is not finished;
// the menu checks a limit only when they share it, and is off for rows that
// have nothing left to read.
void tst_SpeedLimits::severalRowsAtOnce()
{
    Download *finished = addDownload(QStringLiteral("/file/done.bin"));
    Download *first = addDownload(QStringLiteral("/stall/one.bin"));
    Download *second = addDownload(QStringLiteral("/stall/two.bin"));
    QVERIFY(finished && first && second);
    QTRY_VERIFY_WITH_TIMEOUT(finished->state() == Transfer::State::Finished
                                 && first->received() == 1000 && second->received() == 1000,
                             NetworkTimeoutMs);
    first->setRateLimit(64 * KiB);

    leftClick(m_table, 0);
    rightClick(m_table, 0);
    QTRY_VERIFY(openMenu());
    QVERIFY(!menuAction(openMenu(), QStringLiteral("Speed Limit"))->isEnabled());
    QTest::keyClick(openMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!openMenu());

    leftClick(m_table, 0);
    leftClick(m_table, 2, TableColumn::Name, Qt::ShiftModifier);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 1, 2 }));
    QMenu *limits = openRowLimitMenu(1);
    QVERIFY(limits);
    for (QAction *action : limits->actions())
        QVERIFY2(!action->isChecked(), qPrintable(action->text()));
    chooseMenuEntry(limits, QStringLiteral("4 MiB/s"));
    QTRY_VERIFY(!openMenu());
    QCOMPARE(first->rateLimit(), 4 * MiB);
    QCOMPARE(second->rateLimit(), 4 * MiB);
    QCOMPARE(finished->rateLimit(), qint64(0));
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("2 downloads read at most 4 MiB/s each from now on."));
}

void tst_SpeedLimits::statusBarSetsTheLimitForAll_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Tab and Space") << QStringLiteral("keys");
    QTest::newRow("a click") << QStringLiteral("mouse");
    QTest::newRow("the Downloads menu") << QStringLiteral("menu");
}

// The limit for all from the status bar, reached by keys or the mouse, or
// from the Downloads menu: the manager holds every download to it, the
// button says it, and the settings keep it for the next run.
void tst_SpeedLimits::statusBarSetsTheLimitForAll()
{
    QFETCH(QString, how);
    QToolButton *button = speedButton();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Speed limit: none"));
    QVERIFY(!savedSetting().isValid());

    QStringList entries;
    const auto choose = [&entries](const QString &entry) {
        return [&entries, entry](QMenu *menu) {
            entries = menuEntries(menu);
            chooseMenuEntry(menu, entry);
        };
    };
    if (how == QLatin1String("keys")) {
        m_table->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 10 && QApplication::focusWidget() != button; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        whenMenuOpens(this, choose(QStringLiteral("1 MiB/s")));
        QTest::keyClick(button, Qt::Key_Space);
    } else if (how == QLatin1String("mouse")) {
        whenMenuOpens(this, choose(QStringLiteral("1 MiB/s")));
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QTest::keyClick(m_window.get(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(openMenu());
        QMenu *downloads = openMenu();
        chooseMenuEntry(downloads, QStringLiteral("Speed Limit for All"));
        QTRY_VERIFY(openMenu() && openMenu() != downloads);
        choose(QStringLiteral("1 MiB/s"))(openMenu());
    }
    QTRY_COMPARE(m_manager->rateLimit(), MiB);
    QCOMPARE(entries.isEmpty() ? QStringLiteral("No limit") : entries.first(),
             QStringLiteral("No limit"));
    QCOMPARE(button->text(), QStringLiteral("Speed limit: 1 MiB/s"));
    QVERIFY2(button->toolTip().contains(QStringLiteral("at most 1 MiB/s")),
             qPrintable(button->toolTip()));
    QCOMPARE(savedSetting().toLongLong(), MiB);
    QTRY_VERIFY(!openMenu());

    // And lifted again, the same way.
    if (how == QLatin1String("menu")) {
        QTest::keyClick(m_window.get(), Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(openMenu());
        QMenu *downloads = openMenu();
        chooseMenuEntry(downloads, QStringLiteral("Speed Limit for All"));
        QTRY_VERIFY(openMenu() && openMenu() != downloads);
        QVERIFY(menuAction(openMenu(), QStringLiteral("1 MiB/s"))->isChecked());
        chooseMenuEntry(openMenu(), QStringLiteral("No limit"));
    } else {
        whenMenuOpens(this, choose(QStringLiteral("No limit")));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_COMPARE(m_manager->rateLimit(), qint64(0));
    QCOMPARE(button->text(), QStringLiteral("Speed limit: none"));
    QCOMPARE(savedSetting().toLongLong(), qint64(0));
}

// At start the saved limit applies, unless the command line gave one: that
// holds for the run, and the saved one stays until the user chooses again.
void tst_SpeedLimits::commandLineHoldsForItsRunAlone()
{
    SpeedLimitControl::saveLimit(2 * MiB);
    QCOMPARE(SpeedLimitControl::savedLimit(), 2 * MiB);
    SpeedLimitControl *control = m_window->speedLimitControl();
    control->applyAtStart(-1);
    QCOMPARE(m_manager->rateLimit(), 2 * MiB);
    QCOMPARE(speedButton()->text(), QStringLiteral("Speed limit: 2 MiB/s"));

    control->applyAtStart(512 * KiB);
    QCOMPARE(m_manager->rateLimit(), 512 * KiB);
    QCOMPARE(speedButton()->text(), QStringLiteral("Speed limit: 512 KiB/s"));
    QVERIFY2(speedButton()->toolTip().contains(QStringLiteral("--limit-rate")),
             qPrintable(speedButton()->toolTip()));
    QCOMPARE(savedSetting().toLongLong(), 2 * MiB);

    // --limit-rate 0: no limit this time, the saved one kept.
    control->applyAtStart(0);
    QCOMPARE(m_manager->rateLimit(), qint64(0));
    QCOMPARE(savedSetting().toLongLong(), 2 * MiB);

    // The user's own choice is kept.
    whenMenuOpens(this, [](QMenu *menu) { chooseMenuEntry(menu, QStringLiteral("64 KiB/s")); });
    QTest::mouseClick(speedButton(), Qt::LeftButton);
    QTRY_COMPARE(m_manager->rateLimit(), 64 * KiB);
    QCOMPARE(savedSetting().toLongLong(), 64 * KiB);
    QVERIFY(!speedButton()->toolTip().contains(QStringLiteral("--limit-rate")));

    // A damaged setting is no limit, not a refusal to start.
    QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName())
        .setValue(QStringLiteral("downloads/speedLimit"), QStringLiteral("fast"));
    QCOMPARE(SpeedLimitControl::savedLimit(), qint64(0));
    QSettings(QCoreApplication::applicationName(), QCoreApplication::applicationName())
        .setValue(QStringLiteral("downloads/speedLimit"), -5);
    QCOMPARE(SpeedLimitControl::savedLimit(), qint64(0));
}

// The status bar's button and the Preferences' field are one setting: each
// shows what the other chose, and both keep it in the same key.
void tst_SpeedLimits::statusBarAndPreferencesAgree()
{
    QToolButton *button = speedButton();
    QVERIFY(button);
    whenMenuOpens(this, [](QMenu *menu) { chooseMenuEntry(menu, QStringLiteral("256 KiB/s")); });
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(m_manager->rateLimit(), 256 * KiB);
    QTRY_VERIFY(!openMenu());

    const auto *preferences = m_window->findChild<QAction *>(QStringLiteral("preferencesAction"));
    QVERIFY(preferences && !preferences->shortcut().isEmpty());
    QTest::keySequence(m_table, preferences->shortcut());
    auto *dialog = waitForActiveWindow<SettingsDialog>("settingsDialog");
    QVERIFY(dialog);
    auto *rate = dialog->findChild<QSpinBox *>(QStringLiteral("rateSpin"));
    auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("rateUnit"));
    QVERIFY(rate && unit);
    QCOMPARE(rate->value(), 256);
    QCOMPARE(unit->currentText(), QStringLiteral("KiB/s"));
    // The limit came from no command line.
    const QString overrides = dialog->findChild<QLabel *>(QStringLiteral("overridesNote"))->text();
    QVERIFY2(!overrides.contains(QStringLiteral("speed")), qPrintable(overrides));

    // Alt+S reaches the number; Enter is OK.
    QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), rate);
    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rate, QStringLiteral("4"));
    QTest::keyClick(rate, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), unit);
    QTest::keyClick(unit, Qt::Key_Down); // MiB/s
    QPointer<SettingsDialog> guard(dialog);
    QTest::keyClick(unit, Qt::Key_Return);
    QTRY_VERIFY(!guard);
    QCOMPARE(m_manager->rateLimit(), 4 * MiB);
    QCOMPARE(button->text(), QStringLiteral("Speed limit: 4 MiB/s"));
    QCOMPARE(savedSetting().toLongLong(), 4 * MiB);
    QStringList checked;
    whenMenuOpens(this, [&checked](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->isChecked())
                checked << action->text().remove(QLatin1Char('&'));
        }
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(checked, QStringList { QStringLiteral("4 MiB/s") });
}

void tst_SpeedLimits::preferencesReplaceTheCommandLinesLimit_data()
{
    QTest::addColumn<QString>("field"); // the spin box typed into, "1" there
    QTest::addColumn<bool>("fromCommandLine"); // what the tooltip says after OK
    QTest::addColumn<qint64>("limit");

    // 1 KiB/s: the unit stays as it was.
    QTest::newRow("the speed limit") << QStringLiteral("rateSpin") << false << KiB;
    // The limit is still the command line's, and the button says so.
    QTest::newRow("another setting") << QStringLiteral("parallelSpin") << true << 512 * KiB;
}

// A limit typed into the Preferences replaces the one --limit-rate gave for
// this run, and the status bar's button no longer puts it down to the
// command line.
void tst_SpeedLimits::preferencesReplaceTheCommandLinesLimit()
{
    QFETCH(QString, field);
    QFETCH(bool, fromCommandLine);
    QFETCH(qint64, limit);
    SpeedLimitControl::saveLimit(2 * MiB);
    m_window->speedLimitControl()->applyAtStart(512 * KiB);
    QToolButton *button = speedButton();
    QVERIFY2(button->toolTip().contains(QStringLiteral("--limit-rate")),
             qPrintable(button->toolTip()));

    const auto *preferences = m_window->findChild<QAction *>(QStringLiteral("preferencesAction"));
    QVERIFY(preferences);
    QTest::keySequence(m_table, preferences->shortcut());
    auto *dialog = waitForActiveWindow<SettingsDialog>("settingsDialog");
    QVERIFY(dialog);
    auto *spin = dialog->findChild<QSpinBox *>(field);
    QVERIFY(spin);
    spin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QStringLiteral("1"));
    QPointer<SettingsDialog> guard(dialog);
    QTest::keyClick(spin, Qt::Key_Return);
    QTRY_VERIFY(!guard);

    QCOMPARE(m_manager->rateLimit(), limit);
    QCOMPARE(savedSetting().toLongLong(), fromCommandLine ? 2 * MiB : limit);
    const QString tip = button->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("at most %1/s").arg(fromCommandLine ? QStringLiteral("512 KiB") : QStringLiteral("1 KiB"))),
             qPrintable(tip));
    QCOMPARE(tip.contains(QStringLiteral("--limit-rate")), fromCommandLine);
    QCOMPARE(tip.contains(QStringLiteral("kept for later runs")), !fromCommandLine);
}

QTEST_MAIN(tst_SpeedLimits)
#include "tst_speedlimits.moc"
