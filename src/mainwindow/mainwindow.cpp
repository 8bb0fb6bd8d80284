#include "mainwindow.h"

#include "account/session.h"
#include "controls/anchorlayout.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "foundation/mainmenubar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

namespace {

QPointer<MainWindow> &theWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

constexpr QSize kContentSize(1024, 768);

} // namespace

MainWindow *MainWindow::instance()
{
    if (!theWindow()) {
        theWindow() = new MainWindow;
        theWindow()->show();
    }
    return theWindow();
}

MainWindow *MainWindow::existing()
{
    return theWindow();
}

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorvel - Tavrin"));
    // The menus follow the session state once the window opens.
    setMenuBar(new QMenuBar(this));
    buildControls();
    // The sizes are those of the content area; the menu bar comes on top of them.
    centralWidget()->setMinimumSize(kContentSize);
    centralWidget()->setMaximumSize(32000, 32000);
    resize(kContentSize.width(), kContentSize.height() + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::registerReplyHandlers()
{
    // A reply or a resumption after the window closed finds no pane and opens no window.
    SearchRoutePane::registerReplyHandlers([]() -> SearchRoutePane * {
        const MainWindow *window = existing();
        return window ? window->m_searchRoute : nullptr;
    });
    RouteDetailPane::registerReplyHandlers([]() -> RouteDetailPane * {
        const MainWindow *window = existing();
        return window ? window->m_routeDetail : nullptr;
    });
}

void MainWindow::buildControls()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("MainWindowContent"));
    setCentralWidget(content);
    auto *layout = new AnchorLayout(content, kContentSize);

    m_searchRoute = new SearchRoutePane(content, layout);
    m_routeDetail = new RouteDetailPane(content, layout, m_searchRoute);

    // Tab order: search text, search criterion (its selected segment), date, search button,
    // result list, station list. The labels take no focus.
    QWidget *previous = SearchRouteInput();
    for (int i = 0; i < SearchRouteByCriteria()->segmentCount(); ++i) {
        setTabOrder(previous, SearchRouteByCriteria()->segment(i));
        previous = SearchRouteByCriteria()->segment(i);
    }
    setTabOrder(previous, SearchRouteDataType());
    setTabOrder(SearchRouteDataType(), SearchRouteSearchButton());
    setTabOrder(SearchRouteSearchButton(), SearchRouteRouteList());
    setTabOrder(SearchRouteRouteList(), RouteDetailStationList());
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void MainWindow::Event_Open()
{
    Session::refreshMenus();
    // The station list's headings are set when it opens.
    RouteDetailStationList()->setHeadings({QStringLiteral("限"), QStringLiteral("站名"),
                                           QStringLiteral("拼音码"), QStringLiteral("电报码"),
                                           QStringLiteral("企业"), QStringLiteral("省"),
                                           QStringLiteral("自首站"), QStringLiteral("自末站"),
                                           QStringLiteral("自选站"), QStringLiteral("详")});
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    Event_CancelClose();
    event->accept(); // never refused, nothing asked
}

// Closes every other open window first, newest first.
void MainWindow::Event_CancelClose()
{
    // Guarded: closing one window may destroy another.
    QList<QPointer<QWindow>> windows;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        windows.append(w);
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWindow *w = windows.at(i);
        if (w && w != windowHandle() && w->isVisible())
            w->close();
    }
}

QMenu *MainWindow::menu(const QString &name) const
{
    if (auto *m = menuBar()->findChild<QMenu *>(name))
        return m;
    return MainMenuBar::instance()->findChild<QMenu *>(name);
}
