// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef OPERATIONBOX_H
#define OPERATIONBOX_H

#include <QObject>
#include <QTimer>

class DownloadTableBinding;
class MyQDownloadTable;
class Transfer;

/*
 * The Operation column's box as its user meets it: a click on a row's box
 * pauses or resumes the row (retries a failed one), as a double-click
 * anywhere on the row does. The table takes no clicks on its cells, so this
 * listens to the click signal of the view it is built on, and keeps the
 * rules of the table's double-click: a locked row refuses, and one request
 * a second is taken from the mouse, box clicks and double-clicks together.
 * A plain click only: with Ctrl or Shift a click selects, as everywhere in
 * the table. A finished row has nothing to start or stop, and its
 * double-click opens its file (RowOpener), so its box takes no clicks.
 *
 * A screen reader is told the same: the column's header describes the box
 * (its tooltip), and each box is named by what its row is doing and what
 * a key does to it (spokenState(), which the table binding writes).
 *
 * Made before the window's RowOpener, whose filter must see a
 * double-click on a finished row first.
 */
class OperationBox : public QObject
{
    Q_OBJECT

public:
    OperationBox(MyQDownloadTable *table, DownloadTableBinding *binding, QObject *parent = nullptr);

    // The box of transfer's row as a screen reader names it: "Running —
    // Space pauses", "Paused — Space resumes".
    static QString spokenState(const Transfer *transfer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cellClicked(int row, int column);
    void doubleClicked();

    MyQDownloadTable *m_table;
    DownloadTableBinding *m_binding;
    // Closed for a second after each request from the mouse, as the table's
    // own guard is after each double-click.
    QTimer m_guard;
    // Whether a click closed it: the table's guard is open then, and a
    // double-click must be kept from the table here.
    bool m_closedByClick = false;
};

#endif // OPERATIONBOX_H
