// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Download's side of several connections per file: when to split, how a
// plan is continued, and what the connections' news means for the row. The
// connections themselves are SegmentedFetch's.

#include "download.h"

#include "downloadcontext.h"
#include "segmentedfetch.h"
#include "transferrequest.h"

#include <QFileInfo>
#include <QLocale>

namespace {
// Whether an Accept-Ranges value offers byte ranges ("bytes", perhaps in a
// list; "none" says the opposite).
bool offersByteRanges(const QByteArray &value)
{
    for (const QByteArray &unit : value.split(',')) {
        if (unit.trimmed().toLower() == "bytes")
            return true;
    }
    return false;
}
} // namespace

int Download::connectionCount() const
{
    if (m_fetch)
        return m_fetch->connectionCount();
    return m_single.request() ? 1 : 0;
}

bool Download::startSegments(int status)
{
    if (!m_context || m_context->settings().connectionsPerFile < 2 || m_singleConnection
        || !m_segments.isEmpty() || !m_single.request())
        return false;
    const QString scheme = m_url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Ranges of one version only: without a validator, If-Range cannot keep
    // a range of a changed file from joining those of the old one.
    if (m_expected <= 0 || m_validator.isEmpty())
        return false;
    // A 206 answers a range already; else the server says it takes them.
    if (status != 206 && !offersByteRanges(m_single.request()->header("Accept-Ranges")))
        return false;
    // This reply goes on as the first range, from what the .part holds.
    const SegmentPlan::Segments plan =
        SegmentPlan::split(m_expected, m_context->settings().connectionsPerFile,
                           m_context->settings().minSegmentSize, m_offset);
    if (plan.size() < 2)
        return false;
    m_segments = plan;
    // The connections read under the limits, and watch for silence, on
    // their own from now on.
    TransferRequest *first = m_single.take();
    recordPart();
    runSegments(first);
    return true;
}

bool Download::resumeSegments()
{
    if (m_segments.isEmpty() || m_fetch)
        return false;
    const QString scheme = m_url.scheme();
    const bool http = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const QFileInfo info(m_fileName.isEmpty() ? QString() : partFilePath());
    if (!m_context || !http || m_fileName.isEmpty() || m_validator.isEmpty() || m_expected <= 0
        || PartFile::isLink(info.filePath()) || !info.isFile()) {
        // Nothing the plan can describe: the file starts again.
        m_segments.clear();
        return false;
    }
    if (info.size() > m_expected) {
        restart(tr("the saved part was longer than the file on the server"));
        return true;
    }
    if (!m_part.isOpen() && !openPartFile(PartFile::Mode::Append))
        return true;
    m_bytes = SegmentPlan::held(m_segments);
    m_headersHandled = true;
    setTotalSize(m_expected);
    setReceived(m_bytes);
    m_rate.restart(m_bytes);
    runSegments(nullptr);
    return true;
}

void Download::runSegments(TransferRequest *first)
{
    auto *fetch =
        new SegmentedFetch(m_context, m_url, m_validator, m_expected, &m_part, &m_segments, this);
    m_fetch = fetch;
    fetch->setLimiters({ m_limiter, m_context->sharedLimiter() }, this);
    connect(fetch, &SegmentedFetch::receiving, this, [this] {
        if (state() == State::Connecting)
            setState(State::Downloading, m_note);
        m_rate.start();
        watchSpeed();
    });
    connect(fetch, &SegmentedFetch::progressed, this, [this] {
        const qint64 held = SegmentPlan::held(m_segments);
        // Fewer than before: a fall-back to one connection fetches again
        // what others held; the rate starts afresh rather than go negative.
        if (held < m_bytes)
            m_rate.rebase(held);
        m_bytes = held;
    });
    connect(fetch, &SegmentedFetch::retrying, this,
            [this](int waiting, int connections, const QString &reason) {
                if (state() != State::Downloading && state() != State::Connecting)
                    return;
                if (waiting == 0) {
                    setState(state(), m_note);
                    return;
                }
                TransferStatus retrying =
                    TransferStatus::of(TransferStatus::Reason::RetryingConnections, reason);
                retrying.waitingConnections = waiting;
                retrying.connections = connections;
                setState(state(), retrying);
            });
    connect(fetch, &SegmentedFetch::checkpoint, this, [this] {
        if (m_part.isOpen())
            recordPart();
    });
    connect(fetch, &SegmentedFetch::finished, this, [this] {
        m_bytes = SegmentPlan::held(m_segments);
        complete();
    });
    connect(fetch, &SegmentedFetch::failed, this, [this](const QString &reason) { fail(reason); });
    connect(fetch, &SegmentedFetch::restartNeeded, this,
            [this](const QString &why, bool singleConnection) {
                if (singleConnection)
                    m_singleConnection = true;
                restart(why);
            });
    fetch->start(first);
}

void Download::stopSegments()
{
    if (!m_fetch)
        return;
    SegmentedFetch *fetch = m_fetch;
    m_fetch = nullptr;
    fetch->disconnect(this);
    fetch->stop();
    // Perhaps in one of its own signals.
    fetch->deleteLater();
    m_bytes = SegmentPlan::held(m_segments);
    // How far each range got, for Retry or a later run; a whole file is
    // about to lose its record anyway.
    if (m_part.isOpen() && !SegmentPlan::isComplete(m_segments))
        recordPart();
}
