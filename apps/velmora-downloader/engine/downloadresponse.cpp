// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

// Download's side of one connection's request: what it asks for, and what
// the answer (its status and headers, its body, how it ended) means for
// the file. The connection itself is SingleRequest's; several connections
// are downloadsegments.cpp's.

#include "download.h"

#include "downloadcontext.h"
#include "filenames.h"
#include "resumedecision.h"
#include "tls.h"
#include "transferrequest.h"

#include "units.h"

#include <QFileInfo>

void Download::sendRequest()
{
    qint64 kept = 0;
    if (!m_fileName.isEmpty()) {
        if (PartFile::isLink(partFilePath())) {
            // Someone replaced our .part with a link: never write through
            // it, and start again under a name of our own.
            m_note = TransferStatus::withNote(TransferStatus::Note::RestartedLinked, partName());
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
        m_note = TransferStatus::withNote(TransferStatus::Note::RestartedChecksum);
    }
    // Its size says nothing of what a .part that several connections fill
    // holds: each of its ranges goes on.
    if (resumeSegments())
        return;
    m_offset = isHttpUrl(m_url) ? kept : 0;
    if (kept > 0 && m_offset == 0)
        m_note = TransferStatus::withNote(TransferStatus::Note::RestartedFileUrl);
    // A part from an earlier run may only be continued if the server can
    // tell whether it is still the same file.
    if (m_offset > 0 && m_record.isAdopted() && m_validator.isEmpty()) {
        m_note = TransferStatus::withNote(TransferStatus::Note::RestartedUncheckable);
        m_offset = 0;
    }
    m_bytes = m_offset;
    m_headersHandled = false;
    m_httpStatus = 0;

    m_single.start(m_context, m_url, m_offset, m_validator);
    m_rate.restart(m_bytes);
    // Watched again once the body flows; the connection's own wait is
    // the watch for silence's.
    m_lowSpeed.stop();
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
        m_httpStatus = status;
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
        QString candidate = m_chosenName;
        if (candidate.isEmpty())
            candidate = FileNames::fromContentDisposition(
                m_single.request()->header("Content-Disposition"));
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
        m_fileName = FileNames::unique(m_dir, FileNames::sanitize(candidate), PartRecord::suffix());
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
    setState(State::Downloading, m_note);
    m_rate.start();
    watchSpeed();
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
    // A redirect led to another server: the URL's user name and password
    // were never its to use, and it is the one to name.
    const QUrl asked = m_single.request() ? m_single.request()->url() : m_url;
    if (asked.host() != m_url.host() || asked.port() != m_url.port())
        return QLatin1String(": ")
            + tr("%1, where a redirect led, wants a user name and password; ~/.netrc has none "
                 "for it, or they were refused")
                  .arg(asked
                           .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                     | QUrl::RemoveFragment)
                           .toDisplayString());
    if (!m_url.userName().isEmpty())
        return QLatin1String(": ") + tr("the user name or password was refused");
    if (m_credentialsForgotten)
        return QLatin1String(": ")
            + tr("the user name and password of this URL are not kept between runs; give the URL "
                 "with them again, or put them in ~/.netrc");
    return QLatin1String(": ")
        + tr("the server wants a user name and password; none was in the URL or ~/.netrc");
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
        if (error.kind == TransferError::Kind::UnfollowableRedirect && isHttpUrl(m_url)) {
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

void Download::onThrottleReady()
{
    if (!m_single.request())
        return;
    if (m_single.request()->isFinished())
        onFinished();
    else
        writeAvailable();
}

void Download::onInactivity()
{
    // Not reading is this download's own doing; the timer starts again after.
    if (m_digest.isCatchingUp())
        return;
    const QString limit = Units::seconds(m_single.timeoutMs());
    // Qt says nothing until the whole header is in, so a server that sends
    // an endless header looks the same as one that is silent.
    failOrRetry(m_headersHandled ? tr("timed out: no data for %1 s").arg(limit)
                                 : tr("timed out: no complete response within %1 s").arg(limit),
                HttpResponse::Outcome::Transient);
}

void Download::startDigest(PartFile::Mode mode)
{
    if (!m_digest.prepare(m_checksum.effective().algorithm(), mode == PartFile::Mode::Append,
                          m_offset, &m_part, m_context, [this] { return m_bytes; }))
        return;
    m_single.unwatch();
    setState(State::Downloading, TransferStatus::of(TransferStatus::Reason::ReadingSavedPart));
}

void Download::digestCaughtUp()
{
    if (!m_single.request())
        return;
    if (state() == State::Downloading)
        setState(State::Downloading, m_note);
    m_single.watch(m_context ? m_context->settings().inactivityTimeoutMs : -1);
    if (!writeAvailable())
        return;
    if (m_single.request() && m_single.request()->isFinished())
        onFinished();
}
