// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "partclaim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void discardsOnlyWhatIsItsOwn();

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

void tst_PartClaim::discardsOnlyWhatIsItsOwn()
{
    PartFile holder;
    QCOMPARE(holder.open(m_part, PartFile::Mode::Create), PartFile::Result::Opened);
    PartClaim claim;
    PartFile mine;
    // Another download holds it: it stays, and the claim says who.
    QCOMPARE(claim.discard(&mine, m_part), PartClaim::Discard::Held);
    QVERIFY(QFile::exists(m_part));
    QCOMPARE(claim.holderText(), QStringLiteral("another row of this window"));
    QVERIFY(holder.close());

    // A link in its place is not deleted, nor what it points to.
    const QString target = m_dir->filePath(QStringLiteral("target.bin"));
    QVERIFY(QFile::rename(m_part, target));
    QVERIFY(QFile::link(target, m_part));
    QCOMPARE(claim.discard(&mine, m_part), PartClaim::Discard::Link);
    QVERIFY(QFileInfo(m_part).isSymLink());
    QVERIFY(QFile::exists(target));

    QVERIFY(QFile::remove(m_part));
    QVERIFY(QFile::rename(target, m_part));
    QCOMPARE(claim.discard(&mine, m_part), PartClaim::Discard::Deleted);
    QVERIFY(!QFile::exists(m_part));
    mine.close();
    // Nothing there: nothing to do.
    QCOMPARE(claim.discard(&mine, m_part), PartClaim::Discard::Deleted);
}

QTEST_GUILESS_MAIN(tst_PartClaim)
#include "tst_partclaim.moc"
