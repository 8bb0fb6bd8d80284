/*
 * Lays out a strip for one line through a station and fills it from one route of the station
 * reply. The constructor builds the labels and links and wires the presses; loadData then stores
 * the ids, date and names on the link buttons themselves. A press handler reads them back from the
 * button it is given and emits a signal, so the strip keeps no copy of the route. loadData hides
 * parts that nothing shows again, so a strip cannot be refilled for another route.
 */
#include "stationonroute.h"

#include "controls/plainlabel.h"
#include "controls/searchroutebutton.h"
#include "controls/searchstationbutton.h"

#include <QLabel>

namespace {

QString km(qint64 value)
{
    return QString::number(value) + QStringLiteral("km");
}

} // namespace

StationOnRoute::StationOnRoute(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StationOnRoute"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The children sit in three columns 100 pixels wide, for the previous, current and next
    // station, and the mileage row ends at 76 + 20 = 96. Changing designSize means moving them
    // too.
    resize(designSize());
    // Created in the designed tab order.
    m_routeName = PlainLabel::place(new SearchRouteButton(this), "RouteName", {0, 0, 300, 27},
                                    QStringLiteral("线路名"));
    m_currStation = PlainLabel::place(new QLabel(this), "CurrStation", {100, 39, 100, 20},
                                      QStringLiteral("本站"));
    m_prevArrow
        = PlainLabel::place(new QLabel(this), "PrevArrow", {80, 56, 30, 20}, QStringLiteral("←"));
    m_nextArrow
        = PlainLabel::place(new QLabel(this), "NextArrow", {190, 56, 27, 20}, QStringLiteral("→"));
    m_nextStation
        = PlainLabel::place(new SearchStationButton(this), "NextStation", {200, 39, 100, 20});
    m_prevStation
        = PlainLabel::place(new SearchStationButton(this), "PrevStation", {0, 39, 100, 20});
    m_prevStationMileage
        = PlainLabel::place(new QLabel(this), "PrevStationMileage", {0, 76, 100, 20});
    m_nextStationMileage
        = PlainLabel::place(new QLabel(this), "NextStationMileage", {200, 76, 100, 20});
    m_currStationMileage
        = PlainLabel::place(new QLabel(this), "CurrStationMileage", {100, 76, 100, 20});
    setTabOrder(m_nextStation, m_prevStation);

    // The button is handed to its handler, which reads the target from it at the time of the
    // press. The handler's return value is dropped here.
    connect(m_routeName, &SearchRouteButton::mouseDown, this,
            [this](int x, int y) { RouteName_MouseDown(m_routeName, x, y); });
    connect(m_prevStation, &SearchStationButton::mouseDown, this,
            [this](int x, int y) { PrevStation_MouseDown(m_prevStation, x, y); });
    connect(m_nextStation, &SearchStationButton::mouseDown, this,
            [this](int x, int y) { NextStation_MouseDown(m_nextStation, x, y); });
}

void StationOnRoute::loadData(const QString &stationName, const StationDetailReply::Route &route,
                              const QString &dataType)
{
    m_routeName->setText(route.routeName);
    m_routeName->routeVersionID = route.routeVersionID;
    m_routeName->dataType = dataType;
    m_routeName->appearanceID = route.appearance;
    m_routeName->branchID = route.branchNo;
    // Kept apart from the visible text, which may gain the end stations below; the press handler
    // sends this plain name.
    m_routeName->rawRouteName = route.routeName;
    m_routeName->stationName = stationName;
    // Both ends are needed for the longer form: line L from A to B reads "L (A - B)", while a
    // route with one end missing keeps the bare name.
    if (!route.startStationName.isEmpty() && !route.endStationName.isEmpty()) {
        m_routeName->setText(route.routeName + QStringLiteral(" (") + route.startStationName
                             + QStringLiteral(" - ") + route.endStationName + QStringLiteral(")"));
    }
    // Read back from the button once its text is final, so the accessible name includes the end
    // stations when they are shown.
    m_routeName->setAccessibleName(QStringLiteral("线路 ") + m_routeName->text());

    if (!route.prevStation.isEmpty()) {
        m_prevStation->setText(route.prevStation);
        m_prevStation->stationID = route.prevStationID;
        m_prevStation->dataType = dataType;
        m_prevStation->setAccessibleName(QStringLiteral("上一站 ") + route.prevStation);
        m_prevStationMileage->setText(km(route.prevStationMileage));
    } else {
        // Without a previous station the left column has nothing to show: arrow and link are
        // hidden, and the mileage label keeps the state it was constructed with.
        m_prevArrow->hide();
        m_currStation->setText(QStringLiteral("首站"));
        m_prevStation->hide();
    }

    m_currStationMileage->setText(km(route.thisStationMileage));

    if (!route.nextStation.isEmpty()) {
        m_nextStation->setText(route.nextStation);
        m_nextStation->stationID = route.nextStationID;
        m_nextStation->dataType = dataType;
        m_nextStation->setAccessibleName(QStringLiteral("下一站 ") + route.nextStation);
        m_nextStationMileage->setText(km(route.nextStationMileage));
    } else {
        m_nextArrow->hide();
        // Runs after the check for a previous station, so a route with neither neighbour ends up
        // with this text.
        m_currStation->setText(QStringLiteral("末站"));
        m_nextStation->hide();
    }
}

bool StationOnRoute::RouteName_MouseDown(SearchRouteButton *link, int, int)
{
    SearchRouteDetailView route;
    route.dataType = link->dataType;
    route.routeVersionID = link->routeVersionID;
    // The raw name and not text(), which may carry the end stations in brackets.
    route.Title = link->rawRouteName;
    route.routeName = link->rawRouteName;
    route.appearanceID = link->appearanceID;
    route.branchID = link->branchID;
    route.fromStationName = link->stationName;
    emit routeLinkPressed(route);
    return false;
}

bool StationOnRoute::PrevStation_MouseDown(SearchStationButton *link, int, int)
{
    emit stationLinkPressed(link->stationID, link->dataType);
    return false;
}

bool StationOnRoute::NextStation_MouseDown(SearchStationButton *link, int, int)
{
    emit stationLinkPressed(link->stationID, link->dataType);
    return false;
}
