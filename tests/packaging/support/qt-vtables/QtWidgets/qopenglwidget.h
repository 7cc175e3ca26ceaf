// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
#include <QtWidgets/qwidget.h>

#if QT_CONFIG(opengl)
class QOpenGLWidget : public QWidget
{
protected:
    virtual void paintGL();
};
#endif
