#pragma once

#include "decodedreply.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The station detail request and its reply: where the request goes, and a pure decoder from
// the reply's bytes to what the station window shows. Its action and continuation names are in
// actionnames.h.
namespace StationDetailReply {

inline const QString kPath = QStringLiteral("searchstationdetailrequest.php");

// A station lies on a few lines, the largest junctions on some dozens. A reply naming more
// lines than this through one station is refused as malformed before anything is built for
// them; the figure is far above any real station.
inline constexpr qsizetype kMaxRoutes = 1000;

// One line through the station, with the neighbours on it. A neighbour's name is empty at the
// line's end; its identifier and mileage are then 0.
struct Route
{
    QString routeName; // "xianluming"
    qint64 routeVersionID = 0;
    qint64 appearance = 0;
    qint64 branchNo = 0; // "searchBranchNo"
    QString startStationName;
    QString endStationName;
    QString prevStation;
    qint64 prevStationID = 0;
    qint64 prevStationMileage = 0;
    qint64 thisStationMileage = 0;
    QString nextStation;
    qint64 nextStationID = 0;
    qint64 nextStationMileage = 0;
};

struct Station
{
    QString dataType; // "type": the data date the service answered with
    QString name;     // "zhanming"
    QString pinyinCode;
    QString telegraphCode;
    QString tmis; // "chezhandaima"
    QString company;
    QString region;
    QString limitation; // "yingyebanlixianzhi"
    QString junction;   // "jiesuanhuoxianlusuo"
    QList<Route> routes;
};

using Reply = DecodedReply<Station>;

// Malformed: not the envelope, "data" without a "jsonData" object, "routes" not an array of
// objects or longer than kMaxRoutes, or a value that must be a whole number and is not one (a
// line's version id; a neighbour's id where the neighbour is named; mileages).
Reply decode(const QByteArray &body);

} // namespace StationDetailReply
