// The route search result model: its sections, its answers for a chosen row, and the result
// list it gives.
#include "controls/tavrinlist.h"
#include "mainwindow/searchroutelistdata.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Drives the model with small hand-built JSON rows and checks its sections, its lookups by section
// and row, and the list that displays it. Each test gets its model from one helper, which sets the
// search criteria first and then adds the rows; the last test also hands that model to a list and
// follows each displayed line back to its source row. The tests share only constant rows, so they
// can run in any order.
QJsonObject line(const QString &station, qint64 stationId, const QString &name, qint64 id)
{
    return {{u"zhanming"_s, station},
            {u"zhanid"_s, stationId},
            {u"xianluming"_s, name},
            {u"xianlubanbenid"_s, id}};
}

std::shared_ptr<SearchRouteListData> model(qint64 criteria, const QList<QJsonObject> &rows)
{
    auto data = std::make_shared<SearchRouteListData>();
    // Must come before the rows: init empties the model, so calling it after addRow would leave
    // nothing to test.
    data->init(criteria);
    for (const QJsonObject &row : rows)
        data->addRow(row);
    return data;
}

// 鞍山 sorts after 大连, so a model that sorted its sections would put 大连 first.
const QList<QJsonObject> twoStations{line(u"鞍山"_s, 53759, u"沈大线"_s, 11),
                                     line(u"大连"_s, 53800, u"大连港线"_s, 12),
                                     line(u"鞍山"_s, 53759, u"鞍山西联络线"_s, 13)};

} // namespace

class TestSearchRouteListData : public QObject
{
    Q_OBJECT

private slots:
    // The rows arrive as 鞍山, 大连, 鞍山. The third joins the section opened by the first instead of
    // starting another, so id 13 is found at section 0, row 1.
    void stationsGroupLinesInOrderOfAppearance()
    {
        const auto data = model(0, twoStations);
        QCOMPARE(data->SectionCount(), 2);
        QCOMPARE(data->SectionTitle(0), QStringList{u"鞍山"_s});
        QCOMPARE(data->SectionTitle(1), QStringList{u"大连"_s});
        QCOMPARE(data->RowCount(0), 2);
        QCOMPARE(data->RowCount(1), 1);
        QCOMPARE(data->RowData(0, 1), QStringList{u"鞍山西联络线"_s});
        QCOMPARE(data->getIDByRow(0, 1), 13);
        QCOMPARE(data->getNameByRow(1, 0), u"大连港线"_s);
        QCOMPARE(data->getStationNameByRow(1, 0), u"大连"_s);
        QCOMPARE(data->getStationIDByRow(0, 1), 53759);
        QCOMPARE(data->stations().value(u"大连"_s), 53800);
        QCOMPARE(data->searchCriteriaType(), 0);
    }

    // Sections are keyed by station name alone. The second row has the same name but id 99, so it
    // opens no new section and does not replace 53759.
    void firstRowOfAStationDecidesItsId()
    {
        const auto data = model(0, {line(u"鞍山"_s, 53759, u"沈大线"_s, 11),
                                    line(u"鞍山"_s, 99, u"鞍山西联络线"_s, 13)});
        QCOMPARE(data->SectionCount(), 1);
        QCOMPARE(data->RowCount(0), 2);
        QCOMPARE(data->getStationIDByRow(0, 1), 53759);
    }

    // With criteria 1 the station fields are ignored even though these rows carry them: all three
    // lines share section 0, and the station lookups answer with an empty name and id 0.
    void lineNameSearchHasOneUnnamedSection()
    {
        const auto data = model(1, twoStations);
        QCOMPARE(data->SectionCount(), 1);
        // A list holding one empty string, not an empty list; the empty list is the answer for a
        // section that does not exist.
        QCOMPARE(data->SectionTitle(0), QStringList{QString()});
        QCOMPARE(data->RowCount(0), 3);
        QCOMPARE(data->getNameByRow(0, 2), u"鞍山西联络线"_s);
        QCOMPARE(data->getStationNameByRow(0, 0), QString());
        QCOMPARE(data->getStationIDByRow(0, 0), 0);
        QVERIFY(data->stations().isEmpty());
    }

    void initStartsOver()
    {
        const auto data = model(0, twoStations);
        data->init(1);
        // Even the unnamed section of a line name search appears only with its first row.
        QCOMPARE(data->SectionCount(), 0);
        QVERIFY(data->stations().isEmpty());
        data->addRow(twoStations[1]);
        // One row, not four: nothing added before the second init survives.
        QCOMPARE(data->RowCount(0), 1);
    }

    void answersOutsideTheModel_data()
    {
        QTest::addColumn<qint64>("section");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<bool>("sectionExists");
        // The casts are needed because QTest checks each value against its column's type, and a
        // plain int does not match a qint64 column.
        QTest::newRow("section below") << qint64(-1) << qint64(0) << false;
        QTest::newRow("section past the last") << qint64(2) << qint64(0) << false;
        QTest::newRow("row below") << qint64(0) << qint64(-1) << true;
        // Section 0 holds rows 0 and 1, so 2 is the first index past its end.
        QTest::newRow("row past the last") << qint64(0) << qint64(2) << true;
    }
    void answersOutsideTheModel()
    {
        QFETCH(qint64, section);
        QFETCH(qint64, row);
        QFETCH(bool, sectionExists);
        const auto data = model(0, twoStations);

        QCOMPARE(data->RowData(section, row), QStringList());
        QCOMPARE(data->getIDByRow(section, row), 0);
        QCOMPARE(data->getNameByRow(section, row), QString());
        // The station questions do not look at the row.
        QCOMPARE(data->RowCount(section), sectionExists ? 2 : 0);
        QCOMPARE(data->SectionTitle(section),
                 sectionExists ? QStringList{u"鞍山"_s} : QStringList());
        QCOMPARE(data->getStationNameByRow(section, row), sectionExists ? u"鞍山"_s : QString());
        QCOMPARE(data->getStationIDByRow(section, row), sectionExists ? 53759 : 0);
    }

    void leavesAreReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("station");
        QTest::addColumn<qint64>("stationId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");

        // A row without any fields is still added: it forms a section with an empty title and a
        // line with id 0.
        QTest::newRow("all missing")
            << QByteArray("{}") << QString() << qint64(0) << QString() << qint64(0);
        QTest::newRow("all null") << QByteArray(
            R"({"zhanming":null,"zhanid":null,"xianluming":null,"xianlubanbenid":null})")
                                  << QString() << qint64(0) << QString() << qint64(0);
        // Blanks around a number are accepted, so " 11 " reads as 11.
        QTest::newRow("numbers as text") << QByteArray(
            R"({"zhanming":"鞍山","zhanid":"53759","xianluming":"沈大线","xianlubanbenid":" 11 "})")
                                         << u"鞍山"_s << qint64(53759) << u"沈大线"_s << qint64(11);
        QTest::newRow("texts as numbers")
            << QByteArray(R"({"zhanming":1,"zhanid":2,"xianluming":3,"xianlubanbenid":4})")
            << u"1"_s << qint64(2) << u"3"_s << qint64(4);
        // Text that cannot be read as a number gives id 0, and the row keeps its names.
        QTest::newRow("text that is no number") << QByteArray(
            R"({"zhanming":"鞍山","zhanid":"AST","xianluming":"沈大线","xianlubanbenid":"x"})")
                                                << u"鞍山"_s << qint64(0) << u"沈大线"_s
                                                << qint64(0);
    }
    void leavesAreReadTolerantly()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, station);
        QFETCH(qint64, stationId);
        QFETCH(QString, name);
        QFETCH(qint64, id);

        const auto data = model(0, {QJsonDocument::fromJson(json).object()});
        QCOMPARE(data->SectionTitle(0), QStringList{station});
        QCOMPARE(data->getStationIDByRow(0, 0), stationId);
        QCOMPARE(data->RowData(0, 0), QStringList{name});
        QCOMPARE(data->getNameByRow(0, 0), name);
        QCOMPARE(data->getIDByRow(0, 0), id);
    }

    // What the result list shows, and that each line row leads back to its line and station.
    void resultList_data()
    {
        QTest::addColumn<qint64>("criteria");
        QTest::addColumn<QList<QJsonObject>>("rows");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("tags"); // -1: a line row

        // A station heading carries its section number as tag. Here list rows 0 and 3 are the
        // headings of sections 0 and 1.
        QTest::newRow("two stations")
            << qint64(0) << twoStations
            << QStringList{u"鞍山"_s, u"沈大线"_s, u"鞍山西联络线"_s, u"大连"_s, u"大连港线"_s}
            << QList<int>{0, -1, -1, 1, -1};
        // A single station gets no heading, so the list starts directly with its lines.
        QTest::newRow("one station")
            << qint64(0) << QList<QJsonObject>{twoStations[0], twoStations[2]}
            << QStringList{u"沈大线"_s, u"鞍山西联络线"_s} << QList<int>{-1, -1};
        QTest::newRow("by line name")
            << qint64(1) << twoStations
            << QStringList{u"沈大线"_s, u"大连港线"_s, u"鞍山西联络线"_s} << QList<int>{-1, -1, -1};
    }
    void resultList()
    {
        QFETCH(qint64, criteria);
        QFETCH(QList<QJsonObject>, rows);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, tags);

        TavrinList list;
        // Attached before the data source is set, so that the changes made while the list fills
        // are checked too; a broken model rule then fails the test.
        QAbstractItemModelTester tester(list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setDisclosureEnabled(true);
        const auto data = model(criteria, rows);
        list.setDataSource(data);

        // Compared first because a mismatch ends the test here, before the loop asks for rows the
        // list lacks.
        QCOMPARE(list.rowCount(), shown.size());
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(list.cellText(row, 0), shown[row]);
            QCOMPARE(list.rowTag(row).toString(),
                     tags[row] < 0 ? QString() : QString::number(tags[row]));
            // Headings have no line behind them, so there is nothing to trace back.
            if (tags[row] >= 0)
                continue;
            const qint64 section = list.getSectionByRow(row);
            // Headings are not counted: for the two stations, list row 4 is section 1, row 0.
            const qint64 inSection = list.getRowInSection(section, row);
            // Checked before the at() calls below. The name lookup tolerates a wrong index and
            // answers with an empty string, whereas at() requires a valid one.
            QCOMPARE(data->getNameByRow(section, inSection), shown[row]);
            const QJsonObject &source = data->data().at(section).rows.at(inSection);
            QCOMPARE(data->getIDByRow(section, inSection),
                     source.value(u"xianlubanbenid"_s).toInteger());
        }
    }
};

// Runs every private slot as a test, pairing each with the slot of the same name plus "_data". The
// moc include after it is required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSearchRouteListData)
#include "tst_searchroutelistdata.moc"
