// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TABLETESTSUPPORT_H
#define TABLETESTSUPPORT_H

#include "MyQDownloadTable.h"
#include "debugcapture.h"

#include <QMap>
#include <QStringList>
#include <QTableWidgetItem>
#include <QVariant>

// A value as "type:text", with null strings told apart from empty ones.
inline QString describeValue(const QVariant &value)
{
    QString text = value.toString();
    if (value.userType() == QMetaType::QString && text.isNull())
        text = QStringLiteral("<null>");
    return QString::fromLatin1(value.typeName()) + QLatin1Char(':') + text;
}

// Everything a table shows or keeps that the tests can observe: size, header
// texts, every role of every cell (EditRole shares DisplayRole's storage),
// flags and item types, and the operation entries of rows -1 .. rowCount()+2.
// Tests take one before an action, edit in what should change, and compare.
using TableSnapshot = QMap<QString, QString>;

inline QString cellKey(int row, int column, int role)
{
    return QStringLiteral("cell %1,%2 role %3").arg(row).arg(column).arg(role);
}

inline QString headerKey(int column)
{
    return QStringLiteral("header %1").arg(column);
}

inline QString operationKey(int row)
{
    return QStringLiteral("operation %1").arg(row);
}

inline TableSnapshot snapshot(MyQDownloadTable &table)
{
    TableSnapshot s;
    s.insert(QStringLiteral("rows"), QString::number(table.rowCount()));
    s.insert(QStringLiteral("columns"), QString::number(table.columnCount()));
    for (int column = 0; column < table.columnCount(); ++column) {
        if (const QTableWidgetItem *header = table.horizontalHeaderItem(column))
            s.insert(headerKey(column), header->text());
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *cell = table.item(row, column);
            if (!cell)
                continue;
            const QString at = QStringLiteral("%1,%2").arg(row).arg(column);
            s.insert(QStringLiteral("flags ") + at, QString::number(int(cell->flags())));
            s.insert(QStringLiteral("type ") + at, QString::number(cell->type()));
            for (int role = 0; role <= Qt::UserRole + 1; ++role) {
                const QVariant value = cell->data(role);
                if (role != Qt::EditRole && value.isValid())
                    s.insert(cellKey(row, column, role), describeValue(value));
            }
        }
    }
    for (int row = -1; row <= table.rowCount() + 2; ++row) {
        const int operation = table.GetOperation(row);
        if (operation != -1)
            s.insert(operationKey(row), QString::number(operation));
    }
    return s;
}

// QCOMPARE on lists names the first line that differs; on maps it does not.
inline QStringList lines(const TableSnapshot &s)
{
    QStringList result;
    for (auto it = s.cbegin(); it != s.cend(); ++it)
        result << it.key() + QLatin1String(" = ") + it.value();
    return result;
}

#endif // TABLETESTSUPPORT_H
