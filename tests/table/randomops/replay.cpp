// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// The driver: applies each operation to a real table and to the reference
// model, then compares everything a user or an application can observe.

#include "replay.h"

#include "referencemodel.h"

#include <QDebug>
#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>
#include <utility>

namespace RandomOps {

namespace {

// Every role a cell is inspected under; only its column's role may hold data
// (and EditRole, which QTableWidgetItem keeps as the same value as DisplayRole;
// and the progress cell's accessible text).
const int InspectedRoles[] = { Qt::DisplayRole, Qt::DecorationRole, Qt::EditRole,
                               Qt::ToolTipRole, Qt::CheckStateRole, Qt::AccessibleTextRole,
                               Qt::UserRole,    Qt::UserRole + 1 };

// Renders a value for call texts and failure messages. An invalid variant gets its own marker, so
// "nothing written" can be told apart from an empty text.
QString variantText(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("<invalid>");
    QString text;
    QDebug(&text) << v;
    return text;
}

// Stricter than QVariant's own ==, which may convert between types. The types must match, so the
// number 0 and the text "0" differ, and a null QString differs from an empty one although
// QString's == treats them as equal. Model::write() keeps track of that last distinction, so it
// has to be compared here.
bool sameVariant(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    // Validity is equal by now, so this means both are invalid, which counts as the same.
    if (!a.isValid())
        return true;
    if (a.userType() != b.userType())
        return false;
    if (a.userType() == QMetaType::QString)
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    return a == b;
}

// Keeps one real table and one Model in step. Each step() starts from the state the previous one
// left in both, so after a difference the two can no longer be relied on to match and replay()
// stops.
class Run
{
public:
    // For the one-argument form the rows and columns in the Construction are ignored and the model
    // starts with 0 rows and ColumnCount columns. Otherwise rows must not be negative, because the
    // model converts it to size_t to size its vector.
    explicit Run(const Construction &how)
        : _model(how.oneArgument ? 0 : how.rows, how.oneArgument ? ColumnCount : how.columns)
    {
        if (how.oneArgument)
            _table.reset(new MyQDownloadTable());
        else
            _table.reset(new MyQDownloadTable(how.rows, how.columns, nullptr));
        // Connected before step() connects its receivers, so a spy has recorded a signal by the
        // time a reaction changes the table.
        _stops.reset(new QSignalSpy(_table.get(), &MyQDownloadTable::SiStopDownload));
        _starts.reset(new QSignalSpy(_table.get(), &MyQDownloadTable::SiStartDownload));
        // The model asks for this address while it handles ModifyState or AddNewRow, and gets the
        // item the table holds at that moment. The table must therefore have finished the
        // operation before the model starts on it.
        _model.statusAddress = [this](int row) {
            return cellAddress(_table->item(row, StatusColumn));
        };
    }

    ~Run()
    {
        // The spies go before the table they watch. The members are destroyed after this body, so
        // _capture is still in place while the table is torn down.
        _stops.reset();
        _starts.reset();
        _table.reset();
    }

    // The statusAddress callback holds this; in a copy it would still point at the first Run.
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // Applies op and compares; on a difference returns false with the reason.
    bool step(const Op &op, QString *call, QString *difference)
    {
        // Comparison covers the output of a single step, so both sides start empty. This also
        // drops whatever the table printed while it was being built.
        _capture.messages.clear();
        _stops->clear();
        _starts->clear();
        _model.messages.clear();
        _model.emissions.clear();

        MyQDownloadTable &t = *_table;
        // Resolved once, before the operation, so both sides get the same number. With 5 rows,
        // FromCount -1 gives 4 (the last row), Fraction 500 gives 5 * 500 / 1000 = 2, and Fraction
        // 1000 gives 5, one past the end.
        const int row = op.row.resolve(t.rowCount());
        QString got;
        QString expected;

        // In each case the table is called first and the model second, since the model may look up
        // a cell address in the table. The text in *call is set before the table is touched.
        switch (op.kind) {
        case Kind::AddNewRow:
            *call = QStringLiteral("AddNewRow(%1)").arg(debugQuoted(op.text));
            t.AddNewRow(op.text);
            _model.addNewRow(op.text);
            break;
        // Unlike the base removal below, this also renumbers the operation entries from 0 in the
        // model, even when the row is out of range. With keys 0, 2 and 3, removing row 2 leaves 0
        // and 3, which become 0 and 1.
        case Kind::RemoveRow:
            *call = QStringLiteral("RemoveRow(%1)").arg(row);
            t.RemoveRow(row);
            _model.removeRow(row);
            break;
        case Kind::ModifyName:
            *call = QStringLiteral("ModifyName(%1, %2)").arg(row).arg(debugQuoted(op.text));
            t.ModifyName(row, op.text);
            _model.modifyName(row, op.text);
            break;
        case Kind::ModifySize:
            *call = QStringLiteral("ModifySize(%1, %2)").arg(row).arg(op.number);
            t.ModifySize(row, op.number);
            _model.modifySize(row, op.number);
            break;
        // op.number serves as a flag here: anything but 0 means checked. The model ignores the
        // call when the row has no operation entry or its entry is locked.
        case Kind::ModifyOperation:
            *call = QStringLiteral("ModifyOperation(%1, %2)").arg(row).arg(op.number != 0);
            t.ModifyOperation(row, op.number != 0);
            _model.modifyOperation(row, op.number != 0);
            break;
        case Kind::ModifyProgress:
            *call = QStringLiteral("ModifyProgress(%1, %2)").arg(row).arg(op.number);
            // Both sides get the same narrowing to int, so they see equal input whatever op.number
            // holds.
            t.ModifyProgress(row, int(op.number));
            _model.modifyProgress(row, int(op.number));
            break;
        case Kind::ModifyRate:
            *call = QStringLiteral("ModifyRate(%1, %2)").arg(row).arg(op.number);
            t.ModifyRate(row, int(op.number));
            _model.modifyRate(row, int(op.number));
            break;
        case Kind::ModifyState:
            *call = QStringLiteral("ModifyState(%1, %2)").arg(row).arg(debugQuoted(op.text));
            t.ModifyState(row, op.text);
            _model.modifyState(row, op.text);
            break;
        // Labels replace headers from the left; surplus labels are ignored and columns without a
        // new label keep their old one. Two labels on six columns change headers 0 and 1.
        case Kind::ModifyHeaderLabel: {
            QStringList shown;
            for (const QString &label : op.labels)
                shown << debugQuoted(label);
            *call = QStringLiteral("ModifyHeaderLabel({%1})").arg(shown.join(QStringLiteral(", ")));
            t.ModifyHeaderLabel(op.labels);
            _model.setHeaderLabels(op.labels);
            break;
        }
        case Kind::LockOperation:
            *call = QStringLiteral("LockOperation(%1)").arg(row);
            t.LockOperation(row);
            // The flag is the new "unlocked" state, so false locks the row. A row without an
            // operation entry stays without one.
            _model.lock(row, false);
            break;
        case Kind::UnlockOperation:
            *call = QStringLiteral("UnlockOperation(%1)").arg(row);
            t.UnlockOperation(row);
            _model.lock(row, true);
            break;
        case Kind::GetOperation: {
            *call = QStringLiteral("GetOperation(%1)").arg(row);
            // The model answers 1 for an unlocked row, 0 for a locked one and -1 for a row without
            // an entry. A mismatch returns before compare(), so that step is not added to the
            // coverage.
            const int value = t.GetOperation(row);
            if (value != _model.getOperation(row)) {
                *difference = QStringLiteral("returned %1, expected %2")
                                  .arg(value)
                                  .arg(_model.getOperation(row));
                return false;
            }
            break;
        }
        // The inserted row has no cells, and the model's operation entries are not shifted.
        // Entries may thus belong to other rows afterwards, which later steps then exercise.
        case Kind::BaseInsertRow:
            *call = QStringLiteral("QTableWidget::insertRow(%1)").arg(row);
            t.insertRow(row);
            _model.baseInsertRow(row);
            break;
        // Removes the row but leaves the operation entries alone. After three AddNewRow calls on
        // an empty table, removing row 0 leaves 2 rows but the keys 0, 1 and 2.
        case Kind::BaseRemoveRow:
            *call = QStringLiteral("QTableWidget::removeRow(%1)").arg(row);
            t.removeRow(row);
            _model.baseRemoveRow(row);
            break;
        // The resolved row is used as the new row count: Fraction 500 on 8 rows asks for 4. The
        // model ignores a negative count.
        case Kind::BaseSetRowCount:
            *call = QStringLiteral("QTableWidget::setRowCount(%1)").arg(row);
            t.setRowCount(row);
            _model.baseSetRowCount(row);
            break;
        // In the model this also puts the column numbers back as headers, which clearContents()
        // below does not. Both keep the row count and the operation entries.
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
        // Goes past the lock: the model uses write() directly, not modifyOperation(), so a locked
        // row changes too. The value may be of another type than the table writes itself, and a
        // later double-click reads it through toInt().
        case Kind::BaseSetCheckState:
            *call = QStringLiteral("item(%1, 0)->setData(Qt::CheckStateRole, %2)")
                        .arg(row)
                        .arg(variantText(op.checkState));
            if (QTableWidgetItem *cell = t.item(row, OperationColumn))
                cell->setData(Qt::CheckStateRole, op.checkState);
            _model.write(row, OperationColumn, op.checkState);
            break;
        case Kind::DoubleClick:
        case Kind::DoubleClickNull: {
            const bool null = op.kind == Kind::DoubleClickNull;
            const int column = op.column;
            QTableWidgetItem *cell = null ? nullptr : t.item(row, column);
            // Checked before the click, because the model is told below whether a cell was hit
            // according to the table. If both lack the cell, the step goes on as a click on no
            // cell.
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
                react(op, int(signalled),
                      [&](Reaction r, int target) { applyReaction(t, r, target, op.number != 0); });
            };
            // Which signal comes depends on the state of the check box, so the receiver listens to
            // both.
            const QMetaObject::Connection stop =
                QObject::connect(&t, &MyQDownloadTable::SiStopDownload, reactOnTable);
            const QMetaObject::Connection start =
                QObject::connect(&t, &MyQDownloadTable::SiStartDownload, reactOnTable);
            // The slot is called by name, and the direct connection makes it run, reactions
            // included, before this returns. The result is false if no slot matches the name and
            // argument type.
            const bool invoked = QMetaObject::invokeMethod(
                &t, "stItemClicked", Qt::DirectConnection, Q_ARG(QTableWidgetItem *, cell));
            // The receiver refers to locals of this step, so it must not stay connected beyond it.
            QObject::disconnect(stop);
            QObject::disconnect(start);
            if (!invoked) {
                *difference = QStringLiteral("stItemClicked could not be invoked");
                return false;
            }
            // From here the cell pointer is only tested for null, since the reaction may have
            // removed the row along with its item. In the model a click closes the guard even when
            // it hits no cell, so further clicks are refused until ReopenGuard.
            _model.doubleClick(cell != nullptr, row, [&](int signalled) {
                react(op, signalled, [&](Reaction r, int target) {
                    applyReaction(_model, r, target, op.number != 0);
                });
            });
            break;
        }
        case Kind::ReopenGuard:
            *call = QStringLiteral("guard timer expires");
            // Calls the timer's slot directly instead of waiting for the timeout, which keeps a
            // replay independent of timing.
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

    // Chooses the row once for table and model alike. For a signal about row 2, RemoveSignalledRow
    // gets 2 and RemoveFirstRow gets 0; the other reactions get the signalled row.
    template<typename Apply> static void react(const Op &op, int signalled, Apply apply)
    {
        const int target = op.reaction == Reaction::RemoveFirstRow ? 0 : signalled;
        apply(op.reaction, target);
    }

    // Must stay in line with the Model overload below and with reactionText(), or the two sides
    // would react differently or the call text would mislead.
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

    // The model's counterpart; lock(row, false) stands for LockOperation().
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

    // Counts what the model expected, and runs before the comparisons, so a step that fails in
    // compare() is counted as well.
    void count()
    {
        coverage.emissions += int(_model.emissions.size());
        coverage.refusals += int(_model.messages.count(RefusedMessage));
        // The model's messages are either refusals or trace lines, so the rest after the refusals
        // are trace lines.
        coverage.traceLines +=
            int(_model.messages.size()) - int(_model.messages.count(RefusedMessage));
        coverage.maxRows = qMax(coverage.maxRows, _model.rowCount());
        // The map is sorted, so keys that fit the rows read 0, 1, 2 and so on, below the row
        // count. Keys 0 and 2 fail at the second entry, where 1 is expected. The break counts a
        // step once; rows without an entry do not count.
        int expectedKey = 0;
        for (const auto &entry : _model.operations) {
            if (entry.first != expectedKey++ || entry.first >= _model.rowCount()) {
                ++coverage.stepsWithKeysOffRows;
                break;
            }
        }
    }

    // Stops at the first difference. The order matters beyond readability: the header and cell
    // loops index the model by the table's size, so the size check has to come before them.
    bool compare(QString *difference)
    {
        count();
        MyQDownloadTable &t = *_table;
        auto fail = [difference](const QString &what) {
            *difference = what;
            return false;
        };

        // Debug output first: it says most about what went wrong.
        if (_capture.messages != _model.messages) {
            // Both texts go into one arg() call, so a "%1" inside a message is not taken for a
            // placeholder.
            return fail(QStringLiteral("messages:\n      got      %1\n      expected %2")
                            .arg(_capture.messages.join(QStringLiteral("\n               ")),
                                 _model.messages.join(QStringLiteral("\n               "))));
        }
        // The lists are equal by now, so this also checks the format of the model's own text: a
        // malformed line that both sides share still fails.
        for (const QString &message : std::as_const(_capture.messages)) {
            if (message != RefusedMessage && !parseTraceLine(message).valid)
                return fail(QStringLiteral("message is not one plain trace line: %1")
                                .arg(debugQuoted(message)));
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
        // The size test comes first and ends the loop before it starts, so neither list is read
        // past its end.
        bool sameEmissions = emitted.size() == _model.emissions.size();
        for (size_t i = 0; sameEmissions && i < emitted.size(); ++i)
            sameEmissions = emitted[i].stop == _model.emissions[i].stop
                && emitted[i].row == _model.emissions[i].row;
        // value<quint32>() above would quietly convert another number type, so the argument's type
        // is checked separately. If this alone fails, the message shows two equal lists.
        for (const QSignalSpy *spy : { _stops.get(), _starts.get() }) {
            for (const QList<QVariant> &args : *spy) {
                if (args.size() != 1 || args.at(0).userType() != QMetaType::UInt)
                    sameEmissions = false;
            }
        }
        if (!sameEmissions)
            return fail(QStringLiteral("signals: got [%1], expected [%2]")
                            .arg(emissionsText(emitted), emissionsText(_model.emissions)));

        if (t.rowCount() != _model.rowCount() || t.columnCount() != _model.columns)
            return fail(QStringLiteral("size: got %1 x %2, expected %3 x %4")
                            .arg(t.rowCount())
                            .arg(t.columnCount())
                            .arg(_model.rowCount())
                            .arg(_model.columns));

        for (int c = 0; c < t.columnCount(); ++c) {
            // Read through the item model, which supplies the column number where no header item
            // is set. After clear() column 0 reads "1", as in the model.
            const QString label = t.model()->headerData(c, Qt::Horizontal).toString();
            if (label != _model.headers.at(c))
                return fail(QStringLiteral("header %1: got %2, expected %3")
                                .arg(c)
                                .arg(debugQuoted(label), debugQuoted(_model.headers.at(c))));
        }

        for (int r = 0; r < t.rowCount(); ++r) {
            for (int c = 0; c < t.columnCount(); ++c) {
                const QTableWidgetItem *cell = t.item(r, c);
                // hasCell() is false from ColumnCount on, so extra columns must stay empty. It
                // also keeps the indexes into cells and CellRole below in range.
                if ((cell != nullptr) != _model.hasCell(r, c))
                    return fail(
                        QStringLiteral("cell (%1, %2): %3")
                            .arg(r)
                            .arg(c)
                            .arg(QLatin1String(cell ? "exists, expected none" : "missing")));
                if (!cell)
                    continue;
                // An exact match: a cell that is also selectable, editable or user-checkable
                // fails.
                if (cell->flags() != Qt::ItemIsEnabled || cell->type() != QTableWidgetItem::Type)
                    return fail(QStringLiteral("cell (%1, %2): flags %3, type %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(int(cell->flags()))
                                    .arg(cell->type()));
                const QVariant &value = _model.rows[size_t(r)].cells[c].value;
                for (const int role : InspectedRoles) {
                    const bool held = role == CellRole[c]
                        || (role == Qt::EditRole && CellRole[c] == Qt::DisplayRole);
                    // Roles that do not hold the column's value must be invalid, with one
                    // exception: a progress value of 42 also gives the accessible text "42%". A
                    // progress cell with nothing written has no such text.
                    QVariant expected = held ? value : QVariant();
                    // The bar's text, for screen readers, beside the percent.
                    if (c == ProgressColumn && role == Qt::AccessibleTextRole && value.isValid())
                        expected = QStringLiteral("%1%").arg(value.toInt());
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

        // Entries can outlive their rows, so row numbers alone are not enough. With 2 rows and
        // keys 0 to 4, the loop covers 0 to 3, the keys add 4, and the last probe is 5, where no
        // entry may exist. Repeated probes do no harm.
        std::vector<int> probes = { INT_MIN, -2, -1, INT_MAX };
        for (int r = 0; r <= t.rowCount() + 1; ++r)
            probes.push_back(r);
        for (const auto &entry : _model.operations)
            probes.push_back(entry.first);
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
    // Every message of every type, from before the table is built until after
    // it is gone; put back whatever handler was there before, however the run
    // ends.
    MessageCapture _capture { MessageCapture::AllTypes };
    // Declared before the spies and the model, which both depend on the table.
    std::unique_ptr<MyQDownloadTable> _table;
    std::unique_ptr<QSignalSpy> _stops;
    std::unique_ptr<QSignalSpy> _starts;
    Model _model;
};

} // namespace

// Returns the index of the first operation that made a difference, or -1 if none did. The three
// output pointers may be null. Calls are appended to the list, which is not cleared first, and
// *difference is left alone on success.
int replay(const Construction &construction, const std::vector<Op> &ops, QStringList *calls,
           QString *difference, Coverage *coverage)
{
    Run run(construction);
    // Declared after run, so it is executed before run is destroyed, and the coverage is handed
    // over on both ways out.
    const auto keepCoverage = qScopeGuard([&] {
        if (coverage)
            *coverage = run.coverage;
    });
    // The comparison follows an operation; the freshly built pair is not compared by itself, so an
    // empty list gives -1.
    for (size_t i = 0; i < ops.size(); ++i) {
        QString call;
        QString why;
        const bool same = run.step(ops[i], &call, &why);
        // Appended before the result is looked at, so on failure the last call listed is the one
        // that failed.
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

// Mirrors the choice in Run's constructor, leaving out the rows and columns where they are
// ignored.
QString constructionText(const Construction &c)
{
    return c.oneArgument
        ? QStringLiteral("MyQDownloadTable()")
        : QStringLiteral("MyQDownloadTable(%1, %2, nullptr)").arg(c.rows).arg(c.columns);
}

} // namespace RandomOps
