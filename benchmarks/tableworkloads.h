// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TABLEWORKLOADS_H
#define TABLEWORKLOADS_H

#include "MyQDownloadTable.h"

#include <QImage>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableWidget>

// What tablebench measures: each operation done by MyQDownloadTable and by
// a bare QTableWidget that does the same visible work by hand (the floor).
namespace TableBench {

// Repaint compares the download table's paint with a bare table whose
// minimal delegate hands the style the same progress-bar option: the bar the
// style draws is the floor, so the ratio is the delegate's own cost.
// RepaintText paints the same download table against a bare table that shows
// the percentages as plain text, which tells how much the style's bar costs
// over a line of text; it is information, not a goal.
// UpdatePaint is the loop of an application that shows its downloads: every
// tick it updates progress, size and rate of every row and lets the event
// loop repaint what changed, against a bare table with the same bars. It runs
// at one size of its own; the other operations run at every size.
enum Op { Append, Update, Repaint, RepaintText, RemoveFront, RemoveBack, UpdatePaint, OpCount };
const int SizedOpCount = UpdatePaint;
extern const char *const opNames[OpCount];

// Viewport height in rows for the repaint, and frames painted per run.
const int ViewportRows = 40;
const int RepaintFrames = 20;

// Ticks of the update-and-paint loop per run.
const int Ticks = 20;

// The least a delegate can do to show the Progress column as bars: the
// style option the download table's delegate builds, handed to the style.
// It is written out here rather than shared with the library on purpose: the
// floor must not move when the library's delegate changes, and the program
// checks that both paint the same pixels, so a change in either shows.
class BareBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// Without focus no table grows a current cell, which would paint a frame
// into one of the compared viewports only.
void showTable(QTableWidget &t);
const QStringList &headerLabels();

// The two tables of one run, shown.
struct Tables
{
    QTableWidget floor;
    MyQDownloadTable table;

    Tables();
};

QStringList downloadNames(int rows);

// Each pair does the same visible work on the floor and on the table.
void floorAppend(QTableWidget &t, const QStringList &names);
void tableAppend(MyQDownloadTable &t, const QStringList &names);
// pass: values that differ from every other pass's.
void floorUpdate(QTableWidget &t, int rows, int pass);
void tableUpdate(MyQDownloadTable &t, int rows, int pass);
void floorRemoveFront(QTableWidget &t, int rows);
void tableRemoveFront(MyQDownloadTable &t, int rows);
void floorRemoveBack(QTableWidget &t, int rows);
void tableRemoveBack(MyQDownloadTable &t, int rows);
// Ticks updates, each followed by the paint it causes.
void floorTicks(QTableWidget &t, int rows, int firstPass);
void tableTicks(MyQDownloadTable &t, int rows, int firstPass);

// Shows about ViewportRows rows from the middle of the table, with every
// pending layout done, so that the timed frames only paint.
void prepareViewport(QTableWidget &t);
QImage firstFrame(QTableWidget &t);
// RepaintFrames frames into image.
void paintFrames(QTableWidget &t, QImage &image);

} // namespace TableBench

#endif // TABLEWORKLOADS_H
