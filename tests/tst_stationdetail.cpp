// The station window: its panel and strips, the scroll rules, the limitation explanation, and
// loading and walking stations end to end against the stand-in service.
#include "app/app.h"
#include "app/startup.h"
#include "clientdriver.h"
#include "controls/clicklabel.h"
#include "controls/colorgroup.h"
#include "controls/datepicker.h"
#include "controls/searchroutebutton.h"
#include "controls/searchstationbutton.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "mainwindow/mainwindow.h"
#include "messagerecorder.h"
#include "service/myhttpsocket.h"
#include "service/stationdetailreply.h"
#include "standinfixture.h"
#include "stationdetail/searchstationdetailcontainer.h"
#include "stationdetail/stationdetailwindow.h"
#include "stationdetail/stationonroute.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

const QString kStationPath = u"searchstationdetailrequest.php"_s;
// A Box is compared as a whole, title and text, so a changed wording fails these tests as well.
const Box kMalformed{u"错误"_s, u"服务返回的数据无法识别。"_s};
const Box kSignInFirst{u"错误"_s, u"请先登录！"_s};

// Station ids of the stand-in's sample data.
constexpr qint64 kShenyangNorth = 10011; // 沈阳北
constexpr qint64 kHunheLinePost = 10012; // 浑河线路所
constexpr qint64 kSujiatun = 10013;      // 苏家屯
constexpr qint64 kQianshan = 10017;      // 千山: opened in the 2021 tables
constexpr qint64 kYingkou = 10021;       // 营口

// The outer reply is well formed, confirmed and successful, so what the window makes of it depends
// on the data alone.
QByteArray envelope(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{u"confirmed"_s, true},
                                     {u"success"_s, true},
                                     {u"confirmString"_s, QString()},
                                     {u"data"_s, data}})
        .toJson(QJsonDocument::Compact);
}

// A route element through the station; an empty neighbour name leaves its keys out.
QJsonObject route(const QString &name, qint64 versionId, const QString &prev, const QString &next,
                  const QString &start = u"甲"_s, const QString &end = u"乙"_s)
{
    // The neighbour's name stays in the object as an empty string; what is left out for it is the
    // ID and the mileage. The fixed numbers come back in the expectations: neighbours 501 and 502,
    // and the mileages 1234, 0 and 7, shown as "1234km|0km|7km".
    QJsonObject r{
        {u"xianluming"_s, name},      {u"xianlubanbenid"_s, versionId}, {u"appearance"_s, 2},
        {u"searchBranchNo"_s, 3},     {u"startStationName"_s, start},   {u"endStationName"_s, end},
        {u"thisStationMileage"_s, 0}, {u"prevStation"_s, prev},         {u"nextStation"_s, next}};
    if (!prev.isEmpty()) {
        r[u"prevStationID"_s] = 501;
        r[u"prevStationMileage"_s] = 1234;
    }
    if (!next.isEmpty()) {
        r[u"nextStationID"_s] = 502;
        r[u"nextStationMileage"_s] = 7;
    }
    return r;
}

QJsonObject stationData(const QString &name, const QJsonArray &routes)
{
    // All texts but the name are fixed, so panelShowsTheStationAndOneStripPerLine() can compare
    // each label with a literal.
    const QJsonObject record{{u"zhanming"_s, name},
                             {u"pinyinma"_s, u"PYM"_s},
                             {u"dianbaoma"_s, u"DBM"_s},
                             {u"chezhandaima"_s, u"12345"_s},
                             {u"juming"_s, u"某局"_s},
                             {u"xingzhengquyuming"_s, u"某省"_s},
                             {u"yingyebanlixianzhi"_s, u"行包"_s},
                             {u"jiesuanhuoxianlusuo"_s, u"接算站"_s},
                             {u"routes"_s, routes}};
    return {{u"type"_s, u"2021-01-01"_s}, {u"jsonData"_s, record}};
}

// A station on n lines, each a middle stop.
QByteArray stationOnLines(int n, const QString &name = u"某站"_s)
{
    QJsonArray routes;
    // The lines are named 线0, 线1 and so on with version IDs from 100. The number of lines sets the
    // panel's height, 359 + 116 × n, which makes this the way to get a panel of a wanted length: n
    // = 5 gives 939.
    for (int i = 0; i < n; ++i)
        routes.append(route(u"线%1"_s.arg(i), 100 + i, u"前"_s, u"后"_s));
    return envelope(stationData(name, routes));
}

// Sets the lines one wheel notch scrolls for as long as it lives, then puts the system's back.
struct WheelScrollLines
{
    // Member initialisers run before the constructor's body, so this still reads the old setting.
    // The destructor restores it even when a failing QCOMPARE returns from the test early.
    const int saved = QApplication::wheelScrollLines();
    explicit WheelScrollLines(int lines) { QApplication::setWheelScrollLines(lines); }
    ~WheelScrollLines() { QApplication::setWheelScrollLines(saved); }
};

QStringList stripNames(const SearchStationDetailContainer *panel)
{
    QStringList names;
    // The names come in the order of RouteListInst, so comparing the list checks the order of the
    // strips too.
    for (const StationOnRoute *strip : panel->RouteListInst)
        names << strip->RouteName()->text();
    return names;
}

QString loginReplyWith(const QJsonValue &table)
{
    // The result is text because it is put into the "currentUserData" setting, where the
    // explanation looks up its table. Any JSON value can be passed as the table, which lets the
    // rows below store wrong types.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"confirmed"_s, true},
                                  {u"success"_s, true},
                                  {u"data"_s, QJsonObject{{u"limitationexplaination"_s, table}}}})
            .toJson(QJsonDocument::Compact));
}

} // namespace

class TestStationDetail : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    StandinFixture standin;

    // Gives a window even when the previous one was closed. Code that must not bring one into
    // being, such as shows() and closeStationWindow(), asks existing() instead.
    static StationDetailWindow *window() { return StationDetailWindow::instance(); }
    static SearchStationDetailContainer *panel()
    {
        return window()->SearchStationDetailScrollableArea();
    }
    static QScrollBar *bar() { return window()->StationDetailScrollBar(); }

    // True once the window shows the station and every request has been answered.
    static bool shows(qint64 id)
    {
        // There may be no window at first, hence the null check in each round. settled() runs only
        // after the station has appeared, so a true result also means that no other reply is still
        // on its way to change the window.
        return QTest::qWaitFor(
                   [id] {
                       auto *w = StationDetailWindow::existing();
                       return w && w->shownStationID() == id;
                   },
                   10000)
               && settled();
    }
    QList<StandinRequest> stationRequests() const { return standin.service.requests(kStationPath); }

    static void closeStationWindow()
    {
        // existing() keeps this from opening a window just to close it, so it can be called when
        // none is there.
        if (auto *w = StationDetailWindow::existing())
            w->close();
        QTest::qWait(0);
        // Destroys what was marked for later deletion right now. Without it the old window could
        // outlive this call, while revalidationAfterCloseSendsTheAskedStation() expects existing()
        // to be null directly afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- the main window's side ----------------------------------------------------------

    static MainWindow *mainWindow() { return MainWindow::instance(); }
    static TavrinList *stationList() { return mainWindow()->RouteDetailStationList(); }

    // Searches a line by name for the date and opens it in the route detail pane.
    static bool openLine(const QString &name, QDate date)
    {
        // The date has to be set first, because the search that follows is made for the date in
        // the picker.
        mainWindow()->SearchRouteDataType()->setDate(date);
        // The leading :: is needed: this member hides the free function of the same name.
        return ::openLine(mainWindow(), name);
    }

    // The rows of the station list with this name, top first.
    static QList<int> rowsOf(const QString &name)
    {
        QList<int> rows;
        for (int r = 0; r < stationList()->rowCount(); ++r) {
            // Rows that carry a tag are passed over even if their text matches. Column 1 holds the
            // name. A station on two branches, or at both ends of a loop, yields two rows.
            if (!stationList()->rowTag(r).isValid() && stationList()->cellText(r, 1) == name)
                rows << r;
        }
        return rows;
    }
    // "自首站" and "自选站" of the row.
    static QString firstAndSelected(int row)
    {
        // Joined into one text so that a single comparison covers both: "92/84" is 92 from the
        // first station and 84 from the selected one.
        return stationList()->cellText(row, 6) + u'/' + stationList()->cellText(row, 8);
    }

    // The strip of the line named (with its decoration) as shown.
    static StationOnRoute *strip(const QString &shownName)
    {
        // Returns the first match. A loop line can have two strips with the same text, so a test
        // that wants the second has to index RouteListInst. The result is null if no strip has the
        // name.
        for (StationOnRoute *s : panel()->RouteListInst) {
            if (s->RouteName()->text() == shownName)
                return s;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The tests close windows, the main window included. Without this, closing the last one
        // would ask the application to quit in the middle of the run.
        app->setQuitOnLastWindowClosed(false);
        Startup::registerSubsystems();
        QVERIFY(standin.start());
    }

    void init()
    {
        // The order matters: sign-in needs the fresh settings, and its requests must be answered
        // before the log is cleared. Each test then starts signed in with an empty log, which the
        // exact request counts below rely on.
        standin.newSettings();
        MainWindow::instance();
        QVERIFY(standin.signIn());
        QVERIFY(settled());
        standin.service.clearRequests();
    }

    void cleanup()
    {
        closeStationWindow();
        // Waiting here keeps a reply to this test's requests from arriving during the next one.
        QVERIFY(settled());
    }

    // --- the panel and its strips -------------------------------------------------------

    void panelShowsTheStationAndOneStripPerLine()
    {
        // Covers the four shapes of a strip: no previous station, both neighbours, no next
        // station, neither. The second and third also lack the start or the end name of the line,
        // and the markup in two of the names has to come out as plain characters.
        const QJsonArray routes{
            route(u"<b>首</b>线"_s, 11, QString(), u"后站"_s),
            route(u"中线"_s, 12, u"前站"_s, u"后站"_s, QString(), u"乙"_s),
            route(u"末线"_s, 13, u"前站"_s, QString(), u"甲"_s, QString()),
            route(u"孤线"_s, 14, QString(), QString()),
        };
        // Installed before the load so that a box shown during it is caught. The reply is handled
        // within the call, so no wait is needed.
        MessageRecorder boxes;
        window()->getStationDetailCallback(envelope(stationData(u"<i>站</i>"_s, routes)));
        QCOMPARE(boxes.take(), Boxes());

        SearchStationDetailContainer *p = panel();
        QCOMPARE(p->StationDetailStationName()->text(), u"<i>站</i>"_s);
        QCOMPARE(p->StationDetailStationName()->textFormat(), Qt::PlainText);
        QCOMPARE(p->StationDetailDataDate()->text(), u"2021-01-01"_s);
        QCOMPARE(p->StationDetailPinYinCode()->text(), u"PYM"_s);
        QCOMPARE(p->StationDetailTelegramCode()->text(), u"DBM"_s);
        QCOMPARE(p->StationDetailTMIS()->text(), u"12345"_s);
        QCOMPARE(p->StationDetailCompany()->text(), u"某局"_s);
        QCOMPARE(p->StationDetailMuniciple()->text(), u"某省"_s);
        QCOMPARE(p->StationDetailStationServiceLimitation()->text(), u"行包"_s);
        QCOMPARE(p->StationDetailStationServiceLimitation()->textColor(), LinkColorGroup().color());
        QCOMPARE(p->StationDetailJiesuanInfo()->text(), u"接算站"_s);
        QCOMPARE(p->StationDetailOnRoutePrompt()->text(), u"所在线路"_s);
        QCOMPARE(p->StationDetailOnRoutePrompt()->font().pixelSize(), 20);

        // The "(start - end)" part appears only when both names are there. 中线 has no start and 末线
        // no end, so both stand bare.
        QCOMPARE(stripNames(p), (QStringList{u"<b>首</b>线 (甲 - 乙)"_s, u"中线"_s, u"末线"_s,
                                             u"孤线 (甲 - 乙)"_s}));
        // 359 is the part above the strips, and each strip takes 116: 96 for itself, as the
        // geometry below shows, and 20 to the next one. Four lines make 823.
        QCOMPARE(p->height(), 359 + 116 * 4);
        QStringList curr, prevShown, nextShown, miles;
        for (int i = 0; i < 4; ++i) {
            const StationOnRoute *s = p->RouteListInst.at(i);
            QCOMPARE(s->geometry(), QRect(0, 359 + 116 * i, 300, 96));
            curr << s->CurrStation()->text();
            // isHidden() reads the widget's own flag, whereas isVisible() would also depend on the
            // window being on screen. The two digits stand for station and arrow, which have to
            // appear and vanish together.
            prevShown << QString::number(!s->PrevStation()->isHidden())
                             + QString::number(!s->PrevArrow()->isHidden());
            nextShown << QString::number(!s->NextStation()->isHidden())
                             + QString::number(!s->NextArrow()->isHidden());
            miles << s->PrevStationMileage()->text() + u'|' + s->CurrStationMileage()->text() + u'|'
                         + s->NextStationMileage()->text();
        }
        // A missing next station decides before a missing previous one, so the line with neither
        // reads 末站, not 首站.
        QCOMPARE(curr, (QStringList{u"首站"_s, u"本站"_s, u"末站"_s, u"末站"_s}));
        QCOMPARE(prevShown, (QStringList{u"00"_s, u"11"_s, u"11"_s, u"00"_s}));
        QCOMPARE(nextShown, (QStringList{u"11"_s, u"11"_s, u"00"_s, u"00"_s}));
        // A missing neighbour leaves its mileage empty, while the station's own mileage of 0 is a
        // real value and is shown as "0km".
        QCOMPARE(miles,
                 (QStringList{u"|0km|7km"_s, u"1234km|0km|7km"_s, u"1234km|0km|"_s, u"|0km|"_s}));

        const StationOnRoute *middle = p->RouteListInst.at(1);
        const SearchRouteButton *line = middle->RouteName();
        // The link keeps what is needed to open the line later: its name, version, appearance and
        // branch as the reply gave them, and the station it was shown for.
        QCOMPARE(line->rawRouteName, u"中线"_s);
        QCOMPARE(line->routeVersionID, 12);
        QCOMPARE(line->appearanceID, 2);
        QCOMPARE(line->branchID, 3);
        QCOMPARE(line->stationName, u"<i>站</i>"_s);
        QCOMPARE(line->textColor(), LinkColorGroup().color());
        QCOMPARE(middle->PrevStation()->text(), u"前站"_s);
        QCOMPARE(middle->PrevStation()->stationID, 501);
        QCOMPARE(middle->NextStation()->stationID, 502);
        QCOMPARE(middle->NextStation()->textColor(), LinkColorGroup().color());
        QCOMPARE(middle->PrevStation()->textFormat(), Qt::PlainText);
    }

    void linkLabelsStartWithTheirDefaults()
    {
        const SearchRouteButton line;
        // A link that no reply has filled counts from 1 for appearance and branch, and holds 0 for
        // the version ID.
        QCOMPARE(line.appearanceID, 1);
        QCOMPARE(line.branchID, 1);
        QCOMPARE(line.routeVersionID, 0);
        QVERIFY(line.dataType.isEmpty() && line.rawRouteName.isEmpty()
                && line.stationName.isEmpty());
        const SearchStationButton station;
        QCOMPARE(station.stationID, 0);
        QVERIFY(station.dataType.isEmpty());
        QCOMPARE(station.textColor(), LinkColorGroup().color());
    }

    // Each load replaces the strips: nothing of a longer station stays below a shorter one.
    void aLoadReplacesEverything()
    {
        window()->getStationDetailCallback(stationOnLines(5, u"长"_s));
        // A QPointer turns null when its object is destroyed, so the old strips can be watched
        // without touching freed memory.
        QList<QPointer<StationOnRoute>> old;
        for (StationOnRoute *s : panel()->RouteListInst)
            old << s;
        window()->getStationDetailCallback(envelope(stationData(u"无线"_s, {})));
        QCOMPARE(panel()->RouteListInst.size(), 0);
        QCOMPARE(panel()->height(), 359);
        QCOMPARE(panel()->StationDetailOnRoutePrompt()->text(), u"本站不在任何线路上。"_s);
        // Right after the load an old strip may still exist, but it must be hidden. The retry
        // below then runs the event loop until all of them are gone.
        for (const auto &s : old)
            QVERIFY(!s || s->isHidden());
        QTRY_VERIFY(std::all_of(old.begin(), old.end(), [](const auto &s) { return !s; }));

        window()->getStationDetailCallback(stationOnLines(2, u"短"_s));
        QCOMPARE(stripNames(panel()), (QStringList{u"线0 (甲 - 乙)"_s, u"线1 (甲 - 乙)"_s}));
        // Counts the children of the panel itself, which would reveal a strip that had left
        // RouteListInst but not the panel.
        QCOMPARE(panel()->findChildren<StationOnRoute *>().size(), 2);
        QCOMPARE(panel()->StationDetailOnRoutePrompt()->text(), u"所在线路"_s);
    }

    // A reply that cannot be understood says so once and leaves the window as it was.
    void malformedReplyChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QJsonObject good = stationData(u"坏"_s, {route(u"线"_s, 1, u"前"_s, u"后"_s)});
        // Makes a reply that differs from the good one in a single key of the record. The JSON
        // objects are values, so the changed record has to be put back into its parent.
        const auto with = [&good](const char16_t *key, const QJsonValue &value) {
            QJsonObject record = good.value(u"jsonData"_s).toObject();
            record[QString::fromUtf16(key)] = value;
            QJsonObject data = good;
            data[u"jsonData"_s] = record;
            return envelope(data);
        };
        QJsonObject noId = route(u"线"_s, 1, u"前"_s, u"后"_s);
        // nextStation still names 后, so this is a neighbour that is shown but could not be opened.
        noId.remove(u"nextStationID"_s);
        QJsonObject fraction = route(u"线"_s, 1, u"前"_s, u"后"_s);
        fraction[u"prevStationMileage"_s] = 1.5;
        QTest::newRow("not JSON") << QByteArray("<html>502</html>");
        QTest::newRow("jsonData not an object")
            << envelope({{u"type"_s, u"2021-01-01"_s}, {u"jsonData"_s, QJsonArray{1}}});
        QTest::newRow("routes missing") << with(u"routes", QJsonValue());
        QTest::newRow("routes not an array") << with(u"routes", QJsonObject{});
        // The first element is good and the second is not: one bad element refuses the reply as a
        // whole, without a strip for the good one.
        QTest::newRow("a route not an object")
            << with(u"routes", QJsonArray{route(u"线"_s, 1, u"前"_s, u"后"_s), u"x"_s});
        QTest::newRow("named neighbour without id") << with(u"routes", QJsonArray{noId});
        QTest::newRow("mileage not whole") << with(u"routes", QJsonArray{fraction});
    }
    void malformedReplyChangesNothing()
    {
        QFETCH(QByteArray, body);
        // Four lines give a scroll bar with a maximum of 4, so the value 2 is a real scrolled
        // position, with the panel's top at -111. With two lines or fewer nothing could be
        // scrolled, and a lost position would go unnoticed.
        window()->getStationDetailCallback(stationOnLines(4, u"原"_s));
        bar()->setValue(2);
        const QPoint top = panel()->pos();
        const QList<StationOnRoute *> strips = panel()->RouteListInst;

        MessageRecorder boxes;
        window()->getStationDetailCallback(body);
        QCOMPARE(boxes.take(), Boxes{kMalformed});
        QCOMPARE(panel()->StationDetailStationName()->text(), u"原"_s);
        // Compares pointers, so the strips must be the same objects and not equal ones built
        // again.
        QCOMPARE(panel()->RouteListInst, strips);
        QCOMPARE(panel()->height(), 359 + 116 * 4);
        QCOMPARE(bar()->value(), 2);
        QCOMPARE(panel()->pos(), top);
    }

    // --- scrolling ----------------------------------------------------------------------

    // For 0 to 5 lines: the scroll bar's maximum and the panel's top at every value.
    void scrollRangeAndPosition_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("maximum");
        // The panel moves by its excess over the window's 600, spread over the steps and rounded
        // towards zero. Four lines: 823 - 600 = 223, and value 1 gives 223 × 1 / 4 = 55, value 3
        // gives 167, value 4 the full 223. The maxima match the excess divided by 50, rounded
        // down: 107, 223 and 339 give 2, 4 and 6.
        QTest::addColumn<QList<int>>("tops");
        QTest::newRow("0 lines, 359 high") << 0 << 0 << QList<int>{0};
        QTest::newRow("1 line, 475 high") << 1 << 0 << QList<int>{0};
        QTest::newRow("2 lines, 591 high") << 2 << 0 << QList<int>{0};
        QTest::newRow("3 lines, 707 high") << 3 << 2 << QList<int>{0, -53, -107};
        QTest::newRow("4 lines, 823 high") << 4 << 4 << QList<int>{0, -55, -111, -167, -223};
        QTest::newRow("5 lines, 939 high")
            << 5 << 6 << QList<int>{0, -56, -113, -169, -226, -282, -339};
    }
    void scrollRangeAndPosition()
    {
        QFETCH(int, lines);
        QFETCH(int, maximum);
        QFETCH(QList<int>, tops);
        // Loaded after a long station scrolled to its end: every load starts at the top.
        window()->getStationDetailCallback(stationOnLines(5));
        bar()->setValue(bar()->maximum());
        // The end of a five-line panel: 600 - 939 = -339. Checked so that the zero expected after
        // the next load is known to be a change.
        QCOMPARE(panel()->y(), -339);

        window()->getStationDetailCallback(stationOnLines(lines));
        QCOMPARE(bar()->minimum(), 0);
        QCOMPARE(bar()->maximum(), maximum);
        QCOMPARE(bar()->value(), 0);
        QCOMPARE(panel()->y(), 0);
        QList<int> seen;
        // Goes one step past the maximum. The scroll bar limits the value, so that last step is
        // not recorded, but the position it leaves is compared below.
        for (int value = 0; value <= maximum + 1; ++value) {
            bar()->setValue(value);
            if (value <= maximum)
                seen << panel()->y();
        }
        QCOMPARE(seen, tops);
        QCOMPARE(panel()->y(), tops.last()); // past the end stays at the end
        // The wheel cannot move a panel that fits; one notch is three lines here.
        const WheelScrollLines setting(3);
        bar()->setValue(0);
        const QPoint at(150, 100);
        // An angle delta of -120 is one notch of an ordinary wheel, turned down.
        QWheelEvent down(at, panel()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel(), &down);
        // Three lines a notch make three steps, cut off at the maximum: with three lines on the
        // panel the maximum is 2, so it ends at -107.
        QCOMPARE(panel()->y(), maximum == 0 ? 0 : tops.at(std::min(3, maximum)));
    }

    // Each scroll line of the wheel is one step, whatever the system's lines per notch; fractions
    // of a notch add up.
    void wheelStepsByScrollLines_data()
    {
        QTest::addColumn<int>("linesPerNotch");
        QTest::newRow("1 line a notch") << 1;
        QTest::newRow("3 lines a notch") << 3;
        QTest::newRow("5 lines a notch, past the end") << 5;
    }
    void wheelStepsByScrollLines()
    {
        QFETCH(int, linesPerNotch);
        const WheelScrollLines setting(linesPerNotch);
        window()->getStationDetailCallback(stationOnLines(4));
        const QList<int> tops{0, -55, -111, -167, -223}; // at values 0 to 4
        const auto wheel = [](int deltaY) {
            const QPoint at(150, 400);
            QWheelEvent e(at, panel()->mapToGlobal(at), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(panel(), &e);
        };
        wheel(-120);
        // At five lines a notch the bar would go to 5 but stops at 4. The notch back takes off as
        // many steps and stops at 0.
        const int value = std::min(4, linesPerNotch);
        QCOMPARE(bar()->value(), value);
        QCOMPARE(panel()->y(), tops.at(value));
        wheel(120);
        QCOMPARE(bar()->value(), 0);
        // A high-resolution wheel: small parts of a notch, a line's worth only once enough came.
        const int perLine = 120 / linesPerNotch;
        for (int i = 0; i < perLine - 1; ++i)
            wheel(-1);
        QCOMPARE(bar()->value(), 0);
        wheel(-1);
        QCOMPARE(bar()->value(), 1);
    }

    // Escape closes the window wherever the focus is in it, a link included.
    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("scroll bar") << QString();
        QTest::newRow("line link") << u"RouteName"_s;
        QTest::newRow("station link") << u"NextStation"_s;
    }
    void escapeClosesTheWindow()
    {
        QFETCH(QString, focus);
        window()->getStationDetailCallback(stationOnLines(1));
        // Escape may destroy the window, so it is held by a pointer that turns null with it.
        QPointer<StationDetailWindow> w = window();
        w->activateWindow();
        // Keyboard focus goes to a widget only in the active window; without this wait
        // focusWidget() below could still be something else.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // An empty name stands for the scroll bar. The others are object names looked up inside
        // the first strip.
        QWidget *target = focus.isEmpty()
                              ? static_cast<QWidget *>(bar())
                              : panel()->RouteListInst.first()->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!w || !w->isVisible());
        QVERIFY(StationDetailWindow::existing() == nullptr);
    }

    // --- the limitation explanation -----------------------------------------------------

    void limitationExplanation_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<Box>("box");
        const QJsonObject table{{u"行"_s, QJsonArray{u"停办行李"_s, u"不办理行李托运业务"_s}},
                                {u"包"_s, QJsonArray{u"停办包裹"_s, u"不办理包裹托运业务"_s}},
                                {u"🚆"_s, QJsonArray{u"高铁"_s, u"仅停高铁"_s, u"多余"_s}}};
        const QString good = loginReplyWith(table);
        const Box failed{u"错误"_s, u"获取营业办理限制描述失败！"_s};
        const auto shown = [](const QString &text) {
            return Box{u"营业办理限制"_s, text};
        };
        const QString xing = u"停办行李: 不办理行李托运业务"_s;
        const QString bao = u"停办包裹: 不办理包裹托运业务"_s;
        QTest::newRow("empty codes") << good << QString() << shown(QString());
        QTest::newRow("all unknown") << good << u"客票"_s << shown(QString());
        // Each known code gives one "first: second" line from its table entry, in the order of the
        // codes and joined by a newline. Codes the table lacks give no line, not even an empty
        // one, as the row with 客行票 shows.
        QTest::newRow("行包 in order") << good << u"行包"_s << shown(xing + u'\n' + bao);
        QTest::newRow("包行 in order") << good << u"包行"_s << shown(bao + u'\n' + xing);
        QTest::newRow("repeated code") << good << u"包包"_s << shown(bao + u'\n' + bao);
        QTest::newRow("mixed known and unknown") << good << u"客行票"_s << shown(xing);
        QTest::newRow("outside the BMP") << good << u"🚆行"_s << shown(u"高铁: 仅停高铁\n"_s + xing);
        // Half of a surrogate pair is no code of the table.
        QTest::newRow("lone surrogate") << good << QString(QChar(0xD83D)) << shown(QString());
        // An empty stored text makes the test clear the settings instead of storing it.
        QTest::newRow("no stored reply") << QString() << u"行"_s << failed;
        QTest::newRow("stored reply not JSON") << u"{\"confirmed\":tr"_s << u"行"_s << failed;
        QTest::newRow("stored reply refused")
            << u"{\"confirmed\":true,\"success\":false,\"confirmString\":\"x\"}"_s << u"行"_s
            << failed;
        QTest::newRow("no table") << loginReplyWith(QJsonValue()) << u"行"_s << failed;
        QTest::newRow("table not an object") << loginReplyWith(QJsonArray{1}) << u"行"_s << failed;
        // An entry needs two strings. One that is too short or of another type fails the
        // explanation as a whole, unlike a code that is merely absent from the table.
        QTest::newRow("entry with one string")
            << loginReplyWith(QJsonObject{{u"行"_s, QJsonArray{u"停办行李"_s}}}) << u"行"_s
            << failed;
        QTest::newRow("entry of numbers")
            << loginReplyWith(QJsonObject{{u"行"_s, QJsonArray{1, 2}}}) << u"行"_s << failed;
        QTest::newRow("entry not an array")
            << loginReplyWith(QJsonObject{{u"行"_s, u"停办行李"_s}}) << u"行"_s << failed;
    }
    void limitationExplanation()
    {
        QFETCH(QString, stored);
        QFETCH(QString, codes);
        QFETCH(Box, box);
        if (stored.isEmpty())
            app->clearSettings();
        else
            app->setSetting(u"currentUserData"_s, stored);
        MessageRecorder boxes;
        // Called directly, this shows its box before returning. The label in the next test does so
        // only later, from the event loop.
        app->alertStationLimitation(codes);
        QCOMPARE(boxes.take(), Boxes{box});
    }

    // The limitation value explains what it shows, also when it shows nothing, and only once
    // the press has been delivered.
    void limitationLabelExplainsItsCodes()
    {
        app->setSetting(u"currentUserData"_s,
                        loginReplyWith(QJsonObject{{u"行"_s, QJsonArray{u"a"_s, u"b"_s}}}));
        window()->getStationDetailCallback(stationOnLines(1));
        MessageRecorder boxes;
        ClickLabel *label = panel()->StationDetailStationServiceLimitation();
        QTest::mouseClick(label, Qt::LeftButton);
        // Nothing may have been shown when the click returns. A box that ran its event loop inside
        // the press could have the panel rebuilt under the label that is still handling it.
        QCOMPARE(boxes.take(), Boxes());
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.take(), (Boxes{{u"营业办理限制"_s, u"a: b"_s}}));
        // A station without limitations: its empty value is explained too.
        QJsonObject data = stationData(u"无限制"_s, {});
        // toObject() returns a copy, so the changed record is written back into data below.
        QJsonObject record = data.value(u"jsonData"_s).toObject();
        record[u"yingyebanlixianzhi"_s] = QString();
        data[u"jsonData"_s] = record;
        window()->getStationDetailCallback(envelope(data));
        QCOMPARE(label->text(), QString());
        label->setFocus();
        // The label answers to Return as well as to the mouse, and does so with no text to show.
        QTest::keyClick(label, Qt::Key_Return);
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.take(), (Boxes{{u"营业办理限制"_s, QString()}}));
    }

    // --- end to end against the stand-in -------------------------------------------------

    void opensAStationOverBothDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("2019 data")
            << QDate(2019, 6, 30)
            << QStringList{u"哈大线 (哈尔滨 - 大连)"_s, u"沈大线 (沈阳北 - 大连)"_s,
                           u"哈大客专 (哈尔滨西 - 大连北)"_s};
        QTest::newRow("2021 data")
            << QDate(2021, 2, 7)
            << QStringList{u"哈大线 (哈尔滨 - 大连)"_s, u"沈大线 (沈阳北 - 大连)"_s,
                           u"哈大客专 (哈尔滨西 - 大连北)"_s, u"沈阳环线"_s, u"沈阳环线"_s};
    }
    void opensAStationOverBothDates()
    {
        QFETCH(QDate, date);
        QFETCH(QStringList, lines);
        const QString sqlDate = date.toString(Qt::ISODate);
        MessageRecorder boxes;
        // From here the session check, the request, the reply and the rebuilt panel follow in the
        // event loop, which shows() waits for.
        window()->Update(kShenyangNorth, sqlDate);
        QVERIFY(shows(kShenyangNorth));
        QCOMPARE(boxes.take(), Boxes());

        // The session is revalidated first, then the station is asked for.
        const QList<StandinRequest> sent = standin.service.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, u"appautologin.php"_s);
        QCOMPARE(sent.at(1).path, kStationPath);
        // The whole list is compared, so an extra field or another order would fail too.
        QCOMPARE(sent.at(1).form,
                 (QList<QPair<QString, QString>>{{u"id"_s, u"10011"_s}, {u"type"_s, sqlDate}}));

        QCOMPARE(window()->windowTitle(), u"车站详情"_s);
        QCOMPARE(window()->size(), QSize(320, 600));
        QCOMPARE(panel()->StationDetailStationName()->text(), u"沈阳北"_s);
        QCOMPARE(panel()->StationDetailTelegramCode()->text(), u"SBT"_s);
        QCOMPARE(stripNames(panel()), lines);
        QCOMPARE(window()->shownDataType(), sqlDate);
        // The links carry the date the station was fetched for.
        for (const StationOnRoute *s : panel()->RouteListInst) {
            // A link followed from here must look in the same tables as the station shown, so it
            // takes its date from the fetch and not from the main window's picker.
            QCOMPARE(s->RouteName()->dataType, sqlDate);
            if (!s->NextStation()->isHidden())
                QCOMPARE(s->NextStation()->dataType, sqlDate);
        }
        // Five strips occur only with the 2021 data, so the loop line and the picture are handled
        // for that row alone.
        if (lines.size() == 5) {
            // The loop line passes 沈阳北 at its start and at its end.
            const StationOnRoute *first = panel()->RouteListInst.at(3);
            const StationOnRoute *second = panel()->RouteListInst.at(4);
            QCOMPARE(first->CurrStation()->text(), u"首站"_s);
            QCOMPARE(first->RouteName()->appearanceID, 1);
            QCOMPARE(second->CurrStation()->text(), u"末站"_s);
            QCOMPARE(second->RouteName()->appearanceID, 2);
            QCOMPARE(second->PrevStation()->text(), u"文官屯"_s);
            QCOMPARE(second->CurrStationMileage()->text(), u"66km"_s);
            QCOMPARE(bar()->maximum(), 6); // 359 + 5 × 116 = 939 high
            // scripts/screenshot runs this under a virtual display for the documentation.
            const QString picture = qEnvironmentVariable("TAVRIN_SCREENSHOT");
            // Without the variable nothing is saved. The short wait gives the window time to
            // finish painting before it is grabbed.
            if (!picture.isEmpty()) {
                QTest::qWait(300);
                QVERIFY(window()->grab().save(picture));
            }
        } else {
            // Three strips: 359 + 3 × 116 = 707 high, which gives the maximum of 2.
            QCOMPARE(bar()->maximum(), 2);
        }
    }

    void walksToANeighbourAndBack()
    {
        const QString date = u"2021-02-07"_s;
        window()->Update(kShenyangNorth, date);
        QVERIFY(shows(kShenyangNorth));
        StationOnRoute *trunk = strip(u"哈大线 (哈尔滨 - 大连)"_s);
        QVERIFY(trunk);
        QCOMPARE(trunk->NextStation()->text(), u"浑河线路所"_s);
        QCOMPARE(trunk->NextStationMileage()->text(), u"556km"_s);
        // If the window were destroyed and replaced on the way, this would be null and the
        // comparison below would fail, even if the new one had the same address.
        QPointer<StationDetailWindow> same = window();

        QTest::mouseClick(trunk->NextStation(), Qt::LeftButton);
        QVERIFY(shows(kHunheLinePost));
        QVERIFY(window() == same);
        QCOMPARE(panel()->StationDetailStationName()->text(), u"浑河线路所"_s);
        QCOMPARE(panel()->StationDetailJiesuanInfo()->text(), u"线路所"_s);
        QCOMPARE(stripNames(panel()),
                 (QStringList{u"哈大线 (哈尔滨 - 大连)"_s, u"沈大线 (沈阳北 - 大连)"_s}));
        QCOMPARE(window()->stationID, kHunheLinePost);

        // Back by the keyboard: Tab reaches the links, Return follows one.
        StationOnRoute *back = strip(u"沈大线 (沈阳北 - 大连)"_s);
        QCOMPARE(back->PrevStation()->text(), u"沈阳北"_s);
        back->PrevStation()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back->PrevStation(), Qt::Key_Return);
        QVERIFY(shows(kShenyangNorth));
        QCOMPARE(stripNames(panel()).size(), 5);
        // One request each for the first station, the neighbour and the way back: returning
        // fetches the station again instead of reusing the earlier reply.
        QCOMPARE(stationRequests().size(), 3);
        QCOMPARE(stationRequests().last().form.last().second, date);
    }

    // Tab walks each strip as it reads: the line, the next station, the previous station.
    void tabWalksTheStrips()
    {
        window()->Update(kHunheLinePost, u"2021-02-07"_s);
        QVERIFY(shows(kHunheLinePost));
        QList<QWidget *> expected;
        // Looking up strips by name works here because the two lines at this station have
        // different names. On a station with the loop line it would yield the first strip twice.
        for (const QString &name : stripNames(panel())) {
            StationOnRoute *s = strip(name);
            expected << s->RouteName() << s->NextStation() << s->PrevStation();
        }
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        expected.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked{QApplication::focusWidget()};
        // The first link already has the focus, so six links need five presses of Tab.
        while (walked.size() < expected.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        QCOMPARE(walked, expected);
    }

    void stationOnNoLine()
    {
        // 千山 opened with the 2021 tables: in 2019 it is on no line.
        window()->Update(kQianshan, u"2019-03-05"_s);
        // shows() succeeds although there is no strip: a station on no line is a valid answer and
        // not a malformed one.
        QVERIFY(shows(kQianshan));
        QCOMPARE(panel()->RouteListInst.size(), 0);
        QCOMPARE(panel()->height(), 359);
        QCOMPARE(panel()->StationDetailOnRoutePrompt()->text(), u"本站不在任何线路上。"_s);
        QCOMPARE(panel()->StationDetailStationServiceLimitation()->text(), u"包"_s);
        QCOMPARE(bar()->maximum(), 0);
    }

    void refusedOrBrokenRepliesKeepTheStation_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<StandinService::Fault>("fault");
        QTest::addColumn<Boxes>("boxes");
        // The refusal text contains markup and must reach the box unchanged. No fault is set
        // beside it, so the reply itself is well formed.
        QTest::newRow("refused") << u"<b>维护中</b>"_s << StandinService::Fault::None
                                 << Boxes{{u"错误"_s, u"<b>维护中</b>"_s}};
        QTest::newRow("not JSON") << QString() << StandinService::Fault::MalformedJson
                                  << Boxes{kMalformed};
        QTest::newRow("empty body")
            << QString() << StandinService::Fault::EmptyBody << Boxes{kMalformed};
    }
    void refusedOrBrokenRepliesKeepTheStation()
    {
        QFETCH(QString, refusal);
        QFETCH(StandinService::Fault, fault);
        QFETCH(Boxes, boxes);
        window()->Update(kShenyangNorth, u"2021-02-07"_s);
        QVERIFY(shows(kShenyangNorth));
        const QList<StationOnRoute *> strips = panel()->RouteListInst;

        // The refusal or fault is set only now, after the first station has loaded normally, so
        // that there is something to keep.
        if (!refusal.isEmpty())
            standin.service.setRefusal(refusal, kStationPath);
        standin.service.setFault(fault, kStationPath);
        MessageRecorder recorder;
        window()->Update(kYingkou, u"2021-02-07"_s);
        QVERIFY(settled());
        QTRY_COMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.take(), boxes);
        // shownStationID() follows the last reply that was accepted, not the last station asked
        // for.
        QCOMPARE(window()->shownStationID(), kShenyangNorth);
        QCOMPARE(panel()->StationDetailStationName()->text(), u"沈阳北"_s);
        QCOMPARE(panel()->RouteListInst, strips);
    }

    void signedOutAsksToSignInAndSendsNothing()
    {
        app->clearSettings();
        MessageRecorder boxes;
        window()->Update(kYingkou, u"2021-02-07"_s);
        // The box comes within the call to Update(), before anything is sent, so no wait is
        // needed.
        QCOMPARE(boxes.take(), Boxes{kSignInFirst});
        QVERIFY(settled());
        // Counts all requests, so not even the session check may go out.
        QCOMPARE(standin.service.requests().size(), 0);
        QCOMPARE(panel()->RouteListInst.size(), 0);
    }

    // Two quick neighbour clicks, the first reply held back: it comes last and is dropped, so
    // the station clicked second stays.
    void twoQuickNeighbourClicksShowTheSecond()
    {
        window()->Update(kHunheLinePost, u"2021-02-07"_s);
        QVERIFY(shows(kHunheLinePost));
        standin.service.setDelay(1500, kStationPath);
        StationOnRoute *trunk = strip(u"哈大线 (哈尔滨 - 大连)"_s);
        QTest::mouseClick(trunk->PrevStation(), Qt::LeftButton); // 沈阳北
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        standin.service.setDelay(0, kStationPath);
        QTest::mouseClick(trunk->NextStation(), Qt::LeftButton); // 苏家屯
        QVERIFY(shows(kSujiatun));
        const QList<StationOnRoute *> shownStrips = panel()->RouteListInst;
        // Waits until the held reply has been sent as well. The checks below would prove nothing
        // while it was still outstanding.
        QTRY_COMPARE(standin.service.pendingReplies(), 0);
        QVERIFY(settled());
        // The first station, the click whose reply is dropped and the click that counts: the early
        // request was really sent, and only its reply is ignored.
        QCOMPARE(stationRequests().size(), 3);
        QCOMPARE(stationRequests().at(1).form.first().second, u"10011"_s);
        QCOMPARE(window()->shownStationID(), kSujiatun);
        QCOMPARE(panel()->StationDetailStationName()->text(), u"苏家屯"_s);
        QCOMPARE(panel()->RouteListInst, shownStrips); // not rebuilt by the late reply
    }

    // Closed while the session was being checked: the check still asks for that station.
    void revalidationAfterCloseSendsTheAskedStation()
    {
        // The session check answers only after the window is closed, however fast the machine.
        standin.service.setDelay(300, u"appautologin.php"_s);
        window()->Update(kYingkou, u"2019-03-05"_s);
        // The window goes while the session check is held back, so the station asked for has to
        // survive without it. The answer then opens a window again, which shows() waits for.
        closeStationWindow();
        QVERIFY(StationDetailWindow::existing() == nullptr);
        QVERIFY(shows(kYingkou));
        QCOMPARE(stationRequests().size(), 1);
        QCOMPARE(stationRequests().first().form.first().second, u"10021"_s);
        QCOMPARE(panel()->StationDetailStationName()->text(), u"营口"_s);
        QCOMPARE(stripNames(panel()), QStringList{u"沈大线 (沈阳北 - 营口)"_s});
        QCOMPARE(panel()->RouteListInst.first()->RouteName()->branchID, 2);
    }

    // With the main window gone, a late reply opens nothing.
    void lateReplyWithTheMainWindowClosedOpensNothing()
    {
        standin.service.setDelay(800, kStationPath);
        window()->Update(kYingkou, u"2021-02-07"_s);
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        QPointer<MainWindow> main = MainWindow::instance();
        main->close();
        QTRY_VERIFY(!main);
        // Closing the main window takes the station window with it. The same check after the reply
        // shows that none has been opened since.
        QVERIFY(StationDetailWindow::existing() == nullptr);
        QTRY_COMPARE(standin.service.pendingReplies(), 0);
        QVERIFY(settled());
        QVERIFY(StationDetailWindow::existing() == nullptr);
        MainWindow::instance();
    }

    // --- with the route detail pane ------------------------------------------------------

    // "详" on a station of the line shown opens it for the line's date, even after the date
    // picker was moved on.
    void opensAStationFromALine_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("lines");
        QTest::newRow("2019 data") << QDate(2019, 6, 30) << 3;
        QTest::newRow("2021 data") << QDate(2021, 2, 7) << 5;
    }
    void opensAStationFromALine()
    {
        QFETCH(QDate, date);
        QFETCH(int, lines);
        MessageRecorder boxes;
        QVERIFY(openLine(u"沈大线"_s, date));
        // Moves the picker to a date that neither row uses, so a request built from the picker
        // instead of the line shown would carry the wrong date.
        mainWindow()->SearchRouteDataType()->setDate(QDate(2020, 1, 1));
        standin.service.clearRequests();
        // Column 9 is the cell that opens the station.
        clickCell(stationList(), rowsOf(u"沈阳北"_s).first(), 9);
        QVERIFY(shows(kShenyangNorth));
        QCOMPARE(boxes.take(), Boxes());
        QVERIFY(window()->isVisible());
        QCOMPARE(stationRequests().size(), 1);
        QCOMPARE(stationRequests().first().field(u"type"), date.toString(Qt::ISODate));
        QCOMPARE(panel()->RouteListInst.size(), lines);
        QCOMPARE(panel()->StationDetailStationName()->text(), u"沈阳北"_s);
    }

    // A double click opens the row double-clicked, also on its empty "限" cell (whose first
    // press selects nothing); Return opens the selected row; "限" explains the codes.
    void listActionsReachTheStationWindow()
    {
        MessageRecorder boxes;
        QVERIFY(openLine(u"沈大线"_s, QDate(2021, 2, 7)));
        clickCell(stationList(), rowsOf(u"辽阳"_s).first(), 3); // selects 辽阳
        // Another row is selected at this point, so opening the selected row instead would show
        // 辽阳. The last argument makes it a double click.
        clickCell(stationList(), rowsOf(u"鞍山"_s).first(), 0, true);
        QVERIFY(shows(10015));
        QCOMPARE(panel()->StationDetailStationName()->text(), u"鞍山"_s);

        const int bianRow = rowsOf(u"老边"_s).first();
        clickCell(stationList(), bianRow, 3);
        stationList()->setFocus();
        QTest::keyClick(stationList(), Qt::Key_Return);
        QVERIFY(shows(10020));

        // Neither the double click on the empty cell nor the Return key may have shown a box. The
        // click on 老边's filled cell below does.
        QCOMPARE(boxes.take(), Boxes());
        clickCell(stationList(), bianRow, 0);
        QTRY_VERIFY(!boxes.boxes.isEmpty()); // shown once the press is done
        QCOMPARE(boxes.take(),
                 (Boxes{{u"营业办理限制"_s,
                         u"停办行李: 不办理行李托运业务\n停办包裹: 不办理包裹托运业务"_s}}));
    }

    // The line link opens the line for the link's date, measured from the station shown in
    // the link's branch; the station window stays open.
    void lineLinkOpensTheLineFromTheStation()
    {
        window()->Update(kYingkou, u"2021-02-07"_s);
        QVERIFY(shows(kYingkou));
        MainWindow *w = mainWindow();
        w->SearchRouteDataType()->setDate(QDate(2019, 5, 1));
        // Date and search mode are both set to something the link does not want, so the checks
        // below prove that the link changed them.
        w->SearchRouteByCriteria()->setSelectedSegment(0);
        StationOnRoute *line = strip(u"沈大线 (沈阳北 - 营口)"_s);
        QVERIFY(line);
        QCOMPARE(line->RouteName()->branchID, 2);

        MessageRecorder boxes;
        QTest::mouseClick(line->RouteName(), Qt::LeftButton);
        // Waits for the station as well as the line, because a selection alone would not show that
        // the distances are measured from 营口.
        QVERIFY(QTest::qWaitFor([w] {
            return w->RouteSelected().has_value() && w->RouteSelected()->fromStationID == kYingkou;
        }));
        QVERIFY(settled());
        QCOMPARE(boxes.take(), Boxes());
        QCOMPARE(w->SearchRouteInput()->text(), u"沈大线"_s);
        QCOMPARE(w->SearchRouteByCriteria()->selectedSegment(), 1);
        QCOMPARE(w->SearchRouteDataType()->date(), QDate(2021, 2, 7));
        QCOMPARE(w->SearchRouteRouteList()->rowCount(), 1); // the search by line ran
        QCOMPARE(w->RouteDetailRouteName()->text(), u"沈大线"_s);
        QCOMPARE(w->RouteDetailDataDate()->text(), u"2021-02-07"_s);
        const SearchRouteDetailView &route = *w->RouteSelected();
        QCOMPARE(route.fromStationName, u"营口"_s);
        QCOMPARE(route.branchID, 2);
        QCOMPARE(route.appearanceID, 1);
        // Measured from 营口 (176) on the 营口 branch; from the first station on the other.
        const QList<int> anshan = rowsOf(u"鞍山"_s);
        QCOMPARE(anshan.size(), 2);
        // 鞍山 has a row on each branch, both 92 from the first station. On the branch of 营口 the
        // distance to the selected station is 176 - 92 = 84; on the other, which does not reach
        // 营口, it stays at 92.
        QCOMPARE(firstAndSelected(anshan.at(0)), u"92/92"_s);
        QCOMPARE(firstAndSelected(anshan.at(1)), u"92/84"_s);
        QCOMPARE(firstAndSelected(rowsOf(u"营口"_s).first()), u"176/0"_s);
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->shownStationID(), kYingkou);
    }

    // 沈阳北's second 沈阳环线 strip is its pass at the loop's end: measured from there.
    void loopLineOpensAtTheStationsSecondPass()
    {
        window()->Update(kShenyangNorth, u"2021-02-07"_s);
        QVERIFY(shows(kShenyangNorth));
        // Taken by position, because strip() would return the first of the two strips with this
        // name.
        StationOnRoute *second = panel()->RouteListInst.at(4);
        QCOMPARE(second->RouteName()->text(), u"沈阳环线"_s);
        QTest::mouseClick(second->RouteName(), Qt::LeftButton);
        MainWindow *w = mainWindow();
        QVERIFY(QTest::qWaitFor(
            [w] { return w->RouteSelected() && w->RouteSelected()->routeName == u"沈阳环线"_s; }));
        QVERIFY(settled());
        QCOMPARE(w->RouteSelected()->appearanceID, 2);
        QCOMPARE(w->RouteSelected()->fromStationID, kShenyangNorth);
        const QList<int> passes = rowsOf(u"沈阳北"_s);
        QCOMPARE(passes.size(), 2);
        // The loop is 66 long and measured from its end: the first pass at 0 is 66 away, the
        // second 0, and 沈阳东 at 50 is 66 - 50 = 16 away.
        QCOMPARE(firstAndSelected(passes.at(0)), u"0/66"_s);
        QCOMPARE(firstAndSelected(passes.at(1)), u"66/0"_s);
        QCOMPARE(firstAndSelected(rowsOf(u"沈阳东"_s).first()), u"50/16"_s);
    }

    // A box opened by a press stays open while a reply rebuilds the panel under it: the
    // pressed link's strip goes away meanwhile and nothing touches it afterwards.
    void replyLandsWhileABoxIsOpen_data()
    {
        QTest::addColumn<bool>("limitation");
        QTest::newRow("neighbour link signed out") << false;
        QTest::newRow("limitation value") << true;
    }
    void replyLandsWhileABoxIsOpen()
    {
        QFETCH(bool, limitation);
        window()->Update(kShenyangNorth, u"2021-02-07"_s);
        QVERIFY(shows(kShenyangNorth));
        // Holds the neighbour's reply back long enough for a box to be open when it arrives.
        standin.service.setDelay(700, kStationPath);
        // The reply replaces the strips, this one included, so it is held by a pointer that turns
        // null.
        QPointer<StationOnRoute> trunk = strip(u"哈大线 (哈尔滨 - 大连)"_s);
        QTest::mouseClick(trunk->NextStation(), Qt::LeftButton);
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        if (!limitation)
            app->clearSettings(); // signed out: the next press shows "请先登录！"

        MessageRecorder boxes;
        bool landedDuringBox = false;
        boxes.onShow = [&](const MessageBoxContent &) {
            // What a modal box does: run the event loop until it is closed.
            landedDuringBox = QTest::qWaitFor(
                [] { return window()->shownStationID() == kHunheLinePost; }, 10000);
            // Destroys the replaced strips while the box still counts as open. Code that went back
            // to the pressed link after the box closed would then meet a destroyed object.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (limitation)
            QTest::mouseClick(panel()->StationDetailStationServiceLimitation(), Qt::LeftButton);
        else
            QTest::mouseClick(trunk->PrevStation(), Qt::LeftButton);
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QVERIFY(landedDuringBox);
        // The strip that was clicked is gone by now, and the event loop has run since without
        // anything using it.
        QVERIFY(!trunk);
        QCOMPARE(panel()->StationDetailStationName()->text(), u"浑河线路所"_s);
        QVERIFY(settled());
        if (!limitation)
            QCOMPARE(boxes.take(), Boxes{kSignInFirst});
        // The first station and the neighbour. Neither the press while signed out nor the one on
        // the limitation value sends a station request.
        QCOMPARE(stationRequests().size(), 2);
    }
};

TAVRIN_TEST_MAIN(TestStationDetail)
#include "tst_stationdetail.moc"
