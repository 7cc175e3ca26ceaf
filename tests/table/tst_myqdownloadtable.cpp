// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "MyQDownloadTable.h"
#include "tabletestsupport.h"

#include <QtTest>

#include <climits>
#include <limits>
#include <utility>

namespace {

// Checks MyQDownloadTable by comparing text snapshots of the whole table, so a change to a cell,
// header or operation entry that a call should have left alone fails a test too. Many tests take a
// snapshot, enter the changes they expect, make the call and compare. Messages are captured around
// calls, because adding a row and writing a status each report one trace line. Qt Test runs a
// function once for each row its _data partner adds. removeRow() instead keeps its own model
// beside the table and compares after each step of a script.
QStringList defaultLabels()
{
    // Kept in column order, since the tests look a label up by its column index; mid(2) in
    // modifyHeaderLabel_data() stands for the labels from Size on.
    return { QStringLiteral("Operation"), QStringLiteral("Name"), QStringLiteral("Size"),
             QStringLiteral("Progress"),  QStringLiteral("Rate"), QStringLiteral("Status") };
}

// The one role and value each column's cell holds right after AddNewRow().
struct StartingCell
{
    int role;
    QVariant value;
};

// The role depends on the column: a check state for Operation, a plain number under UserRole for
// Progress, display text for the rest.
StartingCell startingCell(int column, const QString &name)
{
    switch (column) {
    case OperationColumn:
        return { Qt::CheckStateRole, int(Qt::Checked) };
    case NameColumn:
        return { Qt::DisplayRole, name };
    case SizeColumn:
        return { Qt::DisplayRole, QStringLiteral("0.00 B") };
    case ProgressColumn:
        return { Qt::UserRole, 0 };
    case RateColumn:
        return { Qt::DisplayRole, QStringLiteral("0 B/s") };
    default:
        return { Qt::DisplayRole, QString(QLatin1String("")) };
    }
}

// What snapshot() must show for a row made by AddNewRow() in a table of
// `columns` columns.
void addStartingRow(TableSnapshot &s, int row, int columns, const QString &name)
{
    // Stops at the smaller of the two counts, so a table of 3 columns gets three cells and one of
    // 7 gets none beyond ColumnCount.
    for (int column = 0; column < qMin(columns, ColumnCount); ++column) {
        const StartingCell cell = startingCell(column, name);
        const QString at = QStringLiteral("%1,%2").arg(row).arg(column);
        // Enabled is the whole set of flags: the user can neither select, edit nor tick the cell.
        s.insert(QStringLiteral("flags ") + at, QString::number(int(Qt::ItemIsEnabled)));
        s.insert(QStringLiteral("type ") + at, QString::number(QTableWidgetItem::Type));
        s.insert(cellKey(row, column, cell.role), describeValue(cell.value));
        // The percent is a number under UserRole and not display text, so this cell carries a
        // second value that spells it out.
        if (column == ProgressColumn)
            s.insert(cellKey(row, column, Qt::AccessibleTextRole),
                     describeValue(QStringLiteral("0%")));
    }
    // Outside the loop because the entry does not depend on cells: a row in a table without
    // columns has one too. It starts as 1, unlocked; LockOperation() turns it to 0.
    s.insert(operationKey(row), QStringLiteral("1"));
}

// Names the rows file0, file1 and so on. AddNewRow() reports a trace line for each, which the
// local capture takes here, before the calling test starts a capture of its own and counts
// messages.
void addRows(MyQDownloadTable &table, int count)
{
    MessageCapture quiet;
    for (int i = 0; i < count; ++i)
        table.AddNewRow(QStringLiteral("file%1").arg(i));
}

// Tells cellWriters() which Modify function a data row is about.
enum Writer { Name, Size, Operation, Progress, Rate, State };

} // namespace

// Lets a Writer travel in a QVariant, as the test data columns need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Writer)

class tst_MyQDownloadTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaObject();
    void construction_data();
    void construction();
    void addNewRow();
    void fewerColumns_data();
    void fewerColumns();
    void cellWriters_data();
    void cellWriters();
    void texts_data();
    void texts();
    void statusTrace_data();
    void statusTrace();
    void invalidRows_data();
    void invalidRows();
    void rowsWithoutCells();
    void removeRow_data();
    void removeRow();
    void modifyHeaderLabel_data();
    void modifyHeaderLabel();
};

// Pins what the class exposes to Qt's meta-object system: names, signatures, parameter names and
// order. String-based connections depend on the signatures, so renaming a slot or changing an
// argument type must show up here.
void tst_MyQDownloadTable::metaObject()
{
    const QMetaObject &mo = MyQDownloadTable::staticMetaObject;
    QCOMPARE(mo.className(), "MyQDownloadTable");
    QCOMPARE(mo.superClass(), &QTableWidget::staticMetaObject);

    struct Expected
    {
        const char *signature;
        QMetaMethod::MethodType type;
        QList<QByteArray> parameterNames;
    };
    const Expected expected[] = {
        { "SiStopDownload(uint)", QMetaMethod::Signal, { "_row" } },
        { "SiStartDownload(uint)", QMetaMethod::Signal, { "_row" } },
        { "stItemClicked(QTableWidgetItem*)", QMetaMethod::Slot, { "_item" } },
        { "stDisableDoubleClick()", QMetaMethod::Slot, {} },
    };
    // The offset is where this class's own methods begin, so the difference leaves out those
    // inherited from QTableWidget. The indices below rely on signals coming before slots in the
    // meta-object.
    QCOMPARE(mo.methodCount() - mo.methodOffset(), 4);
    for (int i = 0; i < 4; ++i) {
        const QMetaMethod method = mo.method(mo.methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(expected[i].signature));
        QCOMPARE(method.methodType(), expected[i].type);
        QCOMPARE(method.parameterNames(), expected[i].parameterNames);
        if (method.methodType() == QMetaMethod::Slot)
            QCOMPARE(method.access(), QMetaMethod::Private);
    }
    // A count equal to its offset means the class adds none of its own to what it inherits.
    QCOMPARE(mo.propertyCount(), mo.propertyOffset());
    QCOMPARE(mo.enumeratorCount(), mo.enumeratorOffset());
    QCOMPARE(mo.classInfoCount(), mo.classInfoOffset());
    QCOMPARE(mo.constructorCount(), 0);

    MyQDownloadTable table;
    // The object has to report this class at run time as well; without Q_OBJECT the virtual call
    // would answer with the base class.
    QCOMPARE(table.metaObject(), &mo);
    QCOMPARE(qobject_cast<MyQDownloadTable *>(static_cast<QObject *>(&table)), &table);
}

void tst_MyQDownloadTable::construction_data()
{
    QTest::addColumn<bool>("threeArguments");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("expectedRows");
    QTest::addColumn<int>("expectedColumns");

    // With one argument the rows and columns values are not used, and the zeros are fillers.
    QTest::newRow("one argument") << false << 0 << 0 << 0 << 6;
    QTest::newRow("0 x 6") << true << 0 << 6 << 0 << 6;
    QTest::newRow("3 x 6") << true << 3 << 6 << 3 << 6;
    QTest::newRow("2 x 3") << true << 2 << 3 << 2 << 3;
    QTest::newRow("0 x 8") << true << 0 << 8 << 0 << 8;
    // Negative counts are expected to end up as 0, each on its own: 4 x INT_MIN still has its four
    // rows.
    QTest::newRow("-1 x -5") << true << -1 << -5 << 0 << 0;
    QTest::newRow("INT_MIN x 6") << true << INT_MIN << 6 << 0 << 6;
    QTest::newRow("4 x INT_MIN") << true << 4 << INT_MIN << 4 << 0;
}

void tst_MyQDownloadTable::construction()
{
    QFETCH(bool, threeArguments);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, expectedRows);
    QFETCH(int, expectedColumns);

    // The parent on the stack owns the table and deletes it, also when a failing check returns
    // early.
    QWidget parent;
    auto *table = threeArguments ? new MyQDownloadTable(rows, columns, &parent)
                                 : new MyQDownloadTable(&parent);
    QCOMPARE(table->parentWidget(), &parent);
    QVERIFY(table->itemDelegate());
    // Being a child of the table, the delegate goes away with it.
    QCOMPARE(table->itemDelegate()->parent(), table);

    // The labels go to the columns that exist; no cell and no operation
    // entry exists yet, whatever the row count.
    TableSnapshot expected;
    expected.insert(QStringLiteral("rows"), QString::number(expectedRows));
    expected.insert(QStringLiteral("columns"), QString::number(expectedColumns));
    // The 2 x 3 table shows the first three labels; in the 0 x 8 table the columns past
    // ColumnCount have no header entry.
    for (int column = 0; column < qMin(expectedColumns, ColumnCount); ++column)
        expected.insert(headerKey(column), defaultLabels().at(column));
    QCOMPARE(lines(snapshot(*table)), lines(expected));
}

void tst_MyQDownloadTable::addNewRow()
{
    MyQDownloadTable table;
    // The headers and the column count come from the empty table itself, so what is added below is
    // exactly what one AddNewRow() may change.
    TableSnapshot expected = snapshot(table);

    MessageCapture capture;
    table.AddNewRow(QStringLiteral("debian-12.iso"));

    expected.insert(QStringLiteral("rows"), QStringLiteral("1"));
    addStartingRow(expected, 0, ColumnCount, QStringLiteral("debian-12.iso"));
    QCOMPARE(lines(snapshot(table)), lines(expected));
    QCOMPARE(capture.messages,
             QStringList { traceLine(0, table.item(0, StatusColumn), QString()) });
    // traceLine() accepts a null item as well, as invalidRows() shows, so the comparison above
    // alone would not prove that the cell exists.
    QVERIFY(table.item(0, StatusColumn));
}

void tst_MyQDownloadTable::fewerColumns_data()
{
    QTest::addColumn<int>("columns");
    // Runs from no columns at all, through each table that lacks some of the trailing ones, to one
    // column more than the default six.
    for (int columns = 0; columns <= 7; ++columns)
        QTest::addRow("%d columns", columns) << columns;
}

void tst_MyQDownloadTable::fewerColumns()
{
    QFETCH(int, columns);

    // The constructor's row 0 has no cells, which puts the added row at index 1 and keeps row
    // index and number of added rows apart.
    MyQDownloadTable table(1, columns, nullptr);
    TableSnapshot expected = snapshot(table);

    MessageCapture capture;
    table.AddNewRow(QStringLiteral("a"));

    // Only the columns that exist get cells; the new row still has its
    // operation entry under its own index, after the constructor's row.
    expected.insert(QStringLiteral("rows"), QStringLiteral("2"));
    addStartingRow(expected, 1, columns, QStringLiteral("a"));
    QCOMPARE(lines(snapshot(table)), lines(expected));
    // Where the Status column is missing, item() returns null and the trace line is still
    // expected, written for a null cell.
    QCOMPARE(capture.messages,
             QStringList { traceLine(1, table.item(1, StatusColumn), QString()) });

    // With few columns these writers address cells that do not exist and must simply return. The
    // removal then has to take both the row and its entry: one row is left, and GetOperation(1)
    // answers -1 for no entry.
    table.ModifyOperation(1, false);
    table.ModifyName(1, QStringLiteral("b"));
    table.ModifySize(1, 1024);
    table.ModifyProgress(1, 50);
    table.ModifyRate(1, 1024);
    table.ModifyState(1, QStringLiteral("c"));
    table.RemoveRow(1);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.GetOperation(1), -1);
}

// The enum constants are cast to int because a test data value must have exactly the type its
// column was declared with.
void tst_MyQDownloadTable::cellWriters_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("stored");

    const QString text = QStringLiteral("x \"y\"");
    QTest::newRow("name") << Name << QVariant(text) << int(NameColumn) << int(Qt::DisplayRole)
                          << QVariant(text);
    // 1536 / 1024 is 1.5, shown with two decimals as 1.50 K; the rate of 2048 below is shown
    // without decimals as 2 K/s.
    QTest::newRow("size") << Size << QVariant(qint64(1536)) << int(SizeColumn)
                          << int(Qt::DisplayRole) << QVariant(QStringLiteral("1.50 K"));
    QTest::newRow("operation off") << Operation << QVariant(false) << int(OperationColumn)
                                   << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked));
    // A percent outside 0 to 100 is stored as given, not clamped.
    QTest::newRow("progress 150") << Progress << QVariant(150) << int(ProgressColumn)
                                  << int(Qt::UserRole) << QVariant(150);
    QTest::newRow("progress -5") << Progress << QVariant(-5) << int(ProgressColumn)
                                 << int(Qt::UserRole) << QVariant(-5);
    QTest::newRow("rate") << Rate << QVariant(2048) << int(RateColumn) << int(Qt::DisplayRole)
                          << QVariant(QStringLiteral("2 K/s"));
    QTest::newRow("state") << State << QVariant(text) << int(StatusColumn) << int(Qt::DisplayRole)
                           << QVariant(text);
    QTest::newRow("empty state") << State << QVariant(QString(QLatin1String("")))
                                 << int(StatusColumn) << int(Qt::DisplayRole)
                                 << QVariant(QString(QLatin1String("")));
}

// Each writer changes exactly one role of one cell of the addressed row; the
// progress writer also the bar's text, which screen readers read.
void tst_MyQDownloadTable::cellWriters()
{
    QFETCH(Writer, writer);
    QFETCH(QVariant, argument);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, stored);

    // Row 1 is written, with a neighbour on either side to show a write that lands one row off.
    // The lock on row 2 makes one operation entry differ from the others, so a mixed-up entry
    // shows too.
    MyQDownloadTable table;
    addRows(table, 3);
    table.LockOperation(2);
    TableSnapshot expected = snapshot(table);
    expected.insert(cellKey(1, column, role), describeValue(stored));
    // An argument of 150 gives 150%; the last percent sign has no digit after it, so arg() leaves
    // it as it is.
    if (writer == Progress)
        expected.insert(cellKey(1, column, Qt::AccessibleTextRole),
                        describeValue(QStringLiteral("%1%").arg(argument.toInt())));

    MessageCapture capture;
    switch (writer) {
    case Name:
        table.ModifyName(1, argument.toString());
        break;
    case Size:
        table.ModifySize(1, argument.toLongLong());
        break;
    case Operation:
        // Changes the check box and not the operation entry: the expected snapshot keeps the entry
        // of row 1 at 1, which LockOperation() and UnlockOperation() govern.
        table.ModifyOperation(1, argument.toBool());
        break;
    case Progress:
        table.ModifyProgress(1, argument.toInt());
        break;
    case Rate:
        table.ModifyRate(1, argument.toInt());
        break;
    case State:
        table.ModifyState(1, argument.toString());
        break;
    }
    QCOMPARE(lines(snapshot(table)), lines(expected));
    // Of these writers, ModifyState() is the one that reports a trace line.
    QCOMPARE(capture.messages.size(), writer == State ? 1 : 0);
}

void tst_MyQDownloadTable::texts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("sizeText");
    // Null where the count cannot be passed through ModifyRate()'s int.
    QTest::addColumn<QString>("rateText");

    const QString empty(QLatin1String(""));
    // A null rate pointer becomes a null QString, which texts() takes as the sign to skip the rate
    // check.
    const auto row = [](const char *tag, qint64 bytes, const char *size, const char *rate) {
        QTest::newRow(tag) << bytes << QString::fromLatin1(size)
                           << (rate ? QString::fromLatin1(rate) : QString());
    };
    // The unit changes at 1024, 1024^2 and 1024^3. Sizes are rounded to two decimals, while rates
    // drop the fraction, so 1536 gives 1.50 K but 1 K/s.
    row("0", 0, "0.00 B", "0 B/s");
    row("512", 512, "512.00 B", "512 B/s");
    row("1023", 1023, "1023.00 B", "1023 B/s");
    row("1024", 1024, "1.00 K", "1 K/s");
    row("1536", 1536, "1.50 K", "1 K/s");
    row("2047", 2047, "2.00 K", "1 K/s");
    // The unit is picked from the byte count before rounding: 1048575 / 1024 is 1023.999, which
    // stays in K and rounds to 1024.00 K, while the rate is cut to 1023 K/s.
    row("1048575", 1048575, "1024.00 K", "1023 K/s");
    row("1048576", 1048576, "1.00 M", "1 M/s");
    row("1073741823", 1073741823, "1024.00 M", "1023 M/s");
    row("1073741824", 1073741824, "1.00 G", "1 G/s");
    row("1500000000", 1500000000, "1.40 G", "1 G/s");
    row("INT_MAX", INT_MAX, "2.00 G", "1 G/s");
    row("4294967295", Q_INT64_C(4294967295), "4.00 G", nullptr);
    row("2^32", Q_INT64_C(1) << 32, "4.00 G", nullptr);
    // G is the largest unit, so 2^40 bytes become 1024.00 G.
    row("2^40", Q_INT64_C(1) << 40, "1024.00 G", nullptr);
    // The double nearest to 2^63 - 1 is 2^63, which is 2^33 G.
    row("2^63-1", std::numeric_limits<qint64>::max(), "8589934592.00 G", nullptr);
    // A negative count has no text in either column.
    row("-1", -1, "", "");
    row("INT_MIN", INT_MIN, "", "");
    row("qint64 min", std::numeric_limits<qint64>::min(), "", nullptr);
}

void tst_MyQDownloadTable::texts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, sizeText);
    QFETCH(QString, rateText);

    MyQDownloadTable table;
    addRows(table, 1);

    table.ModifySize(0, bytes);
    // Asks for the stored value instead of text(), so that a number or an invalid value in place
    // of a string would be noticed.
    const QVariant size = table.item(0, SizeColumn)->data(Qt::DisplayRole);
    QCOMPARE(size.userType(), int(QMetaType::QString));
    QCOMPARE(size.toString(), sizeText);
    QVERIFY(!size.toString().isNull());

    if (rateText.isNull())
        return;
    // The cast loses nothing, because rows whose count does not fit an int have returned above.
    table.ModifyRate(0, int(bytes));
    const QVariant rate = table.item(0, RateColumn)->data(Qt::DisplayRole);
    QCOMPARE(rate.userType(), int(QMetaType::QString));
    QCOMPARE(rate.toString(), rateText);
    QVERIFY(!rate.toString().isNull());
}

void tst_MyQDownloadTable::statusTrace_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    // Two rows exist in statusTrace(), so 0 and 1 are valid here, while 2, 7 and the negative
    // numbers name no cell and must still give a trace line.
    QTest::newRow("empty") << 0 << QString(QLatin1String("")) << QString();
    QTest::newRow("row 1") << 1 << QStringLiteral("Downloading") << QStringLiteral("Downloading");
    // Quotes and backslashes each get a backslash in front, which keeps the quotes around the text
    // in the trace line unambiguous.
    QTest::newRow("quotes") << 0 << QStringLiteral("say \"hi\" \\")
                            << QStringLiteral("say \\\"hi\\\" \\\\");
    QTest::newRow("line breaks and escape")
        << 1 << QStringLiteral("a\nb\rc\x1b[2Jd") << QStringLiteral("a\\nb\\rc\\u001B[2Jd");
    // Status texts come from the network: whatever they hold, the trace line
    // stays one line, so a text can neither fake another row's trace line
    // nor drive the terminal.
    const QString forged = QStringLiteral("done\nRow: 1   \"0\" \"\"");
    const QString forgedShown = QStringLiteral("done\\nRow: 1   \\\"0\\\" \\\"\\\"");
    QTest::newRow("forged trace line") << 0 << forged << forgedShown;
    QTest::newRow("forged trace line, no such row") << 7 << forged << forgedShown;
    QTest::newRow("carriage return")
        << 1 << QStringLiteral("50%\rRow: 0") << QStringLiteral("50%\\rRow: 0");
    QTest::newRow("crlf") << 0 << QStringLiteral("a\r\nb") << QStringLiteral("a\\r\\nb");
    QTest::newRow("terminal escapes") << 0
                                      << (QStringLiteral("x") + QChar(0x1b) + QStringLiteral("[2J")
                                          + QChar(0x1b) + QStringLiteral("]0;title") + QChar(0x07))
                                      << QStringLiteral("x\\u001B[2J\\u001B]0;title\\u0007");
    QTest::newRow("row -1") << -1 << QStringLiteral("s") << QStringLiteral("s");
    QTest::newRow("row count") << 2 << QStringLiteral("s") << QStringLiteral("s");
    QTest::newRow("INT_MIN") << INT_MIN << QStringLiteral("s") << QStringLiteral("s");
}

void tst_MyQDownloadTable::statusTrace()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, escaped);

    MyQDownloadTable table;
    addRows(table, 2);
    // Null for a row outside the table. It is fetched before the write, since the expected trace
    // line is built from the cell.
    QTableWidgetItem *cell = table.item(row, StatusColumn);

    MessageCapture capture;
    table.ModifyState(row, text);

    // Comparing the whole list also proves that one call gives one message, even for a text with
    // line breaks.
    QCOMPARE(capture.messages, QStringList { traceLine(row, cell, escaped) });
    // Reads the line back as well, so that the row found in it is the row passed in and nothing in
    // the text is taken for it.
    const TraceLine line = parseTraceLine(capture.messages.value(0));
    QVERIFY2(line.valid, "not one plain trace line");
    QCOMPARE(line.row, row);
    // Escaping is for the trace line; the cell keeps the text exactly as it was given.
    if (cell)
        QCOMPARE(cell->text(), text);
}

void tst_MyQDownloadTable::invalidRows_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("-1") << -1;
    // invalidRows() adds three rows, so 3 is the first index past the end.
    QTest::newRow("row count") << 3;
    QTest::newRow("row count + 1") << 4;
    // QTableWidget::removeRow() itself overflows on INT_MAX and crashes.
    QTest::newRow("INT_MAX - 1") << INT_MAX - 1;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void tst_MyQDownloadTable::invalidRows()
{
    QFETCH(int, row);

    MyQDownloadTable table;
    addRows(table, 3);
    // Makes the entries 1, 0, 1, so that one dropped or renumbered by mistake shows in the
    // snapshot.
    table.LockOperation(1);
    const TableSnapshot before = snapshot(table);

    // A removal first, so that a wrong one would also misplace the writes;
    // the values are the extremes, so any that got through would show.
    MessageCapture capture;
    table.RemoveRow(row);
    table.ModifyName(row, QStringLiteral("n"));
    table.ModifySize(row, LLONG_MAX);
    table.ModifyOperation(row, false);
    table.ModifyProgress(row, INT_MAX);
    table.ModifyRate(row, INT_MAX);
    table.ModifyState(row, QStringLiteral("s"));
    table.LockOperation(row);
    table.UnlockOperation(row);
    QCOMPARE(table.GetOperation(row), -1);
    table.RemoveRow(row);

    QCOMPARE(lines(snapshot(table)), lines(before));
    QCOMPARE(table.GetOperation(row), -1);
    // ModifyState() reports the attempt with a null cell; the other calls are expected to stay
    // silent.
    QCOMPARE(capture.messages, QStringList { traceLine(row, nullptr, QStringLiteral("s")) });
}

// Rows the base class makes have no cells and no operation entry; the writers
// leave them alone and AddNewRow() appends after them under its own index.
void tst_MyQDownloadTable::rowsWithoutCells()
{
    MyQDownloadTable table(2, 6, nullptr);
    addRows(table, 1);
    // Appends row 3 after the added row 2, so rows without cells lie on both sides of the one that
    // has them.
    table.insertRow(3);
    // Built from nothing and not from a snapshot, which spells out that rows 0, 1 and 3 contribute
    // no entries of any kind.
    TableSnapshot expected;
    expected.insert(QStringLiteral("rows"), QStringLiteral("4"));
    expected.insert(QStringLiteral("columns"), QStringLiteral("6"));
    for (int column = 0; column < ColumnCount; ++column)
        expected.insert(headerKey(column), defaultLabels().at(column));
    addStartingRow(expected, 2, ColumnCount, QStringLiteral("file0"));
    QCOMPARE(lines(snapshot(table)), lines(expected));

    MessageCapture capture;
    // Lock and Unlock run here too: on a row without an entry they must not create one.
    for (const int row : { 0, 1, 3 }) {
        table.ModifyName(row, QStringLiteral("n"));
        table.ModifySize(row, 1);
        table.ModifyOperation(row, false);
        table.ModifyProgress(row, 1);
        table.ModifyRate(row, 1);
        table.ModifyState(row, QStringLiteral("s"));
        table.LockOperation(row);
        table.UnlockOperation(row);
    }
    QCOMPARE(lines(snapshot(table)), lines(expected));
    QCOMPARE(capture.messages,
             QStringList({ traceLine(0, nullptr, QStringLiteral("s")),
                           traceLine(1, nullptr, QStringLiteral("s")),
                           traceLine(3, nullptr, QStringLiteral("s")) }));
}

void tst_MyQDownloadTable::removeRow_data()
{
    // A script of steps: A = AddNewRow, L<n>/U<n> = Lock/UnlockOperation,
    // R<n> = RemoveRow, and the base class's own row operations
    // I<n> = insertRow, D<n> = removeRow, C<n> = setRowCount.
    QTest::addColumn<QString>("script");
    // Per RemoveRow step: d if the keys were exactly 0..n-1 before it,
    // g if they were not, e if there was no entry at all. Keeps both ways
    // through RemoveRow() in the table.
    QTest::addColumn<QString>("keyShapes");

    const auto row = [](const char *tag, const char *script, const char *shapes) {
        QTest::newRow(tag) << QString::fromLatin1(script) << QString::fromLatin1(shapes);
    };
    // The lock disappears with its row in this script. In the next, removing row 1 moves the lock
    // from key 3 to key 2.
    row("locked row removed", "A A A A L1 R1", "d");
    row("locked row moves up", "A A A A L3 R1", "d");
    row("first row", "A A A L0 L2 R0", "d");
    row("last row", "A A A L1 R2", "d");
    row("only row", "A R0", "d");
    row("out of range", "A A L1 R2 R-1 R2147483647 R-2147483648", "dddd");
    row("no entries", "R0 R-1", "ee");
    // Entries follow their keys, not the rows. The base insert moves the rows but leaves keys 0 to
    // 2, so R0 takes the blank row together with entry 0, and the lock goes from key 2 to key 1.
    row("base insert, keys dense", "A A A L2 I0 R0", "d");
    row("base remove, keys dense", "A A A A L3 D0 R1", "d");
    // C2 leaves two rows but four entries. R0 makes that one row and keys 0 to 2 with the lock on
    // 2, R5 finds nothing, and R2 removes the locked entry although the table has no row 2.
    row("shrunk, row past the table", "A A A A L3 C2 R0 R5 R2", "ddd");
    row("base insert before adds", "I0 A A L2 R1", "g");
    row("grown then added", "A C3 A L3 R0", "g");
    // The keys are 0, 3 and 4. No entry has key 1, yet removing row 1 still renumbers them to 0, 1
    // and 2, with the lock on 2.
    row("row without entry", "A C3 A A L4 R1", "g");
    // Even an index outside the table closes the gap: R-1 removes nothing but turns keys 0 and 3
    // into 0 and 1, which is why the second removal counts as dense.
    row("gapped, out of range", "A C3 A L3 R-1 R2147483647", "gd");
    row("gapped, then dense", "I0 A A A L3 R0 R1", "gd");
    row("removed down to nothing", "I0 A A R1 R0 R0 R0", "gdee");
}

void tst_MyQDownloadTable::removeRow()
{
    QFETCH(QString, script);
    QFETCH(QString, keyShapes);

    MyQDownloadTable table;
    MessageCapture quiet;
    // The rule RemoveRow() must follow, applied to a plain map, and the Name
    // texts the rows should show ("" for rows the base class made).
    QMap<int, bool> model;
    QStringList names;
    QString shapes;
    // The running number gives each added row a name of its own, so the name check can tell which
    // row was removed.
    int added = 0;
    int highestKey = 0;

    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar op = step.at(0);
        const int n = step.mid(1).toInt();
        // Taken before the step changes names, so it speaks of the table as the step finds it.
        const bool inTable = n >= 0 && n < names.size();
        if (op == QLatin1Char('A')) {
            const QString name = QStringLiteral("n%1").arg(added++);
            // The key is the index the new row will get, so this has to come before names grows.
            model.insert(names.size(), true);
            names << name;
            table.AddNewRow(name);
        } else if (op == QLatin1Char('L') || op == QLatin1Char('U')) {
            // Changes an entry that is there and adds none, as operator[] would for a missing key.
            if (model.contains(n))
                model[n] = op == QLatin1Char('U');
            op == QLatin1Char('L') ? table.LockOperation(n) : table.UnlockOperation(n);
        } else if (op == QLatin1Char('I')) {
            // An insert outside this range has no effect in the base class. Here and in the D and
            // C steps the model stays as it is, because the base class's row operations do not
            // touch the entries.
            if (n >= 0 && n <= names.size())
                names.insert(n, QString());
            table.insertRow(n);
        } else if (op == QLatin1Char('D')) {
            if (inTable)
                names.removeAt(n);
            table.removeRow(n);
        } else if (op == QLatin1Char('C')) {
            while (names.size() > n)
                names.removeLast();
            while (names.size() < n)
                names << QString();
            table.setRowCount(n);
        } else if (op == QLatin1Char('R')) {
            // An empty map has no first key to ask for, so it is sorted out first. Map keys are
            // distinct and ordered, hence first 0 and last size - 1 mean there is no gap: 0, 1, 2
            // is dense, 0, 3 is not.
            if (model.isEmpty())
                shapes += QLatin1Char('e');
            else
                shapes += model.firstKey() == 0 && model.lastKey() == model.size() - 1
                    ? QLatin1Char('d')
                    : QLatin1Char('g');
            // Drops the entry if there is one, then numbers the rest from 0 in key order, whether
            // or not anything was dropped. With keys 1 and 2, removing 1 leaves the old entry 2
            // under key 0.
            model.remove(n);
            QMap<int, bool> renumbered;
            int key = 0;
            for (const bool unlocked : std::as_const(model))
                renumbered.insert(key++, unlocked);
            model = renumbered;
            if (inTable)
                names.removeAt(n);
            table.RemoveRow(n);
        } else {
            QFAIL(qPrintable(QStringLiteral("bad step ") + step));
        }
        // Grows and never shrinks, so keys that were in use before a removal are still queried
        // afterwards and must answer -1.
        if (!model.isEmpty())
            highestKey = qMax(highestKey, model.lastKey());

        // Both comparisons run after each step, so a failure belongs to the step just made and
        // later steps cannot hide it.
        QStringList actualNames;
        for (int r = 0; r < table.rowCount(); ++r)
            actualNames << (table.item(r, NameColumn) ? table.item(r, NameColumn)->text()
                                                      : QString());
        QCOMPARE(actualNames, names);

        QStringList actual, expected;
        for (const int key : { INT_MIN, -1, INT_MAX }) {
            actual << QStringLiteral("%1:%2").arg(key).arg(table.GetOperation(key));
            expected << QStringLiteral("%1:-1").arg(key);
        }
        // Goes two keys past the highest seen, to catch an entry left or put just beyond the end.
        for (int key = 0; key <= highestKey + 2; ++key) {
            actual << QStringLiteral("%1:%2").arg(key).arg(table.GetOperation(key));
            expected << QStringLiteral("%1:%2").arg(key).arg(
                model.contains(key) ? int(model.value(key)) : -1);
        }
        QCOMPARE(actual, expected);
    }
    // Fails if a script no longer meets the key shapes it was written for, even when the table
    // behaves correctly.
    QCOMPARE(shapes, keyShapes);
}

void tst_MyQDownloadTable::modifyHeaderLabel_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("shown");

    const QStringList six = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f") };
    QTest::newRow("six") << six << six;
    // Two labels replace the first two headers; those from Size on keep their defaults.
    QTest::newRow("fewer") << QStringList { QStringLiteral("x"), QStringLiteral("y") }
                           << (QStringList { QStringLiteral("x"), QStringLiteral("y") }
                               + defaultLabels().mid(2));
    // Labels beyond the sixth have no column to go to and must not add one.
    QTest::newRow("more") << (six + QStringList { QStringLiteral("g"), QStringLiteral("h") })
                          << six;
    QTest::newRow("none") << QStringList() << defaultLabels();
}

void tst_MyQDownloadTable::modifyHeaderLabel()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shown);

    MyQDownloadTable table;
    addRows(table, 2);
    table.LockOperation(0);
    // Taken with two rows and one lock present, so relabelling that disturbed cells or entries
    // would show.
    TableSnapshot expected = snapshot(table);
    for (int column = 0; column < ColumnCount; ++column)
        expected.insert(headerKey(column), shown.at(column));

    table.ModifyHeaderLabel(labels);
    QCOMPARE(lines(snapshot(table)), lines(expected));
}

// Supplies a main() with the QApplication that widgets need. The include after it brings in the
// moc output, necessary because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_MyQDownloadTable)
#include "tst_myqdownloadtable.moc"
