// The lines through a station, or of a name, on a date ("searchrouterequest.php").

#include "standinservice_p.h"

using namespace Standin;

Reply StandinService::Private::routeSearch(const StandinRequest &request)
{
    const SampleData::Version *version = nullptr;
    if (auto refusal = refuseDataRequest(request, {u"stationname", u"routename", u"datatype"},
                                         u"datatype", &version))
        return *refusal;
    const SampleData &data = SampleData::instance();
    const QString station = request.field(u"stationname");
    const QString route = request.field(u"routename");
    // The station wins when both names are filled, and the line name is then ignored. A field
    // holding only spaces counts as empty, though the text is passed on untrimmed.
    QJsonArray rows;
    if (!station.trimmed().isEmpty())
        rows = data.routeRowsByStation(*version, station);
    else if (!route.trimmed().isEmpty())
        rows = data.routeRowsByLine(*version, route);
    else
        return refused(kNoCriteria);
    // The date returned is that of the version used, which can differ from the date asked for.
    return accepted({{u"data"_s, rows}, {u"type"_s, version->date.toString(Qt::ISODate)}});
}
