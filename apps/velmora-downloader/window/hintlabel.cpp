// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "hintlabel.h"

#include <QFontMetrics>

// Cuts the text to the width the layout gives, again on each resize and from the uncut copy, so a
// label that grows shows more of its text again.
HintLabel::HintLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void HintLabel::setFullText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    elide();
}

void HintLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void HintLabel::elide()
{
    setText(fontMetrics().elidedText(m_text, Qt::ElideRight, qMax(0, contentsRect().width())));
}
