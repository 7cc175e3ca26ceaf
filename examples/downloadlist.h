// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADLIST_H
#define DOWNLOADLIST_H

#include <QObject>
#include <QVector>

class MyQDownloadTable;
class Transfer;

/*
 * Keeps a MyQDownloadTable in step with a list of transfers: one row per
 * transfer, in the same order. The table only knows row numbers, and those
 * shift whenever a row above is removed, so this list is the one place that
 * says which transfer a row belongs to.
 */
class DownloadList : public QObject
{
    Q_OBJECT

public:
    explicit DownloadList(MyQDownloadTable *table, QObject *parent = nullptr);

    // Takes ownership and appends a row for it.
    void add(Transfer *transfer);
    int rowOf(const Transfer *transfer) const
    {
        return m_rows.indexOf(const_cast<Transfer *>(transfer));
    }
    Transfer *transferAt(int row) const { return m_rows.value(row); }
    int count() const { return m_rows.size(); }
    const QVector<Transfer *> &transfers() const { return m_rows; }

    // Removes the rows of all finished transfers; returns how many went.
    int removeFinished();

    bool allDone() const;
    bool allFinished() const;

Q_SIGNALS:
    // Every transfer in the list is finished or failed.
    void allTransfersDone();

private:
    void refresh(Transfer *transfer);
    void startRequested(quint32 row);
    void stopRequested(quint32 row);

    MyQDownloadTable *m_table;
    QVector<Transfer *> m_rows;
};

#endif // DOWNLOADLIST_H
