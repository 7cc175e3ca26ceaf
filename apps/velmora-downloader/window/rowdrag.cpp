// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "rowdrag.h"

#include "MyQDownloadTable.h"
#include "downloadtablebinding.h"
#include "transfer.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>

namespace {
// Says "these are rows of a velmora-downloader window"; what it holds is
// of no matter.
const char RowDragFormat[] = "application/x-velmora-downloader-rows";

QPoint eventPos(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position().toPoint();
#else
    return event->pos();
#endif
}
} // namespace

RowDrag::RowDrag(MyQDownloadTable *table, DownloadTableBinding *binding, QObject *window)
    : QObject(window)
    , m_table(table)
    , m_binding(binding)
    , m_window(window)
{
    m_starter = defaultStarter();
    m_table->viewport()->installEventFilter(this);
    window->installEventFilter(this);
}

void RowDrag::setStarter(const Starter &starter)
{
    m_starter = starter ? starter : defaultStarter();
}

RowDrag::Starter RowDrag::defaultStarter() const
{
    QWidget *viewport = m_table->viewport();
    return [viewport](QMimeData *data) {
        // Qt deletes the drag once it is over.
        auto *drag = new QDrag(viewport);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    };
}

QStringList RowDrag::draggedFiles(const QList<Transfer *> &transfers)
{
    QStringList files;
    for (const Transfer *transfer : transfers) {
        if (transfer->state() != Transfer::State::Finished)
            continue;
        const QString path = transfer->filePath();
        if (!path.isEmpty() && QFileInfo::exists(path))
            files << QFileInfo(path).absoluteFilePath();
    }
    return files;
}

QMimeData *RowDrag::mimeData(const QStringList &files)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QStringList paths;
    for (const QString &file : files) {
        urls << QUrl::fromLocalFile(file);
        paths << QDir::toNativeSeparators(file);
    }
    data->setUrls(urls);
    // A text field or a terminal takes the paths.
    data->setText(paths.join(QLatin1Char('\n')));
    data->setData(QLatin1String(RowDragFormat), QByteArray());
    return data;
}

bool RowDrag::isRowDrag(const QMimeData *data)
{
    return data && data->hasFormat(QLatin1String(RowDragFormat));
}

QList<Transfer *> RowDrag::selectedTransfers() const
{
    // From the ranges, which QItemSelectionModel::selectedRows() would look
    // up row by row: slow for a selection in many pieces.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_table->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<Transfer *> transfers;
    for (const int row : rows) {
        if (Transfer *transfer = m_binding->transferAt(row))
            transfers << transfer;
    }
    return transfers;
}

bool RowDrag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // The files of the window's own rows are no new downloads.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
            || event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (isRowDrag(drop->mimeData())) {
                drop->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_table->viewport())
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_press = Press::None;
        const QModelIndex index = m_table->indexAt(eventPos(mouse));
        // The press goes on to the view, which leaves a selected row's
        // selection alone until the button is let go.
        if (mouse->button() == Qt::LeftButton
            && !(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            && index.isValid()
            && m_table->selectionModel()->isRowSelected(index.row(), QModelIndex())) {
            m_press = Press::OnSelection;
            m_pressedAt = eventPos(mouse);
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_press == Press::None)
            break;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_press = Press::None;
            break;
        }
        // The rest of a press that made a drag is the drag's.
        if (m_press == Press::Dragged)
            return true;
        // Until the drag starts the view sees no move: it would take the
        // move for a drag over rows and select those alone.
        if ((eventPos(mouse) - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        const QStringList files = draggedFiles(selectedTransfers());
        // Nothing to give: the move is the view's, as it always was.
        if (files.isEmpty()) {
            m_press = Press::None;
            break;
        }
        m_press = Press::Dragged;
        m_starter(mimeData(files));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Let go after a drag, the button would select the pressed row alone.
        const bool dragged = m_press == Press::Dragged;
        m_press = Press::None;
        if (dragged)
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_press = Press::None;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
