#include "routedetailpane.h"

#include "routetableoutput.h"
#include "searchroutepane.h"
#include "stationfindbar.h"

#include "controls/accessibility.h"
#include "controls/anchorlayout.h"
#include "controls/clicklabel.h"
#include "controls/colorgroup.h"
#include "controls/datepicker.h"
#include "controls/fontsize.h"
#include "controls/plainlabel.h"
#include "foundation/extensions.h"
#include "foundation/replyhandler.h"
#include "service/actionnames.h"
#include "service/formbody.h"
#include "service/httpclient.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/serviceconfig.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>

namespace {

constexpr Qt::Edges kLeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges kAll = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

// The one place this pane reaches the application's request layer.
void postRouteDetailRequest(const QByteArray &body, QObject *view)
{
    HttpClient::post(ServiceConfig::baseUrl() + RouteDetailReply::kPath,
                     ActionNames::SearchRouteDetail, view, body, ActionNames::NoContinuation);
}

// With Ctrl, Alt or Meta a key is a shortcut, never a key of the list.
bool isShortcut(const QKeyEvent *event)
{
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A label that shows names that came from the service.
QLabel *centredLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    PlainLabel::setUp(label);
    label->setText(text);
    return label;
}

} // namespace

RouteDetailPane::RouteDetailPane(ApplicationInterface &app, QWidget *content, AnchorLayout *layout,
                                 SearchRoutePane *routes)
    : QObject(content)
    , m_app(app)
    , m_routes(routes)
{
    m_routeName
        = centredLabel(QStringLiteral("RouteDetailRouteName"), QStringLiteral("线路名"), content);
    FontSize::apply(m_routeName, 25);
    layout->addWidget(m_routeName, QRect(344, 32, 660, 35), kLeftTopRight);

    // A link to the line's remarks, enabled when a line has them.
    m_pageNo = new ClickLabel(content);
    m_pageNo->setObjectName(QStringLiteral("RouteDetailPageNo"));
    PlainLabel::setUp(m_pageNo);
    m_pageNo->setText(QStringLiteral("· 0 ·"));
    m_pageNo->setFocusPolicy(Qt::NoFocus);
    m_pageNo->setCursor(Qt::ArrowCursor);
    layout->addWidget(m_pageNo, QRect(344, 74, 660, 18), kLeftTopRight);

    m_dataDate = centredLabel(QStringLiteral("RouteDetailDataDate"), QStringLiteral("2021-02-07"),
                              content);
    layout->addWidget(m_dataDate, QRect(344, 102, 660, 16), kLeftTopRight);

    m_list = new TavrinList(content);
    m_list->setObjectName(QStringLiteral("RouteDetailStationList"));
    m_list->setColumnCount(SearchRouteStationListData::ColumnCount);
    m_list->setHeaderHidden(false);
    m_list->setColumnWidths(QStringLiteral("11%, 16%, 10%, 10%, 13%, 5%, 10%, 10%, 10%, 5%"));
    m_list->setDisclosureEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setRowHeight(20);
    Accessibility::setName(m_list, QStringLiteral("车站列表"));
    layout->addWidget(m_list, QRect(344, 149, 660, 599), kAll);

    // How each cell is drawn is the station list model's to say (its cellLook).
    m_list->setCellFontSize(16);
    m_list->setCellClickHook(
        [this](int row, int column) { return RouteDetailStationList_CellClick(row, column); });
    m_list->setKeyHook([this](QKeyEvent *event) { return RouteDetailStationList_KeyDown(event); });
    connect(m_list, &TavrinList::cellDoubleClicked, this,
            [this](int row, int) { RouteDetailStationList_DoubleClick(row); });
    m_output = new RouteTableOutput(m_list, [this]() -> std::optional<RouteTableOutput::Line> {
        if (!m_selected)
            return std::nullopt;
        return RouteTableOutput::Line{m_selected->Title, m_pageNo->text(), m_selected->dataType};
    });
    m_find = new StationFindBar(m_list, [this] { return m_model; });

    m_routes->routeList()->setCellClickHook(
        [this](int row, int column) { return SearchRouteRouteList_CellClick(row, column); });
    m_routes->setReturnKeyHandler(
        [this](QKeyEvent *event) { return SearchRouteRouteList_ReturnKey(event); });

    // The page label shows the remarks on a click, or on Return or space once it has the focus;
    // it keeps the system's look until the first line is shown.
    Accessibility::setName(m_pageNo, QStringLiteral("线路备注"));
    connect(m_pageNo, &ClickLabel::mouseDown, this, [this] { RouteDetailPageNo_MouseDown(); });
}

void RouteDetailPane::registerReplyHandlers(std::function<RouteDetailPane *()> pane)
{
    // A reply after the main window has closed finds no pane and opens none.
    ReplyDispatch::registerHandler(ActionNames::SearchRouteDetail,
                                   [pane](const QByteArray &body, const MyHTTPSocket &socket) {
                                       if (RouteDetailPane *p = pane())
                                           p->getRouteDetailCallback(body, socket.currentView);
                                   });
}

bool RouteDetailPane::activateRowDetail(int row)
{
    TavrinList *results = m_routes->routeList();
    const std::shared_ptr<SearchRouteListData> routes = m_routes->model();
    if (!routes)
        return false;
    if (routes->SectionCount() > 1 && results->isHeaderRow(row))
        return true;
    const qint64 s = results->getSectionByRow(row);
    const qint64 r = results->getRowInSection(s, row);
    if (r < 0 || r >= routes->RowCount(s))
        return false;

    SearchRouteDetailView route;
    route.dataType = m_routes->dataType()->sqlDate();
    route.routeVersionID = routes->getIDByRow(s, r);
    route.appearanceID = 1;
    route.branchID = 1;
    // The kind the list was built for, whatever segment is selected now.
    if (routes->searchCriteriaType() == SearchRouteListData::ByStation) {
        route.fromStationName = routes->getStationNameByRow(s, r);
        route.fromStationID = routes->getStationIDByRow(s, r);
    }
    route.Title = routes->getNameByRow(s, r);
    route.routeName = route.Title;
    requestRoute(route);
    return false;
}

void RouteDetailPane::getRouteDetail()
{
    if (!m_selected)
        return;
    SearchRouteDetailView route = *m_selected;
    route.dataType = m_routes->dataType()->sqlDate();
    requestRoute(route);
}

void RouteDetailPane::requestRoute(const SearchRouteDetailView &route)
{
    const QByteArray body
        = FormBody()
              .add(QStringLiteral("routeversionid"), QString::number(route.routeVersionID))
              .add(QStringLiteral("datatype"), route.dataType)
              .toByteArray();
    postRouteDetailRequest(body, m_requests.issue(route, this));
}

void RouteDetailPane::openRoute(const SearchRouteDetailView &route)
{
    m_routes->dataType()->setDate(QDate::fromString(route.dataType, Qt::ISODate));
    m_routes->searchFor(route.routeName, SearchRouteListData::ByRoute);
    // The record becomes RouteSelected when its reply is shown.
    requestRoute(route);
}

void RouteDetailPane::getRouteDetailCallback(const QByteArray &body, const QObject *view)
{
    const RequestTag *tag = m_requests.latest(view);
    if (!tag)
        return; // superseded by a later choice
    const SearchRouteDetailView route = *tag->record<SearchRouteDetailView>();
    m_requests.finish();

    ReplyHandler::handle(RouteDetailReply::decode(body),
                         [this, &route](const RouteDetailReply::Detail &detail) {
                             loadData(detail, route);
                             m_list->setFocus(Qt::OtherFocusReason);
                         });
}

void RouteDetailPane::loadData(const RouteDetailReply::Detail &data,
                               const SearchRouteDetailView &route)
{
    SearchRouteDetailView shown = route;
    shown.remarks = data.remarks;
    auto model = std::make_shared<SearchRouteStationListData>(data.stations, shown);

    m_selected = shown;
    m_model = model;
    const bool hasRemarks = !shown.remarks.isEmpty();
    m_pageNo->setEnabled(hasRemarks);
    m_pageNo->setFocusPolicy(hasRemarks ? Qt::TabFocus : Qt::NoFocus);
    m_pageNo->setCursor(hasRemarks ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_pageNo->setTextColor(hasRemarks ? LinkColorGroup().color() : LabelColorGroup().color());
    m_pageNo->setText(QStringLiteral("· ") + data.pageNo + QStringLiteral(" ·"));
    m_routeName->setText(shown.Title);
    m_dataDate->setText(shown.dataType);
    m_list->setDataSource(model);
    m_output->updateActions();
}

std::optional<std::pair<qint64, qint64>> RouteDetailPane::stationAt(int row) const
{
    if (!m_model || row < 0 || row >= m_list->rowCount())
        return std::nullopt;
    const qint64 s = m_list->getSectionByRow(row);
    const qint64 r = m_list->getRowInSection(s, row);
    if (r < 0 || r >= m_model->RowCount(s))
        return std::nullopt;
    return std::pair(s, r);
}

void RouteDetailPane::calculateStationDistance(int row)
{
    const auto at = stationAt(row);
    if (!at || !m_selected)
        return;
    const auto [s, r] = *at;
    m_selected->fromStationID = m_model->getIDByRow(s, r);
    m_selected->fromStationName = m_model->getNameByRow(s, r);
    m_selected->appearanceID = m_model->getAppearanceByRow(s, r);
    m_selected->branchID = s + 1;
    m_model->setSelection(*m_selected);

    // Only the "自选站" column changes: rows, selection and scroll position stay.
    const int scroll = m_list->verticalScrollBar()->value();
    m_list->refreshColumn(SearchRouteStationListData::FromSelected);
    m_list->selectRow(row);
    m_list->verticalScrollBar()->setValue(scroll);
}

void RouteDetailPane::openStationDetail(int row)
{
    const auto at = stationAt(row);
    if (!at || !m_selected)
        return;
    // The date of the line shown, not the one picked in the left pane since.
    m_app.openStation(m_model->getIDByRow(at->first, at->second), m_selected->dataType);
}

void RouteDetailPane::searchLinesThroughStation(int row)
{
    const auto at = stationAt(row);
    if (!at)
        return;
    m_routes->searchFor(m_model->getNameByRow(at->first, at->second),
                        SearchRouteListData::ByStation);
}

// A box opened inside the press would let a reply rebuild the list while it is open; the press
// would then select whatever row had come under the pointer. So the action runs once the press
// has been handled.
void RouteDetailPane::afterThePress(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

bool RouteDetailPane::SearchRouteRouteList_CellClick(int row, int)
{
    return activateRowDetail(row);
}

bool RouteDetailPane::SearchRouteRouteList_ReturnKey(QKeyEvent *event)
{
    if (!isReturn(event) || isShortcut(event))
        return false;
    TavrinList *results = m_routes->routeList();
    const int selected = results->selectedRow();
    if (selected < 0 || results->isHeaderRow(selected))
        return false;
    return activateRowDetail(selected);
}

bool RouteDetailPane::RouteDetailStationList_CellClick(int row, int column)
{
    if (m_list->isHeaderRow(row))
        return false;
    const auto at = stationAt(row);
    if (!at)
        return false;
    switch (column) {
    case SearchRouteStationListData::Limitation: {
        const QString codes = m_model->getLimitationByRow(at->first, at->second);
        if (codes.isEmpty())
            return true; // an empty "限" cell takes the click and does not select the row
        afterThePress([app = &m_app, codes] { app->showStationLimitation(codes); });
        return false;
    }
    case SearchRouteStationListData::Name: {
        // Signed out, the search shows a box.
        const QString name = m_model->getNameByRow(at->first, at->second);
        afterThePress([this, name] { m_routes->searchFor(name, SearchRouteListData::ByStation); });
        return false;
    }
    case SearchRouteStationListData::Detail:
        // Signed out, the station window says so in a box. The station is the one pressed,
        // whatever the list holds once the press is done.
        if (m_selected) {
            const qint64 id = m_model->getIDByRow(at->first, at->second);
            afterThePress(
                [app = &m_app, id, date = m_selected->dataType] { app->openStation(id, date); });
        }
        return false;
    default:
        calculateStationDistance(row);
        return false;
    }
}

void RouteDetailPane::RouteDetailStationList_DoubleClick(int row)
{
    if (stationAt(row))
        openStationDetail(row);
}

bool RouteDetailPane::RouteDetailStationList_KeyDown(QKeyEvent *event)
{
    if (isShortcut(event))
        return false;
    const int selected = m_list->selectedRow();
    const bool onStation = stationAt(selected).has_value();
    const bool onHeader = selected >= 0 && !onStation;
    if (isReturn(event)) {
        if (!onStation)
            return false;
        openStationDetail(selected);
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        if (!onStation)
            return false;
        calculateStationDistance(selected);
        return true;
    case Qt::Key_C:
        if (onStation)
            searchLinesThroughStation(selected);
        // Taken on any row: the list's type-ahead would jump to the next station whose cell in
        // the current column (the one last clicked) starts with "C".
        return onStation || onHeader;
    case Qt::Key_T:
        if (m_list->rowCount() == 0)
            return false;
        advanceSelection();
        // Taken, so the list's type-ahead search does not move the selection again.
        return true;
    default:
        return false;
    }
}

// "t" jumps ten rows down, onto a station (the row after a header), never past the last row,
// and from the last row back to the first station.
void RouteDetailPane::advanceSelection()
{
    const int last = m_list->rowCount() - 1;
    const int firstStation = std::min(m_list->isHeaderRow(0) ? 1 : 0, last);
    const int selected = m_list->selectedRow();
    if (selected < 0 || selected >= last) {
        m_list->selectRow(firstStation);
        return;
    }
    const int target = selected + 10;
    if (target >= last) {
        m_list->selectRow(last);
        return;
    }
    m_list->selectRow(m_list->isHeaderRow(target) ? target + 1 : target);
}

void RouteDetailPane::RouteDetailPageNo_MouseDown()
{
    if (m_selected && !m_selected->remarks.isEmpty())
        Extensions::MsgBox(QStringLiteral("线路备注"), m_selected->remarks, QStringLiteral("OK"));
}
