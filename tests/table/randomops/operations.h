// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The operations the random test applies to a table and to its reference
// model alike. Rows are described symbolically (a fraction of the row count,
// an offset from it, or a fixed value such as INT_MAX), so that any
// subsequence of operations can be replayed.

#ifndef TABLEMODEL_OPERATIONS_H
#define TABLEMODEL_OPERATIONS_H

#include "tabletestsupport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <climits>
#include <vector>

namespace RandomOps {

enum class Kind {
    AddNewRow,
    RemoveRow,
    ModifyName,
    ModifySize,
    ModifyOperation,
    ModifyProgress,
    ModifyRate,
    ModifyState,
    ModifyHeaderLabel,
    LockOperation,
    UnlockOperation,
    GetOperation,
    BaseInsertRow,
    BaseRemoveRow,
    BaseSetRowCount,
    BaseClear,
    BaseClearContents,
    BaseSetCheckState, // an application writing the Operation cell through the item API
    DoubleClick,
    DoubleClickNull,
    ReopenGuard,
};

// What a receiver of SiStartDownload/SiStopDownload does from its slot.
enum class Reaction {
    None,
    RemoveSignalledRow,
    LockSignalledRow,
    ModifySignalledOperation,
    AddNewRow,
    RemoveFirstRow,
};

struct RowArg
{
    enum Mode { Fixed, FromCount, Fraction } mode = Fixed;
    qint64 value = 0; // Fixed: the row; FromCount: offset; Fraction: per mille

    int resolve(int rowCount) const
    {
        switch (mode) {
        case Fixed:
            return int(value);
        case FromCount:
            return int(qBound(qint64(INT_MIN), rowCount + value, qint64(INT_MAX)));
        case Fraction:
            return int(rowCount * value / 1000);
        }
        return 0;
    }
};

struct Op
{
    Kind kind = Kind::AddNewRow;
    RowArg row;
    qint64 number = 0;
    int column = 0;
    QString text;
    QStringList labels;
    QVariant checkState;
    Reaction reaction = Reaction::None;
};

// How the table under test is built.
struct Construction
{
    bool oneArgument = true;
    int rows = 0;
    int columns = ColumnCount;
};

struct Scenario
{
    Construction construction;
    std::vector<Op> ops;
};

} // namespace RandomOps

#endif // TABLEMODEL_OPERATIONS_H
