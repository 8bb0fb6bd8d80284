#pragma once

#include <QString>

#include <functional>

// The session gate's continuations: an action that needed a revalidated session is resumed by
// name once the automatic login is accepted. Each window registers the actions it offers, so
// the session layer knows no window.
namespace Session {

void registerResumption(const QString &callbackName, std::function<void()> action);
// Runs the action registered under the name; an unknown or empty name does nothing.
void resume(const QString &callbackName);

// Registers the reply handler of the automatic login. Called once at start-up.
void registerReplyHandlers();

} // namespace Session
