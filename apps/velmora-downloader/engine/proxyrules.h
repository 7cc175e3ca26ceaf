// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef PROXYRULES_H
#define PROXYRULES_H

#include <QNetworkProxy>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

/*
 * Which proxy a request goes through, read from the environment the way
 * curl reads it, so that a shell set up for curl and wget works here too:
 *  - http_proxy for http URLs (lower case only: a CGI program gets the
 *    client's "Proxy:" header as HTTP_PROXY), https_proxy or HTTPS_PROXY for
 *    https, and all_proxy or ALL_PROXY for anything without a proxy of its
 *    own; the lower-case form wins where both are set;
 *  - no_proxy or NO_PROXY: a list of hosts reached directly, separated by
 *    commas or spaces: "*" for every host, a name for itself and every host
 *    below it ("example.com" and ".example.com" both cover example.com and
 *    www.example.com, not notexample.com), an IP address or network
 *    ("10.0.0.0/8", "::1"), each optionally with ":port" for that port only;
 *  - loopback addresses are not special: a proxy is used for 127.0.0.1
 *    unless no_proxy names it;
 *  - a proxy URL without a scheme is http, and without a port uses 1080.
 * A proxy given by hand (--proxy) replaces the environment's proxies for
 * every scheme; no_proxy still applies. An empty one means no proxy.
 */
class ProxyRules
{
public:
    ProxyRules() = default;
    static ProxyRules fromEnvironment(const QProcessEnvironment &environment);

    // Every request through proxy (curl's --proxy); "" turns proxies off.
    void setProxyForAll(const QString &proxy);

    // The proxy for a request to url, or an empty QUrl to go direct.
    QUrl proxyFor(const QUrl &url) const;
    // Whether the no_proxy list covers url.
    bool bypasses(const QUrl &url) const;

    // Whether every proxy given can be used; if not, *error names the
    // variable or option and says why.
    bool check(QString *error) const;

    // A proxy as this client understands it: http://, socks5:// or
    // socks5h://, with user and password if the URL holds them. A
    // QNetworkProxy::NoProxy for an empty URL; *error when it is unusable.
    static QNetworkProxy networkProxy(const QUrl &proxy, QString *error = nullptr);
    // The text of a proxy setting as a URL: "host:3128" is http://host:3128.
    static QUrl proxyUrl(const QString &text);

private:
    struct Setting
    {
        QString source; // "http_proxy", "--proxy", ...
        QString value;
        bool isSet() const { return !source.isEmpty(); }
    };
    Setting settingFor(const QString &scheme) const;

    Setting m_http;
    Setting m_https;
    Setting m_all;
    Setting m_forAll; // --proxy
    QString m_noProxy;
};

#endif // PROXYRULES_H
