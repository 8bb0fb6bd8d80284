#include "startup.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "mainmenubar.h"
#include "mainwindow/mainwindow.h"
#include "menucommands.h"

namespace Startup {

void registerSubsystems()
{
    MainMenuBar::instance();
    MenuCommands::bindApplicationHandlers();
    Session::registerReplyHandlers();
    MainWindow::registerReplyHandlers();
    LoginWindow::registerReplyHandlers();
}

} // namespace Startup
