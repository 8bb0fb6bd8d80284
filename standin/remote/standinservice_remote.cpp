// StandinService as a proxy: every call goes to a service in another process, through the
// control endpoint of a native tavrin-standin (--control-port) named by TAVRIN_STANDIN_CONTROL.
// It lets test suites built without an HTTP server or OpenSSL (the Windows build, run under
// Wine) drive the same stand-in the native suites run in-process. The service lives as long as
// this object's control connection.
//
// requestReceived is never emitted here: requests reach the other process, and a test reads
// them back with requests().

#include "standinservice.h"

#include "controlchannel.h"
#include "controlprotocol.h"

#include <QJsonArray>
#include <QMetaEnum>

using namespace Qt::StringLiterals;

struct StandinService::Private
{
    ControlChannel channel;

    // A call that cannot fail in-process: if the endpoint is gone or refuses it, the suite
    // cannot go on meaningfully, so it ends here loudly rather than read a default as an answer.
    QJsonValue call(const QString &name, const QJsonObject &arguments = QJsonObject())
    {
        QString error;
        const std::optional<QJsonValue> value = channel.call(name, arguments, &error);
        if (!value)
            qFatal("stand-in proxy: %s", qPrintable(error));
        return *value;
    }
};

namespace {

// The arguments that name an endpoint, as the service's own default (empty: every endpoint).
QJsonObject withPath(QJsonObject arguments, const QString &path)
{
    arguments.insert(u"path"_s, path);
    return arguments;
}

QList<StandinRequest> toRequests(const QJsonValue &value)
{
    QList<StandinRequest> list;
    for (const QJsonValue &entry : value.toArray()) {
        std::optional<StandinRequest> request = ControlProtocol::toRequest(entry);
        if (!request)
            qFatal("stand-in proxy: a recorded request came back unreadable");
        list.append(std::move(*request));
    }
    return list;
}

} // namespace

StandinService::StandinService(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    qRegisterMetaType<StandinRequest>();
}

StandinService::~StandinService() = default; // closing the connection ends the service

bool StandinService::start(quint16 port, QString *error)
{
    QString why;
    if (d->channel.call(u"start"_s, {{u"port"_s, port}}, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

void StandinService::stop()
{
    d->call(u"stop"_s);
}

bool StandinService::isRunning() const
{
    return d->call(u"isRunning"_s).toBool();
}

quint16 StandinService::port() const
{
    return quint16(d->call(u"port"_s).toInt());
}

QUrl StandinService::baseUrl() const
{
    return QUrl(d->call(u"baseUrl"_s).toString());
}

QList<QSslCertificate> StandinService::caCertificates() const
{
    QList<QSslCertificate> certificates;
    for (const QJsonValue &pem : d->call(u"caCertificates"_s).toArray())
        certificates += QSslCertificate::fromData(pem.toString().toLatin1(), QSsl::Pem);
    return certificates;
}

void StandinService::setAccountDisabled(const QString &userName, bool disabled)
{
    d->call(u"setAccountDisabled"_s, {{u"userName"_s, userName}, {u"disabled"_s, disabled}});
}

QString StandinService::captchaAnswer(const QString &token) const
{
    return d->call(u"captchaAnswer"_s, {{u"token"_s, token}}).toString();
}

void StandinService::setFixedCaptcha(const QString &answer)
{
    d->call(u"setFixedCaptcha"_s, {{u"answer"_s, answer}});
}

void StandinService::setTokenLifetime(int seconds)
{
    d->call(u"setTokenLifetime"_s, {{u"seconds"_s, seconds}});
}

QStringList StandinService::liveTokens() const
{
    QStringList tokens;
    for (const QJsonValue &token : d->call(u"liveTokens"_s).toArray())
        tokens.append(token.toString());
    return tokens;
}

void StandinService::expireAllSessions()
{
    d->call(u"expireAllSessions"_s);
}

bool StandinService::expireSession(const QString &token)
{
    return d->call(u"expireSession"_s, {{u"token"_s, token}}).toBool();
}

void StandinService::setRefusal(const QString &message, const QString &path, bool confirmed,
                                bool success)
{
    d->call(
        u"setRefusal"_s,
        withPath({{u"message"_s, message}, {u"confirmed"_s, confirmed}, {u"success"_s, success}},
                 path));
}

void StandinService::clearRefusal(const QString &path)
{
    d->call(u"clearRefusal"_s, withPath({}, path));
}

void StandinService::setFault(Fault fault, const QString &path)
{
    const char *name = QMetaEnum::fromType<Fault>().valueToKey(int(fault));
    d->call(u"setFault"_s, withPath({{u"fault"_s, QString::fromLatin1(name)}}, path));
}

void StandinService::setDelay(int milliseconds, const QString &path)
{
    d->call(u"setDelay"_s, withPath({{u"milliseconds"_s, milliseconds}}, path));
}

void StandinService::setHugeBodySize(qint64 bytes)
{
    d->call(u"setHugeBodySize"_s, {{u"bytes"_s, bytes}});
}

qint64 StandinService::hugeBodySize() const
{
    return d->call(u"hugeBodySize"_s).toInteger();
}

void StandinService::addExtraSetCookies(const QList<QByteArray> &values, int replies,
                                        const QString &path)
{
    QJsonArray encoded;
    for (const QByteArray &value : values)
        encoded.append(ControlProtocol::fromBytes(value));
    d->call(u"addExtraSetCookies"_s,
            withPath({{u"values"_s, encoded}, {u"replies"_s, replies}}, path));
}

void StandinService::setCloseAfterReply(bool close)
{
    d->call(u"setCloseAfterReply"_s, {{u"close"_s, close}});
}

void StandinService::setPlainHttp(bool plain)
{
    d->call(u"setPlainHttp"_s, {{u"plain"_s, plain}});
}

void StandinService::resetSwitches()
{
    d->call(u"resetSwitches"_s);
}

QList<StandinRequest> StandinService::requests() const
{
    return toRequests(d->call(u"requests"_s));
}

QList<StandinRequest> StandinService::requests(const QString &path) const
{
    return toRequests(d->call(u"requests"_s, withPath({}, path)));
}

void StandinService::clearRequests()
{
    d->call(u"clearRequests"_s);
}

int StandinService::pendingReplies() const
{
    return d->call(u"pendingReplies"_s).toInt();
}
