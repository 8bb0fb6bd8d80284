#include "startup.h"

#include "app.h"
#include "foundation/extensions.h"
#include "foundation/mainmenubar.h"
#include "foundation/menucommands.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/routetableoutput.h"
#include "mainwindow/stationactions.h"
#include "service/serviceenvironment.h"
#include "stationdetail/routeactions.h"
#include "stationdetail/stationdetailwindow.h"

#include <QPointer>

namespace Startup {

// The lower layers are handed what they need of the application: the service layer the stored
// cookies under the application lock and how to tell the user that a request failed, the
// session how to refresh the menus.
void connectLayers()
{
    // The menus are the main window's: once it has closed, a late reply has none to refresh
    // and must not open the window again to refresh them.
    Session::setMenuRefresher([] {
        if (MainWindow::existing())
            App::instance()->loginStatusInterfaceChange();
    });
    App *app = App::instance();
    ServiceEnvironment env;
    env.lock = &app->cs;
    env.readCookies = Session::cookies;
    env.updateCookies = [](const ServiceEnvironment::CookieUpdate &update) {
        QString error;
        if (Session::updateCookies(update, &error))
            return true;
        Extensions::MsgBox(QStringLiteral("数据库错误"),
                           QStringLiteral("保存登录信息失败：") + error, QStringLiteral("OK"));
        return false;
    };
    env.session = Session::current;
    env.reportTransportFailure = [] {
        Extensions::PlainMsgBox(QStringLiteral("网络出了些问题，请您重试~"));
    };
    env.reportMalformedReply = [] {
        Extensions::MsgBox(QStringLiteral("错误"), QStringLiteral("服务返回的数据无法识别。"),
                           QStringLiteral("OK"));
    };
    env.owner = app;
    ServiceEnvironment::set(std::move(env));
}

void bindApplicationCommands()
{
    App *app = App::instance();
    const auto bind = [](const char *name, std::function<bool()> handler) {
        MenuCommands::bind(QString::fromLatin1(name), std::move(handler));
    };
    bind("UserLogin", [app] { return app->_UserLogin_Action(0); });
    bind("UserRegister", [app] { return app->_UserRegister_Action(0); });
    bind("UserQuit", [app] { return app->_UserQuit_Action(0); });
    bind("UserInformation", [app] { return app->_UserInformation_Action(0); });
    bind("UserLogout", [app] { return app->_UserLogout_Action(0); });
    bind("ShortcutsInputFocus", [app] { return app->_ShortcutsInputFocus_Action(); });
    bind("ShortcutsSearchByStation", [app] { return app->_ShortcutsSearchByStation_Action(); });
    bind("ShortcutsSearchByRoute", [app] { return app->_ShortcutsSearchByRoute_Action(); });
    bind("HelpOpenWebsite", [app] { return app->_HelpOpenWebsite_Action(); });
    bind("HelpContactAdmin", [app] { return app->_HelpContactAdmin_Action(); });
    bind("HelpAbout", [app] { return app->_HelpAbout_Action(); });
    bind("EditExport", [app] { return app->_EditExport_Action(); });
    // Never creates the main window to answer.
    MenuCommands::setCondition(QStringLiteral("EditExport"), [] {
        const MainWindow *window = MainWindow::existing();
        return window && window->RouteDetailTableOutput()->available();
    });
    MenuCommands::bindEditCommands();
}

void registerSubsystems()
{
    connectLayers();
    MainMenuBar::instance();
    bindApplicationCommands();
    Session::registerReplyHandlers();
    MainWindow::registerReplyHandlers();
    LoginWindow::registerReplyHandlers();
    StationDetailWindow::registerReplyHandlers(
        []() -> QWidget * { return MainWindow::existing(); });
    // The route detail list's "限" and station openings reach the station window here.
    StationActions::setHandlers(
        [](const QString &codes) { App::instance()->alertStationLimitation(codes); },
        [](qint64 stationID, const QString &dataType) {
            // Update first: the request is under way when the window comes to the front.
            QPointer<StationDetailWindow> window = StationDetailWindow::instance();
            window->Update(stationID, dataType);
            if (window) {
                window->show();
                window->raise();
                window->activateWindow();
            }
        });
    // A station strip's line link reaches the main window here.
    RouteActions::setHandler(
        [](const SearchRouteDetailView &route) { MainWindow::instance()->openRoute(route); });
}

} // namespace Startup
