// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef MYQDOWNLOADTABLE_H
#define MYQDOWNLOADTABLE_H

#include "velmoraui_export.h"

#include <QMap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

/**
 * \brief A table that lists downloads, one row per download.
 *
 * Six fixed columns, addressed by these numbers: 0 Operation (a check box,
 * set while the download runs), 1 Name, 2 Size, 3 Progress (an \c int
 * percent under Qt::UserRole, painted as a progress bar with its number),
 * 4 Rate, 5 Status.
 *
 * The application appends a row per download with AddNewRow(), updates it
 * through the Modify methods, addressing it by its 0-based index, and removes
 * it with RemoveRow(); every later row then moves up by one index. The table
 * transfers nothing itself.
 *
 * A double-click on any cell of an unlocked row flips that row's Operation
 * box and emits SiStopDownload() (the box was set) or SiStartDownload() (it
 * was clear). One double-click per second per table is accepted; one within
 * the second is refused and writes "Can not Double Click!" to qDebug().
 * LockOperation() makes a row refuse the user's requests. Cells carry only
 * Qt::ItemIsEnabled: the user can neither select nor edit nor check them.
 *
 * Row rules for every method: rows are 0-based. A bad row, that is a row
 * outside the table or one without the addressed cell or lock entry (such as
 * a row made by the base class's own row functions or by the three-argument
 * constructor), is no error: the call changes nothing, except that
 * ModifyState() still writes its trace line, and GetOperation() returns -1
 * for it. No method throws or reports an error.
 *
 * Everything runs on the thread that owns the table.
 */
class VELMORAUI_EXPORT MyQDownloadTable : public QTableWidget
{
    Q_OBJECT

public:
    /**
     * Creates a table with the six labelled columns and no rows, on \a parent.
     * This is the constructor that code generated from Designer forms calls.
     */
    explicit MyQDownloadTable(QWidget *parent = nullptr);

    /**
     * Creates a table of \a rows rows and \a columns columns on \a parent;
     * a negative count counts as 0. Its rows have no cells and no lock entry,
     * so every method ignores them, and AddNewRow() appends after them. With
     * fewer than six columns AddNewRow() makes only the cells that fit; with
     * more, the extra columns get no label and no cells.
     */
    MyQDownloadTable(int rows, int columns, QWidget *parent = nullptr);

    /** Destroys the table with its cells; a pending reopening of the
     *  double-click guard goes with it. */
    ~MyQDownloadTable() override;

    /**
     * Appends a row for the download \a _name; its index is rowCount()
     * before the call. The row starts unlocked, with its Operation box set,
     * the name, size "0.00 B", progress 0, rate "0 B/s" and an empty status,
     * and writes one trace line as ModifyState() does.
     */
    void AddNewRow(const QString &_name);

    /**
     * Removes row \a _row. Every later row moves up one index and keeps its
     * lock state, so row indices that the application keeps above \a _row
     * must drop by one. A row outside the table leaves the table as it is.
     *
     * The lock entries are numbered 0, 1, 2, ... in their order afterwards;
     * after rows were added or removed through the base class they no longer
     * match the row indices.
     */
    void RemoveRow(int _row);

    /** Shows \a _name in the row's Name cell. A bad row: nothing happens. */
    void ModifyName(int _row, const QString &_name);

    /**
     * Shows \a _size bytes in the row's Size cell, in 1024-based units with
     * two decimals: "512.00 B", "1.50 K", "700.00 M", "4.00 G". The unit is
     * chosen on the exact count, so 1048575 shows as "1024.00 K". A negative
     * size empties the cell. A bad row: nothing happens.
     */
    void ModifySize(int _row, qint64 _size);

    /**
     * Sets (\a _set true) or clears the row's Operation box without
     * emitting anything. Only an unlocked row changes: a locked row, a row
     * without a lock entry and a bad row keep their box.
     */
    void ModifyOperation(int _row, bool _set);

    /**
     * Sets the percent that the row's progress bar shows. The value is kept
     * unchanged: outside 0 to 100 the bar's text shows it as given ("150%")
     * and the style decides how far the bar fills. The same text is the
     * cell's Qt::AccessibleTextRole, which screen readers read. A bad row:
     * nothing happens.
     */
    void ModifyProgress(int _row, int _percent);

    /**
     * Shows \a _rate bytes per second in the row's Rate cell, in whole
     * 1024-based units cut toward zero: "512 B/s", "1 K/s" (also for 2047),
     * "3 M/s", "1 G/s". A negative rate empties the cell. A bad row: nothing
     * happens.
     */
    void ModifyRate(int _row, int _rate);

    /**
     * Writes a trace line to qDebug(), then shows \a _state in the row's
     * Status cell. The line reads
     * \code
     * Row: 0   "55d0c3a1b2c0" "Downloading"
     * \endcode
     * with the row, the Status cell's address in hexadecimal, and the text,
     * quoted and escaped by the debug stream, so that it stays one line
     * whatever it holds. For a bad row the line is written with the address
     * "0" and nothing else happens.
     */
    void ModifyState(int _row, const QString &_state);

    /**
     * Replaces the header texts from the first column on with \a _labels.
     * Labels beyond the last column are ignored; columns past the end of the
     * list keep theirs. Cells, locks and the column count stay as they are.
     */
    void ModifyHeaderLabel(const QStringList &_labels);

    /**
     * Locks the row: the user's double-clicks on it change nothing and emit
     * nothing, and ModifyOperation() leaves its box alone; the box keeps its
     * state. A row without a lock entry stays without one.
     */
    void LockOperation(int _row);

    /** Unlocks a locked row again. A row without a lock entry stays without
     *  one. */
    void UnlockOperation(int _row);

    /**
     * Returns 1 if the user may start or stop the row, 0 if it is locked,
     * and -1 if the row has no lock entry: a row outside the table, or one
     * that the base class made.
     */
    int GetOperation(int _row);

Q_SIGNALS:
    /**
     * The user asked to stop the download in row \a _row: an accepted
     * double-click on an unlocked row whose box was set. The box is already
     * clear and the double-click guard closed when a receiver gets this; the
     * receiver may call any method of the table, RemoveRow() and
     * deleteLater() included. moc spells the argument type \c uint, so a
     * string-based connection names SiStopDownload(uint).
     */
    void SiStopDownload(quint32 _row);

    /**
     * The user asked to start the download in row \a _row: an accepted
     * double-click on an unlocked row whose box was clear, or held no check
     * state or a partial one. The box is already set when a receiver gets
     * this; otherwise as SiStopDownload().
     */
    void SiStartDownload(quint32 _row);

private Q_SLOTS:
    void stItemClicked(QTableWidgetItem *_item);
    void stDisableDoubleClick();

private:
    void initialize();
    QString convertSize(qint64 _size);
    QString convertRate(qint64 _rate);

    // Row index -> true while the user may start or stop that row.
    QMap<int, bool> _operationMap;
    bool _doubleClickEnabled;
    QTimer _doubleClickTimer;
};

// Paints the Progress column as a progress bar; internal to the library.
class MyQDownloadTableDelegate : public QStyledItemDelegate
{
public:
    explicit MyQDownloadTableDelegate(QObject *parent);
    ~MyQDownloadTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    void paintProgress(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;
};

#endif // MYQDOWNLOADTABLE_H
