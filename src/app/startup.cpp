#include "startup.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "mainmenubar.h"
#include "mainwindow/mainwindow.h"
#include "menucommands.h"
#include "stationdetail/stationdetailwindow.h"

namespace Startup {

void registerSubsystems()
{
    MainMenuBar::instance();
    MenuCommands::bindApplicationHandlers();
    Session::registerReplyHandlers();
    MainWindow::registerReplyHandlers();
    LoginWindow::registerReplyHandlers();
    StationDetailWindow::registerReplyHandlers(
        []() -> QWidget * { return MainWindow::existing(); });
}

} // namespace Startup
