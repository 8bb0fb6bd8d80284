#include "myhttpsocket.h"

#include "actionnames.h"
#include "cookiejar.h"
#include "networkaccess.h"
#include "replydispatch.h"
#include "serviceconfig.h"
#include "servicehost.h"

#include <QMetaEnum>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// An HTTP error status (4xx, 5xx) still brings a reply for the handler; everything else that
// Qt reports as an error ended the transfer before a complete reply arrived. Qt reports 400 and
// 418 as an invalid protocol operation.
bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
           || e == QNetworkReply::ProtocolInvalidOperationError
           || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

quint64 &cookieEraCount()
{
    static quint64 era = 0;
    return era;
}

} // namespace

MyHTTPSocket::MyHTTPSocket(const QString &actionName, QObject *view, const QString &callback)
    : currentView(view)
    , actionName(actionName)
    , callback(callback)
    , cookieEra(cookieEraCount())
{
    if (ServiceHost *host = ServiceHost::current())
        session = host->session();
}

void MyHTTPSocket::forgetCookiesOfRequestsInFlight()
{
    ++cookieEraCount();
}

void MyHTTPSocket::send(const QByteArray &method, QNetworkRequest request, const QByteArray &body)
{
    request.setTransferTimeout(ServiceConfig::transferTimeoutMs());
    request.setSslConfiguration(NetworkAccess::sslConfiguration());
    QNetworkReply *reply = NetworkAccess::manager()->sendCustomRequest(request, method, body);
    m_reply = reply;
    reply->setParent(this);
    connect(reply, &QNetworkReply::downloadProgress, this, &MyHTTPSocket::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &MyHTTPSocket::onFinished);
    m_busy.emplace(currentView);
    // A window that closes takes its busy cursor with it; its request runs on unseen.
    if (currentView && m_busy->shown())
        connect(currentView, &QObject::destroyed, this, [this] { m_busy.reset(); });
    // The transfer timeout only notices silence; a reply that keeps trickling in would hold its
    // connection, and the requests queued behind it, for ever. Aborted, it is a transport
    // failure like a timeout.
    QTimer::singleShot(ServiceConfig::requestTimeLimitMs(), this, [this] {
        if (m_reply && m_reply->isRunning())
            m_reply->abort();
    });
}

void MyHTTPSocket::onDownloadProgress(qint64 received)
{
    if (received > ServiceConfig::maxReplyBytes() && m_reply && !m_tooLarge) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void MyHTTPSocket::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // The outcome is in: the cursor is back before any box its handler shows.
    m_busy.reset();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();

    if (m_tooLarge) {
        // An answer far larger than any the service gives cannot be a valid reply: its handler
        // gets no body and reports it as unreadable, as for any other malformed reply.
        ReplyDispatch::dispatch(actionName, QByteArray(), *this);
    } else if (status.isValid() && (error == QNetworkReply::NoError || isHttpStatusError(error))) {
        Event_ContentReceived(reply->url().toString(), status.toInt(), reply->readAll(),
                              reply->rawHeaderPairs());
    } else {
        Event_Error(error);
    }
    deleteLater();
}

void MyHTTPSocket::Event_ContentReceived(const QString &url, int httpStatus, const QByteArray &body,
                                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    Q_UNUSED(url);
    Q_UNUSED(httpStatus); // every completed reply goes to its handler, whatever its status
    ServiceHost *host = ServiceHost::current();
    const QList<QByteArray> setCookies = CookieJar::setCookieValues(headers);
    // The jar has been emptied since the request went out: its cookies belong to what was
    // forgotten then.
    if (!setCookies.isEmpty() && cookieEra == cookieEraCount() && host) {
        QMutexLocker lock(&host->cookieLock());
        cookiesNotStored
            = !host->updateCookies([&setCookies](const QString &stored) -> std::optional<QString> {
                  QJsonObject jar = CookieJar::parse(stored);
                  if (!CookieJar::takeSetCookies(jar, setCookies))
                      return std::nullopt;
                  return CookieJar::serialize(jar);
              });
    }
    ReplyDispatch::dispatch(actionName, body, *this);
}

void MyHTTPSocket::Event_Error(QNetworkReply::NetworkError error)
{
    // The details mean nothing to the user; the log tells a maintainer which failure it was (the
    // kind only: Qt's own text may carry the address with its query).
    const char *kind = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    qWarning("%s: the request failed (%s)", qUtf8Printable(actionName), kind ? kind : "unknown");
    // The asker first: the message runs an event loop.
    ReplyDispatch::dispatchFailure(actionName, *this);
    if (ServiceHost *host = ServiceHost::current())
        host->reportTransportFailure();
    else
        reportUnsetHook("ServiceHost::reportTransportFailure");
}
