#include "serviceconfig.h"

#include <QFile>
#include <QUrl>

namespace {

// The build refuses a built-in address that is no service address; should one get through,
// the client has none rather than a wrong one.
QString checkedBuiltInAddress()
{
    const QString url = QStringLiteral(TAVRIN_SERVICE_BASE_URL);
    return ServiceConfig::isServiceAddress(url) ? url : QString();
}

struct Config
{
    QString builtInBaseUrl = checkedBuiltInAddress();
    QString baseUrl = builtInBaseUrl;
    QList<QSslCertificate> extraCa;
    quint64 caRevision = 0;
    int timeoutMs = 60 * 1000;
    int timeLimitMs = 3 * 60 * 1000;
    qint64 maxReplyBytes = 64ll * 1024 * 1024;
};

Config &config()
{
    static Config c;
    return c;
}

} // namespace

namespace ServiceConfig {

QString baseUrl()
{
    return config().baseUrl;
}

bool isServiceAddress(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && u.scheme() == u"https" && !u.host().isEmpty() && u.userInfo().isEmpty()
           && !u.hasQuery() && !u.hasFragment();
}

bool setBaseUrl(const QString &url)
{
    if (!isServiceAddress(url))
        return false;
    config().baseUrl = url.endsWith(u'/') ? url : url + u'/';
    return true;
}

QString builtInBaseUrl()
{
    return config().builtInBaseUrl;
}

bool setBuiltInBaseUrl(const QString &url)
{
    if (!isServiceAddress(url))
        return false;
    config().builtInBaseUrl = url;
    return true;
}

QString origin(const QString &url)
{
    const QUrl u(url);
    return u.scheme().toLower() + QStringLiteral("://") + u.host() + u':'
           + QString::number(u.port(443));
}

bool addCaCertificatesFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QList<QSslCertificate> certs = QSslCertificate::fromData(file.read(4 * 1024 * 1024));
    if (certs.isEmpty()) {
        if (error)
            *error = QStringLiteral("no PEM certificate in %1").arg(path);
        return false;
    }
    addCaCertificates(certs);
    return true;
}

void addCaCertificates(const QList<QSslCertificate> &certificates)
{
    config().extraCa += certificates;
    ++config().caRevision;
}

void setCaCertificates(const QList<QSslCertificate> &certificates)
{
    config().extraCa = certificates;
    ++config().caRevision;
}

QList<QSslCertificate> extraCaCertificates()
{
    return config().extraCa;
}

quint64 caCertificatesRevision()
{
    return config().caRevision;
}

int transferTimeoutMs()
{
    return config().timeoutMs;
}

void setTransferTimeoutMs(int ms)
{
    config().timeoutMs = ms;
}

int requestTimeLimitMs()
{
    return config().timeLimitMs;
}

void setRequestTimeLimitMs(int ms)
{
    config().timeLimitMs = ms;
}

qint64 maxReplyBytes()
{
    return config().maxReplyBytes;
}

void setMaxReplyBytes(qint64 bytes)
{
    config().maxReplyBytes = bytes;
}

} // namespace ServiceConfig
