// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "singlerequest.h"

#include "downloadcontext.h"
#include "transferrequest.h"

#include <utility>

SingleRequest::SingleRequest(QObject *parent)
    : QObject(parent)
{
    connect(&m_throttle, &ReadThrottle::ready, this, &SingleRequest::throttleReady);
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, &SingleRequest::onInactivity);
}

SingleRequest::~SingleRequest()
{
    drop();
}

void SingleRequest::start(DownloadContext *context, const QUrl &url, qint64 offset,
                          const QByteArray &validator)
{
    RequestOptions options;
    options.url = url;
    if (offset > 0) {
        options.headers.append({ "Range", "bytes=" + QByteArray::number(offset) + '-' });
        // Only the same version of the file may be continued.
        if (!validator.isEmpty())
            options.headers.append({ "If-Range", validator });
    }
    const DownloadSettings &settings = context->settings();
    options.maxRedirects = settings.maxRedirects;
    options.readBufferSize = settings.readBufferSize;
    m_request = context->transport()->get(options);
    connect(m_request.data(), &TransferRequest::headersReceived, this,
            &SingleRequest::headersReceived);
    connect(m_request.data(), &TransferRequest::readyRead, this, &SingleRequest::readyRead);
    connect(m_request.data(), &TransferRequest::finished, this, &SingleRequest::finished);
    m_inactivity.start(settings.inactivityTimeoutMs);
}

qint64 SingleRequest::read(char *data, qint64 max, bool paced)
{
    if (!m_request)
        return 0;
    if (paced && m_throttle.isLimited()) {
        // What the limits keep back stays in the transport; the throttle
        // says when to come back for it.
        max = m_throttle.take(qMin(max, m_request->bytesAvailable()));
        if (max <= 0)
            return 0;
    }
    return m_request->read(data, max);
}

TransferRequest *SingleRequest::take()
{
    TransferRequest *request = m_request;
    m_request = nullptr;
    m_throttle.stop();
    m_inactivity.stop();
    if (request)
        request->disconnect(this);
    return request;
}

void SingleRequest::drop()
{
    if (TransferRequest *request = take())
        request->release();
}

void SingleRequest::watch(int timeoutMs)
{
    if (timeoutMs >= 0)
        m_inactivity.start(timeoutMs);
    else
        m_inactivity.start();
}

void SingleRequest::holdWatch()
{
    m_held = m_inactivity.isActive();
    m_inactivity.stop();
}

void SingleRequest::releaseWatch()
{
    if (std::exchange(m_held, false) && m_request)
        m_inactivity.start();
}

void SingleRequest::onInactivity()
{
    // Data that the speed limits keep back in the transport is no silence
    // of the server's: it has more than the limits let through.
    if (m_throttle.isHolding()) {
        m_inactivity.start();
        return;
    }
    Q_EMIT silent();
}
