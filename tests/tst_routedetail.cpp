// The route detail pane end to end against the stand-in service: choosing a line, its stations
// and distances, re-measuring, the paint rules, keys and clicks, copying, stale and bad replies.
#include "account/session.h"
#include "app/app.h"
#include "app/startup.h"
#include "clientdriver.h"
#include "controls/accessibility.h"
#include "controls/colorgroup.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "foundation/menucommands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/stationfindbar.h"
#include "messagerecorder.h"
#include "paletterestorer.h"
#include "replacedapplication.h"
#include "service/actionnames.h"
#include "service/myhttpsocket.h"
#include "standinfixture.h"
#include "testmain.h"
#include "textrecorder.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

const QString kDetailPath = u"searchroutedetailrequest.php"_s;
const QString kSearchPath = u"searchrouterequest.php"_s;
const Box kMalformed{u"错误"_s, u"服务返回的数据无法识别。"_s};

struct Stop
{
    QString name;
    int km;
};

// 沈大线 in the 2021 tables: the trunk to 大连 and the branch to 营口.
const QList<Stop> kCommon{{u"沈阳北"_s, 0}, {u"浑河线路所"_s, 12}, {u"苏家屯"_s, 20},
                          {u"辽阳"_s, 65},  {u"鞍山"_s, 92},       {u"千山"_s, 106},
                          {u"海城"_s, 122}, {u"大石桥"_s, 153}};
const QList<Stop> kToDalian = kCommon
                              + QList<Stop>{{u"盖州"_s, 188},
                                            {u"熊岳城"_s, 214},
                                            {u"瓦房店"_s, 295},
                                            {u"金州"_s, 366},
                                            {u"大连"_s, 400}};
const QList<Stop> kToYingkou = kCommon + QList<Stop>{{u"老边"_s, 170}, {u"营口"_s, 176}};

QString header(const QList<Stop> &section)
{
    return QStringList{
        u"支线"_s, section.first().name, u"—"_s,
        u"—"_s,    section.last().name,  u"—"_s,
        u"—"_s,    u"里程："_s,          QString::number(section.last().km - section.first().km),
        u"km"_s}
        .join(u'\t');
}

// "name first last selected" per station, measured from the station at km `from`.
QStringList distances(const QList<Stop> &section, int from)
{
    QStringList rows;
    for (const Stop &s : section) {
        const QString name = s.name.endsWith(u"线路所") ? s.name + u'*' : s.name;
        rows << u"%1 %2 %3 %4"_s.arg(name)
                    .arg(s.km - section.first().km)
                    .arg(section.last().km - s.km)
                    .arg(std::abs(s.km - from));
    }
    return rows;
}

} // namespace

class TestRouteDetail : public QObject
{
    Q_OBJECT

private:
    StandinFixture standin;
    // The station list's openings are recorded, not done.
    ReplacedApplication application{*App::instance()};
    MainWindow *w = nullptr;
    QStringList limitations; // what "限" asked to explain
    QStringList opened;      // "id date" of each station opened

    TavrinList *results() const { return w->SearchRouteRouteList(); }
    TavrinList *stations() const { return w->RouteDetailStationList(); }

    int rowOf(const QString &name) const
    {
        for (int r = 0; r < stations()->rowCount(); ++r) {
            if (stations()->rowTag(r).isValid())
                continue;
            if (stations()->cellText(r, 1) == name)
                return r;
        }
        return -1;
    }

    // Header rows as their cells, station rows as "name first last selected", as drawn.
    QStringList shownDistances() const
    {
        QStringList rows;
        TavrinList *l = stations();
        for (int r = 0; r < l->rowCount(); ++r) {
            if (l->rowTag(r).isValid())
                rows << l->rowText(r);
            else
                rows << QStringList{l->shownCellText(r, 1), l->cellText(r, 6), l->cellText(r, 7),
                                    l->cellText(r, 8)}
                            .join(u' ');
        }
        return rows;
    }

    // Everything the pane shows, to tell whether a reply changed anything.
    QStringList paneState() const
    {
        QStringList state{w->RouteDetailRouteName()->text(), w->RouteDetailPageNo()->text(),
                          w->RouteDetailDataDate()->text(), stations()->allRowsText()};
        if (w->RouteSelected())
            state << w->RouteSelected()->routeName
                  << QString::number(w->RouteSelected()->routeVersionID);
        return state;
    }

private slots:
    void initTestCase()
    {
        Startup::registerSubsystems();
        QVERIFY(standin.start());
        ApplicationInterface::setCurrent(&application);
        w = MainWindow::instance();
    }

    void init()
    {
        standin.newSettings();
        QVERIFY(standin.signIn());
        w->SearchRouteDataType()->setDate(QDate(2021, 2, 7));
        limitations.clear();
        opened.clear();
        application.showStationLimitationWith = [this](const QString &codes) {
            limitations << codes;
        };
        application.openStationWith = [this](qint64 id, const QString &date) {
            opened << u"%1 %2"_s.arg(id).arg(date);
        };
        QVERIFY(settled());
        standin.service.clearRequests();
    }

    void cleanup()
    {
        application.showStationLimitationWith = {};
        application.openStationWith = {};
    }

    void cleanupTestCase()
    {
        // The window was built with the replaced application, which ends with this test.
        if (MainWindow *open = MainWindow::existing())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ApplicationInterface::setCurrent(App::instance());
    }

    void openFromAStationSearchAndRemeasure()
    {
        MessageRecorder boxes;
        QVERIFY(search(w, u"鞍山"_s));
        QCOMPARE(results()->rowCount(), 5); // 鞍山: 哈大线, 沈大线; 鞍山西: 哈大客专
        QCOMPARE(results()->cellText(2, 0), u"沈大线"_s);
        clickCell(results(), 2, 0);
        QVERIFY(settled());
        QCOMPARE(boxes.take(), Boxes());

        const QList<StandinRequest> sent = standin.service.requests(kDetailPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray("routeversionid=2102&datatype=2021-02-07"));
        // Not gated by the session: no revalidation before it.
        QCOMPARE(standin.service.requests(u"appautologin.php"_s).size(), 1);

        QCOMPARE(w->RouteDetailRouteName()->text(), u"沈大线"_s);
        QCOMPARE(w->RouteDetailPageNo()->text(), u"· 15 ·"_s);
        QCOMPARE(w->RouteDetailDataDate()->text(), u"2021-02-07"_s);
        QCOMPARE(QApplication::focusWidget(), stations());
        QCOMPARE(w->RouteSelected()->fromStationName, u"鞍山"_s);

        // Measured from 鞍山 in the first section; the branch to 营口 from its first station.
        QStringList expected = QStringList{header(kToDalian)} + distances(kToDalian, 92)
                               + QStringList{header(kToYingkou)} + distances(kToYingkou, 0);
        QCOMPARE(shownDistances(), expected);
        QCOMPARE(stations()->rowText(5),
                 u"\t鞍山\tASH\tAST\t沈阳局集团公司\t辽宁省\t92\t308\t0\t详"_s);

        // Re-measure from 营口's branch station 老边, further down.
        const int laobian = 1 + kToDalian.size() + 1 + 8;
        QCOMPARE(stations()->cellText(laobian, 1), u"老边"_s);
        clickCell(stations(), laobian, 6);
        QCOMPARE(stations()->selectedRow(), laobian);
        QCOMPARE(w->RouteSelected()->fromStationName, u"老边"_s);
        QCOMPARE(w->RouteSelected()->branchID, 2);
        expected = QStringList{header(kToDalian)} + distances(kToDalian, 0)
                   + QStringList{header(kToYingkou)} + distances(kToYingkou, 170);
        QCOMPARE(shownDistances(), expected);

        // Copy all through the list's context menu: the rows as shown, line posts with "*".
        QString shown;
        for (int r = 0; r < stations()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 10; ++c) {
                const QString cell = stations()->cellText(r, c);
                cells << (c == 1 && cell == u"浑河线路所" ? cell + u'*' : cell);
            }
            shown += cells.join(u'\t') + u'\n';
        }
        QApplication::clipboard()->clear();
        QTimer::singleShot(0, this, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            if (auto *all = menu->findChild<QAction *>(u"TavrinListCopyAll"_s))
                all->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                stations()->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(stations()->viewport(), &event);
        QCOMPARE(QApplication::clipboard()->text(), shown);
        QCOMPARE(shown.count(u'\n'), 25);
    }

    // Ctrl+C and 编辑 › 复制 copy the selected row of either list, and are not the "c" key.
    void copySelectedRow()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        const int row = rowOf(u"浑河线路所"_s);
        stations()->selectRow(row);
        stations()->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(stations(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 u"客行包票\t浑河线路所*\tHHX\tHHT\t沈阳局集团公司\t辽宁省\t12\t388\t12\t详"_s);
        QVERIFY(w->SearchRouteSearchButton()->isEnabled()); // no search started

        QApplication::clipboard()->clear();
        results()->selectRow(0);
        // The edit command acts on the focus of the active window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        results()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), results());
        QVERIFY(MenuCommands::run(u"EditCopy"_s));
        QCOMPARE(QApplication::clipboard()->text(), u"沈大线"_s);
    }

    // Two quick choices, the first reply held back: the second line is shown, under its name.
    void staleReplyIsDropped()
    {
        QVERIFY(search(w, u"鞍山"_s));
        standin.service.setDelay(1500, kDetailPath);
        clickCell(results(), 1, 0); // 哈大线
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        standin.service.setDelay(0, kDetailPath);
        clickCell(results(), 2, 0); // 沈大线
        QTRY_COMPARE(w->RouteDetailRouteName()->text(), u"沈大线"_s);
        QVERIFY(settled());
        QCOMPARE(standin.service.requests(kDetailPath).size(), 2);
        QCOMPARE(w->RouteDetailRouteName()->text(), u"沈大线"_s);
        QCOMPARE(w->RouteSelected()->routeVersionID, 2102);
        QCOMPARE(w->RouteDetailPageNo()->text(), u"· 15 ·"_s);
        QCOMPARE(stations()->rowCount(), 25);
    }

    void badReplyLeavesThePaneUnchanged_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Boxes>("boxes");
        const QByteArray ok = R"({"confirmed":true,"success":true,"data":{"beizhu":"","yema":"1",)";
        const Boxes malformed{kMalformed};
        QTest::newRow("not JSON") << QByteArray("<html>") << malformed;
        QTest::newRow("data not an object")
            << QByteArray(R"({"confirmed":true,"success":true,"data":"x"})") << malformed;
        QTest::newRow("stations not an array") << ok + R"("data":5}})" << malformed;
        QTest::newRow("a station not an object") << ok + R"("data":[1]}})" << malformed;
        QTest::newRow("branch past 1000")
            << ok + R"("data":[{"id":1,"juqishizhanlicheng":0,"zhixian":5000}]}})" << malformed;
        QTest::newRow("mileage past the bound")
            << ok + R"("data":[{"id":1,"juqishizhanlicheng":2e9,"zhixian":0}]}})" << malformed;
        QTest::newRow("no id") << ok + R"("data":[{"juqishizhanlicheng":0,"zhixian":0}]}})"
                               << malformed;
        // 1,000 sections of 1,000 common stations each, and the branch's own station: one row
        // past the bound, few enough to build should the bound not hold.
        QByteArray manyRows = ok + R"("data":[{"id":1,"juqishizhanlicheng":0,"zhixian":1000})";
        for (int i = 0; i < 1000; ++i)
            manyRows += R"(,{"id":2,"juqishizhanlicheng":0,"zhixian":0})";
        QTest::newRow("branches times common stations past a million rows")
            << manyRows + "]}}" << malformed;
        QTest::newRow("refused") << QByteArray(
            R"({"confirmed":true,"success":false,"confirmString":"<b>无此线路</b>"})")
                                 << Boxes{{u"错误"_s, u"<b>无此线路</b>"_s}};
    }
    void badReplyLeavesThePaneUnchanged()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Boxes, boxes);
        QVERIFY(search(w, u"鞍山"_s));
        clickCell(results(), 2, 0);
        QVERIFY(settled());
        const QStringList before = paneState();
        const auto model = w->RouteStationList();

        // The real reply is held back; the bad one arrives in its place, for the same request.
        standin.service.setDelay(800, kDetailPath);
        clickCell(results(), 1, 0);
        const auto sockets = App::instance()->findChildren<MyHTTPSocket *>();
        QCOMPARE(sockets.size(), 1);
        MessageRecorder recorder;
        w->getRouteDetailCallback(reply, sockets.first()->currentView);
        QCOMPARE(recorder.take(), boxes);
        QCOMPARE(paneState(), before);
        QVERIFY(w->RouteStationList() == model);
        // The held-back reply answers a request already settled: it changes nothing either.
        QVERIFY(settled());
        QCOMPARE(recorder.take(), Boxes());
        QCOMPARE(paneState(), before);
    }

    void refusalFromTheService()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        const QStringList before = paneState();
        standin.service.setFault(StandinService::Fault::MalformedJson, kDetailPath);
        MessageRecorder recorder;
        w->getRouteDetail();
        QVERIFY(settled());
        QCOMPARE(recorder.take(), Boxes{kMalformed});
        standin.service.setFault(StandinService::Fault::None, kDetailPath);
        standin.service.setRefusal(u"数据维护中"_s, kDetailPath);
        w->getRouteDetail();
        QVERIFY(settled());
        QCOMPARE(recorder.take(), (Boxes{{u"错误"_s, u"数据维护中"_s}}));
        QCOMPARE(paneState(), before);
    }

    void paintRules_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Cells as the shown list draws them, through its delegate and style.
    void paintRules()
    {
        QFETCH(bool, dark);
        const PaletteRestorer restorer;
        if (dark)
            PaletteRestorer::setDark();
        QCOMPARE(isDarkAppearance(), dark);
        const QColor headerColour = dark ? QColor(0xB2, 0xFF, 0xFF) : QColor(0x2A, 0x52, 0xBE);
        const QColor link = dark ? QColor(91, 190, 255) : QColor(0, 165, 253);
        const QColor name = dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor orange(0xFF, 0xA5, 0x00);

        struct Case
        {
            const char *line;
            QString station; // empty: the first header row
            int column;
            QString text;  // as drawn; empty: not compared (cut at the column's width)
            QColor colour; // invalid: the list's own
            bool settlement;
        };
        const QList<Case> cases{
            {"header", QString(), 4, u"大连"_s, headerColour, false},
            {"限", u"千山"_s, 0, u"包"_s, link, false},
            {"详", u"辽阳"_s, 9, u"详"_s, link, false},
            {"plain name", u"辽阳"_s, 1, u"辽阳"_s, name, false},
            {"settlement station", u"沈阳北"_s, 1, u"沈阳北"_s, orange, true},
            {"line post", u"浑河线路所"_s, 1, u"浑河线路所*"_s, name, false},
            {"province", u"辽阳"_s, 5, QString(), QColor(), false},
            {"distance", u"辽阳"_s, 6, u"65"_s, QColor(), false},
        };
        QVERIFY(openLine(w, u"沈大线"_s));
        const QColor own = stations()->palette().color(QPalette::Text);
        const TextRecorder drawn(stations()->viewport());
        for (const Case &c : cases) {
            const int row = c.station.isEmpty() ? 0 : rowOf(c.station);
            const auto runs
                = drawn.runsIn(stations()->visualRect(stations()->indexOfRow(row, c.column)));
            QVERIFY2(!runs.isEmpty(), c.line);
            if (!c.text.isEmpty())
                QVERIFY2(TextRecorder::text(runs) == c.text, c.line);
            for (const TextRecorder::Run &run : runs) {
                QVERIFY2(run.font.pixelSize() == 16, c.line);
                QVERIFY2(run.colour == (c.colour.isValid() ? c.colour : own), c.line);
                QVERIFY2(run.font.bold() == c.settlement && run.underline == c.settlement, c.line);
            }
        }

        // A line post that is a settlement station: "*" and bold underlined orange.
        QVERIFY(openLine(w, u"陇海线"_s));
        const int lingbaoRow = rowOf(u"灵宝西线路所"_s);
        const QModelIndex lingbao = stations()->indexOfRow(lingbaoRow, 1);
        stations()->scrollTo(lingbao);
        const auto both
            = TextRecorder(stations()->viewport()).runsIn(stations()->visualRect(lingbao));
        // Bold, it may be cut at the column's width; where it is cut depends on the font.
        const QString drawnName = TextRecorder::text(both);
        const QString kept = drawnName.endsWith(u'…') ? drawnName.chopped(1) : drawnName;
        QVERIFY2(kept.size() >= 2 && u"灵宝西线路所*"_s.startsWith(kept), qPrintable(drawnName));
        QCOMPARE(stations()->shownCellText(lingbaoRow, 1), u"灵宝西线路所*"_s);
        for (const TextRecorder::Run &run : both)
            QVERIFY(run.colour == orange && run.font.bold() && run.underline);
        // The page label: 陇海线 has remarks, so it is a link.
        QVERIFY(w->RouteDetailPageNo()->isEnabled());
        QCOMPARE(w->RouteDetailPageNo()->palette().color(QPalette::WindowText), link);
    }

    // A line post without a name draws nothing, not a lone "*".
    void emptyNameDrawsNothing()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        standin.service.setDelay(800, kDetailPath);
        w->getRouteDetail();
        const auto sockets = App::instance()->findChildren<MyHTTPSocket *>();
        QCOMPARE(sockets.size(), 1);
        w->getRouteDetailCallback(
            R"({"confirmed":true,"success":true,"data":{"beizhu":"","yema":"1","data":[)"
            R"({"id":1,"zhanming":"","shifouxianlusuo":1,"juqishizhanlicheng":0,"zhixian":0},)"
            R"({"id":2,"zhanming":"乙","shifouxianlusuo":1,"juqishizhanlicheng":5,"zhixian":0}]}})",
            sockets.first()->currentView);
        QCOMPARE(stations()->rowCount(), 2);
        const TextRecorder drawn(stations()->viewport());
        const auto cell = [&](int row) {
            return TextRecorder::text(
                drawn.runsIn(stations()->visualRect(stations()->indexOfRow(row, 1))));
        };
        QCOMPARE(cell(0), QString());
        QCOMPARE(cell(1), u"乙*"_s);
        QVERIFY(settled());
    }

    void pageLabelShowsTheRemarks()
    {
        MessageRecorder boxes;
        QVERIFY(openLine(w, u"沈大线"_s));
        QLabel *page = w->RouteDetailPageNo();
        QVERIFY(!page->isEnabled());
        QCOMPARE(page->palette().color(QPalette::WindowText), QColor(44, 44, 46));
        QTest::mouseClick(page, Qt::LeftButton);
        QCOMPARE(boxes.take(), Boxes());

        QVERIFY(openLine(w, u"陇海线"_s));
        QCOMPARE(page->text(), u"· 21 ·"_s); // sent as a number
        QVERIFY(page->isEnabled());
        QTest::mouseClick(page, Qt::LeftButton);
        QCOMPARE(boxes.take(),
                 (Boxes{{u"线路备注"_s, u"灵宝西线路所为郑州、西安局集团公司分界。"_s}}));
    }

    void stationListKeys_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<int>("expected");
        // 沈大线: header 0, stations 1-13, header 14, stations 15-24.
        const QString sd = u"沈大线"_s;
        QTest::newRow("sections: nothing selected") << sd << -1 << 1;
        QTest::newRow("sections: ten down") << sd << 1 << 11;
        QTest::newRow("sections: onto a header, the row after it") << sd << 4 << 15;
        QTest::newRow("sections: from a header") << sd << 14 << 24;
        QTest::newRow("sections: past the end, the last row") << sd << 20 << 24;
        QTest::newRow("sections: last row wraps") << sd << 24 << 1;
        const QString lh = u"陇海线"_s; // 63 stations, flat
        QTest::newRow("flat: nothing selected") << lh << -1 << 0;
        QTest::newRow("flat: past the end") << lh << 55 << 62;
        QTest::newRow("flat: last row wraps") << lh << 62 << 0;
    }
    void stationListKeys()
    {
        QFETCH(QString, line);
        QFETCH(int, selected);
        QFETCH(int, expected);
        QVERIFY(openLine(w, line));
        stations()->selectRow(selected);
        QTest::keyClick(stations(), Qt::Key_T);
        QCOMPARE(stations()->selectedRow(), expected);
    }

    void stationListActions()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        const int hunhe = rowOf(u"浑河线路所"_s);
        const int liaoyang = rowOf(u"辽阳"_s);
        // The data date of the line shown, not the date picked since.
        w->SearchRouteDataType()->setDate(QDate(2019, 5, 5));

        // An empty "限" takes the click without selecting; a filled one is explained.
        stations()->selectRow(-1);
        clickCell(stations(), liaoyang, 0);
        QCOMPARE(stations()->selectedRow(), -1);
        clickCell(stations(), hunhe, 0);
        QTRY_COMPARE(limitations, QStringList{u"客行包票"_s});
        QCOMPARE(stations()->selectedRow(), hunhe);

        clickCell(stations(), liaoyang, 9);
        QCOMPARE(stations()->selectedRow(), liaoyang);
        QTRY_COMPARE(opened.size(), 1); // once the press is done
        QTest::keyClick(stations(), Qt::Key_Return);
        QTest::mouseDClick(stations()->viewport(), Qt::LeftButton, {},
                           stations()->visualRect(stations()->indexOfRow(hunhe, 3)).center());
        QCOMPARE(opened, (QStringList{u"10014 2021-02-07"_s, u"10014 2021-02-07"_s,
                                      u"10012 2021-02-07"_s}));

        // Return on a header row and "c" on one do nothing.
        opened.clear();
        stations()->selectRow(0);
        QTest::keyClick(stations(), Qt::Key_Return);
        QTest::keyClick(stations(), Qt::Key_C);
        QCOMPARE(opened, QStringList());
        QVERIFY(w->SearchRouteSearchButton()->isEnabled());

        // Space re-measures from the selected station.
        stations()->selectRow(liaoyang);
        QTest::keyClick(stations(), Qt::Key_Space);
        QCOMPARE(w->RouteSelected()->fromStationName, u"辽阳"_s);
        QCOMPARE(stations()->cellText(rowOf(u"鞍山"_s), 8), u"27"_s);
        QTest::qWait(50);
        QCOMPARE(standin.service.requests(kSearchPath).size(), 1);

        // "c" on a station, and a click on its name, search the lines through it.
        QTest::keyClick(stations(), Qt::Key_C);
        QVERIFY(QTest::qWaitFor([this] { return w->SearchRouteSearchButton()->isEnabled(); })
                && settled());
        QCOMPARE(standin.service.requests(kSearchPath).last().field(u"stationname"), u"辽阳"_s);
        QCOMPARE(w->SearchRouteByCriteria()->selectedSegment(), 0);
        clickCell(stations(), hunhe, 1);
        QTRY_COMPARE(w->SearchRouteInput()->text(), u"浑河线路所"_s);
        QVERIFY(QTest::qWaitFor([this] { return w->SearchRouteSearchButton()->isEnabled(); })
                && settled());
        QCOMPARE(w->SearchRouteInput()->text(), u"浑河线路所"_s);
        QCOMPARE(standin.service.requests(kSearchPath).size(), 3);
    }

    // "c" searches the lines through the station and leaves the selection where it is, whatever
    // column the list would search as the user types (哈大线 has codes starting with "C").
    void cKeepsTheSelection_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("down");
        QTest::newRow("after a click on the pinyin code") << 2 << false;
        QTest::newRow("after a click on the telegraph code and Down") << 3 << true;
    }
    void cKeepsTheSelection()
    {
        QFETCH(int, column);
        QFETCH(bool, down);
        QVERIFY(openLine(w, u"哈大线"_s));
        int row = rowOf(u"沈阳北"_s);
        clickCell(stations(), row, column);
        if (down) {
            QTest::keyClick(stations(), Qt::Key_Down);
            ++row;
        }
        QCOMPARE(stations()->selectedRow(), row);
        const QString name = stations()->cellText(row, 1);
        QTest::keyClick(stations(), Qt::Key_C);
        QCOMPARE(stations()->selectedRow(), row);
        QVERIFY(QTest::qWaitFor([this] { return w->SearchRouteSearchButton()->isEnabled(); })
                && settled());
        QCOMPARE(standin.service.requests(kSearchPath).last().field(u"stationname"), name);
    }

    // A box that a click on the station list opens ("限", "详" or a name while signed out) waits
    // for the press to be done: a line that arrives while the box is open is then shown as it
    // comes, with no row selected by that press.
    void boxFromAClickComesAfterThePress_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("限") << 0 << true;
        QTest::newRow("a name while signed out") << 1 << false;
        QTest::newRow("详 while signed out") << 9 << false;
    }
    void boxFromAClickComesAfterThePress()
    {
        QFETCH(int, column);
        QFETCH(bool, signedIn);
        QVERIFY(search(w, u"鞍山"_s));
        clickCell(results(), 2, 0);
        QVERIFY(settled());
        QCOMPARE(w->RouteDetailRouteName()->text(), u"沈大线"_s);
        const int row = rowOf(u"浑河线路所"_s);

        // 哈大线 is on its way while the box is open, as a modal box would let it.
        bool boxShown = false;
        bool landed = false;
        const auto box = [&] {
            boxShown = true;
            landed = QTest::qWaitFor(
                [this] { return w->RouteDetailRouteName()->text() == u"哈大线"_s; });
        };
        MessageRecorder boxes;
        boxes.onShow = [&](const MessageBoxContent &) {
            box();
        };
        // Signed out, the station window's gate says "请先登录！" as it is asked to open.
        application.showStationLimitationWith = [&](const QString &) {
            box();
        };
        application.openStationWith = [](qint64, const QString &) {
            Session::forceLogin(ActionNames::NoContinuation, nullptr);
        };
        standin.service.setDelay(300, kDetailPath);
        clickCell(results(), 1, 0);
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        if (!signedIn)
            App::instance()->clearSettings();

        clickCell(stations(), row, column);
        QTRY_VERIFY(boxShown);
        QVERIFY(landed);
        QVERIFY(settled());
        QCOMPARE(stations()->selectedRow(), -1);
        QCOMPARE(boxes.take().size(), signedIn ? 0 : 1);
    }

    // Return on a line row of the result list opens it; the key is left to the list.
    void returnInTheResultListOpensTheLine()
    {
        QVERIFY(search(w, u"鞍山"_s));
        results()->selectRow(4);
        results()->setFocus();
        QTest::keyClick(results(), Qt::Key_Return);
        QVERIFY(settled());
        QCOMPARE(w->RouteDetailRouteName()->text(), u"哈大客专"_s);
        // The search kind of the list, not the segment selected now.
        QCOMPARE(w->RouteSelected()->fromStationName, u"鞍山西"_s);
        w->SearchRouteByCriteria()->setSelectedSegment(1);
        clickCell(results(), 2, 0);
        QVERIFY(settled());
        QCOMPARE(w->RouteSelected()->fromStationName, u"鞍山"_s);
        QCOMPARE(w->RouteSelected()->fromStationID, 10015);
    }

    // 沈阳北 starts and ends the loop line: a click on its second pass measures from there.
    void clickOnTheSecondPassOfALoopLine()
    {
        QVERIFY(openLine(w, u"沈阳环线"_s));
        QCOMPARE(stations()->rowCount(), 7);
        QCOMPARE(stations()->cellText(6, 1), u"沈阳北"_s);
        clickCell(stations(), 6, 6);
        QCOMPARE(w->RouteSelected()->appearanceID, 2);
        QStringList measured;
        for (int r = 0; r < stations()->rowCount(); ++r)
            measured << stations()->cellText(r, 8);
        QCOMPARE(measured.join(u' '), u"66 60 53 38 16 8 0"_s);
    }

    // A header row of the result list opens nothing; with a section collapsed, a click opens
    // the line shown under the pointer.
    void resultListHeadersAndCollapsedSections()
    {
        QVERIFY(search(w, u"鞍山"_s));
        QVERIFY(results()->isHeaderRow(0));
        clickCell(results(), 0, 0);
        QTest::qWait(50);
        QVERIFY(settled());
        QCOMPARE(standin.service.requests(kDetailPath).size(), 0);

        results()->collapse(results()->indexOfRow(0));
        QCOMPARE(results()->cellText(2, 0), u"哈大客专"_s);
        clickCell(results(), 2, 0);
        QVERIFY(settled());
        QCOMPARE(standin.service.requests(kDetailPath).size(), 1);
        QCOMPARE(standin.service.requests(kDetailPath).first().field(u"routeversionid"), u"2103"_s);
        QCOMPARE(w->RouteDetailRouteName()->text(), u"哈大客专"_s);
    }

    // What a station window's line link does: the loop line from 沈阳北's second pass.
    void openRouteFromAStationWindow()
    {
        SearchRouteDetailView route;
        route.dataType = u"2021-03-01"_s;
        route.routeVersionID = 2105;
        route.routeName = route.Title = u"沈阳环线"_s;
        route.fromStationName = u"沈阳北"_s;
        route.fromStationID = 10011;
        route.appearanceID = 2;
        route.branchID = 1;
        w->openRoute(route);
        QVERIFY(QTest::qWaitFor([this] { return w->SearchRouteSearchButton()->isEnabled(); })
                && settled());
        QCOMPARE(w->SearchRouteDataType()->sqlDate(), u"2021-03-01"_s);
        QCOMPARE(w->SearchRouteInput()->text(), u"沈阳环线"_s);
        QCOMPARE(w->SearchRouteByCriteria()->selectedSegment(), 1);
        QCOMPARE(results()->cellText(0, 0), u"沈阳环线"_s);
        QCOMPARE(w->RouteDetailRouteName()->text(), u"沈阳环线"_s);
        QCOMPARE(w->RouteDetailDataDate()->text(), u"2021-03-01"_s);
        QStringList measured;
        for (int r = 0; r < stations()->rowCount(); ++r)
            measured << stations()->cellText(r, 8);
        QCOMPARE(measured.join(u' '), u"66 60 53 38 16 8 0"_s);
        QCOMPARE(w->RouteSelected()->appearanceID, 2);
    }

    // A long line: re-measuring keeps the scroll position and the selection.
    void longLineKeepsItsScrollPosition()
    {
        QVERIFY(openLine(w, u"陇海线"_s));
        QCOMPARE(stations()->rowCount(), 63);
        QScrollBar *bar = stations()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0); // once the list has laid its rows out
        bar->setValue(bar->maximum());
        const int scroll = bar->value();
        QVERIFY(scroll > 0);
        clickCell(stations(), 60, 7); // 榆中, km 1735
        QCOMPARE(bar->value(), scroll);
        QCOMPARE(stations()->selectedRow(), 60);
        QCOMPARE(stations()->cellText(60, 8), u"0"_s);
        QCOMPARE(stations()->cellText(62, 8), u"24"_s);
        QCOMPARE(stations()->cellText(0, 8), u"1735"_s);

        // With TAVRIN_SCREENSHOT set, the picture of the README is taken here.
        const QString file = qEnvironmentVariable("TAVRIN_SCREENSHOT");
        if (!file.isEmpty()) {
            QVERIFY(openLine(w, u"陇海线"_s));
            clickCell(stations(), rowOf(u"郑州"_s), 6);
            QVERIFY(w->grab().save(file));
        }
    }

    // A cell cut at its column's width shows its whole text, as drawn, in a tooltip; a cell
    // that fits shows none.
    void cutCellsShowTheirTextInATooltip_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tip");
        QTest::newRow("省, 5 %") << 5 << u"辽宁省"_s;
        QTest::newRow("企业, 13 %") << 4 << u"沈阳局集团公司"_s;
        QTest::newRow("自首站 fits") << 6 << QString();
        QTest::newRow("a line post's name fits, with its *") << 1 << QString();
    }
    void cutCellsShowTheirTextInATooltip()
    {
        QFETCH(int, column);
        QFETCH(QString, tip);
        QVERIFY(openLine(w, u"沈大线"_s));
        TavrinList *list = stations();
        const QModelIndex index = list->indexOfRow(rowOf(u"浑河线路所"_s), column);
        const QPoint at = list->visualRect(index).center();
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
    }

    // The find field over 陇海线 (63 stations, flat): each form of a station, in either case
    // for the codes and in part, finds it from the top.
    void findAStation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("name") << u"郑州"_s << u"郑州"_s;
        QTest::newRow("part of a name") << u"门峡"_s << u"三门峡"_s;
        QTest::newRow("pinyin code, lower case") << u"zzh"_s << u"郑州"_s;
        QTest::newRow("telegraph code, mixed case") << u"Zzf"_s << u"郑州"_s;
        QTest::newRow("TMIS number") << u"39020"_s << u"郑州"_s;
        QTest::newRow("part of a TMIS number") << u"9020"_s << u"郑州"_s;
    }
    void findAStation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QVERIFY(openLine(w, u"陇海线"_s));
        QVERIFY(w->isVisible());
        StationFindBar *find = w->findChild<StationFindBar *>();
        QVERIFY(find);
        const QStringList before = shownDistances();
        const std::optional<SearchRouteDetailView> measuredFrom = w->RouteSelected();

        // Ctrl+F in the window opens the field with the focus in it.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(stations(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find->isOpen());
        QLineEdit *field = find->field();
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->accessibleName(), u"查找车站"_s);

        typeText(field, typed);
        QCOMPARE(stations()->selectedRow(), rowOf(found));
        QCOMPARE(stations()->rowOfIndex(stations()->currentIndex()), rowOf(found));
        QVERIFY(!find->showsNoMatch());
        const QRect row = stations()->visualRect(stations()->indexOfRow(rowOf(found)));
        QVERIFY(stations()->viewport()->rect().contains(row));
        QVERIFY(!row.intersects(find->field()->geometry().translated(
            -stations()->viewport()->pos()))); // not hidden under the field

        // With TAVRIN_SCREENSHOT set, the picture of the README is taken here.
        const QString file = qEnvironmentVariable("TAVRIN_SCREENSHOT");
        if (!file.isEmpty() && QTest::currentDataTag() == QByteArray("telegraph code, mixed case"))
            QVERIFY(w->grab().save(file));

        // Escape closes it; the found row stays current, and nothing was measured from it (as
        // with the arrow keys).
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!find->isOpen());
        QCOMPARE(QApplication::focusWidget(), stations());
        QCOMPARE(stations()->selectedRow(), rowOf(found));
        QCOMPARE(shownDistances(), before);
        QCOMPARE(w->RouteSelected()->fromStationID, measuredFrom->fromStationID);
    }

    // Return and F3 go on to the next match, Shift+F3 back, wrapping at either end; text that
    // matches nothing says so in the field and leaves the row where it was.
    void findNextPreviousAndNoMatch()
    {
        QVERIFY(openLine(w, u"陇海线"_s));
        MessageRecorder boxes;
        QVERIFY(MenuCommands::run(u"EditFind"_s)); // 编辑 › 查找…
        StationFindBar *find = w->findChild<StationFindBar *>();
        QVERIFY(find->isOpen());
        QLineEdit *field = find->field();
        const auto current = [this] {
            return stations()->cellText(stations()->selectedRow(), 1);
        };

        typeText(field, u"新"_s);
        QCOMPARE(current(), u"新浦"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(current(), u"新沂"_s);
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(current(), u"新安县"_s);
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(current(), u"新丰镇"_s);
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(current(), u"新浦"_s); // past the last match, from the top
        QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(current(), u"新丰镇"_s); // before the first, from the bottom
        QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(current(), u"新安县"_s);
        QVERIFY(!find->showsNoMatch());

        typeText(field, u"乡"_s); // "新乡" is not on the line
        QVERIFY(find->showsNoMatch());
        QCOMPARE(current(), u"新安县"_s);
        QCOMPARE(field->accessibleDescription(), u"无匹配"_s);
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!find->showsNoMatch());
        QCOMPARE(current(), u"新安县"_s); // still a match: typing goes on from it
        QCOMPARE(boxes.take(), Boxes());
        QTest::keyClick(field, Qt::Key_Escape);
    }

    // A screen reader hears the row that was found, though the focus stays in the field: the
    // cell announced is that of the found station, on a flat line and on one with branches.
    void foundRowIsAnnounced_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::newRow("flat") << u"陇海线"_s << u"西安"_s;
        QTest::newRow("with branches") << u"沈大线"_s << u"营口"_s;
    }
    void foundRowIsAnnounced()
    {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QVERIFY(openLine(w, line));
        w->findStation();
        typeText(w->findChild<StationFindBar *>()->field(), typed);
        const int row = stations()->selectedRow();
        QCOMPARE(stations()->cellText(row, 1), typed);
        QAccessibleInterface *cell = Accessibility::cell(stations(), row, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), typed);
        QTest::keyClick(w->findChild<StationFindBar *>()->field(), Qt::Key_Escape);
    }

    // Last: a reply that arrives after the main window closed opens no window.
    void replyAfterTheWindowClosed()
    {
        QVERIFY(openLine(w, u"沈大线"_s));
        standin.service.setDelay(500, kDetailPath);
        w->getRouteDetail();
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        w->close();
        QTRY_VERIFY(!MainWindow::existing());
        MessageRecorder boxes;
        QVERIFY(settled());
        QVERIFY(!MainWindow::existing());
        QCOMPARE(boxes.take(), Boxes());
    }
};

TAVRIN_TEST_MAIN(TestRouteDetail)
#include "tst_routedetail.moc"
