// One station on a date ("searchstationdetailrequest.php").

#include "standinservice_p.h"

using namespace Standin;

Reply StandinService::Private::stationDetail(const StandinRequest &request)
{
    const SampleData::Version *version = nullptr;
    if (auto refusal = refuseDataRequest(request, {u"id", u"type"}, u"type", &version))
        return *refusal;
    const std::optional<qint64> id = parseId(request.field(u"id"));
    if (!id)
        return refused(kBadParameter);
    // The station is looked up by id alone. The version, chosen by the date in the field named
    // type, matters only when the reply is built, so an unknown id is refused whatever the date.
    const SampleData &data = SampleData::instance();
    const SampleData::Station *station = data.stationById(*id);
    if (!station)
        return refused(kNoStation);
    return accepted(data.stationDetail(*version, *station));
}
