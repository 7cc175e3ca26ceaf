// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef DOWNLOAD_H
#define DOWNLOAD_H

#include "transfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVector>

class DownloadManager;
class QNetworkReply;

/*
 * One real transfer of a URL into the manager's output folder. The bytes go
 * to "<name>.part", which becomes "<name>" only once everything has arrived,
 * so a file under its final name is always complete.
 */
class Download : public Transfer
{
    Q_OBJECT

public:
    Download(const QUrl &url, DownloadManager *manager);
    ~Download() override;

    QUrl url() const { return m_url; }
    // The final file; empty until the name is known.
    QString filePath() const;
    QString partFilePath() const;
    // The folder the file goes to.
    QString directory() const { return m_dir.absolutePath(); }

    // Deletes the .part file of a download that is not running (paused,
    // failed or waiting); true when none is left. A running download keeps
    // its file: it would go on writing to it.
    bool removePartFile();

    // Begins (or continues) the transfer now; the manager calls this when a
    // slot is free. Users call resume().
    void start() override;
    void pause() override;
    void resume() override;

private:
    friend class DownloadManager;

    void sendRequest();
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onInactivity();
    void sampleRate();

    // Applies the final response's headers once; false when the row failed.
    bool handleHeaders();
    bool openPartFile(bool append);
    bool writeAvailable();
    void complete();
    void fail(const QString &reason);
    void dropReply();
    QString errorReason() const;

    DownloadManager *m_manager;
    QUrl m_url;
    QDir m_dir;
    QString m_fileName; // chosen on the first response, kept across resumes
    QFile m_part;
    QPointer<QNetworkReply> m_reply;

    qint64 m_bytes = 0; // bytes in the .part file, including this request's
    qint64 m_offset = 0; // bytes the current request asked to skip
    bool m_headersHandled = false;
    QString m_note; // added to "Downloading", e.g. when a resume restarted
    QByteArray m_validator; // ETag or Last-Modified, for If-Range

    QTimer m_inactivity;
    QTimer m_rateTimer;
    QElapsedTimer m_clock;
    QVector<QPair<qint64, qint64>> m_samples; // (ms, bytes) over the last second
};

#endif // DOWNLOAD_H
