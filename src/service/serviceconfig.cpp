#include "serviceconfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace {

// The number of groups in one side of an IPv6 address, -1 when it is no row of groups.
int ipv6Groups(const QString &side)
{
    static const QRegularExpression groups(
        QStringLiteral("^%1(:%1)*$")
            .arg(QStringLiteral("[0-9A-Fa-f][0-9A-Fa-f]?[0-9A-Fa-f]?[0-9A-Fa-f]?")));
    if (side.isEmpty())
        return 0;
    return groups.match(side).hasMatch() ? int(side.count(u':')) + 1 : -1;
}

// Eight groups of one to four hexadecimal digits, or fewer with one "::" for the ones left out.
bool isIpv6(const QString &text)
{
    const qsizetype gap = text.indexOf(QStringLiteral("::"));
    if (gap < 0)
        return ipv6Groups(text) == 8;
    const int before = ipv6Groups(text.left(gap));
    const int behind = ipv6Groups(text.mid(gap + 2));
    return before >= 0 && behind >= 0 && before + behind < 8;
}

// Taken with a final "/", so that the service's paths join it under its host and path.
std::optional<QString> normalised(const QString &url)
{
    if (!ServiceConfig::isServiceAddress(url))
        return std::nullopt;
    return url.endsWith(u'/') ? url : url + u'/';
}

// The build refuses a built-in address that is no service address; should one get through,
// the client has none rather than a wrong one.
QString checkedBuiltInAddress()
{
    return normalised(QStringLiteral(TAVRIN_SERVICE_BASE_URL)).value_or(QString());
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

// The rules of cmake/ServiceUrl.cmake, written out the same way.
bool isServiceAddress(const QString &url)
{
    static const QString label = QStringLiteral("[A-Za-z0-9-]+");
    static const QRegularExpression address(
        QStringLiteral("^[Hh][Tt][Tt][Pp][Ss]://(%1(\\.%1)*|\\[([0-9A-Fa-f:]+)\\])"
                       "(:([0-9][0-9]?[0-9]?[0-9]?[0-9]?))?"
                       "(/([A-Za-z0-9._~!$&'()*+,=:@/-]|%[0-9A-Fa-f][0-9A-Fa-f])*)?$")
            .arg(label));
    const QRegularExpressionMatch match = address.match(url);
    if (!match.hasMatch())
        return false;
    if (match.capturedLength(3) > 0 && !isIpv6(match.captured(3)))
        return false;
    const QString port = match.captured(5);
    return port.isEmpty() || (port.toInt() >= 1 && port.toInt() <= 65535);
}

bool setBaseUrl(const QString &url)
{
    const std::optional<QString> address = normalised(url);
    if (!address)
        return false;
    config().baseUrl = *address;
    return true;
}

QString builtInBaseUrl()
{
    return config().builtInBaseUrl;
}

bool setBuiltInBaseUrl(const QString &url)
{
    const std::optional<QString> address = normalised(url);
    if (!address)
        return false;
    config().builtInBaseUrl = *address;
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
