#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QRecursiveMutex;

// What the service layer needs of the application that runs it: where the cookies are kept and
// under which lock, which session is stored, how to tell the user that a request failed or that
// a reply made no sense, and what owns the requests in flight. The application implements it
// (as part of ApplicationInterface) and sets itself once at start-up; the service layer knows
// nothing above it.
class ServiceHost
{
public:
    // Gets the stored text and gives the text to store, or nothing to leave it.
    using CookieUpdate = std::function<std::optional<QString>(const QString &)>;

    virtual ~ServiceHost() = default;

    // Guards the stored cookies while a request reads them or a reply writes them.
    virtual QRecursiveMutex &cookieLock() = 0;
    virtual QString cookies() = 0;
    // Rewrites the stored cookies in one step no other instance can come between. A failure to
    // store is reported to the user here, and the result is false.
    virtual bool updateCookies(const CookieUpdate &update) = 0;
    // Names the session stored now; each request carries the name it had when it was sent, so
    // a reply can tell whether the session it answers for is still the one stored.
    virtual QString session() = 0;
    // Shown once per request that failed before a complete reply arrived.
    virtual void reportTransportFailure() = 0;
    // Shown once per reply its handler cannot understand.
    virtual void reportMalformedReply() = 0;
    // Requests in flight are its children, so they end with it.
    virtual QObject *requestOwner() = 0;

    // The host of this process; null before the application has set itself (a programming
    // error wherever a request is made).
    static ServiceHost *current();
    static void setCurrent(ServiceHost *host);
};
