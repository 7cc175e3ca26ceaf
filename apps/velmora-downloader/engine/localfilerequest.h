// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef LOCALFILEREQUEST_H
#define LOCALFILEREQUEST_H

#include "transferrequest.h"

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSslCertificate>
#include <QUrl>

/*
 * A file: URL, read straight from the disk as the engine asks for it. curl
 * would read the whole file within one call, the event loop standing still
 * meanwhile, and hold what the engine has not taken yet in memory.
 */
class LocalFileRequest : public TransferRequest
{
public:
    LocalFileRequest(const QUrl &url, QObject *parent)
        : TransferRequest(parent)
        , m_url(url)
        , m_file(url.toLocalFile())
    {
        // Its signals come once the caller has connected to them.
        QMetaObject::invokeMethod(
            this, [this] { open(); }, Qt::QueuedConnection);
    }

    int status() const override { return 0; }
    QByteArray reasonPhrase() const override { return QByteArray(); }
    QByteArray header(const QByteArray &name) const override
    {
        return m_headers.value(name.toLower());
    }
    QUrl url() const override { return m_url; }
    bool isFinished() const override { return m_finished; }
    qint64 bytesAvailable() const override { return m_file.isOpen() ? m_file.bytesAvailable() : 0; }
    qint64 read(char *data, qint64 max) override
    {
        return m_file.isOpen() ? m_file.read(data, max) : 0;
    }
    void skipAvailable() override
    {
        if (m_file.isOpen())
            m_file.seek(m_file.size());
    }
    TransferError error() const override { return m_error; }
    bool isEncrypted() const override { return false; }
    QList<QSslError> tlsErrors() const override { return QList<QSslError>(); }
    QSslCertificate peerCertificate() const override { return QSslCertificate(); }
    void release() override
    {
        disconnect();
        m_released = true;
        m_file.close();
        deleteLater();
    }

private:
    void open();

    QUrl m_url;
    QFile m_file;
    QMap<QByteArray, QByteArray> m_headers;
    TransferError m_error;
    bool m_finished = false;
    bool m_released = false;
};

#endif // LOCALFILEREQUEST_H
