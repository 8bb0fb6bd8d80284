#pragma once

#include "busycursor.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkRequest;

// One request to the service and its one reply. It is tagged with the action name that picks
// the reply's handler, the object that asked and the name of the action to resume after an
// automatic login. It lives while its request is in flight and deletes itself once its one
// event has been handled.
class MyHTTPSocket : public QObject
{
    Q_OBJECT

public:
    MyHTTPSocket(const QString &actionName, QObject *view, const QString &callback);

    QPointer<QObject> currentView;
    QString actionName;
    QString callback;
    // Stamped as the request is made: the session it was sent in (ServiceHost::session)
    // and the cookie era then.
    QString session;
    quint64 cookieEra = 0;
    // The reply brought cookies that could not be stored (the user has been told).
    bool cookiesNotStored = false;

    // Counts the times the cookie jar was emptied (a logout, a session the service ended). A
    // reply to a request made in an earlier era stores no cookies: they belong to what was
    // forgotten.
    static void forgetCookiesOfRequestsInFlight();

    // Sends the request; the socket is released after its reply or error has been handled. A
    // request still running after ServiceConfig::requestTimeLimitMs() is ended as failed. While
    // it runs, the window that asked shows the busy cursor, until the request ends or the window
    // closes.
    void send(const QByteArray &method, QNetworkRequest request, const QByteArray &body = {});

    // A reply was received completely: take its cookies, then hand it to its handler.
    void Event_ContentReceived(const QString &url, int httpStatus, const QByteArray &body,
                               const QList<QPair<QByteArray, QByteArray>> &headers);
    // The request failed before a complete reply arrived.
    void Event_Error(QNetworkReply::NetworkError error);

private:
    void onFinished();
    void onDownloadProgress(qint64 received);

    QPointer<QNetworkReply> m_reply;
    bool m_tooLarge = false;
    std::optional<BusyCursor> m_busy;
};
