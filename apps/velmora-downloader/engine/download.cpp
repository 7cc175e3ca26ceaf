// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"

#include "downloadmanager.h"
#include "filenames.h"
#include "resumedecision.h"
#include "retryschedule.h"
#include "statefile.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>


namespace {
const int RateSampleMs = 250;
const int RateWindowMs = 1000;
const QString PartSuffix = QStringLiteral(".part");
// Restarts from zero that one attempt may make before the server is taken
// to be unable to send the file at all.
const int MaxRestarts = 3;

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString describeSize(qint64 bytes)
{
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString seconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'g', 3);
}
} // namespace

Download::Download(const QUrl &url, DownloadManager *manager, const QString &directory)
    : m_manager(manager)
    , m_url(url)
    , m_dir(directory.isEmpty() ? manager->outputDirectory() : directory)
{
    const QString fromUrl = FileNames::fromUrl(url);
    setName(fromUrl.isEmpty() ? url.toDisplayString() : FileNames::sanitize(fromUrl));

    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, &Download::onInactivity);
    m_rateTimer.setInterval(RateSampleMs);
    connect(&m_rateTimer, &QTimer::timeout, this, &Download::sampleRate);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        m_retryTick.stop();
        setState(State::Waiting,
                 QStringLiteral("Retrying (%1 of %2): %3")
                     .arg(m_retriesUsed)
                     .arg(maxRetries())
                     .arg(m_retryReason));
        if (m_manager)
            m_manager->schedule();
    });
    connect(&m_retryTick, &QTimer::timeout, this, &Download::onRetryTick);
}

Download::~Download()
{
    dropReply();
    m_part.close();
    if (m_manager)
        m_manager->forget(this);
}

QString Download::filePath() const
{
    return m_fileName.isEmpty() ? QString() : m_dir.filePath(m_fileName);
}

QString Download::partFilePath() const
{
    return m_fileName.isEmpty() ? QString() : m_dir.filePath(partName());
}

QString Download::partName() const
{
    return m_fileName + PartSuffix;
}

int Download::maxRetries() const
{
    return m_manager ? m_manager->maxRetries() : 0;
}

qint64 Download::retryRemainingMs() const
{
    if (!m_retryTimer.isActive())
        return -1;
    const double scale = m_manager ? m_manager->retryTimeScale() : 1.0;
    const qint64 elapsed = scale > 0 ? qint64(double(m_retryClock.elapsed()) / scale) : 0;
    return qMax(qint64(0), m_retryDelayMs - elapsed);
}

void Download::restore(const QString &fileName, State state, const QString &statusText,
                       qint64 total, qint64 received)
{
    m_fileName = fileName;
    if (!fileName.isEmpty())
        setName(fileName);
    setTotalSize(total);
    setReceived(received);
    m_bytes = received;
    if (state == State::Finished && statusText.startsWith(QLatin1String("Unconfirmed")))
        setConfirmed(false);
    setState(state, statusText);
}

void Download::start()
{
    if (state() != State::Waiting || isRetryPending())
        return;
    setState(State::Connecting);

    const QString scheme = m_url.scheme();
    if (!isHttp(m_url) && scheme != QLatin1String("file")) {
        fail(QStringLiteral("unsupported URL scheme \"%1\"").arg(scheme));
        return;
    }
    if (!QDir().mkpath(m_dir.absolutePath())) {
        fail(QStringLiteral("cannot create folder %1")
                 .arg(QDir::toNativeSeparators(m_dir.absolutePath())));
        return;
    }
    adoptSavedPart();
    sendRequest();
}

void Download::adoptSavedPart()
{
    StateFile *state = m_manager ? m_manager->stateFile() : nullptr;
    // Only once, and not for a .part this run wrote itself.
    if (!state || m_adopted || m_recorded)
        return;
    const QString ownPart =
        m_fileName.isEmpty() ? QString() : QFileInfo(partFilePath()).absoluteFilePath();
    for (const StateFile::Part &saved : state->partsFor(m_url, m_dir.absolutePath())) {
        // A row brought back from the saved list knows its file already.
        if (!ownPart.isEmpty() && saved.partPath != ownPart)
            continue;
        const QFileInfo info(saved.partPath);
        if (PartFile::isLink(saved.partPath) || !info.isFile()) {
            // Gone, or replaced by something that is not ours.
            state->removePart(saved.partPath);
            continue;
        }
        if (m_manager->isPartInUse(saved.partPath, this))
            continue;
        QString name = info.fileName();
        name.chop(PartSuffix.size());
        m_fileName = name;
        m_validator = saved.validator;
        m_expected = saved.total;
        m_adopted = true;
        m_recorded = true;
        setName(m_fileName);
        return;
    }
}

void Download::sendRequest()
{
    qint64 kept = 0;
    if (!m_fileName.isEmpty()) {
        if (PartFile::isLink(partFilePath())) {
            // Someone replaced our .part with a link: never write through
            // it, and start again under a name of our own.
            m_note = QStringLiteral(" (restarted: %1 had been replaced by a link)").arg(partName());
            forgetPart();
            m_fileName.clear();
            m_adopted = false;
        } else {
            kept = QFileInfo(partFilePath()).size();
        }
    }
    m_offset = isHttp(m_url) ? kept : 0;
    if (kept > 0 && m_offset == 0)
        m_note = QStringLiteral(" (restarted: file URLs cannot resume)");
    // A part from an earlier run may only be continued if the server can
    // tell whether it is still the same file.
    if (m_offset > 0 && m_adopted && m_validator.isEmpty()) {
        m_note =
            QStringLiteral(" (restarted: the saved part cannot be checked against the server)");
        m_offset = 0;
    }
    m_bytes = m_offset;
    m_headersHandled = false;

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_manager->maxRedirects());
    // The bytes of the file as the server stores them: left to itself Qt
    // asks for gzip and unpacks it, which would turn a .tar.gz served with
    // Content-Encoding: gzip into a .tar, and break sizes and ranges.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("velmora-downloader/1.0"));
    if (m_offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
        // Only the same version of the file may be continued.
        if (!m_validator.isEmpty())
            request.setRawHeader("If-Range", m_validator);
    }

    m_reply = m_manager->network()->get(request);
    // Without a bound Qt's network thread hands everything it can read to
    // this thread at once: memory then grows with the gap between network
    // and disk speed. With it, a slow disk stops the reading, and TCP's own
    // flow control slows the sender.
    m_reply->setReadBufferSize(m_manager->readBufferSize());
    m_buffer.resize(int(qMin<qint64>(m_manager->readBufferSize(), 1024 * 1024)));
    connect(m_reply.data(), &QNetworkReply::metaDataChanged, this, &Download::onMetaDataChanged);
    connect(m_reply.data(), &QIODevice::readyRead, this, &Download::onReadyRead);
    connect(m_reply.data(), &QNetworkReply::finished, this, &Download::onFinished);

    // The request's start is the first sample, so bytes that arrive before
    // the first tick count towards the rate.
    m_samples = { qMakePair(qint64(0), m_bytes) };
    m_clock.start();
    m_inactivity.start(m_manager->inactivityTimeoutMs());
}

void Download::onMetaDataChanged()
{
    m_inactivity.start();
    handleHeaders();
}

bool Download::handleHeaders()
{
    if (m_headersHandled)
        return true;

    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect that Qt is following: its headers and body are not the file's.
    if (status >= 300 && status < 400 && !m_reply->isFinished())
        return true;
    m_headersHandled = true;
    if (status >= 300 && !(status == 416 && m_offset > 0)) {
        const QString text = HttpResponse::statusText(
            status, m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        const qint64 retryAfter = HttpResponse::retryAfterMs(m_reply->rawHeader("Retry-After"),
                                                             QDateTime::currentDateTimeUtc());
        failOrRetry(text,
                    status < 400 ? HttpResponse::Outcome::Permanent
                                 : HttpResponse::classifyStatus(status),
                    retryAfter);
        return false;
    }

    ResumeDecision::Request asked;
    asked.offset = m_offset;
    asked.validator = m_validator;
    asked.expected = m_expected;
    ResumeDecision::Response answer;
    answer.status = status;
    answer.contentRange = m_reply->rawHeader("Content-Range");
    answer.validator =
        HttpResponse::validator(m_reply->rawHeader("ETag"), m_reply->rawHeader("Last-Modified"));
    answer.contentLength = HttpResponse::contentLength(m_reply->rawHeader("Content-Length"));
    if (answer.contentLength < 0 && m_url.isLocalFile())
        answer.contentLength = QFileInfo(m_url.toLocalFile()).size();
    const ResumeDecision::Decision decision = ResumeDecision::decide(asked, answer);

    PartFile::Mode mode = PartFile::Mode::Create;
    switch (decision.action) {
    case ResumeDecision::Action::Complete:
        m_bytes = m_offset;
        m_expected = decision.total;
        complete(decision.note);
        return false;
    case ResumeDecision::Action::Restart:
        restart(decision.reason);
        return false;
    case ResumeDecision::Action::Fail:
        failOrRetry(decision.reason, HttpResponse::Outcome::Permanent);
        return false;
    case ResumeDecision::Action::Append:
        mode = PartFile::Mode::Append;
        break;
    case ResumeDecision::Action::StartOver:
        m_offset = 0;
        m_bytes = 0;
        mode = PartFile::Mode::Truncate;
        break;
    case ResumeDecision::Action::Write:
        // Our own .part, from a run that restarts.
        if (!m_fileName.isEmpty() && QFileInfo::exists(partFilePath()))
            mode = PartFile::Mode::Truncate;
        break;
    }
    m_note = decision.action == ResumeDecision::Action::Write ? m_note : decision.note;
    m_validator = decision.validator;
    m_expected = decision.total;
    const qint64 total = decision.total;

    if (m_fileName.isEmpty()) {
        QString candidate =
            FileNames::fromContentDisposition(m_reply->rawHeader("Content-Disposition"));
        if (candidate.isEmpty())
            candidate = FileNames::fromUrl(m_reply->url());
        if (candidate.isEmpty())
            candidate = FileNames::fromUrl(m_url);
        m_fileName = FileNames::unique(m_dir, FileNames::sanitize(candidate), PartSuffix);
    }
    if (!openPartFile(mode))
        return false;
    recordPart();

    setName(m_fileName);
    setTotalSize(total);
    setReceived(m_bytes);
    setState(State::Downloading, QStringLiteral("Downloading") + m_note);
    m_rateTimer.start();
    return true;
}

bool Download::openPartFile(PartFile::Mode mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        switch (m_part.open(partFilePath(), mode)) {
        case PartFile::Result::Opened:
            return true;
        case PartFile::Result::Failed:
            fail(QStringLiteral("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return false;
        case PartFile::Result::IsLink:
            break;
        }
        // Our .part is a link now, of whatever kind: writing through it
        // would change some other file. Bytes meant for the end of that
        // file are of no use in a new one.
        forgetPart();
        if (mode == PartFile::Mode::Append) {
            const QString linked = partName();
            m_fileName.clear();
            restart(QStringLiteral("%1 had been replaced by a link").arg(linked));
            return false;
        }
        m_fileName = FileNames::unique(m_dir, m_fileName, PartSuffix);
        mode = PartFile::Mode::Create;
    }
    fail(QStringLiteral("no usable name for %1 in %2")
             .arg(m_fileName, QDir::toNativeSeparators(m_dir.absolutePath())));
    return false;
}

void Download::onReadyRead()
{
    m_inactivity.start();
    if (!handleHeaders())
        return;
    if (!m_headersHandled) {
        m_reply->readAll(); // a redirect's body
        return;
    }
    writeAvailable();
}

bool Download::writeAvailable()
{
    while (m_reply && m_part.isOpen()) {
        const qint64 read = m_reply->read(m_buffer.data(), m_buffer.size());
        if (read <= 0)
            return true;
        if (!m_part.write(m_buffer.constData(), read)) {
            fail(QStringLiteral("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return false;
        }
        m_bytes += read;
    }
    return true;
}

void Download::onFinished()
{
    if (!m_reply)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError && !handleHeaders())
        return;
    if (!writeAvailable())
        return;
    if (error != QNetworkReply::NoError) {
        // An HTTP error status tells more than the reply's own text.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 400 && !m_headersHandled) {
            handleHeaders();
            return;
        }
        // Qt reports a redirect it will not follow (no Location, or a
        // scheme other than http and https) as an unknown protocol.
        if (error == QNetworkReply::ProtocolUnknownError && isHttp(m_url)) {
            fail(HttpResponse::redirectFailureText(status, m_reply->rawHeader("Location")));
            return;
        }
        failOrRetry(HttpResponse::errorText(error, m_reply->errorString()),
                    HttpResponse::classifyError(error));
        return;
    }
    if (m_expected >= 0 && m_bytes < m_expected) {
        failOrRetry(QStringLiteral("incomplete: %1 of %2 bytes").arg(m_bytes).arg(m_expected),
                    HttpResponse::Outcome::Transient);
        return;
    }
    if (m_expected >= 0 && m_bytes > m_expected) {
        fail(QStringLiteral("the server sent %1 bytes, more than the %2 it stated")
                 .arg(m_bytes)
                 .arg(m_expected));
        return;
    }
    complete();
}

void Download::complete(const QString &note)
{
    stopActivity();
    dropReply();
    setReceived(m_bytes);
    setState(State::Finishing);
    // Whoever watches may have removed the row on the way.
    if (state() != State::Finishing)
        return;

    // The bytes are on the disk before the name says the file is whole: a
    // crash or a power cut just after the rename must not leave a final
    // name over a file of zeros or of nothing. One sync per finished file,
    // never one per write. It can take a while, so it runs on one of the
    // manager's disk threads while other downloads go on.
    m_completeNote = note;
    if (m_part.isOpen() && m_manager) {
        m_manager->syncAndClose(this, std::move(m_part));
        return;
    }
    if (m_part.isOpen()) {
        const bool synced = m_part.sync();
        QString error = synced ? QString() : m_part.errorString();
        if (!m_part.close() && synced)
            error = m_part.errorString();
        finishComplete(error);
        return;
    }
    // A .part an earlier run left, found whole.
    if (PartFile::isLink(partFilePath())) {
        fail(QStringLiteral("%1 was replaced by a link").arg(partName()));
        return;
    }
    QString error;
    if (!PartFile::sync(partFilePath(), &error)) {
        fail(QStringLiteral("cannot write %1: %2").arg(partName(), error));
        return;
    }
    finishComplete(QString());
}

void Download::finishComplete(const QString &syncError)
{
    if (state() != State::Finishing)
        return;
    const QString note = m_completeNote;
    m_completeNote.clear();
    if (!syncError.isEmpty()) {
        fail(QStringLiteral("cannot write %1: %2").arg(partName(), syncError));
        return;
    }
    if (PartFile::isLink(partFilePath())) {
        fail(QStringLiteral("%1 was replaced by a link").arg(partName()));
        return;
    }

    // rename() never replaces an existing file; if the name was taken
    // meanwhile, take the next free one.
    QString finalName;
    QFile part(partFilePath());
    for (;;) {
        finalName = FileNames::unique(m_dir, m_fileName);
        if (part.rename(m_dir.filePath(finalName)))
            break;
        if (!part.exists()) {
            fail(QStringLiteral("the file %1 vanished").arg(partName()));
            return;
        }
        if (!QFileInfo::exists(m_dir.filePath(finalName))) {
            fail(QStringLiteral("cannot rename %1: %2").arg(partName(), part.errorString()));
            return;
        }
    }
    forgetPart();
    m_fileName = finalName;
    setName(m_fileName);
    setTotalSize(m_bytes);
    // Neither a length nor a range told how big the file is: a body cut
    // short (a chunked body whose framing breaks off, which Qt reports as
    // a normal end) cannot be told from a whole one.
    const bool confirmed = m_expected >= 0;
    setConfirmed(confirmed);
    if (confirmed)
        setState(State::Finished, QStringLiteral("Finished") + note);
    else
        setState(State::Finished,
                 QStringLiteral("Unconfirmed: the server did not state the size (%1 saved)")
                     .arg(describeSize(m_bytes)));
}

void Download::restart(const QString &why)
{
    dropReply();
    m_part.close();
    if (++m_restarts > MaxRestarts) {
        fail(QStringLiteral("%1, again after %2 fresh starts").arg(why).arg(MaxRestarts));
        return;
    }
    // Empty the .part now, so that the next request asks for byte 0 on.
    if (!m_fileName.isEmpty() && QFileInfo::exists(partFilePath())
        && !PartFile::isLink(partFilePath())) {
        if (m_part.open(partFilePath(), PartFile::Mode::Truncate) != PartFile::Result::Opened) {
            fail(QStringLiteral("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return;
        }
        m_part.close();
    }
    m_validator.clear();
    m_expected = -1;
    m_adopted = false;
    m_note = QStringLiteral(" (restarted: %1)").arg(why);
    setState(State::Connecting, QStringLiteral("Connecting") + m_note);
    sendRequest();
}

void Download::failOrRetry(const QString &reason, HttpResponse::Outcome outcome,
                           qint64 retryAfterMs)
{
    if (!RetrySchedule::mayRetry(outcome, m_retriesUsed, maxRetries())) {
        fail(outcome == HttpResponse::Outcome::Permanent
                 ? reason
                 : RetrySchedule::failureText(reason, m_retriesUsed));
        return;
    }
    stopActivity();
    dropReply();
    if (!m_part.close()) {
        fail(QStringLiteral("cannot write %1: %2").arg(partName(), m_part.errorString()));
        return;
    }
    ++m_retriesUsed;
    m_retryReason = reason;
    m_restarts = 0;
    const qint64 base = m_manager ? m_manager->retryDelayMs() : 1000;
    m_retryDelayMs = RetrySchedule::pauseMs(m_retriesUsed, base, retryAfterMs);
    const double scale = m_manager ? m_manager->retryTimeScale() : 1.0;
    m_retryClock.start();
    m_retryTimer.start(RetrySchedule::timerMs(m_retryDelayMs, scale));
    m_retryTick.start(qMax(10, int(qMin(1000.0 * scale, 1000.0))));
    setReceived(m_bytes);
    onRetryTick();
}

void Download::onRetryTick()
{
    const qint64 left = retryRemainingMs();
    if (left < 0)
        return;
    setState(State::Waiting,
             RetrySchedule::waitingText(left, m_retriesUsed, maxRetries(), m_retryReason));
}

void Download::pause()
{
    if (state() == State::Waiting) {
        m_retryTimer.stop();
        m_retryTick.stop();
        setState(State::Paused);
        return;
    }
    if (state() != State::Downloading && state() != State::Connecting)
        return;
    // Keep what has arrived: the resume continues from the end of the file.
    const bool written = writeAvailable();
    stopActivity();
    dropReply();
    if (!written)
        return;
    if (!m_part.close()) {
        fail(QStringLiteral("cannot write %1: %2").arg(partName(), m_part.errorString()));
        return;
    }
    setReceived(m_bytes);
    setState(State::Paused);
}

void Download::resume()
{
    if (state() != State::Paused && state() != State::Failed)
        return;
    m_note.clear();
    m_retriesUsed = 0;
    m_restarts = 0;
    setState(State::Waiting);
    if (m_manager)
        m_manager->schedule();
}

bool Download::discardPartial(QString *error)
{
    stopActivity();
    m_retryTimer.stop();
    m_retryTick.stop();
    dropReply();
    m_part.close();
    bool ok = true;
    if (state() != State::Finished && !m_fileName.isEmpty()) {
        const QString path = partFilePath();
        // A link there is not ours to delete, nor is what it points to.
        if (PartFile::isLink(path)) {
            ok = false;
            if (error)
                *error = QStringLiteral("%1 is a link; left alone").arg(partName());
        } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
            ok = false;
            if (error)
                *error = QStringLiteral("cannot delete %1").arg(partName());
        }
        forgetPart();
        m_bytes = 0;
        setReceived(0);
        setState(State::Failed, QStringLiteral("Cancelled"));
    }
    return ok;
}

void Download::onInactivity()
{
    const QString limit = seconds(m_inactivity.interval());
    // Qt says nothing until the whole header is in, so a server that sends
    // an endless header looks the same as one that is silent.
    failOrRetry(m_headersHandled
                    ? QStringLiteral("timed out: no data for %1 s").arg(limit)
                    : QStringLiteral("timed out: no complete response within %1 s").arg(limit),
                HttpResponse::Outcome::Transient);
}

void Download::sampleRate()
{
    const qint64 now = m_clock.elapsed();
    m_samples.append(qMakePair(now, m_bytes));
    // Keep one sample at least a window old as the baseline.
    while (m_samples.size() > 2 && now - m_samples.at(1).first >= RateWindowMs)
        m_samples.removeFirst();
    const auto &base = m_samples.first();
    const qint64 span = now - base.first;
    setRate(span > 0 ? (m_bytes - base.second) * 1000 / span : 0);
    setReceived(m_bytes);
}

void Download::fail(const QString &reason)
{
    stopActivity();
    dropReply();
    // What is in the .part file stays, and so does its record: a retry, or
    // a later run, continues from it, and no file under its final name is
    // touched.
    m_part.close();
    setReceived(m_bytes);
    setState(State::Failed, QStringLiteral("Failed: ") + reason);
}

void Download::stopActivity()
{
    m_inactivity.stop();
    m_rateTimer.stop();
}

void Download::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    // A reply that carries an error status fails on its own a moment later;
    // aborting it first makes Qt report two errors for it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isRunning() && (status >= 400 || reply->error() != QNetworkReply::NoError)) {
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return;
    }
    reply->abort();
    reply->deleteLater();
}

void Download::recordPart()
{
    StateFile *state = m_manager ? m_manager->stateFile() : nullptr;
    if (!state || !isHttp(m_url))
        return;
    StateFile::Part part;
    part.partPath = QFileInfo(partFilePath()).absoluteFilePath();
    part.url = m_url;
    part.validator = m_validator;
    part.total = m_expected;
    state->putPart(part);
    m_recorded = true;
}

void Download::forgetPart()
{
    StateFile *state = m_manager ? m_manager->stateFile() : nullptr;
    if (!state || !m_recorded || m_fileName.isEmpty())
        return;
    state->removePart(QFileInfo(partFilePath()).absoluteFilePath());
    m_recorded = false;
}
