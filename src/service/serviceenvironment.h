#pragma once

#include <QString>

#include <functional>
#include <optional>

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
    // Rewrites the stored cookies in one step no other instance can come between: the function
    // gets the stored text and gives the text to store, or nothing to leave it. A failure to
    // store is reported to the user here, and the result is false.
    using CookieUpdate = std::function<std::optional<QString>(const QString &)>;
    std::function<bool(const CookieUpdate &)> updateCookies;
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
