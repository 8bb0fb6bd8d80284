#pragma once

#include <QString>

#include <functional>

class QObject;
class QRecursiveMutex;

// What the service layer needs of the application, handed to it once at start-up: where the
// cookies are kept and under which lock, how to tell the user that a request failed or that a
// reply made no sense, and what owns the requests in flight. The service layer knows nothing
// above it.
struct ServiceEnvironment
{
    // Guards the stored cookies while a request reads them or a reply writes them.
    QRecursiveMutex *lock = nullptr;
    std::function<QString()> readCookies;
    std::function<void(const QString &)> writeCookies;
    // Names the session stored now; each request carries the name it had when it was sent, so
    // a reply can tell whether the session it answers for is still the one stored.
    std::function<QString()> session;
    // Shown once per request that failed before a complete reply arrived.
    std::function<void()> reportTransportFailure;
    // Shown once per reply its handler cannot understand.
    std::function<void()> reportMalformedReply;
    // Requests in flight are its children, so they end with it.
    QObject *owner = nullptr;

    static void set(ServiceEnvironment environment);
    static const ServiceEnvironment &current();
};
