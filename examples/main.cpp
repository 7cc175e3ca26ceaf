#include "downloaderwindow.h"
#include "downloadlist.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {
// Long enough for the simulated rows to show progress, a rate and a
// finished row.
const int ScreenshotDelayMs = 3500;
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-downloader"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Download list built on MyQDownloadTable."));
    parser.addHelpOption();
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window to <file> (PNG) after a few seconds and exit."),
        QStringLiteral("file"));
    parser.addOption(screenshotOption);
    parser.process(app);

    DownloaderWindow window;
    window.addSimulatedDemo();
    window.show();

    const QString screenshot = parser.value(screenshotOption);
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(ScreenshotDelayMs, &window, [&window, screenshot] {
            const QImage image = window.grab().toImage();
            if (!image.save(screenshot, "PNG")) {
                std::fprintf(stderr, "velmora-downloader: cannot write %s\n",
                             qPrintable(screenshot));
                QApplication::exit(1);
                return;
            }
            QApplication::exit(0);
        });
    }
    return app.exec();
}
