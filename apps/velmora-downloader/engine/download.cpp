// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"

#include "downloadcontext.h"
#include "filenames.h"
#include "partattributes.h"
#include "ratelimiter.h"
#include "resumedecision.h"
#include "retryschedule.h"
#include "segmentedfetch.h"
#include "statefile.h"
#include "tls.h"
#include "transferrequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {
const QString PartSuffix = PartRecord::suffix();
// Restarts from zero that one attempt may make before the server is taken
// to be unable to send the file at all.
const int MaxRestarts = 3;

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString describeSize(qint64 bytes)
{
    return QCoreApplication::translate("Download", "%1 bytes").arg(bytes);
}

// A finished file whose size no one stated. The saved list keeps that as a
// flag; lists written before it had only this text, in the language of the
// run that wrote them.
QString unconfirmedCompletedBy()
{
    return QCoreApplication::translate("Download", "Unconfirmed: completed by %1 (%2 saved)");
}

QString unconfirmedSizeNotStated()
{
    return QCoreApplication::translate("Download",
                                       "Unconfirmed: the server did not state the size (%1 saved)");
}

bool isUnconfirmedText(const QString &text)
{
    const QString templates[] = { unconfirmedCompletedBy(), unconfirmedSizeNotStated() };
    for (const QString &shown : templates) {
        const QString start = shown.left(shown.indexOf(QLatin1Char('%')));
        if (!start.isEmpty() && text.startsWith(start))
            return true;
    }
    return text.startsWith(QLatin1String("Unconfirmed"));
}

QString seconds(qint64 ms)
{
    return QLocale().toString(double(ms) / 1000.0, 'g', 3);
}
} // namespace

Download::Download(const QUrl &url, DownloadContext *context, const QString &directory)
    : m_context(context)
    , m_url(url)
    , m_dir(directory)
    , m_limiter(std::make_shared<RateLimiter>())
{
    m_single.setLimiters({ m_limiter, context ? context->sharedLimiter() : nullptr });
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
    connect(&m_retry, &RetryPause::over, this, [this] {
        setState(State::Waiting,
                 tr("Retrying (%1 of %2): %3")
                     .arg(m_retry.used())
                     .arg(maxRetries())
                     .arg(m_retry.reason()));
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
    return m_fileName + PartSuffix;
}

int Download::maxRetries() const
{
    return m_context ? m_context->settings().maxRetries : 0;
}

qint64 Download::retryRemainingMs() const
{
    return m_retry.remainingMs(m_context ? m_context->settings().retryTimeScale : 1.0);
}

void Download::restore(const QString &fileName, State state, const QString &statusText,
                       qint64 total, qint64 received, bool unconfirmed)
{
    m_fileName = fileName;
    if (!fileName.isEmpty())
        setName(fileName);
    setTotalSize(total);
    setReceived(received);
    m_bytes = received;
    // Lists written before the flag say it only in their text.
    if (state == State::Finished && (unconfirmed || isUnconfirmedText(statusText)))
        setConfirmed(false);
    setState(state, statusText);
}

void Download::start()
{
    if (state() != State::Waiting || isOnHold())
        return;
    setState(State::Connecting);

    const QString scheme = m_url.scheme();
    if (!isHttp(m_url) && scheme != QLatin1String("file")) {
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
        setState(
            State::Connecting,
            tr("Connecting (looking for %1)").arg(PublishedChecksums::listNames().constFirst()));
        m_checksum.lookUp(
            m_context->publishedChecksums(), m_url, this,
            [this] { return state() == State::Connecting; }, [this] { startRequest(); });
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

void Download::startDigest(PartFile::Mode mode)
{
    if (!m_digest.prepare(m_checksum.effective().algorithm(), mode == PartFile::Mode::Append,
                          m_offset, &m_part, m_context, [this] { return m_bytes; }))
        return;
    m_single.unwatch();
    setState(State::Downloading, tr("Downloading (reading the saved part for its checksum)"));
}

void Download::digestCaughtUp()
{
    if (!m_single.request())
        return;
    if (state() == State::Downloading)
        setState(State::Downloading, stateName(State::Downloading) + m_note);
    m_single.watch(m_context ? m_context->settings().inactivityTimeoutMs : -1);
    if (!writeAvailable())
        return;
    if (m_single.request() && m_single.request()->isFinished())
        onFinished();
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
        const bool confirmed = m_expected >= 0 && m_expected == m_bytes;
        setConfirmed(confirmed);
        if (confirmed)
            setState(State::Finished, tr("Finished (completed by %1)").arg(by));
        else
            setState(State::Finished, unconfirmedCompletedBy().arg(by, describeSize(m_bytes)));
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
    const QString text = tr("Waiting: already being downloaded by %1").arg(m_claim.holderText());
    setState(State::Waiting, text);
    Q_EMIT heldElsewhere(text);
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

void Download::sendRequest()
{
    qint64 kept = 0;
    if (!m_fileName.isEmpty()) {
        if (PartFile::isLink(partFilePath())) {
            // Someone replaced our .part with a link: never write through
            // it, and start again under a name of our own.
            m_note = QLatin1String(" (")
                + tr("restarted: %1 had been replaced by a link").arg(partName())
                + QLatin1Char(')');
            forgetPart();
            m_fileName.clear();
            m_record.setAdopted(false);
        } else if (m_part.isOpen()) {
            kept = qMax(qint64(0), m_part.size());
        } else {
            // Only a plain file has bytes to continue; whatever else is
            // there is reported when it is opened.
            const QFileInfo info(partFilePath());
            kept = info.isFile() ? info.size() : 0;
        }
    }
    m_digest.cancel();
    if (m_restartFromZero && kept > 0) {
        // Kept until the .part is emptied: a retry of a failed request
        // must not append to bytes that did not match, nor go on with the
        // ranges of several connections.
        kept = 0;
        m_segments.clear();
        m_note = tr(" (restarted: the checksum did not match)");
    }
    // Its size says nothing of what a .part that several connections fill
    // holds: each of its ranges goes on.
    if (resumeSegments())
        return;
    m_offset = isHttp(m_url) ? kept : 0;
    if (kept > 0 && m_offset == 0)
        m_note = QLatin1String(" (") + tr("restarted: file URLs cannot resume") + QLatin1Char(')');
    // A part from an earlier run may only be continued if the server can
    // tell whether it is still the same file.
    if (m_offset > 0 && m_record.isAdopted() && m_validator.isEmpty()) {
        m_note = QLatin1String(" (")
            + tr("restarted: the saved part cannot be checked against the server")
            + QLatin1Char(')');
        m_offset = 0;
    }
    m_bytes = m_offset;
    m_headersHandled = false;

    m_single.start(m_context, m_url, m_offset, m_validator);
    m_rate.restart(m_bytes);
}

void Download::onHeadersReceived()
{
    m_single.watch();
    handleHeaders();
}

bool Download::handleHeaders()
{
    if (m_headersHandled)
        return true;

    const int status = m_single.request()->status();
    // A redirect that the transport follows: its headers and body are not
    // the file's.
    if (m_single.request()->isFollowingRedirect())
        return true;
    m_headersHandled = true;
    if (status >= 300 && !(status == 416 && m_offset > 0)) {
        const QString text = HttpResponse::statusText(status, m_single.request()->reasonPhrase())
            + authenticationHint(status);
        const qint64 retryAfter = HttpResponse::retryAfterMs(
            m_single.request()->header("Retry-After"), QDateTime::currentDateTimeUtc());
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
    answer.contentRange = m_single.request()->header("Content-Range");
    answer.validator = HttpResponse::validator(m_single.request()->header("ETag"),
                                               m_single.request()->header("Last-Modified"));
    answer.contentLength =
        HttpResponse::contentLength(m_single.request()->header("Content-Length"));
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
            FileNames::fromContentDisposition(m_single.request()->header("Content-Disposition"));
        if (candidate.isEmpty())
            candidate = FileNames::fromUrl(m_single.request()->url());
        if (candidate.isEmpty())
            candidate = FileNames::fromUrl(m_url);
        // A .part of this URL under the name the server gives, left by a
        // run whose record is lost: continue it rather than start beside it.
        if (adoptByAttribute(FileNames::sanitize(candidate))) {
            dropReply();
            if (checkPartOwner())
                sendRequest();
            return false;
        }
        m_fileName = FileNames::unique(m_dir, FileNames::sanitize(candidate), PartSuffix);
    }
    if (!openPartFile(mode))
        return false;
    if (mode == PartFile::Mode::Append && m_part.size() != m_offset) {
        // It changed between the request and the lock (another writer
        // finished its turn): ask again from where it ends now.
        dropReply();
        sendRequest();
        return false;
    }
    if (mode != PartFile::Mode::Append)
        m_restartFromZero = false;
    recordPart();

    setName(m_fileName);
    setTotalSize(total);
    setReceived(m_bytes);
    setState(State::Downloading, stateName(State::Downloading) + m_note);
    m_rate.start();
    // Where the server takes ranges, the rest of the file may come over
    // several connections; this reply goes on as the first of them.
    if (startSegments(status)) {
        // Written at offsets: its digest is read from the disk once whole.
        m_digest.off();
        return false;
    }
    startDigest(mode);
    return true;
}

QString Download::authenticationHint(int status) const
{
    if (status == 407)
        return QLatin1String(": ")
            + tr("the proxy wants a user name and password (give them in the proxy URL: "
                 "http://user:password@host:port)");
    if (status != 401)
        return QString();
    if (!m_url.userName().isEmpty())
        return QLatin1String(": ") + tr("the user name or password was refused");
    if (m_credentialsForgotten)
        return QLatin1String(": ")
            + tr("the user name and password of this URL are not kept between runs; give the URL "
                 "with them again, or put them in ~/.netrc");
    return QLatin1String(": ")
        + tr("the server wants a user name and password; none was in the URL or ~/.netrc");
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
        m_fileName = FileNames::unique(m_dir, m_fileName, PartSuffix);
        mode = PartFile::Mode::Create;
    }
    fail(tr("no usable name for %1 in %2")
             .arg(m_fileName, QDir::toNativeSeparators(m_dir.absolutePath())));
    return false;
}

void Download::onReadyRead()
{
    m_single.watch();
    if (!handleHeaders())
        return;
    if (!m_headersHandled) {
        m_single.request()->skipAvailable(); // a redirect's body
        return;
    }
    writeAvailable();
}

bool Download::writeAvailable(bool paced)
{
    // Reads happen on this thread one at a time: all downloads share the
    // manager's block.
    QByteArray &block = m_context ? m_context->readBlock() : m_buffer;
    if (block.isEmpty())
        block.resize(1024 * 1024);
    // Until the digest of what was on disk is in, the reply keeps its bytes
    // (and, its buffer full, TCP slows the sender).
    if (m_digest.isCatchingUp())
        return true;
    while (m_single.request() && m_part.isOpen()) {
        const qint64 read = m_single.read(block.data(), block.size(), paced);
        if (read <= 0)
            return true;
        if (!m_part.write(block.constData(), read)) {
            fail(tr("cannot write %1: %2").arg(partName(), m_part.errorString()));
            return false;
        }
        m_digest.add(m_bytes, block.constData(), read);
        m_bytes += read;
    }
    return true;
}

void Download::onFinished()
{
    if (!m_single.request())
        return;
    // Taken up again once the digest of the resumed .part is in.
    if (m_digest.isCatchingUp())
        return;
    const TransferError error = m_single.request()->error();
    if (!error.isError() && !handleHeaders())
        return;
    if (!writeAvailable())
        return;
    // Under a speed limit the end of the body may still wait in the reply:
    // the end is handled once it has all been read (onThrottleReady()).
    if (m_single.isHolding())
        return;
    if (error.isError()) {
        // An HTTP error status tells more than the transport's own text.
        const int status = m_single.request()->status();
        if (status >= 400 && !m_headersHandled) {
            handleHeaders();
            return;
        }
        if (error.kind == TransferError::Kind::UnfollowableRedirect && isHttp(m_url)) {
            fail(HttpResponse::redirectFailureText(status, m_single.request()->header("Location")));
            return;
        }
        const QList<QSslError> tlsErrors = m_single.request()->tlsErrors();
        // A server that offers only an old protocol may end the handshake
        // with an alert, which some TLS libraries (Debian 13's OpenSSL) hand
        // on as the server closing the connection: ask again as for a
        // failed handshake.
        const bool closedInHandshake = error.kind == TransferError::Kind::ClosedByPeer
            && m_single.request()->url().scheme() == QLatin1String("https")
            && !m_single.request()->isEncrypted() && !m_headersHandled && tlsErrors.isEmpty();
        if (error.kind == TransferError::Kind::TlsHandshake || closedInHandshake) {
            // The host of the request that failed, which after a redirect
            // is not the one the user gave.
            const QUrl url = m_single.request()->url();
            // Qt 5 keeps nothing of OpenSSL's reason ("SSL handshake
            // failed"): only asking again tells an old server.
            if (tlsErrors.isEmpty()) {
                probeOldProtocol(url, error, closedInHandshake);
                return;
            }
            fail(Tls::describe(tlsErrors, url.host(), m_single.request()->peerCertificate()));
            return;
        }
        failOrRetry(error.text, error.outcome);
        return;
    }
    if (m_expected >= 0 && m_bytes < m_expected) {
        failOrRetry(tr("incomplete: %1 of %2 bytes").arg(m_bytes).arg(m_expected),
                    HttpResponse::Outcome::Transient);
        return;
    }
    if (m_expected >= 0 && m_bytes > m_expected) {
        fail(tr("the server sent %1 bytes, more than the %2 it stated")
                 .arg(m_bytes)
                 .arg(m_expected));
        return;
    }
    complete();
}

void Download::probeOldProtocol(const QUrl &url, const TransferError &error, bool closedEarly)
{
    stopActivity();
    dropReply();
    if (!m_context) {
        fail(Tls::describeHandshakeFailure(error.libraryText, url.host()));
        return;
    }
    m_tlsProbe = m_context->transport()->probeOldProtocol(
        url, this, [this, url, error, closedEarly](const QString &protocol) {
            if (closedEarly && protocol.isEmpty()) {
                failOrRetry(error.text, error.outcome);
                return;
            }
            fail(Tls::describeHandshakeFailure(error.libraryText, url.host(), protocol));
        });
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
        isHttp(m_url) ? PartAttributes::originUrl(m_url) : QByteArray(),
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
    const QString note = m_completion.takeNote();
    if (!syncError.isEmpty()) {
        fail(tr("cannot write %1: %2").arg(partName(), syncError));
        return;
    }
    m_checksum.clearNote();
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
    const QString checked = m_checksum.note().isEmpty()
        ? QString()
        : tr(" (%1)", "what the checksum check found, after Finished").arg(m_checksum.note());
    const bool confirmed = m_expected >= 0 || bool(check);
    setConfirmed(confirmed);
    if (confirmed)
        setState(State::Finished, stateName(State::Finished) + note + checked);
    else
        setState(State::Finished, unconfirmedSizeNotStated().arg(describeSize(m_bytes)) + checked);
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
    m_note = QLatin1String(" (") + tr("restarted: %1").arg(why) + QLatin1Char(')');
    setState(State::Connecting, stateName(State::Connecting) + m_note);
    sendRequest();
}

void Download::failOrRetry(const QString &reason, HttpResponse::Outcome outcome,
                           qint64 retryAfterMs)
{
    if (!RetrySchedule::mayRetry(outcome, m_retry.used(), maxRetries())) {
        fail(outcome == HttpResponse::Outcome::Permanent
                 ? reason
                 : RetrySchedule::failureText(reason, m_retry.used()));
        return;
    }
    // The .part stays open, and locked, through the pause: no other
    // download takes it over meanwhile.
    stopActivity();
    dropReply();
    m_restarts = 0;
    const qint64 base = m_context ? m_context->settings().retryDelayMs : 1000;
    const double scale = m_context ? m_context->settings().retryTimeScale : 1.0;
    m_retry.start(reason, RetrySchedule::pauseMs(m_retry.used() + 1, base, retryAfterMs), scale);
    setReceived(m_bytes);
    onRetryTick();
}

void Download::onRetryTick()
{
    const qint64 left = retryRemainingMs();
    if (left < 0)
        return;
    setState(State::Waiting,
             RetrySchedule::waitingText(left, m_retry.used(), maxRetries(), m_retry.reason()));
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
    m_note.clear();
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
        const QString path = partFilePath();
        // A link there is not ours to delete, nor is what it points to; one
        // that another download holds is not ours either.
        PartFile::Result result = PartFile::Result::Opened;
        if (PartFile::isLink(path)) {
            ok = false;
            if (error)
                *error = tr("%1 is a link; left alone").arg(partName());
        } else if (QFileInfo::exists(path)
                   && (result = m_part.open(path, PartFile::Mode::Append))
                       == PartFile::Result::Locked) {
            ok = false;
            m_claim.noteHolder(m_part.owner());
            if (error)
                *error = tr("%1 is being downloaded by %2; left alone")
                             .arg(partName(), m_claim.holderText());
        } else if (result == PartFile::Result::IsLink) {
            ok = false;
            if (error)
                *error = tr("%1 is a link; left alone").arg(partName());
        } else if (m_part.isOpen() && !m_part.remove()) {
            ok = false;
            if (error)
                *error = tr("cannot delete %1: %2").arg(partName(), m_part.errorString());
        } else if (result == PartFile::Result::Failed) {
            ok = false;
            if (error)
                *error = tr("cannot delete %1: %2").arg(partName(), m_part.errorString());
        }
        m_part.close();
        // The record belongs to whoever holds the .part now.
        if (result != PartFile::Result::Locked)
            forgetPart();
        m_bytes = 0;
        m_segments.clear();
        setReceived(0);
        setState(State::Failed, tr("Cancelled"));
    }
    return ok;
}

void Download::onThrottleReady()
{
    if (!m_single.request())
        return;
    if (m_single.request()->isFinished())
        onFinished();
    else
        writeAvailable();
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
    Q_EMIT changed();
}

void Download::limitsChanged()
{
    m_single.limitsChanged();
    if (m_fetch)
        m_fetch->limitsChanged();
}

void Download::onInactivity()
{
    // Not reading is this download's own doing; the timer starts again after.
    if (m_digest.isCatchingUp())
        return;
    const QString limit = seconds(m_single.timeoutMs());
    // Qt says nothing until the whole header is in, so a server that sends
    // an endless header looks the same as one that is silent.
    failOrRetry(m_headersHandled ? tr("timed out: no data for %1 s").arg(limit)
                                 : tr("timed out: no complete response within %1 s").arg(limit),
                HttpResponse::Outcome::Transient);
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
    setState(State::Failed, failedText(reason));
}

void Download::stopActivity()
{
    m_single.unwatch();
    m_rate.stop();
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
