// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "rowdrag.h"
#include "rowopener.h"
#include "tabletestsupport.h"
#include "testhttpserver.h"

#include <QtTest>

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>

#include <memory>

namespace {
const int NetworkTimeoutMs = 15000;
} // namespace

// Finished rows in the window: a double-click or Enter opens the file,
// a drag from the selection gives the files to a file manager; the other
// rows keep the table's own double-click and the window's keys.
class tst_RowOpenDrag : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the desktop: what QDesktopServices was asked to open.
    void recordOpen(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Opening
    void doubleClickOpensAFinishedDownload();
    void doubleClickOnEveryCellOfAFinishedRow_data();
    void doubleClickOnEveryCellOfAFinishedRow();
    void enterOpensSpaceDoesNot();
    void whatCannotBeOpenedIsSaid_data();
    void whatCannotBeOpenedIsSaid();

    // Dragging
    void dragCarriesTheFinishedFiles();
    void dragStartsPastTheDragDistance();
    void pressesThatDragNothingKeepTheTable_data();
    void pressesThatDragNothingKeepTheTable();
    void theWindowTurnsDownItsOwnRows();
    void aRealDragEnds();

private:
    FakeTransfer *addFinished(const QString &name, bool onDisk = true);
    FakeTransfer *addFake(const QString &name, Transfer::State state);
    QString message() const { return m_window->statusBar()->currentMessage(); }
    QPoint cellCentre(int row, int column = NameColumn) const
    {
        return m_table->visualRect(m_table->model()->index(row, column)).center();
    }

    std::unique_ptr<ScratchSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<MessageCapture> m_debug;
    std::unique_ptr<DownloadManager> m_manager; // outlives the window
    std::unique_ptr<DownloaderWindow> m_window;
    MyQDownloadTable *m_table = nullptr;
    QList<QUrl> m_opened;
    QList<QList<QUrl>> m_dragged;
    QStringList m_draggedText;
};

void tst_RowOpenDrag::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
    // Qt 5.15 and 6 alike hand file URLs to a handler set for "file".
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpen");
}

void tst_RowOpenDrag::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Qt 5 fades a line edit's clear button with an animation that has no
    // parent and deletes itself on its first tick after the button is gone.
    QTest::qWait(100);
}

void tst_RowOpenDrag::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_debug.reset(new MessageCapture);
    m_opened.clear();
    m_dragged.clear();
    m_draggedText.clear();
    m_manager.reset(new DownloadManager);
    m_manager->setNetrcFile(QString());
    m_window.reset(new DownloaderWindow(m_manager.get()));
    m_window->setOutputDirectory(m_tmp->path());
    m_table = m_window->table();
    m_window->rowDrag()->setStarter([this](QMimeData *data) {
        m_dragged << data->urls();
        m_draggedText << data->text();
        delete data;
    });
    m_window->resize(800, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_RowOpenDrag::cleanup()
{
    m_window.reset();
    m_manager.reset();
    m_debug.reset();
    m_tmp.reset();
}

FakeTransfer *tst_RowOpenDrag::addFinished(const QString &name, bool onDisk)
{
    auto *transfer = new FakeTransfer(name, 4);
    transfer->file = m_tmp->filePath(name);
    transfer->folder = m_tmp->path();
    if (onDisk && !writeFile(transfer->file, "data"))
        return nullptr;
    m_window->binding()->add(transfer);
    transfer->progress(4);
    transfer->set(Transfer::State::Finished);
    return transfer;
}

FakeTransfer *tst_RowOpenDrag::addFake(const QString &name, Transfer::State state)
{
    auto *transfer = new FakeTransfer(name, 1000);
    m_window->binding()->add(transfer);
    transfer->progress(100);
    transfer->set(state);
    return transfer;
}

void tst_RowOpenDrag::doubleClickOpensAFinishedDownload()
{
    // A real download, finished, its bytes on disk; a running row below it.
    TestHttpServer server;
    QVERIFY(server.isListening());
    QVERIFY(m_window->addUrl(server.url(QStringLiteral("/file/done.bin")).toString()));
    auto *download = qobject_cast<Download *>(m_window->binding()->transferAt(0));
    QVERIFY(download);
    QTRY_COMPARE_WITH_TIMEOUT(download->state(), Transfer::State::Finished, NetworkTimeoutMs);
    const QByteArray bytes = fileContents(download->filePath());
    QVERIFY(!bytes.isEmpty());
    FakeTransfer *running = addFake(QStringLiteral("running.bin"), Transfer::State::Downloading);

    realDoubleClick(*m_table, 0, NameColumn);
    QCOMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(download->filePath()) }));
    QCOMPARE(download->state(), Transfer::State::Finished);
    QCOMPARE(checkState(m_table, 0), int(Qt::Checked));
    QCOMPARE(fileContents(download->filePath()), bytes);
    QVERIFY2(!message().startsWith(QLatin1String("Cannot open")), qPrintable(message()));

    // The table never saw that double-click, so its one-a-second guard is
    // open: the next double-click, on the running row, pauses it at once.
    realDoubleClick(*m_table, 1, NameColumn);
    QCOMPARE(running->state(), Transfer::State::Paused);
    QCOMPARE(checkState(m_table, 1), int(Qt::Unchecked));
    QVERIFY(!m_debug->messages.contains(RefusedMessage));
    QCOMPARE(m_opened.size(), 1);
}

void tst_RowOpenDrag::doubleClickOnEveryCellOfAFinishedRow_data()
{
    QTest::addColumn<int>("column");
    for (int column = 0; column < 6; ++column)
        QTest::addRow("column %d", column) << column;
}

void tst_RowOpenDrag::doubleClickOnEveryCellOfAFinishedRow()
{
    QFETCH(int, column);
    FakeTransfer *paused = addFake(QStringLiteral("paused.bin"), Transfer::State::Paused);
    FakeTransfer *done = addFinished(QStringLiteral("done file #1.txt"));
    QVERIFY(done);
    realDoubleClick(*m_table, 1, column);
    QCOMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(done->file) }));
    QCOMPARE(done->pauses + done->resumes, 0);
    QCOMPARE(paused->resumes, 0);
    // A second double-click on the finished row opens it again: the
    // table's guard is not in the way of what it never sees.
    realDoubleClick(*m_table, 1, column);
    QCOMPARE(m_opened.size(), 2);
}

void tst_RowOpenDrag::enterOpensSpaceDoesNot()
{
    FakeTransfer *paused = addFake(QStringLiteral("paused.bin"), Transfer::State::Paused);
    FakeTransfer *done = addFinished(QStringLiteral("done.iso"));
    QVERIFY(done);
    leftClick(m_table, 1);
    QTest::keyClick(m_table, Qt::Key_Space);
    QTest::keyClick(m_table, Qt::Key_Return);
    QCOMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(done->file) }));
    QTest::keyClick(m_table, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_opened.size(), 2);
    // A held key opens nothing more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(m_table, &repeat);
    QCOMPARE(m_opened.size(), 2);

    // On a row that is not finished, Enter goes on resuming and pausing.
    QTest::keyClick(m_table, Qt::Key_Up);
    QTest::keyClick(m_table, Qt::Key_Return);
    QCOMPARE(paused->state(), Transfer::State::Downloading);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(done->pauses + done->resumes, 0);
}

void tst_RowOpenDrag::whatCannotBeOpenedIsSaid_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("expected"); // %1 is the file's path
    QTest::newRow("deleted") << "deleted"
                             << "Cannot open %1: the file is no longer there (moved or deleted).";
    QTest::newRow("no application")
        << "no application" << "Cannot open %1: the desktop found no application to open it with.";
    QTest::newRow("simulated") << "simulated"
                               << "\u201cdemo.bin\u201d has no file to open: this row is simulated.";
}

void tst_RowOpenDrag::whatCannotBeOpenedIsSaid()
{
    QFETCH(QString, why);
    QFETCH(QString, expected);
    QList<QUrl> asked;
    m_window->rowOpener()->setOpener([&asked](const QUrl &url) {
        asked << url;
        return false;
    });
    FakeTransfer *row = addFinished(QStringLiteral("demo.bin"), why != QLatin1String("deleted"));
    QVERIFY(row);
    if (why == QLatin1String("simulated"))
        row->file.clear();
    const QString path = m_tmp->filePath(QStringLiteral("demo.bin"));
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(QDir::toNativeSeparators(path));
    realDoubleClick(*m_table, 0, NameColumn);
    QCOMPARE(message(), expected);
    QCOMPARE(asked, why == QLatin1String("no application")
                 ? QList<QUrl>({ QUrl::fromLocalFile(path) })
                 : QList<QUrl>());
    // A message, nothing else: no prompt, the row as it was.
    QVERIFY(!m_window->findChild<QMessageBox *>());
    QCOMPARE(row->state(), Transfer::State::Finished);
    QCOMPARE(m_table->rowCount(), 1);
    // Enter says the same.
    m_window->statusBar()->clearMessage();
    leftClick(m_table, 0);
    QTest::keyClick(m_table, Qt::Key_Return);
    QCOMPARE(message(), expected);
}

void tst_RowOpenDrag::dragCarriesTheFinishedFiles()
{
    // Names that a URL must escape, a file that is gone, rows that are not
    // finished and one that has no file at all.
    FakeTransfer *spaces = addFinished(QStringLiteral("a b#c%d.txt"));
    FakeTransfer *running = addFake(QStringLiteral("running.bin"), Transfer::State::Downloading);
    FakeTransfer *gone = addFinished(QStringLiteral("gone.bin"), false);
    FakeTransfer *failed = addFake(QStringLiteral("failed.bin"), Transfer::State::Failed);
    FakeTransfer *accents = addFinished(QStringLiteral("résumé \u00e9t\u00e9.pdf"));
    FakeTransfer *simulated = addFake(QStringLiteral("simulated.bin"), Transfer::State::Finished);
    QVERIFY(spaces && gone && accents);
    const QStringList files = RowDrag::draggedFiles(
        { spaces, running, gone, failed, accents, simulated });
    QCOMPARE(files, QStringList({ spaces->file, accents->file }));

    std::unique_ptr<QMimeData> data(RowDrag::mimeData(files));
    QVERIFY(data->hasUrls());
    QCOMPARE(data->urls(),
             QList<QUrl>({ QUrl::fromLocalFile(spaces->file), QUrl::fromLocalFile(accents->file) }));
    // What a file manager reads: one encoded file URL per line.
    const QList<QByteArray> lines = data->data(QStringLiteral("text/uri-list")).trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).trimmed().endsWith("/a%20b%23c%25d.txt"), lines.at(0).constData());
    QVERIFY(lines.at(0).startsWith("file:///"));
    QCOMPARE(QUrl::fromEncoded(lines.at(1).trimmed()).toLocalFile(), accents->file);
    QCOMPARE(data->text(), QDir::toNativeSeparators(spaces->file) + QLatin1Char('\n')
                               + QDir::toNativeSeparators(accents->file));
    QVERIFY(RowDrag::isRowDrag(data.get()));

    QMimeData plain;
    plain.setUrls(data->urls());
    QVERIFY(!RowDrag::isRowDrag(&plain));
    QVERIFY(!RowDrag::isRowDrag(nullptr));
}

void tst_RowOpenDrag::dragStartsPastTheDragDistance()
{
    FakeTransfer *first = addFinished(QStringLiteral("first.iso"));
    addFake(QStringLiteral("running.bin"), Transfer::State::Downloading);
    FakeTransfer *second = addFinished(QStringLiteral("second.iso"));
    addFinished(QStringLiteral("unselected.iso"));
    QVERIFY(first && second);
    leftClick(m_table, 0);
    leftClick(m_table, 1, NameColumn, Qt::ControlModifier);
    leftClick(m_table, 2, NameColumn, Qt::ControlModifier);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 1, 2 }));

    // From the running row of the selection: it gives nothing, the others
    // give their files.
    QWidget *viewport = m_table->viewport();
    const QPoint start = cellCentre(1);
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    mouseMoveHeld(viewport, start + QPoint(distance - 1, 0));
    QCOMPARE(m_dragged.size(), 0);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 1, 2 }));
    mouseMoveHeld(viewport, start + QPoint(distance, 0));
    QCOMPARE(m_dragged, QList<QList<QUrl>>({ { QUrl::fromLocalFile(first->file),
                                              QUrl::fromLocalFile(second->file) } }));
    QCOMPARE(m_draggedText, QStringList({ QDir::toNativeSeparators(first->file) + QLatin1Char('\n')
                                          + QDir::toNativeSeparators(second->file) }));
    // One drag per press; the selection is as it was.
    mouseMoveHeld(viewport, start + QPoint(3 * distance, cellCentre(3).y() - start.y()));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier,
                        start + QPoint(3 * distance, cellCentre(3).y() - start.y()));
    QCOMPARE(m_dragged.size(), 1);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 1, 2 }));

    // A click without a drag on a selected row selects it alone, as ever,
    // and a double-click on a finished one still opens it.
    leftClick(m_table, 2);
    QCOMPARE(selectedRows(m_table), QList<int>({ 2 }));
    realDoubleClick(*m_table, 2, NameColumn);
    QCOMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(second->file) }));
    QCOMPARE(m_dragged.size(), 1);
}

void tst_RowOpenDrag::pressesThatDragNothingKeepTheTable_data()
{
    QTest::addColumn<int>("pressedRow");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("selectedBefore");
    // The view's drag over rows: from the pressed row to the one the mouse
    // is over.
    QTest::newRow("unselected row") << 1 << int(Qt::NoModifier) << QList<int>({ 0 });
    QTest::newRow("selection with nothing finished")
        << 1 << int(Qt::NoModifier) << QList<int>({ 1 });
    QTest::newRow("with Shift") << 0 << int(Qt::ShiftModifier) << QList<int>({ 0 });
}

void tst_RowOpenDrag::pressesThatDragNothingKeepTheTable()
{
    QFETCH(int, pressedRow);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, selectedBefore);
    addFinished(QStringLiteral("done.iso"));
    addFake(QStringLiteral("paused.bin"), Transfer::State::Paused);
    addFake(QStringLiteral("running.bin"), Transfer::State::Downloading);
    for (const int row : selectedBefore)
        leftClick(m_table, row);
    QCOMPARE(selectedRows(m_table), selectedBefore);

    QWidget *viewport = m_table->viewport();
    const auto keys = Qt::KeyboardModifiers(modifiers);
    const QPoint start = cellCentre(pressedRow);
    QTest::mousePress(viewport, Qt::LeftButton, keys, start);
    mouseMoveHeld(viewport, start + QPoint(1, 0));
    mouseMoveHeld(viewport, cellCentre(2));
    QTest::mouseRelease(viewport, Qt::LeftButton, keys, cellCentre(2));
    QCOMPARE(m_dragged.size(), 0);
    QList<int> expected;
    for (int row = qMin(pressedRow, 2); row <= 2; ++row)
        expected << row;
    QCOMPARE(selectedRows(m_table), expected);
}

void tst_RowOpenDrag::theWindowTurnsDownItsOwnRows()
{
    FakeTransfer *done = addFinished(QStringLiteral("done.iso"));
    QVERIFY(done);
    const QPoint centre = m_window->rect().center();
    std::unique_ptr<QMimeData> own(RowDrag::mimeData({ done->file }));
    QDragEnterEvent enter(centre, Qt::CopyAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(m_table->rowCount(), 1);
    QCOMPARE(finalFilesIn(m_tmp->path()), QStringList({ QStringLiteral("done.iso") }));

    // The same file from a file manager is a download, as before.
    QMimeData other;
    other.setUrls({ QUrl::fromLocalFile(done->file) });
    QDragEnterEvent otherEnter(centre, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &otherEnter);
    QVERIFY(otherEnter.isAccepted());
}

void tst_RowOpenDrag::aRealDragEnds()
{
    // The desktop's own drag: where the platform has no drag and drop (the
    // offscreen one) it ends at once, and the window goes on as before.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("A real drag waits for a real drop on this platform");
    m_window->rowDrag()->setStarter(RowDrag::Starter());
    FakeTransfer *done = addFinished(QStringLiteral("done.iso"));
    QVERIFY(addFinished(QStringLiteral("other.iso")));
    QVERIFY(done);
    leftClick(m_table, 0);
    leftClick(m_table, 1, NameColumn, Qt::ControlModifier);
    QWidget *viewport = m_table->viewport();
    const QPoint start = cellCentre(0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    mouseMoveHeld(viewport, start + QPoint(2 * QApplication::startDragDistance(), 0));
    // The drag took the press: its release does not select the row alone.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(selectedRows(m_table), QList<int>({ 0, 1 }));
    realDoubleClick(*m_table, 0, NameColumn);
    QCOMPARE(m_opened, QList<QUrl>({ QUrl::fromLocalFile(done->file) }));
    QVERIFY(QFileInfo::exists(done->file));
}

QTEST_MAIN(tst_RowOpenDrag)
#include "tst_rowopendrag.moc"
