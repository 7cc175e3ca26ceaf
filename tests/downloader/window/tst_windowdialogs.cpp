// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "application.h"
#include "clientsettings.h"
#include "commandline.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "hintlabel.h"
#include "settingsdialog.h"
#include "tabletestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

#include <memory>

namespace {
// Limit for the waits that poll a downloaded file. Such a wait ends as soon as the file holds the
// expected bytes, so a large value costs time only when a test fails.
const int NetworkTimeoutMs = 15000;

// The dialogs show paths with the platform's separators, while the manager and the settings file
// hold them with forward slashes. Expected field texts and error messages therefore go through
// here; values compared with outputDirectory() or a saved folder do not.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

// The Preferences dialog and the add dialog, opened from the window with
// their keys and used as a user uses them: keys typed into the fields,
// buttons clicked. What they did is read from the settings file on disk,
// the manager, the rows and the files downloaded.
class tst_WindowDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase() runs once, init() and cleanup() run around
    // each test, and once for each data row. Each other slot in this section is run as a test,
    // with its rows taken from the slot of the same name plus _data, so helpers belong in the
    // plain private section below.
    void initTestCase();
    void init();
    void cleanup();

    // Preferences
    void preferencesOpenWithTheirKeyAndFromTheMenu();
    void preferencesAreSavedAndApplied();
    void applyKeepsTheDialogOpen();
    void badFolderIsRefused_data();
    void badFolderIsRefused();
    void unsavableSettingsChangeNothing();
    void browseChoosesAFolder();
    void tildeIsTheHomeFolder();
    void commandLineValuesAreNotSaved();
    void speedLimitUnits_data();
    void speedLimitUnits();

    // Adding
    void addDialogAddsRowsIntoItsFolder();
    void badLinesAreNamedAndNothingIsAdded_data();
    void badLinesAreNamedAndNothingIsAdded();
    void checksumFieldIsForOneUrl_data();
    void checksumFieldIsForOneUrl();
    void addDialogKeys();

    // Both
    void dialogsShowAllTheyHold_data();
    void dialogsShowAllTheyHold();

private:
    // Asked afresh at each call, so a run of key clicks sent to focused() follows the focus as Tab
    // moves it. It is null while no window of the program is active, which is why the functions
    // that open a dialog fall back to the window.
    QWidget *focused() const { return QApplication::focusWidget(); }
    QString message() const { return m_window->statusBar()->currentMessage(); }
    QString path(const QString &name) const { return m_tmp->filePath(name); }
    // The dialog, opened with its key in the window.
    SettingsDialog *openPreferences();
    QDialog *openAddDialog();
    // Searches the whole tree below the dialog for both the type and the object name, and gives
    // null when either does not match. The object names set in the dialogs are thus part of what
    // these tests depend on.
    template<typename T> static T *child(QWidget *dialog, const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    // Types text into a field reached by its label's mnemonic, over what
    // it held.
    static void typeAt(QWidget *dialog, char mnemonic, const QString &text);
    static void click(QWidget *dialog, QDialogButtonBox::StandardButton which);
    // Types lines as a user does, Enter between them.
    static void typeLines(QWidget *field, const QString &text);

    // One settings store serves the whole run and is emptied before each test; the four members
    // after it are made anew each time. Members are destroyed in reverse order of declaration, so
    // the order here gives the same teardown as cleanup(): window, manager, server, folder.
    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<DownloadManager> m_manager; // outlives the window
    std::unique_ptr<DownloaderWindow> m_window;
};

// A failed check here makes Qt Test skip all the tests, so none of them runs without the scratch
// settings in place.
void tst_WindowDialogs::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
    QVERIFY2(m_settings->holdsFile(), qPrintable(m_settings->fileName()));
    // Qt's own folder chooser, which the keys reach on every platform.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// The order matters: the settings are emptied before the manager and the window exist, the server
// listens before a URL can be asked of it, and the window is given a manager that is already
// there.
void tst_WindowDialogs::init()
{
    m_settings->clear();
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString());
    m_window.reset(new DownloaderWindow(m_manager.get()));
    // Sets the folder for this run without saving it. The tests count on both effects: downloads
    // land in the temporary folder, and the Preferences dialog sees a folder that differs from the
    // saved one.
    m_window->setOutputDirectory(m_tmp->path());
    m_window->resize(800, 400);
    m_window->show();
    // Without an active window there is no focus widget, and shortcuts and Alt+letter keys would
    // not get where the tests send them.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Qt Test calls this after a failed test too. The window goes first because it uses the manager;
// the manager goes before the server its downloads talk to, and the folder they write into goes
// last.
void tst_WindowDialogs::cleanup()
{
    m_window.reset();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

// Reads the key from the action instead of naming it, since it differs between platforms. Null
// means there is no such action, it has no key, or the dialog did not come up, so callers check
// the result before using it.
SettingsDialog *tst_WindowDialogs::openPreferences()
{
    const auto *action = m_window->findChild<QAction *>(QStringLiteral("preferencesAction"));
    if (!action || action->shortcut().isEmpty())
        return nullptr;
    QTest::keySequence(focused() ? focused() : m_window.get(), action->shortcut());
    return waitForActiveWindow<SettingsDialog>("settingsDialog");
}

QDialog *tst_WindowDialogs::openAddDialog()
{
    QTest::keyClick(focused() ? focused() : m_window.get(), Qt::Key_N, Qt::ControlModifier);
    return waitForActiveWindow<QDialog>("addDialog");
}

// The mnemonic must be a lower-case letter from a to z: 'p' is 15 after 'a', so Qt::Key_A + 15 is
// Qt::Key_P. The field is whatever has the focus after Alt+letter. A failed check in here returns
// from this helper, not from the test that called it.
void tst_WindowDialogs::typeAt(QWidget *dialog, char mnemonic, const QString &text)
{
    QTest::keyClick(dialog, Qt::Key(Qt::Key_A + (mnemonic - 'a')), Qt::AltModifier);
    QWidget *field = QApplication::focusWidget();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing over the selection would do for most texts, but an empty text types nothing. Deleting
    // first makes the field empty then, as the "empty" row of badFolderIsRefused() needs.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// split() keeps empty parts, so blank lines survive: "a\n\nb" gives three parts and is typed as a,
// Enter, Enter, b.
void tst_WindowDialogs::typeLines(QWidget *field, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines.at(i));
    }
}

// For dialogs whose buttons are the standard ones of a QDialogButtonBox. The add dialog's own
// button is found by its name instead. As in typeAt(), a failed check leaves this helper and the
// calling test goes on.
void tst_WindowDialogs::click(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(which));
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

void tst_WindowDialogs::preferencesOpenWithTheirKeyAndFromTheMenu()
{
    const auto *action = m_window->findChild<QAction *>(QStringLiteral("preferencesAction"));
    QVERIFY(action);
    // The platform's key for Preferences where it has one, else Ctrl+,.
    const QList<QKeySequence> platformKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    QCOMPARE(action->shortcut(),
             platformKeys.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                    : platformKeys.first());

    // The QPointer turns null when the dialog is destroyed, not when it is merely hidden. Waiting
    // for !dialog, here and in the other tests, therefore checks that a closed dialog is also
    // deleted.
    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    auto *folder = child<QLineEdit>(dialog, "folderEdit");
    // Other tests rely on this: preferencesAreSavedAndApplied() starts typing right after opening
    // and expects to be in the folder field.
    QCOMPARE(focused(), folder);
    QCOMPARE(folder->text(), native(m_tmp->path()));
    QCOMPARE(child<QSpinBox>(dialog, "parallelSpin")->value(), m_manager->maxActive());
    QCOMPARE(child<QSpinBox>(dialog, "retriesSpin")->value(), m_manager->maxRetries());
    QCOMPARE(child<QSpinBox>(dialog, "connectionsSpin")->value(), 1);
    // Compared as text, because the spin box shows words instead of the number when there is no
    // limit.
    QCOMPARE(child<QSpinBox>(dialog, "rateSpin")->text(), QStringLiteral("No limit"));
    QVERIFY(!child<QCheckBox>(dialog, "verifyCheck")->isChecked());
    // The folder is this run's, not the saved default.
    QVERIFY(child<QLabel>(dialog, "overridesNote")->isVisible());

    // Tab goes through the fields in their order, then to the buttons.
    const QStringList order = { QStringLiteral("browseButton"), QStringLiteral("parallelSpin"),
                                QStringLiteral("retriesSpin"),  QStringLiteral("connectionsSpin"),
                                QStringLiteral("rateSpin"),     QStringLiteral("rateUnit"),
                                QStringLiteral("verifyCheck") };
    for (const QString &name : order) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        QWidget *now = focused();
        // A spin box's focus is on its line edit.
        while (now && now->objectName().isEmpty() && now->parentWidget() != dialog)
            now = now->parentWidget();
        // With no focus at all the name is empty, so the comparison fails with a readable message.
        // The climb to a named parent stops at the dialog's direct children, so a field without a
        // name fails in the same way.
        QCOMPARE(now ? now->objectName() : QString(), name);
    }
    QTest::keyClick(focused(), Qt::Key_Tab);
    // Any push button will do; which of them comes first is left open.
    QVERIFY(qobject_cast<QPushButton *>(focused()));

    QTest::keyClick(focused(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    // init() emptied the settings, so a missing key shows that Escape wrote nothing, not even the
    // values the dialog was showing.
    QVERIFY(!m_settings->saved(QStringLiteral("downloads/parallel")).isValid());
    // The Alt+S below is meant for the window's menu bar, so the window has to be active again
    // after the dialog has gone.
    QVERIFY(reactivate(m_window.get()));

    // Settings > Preferences, by keys alone.
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(openMenu());
    QCOMPARE(openMenu()->objectName(), QStringLiteral("settingsMenu"));
    chooseMenuEntry(openMenu(), QStringLiteral("Preferences"));
    dialog = waitForActiveWindow<SettingsDialog>("settingsDialog");
    QVERIFY(dialog);
    QTest::keyClick(focused(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
}

void tst_WindowDialogs::preferencesAreSavedAndApplied()
{
    // A row already in the list keeps its folder.
    QVERIFY(m_window->addUrl(m_server->url(QStringLiteral("/hang/old.bin")).toString()));
    // Fetched before the folder changes, to be compared with the old folder once the new one is in
    // use.
    const auto *old = qobject_cast<Download *>(m_window->binding()->transferAt(0));
    QVERIFY(old);

    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    // Not there yet: OK creates it.
    const QString folder = path(QStringLiteral("new/sub"));
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), native(folder));
    // Tab selects what a field holds, so that typing replaces it.
    QTest::keyClick(focused(), Qt::Key_Tab); // Browse
    // From here on the values depend on the tab order that
    // preferencesOpenWithTheirKeyAndFromTheMenu() checks: 7 parallel downloads, 2 retries, 3
    // connections, a rate of 2, its unit, then the check box. A field put between these would
    // shift each value typed after it.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), QStringLiteral("7"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), QStringLiteral("2"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), QStringLiteral("3"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), QStringLiteral("2"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    // With no limit set, the unit starts at its first entry, KiB/s, so one step down gives MiB/s.
    QTest::keyClick(focused(), Qt::Key_Down); // MiB/s
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Space);
    QVERIFY(child<QCheckBox>(dialog, "verifyCheck")->isChecked());
    // Enter is OK.
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);

    // The dialog takes a number and a unit, but the file and the manager hold bytes per second: 2
    // MiB/s is 2 * 1024 * 1024 = 2097152.
    const qint64 limit = 2 * 1024 * 1024;
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/folder")).toString(), folder);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/parallel")).toInt(), 7);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/retries")).toInt(), 2);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/connections")).toInt(), 3);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/speedLimit")).toLongLong(), limit);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/verifyChecksums")).toBool(), true);
    QVERIFY(QFileInfo(folder).isDir());

    // The same values again, now in the manager. Saving and applying are checked apart because
    // they can differ, as commandLineValuesAreNotSaved() shows.
    QCOMPARE(m_manager->outputDirectory(), folder);
    QCOMPARE(m_manager->maxActive(), 7);
    QCOMPARE(m_manager->maxRetries(), 2);
    QCOMPARE(m_manager->connectionsPerFile(), 3);
    QCOMPARE(m_manager->rateLimit(), limit);
    QVERIFY(m_manager->verifyPublishedChecksums());
    QCOMPARE(message(), QStringLiteral("Preferences saved."));
    // The status bar's control follows.
    QCOMPARE(m_window->findChild<QToolButton *>(QStringLiteral("speedLimitButton"))->text(),
             QStringLiteral("Speed limit: 2 MiB/s"));
    QVERIFY2(m_window->findChild<HintLabel *>()->fullText().contains(native(folder)),
             qPrintable(m_window->findChild<HintLabel *>()->fullText()));

    QCOMPARE(old->directory(), m_tmp->path());
    // A URL added now is saved in the new folder.
    QVERIFY(m_window->addUrl(m_server->url(QStringLiteral("/file/new.bin")).toString()));
    // The file is read again at each poll. One that is missing or still incomplete compares
    // unequal and the wait goes on.
    QTRY_COMPARE_WITH_TIMEOUT(fileContents(folder + QStringLiteral("/new.bin")), m_server->body,
                              NetworkTimeoutMs);
    QVERIFY(!QFile::exists(path(QStringLiteral("new.bin"))));
}

void tst_WindowDialogs::applyKeepsTheDialogOpen()
{
    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    typeAt(dialog, 'p', QStringLiteral("9"));
    QCOMPARE(focused(), child<QSpinBox>(dialog, "parallelSpin"));
    click(dialog, QDialogButtonBox::Apply);
    // Compared without waiting: Apply has to have taken effect by the time the click returns.
    QCOMPARE(m_manager->maxActive(), 9);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/parallel")).toInt(), 9);
    QVERIFY(dialog && dialog->isVisible());

    // Cancel leaves what Apply did and drops the rest.
    typeAt(dialog, 'r', QStringLiteral("0"));
    click(dialog, QDialogButtonBox::Cancel);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_manager->maxActive(), 9);
    QCOMPARE(m_manager->maxRetries(), 5);
    // The retries were not touched before Apply, yet they are in the file: Apply wrote the 5 that
    // the field showed. The 0 typed afterwards was dropped by Cancel.
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/retries")).toInt(), 5);
}

void tst_WindowDialogs::badFolderIsRefused_data()
{
    QTest::addColumn<QString>("folder"); // under the test's folder unless absolute
    QTest::addColumn<QString>("error"); // %1 the test's folder

    QTest::newRow("empty") << QString()
                           << QStringLiteral("Choose a folder to save the downloads in.");
    QTest::newRow("relative") << QStringLiteral("some/where")
                              << QStringLiteral("\u201csome/where\u201d is not a full path: start "
                                                "it with / (or ~ for your home folder).");
    // The file named here is written by the test itself, before the dialog opens.
    QTest::newRow("a file") << QStringLiteral("%1/file.txt")
                            << QStringLiteral("%1/file.txt is a file, not a folder.");
    // Root may write anywhere, but not below a file.
    QTest::newRow("below a file")
        << QStringLiteral("%1/file.txt/sub/dir")
        << QStringLiteral("%1/file.txt/sub/dir cannot be created: %1/file.txt is a file, not a "
                          "folder.");
}

void tst_WindowDialogs::badFolderIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, error);
    QVERIFY(writeFile(path(QStringLiteral("file.txt")), "not a folder"));
    folder = folder.arg(m_tmp->path());
    // One call to arg() fills each %1 in the text, so the last row, which names the folder twice,
    // needs no second argument. The folder to type gets the plain path, the message the native
    // one, as the dialog shows it.
    error = error.arg(native(m_tmp->path()));

    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    typeAt(dialog, 't', folder);
    // A good change next to the bad folder. It shows that the refusal covers the whole dialog: the
    // 9 stays in its field, while the manager keeps its 4.
    typeAt(dialog, 'p', QStringLiteral("9"));
    click(dialog, QDialogButtonBox::Ok);

    // The dialog stays, says why, and puts the cursor where the fault is.
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->errorText(), error);
    QVERIFY(child<QLabel>(dialog, "errorLabel")->isVisible());
    QCOMPARE(focused(), child<QLineEdit>(dialog, "folderEdit"));
    QCOMPARE(child<QSpinBox>(dialog, "parallelSpin")->value(), 9);
    // Nothing saved, nothing applied.
    QVERIFY(!QFile::exists(m_settings->fileName())
            || !m_settings->saved(QStringLiteral("downloads/parallel")).isValid());
    QCOMPARE(m_manager->maxActive(), 4);
    QCOMPARE(m_manager->outputDirectory(), m_tmp->path());
    QCOMPARE(fileContents(path(QStringLiteral("file.txt"))), QByteArray("not a folder"));

    // Put right, it goes through.
    typeAt(dialog, 't', path(QStringLiteral("right")));
    click(dialog, QDialogButtonBox::Ok);
    QTRY_VERIFY(!dialog);
    // The 9 was not typed again. It was still in its field from the refused attempt and goes
    // through together with the corrected folder.
    QCOMPARE(m_manager->maxActive(), 9);
    QCOMPARE(m_manager->outputDirectory(), path(QStringLiteral("right")));
}

void tst_WindowDialogs::unsavableSettingsChangeNothing()
{
    // A folder where the settings file should be: no one can write it.
    const QString file = m_settings->fileName();
    // A file of that name would keep mkpath() from making the folder. After init() there may be
    // none, so the result of the removal is not checked.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    typeAt(dialog, 'p', QStringLiteral("9"));
    click(dialog, QDialogButtonBox::Ok);
    // The folder is taken away before the checks, since a failed check returns at once and would
    // leave it in the place of the settings file for the tests that follow. The result is kept and
    // checked last.
    const bool removed = QDir(file).removeRecursively();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->errorText(),
             QStringLiteral("The settings cannot be saved to %1. Nothing was changed.")
                 .arg(native(file)));
    QCOMPARE(m_manager->maxActive(), 4);
    QVERIFY(removed);
}

void tst_WindowDialogs::browseChoosesAFolder()
{
    const QString picked = path(QStringLiteral("picked"));
    QVERIFY(QDir().mkpath(picked));
    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
    QPointer<QFileDialog> chooser = waitForActiveWindow<QFileDialog>("folderChooser");
    QVERIFY(chooser);
    QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
    // It opens where the field points.
    QCOMPARE(QDir(chooser->directory()).absolutePath(), m_tmp->path());
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QTest::keyClicks(name, picked);
    QTest::keyClick(name, Qt::Key_Return);
    // The choice comes back into the field only; the manager takes it when the dialog is accepted
    // below.
    QTRY_COMPARE(child<QLineEdit>(dialog, "folderEdit")->text(), native(picked));
    // Qt 5 gives the dialog back its activation only once the chooser is
    // gone, not merely hidden.
    QTRY_VERIFY(!chooser);
    QVERIFY(reactivate(dialog));
    QCOMPARE(focused(), child<QLineEdit>(dialog, "folderEdit"));
    // Enter in the folder field works as OK.
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_manager->outputDirectory(), picked);
}

void tst_WindowDialogs::tildeIsTheHomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    // With the home folder set to the temporary one, "~/isos" becomes the isos folder inside it,
    // and nothing is created in the real home folder.
    qputenv("HOME", QFile::encodeName(m_tmp->path()));
    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    typeAt(dialog, 't', QStringLiteral("~/isos"));
    click(dialog, QDialogButtonBox::Ok);
    // Put back as soon as the click has returned, so the dialog has to expand the ~ while it
    // handles the click.
    qputenv("HOME", home);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_manager->outputDirectory(), path(QStringLiteral("isos")));
    // The file holds the full path, not the ~ that was typed, so the saved folder no longer
    // depends on HOME.
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/folder")).toString(),
             path(QStringLiteral("isos")));
    QVERIFY(QFileInfo(path(QStringLiteral("isos"))).isDir());
}

void tst_WindowDialogs::commandLineValuesAreNotSaved()
{
    // Saved from an earlier run...
    {
        // The names have to lead to the same settings that ClientSettings::load() reads below. The
        // block ends before that call because the QSettings destructor writes out what is still
        // pending.
        QSettings saved(QCoreApplication::applicationName(), QCoreApplication::applicationName());
        saved.setValue(QStringLiteral("downloads/folder"), path(QStringLiteral("saved")));
        saved.setValue(QStringLiteral("downloads/parallel"), 3);
        saved.setValue(QStringLiteral("downloads/retries"), 2);
    }
    // ...and this run's command line over them, as the program does it.
    CommandLine commandLine;
    QVERIFY(commandLine.parse({ QStringLiteral("velmora-downloader"), QStringLiteral("--parallel"),
                                QStringLiteral("9"), QStringLiteral("--output-dir"),
                                path(QStringLiteral("given")), QStringLiteral("--max-retry-wait"),
                                QStringLiteral("30"), QStringLiteral("--lowest-speed"),
                                QStringLiteral("0") }));
    // The saved values go in first and the command line over them. The parallel downloads thus go
    // from 3 to 9, while the retries, which the command line does not give, stay at the saved 2.
    // The other way round, the saved values would win.
    ClientSettings::load().applyTo(m_manager.get());
    Application::configure(commandLine.options(), m_manager.get());
    QCOMPARE(m_manager->maxActive(), 9);
    QCOMPARE(m_manager->maxRetries(), 2);
    QCOMPARE(m_manager->outputDirectory(), path(QStringLiteral("given")));
    // A limit in bytes that are no whole KiB, as a command line may give.
    m_manager->setRateLimit(1500);

    QPointer<SettingsDialog> dialog = openPreferences();
    QVERIFY(dialog);
    QCOMPARE(child<QSpinBox>(dialog, "parallelSpin")->value(), 9);
    QCOMPARE(child<QLineEdit>(dialog, "folderEdit")->text(), native(path(QStringLiteral("given"))));
    // 1500 / 1024 is about 1.46, which the field shows as 1. The dialog can therefore not give the
    // exact limit back from what it shows, which matters for the check of 1500 after OK.
    QCOMPARE(child<QSpinBox>(dialog, "rateSpin")->value(), 1);
    QCOMPARE(child<QComboBox>(dialog, "rateUnit")->currentText(), QStringLiteral("KiB/s"));
    auto *note = child<QLabel>(dialog, "overridesNote");
    QVERIFY(note->isVisible());
    // The retries are missing from the list because the manager and the file agree on 2. The speed
    // limit is listed although it was set on the manager directly. The list is built with QLocale
    // so that its separators fit any locale the test runs in.
    QCOMPARE(note->text(),
             QStringLiteral("The command line set %1 for this run only. Saved, they stay as they "
                            "were unless you change them here.")
                 .arg(QLocale().createSeparatedList({ QStringLiteral("the folder"),
                                                      QStringLiteral("parallel downloads"),
                                                      QStringLiteral("the speed limit") })));

    typeAt(dialog, 'r', QStringLiteral("1"));
    click(dialog, QDialogButtonBox::Ok);
    QTRY_VERIFY(!dialog);
    // The retries were changed here: saved. The rest stays as it was saved.
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/retries")).toInt(), 1);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/parallel")).toInt(), 3);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/folder")).toString(),
             path(QStringLiteral("saved")));
    // No limit was saved, and the 1500 of this run must not get into the file. A key that is
    // absent reads as 0 here as well.
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/speedLimit")).toLongLong(), 0);
    // This run goes on as the command line said, exactly.
    QCOMPARE(m_manager->maxRetries(), 1);
    QCOMPARE(m_manager->maxActive(), 9);
    QCOMPARE(m_manager->outputDirectory(), path(QStringLiteral("given")));
    // Had the dialog applied its unchanged field, 1 KiB/s, this would be 1024. A field the user
    // leaves alone must not be written back to the manager.
    QCOMPARE(m_manager->rateLimit(), qint64(1500));
    // So do the values the dialog has no field for, neither saved nor reset.
    QCOMPARE(m_manager->maxServerPauseMs(), qint64(30 * 1000));
    QCOMPARE(m_manager->lowSpeedLimit(), qint64(0));
    // This value and the next were not in the earlier settings, so the file has to show the
    // defaults of ClientSettings and not the 30 and 0 of the command line.
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/maxRetryWait")).toInt(),
             ClientSettings().maxRetryWait);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/lowestSpeed")).toLongLong(),
             ClientSettings().lowestSpeed);

    // Changed here, an overridden value is saved like any other.
    QVERIFY(reactivate(m_window.get()));
    dialog = openPreferences();
    QVERIFY(dialog);
    // The field showed 9 from the command line while the file held 3. Once edited, the 5 goes to
    // both, and the override is over.
    typeAt(dialog, 'p', QStringLiteral("5"));
    click(dialog, QDialogButtonBox::Ok);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/parallel")).toInt(), 5);
    QCOMPARE(m_manager->maxActive(), 5);
}

// A whole number of MiB is shown in MiB, anything else in KiB rounded to the nearest. A limit that
// is not zero shows at least 1, because 0 stands for no limit: one byte gives 1 KiB/s.
void tst_WindowDialogs::speedLimitUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("unit"); // 0 KiB/s, 1 MiB/s

    const qint64 KiB = 1024;
    const qint64 MiB = 1024 * KiB;
    QTest::newRow("none") << qint64(0) << 0 << 0;
    QTest::newRow("a byte") << qint64(1) << 1 << 0;
    QTest::newRow("1500 bytes") << qint64(1500) << 1 << 0;
    QTest::newRow("1.5 KiB rounds up") << qint64(1536) << 2 << 0;
    QTest::newRow("512 KiB") << 512 * KiB << 512 << 0;
    QTest::newRow("1 MiB") << MiB << 1 << 1;
    // 1048577 bytes are no whole number of MiB, so the unit falls back to KiB: 1048577 / 1024
    // rounds to 1024.
    QTest::newRow("a byte over 1 MiB") << MiB + 1 << 1024 << 0;
    QTest::newRow("3 MiB") << 3 * MiB << 3 << 1;
    // In KiB this would be 1000000, one more than the largest number the field takes, 999999. In
    // MiB it is 1000000 / 1024, about 976.6, and rounds to 977.
    QTest::newRow("more than KiB can show") << 1000000 * KiB + 1 << 977 << 1;
    QTest::newRow("more than anything can show") << qint64(1) << 62 << 1;
}

void tst_WindowDialogs::speedLimitUnits()
{
    QFETCH(qint64, bytes);
    QFETCH(int, number);
    QFETCH(int, unit);
    // For this row the bytes and the number are set here and only the unit comes from the table,
    // so the tag must read the same in both places. The largest qint64 is about 8.8 million
    // million MiB, far above 999999, so the number stops at that maximum.
    if (QByteArray(QTest::currentDataTag()) == "more than anything can show") {
        bytes = std::numeric_limits<qint64>::max();
        number = 999999;
    }
    // No row expects a negative value, so an output that splitRate() left unset would show up as a
    // mismatch.
    int gotNumber = -1;
    int gotUnit = -1;
    SettingsDialog::splitRate(bytes, &gotNumber, &gotUnit);
    QCOMPARE(gotNumber, number);
    QCOMPARE(gotUnit, unit);
}

void tst_WindowDialogs::addDialogAddsRowsIntoItsFolder()
{
    const QString old = m_server->url(QStringLiteral("/file/old.bin")).toString();
    // Already in the list before the dialog opens. The same URL is typed again as the last line
    // below and has to be counted as a duplicate, not added.
    QVERIFY(m_window->addUrl(old));

    QPointer<QDialog> dialog = openAddDialog();
    QVERIFY(dialog);
    auto *urls = child<QPlainTextEdit>(dialog, "urlsEdit");
    QCOMPARE(focused(), urls);
    QCOMPARE(child<QLineEdit>(dialog, "folderEdit")->text(), native(m_tmp->path()));
    QTest::keyClicks(urls, m_server->url(QStringLiteral("/file/a.iso")).toString());
    // Two Enters leave the second line blank. The five lines are a.iso, a blank, an indented
    // comment, b.iso with its checksum, and the URL already listed, so just two of them can become
    // rows.
    QTest::keyClick(urls, Qt::Key_Return);
    QTest::keyClick(urls, Qt::Key_Return);
    QTest::keyClicks(urls, QStringLiteral("  # the second one"));
    QTest::keyClick(urls, Qt::Key_Return);
    // This one with its checksum.
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash(m_server->body, QCryptographicHash::Sha256).toHex());
    // The checksum is taken from the body the server sends, so this download can finish with a
    // good check. Two spaces part it from the URL.
    QTest::keyClicks(urls,
                     m_server->url(QStringLiteral("/file/b.iso")).toString()
                         + QStringLiteral("  sha256=") + sha256);
    QTest::keyClick(urls, Qt::Key_Return);
    QTest::keyClicks(urls, old);
    QCOMPARE(urls->blockCount(), 5);
    // Tab leaves the text for the folder.
    QTest::keyClick(urls, Qt::Key_Tab);
    QCOMPARE(focused(), child<QLineEdit>(dialog, "folderEdit"));
    const QString folder = path(QStringLiteral("isos"));
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), native(folder));
    QTest::mouseClick(child<QPushButton>(dialog, "addButton"), Qt::LeftButton);
    QTRY_VERIFY(!dialog);

    DownloadTableBinding *rows = m_window->binding();
    // Row 0 is the old URL, rows 1 and 2 are a.iso and b.iso in the order typed. The blank line,
    // the comment and the duplicate made no rows.
    QCOMPARE(rows->count(), 3);
    QCOMPARE(message(), QStringLiteral("Added 2 downloads. 1 was already in the list."));
    for (int row = 1; row < 3; ++row)
        QCOMPARE(rows->transferAt(row)->directory(), folder);
    QCOMPARE(rows->transferAt(0)->directory(), m_tmp->path());
    // A checksum belongs to the URL on its own line: the row before it must not pick it up.
    QVERIFY(qobject_cast<Download *>(rows->transferAt(1))->expectedChecksum().isNull());
    QCOMPARE(qobject_cast<Download *>(rows->transferAt(2))->expectedChecksum().toString(),
             QStringLiteral("sha256=") + sha256);
    QTRY_COMPARE_WITH_TIMEOUT(fileContents(folder + QStringLiteral("/a.iso")), m_server->body,
                              NetworkTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(fileContents(folder + QStringLiteral("/b.iso")), m_server->body,
                              NetworkTimeoutMs);
    // Waited for separately, because the file's contents alone do not tell that the checksum has
    // been compared and the row updated.
    QTRY_COMPARE(cellText(m_window->table(), 2, StatusColumn),
                 QStringLiteral("Finished (sha256 ok)"));
    // The folder of the next downloads is still the window's.
    QCOMPARE(m_manager->outputDirectory(), m_tmp->path());
}

void tst_WindowDialogs::badLinesAreNamedAndNothingIsAdded_data()
{
    QTest::addColumn<QStringList>("lines"); // "%1" a good URL of the server
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("selected"); // the line the cursor is on

    const QString head = QStringLiteral("Nothing was added. Correct or remove these lines:\n");
    QTest::newRow("one bad line") << QStringList { QStringLiteral("%1"),
                                                   QStringLiteral("ftp://example.org/x.iso"),
                                                   QStringLiteral("%1") }
                                  << head
            + QStringLiteral("Line 2: unsupported scheme \"ftp\" (http, https and file are "
                             "supported)")
                                  << QStringLiteral("ftp://example.org/x.iso");
    // Line numbers count each line as it stands in the text, blanks and comments included: the URL
    // without a host is the fourth line and the one with the bad port the sixth. Ports end at
    // 65535, so 99999 is out of range. The cursor goes to the first bad line.
    QTest::newRow("blank lines and comments count")
        << QStringList { QStringLiteral("# mirrors"), QString(),
                         QStringLiteral("%1"),        QStringLiteral("http:///nohost"),
                         QStringLiteral("%1"),        QStringLiteral("http://127.0.0.1:99999/x") }
        << head
            + QStringLiteral("Line 4: no host name\nLine 6: invalid port or port number out "
                             "of range")
        << QStringLiteral("http:///nohost");
    // Five bad lines are spelled out and the rest are counted: 7 - 5 gives "and 2 more".
    QTest::newRow("many bad lines")
        << QStringList { QStringLiteral("gopher://a/1"), QStringLiteral("gopher://a/2"),
                         QStringLiteral("gopher://a/3"), QStringLiteral("gopher://a/4"),
                         QStringLiteral("gopher://a/5"), QStringLiteral("gopher://a/6"),
                         QStringLiteral("gopher://a/7") }
        << head
            + QStringLiteral("Line 1: unsupported scheme \"gopher\" (http, https and file are "
                             "supported)\n")
            + QStringLiteral("Line 2: unsupported scheme \"gopher\" (http, https and file are "
                             "supported)\n")
            + QStringLiteral("Line 3: unsupported scheme \"gopher\" (http, https and file are "
                             "supported)\n")
            + QStringLiteral("Line 4: unsupported scheme \"gopher\" (http, https and file are "
                             "supported)\n")
            + QStringLiteral("Line 5: unsupported scheme \"gopher\" (http, https and file are "
                             "supported)\nand 2 more bad lines.")
        << QStringLiteral("gopher://a/1");
    QTest::newRow("a checksum too short")
        << QStringList { QStringLiteral("%1  sha256=3a7b") }
        << head + QStringLiteral("Line 1: a sha256 checksum has 64 hex digits, this one has 4")
        << QStringLiteral("%1  sha256=3a7b");
    QTest::newRow("an unknown algorithm")
        << QStringList { QStringLiteral("%1"), QStringLiteral("%1 crc32=0a0b0c0d") }
        << head
            + QStringLiteral("Line 2: unknown checksum algorithm \"crc32\" (sha256, sha512, "
                             "sha1, md5 are known)")
        << QStringLiteral("%1 crc32=0a0b0c0d");
    // Nothing here is wrong, there is just no URL. The message comes without the usual heading,
    // and no line is selected.
    QTest::newRow("no URL at all") << QStringList { QStringLiteral("# nothing"), QString() }
                                   << QStringLiteral("Type or paste the URLs to download, one a "
                                                     "line.")
                                   << QString();
}

void tst_WindowDialogs::badLinesAreNamedAndNothingIsAdded()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    QFETCH(QString, selected);
    const QString good = m_server->url(QStringLiteral("/file/good.iso")).toString();
    QString text = lines.join(QLatin1Char('\n'));
    // Each %1 is replaced, also when a text has several or none, so rows can mix good and bad
    // lines freely.
    text.replace(QLatin1String("%1"), good);
    selected.replace(QLatin1String("%1"), good);

    QPointer<QDialog> dialog = openAddDialog();
    QVERIFY(dialog);
    auto *urls = child<QPlainTextEdit>(dialog, "urlsEdit");
    // Pasted, as a list of URLs mostly is.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(urls, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(urls->toPlainText(), text);
    // Plain Enter would add a line to the text; with Ctrl it is the same as the add button.
    QTest::keyClick(urls, Qt::Key_Return, Qt::ControlModifier);

    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(child<QLabel>(dialog, "errorLabel")->text(), error);
    QVERIFY(child<QLabel>(dialog, "errorLabel")->isVisible());
    QCOMPARE(urls->toPlainText(), text);
    QCOMPARE(focused(), urls);
    // The first bad line is selected as a whole, so that typing replaces it.
    QCOMPARE(urls->textCursor().selectedText(), selected);
    // One bad line holds back the good ones too. Rows that mix both would otherwise leave an
    // unclear part of the list added.
    QCOMPARE(m_window->binding()->count(), 0);

    // Escape closes it, adding nothing.
    QTest::keyClick(urls, Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_window->binding()->count(), 0);
}

void tst_WindowDialogs::checksumFieldIsForOneUrl_data()
{
    QTest::addColumn<QStringList>("lines"); // "%1" a URL of the server
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<QString>("error");

    // 64 digits is the full length of a sha256 checksum. Both values are well formed, so the rows
    // that use them get past the format check and reach the error they are about.
    const QString a = QStringLiteral("a").repeated(64);
    const QString b = QStringLiteral("b").repeated(64);
    QTest::newRow("not hex") << QStringList { QStringLiteral("%1") } << QStringLiteral("sha256=xyz")
                             << QStringLiteral("Checksum: the sha256 checksum has \"x\" at "
                                               "position 1, not a hex digit");
    // Once %1 is replaced, the second line is the first URL with ".2" after it. The two URLs
    // differ, so the row does not depend on how duplicates are treated.
    QTest::newRow("several URLs")
        << QStringList { QStringLiteral("%1"), QStringLiteral("%1.2") }
        << QStringLiteral("sha256=") + a
        << QStringLiteral("The checksum field is for a single URL. For several, put each one's "
                          "checksum after it on its line: URL  sha256=\u2026");
    QTest::newRow("another on the line")
        << QStringList { QStringLiteral("%1  sha256=") + b } << QStringLiteral("sha256=") + a
        << QStringLiteral("The URL's line and the checksum field give different checksums; "
                          "keep one.");
}

void tst_WindowDialogs::checksumFieldIsForOneUrl()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, checksum);
    QFETCH(QString, error);
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QLatin1String("%1"), m_server->url(QStringLiteral("/file/x.iso")).toString());

    QPointer<QDialog> dialog = openAddDialog();
    QVERIFY(dialog);
    typeLines(focused(), text);
    typeAt(dialog, 'h', checksum);
    QCOMPARE(focused(), child<QLineEdit>(dialog, "checksumEdit"));
    QTest::keyClick(focused(), Qt::Key_Return);

    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(child<QLabel>(dialog, "errorLabel")->text(), error);
    // The cursor goes to the checksum field and not to the URLs, also in the row where the line
    // and the field disagree.
    QCOMPARE(focused(), child<QLineEdit>(dialog, "checksumEdit"));
    QCOMPARE(child<QPlainTextEdit>(dialog, "urlsEdit")->toPlainText(), text);
    QCOMPARE(child<QLineEdit>(dialog, "checksumEdit")->text(), checksum);
    QCOMPARE(m_window->binding()->count(), 0);
}

void tst_WindowDialogs::addDialogKeys()
{
    // Enter in the folder field adds; Ctrl+Enter in the text does too.
    QPointer<QDialog> dialog = openAddDialog();
    QVERIFY(dialog);
    QTest::keyClicks(focused(), m_server->url(QStringLiteral("/file/one.bin")).toString());
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), child<QLineEdit>(dialog, "folderEdit"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), child<QPushButton>(dialog, "browseButton"));
    // Back from Browse to the folder field, because Enter is to be tried from there.
    QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_window->binding()->count(), 1);

    // Ctrl+N has to reach the window, which must be active again once the first dialog has gone.
    QVERIFY(reactivate(m_window.get()));
    dialog = openAddDialog();
    QVERIFY(dialog);
    QTest::keyClicks(focused(), m_server->url(QStringLiteral("/file/two.bin")).toString());
    // The Enter key of the keypad has its own key code, so it is tried here;
    // badLinesAreNamedAndNothingIsAdded() uses the main one, Qt::Key_Return.
    QTest::keyClick(focused(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_window->binding()->count(), 2);
    QCOMPARE(message(), QStringLiteral("Added 1 download."));
    QTRY_COMPARE_WITH_TIMEOUT(fileContents(path(QStringLiteral("two.bin"))), m_server->body,
                              NetworkTimeoutMs);
}

void tst_WindowDialogs::dialogsShowAllTheyHold_data()
{
    // The name picks the dialog and is also the file name of its picture, so it should be usable
    // as one.
    QTest::addColumn<QString>("name");
    QTest::newRow("preferences") << QStringLiteral("preferences");
    QTest::newRow("add URLs") << QStringLiteral("add-urls");
}

void tst_WindowDialogs::dialogsShowAllTheyHold()
{
    // As a user would first meet them, with the folder a user has.
    QFETCH(QString, name);
    // Saved and applied alike, so the manager and the file agree. This replaces the temporary
    // folder that init() set, and the note about values of this run stays hidden.
    ClientSettings saved;
    saved.folder = QStringLiteral("/home/user/Downloads");
    QVERIFY(saved.save());
    saved.applyTo(m_manager.get());
    QPointer<QDialog> dialog;
    if (name == QLatin1String("preferences")) {
        dialog = openPreferences();
        QVERIFY(dialog);
        QVERIFY(!child<QLabel>(dialog, "overridesNote")->isVisible());
    } else {
        dialog = openAddDialog();
        QVERIFY(dialog);
        const QString base = QStringLiteral("https://deb.debian.org/debian-cd/12.4.0/amd64/");
        // Long URLs put the dialog to the test with realistic text in it. They are not fetched,
        // since the dialog is closed at the end without adding them.
        QTest::keyClicks(focused(),
                         base + QStringLiteral("iso-cd/debian-12.4.0-amd64-netinst.iso"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClicks(focused(), base + QStringLiteral("iso-dvd/debian-12.4.0-amd64-DVD-1.iso"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClicks(focused(), base + QStringLiteral("iso-cd/SHA256SUMS"));
    }

    // The picture first, to see what a failure below is about.
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(dialog->grab().save(
            QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png"))));
    // Within the screen (the offscreen one is 800x600), and no wider than
    // a long line of text.
    const QSize screen = dialog->screen()->availableGeometry().size();
    QVERIFY2(dialog->width() <= screen.width() && dialog->height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
    // Measured in widths of the letter x in the dialog's font, so the limit of 100 holds for any
    // font size. A failure reports the width in the same unit.
    const int x = dialog->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    QVERIFY2(dialog->width() <= 100 * x, qPrintable(QString::number(dialog->width() / x)));
    // Each Alt+letter leads to one place.
    QMap<QString, QString> mnemonics;
    // For a text such as "&Retries" the key is Alt+R; a text without a mnemonic gives an empty key
    // and is passed over. The map keeps the text for each key, so a clash names both places. A
    // failed check returns from this lambda only: the failure is recorded and the loops go on.
    const auto mnemonicOf = [&](const QString &text) {
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty())
            return;
        QVERIFY2(!mnemonics.contains(key),
                 qPrintable(QStringLiteral("%1: %2 and %3").arg(key, mnemonics.value(key), text)));
        mnemonics.insert(key, text);
    };
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        // A label's mnemonic moves the focus to its buddy. Without a buddy it leads nowhere, so
        // such labels, plain notes and errors among them, do not count.
        if (label->buddy())
            mnemonicOf(label->text());
    }
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        mnemonicOf(button->text());
    // Guards the check above: if no mnemonics were found at all, there could be no clash and it
    // would pass without having tested anything.
    QVERIFY(mnemonics.size() >= 3);
    // Everything inside, and every wrapped text with the lines it needs.
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        // Hidden widgets may not have been laid out, and those that are windows of their own, such
        // as popups, need not lie inside the dialog.
        if (!widget->isVisible() || widget->isWindow())
            continue;
        // Positions are relative to the direct parent, so the corner is mapped to the dialog
        // before the rectangles are compared. This finds widgets cut off at any depth of nesting.
        const QRect rect(widget->mapTo(dialog, QPoint()), widget->size());
        QVERIFY2(dialog->rect().contains(rect),
                 qPrintable(widget->objectName() + QLatin1Char(' ')
                            + QString::fromLatin1(widget->metaObject()->className())));
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // A wrapped label can be too low for its text while its width is fine, so its height
            // is compared with what the text needs at that width. A label on one line can only be
            // too narrow.
            if (label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(label->text()));
            else
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
    }
    dialog->close();
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_WindowDialogs)
#include "tst_windowdialogs.moc"
