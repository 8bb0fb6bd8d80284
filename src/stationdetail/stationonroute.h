#pragma once

#include "service/searchroutedetailview.h"
#include "service/stationdetailreply.h"

#include <QWidget>

class QLabel;
class SearchRouteButton;
class SearchStationButton;

// One line through the shown station: the line's name as a link, and beneath it the previous
// station, this station and the next station on the line with their km posts. The neighbours
// are links that load that station into the same window; the line link opens the line in the
// main window, measured from the shown station. The strip reports its links' presses; the
// window that shows it acts on them.
class StationOnRoute : public QWidget
{
    Q_OBJECT

public:
    explicit StationOnRoute(QWidget *parent = nullptr);

    // Fills the strip once. dataType is the date the station was fetched for: the links carry
    // it, so a neighbour or line opens for the same data date.
    void loadData(const QString &stationName, const StationDetailReply::Route &route,
                  const QString &dataType);
    int getHeight() const { return height(); }

    static constexpr QSize designSize() { return {300, 96}; }

    SearchRouteButton *RouteName() const { return m_routeName; }
    QLabel *CurrStation() const { return m_currStation; }
    QLabel *PrevArrow() const { return m_prevArrow; }
    QLabel *NextArrow() const { return m_nextArrow; }
    SearchStationButton *NextStation() const { return m_nextStation; }
    SearchStationButton *PrevStation() const { return m_prevStation; }
    QLabel *PrevStationMileage() const { return m_prevStationMileage; }
    QLabel *NextStationMileage() const { return m_nextStationMileage; }
    QLabel *CurrStationMileage() const { return m_currStationMileage; }

    // Press handlers of the links: each reports what its link names. They report the press as
    // not handled.
    bool RouteName_MouseDown(SearchRouteButton *link, int x, int y);
    bool PrevStation_MouseDown(SearchStationButton *link, int x, int y);
    bool NextStation_MouseDown(SearchStationButton *link, int x, int y);

signals:
    // A neighbour's link: the station and the date it is to be loaded for.
    void stationLinkPressed(qint64 stationID, const QString &dataType);
    // The line link: the line, its date, and the shown station's name, pass and branch; the
    // station's id is the window's to add.
    void routeLinkPressed(const SearchRouteDetailView &route);

private:
    SearchRouteButton *m_routeName = nullptr;
    QLabel *m_currStation = nullptr;
    QLabel *m_prevArrow = nullptr;
    QLabel *m_nextArrow = nullptr;
    SearchStationButton *m_nextStation = nullptr;
    SearchStationButton *m_prevStation = nullptr;
    QLabel *m_prevStationMileage = nullptr;
    QLabel *m_nextStationMileage = nullptr;
    QLabel *m_currStationMileage = nullptr;
};
