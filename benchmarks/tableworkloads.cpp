// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "tableworkloads.h"

#include <QApplication>
#include <QDebug>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace TableBench {

// Fills tables with computed values, paints them and empties them again, once on a bare
// QTableWidget and once through MyQDownloadTable's own methods. Both sides take progress, size and
// rate from the same three value functions, so a given row and pass means the same data in both
// tables. Rows have to be appended before an update, prepareViewport() or a removal can work on
// them, and firstFrame() supplies the image that paintFrames() draws into. The names are looked up
// by Op value, so their order must follow the enum.
const char *const opNames[OpCount] = { "append",       "update",      "repaint",     "repaint-text",
                                       "remove-front", "remove-back", "update-paint" };

namespace {
// The floor's texts, built exactly as the download table builds them.
const qint32 KiB = 0x400;
const qint32 MiB = 0x100000;
// The largest step, 1073741824, still fits a qint32; twice that would not.
const qint32 GiB = 0x40000000;

// The unit is chosen before rounding: 1023 gives "1023.00 B" and 1024 gives "1.00 K", but 1048575
// shows as "1024.00 K".
QString floorSizeText(qint64 size)
{
    const double value = double(size);
    const QChar space(QLatin1Char(' '));
    if (size < qint64(KiB))
        return QString(QStringLiteral("%1 B")).arg(QString::number(value, 'f', 2), 0, space);
    if (size < qint64(MiB))
        return QString(QStringLiteral("%1 K")).arg(QString::number(value / KiB, 'f', 2), 0, space);
    if (size < qint64(GiB))
        return QString(QStringLiteral("%1 M")).arg(QString::number(value / MiB, 'f', 2), 0, space);
    return QString(QStringLiteral("%1 G")).arg(QString::number(value / GiB, 'f', 2), 0, space);
}

QString floorRateText(qint64 rate)
{
    const QChar space(QLatin1Char(' '));
    QString unit;
    // The divisions below are integer ones and drop the fraction, unlike those for sizes: a rate
    // of 10104 becomes "9 K/s".
    if (rate < qint64(KiB))
        unit = QString(QStringLiteral("%1 B")).arg(QString::number(rate, 10), 0, space);
    else if (rate < qint64(MiB))
        unit = QString(QStringLiteral("%1 K")).arg(QString::number(rate / KiB, 10), 0, space);
    else if (rate < qint64(GiB))
        unit = QString(QStringLiteral("%1 M")).arg(QString::number(rate / MiB, 10), 0, space);
    else
        unit = QString(QStringLiteral("%1 G")).arg(QString::number(rate / GiB, 10), 0, space);
    return QString(QStringLiteral("%1/s")).arg(unit);
}

QTableWidgetItem *floorCell(QTableWidget &table, int row, int column)
{
    auto *cell = new QTableWidgetItem();
    // The table owns the cell from here on. Since the cell is already in the model, the flags and
    // the data written later are reported as model changes.
    table.setItem(row, column, cell);
    cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

// One update pass writes values that differ from the previous pass, so no
// setData() call can return early on an unchanged value. Sizes and rates
// cover every unit.
int progressValue(int row, int pass)
{
    // Stays within the bar's 0 to 100. Row 20 gives 141 % 101 = 40 in pass 1 and 41 in pass 2; a
    // row's value returns only after 101 passes.
    return (row * 7 + pass) % 101;
}
qint64 sizeValue(int row, int pass)
{
    // Widening the first factor makes the whole product 64-bit: row 99999 in pass 1 gives
    // 24691400000, far beyond an int.
    return qint64(row + 1) * 123457 * (pass + 1);
}
int rateValue(int row, int pass)
{
    // The remainder stays below 8388608, so rates end in the M range. Row 1 in pass 1 gives 9973 +
    // 131 = 10104.
    return (row * 9973 + pass * 131) % (8 * MiB);
}

} // namespace

void BareBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    if (index.column() != 3) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionProgressBar bar;
    // Set afresh instead of copied from option, so a selected or hovered cell does not change how
    // the bar is drawn.
    bar.state = QStyle::State_Enabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 styles take the bar's orientation from this flag; without it the bar would count as
    // vertical.
    bar.state |= QStyle::State_Horizontal;
#endif
    bar.direction = QApplication::layoutDirection();
    bar.rect = option.rect;
    bar.fontMetrics = QFontMetrics(QApplication::font());
    bar.minimum = 0;
    bar.maximum = 100;
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    const int value = index.data(Qt::UserRole).toInt();
    bar.progress = value;
    bar.text = QString(QStringLiteral("%1%")).arg(value, 0, 10, QLatin1Char(' '));
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}

void showTable(QTableWidget &t)
{
    t.setFocusPolicy(Qt::NoFocus);
    t.resize(800, 600);
    t.show();
}

const QStringList &headerLabels()
{
    // Built once, on the first call. The positions are the column numbers used in the code below,
    // such as 3 for the progress.
    static const QStringList labels { QStringLiteral("Operation"), QStringLiteral("Name"),
                                      QStringLiteral("Size"),      QStringLiteral("Progress"),
                                      QStringLiteral("Rate"),      QStringLiteral("Status") };
    return labels;
}

Tables::Tables()
    : floor(0, 6)
{
    floor.setHorizontalHeaderLabels(headerLabels());
    showTable(floor);
    showTable(table);
}

QStringList downloadNames(int rows)
{
    QStringList names;
    names.reserve(rows);
    for (int i = 0; i < rows; ++i)
        names << QStringLiteral("download-%1.bin").arg(i);
    return names;
}

// The floor writes only what shows. The download table also gives its bars
// a text for screen readers; nobody sees that, so whatever it costs counts as
// the table's own.
void floorAppend(QTableWidget &t, const QStringList &names)
{
    const QString empty(QLatin1String(""));
    for (const QString &name : names) {
        // Counting from the current end lets a second call add more rows to a filled table, as
        // memoryPerRow() does.
        const int row = t.rowCount();
        t.insertRow(row);
        floorCell(t, row, 1)->setData(Qt::DisplayRole, name);
        floorCell(t, row, 2)->setData(Qt::DisplayRole, floorSizeText(0));
        floorCell(t, row, 0)->setData(Qt::CheckStateRole, int(Qt::Checked));
        // The number is stored under UserRole, where BareBarDelegate reads it; the default
        // delegate has no text to show here until a DisplayRole value is set.
        floorCell(t, row, 3)->setData(Qt::UserRole, 0);
        floorCell(t, row, 4)->setData(Qt::DisplayRole, floorRateText(0));
        QTableWidgetItem *status = floorCell(t, row, 5);
        qDebug() << "Row:" << row << " " << QString::number(quintptr(status), 16) << empty;
        status->setData(Qt::DisplayRole, empty);
    }
}

void tableAppend(MyQDownloadTable &t, const QStringList &names)
{
    for (const QString &name : names)
        t.AddNewRow(name);
}

void floorUpdate(QTableWidget &t, int rows, int pass)
{
    for (int row = 0; row < rows; ++row) {
        // item() returns null for a cell that was never set, so rows must not exceed the number of
        // rows appended.
        t.item(row, 3)->setData(Qt::UserRole, progressValue(row, pass));
        t.item(row, 2)->setData(Qt::DisplayRole, floorSizeText(sizeValue(row, pass)));
        t.item(row, 4)->setData(Qt::DisplayRole, floorRateText(rateValue(row, pass)));
    }
}

void tableUpdate(MyQDownloadTable &t, int rows, int pass)
{
    for (int row = 0; row < rows; ++row) {
        t.ModifyProgress(row, progressValue(row, pass));
        t.ModifySize(row, sizeValue(row, pass));
        t.ModifyRate(row, rateValue(row, pass));
    }
}

void prepareViewport(QTableWidget &t)
{
    const int rowHeight = t.verticalHeader()->defaultSectionSize();
    t.resize(t.width(),
             ViewportRows * rowHeight + t.horizontalHeader()->height() + 2 * t.frameWidth());
    QCoreApplication::processEvents();
    // With 1000 rows, row 500 comes to the top. The 20 warm-up rows all fit, so there the view
    // stays at row 0. The resize has to be processed first, because the scroll range depends on
    // the viewport's height.
    t.scrollToItem(t.item(t.rowCount() / 2, 1), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
}

QImage firstFrame(QTableWidget &t)
{
    QImage image(t.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; clearing it keeps leftovers out of the comparison
    // between two frames.
    image.fill(Qt::transparent);
    t.viewport()->render(&image);
    return image;
}

void paintFrames(QTableWidget &t, QImage &image)
{
    for (int frame = 0; frame < RepaintFrames; ++frame)
        t.viewport()->render(&image);
}

void floorRemoveFront(QTableWidget &t, int rows)
{
    for (int i = 0; i < rows; ++i)
        t.removeRow(0);
}

void tableRemoveFront(MyQDownloadTable &t, int rows)
{
    for (int i = 0; i < rows; ++i)
        t.RemoveRow(0);
}

void floorRemoveBack(QTableWidget &t, int rows)
{
    // Going down from the last row keeps the remaining indexes valid, and no later row has to move
    // up.
    for (int row = rows - 1; row >= 0; --row)
        t.removeRow(row);
}

void tableRemoveBack(MyQDownloadTable &t, int rows)
{
    for (int row = rows - 1; row >= 0; --row)
        t.RemoveRow(row);
}

// Each tick writes values no earlier tick wrote, then lets the event loop
// paint the cells that changed, as it would between two timer events.
void floorTicks(QTableWidget &t, int rows, int firstPass)
{
    for (int tick = 0; tick < Ticks; ++tick) {
        floorUpdate(t, rows, firstPass + tick);
        // Without this call in every round, the updates would merge into fewer paints and
        // runTicks() would find fewer than Ticks of them.
        QCoreApplication::processEvents();
    }
}

void tableTicks(MyQDownloadTable &t, int rows, int firstPass)
{
    for (int tick = 0; tick < Ticks; ++tick) {
        tableUpdate(t, rows, firstPass + tick);
        QCoreApplication::processEvents();
    }
}

} // namespace TableBench
