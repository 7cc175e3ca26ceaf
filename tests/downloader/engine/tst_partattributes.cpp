// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partattributes.h"

#include <QtTest>

// The texts a file carries about itself: anyone who can write the file can
// write them, so reading them must hold against anything.
class tst_PartAttributes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void roundTripMatchesOnlyItsUrl();
    void rangesOfSeveralConnections_data();
    void rangesOfSeveralConnections();
    void originUrlHoldsNothingPrivate_data();
    void originUrlHoldsNothingPrivate();
};

void tst_PartAttributes::decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("validator");
    QTest::addColumn<qint64>("total");

    QTest::newRow("whole") << QByteArray("velmora-resume 1\nurl http://h/x\nvalidator \"v1\"\n"
                                         "total 1000\n")
                           << true << QByteArray("http://h/x") << QByteArray("\"v1\"")
                           << qint64(1000);
    QTest::newRow("unknown size, no validator")
        << QByteArray("velmora-resume 1\nurl http://h/x\ntotal -1") << true
        << QByteArray("http://h/x") << QByteArray() << qint64(-1);
    QTest::newRow("later keys skipped")
        << QByteArray("velmora-resume 1\nurl http://h/x\nsomething new\ntotal 5\n") << true
        << QByteArray("http://h/x") << QByteArray() << qint64(5);
    QTest::newRow("another version") << QByteArray("velmora-resume 2\nurl http://h/x\ntotal 5\n")
                                     << false << QByteArray() << QByteArray() << qint64(-1);
    QTest::newRow("no total") << QByteArray("velmora-resume 1\nurl http://h/x\n") << false
                              << QByteArray() << QByteArray() << qint64(-1);
    QTest::newRow("total not a number")
        << QByteArray("velmora-resume 1\nurl http://h/x\ntotal 12abc\n") << false << QByteArray()
        << QByteArray() << qint64(-1);
    QTest::newRow("negative total") << QByteArray("velmora-resume 1\nurl http://h/x\ntotal -7\n")
                                    << false << QByteArray() << QByteArray() << qint64(-1);
    QTest::newRow("no url") << QByteArray("velmora-resume 1\ntotal 5\n") << false << QByteArray()
                            << QByteArray() << qint64(-1);
    QTest::newRow("empty") << QByteArray() << false << QByteArray() << QByteArray() << qint64(-1);
    QTest::newRow("binary") << QByteArray("\0\xff\n\n", 4) << false << QByteArray() << QByteArray()
                            << qint64(-1);
}

void tst_PartAttributes::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    PartAttributes::Resume resume;
    QCOMPARE(PartAttributes::decodeResume(text, &resume), valid);
    if (!valid)
        return;
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, validator);
    QFETCH(qint64, total);
    QCOMPARE(resume.url, url);
    QCOMPARE(resume.validator, validator);
    QCOMPARE(resume.total, total);
}

void tst_PartAttributes::rangesOfSeveralConnections_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("segments");

    QTest::newRow("version 2 with its ranges")
        << QByteArray("velmora-resume 2\nurl http://h/x\nvalidator \"v1\"\ntotal 300\n"
                      "segments 0-100:100 100-300:5\n")
        << true << QByteArray("0-100:100 100-300:5");
    // Without them the size of the .part would be taken for what it holds.
    QTest::newRow("version 2 without ranges")
        << QByteArray("velmora-resume 2\nurl http://h/x\ntotal 300\n") << false << QByteArray();
    QTest::newRow("ranges that are not the file")
        << QByteArray("velmora-resume 2\nurl http://h/x\ntotal 300\nsegments 0-100:0\n")
        << false << QByteArray();
    QTest::newRow("version 1 knows no ranges")
        << QByteArray("velmora-resume 1\nurl http://h/x\ntotal 300\nsegments 0-300:5\n")
        << true << QByteArray();
}

void tst_PartAttributes::rangesOfSeveralConnections()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, segments);
    PartAttributes::Resume resume;
    QCOMPARE(PartAttributes::decodeResume(text, &resume), valid);
    QCOMPARE(resume.segments, segments);
    if (!valid)
        return;
    // What is written reads back the same, and says its version.
    const QByteArray again = PartAttributes::encodeResume(
        QUrl(QString::fromLatin1(resume.url)), resume.validator, resume.total, resume.segments);
    QCOMPARE(again.startsWith("velmora-resume 2\n"), !segments.isEmpty());
    PartAttributes::Resume back;
    QVERIFY(PartAttributes::decodeResume(again, &back));
    QCOMPARE(back.segments, segments);
    QCOMPARE(back.total, resume.total);
}

void tst_PartAttributes::roundTripMatchesOnlyItsUrl()
{
    const QUrl url(QStringLiteral("https://user:pw@example.org/a/x.bin?sig=1&exp=2"));
    const QByteArray text = PartAttributes::encodeResume(url, "W/\"v 2\"", 123456789012);
    QVERIFY(!text.contains("user") && !text.contains("pw") && !text.contains("sig="));
    PartAttributes::Resume resume;
    QVERIFY(PartAttributes::decodeResume(text, &resume));
    QCOMPARE(resume.validator, QByteArray("W/\"v 2\""));
    QCOMPARE(resume.total, qint64(123456789012));
    QVERIFY(PartAttributes::matches(resume, url));
    // Other credentials are the same file; another query or path is not.
    QVERIFY(PartAttributes::matches(
        resume, QUrl(QStringLiteral("https://example.org/a/x.bin?sig=1&exp=2"))));
    QVERIFY(!PartAttributes::matches(
        resume, QUrl(QStringLiteral("https://example.org/a/x.bin?sig=9&exp=2"))));
    QVERIFY(!PartAttributes::matches(resume, QUrl(QStringLiteral("https://example.org/a/x.bin"))));
    QVERIFY(!PartAttributes::matches(
        resume, QUrl(QStringLiteral("https://example.org/b/x.bin?sig=1&exp=2"))));
}

void tst_PartAttributes::originUrlHoldsNothingPrivate_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("origin");

    QTest::newRow("plain") << QStringLiteral("http://example.org/x.bin")
                           << QByteArray("http://example.org/x.bin");
    QTest::newRow("user and password")
        << QStringLiteral("https://me:secret@example.org:8443/x.bin")
        << QByteArray("https://example.org:8443/x.bin");
    QTest::newRow("query and fragment") << QStringLiteral("http://example.org/x.bin?token=t#f")
                                        << QByteArray("http://example.org/x.bin");
    QTest::newRow("encoded path kept") << QStringLiteral("http://example.org/a%20b.bin")
                                       << QByteArray("http://example.org/a%20b.bin");
}

void tst_PartAttributes::originUrlHoldsNothingPrivate()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, origin);
    QCOMPARE(PartAttributes::originUrl(QUrl(url)), origin);
}

QTEST_GUILESS_MAIN(tst_PartAttributes)
#include "tst_partattributes.moc"
