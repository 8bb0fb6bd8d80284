#pragma once

#include "searchroutestationlistdata.h"

#include "controls/tavrinlist.h"
#include "foundation/applicationinterface.h"
#include "service/requesttag.h"
#include "service/searchroutedetailview.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AnchorLayout;
class ClickLabel;
class QKeyEvent;
class QLabel;
class QWidget;
class RouteTableOutput;
class SearchRoutePane;
class StationFindBar;

// The right pane of the main window: the line chosen in the result list of the search pane (or
// opened from a station window) with its name, page, data date and stations. It owns its four
// controls, the shown line's record (`RouteSelected`) and the station list's model
// (`RouteStationList`). The window keeps these names as forwards.
class RouteDetailPane : public QObject
{
    Q_OBJECT

public:
    // Creates the pane's controls in content, placed by layout; the lines come from the result
    // list of routes. Its stations' limitations and stations open through app.
    RouteDetailPane(ApplicationInterface &app, QWidget *content, AnchorLayout *layout,
                    SearchRoutePane *routes);

    // Routes the route-detail replies to the pane while there is one. Called once at start-up;
    // the pane is reached through the window that owns it.
    static void registerReplyHandlers(std::function<RouteDetailPane *()> pane);

    QLabel *routeName() const { return m_routeName; }
    ClickLabel *pageNo() const { return m_pageNo; }
    QLabel *dataDate() const { return m_dataDate; }
    TavrinList *stationList() const { return m_list; }
    // Saving and printing the station list's table.
    RouteTableOutput *tableOutput() const { return m_output; }
    // Finding a station in the list.
    StationFindBar *stationFind() const { return m_find; }

    // The line shown and its selected station; none before the first line was shown. It is
    // replaced when a reply to the latest request is applied, so it always names what is shown.
    const std::optional<SearchRouteDetailView> &RouteSelected() const { return m_selected; }
    std::shared_ptr<SearchRouteStationListData> RouteStationList() const { return m_model; }

    // Chooses the line on a row of the result list; true when the row is a section header row
    // and nothing was done.
    bool activateRowDetail(int row);
    // Asks again for the shown line, for the date picked now.
    void getRouteDetail();
    // Asks for the line a record names; it becomes `RouteSelected` when its reply is shown.
    void requestRoute(const SearchRouteDetailView &route);
    // Shows a line named by a station window's line link: searches it by name for its date and
    // opens it, measuring "自选站" from the record's station, pass and branch.
    void openRoute(const SearchRouteDetailView &route);
    // A reply; view is the request's tag. Replies to superseded requests are dropped.
    void getRouteDetailCallback(const QByteArray &body, const QObject *view);
    void loadData(const RouteDetailReply::Detail &data, const SearchRouteDetailView &route);
    // Makes the station on a row of the station list the one "自选站" measures from.
    void calculateStationDistance(int row);
    // Opens the station on a row of the station list in the station window.
    void openStationDetail(int row);
    // Searches the lines through the station on a row of the station list.
    void searchLinesThroughStation(int row);

    // Control events.
    bool SearchRouteRouteList_CellClick(int row, int column);
    // Return and Enter on the result list; true when consumed.
    bool SearchRouteRouteList_ReturnKey(QKeyEvent *event);
    bool RouteDetailStationList_CellClick(int row, int column);
    void RouteDetailStationList_DoubleClick(int row);
    bool RouteDetailStationList_KeyDown(QKeyEvent *event);
    void RouteDetailPageNo_MouseDown();

private:
    // Section and row in section of a station row; nothing for a header row or no row.
    std::optional<std::pair<qint64, qint64>> stationAt(int row) const;
    void advanceSelection();
    void afterThePress(std::function<void()> action);

    ApplicationInterface &m_app;
    SearchRoutePane *m_routes;
    QLabel *m_routeName = nullptr;
    ClickLabel *m_pageNo = nullptr;
    QLabel *m_dataDate = nullptr;
    TavrinList *m_list = nullptr;
    RouteTableOutput *m_output = nullptr;
    StationFindBar *m_find = nullptr;
    std::optional<SearchRouteDetailView> m_selected;
    std::shared_ptr<SearchRouteStationListData> m_model;
    RequestSequence m_requests;
};
