// The request operations of App: every exchange with the service starts here.
#include "app/app.h"

#include "cookiejar.h"
#include "myhttpsocket.h"

#include <QMutexLocker>
#include <QNetworkRequest>
#include <QUrl>

namespace {

QNetworkRequest buildRequest(App *app, const QString &url)
{
    QByteArray cookie;
    {
        QMutexLocker lock(&app->cs);
        cookie
            = CookieJar::headerValue(CookieJar::parse(app->getSetting(QStringLiteral("Cookie"))));
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Cookie", cookie);
    return request;
}

} // namespace

void App::httpPost(const QString &url, const QString &actionName, QObject *view,
                   const QByteArray &body, const QString &callback)
{
    auto *socket = new MyHTTPSocket(actionName, view, callback);
    socket->setParent(this);
    QNetworkRequest request = buildRequest(this, url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    socket->send("POST", request, body);
}

void App::httpGet(const QString &url, const QString &actionName, QObject *view,
                  const QString &callback)
{
    auto *socket = new MyHTTPSocket(actionName, view, callback);
    socket->setParent(this);
    socket->send("GET", buildRequest(this, url));
}
