// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// The table as a screen reader meets it: every cell walked through Qt's
// accessibility interfaces, as an assistive technology's bridge would.

#include "MyQDownloadTable.h"
#include "tabletestsupport.h"

#include <QAccessible>
#include <QtTest>

#include <utility>

namespace {
// The Progress cells a progress update meets: the table's own, a clone of
// it, a plain one put in from outside, the table's own with a text that the
// application set.
enum ProgressCell { TableCell, ClonedCell, PlainCell, SpokenCell };
} // namespace

class tst_MyQDownloadTableAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void headers();
    void cells_data();
    void cells();
    void progressFollowsEveryWrite_data();
    void progressFollowsEveryWrite();

private:
    QAccessibleTableInterface *tableInterface() const;

    MyQDownloadTable *m_table = nullptr;
};

void tst_MyQDownloadTableAccessible::init()
{
    MessageCapture quiet;
    m_table = new MyQDownloadTable;
    m_table->resize(640, 200);
    m_table->AddNewRow(QStringLiteral("debian-12.iso"));
    m_table->ModifySize(0, 734003200);
    m_table->ModifyProgress(0, 42);
    m_table->ModifyRate(0, 3 * 1024 * 1024);
    m_table->ModifyState(0, QStringLiteral("Downloading"));
    m_table->AddNewRow(QStringLiteral("notes.txt"));
    m_table->ModifyOperation(1, false);
    m_table->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_table));
}

void tst_MyQDownloadTableAccessible::cleanup()
{
    delete m_table;
    m_table = nullptr;
}

QAccessibleTableInterface *tst_MyQDownloadTableAccessible::tableInterface() const
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_table);
    if (!iface || iface->role() != QAccessible::Table)
        return nullptr;
    return iface->tableInterface();
}

void tst_MyQDownloadTableAccessible::headers()
{
    QAccessibleTableInterface *table = tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), int(ColumnCount));
    const QStringList labels = { QStringLiteral("Operation"), QStringLiteral("Name"),
                                 QStringLiteral("Size"),      QStringLiteral("Progress"),
                                 QStringLiteral("Rate"),      QStringLiteral("Status") };
    for (int column = 0; column < ColumnCount; ++column) {
        QCOMPARE(table->columnDescription(column), labels.at(column));
        // What a reader announces on entering a cell of that column.
        QAccessibleTableCellInterface *cell = table->cellAt(0, column)->tableCellInterface();
        QVERIFY(cell);
        const QList<QAccessibleInterface *> headerCells = cell->columnHeaderCells();
        // Qt makes these afresh on each call and keeps none of them; its
        // cache takes them over, as it does a bridge's.
        for (QAccessibleInterface *header : headerCells)
            QAccessible::registerAccessibleInterface(header);
        QCOMPARE(headerCells.size(), 1);
        QCOMPARE(headerCells.first()->text(QAccessible::Name), labels.at(column));
    }
}

void tst_MyQDownloadTableAccessible::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checked");

    QTest::newRow("running box") << 0 << int(OperationColumn) << QString() << true;
    QTest::newRow("name") << 0 << int(NameColumn) << QStringLiteral("debian-12.iso") << false;
    QTest::newRow("size") << 0 << int(SizeColumn) << QStringLiteral("700.00 M") << false;
    // Painted, not displayed: without its accessible text the cell is silent.
    QTest::newRow("progress") << 0 << int(ProgressColumn) << QStringLiteral("42%") << false;
    QTest::newRow("rate") << 0 << int(RateColumn) << QStringLiteral("3 M/s") << false;
    QTest::newRow("status") << 0 << int(StatusColumn) << QStringLiteral("Downloading") << false;
    QTest::newRow("stopped box") << 1 << int(OperationColumn) << QString() << false;
    QTest::newRow("starting progress") << 1 << int(ProgressColumn) << QStringLiteral("0%") << false;
    QTest::newRow("starting size") << 1 << int(SizeColumn) << QStringLiteral("0.00 B") << false;
}

void tst_MyQDownloadTableAccessible::cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(bool, checked);

    QAccessibleTableInterface *table = tableInterface();
    QVERIFY(table);
    QAccessibleInterface *cell = table->cellAt(row, column);
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), name);
    // The box tells running from stopped; the user cannot tick it, so it is
    // not announced as something to check.
    QCOMPARE(bool(cell->state().checked), checked);
    QVERIFY(!cell->state().checkable);
    QVERIFY(!cell->state().editable);
}

void tst_MyQDownloadTableAccessible::progressFollowsEveryWrite_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("changes");

    QTest::newRow("done") << int(TableCell) << 100 << QStringLiteral("100%") << 1;
    QTest::newRow("over") << int(TableCell) << 150 << QStringLiteral("150%") << 1;
    QTest::newRow("negative") << int(TableCell) << -5 << QStringLiteral("-5%") << 1;
    QTest::newRow("unchanged") << int(TableCell) << 42 << QStringLiteral("42%") << 0;
    QTest::newRow("cloned cell") << int(ClonedCell) << 7 << QStringLiteral("7%") << 1;
    // A cell put in from outside gets the bar's text written beside the percent.
    QTest::newRow("plain cell") << int(PlainCell) << 7 << QStringLiteral("7%") << 2;
    // The application's own text gives way to the bar's.
    QTest::newRow("application's text") << int(SpokenCell) << 7 << QStringLiteral("7%") << 2;
}

void tst_MyQDownloadTableAccessible::progressFollowsEveryWrite()
{
    QFETCH(int, cell);
    QFETCH(int, percent);
    QFETCH(QString, name);
    QFETCH(int, changes);

    QAccessibleTableInterface *table = tableInterface();
    QVERIFY(table);
    const QString before = cell == SpokenCell ? QStringLiteral("stalled") : QStringLiteral("42%");
    switch (cell) {
    case ClonedCell:
        m_table->setItem(0, ProgressColumn, m_table->item(0, ProgressColumn)->clone());
        break;
    case PlainCell:
        m_table->setItem(0, ProgressColumn, new QTableWidgetItem);
        m_table->item(0, ProgressColumn)->setData(Qt::UserRole, 42);
        m_table->item(0, ProgressColumn)->setData(Qt::AccessibleTextRole, before);
        break;
    case SpokenCell:
        m_table->item(0, ProgressColumn)->setData(Qt::AccessibleTextRole, before);
        break;
    }
    QCOMPARE(table->cellAt(0, ProgressColumn)->text(QAccessible::Name), before);

    QSignalSpy changed(m_table->model(), &QAbstractItemModel::dataChanged);
    m_table->ModifyProgress(0, percent);
    QCOMPARE(table->cellAt(0, ProgressColumn)->text(QAccessible::Name), name);
    // The percent itself is unchanged for the delegate and the application.
    QCOMPARE(m_table->item(0, ProgressColumn)->data(Qt::UserRole).toInt(), percent);

    // A progress update is the table's most frequent write: one change of
    // the percent alone, which the reader's text follows.
    QCOMPARE(changed.size(), changes);
    const QModelIndex progress = m_table->model()->index(0, ProgressColumn);
    for (const QList<QVariant> &change : std::as_const(changed)) {
        QCOMPARE(change.at(0).toModelIndex(), progress);
        QCOMPARE(change.at(1).toModelIndex(), progress);
    }
    if (changes > 0)
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int> { Qt::UserRole });
}

QTEST_MAIN(tst_MyQDownloadTableAccessible)
#include "tst_myqdownloadtable_accessible.moc"
