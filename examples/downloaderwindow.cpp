// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloaderwindow.h"

#include "MyQDownloadTable.h"
#include "download.h"
#include "downloadlist.h"
#include "downloadmanager.h"
#include "simulatedtransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaEnum>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

// Builds the downloader's main window and ties its parts together: the manager creates or restores
// downloads, the list shows each one as a table row, and the window decides when to save them.
// Typed text goes through parseUrl() to the manager, and the new download goes to the list and
// then to watch(). State changes and removals start one shared timer, which ends in saveList();
// that writes only if setKeepsList() has turned keeping on and the manager has a state file. The
// list is constructed from the table, so m_table must stay declared before m_list.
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
    // The five fixed columns take 80 + 230 + 90 + 170 + 90 = 660 pixels, so at this minimum the
    // stretched status column still gets roughly 200.
    m_table->setMinimumWidth(860);

    QToolBar *bar = addToolBar(QStringLiteral("Downloads"));
    bar->setMovable(false);
    m_urlField->setObjectName(QStringLiteral("urlField"));
    m_urlField->setPlaceholderText(QStringLiteral("URL to download (http, https or file)"));
    m_urlField->setClearButtonEnabled(true);
    bar->addWidget(m_urlField);
    bar->addAction(QStringLiteral("Add"), this, &DownloaderWindow::addFromField);
    bar->addSeparator();
    bar->addAction(QStringLiteral("Remove finished"), this, [this] {
        // Removing a row is no state change, so watch() does not notice it and the save has to be
        // scheduled here.
        if (m_list->removeFinished() > 0 && m_keepsList)
            m_saveTimer.start();
    });
    connect(m_urlField, &QLineEdit::returnPressed, this, &DownloaderWindow::addFromField);

    // Progress moves many times a second; the file is written once things
    // have settled a little.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(500);
    connect(&m_saveTimer, &QTimer::timeout, this, &DownloaderWindow::saveList);

    showHint();
    resize(960, 300);
}

QString DownloaderWindow::restoreList(const QString &stateError)
{
    StateFile *state = m_manager->stateFile();
    if (!state)
        return stateError;
    int restored = 0;
    for (const StateFile::Row &row : state->rows()) {
        Download *download = m_manager->restore(row);
        m_list->add(download);
        // The restored state becomes the baseline that watch() compares with, so only a later
        // change schedules a save.
        watch(download);
        ++restored;
    }
    if (!stateError.isEmpty()) {
        const QString message =
            QStringLiteral("The saved download list could not be read: %1. Starting with an empty "
                           "list.")
                .arg(stateError);
        statusBar()->showMessage(message);
        return message;
    }
    if (restored > 0)
        statusBar()->showMessage(QStringLiteral("%1 saved downloads restored.").arg(restored));
    return QString();
}

void DownloaderWindow::setKeepsList(bool keep)
{
    m_keepsList = keep;
}

void DownloaderWindow::saveList()
{
    // A direct call also covers a save that is still pending, so the timer need not fire again.
    m_saveTimer.stop();
    StateFile *state = m_manager->stateFile();
    if (!m_keepsList || !state)
        return;
    const QMetaEnum states = QMetaEnum::fromType<Transfer::State>();
    // The rows are rebuilt from the list each time, so a removed download drops out of the file at
    // the next save.
    QList<StateFile::Row> rows;
    for (Transfer *transfer : m_list->transfers()) {
        const auto *download = qobject_cast<Download *>(transfer);
        if (!download)
            continue; // the simulated demo is not kept
        StateFile::Row row;
        row.url = download->url();
        row.directory = download->directory();
        // Empty while the download has no file name yet, because filePath() is empty then.
        row.fileName = QFileInfo(download->filePath()).fileName();
        // Stored by enumerator name rather than number, so reordering the enum does not change
        // what a saved row means.
        row.state = QString::fromLatin1(states.valueToKey(int(download->state())));
        row.statusText = download->statusText();
        row.total = download->totalSize();
        row.received = download->received();
        rows.append(row);
    }
    if (!state->setRows(rows))
        statusBar()->showMessage(
            QStringLiteral("The download list could not be saved: %1").arg(state->errorString()));
}

// Affects later downloads only: each Download copies the folder when it is constructed, so
// existing rows keep theirs.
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
    // Set before showHint(), which picks its text by this flag.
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
        // Added before start(), so the list is already connected when the transfer begins to
        // report changes. There is no watch() call, as saveList() skips these rows.
        m_list->add(transfer);
        transfer->start();
    }
}

QUrl DownloaderWindow::parseUrl(const QString &text, QString *error)
{
    return DownloadManager::urlFromUserInput(text, error);
}

bool DownloaderWindow::addUrl(const QString &text)
{
    QString error;
    const QUrl url = parseUrl(text, &error);
    if (url.isEmpty()) {
        statusBar()->showMessage(
            QStringLiteral("Cannot download %1: %2").arg(text.trimmed(), error));
        return false;
    }
    Download *download = m_manager->create(url);
    m_list->add(download);
    watch(download);
    return true;
}

void DownloaderWindow::watch(Transfer *transfer)
{
    // Each connection keeps its own last state, so progress signals alone do not schedule a save.
    // Every real change restarts the 500 ms wait: changes at 0 and 300 ms give one save at about
    // 800 ms. While keeping is off, last is not updated, so a change made then is picked up by the
    // first signal after keeping is turned on.
    connect(transfer, &Transfer::changed, this,
            [this, transfer, last = transfer->state()]() mutable {
                if (transfer->state() == last || !m_keepsList)
                    return;
                last = transfer->state();
                m_saveTimer.start();
            });
}

void DownloaderWindow::addFromField()
{
    // Rejected text stays in the field so the user can correct it.
    if (addUrl(m_urlField->text()))
        m_urlField->clear();
}
