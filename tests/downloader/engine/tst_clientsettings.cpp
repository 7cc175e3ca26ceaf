// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "clientsettings.h"
#include "downloadmanager.h"
#include "downloadtestsupport.h"
#include "ratelimiter.h"

#include <QtTest>

#include <memory>

// The saved download settings: what the file holds, read back as the
// program's defaults, and what a hand-edited file cannot break.
class tst_ClientSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { m_settings->clear(); }
    void defaultsAreTheManagersOwn();
    void savedAndLoadedBack();
    void badValuesAreDefaults_data();
    void badValuesAreDefaults();
    void appliedToTheManager();
    void theSpeedLimitAndTheWindowInTheSameFile();

private:
    std::unique_ptr<ScratchSettings> m_settings;
};

void tst_ClientSettings::initTestCase()
{
    m_settings.reset(new ScratchSettings);
    QVERIFY(m_settings->isValid() && m_settings->holdsFile());
}

void tst_ClientSettings::defaultsAreTheManagersOwn()
{
    const DownloadManager manager;
    QVERIFY(ClientSettings() == ClientSettings::of(&manager));
    // Nothing saved: the defaults.
    QVERIFY(ClientSettings::load() == ClientSettings());
}

void tst_ClientSettings::savedAndLoadedBack()
{
    ClientSettings chosen;
    chosen.folder = QStringLiteral("/data/isos");
    chosen.parallel = 12;
    chosen.retries = 0;
    chosen.connections = 16;
    chosen.speedLimit = qint64(3) << 30; // beyond 32 bits
    chosen.verifyChecksums = true;
    chosen.maxRetryWait = 0;
    chosen.lowestSpeed = 0;
    chosen.lowestSpeedTime = 3600;
    QVERIFY(chosen.save());
    // Under the keys every part of the client reads.
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/folder")).toString(),
             QStringLiteral("/data/isos"));
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/parallel")).toInt(), 12);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/retries")).toInt(), 0);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/connections")).toInt(), 16);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/speedLimit")).toLongLong(),
             qint64(3) << 30);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/verifyChecksums")).toBool(), true);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/maxRetryWait")).toInt(), 0);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/lowestSpeed")).toLongLong(), qint64(0));
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/lowestSpeedTime")).toInt(), 3600);
    QVERIFY(ClientSettings::load() == chosen);
}

void tst_ClientSettings::badValuesAreDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // as a hand-edited file has it

    QTest::newRow("no parallel downloads")
        << QStringLiteral("downloads/parallel") << QStringLiteral("0");
    QTest::newRow("too many parallel")
        << QStringLiteral("downloads/parallel") << QStringLiteral("101");
    QTest::newRow("words for retries")
        << QStringLiteral("downloads/retries") << QStringLiteral("many");
    QTest::newRow("negative retries")
        << QStringLiteral("downloads/retries") << QStringLiteral("-1");
    QTest::newRow("17 connections")
        << QStringLiteral("downloads/connections") << QStringLiteral("17");
    QTest::newRow("a fraction of a connection")
        << QStringLiteral("downloads/connections") << QStringLiteral("2.5");
    QTest::newRow("negative limit")
        << QStringLiteral("downloads/speedLimit") << QStringLiteral("-5");
    QTest::newRow("limit beyond 64 bits")
        << QStringLiteral("downloads/speedLimit") << QStringLiteral("99999999999999999999");
    QTest::newRow("limit above the limiter's")
        << QStringLiteral("downloads/speedLimit") << QStringLiteral("1099511627777");
    QTest::newRow("a retry wait above a day")
        << QStringLiteral("downloads/maxRetryWait") << QStringLiteral("86401");
    QTest::newRow("no time for the lowest speed")
        << QStringLiteral("downloads/lowestSpeedTime") << QStringLiteral("0");
    QTest::newRow("blank folder") << QStringLiteral("downloads/folder") << QStringLiteral("  ");
}

void tst_ClientSettings::badValuesAreDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    {
        QFile file(m_settings->fileName());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The others good, so that only the bad one falls back.
        file.write("[downloads]\nparallel=7\nretries=3\nconnections=2\nspeedLimit=1000\n"
                   "folder=/data\nmaxRetryWait=60\nlowestSpeedTime=30\n");
        file.write(QStringLiteral("%1=%2\n").arg(key.section(QLatin1Char('/'), 1), value).toUtf8());
    }
    ClientSettings expected;
    expected.folder = QStringLiteral("/data");
    expected.parallel = 7;
    expected.retries = 3;
    expected.connections = 2;
    expected.speedLimit = 1000;
    expected.maxRetryWait = 60;
    expected.lowestSpeedTime = 30;
    const ClientSettings defaults;
    if (key.endsWith(QLatin1String("parallel")))
        expected.parallel = defaults.parallel;
    else if (key.endsWith(QLatin1String("retries")))
        expected.retries = defaults.retries;
    else if (key.endsWith(QLatin1String("connections")))
        expected.connections = defaults.connections;
    else if (QByteArray(QTest::currentDataTag()) == "limit above the limiter's")
        expected.speedLimit = RateLimiter::MaxRate;
    else if (key.endsWith(QLatin1String("speedLimit")))
        expected.speedLimit = defaults.speedLimit;
    else if (key.endsWith(QLatin1String("maxRetryWait")))
        expected.maxRetryWait = defaults.maxRetryWait;
    else if (key.endsWith(QLatin1String("lowestSpeedTime")))
        expected.lowestSpeedTime = defaults.lowestSpeedTime;
    else
        expected.folder = defaults.folder;
    const ClientSettings loaded = ClientSettings::load();
    QCOMPARE(loaded.folder, expected.folder);
    QCOMPARE(loaded.parallel, expected.parallel);
    QCOMPARE(loaded.retries, expected.retries);
    QCOMPARE(loaded.connections, expected.connections);
    QCOMPARE(loaded.speedLimit, expected.speedLimit);
    QCOMPARE(loaded.maxRetryWait, expected.maxRetryWait);
    QCOMPARE(loaded.lowestSpeedTime, expected.lowestSpeedTime);
}

void tst_ClientSettings::appliedToTheManager()
{
    ClientSettings chosen;
    chosen.folder = QStringLiteral("/data/isos");
    chosen.parallel = 2;
    chosen.retries = 7;
    chosen.connections = 4;
    chosen.speedLimit = 300 * 1024;
    chosen.verifyChecksums = true;
    DownloadManager manager;
    chosen.applyTo(&manager);
    QCOMPARE(manager.outputDirectory(), chosen.folder);
    QCOMPARE(manager.maxActive(), 2);
    QCOMPARE(manager.maxRetries(), 7);
    QCOMPARE(manager.connectionsPerFile(), 4);
    QCOMPARE(manager.rateLimit(), qint64(300 * 1024));
    QVERIFY(manager.verifyPublishedChecksums());
    QVERIFY(ClientSettings::of(&manager) == chosen);
}

void tst_ClientSettings::theSpeedLimitAndTheWindowInTheSameFile()
{
    QCOMPARE(ClientSettings::fileName(), m_settings->fileName());
    ClientSettings chosen;
    chosen.parallel = 7;
    QVERIFY(chosen.save());

    // The status bar's limit alone: the other settings stay.
    ClientSettings::saveSpeedLimit(2048);
    QCOMPARE(m_settings->saved(QStringLiteral("downloads/speedLimit")).toLongLong(), qint64(2048));
    QCOMPARE(ClientSettings::load().speedLimit, qint64(2048));
    QCOMPARE(ClientSettings::load().parallel, 7);
    ClientSettings::saveSpeedLimit(-5);
    QCOMPARE(ClientSettings::load().speedLimit, qint64(0));

    // Nothing kept yet, then what the window kept, in its own group.
    QVERIFY(ClientSettings::loadWindow().geometry.isEmpty());
    QVERIFY(ClientSettings::loadWindow().columnWidths.isEmpty());
    ClientSettings::WindowState window;
    window.geometry = QByteArray("\x01\xd9\xd0\xcb\0\x03", 6);
    window.columnWidths = { 300, 80, 0, 120 };
    ClientSettings::saveWindow(window);
    QCOMPARE(m_settings->saved(QStringLiteral("window/geometry")).toByteArray(), window.geometry);
    QCOMPARE(m_settings->saved(QStringLiteral("window/columnWidths")).toList().size(), 4);
    const ClientSettings::WindowState back = ClientSettings::loadWindow();
    QCOMPARE(back.geometry, window.geometry);
    QCOMPARE(back.columnWidths, window.columnWidths);
    QCOMPARE(ClientSettings::load().parallel, 7);
}

QTEST_GUILESS_MAIN(tst_ClientSettings)
#include "tst_clientsettings.moc"
