// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "curlerrors.h"

#include "httpresponse.h"

#ifdef VELMORA_HAVE_OPENSSL_TLS
#include <openssl/x509v3.h>
#endif

namespace {

// Sorts Qt's codes into the few kinds told apart by type. The switch is on the Qt code alone, so
// curl results and HTTP statuses have to pass through a networkErrorOf first.
TransferError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return TransferError::Kind::None;
    case QNetworkReply::SslHandshakeFailedError:
        return TransferError::Kind::TlsHandshake;
    case QNetworkReply::RemoteHostClosedError:
        return TransferError::Kind::ClosedByPeer;
    // Only a 404, or curl's unreadable file, comes out as NotFound: a 410 becomes ContentGoneError
    // and so ends up as Other.
    case QNetworkReply::ContentNotFoundError:
        return TransferError::Kind::NotFound;
    case QNetworkReply::OperationCanceledError:
        return TransferError::Kind::Cancelled;
    // Timeouts, refused connections, proxy faults and the remaining HTTP errors share this kind;
    // their text and outcome still differ, as errorOf takes those from the code itself.
    default:
        return TransferError::Kind::Other;
    }
}

} // namespace

namespace CurlErrors {

// viaProxy changes the answer for a failed connect and a timeout only. CurlRequest::onDone may
// still replace the result, as it does for a 407 to a proxy's CONNECT.
QNetworkReply::NetworkError networkErrorOf(CURLcode code, bool viaProxy)
{
    switch (code) {
    case CURLE_OK:
        return QNetworkReply::NoError;
    // Through a proxy the connection curl opens is the one to the proxy, so that is what is
    // reported as refusing.
    case CURLE_COULDNT_CONNECT:
        return viaProxy ? QNetworkReply::ProxyConnectionRefusedError
                        : QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    // Besides curl's own timeouts, this is the code CurlRequest passes to onDone when its silence
    // timer runs out.
    case CURLE_OPERATION_TIMEDOUT:
        return viaProxy ? QNetworkReply::ProxyTimeoutError : QNetworkReply::TimeoutError;
    // One code for every TLS failure; which certificate fault it was is told separately, through
    // sslErrorOf.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QNetworkReply::SslHandshakeFailedError;
    // An early end, a reset, nothing at all: the server's side went away.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    // Not always final: onDone turns it into ProtocolFailure when curl's message speaks of
    // chunked-encoding.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_TOO_MANY_REDIRECTS:
        return QNetworkReply::TooManyRedirectsError;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_FILE_COULDNT_READ_FILE:
        return QNetworkReply::ContentNotFoundError;
    case CURLE_REMOTE_ACCESS_DENIED:
        return QNetworkReply::ContentAccessDenied;
    case CURLE_LOGIN_DENIED:
        return QNetworkReply::AuthenticationRequiredError;
    case CURLE_ABORTED_BY_CALLBACK:
        return QNetworkReply::OperationCanceledError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return QNetworkReply::ProtocolFailure;
    case CURLE_PROXY:
        return QNetworkReply::UnknownProxyError;
    // CURLE_FAILED_INIT, which start() passes when the handle cannot be added, ends here. So would
    // the write error curl gives for a refused redirect, but onDone looks at m_refusedRedirect
    // first.
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// An HTTP error status as Qt reports it besides the status itself.
QNetworkReply::NetworkError networkErrorOf(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    // The proxy's answer to a plain request; for a tunnel, onDone reads the CONNECT status
    // instead.
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // 502 gives UnknownServerError, 429 UnknownContentError. A 200 would come out as
        // UnknownContentError too, so callers must pass error statuses only, as onDone does from
        // 400 up.
        return status >= 500 ? QNetworkReply::UnknownServerError
                             : QNetworkReply::UnknownContentError;
    }
}

TransferError errorOf(QNetworkReply::NetworkError code, const QString &libraryText)
{
    TransferError error;
    error.kind = kindOf(code);
    // Without an error the library's text is dropped, even if it is not empty.
    if (!error.isError())
        return error;
    error.libraryText = libraryText;
    error.text = HttpResponse::errorText(code, libraryText);
    // Taken from the code, not from kind, so it stays as it is when onDone later changes kind to
    // UnfollowableRedirect.
    error.outcome = HttpResponse::classifyError(code);
    return error;
}

#ifdef VELMORA_HAVE_OPENSSL_TLS
// Qt's names for OpenSSL's verify results, which the engine's texts use.
QSslError::SslError sslErrorOf(int code)
{
    switch (code) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return QSslError::UnableToDecryptCertificateSignature;
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return QSslError::UnableToDecodeIssuerPublicKey;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QSslError::CertificateSignatureFailed;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QSslError::CertificateExpired;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return QSslError::InvalidNotBeforeField;
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return QSslError::InvalidNotAfterField;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_REVOKED:
        return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA:
        return QSslError::InvalidCaCertificate;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return QSslError::PathLengthExceeded;
    case X509_V_ERR_INVALID_PURPOSE:
        return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED:
        return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED:
        return QSslError::CertificateRejected;
    // Also noted by the engine itself: by verifyCertificate after its own check of the name, and
    // by onDone when verification failed though OpenSSL's result is X509_V_OK.
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return QSslError::HostNameMismatch;
    // X509_V_OK would land here as well, not on NoError, so only real faults may be passed in.
    default:
        return QSslError::UnspecifiedError;
    }
}
#endif

} // namespace CurlErrors
