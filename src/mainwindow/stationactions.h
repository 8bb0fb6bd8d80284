#pragma once

#include <QString>

#include <functional>

// What the route detail list's station actions open: the explanation of a station's service
// limitation and the station detail window. Both belong to the station window, which installs
// the handlers at start-up; an action before that is reported as a programming error. Tests
// install recorders.
namespace StationActions {

using LimitationHandler = std::function<void(const QString &codes)>;
using OpenStationHandler = std::function<void(qint64 stationID, const QString &dataType)>;

void setHandlers(LimitationHandler limitation, OpenStationHandler openStation);
void showLimitation(const QString &codes);
void openStation(qint64 stationID, const QString &dataType);

} // namespace StationActions
