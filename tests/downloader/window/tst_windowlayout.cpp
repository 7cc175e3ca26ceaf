// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "downloadtestsupport.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"

#include <QtTest>

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

// The window at the sizes people give it: tiled to half a small screen, at
// twice the scale on a 1280x800 screen, and wide. Run once at scale 1 and
// once with QT_SCALE_FACTOR=2; VELMORA_SCREENSHOT_DIR keeps the pictures.
class tst_WindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everythingInside_data();
    void everythingInside();
    void statusKeepsWhatMatters_data();
    void statusKeepsWhatMatters();
    void nameTakesSpareWidth();
    void statusCutsAfterAWord_data();
    void statusCutsAfterAWord();
    void statusTooltipFollowsTheRow();
    void contextMenuOnScreen();

private:
    // Puts a running, a failed and a finished transfer into rows 0, 1 and 2. The tests rely on
    // that order when they address a row by number.
    void fillRows(DownloaderWindow &window);
    static void keep(const QImage &image, const QString &name);
    std::unique_ptr<ScratchSettings> m_settings;
};

void tst_WindowLayout::initTestCase()
{
    // Set up before the first window is built, and held by the test object so that it outlasts
    // each window.
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
}

void tst_WindowLayout::fillRows(DownloaderWindow &window)
{
    const qint64 MiB = 1024 * 1024;
    auto *downloading = new FakeTransfer(QStringLiteral("debian-12.4.0-amd64-netinst-with-firmware.iso"), 628 * MiB);
    auto *failed = new FakeTransfer(QStringLiteral("dataset-part-07.bin"), 240 * MiB);
    auto *finished = new FakeTransfer(QStringLiteral("release-notes.pdf"), 3 * MiB);
    // The order of these calls fixes the row numbers: contextMenuOnScreen takes the transfer at
    // index 2 to be the finished one.
    window.binding()->add(downloading);
    window.binding()->add(failed);
    window.binding()->add(finished);
    downloading->progress(48 * MiB, 3 * MiB);
    downloading->set(Transfer::State::Downloading);
    failed->progress(43 * MiB);
    failed->set(Transfer::State::Failed, QStringLiteral("Failed: connection reset by peer"));
    finished->progress(3 * MiB);
    finished->set(Transfer::State::Finished);
}

void tst_WindowLayout::everythingInside_data()
{
    // The rows must have a QSize column called "size", because both tests that use them fetch it
    // by that name.
    addWindowSizes();
}

void tst_WindowLayout::everythingInside()
{
    QFETCH(QSize, size);
    DownloadManager manager;
    DownloaderWindow window(&manager);
    fillRows(window);
    // Checked before the window is shown, so that a layout grown too wide fails with the width it
    // needs instead of a timeout on the size below.
    QVERIFY2(window.minimumSizeHint().width() <= size.width(),
             qPrintable(QString::number(window.minimumSizeHint().width())));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A window system may apply a resize late, so the size is polled. The events still pending are
    // then handled before positions are measured.
    QTRY_COMPARE(window.size(), size);
    QCoreApplication::processEvents();

    const QRect inside = window.rect();
    const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
    // The exact count keeps the loop below from passing on an empty list, and makes adding or
    // removing a button a deliberate change here.
    QCOMPARE(buttons.size(), 5);
    for (const QPushButton *button : buttons) {
        // A button's own position is relative to its parent, so it is mapped to window coordinates
        // before being compared with the window's rectangle.
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        QVERIFY2(button->isVisible() && inside.contains(place),
                 qPrintable(button->text() + QLatin1Char(' ')
                            + QString::number(place.right())));
        // A button squeezed below what its text needs would cut it.
        QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                 qPrintable(button->text()));
    }

    // Every column in view, the Status column included, without scrolling.
    MyQDownloadTable *table = window.table();
    QHeaderView *header = table->horizontalHeader();
    QWidget *viewport = table->viewport();
    const QRect viewportPlace(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    QVERIFY(inside.contains(viewportPlace));
    for (int column = 0; column < 6; ++column) {
        // This position takes scrolling into account, so a column scrolled off to the left gives a
        // negative value. In a viewport 600 wide, a column at 500 may be 100 wide but not 101. The
        // lower bound of 20 also catches hidden or collapsed columns, which could otherwise pass
        // as being inside.
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        QVERIFY2(left >= 0 && left + width <= viewport->width() && width >= 20,
                 qPrintable(QStringLiteral("column %1 at %2 + %3 in %4")
                                .arg(column)
                                .arg(left)
                                .arg(width)
                                .arg(viewport->width())));
    }
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    // The rows themselves are in view, the Status cell of the first one too.
    const QRect status = table->visualItemRect(table->item(0, 5));
    QVERIFY(viewport->rect().contains(status));

    const QImage image = window.grab().toImage();
    // A grab is measured in device pixels: at scale 2, a window of 640x400 gives an image of
    // 1280x800.
    QCOMPARE(image.size(), size * qApp->devicePixelRatio());
    keep(image, QStringLiteral("layout-%1x%2").arg(size.width()).arg(size.height()));
}

// Does nothing when the variable is unset or empty. A failed save marks the running test as
// failed, but QVERIFY returns from this helper alone, so the caller carries on.
void tst_WindowLayout::keep(const QImage &image, const QString &name)
{
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(image.save(QDir(QString::fromLocal8Bit(dir))
                               .filePath(QStringLiteral("%1@%2.png")
                                             .arg(name)
                                             .arg(qApp->devicePixelRatio()))));
    }
}

void tst_WindowLayout::statusKeepsWhatMatters_data()
{
    everythingInside_data();
}

void tst_WindowLayout::statusKeepsWhatMatters()
{
    // A resumed download and a failed one, in a window of the size given:
    // what the Status cells show keeps the time left and the reason whole,
    // the Name column is no narrower than Size or Rate, and the Operation
    // header reads whole.
    QFETCH(QSize, size);
    const qint64 MiB = 1024 * 1024;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    qint64 now = 0;
    window.binding()->setClock([&now] { return now; });
    auto *resumed = new FakeTransfer(QStringLiteral("debian-12.4.0-amd64-DVD-1.iso"), 500 * MiB);
    auto *failed = new FakeTransfer(QStringLiteral("dataset-part-07.bin"), 240 * MiB);
    window.binding()->add(resumed);
    window.binding()->add(failed);
    resumeHalfway(resumed, &now);
    failed->progress(43 * MiB);
    failed->set(Transfer::State::Failed,
                QStringLiteral("Failed: connection refused (after 5 retries)"));

    auto *recorder = new ItemTextRecorder;
    MyQDownloadTable *table = window.table();
    table->setStyle(recorder);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.size(), size);
    QCoreApplication::processEvents();

    // Said at first, with the whole text in the cell and its tooltip.
    QCOMPARE(table->item(0, 5)->text(),
             QStringLiteral("135 MiB of 500 MiB, 3 min left (resumed at 119 MiB)"));
    QVERIFY(table->item(0, 5)->toolTip().contains(QStringLiteral("resumed at 119 MiB")));
    const auto drawnStatus = [&](int row) {
        recorder->drawnCells.clear();
        table->viewport()->repaint();
        return recorder->drawnCells.value(qMakePair(row, 5));
    };
    ItemTextRecorder::Drawn drawn = drawnStatus(0);
    QVERIFY2(drawn.whole() && drawn.text.contains(QStringLiteral("3 min")),
             qPrintable(drawn.text));
    drawn = drawnStatus(1);
    QVERIFY2(drawn.whole() && drawn.text.contains(QStringLiteral("connection refused")),
             qPrintable(QStringLiteral("%1: %2 of %3").arg(drawn.text).arg(drawn.width).arg(drawn.room)));

    // Some seconds on, the row says how far it is and how long is left.
    for (int step = 0; step < 24; ++step) {
        now += 250;
        resumed->progress(135 * MiB + step * MiB / 2, 2 * MiB);
    }
    QTRY_VERIFY2(!table->item(0, 5)->text().contains(QStringLiteral("resumed")),
                 qPrintable(table->item(0, 5)->text()));
    QVERIFY(table->item(0, 5)->text().endsWith(QStringLiteral(" min left")));
    QVERIFY(table->item(0, 5)->toolTip().contains(QStringLiteral("resumed at 119 MiB")));
    drawn = drawnStatus(0);
    QVERIFY2(drawn.whole() && drawn.text.contains(QStringLiteral(" min")), qPrintable(drawn.text));

    // The Name is not cut to a few letters while Size and Rate keep room to
    // spare: wider than half a small screen (a 1280x800 one at 2x is), it
    // shows enough to tell rows apart, or else those two have given up
    // their padding (less than two x of room beyond their figures).
    recorder->drawnCells.clear();
    table->viewport()->repaint();
    const ItemTextRecorder::Drawn name = recorder->drawnCells.value(qMakePair(0, 1));
    const QString nameShown =
        table->fontMetrics().elidedText(name.text, Qt::ElideMiddle, name.room);
    const int x = table->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    if (size.width() > 480 && nameShown != name.text && nameShown.size() <= 20) {
        for (const int column : { 2, 4 }) {
            const ItemTextRecorder::Drawn figure = recorder->drawnCells.value(qMakePair(0, column));
            QVERIFY2(!figure.text.isEmpty() && figure.room < figure.width + 2 * x,
                     qPrintable(QStringLiteral("%1 shows \"%2\" in %3 px, %4 px to spare")
                                    .arg(name.text, nameShown)
                                    .arg(name.room)
                                    .arg(figure.room - figure.width)));
        }
    }

    QHeaderView *header = table->horizontalHeader();
    QVERIFY2(header->sectionSize(1) >= header->sectionSize(2)
                 && header->sectionSize(1) >= header->sectionSize(4),
             qPrintable(QStringLiteral("Name %1, Size %2, Rate %3")
                            .arg(header->sectionSize(1))
                            .arg(header->sectionSize(2))
                            .arg(header->sectionSize(4))));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Operation"));
    QVERIFY2(header->sectionSize(0) >= header->sectionSizeHint(0),
             qPrintable(QString::number(header->sectionSize(0))));
    QVERIFY(!table->horizontalHeaderItem(0)->toolTip().isEmpty());
    table->setStyle(nullptr);
    delete recorder;
    keep(window.grab().toImage(), QStringLiteral("status-%1x%2").arg(size.width()).arg(size.height()));
}

void tst_WindowLayout::nameTakesSpareWidth()
{
    DownloadManager manager;
    DownloaderWindow window(&manager);
    fillRows(window);
    // Wide enough for every column at its own width, whatever the font.
    window.resize(1200, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QHeaderView *header = window.table()->horizontalHeader();
    QVector<int> before;
    for (int column = 0; column < 6; ++column)
        before << header->sectionSize(column);

    // The window grows by 1600 - 1200 = 400, and the Name column must take the whole of it: 500
    // wide before means 900 after, with the other five unchanged.
    window.resize(1600, 300);
    QTRY_COMPARE(window.width(), 1600);
    QCoreApplication::processEvents();
    for (int column = 0; column < 6; ++column) {
        if (column == 1)
            QCOMPARE(header->sectionSize(column), before.at(column) + 400);
        else
            QCOMPARE(header->sectionSize(column), before.at(column));
    }
}

namespace {
const QString LongReason = QStringLiteral("the server's certificate has expired");

// A failed row whose reason is longer than the Status column has room for
// in a window 1024 pixels wide.
FakeTransfer *addLongFailure(DownloaderWindow &window)
{
    auto *failed = new FakeTransfer(QStringLiteral("archive.tar.xz"), 240 * 1024 * 1024);
    window.binding()->add(failed);
    failed->set(Transfer::State::Failed,
                QStringLiteral("Failed: %1 (after 5 retries)").arg(LongReason));
    return failed;
}
} // namespace

void tst_WindowLayout::statusCutsAfterAWord_data()
{
    // The Status column's width in x, 0 for the width it has at first.
    QTest::addColumn<int>("xs");
    QTest::newRow("as the window opens") << 0;
    QTest::newRow("20 x") << 20;
    QTest::newRow("12 x") << 12;
}

void tst_WindowLayout::statusCutsAfterAWord()
{
    QFETCH(int, xs);
    DownloadManager manager;
    DownloaderWindow window(&manager);
    addLongFailure(window);
    auto *recorder = new ItemTextRecorder;
    MyQDownloadTable *table = window.table();
    table->setStyle(recorder);
    window.resize(1024, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    if (xs > 0)
        table->horizontalHeader()->resizeSection(
            5, xs * table->fontMetrics().horizontalAdvance(QLatin1Char('x')));
    recorder->drawnCells.clear();
    table->viewport()->repaint();
    const ItemTextRecorder::Drawn drawn = recorder->drawnCells.value(qMakePair(0, 5));
    table->setStyle(nullptr);
    delete recorder;

    // What is cut is cut after a word (where the reason does not fit, as
    // at 1024 px with most fonts), and what is shown fits.
    QVERIFY2(drawn.whole(), qPrintable(drawn.text));
    if (xs > 0 || !drawn.text.contains(LongReason)) {
        QVERIFY2(drawn.text.endsWith(QChar(0x2026)), qPrintable(drawn.text));
        const QString head = drawn.text.chopped(1);
        QVERIFY2(!head.isEmpty() && LongReason.startsWith(head)
                     && LongReason.at(head.size()) == QLatin1Char(' '),
                 qPrintable(drawn.text));
    }
    // The whole reason is in the tooltip.
    QVERIFY(plainText(table->item(0, 5)->toolTip()).contains(LongReason));
}

void tst_WindowLayout::statusTooltipFollowsTheRow()
{
    DownloadManager manager;
    DownloaderWindow window(&manager);
    FakeTransfer *failed = addLongFailure(window);
    window.resize(1024, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MyQDownloadTable *table = window.table();

    // The mouse at rest on the cell, as the window system tells the view.
    QWidget *viewport = table->viewport();
    const QPoint pos = table->visualRect(table->model()->index(0, 5)).center();
    QHelpEvent rest(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &rest);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(
        plainText(QToolTip::text()).contains(LongReason + QStringLiteral(" (after 5 retries)")),
        qPrintable(QToolTip::text()));

    // The row changes while the tip is up: the tip says what the row says.
    failed->set(Transfer::State::Failed,
                QStringLiteral("Failed: connection reset by peer (after 6 retries)"));
    QTRY_VERIFY2(plainText(QToolTip::text()).contains(QStringLiteral("connection reset by peer")),
                 qPrintable(QToolTip::text()));
    QVERIFY(QToolTip::isVisible());
    failed->resume();
    failed->pause();
    QTRY_VERIFY2(plainText(QToolTip::text()).contains(QStringLiteral("\nPaused\n")),
                 qPrintable(plainText(QToolTip::text())));
    QToolTip::hideText();
}

void tst_WindowLayout::contextMenuOnScreen()
{
    // The menu key on a row of a window that fills a small screen: the whole
    // menu is on the screen, next to the row, with every entry readable.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DownloadManager manager;
    DownloaderWindow window(&manager);
    fillRows(window);
    // The cast is unchecked and holds because fillRows adds nothing but FakeTransfer objects.
    auto *finished = static_cast<FakeTransfer *>(window.binding()->transferAt(2));
    finished->link = QUrl(QStringLiteral("https://example.org/docs/release-notes.pdf"));
    finished->file = dir.filePath(QStringLiteral("release-notes.pdf"));
    // The file really exists on disk while the menu is open, and "Open file" and "Show in folder"
    // are expected to be enabled below.
    QVERIFY(writeFile(finished->file, "%PDF-1.7"));
    const QRect screen = window.screen()->availableGeometry();
    // On a 1280x800 screen at scale 2 there are 640x400 logical pixels at most, so 620x340 nearly
    // fills it. A smaller available area shrinks the window further.
    window.resize(qMin(620, screen.width()), qMin(340, screen.height()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MyQDownloadTable *table = window.table();
    leftClick(table, 2);
    QTest::keyClick(table, Qt::Key_Menu);
    QTRY_VERIFY(openMenu());
    QMenu *menu = openMenu();
    QTRY_VERIFY(menu->isVisible());
    // Compares wording, order, shortcuts and the "(off)" marks together, so a change to the menu
    // has to be repeated here. A finished transfer has Pause, Retry and Speed Limit off.
    QCOMPARE(menuEntries(menu),
             QStringList({ QStringLiteral("Pause [Space] (off)"), QStringLiteral("Retry (off)"),
                           QStringLiteral("Remove [Del]"), QStringLiteral("Open file"),
                           QStringLiteral("Show in folder"), QStringLiteral("Copy URL"),
                           QStringLiteral("Speed Limit (off)") }));
    // A menu is a window of its own, so its geometry is in screen coordinates and compares
    // directly with the screen's rectangle.
    const QRect place = menu->geometry();
    QVERIFY2(screen.contains(place),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(place.x())
                            .arg(place.y())
                            .arg(place.width())
                            .arg(place.height())));
    QVERIFY(menu->width() >= menu->sizeHint().width());

    // The picture for the README: the window with its menu on top.
    const QRect windowPlace = window.frameGeometry();
    // The menu may reach beyond the window, so the canvas covers both. Subtracting its top left
    // corner turns screen positions into picture positions: with the canvas starting at x 80, a
    // window at 100 is drawn at 20.
    const QRect canvas = windowPlace.united(place);
    const qreal ratio = qApp->devicePixelRatio();
    // Allocated in device pixels; the ratio set next lets the painter work in logical ones. A new
    // QImage holds uninitialised data, so it is filled before anything is drawn.
    QImage image((canvas.size() * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(window.mapToGlobal(QPoint(0, 0)) - canvas.topLeft(), window.grab());
    painter.drawPixmap(place.topLeft() - canvas.topLeft(), menu->grab());
    // Painting has to end before the image is saved.
    painter.end();
    keep(image, QStringLiteral("context-menu"));
    menu->close();
}

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
