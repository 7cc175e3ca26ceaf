// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CURLREQUESTOWNER_H
#define CURLREQUESTOWNER_H

#include <QByteArray>
#include <QUrl>
#include <QtGlobal>

class CurlRequest;

/*
 * What a request needs of the transport that runs it, and nothing more
 * (CurlTransport implements it). Each call is made from the request's own
 * thread, the transport's.
 */
class CurlRequestOwner
{
public:
    virtual ~CurlRequestOwner() = default;

    // The one multi handle that holds every request's easy handle (a CURL
    // *, kept out of this header so that curl's stays the engine's own).
    virtual bool addHandle(void *easy) = 0;
    virtual void removeHandle(void *easy) = 0;
    // Body buffers kept from requests that ended, for the next ones; and
    // how many bytes a request holds now (for the bound's tests).
    virtual QByteArray takeBuffer() = 0;
    virtual void giveBuffer(QByteArray &&buffer) = 0;
    virtual void noteBuffered(qint64 bytes) = 0;
    // The request has signals to send: they go out once curl has returned
    // (markPending()), or now, outside any call of curl's (emitPending()).
    virtual void markPending(CurlRequest *request) = 0;
    virtual void emitPending() = 0;
    // A 401 or 407 the request holds back: true when the engine gave
    // credentials and the request has been sent again with them.
    virtual bool askCredentials(CurlRequest *request) = 0;
    // Released by the engine: no longer the owner's to end.
    virtual void forget(CurlRequest *request) = 0;
    // The running request of that number, or null. A connection's TLS
    // context keeps its owner and the number of the request that opened
    // it, since a connection kept for later outlives that request.
    virtual CurlRequest *request(quint64 id) const = 0;
};

// What the owner decides for a request before it starts: the proxy, the
// authorities trusted, and what the engine gave for that proxy before.
struct CurlRequestSetup
{
    QUrl proxyUrl; // empty for none
    QByteArray authorities; // PEM; empty for the system's own
    QByteArray proxyUser;
    QByteArray proxyPassword;
    long proxyScheme = 0;
};

#endif // CURLREQUESTOWNER_H
