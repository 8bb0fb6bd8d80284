// What the windows, the session and the service layer ask of the application
// (ApplicationInterface): each answer is a short call into the class that owns the concern.

#include "app.h"

#include "account/session.h"
#include "foundation/extensions.h"
#include "mainwindow/mainwindow.h"
#include "stationdetail/stationdetailwindow.h"

#include <QPointer>

// The menus are the main window's: once it has closed, a late reply has none to refresh and
// must not open the window again to refresh them. The session changed, and with it the recent
// searches the search field offers (a logout clears them).
void App::refreshMenus()
{
    if (MainWindow *window = MainWindow::existing()) {
        loginStatusInterfaceChange();
        window->searchRoutePane()->refreshRecentSearches();
    }
}

void App::showStationLimitation(const QString &codes)
{
    alertStationLimitation(codes);
}

void App::openStation(qint64 stationID, const QString &dataType)
{
    // Update first: the request is under way when the window comes to the front.
    QPointer<StationDetailWindow> window = StationDetailWindow::instance();
    window->Update(stationID, dataType);
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void App::openRoute(const SearchRouteDetailView &route)
{
    MainWindow::instance()->openRoute(route);
}

QWidget *App::mainWindow()
{
    return MainWindow::existing();
}

QRecursiveMutex &App::cookieLock()
{
    return cs;
}

QString App::cookies()
{
    return Session::cookies();
}

bool App::updateCookies(const CookieUpdate &update)
{
    QString error;
    if (Session::updateCookies(update, &error))
        return true;
    Extensions::MsgBox(QStringLiteral("数据库错误"), QStringLiteral("保存登录信息失败：") + error,
                       QStringLiteral("OK"));
    return false;
}

QString App::session()
{
    return Session::current();
}

void App::reportTransportFailure()
{
    Extensions::PlainMsgBox(QStringLiteral("网络出了些问题，请您重试~"));
}

void App::reportMalformedReply()
{
    Extensions::MsgBox(QStringLiteral("错误"), QStringLiteral("服务返回的数据无法识别。"),
                       QStringLiteral("OK"));
}

QObject *App::requestOwner()
{
    return this;
}
