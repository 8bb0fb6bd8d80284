// The session of App: gate, automatic login by token, login and logout commands, activation.
#include "session.h"

#include "account/loginwindow.h"
#include "app/app.h"
#include "app/extensions.h"
#include "app/mainmenubar.h"
#include "app/osversioninfo.h"
#include "mainwindow/mainwindow.h"
#include "service/formbody.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/replyenvelope.h"
#include "service/serviceconfig.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <stdexcept>

namespace {

QHash<QString, std::function<void()>> &resumptions()
{
    static QHash<QString, std::function<void()>> table;
    return table;
}

bool loggedIn(App *app)
{
    return app->getUID() != u"0";
}

void showError(const QString &text)
{
    Extensions::MsgBox(QStringLiteral("错误"), text, QStringLiteral("OK"));
}

// An unconfirmed revalidation means "session ended" or "ignore" by its "success" flag alone;
// without the flag the reply cannot be told apart and must not end the session.
bool hasSuccessFlag(const QByteArray &reply)
{
    const QJsonValue success
        = QJsonDocument::fromJson(reply).object().value(QLatin1String("success"));
    return !success.isUndefined() && !success.isNull();
}

} // namespace

namespace Session {

void registerResumption(const QString &callbackName, std::function<void()> action)
{
    resumptions().insert(callbackName, std::move(action));
}

void resume(const QString &callbackName)
{
    if (callbackName.isEmpty())
        return;
    const std::function<void()> action = resumptions().value(callbackName);
    if (action)
        action();
}

void registerReplyHandlers()
{
    ReplyDispatch::registerHandler(
        QStringLiteral("autologin"), [](const QByteArray &body, const MyHTTPSocket &socket) {
            App::instance()->forceLoginCallback(body, socket.currentView, socket.callback);
        });
}

} // namespace Session

bool App::_UserLogin_Action(int)
{
    if (loggedIn(this)) {
        Extensions::MsgBox(QStringLiteral("提示"), QStringLiteral("您已登录，无需重复登录。"),
                           QStringLiteral("OK"));
        return true;
    }
    LoginWindow::showModalWithin(MainWindow::instance());
    return true;
}

bool App::_UserLogout_Action(int)
{
    // The request is built, with the current token and cookies, before anything is cleared.
    const QByteArray body = FormBody()
                                .add(QStringLiteral("token"), getToken())
                                .add(QStringLiteral("guid"), getSetting(QStringLiteral("guid")))
                                .add(QStringLiteral("uid"), getUID())
                                .toByteArray();
    httpPost(ServiceConfig::baseUrl() + QStringLiteral("applogout.php"), QStringLiteral("logout"),
             this, body, QString());
    clearSettings();
    loginStatusInterfaceChange();
    Extensions::MsgBox(QStringLiteral("提示"), QStringLiteral("登出成功！"), QStringLiteral("OK"));
    return true;
}

void App::loginByToken(QObject *view, const QString &callback)
{
    QString system;
    try {
        system = OSVersionInfo::VersionString();
    } catch (const std::runtime_error &error) {
        // Only a system without the version query gets here; nothing is sent then.
        showError(QString::fromLocal8Bit(error.what()));
        return;
    }
    const QByteArray body = FormBody()
                                .add(QStringLiteral("token"), getToken())
                                .add(QStringLiteral("uid"), getUID())
                                .add(QStringLiteral("logintype"), QStringLiteral("Windows"))
                                .add(QStringLiteral("system"), system)
                                .add(QStringLiteral("version"), getAppVersion())
                                .add(QStringLiteral("guid"), getSetting(QStringLiteral("guid")))
                                .toByteArray();
    httpPost(ServiceConfig::baseUrl() + QStringLiteral("appautologin.php"),
             QStringLiteral("autologin"), view, body, callback);
}

bool App::forceLogin(const QString &callback, QObject *view)
{
    if (loggedIn(this)) {
        loginByToken(view, callback);
        return true;
    }
    showError(QStringLiteral("请先登录！"));
    return false;
}

void App::forceLoginCallback(const QByteArray &reply, QObject *view, const QString &callback)
{
    Q_UNUSED(view); // resumed actions are addressed to the shared windows
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(reply);
    if (!envelope || (!envelope->confirmed && !hasSuccessFlag(reply))) {
        // Not understood: the session is left as it is and the pending action is dropped.
        showMalformedReply();
        return;
    }
    if (envelope->accepted()) {
        // A revalidation that comes back after the user signed out revives nothing.
        if (!loggedIn(this))
            return;
        setSetting(QStringLiteral("currentUserData"), QString::fromUtf8(reply));
        loginStatusInterfaceChange();
        Session::resume(callback);
    } else if (!envelope->confirmed && !envelope->success) {
        clearSettings();
        loginStatusInterfaceChange();
        showError(QStringLiteral("您的登录失效，请您重新登录。"));
    } else if (envelope->confirmed && !envelope->success) {
        clearSettings();
        loginStatusInterfaceChange();
        showError(envelope->confirmString);
    }
    // "confirmed" false with "success" true: nothing happens.
}

// Each activation revalidates a signed-in session and brings the menus and the focus back.
void App::Event_Activate()
{
    MainMenuBar::instance();
    if (loggedIn(this))
        forceLogin(QString(), this);
    loginStatusInterfaceChange();
    MainWindow::instance()->SearchRouteInput()->setFocus(Qt::ActiveWindowFocusReason);
}
