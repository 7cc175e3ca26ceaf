// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DEBUGCAPTURE_H
#define DEBUGCAPTURE_H

#include <QStringList>
#include <QtGlobal>

// Collects the debug messages written while it lives, so that tests compare
// the exact text the table writes. Other message types go on to the handler
// that was installed before (the test library's), so warnings stay visible.
class DebugCapture
{
public:
    DebugCapture()
        : _previous(qInstallMessageHandler(&DebugCapture::handle))
    {
        current() = this;
    }
    ~DebugCapture()
    {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    QStringList messages;

private:
    static DebugCapture *&current()
    {
        static DebugCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        DebugCapture *capture = current();
        if (!capture)
            return;
        if (type == QtDebugMsg)
            capture->messages << message;
        else if (capture->_previous)
            capture->_previous(type, context, message);
    }

    QtMessageHandler _previous;
};

#endif // DEBUGCAPTURE_H
