// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"

#include "downloadcontext.h"
#include "filenames.h"
#include "partattributes.h"
#include "ratelimiter.h"
#include "retryschedule.h"
#include "segmentedfetch.h"
#include "statefile.h"
#include "transferrequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
// Restarts from zero that one attempt may make before the server is taken
// to be unable to send the file at all.
const int MaxRestarts = 3;

} // namespace

Download::Download(const QUrl &url, DownloadContext *context, const QString &directory)
    : m_context(context)
    , m_url(url)
    , m_dir(directory)
    , m_limiter(std::make_shared<RateLimiter>())
{
    // Its connections share one part of the limit for all: the limit is
    // shared evenly among downloads, however many connections each has.
    m_single.setLimiters({ m_limiter, context ? context->sharedLimiter() : nullptr }, this);
    connect(&m_single, &SingleRequest::throttleReady, this, &Download::onThrottleReady);
    connect(&m_single, &SingleRequest::silent, this, &Download::onInactivity);
    connect(&m_single, &SingleRequest::headersReceived, this, &Download::onHeadersReceived);
    connect(&m_single, &SingleRequest::readyRead, this, &Download::onReadyRead);
    connect(&m_single, &SingleRequest::finished, this, &Download::onFinished);
    const QString fromUrl = FileNames::fromUrl(url);
    // Until the server names the file, the row shows where it comes from,
    // without what may be secret: user name, password, a signed query.
    setName(fromUrl.isEmpty() ? url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                                    | QUrl::RemoveFragment)
                              : FileNames::sanitize(fromUrl));

    connect(&m_digest, &StreamDigest::caughtUp, this, &Download::digestCaughtUp);
    connect(&m_rate, &RateMeter::due, this, [this] {
        setRate(m_rate.sample(m_bytes));
        setReceived(m_bytes);
    });
    m_lowSpeed.setSources([this] { return m_bytes; }, [this] { return isSlowOnPurpose(); });
    connect(&m_lowSpeed, &LowSpeedWatch::tooSlow, this, [this](const QString &reason) {
        failOrRetry(reason, HttpResponse::Outcome::Transient);
    });
    connect(&m_retry, &RetryPause::over, this, [this] {
        TransferStatus due = TransferStatus::of(TransferStatus::Reason::RetryDue, m_retry.reason());
        due.retry = m_retry.used();
        due.retries = maxRetries();
        setState(State::Waiting, due);
        if (m_context)
            m_context->schedule();
    });
    connect(&m_retry, &RetryPause::tick, this, &Download::onRetryTick);
    connect(&m_claim, &PartClaim::released, this, [this] {
        if (state() != State::Waiting)
            m_claim.stop();
        else if (m_context)
            m_context->schedule();
    });
    connect(&m_claim, &PartClaim::holderChanged, this, [this](const PartFile::Owner &owner) {
        if (state() != State::Waiting)
            m_claim.stop();
        else
            waitForOwner(owner);
    });
    if (!context)
        return;
    connect(context, &DownloadContext::limitsChanged, this, &Download::limitsChanged);
    connect(context, &DownloadContext::closing, this, &Download::detach);
    connect(context, &DownloadContext::promptStarted, &m_single, &SingleRequest::holdWatch);
    connect(context, &DownloadContext::promptEnded, &m_single, &SingleRequest::releaseWatch);
}

Download::~Download()
{
    dropReply();
    m_part.close();
    if (m_context)
        m_context->forget(this);
}

void Download::detach()
{
    stopSegments();
    m_context->disconnect(this);
    m_context = nullptr;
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
    return m_fileName + PartRecord::suffix();
}

int Download::maxRetries() const
{
    return m_context ? m_context->settings().maxRetries : 0;
}

qint64 Download::retryRemainingMs() const
{
    return m_retry.remainingMs(m_context ? m_context->settings().retryTimeScale : 1.0);
}

void Download::setChosenName(const QString &name)
{
    m_chosenName = name.isEmpty() ? QString() : FileNames::sanitize(name);
}

void Download::restore(const QString &fileName, State state, const TransferStatus &status,
                       qint64 total, qint64 received, bool confirmed)
{
    m_fileName = fileName;
    if (!fileName.isEmpty())
        setName(fileName);
    setTotalSize(total);
    setReceived(received);
    m_bytes = received;
    if (state == State::Finished && !confirmed)
        setConfirmed(false);
    setState(state, status);
}

void Download::start()
{
    if (state() != State::Waiting || isOnHold())
        return;
    setState(State::Connecting);

    const QString scheme = m_url.scheme();
    if (!isHttpUrl(m_url) && scheme != QLatin1String("file")) {
        fail(tr("unsupported URL scheme \"%1\"").arg(scheme));
        return;
    }
    QString error;
    if (!PartFile::makeFolder(m_dir.absolutePath(), &error)) {
        fail(tr("cannot create folder %1: %2")
                 .arg(QDir::toNativeSeparators(m_dir.absolutePath()), error));
        return;
    }
    if (m_context
        && m_checksum.needsLookup(m_url, m_context->settings().verifyPublishedChecksums)) {
        setState(State::Connecting,
                 TransferStatus::of(TransferStatus::Reason::LookingForChecksums,
                                    PublishedChecksums::listNames().constFirst()));
        m_checksum.lookUp(
            m_context->publishedChecksums(), m_url, this,
            [this] { return state() == State::Connecting; },
            [this] {
                // Whichever digest the file matched, the list's other one
                // says it may be the wrong file: nothing is fetched. Retry
                // asks for the list again, which may be fixed by then.
                if (m_checksum.isConflicting()) {
                    m_context->publishedChecksums()->forget(m_url);
                    fail(m_checksum.lookupReason());
                    return;
                }
                startRequest();
            });
        return;
    }
    startRequest();
}

void Download::startRequest()
{
    adoptSavedPart();
    if (checkPartOwner())
        sendRequest();
}

bool Download::checkPartOwner()
{
    if (m_fileName.isEmpty() || m_part.isOpen())
        return true;
    switch (m_claim.check(partFilePath(), filePath())) {
    case PartClaim::Check::Free:
        return true;
    case PartClaim::Check::Held:
        waitForOwner(m_claim.holder());
        return false;
    case PartClaim::Check::CompletedElsewhere: {
        const QString by = m_claim.completedBy();
        m_record.disown();
        m_bytes = QFileInfo(filePath()).size();
        setTotalSize(m_bytes);
        setReceived(m_bytes);
        setConfirmed(m_expected >= 0 && m_expected == m_bytes);
        TransferStatus completed = TransferStatus::of(TransferStatus::Reason::CompletedElsewhere);
        completed.holder = by;
        setState(State::Finished, completed);
        return false;
    }
    case PartClaim::Check::Gone:
        // Deleted, or finished under some other name: start afresh.
        m_fileName.clear();
        m_record.disown();
        m_validator.clear();
        m_expected = -1;
        m_segments.clear();
        return true;
    }
    return true;
}

void Download::waitForOwner(const PartFile::Owner &owner)
{
    stopActivity();
    dropReply();
    m_part.close();
    m_claim.wait(owner, partFilePath());
    TransferStatus held = TransferStatus::of(TransferStatus::Reason::HeldElsewhere);
    held.holder = m_claim.holderText();
    setState(State::Waiting, held);
    Q_EMIT heldElsewhere();
}

StateFile *Download::stateFile() const
{
    return m_context ? m_context->stateFile() : nullptr;
}

void Download::takeResume(const PartRecord::Resume &resume)
{
    m_fileName = resume.fileName;
    m_validator = resume.validator;
    m_expected = resume.total;
    m_segments = resume.segments;
    if (m_checksum.given().isNull() && !resume.checksum.isEmpty())
        m_checksum.setGiven(Checksum::parse(resume.checksum));
    setName(m_fileName);
}

void Download::adoptSavedPart()
{
    PartRecord::Resume found;
    if (m_record.adoptSaved(stateFile(), m_url, m_dir, m_fileName, &found))
        takeResume(found);
}

bool Download::adoptByAttribute(const QString &name)
{
    PartRecord::Resume found;
    if (!m_record.adoptByAttribute(m_url, m_dir, name, &found))
        return false;
    takeResume(found);
    return true;
}

bool Download::openPartFile(PartFile::Mode mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        switch (m_part.open(partFilePath(), mode)) {
        case PartFile::Result::Opened:
            return true;
        case PartFile::Result::Failed:
            fail(tr("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return false;
        case PartFile::Result::Locked:
            // Never written, truncated, renamed or deleted here.
            waitForOwner(m_part.owner());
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
            restart(tr("%1 had been replaced by a link").arg(linked));
            return false;
        }
        m_fileName = FileNames::unique(m_dir, m_fileName, PartRecord::suffix());
        mode = PartFile::Mode::Create;
    }
    fail(tr("no usable name for %1 in %2")
             .arg(m_fileName, QDir::toNativeSeparators(m_dir.absolutePath())));
    return false;
}

void Download::complete(const TransferStatus &note)
{
    stopActivity();
    dropReply();
    setReceived(m_bytes);
    setState(State::Finishing);
    // Whoever watches may have removed the row on the way.
    if (state() != State::Finishing)
        return;

    // Renamed only while this download holds the lock, and only after its
    // descriptor confirms the size: a .part someone else wrote into, or one
    // that is no longer at its name, never becomes a file.
    if (!m_part.isOpen() && !openPartFile(PartFile::Mode::Append))
        return;
    const qint64 size = m_part.size();
    if (size < 0) {
        fail(tr("cannot write %1: %2").arg(partName(), m_part.errorString()));
        return;
    }
    if (size != m_bytes) {
        fail(tr("%1 holds %2 bytes, not the %3 received").arg(partName()).arg(size).arg(m_bytes));
        return;
    }

    // The bytes are on the disk before the name says the file is whole,
    // and match their checksum (Completion).
    const Checksum expected = m_checksum.effective();
    const QByteArray streamed =
        !expected.isNull() && m_digest.algorithm() == expected.algorithm() && !isSegmented()
        ? m_digest.result(m_bytes)
        : QByteArray();
    m_completion.setNote(note);
    m_completion.start(
        m_context, &m_part, expected, m_bytes, streamed,
        isHttpUrl(m_url) ? PartAttributes::originUrl(m_url) : QByteArray(),
        [this](const QString &syncError, const std::shared_ptr<Completion::Check> &check) {
            finishComplete(syncError, check);
        });
}

void Download::finishComplete(const QString &syncError,
                              const std::shared_ptr<Completion::Check> &check)
{
    // Removed, paused or failed meanwhile: nothing more to do here.
    if (state() != State::Finishing || !m_part.isOpen())
        return;
    TransferStatus finished = m_completion.takeNote();
    if (!syncError.isEmpty()) {
        fail(tr("cannot write %1: %2").arg(partName(), syncError));
        return;
    }
    m_checksum.clearOutcome();
    if (check && !check->error.isEmpty()) {
        fail(tr("cannot read %1 for its checksum: %2").arg(partName(), check->error));
        return;
    }
    if (check && !check->matched()) {
        failChecksum(check->expected, check->digest);
        return;
    }

    // Never replaces an existing file; if the name was taken meanwhile,
    // take the next free one.
    QString finalName;
    const PartFile::Rename renamed = Completion::rename(&m_part, m_dir, m_fileName, &finalName);
    if (renamed == PartFile::Rename::Moved) {
        m_part.close();
        fail(PartFile::isLink(partFilePath()) ? tr("%1 was replaced by a link").arg(partName())
                                              : tr("the file %1 vanished").arg(partName()));
        return;
    }
    if (renamed != PartFile::Rename::Done) {
        fail(tr("cannot rename %1: %2").arg(partName(), m_part.errorString()));
        return;
    }
    if (!m_part.close()) {
        // The bytes may not all have reached the disk: not a file to keep
        // under its final name.
        const QString error = m_part.errorString();
        QFile::rename(m_dir.filePath(finalName), partFilePath());
        fail(tr("cannot write %1: %2").arg(partName(), error));
        return;
    }
    forgetPart();
    m_fileName = finalName;
    setName(m_fileName);
    setTotalSize(m_bytes);
    // Neither a length nor a range told how big the file is: a body cut
    // short (a chunked body whose framing breaks off, which Qt reports as
    // a normal end) cannot be told from a whole one.
    // A matching checksum confirms the file whole, stated size or not.
    m_checksum.settle(m_url);
    finished.checksum = m_checksum.outcome();
    setConfirmed(m_expected >= 0 || bool(check));
    setState(State::Finished, finished);
}

void Download::failChecksum(const Checksum &expected, const QByteArray &digest)
{
    // The next request starts from byte 0, and so does a later run, which
    // cannot continue a .part without its validator.
    m_restartFromZero = true;
    m_validator.clear();
    recordPart();
    fail(m_checksum.mismatch(m_context ? m_context->publishedChecksums() : nullptr, m_url, expected,
                             digest));
}

void Download::restart(const QString &why)
{
    dropReply();
    if (++m_restarts > MaxRestarts) {
        fail(tr("%1, again after %n fresh starts", nullptr, MaxRestarts).arg(why));
        return;
    }
    // Empty the .part now, so that the next request asks for byte 0 on; it
    // stays open and locked.
    if (!m_fileName.isEmpty() && QFileInfo::exists(partFilePath())
        && !PartFile::isLink(partFilePath())) {
        const PartFile::Result result = m_part.open(partFilePath(), PartFile::Mode::Truncate);
        if (result == PartFile::Result::Locked) {
            waitForOwner(m_part.owner());
            return;
        }
        if (result != PartFile::Result::Opened) {
            fail(tr("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return;
        }
    } else {
        m_part.close();
    }
    m_validator.clear();
    m_expected = -1;
    m_record.setAdopted(false);
    if (!m_segments.isEmpty()) {
        // The emptied .part must not be read by its old ranges later.
        m_segments.clear();
        if (m_record.isRecorded() && m_part.isOpen())
            recordPart();
    }
    m_note = TransferStatus::withNote(TransferStatus::Note::Restarted, why);
    setState(State::Connecting, m_note);
    sendRequest();
}

void Download::failOrRetry(const QString &reason, HttpResponse::Outcome outcome,
                           qint64 retryAfterMs)
{
    if (!RetrySchedule::mayRetry(outcome, m_retry.used(), maxRetries())) {
        fail(reason, outcome == HttpResponse::Outcome::Permanent ? 0 : m_retry.used());
        return;
    }
    // The .part stays open, and locked, through the pause: no other
    // download takes it over meanwhile.
    stopActivity();
    dropReply();
    m_restarts = 0;
    const qint64 base = m_context ? m_context->settings().retryDelayMs : 1000;
    const double scale = m_context ? m_context->settings().retryTimeScale : 1.0;
    const qint64 cap =
        m_context ? m_context->settings().maxServerPauseMs : DownloadSettings().maxServerPauseMs;
    const qint64 pause = RetrySchedule::pauseMs(m_retry.used() + 1, base, retryAfterMs, cap);
    m_retry.start(reason, pause, scale, retryAfterMs);
    setReceived(m_bytes);
    onRetryTick();
    // A pause of the server's may be long: the row says until when, and so
    // does stderr, for a run that no one watches.
    if (retryAfterMs >= 0 && m_context)
        Q_EMIT m_context->serverPause(name().isEmpty() ? m_url.toDisplayString() : name(),
                                      retryPending(pause));
}

TransferStatus Download::retryPending(qint64 leftMs) const
{
    TransferStatus pending =
        TransferStatus::of(TransferStatus::Reason::RetryPending, m_retry.reason());
    pending.retry = m_retry.used();
    pending.retries = maxRetries();
    pending.retryLeftMs = leftMs;
    if (m_retry.serverAskedMs() >= 0) {
        pending.serverAskedMs = m_retry.serverAskedMs();
        pending.serverPauseMs = m_retry.delayMs();
        pending.retryUntil = m_retry.until();
    }
    return pending;
}

void Download::onRetryTick()
{
    const qint64 left = retryRemainingMs();
    if (left < 0)
        return;
    setState(State::Waiting, retryPending(left));
}

void Download::pause()
{
    delete m_tlsProbe;
    if (state() == State::Waiting) {
        m_retry.stop();
        m_claim.stop();
        // Paused rows let others have the .part.
        if (!m_part.close()) {
            fail(tr("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return;
        }
        setState(State::Paused);
        return;
    }
    if (state() != State::Downloading && state() != State::Connecting)
        return;
    // Keep what has arrived, limit or not: the resume continues from the
    // end of the file.
    const bool written = writeAvailable(false);
    stopActivity();
    dropReply();
    if (!written)
        return;
    if (!m_part.close()) {
        fail(tr("cannot write %1: %2").arg(partName(), m_part.errorString()));
        return;
    }
    setReceived(m_bytes);
    setState(State::Paused);
}

void Download::resume()
{
    if (state() != State::Paused && state() != State::Failed)
        return;
    if (state() == State::Failed)
        m_checksum.lookAgain();
    m_note = TransferStatus();
    m_httpStatus = 0;
    m_retry.resetCount();
    m_restarts = 0;
    setState(State::Waiting);
    // On the next turn, with every other row resumed in this one.
    if (m_context)
        m_context->scheduleSoon();
}

bool Download::discardPartial(QString *error)
{
    delete m_tlsProbe;
    stopActivity();
    m_retry.stop();
    m_claim.stop();
    dropReply();
    bool ok = true;
    if (state() != State::Finished && !m_fileName.isEmpty()) {
        const PartClaim::Discard discarded = m_claim.discard(&m_part, partFilePath());
        ok = discarded == PartClaim::Discard::Deleted;
        if (error && discarded == PartClaim::Discard::Link)
            *error = tr("%1 is a link; left alone").arg(partName());
        else if (error && discarded == PartClaim::Discard::Held)
            *error = tr("%1 is being downloaded by %2; left alone")
                         .arg(partName(), m_claim.holderText());
        else if (error && discarded == PartClaim::Discard::Failed)
            *error = tr("cannot delete %1: %2").arg(partName(), m_part.errorString());
        m_part.close();
        // The record belongs to whoever holds the .part now.
        if (discarded != PartClaim::Discard::Held)
            forgetPart();
        m_bytes = 0;
        m_segments.clear();
        setReceived(0);
        setState(State::Failed, TransferStatus::of(TransferStatus::Reason::Cancelled));
    }
    return ok;
}

qint64 Download::rateLimit() const
{
    return m_limiter->rate();
}

void Download::setRateLimit(qint64 bytesPerSecond)
{
    const qint64 rate = qBound(qint64(0), bytesPerSecond, RateLimiter::MaxRate);
    if (rate == m_limiter->rate())
        return;
    m_limiter->setRate(rate, ReadThrottle::clockMs());
    limitsChanged();
    notify(Field::RateLimit);
}

void Download::limitsChanged()
{
    m_single.limitsChanged();
    if (m_fetch)
        m_fetch->limitsChanged();
}

void Download::fail(const QString &reason, int retriesUsed)
{
    stopActivity();
    dropReply();
    // What is in the .part file stays, and so does its record: a retry, or
    // a later run, continues from it, and no file under its final name is
    // touched.
    m_part.close();
    setReceived(m_bytes);
    TransferStatus failed = TransferStatus::failed(reason, m_httpStatus);
    failed.retry = retriesUsed;
    setState(State::Failed, failed);
}

void Download::stopActivity()
{
    m_single.unwatch();
    m_rate.stop();
    m_lowSpeed.stop();
}

void Download::watchSpeed()
{
    if (m_context && !m_lowSpeed.isActive())
        m_lowSpeed.start(m_context->settings().lowSpeedLimit, m_context->settings().lowSpeedTimeMs);
}

bool Download::isSlowOnPurpose() const
{
    if (m_digest.isCatchingUp() || !m_context)
        return true;
    const qint64 bound = m_context->settings().lowSpeedLimit;
    if (m_limiter->isLimited() && m_limiter->rate() < bound)
        return true;
    // The limit for all, shared among the connections that read under it.
    const RateLimiter &shared = *m_context->sharedLimiter();
    return shared.isLimited() && shared.rate() / qMax(1, shared.readerCount()) < bound;
}

void Download::dropReply()
{
    stopSegments();
    m_single.drop();
}

void Download::recordPart()
{
    m_record.record(
        stateFile(), &m_part, m_url, partFilePath(),
        { m_fileName, m_validator, m_expected, m_segments, m_checksum.given().toString() });
}

void Download::forgetPart()
{
    m_record.forget(stateFile(), partFilePath());
}
