// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "columnfitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <utility>

ColumnFitter::ColumnFitter(QTableView *view, int stretchColumn, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_stretchColumn(stretchColumn)
{
    QHeaderView *header = view->horizontalHeader();
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column) {
        header->setSectionResizeMode(column, column == stretchColumn ? QHeaderView::Stretch
                                                                     : QHeaderView::Interactive);
        m_preferred.append(header->sectionSize(column));
        m_minimum.append(header->minimumSectionSize());
        m_priority.append(0);
        m_floor.append(header->minimumSectionSize());
    }
    connect(header, &QHeaderView::sectionResized, this, &ColumnFitter::sectionResized);
    view->viewport()->installEventFilter(this);
}

void ColumnFitter::setPreferredWidths(const QVector<int> &widths)
{
    const int minimum = m_view->horizontalHeader()->minimumSectionSize();
    for (int column = 0; column < m_preferred.size() && column < widths.size(); ++column)
        m_preferred[column] = qMax(minimum, widths.at(column));
    fit();
}

void ColumnFitter::setMinimumWidths(const QVector<int> &widths)
{
    const int minimum = m_view->horizontalHeader()->minimumSectionSize();
    for (int column = 0; column < m_minimum.size() && column < widths.size(); ++column)
        m_minimum[column] = qMax(minimum, widths.at(column));
    fit();
}

void ColumnFitter::setMinimumStretchWidth(int width)
{
    m_minimumStretch = qMax(0, width);
    fit();
}

void ColumnFitter::setReadableStretchWidth(int width)
{
    m_readableStretch = qMax(0, width);
    fit();
}

void ColumnFitter::setStretchWidth(int width)
{
    m_stretchWanted = qMax(0, width);
    fit();
}

void ColumnFitter::setPriorities(const QVector<int> &priorities)
{
    for (int column = 0; column < m_priority.size() && column < priorities.size(); ++column)
        m_priority[column] = priorities.at(column);
    fit();
}

void ColumnFitter::setFloorWidths(const QVector<int> &widths)
{
    const int minimum = m_view->horizontalHeader()->minimumSectionSize();
    for (int column = 0; column < m_floor.size() && column < widths.size(); ++column)
        m_floor[column] = qMax(minimum, widths.at(column));
    fit();
}

void ColumnFitter::fit()
{
    QHeaderView *header = m_view->horizontalHeader();
    const int columns = int(m_preferred.size());
    // Each column from the width it wants; the stretching one takes what is
    // over at the end.
    QVector<int> widths(columns);
    QVector<int> readable(columns);
    QVector<int> least(columns);
    QVector<int> floor(columns);
    int sum = 0;
    for (int column = 0; column < columns; ++column) {
        const bool stretch = column == m_stretchColumn;
        widths[column] = stretch ? qMax(m_minimumStretch, m_stretchWanted) : m_preferred.at(column);
        least[column] = qMin(stretch ? m_minimumStretch : m_minimum.at(column), widths.at(column));
        readable[column] = stretch ? qBound(least.at(column), m_readableStretch, widths.at(column))
                                   : least.at(column);
        floor[column] = qMin(m_floor.at(column), least.at(column));
        sum += widths.at(column);
    }
    int excess = sum - m_view->viewport()->width();

    // Three rounds, each in order of priority, within a priority the
    // columns giving up alike in proportion: to the minimums, where the
    // stretching column stops at what reads well; that column on to its
    // minimum; then every column to its floor.
    QVector<int> priorities = m_priority;
    std::sort(priorities.begin(), priorities.end());
    priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
    for (const QVector<int> *limit : { &readable, &least, &floor }) {
        for (const int priority : std::as_const(priorities)) {
            if (excess <= 0)
                break;
            int room = 0;
            for (int column = 0; column < columns; ++column) {
                if (m_priority.at(column) == priority)
                    room += qMax(0, widths.at(column) - limit->at(column));
            }
            if (room <= 0)
                continue;
            const int take = qMin(room, excess);
            int taken = 0;
            for (int column = 0; column < columns; ++column) {
                if (m_priority.at(column) != priority)
                    continue;
                const int spare = qMax(0, widths.at(column) - limit->at(column));
                const int share = int(qint64(spare) * take / room);
                widths[column] -= share;
                taken += share;
            }
            // What rounding left, from the first column that can give it.
            for (int column = 0; column < columns && taken < take; ++column) {
                if (m_priority.at(column) == priority && widths.at(column) > limit->at(column)) {
                    const int more = qMin(take - taken, widths.at(column) - limit->at(column));
                    widths[column] -= more;
                    taken += more;
                }
            }
            excess -= taken;
        }
    }

    m_fitting = true;
    const int headerFloor = header->minimumSectionSize();
    for (int column = 0; column < columns && column < header->count(); ++column) {
        if (column != m_stretchColumn)
            header->resizeSection(column, qMax(headerFloor, widths.at(column)));
    }
    m_fitting = false;
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::sectionResized(int column, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    Q_UNUSED(newSize);
    // Only what the user sets is a preference; the squeezing above is not.
    if (m_fitting || column == m_stretchColumn || column >= m_preferred.size())
        return;
    // The widths the user sets are theirs: the stretching column's wish for
    // room yields to them.
    m_stretchWanted = 0;
    // The user sizes a column against the others as they see them: those
    // widths are what they chose, squeezed or not, so that the same window
    // shows the same columns again.
    QHeaderView *header = m_view->horizontalHeader();
    for (int other = 0; other < m_preferred.size() && other < header->count(); ++other) {
        if (other != m_stretchColumn)
            m_preferred[other] = header->sectionSize(other);
    }
}
