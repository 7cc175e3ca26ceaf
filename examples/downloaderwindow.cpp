#include "downloaderwindow.h"

#include "MyQDownloadTable.h"
#include "downloadlist.h"
#include "simulatedtransfer.h"

#include <QHeaderView>
#include <QStatusBar>

DownloaderWindow::DownloaderWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_table(new MyQDownloadTable(this))
    , m_list(new DownloadList(m_table, this))
{
    setWindowTitle(QStringLiteral("Velmora Downloader"));
    setCentralWidget(m_table);

    // The table leaves column widths to the application: give the name and
    // the bar room, and let the status take what is left.
    m_table->verticalHeader()->setVisible(false);
    // Cells cannot be selected or edited; a focus frame would only mislead.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setColumnWidth(0, 80);
    m_table->setColumnWidth(1, 230);
    m_table->setColumnWidth(2, 90);
    m_table->setColumnWidth(3, 170);
    m_table->setColumnWidth(4, 90);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumWidth(860);
    resize(960, 270);
}

void DownloaderWindow::addSimulatedDemo()
{
    setWindowTitle(QStringLiteral("Velmora Downloader - simulated demo"));
    statusBar()->showMessage(
        QStringLiteral("Simulated demo: no data is transferred. Double-click a row to pause or "
                       "resume it."));

    const qint64 MiB = 1024 * 1024;
    const SimulatedTransfer::Plan plans[] = {
        { QStringLiteral("debian-12.4.0-amd64-netinst.iso"), 628 * MiB, 38 * MiB, true, 0, -1 },
        { QStringLiteral("qt-everywhere-src-6.4.2.tar.xz"), 780 * MiB, 11 * MiB, true, 300, -1 },
        { QStringLiteral("release-notes.pdf"), 3 * MiB, 3 * MiB, true, 0, -1 },
        { QStringLiteral("nightly-build.zip"), 96 * MiB, 6 * MiB, false, 600, -1 },
        { QStringLiteral("dataset-part-07.bin"), 240 * MiB, 24 * MiB, true, 200, 18 },
        { QStringLiteral("backup-2026-12-21.tar.gz"), 1536 * MiB, 4 * MiB, true, 4000, -1 },
    };
    for (const SimulatedTransfer::Plan &plan : plans) {
        auto *transfer = new SimulatedTransfer(plan);
        m_list->add(transfer);
        transfer->start();
    }
}
