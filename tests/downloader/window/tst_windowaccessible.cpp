// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT
//
// The window's table as a screen reader meets it: the cells the client
// writes, walked through Qt's accessibility interfaces at the sizes people
// give the window. What is shown shortened ("700.00 M", "3 min", a Status
// cut to fit) reads in full words. Run once at scale 1 and once with
// QT_SCALE_FACTOR=2.

#include "MyQDownloadTable.h"
#include "downloaderwindow.h"
#include "downloadmanager.h"
#include "downloadtablebinding.h"
#include "downloadtestsupport.h"
#include "tabletestsupport.h"

#include <QAccessible>
#include <QtTest>

class tst_WindowAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellsReadInWords_data();
    void cellsReadInWords();

private:
    std::unique_ptr<ScratchSettings> m_settings;
};

void tst_WindowAccessible::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid());
}

void tst_WindowAccessible::cellsReadInWords_data()
{
    addWindowSizes();
}

void tst_WindowAccessible::cellsReadInWords()
{
    QFETCH(QSize, size);
    const qint64 MiB = 1024 * 1024;
    MessageCapture quiet;
    DownloadManager manager;
    DownloaderWindow window(&manager);
    qint64 now = 0;
    window.binding()->setClock([&now] { return now; });
    auto *resumed = new FakeTransfer(QStringLiteral("debian-12.4.0-amd64-DVD-1.iso"), 500 * MiB);
    auto *failed = new FakeTransfer(QStringLiteral("dataset-part-07.bin"), 700 * MiB);
    auto *paused = new FakeTransfer(QStringLiteral("notes.txt"));
    window.binding()->add(resumed);
    window.binding()->add(failed);
    window.binding()->add(paused);
    resumeHalfway(resumed, &now);
    failed->set(Transfer::State::Failed,
                QStringLiteral("Failed: connection refused (after 5 retries)"));
    paused->set(Transfer::State::Paused);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.size(), size);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window.table());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    const QStringList headers = { QStringLiteral("Operation"), QStringLiteral("Name"),
                                  QStringLiteral("Size"),      QStringLiteral("Progress"),
                                  QStringLiteral("Rate"),      QStringLiteral("Status") };
    for (int column = 0; column < headers.size(); ++column)
        QCOMPARE(table->columnDescription(column), headers.at(column));

    const auto name = [table](int row, int column) {
        QAccessibleInterface *cell = table->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
    };
    const auto checked = [table](int row) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        return cell && cell->state().checked;
    };

    // Whatever width the Status column has, it reads whole and in words.
    QCOMPARE(name(0, 1), QStringLiteral("debian-12.4.0-amd64-DVD-1.iso"));
    QCOMPARE(name(0, 2), QStringLiteral("500 mebibytes"));
    QCOMPARE(name(0, 3), QStringLiteral("27%"));
    QCOMPARE(name(0, 4), QStringLiteral("2.00 mebibytes per second"));
    QCOMPARE(name(0, 5),
             QStringLiteral("135 mebibytes of 500 mebibytes, 3 minutes left "
                            "(resumed at 119 mebibytes)"));
    QVERIFY(checked(0));
    QCOMPARE(name(1, 2), QStringLiteral("700 mebibytes"));
    QCOMPARE(name(1, 4), QString()); // not moving: no rate
    QCOMPARE(name(1, 5), QStringLiteral("Failed: connection refused (after 5 retries)"));
    QVERIFY(!checked(1));
    QCOMPARE(name(2, 2), QString()); // size not known
    QCOMPARE(name(2, 5), QStringLiteral("Paused"));
    QVERIFY(!checked(2));

    // The resume said, the reading follows the row back to amount and time.
    for (int step = 0; step < 24; ++step) {
        now += 250;
        resumed->progress(135 * MiB + step * MiB / 2, 2 * MiB);
    }
    QTRY_VERIFY(!name(0, 5).contains(QStringLiteral("resumed")));
    static const QRegularExpression amountAndTime(
        QStringLiteral("^1[45]\\d mebibytes of 500 mebibytes, 3 minutes left$"));
    QVERIFY2(amountAndTime.match(name(0, 5)).hasMatch(), qPrintable(name(0, 5)));
}

QTEST_MAIN(tst_WindowAccessible)
#include "tst_windowaccessible.moc"
