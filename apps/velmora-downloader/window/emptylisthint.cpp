// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "emptylisthint.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeySequence>

// Shows a label over a view's viewport while the view's model has no rows. The view must already
// have its model, because the constructor connects to that model's signals; row changes then run
// follow(), which sets visibility, and viewport resizes run place(), which sets geometry.
EmptyListHint::EmptyListHint(QAbstractItemView *view)
    : QLabel(view->viewport())
    , m_view(view)
{
    setObjectName(QStringLiteral("emptyListHint"));
    // Empty where the platform binds no key to New; the text then says "Add" instead.
    const QString addKey = QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText);
    setText(tr("No downloads yet: press %1 or paste a link (%2) to add one, or drop it here.")
                .arg(addKey.isEmpty() ? tr("Add") : addKey,
                     QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText)));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grey, as an empty field's placeholder. Over the viewport's Base a
    // label draws in Text, not WindowText.
    QPalette shade = palette();
    const QColor grey = shade.color(QPalette::Disabled, QPalette::Text);
    shade.setColor(QPalette::Text, grey);
    shade.setColor(QPalette::WindowText, grey);
    setPalette(shade);
    view->viewport()->installEventFilter(this);
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &EmptyListHint::follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &EmptyListHint::follow);
    connect(model, &QAbstractItemModel::modelReset, this, &EmptyListHint::follow);
    // The signals report only later changes, so the starting state is read here.
    follow();
}

bool EmptyListHint::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void EmptyListHint::follow()
{
    if (!m_view)
        return;
    // Placed before it is shown, so it does not appear at an outdated position.
    const bool empty = m_view->model()->rowCount() == 0;
    if (empty)
        place();
    setVisible(empty);
}

void EmptyListHint::place()
{
    if (!m_view)
        return;
    // In the middle, with a margin, however narrow the window.
    const QRect area = m_view->viewport()->rect().adjusted(12, 12, -12, -12);
    // Word wrap makes the height depend on the width. In a 400x200 viewport the area is 376x176,
    // so a 40-pixel text starts at 12 + 68 = 80.
    const int height = qMin(area.height(), heightForWidth(area.width()));
    setGeometry(area.left(), area.top() + (area.height() - height) / 2, area.width(), height);
}
