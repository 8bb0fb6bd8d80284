#include "startup.h"

#include "app.h"
#include "foundation/mainmenubar.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "mainwindow/mainwindow.h"
#include "stationdetail/stationdetailwindow.h"

namespace Startup {

// The windows, the session and the service layer reach the application through
// ApplicationInterface, which App answers.
void connectLayers()
{
    ApplicationInterface::setCurrent(App::instance());
}

void registerSubsystems()
{
    connectLayers();
    MainMenuBar::instance();
    Session::registerReplyHandlers();
    MainWindow::registerReplyHandlers();
    LoginWindow::registerReplyHandlers();
    StationDetailWindow::registerReplyHandlers();
}

} // namespace Startup
