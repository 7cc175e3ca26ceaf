// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#include "proxyrules.h"

#include <QtTest>

// Which proxy a request takes, read from the environment as curl reads it.
class tst_ProxyRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proxyFor_data();
    void proxyFor();
    void networkProxy_data();
    void networkProxy();
    void unusableProxiesAreNamed_data();
    void unusableProxiesAreNamed();
};

namespace {
const QString Unset = QStringLiteral("<unset>");

// "name=value" pairs, separated by "|".
ProxyRules rulesFrom(const QString &environment, const QString &proxyOption)
{
    QProcessEnvironment env;
    const QStringList pairs = environment.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    ProxyRules rules = ProxyRules::fromEnvironment(env);
    if (proxyOption != Unset)
        rules.setProxyForAll(proxyOption);
    return rules;
}
} // namespace

void tst_ProxyRules::proxyFor_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("proxyOption"); // --proxy, or Unset
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("proxy"); // "" for direct

    const QString http = QStringLiteral("http://127.0.0.1:8/f");
    const QString https = QStringLiteral("https://127.0.0.1:8/f");
    const QString p = QStringLiteral("http://p:3128");
    const QString q = QStringLiteral("http://q:3128");
    const auto row = [&](const char *name, const QString &env, const QString &option,
                         const QString &url, const QString &proxy) {
        QTest::newRow(name) << env << option << url << proxy;
    };

    row("nothing set", QString(), Unset, http, QString());
    row("http_proxy, loopback too", QStringLiteral("http_proxy=") + p, Unset, http, p);
    row("HTTP_PROXY is not read", QStringLiteral("HTTP_PROXY=") + p, Unset, http, QString());
    row("http_proxy is not for https", QStringLiteral("http_proxy=") + p, Unset, https, QString());
    row("https_proxy", QStringLiteral("https_proxy=") + p, Unset, https, p);
    row("HTTPS_PROXY", QStringLiteral("HTTPS_PROXY=") + p, Unset, https, p);
    row("lower case first", QStringLiteral("HTTPS_PROXY=%1|https_proxy=%2").arg(q, p), Unset, https,
        p);
    row("all_proxy for http", QStringLiteral("all_proxy=") + p, Unset, http, p);
    row("ALL_PROXY for https", QStringLiteral("ALL_PROXY=") + p, Unset, https, p);
    row("own proxy before all_proxy", QStringLiteral("all_proxy=%1|http_proxy=%2").arg(q, p), Unset,
        http, p);
    row("empty own proxy, all_proxy", QStringLiteral("all_proxy=%1|http_proxy=").arg(p), Unset,
        http, p);
    row("no scheme, no port", QStringLiteral("http_proxy=p"), Unset, http,
        QStringLiteral("http://p"));
    row("file URLs go direct", QStringLiteral("all_proxy=") + p, Unset,
        QStringLiteral("file:///tmp/x"), QString());

    row("no_proxy *", QStringLiteral("http_proxy=%1|no_proxy=*").arg(p), Unset, http, QString());
    row("no_proxy address", QStringLiteral("http_proxy=%1|no_proxy=127.0.0.1").arg(p), Unset, http,
        QString());
    row("NO_PROXY", QStringLiteral("http_proxy=%1|NO_PROXY=127.0.0.1").arg(p), Unset, http,
        QString());
    row("no_proxy other address", QStringLiteral("http_proxy=%1|no_proxy=127.0.0.2").arg(p), Unset,
        http, p);
    row("no_proxy network", QStringLiteral("http_proxy=%1|no_proxy=127.0.0.0/8").arg(p), Unset,
        http, QString());
    row("no_proxy other network", QStringLiteral("http_proxy=%1|no_proxy=10.0.0.0/8").arg(p), Unset,
        http, p);
    row("no_proxy same port", QStringLiteral("http_proxy=%1|no_proxy=127.0.0.1:8").arg(p), Unset,
        http, QString());
    row("no_proxy other port", QStringLiteral("http_proxy=%1|no_proxy=127.0.0.1:9").arg(p), Unset,
        http, p);
    row("no_proxy default port", QStringLiteral("http_proxy=%1|no_proxy=example.com:80").arg(p),
        Unset, QStringLiteral("http://example.com/f"), QString());
    row("no_proxy list with spaces",
        QStringLiteral("http_proxy=%1|no_proxy=a.org, 127.0.0.1 ,b.org").arg(p), Unset, http,
        QString());
    row("no_proxy IPv6", QStringLiteral("http_proxy=%1|no_proxy=::1").arg(p), Unset,
        QStringLiteral("http://[::1]:8/f"), QString());
    row("no_proxy IPv6 in brackets with port",
        QStringLiteral("http_proxy=%1|no_proxy=[::1]:8").arg(p), Unset,
        QStringLiteral("http://[::1]:8/f"), QString());
    row("no_proxy name itself", QStringLiteral("http_proxy=%1|no_proxy=example.com").arg(p), Unset,
        QStringLiteral("http://example.com/f"), QString());
    row("no_proxy name below", QStringLiteral("http_proxy=%1|no_proxy=example.com").arg(p), Unset,
        QStringLiteral("http://www.Example.COM/f"), QString());
    row("no_proxy leading dot", QStringLiteral("http_proxy=%1|no_proxy=.example.com").arg(p), Unset,
        QStringLiteral("http://example.com/f"), QString());
    row("no_proxy is no substring", QStringLiteral("http_proxy=%1|no_proxy=example.com").arg(p),
        Unset, QStringLiteral("http://notexample.com/f"), p);
    row("no_proxy name is no address", QStringLiteral("http_proxy=%1|no_proxy=localhost").arg(p),
        Unset, http, p);
    row("no_proxy star inside is no wildcard",
        QStringLiteral("http_proxy=%1|no_proxy=*.example.com").arg(p), Unset,
        QStringLiteral("http://www.example.com/f"), p);

    row("--proxy for everything", QString(), p, https, p);
    row("--proxy before the environment", QStringLiteral("https_proxy=") + q, p, https, p);
    row("--proxy and no_proxy", QStringLiteral("no_proxy=127.0.0.1"), p, http, QString());
    row("--proxy \"\" turns proxies off", QStringLiteral("http_proxy=") + p, QString(), http,
        QString());
}

void tst_ProxyRules::proxyFor()
{
    QFETCH(QString, environment);
    QFETCH(QString, proxyOption);
    QFETCH(QString, url);
    QFETCH(QString, proxy);
    const ProxyRules rules = rulesFrom(environment, proxyOption);
    QVERIFY(rules.check(nullptr));
    QCOMPARE(rules.proxyFor(QUrl(url)).toString(), proxy);
}

void tst_ProxyRules::networkProxy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("http") << QStringLiteral("http://p:3128") << int(QNetworkProxy::HttpProxy)
                          << QStringLiteral("p") << 3128 << QString() << QString();
    QTest::newRow("curl's default port") << QStringLiteral("p") << int(QNetworkProxy::HttpProxy)
                                         << QStringLiteral("p") << 1080 << QString() << QString();
    QTest::newRow("socks5") << QStringLiteral("socks5://p:1081") << int(QNetworkProxy::Socks5Proxy)
                            << QStringLiteral("p") << 1081 << QString() << QString();
    QTest::newRow("socks5h") << QStringLiteral("socks5h://p") << int(QNetworkProxy::Socks5Proxy)
                             << QStringLiteral("p") << 1080 << QString() << QString();
    QTest::newRow("credentials, encoded")
        << QStringLiteral("http://me:s%40cret@p:8080") << int(QNetworkProxy::HttpProxy)
        << QStringLiteral("p") << 8080 << QStringLiteral("me") << QStringLiteral("s@cret");
}

void tst_ProxyRules::networkProxy()
{
    QFETCH(QString, url);
    QFETCH(int, type);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QString error;
    const QNetworkProxy proxy = ProxyRules::networkProxy(ProxyRules::proxyUrl(url), &error);
    QCOMPARE(error, QString());
    QCOMPARE(int(proxy.type()), type);
    QCOMPARE(proxy.hostName(), host);
    QCOMPARE(int(proxy.port()), port);
    QCOMPARE(proxy.user(), user);
    QCOMPARE(proxy.password(), password);
}

void tst_ProxyRules::unusableProxiesAreNamed_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("proxyOption");
    QTest::addColumn<QString>("error");

    QTest::newRow("https proxy")
        << QStringLiteral("https_proxy=https://p:443") << Unset
        << QStringLiteral("https_proxy \"https://p:443\": https proxies are not supported (http, "
                          "socks5 and socks5h are)");
    QTest::newRow("socks4 on the command line")
        << QString() << QStringLiteral("socks4://p")
        << QStringLiteral("--proxy \"socks4://p\": socks4 proxies are not supported (http, "
                          "socks5 and socks5h are)");
    QTest::newRow("no host, password not shown")
        << QStringLiteral("all_proxy=http://me:secret@:8") << Unset
        << QStringLiteral("all_proxy \"http://:8\": not a proxy URL");
}

void tst_ProxyRules::unusableProxiesAreNamed()
{
    QFETCH(QString, environment);
    QFETCH(QString, proxyOption);
    QFETCH(QString, error);
    QString message;
    QVERIFY(!rulesFrom(environment, proxyOption).check(&message));
    QCOMPARE(message, error);
}

QTEST_APPLESS_MAIN(tst_ProxyRules)
#include "tst_proxyrules.moc"
