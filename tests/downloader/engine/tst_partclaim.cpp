// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partclaim.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PartClaim::Check)

// Two claimants of one .part on a real file system: one holds it open
// (PartFile's lock), the other waits, and reads what the holder's letting
// go left behind.
class tst_PartClaim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void freeWithoutHolder();
    void waitsForHolder_data();
    void waitsForHolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_part;
    QString m_final;
};

void tst_PartClaim::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_final = m_dir->filePath(QStringLiteral("file.bin"));
    m_part = m_final + QStringLiteral(".part");
}

void tst_PartClaim::freeWithoutHolder()
{
    PartClaim claim;
    // Neither a missing .part nor one that nobody holds is anyone else's.
    QCOMPARE(claim.check(m_part, m_final), PartClaim::Check::Free);
    QFile file(m_part);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(claim.check(m_part, m_final), PartClaim::Check::Free);
    QVERIFY(!claim.isWaiting());
}

void tst_PartClaim::waitsForHolder_data()
{
    QTest::addColumn<QString>("letGo");
    QTest::addColumn<PartClaim::Check>("found");

    QTest::newRow("closed, the .part stays") << "close" << PartClaim::Check::Free;
    QTest::newRow("renamed to the final name")
        << "complete" << PartClaim::Check::CompletedElsewhere;
    QTest::newRow("deleted") << "delete" << PartClaim::Check::Gone;
    QTest::newRow("renamed to another name") << "elsewhere" << PartClaim::Check::Gone;
}

void tst_PartClaim::waitsForHolder()
{
    QFETCH(QString, letGo);
    QFETCH(PartClaim::Check, found);

    PartFile holder;
    QCOMPARE(holder.open(m_part, PartFile::Mode::Create), PartFile::Result::Opened);
    QVERIFY(holder.write("abc", 3));

    PartClaim claim;
    QCOMPARE(claim.check(m_part, m_final), PartClaim::Check::Held);
    QVERIFY(claim.holder().locked);
    QVERIFY(claim.holder().isThisProcess());
    const QString another = QStringLiteral("another row of this window");
    QCOMPARE(claim.holderText(), another);

    QSignalSpy released(&claim, &PartClaim::released);
    claim.wait(claim.holder(), m_part);
    QVERIFY(claim.isWaiting());
    QCOMPARE(claim.holderText(), another);

    if (letGo == QLatin1String("complete")) {
        QCOMPARE(holder.renameTo(m_final), PartFile::Rename::Done);
    } else if (letGo == QLatin1String("delete")) {
        QVERIFY(holder.remove());
    } else if (letGo == QLatin1String("elsewhere")) {
        QCOMPARE(holder.renameTo(m_dir->filePath(QStringLiteral("other.bin"))),
                 PartFile::Rename::Done);
    }
    QVERIFY(holder.close());
    QVERIFY(released.wait());
    QVERIFY(!claim.isWaiting());

    QCOMPARE(claim.check(m_part, m_final), found);
    if (found == PartClaim::Check::CompletedElsewhere)
        QCOMPARE(claim.completedBy(), another);
    // Once told, the claim holds no holder any longer: the .part is free
    // to take (or to make afresh).
    QCOMPARE(claim.check(m_part, m_final), PartClaim::Check::Free);
    QVERIFY(!claim.holder().locked);
}

QTEST_GUILESS_MAIN(tst_PartClaim)
#include "tst_partclaim.moc"
