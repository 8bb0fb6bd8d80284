// The route search pane of the main window, end to end against the stand-in service: the
// request, the shapes of the result list, refusals and bad replies, and the list's keys.
#include "app/app.h"
#include "app/startup.h"
#include "clientdriver.h"
#include "controls/datepicker.h"
#include "controls/segmentedbutton.h"
#include "controls/tavrinlist.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/recentsearches.h"
#include "mainwindow/searchroutelistdata.h"
#include "messagerecorder.h"
#include "searchreplies.h"
#include "service/myhttpsocket.h"
#include "standinfixture.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Also the key by which the tests aim a delay, fault or refusal at the search alone, leaving the
// revalidation request untouched.
const QString kSearchPath = u"searchrouterequest.php"_s;
// A Box pairs a title with a text, in that order. Tests that care only about the wording compare
// .second.
const Box kMalformed{u"错误"_s, u"服务返回的数据无法识别。"_s};
const Box kNoResult{u"无结果"_s, u"未找到符合您查询条件的结果。"_s};

// The list as shown: "#<tag> <title>" for a header row, "  <name>" for a line inside a
// section, "<name>" for a row of a flat list.
QStringList shown(const TavrinList *list)
{
    // Only column 0 is read. For a reply of two stations with 2 and 1 lines this gives five
    // strings: a header, two indented names, a header, one indented name.
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QVariant tag = list->rowTag(r);
        QString prefix;
        // The tag is tested before the depth: a row with a valid tag counts as a header whatever
        // its depth, and a row with neither a tag nor depth 1 is left bare, which is how a flat
        // list is told from a sectioned one.
        if (tag.isValid())
            prefix = u'#' + tag.toString() + u' ';
        else if (list->rowDepth(r) == 1)
            prefix = u"  "_s;
        rows << prefix + list->cellText(r, 0);
    }
    return rows;
}

// overrideCursor() returns null when no override is set, so the pointer is tested before its
// shape. Some tests check the bare pointer instead, where no override cursor of whatever shape may
// remain.
bool busy()
{
    return QGuiApplication::overrideCursor()
           && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// Keeps the order of the form and repeated names, so comparing the result also catches an extra,
// repeated or reordered field.
QStringList fieldNames(const StandinRequest &r)
{
    QStringList names;
    for (const auto &field : r.form)
        names << field.first;
    return names;
}

} // namespace

// Drives the search pane as a user would, by keys and clicks, and checks both what reaches the
// test service and what the window then shows. A search takes two requests: Return starts a
// revalidation of the session, and once that is accepted the search itself is sent. Tests stop
// between these stages by delaying one path and waiting for pendingReplies(). init() gives each
// test and each data row fresh settings, a signed-in session and an empty request log, so the
// exact request counts hold.
class TestRouteSearch : public QObject
{
    Q_OBJECT

private:
    App *app = App::instance();
    StandinFixture standin;
    // Valid only while the window is open. A test that closes the window must not use this pointer
    // or the accessors below afterwards; init() fetches the window again for the next run.
    MainWindow *w = nullptr;

    // The accessors go through w at each call rather than keeping widgets, so they follow the
    // window when init() replaces it.
    QLineEdit *input() const { return w->SearchRouteInput(); }
    QPushButton *button() const { return w->SearchRouteSearchButton(); }
    TavrinList *list() const { return w->SearchRouteRouteList(); }
    SegmentedButton *criteria() const { return w->SearchRouteByCriteria(); }

    // Counts since init() last cleared the log, so the sign-in made there is not included.
    int requestCount(const QString &path) const { return standin.service.requests(path).size(); }

    // Shows a reply with these stations and lines through the window's own reply handler.
    void showResult(const QList<int> &linesPerStation)
    {
        // A search that finds nothing leaves the previous list in place, so an empty list cannot
        // be had by way of a reply. An empty data source is set directly instead.
        if (linesPerStation.isEmpty()) {
            auto empty = std::make_shared<SearchRouteListData>();
            empty->init(0);
            list()->setDataSource(empty);
            return;
        }
        // The reply handler reads a reply for the segment selected at that moment, so the station
        // kind must be chosen first. One station then gives a flat list and several give sections:
        // {5} is five plain rows, {2, 3, 1} is nine rows with three headers.
        criteria()->setSelectedSegment(0);
        w->searchRouteListCallback(searchReply(linesPerStation));
    }

private slots:
    void initTestCase()
    {
        Startup::registerSubsystems();
        QVERIFY(standin.start());
        w = MainWindow::instance();
    }

    // Qt Test runs this before each test function and again before each data row. The order
    // matters at the end: the log is cleared only after the sign-in and whatever it set off have
    // settled.
    void init()
    {
        w = MainWindow::instance(); // a test may have closed the window
        standin.newSettings();
        // Several tests shorten the timeout to 500 ms, and a failed check returns from a test
        // before it can restore the value, so it is set anew here.
        ServiceConfig::setTransferTimeoutMs(60 * 1000);
        QVERIFY(standin.signIn());
        criteria()->setSelectedSegment(0);
        input()->clear();
        w->SearchRouteDataType()->setDate(QDate(2021, 2, 7));
        // A test that failed in the middle of a search may have left the button off.
        button()->setEnabled(true);
        QVERIFY(settled());
        // Without this the sign-in's own requests would be counted by tests that expect exactly
        // two requests, or none.
        standin.service.clearRequests();
    }

    // The 沈阳 row shows that lines are not merged across stations: 沈阳环线 appears under all three.
    // Its 3 headers and 7 lines make the 10 rows that failedSearchKeepsThePreviousList counts on.
    void resultListTakesTheShapeOfTheReply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("station code, one station: flat")
            << u"-AST"_s << 0 << QStringList{u"哈大线"_s, u"沈大线"_s};
        QTest::newRow("station name, three stations: a section each")
            << u"沈阳"_s << 0
            << QStringList{u"#0 沈阳北"_s,  u"  哈大线"_s,  u"  沈大线"_s, u"  哈大客专"_s,
                           u"  沈阳环线"_s, u"#1 沈阳"_s,   u"  京沈线"_s, u"  沈阳环线"_s,
                           u"#2 沈阳东"_s,  u"  沈阳环线"_s};
        QTest::newRow("line name: flat")
            << u"哈大"_s << 1 << QStringList{u"哈大线"_s, u"哈大客专"_s};
    }
    void resultListTakesTheShapeOfTheReply()
    {
        QFETCH(QString, text);
        QFETCH(int, segment);
        QFETCH(QStringList, rows);
        // Created before the search so that a box shown during it is recorded. take() hands over
        // what was recorded and leaves the recorder empty, so a later take() reports only newer
        // boxes.
        MessageRecorder boxes;
        QVERIFY(search(w, text, segment));
        QCOMPARE(boxes.take(), Boxes());
        QCOMPARE(shown(list()), rows);
        QCOMPARE(w->RouteList()->searchCriteriaType(), segment);
        // The list must show the very object the window holds as its result, not just one with
        // equal rows.
        QVERIFY(list()->DataSource() == w->RouteList());
        QVERIFY(button()->isEnabled());
        // The focus moves from the input to the list, so the list's keys work at once after a
        // search.
        QCOMPARE(QApplication::focusWidget(), list());
        // Each search first revalidates the session.
        const QList<StandinRequest> sent = standin.service.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, u"appautologin.php"_s);
        QCOMPARE(sent.at(1).path, kSearchPath);
    }

    // The field of the kind not searched for is still sent, first and empty: a station search
    // sends routename= before stationname. The expected QString() compares equal to an empty
    // string, and the list of names proves that the field is there.
    void requestCarriesTheFormAsTyped_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("values");
        // Each special character would change the form if sent unescaped: & would end the field, =
        // would look like a separator, + and %20 would arrive as spaces, and the last % starts no
        // valid escape. The blanks at both ends show that the text is not trimmed.
        const QString awkward = u" a&b=c+d%20 e 鞍山% "_s;
        QTest::newRow("by station") << 0 << u"-AST"_s << QDate(2021, 2, 7)
                                    << QStringList{u"routename"_s, u"stationname"_s, u"datatype"_s}
                                    << QStringList{QString(), u"-AST"_s, u"2021-02-07"_s};
        QTest::newRow("by line") << 1 << u"沈大线"_s << QDate(2019, 3, 5)
                                 << QStringList{u"stationname"_s, u"routename"_s, u"datatype"_s}
                                 << QStringList{QString(), u"沈大线"_s, u"2019-03-05"_s};
        QTest::newRow("by station, awkward text")
            << 0 << awkward << QDate(2021, 12, 31)
            << QStringList{u"routename"_s, u"stationname"_s, u"datatype"_s}
            << QStringList{QString(), awkward, u"2021-12-31"_s};
        QTest::newRow("by line, awkward text")
            << 1 << awkward << QDate(2021, 12, 31)
            << QStringList{u"stationname"_s, u"routename"_s, u"datatype"_s}
            << QStringList{QString(), awkward, u"2021-12-31"_s};
    }
    void requestCarriesTheFormAsTyped()
    {
        QFETCH(int, segment);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, values);
        MessageRecorder boxes; // the awkward texts find nothing
        // Set before the search because the date is read from the pane when the request is sent.
        w->SearchRouteDataType()->setDate(date);
        QVERIFY(search(w, text, segment));
        const QList<StandinRequest> sent = standin.service.requests(kSearchPath);
        QCOMPARE(sent.size(), 1);
        const StandinRequest r = sent.first();
        // Checked first, since names and values taken from a form that did not parse would say
        // little.
        QVERIFY(r.formValid);
        QCOMPARE(fieldNames(r), fields);
        QStringList received;
        for (const auto &field : r.form)
            received << field.second;
        QCOMPARE(received, values);
    }

    // What went wrong is said once; the list still shows the last good result.
    void failedSearchKeepsThePreviousList_data()
    {
        // An empty refusal means that none is set. The status 500 row therefore gets its message
        // through the fault, and the "no result" row needs neither, only a text that matches
        // nothing. The <b> in the refusal has to reach the box as it was sent.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<StandinService::Fault>("fault");
        QTest::addColumn<Boxes>("boxes");
        const auto none = StandinService::Fault::None;
        QTest::newRow("no result") << u"-ZZZ"_s << QString() << none << Boxes{kNoResult};
        QTest::newRow("refused") << u"-AST"_s << u"数据维护中，暂停查询。<b>稍后</b>"_s << none
                                 << Boxes{{u"错误"_s, u"数据维护中，暂停查询。<b>稍后</b>"_s}};
        QTest::newRow("refused with status 500")
            << u"-AST"_s << QString() << StandinService::Fault::Status500
            << Boxes{{u"错误"_s, u"服务器内部错误，请稍后重试。"_s}};
        QTest::newRow("not JSON") << u"-AST"_s << QString() << StandinService::Fault::MalformedJson
                                  << Boxes{kMalformed};
    }
    void failedSearchKeepsThePreviousList()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(StandinService::Fault, fault);
        QFETCH(Boxes, boxes);
        // This search has to succeed before the fault is set, so that there is a good result to
        // keep. The size check below makes sure it is not an empty one.
        QVERIFY(search(w, u"沈阳"_s));
        const QStringList before = shown(list());
        // Kept to compare identity at the end: a new model with equal rows would pass the
        // comparison of the rows alone.
        const auto model = w->RouteList();
        QCOMPARE(before.size(), 10);

        if (!refusal.isEmpty())
            standin.service.setRefusal(refusal, kSearchPath);
        standin.service.setFault(fault, kSearchPath);
        MessageRecorder recorder;
        QVERIFY(search(w, text));
        QCOMPARE(recorder.take(), boxes);
        QVERIFY(button()->isEnabled());
        QCOMPARE(shown(list()), before);
        QVERIFY(w->RouteList() == model);
    }

    // Apart from the empty one, the replies report success, so they get past the check for a
    // refusal and fail at successively deeper levels of the data. In the last one the first row is
    // good and the second is a plain string: the whole reply is rejected, and the good row is not
    // shown either.
    void malformedSearchReplyKeepsThePreviousList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("data not an object")
            << QByteArray(R"({"confirmed":true,"success":true,"data":[]})");
        QTest::newRow("no result array")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"type":"2021-01-01"}})");
        QTest::newRow("result array not an array") << QByteArray(
            R"({"confirmed":true,"success":true,"data":{"data":{"0":{"xianluming":"x"}}}})");
        QTest::newRow("a row not an object") << QByteArray(
            R"({"confirmed":true,"success":true,"data":{"data":[)"
            R"({"zhanming":"鞍山","zhanid":1,"xianluming":"哈大线","xianlubanbenid":2},)"
            R"("沈大线"]}})");
    }
    void malformedSearchReplyKeepsThePreviousList()
    {
        QFETCH(QByteArray, reply);
        showResult({2, 1});
        const QStringList before = shown(list());
        const auto model = w->RouteList();
        // The reply is passed straight to the handler, so no search has turned the button off.
        // Doing it by hand lets the check below prove that the handler turns it on again.
        button()->setEnabled(false);
        MessageRecorder boxes;
        w->searchRouteListCallback(reply);
        QCOMPARE(boxes.take(), Boxes{kMalformed});
        QVERIFY(button()->isEnabled());
        QCOMPARE(shown(list()), before);
        QVERIFY(w->RouteList() == model);
    }

    // The first check comes directly after the key press, before the event loop has run: the
    // button goes off in the key handler itself, not when a request reaches the service.
    void buttonIsDisabledWhileASearchIsUnderWay()
    {
        standin.service.setDelay(2000, kSearchPath);
        input()->setText(u"-AST"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        QVERIFY(!button()->isEnabled());
        // The service holds the reply: the button stays off until it comes.
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        QVERIFY(!button()->isEnabled());
        // Return still starts another search while one is under way; each reply is handled.
        QTest::keyClick(input(), Qt::Key_Return);
        QTRY_COMPARE(requestCount(kSearchPath), 2);
        QTRY_VERIFY(button()->isEnabled());
        QVERIFY(settled());
        // The second Return revalidated the session again rather than relying on the first one's
        // answer.
        QCOMPARE(requestCount(u"appautologin.php"_s), 2);
        // Handling two replies leaves one set of rows, not the rows twice.
        QCOMPARE(shown(list()), (QStringList{u"哈大线"_s, u"沈大线"_s}));
    }

    // However a search ends (its request or the revalidation before it failing on the way, the
    // revalidation refused or not understood), 搜索 works again, after one message.
    void buttonComesBackAfterEveryOutcome_data()
    {
        // The path chooses which of the two requests fails. The same status 500 means different
        // things: on the search it is an ordinary error box, on the revalidation it ends the
        // session.
        QTest::addColumn<QString>("path");
        QTest::addColumn<StandinService::Fault>("fault");
        QTest::addColumn<QString>("message");
        const QString network = u"网络出了些问题，请您重试~"_s;
        QTest::newRow("search: no answer")
            << kSearchPath << StandinService::Fault::NoAnswer << network;
        QTest::newRow("revalidation: no answer")
            << u"appautologin.php"_s << StandinService::Fault::NoAnswer << network;
        QTest::newRow("revalidation: status 500, the session ended")
            << u"appautologin.php"_s << StandinService::Fault::Status500
            << u"您的登录失效，请您重新登录。"_s;
        QTest::newRow("revalidation: not JSON")
            << u"appautologin.php"_s << StandinService::Fault::MalformedJson << kMalformed.second;
    }
    void buttonComesBackAfterEveryOutcome()
    {
        QFETCH(QString, path);
        QFETCH(StandinService::Fault, fault);
        QFETCH(QString, message);
        standin.service.setFault(fault, path);
        // With NoAnswer only the timeout ends the request. At the usual 60 seconds the QTRY_VERIFY
        // below, which waits five seconds by default, would give up first.
        ServiceConfig::setTransferTimeoutMs(500);
        MessageRecorder boxes;
        input()->setText(u"-AST"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        QVERIFY(!button()->isEnabled());
        QTRY_VERIFY(!boxes.boxes.isEmpty());
        // Waiting on after the first box gives a second one time to appear, so the count of 1
        // below means something.
        QVERIFY(settled());
        // This local hides the helper shown() for the rest of the function, which is why the list
        // is checked by its row count at the end.
        const Boxes shown = boxes.take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().second, message);
        QVERIFY(button()->isEnabled());

        // The timeout and the fault are both undone before the second search, which has to succeed
        // in the same window.
        ServiceConfig::setTransferTimeoutMs(60 * 1000);
        standin.service.setFault(StandinService::Fault::None, path);
        // A UID of "0" is the signed-out state, in which a search is refused before anything is
        // sent.
        if (app->getUID() == u"0") // a refused revalidation ended the session
            QVERIFY(standin.signIn());
        QVERIFY(search(w, u"-AST"_s));
        QCOMPARE(list()->rowCount(), 2);
    }

    // The reply to a search that a later one replaced is dropped, however late it comes.
    void olderSearchReplyIsDropped()
    {
        QVERIFY(search(w, u"沈阳"_s));
        const QStringList expected = shown(list());

        standin.service.setDelay(1500, kSearchPath);
        input()->setText(u"鞍山"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        // The 鞍山 search must have reached the service before the delay is lifted and the text
        // replaced. The pane is read only when the request goes out, so moving on sooner would
        // send the new text, without the delay.
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        standin.service.setDelay(0, kSearchPath);
        QVERIFY(search(w, u"沈阳"_s)); // and every reply handled, 鞍山's included
        // 沈阳, 鞍山 and 沈阳 again: the count proves that the older search really was sent, so that its
        // reply had to be dropped.
        QCOMPARE(requestCount(kSearchPath), 3);
        QCOMPARE(input()->text(), u"沈阳"_s);
        QCOMPARE(shown(list()), expected);
        QVERIFY(button()->isEnabled());
    }

    void signedOutSearchSendsNothing()
    {
        // Clearing the settings ends the session on the client only; the window is then told to
        // update itself for the signed-out state.
        app->clearSettings();
        app->loginStatusInterfaceChange();
        MessageRecorder boxes;
        input()->setText(u"-AST"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        // Taken without waiting: the refusal is local and its box comes within the key press.
        QCOMPARE(boxes.take(), (Boxes{{u"错误"_s, u"请先登录！"_s}}));
        QVERIFY(button()->isEnabled());
        // Gives a request sent by mistake time to arrive, since its absence cannot be waited for.
        // Other tests here use the same pause for the same reason.
        QTest::qWait(100);
        QCOMPARE(standin.service.requests().size(), 0);
        QCOMPARE(boxes.take(), Boxes());
    }

    // The reply is read for the search kind selected when it arrives.
    void segmentSwitchedBeforeTheReply_data()
    {
        // Read as a line search, the 沈阳 reply loses its three station headers and becomes a flat
        // list of 7 rows, with 沈阳环线 still in it three times. The 哈大 reply comes out flat under
        // either kind.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sentAs");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("station search, line selected")
            << u"沈阳"_s << 0
            << QStringList{u"哈大线"_s, u"沈大线"_s,   u"哈大客专"_s, u"沈阳环线"_s,
                           u"京沈线"_s, u"沈阳环线"_s, u"沈阳环线"_s};
        QTest::newRow("line search, station selected")
            << u"哈大"_s << 1 << QStringList{u"哈大线"_s, u"哈大客专"_s};
    }
    void segmentSwitchedBeforeTheReply()
    {
        QFETCH(QString, text);
        QFETCH(int, sentAs);
        QFETCH(QStringList, rows);
        // Segments are 0 and 1, so this gives the one not searched with.
        const int other = 1 - sentAs;
        standin.service.setDelay(1000, kSearchPath);
        criteria()->setSelectedSegment(sentAs);
        input()->setText(text);
        QTest::keyClick(input(), Qt::Key_Return);
        // The kind sent is settled once the request has arrived. Clicking the other segment before
        // that would change the request itself, which is what searchIsReadFromThePaneWhenSent
        // covers.
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        QTest::mouseClick(criteria()->segment(other), Qt::LeftButton);
        QCOMPARE(criteria()->selectedSegment(), other);
        QTRY_VERIFY(button()->isEnabled());

        const StandinRequest sent = standin.service.requests(kSearchPath).first();
        // The request keeps the kind it was sent with, while the model two lines down has the kind
        // selected on arrival.
        QCOMPARE(sent.field(sentAs == 0 ? u"stationname" : u"routename"), text);
        QCOMPARE(w->RouteList()->searchCriteriaType(), other);
        QCOMPARE(shown(list()), rows);
    }

    // What the pane shows when the revalidation is accepted is what is searched for.
    void searchIsReadFromThePaneWhenSent()
    {
        // Nothing waits between Return and the changes below, so all three are made while only the
        // revalidation has been started. The search must then carry SDA, the line kind and the new
        // date, and nothing of 鞍山.
        input()->setText(u"鞍山"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        input()->setText(u"SDA"_s);
        QTest::mouseClick(criteria()->segment(1), Qt::LeftButton);
        w->SearchRouteDataType()->setDate(QDate(2019, 6, 1));
        QTRY_VERIFY(button()->isEnabled());
        QVERIFY(settled());
        const StandinRequest sent = standin.service.requests(kSearchPath).first();
        QCOMPARE(sent.field(u"routename"), u"SDA"_s);
        QCOMPARE(sent.field(u"stationname"), QString());
        QCOMPARE(sent.field(u"datatype"), u"2019-06-01"_s);
        QCOMPARE(shown(list()), QStringList{u"沈大线"_s});
    }

    // Space, "t" and "T" move the selection only: section to section in a sectioned list, two
    // rows down in a flat one, wrapping to the top.
    void advanceKeys_data()
    {
        QTest::addColumn<QList<int>>("linesPerStation");
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<char>("key");
        QTest::addColumn<int>("expected");
        // Rows 0..8: header, 2 lines, header, 3 lines, header, 1 line.
        const QList<int> sections{2, 3, 1};
        QTest::newRow("sections: first line to next section") << sections << 1 << 't' << 4;
        QTest::newRow("sections: second line to next section") << sections << 2 << 't' << 4;
        QTest::newRow("sections: middle to last section") << sections << 4 << 't' << 8;
        QTest::newRow("sections: T, last line of a section") << sections << 6 << 'T' << 8;
        QTest::newRow("sections: space, last row wraps") << sections << 8 << ' ' << 1;
        QTest::newRow("sections: nothing selected") << sections << -1 << 't' << 1;
        QTest::newRow("sections: first header stays") << sections << 0 << 't' << 0;
        QTest::newRow("sections: header stays") << sections << 3 << ' ' << 3;
        const QList<int> flat{5};
        QTest::newRow("flat: two down") << flat << 2 << 't' << 4;
        QTest::newRow("flat: T, two down") << flat << 0 << 'T' << 2;
        // The step is cut off at the end: 3 + 2 would be row 5, but the last row is 4. Only from
        // the last row itself does the next key wrap to 0.
        QTest::newRow("flat: past the end to the last row") << flat << 3 << 't' << 4;
        QTest::newRow("flat: last row wraps") << flat << 4 << ' ' << 0;
        QTest::newRow("flat: nothing selected") << flat << -1 << 't' << 0;
        QTest::newRow("one row: nothing selected") << QList<int>{1} << -1 << 't' << 0;
        QTest::newRow("one row: stays") << QList<int>{1} << 0 << 't' << 0;
        // With no rows there is nothing to select, and the key must leave the selection at -1.
        QTest::newRow("empty") << QList<int>() << -1 << 't' << -1;
    }
    void advanceKeys()
    {
        QFETCH(QList<int>, linesPerStation);
        QFETCH(int, selected);
        QFETCH(char, key);
        QFETCH(int, expected);
        showResult(linesPerStation);
        list()->selectRow(selected);
        // Confirms the starting point, -1 for no selection included. Otherwise a row that expects
        // the selection to stay put could pass for the wrong reason.
        QCOMPARE(list()->selectedRow(), selected);
        QTest::keyClick(list(), key);
        QCOMPARE(list()->selectedRow(), expected);
    }

    void returnOnAHeaderRowDoesNothing_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
    }
    void returnOnAHeaderRowDoesNothing()
    {
        QFETCH(Qt::Key, key);
        showResult({2, 3, 1});
        // Row 3 is the header of the second section: row 0 is the first header and rows 1 and 2
        // are its lines.
        list()->selectRow(3);
        MessageRecorder boxes;
        QTest::keyClick(list(), key);
        QCOMPARE(list()->selectedRow(), 3);
        QTest::qWait(100);
        QCOMPARE(standin.service.requests().size(), 0);
        QCOMPARE(boxes.take(), Boxes());
    }

    void segmentSetsTheHintOnly()
    {
        showResult({2, 3, 1});
        const QStringList rows = shown(list());
        input()->setText(u"沈大"_s);

        QTest::mouseClick(criteria()->segment(1), Qt::LeftButton);
        QCOMPARE(criteria()->selectedSegment(), 1);
        QCOMPARE(input()->placeholderText(), u"沈大线/SDA"_s);
        QTest::mouseClick(criteria()->segment(0), Qt::LeftButton);
        QCOMPARE(input()->placeholderText(), u"-AST/ASH/鞍山/53759"_s);
        // Clicking the segment that is already selected must leave it selected, not switch back to
        // the other one.
        QTest::mouseClick(criteria()->segment(1), Qt::LeftButton);
        QTest::mouseClick(criteria()->segment(1), Qt::LeftButton);
        QCOMPARE(input()->placeholderText(), u"沈大线/SDA"_s);

        QCOMPARE(input()->text(), u"沈大"_s);
        // The rows came from a station reply and stay sectioned under the line segment: switching
        // does not read the old result again.
        QCOMPARE(shown(list()), rows);
        QTest::qWait(100);
        QCOMPARE(standin.service.requests().size(), 0);
    }
    // Last: neither the search's answer nor the revalidation before it opens a main window
    // again once the user has closed it.
    // While a search is under way the window shows the busy cursor; whatever ends it, the cursor
    // is back, and before any box the outcome shows.
    void busyCursorWhileASearchIsUnderWay_data()
    {
        // The outcome string is both the label and the switch that the test body branches on. A
        // closed window expects no box, although its search still ends.
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("boxesShown");
        QTest::newRow("reply") << u"reply"_s << 0;
        QTest::newRow("refusal") << u"refusal"_s << 1;
        QTest::newRow("network failure") << u"network failure"_s << 1;
        QTest::newRow("window closed") << u"window closed"_s << 0;
    }
    void busyCursorWhileASearchIsUnderWay()
    {
        QFETCH(QString, outcome);
        QFETCH(int, boxesShown);
        // The delay keeps the search pending long enough for the cursor to be checked while it is
        // under way. For the network failure the 500 ms timeout ends the request first.
        standin.service.setDelay(1000, kSearchPath);
        if (outcome == u"refusal")
            standin.service.setRefusal(u"查询过于频繁"_s, kSearchPath);
        if (outcome == u"network failure") {
            standin.service.setFault(StandinService::Fault::NoAnswer, kSearchPath);
            ServiceConfig::setTransferTimeoutMs(500);
        }
        MessageRecorder boxes;
        // Stays true once set, so one box shown under an override cursor is enough to fail the
        // test, whatever follows. The lambda refers to this local, which is therefore declared
        // before the search starts.
        bool busyUnderABox = false;
        boxes.onShow = [&busyUnderABox](const MessageBoxContent &) {
            busyUnderABox = busyUnderABox || QGuiApplication::overrideCursor();
        };
        // Makes sure no cursor is left over from an earlier run, which would make the checks below
        // meaningless.
        QVERIFY(!QGuiApplication::overrideCursor());

        input()->setText(u"鞍山"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        QVERIFY(busy()); // the revalidation first
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        QVERIFY(busy()); // then the search itself
        if (outcome == u"window closed") {
            w->close();
            QTRY_VERIFY(!MainWindow::existing());
            QCOMPARE(standin.service.pendingReplies(), 1); // still under way, unseen
            // Closing gives the cursor back at once, although the reply is still pending. An
            // override cursor belongs to the whole application and would otherwise outlive the
            // window.
            QVERIFY(!QGuiApplication::overrideCursor());
        }
        QVERIFY(settled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!busyUnderABox);
        QCOMPARE(boxes.take().size(), boxesShown);
    }

    // The text and kind of each search that reached the service, newest first, are offered as
    // the search text is typed; one that failed on the way is not.
    void recentSearchesAreOffered()
    {
        QVERIFY(search(w, u"鞍山"_s, 0));
        QVERIFY(search(w, u"沈大线"_s, 1));
        // An entry is a text together with its kind, so this repeat moves the existing one and
        // leaves two entries, 鞍山 and then 沈大线.
        QVERIFY(search(w, u"鞍山"_s, 0)); // again: it moves to the front
        {
            // The inner block confines this recorder to the two searches that are meant to show a
            // box.
            MessageRecorder boxes;
            standin.service.setRefusal(u"不行"_s, kSearchPath); // answered: kept
            QVERIFY(search(w, u"大连"_s, 0));
            standin.service.clearRefusal(kSearchPath);
            standin.service.setFault(StandinService::Fault::NoAnswer, kSearchPath);
            ServiceConfig::setTransferTimeoutMs(500);
            input()->setText(u"哈尔滨"_s);
            QTest::keyClick(input(), Qt::Key_Return); // never answered: not kept
            // One box from the refusal and one from the timeout; nothing is taken in between, so
            // they add up.
            QTRY_COMPARE(boxes.boxes.size(), 2);
            QVERIFY(settled());
            standin.service.setFault(StandinService::Fault::None, kSearchPath);
            ServiceConfig::setTransferTimeoutMs(60 * 1000);
        }
        QCOMPARE(RecentSearches::load(),
                 (QList<RecentSearches::Entry>{{u"大连"_s, SearchRouteListData::ByStation},
                                               {u"鞍山"_s, SearchRouteListData::ByStation},
                                               {u"沈大线"_s, SearchRouteListData::ByRoute}}));

        // The down arrow in the field offers them all; typing narrows them down.
        input()->clear();
        input()->setFocus();
        // With the field empty, typing has not opened the popup, and the down arrow has to do it.
        QTest::keyClick(input(), Qt::Key_Down);
        QCompleter *completer = w->searchRoutePane()->recentSearches();
        QTRY_VERIFY(completer->popup()->isVisible());
        // Reads the completion model, which holds just the matching entries, so the result follows
        // what has been typed. The texts carry the kind in brackets, as the user sees them.
        const auto offered = [completer] {
            QStringList texts;
            for (int r = 0; r < completer->completionModel()->rowCount(); ++r)
                texts << completer->completionModel()->index(r, 0).data().toString();
            return texts;
        };
        QCOMPARE(offered(), (QStringList{u"大连（按站搜索）"_s, u"鞍山（按站搜索）"_s,
                                         u"沈大线（按线搜索）"_s}));
        // The open popup would receive the keys, so it is closed before the typing goes to the
        // field.
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
        typeText(input(), u"大"_s);
        QTRY_VERIFY(completer->popup()->isVisible());
        // The match is not limited to the beginning: 大 starts 大连 but is the second character of
        // 沈大线. 鞍山 does not contain it and drops out.
        QCOMPARE(offered(), (QStringList{u"大连（按站搜索）"_s, u"沈大线（按线搜索）"_s}));
        // With TAVRIN_SCREENSHOT set, the picture of the README is taken here: the screen around
        // the window, so that the list of completions, a window of its own, is in it.
        if (const QString file = qEnvironmentVariable("TAVRIN_SCREENSHOT"); !file.isEmpty()) {
            QTest::qWait(300);
            // The frame geometry includes the title bar and borders, and the grab below takes that
            // rectangle from the screen, not from the window's own contents.
            const QRect around = w->frameGeometry();
            QVERIFY(w->screen()
                        ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                        .save(file));
            // Under a bare X server, with no window manager to give the popup the input, the
            // choice below is not delivered; the rest of the test runs headless.
            QSKIP("picture taken");
        }

        // Choosing one puts its text in the field and selects its kind.
        QAbstractItemView *popup = completer->popup();
        // Row 1 of the narrowed list, which is 沈大线; in the full list it would be 鞍山.
        const QModelIndex second = completer->completionModel()->index(1, 0);
        // An item view takes mouse events on its viewport, and visualRect() is given in the
        // viewport's coordinates.
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(second).center());
        // The field gets the bare text without the bracketed kind, which goes to the segment
        // instead.
        QCOMPARE(input()->text(), u"沈大线"_s);
        QCOMPARE(criteria()->selectedSegment(), int(SearchRouteListData::ByRoute));
        QCOMPARE(input()->placeholderText(), u"沈大线/SDA"_s);
        QVERIFY(settled());

        // A logout forgets them with the rest of the session.
        MessageRecorder boxes;
        QVERIFY(app->_UserLogout_Action(0));
        QVERIFY(settled());
        QCOMPARE(app->getSetting(RecentSearches::kKey), QString());
        input()->clear();
        typeText(input(), u"大"_s);
        // The same character offered two entries before the logout, so the open window must have
        // dropped them too, not just the stored setting.
        QCOMPARE(completer->completionModel()->rowCount(), 0);
    }

    // Kept newest first, each search once, at most 20; what a file holds under the key is read
    // as far as it makes sense, and an older file without it, or a value that is no list of
    // searches, holds none.
    void recentSearchesAsKept_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("no key (an older file)") << QString() << QStringList();
        QTest::newRow("not JSON") << u"鞍山"_s << QStringList();
        QTest::newRow("an object") << uR"({"text":"鞍山","criterion":0})"_s << QStringList();
        QTest::newRow("entries of other shapes skipped")
            << uR"([{"text":"鞍山","criterion":0},{"text":5,"criterion":0},"大连",
                   {"text":"沈大线","criterion":7},{"text":"","criterion":1},
                   {"text":"沈大线","criterion":1},{"text":"鞍山","criterion":0}])"_s
            << QStringList{u"0 鞍山"_s, u"1 沈大线"_s};
    }
    void recentSearchesAsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, read);
        // A null string stands for a key that is never written, which is not the same as storing
        // an empty value.
        if (!stored.isNull())
            app->setSetting(RecentSearches::kKey, stored);
        QStringList entries;
        for (const RecentSearches::Entry &e : RecentSearches::load())
            entries << u"%1 %2"_s.arg(int(e.criterion)).arg(e.text);
        QCOMPARE(entries, read);

        // Typing in the field reads it without a word to the user, and the next search that
        // reaches the service is kept in front of what could be read.
        MessageRecorder boxes;
        input()->setFocus();
        typeText(input(), u"鞍"_s);
        // Only some of the stored values give a match for 鞍, so the popup may not be open. If it
        // is, it has to go before the next search is typed.
        if (QAbstractItemView *popup = w->searchRoutePane()->recentSearches()->popup();
            popup->isVisible())
            QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(search(w, u"鞍山"_s, 0));
        QCOMPARE(boxes.take(), Boxes());
        // Holds for each stored value: where 鞍山 was already kept it stays in front, and where
        // nothing could be read it becomes the first entry.
        QCOMPARE(RecentSearches::load().first(),
                 (RecentSearches::Entry{u"鞍山"_s, SearchRouteListData::ByStation}));

        // Twenty-five more: the twenty newest stay, newest first.
        QList<RecentSearches::Entry> kept = RecentSearches::load();
        // The texts "0" to "24" are all different, so no entry replaces another and only the limit
        // shortens the list. With 20 kept, the newest is "24" and the oldest 24 - 19 = "5"; the
        // earlier entries have been pushed out.
        for (int i = 0; i < 25; ++i)
            kept = RecentSearches::withNewest(
                kept, {QString::number(i), SearchRouteListData::SearchCriterion(i % 2)});
        QCOMPARE(kept.size(), RecentSearches::kMost);
        QCOMPARE(kept.first().text, u"24"_s);
        QCOMPARE(kept.last().text, u"5"_s);
        // Writing the list and reading it back must keep the order, the texts and both kinds.
        QCOMPARE(RecentSearches::parse(RecentSearches::serialize(kept)), kept);
    }

    void replyAfterTheWindowClosed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("search") << kSearchPath;
        QTest::newRow("revalidation") << u"appautologin.php"_s;
    }
    // The window is closed while the request on the chosen path is held, so its reply arrives with
    // no window to show it. MainWindow::existing() is used for the checks because it reports the
    // window without opening one, unlike instance() as init() uses it.
    void replyAfterTheWindowClosed()
    {
        QFETCH(QString, path);
        standin.service.setDelay(500, path);
        input()->setText(u"鞍山"_s);
        QTest::keyClick(input(), Qt::Key_Return);
        QTRY_COMPARE(standin.service.pendingReplies(), 1);
        w->close();
        QTRY_VERIFY(!MainWindow::existing());
        // Created after the closing, so it records just what the late reply might bring up.
        MessageRecorder boxes;
        QVERIFY(settled());
        // A little longer than settling takes, for a window that might be opened after the reply
        // has been handled.
        QTest::qWait(50);
        QVERIFY(!MainWindow::existing());
        // Closed during the revalidation, the search is never sent. Closed during the search, the
        // one request has already reached the service.
        QCOMPARE(requestCount(kSearchPath), path == kSearchPath ? 1 : 0);
        QCOMPARE(boxes.take(), Boxes());
    }
};

// The test class has Q_OBJECT but is defined in this source file and not in a header, so the moc
// output has to be included below, after the class.
TAVRIN_TEST_MAIN(TestRouteSearch)
#include "tst_routesearch.moc"
