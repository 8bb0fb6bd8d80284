// A line's stations: the reply decoder with its limits, and the model's sections and distances.
#include "controls/tavrinlist.h"
#include "mainwindow/searchroutestationlistdata.h"
#include "service/routedetailreply.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using Station = RouteDetailReply::Station;
using Kind = RouteDetailReply::Result::Kind;

// A test-data column carries its value in a QVariant, so the selection type has to be known to the
// meta-type system; the macro must stand outside every namespace.
Q_DECLARE_METATYPE(SearchRouteDetailView)

namespace {

// The name goes in under the reply's own key, while id, branch and kilometre post are set as
// already decoded members. No decoder runs, so a failure in the section tests points at the model.
Station station(qint64 id, const QString &name, qint64 branch, qint64 km)
{
    Station s;
    s.id = id;
    s.fields = QJsonObject{{u"zhanming"_s, name}};
    s.branch = branch;
    s.mileage = km;
    return s;
}

// A (0, 0), B (0, 10), C (1, 25), D (2, 30), E (2, 42): name, branch, kilometre post.
QList<Station> exampleLine()
{
    // Branch 0 is the part shared by both routes, so this one list of five yields two sections: A
    // B C and A B D E.
    return {station(1, u"A"_s, 0, 0), station(2, u"B"_s, 0, 10), station(3, u"C"_s, 1, 25),
            station(4, u"D"_s, 2, 30), station(5, u"E"_s, 2, 42)};
}

// A loop from P round to P again.
QList<Station> loopLine()
{
    // Both ends carry id 1, at kilometre 0 and 66. An id alone therefore does not name a row here;
    // it takes the pass number as well.
    return {station(1, u"P"_s, 0, 0), station(2, u"Q"_s, 0, 6), station(3, u"R"_s, 0, 13),
            station(4, u"S"_s, 0, 28), station(1, u"P"_s, 0, 66)};
}

// Station 0 stands for nothing selected. The branch counts from 1, so branch 2 means the section
// with index 1, and a line without branches is addressed as branch 1.
SearchRouteDetailView selecting(qint64 stationId, qint64 appearance, qint64 branch)
{
    SearchRouteDetailView v;
    v.fromStationID = stationId;
    v.appearanceID = appearance;
    v.branchID = branch;
    return v;
}

// One column of a section, cells joined by spaces.
QString column(const SearchRouteStationListData &m, qint64 section, int column)
{
    // QStringList::value() gives an empty string for a cell that does not exist, so a row that is
    // too short shows up as a failed comparison and not as an assertion.
    QStringList cells;
    for (qint64 r = 0; r < m.RowCount(section); ++r)
        cells << m.RowData(section, r).value(column);
    return cells.join(u' ');
}

// Both arguments are spliced in as raw text. An empty stations argument gives an empty array, and
// broken elements reach the decoder as they are; extra must hold at least one member and no
// trailing comma, because a comma follows it.
QByteArray envelope(const QByteArray &stations,
                    const QByteArray &extra = R"("beizhu":"","yema":"3")")
{
    return R"({"confirmed":true,"success":true,"confirmString":"","data":{)" + extra
           + R"(,"data":[)" + stations + "]}}";
}

} // namespace

class TestRouteStationList : public QObject
{
    Q_OBJECT

private slots:
    void exampleLineSections()
    {
        const SearchRouteStationListData m(exampleLine());
        QCOMPARE(m.SectionCount(), 2);
        // Each section repeats the shared stations before its own, so B appears twice with
        // different distances to the end: 25 - 10 = 15 in the first section, 42 - 10 = 32 in the
        // second.
        QCOMPARE(column(m, 0, 1), u"A B C"_s);
        QCOMPARE(column(m, 1, 1), u"A B D E"_s);
        QCOMPARE(column(m, 0, 6), u"0 10 25"_s);
        QCOMPARE(column(m, 0, 7), u"25 15 0"_s);
        QCOMPARE(column(m, 1, 6), u"0 10 30 42"_s);
        QCOMPARE(column(m, 1, 7), u"42 32 12 0"_s);
        // The title is laid out cell by cell over the same ten columns as a row, with the first
        // station, the last station and the section's whole length, here 25 - 0.
        QCOMPARE(m.SectionTitle(0), (QStringList{u"支线"_s, u"A"_s, u"—"_s, u"—"_s, u"C"_s, u"—"_s,
                                                 u"—"_s, u"里程："_s, u"25"_s, u"km"_s}));
        QCOMPARE(m.SectionTitle(1).value(4), u"E"_s);
        QCOMPARE(m.SectionTitle(1).value(8), u"42"_s);
        QCOMPARE(m.getMileageToLastStation(1, 0), 42);
    }

    void selectedStationColumn_data()
    {
        QTest::addColumn<QList<Station>>("line");
        QTest::addColumn<SearchRouteDetailView>("selection");
        QTest::addColumn<QStringList>("columns"); // "自选站" per section
        const QList<Station> example = exampleLine();
        QTest::newRow("nothing selected: from each first station")
            << example << selecting(0, 1, 1) << QStringList{u"0 10 25"_s, u"0 10 30 42"_s};
        // B lies at 10, giving 10, 0 and 15. The second section holds B too, but the selection
        // names branch 1, so that section still measures from A.
        QTest::newRow("B in the first section; the other measures from its first")
            << example << selecting(2, 1, 1) << QStringList{u"10 0 15"_s, u"0 10 30 42"_s};
        QTest::newRow("D in the second section")
            << example << selecting(4, 1, 2) << QStringList{u"0 10 25"_s, u"30 20 0 12"_s};
        // C exists on the line, but on branch 1, and the selection names branch 2. The lookup
        // stays within the named section and falls back to its first station.
        QTest::newRow("a station not in the section: from its first")
            << example << selecting(3, 1, 2) << QStringList{u"0 10 25"_s, u"0 10 30 42"_s};
        QTest::newRow("a pass the section does not have: from its first")
            << example << selecting(2, 2, 1) << QStringList{u"0 10 25"_s, u"0 10 30 42"_s};
        QTest::newRow("loop line from its first pass")
            << loopLine() << selecting(1, 1, 1) << QStringList{u"0 6 13 28 66"_s};
        // The second pass of P lies at 66, so the distances run down: 66 - 0, 66 - 6, 66 - 13, 66
        // - 28 and 0.
        QTest::newRow("loop line from its second pass")
            << loopLine() << selecting(1, 2, 1) << QStringList{u"66 60 53 38 0"_s};
        // Kilometre posts may fall along a line. Distances are absolute differences, so from Y at
        // 60 they are 40, 0 and 60, with no negative numbers.
        const QList<Station> backwards{station(7, u"X"_s, 0, 100), station(8, u"Y"_s, 0, 60),
                                       station(9, u"Z"_s, 0, 0)};
        QTest::newRow("line measured backwards")
            << backwards << selecting(8, 1, 1) << QStringList{u"40 0 60"_s};
    }
    void selectedStationColumn()
    {
        QFETCH(QList<Station>, line);
        QFETCH(SearchRouteDetailView, selection);
        QFETCH(QStringList, columns);
        SearchRouteStationListData m(line);
        m.setSelection(selection);
        QStringList shown;
        for (qint64 s = 0; s < m.SectionCount(); ++s)
            shown << column(m, s, 8);
        // Comparing whole lists also checks the number of sections. A mismatch leaves the function
        // here, which keeps columns.at() in the loop below within range.
        QCOMPARE(shown, columns);
        // Built with the selection, the model measures the same.
        const SearchRouteStationListData built(line, selection);
        for (qint64 s = 0; s < m.SectionCount(); ++s)
            QCOMPARE(column(built, s, 8), columns.at(s));
    }

    void loopLineKnowsItsPasses()
    {
        SearchRouteStationListData m(loopLine());
        QCOMPARE(m.SectionCount(), 1);
        // A line with a single section has nothing to tell apart, so its title is empty.
        QCOMPARE(m.SectionTitle(0), QStringList());
        QStringList passes;
        for (qint64 r = 0; r < m.RowCount(0); ++r)
            passes << QString::number(m.getAppearanceByRow(0, r));
        QCOMPARE(passes.join(u' '), u"1 1 1 1 2"_s);
        // A row named by the caller wins over the record's pass.
        m.setSelection(selecting(1, 1, 1));
        // The last two arguments are a row and a pass, with -1 for not given. Row 4 is P at 66 and
        // Q lies at 6, hence 60; pass 2 of the selected station finds the same row, and with
        // neither given the record's pass 1 counts, hence 6.
        QCOMPARE(m.getMileageToSelectedStation(0, 1, 4, -1), 60);
        QCOMPARE(m.getMileageToSelectedStation(0, 1, -1, 2), 60);
        QCOMPARE(m.getMileageToSelectedStation(0, 1), 6);
    }

    void rowCellsAndFlags()
    {
        Station s = station(42, u"浑河线路所"_s, 0, 12);
        s.fields.insert(u"yingyebanlixianzhi"_s, u"客行包票"_s);
        s.fields.insert(u"pinyinma"_s, u"HHX"_s);
        s.fields.insert(u"dianbaoma"_s, u"HHT"_s);
        s.fields.insert(u"juming"_s, u"沈阳局集团公司"_s);
        s.fields.insert(u"xingzhengquyuming"_s, u"辽宁省"_s);
        s.fields.insert(u"shifouxianlusuo"_s, 1);
        // The station under test is the last of two: column 6 shows 12 from the start, column 7
        // shows 0 to the end, and column 8 shows 12 again because nothing is selected.
        const SearchRouteStationListData m({station(41, u"沈阳北"_s, 0, 0), s});
        QCOMPARE(m.RowData(0, 1), (QStringList{u"客行包票"_s, u"浑河线路所"_s, u"HHX"_s, u"HHT"_s,
                                               u"沈阳局集团公司"_s, u"辽宁省"_s, u"12"_s, u"0"_s,
                                               u"12"_s, u"详"_s}));
        QVERIFY(m.getIsXianlusuoByRow(0, 1));
        QVERIFY(!m.getIsJiesuanzhanByRow(0, 1));
        QCOMPARE(m.getIDByRow(0, 1), 42);
        // Out of range, every question has a harmless answer.
        QCOMPARE(m.RowData(0, 2), QStringList());
        QCOMPARE(m.getIDByRow(1, 0), 0);
        QCOMPARE(m.getNameByRow(0, -1), QString());
        QCOMPARE(m.getMileageToSelectedStation(0, 5), 0);
    }

    // Branch numbers that skip, with no common part: the middle section is empty but kept.
    void emptySectionKeepsItsPlace()
    {
        // The highest branch number sets the number of sections, so branches 1, 3 and 3 make
        // three. Dropping the empty one would shift branch 3 away from index 2 and break the link
        // between branch number and section.
        const SearchRouteStationListData m(
            {station(1, u"U"_s, 1, 5), station(2, u"V"_s, 3, 9), station(3, u"W"_s, 3, 20)});
        QCOMPARE(m.SectionCount(), 3);
        QCOMPARE(m.RowCount(1), 0);
        QCOMPARE(m.SectionTitle(1), (QStringList{u"支线"_s, QString(), u"—"_s, u"—"_s, QString(),
                                                 u"—"_s, u"—"_s, u"里程："_s, u"0"_s, u"km"_s}));
        QCOMPARE(m.getMileageToLastStation(1, 0), 0);
        QCOMPARE(column(m, 2, 7), u"11 0"_s);

        TavrinList list;
        list.setColumnCount(10);
        // The tester is attached before the data arrives, so it also checks the signals the model
        // sends while its source is replaced.
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setDataSource(std::make_shared<SearchRouteStationListData>(m.data()));
        QCOMPARE(list.rowCount(), 6); // three headers, three stations
        // Headers count as rows: 0 is the first header, 1 is U, 2 is the empty section's header, 3
        // the third header, and V follows at 4.
        QCOMPARE(list.cellText(3, 0), u"支线"_s);
        QCOMPARE(list.cellText(4, 1), u"V"_s);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("stations");
        const QByteArray a = R"({"id":1,"zhanming":"A","juqishizhanlicheng":0,"zhixian":0})";
        QTest::newRow("accepted") << envelope(a) << Kind::Accepted << 1;
        QTest::newRow("no stations") << envelope("") << Kind::Accepted << 0;
        QTest::newRow("refused") << QByteArray(
            R"({"confirmed":true,"success":false,"confirmString":"无此线路"})")
                                 << Kind::Refused << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << Kind::Malformed << 0;
        QTest::newRow("data not an object")
            << QByteArray(R"({"confirmed":true,"success":true,"data":[]})") << Kind::Malformed << 0;
        QTest::newRow("stations not an array")
            << QByteArray(R"({"confirmed":true,"success":true,"data":{"data":{}}})")
            << Kind::Malformed << 0;
        // One bad element rejects the whole reply: the valid station before it is not kept, so the
        // expected count is 0.
        QTest::newRow("a station not an object") << envelope(a + ",7") << Kind::Malformed << 0;
        QTest::newRow("no id") << envelope(R"({"zhanming":"A","juqishizhanlicheng":0,"zhixian":0})")
                               << Kind::Malformed << 0;
        QTest::newRow("no mileage") << envelope(R"({"id":1,"zhixian":0})") << Kind::Malformed << 0;
        QTest::newRow("no branch")
            << envelope(R"({"id":1,"juqishizhanlicheng":0})") << Kind::Malformed << 0;
        // Branches 0 to 1000 are accepted, both ends included. As the highest branch decides how
        // many sections the model makes, this also bounds their number. The station has no name,
        // which is no reason to reject it.
        QTest::newRow("branch 1000")
            << envelope(R"({"id":1,"juqishizhanlicheng":0,"zhixian":1000})") << Kind::Accepted << 1;
        QTest::newRow("branch 1001")
            << envelope(R"({"id":1,"juqishizhanlicheng":0,"zhixian":1001})") << Kind::Malformed
            << 0;
        QTest::newRow("negative branch")
            << envelope(R"({"id":1,"juqishizhanlicheng":0,"zhixian":-1})") << Kind::Malformed << 0;
        // Mileage may be negative; the bound is the same on both sides, and this row and the next
        // test it from opposite ends.
        QTest::newRow("mileage at the bound")
            << envelope(R"({"id":1,"juqishizhanlicheng":-1000000000,"zhixian":0})")
            << Kind::Accepted << 1;
        QTest::newRow("mileage past the bound")
            << envelope(R"({"id":1,"juqishizhanlicheng":1000000001,"zhixian":0})")
            << Kind::Malformed << 0;
        QTest::newRow("fractional mileage")
            << envelope(R"({"id":1,"juqishizhanlicheng":10.5,"zhixian":0})") << Kind::Malformed
            << 0;
        // Text is not wrong in itself, since "25" is read as a number elsewhere in this class; it
        // has to spell one.
        QTest::newRow("mileage as a word")
            << envelope(R"({"id":1,"juqishizhanlicheng":"ten","zhixian":0})") << Kind::Malformed
            << 0;
    }
    void decode()
    {
        QFETCH(QByteArray, body);
        QFETCH(Kind, kind);
        QFETCH(int, stations);
        const RouteDetailReply::Result r = RouteDetailReply::decode(body);
        QCOMPARE(r.kind, kind);
        // For refused and malformed replies this also shows that no partly filled station list is
        // left behind.
        QCOMPARE(r.detail.stations.size(), stations);
        if (kind == Kind::Refused)
            QCOMPARE(r.confirmString, u"无此线路"_s);
    }

    // Leaves are read tolerantly: numbers as text, the page number as a number, flags as text.
    void decodeReadsLeavesTolerantly()
    {
        // The station is split over two literals that the compiler joins, and the second argument
        // replaces the default remarks and page, adding the data type.
        const RouteDetailReply::Result r = RouteDetailReply::decode(envelope(
            R"({"id":"12","zhanming":"甲","juqishizhanlicheng":"25","zhixian":"2",)"
            R"("shifoujiesuanzhan":"1","shifouxianlusuo":1,"pinyinma":null,"dianbaoma":"JJT"})",
            R"("beizhu":"备注","yema":21,"type":"2021-01-01")"));
        QCOMPARE(r.kind, Kind::Accepted);
        QCOMPARE(r.detail.pageNo, u"21"_s);
        QCOMPARE(r.detail.remarks, u"备注"_s);
        QCOMPARE(r.detail.dataType, u"2021-01-01"_s);
        const Station &s = r.detail.stations.first();
        QCOMPARE(s.id, 12);
        QCOMPARE(s.mileage, 25);
        QCOMPARE(s.branch, 2);
        QVERIFY(s.settlementStation());
        QVERIFY(s.linePost());
        QCOMPARE(s.name(), u"甲"_s);
        // A JSON null reads as empty text, just like a missing key.
        QCOMPARE(s.pinyinCode(), QString());
        QCOMPARE(s.telegraphCode(), u"JJT"_s);
        // Without remarks and page the reply is still a line.
        const auto bare
            = RouteDetailReply::decode(R"({"confirmed":true,"success":true,"data":{"data":[]}})");
        QCOMPARE(bare.kind, Kind::Accepted);
        QCOMPARE(bare.detail.pageNo, QString());
    }
};

// The list used above is a widget, so the main function has to create a full QApplication before
// the tests run.
QTEST_MAIN(TestRouteStationList)
#include "tst_routestationlist.moc"
