#pragma once

#include <QString>

// A line as the route detail pane asks for it and shows it: the line and data date a route
// detail request names, the station its "自选站" distances are measured from, and once its
// reply is shown, the line's remarks. A plain record: a new one has empty texts and zeros. The
// main window's route pane keeps it, and a station window's line link hands one over.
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
