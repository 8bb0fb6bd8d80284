// The route search pane of MainWindow: the search request, its reply and the result list's keys.
#include "mainwindow.h"
#include "routedetailpane.h"

#include "account/session.h"
#include "app/app.h"
#include "app/extensions.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "service/formbody.h"
#include "service/myhttpsocket.h"
#include "service/replydispatch.h"
#include "service/replyenvelope.h"
#include "service/serviceconfig.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kStationHint = QStringLiteral("-AST/ASH/鞍山/53759");
const QString kRouteHint = QStringLiteral("沈大线/SDA");

// The rows of an accepted search reply, or nothing when its shape is not the one expected.
std::optional<QList<QJsonObject>> resultRows(const QJsonObject &data)
{
    const QJsonValue rows = data.value(QLatin1String("data"));
    if (!rows.isArray())
        return std::nullopt;
    QList<QJsonObject> result;
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject())
            return std::nullopt;
        result.append(row.toObject());
    }
    return result;
}

bool isAdvanceKey(const QKeyEvent *event)
{
    // Shift is allowed ("T"); with Ctrl, Alt or Meta the key is a shortcut, not an advance key.
    const Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (event->key() == Qt::Key_Space || event->key() == Qt::Key_T)
           && !(event->modifiers() & shortcut);
}

} // namespace

void MainWindow::registerReplyHandlers()
{
    ReplyDispatch::registerHandler(QStringLiteral("searchroutelist"),
                                   [](const QByteArray &body, const MyHTTPSocket &) {
                                       MainWindow::instance()->searchRouteListCallback(body);
                                   });
    Session::registerResumption(QStringLiteral("searchroutelist"),
                                [] { MainWindow::instance()->searchRouteList(); });
    RouteDetailPane::registerReplyHandlers();
}

void MainWindow::SearchRouteClick(QPushButton *button)
{
    button->setEnabled(false);
    if (!App::instance()->forceLogin(QStringLiteral("searchroutelist"), this))
        button->setEnabled(true);
}

// Reads the pane as it is now, not as it was when the search was started.
void MainWindow::searchRouteList()
{
    const QString text = m_searchRouteInput->text();
    FormBody body;
    if (m_searchRouteByCriteria->selectedSegment() == 0) {
        body.add(QStringLiteral("routename"), QString());
        body.add(QStringLiteral("stationname"), text);
    } else {
        body.add(QStringLiteral("stationname"), QString());
        body.add(QStringLiteral("routename"), text);
    }
    body.add(QStringLiteral("datatype"), m_searchRouteDataType->sqlDate());
    App::instance()->httpPost(ServiceConfig::baseUrl() + QStringLiteral("searchrouterequest.php"),
                              QStringLiteral("searchroutelist"), this, body.toByteArray(),
                              QString());
}

void MainWindow::searchRouteListCallback(const QByteArray &body)
{
    m_searchRouteSearchButton->setEnabled(true);
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(body);
    if (!envelope) {
        showMalformedReply();
        return;
    }
    if (!envelope->accepted()) {
        Extensions::MsgBox(QStringLiteral("错误"), envelope->confirmString, QStringLiteral("OK"));
        return;
    }
    const std::optional<QList<QJsonObject>> rows = resultRows(envelope->data);
    if (!rows) {
        showMalformedReply();
        return;
    }
    if (rows->isEmpty()) {
        Extensions::MsgBox(QStringLiteral("无结果"), QStringLiteral("未找到符合您查询条件的结果。"),
                           QStringLiteral("OK"));
        return;
    }
    // The search kind is the one selected now, when the reply is handled.
    auto model = std::make_shared<SearchRouteListData>();
    model->init(m_searchRouteByCriteria->selectedSegment());
    for (const QJsonObject &row : *rows)
        model->addRow(row);
    m_routeList = model;
    m_searchRouteRouteList->setDataSource(model);
    m_searchRouteRouteList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::SearchRouteByCriteria_Pressed(int segment)
{
    m_searchRouteInput->setPlaceholderText(segment == 0 ? kStationHint : kRouteHint);
}

void MainWindow::SearchRouteRouteList_CellTextPaint(TavrinList::CellStyle &style)
{
    style.pixelSize = 16;
}

// Space, "t" and "T" jump through the result list: from section to section in a sectioned
// list, two rows down in a flat one, wrapping to the top. They only move the selection.
bool MainWindow::SearchRouteRouteList_KeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return m_routeDetail->SearchRouteRouteList_ReturnKey(event);
    if (!isAdvanceKey(event))
        return false;
    advanceRouteListSelection();
    // Taken here so the list's own type-ahead search does not move the selection again.
    return true;
}

void MainWindow::advanceRouteListSelection()
{
    TavrinList *list = m_searchRouteRouteList;
    const int n = list->rowCount();
    const int sel = list->selectedRow();
    const bool sectioned = list->DataSource() && list->DataSource()->SectionCount() >= 2;
    const auto isHeader = [list](int row) {
        return list->rowTag(row).toString() != QString();
    };

    if (sel < 0) {
        if (n >= 2)
            list->selectRow(sectioned ? 1 : 0);
        else if (n == 1)
            list->selectRow(0);
        return;
    }
    if (isHeader(sel))
        return;
    if (!sectioned) {
        list->selectRow(sel == n - 1 ? 0 : std::min(sel + 2, n - 1));
        return;
    }
    const int from = sel == n - 1 ? 0 : sel + 1;
    for (int h = from; h < n; ++h) {
        if (isHeader(h)) {
            list->selectRow(h == n - 1 ? 1 : h + 1);
            return;
        }
    }
}
