#include "startup.h"

#include "app.h"
#include "foundation/mainmenubar.h"
#include "foundation/menucommands.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/routetableoutput.h"
#include "stationdetail/stationdetailwindow.h"

namespace Startup {

// The windows, the session and the service layer reach the application through
// ApplicationInterface, which App answers.
void connectLayers()
{
    ApplicationInterface::setCurrent(App::instance());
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
}

} // namespace Startup
