// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "columnfitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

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

void ColumnFitter::fit()
{
    QHeaderView *header = m_view->horizontalHeader();
    const int floor = header->minimumSectionSize();
    QVector<int> wanted(m_preferred.size());
    QVector<int> least(m_preferred.size());
    int wantedSum = 0;
    int leastSum = 0;
    for (int column = 0; column < m_preferred.size(); ++column) {
        if (column == m_stretchColumn)
            continue;
        wanted[column] = m_preferred.at(column);
        least[column] = qMin(m_minimum.at(column), wanted.at(column));
        wantedSum += wanted.at(column);
        leastSum += least.at(column);
    }
    const int room = qMax(0, m_view->viewport()->width() - m_minimumStretch);

    QVector<int> widths = wanted;
    if (wantedSum > room) {
        for (int column = 0; column < widths.size(); ++column) {
            if (column == m_stretchColumn)
                continue;
            if (leastSum <= room) {
                // Each gives up the same share of what it has above its
                // minimum.
                const double share = double(room - leastSum) / double(wantedSum - leastSum);
                widths[column] = least.at(column) + int(share * (wanted.at(column) - least.at(column)));
            } else {
                // Not even the minimums fit: all shrink alike.
                widths[column] = qMax(floor, int(double(least.at(column)) * room / leastSum));
            }
        }
    }

    m_fitting = true;
    for (int column = 0; column < widths.size() && column < header->count(); ++column) {
        if (column != m_stretchColumn)
            header->resizeSection(column, qMax(floor, widths.at(column)));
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
    // The user sizes a column against the others as they see them: those
    // widths are what they chose, squeezed or not, so that the same window
    // shows the same columns again.
    QHeaderView *header = m_view->horizontalHeader();
    for (int other = 0; other < m_preferred.size() && other < header->count(); ++other) {
        if (other != m_stretchColumn)
            m_preferred[other] = header->sectionSize(other);
    }
}
