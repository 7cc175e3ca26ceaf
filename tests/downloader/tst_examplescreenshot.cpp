// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include <QtTest>

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

// Runs the example client the way the README does for its screenshot:
// headless, with --screenshot, and checks what it rendered.
class tst_ExampleScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersScreenshotHeadless();
};

void tst_ExampleScreenshot::rendersScreenshotHeadless()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shot.png"));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The client reads its state file; never the user's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QStringLiteral(VELMORA_DOWNLOADER_PATH),
                 QStringList() << QStringLiteral("--screenshot") << file);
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
}

QTEST_MAIN(tst_ExampleScreenshot)
#include "tst_examplescreenshot.moc"
