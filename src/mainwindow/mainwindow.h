#pragma once

#include "routedetailpane.h"
#include "searchroutepane.h"

#include "controls/clicklabel.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class DatePicker;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SegmentedButton;

// The application's single main window: the left pane (SearchRoutePane) searches lines for a
// data date and lists what was found; the right pane (RouteDetailPane) shows the stations of the
// chosen line. The window composes its panes and keeps the names of their controls and
// operations as one-line forwards.
//
// MainWindow::instance() is the global accessor: it
// returns the open main window, or creates and shows a new one.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static MainWindow *instance();
    // The open main window, without creating one.
    static MainWindow *existing();
    ~MainWindow() override;

    // Routes the replies and session continuations of this window. Called once at start-up.
    static void registerReplyHandlers();

    // --- controls ---------------------------------------------------------------------------
    SearchRoutePane *searchRoutePane() const { return m_searchRoute; }
    QLineEdit *SearchRouteInput() const { return m_searchRoute->input(); }
    QPushButton *SearchRouteSearchButton() const { return m_searchRoute->searchButton(); }
    SegmentedButton *SearchRouteByCriteria() const { return m_searchRoute->criteria(); }
    DatePicker *SearchRouteDataType() const { return m_searchRoute->dataType(); }
    TavrinList *SearchRouteRouteList() const { return m_searchRoute->routeList(); }
    QLabel *RouteDetailRouteName() const { return m_routeDetail->routeName(); }
    ClickLabel *RouteDetailPageNo() const { return m_routeDetail->pageNo(); }
    QLabel *RouteDetailDataDate() const { return m_routeDetail->dataDate(); }
    TavrinList *RouteDetailStationList() const { return m_routeDetail->stationList(); }
    RouteTableOutput *RouteDetailTableOutput() const { return m_routeDetail->tableOutput(); }

    // --- state ----------------------------------------------------------------------------
    std::shared_ptr<SearchRouteListData> RouteList() const { return m_searchRoute->model(); }
    const std::optional<SearchRouteDetailView> &RouteSelected() const
    {
        return m_routeDetail->RouteSelected();
    }
    std::shared_ptr<SearchRouteStationListData> RouteStationList() const
    {
        return m_routeDetail->RouteStationList();
    }

    // --- operations of the panes ------------------------------------------------------------
    void searchRouteListCallback(const QByteArray &body)
    {
        m_searchRoute->searchRouteListCallback(body);
    }
    void getRouteDetail() { m_routeDetail->getRouteDetail(); }
    void getRouteDetailCallback(const QByteArray &body, const QObject *view)
    {
        m_routeDetail->getRouteDetailCallback(body, view);
    }
    void openRoute(const SearchRouteDetailView &route) { m_routeDetail->openRoute(route); }
    // Opens the find field over the station list (编辑 › 查找…).
    void findStation();

    // --- menus of the window's menu bar -----------------------------------------------------
    // The menu of that name in the menu bar shown now, or the template's when the session state
    // hides it.
    QMenu *menu(const QString &name) const;
    QMenu *HelpMenu() const { return menu(QStringLiteral("HelpMenu")); }

    // Window events.
    void Event_Open();
    void Event_CancelClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit MainWindow(ApplicationInterface &app);
    void buildControls();
    void placeOnScreen();
    void giveContentItsDesignedHeight();
    // Keeps the window's size, place and maximised state in the settings file.
    void keepGeometry();

    ApplicationInterface &m_app;
    bool m_opened = false;
    bool m_atDesignedSize = false; // opened at its designed size, not at a kept one or fitted
    SearchRoutePane *m_searchRoute = nullptr;
    RouteDetailPane *m_routeDetail = nullptr;
};
