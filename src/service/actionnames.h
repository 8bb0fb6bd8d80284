#pragma once

#include <QString>

// The names that tie a request to the handler of its reply ("actions") and a session check to
// the work it resumes ("continuations"). Senders, handlers and resumptions all use these, so a
// typo is a compile error rather than a reply that silently goes nowhere.
namespace ActionNames {

inline const QString Login = QStringLiteral("login");
inline const QString LoginCaptcha = QStringLiteral("loginCaptcha");
inline const QString AutoLogin = QStringLiteral("autologin");
// Its reply is not read: signing out does not wait for the service.
inline const QString Logout = QStringLiteral("logout");
inline const QString SearchRouteList = QStringLiteral("searchroutelist");
inline const QString SearchRouteDetail = QStringLiteral("searchroutedetail");
inline const QString SearchStationDetail = QStringLiteral("searchstationdetail");

// Continuations run once an automatic login is accepted. The empty one resumes nothing.
inline const QString NoContinuation;
inline const QString ContinueSearchRouteList = SearchRouteList;
inline const QString ContinueStationDetail = QStringLiteral("searchstationdetailuserinfo");

// Names that are meant to reach no handler.
inline bool doesNothing(const QString &name)
{
    return name == Logout || name == NoContinuation;
}

} // namespace ActionNames

// A name that reached a registry with nothing registered under it: a programming error, fatal
// in debug builds and a warning in release builds.
void reportUnknownName(const char *registry, const QString &name);
// A hook that start-up fills, used before it was filled: the same kind of error, reported the
// same way, so that what it should have done (tell the user of a failed request, say) does not
// vanish unnoticed.
void reportUnsetHook(const char *hook);
