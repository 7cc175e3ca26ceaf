// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef HINTLABEL_H
#define HINTLABEL_H

#include <QLabel>
#include <QString>

/*
 * A label for the status bar that never widens the window: a text too long
 * for it is cut with an ellipsis, and the whole text is its tooltip.
 */
class HintLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HintLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_text;
};

#endif // HINTLABEL_H
