#include "mainwindow.h"

#include "account/session.h"
#include "app/mainmenubar.h"
#include "controls/accessibility.h"
#include "controls/anchorlayout.h"
#include "controls/datepicker.h"
#include "controls/plainlabel.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "routedetailpane.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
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

constexpr Qt::Edges kLeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges kAll = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr QSize kContentSize(1024, 768);

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *centredLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = named(new QLabel(parent), name);
    PlainLabel::setUp(label); // it shows names that came from the service
    label->setText(text);
    return label;
}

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
    m_routeDetail = new RouteDetailPane(this);
    m_searchRoute->setReturnKeyHandler(
        [this](QKeyEvent *event) { return m_routeDetail->SearchRouteRouteList_ReturnKey(event); });
    // The sizes are those of the content area; the menu bar comes on top of them.
    centralWidget()->setMinimumSize(kContentSize);
    centralWidget()->setMaximumSize(32000, 32000);
    resize(kContentSize.width(), kContentSize.height() + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::registerReplyHandlers()
{
    SearchRoutePane::registerReplyHandlers([] { return instance()->searchRoutePane(); });
    RouteDetailPane::registerReplyHandlers();
}

void MainWindow::buildControls()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("MainWindowContent"));
    setCentralWidget(content);
    auto *layout = new AnchorLayout(content, kContentSize);

    m_searchRoute = new SearchRoutePane(content, layout);

    m_routeDetailRouteName
        = centredLabel("RouteDetailRouteName", QStringLiteral("线路名"), content);
    QFont nameFont = m_routeDetailRouteName->font();
    nameFont.setPointSize(25);
    m_routeDetailRouteName->setFont(nameFont);
    layout->addWidget(m_routeDetailRouteName, QRect(344, 32, 660, 35), kLeftTopRight);

    // A link to the line's remarks, which the route pane enables when a line has them.
    m_routeDetailPageNo = named(new ClickLabel(content), "RouteDetailPageNo");
    PlainLabel::setUp(m_routeDetailPageNo);
    m_routeDetailPageNo->setText(QStringLiteral("· 0 ·"));
    m_routeDetailPageNo->setFocusPolicy(Qt::NoFocus);
    m_routeDetailPageNo->setCursor(Qt::ArrowCursor);
    layout->addWidget(m_routeDetailPageNo, QRect(344, 74, 660, 18), kLeftTopRight);

    m_routeDetailDataDate
        = centredLabel("RouteDetailDataDate", QStringLiteral("2021-02-07"), content);
    layout->addWidget(m_routeDetailDataDate, QRect(344, 102, 660, 16), kLeftTopRight);

    m_routeDetailStationList = named(new TavrinList(content), "RouteDetailStationList");
    m_routeDetailStationList->setColumnCount(10);
    m_routeDetailStationList->setHeaderHidden(false);
    m_routeDetailStationList->setColumnWidths(
        QStringLiteral("11%, 16%, 10%, 10%, 13%, 5%, 10%, 10%, 10%, 5%"));
    m_routeDetailStationList->setDisclosureEnabled(false);
    m_routeDetailStationList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_routeDetailStationList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_routeDetailStationList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_routeDetailStationList->setRowHeight(20);
    Accessibility::setName(m_routeDetailStationList, QStringLiteral("车站列表"));
    layout->addWidget(m_routeDetailStationList, QRect(344, 149, 660, 599), kAll);

    // Tab order: search text, date, search button, result list, station list. The segmented
    // button is not a tab stop and the labels take no focus.
    setTabOrder(SearchRouteInput(), SearchRouteDataType());
    setTabOrder(SearchRouteDataType(), SearchRouteSearchButton());
    setTabOrder(SearchRouteSearchButton(), SearchRouteRouteList());
    setTabOrder(SearchRouteRouteList(), m_routeDetailStationList);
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
    m_routeDetailStationList->setHeadings({QStringLiteral("限"), QStringLiteral("站名"),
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

const std::optional<SearchRouteDetailView> &MainWindow::RouteSelected() const
{
    return m_routeDetail->RouteSelected();
}

std::shared_ptr<SearchRouteStationListData> MainWindow::RouteStationList() const
{
    return m_routeDetail->RouteStationList();
}

bool MainWindow::activateRowDetail(int row)
{
    return m_routeDetail->activateRowDetail(row);
}

void MainWindow::getRouteDetail()
{
    m_routeDetail->getRouteDetail();
}

void MainWindow::getRouteDetailCallback(const QByteArray &body, const QObject *view)
{
    m_routeDetail->getRouteDetailCallback(body, view);
}

void MainWindow::loadData(const RouteDetailReply::Detail &data, const SearchRouteDetailView &route)
{
    m_routeDetail->loadData(data, route);
}

void MainWindow::calculateStationDistance(int row)
{
    m_routeDetail->calculateStationDistance(row);
}

void MainWindow::openStationDetail(int row)
{
    m_routeDetail->openStationDetail(row);
}

void MainWindow::openRoute(const SearchRouteDetailView &route)
{
    SearchRouteDataType()->setDate(QDate::fromString(route.dataType, Qt::ISODate));
    SearchRouteInput()->setText(route.routeName);
    SearchRouteByCriteria()->setSelectedSegment(1);
    SearchRouteByCriteria_Pressed(1);
    SearchRouteClick(SearchRouteSearchButton());
    // The record becomes RouteSelected when its reply is shown.
    m_routeDetail->requestRoute(route);
}

QAction *MainWindow::menuItem(const QString &name) const
{
    if (auto *item = menuBar()->findChild<QAction *>(name))
        return item;
    return MainMenuBar::instance()->findChild<QAction *>(name);
}

QMenu *MainWindow::menu(const QString &name) const
{
    if (auto *m = menuBar()->findChild<QMenu *>(name))
        return m;
    return MainMenuBar::instance()->findChild<QMenu *>(name);
}
