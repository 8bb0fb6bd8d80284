#include "mainwindow.h"

#include "stationfindbar.h"

#include "controls/anchorlayout.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "controls/windowplacement.h"
#include "foundation/mainmenubar.h"
#include "foundation/settingsstore.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

QPointer<MainWindow> &theWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

constexpr QSize kContentSize(1024, 768);
// With less room than the design, the two lists give up height: the controls above them keep
// their places, and each list keeps its heading and ten rows. Small enough for a 1280 × 680
// work area (a 1920 × 1080 screen at 150 % above its task bar), frame and menu bar included.
constexpr QSize kMinimumContentSize(1024, 400);

// Where the user left the window: its client rectangle as it is when not maximised, and whether
// it was maximised.
const QString kGeometryKey = QStringLiteral("MainWindowGeometry");
const QString kMaximizedKey = QStringLiteral("MainWindowMaximized");

} // namespace

MainWindow *MainWindow::instance()
{
    if (!theWindow()) {
        theWindow() = new MainWindow(*ApplicationInterface::current());
        theWindow()->show();
    }
    return theWindow();
}

MainWindow *MainWindow::existing()
{
    return theWindow();
}

MainWindow::MainWindow(ApplicationInterface &app)
    : m_app(app)
{
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorvel - Tavrin"));
    // The menus follow the session state once the window opens.
    setMenuBar(new QMenuBar(this));
    buildControls();
    // The sizes are those of the content area; the menu bar comes on top of them.
    centralWidget()->setMinimumSize(kMinimumContentSize);
    centralWidget()->setMaximumSize(32000, 32000);
    placeOnScreen();
    // Quitting from the menu may end the run without closing the window first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::keepGeometry);
}

// Where the user left the window, if it is still on a screen; otherwise the designed size,
// fitted to the screen.
void MainWindow::placeOnScreen()
{
    // The menus come in when the window opens; the bar is as high then as one with a menu now.
    QMenuBar probe;
    probe.addMenu(QStringLiteral("用户"));
    const QSize menu(0, probe.sizeHint().height());
    SettingsStore &settings = SettingsStore::instance();
    std::optional<QRect> kept;
    bool maximized = false;
    // A settings file that cannot be used has already been reported; it is not asked again.
    if (settings.IsConnected) {
        kept = WindowPlacement::rectFromText(settings.getSetting(kGeometryKey));
        maximized = settings.getSetting(kMaximizedKey) == u"1";
    }
    const bool keptUsed
        = WindowPlacement::place(this, kContentSize + menu, kMinimumContentSize + menu, kept);
    if (keptUsed && maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_atDesignedSize = !keptUsed && size() == kContentSize + menu;
}

// The menu bar's height was taken from a probe before the real bar came in. Where the platform
// draws the real one a pixel or two higher (Windows' menu font), the content would open that
// much short of its designed height: the window grows by the difference while its screen holds it.
void MainWindow::giveContentItsDesignedHeight()
{
    if (!m_atDesignedSize || isMaximized() || !layout())
        return;
    layout()->activate();
    const int shortBy = kContentSize.height() - centralWidget()->height();
    const QScreen *screen = this->screen();
    if (shortBy <= 0 || shortBy > 8 || !screen)
        return;
    if (frameGeometry().bottom() + shortBy <= screen->availableGeometry().bottom())
        resize(width(), height() + shortBy);
}

void MainWindow::keepGeometry()
{
    SettingsStore &settings = SettingsStore::instance();
    if (!settings.IsConnected || !isVisible())
        return;
    const bool maximized = isMaximized();
    // Where it was left is worth no message: a failure leaves the last place kept.
    settings.setSettings(
        {{kGeometryKey, WindowPlacement::rectToText(maximized ? normalGeometry() : geometry())},
         {kMaximizedKey, maximized ? QStringLiteral("1") : QStringLiteral("0")}});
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
    m_routeDetail = new RouteDetailPane(m_app, content, layout, m_searchRoute);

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
        giveContentItsDesignedHeight();
    }
}

void MainWindow::Event_Open()
{
    m_app.refreshMenus();
    // The station list's headings are set when it opens.
    RouteDetailStationList()->setHeadings(SearchRouteStationListData::headings());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    keepGeometry();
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

void MainWindow::findStation()
{
    raise();
    activateWindow();
    m_routeDetail->stationFind()->open();
}
