#include "httpclient.h"

#include "cookiejar.h"
#include "myhttpsocket.h"

#include <QMutexLocker>
#include <QNetworkRequest>
#include <QUrl>

namespace HttpClient {

namespace {

Environment &theEnvironment()
{
    static Environment environment;
    return environment;
}

QNetworkRequest buildRequest(const QString &url)
{
    const Environment &env = environment();
    QByteArray cookie;
    if (env.readCookies) {
        QMutexLocker lock(env.lock);
        cookie = CookieJar::headerValue(CookieJar::parse(env.readCookies()));
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Cookie", cookie);
    return request;
}

MyHTTPSocket *newSocket(const QString &actionName, QObject *view, const QString &callback)
{
    auto *socket = new MyHTTPSocket(actionName, view, callback);
    socket->setParent(environment().owner);
    return socket;
}

} // namespace

void setEnvironment(Environment environment)
{
    theEnvironment() = std::move(environment);
}

const Environment &environment()
{
    return theEnvironment();
}

void post(const QString &url, const QString &actionName, QObject *view, const QByteArray &body,
          const QString &callback)
{
    QNetworkRequest request = buildRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    newSocket(actionName, view, callback)->send("POST", request, body);
}

void get(const QString &url, const QString &actionName, QObject *view, const QString &callback)
{
    newSocket(actionName, view, callback)->send("GET", buildRequest(url));
}

} // namespace HttpClient
