// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "completion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The end of a download on real files: the digest check before the name,
// and a rename that never replaces a file already there.
class tst_Completion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void checksDigest_data();
    void checksDigest();
    void renameNeverReplaces_data();
    void renameNeverReplaces();

private:
    // Opens a .part holding data, as a download leaves it.
    bool openPart(PartFile *part, const QByteArray &data);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Completion::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

bool tst_Completion::openPart(PartFile *part, const QByteArray &data)
{
    return part->open(m_dir->filePath(QStringLiteral("file.bin.part")), PartFile::Mode::Create)
        == PartFile::Result::Opened
        && part->write(data.constData(), data.size());
}

void tst_Completion::checksDigest_data()
{
    QTest::addColumn<QByteArray>("expected"); // SHA-256 of what; empty: no check
    QTest::addColumn<QByteArray>("streamed"); // the digest taken on the way, if any
    QTest::addColumn<bool>("matched");

    const QByteArray data("the file's bytes");
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    QTest::newRow("nothing to check") << QByteArray() << QByteArray() << true;
    QTest::newRow("read from the file, matching") << data << QByteArray() << true;
    QTest::newRow("read from the file, not matching")
        << QByteArray("other bytes") << QByteArray() << false;
    QTest::newRow("streamed, matching") << data << digest << true;
    // What streamed in is believed: the file is not read again.
    QTest::newRow("streamed, not matching")
        << data << QCryptographicHash::hash("other", QCryptographicHash::Sha256) << false;
}

void tst_Completion::checksDigest()
{
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, streamed);
    QFETCH(bool, matched);

    const QByteArray data("the file's bytes");
    PartFile part;
    QVERIFY(openPart(&part, data));
    const Checksum checksum = expected.isEmpty()
        ? Checksum()
        : Checksum(Checksum::Algorithm::Sha256,
                   QCryptographicHash::hash(expected, QCryptographicHash::Sha256));

    Completion completion;
    int calls = 0;
    QString syncError = QStringLiteral("not called");
    std::shared_ptr<Completion::Check> check;
    // No context: the work is done at once, here.
    completion.start(nullptr, &part, checksum, data.size(), streamed, QByteArray(),
                     [&](const QString &error, const std::shared_ptr<Completion::Check> &found) {
                         ++calls;
                         syncError = error;
                         check = found;
                     });
    QCOMPARE(calls, 1);
    QCOMPARE(syncError, QString());
    QCOMPARE(bool(check), !expected.isEmpty());
    if (check) {
        QVERIFY(check->error.isEmpty());
        QCOMPARE(check->matched(), matched);
    }
}

void tst_Completion::renameNeverReplaces_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("finalName");

    const QString name = QStringLiteral("file.bin");
    const QString first = QStringLiteral("file (1).bin");
    QTest::newRow("free") << QStringList() << name;
    QTest::newRow("taken") << QStringList { name } << first;
    QTest::newRow("taken twice") << QStringList { name, first } << QStringLiteral("file (2).bin");
}

void tst_Completion::renameNeverReplaces()
{
    QFETCH(QStringList, present);
    QFETCH(QString, finalName);

    for (const QString &name : std::as_const(present)) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("someone else's") > 0);
    }
    PartFile part;
    QVERIFY(openPart(&part, "new"));
    QString renamed;
    QCOMPARE(Completion::rename(&part, QDir(m_dir->path()), QStringLiteral("file.bin"), &renamed),
             PartFile::Rename::Done);
    QCOMPARE(renamed, finalName);
    QVERIFY(part.close());

    QFile file(m_dir->filePath(finalName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("file.bin.part"))));
    for (const QString &name : std::as_const(present)) {
        QFile other(m_dir->filePath(name));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("someone else's"));
    }
}

QTEST_GUILESS_MAIN(tst_Completion)
#include "tst_completion.moc"
