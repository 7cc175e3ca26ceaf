// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef MYQDOWNLOADTABLE_H
#define MYQDOWNLOADTABLE_H

#include "velmoraui_export.h"

#include <QMap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

/*
 * A table that lists downloads, one row per download, in six fixed columns:
 * 0 Operation (check state), 1 Name, 2 Size, 3 Progress (int percent under
 * Qt::UserRole), 4 Rate, 5 Status.
 *
 * The application appends rows with AddNewRow(), updates them through the
 * Modify methods and removes them with RemoveRow(); later rows then move up by
 * one. A double-click on an unlocked row flips its Operation box and emits
 * SiStopDownload() or SiStartDownload(), at most once per second per table.
 */
class VELMORAUI_EXPORT MyQDownloadTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit MyQDownloadTable(QWidget *parent = nullptr);
    MyQDownloadTable(int rows, int columns, QWidget *parent = nullptr);
    ~MyQDownloadTable() override;

    void AddNewRow(const QString &_name);
    void RemoveRow(int _row);

    void ModifyName(int _row, const QString &_name);
    void ModifySize(int _row, qint64 _size);
    void ModifyOperation(int _row, bool _set);
    void ModifyProgress(int _row, int _percent);
    void ModifyRate(int _row, int _rate);
    void ModifyState(int _row, const QString &_state);
    void ModifyHeaderLabel(const QStringList &_labels);

    void LockOperation(int _row);
    void UnlockOperation(int _row);
    // 1 = the user may start/stop the row, 0 = locked, -1 = no such row.
    int GetOperation(int _row);

Q_SIGNALS:
    void SiStopDownload(quint32 _row);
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
