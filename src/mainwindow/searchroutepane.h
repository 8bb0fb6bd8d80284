#pragma once

#include "recentsearches.h"
#include "searchroutelistdata.h"

#include "controls/tavrinlist.h"
#include "service/requesttag.h"

#include <QObject>

#include <memory>

class AnchorLayout;
class QCompleter;
class DatePicker;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QWidget;
class SegmentedButton;

// The main window's left pane: the search text, the search kind, the data date, the search
// button and the list of lines found. It sends the route search (behind the session gate),
// applies its reply and handles the result list's keys.
class SearchRoutePane : public QObject
{
    Q_OBJECT

public:
    // Creates the pane's controls in content, placed by layout.
    SearchRoutePane(QWidget *content, AnchorLayout *layout);

    // Routes the search's reply and its session continuation. Called once at start-up; the
    // pane is reached through the window that owns it, and is null once that has closed.
    static void registerReplyHandlers(std::function<SearchRoutePane *()> pane);

    QLineEdit *input() const { return m_input; }
    QPushButton *searchButton() const { return m_searchButton; }
    SegmentedButton *criteria() const { return m_criteria; }
    DatePicker *dataType() const { return m_dataType; }
    TavrinList *routeList() const { return m_routeList; }
    // Offers the recent searches as the search text is typed, or all of them on the down arrow in
    // the field; choosing one fills the field and selects its kind.
    QCompleter *recentSearches() const { return m_completer; }
    // Reads the recent searches from the settings file again; the application calls it when the
    // session changes (a logout clears them), the pane itself after a search and on focus.
    void refreshRecentSearches();
    std::shared_ptr<SearchRouteListData> model() const { return m_model; }

    // Return or Enter on the result list goes to this handler (the window opens the line).
    void setReturnKeyHandler(std::function<bool(QKeyEvent *)> handler)
    {
        m_returnKeyHandler = std::move(handler);
    }

    // Selects the kind of search as a press on its segment does.
    void selectCriterion(SearchRouteListData::SearchCriterion criterion);
    // Searches text as that kind, as a click on the search button does.
    void searchFor(const QString &text, SearchRouteListData::SearchCriterion criterion);

    void SearchRouteClick(QPushButton *button);
    void searchRouteList();
    void searchRouteListCallback(const QByteArray &body);
    // The search's reply, or its failure on the way; view is the request's tag. What answers a
    // search that a later one replaced is dropped.
    void searchReplyArrived(const QByteArray &body, const QObject *view);
    void searchFailed(const QObject *view);
    // The revalidation before a search ended without the search being sent.
    void searchDropped();
    void SearchRouteByCriteria_Pressed(int segment);
    bool SearchRouteRouteList_KeyDown(QKeyEvent *event);
    void SearchRouteRouteList_CellTextPaint(TavrinList::CellStyle &style);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void advanceRouteListSelection();
    void chooseRecentSearch(const QModelIndex &index);

    std::shared_ptr<SearchRouteListData> m_model;
    std::function<bool(QKeyEvent *)> m_returnKeyHandler;
    QLineEdit *m_input = nullptr;
    QPushButton *m_searchButton = nullptr;
    SegmentedButton *m_criteria = nullptr;
    DatePicker *m_dataType = nullptr;
    TavrinList *m_routeList = nullptr;
    QCompleter *m_completer = nullptr;
    QStandardItemModel *m_recentModel = nullptr;
    QList<RecentSearches::Entry> m_recent;
    RequestSequence m_requests;
};
