#pragma once

#include <QString>

// The line shown in the route detail pane and the station its "自选站" distances are measured
// from. A plain record: a new one has empty texts and zeros.
struct SearchRouteDetailView
{
    QString dataType;          // data date, yyyy-MM-dd
    qint64 routeVersionID = 0; // the line's id at the service
    qint64 appearanceID = 0;   // which pass (1 = first) of the selected station in its section
    qint64 branchID = 0;       // 1-based section in which the station was selected
    QString fromStationName;   // the selected station; empty when none
    qint64 fromStationID = 0;  // 0 when none
    QString Title;             // the line's name as shown above the list
    QString routeName;         // the line's name
    QString remarks;           // the line's remarks from its detail reply

    bool operator==(const SearchRouteDetailView &) const = default;
};
