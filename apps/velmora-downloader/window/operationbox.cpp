// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "operationbox.h"

#include "MyQDownloadTable.h"
#include "downloadtablebinding.h"
#include "tablecolumns.h"
#include "transfer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTableWidgetItem>

namespace {
// The table's own guard: one double-click a second.
const int GuardMs = 1000;
} // namespace

OperationBox::OperationBox(MyQDownloadTable *table, DownloadTableBinding *binding, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_binding(binding)
{
    m_guard.setSingleShot(true);
    m_guard.setInterval(GuardMs);
    // As precise as the table's: a coarse timer may end early.
    m_guard.setTimerType(Qt::PreciseTimer);
    connect(table, &QTableWidget::cellClicked, this, &OperationBox::cellClicked);
    // After the table's own receiver, which has taken or refused it by then.
    connect(table, &QTableWidget::itemDoubleClicked, this, &OperationBox::doubleClicked);
    table->viewport()->installEventFilter(this);

    if (QTableWidgetItem *header = table->horizontalHeaderItem(TableColumn::Operation)) {
        const QString what = tr("Ticked while the download runs or waits to, and once it has "
                                "finished; clear while it is paused or has failed. Click the "
                                "box, double-click the row or press Space to pause or resume "
                                "it, or to try a failed one again");
        header->setToolTip(what);
        header->setData(Qt::AccessibleDescriptionRole, what);
    }
}

QString OperationBox::spokenState(const Transfer *transfer)
{
    if (!transfer)
        return QString();
    //: What a row's Operation box says to a screen reader: its state, then
    //: what a key does to it.
    switch (transfer->state()) {
    case Transfer::State::Waiting:
        return tr("Waiting \u2014 Space pauses");
    case Transfer::State::Connecting:
    case Transfer::State::Downloading:
        return tr("Running \u2014 Space pauses");
    case Transfer::State::Finishing:
        return tr("Finishing \u2014 cannot be paused now");
    case Transfer::State::Paused:
        return tr("Paused \u2014 Space resumes");
    case Transfer::State::Failed:
        return tr("Failed \u2014 Space tries again");
    case Transfer::State::Finished:
        return tr("Finished \u2014 Enter opens the file");
    }
    return QString();
}

void OperationBox::cellClicked(int row, int column)
{
    if (column != TableColumn::Operation)
        return;
    const Qt::KeyboardModifiers modifiers =
        QGuiApplication::keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return;
    const Transfer *transfer = m_binding->transferAt(row);
    if (!transfer || transfer->state() == Transfer::State::Finished || m_guard.isActive())
        return;
    // Closed by every click taken, also one that a locked row turns away,
    // as the table's guard is.
    m_guard.start();
    m_closedByClick = true;
    m_binding->toggle(row);
}

void OperationBox::doubleClicked()
{
    // The table took this one (its guard was open, as this one is), and its
    // guard is closed now: so is this one, for box clicks.
    if (m_guard.isActive())
        return;
    m_guard.start();
    m_closedByClick = false;
}

bool OperationBox::eventFilter(QObject *watched, QEvent *event)
{
    // The second click of a double-click on the box, or a double-click
    // anywhere soon after a box click: the table's guard knows nothing of
    // the click, so the double-click ends here.
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_guard.isActive()
        && m_closedByClick)
        return true;
    return QObject::eventFilter(watched, event);
}
