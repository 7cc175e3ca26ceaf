// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Model-based random test of MyQDownloadTable.
//
// A plain reference model of the table (its rows and their six cells, the
// operation map, the double-click guard, the header labels) and the real table
// receive the same random operations; after every step the whole observable
// state of both is compared: cells and their roles, flags, header labels,
// GetOperation() for every known and several unknown rows, the emitted signals
// and every debug message.
//
// The operations are generated from a seed before the run and describe rows
// symbolically ("the row at 40% of the table", "rowCount() + 1", INT_MAX), so
// any subsequence of them can be replayed; a failure is shrunk to a short
// sequence that still fails and printed with its seed.
//
// Environment:
//   VELMORAUI_SEED=<n>   run only seed n (otherwise the fixed CI seeds)
//   VELMORAUI_STEPS=<n>  steps per seed (default 1000)

#include "MyQDownloadTable.h"

#include <QPointer>
#include <QtTest>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// The enumerators are the column indices of the table. TableColumns comes last and so equals their
// number, 6, which sizes CellRole and Row::cells; a new column has to go in before it.
enum Column {
    OperationColumn,
    NameColumn,
    SizeColumn,
    ProgressColumn,
    RateColumn,
    StatusColumn,
    TableColumns
};

// Indexed by Column, so its order must follow the enum. A progress of 50, for example, is expected
// under UserRole of column 3, while DisplayRole of that cell must be empty.
const int CellRole[TableColumns] = { Qt::CheckStateRole, Qt::DisplayRole, Qt::DisplayRole,
                                     Qt::UserRole,       Qt::DisplayRole, Qt::DisplayRole };

// Every role a cell is inspected under; only its column's role may hold data
// (and EditRole, which QTableWidgetItem keeps as the same value as DisplayRole).
const int InspectedRoles[] = { Qt::DisplayRole, Qt::DecorationRole, Qt::EditRole,
                               Qt::ToolTipRole, Qt::CheckStateRole, Qt::UserRole,
                               Qt::UserRole + 1 };

// ---------------------------------------------------------------------------
// Texts as the user is meant to see them, written down independently of the
// library: 1024-based units B, K, M, G chosen on the exact count.

struct Unit
{
    // 64 bits wide, so that the arithmetic on sizes and rates is done in 64 bits or more.
    qint64 divisor;
    char letter;
};

// Each limit belongs to the larger unit: 1023 is still B, 1024 is K, 1048575 is K and 1048576 is
// M. Callers sort out negative counts first, since these would come out as B.
Unit unitOf(qint64 count)
{
    if (count < 1024)
        return { 1, 'B' };
    if (count < 1024 * 1024)
        return { 1024, 'K' };
    if (count < 1024 * 1024 * 1024)
        return { 1024 * 1024, 'M' };
    // There is no unit above G, so large counts simply get long numbers: LLONG_MAX is shown as
    // 8589934592.00 G.
    return { 1024 * 1024 * 1024, 'G' };
}

// Two decimals of the count taken as the nearest double, ties rounded away
// from zero, done in exact integer arithmetic.
QString expectedSizeText(qint64 size)
{
    // An empty but non-null text. The difference matters, because sameVariant() tells a null
    // string from an empty one.
    if (size < 0)
        return QStringLiteral("");
    // The unit is chosen before any rounding, so 1048575 stays in K and reads 1024.00 K rather
    // than 1.00 M.
    const Unit unit = unitOf(size);
    // The nearest double of LLONG_MAX is 2^63, which no longer fits qint64, and the multiplication
    // by 200 below needs the extra room as well.
    const __int128 exact = static_cast<__int128>(static_cast<double>(size));
    // Adding half a divisor before dividing rounds ties up; doubling both sides keeps that half an
    // integer. For 1152 this is (230400 + 1024) / 2048 = 113, so 1.125 K becomes 1.13 K.
    const __int128 hundredths = (exact * 200 + unit.divisor) / (2 * unit.divisor);
    const qint64 whole = static_cast<qint64>(hundredths / 100);
    // The remainder is padded to two digits when it is printed, so 5 hundredths read as .05 and
    // not as .5.
    const int fraction = static_cast<int>(hundredths % 100);
    return QStringLiteral("%1.%2 %3")
        .arg(whole)
        .arg(fraction, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(unit.letter));
}

QString expectedRateText(int rate)
{
    if (rate < 0)
        return QStringLiteral("");
    const Unit unit = unitOf(rate);
    // Integer division cuts the fraction off, unlike the rounding of sizes: a rate of 2047 reads 1
    // K/s, a size of 2047 reads 2.00 K.
    return QStringLiteral("%1 %2/s").arg(rate / unit.divisor).arg(QLatin1Char(unit.letter));
}

// How the debug stream shows a quoted string, for the characters this test
// puts into texts.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\u")
                + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString traceLine(int row, const QString &address, const QString &status)
{
    // Both texts go in through one arg() call, which replaces in a single pass. With chained calls
    // a "%1" or "%3" inside the address or status could be taken for a placeholder, and text()
    // does produce such strings.
    return QStringLiteral("Row: %1   %2 %3").arg(row).arg(quoted(address), quoted(status));
}

// Matched as a whole message; Run::count() also uses it to separate refusals from trace lines.
const QString RefusedMessage = QStringLiteral("Can not Double Click!");

// ---------------------------------------------------------------------------
// Message capture: every message of every type, in order.

QStringList *capturedMessages = nullptr;
// Filled by initTestCase(); captureMessage() forwards to it whenever no list is set.
QtMessageHandler previousHandler = nullptr;

// While capturedMessages points to a list, messages are swallowed into it instead of being
// printed. Otherwise they go on to the handler that was active before, so the test's own output
// still appears.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!capturedMessages) {
        previousHandler(type, context, message);
        return;
    }
    // Indexed by QtMsgType. Debug messages carry no prefix and compare directly with the model's
    // texts, so an unexpected warning from Qt or the table shows up as a difference.
    static const char *const prefixes[] = { "", "warning: ", "critical: ", "fatal: ", "info: " };
    // A type outside the five known values is labelled as a warning, which keeps the array access
    // in range.
    const int index = int(type) >= 0 && int(type) < 5 ? int(type) : 1;
    capturedMessages->append(QLatin1String(prefixes[index]) + message);
}

// ---------------------------------------------------------------------------
// Operations.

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
    // The Base kinds call QTableWidget directly. The model expects them to change rows and cells
    // but leave the operation map alone, which is how map keys and row indices drift apart.
    BaseInsertRow,
    BaseRemoveRow,
    BaseSetRowCount,
    BaseClear,
    BaseClearContents,
    BaseSetCheckState, // an application writing the Operation cell through the item API
    DoubleClick,
    DoubleClickNull,
    // Stands for the expiry of the double-click guard; the slot is called directly, so no run has
    // to wait for a timer.
    ReopenGuard,
};

// What a receiver of SiStartDownload/SiStopDownload does from its slot.
enum class Reaction {
    None,
    RemoveSignalledRow,
    LockSignalledRow,
    ModifySignalledOperation,
    AddNewRow,
    // Unlike RemoveSignalledRow this may remove a row above the signalled one, which shifts the
    // signalled row while its signal is still being delivered.
    RemoveFirstRow,
};

// Kept symbolic until the step runs, so an operation still makes sense after shrinking has dropped
// earlier ones and the row count is different.
struct RowArg
{
    // Fixed suits the extremes of int, FromCount the edge of the table, and Fraction a row that
    // mostly exists.
    enum Mode { Fixed, FromCount, Fraction } mode = Fixed;
    qint64 value = 0; // Fixed: the row; FromCount: offset; Fraction: per mille

    // Turns the description into a row number for a table of rowCount rows. The result need not
    // exist; rows outside the table are part of what is tried.
    int resolve(int rowCount) const
    {
        switch (mode) {
        case Fixed:
            return int(value);
        case FromCount:
            // The sum is formed in 64 bits and then clamped, so an offset cannot overflow int.
            // With 3 rows, offset -1 gives the last row, 2, and offset 0 gives 3, the first row
            // past the end.
            return int(qBound(qint64(INT_MIN), rowCount + value, qint64(INT_MAX)));
        case Fraction:
            // 400 per mille of 5 rows is row 2. Values below 1000 stay under rowCount, but an
            // empty table gives 0, a row that does not exist.
            return int(rowCount * value / 1000);
        }
        return 0;
    }
};

// One flat record for all kinds; the kind decides which fields count. Everything random is fixed
// here at generation time, so replaying the same list repeats the same calls.
struct Op
{
    Kind kind = Kind::AddNewRow;
    RowArg row;
    // Size, rate or progress, or a 0/1 flag for ModifyOperation. For a double-click it is the flag
    // that the ModifySignalledOperation reaction passes on.
    qint64 number = 0;
    int column = 0;
    QString text;
    QStringList labels;
    // Only used by BaseSetCheckState; an invalid value erases the stored check state.
    QVariant checkState;
    Reaction reaction = Reaction::None;
};

// Turns a seed into a stream of operations. It knows nothing of the table's state, so the list can
// be made in full before a run. All draws come from one engine in a fixed order; adding, removing
// or reordering a draw gives existing seeds a different meaning.
class Generator
{
public:
    explicit Generator(quint64 seed)
        : _rng(seed)
    {
    }

    // Call it before the first next(), since it changes the weights and with them how later draws
    // are read.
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
        // A weight of 0 rules a kind out. The weights add up to 107 without the Base kinds and to
        // 120 with them; double-clicks and guard expiries are frequent because a toggle needs an
        // open guard.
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
        // Walks the list, taking off each weight until the pick falls inside one. A pick of 15
        // passes AddNewRow (15 - 12 = 3) and lands in RemoveRow, as 3 < 9. A weight of 0 can never
        // match.
        int pick = below(total);
        for (const Weighted &w : kinds) {
            if (pick < w.weight) {
                op.kind = w.kind;
                break;
            }
            pick -= w.weight;
        }

        // Drawn for every kind, including those that ignore it. Some cases below replace it or
        // narrow it.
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
            // Gives 0 to 8 labels, so lists shorter and longer than the header both occur.
            for (int i = below(9); i > 0; --i)
                op.labels << text();
            break;
        case Kind::BaseRemoveRow:
            // QTableWidget::removeRow(INT_MAX) overflows inside Qt itself and
            // crashes; that is the toolkit's fault, not the table's.
            if (op.row.mode == RowArg::Fixed && op.row.value == INT_MAX)
                op.row.value = INT_MAX - 1;
            break;
        // Here the row argument carries a row count, not an index. Negative counts are included
        // and must change nothing; INT_MAX is left out because the model would really have to hold
        // that many rows.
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
            // -1 is a marker for "no value" and becomes an invalid QVariant, which is different
            // from writing Qt::Unchecked.
            const int state = states[below(4)];
            op.checkState = state < 0 ? QVariant() : QVariant(state);
            break;
        }
        case Kind::DoubleClick: {
            // Mostly on a cell that exists, sometimes past the last column.
            if (below(10) < 8)
                op.row = { RowArg::Fraction, below(1000) };
            // One time in ten the column is 6 or 7. Even in a table wide enough to have such a
            // column, the model expects no cell there, so this ends as a click on no cell.
            op.column = below(10) == 0 ? TableColumns + below(2) : below(TableColumns);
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
            // Three of the eight entries are None, so a bit more than half of the clicks have a
            // receiver that changes the table.
            op.reaction = reactions[below(8)];
            // Drawn whatever the reaction is; only ModifySignalledOperation reads it.
            op.number = below(2);
            break;
        }
        default:
            break;
        }
        return op;
    }

    // Returns 0 to n - 1; n must be positive. Plain modulo is used because the output of
    // mt19937_64 is fixed by the standard while that of the library distributions is not, so a
    // seed means the same everywhere.
    int below(int n) { return int(_rng() % quint64(n)); }

private:
    // Out of 20 draws, 13 give a row inside the table, 4 a row near its end and 3 a fixed value,
    // mostly an extreme.
    RowArg rowArg()
    {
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
        // Null and empty strings are told apart by the comparison, so both have to be generated.
        if (below(12) == 0)
            return QString(); // a null string
        // Has characters for each branch of quoted(), and '%' and '1', which together look like a
        // placeholder of QString::arg().
        static const QChar alphabet[] = {
            QLatin1Char('a'),  QLatin1Char('Z'),  QLatin1Char(' '),  QLatin1Char('"'),
            QLatin1Char('\\'), QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('\t'),
            QChar(0x1b),       QChar(0x01),       QChar(0x7f),       QChar(0x85),
            QChar(0xe9),       QLatin1Char('%'),  QLatin1Char('1'),  QLatin1Char(':'),
        };
        QString s;
        for (int i = below(7); i > 0; --i)
            s += alphabet[below(int(sizeof alphabet / sizeof *alphabet))];
        // Appends what looks like a complete second trace line, to show that the line feed before
        // it really is escaped.
        if (below(10) == 0)
            s += QStringLiteral("\nRow: 0   \"0\" \"forged\"");
        return s;
    }

    qint64 size()
    {
        // Both sides of the unit limits, the rounding tie 1152, and 2^53 + 1, the first integer
        // that a double cannot hold exactly.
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
        // The random shift of 1 to 63 bits spreads the values over all magnitudes; without it
        // nearly all of them would be huge. At least one bit is shifted out, so the result is
        // never negative and can be negated without overflow.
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
        // Shifting by 33 to 63 leaves at most 31 bits, so the value and its negative both fit the
        // int that ModifyRate() takes.
        const qint64 magnitude = qint64(_rng() >> (33 + below(31)));
        return below(8) == 0 ? -magnitude : magnitude;
    }

    qint64 progress()
    {
        // Values outside 0 to 100 are included on purpose: the model expects the number to be
        // stored as given, without clamping.
        static const qint64 values[] = { INT_MIN, -5, 0, 1, 50, 99, 100, 150, INT_MAX };
        if (below(3) < 2)
            return values[below(int(sizeof values / sizeof *values))];
        // Any 32-bit pattern read as an int, so negative values turn up about half of the time.
        return qint64(int(quint32(_rng())));
    }

    std::mt19937_64 _rng;
    bool _behindTheBack = false;
};

// ---------------------------------------------------------------------------
// The reference model.

struct Cell
{
    // A missing cell and an existing cell without a value are different states: a write to the
    // former is lost, a write to the latter is kept.
    bool present = false;
    QVariant value; // under the column's role; invalid = nothing written
};

// Holds six cells whatever the width of the table. In a narrower table the ones past the last
// column never become present.
struct Row
{
    Cell cells[TableColumns];
};

// stop tells SiStopDownload from SiStartDownload; row is the signal's argument.
struct Emission
{
    bool stop;
    quint32 row;
};

// Rows and the operation map are separate on purpose. The table's own methods update both, the
// base class methods only the rows. Messages and emissions collect what the current step should
// produce, and Run::step() empties them before each operation.
class Model
{
public:
    Model(int rows, int columns)
        : columns(columns)
        , rows(size_t(rows))
    {
        // Unnamed columns show their number counted from 1. In a table of 8 columns the last two
        // keep "7" and "8"; in one of 3 only Operation, Name and Size are used.
        for (int c = 0; c < columns; ++c)
            headers << QString::number(c + 1);
        setHeaderLabels({ QStringLiteral("Operation"), QStringLiteral("Name"),
                          QStringLiteral("Size"), QStringLiteral("Progress"),
                          QStringLiteral("Rate"), QStringLiteral("Status") });
    }

    int rowCount() const { return int(rows.size()); }
    // Looks at TableColumns instead of the real width. That is enough, since cells past a narrower
    // table's width are never marked present. Any row or column may be passed.
    bool hasCell(int row, int column) const
    {
        return row >= 0 && row < rowCount() && column >= 0 && column < TableColumns
            && rows[size_t(row)].cells[column].present;
    }
    // Returns null for a cell that does not exist. The pointer is good only until the rows change,
    // because they live in a vector.
    Cell *cell(int row, int column)
    {
        return hasCell(row, column) ? &rows[size_t(row)].cells[column] : nullptr;
    }

    // The new row's index is the old row count. The only message comes from modifyState() at the
    // end, one trace line with an empty status.
    void addNewRow(const QString &name)
    {
        const int row = rowCount();
        rows.emplace_back();
        // Has to come before modifyOperation(), which writes only if the row is unlocked. After
        // the keys have drifted, an entry for this row may exist already; it is overwritten and
        // becomes unlocked.
        operations[row] = true;
        for (int c = 0; c < TableColumns && c < columns; ++c)
            rows.back().cells[c].present = true;
        modifyName(row, name);
        modifySize(row, 0);
        modifyOperation(row, true);
        modifyProgress(row, 0);
        modifyRate(row, 0);
        modifyState(row, QStringLiteral(""));
    }

    // Works on the rows and the map independently. With 2 rows and the keys 0, 1 and 2, removing
    // row 2 takes away no row but still erases key 2.
    void removeRow(int row)
    {
        if (row >= 0 && row < rowCount())
            rows.erase(rows.begin() + row);
        operations.erase(row);
        // The remaining entries keep their order and are renumbered from 0: removing row 1 from
        // the keys 0, 1, 2 leaves 0, 2, which becomes 0, 1. This also closes gaps when nothing was
        // erased, so keys 0 and 3 become 0 and 1.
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
        // A locked row or one without an entry keeps its check state. The state is stored as an
        // int, because sameVariant() compares the types as well.
        const auto entry = operations.find(row);
        if (entry != operations.end() && entry->second)
            write(row, OperationColumn, int(set ? Qt::Checked : Qt::Unchecked));
    }
    void modifyState(int row, const QString &text)
    {
        // The trace line is expected even when the cell does not exist, with the address "0"; only
        // the write is dropped then. It is built from the new text.
        messages << traceLine(
            row, hasCell(row, StatusColumn) ? statusAddress(row) : QStringLiteral("0"), text);
        write(row, StatusColumn, text);
    }

    void setHeaderLabels(const QStringList &labels)
    {
        // Surplus labels are ignored, and a short list leaves the remaining headers as they are.
        for (int c = 0; c < columns && c < labels.size(); ++c)
            headers[c] = labels.at(c);
    }

    // The flag is the value to store: true unlocks, false locks. A row without an entry gets none.
    void lock(int row, bool unlocked)
    {
        const auto entry = operations.find(row);
        if (entry != operations.end())
            entry->second = unlocked;
    }
    // -1 means no entry for the row, 0 locked and 1 unlocked. The answer comes from the map alone,
    // so it can be 1 for a row that no longer exists.
    int getOperation(int row) const
    {
        const auto entry = operations.find(row);
        return entry == operations.end() ? -1 : entry->second ? 1 : 0;
    }

    void baseInsertRow(int row)
    {
        // row == rowCount() is allowed and appends. The new row has no cells and no map entry.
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
        // A negative count is ignored. Growing adds rows without cells, and shrinking leaves the
        // map entries of the lost rows behind.
        if (count >= 0)
            rows.resize(size_t(count));
    }
    void baseClearContents()
    {
        // Removes the cells themselves, not just their values; later writes to these rows are
        // lost. The row count and the map stay.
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
        // A refused click leaves one message and has no other effect.
        if (!guardOpen) {
            messages << RefusedMessage;
            return;
        }
        // Any accepted click closes the guard, also one on no cell or on a locked row, so the next
        // click is refused until the guard is reopened.
        guardOpen = false;
        if (!onCell || getOperation(row) != 1)
            return;
        // The map may hold an unlocked entry for a row whose Operation cell is missing, for
        // example after insertRow() has put an empty row there. Such a click emits nothing.
        const Cell *operation = cell(row, OperationColumn);
        if (!operation)
            return;
        // Read before the toggle, as the signal depends on the old state. Only Qt::Checked counts
        // as checked: a partial or missing state is switched to Checked and announces a start.
        const bool wasChecked = operation->value.toInt() == Qt::Checked;
        modifyOperation(row, !wasChecked);
        emissions.push_back({ wasChecked, quint32(row) });
        // Comes last, because the reaction may remove the row and leave the operation pointer
        // dangling.
        react(row);
    }

    const int columns;
    std::vector<Row> rows;
    // Row index to "unlocked". The base class operations never touch it.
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
        // A write to a cell that does not exist is ignored.
        Cell *c = cell(row, column);
        if (c && !(c->value.isValid() && c->value == value))
            c->value = value;
    }
};

// ---------------------------------------------------------------------------
// Driver: applies one operation to both and compares.

QString variantText(const QVariant &v)
{
    // Only used for texts in reports, never for comparing.
    if (!v.isValid())
        return QStringLiteral("<invalid>");
    QString text;
    QDebug(&text) << v;
    return text;
}

// Stricter than QVariant's ==, which treats a null and an empty string as equal and may convert
// between types. Here the validity, the type and, for strings, being null must agree as well.
bool sameVariant(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (a.userType() != b.userType())
        return false;
    if (a.userType() == QMetaType::QString)
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    return a == b;
}

// What a run went through; a fixed-seed run that never got here would
// prove little.
struct Coverage
{
    // The counts are taken from the model's expectations for each step, not from the table.
    int emissions = 0;
    int refusals = 0;
    int traceLines = 0;
    int maxRows = 0;
    int stepsWithKeysOffRows = 0; // map keys no longer follow the row indices
};

// Owns one table, its two signal spies and the model, and feeds each operation to both sides. It
// points the global message capture at its own list, so there can be only one Run at a time.
class Run
{
public:
    struct Construction
    {
        // If true, rows and columns are ignored and the model starts with no rows and six columns.
        bool oneArgument = true;
        int rows = 0;
        int columns = TableColumns;
    };

    explicit Run(const Construction &how)
        : _model(how.oneArgument ? 0 : how.rows, how.oneArgument ? TableColumns : how.columns)
    {
        // Set before the table is built, so that messages from its constructor do not reach the
        // test output. They are not compared, as the first step() clears the list.
        capturedMessages = &_messages;
        if (how.oneArgument)
            _table.reset(new MyQDownloadTable());
        else
            _table.reset(new MyQDownloadTable(how.rows, how.columns, nullptr));
        _stops.reset(new QSignalSpy(_table.get(), &MyQDownloadTable::SiStopDownload));
        _starts.reset(new QSignalSpy(_table.get(), &MyQDownloadTable::SiStartDownload));
        // Prints the item's address in hex without a prefix. The lambda keeps this, one reason why
        // a Run must not be copied.
        _model.statusAddress = [this](int row) {
            return QString::number(quintptr(_table->item(row, StatusColumn)), 16);
        };
    }

    ~Run()
    {
        // The spies go before the table they watch. The capture is switched off last, so that
        // messages from the table's destructor still find the list, and before _messages itself is
        // destroyed.
        _stops.reset();
        _starts.reset();
        _table.reset();
        capturedMessages = nullptr;
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Applies op and compares; on a difference returns false with the reason.
    bool step(const Op &op, QString *call, QString *difference)
    {
        // Starts from empty records on both sides, so that compare() sees only what this operation
        // caused.
        _messages.clear();
        _stops->clear();
        _starts->clear();
        _model.messages.clear();
        _model.emissions.clear();

        MyQDownloadTable &t = *_table;
        // Resolved once, before anything changes, so both sides get the same number. The previous
        // step has already shown that the two row counts agree.
        const int row = op.row.resolve(t.rowCount());
        QString got;
        QString expected;

        // In each case the table goes first and the model second. The order matters for trace
        // lines: the model asks the table for the Status cell's address, and for AddNewRow that
        // cell exists only after the table has run.
        switch (op.kind) {
        case Kind::AddNewRow:
            *call = QStringLiteral("AddNewRow(%1)").arg(quoted(op.text));
            t.AddNewRow(op.text);
            _model.addNewRow(op.text);
            break;
        case Kind::RemoveRow:
            *call = QStringLiteral("RemoveRow(%1)").arg(row);
            t.RemoveRow(row);
            _model.removeRow(row);
            break;
        case Kind::ModifyName:
            *call = QStringLiteral("ModifyName(%1, %2)").arg(row).arg(quoted(op.text));
            t.ModifyName(row, op.text);
            _model.modifyName(row, op.text);
            break;
        case Kind::ModifySize:
            *call = QStringLiteral("ModifySize(%1, %2)").arg(row).arg(op.number);
            t.ModifySize(row, op.number);
            _model.modifySize(row, op.number);
            break;
        case Kind::ModifyOperation:
            *call = QStringLiteral("ModifyOperation(%1, %2)").arg(row).arg(op.number != 0);
            t.ModifyOperation(row, op.number != 0);
            _model.modifyOperation(row, op.number != 0);
            break;
        case Kind::ModifyProgress:
            *call = QStringLiteral("ModifyProgress(%1, %2)").arg(row).arg(op.number);
            t.ModifyProgress(row, int(op.number));
            _model.modifyProgress(row, int(op.number));
            break;
        case Kind::ModifyRate:
            *call = QStringLiteral("ModifyRate(%1, %2)").arg(row).arg(op.number);
            t.ModifyRate(row, int(op.number));
            _model.modifyRate(row, int(op.number));
            break;
        case Kind::ModifyState:
            *call = QStringLiteral("ModifyState(%1, %2)").arg(row).arg(quoted(op.text));
            t.ModifyState(row, op.text);
            _model.modifyState(row, op.text);
            break;
        case Kind::ModifyHeaderLabel: {
            QStringList shown;
            for (const QString &label : op.labels)
                shown << quoted(label);
            *call = QStringLiteral("ModifyHeaderLabel({%1})").arg(shown.join(QStringLiteral(", ")));
            t.ModifyHeaderLabel(op.labels);
            _model.setHeaderLabels(op.labels);
            break;
        }
        case Kind::LockOperation:
            *call = QStringLiteral("LockOperation(%1)").arg(row);
            t.LockOperation(row);
            _model.lock(row, false);
            break;
        case Kind::UnlockOperation:
            *call = QStringLiteral("UnlockOperation(%1)").arg(row);
            t.UnlockOperation(row);
            _model.lock(row, true);
            break;
        case Kind::GetOperation: {
            *call = QStringLiteral("GetOperation(%1)").arg(row);
            // The return value is checked here because compare() probes the function on its own,
            // with other arguments.
            const int value = t.GetOperation(row);
            if (value != _model.getOperation(row)) {
                *difference = QStringLiteral("returned %1, expected %2")
                                  .arg(value)
                                  .arg(_model.getOperation(row));
                return false;
            }
            break;
        }
        case Kind::BaseInsertRow:
            *call = QStringLiteral("QTableWidget::insertRow(%1)").arg(row);
            t.insertRow(row);
            _model.baseInsertRow(row);
            break;
        case Kind::BaseRemoveRow:
            *call = QStringLiteral("QTableWidget::removeRow(%1)").arg(row);
            t.removeRow(row);
            _model.baseRemoveRow(row);
            break;
        case Kind::BaseSetRowCount:
            *call = QStringLiteral("QTableWidget::setRowCount(%1)").arg(row);
            t.setRowCount(row);
            _model.baseSetRowCount(row);
            break;
        case Kind::BaseClear:
            *call = QStringLiteral("QTableWidget::clear()");
            t.clear();
            _model.baseClear();
            break;
        case Kind::BaseClearContents:
            *call = QStringLiteral("QTableWidget::clearContents()");
            t.clearContents();
            _model.baseClearContents();
            break;
        case Kind::BaseSetCheckState:
            *call = QStringLiteral("item(%1, 0)->setData(Qt::CheckStateRole, %2)")
                        .arg(row)
                        .arg(variantText(op.checkState));
            // The table may have no such cell; Model::write() ignores that case too, so both sides
            // stay equal.
            if (QTableWidgetItem *cell = t.item(row, OperationColumn))
                cell->setData(Qt::CheckStateRole, op.checkState);
            _model.write(row, OperationColumn, op.checkState);
            break;
        case Kind::DoubleClick:
        case Kind::DoubleClickNull: {
            const bool null = op.kind == Kind::DoubleClickNull;
            const int column = op.column;
            QTableWidgetItem *cell = null ? nullptr : t.item(row, column);
            // Checked before the click, since the existence of the cell decides what both sides do
            // next.
            if (!null && (cell != nullptr) != _model.hasCell(row, column)) {
                *call = QStringLiteral("double-click on cell (%1, %2)").arg(row).arg(column);
                *difference = QStringLiteral("the table and the model disagree on the cell");
                return false;
            }
            *call = cell ? QStringLiteral("double-click on cell (%1, %2)%3")
                               .arg(row)
                               .arg(column)
                               .arg(reactionText(op))
                         : QStringLiteral("double-click on no cell");
            // The receiver may change the table from its slot.
            auto reactOnTable = [&](quint32 signalled) {
                // Runs inside the emitting call, so the table is changed while stItemClicked is
                // still executing.
                react(op, int(signalled),
                      [&](Reaction r, int target) { applyReaction(t, r, target, op.number != 0); });
            };
            const QMetaObject::Connection stop =
                QObject::connect(&t, &MyQDownloadTable::SiStopDownload, reactOnTable);
            const QMetaObject::Connection start =
                QObject::connect(&t, &MyQDownloadTable::SiStartDownload, reactOnTable);
            // The slot is called by name and runs to its end before invokeMethod() returns. The
            // result is false if no matching slot is found, so it is looked at only after the
            // disconnects.
            const bool invoked = QMetaObject::invokeMethod(
                &t, "stItemClicked", Qt::DirectConnection, Q_ARG(QTableWidgetItem *, cell));
            // The lambda refers to local variables of this block, so the connections must not
            // outlive it.
            QObject::disconnect(stop);
            QObject::disconnect(start);
            if (!invoked) {
                *difference = QStringLiteral("stItemClicked could not be invoked");
                return false;
            }
            // The receiver may have deleted the item by now, so the pointer is only compared with
            // null, never dereferenced.
            _model.doubleClick(cell != nullptr, row, [&](int signalled) {
                react(op, signalled, [&](Reaction r, int target) {
                    applyReaction(_model, r, target, op.number != 0);
                });
            });
            break;
        }
        case Kind::ReopenGuard:
            *call = QStringLiteral("guard timer expires");
            if (!QMetaObject::invokeMethod(&t, "stDisableDoubleClick", Qt::DirectConnection)) {
                *difference = QStringLiteral("stDisableDoubleClick could not be invoked");
                return false;
            }
            _model.guardOpen = true;
            break;
        }

        return compare(difference);
    }

private:
    static QString reactionText(const Op &op)
    {
        switch (op.reaction) {
        case Reaction::None:
            return QString();
        case Reaction::RemoveSignalledRow:
            return QStringLiteral(", receiver calls RemoveRow(row)");
        case Reaction::LockSignalledRow:
            return QStringLiteral(", receiver calls LockOperation(row)");
        case Reaction::ModifySignalledOperation:
            return QStringLiteral(", receiver calls ModifyOperation(row, %1)").arg(op.number != 0);
        case Reaction::AddNewRow:
            return QStringLiteral(", receiver calls AddNewRow(\"added\")");
        case Reaction::RemoveFirstRow:
            return QStringLiteral(", receiver calls RemoveRow(0)");
        }
        return QString();
    }

    // Both sides go through this one function, so they choose the same target row; only the apply
    // callback differs.
    template<typename Apply> static void react(const Op &op, int signalled, Apply apply)
    {
        const int target = op.reaction == Reaction::RemoveFirstRow ? 0 : signalled;
        apply(op.reaction, target);
    }

    // Must match the Model overload below case by case, otherwise the two sides receive different
    // operations and a difference is reported that is not the table's.
    static void applyReaction(MyQDownloadTable &t, Reaction r, int row, bool set)
    {
        switch (r) {
        case Reaction::None:
            break;
        case Reaction::RemoveSignalledRow:
        case Reaction::RemoveFirstRow:
            t.RemoveRow(row);
            break;
        case Reaction::LockSignalledRow:
            t.LockOperation(row);
            break;
        case Reaction::ModifySignalledOperation:
            t.ModifyOperation(row, set);
            break;
        case Reaction::AddNewRow:
            t.AddNewRow(QStringLiteral("added"));
            break;
        }
    }

    static void applyReaction(Model &m, Reaction r, int row, bool set)
    {
        switch (r) {
        case Reaction::None:
            break;
        case Reaction::RemoveSignalledRow:
        case Reaction::RemoveFirstRow:
            m.removeRow(row);
            break;
        case Reaction::LockSignalledRow:
            m.lock(row, false);
            break;
        case Reaction::ModifySignalledOperation:
            m.modifyOperation(row, set);
            break;
        case Reaction::AddNewRow:
            m.addNewRow(QStringLiteral("added"));
            break;
        }
    }

    void count()
    {
        coverage.emissions += int(_model.emissions.size());
        coverage.refusals += int(_model.messages.count(RefusedMessage));
        // A step's messages are either refusals or trace lines, so what is not a refusal is a
        // trace line.
        coverage.traceLines +=
            int(_model.messages.size()) - int(_model.messages.count(RefusedMessage));
        coverage.maxRows = qMax(coverage.maxRows, _model.rowCount());
        int expectedKey = 0;
        for (const auto &entry : _model.operations) {
            // The keys should be 0, 1, 2 and so on, each below the row count. Keys 0 and 2, or
            // keys 0 to 2 over two rows, count as a drift; rows that merely have no key do not.
            // The break counts a step once.
            if (entry.first != expectedKey++ || entry.first >= _model.rowCount()) {
                ++coverage.stepsWithKeysOffRows;
                break;
            }
        }
    }

    bool compare(QString *difference)
    {
        // Counted before anything can fail, so the failing step is included.
        count();
        MyQDownloadTable &t = *_table;
        auto fail = [difference](const QString &what) {
            *difference = what;
            return false;
        };

        // Debug output first: it says most about what went wrong.
        if (_messages != _model.messages) {
            return fail(QStringLiteral("messages:\n      got      %1\n      expected %2")
                            .arg(_messages.join(QStringLiteral("\n               ")),
                                 _model.messages.join(QStringLiteral("\n               "))));
        }
        // Independent of quoted(): if expectation and table agreed on a raw control character, the
        // comparison above would pass and this one would still fail.
        for (const QString &message : std::as_const(_messages)) {
            if (message.contains(QLatin1Char('\n')) || message.contains(QLatin1Char('\r'))
                || message.contains(QChar(0x1b)))
                return fail(QStringLiteral("message is not one plain line: %1").arg(message));
        }

        std::vector<Emission> emitted;
        // One step emits at most one signal, so the two spies need no merging.
        for (const QList<QVariant> &args : std::as_const(*_stops))
            emitted.push_back({ true, args.at(0).value<quint32>() });
        for (const QList<QVariant> &args : std::as_const(*_starts))
            emitted.push_back({ false, args.at(0).value<quint32>() });
        auto emissionsText = [](const std::vector<Emission> &list) {
            QStringList out;
            for (const Emission &e : list)
                out << QStringLiteral("%1(%2)")
                           .arg(QLatin1String(e.stop ? "SiStopDownload" : "SiStartDownload"))
                           .arg(e.row);
            return out.join(QStringLiteral(", "));
        };
        bool sameEmissions = emitted.size() == _model.emissions.size();
        for (size_t i = 0; sameEmissions && i < emitted.size(); ++i)
            sameEmissions = emitted[i].stop == _model.emissions[i].stop
                && emitted[i].row == _model.emissions[i].row;
        // value<quint32>() above converts from other types, so the raw argument is checked here
        // for being exactly one unsigned int.
        for (const QSignalSpy *spy : { _stops.get(), _starts.get() }) {
            for (const QList<QVariant> &args : *spy) {
                if (args.size() != 1 || args.at(0).userType() != QMetaType::UInt)
                    sameEmissions = false;
            }
        }
        if (!sameEmissions)
            return fail(QStringLiteral("signals: got [%1], expected [%2]")
                            .arg(emissionsText(emitted), emissionsText(_model.emissions)));

        // Also protects the loops below, which index the model with the table's row and column
        // numbers.
        if (t.rowCount() != _model.rowCount() || t.columnCount() != _model.columns)
            return fail(QStringLiteral("size: got %1 x %2, expected %3 x %4")
                            .arg(t.rowCount())
                            .arg(t.columnCount())
                            .arg(_model.rowCount())
                            .arg(_model.columns));

        for (int c = 0; c < t.columnCount(); ++c) {
            const QString label = t.model()->headerData(c, Qt::Horizontal).toString();
            if (label != _model.headers.at(c))
                return fail(QStringLiteral("header %1: got %2, expected %3")
                                .arg(c)
                                .arg(quoted(label), quoted(_model.headers.at(c))));
        }

        for (int r = 0; r < t.rowCount(); ++r) {
            for (int c = 0; c < t.columnCount(); ++c) {
                const QTableWidgetItem *cell = t.item(r, c);
                // Once this agrees, an existing cell is sure to lie within the six known columns,
                // so CellRole[c] and cells[c] below stay in range.
                if ((cell != nullptr) != _model.hasCell(r, c))
                    return fail(
                        QStringLiteral("cell (%1, %2): %3")
                            .arg(r)
                            .arg(c)
                            .arg(QLatin1String(cell ? "exists, expected none" : "missing")));
                if (!cell)
                    continue;
                // Enabled and nothing else: the user can neither select nor edit the cell, nor
                // tick its check box.
                if (cell->flags() != Qt::ItemIsEnabled || cell->type() != QTableWidgetItem::Type)
                    return fail(QStringLiteral("cell (%1, %2): flags %3, type %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(int(cell->flags()))
                                    .arg(cell->type()));
                const QVariant &value = _model.rows[size_t(r)].cells[c].value;
                for (const int role : InspectedRoles) {
                    // The Name cell must show its value under DisplayRole and EditRole, the
                    // Progress cell under UserRole alone. Under the other inspected roles an
                    // invalid value is expected, which catches data stored in the wrong place.
                    const bool held = role == CellRole[c]
                        || (role == Qt::EditRole && CellRole[c] == Qt::DisplayRole);
                    const QVariant expected = held ? value : QVariant();
                    const QVariant got = cell->data(role);
                    if (!sameVariant(got, expected))
                        return fail(QStringLiteral("cell (%1, %2) role %3: got %4, expected %5")
                                        .arg(r)
                                        .arg(c)
                                        .arg(role)
                                        .arg(variantText(got), variantText(expected)));
                }
            }
        }

        // Rows at the extremes, in the table and just past it, then the keys of the map, which can
        // lie beyond the last row after a drift.
        std::vector<int> probes = { INT_MIN, -2, -1, INT_MAX };
        for (int r = 0; r <= t.rowCount() + 1; ++r)
            probes.push_back(r);
        for (const auto &entry : _model.operations)
            probes.push_back(entry.first);
        // One past the largest key, to catch an entry that the table has and the model does not.
        if (!_model.operations.empty())
            probes.push_back(_model.operations.rbegin()->first + 1);
        for (const int r : probes) {
            if (t.GetOperation(r) != _model.getOperation(r))
                return fail(QStringLiteral("GetOperation(%1): got %2, expected %3")
                                .arg(r)
                                .arg(t.GetOperation(r))
                                .arg(_model.getOperation(r)));
        }
        return true;
    }

public:
    Coverage coverage;

private:
    // Declared first and so destroyed last, as captureMessage() writes into it while the table
    // exists.
    QStringList _messages;
    std::unique_ptr<MyQDownloadTable> _table;
    std::unique_ptr<QSignalSpy> _stops;
    std::unique_ptr<QSignalSpy> _starts;
    Model _model;
};

struct Scenario
{
    Run::Construction construction;
    std::vector<Op> ops;
};

// The profile is drawn before the operations and each operation only depends on the draws before
// it. A scenario with fewer steps is therefore a prefix of the longer one with the same seed.
Scenario scenario(quint64 seed, int steps)
{
    Generator generator(seed);
    Scenario s;
    // Most runs start as the application does; some start from the
    // three-argument constructor, with rows that have no cells and with
    // fewer or more columns than the table uses.
    const int profile = generator.below(6);
    if (profile == 0) {
        static const int columns[] = { 0, 1, 3, 5, 6, 6, 7, 8 };
        // Initialisers in braces are evaluated from left to right, so the rows are drawn before
        // the columns on any compiler; function arguments would not guarantee that.
        s.construction = { false, generator.below(5), columns[generator.below(8)] };
    }
    // Profiles 0, 1 and 2, half of the seeds on average, also use the base class operations.
    generator.setBehindTheBack(profile <= 2);
    for (int i = 0; i < steps; ++i)
        s.ops.push_back(generator.next());
    return s;
}

// Index of the first failing step, or -1; fills in the report of the run.
int replay(const Run::Construction &construction, const std::vector<Op> &ops,
           QStringList *calls = nullptr, QString *difference = nullptr,
           Coverage *coverage = nullptr)
{
    // Each replay starts from a fresh table and model, so the outcome depends only on the
    // arguments.
    Run run(construction);
    // Copies the counts on both ways out of the function. It is declared after run and therefore
    // fires before run is destroyed.
    const auto keepCoverage = qScopeGuard([&] {
        if (coverage)
            *coverage = run.coverage;
    });
    for (size_t i = 0; i < ops.size(); ++i) {
        QString call;
        QString why;
        const bool same = run.step(ops[i], &call, &why);
        // Added before the result is looked at, so the list ends with the failing call.
        if (calls)
            calls->append(call);
        if (!same) {
            if (difference)
                *difference = why;
            return int(i);
        }
    }
    return -1;
}

// Drops chunks of operations as long as the sequence keeps failing.
std::vector<Op> shrink(const Run::Construction &construction, std::vector<Op> ops)
{
    // Upper limit for the number of replays; when it is used up, the shortest sequence so far is
    // returned.
    int budget = 4000;
    // Starts with half of the sequence and halves the chunk down to single operations: 16
    // operations are tried in chunks of 8, 4, 2 and 1.
    for (size_t chunk = qMax<size_t>(1, ops.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
        // The strict comparison keeps the last operation out of every chunk. The caller passes a
        // sequence that fails at its last step, so this is the one worth keeping.
        for (size_t start = 0; start + chunk < ops.size() && budget > 0;) {
            std::vector<Op> candidate(ops.begin(), ops.begin() + long(start));
            candidate.insert(candidate.end(), ops.begin() + long(start + chunk), ops.end());
            --budget;
            const int failed = replay(construction, candidate);
            // The candidate may fail earlier, or in another way, and is cut right after its
            // failing step. If 5 remaining operations fail at index 2, 3 are kept. start stays
            // where it is, because the next operations have moved into the gap; only a chunk that
            // is needed is skipped.
            if (failed >= 0)
                ops.assign(candidate.begin(), candidate.begin() + failed + 1);
            else
                start += chunk;
        }
        // Needed as the way out after the last pass, before chunk would be halved to 0.
        if (chunk == 1)
            break;
    }
    return ops;
}

QString constructionText(const Run::Construction &c)
{
    return c.oneArgument
        ? QStringLiteral("MyQDownloadTable()")
        : QStringLiteral("MyQDownloadTable(%1, %2, nullptr)").arg(c.rows).arg(c.columns);
}

} // namespace

class tst_MyQDownloadTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void randomOperations_data();
    void randomOperations();

    void rowsOutsideTheTable_data();
    void rowsOutsideTheTable();

    void statusTextStaysOneLine_data();
    void statusTextStaysOneLine();
};

void tst_MyQDownloadTableModel::initTestCase()
{
    // Stays installed for all test functions. Nothing is captured until one of them sets
    // capturedMessages.
    previousHandler = qInstallMessageHandler(captureMessage);
}

void tst_MyQDownloadTableModel::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void tst_MyQDownloadTableModel::randomOperations_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("steps");

    bool ok = false;
    int steps = qEnvironmentVariableIntValue("VELMORAUI_STEPS", &ok);
    // An unset, unreadable, zero or negative value falls back to the default.
    if (!ok || steps <= 0)
        steps = 1000;

    const QByteArray chosen = qgetenv("VELMORAUI_SEED");
    if (!chosen.isEmpty()) {
        // Base 0 also accepts a hexadecimal seed with the prefix 0x.
        const quint64 seed = chosen.toULongLong(&ok, 0);
        QVERIFY2(ok, "VELMORAUI_SEED is not a number");
        QTest::addRow("seed %llu", seed) << seed << steps;
        return;
    }
    // The CI seeds; 12 x 1000 steps by default.
    static const quint64 seeds[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20261222, 0xC0FFEE };
    for (const quint64 seed : seeds)
        QTest::addRow("seed %llu", seed) << seed << steps;
}

void tst_MyQDownloadTableModel::randomOperations()
{
    QFETCH(quint64, seed);
    QFETCH(int, steps);

    // Named up front, so that a crash or a sanitizer report, which end the
    // process before any failure message, still says which seed it was.
    qInfo("seed %llu, %d steps", seed, steps);
    // The whole list exists before the first step, which is what lets shrink() replay parts of it.
    const Scenario s = scenario(seed, steps);
    QString difference;
    Coverage coverage;
    const int failed = replay(s.construction, s.ops, nullptr, &difference, &coverage);
    if (failed < 0) {
        if (qEnvironmentVariableIsSet("VELMORAUI_COVERAGE"))
            qInfo("emissions %d, refusals %d, trace lines %d, max rows %d, keys off rows %d",
                  coverage.emissions, coverage.refusals, coverage.traceLines, coverage.maxRows,
                  coverage.stepsWithKeysOffRows);
        // Shorter runs may well stay below these minimums, so they are not held to them.
        if (steps >= 1000) {
            QVERIFY(coverage.emissions >= 10);
            QVERIFY(coverage.refusals >= 20);
            QVERIFY(coverage.maxRows >= 8);
        }
        return;
    }

    // failed is an index, so failed + 1 operations include the failing one. This gives shrink() a
    // sequence that fails at its end.
    const std::vector<Op> prefix(s.ops.begin(), s.ops.begin() + failed + 1);
    const std::vector<Op> shortest = shrink(s.construction, prefix);
    QStringList calls;
    QString why;
    // Replays the short sequence once more, now collecting the texts of the calls and the
    // difference it ends with, which can be another one than the full run showed.
    replay(s.construction, shortest, &calls, &why);

    // Steps are counted from 1 in the report. failed + 1 steps are enough to reproduce it, since a
    // shorter scenario with the same seed has the same beginning.
    QString report = QStringLiteral("seed %1 differs from the model at step %2 of %3: %4\n"
                                    "  reproduce with VELMORAUI_SEED=%1 VELMORAUI_STEPS=%5\n"
                                    "  shortest failing sequence found (%6 operations):\n"
                                    "    %7\n")
                         .arg(seed)
                         .arg(failed + 1)
                         .arg(steps)
                         .arg(difference)
                         .arg(failed + 1)
                         .arg(calls.size())
                         .arg(constructionText(s.construction));
    for (int i = 0; i < calls.size(); ++i)
        report += QStringLiteral("    %1. %2\n").arg(i + 1).arg(calls.at(i));
    report += QStringLiteral("  difference after the last one: %1").arg(why);
    QFAIL(qPrintable(report));
}

// The extremes of the row argument, outside the table: nothing changes and
// nothing crashes (QTableWidget::removeRow(INT_MAX) on its own overflows).
void tst_MyQDownloadTableModel::rowsOutsideTheTable_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("-1") << -1;
    // 3 and 4 rely on the test adding exactly three rows.
    QTest::newRow("rowCount()") << 3;
    QTest::newRow("rowCount() + 1") << 4;
    QTest::newRow("INT_MAX - 1") << INT_MAX - 1;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void tst_MyQDownloadTableModel::rowsOutsideTheTable()
{
    QFETCH(int, row);

    QStringList messages;
    // The messages are collected only to keep the trace lines of AddNewRow() out of the output;
    // they are not compared.
    capturedMessages = &messages;
    MyQDownloadTable table;
    for (const char *name : { "a", "b", "c" })
        table.AddNewRow(QLatin1String(name));
    // One row is locked, so that a lock or unlock that hits a wrong row shows in the final check.
    table.LockOperation(1);

    table.RemoveRow(row);
    table.ModifyName(row, QStringLiteral("x"));
    table.ModifySize(row, LLONG_MAX);
    // The valid rows are checked at this point, so clearing the state of a wrong row would be
    // noticed below.
    table.ModifyOperation(row, false);
    table.ModifyProgress(row, INT_MAX);
    table.ModifyRate(row, INT_MAX);
    // Neither call may create an entry for an unknown row; the last comparison expects -1 for it.
    table.LockOperation(row);
    table.UnlockOperation(row);
    // Reset before the comparisons, because a failing QCOMPARE returns at once and would leave the
    // pointer aimed at a list that is gone.
    capturedMessages = nullptr;

    QCOMPARE(table.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(table.item(r, NameColumn)->text(), QString(QLatin1Char(char('a' + r))));
        QCOMPARE(table.item(r, SizeColumn)->text(), QStringLiteral("0.00 B"));
        QCOMPARE(table.item(r, OperationColumn)->data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(table.GetOperation(r), r == 1 ? 0 : 1);
    }
    QCOMPARE(table.GetOperation(row), -1);
}

// Status texts come from the network; whatever they contain, the trace line
// stays one line, so a text cannot fake another row's trace or drive the
// terminal.
void tst_MyQDownloadTableModel::statusTextStaysOneLine_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("shown");

    QTest::newRow("line feed") << QStringLiteral("done\nRow: 1   \"0\" \"\"")
                               << QStringLiteral("\"done\\nRow: 1   \\\"0\\\" \\\"\\\"\"");
    QTest::newRow("carriage return")
        << QStringLiteral("50%\rRow: 0") << QStringLiteral("\"50%\\rRow: 0\"");
    QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\\r\\nb\"");
    QTest::newRow("escape sequence") << (QStringLiteral("x") + QChar(0x1b) + QStringLiteral("[2J")
                                         + QChar(0x1b) + QStringLiteral("]0;title") + QChar(0x07))
                                     << QStringLiteral("\"x\\u001B[2J\\u001B]0;title\\u0007\"");
    QTest::newRow("quote and backslash")
        << QStringLiteral("say \"hi\" \\") << QStringLiteral("\"say \\\"hi\\\" \\\\\"");
}

void tst_MyQDownloadTableModel::statusTextStaysOneLine()
{
    QFETCH(QString, status);
    QFETCH(QString, shown);

    QStringList messages;
    capturedMessages = &messages;
    MyQDownloadTable table;
    table.AddNewRow(QStringLiteral("file"));
    const QString address = QString::number(quintptr(table.item(0, StatusColumn)), 16);
    // Drops the trace line that AddNewRow() has already written.
    messages.clear();

    table.ModifyState(0, status);
    // Row 7 does not exist, so its trace line is expected with the address "0".
    table.ModifyState(7, status);
    // The first click is accepted and closes the guard without a message; the second one finds it
    // closed and causes the refusal at the end of the expected list.
    QVERIFY(QMetaObject::invokeMethod(&table, "stItemClicked", Qt::DirectConnection,
                                      Q_ARG(QTableWidgetItem *, table.item(0, StatusColumn))));
    QVERIFY(QMetaObject::invokeMethod(&table, "stItemClicked", Qt::DirectConnection,
                                      Q_ARG(QTableWidgetItem *, table.item(0, StatusColumn))));
    capturedMessages = nullptr;

    const QStringList expected = {
        QStringLiteral("Row: 0   \"%1\" %2").arg(address, shown),
        QStringLiteral("Row: 7   \"0\" %1").arg(shown),
        RefusedMessage,
    };
    QCOMPARE(messages, expected);
    // Only the trace is escaped; the cell keeps the text exactly as it was given.
    QCOMPARE(table.item(0, StatusColumn)->text(), status);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(tst_MyQDownloadTableModel)
#include "tst_myqdownloadtable_model.moc"
