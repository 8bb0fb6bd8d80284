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

void registerHandler(const QString &actionName, Handler handler);
void unregisterHandler(const QString &actionName);
void dispatch(const QString &actionName, const QByteArray &body, const MyHTTPSocket &socket);

} // namespace ReplyDispatch
