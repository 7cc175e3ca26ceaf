// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef COLUMNFITTER_H
#define COLUMNFITTER_H

#include <QObject>
#include <QVector>

class QTableView;

/*
 * Lays out a table's columns for any window width: one column stretches over
 * the spare width, the others keep the widths they should have (defaults or
 * the user's own). Where the viewport is too narrow for all of them, those
 * columns give up width down to their minimum, each in proportion to what it
 * has above it, so that every column, the last one included, stays in view
 * instead of behind a horizontal scroll bar.
 *
 * Which column gives up width first is a matter of priority
 * (setPriorities()): the lowest go down to their minimum first, then the
 * next; the stretching column is one of them, down from the width it wants
 * (setStretchWidth()) to a width that still reads well
 * (setReadableStretchWidth()), and only once every other column is at its
 * minimum to its own minimum. Where even the minimums do not fit, the
 * columns go below them in the same order, down to a floor each
 * (setFloorWidths()).
 */
class ColumnFitter : public QObject
{
    Q_OBJECT

public:
    ColumnFitter(QTableView *view, int stretchColumn, QObject *parent = nullptr);

    // One entry per column; the stretching column's entry is ignored.
    QVector<int> preferredWidths() const { return m_preferred; }
    void setPreferredWidths(const QVector<int> &widths);

    // Below these the columns shrink only when nothing else is left; one
    // entry per column, the stretching column's entry is ignored.
    void setMinimumWidths(const QVector<int> &widths);

    // The least width the stretching column keeps before the others shrink.
    int minimumStretchWidth() const { return m_minimumStretch; }
    void setMinimumStretchWidth(int width);
    // What the stretching column keeps (of what it wants) while any other
    // column can still give up width above its minimum; below it, the
    // stretching column gives way first, down to its minimum. 0 (the
    // default): only the minimum.
    void setReadableStretchWidth(int width);
    // The width the stretching column wants before the others have their
    // preferred widths; 0 (the default) wants no more than its minimum.
    // A column the user resizes ends that wish.
    void setStretchWidth(int width);
    // One entry per column, higher keeps its width longer; all 0 by default.
    void setPriorities(const QVector<int> &priorities);
    // How far below its minimum each column may go when not even the
    // minimums fit; one entry per column. By default the header's minimum.
    void setFloorWidths(const QVector<int> &widths);

    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sectionResized(int column, int oldSize, int newSize);

    QTableView *m_view;
    int m_stretchColumn;
    int m_minimumStretch = 80;
    int m_readableStretch = 0;
    int m_stretchWanted = 0;
    QVector<int> m_preferred;
    QVector<int> m_minimum;
    QVector<int> m_priority;
    QVector<int> m_floor;
    bool m_fitting = false;
};

#endif // COLUMNFITTER_H
