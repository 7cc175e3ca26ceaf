// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "download.h"

#include "downloadmanager.h"
#include "filenames.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {
const int RateSampleMs = 250;
const int RateWindowMs = 1000;
const QString PartSuffix = QStringLiteral(".part");

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString describeSize(qint64 bytes)
{
    return QStringLiteral("%1 bytes").arg(bytes);
}

// After Qt has followed a redirect, the reply still holds the redirect
// responses' headers, with the final response's values appended: a
// Content-Length of "0, 204800", which QNetworkReply::header() reads as 0.
// The final response's value is the last one.
qint64 contentLength(const QNetworkReply &reply)
{
    const QByteArray raw = reply.rawHeader("Content-Length");
    if (raw.isEmpty())
        return -1;
    bool ok = false;
    const qint64 length = raw.mid(raw.lastIndexOf(',') + 1).trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

} // namespace

Download::Download(const QUrl &url, DownloadManager *manager)
    : m_manager(manager)
    , m_url(url)
    , m_dir(manager->outputDirectory())
{
    const QString fromUrl = FileNames::fromUrl(url);
    setName(fromUrl.isEmpty() ? url.toDisplayString() : FileNames::sanitize(fromUrl));

    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, &Download::onInactivity);
    m_rateTimer.setInterval(RateSampleMs);
    connect(&m_rateTimer, &QTimer::timeout, this, &Download::sampleRate);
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
    return m_fileName.isEmpty() ? QString() : m_dir.filePath(m_fileName + PartSuffix);
}

bool Download::removePartFile()
{
    if (state() != State::Paused && state() != State::Failed && state() != State::Waiting)
        return false;
    m_part.close();
    const QString path = partFilePath();
    if (path.isEmpty())
        return true;
    // A link in its place is removed as a link; what it points to stays.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

void Download::start()
{
    if (state() != State::Waiting)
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
    sendRequest();
}

void Download::sendRequest()
{
    // Continue where the .part file ends, if the server lets us.
    const qint64 kept = m_fileName.isEmpty() ? 0 : QFileInfo(partFilePath()).size();
    m_offset = isHttp(m_url) ? kept : 0;
    if (kept > 0 && m_offset == 0)
        m_note = QStringLiteral(" (restarted: file URLs cannot resume)");
    m_bytes = m_offset;
    m_headersHandled = false;

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_manager ? m_manager->maxRedirects() : 10);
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
    if (status >= 300) {
        const QString phrase =
            m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QStringLiteral("HTTP %1 %2").arg(status).arg(phrase).trimmed());
        return false;
    }

    const qint64 length = contentLength(*m_reply);
    bool append = false;
    qint64 total = length;
    if (m_offset > 0 && status == 206) {
        // "bytes first-last/total": only a part that starts where the file
        // ends may be appended.
        static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
        const QRegularExpressionMatch match =
            range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range").trimmed()));
        if (!match.hasMatch() || match.captured(1).toLongLong() != m_offset) {
            fail(QStringLiteral("the server resumed at the wrong place"));
            return false;
        }
        append = true;
        total = match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong();
        m_note = QStringLiteral(" (resumed at %1)").arg(describeSize(m_offset));
    } else if (m_offset > 0) {
        // The server sent the whole file again: start the .part over.
        m_note = QStringLiteral(" (restarted: the server cannot resume)");
        m_offset = 0;
        m_bytes = 0;
    } else if (status == 206) {
        fail(QStringLiteral("the server sent part of the file unasked"));
        return false;
    }

    const QByteArray etag = m_reply->rawHeader("ETag");
    const QByteArray modified = m_reply->rawHeader("Last-Modified");
    // A weak ETag may not be used to join byte ranges.
    m_validator = !etag.isEmpty() && !etag.startsWith("W/") ? etag : modified;

    if (m_fileName.isEmpty()) {
        QString candidate =
            FileNames::fromContentDisposition(m_reply->rawHeader("Content-Disposition"));
        if (candidate.isEmpty())
            candidate = FileNames::fromUrl(m_reply->url());
        if (candidate.isEmpty())
            candidate = FileNames::fromUrl(m_url);
        m_fileName = FileNames::unique(m_dir, FileNames::sanitize(candidate), PartSuffix);
    }
    if (!openPartFile(append))
        return false;

    setName(m_fileName);
    setTotalSize(total);
    setReceived(m_bytes);
    setState(State::Downloading, QStringLiteral("Downloading") + m_note);
    m_rateTimer.start();
    return true;
}

bool Download::openPartFile(bool append)
{
    m_part.close();
    m_part.setFileName(partFilePath());
    // Our own .part is never a link; writing through one would change some
    // other file.
    if (QFileInfo(partFilePath()).isSymLink()) {
        fail(QStringLiteral("%1 was replaced by a link").arg(m_fileName + PartSuffix));
        return false;
    }
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (append)
        mode |= QIODevice::Append;
    else if (QFileInfo::exists(partFilePath()))
        mode |= QIODevice::Truncate; // our own .part, from a run that restarts
    else
        mode |= QIODevice::NewOnly; // nobody else's file is ever opened
    if (!m_part.open(mode)) {
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(m_fileName + PartSuffix, m_part.errorString()));
        return false;
    }
    return true;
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
    if (!m_reply || !m_part.isOpen())
        return true;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return true;
    if (m_part.write(data) != data.size()) {
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(m_fileName + PartSuffix, m_part.errorString()));
        return false;
    }
    m_bytes += data.size();
    return true;
}

void Download::onFinished()
{
    if (!m_reply)
        return;
    if (m_reply->error() == QNetworkReply::NoError && !handleHeaders())
        return;
    if (!writeAvailable())
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        // An HTTP error status tells more than the reply's own text.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 400 && !m_headersHandled) {
            handleHeaders();
            return;
        }
        fail(errorReason());
        return;
    }
    if (totalSize() >= 0 && m_bytes != totalSize()) {
        fail(QStringLiteral("incomplete: %1 of %2 bytes").arg(m_bytes).arg(totalSize()));
        return;
    }
    complete();
}

void Download::complete()
{
    dropReply();
    m_inactivity.stop();
    m_rateTimer.stop();
    setReceived(m_bytes);
    setState(State::Finishing);

    if (!m_part.flush()) {
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(m_fileName + PartSuffix, m_part.errorString()));
        return;
    }
    m_part.close();

    // rename() never replaces an existing file; if the name was taken
    // meanwhile, take the next free one.
    QString finalName;
    QFile part(partFilePath());
    for (;;) {
        finalName = FileNames::unique(m_dir, m_fileName);
        if (part.rename(m_dir.filePath(finalName)))
            break;
        if (!part.exists()) {
            fail(QStringLiteral("the file %1 vanished").arg(m_fileName + PartSuffix));
            return;
        }
        if (!QFileInfo::exists(m_dir.filePath(finalName))) {
            fail(QStringLiteral("cannot rename %1: %2")
                     .arg(m_fileName + PartSuffix, part.errorString()));
            return;
        }
    }
    m_fileName = finalName;
    setName(m_fileName);
    setTotalSize(m_bytes);
    setState(State::Finished);
}

void Download::pause()
{
    if (state() == State::Waiting) {
        setState(State::Paused);
        return;
    }
    if (state() != State::Downloading && state() != State::Connecting)
        return;
    // Keep what has arrived: the resume continues from the end of the file.
    const bool written = writeAvailable();
    dropReply();
    m_inactivity.stop();
    m_rateTimer.stop();
    if (!written)
        return;
    if (m_part.isOpen() && !m_part.flush()) {
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(m_fileName + PartSuffix, m_part.errorString()));
        return;
    }
    m_part.close();
    setReceived(m_bytes);
    setState(State::Paused);
}

void Download::resume()
{
    if (state() != State::Paused && state() != State::Failed)
        return;
    m_note.clear();
    setState(State::Waiting);
    if (m_manager)
        m_manager->schedule();
}

void Download::onInactivity()
{
    fail(QStringLiteral("timed out: no data for %1 s")
             .arg(double(m_inactivity.interval()) / 1000.0, 0, 'g', 3));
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
    dropReply();
    m_inactivity.stop();
    m_rateTimer.stop();
    // What is in the .part file stays: a retry continues from it, and no
    // file under its final name is touched.
    m_part.close();
    setReceived(m_bytes);
    setState(State::Failed, QStringLiteral("Failed: ") + reason);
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

QString Download::errorReason() const
{
    switch (m_reply->error()) {
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed by the server");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect to an insecure URL refused");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed");
    case QNetworkReply::ContentNotFoundError:
        return QStringLiteral("not found");
    case QNetworkReply::ContentAccessDenied:
        return QStringLiteral("access denied");
    default:
        return m_reply->errorString();
    }
}
