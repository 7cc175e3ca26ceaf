// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadmanager.h"

#include "download.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_outputDirectory(defaultOutputDirectory())
{
}

DownloadManager::~DownloadManager()
{
    // Downloads may outlive the manager (their list owns them); they must
    // not reach back into it.
    for (Download *download : std::as_const(m_downloads))
        download->m_manager = nullptr;
}

QString DownloadManager::defaultOutputDirectory()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

Download *DownloadManager::create(const QUrl &url)
{
    auto *download = new Download(url, this);
    m_downloads.append(download);
    // A download that stops frees a slot.
    connect(download, &Transfer::changed, this, &DownloadManager::schedule);
    // Let the caller add the row before anything happens to it.
    QTimer::singleShot(0, this, &DownloadManager::schedule);
    return download;
}

void DownloadManager::forget(Download *download)
{
    m_downloads.removeAll(download);
    QTimer::singleShot(0, this, &DownloadManager::schedule);
}

void DownloadManager::schedule()
{
    // Starting a download changes its state, which calls back in here.
    if (m_scheduling) {
        m_scheduleAgain = true;
        return;
    }
    m_scheduling = true;
    do {
        m_scheduleAgain = false;
        startWaiting();
    } while (m_scheduleAgain);
    m_scheduling = false;
}

void DownloadManager::startWaiting()
{
    int active = 0;
    for (const Download *download : std::as_const(m_downloads)) {
        const Transfer::State state = download->state();
        if (state == Transfer::State::Connecting || state == Transfer::State::Downloading
            || state == Transfer::State::Finishing)
            ++active;
    }
    for (int i = 0; i < m_downloads.size() && active < m_maxActive; ++i) {
        Download *download = m_downloads.at(i);
        if (download->state() == Transfer::State::Waiting) {
            download->start();
            ++active;
        }
    }
}
