#include "session.h"

#include "foundation/appidentity.h"
#include "foundation/applicationinterface.h"
#include "foundation/extensions.h"
#include "foundation/osversioninfo.h"
#include "foundation/replyhandler.h"
#include "foundation/settingsstore.h"
#include "service/actionnames.h"
#include "service/formbody.h"
#include "service/httpclient.h"
#include "service/loginreply.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/serviceconfig.h"

#include <QHash>

namespace {

struct Resumption
{
    std::function<void()> action;
    std::function<void()> dropped;
};

QHash<QString, Resumption> &resumptions()
{
    static QHash<QString, Resumption> table;
    return table;
}

SettingsStore &store()
{
    return SettingsStore::instance();
}

const QString kServiceOrigin = QStringLiteral("serviceOrigin");
const QString kCookie = QStringLiteral("Cookie");

// A file from before the origin was stored holds a session of the built-in service. Without a
// settings file there is nothing stored to keep apart (and each read would report the file).
bool storedForThisService()
{
    if (!store().IsConnected)
        return true;
    QString stored = store().getSetting(kServiceOrigin);
    if (stored.isEmpty())
        stored = ServiceConfig::origin(ServiceConfig::builtInBaseUrl());
    return stored == ServiceConfig::origin(ServiceConfig::baseUrl());
}

// This service's cookies while the stored session is another service's.
QString &visitingJar()
{
    static QString jar;
    return jar;
}

void refreshMenus()
{
    if (ApplicationInterface *app = ApplicationInterface::current())
        app->refreshMenus();
    else
        reportUnsetHook("ApplicationInterface::refreshMenus");
}

void showError(const QString &text)
{
    Extensions::MsgBox(QStringLiteral("错误"), text, QStringLiteral("OK"));
}

// Forgets the stored session. Replies to requests sent before this keep their cookies out of
// the emptied jar.
bool endSession(QString *error = nullptr)
{
    if (!store().clearSettings(error))
        return false;
    MyHTTPSocket::forgetCookiesOfRequestsInFlight();
    return true;
}

} // namespace

namespace Session {

void registerResumption(const QString &callbackName, std::function<void()> action,
                        std::function<void()> dropped)
{
    resumptions().insert(callbackName, {std::move(action), std::move(dropped)});
}

void resume(const QString &callbackName)
{
    if (ActionNames::doesNothing(callbackName))
        return;
    const std::function<void()> action = resumptions().value(callbackName).action;
    if (action)
        action();
    else
        reportUnknownName("Session::resume", callbackName);
}

void drop(const QString &callbackName)
{
    // A name never registered has nothing to undo; resume() is where it is reported.
    if (const std::function<void()> dropped = resumptions().value(callbackName).dropped)
        dropped();
}

void registerReplyHandlers()
{
    // A revalidation answers for the session it was sent in. Once that one is gone (a logout,
    // another sign-in), its answer would end, or write the data of, a session it never saw.
    ReplyDispatch::registerHandler(
        ActionNames::AutoLogin, [](const QByteArray &body, const MyHTTPSocket &socket) {
            if (socket.session == current())
                forceLoginCallback(body, socket.currentView, socket.callback);
            else
                drop(socket.callback);
        });
    ReplyDispatch::registerFailureHandler(
        ActionNames::AutoLogin, [](const MyHTTPSocket &socket) { drop(socket.callback); });
}

bool signedIn()
{
    return store().signedIn() && storedForThisService();
}

bool start(qint64 uid, const QString &token, const QByteArray &reply, QString *error)
{
    QList<QPair<QString, QString>> values{
        {QStringLiteral("uid"), QString::number(uid)},
        {QStringLiteral("token"), token},
        {QStringLiteral("currentUserData"), QString::fromUtf8(reply)},
        {kServiceOrigin, ServiceConfig::origin(ServiceConfig::baseUrl())}};
    // Signing in here is what ends the other service's stored session, its cookies included.
    const bool visiting = !storedForThisService();
    if (visiting)
        values.append({kCookie, visitingJar()});
    if (!store().setSettings(values, error))
        return false;
    if (visiting)
        visitingJar().clear();
    return true;
}

QString cookies()
{
    return storedForThisService() ? store().getSetting(kCookie) : visitingJar();
}

bool updateCookies(const std::function<std::optional<QString>(const QString &)> &update,
                   QString *error)
{
    if (storedForThisService())
        return store().updateSetting(kCookie, update, error);
    if (const std::optional<QString> jar = update(visitingJar()))
        visitingJar() = *jar;
    return true;
}

QString current()
{
    // Every request asks; without a settings file there is no session, and nothing to report
    // beyond what the request's own reads report.
    return store().IsConnected ? store().getToken() : QString();
}

void loginByToken(QObject *view, const QString &callback)
{
    QString system;
    QString error;
    if (!OSVersionInfo::readVersionString(&system, &error)) {
        // Only a system without the version query gets here; nothing is sent then.
        showError(error);
        return;
    }
    const QByteArray body
        = FormBody()
              .add(QStringLiteral("token"), store().getToken())
              .add(QStringLiteral("uid"), store().getUID())
              .add(QStringLiteral("logintype"), QStringLiteral("Windows"))
              .add(QStringLiteral("system"), system)
              .add(QStringLiteral("version"), AppIdentity::version())
              .add(QStringLiteral("guid"), store().getSetting(QStringLiteral("guid")))
              .toByteArray();
    HttpClient::post(ServiceConfig::baseUrl() + QStringLiteral("appautologin.php"),
                     ActionNames::AutoLogin, view, body, callback);
}

bool forceLogin(const QString &callback, QObject *view)
{
    if (signedIn()) {
        loginByToken(view, callback);
        return true;
    }
    showError(QStringLiteral("请先登录！"));
    return false;
}

void forceLoginCallback(const QByteArray &reply, QObject *view, const QString &callback)
{
    Q_UNUSED(view); // resumed actions are addressed to the shared windows
    // Not understood: the session is left as it is and the pending action is dropped. Refused:
    // the session ends, with the service's reason.
    ReplyHandler::handle(
        decodeAutoLoginReply(reply),
        [&reply, &callback](SessionState state) {
            switch (state) {
            case SessionState::Valid:
                // A revalidation that comes back after the user signed out revives nothing.
                if (!signedIn()) {
                    drop(callback);
                    return;
                }
                store().setSetting(QStringLiteral("currentUserData"), QString::fromUtf8(reply));
                refreshMenus();
                resume(callback);
                break;
            case SessionState::Ended:
                endSession();
                refreshMenus();
                drop(callback);
                showError(QStringLiteral("您的登录失效，请您重新登录。"));
                break;
            case SessionState::Unknown:
                drop(callback);
                break;
            }
        },
        [&callback](ReplyKind kind) {
            if (kind == ReplyKind::Refused) {
                endSession();
                refreshMenus();
            }
            drop(callback);
        });
}

void logout(QObject *view)
{
    // The request is built, with the current token and cookies, before anything is cleared.
    const QByteArray body
        = FormBody()
              .add(QStringLiteral("token"), store().getToken())
              .add(QStringLiteral("guid"), store().getSetting(QStringLiteral("guid")))
              .add(QStringLiteral("uid"), store().getUID())
              .toByteArray();
    HttpClient::post(ServiceConfig::baseUrl() + QStringLiteral("applogout.php"),
                     ActionNames::Logout, view, body, ActionNames::NoContinuation);
    QString error;
    const bool cleared = endSession(&error);
    refreshMenus();
    if (!cleared) {
        // Nothing was cleared: the session is still stored, and the user must not read otherwise.
        Extensions::MsgBox(QStringLiteral("数据库错误"), QStringLiteral("登出失败：") + error,
                           QStringLiteral("OK"));
        return;
    }
    Extensions::MsgBox(QStringLiteral("提示"), QStringLiteral("登出成功！"), QStringLiteral("OK"));
}

} // namespace Session
