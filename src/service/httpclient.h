#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
class QRecursiveMutex;

// Sends requests to the service. The service layer knows nothing above it: what it needs of
// the application (where the cookies are kept and under which lock, how to tell the user that
// the network failed) is handed to it once at start-up.
namespace HttpClient {

struct Environment
{
    // Guards the stored cookies while a request reads them or a reply writes them.
    QRecursiveMutex *lock = nullptr;
    std::function<QString()> readCookies;
    std::function<void(const QString &)> writeCookies;
    // Shown once per request that failed before a complete reply arrived.
    std::function<void()> reportTransportFailure;
    // Shown once per reply its handler cannot understand.
    std::function<void()> reportMalformedReply;
    // Requests in flight are its children, so they end with it.
    QObject *owner = nullptr;
};

void setEnvironment(Environment environment);
const Environment &environment();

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
