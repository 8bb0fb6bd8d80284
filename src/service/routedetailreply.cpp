#include "routedetailreply.h"

#include "replyenvelope.h"

#include <optional>

namespace RouteDetailReply {

namespace {

std::optional<Station> decodeStation(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto field = [&o](const char *key) {
        return o.value(QLatin1String(key));
    };
    const std::optional<qint64> id = ReplyValue::requiredInteger(field("id"));
    const std::optional<qint64> mileage = ReplyValue::requiredInteger(field("juqishizhanlicheng"));
    const std::optional<qint64> branch = ReplyValue::requiredInteger(field("zhixian"));
    if (!id || !mileage || !branch)
        return std::nullopt;
    if (*branch < 0 || *branch > kMaxBranch || *mileage < -kMaxMileage || *mileage > kMaxMileage)
        return std::nullopt;

    Station s;
    s.id = *id;
    s.mileage = *mileage;
    s.branch = *branch;
    s.name = ReplyValue::text(field("zhanming"));
    s.company = ReplyValue::text(field("juming"));
    s.province = ReplyValue::text(field("xingzhengquyuming"));
    s.limitation = ReplyValue::text(field("yingyebanlixianzhi"));
    s.pinyinCode = ReplyValue::text(field("pinyinma"));
    s.telegraphCode = ReplyValue::text(field("dianbaoma"));
    s.settlementStation = ReplyValue::integer(field("shifoujiesuanzhan")) == 1;
    s.linePost = ReplyValue::integer(field("shifouxianlusuo")) == 1;
    return s;
}

} // namespace

Result decode(const QByteArray &body)
{
    Result result;
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(body);
    if (!envelope)
        return result;
    if (!envelope->accepted()) {
        result.kind = Result::Kind::Refused;
        result.confirmString = envelope->confirmString;
        return result;
    }
    const QJsonValue stations = envelope->data.value(QLatin1String("data"));
    if (!stations.isArray())
        return result;
    Detail detail;
    const QJsonArray array = stations.toArray();
    detail.stations.reserve(array.size());
    for (const QJsonValue &value : array) {
        std::optional<Station> station = decodeStation(value);
        if (!station)
            return result;
        detail.stations.append(std::move(*station));
    }
    detail.remarks = ReplyValue::text(envelope->data.value(QLatin1String("beizhu")));
    detail.pageNo = ReplyValue::text(envelope->data.value(QLatin1String("yema")));
    detail.dataType = ReplyValue::text(envelope->data.value(QLatin1String("type")));
    result.kind = Result::Kind::Accepted;
    result.detail = std::move(detail);
    return result;
}

} // namespace RouteDetailReply
