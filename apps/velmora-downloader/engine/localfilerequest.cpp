// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "localfilerequest.h"

#include "curlerrors.h"

#include <QFileInfo>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>

using CurlErrors::errorOf;

// Opens the local file and reports it in the order of a network reply: headers, data if there is
// some, then finished. A failed open skips straight to finished(), with the reason already in
// m_error.
void LocalFileRequest::open()
{
    // release() may come before this queued call, and its deleteLater() runs only afterwards.
    if (m_released)
        return;
    const QFileInfo info(m_file.fileName());
    // In Qt's words, as the engine's texts have them.
    if (info.isDir()) {
        m_error =
            errorOf(QNetworkReply::ContentOperationNotPermittedError,
                    QStringLiteral("Cannot open %1: Path is a directory").arg(m_url.toString()));
    } else if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = errorOf(
            info.exists() ? QNetworkReply::ContentAccessDenied
                          : QNetworkReply::ContentNotFoundError,
            QStringLiteral("Error opening %1: %2").arg(m_url.toString(), m_file.errorString()));
    } else {
        m_headers.insert("content-length", QByteArray::number(m_file.size()));
        m_headers.insert("last-modified",
                         QLocale::c()
                             .toString(info.lastModified().toUTC(),
                                       QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                             .toLatin1());
    }
    // A slot may delete or release this object, so the guard is tested before m_released is read.
    const QPointer<LocalFileRequest> self(this);
    if (!m_error.isError()) {
        Q_EMIT headersReceived();
        if (!self || m_released)
            return;
        // An empty file goes from headers to finished() without readyRead().
        if (bytesAvailable() > 0)
            Q_EMIT readyRead();
        if (!self || m_released)
            return;
    }
    // Set first, so that slots of finished() see isFinished() true.
    m_finished = true;
    Q_EMIT finished();
}
