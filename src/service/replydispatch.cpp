/*
 * Two tables keyed by action name, one for replies and one for failed requests, are filled by the
 * register functions and read by the dispatch functions, which call what they find with the
 * caller's socket.
 */
#include "replydispatch.h"

#include "actionnames.h"

#include <QHash>

namespace {

QHash<QString, ReplyDispatch::Handler> &handlers()
{
    static QHash<QString, ReplyDispatch::Handler> table;
    return table;
}

QHash<QString, ReplyDispatch::FailureHandler> &failureHandlers()
{
    static QHash<QString, ReplyDispatch::FailureHandler> table;
    return table;
}

} // namespace

namespace ReplyDispatch {

void registerHandler(const QString &actionName, Handler handler)
{
    // Inserting under a name already present replaces its handler, so a name has at most one.
    handlers().insert(actionName, std::move(handler));
}

void unregisterHandler(const QString &actionName)
{
    handlers().remove(actionName);
}

void dispatch(const QString &actionName, const QByteArray &body, const MyHTTPSocket &socket)
{
    // A copy: the handler may register or unregister handlers while it runs.
    const Handler handler = handlers().value(actionName);
    if (handler)
        handler(body, socket);
    else if (!ActionNames::doesNothing(actionName))
        reportUnknownName("ReplyDispatch", actionName);
}

void registerFailureHandler(const QString &actionName, FailureHandler handler)
{
    failureHandlers().insert(actionName, std::move(handler));
}

void dispatchFailure(const QString &actionName, const MyHTTPSocket &socket)
{
    // Copied for the same reason as in dispatch; an unregistered name yields an empty function,
    // which is skipped silently.
    const FailureHandler handler = failureHandlers().value(actionName);
    if (handler)
        handler(socket);
}

} // namespace ReplyDispatch
