// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The client in German, as a user with a German desktop meets it: this test
// runs under LANG=de_DE.UTF-8 (tests/downloader/CMakeLists.txt) and loads the
// built translations the way the program does.

#include "MyQDownloadTable.h"
#include "clienttranslations.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "savedlist.h"
#include "statefile.h"
#include "statustext.h"
#include "tablecolumns.h"
#include "testhttpserver.h"

#include <QAccessible>
#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {
// The type is qint64 so that the sizes and speeds built from it stay 64-bit: 3 * MiB is 3145728,
// the total that sizesHaveADecimalComma() expects to read as "3,00 MiB".
const qint64 MiB = 1024 * 1024;

// Qt's own German, where the system has it (qt6-translations-l10n,
// qttranslations5-l10n): key names such as "Leertaste".
bool qtSpeaksGerman()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 has this lookup as path(), Qt 5 as location(), and the version check compiles just one
    // of the two.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    // This tells that the catalogue file is installed, not that it has been loaded. Tests use the
    // answer to choose which wording to expect, so that they also pass on a system without Qt's
    // own translations.
    return QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm"));
}

// Returns the texts with their ampersands, which menusAndButtons() needs to find the mnemonic
// letters. The menu does not have to be open.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}
} // namespace

// initTestCase() installs the translations once, and init() then builds a new window for each test
// and each data row, so that its texts are looked up with the translations in place. Some tests
// read the window's widgets, and others run the program itself or work on a saved list without the
// window.
class tst_Translations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void menusAndButtons();
    void columnHeaders();
    void statusColumn_data();
    void statusColumn();
    void sizesHaveADecimalComma();
    void engineTexts_data();
    void engineTexts();
    void programSpeaksGerman();
    void savedListIsReadInTheReadersLanguage();

private:
    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    // The window gets this as a bare pointer, so the manager has to be destroyed after it. The
    // order of these members gives that, and so does the order in cleanup().
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<DownloaderWindow> m_window;
};

void tst_Translations::initTestCase()
{
    // The environment ctest gives this test, as the desktop gives the program.
    QCOMPARE(QLocale().language(), QLocale::German);
    // The return value names the language that was installed. If this or the locale check fails,
    // QtTest runs none of the tests, which would otherwise all fail on English texts.
    QCOMPARE(ClientTranslations::installForUser(QStringLiteral(VELMORA_TEST_TRANSLATIONS_DIR)),
             QStringLiteral("de"));
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
}

void tst_Translations::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString());
    m_window.reset(new DownloaderWindow(m_manager.get()));
    m_window->setOutputDirectory(m_tmp->path());
    m_window->resize(960, 400);
    m_window->show();
    // The tests read section sizes and open a menu with the mouse, which needs a window that is
    // really on the screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_Translations::cleanup()
{
    // The reverse of init(): the window goes before the manager it points to, then the server, and
    // last the directory that the downloads write to.
    m_window.reset();
    m_manager.reset();
    m_server.reset();
    m_tmp.reset();
}

void tst_Translations::menusAndButtons()
{
    const QList<QAction *> menus = m_window->menuBar()->actions();
    QVERIFY(!menus.isEmpty());
    auto *downloads = m_window->findChild<QMenu *>(QStringLiteral("downloadsMenu"));
    QVERIFY(downloads);
    // These are read straight from the menu's actions, without opening it, and still hold the
    // ampersands that the expected texts have too.
    const QStringList texts = menuTexts(downloads);
    for (const char *german : { "&Alle pausieren", "Alle fort&setzen", "Fer&tige entfernen",
                                "Feh&lgeschlagene entfernen", "Entfernen &rückgängig machen" })
        QVERIFY2(texts.contains(QString::fromUtf8(german)),
                 qPrintable(texts.join(QLatin1String(" | "))));
    // Each Alt+letter of the menu leads to one entry in German too.
    QSet<QChar> letters;
    for (const QString &text : texts) {
        const int amp = text.indexOf(QLatin1Char('&'));
        // An entry without an ampersand, or with one as its last character, has no mnemonic and
        // cannot clash.
        if (amp < 0 || amp + 1 >= text.size())
            continue;
        // Case does not matter for Alt+letter. "&Alle pausieren" gives "a" and "Alle fort&setzen"
        // gives "s"; a second entry with either letter fails the next check.
        const QChar letter = text.at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(text));
        letters.insert(letter);
    }

    auto *add = m_window->findChild<QPushButton *>(QStringLiteral("addButton"));
    QVERIFY(add);
    QCOMPARE(add->text(), QStringLiteral("&Hinzufügen"));
    auto *field = m_window->findChild<QLineEdit *>(QStringLiteral("urlField"));
    QVERIFY(field);
    QCOMPARE(field->placeholderText(),
             QStringLiteral("Herunterzuladende URL (http, https oder file)"));

    // The row menu, opened with the mouse on a paused row.
    auto *transfer = new FakeTransfer(QStringLiteral("a.bin"), 1000);
    m_window->binding()->add(transfer);
    transfer->set(Transfer::State::Paused);
    rightClick(m_window->table(), 0);
    QTRY_VERIFY(openMenu());
    const QStringList entries = menuEntries(openMenu());
    // The key's name comes from Qt's catalogue and the word before it from the client's, so
    // without Qt's German the menu reads "Fortsetzen [Space]".
    const QString space = qtSpeaksGerman() ? QStringLiteral("Leertaste") : QStringLiteral("Space");
    QVERIFY2(entries.contains(QStringLiteral("Fortsetzen [%1]").arg(space)),
             qPrintable(entries.join(QLatin1String(" | "))));
    // The name of the Delete key is asked of QKeySequence at run time, so the check holds with
    // Qt's German installed or not.
    QVERIFY2(
        entries.contains(QStringLiteral("Entfernen [%1]")
                             .arg(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText))),
        qPrintable(entries.join(QLatin1String(" | "))));
    // cleanup() does not look for open popups, so the menu is closed here, before its window is
    // destroyed.
    openMenu()->close();
}

void tst_Translations::columnHeaders()
{
    MyQDownloadTable *table = m_window->table();
    const QStringList german = { QStringLiteral("Vorgang"),  QStringLiteral("Name"),
                                 QString::fromUtf8("Größe"), QStringLiteral("Fortschritt"),
                                 QStringLiteral("Tempo"),    QStringLiteral("Status") };
    // This also guards the loop below, which uses the list's positions as column numbers. A new
    // column fails here until its German title is added to the list.
    QCOMPARE(table->columnCount(), german.size());
    // What the eye reads and what a screen reader says of each column.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    // Either pointer may be null, and both are used in the loop, so they are checked together
    // first.
    QVERIFY(iface && iface->tableInterface());
    for (int column = 0; column < german.size(); ++column) {
        QCOMPARE(table->horizontalHeaderItem(column)->text(), german.at(column));
        QCOMPARE(iface->tableInterface()->columnDescription(column), german.at(column));
    }
    const QString tip = table->horizontalHeaderItem(0)->toolTip();
    QVERIFY2(tip.startsWith(QStringLiteral("Angekreuzt")), qPrintable(tip));
    // The Operation column keeps the room its German title needs.
    QHeaderView *header = table->horizontalHeader();
    // The size hint is the width the header wants for its title. A narrower section would cut the
    // German word short.
    QVERIFY2(header->sectionSize(0) >= header->sectionSizeHint(0),
             qPrintable(QString::number(header->sectionSize(0))));
}

// The state travels as an int and is cast back in statusColumn(). The reason "x" of the failed row
// is no translatable text: it shows that the client translates its own prefix and passes the
// reason through.
void tst_Translations::statusColumn_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<TransferStatus>("status");
    QTest::addColumn<QString>("shown");

    QTest::newRow("waiting") << int(Transfer::State::Waiting) << TransferStatus()
                             << QStringLiteral("Wartet");
    QTest::newRow("paused") << int(Transfer::State::Paused) << TransferStatus()
                            << QStringLiteral("Pausiert");
    QTest::newRow("finished") << int(Transfer::State::Finished) << TransferStatus()
                              << QStringLiteral("Fertig");
    QTest::newRow("failed") << int(Transfer::State::Failed)
                            << TransferStatus::failed(QStringLiteral("x"))
                            << QStringLiteral("Fehlgeschlagen: x");
}

void tst_Translations::statusColumn()
{
    QFETCH(int, state);
    QFETCH(TransferStatus, status);
    QFETCH(QString, shown);
    auto *transfer = new FakeTransfer(QStringLiteral("a.bin"), 1000);
    m_window->binding()->add(transfer);
    transfer->set(Transfer::State(state), status);
    QTRY_COMPARE(cellText(m_window->table(), 0, TableColumn::Status), shown);
}

void tst_Translations::sizesHaveADecimalComma()
{
    // 1.5 of 3 MiB at 512 KiB/s, as the window's own estimator sees it.
    auto *transfer = new FakeTransfer(QStringLiteral("a.bin"), 3 * MiB);
    m_window->binding()->add(transfer);
    transfer->set(Transfer::State::Downloading);
    // Five reports, at 1, 1.125, 1.25, 1.375 and 1.5 MiB. The bound is included, so the last one
    // gives the "1,50" that is expected below.
    for (qint64 received = MiB; received <= 3 * MiB / 2; received += MiB / 8) {
        transfer->progress(received, MiB / 2);
        // The pauses spread the reports over more than half a second, because an estimate of speed
        // needs progress that takes time.
        QTest::qWait(130);
    }
    // The comparison stops after "noch ", since the time left depends on how fast the test itself
    // ran.
    QTRY_VERIFY2(cellText(m_window->table(), 0, TableColumn::Status)
                     .startsWith(QStringLiteral("1,50 MiB von 3,00 MiB, noch ")),
                 qPrintable(cellText(m_window->table(), 0, TableColumn::Status)));
}

// The numbers in the expected texts come from the row: 60 is in the path, and "1 von 2" is the
// first of the 2 retries set. The 404 row allows no retry and goes straight to its final text.
void tst_Translations::engineTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("start");

    QTest::newRow("failed") << QStringLiteral("/status/404") << 0
                            << QStringLiteral("Fehlgeschlagen: HTTP 404 Not Found");
    QTest::newRow("retrying") << QStringLiteral("/retryafter/1/60/a.bin") << 2
                              << QStringLiteral("Neuer Versuch in 60 s (1 von 2): HTTP 503");
}

// The real engine's texts, through the real window.
void tst_Translations::engineTexts()
{
    QFETCH(QString, path);
    QFETCH(int, retries);
    QFETCH(QString, start);
    // The limit is set before the URL is added, so that it is in force when the first answer
    // arrives.
    m_manager->setMaxRetries(retries);
    QVERIFY(m_window->addUrl(m_server->url(path).toString()));
    QTRY_VERIFY2(cellText(m_window->table(), 0, TableColumn::Status).startsWith(start),
                 qPrintable(cellText(m_window->table(), 0, TableColumn::Status)));
}

// The program as a German user runs it: its own messages and Qt's.
void tst_Translations::programSpeaksGerman()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment german;
    german.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));

    QProcess help;
    help.setProcessEnvironment(clientEnvironment(home.path(), german));
    help.start(QStringLiteral(VELMORA_DOWNLOADER_PATH), { QStringLiteral("--help") });
    QVERIFY(help.waitForFinished(60000));
    const QString helpText = QString::fromUtf8(help.readAllStandardOutput());
    QVERIFY2(helpText.contains(QStringLiteral("Herunterzuladende URLs.")), qPrintable(helpText));
    // The option and its placeholder are syntax, which a translation has to leave as it is.
    QVERIFY2(helpText.contains(QStringLiteral("--parallel <n>")), qPrintable(helpText));
    // This heading is QCommandLineParser's own, so it is German only where Qt's catalogue is
    // installed.
    if (qtSpeaksGerman())
        QVERIFY2(helpText.contains(QStringLiteral("Optionen:")), qPrintable(helpText));

    ClientProcess refused(
        QStringLiteral(VELMORA_DOWNLOADER_PATH),
        { QStringLiteral("--quit-when-done"), QStringLiteral("--parallel"), QStringLiteral("0") },
        home.path());
    // ClientProcess keeps the test's own (German) environment under its own.
    QCOMPARE(refused.finish(), 2);
    // The whole output is compared, so one more line of any kind fails the test. The 0 lies just
    // below the accepted range of 1 to 100.
    QCOMPARE(refused.messages(),
             QStringLiteral("velmora-downloader: --parallel erwartet eine ganze Zahl von 1 bis "
                            "100, nicht \u201e0\u201c\n"));

    ClientProcess failed(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                         { QStringLiteral("--quit-when-done"), QStringLiteral("--retries"),
                           QStringLiteral("0"), QStringLiteral("--output-dir"), home.path(),
                           m_server->url(QStringLiteral("/status/404")).toString() },
                         home.path());
    // A failed download ends the program with 1, while the refused option above ended it with 2.
    QCOMPARE(failed.finish(), 1);
    QVERIFY2(failed.messages().contains(QStringLiteral(": Fehlgeschlagen: HTTP 404 Not Found\n")),
             qPrintable(failed.messages()));
}

// A list saved by an English run reads "Fertig" here, and a German run keeps
// a state's bare name by its key, for a run in any other language.
void tst_Translations::savedListIsReadInTheReadersLanguage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The function given to setRows() below refers to this object, so it is declared before the
    // manager and the list and outlives both.
    FakeTransfer done(QStringLiteral("new.bin"), 10);
    DownloadManager manager;
    QVERIFY(manager.setStateFile(dir.filePath(QStringLiteral("state.json"))));
    const QUrl url(QStringLiteral("http://127.0.0.1:1/old.bin"));
    // The finished row's status text equals its state's key and can be translated on reading. The
    // failed row has a reason in its text, an unknown size of -1 and nothing received.
    QVERIFY(manager.stateFile()->setRows(
        { { url, dir.path(), QStringLiteral("old.bin"), QStringLiteral("Finished"),
            QStringLiteral("Finished"), 1000, 1000 },
          { url, dir.path(), QStringLiteral("bad.bin"), QStringLiteral("Failed"),
            QStringLiteral("Failed: HTTP 404 Not Found"), -1, 0 } }));
    SavedList list(&manager);
    const QList<Download *> restored = list.restore();
    QCOMPARE(restored.size(), 2);
    // restore() hands over bare pointers. These owners are declared after the manager and the
    // list, so the downloads are destroyed first.
    std::unique_ptr<Download> finished(restored.at(0));
    std::unique_ptr<Download> failed(restored.at(1));
    QCOMPARE(StatusText::sentence(*finished), QStringLiteral("Fertig"));
    // A reason is kept in the words it was told in.
    QCOMPARE(StatusText::sentence(*failed), QStringLiteral("Failed: HTTP 404 Not Found"));

    done.link = QUrl(QStringLiteral("http://127.0.0.1:1/new.bin"));
    done.folder = dir.path();
    done.set(Transfer::State::Finished);
    QCOMPARE(StatusText::sentence(done), QStringLiteral("Fertig"));
    // From here the list consists of this one transfer. The two restored downloads are not in it,
    // which is why one row is expected in the file.
    list.setRows([&done] { return QVector<Transfer *> { &done }; });
    QVERIFY(list.save());
    // A second reader on the same path sees what really reached the disk, not what the manager
    // holds in memory.
    StateFile saved(dir.filePath(QStringLiteral("state.json")));
    QVERIFY(saved.load());
    QCOMPARE(saved.rows().size(), 1);
    // The sentence on the screen was "Fertig", but the file has the key, which a run in another
    // language can translate again.
    QCOMPARE(saved.rows().first().statusText, QStringLiteral("Finished"));
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
