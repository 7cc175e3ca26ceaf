// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Random operations from a seed: mostly what an application does through the
// table's own methods, for some seeds also what it does behind the table's
// back through the base class, with the extremes of every argument.

#ifndef TABLEMODEL_GENERATOR_H
#define TABLEMODEL_GENERATOR_H

#include "operations.h"

#include <QtGlobal>

#include <random>

namespace RandomOps {

// Turns one seeded random stream into table operations for a scenario. scenario() first draws the
// construction from below(), then sets the behind-the-back switch, then calls next() once per
// step. Each next() picks a kind by weight, draws a row, and lets the kind's case add or replace
// arguments through the private helpers. All draws advance the same engine, so adding, dropping or
// reordering one changes every later operation of that seed.
class Generator
{
public:
    explicit Generator(quint64 seed)
        : _rng(seed)
    {
    }

    // Changes the weights next() uses, and with them the total it draws from, so the same seed
    // gives other operations. scenario() sets it before the first step.
    void setBehindTheBack(bool on) { _behindTheBack = on; }

    Op next()
    {
        Op op;
        struct Weighted
        {
            Kind kind;
            int weight;
        };
        // An application that keeps to the table's own methods, or one that
        // also goes behind its back through the base class.
        const int base = _behindTheBack ? 1 : 0;
        // The weights are relative: they add up to 107 without the base-class kinds and to 120
        // with them.
        const Weighted kinds[] = {
            { Kind::AddNewRow, 12 },
            { Kind::RemoveRow, 9 },
            { Kind::ModifyName, 4 },
            { Kind::ModifySize, 6 },
            { Kind::ModifyOperation, 6 },
            { Kind::ModifyProgress, 4 },
            { Kind::ModifyRate, 6 },
            { Kind::ModifyState, 6 },
            { Kind::ModifyHeaderLabel, 2 },
            { Kind::LockOperation, 3 },
            { Kind::UnlockOperation, 4 },
            { Kind::GetOperation, 3 },
            { Kind::BaseInsertRow, 3 * base },
            { Kind::BaseRemoveRow, 3 * base },
            { Kind::BaseSetRowCount, 2 * base },
            { Kind::BaseClear, 1 * base },
            { Kind::BaseClearContents, 1 * base },
            { Kind::BaseSetCheckState, 3 * base },
            { Kind::DoubleClick, 20 },
            { Kind::DoubleClickNull, 2 },
            { Kind::ReopenGuard, 20 },
        };
        int total = 0;
        for (const Weighted &w : kinds)
            total += w.weight;
        int pick = below(total);
        // Walks the weights until pick falls inside one. A pick of 25 loses 12, 9 and 4, reaches 0
        // and selects ModifySize. A weight of 0 can never be selected, because pick is never
        // negative, and pick < total means some kind always matches.
        for (const Weighted &w : kinds) {
            if (pick < w.weight) {
                op.kind = w.kind;
                break;
            }
            pick -= w.weight;
        }

        // Drawn for every kind, also for those that replace it or take no row; making it
        // conditional would shift the stream.
        op.row = rowArg();
        switch (op.kind) {
        case Kind::AddNewRow:
        case Kind::ModifyName:
        case Kind::ModifyState:
            op.text = text();
            break;
        case Kind::ModifySize:
            op.number = size();
            break;
        case Kind::ModifyRate:
            op.number = rate();
            break;
        case Kind::ModifyProgress:
            op.number = progress();
            break;
        case Kind::ModifyOperation:
            op.number = below(2);
            break;
        case Kind::ModifyHeaderLabel:
            // 0 to 8 labels, so the list may be empty, shorter or longer than the table's columns.
            // The count is drawn once, before the loop.
            for (int i = below(9); i > 0; --i)
                op.labels << text();
            break;
        case Kind::BaseRemoveRow:
            // QTableWidget::removeRow(INT_MAX) overflows inside Qt itself and
            // crashes; that is the toolkit's fault, not the table's.
            if (op.row.mode == RowArg::Fixed && op.row.value == INT_MAX)
                op.row.value = INT_MAX - 1;
            break;
        // Replaces the row drawn above, so the INT_MAX that rowArg() can give never gets here as a
        // row count.
        case Kind::BaseSetRowCount: {
            static const qint64 offsets[] = { -3, -1, 0, 1, 2 };
            static const qint64 fixed[] = { 0, 1, 3, -1, INT_MIN };
            if (below(2))
                op.row = { RowArg::FromCount, offsets[below(5)] };
            else
                op.row = { RowArg::Fixed, fixed[below(5)] };
            break;
        }
        case Kind::BaseSetCheckState: {
            static const int states[] = { -1, Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked };
            const int state = states[below(4)];
            // The -1 only marks the choice of an invalid QVariant, which means no check state at
            // all, unlike Qt::Unchecked, which is 0.
            op.checkState = state < 0 ? QVariant() : QVariant(state);
            break;
        }
        case Kind::DoubleClick: {
            // Mostly on a cell that exists, sometimes past the last column.
            if (below(10) < 8)
                op.row = { RowArg::Fraction, below(1000) };
            op.column = below(10) == 0 ? ColumnCount + below(2) : below(ColumnCount);
            static const Reaction reactions[] = {
                Reaction::None,
                Reaction::None,
                Reaction::None,
                Reaction::RemoveSignalledRow,
                Reaction::LockSignalledRow,
                Reaction::ModifySignalledOperation,
                Reaction::AddNewRow,
                Reaction::RemoveFirstRow,
            };
            op.reaction = reactions[below(8)];
            op.number = below(2);
            break;
        }
        default:
            break;
        }
        return op;
    }

    // A number from 0 to n - 1; n must be positive, since 0 would divide by zero. The plain
    // remainder gives the same result with every standard library, which
    // std::uniform_int_distribution does not promise.
    int below(int n) { return int(_rng() % quint64(n)); }

private:
    RowArg rowArg()
    {
        // Of 20 picks, 13 give a Fraction, 4 a row near the row count and 3 a fixed extreme.
        const int pick = below(20);
        if (pick < 13)
            return { RowArg::Fraction, below(1000) };
        if (pick < 17) {
            static const qint64 offsets[] = { -1, 0, 1, -2 };
            return { RowArg::FromCount, offsets[below(4)] };
        }
        static const qint64 fixed[] = { INT_MIN, -1, INT_MAX, 0 };
        return { RowArg::Fixed, fixed[below(4)] };
    }

    QString text()
    {
        if (below(12) == 0)
            return QString(); // a null string
        // Holds characters that debugEscaped() must escape, one above them (0xe9) that it passes
        // through, and '%' with '1', which together form a QString::arg() place marker.
        static const QChar alphabet[] = {
            QLatin1Char('a'),  QLatin1Char('Z'),  QLatin1Char(' '),  QLatin1Char('"'),
            QLatin1Char('\\'), QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('\t'),
            QChar(0x1b),       QChar(0x01),       QChar(0x7f),       QChar(0x85),
            QChar(0xe9),       QLatin1Char('%'),  QLatin1Char('1'),  QLatin1Char(':'),
        };
        // If the length drawn is 0 and no suffix follows, this is still a null string.
        QString s;
        for (int i = below(7); i > 0; --i)
            s += alphabet[below(int(sizeof alphabet / sizeof *alphabet))];
        // Has the shape of a traceLine() after a raw newline, so a message that failed to escape
        // it would appear to hold a second trace line.
        if (below(10) == 0)
            s += QStringLiteral("\nRow: 0   \"0\" \"forged\"");
        return s;
    }

    qint64 size()
    {
        // Clusters around powers of 1024, the int and 32-bit limits, and 2^53, after which a
        // double can no longer hold every integer.
        static const qint64 extremes[] = {
            LLONG_MIN,
            LLONG_MIN + 1,
            INT_MIN,
            -1,
            0,
            1,
            512,
            1023,
            1024,
            1025,
            1152,
            1536,
            2047,
            1048575,
            1048576,
            1073741823,
            1073741824,
            INT_MAX,
            4294967295LL,
            4294967296LL,
            1LL << 40,
            1LL << 53,
            (1LL << 53) + 1,
            LLONG_MAX - 1,
            LLONG_MAX,
        };
        if (below(5) < 3)
            return extremes[below(int(sizeof extremes / sizeof *extremes))];
        // The random shift of 1 to 63 spreads the values over all magnitudes: 53 leaves at most
        // 2047, 63 only 0 or 1. The top bit is always cleared, so the value fits qint64 and can be
        // negated without overflow.
        const qint64 magnitude = qint64(_rng() >> (1 + below(63)));
        return below(8) == 0 ? -magnitude : magnitude;
    }

    qint64 rate()
    {
        static const qint64 extremes[] = { INT_MIN, INT_MIN + 1, -1,         0,           1,
                                           1023,    1024,        1025,       2047,        1048575,
                                           1048576, 1073741823,  1073741824, INT_MAX - 1, INT_MAX };
        if (below(5) < 3)
            return extremes[below(int(sizeof extremes / sizeof *extremes))];
        // Shifting by 33 to 63 leaves at most 31 bits, so the result stays within int even when
        // negated.
        const qint64 magnitude = qint64(_rng() >> (33 + below(31)));
        return below(8) == 0 ? -magnitude : magnitude;
    }

    qint64 progress()
    {
        static const qint64 values[] = { INT_MIN, -5, 0, 1, 50, 99, 100, 150, INT_MAX };
        if (below(3) < 2)
            return values[below(int(sizeof values / sizeof *values))];
        // Takes the low 32 bits as an int, so negative values are as likely as the rest.
        return qint64(int(quint32(_rng())));
    }

    std::mt19937_64 _rng;
    bool _behindTheBack = false;
};

// A table construction and `steps` operations, all drawn from the seed.
Scenario scenario(quint64 seed, int steps);

} // namespace RandomOps

#endif // TABLEMODEL_GENERATOR_H
