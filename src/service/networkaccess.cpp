#include "networkaccess.h"

#include "serviceconfig.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>

#include <optional>

namespace {

// Qt's own jar would add or replace the "Cookie" header the application sets itself; this one
// stores and returns nothing, so the only cookies sent are ours.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

namespace NetworkAccess {

namespace {

QPointer<QNetworkAccessManager> &theManager()
{
    static QPointer<QNetworkAccessManager> nam;
    return nam;
}

struct Connections
{
    int opened = 0; // TLS connections since the manager's connections were last dropped
    int drops = 0;
};

Connections &connections()
{
    static Connections counts;
    return counts;
}

} // namespace

QNetworkAccessManager *manager()
{
    if (!theManager()) {
        auto *m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setCookieJar(new NoCookieJar(m));
        // The service answers directly; a redirect is handed over like any other reply.
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Emitted once per new connection, when its handshake is done.
        QObject::connect(m, &QNetworkAccessManager::encrypted, m, [] { ++connections().opened; });
        theManager() = m;
    }
    return theManager();
}

void idle()
{
    Connections &counts = connections();
    if (!theManager() || counts.opened < kConnectionsPerContext)
        return;
    theManager()->clearConnectionCache();
    counts.opened = 0;
    ++counts.drops;
}

int connectionDrops()
{
    return connections().drops;
}

void release()
{
    delete theManager();
}

namespace {

struct TlsSettings
{
    std::optional<QSslConfiguration> configuration;
    quint64 revision = 0; // of the extra certificates it was built from
    int builds = 0;
};

TlsSettings &tlsSettings()
{
    static TlsSettings settings;
    return settings;
}

QSslConfiguration buildSslConfiguration()
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> extra = ServiceConfig::extraCaCertificates();
    if (!extra.isEmpty()) {
        // Adding certificates switches off the lazy loading of the system roots, so both are
        // given explicitly.
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    return ssl;
}

} // namespace

QSslConfiguration sslConfiguration()
{
    TlsSettings &tls = tlsSettings();
    const quint64 revision = ServiceConfig::caCertificatesRevision();
    if (!tls.configuration || tls.revision != revision) {
        tls.configuration = buildSslConfiguration();
        tls.revision = revision;
        ++tls.builds;
    }
    return *tls.configuration;
}

int sslConfigurationBuilds()
{
    return tlsSettings().builds;
}

} // namespace NetworkAccess
