// The menu commands of App.
#include "app.h"

#include "account/loginwindow.h"
#include "account/session.h"
#include "foundation/extensions.h"
#include "foundation/menucommands.h"
#include "info/contactadminwindow.h"
#include "info/websitecreditwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/routetableoutput.h"
#include "service/actionnames.h"
#include "service/serviceconfig.h"

#include <QHash>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The website with the session handed over in the fragment, which the browser keeps to itself.
QString websitePage(App *app, const QString &page)
{
    return ServiceConfig::baseUrl() + QStringLiteral("#loginfromapp?") + app->getToken()
           + QStringLiteral("?Windows?") + App::getAppVersion() + u'?' + app->getUID() + u'?'
           + app->getSetting(QStringLiteral("guid")) + u'?' + page;
}

bool searchBy(SearchRouteListData::SearchCriterion criterion)
{
    SearchRoutePane *pane = MainWindow::instance()->searchRoutePane();
    pane->selectCriterion(criterion);
    QPushButton *button = pane->searchButton();
    // The search disables the button, which passes the focus on to the result list. A button
    // already disabled (a search in flight) cannot take the focus at all: the focus goes
    // straight to the list, so the keys leave the search field either way.
    if (button->isEnabled())
        button->setFocus(Qt::ShortcutFocusReason);
    else
        pane->routeList()->setFocus(Qt::ShortcutFocusReason);
    pane->SearchRouteClick(button);
    return true;
}

} // namespace

// The menu items this application answers, by their names; the edit items act on the focused
// field without it (MenuCommands).
bool App::runMenuCommand(const QString &itemName)
{
    using Command = bool (*)(App *);
    static const QHash<QString, Command> commands = {
        {QStringLiteral("UserLogin"),
         [](App *app) {
             return app->_UserLogin_Action(0);
         }},
        {QStringLiteral("UserRegister"),
         [](App *app) {
             return app->_UserRegister_Action(0);
         }},
        {QStringLiteral("UserQuit"),
         [](App *app) {
             return app->_UserQuit_Action(0);
         }},
        {QStringLiteral("UserInformation"),
         [](App *app) {
             return app->_UserInformation_Action(0);
         }},
        {QStringLiteral("UserLogout"),
         [](App *app) {
             return app->_UserLogout_Action(0);
         }},
        {QStringLiteral("ShortcutsInputFocus"),
         [](App *app) {
             return app->_ShortcutsInputFocus_Action();
         }},
        {QStringLiteral("ShortcutsSearchByStation"),
         [](App *app) {
             return app->_ShortcutsSearchByStation_Action();
         }},
        {QStringLiteral("ShortcutsSearchByRoute"),
         [](App *app) {
             return app->_ShortcutsSearchByRoute_Action();
         }},
        {QStringLiteral("HelpOpenWebsite"),
         [](App *app) {
             return app->_HelpOpenWebsite_Action();
         }},
        {QStringLiteral("HelpContactAdmin"),
         [](App *app) {
             return app->_HelpContactAdmin_Action();
         }},
        {QStringLiteral("HelpAbout"),
         [](App *app) {
             return app->_HelpAbout_Action();
         }},
        {QStringLiteral("EditExport"),
         [](App *app) {
             return app->_EditExport_Action();
         }},
        {QStringLiteral("EditFind"),
         [](App *) {
             MainWindow::instance()->findStation();
             return true;
         }},
    };
    if (const Command command = commands.value(itemName))
        return command(this);
    reportUnknownName("App::runMenuCommand", itemName);
    return false;
}

// Only "导出" waits for something: a table shown in the station list. It never creates the main
// window to answer.
bool App::menuCommandEnabled(const QString &itemName)
{
    if (itemName != QStringLiteral("EditExport"))
        return true;
    const MainWindow *window = MainWindow::existing();
    return window && window->RouteDetailTableOutput()->available();
}

bool App::_UserLogin_Action(int)
{
    if (Session::signedIn()) {
        Extensions::MsgBox(QStringLiteral("提示"), QStringLiteral("您已登录，无需重复登录。"),
                           QStringLiteral("OK"));
        return true;
    }
    LoginWindow::showModalWithin(MainWindow::instance());
    return true;
}

bool App::_UserLogout_Action(int)
{
    Session::logout(this);
    return true;
}

bool App::_UserRegister_Action(int)
{
    MenuCommands::openUrl(ServiceConfig::baseUrl() + QStringLiteral("#register"));
    return true;
}

bool App::_UserQuit_Action(int)
{
    quit();
    return true;
}

bool App::_UserInformation_Action(int)
{
    MenuCommands::openUrl(websitePage(this, QStringLiteral("account")));
    return true;
}

bool App::_ShortcutsInputFocus_Action()
{
    MainWindow::instance()->SearchRouteInput()->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool App::_ShortcutsSearchByStation_Action()
{
    return searchBy(SearchRouteListData::ByStation);
}

bool App::_ShortcutsSearchByRoute_Action()
{
    return searchBy(SearchRouteListData::ByRoute);
}

// Saves the table of the line the main window shows; the item is enabled only while there is one.
bool App::_EditExport_Action()
{
    const MainWindow *window = MainWindow::existing();
    return window && window->RouteDetailTableOutput()->exportTable();
}

bool App::_HelpOpenWebsite_Action()
{
    // The page signs the user in there with the token: only a session of this service goes.
    if (Session::signedIn())
        MenuCommands::openUrl(websitePage(this, QStringLiteral("index")));
    else
        MenuCommands::openUrl(ServiceConfig::baseUrl());
    return true;
}

bool App::_HelpContactAdmin_Action()
{
    ContactAdminWindow::showShared(MainWindow::instance());
    return true;
}

bool App::_HelpAbout_Action()
{
    WebsiteCreditWindow::showModalWithin(MainWindow::instance());
    return true;
}
