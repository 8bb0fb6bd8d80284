#pragma once

#include "searchroutedetailview.h"
#include "searchroutelistdata.h"
#include "searchroutepane.h"
#include "searchroutestationlistdata.h"

#include "controls/clicklabel.h"
#include "controls/tavrinlist.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class DatePicker;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RouteDetailPane;
class SegmentedButton;

// The application's single main window: the left pane (SearchRoutePane) searches lines for a
// data date and lists what was found; the right pane shows the stations of the chosen line.
// The window composes its panes and keeps the names of their controls and operations as
// one-line forwards.
//
// The global accessor of the written design, MainWindow(), is MainWindow::instance(): it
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

    // --- controls -------------------------------------------------------------------------
    SearchRoutePane *searchRoutePane() const { return m_searchRoute; }
    QLineEdit *SearchRouteInput() const { return m_searchRoute->input(); }
    QPushButton *SearchRouteSearchButton() const { return m_searchRoute->searchButton(); }
    SegmentedButton *SearchRouteByCriteria() const { return m_searchRoute->criteria(); }
    DatePicker *SearchRouteDataType() const { return m_searchRoute->dataType(); }
    TavrinList *SearchRouteRouteList() const { return m_searchRoute->routeList(); }
    QLabel *RouteDetailRouteName() const { return m_routeDetailRouteName; }
    ClickLabel *RouteDetailPageNo() const { return m_routeDetailPageNo; }
    QLabel *RouteDetailDataDate() const { return m_routeDetailDataDate; }
    TavrinList *RouteDetailStationList() const { return m_routeDetailStationList; }

    // --- state ----------------------------------------------------------------------------
    std::shared_ptr<SearchRouteListData> RouteList() const { return m_searchRoute->model(); }
    const std::optional<SearchRouteDetailView> &RouteSelected() const;
    std::shared_ptr<SearchRouteStationListData> RouteStationList() const;
    RouteDetailPane *routeDetailPane() const { return m_routeDetail; }

    // --- route search ---------------------------------------------------------------------
    void SearchRouteClick(QPushButton *button) { m_searchRoute->SearchRouteClick(button); }
    void searchRouteList() { m_searchRoute->searchRouteList(); }
    void searchRouteListCallback(const QByteArray &body)
    {
        m_searchRoute->searchRouteListCallback(body);
    }

    // --- route detail (RouteDetailPane) ---------------------------------------------------
    bool activateRowDetail(int row);
    void getRouteDetail();
    void getRouteDetailCallback(const QByteArray &body, const QObject *view);
    void loadData(const RouteDetailReply::Detail &data, const SearchRouteDetailView &route);
    void calculateStationDistance(int row);
    void openStationDetail(int row);
    // Shows a line named by a station window's line link: searches it by name for its date and
    // opens it, measuring "自选站" from the record's station, pass and branch.
    void openRoute(const SearchRouteDetailView &route);

    // --- menu items of the window's menu bar ----------------------------------------------
    // The item of that name in the menu bar shown now, or the template's when the session
    // state hides its menu.
    QAction *menuItem(const QString &name) const;
    QMenu *menu(const QString &name) const;
#define TAVRIN_MENU_ITEM(Name)                                                                     \
    QAction *Name() const                                                                          \
    {                                                                                              \
        return menuItem(QStringLiteral(#Name));                                                    \
    }
#define TAVRIN_MENU(Name)                                                                          \
    QMenu *Name() const                                                                            \
    {                                                                                              \
        return menu(QStringLiteral(#Name));                                                        \
    }
    TAVRIN_MENU(HelpMenu)
    TAVRIN_MENU_ITEM(HelpAbout)
    TAVRIN_MENU_ITEM(UntitledSeparator0)
    TAVRIN_MENU_ITEM(HelpContactAdmin)
    TAVRIN_MENU_ITEM(HelpOpenWebsite)
    TAVRIN_MENU(ShortcutsMenu)
    TAVRIN_MENU_ITEM(ShortcutsSearchByRoute)
    TAVRIN_MENU_ITEM(ShortcutsSearchByStation)
    TAVRIN_MENU_ITEM(ShortcutsInputFocus)
    TAVRIN_MENU(EditMenu)
    TAVRIN_MENU_ITEM(EditSelectAll)
    TAVRIN_MENU_ITEM(EditSeparator2)
    TAVRIN_MENU_ITEM(EditClear)
    TAVRIN_MENU_ITEM(EditPaste)
    TAVRIN_MENU_ITEM(EditCopy)
    TAVRIN_MENU_ITEM(EditCut)
    TAVRIN_MENU_ITEM(EditSeparator1)
    TAVRIN_MENU_ITEM(EditUndo)
    TAVRIN_MENU(AfterLoginMenu)
    TAVRIN_MENU_ITEM(UserLogout)
    TAVRIN_MENU_ITEM(UserLoggedInSeparator)
    TAVRIN_MENU_ITEM(UserInformation)
    TAVRIN_MENU(BeforeLoginMenu)
    TAVRIN_MENU_ITEM(UserQuit)
    TAVRIN_MENU_ITEM(UntitledSeparator)
    TAVRIN_MENU_ITEM(UserRegister)
    TAVRIN_MENU_ITEM(UserLogin)
#undef TAVRIN_MENU_ITEM
#undef TAVRIN_MENU

    // Window events.
    void Event_Open();
    void Event_CancelClose();

    // Control events of the left pane.
    void SearchRouteByCriteria_Pressed(int segment)
    {
        m_searchRoute->SearchRouteByCriteria_Pressed(segment);
    }
    bool SearchRouteRouteList_KeyDown(QKeyEvent *event)
    {
        return m_searchRoute->SearchRouteRouteList_KeyDown(event);
    }
    void SearchRouteRouteList_CellTextPaint(TavrinList::CellStyle &style)
    {
        m_searchRoute->SearchRouteRouteList_CellTextPaint(style);
    }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow();
    void buildControls();

    bool m_opened = false;
    RouteDetailPane *m_routeDetail = nullptr;

    SearchRoutePane *m_searchRoute = nullptr;
    QLabel *m_routeDetailRouteName = nullptr;
    ClickLabel *m_routeDetailPageNo = nullptr;
    QLabel *m_routeDetailDataDate = nullptr;
    TavrinList *m_routeDetailStationList = nullptr;
};
