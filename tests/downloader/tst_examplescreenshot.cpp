// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

// Runs the example client the way the README does for its screenshot:
// headless, with --screenshot, and checks what it rendered: with the
// simulated rows of --demo, and as scripts/run-example.sh runs it, on the
// real downloads of the example server's files.
class tst_ExampleScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersScreenshotHeadless_data();
    void rendersScreenshotHeadless();
};

void tst_ExampleScreenshot::rendersScreenshotHeadless_data()
{
    QTest::addColumn<bool>("throughServer");

    QTest::newRow("demo") << false;
#ifdef VELMORA_EXAMPLE_SERVER_PATH
    QTest::newRow("example server") << true;
#endif
}

void tst_ExampleScreenshot::rendersScreenshotHeadless()
{
    QFETCH(bool, throughServer);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    const QString downloads = dir.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The client reads its state file and settings; never the user's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments { QStringLiteral("--screenshot"), file };
    QString program = QStringLiteral(VELMORA_DOWNLOADER_PATH);
    if (throughServer) {
#ifdef VELMORA_EXAMPLE_SERVER_PATH
        arguments = QStringList { program, QStringLiteral("--new-instance"),
                                  QStringLiteral("--output-dir"), downloads }
            + arguments;
        program = QStringLiteral(VELMORA_EXAMPLE_SERVER_PATH);
#endif
    } else {
        arguments << QStringLiteral("--demo");
    }
    client.start(program, arguments);
    QVERIFY2(client.waitForStarted(5000), qPrintable(client.errorString()));
    if (!client.waitForFinished(30000)) {
        client.kill();
        client.waitForFinished(5000);
        QFAIL("the client did not exit after its screenshot");
    }
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);

    QImage image;
    QVERIFY2(image.load(file, "PNG"), "not a readable PNG");
    QVERIFY(image.width() >= 800);
    QVERIFY(image.height() >= 200);

    // A window with a header, texts and painted bars has many colours; an
    // empty or unpainted grab has a handful.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 30, qPrintable(QString::number(colours.size())));

    // The example's rows are real: each of its files has a row, and bytes
    // arrived in the folder it was given (whole files or .part files).
    const QFileInfoList arrived = QDir(downloads).entryInfoList(QDir::Files);
    if (!throughServer) {
        QVERIFY(arrived.isEmpty());
        return;
    }
    QSet<QString> names;
    qint64 bytes = 0;
    for (const QFileInfo &info : arrived) {
        names.insert(info.fileName().remove(QStringLiteral(".part")));
        bytes += info.size();
    }
    QVERIFY2(names.size() >= 1, qPrintable(QStringList(names.values()).join(QLatin1Char(' '))));
    QVERIFY(bytes > 0);
}

QTEST_MAIN(tst_ExampleScreenshot)
#include "tst_examplescreenshot.moc"
