// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rowopener.h"

#include "MyQDownloadTable.h"
#include "downloadtablebinding.h"
#include "transfer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

// Catches a left double-click or a plain Enter on a finished row and hands that row to open();
// other events pass on unchanged. The viewport is watched for the mouse and the table itself for
// keys, because a scroll area receives them in those two places. opensFile() decides whether an
// event is taken at all, and open() then does its own checks before calling the replaceable
// opener.
RowOpener::RowOpener(MyQDownloadTable *table, DownloadTableBinding *binding, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_binding(binding)
    , m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    // Installed after the window's and the binding's own filters, so this
    // one sees the events first.
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
}

void RowOpener::setOpener(const Opener &opener)
{
    m_opener = opener;
}

bool RowOpener::opensFile(int row) const
{
    const Transfer *transfer = m_binding->transferAt(row);
    return transfer && transfer->state() == Transfer::State::Finished;
}

bool RowOpener::open(int row)
{
    const Transfer *transfer = m_binding->transferAt(row);
    // The state is tested again because open() can be called directly; a missing or unfinished row
    // returns false without a message.
    if (!transfer || transfer->state() != Transfer::State::Finished)
        return false;
    const QString path = transfer->filePath();
    if (path.isEmpty()) {
        Q_EMIT message(tr("\u201c%1\u201d has no file to open: this row is simulated.")
                           .arg(transfer->name()));
        return false;
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        Q_EMIT message(tr("Cannot open %1: the file is no longer there (moved or deleted).")
                           .arg(shown));
        return false;
    }
    // fromLocalFile() encodes characters such as # and %, which would otherwise be read as parts
    // of a URL.
    if (!m_opener(QUrl::fromLocalFile(path))) {
        Q_EMIT message(tr("Cannot open %1: the desktop found no application to open it with.")
                           .arg(shown));
        return false;
    }
    return true;
}

bool RowOpener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const QPoint pos = mouse->position().toPoint();
#else
        const QPoint pos = mouse->pos();
#endif
        // indexAt() expects viewport coordinates, which is what an event sent to the viewport
        // carries.
        const QModelIndex index = m_table->indexAt(pos);
        if (mouse->button() == Qt::LeftButton && index.isValid() && opensFile(index.row())) {
            open(index.row());
            // Taken even when open() failed, so the table does not act on the click as well.
            return true;
        }
    } else if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad arrives with KeypadModifier; dropping it lets both Enter keys
        // work, while Ctrl+Enter or Shift+Enter still pass through.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const QModelIndex current = m_table->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && modifiers == Qt::NoModifier && current.isValid() && opensFile(current.row())) {
            // A held key would open the file over and over.
            if (!key->isAutoRepeat())
                open(current.row());
            // Repeats are swallowed too, so holding Enter does not reach the handling for other
            // rows.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
