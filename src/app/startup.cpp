#include "startup.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "app.h"
#include "mainmenubar.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/stationactions.h"
#include "menucommands.h"
#include "stationdetail/stationdetailwindow.h"

#include <QPointer>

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
}

} // namespace Startup
