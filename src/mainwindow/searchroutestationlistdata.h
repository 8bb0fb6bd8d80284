#pragma once

#include "controls/listdatasource.h"
#include "service/routedetailreply.h"
#include "service/searchroutedetailview.h"

#include <QList>
#include <QString>

#include <vector>

// A line's stations as the data source of the route detail list: one section per branch, each
// listing the stations common to every branch ("zhixian" 0) and the branch's own, in line order.
// Every distance is the absolute difference of two stations' kilometre posts.
//
// The stations, sections and end mileages are fixed when the model is built. The "自选站"
// column depends on the selection record it is given; setSelection works out each section's base
// station once, so no cell walks the line.
class SearchRouteStationListData : public ListDataSource
{
public:
    using Station = RouteDetailReply::Station;

    // The list's columns, in order, under the headings headings() gives.
    enum Column : int {
        Limitation,    // "限": the station's service limitation codes; a click explains them
        Name,          // "站名"
        PinyinCode,    // "拼音码"
        TelegraphCode, // "电报码"
        Company,       // "企业"
        Province,      // "省"
        FromFirst,     // "自首站"
        FromLast,      // "自末站"
        FromSelected,  // "自选站": the only column a new selection changes
        Detail,        // "详": a click opens the station
        ColumnCount
    };
    static QStringList headings();

    explicit SearchRouteStationListData(QList<Station> stations,
                                        const SearchRouteDetailView &selection = {});

    // Re-measures the "自选站" column from the station the record names.
    void setSelection(const SearchRouteDetailView &selection);
    const SearchRouteDetailView &selection() const { return m_selection; }

    qint64 RowCount(qint64 section) const override;
    qint64 SectionCount() const override;
    QStringList SectionTitle(qint64 section) const override;
    QStringList RowData(qint64 section, qint64 row) const override;
    // Header rows in the heading colour; "限" and "详" as links; a station's name in the name
    // colour, followed by "*" for a line post, bold, underlined and orange for a settlement
    // station.
    CellLook cellLook(qint64 section, qint64 row, int column) const override;

    const QList<Station> &data() const { return m_data; }
    // The section's stations in line order.
    QList<Station> getStationList(qint64 section) const;

    // Row questions; out of range they answer 0, empty or false.
    qint64 getIDByRow(qint64 section, qint64 row) const;
    QString getNameByRow(qint64 section, qint64 row) const;
    QString getLimitationByRow(qint64 section, qint64 row) const;
    QString getPinyinCodeByRow(qint64 section, qint64 row) const;
    QString getTeleCodeByRow(qint64 section, qint64 row) const;
    bool getIsJiesuanzhanByRow(qint64 section, qint64 row) const;
    bool getIsXianlusuoByRow(qint64 section, qint64 row) const;
    // Which pass of its station this row is within the section (1 = first).
    qint64 getAppearanceByRow(qint64 section, qint64 row) const;

    qint64 getMileageToFirstStation(qint64 section, qint64 row) const;
    qint64 getMileageToLastStation(qint64 section, qint64 row) const;
    // From the selected station; selectedRow and appearance are -1 unless the caller names the
    // base station itself (a row of the section, or a pass of the selection's station).
    qint64 getMileageToSelectedStation(qint64 section, qint64 row, qint64 selectedRow = -1,
                                       qint64 appearance = -1) const;

private:
    struct Section
    {
        std::vector<int> stations;   // indices into m_data
        std::vector<int> appearance; // per row: pass number of its station
        qint64 firstKm = 0;
        qint64 lastKm = 0;
        qint64 baseKm = 0; // the "自选站" base station's kilometre post
    };

    const Station *station(qint64 section, qint64 row) const;
    qint64 baseMileage(const Section &section, qint64 sectionIndex, qint64 selectedRow,
                       qint64 appearance) const;

    QList<Station> m_data;
    std::vector<Section> m_sections;
    SearchRouteDetailView m_selection;
};
