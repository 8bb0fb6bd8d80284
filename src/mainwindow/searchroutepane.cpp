/*
 * Builds the search controls and carries a line search from the button press to the filled result
 * list. A press turns the button off and asks the session to go on; the registered resumption
 * sends the request, and the reply becomes a new model for the list. Each request carries a tag,
 * so the answer to a search that was replaced meanwhile is dropped. The button is the shared state
 * to watch: each way a search can end has to turn it on again. The rest moves the list's selection
 * by key and offers recent searches in the input field.
 */
#include "searchroutepane.h"

#include "account/session.h"
#include "controls/accessibility.h"
#include "controls/anchorlayout.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "foundation/extensions.h"
#include "foundation/replyhandler.h"
#include "service/actionnames.h"
#include "service/formbody.h"
#include "service/httpclient.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/routesearchreply.h"
#include "service/serviceconfig.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <limits>

namespace {

const QString kStationHint = QStringLiteral("-AST/ASH/鞍山/53759");
const QString kRouteHint = QStringLiteral("沈大线/SDA");

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;

// A recent search's text, as the field takes it, and its kind.
constexpr int kTextRole = Qt::UserRole;
constexpr int kCriterionRole = Qt::UserRole + 1;

// Returns the same pointer with its own type, so a control can be created, named and assigned to
// its member in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

bool isAdvanceKey(const QKeyEvent *event)
{
    // Shift is allowed ("T"); with Ctrl, Alt or Meta the key is a shortcut, not an advance key.
    const Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Qt gives the same key code for "t" and "T", so the letter's case needs no test of its own.
    return (event->key() == Qt::Key_Space || event->key() == Qt::Key_T)
           && !(event->modifiers() & shortcut);
}

} // namespace

SearchRoutePane::SearchRoutePane(QWidget *content, AnchorLayout *layout)
    : QObject(content)
{
    m_input = named(new QLineEdit(content), "SearchRouteInput");
    m_input->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    // Set by hand to match the segment selected below, as segmentPressed is connected only later
    // in this constructor.
    m_input->setPlaceholderText(kStationHint);
    layout->addWidget(m_input, QRect(20, 32, 193, 22), kLeftTop);
    // Not "搜索": that is what the button beside it reads.
    Accessibility::setName(m_input, QStringLiteral("搜索内容"));

    m_searchButton
        = named(new QPushButton(QStringLiteral("搜索"), content), "SearchRouteSearchButton");
    m_searchButton->setAutoDefault(false);
    m_searchButton->setDefault(false);
    layout->addWidget(m_searchButton, QRect(225, 33, 80, 20), kLeftTop);

    m_criteria = named(new SegmentedButton(content), "SearchRouteByCriteria");
    // The order of the segments must follow SearchCriterion (0 by station, 1 by line), because the
    // selected index is cast straight to that type.
    m_criteria->addSegment(QStringLiteral("按站搜索"), 142);
    m_criteria->addSegment(QStringLiteral("按线搜索"), 142);
    m_criteria->setSelectedSegment(SearchRouteListData::ByStation);
    Accessibility::setName(m_criteria, QStringLiteral("搜索方式"));
    layout->addWidget(m_criteria, QRect(20, 66, 285, 24), kLeftTop);

    m_dataType = named(new DatePicker(content), "SearchRouteDataType");
    layout->addWidget(m_dataType, QRect(20, 102, 285, 22), kLeftTop);
    m_dataType->setAccessibleNames(QStringLiteral("数据日期"));

    m_routeList = named(new TavrinList(content), "SearchRouteRouteList");
    m_routeList->setColumnCount(1);
    m_routeList->setHeaderHidden(true);
    m_routeList->setDisclosureEnabled(true);
    m_routeList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_routeList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_routeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_routeList->setRowHeight(20);
    Accessibility::setName(m_routeList, QStringLiteral("搜索结果"));
    layout->addWidget(m_routeList, QRect(20, 149, 285, 599),
                      Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);

    // Return calls the search directly instead of clicking the button, so it also works while the
    // button is off. Of two requests sent this way, only the reply to the later one is applied.
    connect(m_input, &QLineEdit::returnPressed, this, [this] { SearchRouteClick(m_searchButton); });

    m_recentModel = new QStandardItemModel(this);
    m_completer = new QCompleter(m_recentModel, this);
    m_completer->setObjectName(QStringLiteral("SearchRouteRecentSearches"));
    // The items' display text ends with the kind of search. Completing on the bare text keeps that
    // ending out of both the matching and the field.
    m_completer->setCompletionRole(kTextRole);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setModelSorting(QCompleter::UnsortedModel); // newest first, as kept
    m_completer->setMaxVisibleItems(10);
    m_input->setCompleter(m_completer);
    // The index overload is needed: the string one would bring the text without the search kind
    // stored beside it.
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            &SearchRoutePane::chooseRecentSearch);
    // Installed after the completer exists, since eventFilter() uses it.
    m_input->installEventFilter(this);
    connect(m_searchButton, &QPushButton::clicked, this,
            [this] { SearchRouteClick(m_searchButton); });
    connect(m_criteria, &SegmentedButton::segmentPressed, this,
            &SearchRoutePane::SearchRouteByCriteria_Pressed);
    m_routeList->setCellPaintHook(
        [this](TavrinList::CellStyle &style) { SearchRouteRouteList_CellTextPaint(style); });
    m_routeList->setKeyHook(
        [this](QKeyEvent *event) { return SearchRouteRouteList_KeyDown(event); });
}

// The function is kept, not a pane pointer, and is called anew for each event. When it returns
// null, the reply, failure or resumption is ignored.
void SearchRoutePane::registerReplyHandlers(std::function<SearchRoutePane *()> pane)
{
    ReplyDispatch::registerHandler(ActionNames::SearchRouteList,
                                   [pane](const QByteArray &body, const MyHTTPSocket &socket) {
                                       if (SearchRoutePane *p = pane())
                                           p->searchReplyArrived(body, socket.currentView);
                                   });
    ReplyDispatch::registerFailureHandler(ActionNames::SearchRouteList,
                                          [pane](const MyHTTPSocket &socket) {
                                              if (SearchRoutePane *p = pane())
                                                  p->searchFailed(socket.currentView);
                                          });
    // The first callback sends the search once the session lets it go on; the second gives the
    // button back when the search is given up.
    Session::registerResumption(
        ActionNames::ContinueSearchRouteList,
        [pane] {
            if (SearchRoutePane *p = pane())
                p->searchRouteList();
        },
        [pane] {
            if (SearchRoutePane *p = pane())
                p->searchDropped();
        });
}

void SearchRoutePane::selectCriterion(SearchRouteListData::SearchCriterion criterion)
{
    m_criteria->setSelectedSegment(criterion);
    // Called directly so that the hint follows a choice made in code, whether or not the control
    // reports such a choice.
    SearchRouteByCriteria_Pressed(criterion);
}

void SearchRoutePane::searchFor(const QString &text, SearchRouteListData::SearchCriterion criterion)
{
    m_input->setText(text);
    // The text and the kind must both be set before the search starts, because the request is
    // built from the controls.
    selectCriterion(criterion);
    SearchRouteClick(m_searchButton);
}

void SearchRoutePane::SearchRouteClick(QPushButton *button)
{
    button->setEnabled(false);
    // When false comes back the button is freed here at once. Otherwise it stays off until
    // searchReplyArrived(), searchFailed() or searchDropped() frees it.
    if (!Session::forceLogin(ActionNames::ContinueSearchRouteList, this))
        button->setEnabled(true);
}

// Reads the pane as it is now, not as it was when the search was started.
void SearchRoutePane::searchRouteList()
{
    const QString text = m_input->text();
    FormBody body;
    // Both names are sent either way, the unused one empty: 鞍山 by station gives an empty routename
    // and 鞍山 as stationname.
    if (m_criteria->selectedSegment() == SearchRouteListData::ByStation) {
        body.add(QStringLiteral("routename"), QString());
        body.add(QStringLiteral("stationname"), text);
    } else {
        body.add(QStringLiteral("stationname"), QString());
        body.add(QStringLiteral("routename"), text);
    }
    body.add(QStringLiteral("datatype"), m_dataType->sqlDate());
    // The tag keeps what was searched, to be remembered once the service has answered.
    const RecentSearches::Entry searched{
        text, SearchRouteListData::SearchCriterion(m_criteria->selectedSegment())};
    HttpClient::post(ServiceConfig::baseUrl() + QStringLiteral("searchrouterequest.php"),
                     ActionNames::SearchRouteList, m_requests.issue(searched, this),
                     body.toByteArray(), ActionNames::NoContinuation);
}

void SearchRoutePane::searchReplyArrived(const QByteArray &body, const QObject *view)
{
    // Null for a replaced request. The button is then left alone, as it belongs to the later
    // search still under way.
    const RequestTag *tag = m_requests.latest(view);
    if (!tag)
        return; // a later search replaced it
    // Whatever the answer (lines, none, a refusal), the search reached the service.
    RecentSearches::remember(*tag->record<RecentSearches::Entry>());
    m_requests.finish();
    // Comes after remember(), so that the list loaded here already holds this search.
    refreshRecentSearches();
    searchRouteListCallback(body);
}

// A failed search is not remembered, since the service never answered it. The failure of a
// replaced request changes nothing.
void SearchRoutePane::searchFailed(const QObject *view)
{
    if (!m_requests.latest(view))
        return;
    m_requests.finish();
    m_searchButton->setEnabled(true);
}

// A search already sent keeps the button off until it is answered.
void SearchRoutePane::searchDropped()
{
    // Example: one search is in flight and a second, started with Return, is given up. The first
    // keeps the button off, and its own reply turns it on.
    if (!m_requests.pending())
        m_searchButton->setEnabled(true);
}

void SearchRoutePane::searchRouteListCallback(const QByteArray &body)
{
    // Done before the reply is looked at, so the button comes back for an empty or refused answer
    // too.
    m_searchButton->setEnabled(true);
    ReplyHandler::handle(decodeRouteSearchReply(body), [this](const QList<QJsonObject> &rows) {
        // With no rows the method stops here, and the list keeps the lines of the search before.
        if (rows.isEmpty()) {
            Extensions::MsgBox(QStringLiteral("无结果"),
                               QStringLiteral("未找到符合您查询条件的结果。"),
                               QStringLiteral("OK"));
            return;
        }
        // The search kind is the one selected now, when the reply is handled.
        auto model = std::make_shared<SearchRouteListData>();
        // The kind has to be set before the first addRow(), as it decides how rows are grouped
        // into sections.
        model->init(m_criteria->selectedSegment());
        for (const QJsonObject &row : rows)
            model->addRow(row);
        m_model = model;
        m_routeList->setDataSource(model);
        // With the focus on the list, Space, T and Return act on the results right away.
        m_routeList->setFocus(Qt::OtherFocusReason);
    });
}

void SearchRoutePane::SearchRouteByCriteria_Pressed(int segment)
{
    m_input->setPlaceholderText(segment == SearchRouteListData::ByStation ? kStationHint
                                                                          : kRouteHint);
}

void SearchRoutePane::SearchRouteRouteList_CellTextPaint(TavrinList::CellStyle &style)
{
    style.fontSize = 16;
}

// Space, "t" and "T" jump through the result list: from section to section in a sectioned
// list, two rows down in a flat one, wrapping to the top. They only move the selection.
bool SearchRoutePane::SearchRouteRouteList_KeyDown(QKeyEvent *event)
{
    // The handler's result decides whether the key is consumed. With no handler set, Return is no
    // advance key either and is left to the list.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_returnKeyHandler)
        return m_returnKeyHandler(event);
    if (!isAdvanceKey(event))
        return false;
    advanceRouteListSelection();
    // Taken here so the list's own type-ahead search does not move the selection again.
    return true;
}

void SearchRoutePane::advanceRouteListSelection()
{
    TavrinList *list = m_routeList;
    const int n = list->rowCount();
    const int sel = list->selectedRow();
    const bool sectioned = list->DataSource() && list->DataSource()->SectionCount() >= 2;

    if (sel < 0) {
        // In a sectioned list row 0 is the first section's header, so the first line is row 1. An
        // empty list selects nothing.
        if (n >= 2)
            list->selectRow(sectioned ? 1 : 0);
        else if (n == 1)
            list->selectRow(0);
        return;
    }
    if (list->isHeaderRow(sel))
        return;
    if (!sectioned) {
        // The minimum makes an even-sized list stop on its last row before wrapping: 4 rows go 0,
        // 2, 3, 0, while 5 rows go 0, 2, 4, 0.
        list->selectRow(sel == n - 1 ? 0 : std::min(sel + 2, n - 1));
        return;
    }
    // Looks for the next header and selects the row below it. With headers at 0 and 3 in 6 rows,
    // row 1 leads to 4, and the last row, 5, starts again from the top and leads to 1.
    const int from = sel == n - 1 ? 0 : sel + 1;
    for (int h = from; h < n; ++h) {
        if (list->isHeaderRow(h)) {
            // A header on the last row has no row below it, so row 1 is taken instead of an index
            // past the end.
            list->selectRow(h == n - 1 ? 1 : h + 1);
            return;
        }
    }
}

void SearchRoutePane::refreshRecentSearches()
{
    QList<RecentSearches::Entry> recent = RecentSearches::load();
    // Runs on each focus change, so an unchanged list returns early and the completer's model is
    // not cleared and rebuilt for nothing.
    if (recent == m_recent)
        return;
    m_recent = std::move(recent);
    m_recentModel->clear();
    for (const RecentSearches::Entry &entry : std::as_const(m_recent)) {
        const QString kind = entry.criterion == SearchRouteListData::ByStation
                                 ? QStringLiteral("按站搜索")
                                 : QStringLiteral("按线搜索");
        // Shown as, for example, "沈大线（按线搜索）", which tells apart the same text searched both ways.
        auto *item
            = new QStandardItem(entry.text + QStringLiteral("（") + kind + QStringLiteral("）"));
        item->setData(entry.text, kTextRole);
        item->setData(int(entry.criterion), kCriterionRole);
        item->setEditable(false);
        m_recentModel->appendRow(item);
    }
}

// Only fills in the pane; the search itself still waits for Return or the button.
void SearchRoutePane::chooseRecentSearch(const QModelIndex &index)
{
    // The completer has put the text in the field; the kind goes with it.
    const QVariant criterion = index.data(kCriterionRole);
    if (criterion.isValid())
        selectCriterion(SearchRouteListData::SearchCriterion(criterion.toInt()));
}

// Watches the input field. Gaining the focus is only observed and passed on, while a Down key that
// opens the popup is consumed. With the popup already open, Down is left to move within it.
bool SearchRoutePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_input)
        return false;
    if (event->type() == QEvent::FocusIn) {
        refreshRecentSearches();
    } else if (event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
               && !m_completer->popup()->isVisible()) {
        // Every recent search that holds the text, all of them in an empty field.
        refreshRecentSearches();
        // The completer sets its prefix itself only while the user types. Without this line, text
        // set from code would be matched against an older prefix.
        m_completer->setCompletionPrefix(m_input->text());
        m_completer->complete();
        return true;
    }
    return false;
}
