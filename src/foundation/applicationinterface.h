#pragma once

#include "service/servicehost.h"

#include <QString>
#include <QtGlobal>

class QWidget;
struct SearchRouteDetailView;

// What the windows, the menus and the session ask of the application: the one way up from them. The
// application implements it and sets itself once at start-up; a window takes it where it is
// built and keeps it, and a test sets one of its own before it builds a window. Replies reach
// their windows by action name (ReplyDispatch) and resumed actions by continuation name
// (Session): those names travel with each request.
class ApplicationInterface : public ServiceHost
{
public:
    // The session changed (signed in, out, or revalidated): the menus follow it.
    virtual void refreshMenus() = 0;
    // Explains a station's service limitation codes (the route detail list's "限").
    virtual void showStationLimitation(const QString &codes) = 0;
    // Shows a station of a data date in the station window (a station of the route detail list).
    virtual void openStation(qint64 stationID, const QString &dataType) = 0;
    // Shows a line in the main window, measured from the station the record names (a station
    // strip's line link).
    virtual void openRoute(const SearchRouteDetailView &route) = 0;
    // The main window while it is open, which the station window floats above; null once it
    // has closed.
    virtual QWidget *mainWindow() = 0;
    // Runs the application's command of a menu item by the item's name ("UserLogin",
    // "HelpAbout", ...); false when it did not run. The edit commands need none of it: they act
    // on the focused field (MenuCommands).
    virtual bool runMenuCommand(const QString &itemName) = 0;
    // Whether the item can be chosen now.
    virtual bool menuCommandEnabled(const QString &itemName) = 0;

    // The application of this process; null before it has set itself.
    static ApplicationInterface *current();
    // Also the service layer's host.
    static void setCurrent(ApplicationInterface *application);
};
