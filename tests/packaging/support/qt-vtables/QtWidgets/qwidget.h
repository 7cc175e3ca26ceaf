// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
#include <QtGui/qtgui-config.h>

class QWidget
{
public:
    virtual ~QWidget();
    /* Not a declaration: virtual void inComment(); { */
protected:
#if QT_CONFIG(tabletevent)
    virtual void tabletEvent(QTabletEvent *event);
#endif
#if QT_CONFIG(draganddrop)
    virtual void dropEvent(QDropEvent *event);
#endif
#ifndef QT_NO_DATASTREAM
    virtual void read(QDataStream &in);
#endif
};
