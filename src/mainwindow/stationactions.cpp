/*
 * Passes station clicks on to a replaceable pair of handlers shared by the whole process, and
 * reports a click that finds none installed.
 */
#include "stationactions.h"

#include "service/actionnames.h"

namespace StationActions {

namespace {

struct Handlers
{
    LimitationHandler limitation;
    OpenStationHandler openStation;
};

Handlers &handlers()
{
    static Handlers h;
    return h;
}

} // namespace

void setHandlers(LimitationHandler limitation, OpenStationHandler openStation)
{
    handlers() = {std::move(limitation), std::move(openStation)};
}

void showLimitation(const QString &codes)
{
    // A copy: the handler may install others while it runs.
    const LimitationHandler handler = handlers().limitation;
    if (handler)
        handler(codes);
    else
        reportUnsetHook("StationActions::showLimitation");
}

void openStation(qint64 stationID, const QString &dataType)
{
    // Copied as in showLimitation: replacing a std::function destroys its target, which must not
    // happen while that target is running.
    const OpenStationHandler handler = handlers().openStation;
    if (handler)
        handler(stationID, dataType);
    else
        reportUnsetHook("StationActions::openStation");
}

} // namespace StationActions
