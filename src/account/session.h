#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// The signed-in session: the gate every action for signed-in users passes (forceLogin), the
// automatic login by token that revalidates it, and signing out. An action that needed a
// revalidated session is resumed by name once the automatic login is accepted; each window
// registers the actions it offers, so the session knows no window.
namespace Session {

// dropped runs instead of the action when the revalidation that was to resume it ends without
// resuming it: refused, not understood, failed on the way, or answering for a session that is
// no longer the one stored. A button held off for the action comes back there.
void registerResumption(const QString &callbackName, std::function<void()> action,
                        std::function<void()> dropped = {});
// Runs the action registered under the name; the empty name resumes nothing.
void resume(const QString &callbackName);
// Runs what the action registered under the name does when it is not resumed.
void drop(const QString &callbackName);

// Registers the reply handler of the automatic login. Called once at start-up.
void registerReplyHandlers();

// Signed in to the service this run talks to. A session stored for another service (the client
// started with another --service-url) is kept, but neither used nor sent here.
bool signedIn();
// Stores the session of an accepted login as the session of the service this run talks to:
// all of it, or (false, with the database's reason) none of it.
bool start(qint64 uid, const QString &token, const QByteArray &reply, QString *error = nullptr);
// The cookies of the service this run talks to, and their replacement. While the stored
// session belongs to another service, this one's cookies are kept for the run only, and
// stored with the session when the user signs in here.
QString cookies();
bool updateCookies(const std::function<std::optional<QString>(const QString &)> &update,
                   QString *error);
// Names the stored session (its token); empty when signed out.
QString current();
// Sends the automatic login; its reply resumes callback when accepted.
void loginByToken(QObject *view, const QString &callback);
// Signed in: revalidates the session and returns true. Signed out: "请先登录！", false.
bool forceLogin(const QString &callback, QObject *view);
void forceLoginCallback(const QByteArray &reply, QObject *view, const QString &callback);
// Tells the service (with the current token and cookies), then forgets the session.
void logout(QObject *view);

} // namespace Session
