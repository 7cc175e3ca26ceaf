// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOADMANAGER_H
#define DOWNLOADMANAGER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class Download;
class QNetworkAccessManager;

/*
 * Owns the network access and the settings every download shares, and runs
 * at most maxActive() downloads at a time; the others wait in order.
 */
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    QNetworkAccessManager *network() const { return m_network; }

    QString outputDirectory() const { return m_outputDirectory; }
    void setOutputDirectory(const QString &dir) { m_outputDirectory = dir; }
    static QString defaultOutputDirectory();

    // A download that receives nothing for this long fails.
    int inactivityTimeoutMs() const { return m_inactivityTimeoutMs; }
    void setInactivityTimeoutMs(int ms) { m_inactivityTimeoutMs = ms; }

    int maxRedirects() const { return m_maxRedirects; }
    void setMaxRedirects(int count) { m_maxRedirects = count; }

    int maxActive() const { return m_maxActive; }
    void setMaxActive(int count) { m_maxActive = qMax(1, count); }

    // A new download, queued as Waiting; the caller owns it (DownloadList
    // takes it). It starts when a slot is free.
    Download *create(const QUrl &url);

    // Starts waiting downloads while slots are free.
    void schedule();

private:
    friend class Download;
    void forget(Download *download);
    void startWaiting();

    QNetworkAccessManager *m_network;
    QString m_outputDirectory;
    int m_inactivityTimeoutMs = 30000;
    int m_maxRedirects = 10;
    int m_maxActive = 4;
    QList<Download *> m_downloads;
    bool m_scheduling = false;
    bool m_scheduleAgain = false;
};

#endif // DOWNLOADMANAGER_H
