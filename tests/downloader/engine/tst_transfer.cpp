// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadtestsupport.h"
#include "transfer.h"

#include <QtTest>

// Transfer: what every row offers the window, whatever moves its bytes.
class tst_Transfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameUrl_data();
    void sameUrl();
    void nothingToDiscardByDefault();
};

void tst_Transfer::sameUrl_data()
{
    QTest::addColumn<QUrl>("a");
    QTest::addColumn<QUrl>("b");
    QTest::addColumn<bool>("same");

    const QUrl file(QStringLiteral("http://example.org/dir/file.iso"));
    QTest::newRow("identical") << file << file << true;
    QTest::newRow("fragment") << file << QUrl(QStringLiteral("http://example.org/dir/file.iso#top"))
                              << true;
    QTest::newRow("dot segment") << file << QUrl(QStringLiteral("http://example.org/dir/./file.iso"))
                                 << true;
    QTest::newRow("dot-dot segment")
        << file << QUrl(QStringLiteral("http://example.org/dir/sub/../file.iso")) << true;
    QTest::newRow("other query") << file << QUrl(QStringLiteral("http://example.org/dir/file.iso?v=2"))
                                 << false;
    QTest::newRow("other scheme") << file << QUrl(QStringLiteral("https://example.org/dir/file.iso"))
                                  << false;
    QTest::newRow("other port") << file << QUrl(QStringLiteral("http://example.org:8080/dir/file.iso"))
                                << false;
    QTest::newRow("other path") << file << QUrl(QStringLiteral("http://example.org/dir/file.ISO"))
                                << false;
    // A row without a URL (the simulated demo) is nobody's duplicate.
    QTest::newRow("no URL") << QUrl() << QUrl() << false;
    QTest::newRow("one without") << file << QUrl() << false;
}

void tst_Transfer::sameUrl()
{
    QFETCH(QUrl, a);
    QFETCH(QUrl, b);
    QFETCH(bool, same);
    QCOMPARE(Transfer::isSameUrl(a, b), same);
    QCOMPARE(Transfer::isSameUrl(b, a), same);
}

void tst_Transfer::nothingToDiscardByDefault()
{
    FakeTransfer transfer(QStringLiteral("demo.iso"), 100);
    transfer.set(Transfer::State::Paused);
    QString error = QStringLiteral("untouched");
    QVERIFY(transfer.discardPartial(&error));
    QCOMPARE(error, QStringLiteral("untouched"));
    QCOMPARE(transfer.state(), Transfer::State::Paused);
    QVERIFY(transfer.directory().isEmpty());
}

QTEST_GUILESS_MAIN(tst_Transfer)
#include "tst_transfer.moc"
