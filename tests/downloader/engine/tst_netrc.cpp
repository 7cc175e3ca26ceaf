// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "netrc.h"

#include <QtTest>

#include <QTemporaryDir>

#include <sys/stat.h>

// Reading ~/.netrc: which entry a host gets, and when the file is refused.
class tst_Netrc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void permissions_data();
    void permissions();
};

void tst_Netrc::lookup_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");

    const QByteArray two("machine a.org login alice password one\n"
                         "machine b.org login bob password two\n");
    QTest::newRow("first") << two << QStringLiteral("a.org") << true << QStringLiteral("alice")
                           << QStringLiteral("one");
    QTest::newRow("second") << two << QStringLiteral("b.org") << true << QStringLiteral("bob")
                            << QStringLiteral("two");
    QTest::newRow("host in another case")
        << two << QStringLiteral("B.ORG") << true << QStringLiteral("bob") << QStringLiteral("two");
    QTest::newRow("no such host") << two << QStringLiteral("c.org") << false << QString()
                                  << QString();
    QTest::newRow("no suffix match") << two << QStringLiteral("www.a.org") << false << QString()
                                     << QString();
    QTest::newRow("default for the rest")
        << QByteArray(two + "default login anonymous password guest\n")
        << QStringLiteral("c.org") << true << QStringLiteral("anonymous")
        << QStringLiteral("guest");
    QTest::newRow("first machine wins")
        << QByteArray("machine a.org login x password 1\nmachine a.org login y password 2\n")
        << QStringLiteral("a.org") << true << QStringLiteral("x") << QStringLiteral("1");
    QTest::newRow("one line, tokens in any order")
        << QByteArray("machine a.org password p login l") << QStringLiteral("a.org") << true
        << QStringLiteral("l") << QStringLiteral("p");
    QTest::newRow("quoted, with spaces and escapes")
        << QByteArray("machine a.org login \"al ice\" password \"p\\\"w d\"\n")
        << QStringLiteral("a.org") << true << QStringLiteral("al ice")
        << QStringLiteral("p\"w d");
    QTest::newRow("account ignored")
        << QByteArray("machine a.org login l account acct password p\n")
        << QStringLiteral("a.org") << true << QStringLiteral("l") << QStringLiteral("p");
    QTest::newRow("macdef skipped to the blank line")
        << QByteArray("macdef init\nmachine a.org login fake password fake\n\n"
                      "machine a.org login real password real\n")
        << QStringLiteral("a.org") << true << QStringLiteral("real") << QStringLiteral("real");
    QTest::newRow("login without a value") << QByteArray("machine a.org login")
                                           << QStringLiteral("a.org") << true << QString()
                                           << QString();
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("a.org") << false << QString()
                                << QString();
}

void tst_Netrc::lookup()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, host);
    QFETCH(bool, found);
    QFETCH(QString, login);
    QFETCH(QString, password);
    const Netrc::Credentials credentials = Netrc::lookup(contents, host);
    QCOMPARE(credentials.found, found);
    QCOMPARE(credentials.login, login);
    QCOMPARE(credentials.password, password);
}

void tst_Netrc::permissions_data()
{
    QTest::addColumn<int>("mode"); // -1: no file
    QTest::addColumn<bool>("usable");

    QTest::newRow("missing") << -1 << true;
    QTest::newRow("0600") << 0600 << true;
    QTest::newRow("0400") << 0400 << true;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0644") << 0644 << false;
    QTest::newRow("0602") << 0602 << false;
}

void tst_Netrc::permissions()
{
    QFETCH(int, mode);
    QFETCH(bool, usable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral(".netrc"));
    const QByteArray text("machine a.org login l password p\n");
    if (mode >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    }
    QByteArray contents;
    QString warning;
    QCOMPARE(Netrc::read(path, &contents, &warning), usable);
    QCOMPARE(contents, usable && mode >= 0 ? text : QByteArray());
    if (usable)
        QCOMPARE(warning, QString());
    else
        QCOMPARE(warning, QStringLiteral("%1 can be read or changed by others (mode 0%2); not "
                                         "used: \"chmod 600 %1\" makes it private")
                              .arg(path)
                              .arg(mode, 0, 8));
}

QTEST_APPLESS_MAIN(tst_Netrc)
#include "tst_netrc.moc"
