// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloaderwindow.h"

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloadlist.h"
#include "downloadmanager.h"
#include "simulatedtransfer.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

DownloaderWindow::DownloaderWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_table(new MyQDownloadTable(this))
    , m_list(new DownloadList(m_table, this))
    , m_manager(new DownloadManager(this))
    , m_urlField(new QLineEdit(this))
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

    QToolBar *bar = addToolBar(QStringLiteral("Downloads"));
    bar->setMovable(false);
    m_urlField->setObjectName(QStringLiteral("urlField"));
    m_urlField->setPlaceholderText(QStringLiteral("URL to download (http, https or file)"));
    m_urlField->setClearButtonEnabled(true);
    bar->addWidget(m_urlField);
    bar->addAction(QStringLiteral("Add"), this, &DownloaderWindow::addFromField);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Remove finished"), m_list, &DownloadList::removeFinished);
    connect(m_urlField, &QLineEdit::returnPressed, this, &DownloaderWindow::addFromField);

    showHint();
    resize(960, 300);
}

void DownloaderWindow::setOutputDirectory(const QString &dir)
{
    m_manager->setOutputDirectory(dir);
    showHint();
}

void DownloaderWindow::showHint()
{
    const QString folder =
        QDir::toNativeSeparators(QDir(m_manager->outputDirectory()).absolutePath());
    if (m_simulated) {
        statusBar()->showMessage(
            QStringLiteral("Simulated demo: these rows transfer no data. Add a URL above to "
                           "download it into %1; double-click a row to pause or resume it.")
                .arg(folder));
    } else {
        statusBar()->showMessage(
            QStringLiteral("Saving to %1. Double-click a row to pause or resume it.").arg(folder));
    }
}

void DownloaderWindow::addSimulatedDemo()
{
    m_simulated = true;
    setWindowTitle(QStringLiteral("Velmora Downloader - simulated demo"));
    showHint();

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

QUrl DownloaderWindow::parseUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    const QUrl url = QUrl::fromUserInput(trimmed, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && scheme != QLatin1String("file"))
        return QUrl();
    return url;
}

bool DownloaderWindow::addUrl(const QString &text)
{
    const QUrl url = parseUrl(text);
    if (url.isEmpty()) {
        statusBar()->showMessage(
            QStringLiteral("Not an http, https or file URL: %1").arg(text.trimmed()));
        return false;
    }
    m_list->add(m_manager->create(url));
    return true;
}

void DownloaderWindow::addFromField()
{
    if (addUrl(m_urlField->text()))
        m_urlField->clear();
}
