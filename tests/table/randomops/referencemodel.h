// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// A plain reference model of MyQDownloadTable: its rows and their six cells,
// the operation map, the double-click guard and the header labels, with the
// debug messages and signals each call is expected to produce. It is written
// from the table's documented behaviour, not from its code.

#ifndef TABLEMODEL_REFERENCEMODEL_H
#define TABLEMODEL_REFERENCEMODEL_H

#include "tabletestsupport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

namespace RandomOps {

// The one role each column's cell holds its value under.
const int CellRole[ColumnCount] = { Qt::CheckStateRole, Qt::DisplayRole, Qt::DisplayRole,
                                    Qt::UserRole,       Qt::DisplayRole, Qt::DisplayRole };

// Every role a cell is inspected under; only its column's role may hold data

// Texts as the user is meant to see them, written down independently of the
// library: 1024-based units B, K, M, G chosen on the exact count.
QString expectedSizeText(qint64 size);
QString expectedRateText(int rate);

struct Cell
{
    bool present = false;
    QVariant value; // under the column's role; invalid = nothing written
};

struct Row
{
    Cell cells[ColumnCount];
};

struct Emission
{
    bool stop;
    quint32 row;
};

class Model
{
public:
    Model(int rows, int columns)
        : columns(columns)
        , rows(size_t(rows))
    {
        for (int c = 0; c < columns; ++c)
            headers << QString::number(c + 1);
        setHeaderLabels({ QStringLiteral("Operation"), QStringLiteral("Name"),
                          QStringLiteral("Size"), QStringLiteral("Progress"),
                          QStringLiteral("Rate"), QStringLiteral("Status") });
    }

    int rowCount() const { return int(rows.size()); }
    bool hasCell(int row, int column) const
    {
        return row >= 0 && row < rowCount() && column >= 0 && column < ColumnCount
            && rows[size_t(row)].cells[column].present;
    }
    Cell *cell(int row, int column)
    {
        return hasCell(row, column) ? &rows[size_t(row)].cells[column] : nullptr;
    }

    void addNewRow(const QString &name)
    {
        const int row = rowCount();
        rows.emplace_back();
        operations[row] = true;
        for (int c = 0; c < ColumnCount && c < columns; ++c)
            rows.back().cells[c].present = true;
        modifyName(row, name);
        modifySize(row, 0);
        modifyOperation(row, true);
        modifyProgress(row, 0);
        modifyRate(row, 0);
        modifyState(row, QStringLiteral(""));
    }

    void removeRow(int row)
    {
        if (row >= 0 && row < rowCount())
            rows.erase(rows.begin() + row);
        operations.erase(row);
        std::map<int, bool> renumbered;
        int key = 0;
        for (const auto &entry : operations)
            renumbered[key++] = entry.second;
        operations.swap(renumbered);
    }

    void modifyName(int row, const QString &name) { write(row, NameColumn, name); }
    void modifySize(int row, qint64 size) { write(row, SizeColumn, expectedSizeText(size)); }
    void modifyProgress(int row, int percent) { write(row, ProgressColumn, percent); }
    void modifyRate(int row, int rate) { write(row, RateColumn, expectedRateText(rate)); }
    void modifyOperation(int row, bool set)
    {
        const auto entry = operations.find(row);
        if (entry != operations.end() && entry->second)
            write(row, OperationColumn, int(set ? Qt::Checked : Qt::Unchecked));
    }
    void modifyState(int row, const QString &text)
    {
        messages << traceLine(row,
                              hasCell(row, StatusColumn) ? statusAddress(row) : QStringLiteral("0"),
                              debugEscaped(text));
        write(row, StatusColumn, text);
    }

    void setHeaderLabels(const QStringList &labels)
    {
        for (int c = 0; c < columns && c < labels.size(); ++c)
            headers[c] = labels.at(c);
    }

    void lock(int row, bool unlocked)
    {
        const auto entry = operations.find(row);
        if (entry != operations.end())
            entry->second = unlocked;
    }
    int getOperation(int row) const
    {
        const auto entry = operations.find(row);
        return entry == operations.end() ? -1 : entry->second ? 1 : 0;
    }

    void baseInsertRow(int row)
    {
        if (row >= 0 && row <= rowCount())
            rows.insert(rows.begin() + row, Row());
    }
    void baseRemoveRow(int row)
    {
        if (row >= 0 && row < rowCount())
            rows.erase(rows.begin() + row);
    }
    void baseSetRowCount(int count)
    {
        if (count >= 0)
            rows.resize(size_t(count));
    }
    void baseClearContents()
    {
        for (Row &row : rows)
            row = Row();
    }
    void baseClear()
    {
        baseClearContents();
        for (int c = 0; c < columns; ++c)
            headers[c] = QString::number(c + 1);
    }

    // The receiver's reaction runs after the toggle, from inside the signal.
    void doubleClick(bool onCell, int row, const std::function<void(int)> &react)
    {
        if (!guardOpen) {
            messages << RefusedMessage;
            return;
        }
        guardOpen = false;
        if (!onCell || getOperation(row) != 1)
            return;
        const Cell *operation = cell(row, OperationColumn);
        if (!operation)
            return;
        const bool wasChecked = operation->value.toInt() == Qt::Checked;
        modifyOperation(row, !wasChecked);
        emissions.push_back({ wasChecked, quint32(row) });
        react(row);
    }

    const int columns;
    std::vector<Row> rows;
    std::map<int, bool> operations;
    bool guardOpen = true;
    QStringList headers;

    // What the current step is expected to produce.
    QStringList messages;
    std::vector<Emission> emissions;

    // The cell's identity is only known to the table; the model asks for it.
    std::function<QString(int)> statusAddress;

    // Like QTableWidgetItem::setData(), a value equal to the stored one
    // leaves the stored one in place (an empty text stays non-null when a
    // null text is written over it).
    void write(int row, int column, const QVariant &value)
    {
        Cell *c = cell(row, column);
        if (c && !(c->value.isValid() && c->value == value))
            c->value = value;
    }
};

} // namespace RandomOps

#endif // TABLEMODEL_REFERENCEMODEL_H
