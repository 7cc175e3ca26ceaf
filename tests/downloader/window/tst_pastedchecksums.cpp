// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "tabletestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

// "URL  sha256=HEX" lines pasted into the window, with real keys: each row
// gets its checksum and shows what the check found; a bad checksum is named
// and adds nothing.
class tst_PastedChecksums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pastedLinesCarryTheirChecksums();
    void typedLineWithABadChecksumIsRefused();
    void addDialogLinesCarryChecksums();
    void addDialogChecksumField();

private:
    // Each test gets a fresh server from init(), so an address is good only within the test that
    // built it.
    QString url(const char *name) const
    {
        return m_server->url(QStringLiteral("/file/") + QLatin1String(name)).toString();
    }
    // Gives null when the row's transfer is not a Download, as qobject_cast does; the pasted rows
    // must be real downloads for their checksum to be read.
    Download *downloadAt(int row) const
    {
        return qobject_cast<Download *>(m_window->binding()->transferAt(row));
    }
    // Hashes the body the server holds, so the expected value follows whatever that body is. The
    // result is 64 lower-case hex digits, the form the window's messages are compared with.
    QString sha256() const
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(m_server->body, QCryptographicHash::Sha256).toHex());
    }

    // Made once for the whole run and kept while the members below are made anew for each test.
    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<MessageCapture> m_debug; // the table's trace of each row
    // The window is given a bare pointer to the manager. Declared before the window, the manager
    // is also destroyed after it if cleanup() has not run.
    std::unique_ptr<DownloadManager> m_manager;
    std::unique_ptr<DownloaderWindow> m_window;
    // Both point at widgets the window owns, so they are valid only from init() until cleanup()
    // resets the window.
    MyQDownloadTable *m_table = nullptr;
    QLineEdit *m_field = nullptr;
};

void tst_PastedChecksums::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
}

void tst_PastedChecksums::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_server.reset(new TestHttpServer);
    QVERIFY(m_server->isListening());
    m_debug.reset(new MessageCapture);
    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString());
    m_window.reset(new DownloaderWindow(m_manager.get()));
    m_window->setOutputDirectory(m_tmp->path());
    m_table = m_window->table();
    m_field = m_window->findChild<QLineEdit *>(QStringLiteral("urlField"));
    QVERIFY(m_field);
    m_window->resize(800, 400);
    m_window->show();
    // Keys typed by the tests depend on focus and shortcuts, which need an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Takes things down in the reverse order of init(): the window before the manager it points to,
// the manager before the server its downloads read from. The clipboard belongs to the whole
// application and would carry its text into the next test.
void tst_PastedChecksums::cleanup()
{
    m_window.reset();
    m_manager.reset();
    m_debug.reset();
    m_server.reset();
    m_tmp.reset();
    QGuiApplication::clipboard()->clear();
}

void tst_PastedChecksums::pastedLinesCarryTheirChecksums()
{
    // Changes the first digit to another hex digit: "0..." becomes "1...", "a..." becomes "0...".
    // The checksum stays well formed, so the line is accepted and fails only once the data is
    // hashed.
    QString wrong = sha256();
    wrong[0] = wrong.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    // An input file, pasted as it is.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("# today's images\n%1  sha256=%2\n\n%3\tsha256=%4\n%5 md5=abc\n%6\n")
            .arg(url("good.iso"), sha256(), url("bad.iso"), wrong, url("short.iso"),
                 url("plain.iso")));
    m_field->setFocus();
    QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
    // Of the six lines the comment and the blank one are passed over without a message and the md5
    // one is refused. That leaves good.iso, bad.iso and plain.iso as rows 0, 1 and 2.
    QCOMPARE(m_table->rowCount(), 3);
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Added 3 downloads. Cannot download %1 md5=abc: a md5 checksum has 32 "
                            "hex digits, this one has 3")
                 .arg(url("short.iso")));
    QCOMPARE(downloadAt(0)->expectedChecksum().toString(), QStringLiteral("sha256=") + sha256());
    QCOMPARE(downloadAt(1)->expectedChecksum().toString(), QStringLiteral("sha256=") + wrong);
    QVERIFY(downloadAt(2)->expectedChecksum().isNull());

    // The status column says what the check found.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->binding()->allDone(), 20000);
    // A row that failed its check counts as done too, or the wait above would run out on row 1.
    QCOMPARE(cellText(m_table, 0, StatusColumn), QStringLiteral("Finished (sha256 ok)"));
    QCOMPARE(cellText(m_table, 1, StatusColumn),
             QStringLiteral("Failed: checksum mismatch: expected sha256 %1, got %2")
                 .arg(wrong, sha256()));
    // Without a checksum there is nothing to report, so the plain word stands alone.
    QCOMPARE(cellText(m_table, 2, StatusColumn), QStringLiteral("Finished"));
    QVERIFY(fileContents(m_tmp->filePath(QStringLiteral("good.iso"))) == m_server->body);
    // Data that fails the check never gets the final name; it is left under the .part name.
    QVERIFY(!QFileInfo::exists(m_tmp->filePath(QStringLiteral("bad.iso"))));
    QVERIFY(QFileInfo::exists(m_tmp->filePath(QStringLiteral("bad.iso.part"))));
}

void tst_PastedChecksums::typedLineWithABadChecksumIsRefused()
{
    // "xyz" is both too short and not hex. The message names the first bad character, counted from
    // 1, and not the length.
    m_field->setFocus();
    QTest::keyClicks(m_field, url("t.iso") + QStringLiteral(" sha256=xyz"));
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(m_table->rowCount(), 0);
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Cannot download %1 sha256=xyz: the sha256 checksum has \"x\" at "
                            "position 1, not a hex digit")
                 .arg(url("t.iso")));
    // The text stays, to be fixed.
    QCOMPARE(m_field->text(), url("t.iso") + QStringLiteral(" sha256=xyz"));

    // The refused text is still in the field, and the next keys would be added to it.
    m_field->clear();
    QTest::keyClicks(m_field, url("t.iso") + QStringLiteral("  sha256=") + sha256());
    QTest::keyClick(m_field, Qt::Key_Return);
    QCOMPARE(m_table->rowCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(m_table, 0, StatusColumn),
                              QStringLiteral("Finished (sha256 ok)"), 20000);
}

void tst_PastedChecksums::addDialogLinesCarryChecksums()
{
    // The sixth digit differs this time, so a comparison of only the first few digits would miss
    // it.
    QString wrong = sha256();
    wrong[5] = wrong.at(5) == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
    // Two lines, each with its own checksum, as the dialog's text asks.
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    // The pointer turns null when the dialog is destroyed, which is how the wait further down
    // knows that it is gone.
    QPointer<QDialog> dialog = waitForActiveWindow<QDialog>("addDialog");
    QVERIFY(dialog);
    auto *urls = dialog->findChild<QPlainTextEdit *>(QStringLiteral("urlsEdit"));
    QVERIFY(urls);
    QTest::keyClicks(urls, url("one.iso") + QStringLiteral("  sha256=") + sha256());
    // In the multi-line field Return starts a new line and leaves the dialog open.
    QTest::keyClick(urls, Qt::Key_Return);
    QTest::keyClicks(urls, url("two.iso") + QStringLiteral(" sha256=") + wrong);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    // The rows are counted only after the dialog has been deleted, not merely hidden.
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_table->rowCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->binding()->allDone(), 20000);
    QCOMPARE(cellText(m_table, 0, StatusColumn), QStringLiteral("Finished (sha256 ok)"));
    QCOMPARE(cellText(m_table, 1, StatusColumn),
             QStringLiteral("Failed: checksum mismatch: expected sha256 %1, got %2")
                 .arg(wrong, sha256()));

}

void tst_PastedChecksums::addDialogChecksumField()
{
    // One URL, and its checksum in the field for it.
    QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
    QPointer<QDialog> dialog = waitForActiveWindow<QDialog>("addDialog");
    QVERIFY(dialog);
    auto *urls = dialog->findChild<QPlainTextEdit *>(QStringLiteral("urlsEdit"));
    QVERIFY(urls);
    QTest::keyClicks(urls, url("three.iso"));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("checksumEdit"));
    QVERIFY(field);
    field->setFocus();
    // Written another way on purpose: a hyphen in the algorithm's name and upper-case digits. Both
    // must be read as the same checksum as the lower-case one the server's body gives.
    QTest::keyClicks(field, QStringLiteral("SHA-256=") + sha256().toUpper());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_table->rowCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(m_table, 0, StatusColumn),
                              QStringLiteral("Finished (sha256 ok)"), 20000);
    QVERIFY(fileContents(m_tmp->filePath(QStringLiteral("three.iso"))) == m_server->body);
}

// Runs the slots under a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(tst_PastedChecksums)
#include "tst_pastedchecksums.moc"
