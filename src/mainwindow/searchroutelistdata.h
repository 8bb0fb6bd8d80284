#pragma once

#include "controls/listdatasource.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// The lines one route search found, as the data source of the result list. A search by station
// gives one section per station the lines were found at, titled with the
// station's name; a search by line name gives one section, with an empty key, holding every line.
//
// Sections keep the order in which their station first appears in the reply. The service sends
// its results in an order of its own choosing (the best match first), and the list shows them in
// that order rather than re-sorting them by name. Every operation uses this one order.
//
// The model is filled once (init, then addRow for each reply row) and only read afterwards; a
// section is found by its index directly, so each question costs the same for any reply size.
// `data`, `searchCriteriaType` and `stations` are the model's fields, readable by these names.
class SearchRouteListData : public ListDataSource
{
public:
    // What a search looked for: the values of searchCriteriaType, in the order of the search
    // pane's segments.
    enum SearchCriterion : int { ByStation = 0, ByRoute = 1 };

    struct Section
    {
        QString key;             // the station name; empty for a search by line name
        QList<QJsonObject> rows; // reply rows in reply order
    };

    void init(qint64 criteriaType);
    void addRow(const QJsonObject &row);

    qint64 RowCount(qint64 section) const override;
    qint64 SectionCount() const override;
    QStringList SectionTitle(qint64 section) const override;
    QStringList RowData(qint64 section, qint64 row) const override;

    // The line's "xianlubanbenid"; 0 when there is no such row.
    qint64 getIDByRow(qint64 section, qint64 row) const;
    // The line's name; empty when there is no such row.
    QString getNameByRow(qint64 section, qint64 row) const;
    // The section's station name (row is not used); empty when there is no such section.
    QString getStationNameByRow(qint64 section, qint64 row) const;
    // The id of the section's station (row is not used); 0 when there is no such section or the
    // section has no station.
    qint64 getStationIDByRow(qint64 section, qint64 row) const;

    const QList<Section> &data() const { return m_data; }
    qint64 searchCriteriaType() const { return m_searchCriteriaType; }
    // Station name to the "zhanid" of its first row; filled by a search by station only.
    const QHash<QString, qint64> &stations() const { return m_stations; }

private:
    const Section *section(qint64 index) const;
    const QJsonObject *row(qint64 section, qint64 row) const;

    QList<Section> m_data;
    QHash<QString, qsizetype> m_sectionOfKey;
    QHash<QString, qint64> m_stations;
    qint64 m_searchCriteriaType = 0;
};
