/*
 * Checks that a default-constructed MyQDownloadTable starts with no rows and with its six columns
 * already in place.
 */
#include "MyQDownloadTable.h"

#include <QtTest>

class tst_MyQDownloadTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
};

void tst_MyQDownloadTable::construction()
{
    MyQDownloadTable table;
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 6);
}

QTEST_MAIN(tst_MyQDownloadTable)
#include "tst_myqdownloadtable.moc"
