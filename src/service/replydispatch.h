#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class MyHTTPSocket;

// Routes each reply to the handler registered for its action name. Each subsystem registers
// its handlers when it starts, so the service layer knows no window. An action meant to have no
// handler ("logout") is dropped; any other name without a handler is a programming error.
namespace ReplyDispatch {

using Handler = std::function<void(const QByteArray &body, const MyHTTPSocket &socket)>;
using FailureHandler = std::function<void(const MyHTTPSocket &socket)>;

void registerHandler(const QString &actionName, Handler handler);
void unregisterHandler(const QString &actionName);
void dispatch(const QString &actionName, const QByteArray &body, const MyHTTPSocket &socket);

// What an action does when its request failed before a complete reply arrived (the user is
// told by the request layer): a button is enabled again, an action waiting on it dropped.
// Actions without one do nothing more.
void registerFailureHandler(const QString &actionName, FailureHandler handler);
void dispatchFailure(const QString &actionName, const MyHTTPSocket &socket);

} // namespace ReplyDispatch
