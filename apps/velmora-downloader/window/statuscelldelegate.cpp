// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statuscelldelegate.h"

#include "statustext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

QString StatusCellDelegate::fitting(const QStringList &forms, const QFontMetrics &metrics,
                                    int width)
{
    for (const QString &form : forms) {
        if (metrics.horizontalAdvance(form) <= width)
            return form;
    }
    return forms.isEmpty() ? QString() : elided(forms.last(), metrics, width);
}

QString StatusCellDelegate::elided(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // From the end, one word at a time; the punctuation before a cut goes
    // with the word after it ("connection reset…", not "reset,…").
    int end = text.size();
    while ((end = text.lastIndexOf(QLatin1Char(' '), end - 1)) > 0) {
        QString head = text.left(end);
        while (!head.isEmpty() && QStringLiteral(" ,;:").contains(head.back()))
            head.chop(1);
        if (!head.isEmpty() && metrics.horizontalAdvance(head + ellipsis) <= width)
            return head + ellipsis;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void StatusCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QStringList forms = index.data(StatusText::FormsRole).toStringList();
    if (forms.isEmpty())
        return;
    // The room the style leaves for the text: the cell less its margins on
    // both sides (QCommonStyle's PM_FocusFrameHMargin, plus one).
    const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
    const int margin =
        style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    option->text = fitting(forms, option->fontMetrics, option->rect.width() - 2 * margin);
    // Cut already; should the style find it a pixel too long, the end goes.
    option->textElideMode = Qt::ElideRight;
}

bool StatusCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool handled = QStyledItemDelegate::helpEvent(event, view, option, index);
    if (event->type() != QEvent::ToolTip || !handled || !index.isValid() || !view)
        return handled;
    m_tipIndex = index;
    m_tipView = view;
    m_tipPos = event->globalPos();
    m_tipText = index.data(Qt::ToolTipRole).toString();
    if (m_watched != index.model()) {
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = const_cast<QAbstractItemModel *>(index.model());
        connect(m_watched, &QAbstractItemModel::dataChanged, this,
                &StatusCellDelegate::dataChanged);
    }
    return handled;
}

void StatusCellDelegate::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QVector<int> &roles)
{
    if (!m_tipIndex.isValid() || !m_tipView || !QToolTip::isVisible())
        return;
    if (!roles.isEmpty() && !roles.contains(Qt::ToolTipRole))
        return;
    if (m_tipIndex.row() < topLeft.row() || m_tipIndex.row() > bottomRight.row()
        || m_tipIndex.column() < topLeft.column() || m_tipIndex.column() > bottomRight.column())
        return;
    // Only the tip this cell put up: another may have replaced it since.
    if (QToolTip::text() != m_tipText)
        return;
    const QString tip = m_tipIndex.data(Qt::ToolTipRole).toString();
    if (tip == m_tipText)
        return;
    m_tipText = tip;
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QWidget *viewport = m_tipView->viewport();
    QToolTip::showText(m_tipPos, tip, viewport, m_tipView->visualRect(m_tipIndex));
}
