// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DIALOGERROR_H
#define DIALOGERROR_H

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QWidget>

// Lays out the line in which a dialog says why it refused its OK: the
// style's warning icon before a selectable text (so that a path in it can
// be copied), hidden until there is something to say.
inline void setUpDialogError(QWidget *box, QLabel *text)
{
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(box);
    const int iconSize = box->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, box);
    icon->setPixmap(box->style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, box)
                        .pixmap(iconSize, iconSize));
    layout->addWidget(icon, 0, Qt::AlignTop);
    text->setObjectName(QStringLiteral("errorLabel"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
    box->setVisible(false);
}

#endif // DIALOGERROR_H
