// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef EMPTYLISTHINT_H
#define EMPTYLISTHINT_H

#include <QLabel>
#include <QPointer>

class QAbstractItemView;

/*
 * What an empty list says in its middle: how to add the first download. A
 * label over the view's viewport, shown while the view has no row; it takes
 * no clicks and no drops, which go to the view and the window beneath.
 */
class EmptyListHint : public QLabel
{
    Q_OBJECT

public:
    explicit EmptyListHint(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void place();

    QPointer<QAbstractItemView> m_view;
};

#endif // EMPTYLISTHINT_H
