// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "downloadcontext.h"

#include "ratelimiter.h"

DownloadContext::DownloadContext(RequestTransport *transport, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_hooks(std::move(hooks))
    , m_sharedLimiter(std::make_shared<RateLimiter>())
{
    // Syncs of different files overlap on the disk; a few at a time is
    // where more stop helping.
    m_diskThreads.setMaxThreadCount(8);
}

DownloadContext::~DownloadContext() = default;

QByteArray &DownloadContext::readBlock()
{
    if (m_readBlock.isEmpty())
        m_readBlock.resize(int(qMin<qint64>(m_settings.readBufferSize, 1024 * 1024)));
    return m_readBlock;
}

void DownloadContext::runOnDisk(std::function<void()> job)
{
    m_diskThreads.start(std::move(job));
}
