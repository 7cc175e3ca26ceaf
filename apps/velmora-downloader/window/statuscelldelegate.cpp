// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "statuscelldelegate.h"

#include "statustext.h"

#include <QApplication>
#include <QStyle>

QString StatusCellDelegate::fitting(const QStringList &forms, const QFontMetrics &metrics,
                                    int width)
{
    for (const QString &form : forms) {
        if (metrics.horizontalAdvance(form) <= width)
            return form;
    }
    return forms.isEmpty() ? QString() : forms.last();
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
}
