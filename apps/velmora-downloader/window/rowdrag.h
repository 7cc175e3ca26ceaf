// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef ROWDRAG_H
#define ROWDRAG_H

#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class DownloadTableBinding;
class MyQDownloadTable;
class QMimeData;
class Transfer;

/*
 * Rows dragged out of the table give their files to whatever takes the
 * drop, a file manager, a mail or a chat: a press on a selected row, moved
 * further than the platform's drag distance, drags the files of the
 * selected finished rows as file URLs (text/uri-list, the paths as text).
 * Rows that are not finished, or whose file is gone, give nothing.
 *
 * A press on a row that is not selected, with Shift or Ctrl, or on a
 * selection with nothing finished, keeps what the table does with it
 * (selecting, a drag over rows selecting them). The table keeps its
 * double-click and its selection: a press on a selected row changes the
 * selection only once it is let go without a drag, as before.
 *
 * The drag carries a mark of its own: the window, which takes dropped URLs
 * as new downloads, turns down files dragged out of its own rows.
 */
class RowDrag : public QObject
{
    Q_OBJECT

public:
    // window is where dropped rows are turned down.
    RowDrag(MyQDownloadTable *table, DownloadTableBinding *binding, QObject *window);

    // The files the transfers give a drag: those of finished transfers that
    // are on disk, in the order given.
    static QStringList draggedFiles(const QList<Transfer *> &transfers);
    // What a drag of these files carries; the caller owns it.
    static QMimeData *mimeData(const QStringList &files);
    // Whether the data is a drag of this client's rows.
    static bool isRowDrag(const QMimeData *data);

    // Runs the drag of data, which it takes; by default a QDrag from the
    // table's viewport that copies or links. Tests put in their own; an
    // empty one puts the default back.
    using Starter = std::function<void(QMimeData *data)>;
    void setStarter(const Starter &starter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Press { None, OnSelection, Dragged };

    QList<Transfer *> selectedTransfers() const;
    Starter defaultStarter() const;

    MyQDownloadTable *m_table;
    DownloadTableBinding *m_binding;
    QObject *m_window;
    Starter m_starter;
    QPoint m_pressedAt;
    Press m_press = Press::None;
};

#endif // ROWDRAG_H
