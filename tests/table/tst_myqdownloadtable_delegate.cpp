// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "tabletestsupport.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// The cell sits away from the canvas origin on a colour no style uses, so a
// bar drawn at the wrong place or a cell background drawn behind it shows.
const QSize CanvasSize(240, 40);
// Lies wholly inside the 240x40 canvas: x runs from 12 to 221 and y from 6 to 31, so a margin of
// canvas colour stays visible on all four sides.
const QRect CellRect(12, 6, 210, 26);
const QColor CanvasColor(0x12, 0x34, 0x56);

// Images are compared pixel by pixel with QImage's own equality, which also takes size and format
// into account. Both sides of a comparison must therefore start from the same kind of canvas.
QImage canvas(const QSize &size = CanvasSize, const QColor &color = CanvasColor)
{
    // A new QImage holds uninitialised pixels. Without the fill, two images could differ outside
    // the painted area.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Runs a delegate without a view around it, so the option and index passed in are the sole input
// from the test. Used both for the table's own delegate and for a plain QStyledItemDelegate that
// serves as reference.
QImage paintedBy(const QAbstractItemDelegate *delegate, const QStyleOptionViewItem &option,
                 const QModelIndex &index)
{
    QImage image = canvas();
    {
        // The inner block ends the painter before the image is returned; painting must be finished
        // while its device is still there.
        QPainter painter(&image);
        delegate->paint(&painter, option, index);
    }
    return image;
}

// What the Progress cell must look like: the application's state, direction
// and font, nothing of the cell but its rectangle. Written out here rather
// than taken from the library: an expectation built by the code under test
// would follow any mistake in it and could never fail.
QStyleOptionProgressBar expectedBar(const QRect &rect, int value)
{
    // The option starts from Qt's defaults, so whatever is not set below stays at the default,
    // such as the palette.
    QStyleOptionProgressBar bar;
    // Enabled and nothing else: no selection, focus or hover, and enabled even when the table is
    // not.
    bar.state = QStyle::State_Enabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 styles read the orientation from this flag. The Qt 5 option has an orientation member
    // instead, which is horizontal by default.
    bar.state |= QStyle::State_Horizontal;
#endif
    // Read at the moment of the call, as is the font below. A test that changes the application's
    // direction must do so before it builds its expectation.
    bar.direction = QApplication::layoutDirection();
    bar.rect = rect;
    bar.fontMetrics = QFontMetrics(QApplication::font());
    // The range is fixed while the value is taken as it comes: 150 stays 150 and is labelled
    // "150%", and -5 is labelled "-5%".
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = value;
    bar.text = QString::number(value) + QLatin1Char('%');
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    return bar;
}

// The style gets no widget, so nothing but the option can influence the drawing. Size and
// background can be overridden to match a grabbed viewport instead of the small canvas.
QImage drawnBy(const QStyle *style, const QStyleOptionProgressBar &bar,
               const QSize &size = CanvasSize, const QColor &background = CanvasColor)
{
    QImage image = canvas(size, background);
    {
        QPainter painter(&image);
        style->drawControl(QStyle::CE_ProgressBar, &bar, &painter, nullptr);
    }
    return image;
}

// Uses whichever application style is set when it is called, so a test has to switch styles first.
QImage drawn(const QStyleOptionProgressBar &bar)
{
    return drawnBy(QApplication::style(), bar);
}

// A download table with one row as AddNewRow() makes it. It hands out the
// option the view itself gives its delegate, moved onto the test's canvas.
class Table : public MyQDownloadTable
{
public:
    // AddNewRow() traces every new row; keep that out of the test log.
    Table()
    {
        // Lives to the end of the constructor and so covers the AddNewRow() call.
        const MessageCapture quiet;
        AddNewRow(QStringLiteral("archive.tar.xz"));
    }

    // Row 0 is the single row the constructor adds.
    QModelIndex cell(int column) const { return model()->index(0, column); }

    // The view's functions for filling an option are protected, which is why this is a subclass.
    // The state of the table counts at the time of the call: after setEnabled(false) the option
    // comes without State_Enabled.
    QStyleOptionViewItem cellOption() const
    {
        QStyleOptionViewItem option;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        initViewItemOption(&option);
#else
        option = viewOptions();
#endif
        // The view's option carries no position on the canvas, so the rectangle is set here. It
        // must be the one given to expectedBar().
        option.rect = CellRect;
        return option;
    }

    // Asks the table for its delegate on each call, so it paints with whatever is installed at
    // that moment.
    QImage paintCell(const QStyleOptionViewItem &option, int column) const
    {
        return paintedBy(itemDelegate(), option, cell(column));
    }
};

// Sum of the three channel differences, from 0 for equal colours to 765 between black and white.
// The canvas colour against black gives 18 + 52 + 86 = 156. Alpha is left out.
int colorDistance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// Left and right eighths of the bar differ strongly at a quarter and three
// quarters of its height, while its upper and lower quarters differ at most
// by the style's shading.
bool halfFilledLeftToRight(const QImage &image, const QRect &bar)
{
    // For a 300x32 bar at the origin the samples lie at x 37 and 262 and y 8 and 23. That keeps
    // them off the frame and clear of the centred text. The rectangle is in image coordinates and
    // must lie inside the image.
    const int left = bar.left() + bar.width() / 8;
    const int right = bar.right() - bar.width() / 8;
    const int top = bar.top() + bar.height() / 4;
    const int bottom = bar.bottom() - bar.height() / 4;
    auto at = [&image](int x, int y) { return image.pixelColor(x, y); };
    // The first two tests demand a strong left-to-right contrast, the last two an even colour from
    // top to bottom. A vertical bar fills whole rows, so its left and right samples match and the
    // first two fail.
    return colorDistance(at(left, top), at(right, top)) > 150
        && colorDistance(at(left, bottom), at(right, bottom)) > 150
        && colorDistance(at(left, top), at(left, bottom)) < 100
        && colorDistance(at(right, top), at(right, bottom)) < 100;
}

// How a test gives the Progress cell its value: as AddNewRow() leaves it,
// through ModifyProgress(), through the item API, or an item without any.
enum ProgressWriter { Fresh, Modify, ItemData, NoValue };

// Tests that switch the application's style leave Fusion behind.
struct StyleRestorer
{
    // Being a destructor, this also runs when a failed QVERIFY or QCOMPARE leaves the test
    // function early.
    ~StyleRestorer() { QApplication::setStyle(QStringLiteral("Fusion")); }
};

// Create it before changing the direction: the member initialiser records whatever is set at that
// moment.
struct LayoutDirectionRestorer
{
    const Qt::LayoutDirection saved = QApplication::layoutDirection();
    ~LayoutDirectionRestorer() { QApplication::setLayoutDirection(saved); }
};

// Gives an object its former parent back at the end of the scope. It owns neither pointer, so both
// objects must outlive it; declare it after them.
struct ParentRestorer
{
    QObject *object;
    QObject *saved;
    explicit ParentRestorer(QObject *o)
        : object(o)
        , saved(o->parent())
    {
    }
    ~ParentRestorer() { object->setParent(saved); }
};

} // namespace

// Each test paints a cell through the table's delegate and compares the pixels with a reference: a
// bar drawn straight by a style for Progress, a plain QStyledItemDelegate for the other columns.
// Most tests first check that a wrong result would look different from the reference, since equal
// images would otherwise say little.
class tst_MyQDownloadTableDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Qt Test calls a function ending in _data first and then runs the test of the same name once
    // for each row it added.
    void progressCell_data();
    void progressCell();
    void cellOptionIgnored_data();
    void cellOptionIgnored();
    void followsApplicationDirection_data();
    void followsApplicationDirection();
    void parentNotATable_data();
    void parentNotATable();
    void otherColumns_data();
    void otherColumns();
    void painterStateRestored_data();
    void painterStateRestored();
    void shownTableDrawsHorizontalBar();
    void applicationStyleDraws_data();
    void applicationStyleDraws();
};

// Runs once before the tests and sets the style and font they rely on. Fusion is also what
// StyleRestorer goes back to.
void tst_MyQDownloadTableDelegate::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Sized in pixels: a QImage's resolution is a hair off the screen's, and a
    // point size would then render the bar's text differently in a shown
    // table than on an image.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    // expectedBar() measures with the application font, so this has to be in place before a
    // reference is drawn.
    QApplication::setFont(font);
    // Stops the run if Fusion could not be set, rather than comparing images under some other
    // style.
    QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
}

// The writer column holds an int because ProgressWriter is not registered as a metatype. The
// painted column is the value the bar must show, which differs from the stored one only where no
// number is stored.
void tst_MyQDownloadTableDelegate::progressCell_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("painted");

    QTest::newRow("fresh row") << int(Fresh) << QVariant() << 0;
    QTest::newRow("0") << int(Modify) << QVariant(0) << 0;
    QTest::newRow("42") << int(Modify) << QVariant(42) << 42;
    QTest::newRow("100") << int(Modify) << QVariant(100) << 100;
    // Out-of-range values are expected to reach the bar unclamped, in this row and the next.
    QTest::newRow("150") << int(Modify) << QVariant(150) << 150;
    QTest::newRow("-5") << int(Modify) << QVariant(-5) << -5;
    QTest::newRow("no value") << int(NoValue) << QVariant() << 0;
    QTest::newRow("non-numeric") << int(ItemData) << QVariant(QStringLiteral("abc")) << 0;
}

void tst_MyQDownloadTableDelegate::progressCell()
{
    QFETCH(int, writer);
    QFETCH(QVariant, stored);
    QFETCH(int, painted);

    Table table;
    // Fresh has no case of its own: the row stays as AddNewRow() left it.
    switch (writer) {
    case Modify:
        table.ModifyProgress(0, stored.toInt());
        break;
    case ItemData:
        // Goes past ModifyProgress(), whose int argument could not carry a string such as "abc".
        table.item(0, ProgressColumn)->setData(Qt::UserRole, stored);
        break;
    case NoValue:
        // The new item has no data in any role. The table takes ownership of it.
        table.setItem(0, ProgressColumn, new QTableWidgetItem);
        break;
    }

    const QImage expected = drawn(expectedBar(CellRect, painted));
    // Neighbouring values must look different, or the comparison proves nothing.
    QVERIFY(expected != drawn(expectedBar(CellRect, painted + 1)));

    // An exact match, with no tolerance: position, text, fill and the untouched canvas around the
    // bar all count.
    QCOMPARE(table.paintCell(table.cellOption(), ProgressColumn), expected);
}

// Six variations under two styles make twelve rows. Five change one property alone and the sixth
// combines them, so a failure points at its cause.
void tst_MyQDownloadTableDelegate::cellOptionIgnored_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("addedState");
    QTest::addColumn<bool>("disabledTable");
    QTest::addColumn<bool>("ownPalette");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("ownFont");

    // Kept as an int for the test data and turned back into style flags in the test.
    const int hot = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    // Fusion paints a disabled bar like an enabled one, so the rows run under
    // Windows too, which etches disabled text.
    for (const char *style : { "Fusion", "Windows" }) {
        const QString name = QLatin1String(style);
        QTest::addRow("%s: selected, focused, hovered", style)
            << name << hot << false << false << Qt::LeftToRight << false;
        QTest::addRow("%s: disabled table", style)
            << name << 0 << true << false << Qt::LeftToRight << false;
        QTest::addRow("%s: own palette", style)
            << name << 0 << false << true << Qt::LeftToRight << false;
        QTest::addRow("%s: right to left", style)
            << name << 0 << false << false << Qt::RightToLeft << false;
        QTest::addRow("%s: own font", style)
            << name << 0 << false << false << Qt::LeftToRight << true;
        QTest::addRow("%s: all of them", style)
            << name << hot << true << true << Qt::RightToLeft << true;
    }
}

void tst_MyQDownloadTableDelegate::cellOptionIgnored()
{
    QFETCH(QString, style);
    QFETCH(int, addedState);
    QFETCH(bool, disabledTable);
    QFETCH(bool, ownPalette);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, ownFont);

    // Declared before the table, so it is destroyed after it: the table is gone by the time the
    // style changes back.
    const StyleRestorer restorer;
    // setStyle() returns null for a name it does not know, which fails the test here instead of
    // painting in the wrong style.
    QVERIFY(QApplication::setStyle(style));
    Table table;
    table.ModifyProgress(0, 42);
    // Must be taken while the table is still enabled, as it is the baseline for the check further
    // down.
    const QStyleOptionViewItem plainOption = table.cellOption();
    // Done before the next cellOption(), so that the view itself produces the disabled option.
    table.setEnabled(!disabledTable);

    QStyleOptionViewItem option = table.cellOption();
    option.state |= QStyle::State(addedState);
    option.direction = direction;
    if (ownPalette) {
        // Each role gets its own shade of red, so mixing up two roles would show too. The largest
        // role used is HighlightedText with number 13, giving a blue of 32 + 208 = 240, still
        // within a byte.
        for (const QPalette::ColorRole role :
             { QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
               QPalette::Button, QPalette::ButtonText, QPalette::Highlight,
               QPalette::HighlightedText })
            option.palette.setColor(role, QColor(0xe0, 0x20, 0x20 + 16 * int(role)));
    }
    if (ownFont) {
        // An option keeps its font and its metrics separately, so both are replaced to stay in
        // step.
        option.font = QFont(QStringLiteral("DejaVu Serif"), 15, QFont::Bold);
        option.fontMetrics = QFontMetrics(option.font);
    }

    // The changed option must show in a cell the base class paints, or
    // ignoring it in the Progress cell could not be told from using it.
    const QStyledItemDelegate base;
    const QModelIndex name = table.cell(NameColumn);
    QVERIFY(paintedBy(&base, option, name) != paintedBy(&base, plainOption, name));

    // The reference follows the application, not the option: in the right-to-left rows the bar
    // still has to fill from the left.
    QCOMPARE(table.paintCell(option, ProgressColumn), drawn(expectedBar(CellRect, 42)));
}

// Only a right-to-left application is listed. The opposite mix, a left-to-right application with a
// right-to-left cell, is a row of cellOptionIgnored().
void tst_MyQDownloadTableDelegate::followsApplicationDirection_data()
{
    QTest::addColumn<Qt::LayoutDirection>("application");
    QTest::addColumn<Qt::LayoutDirection>("cell");

    QTest::newRow("rtl application, ltr cell") << Qt::RightToLeft << Qt::LeftToRight;
    QTest::newRow("rtl application, rtl cell") << Qt::RightToLeft << Qt::RightToLeft;
}

void tst_MyQDownloadTableDelegate::followsApplicationDirection()
{
    QFETCH(Qt::LayoutDirection, application);
    QFETCH(Qt::LayoutDirection, cell);

    // Has to come before setLayoutDirection(), or it would save the new direction.
    const LayoutDirectionRestorer restorer;
    QApplication::setLayoutDirection(application);
    Table table;
    table.ModifyProgress(0, 42);
    QStyleOptionViewItem option = table.cellOption();
    option.direction = cell;

    QStyleOptionProgressBar bar = expectedBar(CellRect, 42);
    // Makes sure the reference really picked up the changed direction before anything is compared
    // with it.
    QCOMPARE(bar.direction, application);
    const QImage expected = drawn(bar);
    // Draws the mirrored bar as a counter-check. If it looked the same, the comparison below would
    // pass in either direction.
    bar.direction = application == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
    QVERIFY(drawn(bar) != expected);

    QCOMPARE(table.paintCell(option, ProgressColumn), expected);
}

void tst_MyQDownloadTableDelegate::parentNotATable_data()
{
    QTest::addColumn<QString>("parentKind");

    QTest::newRow("no parent") << QString();
    QTest::newRow("plain object") << QStringLiteral("QObject");
    QTest::newRow("plain widget") << QStringLiteral("QWidget");
    QTest::newRow("table view") << QStringLiteral("QTableView");
}

// The index still belongs to a table that stores 42, yet a bar at 0 is expected. So the delegate's
// parent decides whether the stored value is used, and any parent of another type must be handled
// without a crash.
void tst_MyQDownloadTableDelegate::parentNotATable()
{
    QFETCH(QString, parentKind);

    // Stays null when no kind below matches, which is the "no parent" row. Declared first so that
    // it is destroyed last: by then the restorer has handed the delegate back, and the parent does
    // not delete it as its child.
    std::unique_ptr<QObject> parent;
    if (parentKind == QLatin1String("QObject"))
        parent.reset(new QObject);
    else if (parentKind == QLatin1String("QWidget"))
        parent.reset(new QWidget);
    else if (parentKind == QLatin1String("QTableView"))
        parent.reset(new QTableView);

    Table table;
    table.ModifyProgress(0, 42);
    QObject *delegate = table.itemDelegate();
    // Establishes the normal state, in which the table is the delegate's parent, so that the
    // change below is a real one.
    QCOMPARE(delegate->parent(), &table);
    const ParentRestorer restorer(delegate);
    delegate->setParent(parent.get());
    // Changing the parent does not uninstall the delegate, so paintCell() still goes through it.
    QCOMPARE(table.itemDelegate(), delegate);

    QCOMPARE(table.paintCell(table.cellOption(), ProgressColumn), drawn(expectedBar(CellRect, 0)));
}

// The checked column matters for the Operation cell alone; the other rows just need some value
// there.
void tst_MyQDownloadTableDelegate::otherColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("selected");

    QTest::newRow("operation, checked") << int(OperationColumn) << true << false;
    QTest::newRow("operation, unchecked") << int(OperationColumn) << false << false;
    QTest::newRow("operation, selected") << int(OperationColumn) << true << true;
    QTest::newRow("name") << int(NameColumn) << true << false;
    QTest::newRow("name, selected") << int(NameColumn) << true << true;
    QTest::newRow("size") << int(SizeColumn) << true << false;
    QTest::newRow("rate") << int(RateColumn) << true << false;
    QTest::newRow("status") << int(StatusColumn) << true << false;
}

// Outside the Progress column the delegate must paint exactly what an unmodified
// QStyledItemDelegate paints for the same option and index.
void tst_MyQDownloadTableDelegate::otherColumns()
{
    QFETCH(int, column);
    QFETCH(bool, checked);
    QFETCH(bool, selected);

    Table table;
    // Gives the cells something to show, so that the check against an empty canvas below can hold
    // for each column.
    table.ModifyOperation(0, checked);
    table.ModifySize(0, 123456789);
    table.ModifyRate(0, 2048);
    table.item(0, StatusColumn)->setData(Qt::DisplayRole, QStringLiteral("Downloading"));

    QStyleOptionViewItem option = table.cellOption();
    if (selected)
        option.state |= QStyle::State_Selected | QStyle::State_HasFocus;

    const QStyledItemDelegate base;
    const QImage expected = paintedBy(&base, option, table.cell(column));
    // Two blank images would be equal as well, so the reference must have left a mark.
    QVERIFY(expected != canvas());

    QCOMPARE(table.paintCell(option, column), expected);
}

// Covers the bar drawn for Progress as well as two cells that look like the base class's.
void tst_MyQDownloadTableDelegate::painterStateRestored_data()
{
    QTest::addColumn<int>("column");

    QTest::newRow("progress") << int(ProgressColumn);
    QTest::newRow("operation") << int(OperationColumn);
    QTest::newRow("name") << int(NameColumn);
}

// Every property is set to something unlike a new painter's default, so a delegate that resets the
// painter instead of saving and restoring it is caught.
void tst_MyQDownloadTableDelegate::painterStateRestored()
{
    QFETCH(int, column);

    Table table;
    QImage image = canvas();
    QPainter painter(&image);
    // Maps x to 0.9x + 3 and y to 1.1y + 2, so the cell's corner (12, 6) lands on (13.8, 8.6).
    const QTransform transform = QTransform().translate(3, 2).scale(0.9, 1.1);
    painter.setPen(QPen(QBrush(Qt::magenta), 3, Qt::DashDotLine, Qt::RoundCap, Qt::BevelJoin));
    painter.setBrush(QBrush(Qt::darkCyan, Qt::Dense4Pattern));
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 17, QFont::Bold, true));
    // Set before the transform, hence in untransformed coordinates. clipRegion() answers in the
    // current logical coordinates, so both readings are taken under the same transform and can be
    // compared.
    painter.setClipRect(QRect(4, 3, 150, 30));
    painter.setTransform(transform);
    painter.setOpacity(0.75);
    // Read back what the painter made of them: it resolves the font against
    // the device, for one.
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const QFont font = painter.font();
    const QRegion clip = painter.clipRegion();

    table.itemDelegate()->paint(&painter, table.cellOption(), table.cell(column));

    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.brush(), brush);
    QCOMPARE(painter.font(), font);
    QVERIFY(painter.hasClipping());
    QCOMPARE(painter.clipRegion(), clip);
    QCOMPARE(painter.transform(), transform);
    QCOMPARE(painter.opacity(), 0.75);
}

// The one test here in which the view paints the cell itself, with its own option and rectangle,
// instead of the test calling the delegate.
void tst_MyQDownloadTableDelegate::shownTableDrawsHorizontalBar()
{
    Table table;
    table.ModifyProgress(0, 50);
    // Wide and tall enough for halfFilledLeftToRight() to sample clear of the text and the frame.
    // The window is made wide so that the column is in view.
    table.setColumnWidth(ProgressColumn, 300);
    table.setRowHeight(0, 32);
    table.resize(1000, 200);
    table.show();
    // Waits until the window is really on screen, so that the layout is settled before it is
    // measured.
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // In viewport coordinates, which are also those of the grabbed image. The grid line takes a
    // pixel off each side, hence the slack in the check below.
    const QRect cell = table.visualRect(table.cell(ProgressColumn));
    QVERIFY(cell.width() >= 290 && cell.height() >= 30);
    // Converted to the canvas format, because images in different formats never compare equal.
    const QImage grabbed =
        table.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // On a scaled display the grab would have more pixels than the viewport, and the cell
    // rectangle would then cut out the wrong part.
    QCOMPARE(grabbed.size(), table.viewport()->size());

    QStyleOptionProgressBar bar = expectedBar(cell, 50);
    // The reference needs the colour the view puts behind its cells, not the canvas colour.
    const QColor base = table.viewport()->palette().color(QPalette::Base);
    // The reference is drawn at full viewport size and then cut, so the bar sits at the same
    // coordinates in both images.
    QCOMPARE(grabbed.copy(cell),
             drawnBy(QApplication::style(), bar, grabbed.size(), base).copy(cell));

    // Independently of how the style draws a bar: half full means filled on
    // the left and empty on the right, alike at the top and at the bottom.
    QVERIFY(halfFilledLeftToRight(grabbed, cell));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Turns the reference into a vertical bar, to show that the helper does tell the two apart.
    bar.state &= ~QStyle::State_Horizontal;
#else
    bar.orientation = Qt::Vertical;
#endif
    QVERIFY(
        !halfFilledLeftToRight(drawnBy(QApplication::style(), bar, grabbed.size(), base), cell));
}

// Tried both ways round, so a delegate tied to one fixed style fails at least one row.
void tst_MyQDownloadTableDelegate::applicationStyleDraws_data()
{
    QTest::addColumn<QString>("applicationStyle");
    QTest::addColumn<QString>("viewStyle");

    QTest::newRow("Fusion application, Windows view")
        << QStringLiteral("Fusion") << QStringLiteral("Windows");
    QTest::newRow("Windows application, Fusion view")
        << QStringLiteral("Windows") << QStringLiteral("Fusion");
}

void tst_MyQDownloadTableDelegate::applicationStyleDraws()
{
    QFETCH(QString, applicationStyle);
    QFETCH(QString, viewStyle);

    // QWidget::setStyle() does not take ownership, so the style is held here and declared before
    // the table, which must not outlive it.
    const std::unique_ptr<QStyle> ownStyle(QStyleFactory::create(viewStyle));
    // The factory returns null for a style that is not available.
    QVERIFY(ownStyle);
    const StyleRestorer restorer;
    QVERIFY(QApplication::setStyle(applicationStyle));
    Table table;
    table.ModifyProgress(0, 42);
    // Applies to this table alone and leaves the application's style as it is.
    table.setStyle(ownStyle.get());

    const QStyleOptionProgressBar bar = expectedBar(CellRect, 42);
    const QImage expected = drawn(bar);
    // If both styles drew the same bar, the test could not show which one was used.
    QVERIFY(drawnBy(ownStyle.get(), bar) != expected);

    const QStyleOptionViewItem option = table.cellOption();
    // The option leads to the table and thereby to the table's own style, so the delegate had the
    // chance to use it. The reference still demands the application's.
    QCOMPARE(option.widget, &table);
    QCOMPARE(table.paintCell(option, ProgressColumn), expected);
}

QTEST_MAIN(tst_MyQDownloadTableDelegate)
#include "tst_myqdownloadtable_delegate.moc"
