// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TRANSPORTCREDENTIALS_H
#define TRANSPORTCREDENTIALS_H

#include <QString>
#include <QUrl>

#include <functional>

// Who asks for a user name and password: the request's server or its proxy.
struct CredentialsRequest
{
    QUrl url; // the request's, or the proxy's
    QString realm;
    bool proxy = false;
    bool retry = false; // what was given before was refused
};

// How a transport asks the engine for credentials, whichever it is.
namespace TransportCredentials {

// Fills a server's or a proxy's request for credentials: key names the
// server and realm, attempt counts the requests for them (0 first).
using Fill = std::function<bool(const CredentialsRequest &request, const QString &key, int attempt,
                                QString *user, QString *password)>;

// Asking more often than this for one request means the user cannot answer
// it; the request fails with 401 (407) then.
const int MaxAttempts = 3;

// "scheme://host:port realm", what the engine keeps given credentials by;
// "proxy " before it for a proxy's.
inline QString key(const QUrl &url, const QString &realm, bool proxy = false)
{
    const QString server = QStringLiteral("%1://%2:%3 %4")
                               .arg(url.scheme(), url.host())
                               .arg(url.port(url.scheme() == QLatin1String("https") ? 443 : 80))
                               .arg(realm);
    return proxy ? QStringLiteral("proxy ") + server : server;
}

} // namespace TransportCredentials

#endif // TRANSPORTCREDENTIALS_H
