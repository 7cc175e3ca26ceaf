// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TRANSFERREQUEST_H
#define TRANSFERREQUEST_H

#include "httpresponse.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <functional>

/*
 * The one way the engine talks to a server: a GET of a URL with a few
 * headers (a range, its If-Range), answered by a status, headers, body
 * chunks and a typed error. Everything the engine decides (resume,
 * validators, names, checksums, retries, what a hostile answer means) sits
 * above this seam; redirects, credentials, proxies and TLS are the
 * transport's, and come back only as outcomes. QtTransport is the one
 * implementation on Qt's network access.
 */

// Whether url is one the engine fetches as HTTP(S): ranges, validators,
// records of a .part for a later run. (file URLs go through the transport
// too, but are read whole.)
inline bool isHttpUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// What went wrong with a request, as much as the engine needs to choose
// what to do and to say it.
struct TransferError
{
    enum class Kind {
        None,
        // A redirect that cannot be followed: no Location, or a scheme
        // other than http and https.
        UnfollowableRedirect,
        // The TLS handshake failed (tlsErrors() says why, when it got as
        // far as the certificate).
        TlsHandshake,
        // The server closed the connection.
        ClosedByPeer,
        // A local file, or a resource the transport itself found missing.
        NotFound,
        // The request was aborted.
        Cancelled,
        Other,
    };
    Kind kind = Kind::None;
    // The short lower-case text a row shows ("connection refused").
    QString text;
    // The library's own wording, for the TLS descriptions.
    QString libraryText;
    HttpResponse::Outcome outcome = HttpResponse::Outcome::Transient;

    bool isError() const { return kind != Kind::None; }
};

// What a request asks for, besides the URL.
struct RequestOptions
{
    QUrl url;
    // Sent as given; the transport adds its own (User-Agent,
    // Accept-Encoding: identity).
    QList<QPair<QByteArray, QByteArray>> headers;
    // A connection of its own: ranges of one file fetched at once must not
    // share one (over HTTP/2 they would).
    bool ownConnection = false;
    // How many redirects are followed (to no less safe a scheme).
    int maxRedirects = 20;
    // The most the transport buffers before it stops reading from the
    // socket; 0 is no bound.
    qint64 readBufferSize = 0;
    // Ends the request when nothing arrives for this long; 0: never (the
    // engine watches a download's silence itself).
    int transferTimeoutMs = 0;
};

// One request. It deletes itself once aborted or once the engine has let
// go of it (release()); its signals come on the thread that made it.
class TransferRequest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The latest response's status (0 until one came), its phrase and
    // headers (the last value of a header a redirect repeated).
    virtual int status() const = 0;
    virtual QByteArray reasonPhrase() const = 0;
    virtual QByteArray header(const QByteArray &name) const = 0;
    // The URL of that response, which after redirects is not the one asked.
    virtual QUrl url() const = 0;
    // A 3xx that the transport goes on to follow: neither its headers nor
    // its body are the file's.
    bool isFollowingRedirect() const { return status() >= 300 && status() < 400 && !isFinished(); }
    virtual bool isFinished() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Up to max bytes of the body that arrived; 0 when none is there now.
    virtual qint64 read(char *data, qint64 max) = 0;
    // Drops what arrived (a redirect's or an error's body).
    virtual void skipAvailable() = 0;
    // Why the request ended, once it did; None while it runs.
    virtual TransferError error() const = 0;
    // The TLS handshake completed; what it found wrong with the server's
    // certificate, and that certificate.
    virtual bool isEncrypted() const = 0;
    virtual QList<QSslError> tlsErrors() const = 0;
    virtual QSslCertificate peerCertificate() const = 0;
    // Lets go of the request: no signal comes after this, and it goes
    // (aborted, if it still runs).
    virtual void release() = 0;

Q_SIGNALS:
    // The status and headers of a response are in (once per redirect hop).
    void headersReceived();
    // Body bytes to read().
    void readyRead();
    // The request is over: the body is all in, or error() says why not.
    void finished();
};

// Makes requests; one per engine, shared by all its downloads.
class RequestTransport
{
public:
    virtual ~RequestTransport() = default;
    virtual TransferRequest *get(const RequestOptions &options) = 0;
    // Asks a server whose TLS handshake failed which old protocol it offers
    // ("TLS 1.0"), then calls done with it, or with an empty text. The
    // probe is parent's child; deleting it cancels it.
    virtual QObject *probeOldProtocol(const QUrl &url, QObject *parent,
                                      std::function<void(const QString &protocol)> done) = 0;
};

#endif // TRANSFERREQUEST_H
