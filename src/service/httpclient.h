#pragma once

#include <QByteArray>
#include <QString>

class QObject;

// Sends requests to the service, with the cookies and under the owner that ServiceHost
// gives.
namespace HttpClient {

// The reply reaches the handler registered for actionName (ReplyDispatch), tagged with view
// and callback.
void post(const QString &url, const QString &actionName, QObject *view, const QByteArray &body,
          const QString &callback);
void get(const QString &url, const QString &actionName, QObject *view, const QString &callback);

// Requests sent and not yet released.
int requestsInFlight();
// A burst of requests leaves the heap holding the memory of their replies, free but not given
// back to the system. Once the last request of a burst of at least kBurstRequests is released,
// the free memory is handed back; this counts how often that happened.
inline constexpr int kBurstRequests = 16;
int heapReleases();

} // namespace HttpClient
