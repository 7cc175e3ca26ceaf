// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef CURLERRORS_H
#define CURLERRORS_H

#include "transferrequest.h"

#include <QNetworkReply>
#include <QSslError>
#include <QString>

#include <curl/curl.h>

/*
 * What the engine's texts and outcomes are written for: Qt's error codes.
 * curl's results, HTTP error statuses and OpenSSL's verify results are told
 * in the same words, so that a row reads the same whichever transport
 * fetched it.
 */
namespace CurlErrors {

QNetworkReply::NetworkError networkErrorOf(CURLcode code, bool viaProxy);
// An HTTP error status as Qt reports it besides the status itself.
QNetworkReply::NetworkError networkErrorOf(int status);
TransferError errorOf(QNetworkReply::NetworkError code, const QString &libraryText);
#ifdef VELMORA_HAVE_OPENSSL_TLS
// Qt's names for OpenSSL's verify results (X509_V_ERR_*).
QSslError::SslError sslErrorOf(int code);
#endif

} // namespace CurlErrors

#endif // CURLERRORS_H
