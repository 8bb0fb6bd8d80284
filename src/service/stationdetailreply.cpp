/*
 * Turns the reply's bytes into a Station in stages, each of which can end the decoding: the
 * envelope, the "jsonData" object, the "routes" array, then one route at a time. The helpers
 * differ in strictness: texts are taken without a check here, numbers may be missing, identifiers
 * may not. Nothing is kept between calls, and a Station is returned only when every route was
 * decoded.
 */
#include "stationdetailreply.h"

#include "replyenvelope.h"

#include <QJsonArray>

namespace {

QString text(const QJsonObject &o, const char *key)
{
    return ReplyValue::text(o.value(QLatin1String(key)));
}

// A number that may be missing (read as 0) but, when present, must be a whole number.
bool number(const QJsonObject &o, const char *key, qint64 *out)
{
    bool ok = false;
    *out = ReplyValue::integer(o.value(QLatin1String(key)), &ok);
    return ok;
}

// An identifier the client sends back to the service: it must be there.
bool identifier(const QJsonObject &o, const char *key, qint64 *out)
{
    const std::optional<qint64> v = ReplyValue::requiredInteger(o.value(QLatin1String(key)));
    // On failure *out is left untouched, so the field keeps its initial 0.
    if (!v)
        return false;
    *out = *v;
    return true;
}

std::optional<StationDetailReply::Route> decodeRoute(const QJsonObject &o)
{
    StationDetailReply::Route r;
    r.routeName = text(o, "xianluming");
    r.startStationName = text(o, "startStationName");
    r.endStationName = text(o, "endStationName");
    r.prevStation = text(o, "prevStation");
    r.nextStation = text(o, "nextStation");
    bool ok = identifier(o, "xianlubanbenid", &r.routeVersionID)
              && number(o, "appearance", &r.appearance) && number(o, "searchBranchNo", &r.branchNo)
              && number(o, "thisStationMileage", &r.thisStationMileage);
    // The neighbours' keys are read only where the neighbour is named.
    if (ok && !r.prevStation.isEmpty())
        ok = identifier(o, "prevStationID", &r.prevStationID)
             && number(o, "prevStationMileage", &r.prevStationMileage);
    // Testing ok first keeps a failure at the previous neighbour from being overwritten here. With
    // an empty nextStation, nextStationID and nextStationMileage stay 0 whatever their keys hold.
    if (ok && !r.nextStation.isEmpty())
        ok = identifier(o, "nextStationID", &r.nextStationID)
             && number(o, "nextStationMileage", &r.nextStationMileage);
    if (!ok)
        return std::nullopt;
    return r;
}

} // namespace

namespace StationDetailReply {

Reply decode(const QByteArray &body)
{
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(body);
    if (!envelope || !envelope->accepted())
        return Reply::notAccepted(envelope);
    const QJsonValue record = envelope->data.value(QLatin1String("jsonData"));
    if (!record.isObject())
        return {};
    const QJsonObject o = record.toObject();
    const QJsonValue routes = o.value(QLatin1String("routes"));
    // A missing key is no array and is refused; an empty array passes and gives a station without
    // lines. 1000 elements pass, 1001 do not.
    if (!routes.isArray() || routes.toArray().size() > kMaxRoutes)
        return {};

    Station s;
    // Read from "data" itself, beside "jsonData", not from the record.
    s.dataType = ReplyValue::text(envelope->data.value(QLatin1String("type")));
    s.name = text(o, "zhanming");
    s.pinyinCode = text(o, "pinyinma");
    s.telegraphCode = text(o, "dianbaoma");
    s.tmis = text(o, "chezhandaima");
    s.company = text(o, "juming");
    s.region = text(o, "xingzhengquyuming");
    s.limitation = text(o, "yingyebanlixianzhi");
    s.junction = text(o, "jiesuanhuoxianlusuo");
    for (const QJsonValue &element : routes.toArray()) {
        if (!element.isObject())
            return {};
        const std::optional<Route> route = decodeRoute(element.toObject());
        // One bad route refuses the whole reply, so the caller never gets a shortened list.
        if (!route)
            return {};
        s.routes.append(*route);
    }
    return Reply::accepted(std::move(s));
}

} // namespace StationDetailReply
