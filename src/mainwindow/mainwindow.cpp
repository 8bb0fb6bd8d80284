#include "mainwindow.h"

#include "app/app.h"
#include "app/mainmenubar.h"
#include "controls/anchorlayout.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QPointer<MainWindow> &theWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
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
    auto *label = named(new QLabel(text, parent), name);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText); // it shows names that came from the service
    label->setTextInteractionFlags(Qt::NoTextInteraction);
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
    // The sizes are those of the content area; the menu bar comes on top of them.
    centralWidget()->setMinimumSize(kContentSize);
    centralWidget()->setMaximumSize(32000, 32000);
    resize(kContentSize.width(), kContentSize.height() + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("MainWindowContent"));
    setCentralWidget(content);
    auto *layout = new AnchorLayout(content, kContentSize);

    m_searchRouteInput = named(new QLineEdit(content), "SearchRouteInput");
    m_searchRouteInput->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    m_searchRouteInput->setPlaceholderText(QStringLiteral("-AST/ASH/鞍山/53759"));
    layout->addWidget(m_searchRouteInput, QRect(20, 32, 193, 22), kLeftTop);

    m_searchRouteSearchButton
        = named(new QPushButton(QStringLiteral("搜索"), content), "SearchRouteSearchButton");
    m_searchRouteSearchButton->setAutoDefault(false);
    m_searchRouteSearchButton->setDefault(false);
    layout->addWidget(m_searchRouteSearchButton, QRect(225, 33, 80, 20), kLeftTop);

    m_searchRouteByCriteria = named(new SegmentedButton(content), "SearchRouteByCriteria");
    m_searchRouteByCriteria->addSegment(QStringLiteral("按站搜索"), 142);
    m_searchRouteByCriteria->addSegment(QStringLiteral("按线搜索"), 142);
    m_searchRouteByCriteria->setSelectedSegment(0);
    layout->addWidget(m_searchRouteByCriteria, QRect(20, 66, 285, 24), kLeftTop);

    m_searchRouteDataType = named(new DatePicker(content), "SearchRouteDataType");
    layout->addWidget(m_searchRouteDataType, QRect(20, 102, 285, 22), kLeftTop);

    m_searchRouteRouteList = named(new TavrinList(content), "SearchRouteRouteList");
    m_searchRouteRouteList->setColumnCount(1);
    m_searchRouteRouteList->setHeaderHidden(true);
    m_searchRouteRouteList->setDisclosureEnabled(true);
    m_searchRouteRouteList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_searchRouteRouteList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_searchRouteRouteList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_searchRouteRouteList->setRowHeight(20);
    layout->addWidget(m_searchRouteRouteList, QRect(20, 149, 285, 599),
                      Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);

    m_routeDetailRouteName
        = centredLabel("RouteDetailRouteName", QStringLiteral("线路名"), content);
    QFont nameFont = m_routeDetailRouteName->font();
    nameFont.setPointSize(25);
    m_routeDetailRouteName->setFont(nameFont);
    layout->addWidget(m_routeDetailRouteName, QRect(344, 32, 660, 35), kLeftTopRight);

    m_routeDetailPageNo = centredLabel("RouteDetailPageNo", QStringLiteral("· 0 ·"), content);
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
    layout->addWidget(m_routeDetailStationList, QRect(344, 149, 660, 599), kAll);

    // Tab order: search text, date, search button, result list, station list. The segmented
    // button is not a tab stop and the labels take no focus.
    setTabOrder(m_searchRouteInput, m_searchRouteDataType);
    setTabOrder(m_searchRouteDataType, m_searchRouteSearchButton);
    setTabOrder(m_searchRouteSearchButton, m_searchRouteRouteList);
    setTabOrder(m_searchRouteRouteList, m_routeDetailStationList);

    // Events of the left pane.
    connect(m_searchRouteInput, &QLineEdit::returnPressed, this,
            [this] { SearchRouteClick(m_searchRouteSearchButton); });
    connect(m_searchRouteSearchButton, &QPushButton::clicked, this,
            [this] { SearchRouteClick(m_searchRouteSearchButton); });
    connect(m_searchRouteByCriteria, &SegmentedButton::segmentPressed, this,
            &MainWindow::SearchRouteByCriteria_Pressed);
    m_searchRouteRouteList->setCellPaintHook(
        [this](TavrinList::CellStyle &style) { SearchRouteRouteList_CellTextPaint(style); });
    m_searchRouteRouteList->setKeyHook(
        [this](QKeyEvent *event) { return SearchRouteRouteList_KeyDown(event); });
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
    App::instance()->loginStatusInterfaceChange();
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

// The main window's menus for the current session state: copies of the template's menus,
// without the "用户" menu of the other state. A bar that already shows the state is kept, so a
// menu the user has open stays open through activations and revalidation replies.
void App::loginStatusInterfaceChange()
{
    // Read once: with the settings file unusable, each read would show its own message.
    const bool loggedIn = getUID() != u"0";
    const QString userMenu = loggedIn ? u"AfterLoginMenu"_s : u"BeforeLoginMenu"_s;
    if (MainWindow::instance()->menuBar()->findChild<QMenu *>(userMenu, Qt::FindDirectChildrenOnly))
        return;
    auto *bar = new QMenuBar;
    const QList<QMenu *> menus = MainMenuBar::instance()->menusByPosition();
    for (qsizetype position = 0; position < menus.size(); ++position) {
        if ((loggedIn && position == 0) || (!loggedIn && position == 1))
            continue;
        bar->addMenu(MainMenuBar::copyMenu(menus.at(position), bar));
    }
    MainWindow::instance()->setMenuBar(bar);
    bar->show(); // at once, so the new menus' shortcuts work before the next layout pass
}
