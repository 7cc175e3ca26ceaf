// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef STATUSCELLDELEGATE_H
#define STATUSCELLDELEGATE_H

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemModel;

/*
 * Paints a Status cell with the longest of its forms (StatusText::FormsRole)
 * that fits the column, so that a narrow column loses wording, not the time
 * left or the reason of a failure; only when not even the shortest form
 * fits is that one cut, after its last word that fits ("connection
 * reset…"), never inside a word while a whole one fits. The cell's text,
 * its tooltip and its accessible text stay whole.
 *
 * A cell's tooltip, once shown, follows the cell: while it is up, it shows
 * what the row says now, not what it said when the mouse came to rest.
 */
class StatusCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The form of forms that fits width with font; the last one otherwise,
    // cut by elided() if it does not fit either.
    static QString fitting(const QStringList &forms, const QFontMetrics &metrics, int width);
    // text as far as whole words of it fit width, with an ellipsis; cut
    // inside its first word only when not even that fits.
    static QString elided(const QString &text, const QFontMetrics &metrics, int width);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles);

    // The tooltip shown last, while it may be up.
    QPersistentModelIndex m_tipIndex;
    QPointer<QAbstractItemView> m_tipView;
    QPoint m_tipPos;
    QString m_tipText;
    QPointer<QAbstractItemModel> m_watched;
};

#endif // STATUSCELLDELEGATE_H
