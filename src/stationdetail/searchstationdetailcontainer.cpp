/*
 * Builds the fixed upper part once, in the constructor, and the stack of strips below it anew on
 * each loadData(). loadData() retires the old strips, fills the labels, then places one strip per
 * route, while a running y gives the next strip's top and in the end the panel's height. Link
 * presses on strips, wheel turns and keys leave as signals; a press on the limitation label is
 * answered here, through a queued call.
 */
#include "searchstationdetailcontainer.h"

#include "controls/clicklabel.h"
#include "controls/colorgroup.h"
#include "controls/fontsize.h"
#include "controls/plainlabel.h"
#include "controls/searchroutebutton.h"
#include "controls/searchstationbutton.h"
#include "stationlimitation.h"
#include "stationonroute.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

namespace {

// The nine rows end at 20 + 8 * 32 + 20 = 296, just above the heading at 308.
constexpr int kRowTop = 20;
constexpr int kRowPitch = 32;
constexpr int kStripGap = 20;

} // namespace

SearchStationDetailContainer::SearchStationDetailContainer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchStationDetailContainer"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(designSize());

    // Prompt and value of each row, in the designed tab order.
    int row = 0;
    // row is captured by reference and grows with each call, so the order of the calls below is
    // the order of the rows: the third lands at 20 + 2 * 32 = 84.
    const auto pair = [this, &row](const char *name, const QString &prompt, QLabel *value) {
        const QString base = QStringLiteral("StationDetail") + QString::fromLatin1(name);
        const int top = kRowTop + kRowPitch * row++;
        auto *label = PlainLabel::place(new QLabel(this), base + QStringLiteral("Prompt"),
                                        {20, top, 98, 20}, prompt);
        PlainLabel::place(value, base, {130, top, 150, 20});
        label->setBuddy(value);
        return value;
    };
    m_stationName = pair("StationName", QStringLiteral("站名"), new QLabel(this));
    m_dataDate = pair("DataDate", QStringLiteral("数据日期"), new QLabel(this));
    m_pinYinCode = pair("PinYinCode", QStringLiteral("拼音码"), new QLabel(this));
    m_telegramCode = pair("TelegramCode", QStringLiteral("电报略号"), new QLabel(this));
    m_tmis = pair("TMIS", QStringLiteral("TMIS"), new QLabel(this));
    m_company = pair("Company", QStringLiteral("所属企业"), new QLabel(this));
    m_municiple = pair("Municiple", QStringLiteral("所在行政区域"), new QLabel(this));
    m_limitation = static_cast<ClickLabel *>(
        pair("StationServiceLimitation", QStringLiteral("营业办理限制"), new ClickLabel(this)));
    m_limitation->setAccessibleName(QStringLiteral("营业办理限制"));
    m_jiesuanInfo = pair("JiesuanInfo", QStringLiteral("接算/线路所"), new QLabel(this));

    m_onRoutePrompt
        = PlainLabel::place(new QLabel(this), QStringLiteral("StationDetailOnRoutePrompt"),
                            {20, 308, 260, 31}, QStringLiteral("所在线路"));
    FontSize::apply(m_onRoutePrompt, 20);

    connect(m_limitation, &ClickLabel::mouseDown, this, [this](int x, int y) {
        StationDetailStationServiceLimitation_MouseDown(m_limitation, x, y);
    });
}

void SearchStationDetailContainer::loadData(const StationDetailReply::Station &data,
                                            const QString &dataType)
{
    // The old strips go at once from the screen; their memory only once the event loop is
    // back, so a press handler of one of them that is still running is not pulled away.
    for (qsizetype i = RouteListInst.size() - 1; i >= 0; --i) {
        StationOnRoute *strip = RouteListInst.takeAt(i);
        strip->hide();
        strip->deleteLater();
    }

    m_stationName->setText(data.name);
    // The date the service answered with; the dataType argument, the date asked for, goes only to
    // the strips.
    m_dataDate->setText(data.dataType);
    m_pinYinCode->setText(data.pinyinCode);
    m_telegramCode->setText(data.telegraphCode);
    m_tmis->setText(data.tmis);
    m_company->setText(data.company);
    m_municiple->setText(data.region);
    m_limitation->setText(data.limitation);
    m_limitation->setTextColor(LinkColorGroup().color());
    m_jiesuanInfo->setText(data.junction);

    // 308 + 31 + 20 = 359, the designed height, which the panel keeps when there are no routes.
    int y = m_onRoutePrompt->y() + m_onRoutePrompt->height() + kStripGap;
    // The tab chain starts at the limitation link and is carried from strip to strip through
    // previous.
    QWidget *previous = m_limitation;
    for (const StationDetailReply::Route &route : data.routes) {
        auto *strip = new StationOnRoute(this);
        RouteListInst.append(strip);
        connect(strip, &StationOnRoute::stationLinkPressed, this,
                &SearchStationDetailContainer::stationLinkPressed);
        connect(strip, &StationOnRoute::routeLinkPressed, this,
                &SearchStationDetailContainer::routeLinkPressed);
        strip->move(0, y);
        const int h = strip->getHeight();
        strip->loadData(data.name, route, dataType);
        strip->show();
        // Tab walks the links from the top strip down, each strip as it reads: line, next
        // station, previous station.
        setTabOrder(previous, strip->RouteName());
        setTabOrder(strip->RouteName(), strip->NextStation());
        setTabOrder(strip->NextStation(), strip->PrevStation());
        previous = strip->PrevStation();
        y += h + kStripGap;
    }
    // y already includes the gap after the last strip; at 116 per line, two lines give 359 + 232 =
    // 591.
    resize(width(), y);

    m_onRoutePrompt->setText(data.routes.isEmpty() ? QStringLiteral("本站不在任何线路上。")
                                                   : QStringLiteral("所在线路"));
}

bool SearchStationDetailContainer::StationDetailStationServiceLimitation_MouseDown(QLabel *label,
                                                                                   int, int)
{
    // Copied now, because the label may hold another station's codes by the time the queued call
    // runs. With the panel as its context, the call is dropped if the panel is deleted first.
    const QString codes = label->text();
    // Shown once the press has been delivered: a reply may rebuild the panel while it is open.
    QMetaObject::invokeMethod(
        this, [codes] { StationLimitation::alertStationLimitation(codes); }, Qt::QueuedConnection);
    return false;
}

void SearchStationDetailContainer::wheelEvent(QWheelEvent *event)
{
    // The receiver gets the event itself, which lives only during this delivery, so the connection
    // must be direct. ignore() then lets Qt pass the event on to the parent widget.
    emit wheelTurned(event);
    event->ignore();
}

void SearchStationDetailContainer::keyPressEvent(QKeyEvent *event)
{
    // The parent gets the same key afterwards, so a parent that also listens to this signal must
    // bear meeting it twice.
    emit keyPressed(event);
    event->ignore();
}
