// The stations of one line on a date ("searchroutedetailrequest.php").

#include "standinservice_p.h"

using namespace Standin;

Reply StandinService::Private::routeDetail(const StandinRequest &request)
{
    // Filled in by refuseDataRequest, and certain to be non-null only when that returns no
    // refusal, so it must not be used before the check. The field named datatype carries the date.
    const SampleData::Version *version = nullptr;
    if (auto refusal
        = refuseDataRequest(request, {u"routeversionid", u"datatype"}, u"datatype", &version))
        return *refusal;
    const std::optional<qint64> id = parseId(request.field(u"routeversionid"));
    if (!id)
        return refused(kBadParameter);
    const SampleData &data = SampleData::instance();
    const SampleData::Line *line = data.lineForVersionId(*version, *id);
    if (!line)
        return refused(kNoLine);
    return accepted(data.routeDetail(*version, *line));
}
