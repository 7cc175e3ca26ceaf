// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "proxyrules.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>

namespace {

// Chooses the proxy for a URL from settings that come from the environment or were given by hand,
// and turns it into the form Qt's network classes take. proxyFor() joins the steps: settingFor()
// picks one setting for the scheme, bypasses() tests the URL against the no_proxy tokens through
// parseEntry() and matches(), and proxyUrl() parses the chosen text. check() runs the settings
// through proxyUrl() and networkProxy(), so a setting is judged by the same code that later
// converts it.
const int DefaultProxyPort = 1080;

// One entry of a no_proxy list, split into host, network size and port.
struct Entry
{
    QString host;
    int bits = -1; // "/bits" of an address, or -1
    int port = -1; // ":port", or -1 for every port
};

Entry parseEntry(QString token)
{
    Entry entry;
    if (token.startsWith(QLatin1Char('['))) {
        // "[::1]" or "[::1]:8080"
        const int close = token.indexOf(QLatin1Char(']'));
        // The host is what stands between the brackets, so "[::1]:8080" gives "::1" and 8080.
        // QUrl::host() has no brackets either, which lets matches() compare the two.
        if (close > 0) {
            const QString rest = token.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                entry.port = rest.mid(1).toInt();
            token = token.mid(1, close - 1);
        }
    } else if (token.count(QLatin1Char(':')) == 1) {
        // One colon: a port. More: an IPv6 address without brackets.
        const int colon = token.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = token.mid(colon + 1).toInt(&ok);
        entry.port = ok ? port : 0; // an unreadable port matches nothing
        token = token.left(colon);
    }
    const int slash = token.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool ok = false;
        entry.bits = token.mid(slash + 1).toInt(&ok);
        // -2 keeps an unreadable size apart from a missing one (-1), so that matches() refuses the
        // entry instead of taking it for a single address.
        if (!ok)
            entry.bits = -2;
        token = token.left(slash);
    }
    entry.host = token;
    return entry;
}

bool matches(const Entry &entry, const QString &host, int port)
{
    if (entry.port >= 0 && entry.port != port)
        return false;
    const QHostAddress address(host);
    if (!address.isNull()) {
        // An address is compared as an address, never as a name.
        const QHostAddress network(entry.host);
        if (network.isNull() || entry.bits == -2)
            return false;
        if (entry.bits < 0)
            return network.isEqual(address, QHostAddress::StrictConversion);
        return address.isInSubnet(network, entry.bits);
    }
    if (entry.bits != -1)
        return false;
    QString name = entry.host;
    // "example.com.", ".example.com" and "example.com" say the same.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        return false;
    QString target = host;
    while (target.endsWith(QLatin1Char('.')))
        target.chop(1);
    if (target.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    // The dot in front makes the match begin at a label: for "b.org", "a.b.org" is covered and
    // "ab.org" is not.
    return target.endsWith(QLatin1Char('.') + name, Qt::CaseInsensitive);
}

} // namespace

ProxyRules ProxyRules::fromEnvironment(const QProcessEnvironment &environment)
{
    const auto read = [&environment](const QStringList &names) {
        // The first name that exists wins, even with an empty value: if https_proxy is set to
        // nothing, HTTPS_PROXY is not read and settingFor() goes on to all_proxy.
        for (const QString &name : names) {
            if (environment.contains(name))
                return Setting { name, environment.value(name) };
        }
        return Setting();
    };
    ProxyRules rules;
    rules.m_http = read({ QStringLiteral("http_proxy") });
    rules.m_https = read({ QStringLiteral("https_proxy"), QStringLiteral("HTTPS_PROXY") });
    rules.m_all = read({ QStringLiteral("all_proxy"), QStringLiteral("ALL_PROXY") });
    rules.m_noProxy = read({ QStringLiteral("no_proxy"), QStringLiteral("NO_PROXY") }).value;
    return rules;
}

void ProxyRules::setProxyForAll(const QString &proxy)
{
    // isSet() looks at the source, not the value, so an empty proxy still overrides the
    // environment and proxyFor() then answers with no proxy.
    m_forAll = Setting { QStringLiteral("--proxy"), proxy };
}

ProxyRules::Setting ProxyRules::settingFor(const QString &scheme) const
{
    if (m_forAll.isSet())
        return m_forAll;
    // An empty variable is no proxy of its own, as in curl: all_proxy
    // still applies.
    const Setting &own = scheme == QLatin1String("https") ? m_https : m_http;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (own.isSet() && !own.value.trimmed().isEmpty())
            return own;
    }
    return m_all;
}

QUrl ProxyRules::proxyFor(const QUrl &url) const
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QUrl();
    const Setting setting = settingFor(scheme);
    if (setting.value.trimmed().isEmpty() || bypasses(url))
        return QUrl();
    return proxyUrl(setting.value);
}

bool ProxyRules::bypasses(const QUrl &url) const
{
    const QString host = url.host();
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList tokens = m_noProxy.split(separators, Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        if (token == QLatin1String("*"))
            return true;
        if (matches(parseEntry(token), host, port))
            return true;
    }
    return false;
}

QUrl ProxyRules::proxyUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    return QUrl(trimmed.contains(QLatin1String("://")) ? trimmed
                                                       : QStringLiteral("http://") + trimmed,
                QUrl::StrictMode);
}

QNetworkProxy ProxyRules::networkProxy(const QUrl &proxy, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QNetworkProxy(QNetworkProxy::NoProxy);
    };
    // An empty URL and a refused one both give NoProxy; only *error tells them apart, and it stays
    // untouched here.
    if (proxy.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (!proxy.isValid() || proxy.host().isEmpty())
        return refuse(QCoreApplication::translate("ProxyRules", "not a proxy URL"));
    const QString scheme = proxy.scheme().toLower();
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h"))
        type = QNetworkProxy::Socks5Proxy;
    else if (scheme != QLatin1String("http"))
        return refuse(
            QCoreApplication::translate(
                "ProxyRules", "%1 proxies are not supported (http, socks5 and socks5h are)")
                .arg(scheme));
    // QNetworkProxy takes plain text, so percent-encoding is undone: the password "p%40ss" becomes
    // "p@ss".
    QNetworkProxy result(type, proxy.host(), quint16(proxy.port(DefaultProxyPort)),
                         proxy.userName(QUrl::FullyDecoded), proxy.password(QUrl::FullyDecoded));
    // Qt's SOCKS5 leaves looking up names to the proxy: socks5:// acts as
    // socks5h://, where curl's socks5:// would look them up itself.
    return result;
}

bool ProxyRules::check(QString *error) const
{
    for (const Setting *setting : { &m_forAll, &m_http, &m_https, &m_all }) {
        if (!setting->isSet() || setting->value.trimmed().isEmpty())
            continue;
        // Fresh for each setting, because networkProxy() writes a reason only when it refuses and
        // does not clear an old one.
        QString why;
        const QUrl url = proxyUrl(setting->value);
        networkProxy(url, &why);
        if (!why.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 \"%2\": %3")
                             .arg(setting->source, url.toString(QUrl::RemoveUserInfo), why);
            return false;
        }
    }
    return true;
}
