#include "httpclient.h"

#include "cookiejar.h"
#include "myhttpsocket.h"
#include "networkaccess.h"
#include "servicehost.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm> // also brings in the C library's feature macros tested below

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HttpClient {

namespace {

QNetworkRequest buildRequest(const QString &url)
{
    QByteArray cookie;
    if (ServiceHost *host = ServiceHost::current()) {
        QMutexLocker lock(&host->cookieLock());
        cookie = CookieJar::headerValue(CookieJar::parse(host->cookies()));
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Cookie", cookie);
    // The service speaks HTTP/1.1. Offering HTTP/2 puts ALPN into the TLS handshake, and Wine's
    // schannel fails the query of what the server chose when the server chose nothing (OpenSSL's
    // servers without ALPN): Qt then drops the connection before sending the request.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

struct InFlight
{
    int now = 0;
    int peak = 0; // the most at once since the client was last idle
    int heapReleases = 0;
};

InFlight &inFlight()
{
    static InFlight counts;
    return counts;
}

// glibc keeps freed memory in its arenas for reuse; the other platforms' heaps give it back by
// themselves.
void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++inFlight().heapReleases;
}

void requestReleased()
{
    InFlight &counts = inFlight();
    if (--counts.now > 0)
        return;
    const bool burst = counts.peak >= kBurstRequests;
    counts.peak = 0;
    // After the socket's children (the reply and its buffers) are gone as well; the connections
    // first, so that what they held is free when the heap is given back.
    if (!QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (inFlight().now == 0) // no request was sent in the meantime
                NetworkAccess::idle();
        },
        Qt::QueuedConnection);
    if (burst)
        QMetaObject::invokeMethod(QCoreApplication::instance(), releaseFreeHeap,
                                  Qt::QueuedConnection);
}

MyHTTPSocket *newSocket(const QString &actionName, QObject *view, const QString &callback)
{
    auto *socket = new MyHTTPSocket(actionName, view, callback);
    if (ServiceHost *host = ServiceHost::current())
        socket->setParent(host->requestOwner());
    InFlight &counts = inFlight();
    counts.peak = std::max(counts.peak, ++counts.now);
    QObject::connect(socket, &QObject::destroyed, requestReleased);
    return socket;
}

} // namespace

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

int requestsInFlight()
{
    return inFlight().now;
}

int heapReleases()
{
    return inFlight().heapReleases;
}

} // namespace HttpClient
