#include "stationdetailwindow.h"

#include "searchstationdetailcontainer.h"

#include "account/session.h"
#include "foundation/applicationinterface.h"
#include "foundation/replyhandler.h"
#include "service/actionnames.h"
#include "service/formbody.h"
#include "service/httpclient.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/requesttag.h"
#include "service/serviceconfig.h"
#include "service/stationdetailreply.h"

#include "controls/windowplacement.h"
#include "foundation/settingsstore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 600;
// On a screen shorter than the design the window shortens, its panel scrolling the more; it
// keeps the station's own data (its name, codes and the start of the first line) in view.
constexpr int kMinimumHeight = 300;
constexpr int kPixelsPerStep = 50;
constexpr QRect kScrollBar(305, 0, 15, kHeight);

// Where the user left the window (its client area's top left corner).
const QString kPositionKey = QStringLiteral("StationDetailWindowPosition");

QPointer<StationDetailWindow> &theWindow()
{
    static QPointer<StationDetailWindow> window;
    return window;
}

// A station and the data date it is asked for.
struct Asked
{
    qint64 id = 0;
    QString date;
};

// What was asked, sent and shown. It outlives the window: a revalidation that completes after
// the window was closed still sends the station that was asked for, and a reply that comes
// back then is still known for what it answers. Each request is sent with a fresh tag as its
// view, so the reply to a request that a newer one superseded finds no tag and is dropped.
struct Requests
{
    Asked asked;
    RequestSequence sequence;
    Asked shown;
};

Requests &requests()
{
    static Requests r;
    return r;
}

// A late reply or continuation opens the window only while the application's main window is
// open.
bool mayOpen()
{
    ApplicationInterface *app = ApplicationInterface::current();
    return StationDetailWindow::existing() || !app || app->mainWindow();
}

bool passSessionGate(QObject *view)
{
    return Session::forceLogin(ActionNames::ContinueStationDetail, view);
}

void post(QObject *view, const QByteArray &body)
{
    HttpClient::post(ServiceConfig::baseUrl() + StationDetailReply::kPath,
                     ActionNames::SearchStationDetail, view, body, ActionNames::NoContinuation);
}

} // namespace

StationDetailWindow *StationDetailWindow::instance()
{
    if (!theWindow()) {
        ApplicationInterface &app = *ApplicationInterface::current();
        theWindow() = new StationDetailWindow(app, app.mainWindow());
        theWindow()->show();
    }
    return theWindow();
}

StationDetailWindow *StationDetailWindow::existing()
{
    return theWindow();
}

void StationDetailWindow::registerReplyHandlers()
{
    ReplyDispatch::registerHandler(
        ActionNames::SearchStationDetail, [](const QByteArray &body, const MyHTTPSocket &socket) {
            // Only the newest request's reply is shown; one overtaken by a newer request is
            // dropped whatever it says.
            Requests &r = requests();
            const RequestTag *tag = r.sequence.latest(socket.currentView.data());
            if (!tag || !mayOpen())
                return;
            const Asked answered = *tag->record<Asked>();
            r.sequence.finish();
            StationDetailWindow::instance()->applyReply(body, answered.id, answered.date);
        });
    Session::registerResumption(ActionNames::ContinueStationDetail, [] {
        if (mayOpen())
            StationDetailWindow::instance()->getStationDetail();
    });
}

StationDetailWindow::StationDetailWindow(ApplicationInterface &app, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    // A new window asks for what was asked last, so a continuation that creates it sends that.
    , stationID(requests().asked.id)
    , dataType(requests().asked.date)
    , m_app(app)
{
    setObjectName(QStringLiteral("StationDetailWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("车站详情"));
    setFixedWidth(kWidth);
    setMinimumHeight(kMinimumHeight);
    setMaximumHeight(kHeight);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("StationDetailScrollBar"));
    m_scrollBar->setAccessibleName(QStringLiteral("车站详情滚动条"));
    m_scrollBar->setGeometry(kScrollBar);
    m_scrollBar->setRange(0, 5);
    m_scrollBar->setValue(0);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setTracking(true);
    m_scrollBar->setFocusPolicy(Qt::StrongFocus);

    m_panel = new SearchStationDetailContainer(this);
    m_panel->setObjectName(QStringLiteral("SearchStationDetailScrollableArea"));
    m_panel->setGeometry(0, 0, 300, 542);
    m_panel->lower(); // the scroll bar stays on top of a panel scrolled under it

    connect(m_scrollBar, &QScrollBar::valueChanged, this,
            &StationDetailWindow::StationDetailScrollBar_ValueChanged);
    // A link reached by Tab is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { ensureVisible(now); });

    requests().shown = {}; // it shows nothing until a reply comes
    Event_Open();
    placeOnScreen(parent);
    // Quitting from the menu may end the run without closing the window first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &StationDetailWindow::keepPlace);
}

void StationDetailWindow::keepPlace()
{
    // Where it was left is worth no message: a failure leaves the last place kept.
    SettingsStore &settings = SettingsStore::instance();
    if (settings.IsConnected && isVisible())
        settings.setSettings({{kPositionKey, WindowPlacement::pointToText(geometry().topLeft())}});
}

// Where the user left it, if that is still on a screen; otherwise over the window it floats
// above. Either way it is as tall as designed where the screen holds it, shorter where not.
void StationDetailWindow::placeOnScreen(const QWidget *opener)
{
    SettingsStore &settings = SettingsStore::instance();
    std::optional<QRect> kept;
    // A settings file that cannot be used has already been reported; it is not asked again.
    if (settings.IsConnected) {
        if (const auto place = WindowPlacement::pointFromText(settings.getSetting(kPositionKey)))
            kept = QRect(*place, QSize(kWidth, kHeight));
    }
    WindowPlacement::place(this, QSize(kWidth, kHeight), QSize(kWidth, kMinimumHeight), kept,
                           opener);
}

StationDetailWindow::~StationDetailWindow() = default;

// From here on the panel reports to the window.
void StationDetailWindow::Event_Open()
{
    connect(m_panel, &SearchStationDetailContainer::wheelTurned, this,
            &StationDetailWindow::SearchStationDetailScrollableArea_MouseWheel,
            Qt::UniqueConnection);
    connect(m_panel, &SearchStationDetailContainer::keyPressed, this,
            &StationDetailWindow::SearchStationDetailScrollableArea_KeyDown, Qt::UniqueConnection);
    // A link's press is delivered first: the station loads, or the line opens, from the event
    // loop, so nothing that can show a box runs while a link that the reply may delete is being
    // pressed. With the window as the context, a station asked for by a window closed in the
    // meantime is not loaded.
    connect(m_panel, &SearchStationDetailContainer::stationLinkPressed, this,
            qOverload<qint64, const QString &>(&StationDetailWindow::Update),
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(m_panel, &SearchStationDetailContainer::routeLinkPressed, this,
            &StationDetailWindow::openRouteOfLink, Qt::UniqueConnection);
}

void StationDetailWindow::openRouteOfLink(SearchRouteDetailView route)
{
    // The station shown, not one asked for since whose reply has not come yet.
    route.fromStationID = shownStationID();
    QMetaObject::invokeMethod(
        qApp, [app = &m_app, route] { app->openRoute(route); }, Qt::QueuedConnection);
}

qint64 StationDetailWindow::shownStationID() const
{
    return requests().shown.id;
}

QString StationDetailWindow::shownDataType() const
{
    return requests().shown.date;
}

void StationDetailWindow::Update(qint64 id, const QString &date)
{
    requests().asked = {id, date};
    Update();
}

void StationDetailWindow::Update()
{
    passSessionGate(this);
}

void StationDetailWindow::getStationDetail()
{
    if (stationID == 0)
        return; // nothing was ever asked for: there is no station to fetch
    const QByteArray body = FormBody()
                                .add(QStringLiteral("id"), QString::number(stationID))
                                .add(QStringLiteral("type"), dataType)
                                .toByteArray();
    // The tag belongs to the application, not to the window: a reply that comes after the
    // window was closed still shows its station.
    post(requests().sequence.issue(Asked{stationID, dataType}, qApp), body);
}

void StationDetailWindow::getStationDetailCallback(const QByteArray &body)
{
    applyReply(body, stationID, dataType);
}

void StationDetailWindow::applyReply(const QByteArray &body, qint64 id, const QString &date)
{
    // Decoded whole before anything changes, so a bad reply leaves the window as it was.
    ReplyHandler::handle(StationDetailReply::decode(body),
                         [&](const StationDetailReply::Station &station) {
                             requests().shown = {id, date};
                             m_panel->loadData(station, date);

                             // Every load starts at the top of the new content.
                             m_wheelRemainder = 0;
                             m_loaded = true;
                             m_scrollBar->setMaximum(scrollMaximum(m_panel->height(), height()));
                             m_scrollBar->setValue(0);
                             m_panel->move(0, 0);
                         });
}

int StationDetailWindow::scrollMaximum(int panelHeight, int windowHeight)
{
    return std::max(0, (panelHeight - windowHeight) / kPixelsPerStep); // rounds toward zero
}

int StationDetailWindow::panelTop(int panelHeight, int windowHeight, int value, int maximum)
{
    // A panel that fits, or a range without steps, does not move.
    if (panelHeight <= windowHeight || maximum <= 0)
        return 0;
    const int overflow = panelHeight - windowHeight;
    const int t = static_cast<int>(qint64(overflow) * value / maximum); // rounds toward zero
    return -std::clamp(t, 0, overflow);
}

void StationDetailWindow::StationDetailScrollBar_ValueChanged(int value)
{
    m_panel->move(0, panelTop(m_panel->height(), height(), value, m_scrollBar->maximum()));
}

// The window is as tall as its screen allows: the scroll bar runs its height, and the range
// follows how much of the panel that leaves out. Before the first station the range is the
// one a new window starts with.
void StationDetailWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollBar->setGeometry(kScrollBar.x(), 0, kScrollBar.width(), height());
    if (m_loaded)
        m_scrollBar->setMaximum(scrollMaximum(m_panel->height(), height()));
    StationDetailScrollBar_ValueChanged(m_scrollBar->value());
}

bool StationDetailWindow::SearchStationDetailScrollableArea_MouseWheel(QWheelEvent *event)
{
    // One step per scroll line the wheel reports, downwards positive. A notch is 120 eighths
    // of a degree; high-resolution wheels send fractions of one, which add up here.
    m_wheelRemainder -= event->angleDelta().y() * QApplication::wheelScrollLines();
    const int lines = m_wheelRemainder / 120;
    m_wheelRemainder -= lines * 120;
    const int value = m_scrollBar->value();
    if (lines != 0 && value >= 0 && value <= m_scrollBar->maximum())
        m_scrollBar->setValue(value + lines);
    return false;
}

bool StationDetailWindow::SearchStationDetailScrollableArea_KeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isVisible())
        close();
    return false;
}

void StationDetailWindow::keyPressEvent(QKeyEvent *event)
{
    SearchStationDetailScrollableArea_KeyDown(event);
    event->ignore();
}

void StationDetailWindow::closeEvent(QCloseEvent *event)
{
    // The next use makes a new window, even before this one is gone from memory.
    if (theWindow() == this)
        theWindow() = nullptr;
    keepPlace();
    event->accept();
}

// Scrolls so that a widget of the panel that took the focus is inside the window.
void StationDetailWindow::ensureVisible(QWidget *widget)
{
    if (!widget || !m_panel->isAncestorOf(widget))
        return;
    const int top = widget->mapTo(m_panel, QPoint(0, 0)).y();
    const int bottom = top + widget->height();
    const int h = m_panel->height();
    const int maximum = m_scrollBar->maximum();
    const int current = -panelTop(h, height(), m_scrollBar->value(), maximum);
    if (top >= current && bottom <= current + height())
        return;
    for (int value = 0; value <= maximum; ++value) {
        const int shown = -panelTop(h, height(), value, maximum);
        if (top >= shown && bottom <= shown + height()) {
            m_scrollBar->setValue(value);
            return;
        }
    }
}
