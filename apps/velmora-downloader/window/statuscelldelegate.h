// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STATUSCELLDELEGATE_H
#define STATUSCELLDELEGATE_H

#include <QStyledItemDelegate>

/*
 * Paints a Status cell with the longest of its forms (StatusText::FormsRole)
 * that fits the column, so that a narrow column loses wording, not the time
 * left or the reason of a failure; only when not even the shortest form
 * fits is that one cut, in its middle, as the view cuts any text. The cell's
 * text, its tooltip and its accessible text stay whole.
 */
class StatusCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The form of forms that fits width with font; the last one otherwise.
    static QString fitting(const QStringList &forms, const QFontMetrics &metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

#endif // STATUSCELLDELEGATE_H
